// The fiscal sales console on a real database, offscreen, with scripted prompts and dialogs
// and a double of the fiscal documents' operations (no device or authority here): the
// sending states, the filters with their bound values, the cancel's refusals, permission
// and justification, the cancel by kind of document (a never-sent offline NFC-e, a document
// already cancelled whose sale was not, an ECF coupon that is not the last), the reprint and
// e-mail by kind, and the offline resend.

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <set>

#include "fiscal/issuing/frm_cons_venda_sat.h"
#include "fiscal/issuing/frm_inutilizacao_nfce.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "fiscal/printouts/extratos_cfe.h"
#include "platform/ecf/espera.h"
#include "platform/ecf/qvx_ecf.h"
#include "platform/ecf/qvx_tefd.h"
#include "platform/environment.h"
#include "shell/email/frm_envio_email.h"
#include "shell/rec_proj.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/frm_memo.h"
#include "shell/users/senha_hash.h"
#include "support/dados_negocio.h"
#include "support/ecf_virtual.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/simulador_tef.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::issuing {
namespace {

using test::execSql;
using test::inteiro;

// Well over the fifteen characters that the tab sale test probes, so a cancellation or voiding
// that uses this text is not turned down for its length.
const QString kJustificativa = QStringLiteral("Cliente desistiu da compra");  // 26 characters

// Records each operation asked of the fiscal documents and answers as told.
class OperacoesRegistradas final : public OperacoesFiscaisConsole {
public:
    // The form takes the double itself through a unique_ptr, so what the test must reach lives
    // here, behind a shared_ptr that the fixture also holds. A test can change the answer after
    // the form is open, and read the calls after the form is destroyed.
    struct Estado {
        QStringList chamadas;
        // Success until a test says otherwise. The value is read at the moment of the call, so a
        // new answer counts from the next operation on, with the same form still open.
        RetornoFiscal resposta{true, 0, {}};
        // With this default an offline NFC-e is one the authority does not know, the case in which
        // the console cancels in the system alone.
        SituacaoContingencia naSefaz = SituacaoContingencia::Desconhecida;
    };
    explicit OperacoesRegistradas(std::shared_ptr<Estado> estado) : e_(std::move(estado)) {}

    // The path is recorded only for a PDF; a print on paper leaves "-" in its place, as in
    // "ImprimirNFCe 4 -".
    RetornoFiscal ImprimirNFCe(int venda, int, bool pdf, const QString& caminho) override
    {
        e_->chamadas << QStringLiteral("ImprimirNFCe %1 %2").arg(venda).arg(pdf ? caminho : QStringLiteral("-"));
        if (pdf && e_->resposta.ok)
            test::writeFile(caminho, "%PDF-1.4");
        return e_->resposta;
    }
    // The justification is recorded exactly as received, spaces included, which lets the tab sale
    // test tell the text measured from the text passed on.
    RetornoFiscal CancelarNFCe(int venda, int, const QString& justificativa) override
    {
        e_->chamadas << QStringLiteral("CancelarNFCe %1 %2").arg(venda).arg(justificativa);
        return e_->resposta;
    }
    // Answers from naSefaz, not from resposta. The message is filled in only for SemResposta, and
    // its "Timeout" is what the offline test later looks for in the console's warning.
    SituacaoContingencia ConsultarContingenciaNFCe(int venda, int, QString& mensagem) override
    {
        e_->chamadas << QStringLiteral("ConsultarContingenciaNFCe %1").arg(venda);
        if (e_->naSefaz == SituacaoContingencia::SemResposta)
            mensagem = QStringLiteral("Timeout - Não foi possível obter a resposta do servidor");
        return e_->naSefaz;
    }
    // Serves both SAT and MFE sales: the two kinds are expected to arrive here under the same
    // recorded call.
    RetornoFiscal CancelarCFe(int venda, int) override
    {
        e_->chamadas << QStringLiteral("CancelarCFe %1").arg(venda);
        return e_->resposta;
    }
    RetornoFiscal CancelarECF(int venda, int) override
    {
        e_->chamadas << QStringLiteral("CancelarECF %1").arg(venda);
        return e_->resposta;
    }
    // The file is recorded relative to the base folder, so the expected text does not depend on
    // where the temporary terminal lives. There is no return value: a failure cannot be reported
    // from here, and a missing file has to be noticed by the caller beforehand.
    void ImprimirExtratoCFe(const QString& arquivo, const QString& pdf) override
    {
        e_->chamadas << QStringLiteral("ImprimirExtratoCFe %1 %2").arg(QDir(environment::baseFolder()).relativeFilePath(arquivo), pdf.isEmpty() ? QStringLiteral("-") : QStringLiteral("pdf"));
        if (!pdf.isEmpty())
            test::writeFile(pdf, "%PDF-1.4");
    }
    // Succeeds whatever resposta holds, so a range that was not voided in a test was stopped
    // before reaching the operation.
    ResultadoInutilizacao Inutilizar(const PedidoInutilizacao& p) override
    {
        e_->chamadas << QStringLiteral("Inutilizar %1-%2").arg(p.numeroInicial).arg(p.numeroFinal);
        return {true, 0, {}};
    }

private:
    std::shared_ptr<Estado> e_;
};

// Tests follow one course: venda() inserts sales, abre() opens the console, pesquisa() fills the
// list, seleciona() picks the row and a button is clicked. Whatever dialogs and questions the
// click will raise must be queued before it, through autoriza(), modal or prompt, because they are
// answered while the click is still running.
class ConsoleFiscal : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // The mail test expects this name as the first line of the message body.
        RecProj.sEmp = QStringLiteral("Empresa Um");
        execSql(QStringLiteral("delete from usuarios"));
        // The three users differ only in what they may cancel: CAIXA nothing, GERENTE table sales,
        // PEDRO point-of-sale sales. They share the password "s", which autoriza() types for
        // whichever login it is given.
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_mesa, "
                           "  b_cancelamento_pdv) values "
                           "  (7, 'CAIXA', 'caixa', :s, false, false), (8, 'GERENTE', 'gerente', :s, true, false),"
                           "  (9, 'PEDRO', 'pedro', :s, false, true)"),
            {{QStringLiteral("s"), geraHashSenha(QStringLiteral("s"), 1000)}});
        // session 1 open, session 2 closed
        execSql(QStringLiteral("insert into caixa (id_caixa, id_empresa, id_situacao) values (1, 1, 4), (2, 1, 1);"
                               "insert into clientes (cli_001, emp_001, cli_002, cli_003) values "
                               "  (1, 1, 'JOANA D''ÁVILA', 'JOANA'), (2, 1, 'MARCOS', 'MARCOS')"));
        // The console's opening period comes from this clock: 1 to 16 December 2026. It does not
        // move the database's own clock, so sales whose age matters are dated from the server's
        // localtimestamp instead.
        environment::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
    }
    void TearDown() override
    {
        // The clock was replaced through a free function, not through a member of the fixture, so
        // it has to be put back here or later tests would go on living in December 2026.
        environment::resetClock();
    }

    // A sale with its document and a cash line in `caixa`; `emissao` an SQL expression.
    static int venda(int id, const char* tipofiscal, const QString& emissao, const char* ven_024 = "P",
                     int caixa = 1, const QString& mais = {})
    {
        // Values the tests rely on: the coupon number is 1000 plus the id (sale 2 is coupon 1002),
        // odd ids belong to client 1 and even ids to client 2, and sit_001 starts at 1. `emissao`
        // goes in unquoted, so a literal date must bring its own quotes. `mais` runs after both
        // inserts and can therefore update the new sale. As the placeholders are filled in
        // successive calls, `emissao` must not contain a marker such as %6.
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, tipofiscal, ven_038, "
                               "  ven_037, numero_cupom, cli_001) values "
                               "  (%1, 1, '%2', 1, 25.50, '%3', '%4', %5, %6, %7);"
                               "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda) "
                               "  values (%8, 1, %1, 'E', 25.50, %1);%9")
                    .arg(id)
                    .arg(QLatin1String(ven_024), QLatin1String(tipofiscal), chave(id), emissao)
                    .arg(1000 + id)
                    .arg(id % 2 ? 1 : 2)
                    .arg(caixa)
                    .arg(mais));
        return id;
    }
    // A fixed prefix of 25 digits plus the id padded with zeros to 19 gives the 44 digits of an
    // access key, different for each id. The last digit is simply the id's, not a computed check
    // digit.
    static QString chave(int id) { return QStringLiteral("3526121122233300018165001%1").arg(id, 19, 10, QLatin1Char('0')); }

    std::unique_ptr<TfrmConsVendaSAT> abre()
    {
        // Each form gets its own double, but they all write to the fixture's one `ops`, so calls
        // add up across forms until a test clears them. Showing the form already runs a first
        // search, so a sale meant for that list must be inserted before.
        auto form = std::make_unique<TfrmConsVendaSAT>(nullptr, std::make_unique<OperacoesRegistradas>(ops));
        form->show();
        return form;
    }
    // Searches `tipo` sales over the last days of the server's clock and December 2026.
    static void pesquisa(TfrmConsVendaSAT& f, const char* tipo)
    {
        // The period must cover two sorts of sale: those with literal dates, the earliest on 30
        // November 2026, and those dated from the server's clock.
        f.edDataInicial->setDate(QDate(2026, 11, 1));
        f.edDataFinal->setDate(test::momento(QStringLiteral("select localtimestamp")).date().addDays(1));
        // The end is the later of the server's tomorrow and 31 December 2026. With the server on
        // 10 December the first gives the 11th, which is raised to the 31st; with the server in
        // 2027 its own tomorrow stands.
        if (f.edDataFinal->date() < QDate(2026, 12, 31))
            f.edDataFinal->setDate(QDate(2026, 12, 31));
        // Takes the filter's spelling, not the table's: "NFCe" here for a sale stored as "NFCE".
        f.cbTipoFiscal->setCurrentText(QLatin1String(tipo));
        f.btPesquisar->click();
    }
    static void seleciona(TfrmConsVendaSAT& f, int id_venda)
    {
        // The index in vendas() is used directly as the grid's row, so this holds only while the
        // grid shows the sales in that same order. A sale not listed is reported as a failure, but
        // the test goes on with whatever row was current.
        for (int l = 0; l < f.vendas().size(); ++l)
            if (f.vendas()[l].id_venda == id_venda)
                return f.gdVendas->setCurrentCell(l, 0);
        ADD_FAILURE() << "venda " << id_venda << " fora da lista";
    }
    static std::set<int> ids(const TfrmConsVendaSAT& f)
    {
        // A set drops the order, so the tests that compare ids check which sales are listed, not
        // how they are sorted.
        std::set<int> s;
        for (const VendaFiscal& v : f.vendas())
            s.insert(v.id_venda);
        return s;
    }
    // The next identify dialog answered by `login`, then the justification dialog with `texto`.
    void autoriza(const QString& login, const std::optional<QString>& texto = kJustificativa)
    {
        // Nothing opens here: the answers are queued for the dialogs that the next click raises,
        // identification first and justification second.
        modal.answerAs<TfrmConfirmacaoSenha>([login](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(login);
            c.edSenha->setText(QStringLiteral("s"));
            c.btConfirmaClick();
        });
        // Pass nullopt when the login is to be refused: the second dialog does not open then, and
        // its unused answer would be left in the queue for a later one.
        if (texto)
            modal.answerAs<TfrmMemo>([t = *texto](TfrmMemo& m) {
                // The text was copied into the lambda because it runs after autoriza() has
                // returned, when the parameter no longer exists.
                m.mmJustificativa->setPlainText(t);
                m.btConfirmaClick();
            });
    }
    // 1 is the state venda() stores; 2 is a cancelled sale.
    static int situacao(int id) { return inteiro(QStringLiteral("select sit_001 from venda where ven_001 = :v"), {{"v", id}}); }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    test::ModalScope modal;
    std::shared_ptr<OperacoesRegistradas::Estado> ops = std::make_shared<OperacoesRegistradas::Estado>();
};

// Sales 1 to 3 differ only in age, which brackets the sending limit: at 23 hours an offline NFC-e
// can still be sent, at 24 it is already out of time. The others show what takes precedence over
// age or makes it irrelevant.
TEST_F(ConsoleFiscal, SendingStateOfEachDocumentByItsKindAndAge)
{
    venda(1, "NFCE", QStringLiteral("localtimestamp - interval '23 hours'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 1;"));
    venda(2, "NFCE", QStringLiteral("localtimestamp - interval '24 hours'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 2;"));
    venda(3, "NFCE", QStringLiteral("localtimestamp - interval '30 hours'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 3;"));
    // As old as sale 3 but already marked as sent, so the limit no longer matters and the row
    // reads ENVIADA.
    venda(4, "NFCE", QStringLiteral("localtimestamp - interval '30 hours'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true, nfce_contingencia_enviada = true "
                         "where ven_001 = 4;"));
    // The one cancelled sale: it must read CANCELADA in the state column and be the only row with
    // "Sim" in column 5.
    venda(5, "NFCE", QStringLiteral("localtimestamp - interval '1 hour'"), "P", 1,
          QStringLiteral("update venda set sit_001 = 2, ven_034 = '135260000000001' where ven_001 = 5;"));
    // Issued online, so it reads ENVIADA with no sent mark at all; the mark counts only for
    // offline documents.
    venda(6, "NFCE", QStringLiteral("localtimestamp - interval '2 hours'"));
    venda(7, "ECF", QStringLiteral("localtimestamp - interval '2 hours'"));
    venda(8, "SAT", QStringLiteral("localtimestamp - interval '2 hours'"));

    auto form = abre();
    pesquisa(*form, "NFCe");
    const std::map<int, QString> esperado{{1, QStringLiteral("NÃO ENVIADA")}, {2, QStringLiteral("PRAZO VENCIDO")},
                                          {3, QStringLiteral("PRAZO VENCIDO")}, {4, QStringLiteral("ENVIADA")},
                                          {5, QStringLiteral("CANCELADA")}, {6, QStringLiteral("ENVIADA")}};
    // Asserted before the loop: sales 7 and 8 are of other kinds and must not be listed, and an id
    // that is not in the map would make at() throw instead of giving a plain failure.
    ASSERT_EQ(form->vendas().size(), esperado.size());
    // ordered by emission, the oldest first
    EXPECT_TRUE(form->vendas()[0].id_venda == 3 || form->vendas()[0].id_venda == 4);
    for (int l = 0; l < form->gdVendas->rowCount(); ++l) {
        const int id = form->gdVendas->item(l, 0)->text().toInt();
        EXPECT_EQ(form->gdVendas->item(l, 10)->text(), esperado.at(id)) << id;
        EXPECT_EQ(form->gdVendas->item(l, 5)->text(), id == 5 ? QStringLiteral("Sim") : QStringLiteral("Não")) << id;
    }
    pesquisa(*form, "ECF");
    ASSERT_EQ(form->vendas().size(), 1);
    EXPECT_EQ(form->gdVendas->item(0, 10)->text(), QStringLiteral("NÃO SE APLICA"));
    pesquisa(*form, "SAT");
    ASSERT_EQ(form->vendas().size(), 1);
    EXPECT_EQ(form->gdVendas->item(0, 10)->text(), QStringLiteral("ENVIADA"));
    // The list holds SAT sales, which have no offline resend, so the button is off.
    EXPECT_FALSE(form->btEnviarContingencia->isEnabled());
}

TEST_F(ConsoleFiscal, ShowingListsTheMonthsNFCeLeavesSATChosenAndActionsRefreshThatList)
{
    // Only this sale belongs in the opening list: sale 2 falls one minute before the month begins,
    // and sale 3 is in the month but is a SAT document.
    venda(1, "NFCE", QStringLiteral("'2026-12-01 08:00'"));
    venda(2, "NFCE", QStringLiteral("'2026-11-30 23:59'"));
    venda(3, "SAT", QStringLiteral("'2026-12-02 08:00'"));
    auto form = abre();
    EXPECT_EQ(form->edDataInicial->date(), QDate(2026, 12, 1));
    EXPECT_EQ(form->edDataFinal->date(), QDate(2026, 12, 16));
    EXPECT_EQ(ids(*form), std::set<int>{1});
    // The filter already shows SAT while the rows below are still NFC-e, and the resend button
    // follows the filter, not the rows. Choosing NFCe again at the end enables it without a new
    // search.
    EXPECT_EQ(form->cbTipoFiscal->currentText(), QStringLiteral("SAT"));
    EXPECT_FALSE(form->btEnviarContingencia->isEnabled());
    // an action refreshes the last search, not the one the filters now show
    form->btImprimir->click();
    // The test selects no row: the print goes to sale 1, the only one listed, although the filter
    // reads SAT.
    EXPECT_EQ(ops->chamadas, QStringList{QStringLiteral("ImprimirNFCe 1 -")});
    // Had the refresh used the filter as it now stands, the list would hold sale 3 instead.
    EXPECT_EQ(ids(*form), std::set<int>{1});
    form->cbTipoFiscal->setCurrentText(QStringLiteral("NFCe"));
    EXPECT_TRUE(form->btEnviarContingencia->isEnabled());
}

TEST_F(ConsoleFiscal, FiltersNarrowTheListWithTheirValuesBound)
{
    // odd sales are JOANA D'ÁVILA's, even ones MARCOS's
    venda(1, "NFCE", QStringLiteral("'2026-12-01 08:00'"), "M");
    venda(2, "NFCE", QStringLiteral("'2026-12-02 08:00'"), "D");
    venda(3, "NFCE", QStringLiteral("'2026-12-03 08:00'"), "B", 1,
          QStringLiteral("update venda set sit_001 = 2, ven_034 = '135' where ven_001 = 3;"));
    venda(4, "NFCE", QStringLiteral("'2026-12-04 08:00'"), "C", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 4;"));
    venda(5, "NFCE", QStringLiteral("'2026-12-05 08:00'"), "P");
    // A sale of company 2 whose date and kind fit most of the cases below, yet it may appear in
    // none. Its cash session is created first so that the cash line moved to company 2 has one to
    // point to, and its client is removed because clients 1 and 2 belong to company 1.
    venda(6, "NFCE", QStringLiteral("'2026-12-05 09:00'"), "P", 1,
          QStringLiteral("insert into caixa (id_caixa, id_empresa) values (1, 2);"
                         "update venda set cli_001 = null, emp_001 = 2 where ven_001 = 6;"
                         "update caixaitem set id_empresa = 2 where id_venda = 6;"));
    auto form = abre();

    struct Caso {
        std::function<void(TfrmConsVendaSAT&)> filtro;
        std::set<int> vendas;
    };
    // Beyond plain narrowing, the cases show that spaces around a coupon or a name are ignored,
    // that part of a name is enough, and that a quote is ordinary text: " D'ÁV " finds JOANA's
    // sales 1, 3 and 5, while the text with "or '1'='1" matches no client and lists nothing. The
    // last case shows that the final day is included: ending on 2 December still brings sale 2,
    // issued at 08:00 that day.
    const std::vector<Caso> casos = {
        {[](TfrmConsVendaSAT&) {}, {1, 2, 3, 4, 5}},
        {[](TfrmConsVendaSAT& f) { f.edCupom->setText(QStringLiteral(" 1002 ")); }, {2}},
        {[](TfrmConsVendaSAT& f) { f.edCliente->setText(QStringLiteral(" D'ÁV ")); }, {1, 3, 5}},
        {[](TfrmConsVendaSAT& f) { f.edCliente->setText(QStringLiteral("%' or '1'='1")); }, {}},
        {[](TfrmConsVendaSAT& f) { f.cbSituacao->setCurrentText(QStringLiteral("Emitidas")); }, {1, 2, 4, 5}},
        {[](TfrmConsVendaSAT& f) { f.cbSituacao->setCurrentText(QStringLiteral("Canceladas")); }, {3}},
        {[](TfrmConsVendaSAT& f) { f.cbSituacao->setCurrentText(QStringLiteral("Em contingência")); }, {4}},
        {[](TfrmConsVendaSAT& f) { f.cbTipoVenda->setCurrentText(QStringLiteral("Comanda")); }, {4}},
        {[](TfrmConsVendaSAT& f) { f.cbTipoVenda->setCurrentText(QStringLiteral("PDV")); }, {5}},
        {[](TfrmConsVendaSAT& f) { f.edDataFinal->setDate(QDate(2026, 12, 2)); }, {1, 2}},
    };
    // One form serves all the cases, so every filter goes back to its neutral value first;
    // otherwise the coupon of the second case would still narrow the third. The kind has to be set
    // too, as the form opens on SAT.
    for (std::size_t k = 0; k < casos.size(); ++k) {
        SCOPED_TRACE(k);
        form->edCupom->clear();
        form->edCliente->clear();
        form->cbSituacao->setCurrentIndex(0);
        form->cbTipoVenda->setCurrentIndex(0);
        form->cbTipoFiscal->setCurrentText(QStringLiteral("NFCe"));
        form->edDataInicial->setDate(QDate(2026, 12, 1));
        form->edDataFinal->setDate(QDate(2026, 12, 16));
        casos[k].filtro(*form);
        form->btPesquisar->click();
        EXPECT_EQ(ids(*form), casos[k].vendas);
    }
    // An empty result is not announced: the case that finds nothing raised no message either.
    EXPECT_TRUE(prompt->calls().isEmpty());

    // A coupon that is not a number is refused with a message instead of being searched for.
    form->edCupom->setText(QStringLiteral("12a"));
    form->btPesquisar->click();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("O cupom deve ser informado pelo seu número!")});
}

TEST_F(ConsoleFiscal, CancelRefusesACancelledSaleAndAClosedCashSessionWhateverTheDocument)
{
    struct Caso {
        const char* tipofiscal;
        int caixa;
        QString mais;
        QString mensagem;
    };
    // The cancelled NFC-e carries both marks, the sale's state 2 and the document's ven_034. Both
    // are needed for this refusal: with the sale cancelled but ven_034 empty, an NFC-e may still
    // have its document cancelled, as a later test shows. For the ECF the state alone is enough.
    // The remaining cases put the sale in session 2, which is closed.
    const std::vector<Caso> casos = {
        {"NFCE", 1, QStringLiteral("update venda set sit_001 = 2, ven_034 = '135260000000007' where ven_001 = 1;"),
         QStringLiteral("Este cupom já foi cancelado!")},
        // cancelled at "Cancelar cupom": a fiscal printer's coupon is not cancelled here
        {"ECF", 1, QStringLiteral("update venda set sit_001 = 2 where ven_001 = 1;"),
         QStringLiteral("Este cupom já foi cancelado!")},
        {"NFCE", 2, {}, QStringLiteral("O caixa dessa venda não encontra-se aberto!")},
        {"SAT", 2, {}, QStringLiteral("O caixa dessa venda não encontra-se aberto!")},
        {"ECF", 2, {}, QStringLiteral("O caixa dessa venda não encontra-se aberto!")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipofiscal);
        // Sale 1 is created anew for each case, so the previous one has to go, its cash lines
        // first because they refer to it.
        execSql(QStringLiteral("delete from caixaitem; delete from venda;"));
        venda(1, caso.tipofiscal, QStringLiteral("'2026-12-10 08:00'"), "P", caso.caixa, caso.mais);
        // Already 2 in the first two cases and 1 in the others, so the check below is for an
        // unchanged state, not for a given one.
        const int antes = situacao(1);
        auto form = abre();
        // NFCE is the one kind here that the filter spells differently from the table; SAT and ECF
        // pass as they are.
        pesquisa(*form, caso.tipofiscal[0] == 'N' ? "NFCe" : caso.tipofiscal);
        seleciona(*form, 1);
        prompt->clear();
        form->btCancelarCupom->click();
        EXPECT_EQ(prompt->texts(), QStringList{caso.mensagem});
        EXPECT_EQ(situacao(1), antes);
    }
    // The refusals come before anyone is asked to identify themselves, and before the document's
    // operation is called.
    EXPECT_TRUE(modal.opened().isEmpty());
    EXPECT_TRUE(ops->chamadas.isEmpty());
}

TEST_F(ConsoleFiscal, TabSaleNeedsTheTablePermissionAndAJustificationOfFifteenCharacters)
{
    // Type C is a tab sale, which falls under the table permission: GERENTE has it, PEDRO does
    // not.
    venda(1, "NFCE", QStringLiteral("'2026-12-10 08:00'"), "C");
    auto form = abre();
    pesquisa(*form, "NFCe");
    seleciona(*form, 1);

    // PEDRO may cancel point-of-sale sales only
    autoriza(QStringLiteral("pedro"), std::nullopt);
    // The permission is checked before the justification is asked for, which is why only the login
    // was queued.
    form->btCancelarCupom->click();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Usuário PEDRO não permitido!")});

    // fourteen characters once trimmed
    prompt->clear();
    autoriza(QStringLiteral("gerente"), QStringLiteral("  Falha sistema1  "));
    // "Falha sistema1" has 14 characters, though the text typed has 18 with its spaces. A check on
    // the raw length would let it through.
    form->btCancelarCupom->click();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!")});
    EXPECT_TRUE(ops->chamadas.isEmpty());
    EXPECT_EQ(situacao(1), 1);

    prompt->clear();
    autoriza(QStringLiteral("gerente"), QStringLiteral("  Falha sistema12  "));
    form->btCancelarCupom->click();
    // With one more letter the trimmed text reaches exactly 15 and is accepted, so the minimum
    // itself is enough. The operation receives the text with its outer spaces: trimming serves the
    // measure only.
    EXPECT_EQ(ops->chamadas, QStringList{QStringLiteral("CancelarNFCe 1   Falha sistema12  ")});
    EXPECT_EQ(situacao(1), 2);
    // The sale keeps who authorised the cancellation: 8 is GERENTE's id.
    EXPECT_EQ(inteiro(QStringLiteral("select usu_001_2 from venda where ven_001 = 1")), 8);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Venda cancelada com sucesso!")});
    // the list is refreshed: the row now shows its cancellation
    seleciona(*form, 1);
    EXPECT_EQ(form->gdVendas->item(0, 10)->text(), QStringLiteral("CANCELADA"));
    // Every queued dialog was opened and answered. A leftover would mean that one of the three
    // attempts stopped earlier than expected.
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(ConsoleFiscal, CancelGoesToTheDocumentsOwnCancellationAndAFailureChangesNothing)
{
    struct Caso {
        const char* tipofiscal;
        const char* tipo;
        QString chamada;
        QString falha;  // the warning when the operation refuses
    };
    // For SAT, MFE and NFC-e the warning puts the returned code before the message, under a label
    // that depends on the kind. SAT and MFE share the same operation and the same label.
    const std::vector<Caso> casos = {
        {"SAT", "SAT", QStringLiteral("CancelarCFe 1"), QStringLiteral("Código erro SAT/MFE: 1218\r\nRecusado")},
        {"MFE", "MFE", QStringLiteral("CancelarCFe 1"), QStringLiteral("Código erro SAT/MFE: 1218\r\nRecusado")},
        {"NFCE", "NFCe", QStringLiteral("CancelarNFCe 1 ") + kJustificativa,
         QStringLiteral("Código erro NFCe: 1218\r\nRecusado")},
        // the ECF's refusal is shown as its message alone
        {"ECF", "ECF", QStringLiteral("CancelarECF 1"), QStringLiteral("Recusado")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipofiscal);
        execSql(QStringLiteral("delete from caixaitem; delete from venda;"));
        venda(1, caso.tipofiscal, QStringLiteral("'2026-12-10 08:00'"));
        auto form = abre();
        pesquisa(*form, caso.tipo);
        seleciona(*form, 1);

        ops->chamadas.clear();
        // The document's operation is called first and the sale is touched only if it succeeds.
        // With this refusal the sale must stay at 1, ready for the second attempt below.
        ops->resposta = {false, 1218, QStringLiteral("Recusado")};
        prompt->clear();
        autoriza(QStringLiteral("pedro"));
        form->btCancelarCupom->click();
        EXPECT_EQ(ops->chamadas, QStringList{caso.chamada});
        EXPECT_EQ(prompt->texts(), QStringList{caso.falha});
        EXPECT_EQ(situacao(1), 1);

        // The second attempt uses the same form without searching or selecting again, so a refusal
        // must leave the row where it was.
        ops->chamadas.clear();
        ops->resposta = {true, 0, {}};
        prompt->clear();
        autoriza(QStringLiteral("pedro"));
        form->btCancelarCupom->click();
        EXPECT_EQ(ops->chamadas, QStringList{caso.chamada});
        EXPECT_EQ(situacao(1), 2);
        // Cancelling the sale also reverses its cash entry: the one line that venda() inserted is
        // now marked as reversed.
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem where id_venda = 1 and item_estornado = 1")), 1);
    }
}

TEST_F(ConsoleFiscal, ECFCouponIsCancelledOnlyWhenItIsThePrintersLast)
{
    // the program's own operations on the virtual fiscal printer, whose last coupon is 100
    ecf::RegistraDriverECF([] { return std::make_unique<test::EcfVirtual>(); });
    ecf::RegistraDriverTEFD([] { return std::make_unique<test::SimuladorTEF>(); });
    // The waits between printer steps become empty calls, so the test does not spend real time on
    // them.
    ecf::SetEspera([](int) {});
    venda(99, "ECF", QStringLiteral("'2026-12-10 08:00'"));
    venda(100, "ECF", QStringLiteral("'2026-12-10 09:00'"));
    // Replaces the usual 1000 plus id, so that the coupon numbers are 99 and 100 and sale 100
    // matches the printer's last coupon.
    execSql(QStringLiteral("update venda set numero_cupom = ven_001"));
    // Built without abre(), which would install the recording double; here the refusal has to come
    // from the program's own operations.
    auto form = std::make_unique<TfrmConsVendaSAT>(nullptr, CriaOperacoesFiscais());
    form->show();
    pesquisa(*form, "ECF");

    seleciona(*form, 99);
    autoriza(QStringLiteral("pedro"));
    form->btCancelarCupom->click();
    EXPECT_EQ(prompt->texts(),
              QStringList{QStringLiteral("Não é possível cancelar pois o ECF permite apenas o cancelamento do último "
                                         "cupom emitido, porém, esta venda não foi o último movimento no ECF.")});
    EXPECT_EQ(situacao(99), 1);
    // Neither side may be marked: the sale stays at 1 and its document has no cancellation
    // recorded.
    EXPECT_TRUE(test::nulo(QStringLiteral("select ven_034 from venda where ven_001 = 99")));

    seleciona(*form, 100);
    autoriza(QStringLiteral("pedro"));
    prompt->clear();
    form->btCancelarCupom->click();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Venda cancelada com sucesso!")});
    EXPECT_EQ(situacao(100), 2);
    // For an ECF coupon the document's cancellation mark is the coupon number itself.
    EXPECT_EQ(test::texto(QStringLiteral("select ven_034 from venda where ven_001 = 100")), QStringLiteral("100"));
    // The drivers and the wait are registered outside the fixture, so they must be cleared by
    // hand. The checks above are EXPECTs for that reason too: an ASSERT that failed would leave
    // the test before reaching this.
    ecf::RegistraDriverECF({});
    ecf::RegistraDriverTEFD({});
    ecf::SetEspera({});
}

TEST_F(ConsoleFiscal, NeverSentOfflineNFCeIsCancelledHereAndItsPendingFileDeleted)
{
    venda(1, "NFCE", QStringLiteral("'2026-12-10 08:00'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 1;"));
    // The pending file is found by the month of emission and the key: a sale of 10 December 2026
    // lies under 202612.
    const QString pendente = terminal.path(QStringLiteral("NFCe/NFCeContingencia/202612/") + chave(1) + "-nfe.xml");
    QDir().mkpath(QFileInfo(pendente).path());
    test::writeFile(pendente, "<NFe/>");
    auto form = abre();
    pesquisa(*form, "NFCe");
    seleciona(*form, 1);
    autoriza(QStringLiteral("pedro"));
    form->btCancelarCupom->click();
    // The authority is asked first and, by the double's default, does not know the document. No
    // CancelarNFCe follows, since there is nothing there to cancel.
    EXPECT_EQ(ops->chamadas, QStringList{QStringLiteral("ConsultarContingenciaNFCe 1")});
    EXPECT_EQ(situacao(1), 2);
    EXPECT_FALSE(QFile::exists(pendente));
}

// A resend whose answer was lost leaves the offline NFC-e unmarked while the authority may hold
// it: asked first, one it holds authorised is cancelled there (its XML kept), and without an
// answer nothing is cancelled.
TEST_F(ConsoleFiscal, AnOfflineNFCeIsAskedOfTheAuthorityBeforeACancellationInTheSystemOnly)
{
    // The file belongs to sale 1, the one the authority turns out to hold. Unlike in the test
    // before, it must still exist at the end.
    const QString pendente = terminal.path(QStringLiteral("NFCe/NFCeContingencia/202612/") + chave(1) + "-nfe.xml");
    QDir().mkpath(QFileInfo(pendente).path());
    test::writeFile(pendente, "<NFe/>");
    venda(1, "NFCE", QStringLiteral("'2026-12-10 08:00'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 1;"));
    venda(3, "NFCE", QStringLiteral("'2026-12-10 08:00'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 3;"));
    auto form = abre();
    pesquisa(*form, "NFCe");

    // With no answer, the document may or may not exist at the authority, so neither the document
    // nor the sale can be cancelled. The warning must name the key and carry the reason received.
    ops->naSefaz = SituacaoContingencia::SemResposta;
    seleciona(*form, 3);
    autoriza(QStringLiteral("pedro"));
    form->btCancelarCupom->click();
    EXPECT_EQ(ops->chamadas, QStringList{QStringLiteral("ConsultarContingenciaNFCe 3")});
    ASSERT_EQ(prompt->texts().size(), 1);
    EXPECT_TRUE(prompt->texts()[0].contains(QStringLiteral("A SEFAZ não respondeu à consulta da NFC-e de chave ") +
                                            chave(3)))
        << prompt->texts()[0].toStdString();
    EXPECT_TRUE(prompt->texts()[0].contains(QStringLiteral("Timeout")));
    EXPECT_EQ(situacao(3), 1);

    ops->chamadas.clear();
    prompt->clear();
    // The authority now holds the document, so the query must be followed by a real cancellation
    // with the justification, and only then is the sale cancelled.
    ops->naSefaz = SituacaoContingencia::Autorizada;
    pesquisa(*form, "NFCe");
    seleciona(*form, 1);
    autoriza(QStringLiteral("pedro"));
    form->btCancelarCupom->click();
    EXPECT_EQ(ops->chamadas, (QStringList{QStringLiteral("ConsultarContingenciaNFCe 1"),
                                          QStringLiteral("CancelarNFCe 1 ") + kJustificativa}));
    EXPECT_EQ(situacao(1), 2);
    EXPECT_TRUE(QFile::exists(pendente));
}

TEST_F(ConsoleFiscal, DocumentCancelledWhoseSaleWasNotGetsOnlyTheSaleCancelled)
{
    // ven_034 filled in while sit_001 is still 1: the document's cancellation went through but the
    // sale's did not.
    venda(1, "NFCE", QStringLiteral("'2026-12-10 08:00'"), "P", 1,
          QStringLiteral("update venda set ven_034 = '135260000000007' where ven_001 = 1;"));
    venda(2, "SAT", QStringLiteral("'2026-12-10 09:00'"), "P", 1,
          QStringLiteral("update venda set ven_034 = '35261211222333000181590000000000020000000024' "
                         "where ven_001 = 2;"));
    auto form = abre();
    for (const auto& [id, tipo] : {std::pair{1, "NFCe"}, std::pair{2, "SAT"}}) {
        pesquisa(*form, tipo);
        seleciona(*form, id);
        autoriza(QStringLiteral("pedro"));
        form->btCancelarCupom->click();
        EXPECT_EQ(situacao(id), 2) << id;
    }
    // The user still identifies and justifies, but no second cancellation is requested for a
    // document that already has one.
    EXPECT_TRUE(ops->chamadas.isEmpty());
}

TEST_F(ConsoleFiscal, SaleCancelledAtTheReceiptScreenGetsOnlyItsDocumentCancelled)
{
    // One update for the three sales, handed to the last one inserted: run any earlier, it would
    // miss those not yet in the table. It leaves ven_034 empty, the reverse of the test above.
    const QString anular = QStringLiteral("update venda set sit_001 = 2 where ven_001 in (1, 2, 3);");
    venda(1, "NFCE", QStringLiteral("'2026-12-10 08:00'"));
    // its session closed since: no money moves here, so the session is not asked for
    venda(3, "NFCE", QStringLiteral("'2026-12-10 08:30'"), "P", 2);
    venda(2, "SAT", QStringLiteral("'2026-12-10 09:00'"), "P", 1, anular);
    auto form = abre();
    for (const auto& [id, tipo] : {std::pair{1, "NFCe"}, std::pair{3, "NFCe"}, std::pair{2, "SAT"}}) {
        SCOPED_TRACE(tipo);
        pesquisa(*form, tipo);
        seleciona(*form, id);
        ops->chamadas.clear();
        prompt->clear();
        autoriza(QStringLiteral("pedro"));
        form->btCancelarCupom->click();
        EXPECT_EQ(ops->chamadas.size(), 1);
        // value(0) gives an empty text when nothing was recorded, so a missing call shows as a
        // failed check and not as an access beyond the list.
        EXPECT_TRUE(ops->chamadas.value(0).startsWith(id == 2 ? QStringLiteral("CancelarCFe 2")
                                                              : QStringLiteral("CancelarNFCe %1").arg(id)));
        // The wording differs from "Venda cancelada com sucesso!" because the sale itself was
        // already cancelled.
        EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Documento fiscal da venda cancelado com sucesso!")});
        // the sale's reversals were made at its cancellation: none is made twice
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem where id_venda = :v and item_estornado = 1"),
                          {{"v", id}}),
                  0);
    }
}

TEST_F(ConsoleFiscal, ReprintAndMailByTheKindOfDocument)
{
    venda(1, "ECF", QStringLiteral("'2026-12-10 08:00'"));
    venda(2, "SAT", QStringLiteral("'2026-11-30 23:00'"));  // the previous month
    venda(3, "MFE", QStringLiteral("'2026-12-10 08:00'"));  // its file is missing
    venda(4, "NFCE", QStringLiteral("'2026-12-10 08:00'"));
    // The folder follows the month of the sale, 2026/11, although the clock stands in December;
    // looking in the current month would not find this file.
    const QString cfe = QStringLiteral("CFeVenda/2026/11/CFe") + chave(2) + ".xml";
    QDir().mkpath(QFileInfo(terminal.path(cfe)).path());
    test::writeFile(terminal.path(cfe), "<CFe/>");
    auto form = abre();

    pesquisa(*form, "ECF");
    seleciona(*form, 1);
    form->btImprimir->click();
    form->btEnviarEmail->click();
    EXPECT_EQ(prompt->texts(), (QStringList{QStringLiteral("Opção disponível apenas para SAT, NFCE ou MFE!"),
                                            QStringLiteral("Opção disponível apenas para SAT, NFCE ou MFE.")}));

    pesquisa(*form, "SAT");
    seleciona(*form, 2);
    form->btImprimir->click();
    pesquisa(*form, "MFE");
    seleciona(*form, 3);
    // Drops the two ECF messages so that the next check sees only what the MFE reprint says.
    prompt->clear();
    form->btImprimir->click();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Não foi possível encontrar o arquivo do CFe!")});
    pesquisa(*form, "NFCe");
    seleciona(*form, 4);
    form->btImprimir->click();
    // Two calls for three reprints: the MFE sale stopped at its missing file and did not reach the
    // printing operation.
    EXPECT_EQ(ops->chamadas, (QStringList{QStringLiteral("ImprimirExtratoCFe ") + cfe + QStringLiteral(" -"),
                                          QStringLiteral("ImprimirNFCe 4 -")}));

    // The mail carries the PDF, which is gone once the form closes.
    const QString pdf = terminal.path(QStringLiteral("tmp/cupom.pdf"));
    // The checks run inside the dialog because the PDF exists only while the form is open. The
    // number in the expected text is the coupon's, 1000 + 4, not the sale's id.
    modal.answerAs<TfrmEnvioEmail>([pdf](TfrmEnvioEmail& e) {
        EXPECT_EQ(e.edtAssunto->text(), QStringLiteral("Envio de cupom fiscal"));
        EXPECT_EQ(e.memMensagem->toPlainText(),
                  QStringLiteral("Empresa Um\n\nSegue anexo o arquivo de cupom fiscal referente à venda 1004\n\n"
                                 "Mensagem automática, não responda a este email"));
        ASSERT_EQ(e.lvAnexos->count(), 1);
        EXPECT_TRUE(QFile::exists(pdf));
    });
    ops->chamadas.clear();
    form->btEnviarEmail->click();
    EXPECT_EQ(ops->chamadas, QStringList{QStringLiteral("ImprimirNFCe 4 ") + pdf});
    EXPECT_EQ(modal.opened(), QStringList{QStringLiteral("frmEnvioEmail")});
    EXPECT_FALSE(QFile::exists(pdf));

    // A failed DANFCe is told with its code, and no mail is offered.
    ops->resposta = {false, -1, QStringLiteral("Arquivo XML não encontrado!")};
    prompt->clear();
    form->btEnviarEmail->click();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Código erro NFCe: -1\r\nArquivo XML não encontrado!")});
    // Still the single dialog from the successful mail above; the failed one opened none.
    EXPECT_EQ(modal.opened().size(), 1);
}

TEST_F(ConsoleFiscal, MailedCFeIsThePageExtractOfTheFileOfItsMonth)
{
    // the program's own operations and extract printers, on a CF-e the device issued
    issuing::InstalaExtratosCFe([] { return std::make_unique<printouts::ExtratosCFeImpressos>(); });
    // The sale's key is replaced with the one in the CF-e file, because the file is looked up by
    // key and the same key must then appear in the extract.
    const QString chaveCFe = QStringLiteral("35240108723218000186599000040190000011234567");
    venda(1, "SAT", QStringLiteral("'2026-11-30 23:00'"), "P", 1,
          QStringLiteral("update venda set ven_038 = '%1' where ven_001 = 1;").arg(chaveCFe));
    const QString cfe = terminal.path(QStringLiteral("CFeVenda/2026/11/CFe") + chaveCFe + ".xml");
    QDir().mkpath(QFileInfo(cfe).path());
    // QFile::copy does not create folders, so the month's folder has to exist by now.
    QFile::copy(QStringLiteral(QVX_SAT_FIXTURES_DIR "/cfe_completo_007.xml"), cfe);
    auto form = std::make_unique<TfrmConsVendaSAT>(nullptr, CriaOperacoesFiscais());
    form->show();
    pesquisa(*form, "SAT");
    seleciona(*form, 1);

    const QString pdf = terminal.path(QStringLiteral("tmp/cupom.pdf"));
    QString texto;
    // The text has to be extracted here, while the PDF still exists. It needs the pdftotext
    // program on the machine: without it the text stays empty and the checks below fail.
    modal.answerAs<TfrmEnvioEmail>([&](TfrmEnvioEmail&) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished();
        texto = QString::fromUtf8(p.readAllStandardOutput());
    });
    form->btEnviarEmail->click();
    EXPECT_TRUE(texto.contains(QStringLiteral("do CUPOM FISCAL ELETRÔNICO - SAT"))) << texto.toStdString();
    // The extract prints the 44 digits of the key in eleven groups of four.
    EXPECT_TRUE(texto.contains(QStringLiteral("3524 0108 7232 1800 0186 5990 0004 0190 0000 1123 4567")));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join('|').toStdString();
    // The extract printers are installed for the whole program, so they are removed to leave later
    // tests without them.
    issuing::InstalaExtratosCFe({});
}

TEST_F(ConsoleFiscal, ResendSendsOnlyOfflineNFCeStillInTimeAndLogsEachOutcome)
{
    // too late, and cancelled: nothing to send
    venda(1, "NFCE", QStringLiteral("localtimestamp - interval '30 hours'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 1;"));
    // Still in time at 2 hours, but cancelled, so it is left out for its state and not for its
    // age.
    venda(2, "NFCE", QStringLiteral("localtimestamp - interval '2 hours'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true, sit_001 = 2 where ven_001 = 2;"));
    auto form = abre();
    pesquisa(*form, "NFCe");
    prompt->answer(PromptAnswer::Sim);
    form->btEnviarContingencia->click();
    // The confirmation comes first; only after a yes is it found that nothing qualifies.
    EXPECT_EQ(prompt->texts(), (QStringList{QStringLiteral("Confirma o envio das NFCe's em contingência à SEFAZ?"),
                                            QStringLiteral("Nenhuma nota pendente para envio com esses critérios de busca!")}));
    const QDir pasta(terminal.path(QStringLiteral("NFCe/NFCeContingencia")));
    // A run with nothing to send leaves no log behind.
    EXPECT_TRUE(pasta.entryList({QStringLiteral("log_transmissao*")}, QDir::Files).isEmpty());

    // one in time, whose document is not in the contingency folder: tried, failed, logged
    venda(3, "NFCE", QStringLiteral("localtimestamp - interval '2 hours'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 3;"));
    // Sale 3 was inserted after the last search, so the list is loaded again before the resend.
    pesquisa(*form, "NFCe");
    prompt->clear();
    // Answers are taken in order: yes to the sending, then no to the offer of opening the log.
    prompt->answer(PromptAnswer::Sim);
    prompt->answer(PromptAnswer::Nao);  // do not open the log
    form->btEnviarContingencia->click();
    // Asserted because the next line reads the second call by its index.
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_TRUE(prompt->calls()[1].text.startsWith(QStringLiteral("Erros ao transmitir NFCe's.")));
    const QStringList logs = pasta.entryList({QStringLiteral("log_transmissao*.txt")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    const QString linhas = QString::fromUtf8(test::readFile(pasta.filePath(logs[0])));
    EXPECT_TRUE(linhas.startsWith(QStringLiteral("Venda 3, Chave ") + chave(3) + QStringLiteral(" . Erro : ")))
        << linhas.toStdString();
    // One line in the log means one document tried: sales 1 and 2 are still in the table, and
    // neither was attempted.
    EXPECT_EQ(linhas.count(QLatin1Char('\n')), 1);

    // No sends nothing
    prompt->clear();
    prompt->answer(PromptAnswer::Nao);
    form->btEnviarContingencia->click();
    // The one call is the confirmation itself; after a no there is not even a message.
    EXPECT_EQ(prompt->calls().size(), 1);
}

TEST_F(ConsoleFiscal, VoidingOpensOnTheNFCeSeries)
{
    // Series 4 is set on the company so that the dialog's value can be seen to come from there.
    execSql(QStringLiteral("update empresas set serie_nfce = 4 where emp_001 = 1"));
    auto form = abre();
    modal.answerAs<TfrmInutilizacaoNFCe>([](TfrmInutilizacaoNFCe& i) {
        EXPECT_EQ(i.edModelo->text(), QStringLiteral("65"));
        EXPECT_EQ(i.edSerie->text(), QStringLiteral("4"));
        i.edNroInicial->setText(QStringLiteral("20"));
        i.edNroFinal->setText(QStringLiteral("21"));
        i.edJustificativa->setText(kJustificativa);
        i.btConfirma->click();
    });
    form->btInutilizacao->click();
    EXPECT_EQ(ops->chamadas, QStringList{QStringLiteral("Inutilizar 20-21")});
}

// A number the system holds is never voided (an offline NFC-e not yet sent could never be
// authorised then); after a range at or above the next number, the issuer goes on after it.
TEST_F(ConsoleFiscal, VoidingRefusesANumberTheSystemHoldsAndTheNextNumberFollowsTheRange)
{
    // The last number recorded is 19 and the offline NFC-e below holds number 20, so the first
    // range tried straddles a number in use and the second lies wholly beyond it.
    execSql(QStringLiteral("update empresas set serie_nfce = 4, numero_nfce = 19 where emp_001 = 1"));
    venda(1, "NFCE", QStringLiteral("'2026-12-10 08:00'"), "P", 1,
          QStringLiteral("update venda set nfce_contingencia = true where ven_001 = 1;"));
    // The issue record is what ties number 20 of series 4 to sale 1; the sale's own coupon number
    // is 1001 and would not fall in the range.
    execSql(QStringLiteral("insert into nfce_emissao (id_empresa, id_venda, serie, numero, chave, emissao, tp_emis, estado)"
                           " values (1, 1, 4, 20, '%1', '2026-12-10 08:00', 9, 'offline')")
                .arg(chave(1)));
    // Opens a console for each attempt and fills in the voiding dialog; the outcome is read from
    // `ops` and `prompt`, which outlive the form.
    const auto inutiliza = [&](const char* inicial, const char* final) {
        auto form = abre();
        modal.answerAs<TfrmInutilizacaoNFCe>([=](TfrmInutilizacaoNFCe& i) {
            i.edNroInicial->setText(QLatin1String(inicial));
            i.edNroFinal->setText(QLatin1String(final));
            i.edJustificativa->setText(kJustificativa);
            i.btConfirma->click();
            // A refused range leaves the dialog open for correction, and the click on the voiding
            // button would then not return. An accepted one has already closed it.
            if (i.isVisible())
                i.reject();
        });
        form->btInutilizacao->click();
    };
    // Number 20 alone is taken, yet the whole range from 18 to 25 is refused: no part of it is
    // sent.
    inutiliza("18", "25");
    EXPECT_TRUE(ops->chamadas.isEmpty());
    EXPECT_EQ(prompt->texts(),
              QStringList{QStringLiteral("O número 20 da série 4 pertence a uma NFC-e emitida em contingência ainda não "
                                         "enviada: um número que o sistema emitiu, guarda pendente ou que a SEFAZ já tem não "
                                         "é inutilizado.")});
    prompt->clear();

    inutiliza("30", "32");
    EXPECT_EQ(ops->chamadas, QStringList{QStringLiteral("Inutilizar 30-32")});
    // The next number jumps to 32 + 1. Without that the issuer would in time reach 30, a number
    // already voided.
    EXPECT_EQ(ProximoNumeroNFCe(test::testConnection(), 1, 4), 33);
}

}  // namespace
}  // namespace qvx::issuing
