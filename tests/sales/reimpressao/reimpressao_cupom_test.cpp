// The receipt reprint and cancel screen: the sales it lists, the cancel's checks in their
// order, the cancel with its reversals and the fiscal printer's note, the reprint of a
// sale's receipt and the NFC-e for a sale closed without one.
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include "support/impressoes_ao_lado.h"
#include "support/dados_negocio.h"
#include "support/emissor_falso.h"
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/impressora_caixa_falsa.h"
#include "sales/reimpressao/cancelamento_cupom.h"
#include "sales/reimpressao/frm_reimpressao_cupom.h"
#include "sales/reimpressao/telas_reimpressao.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/forms/grade_model.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/frm_memo.h"
#include "shell/users/senha_hash.h"

namespace qvx::reimpressao::test {
namespace {

using fechamento::test::Item;
using fechamento::test::kCartao;
using fechamento::test::kDinheiro;
using fechamento::test::kFiado;
using qvx::test::execSql;
using qvx::test::inteiro;
using qvx::test::numero;
using qvx::test::texto;

// Checks the decision on its own, with no screen: DecideCancelamento gives either the user flag to
// ask for or a refusal with its icon. A row with several obstacles shows which check speaks first:
// state, then session, then type.
TEST(DecisaoCancelamento, TheChecksInTheirOrderAndTheFlagOfEachType)
{
    const QString jaCancelada = QStringLiteral("Esta venda já foi cancelada!");
    const QString caixaFechado = QStringLiteral("O caixa desta venda não encontra-se aberto!");
    const QString semPermissao = QStringLiteral("Sem permissão para cancelar esse tipo de venda!");
    // In each row exactly one of coluna and recusa is filled: a flag column means the cancel may
    // go on to the password, a text means it stops.
    struct Caso {
        bool cancelada;
        int situacao_caixa;
        QString tipo;
        QString coluna;
        QString recusa;
        PromptIcon icone;
    };
    // Accepted rows carry the information icon too, so the warning icon singles out the unknown
    // type.
    const PromptIcon info = PromptIcon::Informacao;
    for (const Caso& c : {
             // Session state 4 is open and 1 is closed. A tab (C) shares the table's flag, and
             // lower-case "c" is accepted like "C".
             Caso{false, 4, "M", "b_cancelamento_mesa", {}, info},
             Caso{false, 4, "C", "b_cancelamento_mesa", {}, info},
             Caso{false, 4, "c", "b_cancelamento_mesa", {}, info},
             Caso{false, 4, "D", "b_cancelamento_delivery", {}, info},
             Caso{false, 4, "P", "b_cancelamento_pdv", {}, info},
             Caso{false, 4, "B", "b_cancelamento_balcao", {}, info},
             Caso{false, 4, "X", {}, semPermissao, PromptIcon::Aviso},
             Caso{false, 4, {}, {}, semPermissao, PromptIcon::Aviso},
             Caso{false, 1, "X", {}, caixaFechado, info},  // the session before the type
             Caso{true, 1, "B", {}, jaCancelada, info},    // the state before the session
         }) {
        VendaListada v;
        v.cancelada = c.cancelada;
        v.situacao_caixa = c.situacao_caixa;
        v.tipo_venda = c.tipo;
        const DecisaoCancelamento d = DecideCancelamento(v);
        EXPECT_EQ(d.coluna, c.coluna) << c.tipo.toStdString();
        EXPECT_EQ(d.recusa, c.recusa) << c.tipo.toStdString();
        EXPECT_EQ(d.icone, c.icone) << c.tipo.toStdString();
    }
}

// Builds on the closing fixture so that the sales are closed by the real form and carry the till
// lines, stock movements and customer entries that a cancel must reverse. Answers to dialogs are
// queued in modal_ before the action that opens them, and messages are collected in prompt_.
class ReimpressaoCupomTest : public fechamento::test::FechamentoFixture {
protected:
    void SetUp() override
    {
        // The base goes first so that the settings below have the last word and its database is
        // ready for the inserts.
        FechamentoFixture::SetUp();
        RecProj.iCupomNotaFiscal = 0;
        // The logged-in user starts with neither role; the closed-session test turns both on to
        // show what they do not override.
        RecProj.isUsuarioAdmin = false;
        RecProj.isUsuarioMaster = false;
        // The two users hold opposite flags, GERENTE for tables and BALCONISTA for the counter, so
        // a test can tell which flag was asked for. Both have the password "s".
        qvx::test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_cancelamento_mesa, "
                           "  b_cancelamento_balcao) values "
                           "(9, 'GERENTE', 'gerente', :hash, 4, true, false), "
                           "(10, 'BALCONISTA', 'balconista', :hash, 4, false, true)"),
            {{QStringLiteral("hash"), geraHashSenha(QStringLiteral("s"), 1000)}});
    }

    // Closed through the closing form on the non-fiscal route, one payment line per pair.
    int fechada(TipoVenda tipo, const QList<Item>& itens, const QList<std::pair<int, double>>& pagamentos,
                int cliente = 0)
    {
        const int venda = fechamento::test::novaVenda(tipo, itens, cliente);
        auto f = abre(venda);
        // Each pair is a payment form and the amount handed over, which may exceed the sale: 50 in
        // cash on 42.30 leaves 7.70 as change.
        for (int i = 0; i < pagamentos.size(); ++i)
            fechamento::test::pagamento(*f, i, pagamentos[i].first, pagamentos[i].second);
        f->Confirma();
        // Tag 1 marks a confirmed closing. EXPECT is used because gtest's ASSERT macros need a
        // function returning void, and this one returns the sale number.
        EXPECT_EQ(f->Tag(), 1);
        return venda;
    }

    // The constructor already loads the list, so sales must exist, and their rows be altered,
    // before this call; later changes need Pesquisar.
    static std::unique_ptr<TfrmReimpressaoCupom> tela(const char* modo)
    {
        return std::make_unique<TfrmReimpressaoCupom>(nullptr, QString::fromLatin1(modo));
    }

    // Gives the stored value of a column found by name, such as the number 4 of a session, not the
    // formatted text the grid shows.
    static QVariant campo(TfrmReimpressaoCupom& f, int linha, const char* coluna)
    {
        return f.qrVendas->valor(linha, f.qrVendas->columnIndex(QLatin1String(coluna)));
    }

    // "sale|session state" for each row, in the list's order.
    static QStringList linhas(TfrmReimpressaoCupom& f)
    {
        QStringList l;
        for (int i = 0; i < f.qrVendas->rowCount(); ++i)
            l << linha(campo(f, i, "id_venda").toInt(), campo(f, i, "situacao_caixa").toInt());
        return l;
    }

    // The session defaults to 4, open, so linha(7) means "7|4" and a closed one is asked for
    // explicitly.
    static QString linha(int venda, int situacao_caixa = 4)
    {
        return QStringLiteral("%1|%2").arg(venda).arg(situacao_caixa);
    }

    // Makes the matching row current, which is the row the screen's actions work on. Sale and
    // session state are both compared because a sale can be listed twice.
    static int seleciona(TfrmReimpressaoCupom& f, int venda, int situacao_caixa = 4)
    {
        for (int i = 0; i < f.qrVendas->rowCount(); ++i)
            if (campo(f, i, "id_venda").toInt() == venda && campo(f, i, "situacao_caixa").toInt() == situacao_caixa) {
                f.grVendas->setCurrentIndex(f.qrVendas->index(i, 0));
                return i;
            }
        // The failure is recorded without stopping the test, and the selection stays where it was;
        // -1 is no valid row.
        ADD_FAILURE() << "venda " << venda << " não listada";
        return -1;
    }

    // Queues the answer to the password dialog. It has to be called before CancelarVenda, because
    // the dialog opens and closes inside that call.
    void identifica(const char* login)
    {
        modal_.answerAs<TfrmConfirmacaoSenha>([login](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(QString::fromLatin1(login));
            c.edSenha->setText(QStringLiteral("s"));
            c.btConfirmaClick();
        });
    }

    // Queues the reason for the cancel. Tests call it after identifica, in the order in which the
    // two dialogs open.
    void justifica(const char* motivo)
    {
        modal_.answerAs<TfrmMemo>([motivo](TfrmMemo& m) {
            m.mmJustificativa->setPlainText(QString::fromUtf8(motivo));
            m.btConfirmaClick();
        });
    }

    // Reads the state from the database, not from the list: 1 is closed, 2 is cancelled.
    static int situacaoVenda(int venda)
    {
        return inteiro(QStringLiteral("select sit_001 from venda where ven_001 = :v"), {{"v", venda}});
    }
};

// Covers which sales are listed for a date range, across terminals, and how a sale whose payments
// fell in two sessions gets a row for each session state, each with its own outcome on cancel.
TEST_F(ReimpressaoCupomTest, TheDateRangeOfEveryTerminalWithOneRowPerSessionState)
{
    const int hoje = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const int ontem = fechada(TipoVenda::Balcao, {{1, 2, 21.15}}, {{kDinheiro, 42.30}});
    const int outroTerminal = fechada(TipoVenda::Balcao, {{4, 1, 100}}, {{kDinheiro, 100}});
    // Two payments, 20 by card and 22.30 in cash, give this sale two till lines, which the update
    // below splits between sessions.
    const int duasSessoes = fechada(TipoVenda::Balcao, {{1, 2, 21.15}}, {{kCartao, 20}, {kDinheiro, 22.30}});
    fechamento::test::novaVenda(TipoVenda::Balcao, {{1, 1, 21.15}});  // still open: no closing
    // Moves one sale back a day in both the sale and its closing, gives another to an open session
    // on CAIXA02, and puts the second payment of duasSessoes in a closed session on CAIXA01. That
    // sale then has one line in state 4 and one in state 1.
    execSql(QStringLiteral(
        "update venda set ven_004 = ven_004 - interval '1 day' where ven_001 = %1;"
        "update encerravenda set enc_002 = enc_002 - interval '1 day' where ven_001 = %1;"
        "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
        "  (2, 1, 0, 8, 4, 'CAIXA02'), (3, 1, 0, 7, 1, 'CAIXA01');"
        "update caixaitem set id_caixa = 2 where id_venda = %2;"
        "update caixaitem set id_caixa = 3 where id_venda = %3 and item_encerravenda = 2;")
                .arg(ontem)
                .arg(outroTerminal)
                .arg(duasSessoes));

    auto f = tela("I");
    EXPECT_EQ(f->edInicio->date(), QDate::currentDate());
    EXPECT_EQ(f->edFim->date(), QDate::currentDate());
    // The sale from CAIXA02 is listed although this is another terminal, and the sale left open is
    // not. For the split sale, state 1 comes before 4.
    EXPECT_EQ(linhas(*f), (QStringList{linha(hoje), linha(outroTerminal), linha(duasSessoes, 1), linha(duasSessoes)}));

    f->edInicio->setDate(QDate::currentDate().addDays(-1));
    f->Pesquisar();
    // Yesterday's sale appears between the others: the order follows the sale number, not the
    // date.
    EXPECT_EQ(linhas(*f), (QStringList{linha(hoje), linha(ontem), linha(outroTerminal), linha(duasSessoes, 1),
                                       linha(duasSessoes)}));
    f->edFim->setDate(QDate::currentDate().addDays(-1));
    f->Pesquisar();
    EXPECT_EQ(linhas(*f), QStringList{linha(ontem)});

    // the row of the closed session is refused, the other one goes on to the password
    f->edFim->setDate(QDate::currentDate());
    f->Pesquisar();
    seleciona(*f, duasSessoes, 1);
    f->CancelarVenda();
    EXPECT_EQ(prompt_->texts(), QStringList{"O caixa desta venda não encontra-se aberto!"});
    // Same sale, other row: the refusal depends on the selected session state, so this one gets
    // past the check.
    seleciona(*f, duasSessoes, 4);
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });  // nobody identified himself
    f->CancelarVenda();
    EXPECT_EQ(modal_.opened(), QStringList{"frmConfirmacaoSenha"});
    // The list still holds just the first message: leaving the password dialog ends the cancel
    // silently.
    EXPECT_EQ(prompt_->texts(), QStringList{"O caixa desta venda não encontra-se aberto!"});
    EXPECT_EQ(situacaoVenda(duasSessoes), 1);
}

TEST_F(ReimpressaoCupomTest, TheColumnsShownAndTheFilters)
{
    // The table needs a name because the list shows it, while a tab is described by its number, as
    // in "COMANDA 17".
    execSql(QStringLiteral("insert into mesa (mes_001, emp_001, mes_002) values (5, 1, 'MESA VARANDA')"));
    const int mesa = fechada(TipoVenda::Mesa, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const int comanda = fechada(TipoVenda::Comanda, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const int balcao = fechada(TipoVenda::Balcao, {{4, 1, 100}}, {{kCartao, 100}});
    const int cancelada = fechada(TipoVenda::Delivery, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    // Gives the first sale its table, the second its tab number, the third a receipt number, and
    // marks the fourth as cancelled straight in the database, without the reversals, since just
    // the listing matters here.
    execSql(QStringLiteral("update venda set ven_025 = 5 where ven_001 = %1;"
                           "update venda set ven_026 = 17 where ven_001 = %2;"
                           "update venda set numero_cupom = 321 where ven_001 = %3;"
                           "update venda set sit_001 = 2 where ven_001 = %4;")
                .arg(mesa)
                .arg(comanda)
                .arg(balcao)
                .arg(cancelada));

    auto f = tela("C");
    GradeModel& m = *f->qrVendas;
    QStringList titulos;
    // Walks the columns in the order seen on screen and maps each position to its model column,
    // because header sections can be moved; hidden ones are left out.
    for (int visual = 0; visual < m.columnCount(); ++visual) {
        const int coluna = f->grVendas->horizontalHeader()->logicalIndex(visual);
        if (!f->grVendas->isColumnHidden(coluna))
            titulos << m.headerData(coluna, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titulos, (QStringList{"Cód. Venda", "Dt. Emissão", "H. Emissão", "Nº Cupom", "Valor", "Tipo",
                                    "Mesa / Comanda"}));
    // Text as the grid displays it, which is where the type code becomes "Mesa" and 100 becomes
    // "R$ 100,00".
    const auto mostrado = [&](int linha, const char* coluna) {
        return m.data(m.index(linha, m.columnIndex(QLatin1String(coluna)))).toString();
    };
    // An ASSERT, since the checks below address rows 0 to 3 by position.
    ASSERT_EQ(linhas(*f), (QStringList{linha(mesa), linha(comanda), linha(balcao), linha(cancelada)}));
    EXPECT_EQ(mostrado(0, "tipo_venda"), "Mesa");
    EXPECT_EQ(mostrado(0, "descricao_mesa_comanda"), "MESA VARANDA");
    EXPECT_EQ(mostrado(1, "tipo_venda"), "Comanda");
    EXPECT_EQ(mostrado(1, "descricao_mesa_comanda"), "COMANDA 17");
    EXPECT_EQ(mostrado(2, "tipo_venda"), "Balcão");
    EXPECT_EQ(mostrado(2, "descricao_mesa_comanda"), "");
    EXPECT_EQ(mostrado(2, "numero_cupom"), "321");
    EXPECT_EQ(mostrado(2, "valor"), "R$ 100,00");
    EXPECT_EQ(mostrado(3, "tipo_venda"), "Delivery");
    EXPECT_EQ(mostrado(2, "data_emissao"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The time depends on when the test runs, so its shape alone is checked: two digits, a colon,
    // two digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(mostrado(2, "hora_emissao")).hasMatch())
        << mostrado(2, "hora_emissao").toStdString();
    for (int i = 0; i < 4; ++i) {
        // Red text is the mark of a cancelled sale. The other rows may have no colour or another
        // one, but not red.
        const QVariant cor = m.data(m.index(i, 0), Qt::ForegroundRole);
        EXPECT_EQ(cor.isValid() && cor.value<QColor>() == QColor(Qt::red), i == 3) << i;
    }
    EXPECT_EQ(f->lbLegenda->text(), "Venda Cancelada");

    struct Caso {
        QString situacao;
        QString tipo;
        QStringList linhas;
    };
    // State and type filters combine: the one delivery sale is cancelled, so "Emitidas" with
    // "Delivery" is empty, and no PDV sale was made.
    for (const Caso& c : {Caso{"Todas", "Todos", {linha(mesa), linha(comanda), linha(balcao), linha(cancelada)}},
                          Caso{"Emitidas", "Todos", {linha(mesa), linha(comanda), linha(balcao)}},
                          Caso{"Canceladas", "Todos", {linha(cancelada)}},
                          Caso{"Todas", "Comanda", {linha(comanda)}},
                          Caso{"Todas", "Mesa", {linha(mesa)}},
                          Caso{"Emitidas", "Delivery", {}},
                          Caso{"Todas", "PDV", {}}}) {
        // The entries are chosen by their visible text; the list changes when Pesquisar runs.
        f->cbSituacao->setCurrentIndex(f->cbSituacao->findText(c.situacao));
        f->cbTipoVenda->setCurrentIndex(f->cbTipoVenda->findText(c.tipo));
        f->Pesquisar();
        EXPECT_EQ(linhas(*f), c.linhas) << c.situacao.toStdString() << " " << c.tipo.toStdString();
    }
}

// Opens the screen through the registry, as the shell does by name, and checks that the mode
// parameter decides the title and buttons while the fiscal setting decides the conversion button.
TEST_F(ReimpressaoCupomTest, OpenedByNameInItsModeWithTheConversionForBothDocuments)
{
    ScreenRegistry registro;
    registrarTelas(registro);
    struct Caso {
        QString modo;
        int cupomNotaFiscal;
        QString titulo;
        bool cancela, converte;
    };
    // The mode is case-sensitive: "C" cancels, whereas "c" gives the reprint screen just as "I"
    // does. Conversion is offered with setting 2 and not with 0 or 1.
    for (const Caso& c : {Caso{"C", 2, "Cancelar Venda (Caixa Atual)", true, true},
                          Caso{"I", 1, "Reimprimir Cupom (Caixa Atual)", false, false},
                          Caso{"c", 0, "Reimprimir Cupom (Caixa Atual)", false, false}}) {
        RecProj.iCupomNotaFiscal = c.cupomNotaFiscal;
        // The checks run inside the open dialog, and the click on btSair at the end closes it;
        // without that the modal call would not return.
        modal_.answerAs<TfrmReimpressaoCupom>([&c](TfrmReimpressaoCupom& f) {
            EXPECT_EQ(f.windowTitle(), c.titulo);
            // isHidden reports the button's own hidden state, which the mode sets, whether or not
            // the window is painted.
            EXPECT_EQ(!f.btCancelarVenda->isHidden(), c.cancela) << c.modo.toStdString();
            EXPECT_EQ(!f.btImprimir->isHidden(), !c.cancela) << c.modo.toStdString();
            EXPECT_EQ(!f.btConverterNFE->isHidden(), c.converte) << c.modo.toStdString();
            f.btSair->click();
        });
        // The registry hands back the dialog's result in an optional; leaving by btSair counts as
        // Rejected.
        EXPECT_EQ(registro.open(QStringLiteral("TfrmReimpressaoCupom"), nullptr, {{"modo", c.modo}}),
                  std::optional<int>(QDialog::Rejected));
    }
    // No answer is left over, so the screen really opened three times and the checks above all
    // ran.
    EXPECT_EQ(modal_.pending(), 0);
}

// Follows one tab sale, paid partly in cash and partly on account, through a refused cancel, an
// accepted one and a repeated one, checking each record that the closing had written.
TEST_F(ReimpressaoCupomTest, ATabSaleAsksTheTableFlagAndItsCancelReversesEverything)
{
    // Taken before the sale, so that the balance after the cancel can be compared with it.
    const double saldoCliente = numero(QStringLiteral("select saldo_atual from clientes where cli_001 = 1"));
    // The on-account payment opens this dialog during the closing, so its answer must be queued
    // before fechada is called.
    modal_.answerAs<fechamento::TfrmVendaFiadoCrediario>([](fechamento::TfrmVendaFiadoCrediario& d) {
        d.btGeraParcelasClick();
        d.btConfirmaClick();
    });
    // Two units at 21.15 make 42.30: 20 in cash and 22.30 on account for customer 1.
    const int venda = fechada(TipoVenda::Comanda, {{1, 2, 21.15}}, {{kDinheiro, 20}, {kFiado, 22.30}}, 1);
    auto f = tela("C");
    seleciona(*f, venda);

    identifica("balconista");  // holds the counter's flag only
    // No reason is queued, because a user without the table flag is turned away before it is asked
    // for.
    f->CancelarVenda();
    EXPECT_EQ(prompt_->texts(), QStringList{"Usuário BALCONISTA não permitido!"});
    EXPECT_EQ(situacaoVenda(venda), 1);

    prompt_->clear();
    identifica("gerente");
    // The surrounding blanks are there to show that the reason is stored trimmed.
    justifica("  CLIENTE DESISTIU  ");
    f->CancelarVenda();
    EXPECT_EQ(prompt_->texts(), QStringList{"Venda cancelada com sucesso!"});
    EXPECT_EQ(modal_.pending(), 0);
    // State 2, user 9 and the reason: the user recorded is the one who identified himself,
    // GERENTE.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, usu_001_2, ven_027) from venda where ven_001 = :v"),
                    {{"v", venda}}),
              "2|9|CLIENTE DESISTIU");
    // One reversal line in the till for each of the two payments.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem "
                                     "where id_venda = :v and item_estornado is not null"),
                      {{"v", venda}}),
              2);
    // Both units return to stock as an "E" movement; the coalesce makes a missing movement read as
    // 0, so the check fails with a plain number.
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select coalesce(sum(quantidade), 0) from movimentoestoque "
                                           "where id_venda = :v and tipo_movimento = 'E'"),
                            {{"v", venda}}),
                     2);
    // Just the 22.30 on account is given back to the customer's account; the 20 in cash never went
    // through it.
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select coalesce(sum(valor), 0) from movimentocontacliente "
                                           "where id_venda = :v and tipo_movimento = 'E'"),
                            {{"v", venda}}),
                     22.30);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select saldo_atual from clientes where cli_001 = 1")), saldoCliente);
    // Any receivable the sale created must now be in state 2, so none is left to collect.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from creceber where id_venda = :v and id_situacao <> 2"),
                      {{"v", venda}}),
              0);
    // the list shows it cancelled
    ASSERT_EQ(linhas(*f), QStringList{linha(venda)});
    // The list was reloaded by the cancel itself, since Pesquisar is not called here.
    EXPECT_TRUE(campo(*f, 0, "venda_cancelada").toBool());
    // The second attempt stops at the first check; no dialog answers are queued for it.
    f->CancelarVenda();
    EXPECT_EQ(prompt_->texts(), (QStringList{"Venda cancelada com sucesso!", "Esta venda já foi cancelada!"}));
}

TEST_F(ReimpressaoCupomTest, ClosedSessionRefusedEvenForAnAdministratorAndAnEmptyReasonStops)
{
    const int venda = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    // Closes every session, so the sale's row is listed with state 1.
    execSql(QStringLiteral("update caixa set id_situacao = 1"));
    // Turns on both roles of the logged-in user to show that neither of them opens the way past a
    // closed session.
    qvx::test::papelUsuarioLogado(true, true);
    auto f = tela("C");
    seleciona(*f, venda, 1);
    f->CancelarVenda();
    EXPECT_EQ(prompt_->texts(), QStringList{"O caixa desta venda não encontra-se aberto!"});
    EXPECT_EQ(prompt_->calls()[0].title, "Atenção");
    // The refusal comes before any dialog, so not even the password is asked for.
    EXPECT_TRUE(modal_.opened().isEmpty());

    execSql(QStringLiteral("update caixa set id_situacao = 4"));
    // The session state is part of the listed row, so the list must be read again before the sale
    // can be found with state 4.
    f->Pesquisar();
    seleciona(*f, venda);
    prompt_->clear();
    identifica("balconista");
    // Leaves the reason dialog without confirming, after checking the title and the two texts it
    // opens with.
    modal_.answerAs<TfrmMemo>([](TfrmMemo& m) {
        EXPECT_EQ(m.windowTitle(), "Justificativa para cancelamento de Venda");
        EXPECT_EQ(m.lbTitulo->text(), "Cancelamento de venda");
        EXPECT_EQ(m.edTitulo->text(), "Cancelamento de venda");
        m.reject();
    });
    f->CancelarVenda();
    EXPECT_EQ(prompt_->texts(), QStringList{"É necessário uma justificativa!"});
    // Both queued dialogs were used: the password is asked for even though the logged-in user has
    // the administrator role.
    EXPECT_EQ(modal_.pending(), 0);
    EXPECT_EQ(situacaoVenda(venda), 1);
    // No reason, no reversal: nothing in the till was touched.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem where item_estornado is not null")), 0);
}

// A fiscal document outlives the sale's cancel here: the user is told where it is cancelled.
TEST_F(ReimpressaoCupomTest, TheFiscalPrinterNoteFollowsTheCancelOfAnEcfSaleOnly)
{
    const int ecf = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const int nfce = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const int nfceAutorizada = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const int sat = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const QString chave = QStringLiteral("35261211222333000181650010000000451000000451");
    const QString chaveCFe = QStringLiteral("35261211222333000181590001234560000123456789");
    // One sale of each kind: ECF, NFC-e without a key, NFC-e with a key in ven_038, and SAT with a
    // key. The difference between the two NFC-e sales is what decides whether the user is told of
    // a document that still stands.
    execSql(QStringLiteral("update venda set tipofiscal = 'ECF' where ven_001 = %1;"
                           "update venda set tipofiscal = 'NFCE' where ven_001 = %2;"
                           "update venda set tipofiscal = 'NFCE', ven_038 = '%5' where ven_001 = %3;"
                           "update venda set tipofiscal = 'SAT', ven_038 = '%6' where ven_001 = %4;")
                .arg(ecf)
                .arg(nfce)
                .arg(nfceAutorizada)
                .arg(sat)
                .arg(chave, chaveCFe));
    const QString nota = QStringLiteral(
        "Esta venda foi emitida por meio de ECF. O ECF permite apenas o cancelamento do último cupom emitido, se este "
        "for o caso, para cancelar o cupom, entre nas configurações do Sistema, na aba ECF e acione o botão "
        "\"Cancelar Cupom\"");
    // Builds the expected notice for a document that is still valid. The Portuguese participle
    // agrees with the article, so "A NFC-e" takes "cancelada" and "O CF-e" takes "cancelado".
    const auto documentoVivo = [](const QString& documento, const QString& k) {
        const QString cancelado = documento.startsWith(QLatin1Char('A')) ? QStringLiteral("cancelada")
                                                                         : QStringLiteral("cancelado");
        return QStringLiteral("A venda foi cancelada, mas o documento fiscal continua válido: %1 de chave %2 ainda deve "
                              "ser %3 em \"Notas Emitidas\" (Consulta de vendas Fiscais, \"Cancelar Cupom\").")
            .arg(documento, k, cancelado);
    };
    auto f = tela("C");
    // The success message comes first in each case. The ECF note needs no key, while the NFC-e
    // without one adds nothing, as there is no authorised document to cancel.
    for (const auto& [venda, mensagens] :
         {std::pair{ecf, QStringList{"Venda cancelada com sucesso!", nota}},
          std::pair{nfce, QStringList{"Venda cancelada com sucesso!"}},
          std::pair{nfceAutorizada, QStringList{"Venda cancelada com sucesso!", documentoVivo("A NFC-e", chave)}},
          std::pair{sat, QStringList{"Venda cancelada com sucesso!", documentoVivo("O CF-e", chaveCFe)}}}) {
        // Messages pile up between sales, so they are cleared for the comparison of the whole
        // list.
        prompt_->clear();
        seleciona(*f, venda);
        identifica("balconista");
        justifica("ERRO DE DIGITACAO");
        f->CancelarVenda();
        EXPECT_EQ(prompt_->texts(), mensagens) << venda;
        // The sale is cancelled in all four cases; the notes inform the user and do not hold the
        // cancel back.
        EXPECT_EQ(situacaoVenda(venda), 2);
    }
}

// Adds a fake till printer to the reprint fixture, so a test can read what would have been
// printed.
class ReimpressaoImpressoraTest : public ReimpressaoCupomTest {
protected:
    void SetUp() override
    {
        ReimpressaoCupomTest::SetUp();
        porta_ = fechamento::test::impressoraCaixaFalsa();
    }
    // The printer object is shared by the whole process, so it is switched off for the tests that
    // follow.
    void TearDown() override { QvxPosPrinter1().Desativar(); }

    // Collects the printed jobs, one entry per receipt, as raw bytes.
    std::shared_ptr<qvx::test::FakePrinterLog> porta_;
};

TEST_F(ReimpressaoImpressoraTest, TheReprintShowsTheTenderedCashAndItsChangeAndRefusesACancelledSale)
{
    // The sale is 42.30, so the 50 in cash leaves 7.70 of change; the receipt must show both, not
    // just the net payment.
    const int venda = fechada(TipoVenda::Balcao, {{1, 2, 21.15}}, {{kDinheiro, 50}});
    const int cancelada = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    execSql(QStringLiteral("update venda set sit_001 = 2 where ven_001 = %1").arg(cancelada));
    auto f = tela("I");

    seleciona(*f, cancelada);
    f->Imprimir();
    EXPECT_EQ(prompt_->texts(), QStringList{"Não é possível reimprimir este cupom pois a venda foi cancelada!"});
    // A refused reprint sends nothing to the printer.
    EXPECT_TRUE(porta_->jobs.isEmpty());

    prompt_->clear();
    seleciona(*f, venda);
    f->Imprimir();
    // Printing runs alongside the screen, so the test waits for it before it looks at the jobs.
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(prompt_->texts(), QStringList{});
    ASSERT_EQ(porta_->jobs.size(), 1);
    const QString recibo = QString::fromLatin1(porta_->jobs[0]);
    // The pattern allows any run of blanks, so the column widths of the receipt may change without
    // breaking the check.
    EXPECT_TRUE(recibo.contains(QRegularExpression(QStringLiteral("DINHEIRO\\s+50,00")))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QRegularExpression(QStringLiteral("TROCO\\s+7,70")))) << recibo.toStdString();
    EXPECT_EQ(situacaoVenda(venda), 1);

    // an empty list prints nothing and says nothing
    f->edInicio->setDate(QDate(2001, 1, 1));
    // Start and end are both set to a day without sales, which empties the list and leaves no
    // current row.
    f->edFim->setDate(QDate(2001, 1, 1));
    f->Pesquisar();
    ASSERT_EQ(f->qrVendas->rowCount(), 0);
    f->Imprimir();
    f->CancelarVenda();
    f->ConverterNFE();
    // Waits again, so that a job sent by mistake would have arrived before the count below.
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(porta_->jobs.size(), 1);
}

// Takes one sale through a cancelled-sale refusal, a rejection by the issuer and then an
// authorisation, all on the reprint screen.
TEST_F(ReimpressaoCupomTest, TheConversionReportsTheRefusalAndListsTheIssuedDocument)
{
    RecProj.iCupomNotaFiscal = 2;
    const int venda = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    const int cancelada = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    execSql(QStringLiteral("update venda set sit_001 = 2 where ven_001 = %1").arg(cancelada));
    fechamento::test::RegistroEmissor registro;
    registro.resposta = fechamento::test::RegistroEmissor::Resposta::Recusa;
    // Registers the fake issuer for the NFC-e route. It works with registro itself, so changing
    // resposta later changes its next answer.
    fechamento::test::EmissorRegistrado emissor(kRotaNfce, registro);
    auto f = tela("I");

    seleciona(*f, cancelada);
    f->ConverterNFE();
    EXPECT_EQ(prompt_->texts(), QStringList{"Não é possível reimprimir este cupom pois a venda foi cancelada!"});
    // A cancelled sale is turned away before the issuer is called.
    EXPECT_EQ(registro.chamadas, 0);

    prompt_->clear();
    // The row is kept to read the same sale again after each attempt.
    const int linha = seleciona(*f, venda);
    f->ConverterNFE();
    EXPECT_EQ(prompt_->texts(), QStringList{"Código erro NFCe: 539\r\nRejeição: Duplicidade de NF-e"});
    // A rejection leaves the sale without a fiscal type, so the conversion can be tried again, as
    // happens below.
    EXPECT_TRUE(campo(*f, linha, "tipofiscal").isNull());

    prompt_->clear();
    registro.resposta = fechamento::test::RegistroEmissor::Resposta::Autoriza;
    f->ConverterNFE();
    EXPECT_EQ(prompt_->texts(), QStringList{});
    // Two calls, the rejected one and the authorised one, neither of them as an offline issue.
    EXPECT_EQ(registro.contingencias, (QList<bool>{false, false}));
    EXPECT_EQ(campo(*f, linha, "tipofiscal").toString(), "NFCE");  // the list read again
}

// A sale holds one fiscal document: one with a CF-e (or an authorised NFC-e) gets no NFC-e,
// and its document's fields stay as they were.
TEST_F(ReimpressaoCupomTest, TheConversionRefusesASaleThatHoldsAFiscalDocument)
{
    RecProj.iCupomNotaFiscal = 2;
    const QString chave = QStringLiteral("35261211222333000181590000012340001234567890");
    const int comCfe = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    // Gives the sale a CF-e with its key and number 123; the message and the final check below
    // look for these same values.
    execSql(QStringLiteral("update venda set tipofiscal = 'SAT', ven_038 = '%1', numero_cupom = 123 where ven_001 = %2")
                .arg(chave)
                .arg(comCfe));
    const int comNfce = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    execSql(QStringLiteral("update venda set tipofiscal = 'NFCE', ven_038 = '35261211222333000181650010000000451000000451',"
                           " numero_cupom = 45 where ven_001 = %1")
                .arg(comNfce));
    fechamento::test::RegistroEmissor registro;
    // The issuer would accept, so the zero calls checked below can come from the screen's own
    // refusal alone.
    registro.resposta = fechamento::test::RegistroEmissor::Resposta::Autoriza;
    fechamento::test::EmissorRegistrado emissor(kRotaNfce, registro);
    auto f = tela("I");

    seleciona(*f, comCfe);
    f->ConverterNFE();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Esta venda já tem o CF-e SAT nº 123 (chave %1): não é emitido "
                                                           "outro documento fiscal para ela.")
                                                .arg(chave)});
    prompt_->clear();
    seleciona(*f, comNfce);
    f->ConverterNFE();
    // An ASSERT, because the next line reads the first message and must not do so on an empty
    // list.
    ASSERT_EQ(prompt_->texts().size(), 1);
    EXPECT_TRUE(prompt_->texts()[0].startsWith(QStringLiteral("Esta venda já tem a NFC-e nº 45"))) << prompt_->texts()[0].toStdString();
    EXPECT_EQ(registro.chamadas, 0);
    // Type, key and number are unchanged; an NFC-e written over them would lose the reference to
    // the CF-e.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', tipofiscal, ven_038, numero_cupom) from venda where ven_001 = %1")
                        .arg(comCfe)),
              QStringLiteral("SAT|%1|123").arg(chave));
}

TEST_F(ReimpressaoCupomTest, TheConversionOffersAnOfflineIssueAfterAFailureWhenSoSet)
{
    RecProj.iCupomNotaFiscal = 2;
    // With this setting on, a failed issue asks about an offline one; the earlier rejection test
    // does not set it and gets the plain error.
    fechamento::test::configura("CKNFCESUGERIRCONTINGENCIA", true);
    const int venda = fechada(TipoVenda::Balcao, {{1, 1, 21.15}}, {{kDinheiro, 21.15}});
    fechamento::test::RegistroEmissor registro;
    registro.resposta = fechamento::test::RegistroEmissor::Resposta::Recusa;
    // Runs on each authorisation: the first call keeps the refusal, and the second switches the
    // answer to an authorisation, so the retry succeeds.
    registro.aoAutorizar = [&registro] {
        if (registro.chamadas == 2)
            registro.resposta = fechamento::test::RegistroEmissor::Resposta::Autoriza;
    };
    fechamento::test::EmissorRegistrado emissor(kRotaNfce, registro);
    auto f = tela("I");
    seleciona(*f, venda);
    // The answer must be waiting before the conversion, which asks its question while it runs.
    prompt_->answer(PromptAnswer::Sim);
    f->ConverterNFE();
    ASSERT_EQ(prompt_->calls().size(), 1);
    // Start and end of the message are checked apart: the question opens it, and the issuer's
    // error with the repeated question closes it.
    EXPECT_TRUE(
        prompt_->calls()[0].text.startsWith("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?"));
    EXPECT_TRUE(prompt_->calls()[0].text.endsWith(
        "Código erro NFCe: 539\r\nRejeição: Duplicidade de NF-e\r\n\r\nEmitir em contingência?"));
    // The first call is a normal issue and the second, made after the user's yes, is an offline
    // one.
    EXPECT_EQ(registro.contingencias, (QList<bool>{false, true}));
    EXPECT_EQ(registro.estados.value(venda), EstadoEmissao::Offline);
}

}  // namespace
}  // namespace qvx::reimpressao::test
