// The settings form offscreen on the test database: who may open it and which pages they
// see, what an empty settings file shows, the confirm's refusals (neither file nor row
// written), an accepted confirm read back from both stores, a write of the file that fails,
// the company-row lookups and the delivery-platform price recalculation.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "shell/widgets/campo_numero.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/atomic_file.h"
#include "shell/settings/settings_store.h"
#include "support/dados_negocio.h"
#include "support/find_control.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::configuracao {
namespace {

using test::controle;
using test::execSql;
using test::texto;

// Drives the real form against the test database and a settings file in a temporary terminal
// folder. A test seeds the company row or the file, opens the form, edits controls through helpers
// that also raise the signals a user's input would, and presses the confirm button with a scripted
// Yes. The outcome is then read from the prompts shown, the row, the file and the login state in
// RecProj. Seeding has to come before the form is opened, since what it shows is loaded then, and
// answers have to be queued before the click that asks for them.
const QString kConfirma = QStringLiteral("Confirma as alterações?");

// Common ground of the tests: company 1 with known values, a master user and scripted prompts and
// dialogs. The scope members are built before SetUp and destroyed after TearDown, so no prompt of
// a test waits for a person.
class FrmConfiguracao : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        // empresas refers to cidades: emptying the cities empties the companies too
        execSql(QStringLiteral("truncate cidades, ceps, ncm cascade"));
        test::empresasLimpas();
        qvx::test::papelUsuarioLogado(true, RecProj.isUsuarioAdmin);
        // Relies on company 1 being there after the clean-up: on a missing row the update would
        // change nothing and raise no error. The tab range 1 to 100 is the starting point of the
        // range checks below.
        execSql(QStringLiteral("update empresas set emp_004 = '11.222.333/0001-81', emp_003 = 'UM', "
                               "numero_comanda_inicio = 1, numero_comanda_fim = 100 where emp_001 = 1"));
        // Static, so it outlives the form: a recalculation done in one test would otherwise still
        // count in the next one and change what the Ifood check decides.
        TfrmConfiguracao::PorcentagemIfood = 0.0;
        cfg_ = terminal_.path(QStringLiteral("CONF/CONFIGURACAO.XML"));
    }
    // The hook belongs to the process and not to the test. One test's hook counts into a local
    // variable and another's throws, so neither may be left for a later save to call.
    void TearDown() override { settings::setBeforeRenameHookForTests({}); }

    // Gives null when Create refuses the user. The window is shown because later checks read
    // isVisible to tell whether a refused confirm left it open. The caller owns it, so it goes
    // when the test or the loop turn ends.
    std::unique_ptr<TfrmConfiguracao> abre()
    {
        std::unique_ptr<TfrmConfiguracao> frm(TfrmConfiguracao::Create(nullptr, -1));
        if (frm)
            frm->show();
        return frm;
    }
    // Answers "Confirma as alterações?" with Yes and presses "Confirmar".
    void confirma(TfrmConfiguracao& frm)
    {
        // Queued first, because click runs the whole confirm, prompt included, before it returns.
        prompt_->answer(PromptAnswer::Sim);
        frm.btConfirmar->click();
    }
    // Types a value and leaves the field. Setting the text from code does not raise
    // editingFinished, on which masks and lookups depend, so it is emitted here. A number field is
    // written through its inner edit and has to be tried first. The assertion leaves only this
    // helper; the calling test goes on.
    static void digita(QWidget* w, const QString& valor)
    {
        if (auto* numero = qobject_cast<CampoNumero*>(w)) {
            numero->lineEdit()->setText(valor);
            Q_EMIT numero->editingFinished();
            return;
        }
        auto* edit = qobject_cast<QLineEdit*>(w);
        ASSERT_TRUE(edit) << w->objectName().toStdString();
        edit->setText(valor);
        Q_EMIT edit->editingFinished();
    }
    // Chooses an entry by its stored code, not by its position. A code that is not in the list
    // gives index -1 and clears the choice. Qt raises activated only for a user's choice, so it is
    // emitted by hand to run what hangs on it.
    static void escolhe(QWidget* w, const QVariant& codigo)
    {
        auto* combo = qobject_cast<QComboBox*>(w);
        ASSERT_TRUE(combo) << w->objectName().toStdString();
        combo->setCurrentIndex(combo->findData(codigo));
        Q_EMIT combo->activated(combo->currentIndex());
    }
    // Clicks instead of setting the state, so handlers of the click run too. A box already in the
    // wanted state is left alone, because a click would turn it over.
    static void marca(TfrmConfiguracao& frm, const char* nome, bool marcado)
    {
        auto* box = controle<QCheckBox>(frm, nome);
        if (box->isChecked() != marcado)
            box->click();
    }
    static GrupoOpcoes& grupo(TfrmConfiguracao& frm, const char* nome) { return *controle<GrupoOpcoes>(frm, nome); }

    // The row of company 1 as one text, to see that nothing in it changed.
    static QString linhaEmpresa() { return texto(QStringLiteral("select md5(e::text) from empresas e where emp_001 = 1")); }
    // Changes the terminal's file outside the form. Called before the form opens, it decides what
    // the form loads; it also makes sure there is a file whose bytes can be compared afterwards.
    void gravaConfiguracao(const std::function<void(settings::SettingsStore&)>& grava) const
    {
        settings::SettingsStore store(cfg_);
        grava(store);
        store.save();
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    QString cfg_;
};

// Goes through a plain user, an administrator and a master. The first gets no window, the second a
// window without the device pages, the third a window with them.
TEST_F(FrmConfiguracao, OnlyTheMasterOrAnAdministratorOpensItAndOnlyTheMasterSeesTheDevicePages)
{
    const QStringList doMaster = {"pgQuorvix", "tsServer", "pgSATNFC", "pgEcf", "pgTEF"};
    const QStringList deTodos = {"pgGeral", "pgEmpresa", "pgNFCe", "pgMesa", "pgFinanceiro", "pgIfood"};
    struct Caso {
        bool master, admin;
        bool abre;
    };
    for (const Caso c : {Caso{false, false, false}, Caso{false, true, true}, Caso{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << "master " << c.master << ", admin " << c.admin);
        prompt_->clear();
        qvx::test::papelUsuarioLogado(c.master, c.admin);
        auto frm = abre();
        // A refusal leaves nothing to inspect but its single prompt, so the turn ends here.
        if (!c.abre) {
            EXPECT_FALSE(frm);
            ASSERT_EQ(prompt_->calls().size(), 1);
            EXPECT_EQ(prompt_->calls()[0].text, QStringLiteral("Acesso negado!"));
            EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
            continue;
        }
        ASSERT_TRUE(frm);
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Configurações "));
        // Finds the tab by its page widget, so neither captions nor tab order matter. The tab
        // widget is a parameter because the NFC-e pages sit in one of their own.
        const auto visivel = [&](QTabWidget* abas, const QString& nome) {
            return abas->isTabVisible(abas->indexOf(frm->pagina(nome)));
        };
        for (const QString& p : doMaster)
            EXPECT_EQ(visivel(frm->pcPrincipal, p), c.master) << p.toStdString();
        for (const QString& p : deTodos)
            EXPECT_TRUE(visivel(frm->pcPrincipal, p)) << p.toStdString();
        // These two pages stay hidden even from the master.
        EXPECT_FALSE(visivel(frm->pcPrincipal, QStringLiteral("pgCasaNoturna")));
        EXPECT_FALSE(visivel(frm->pcConfigNFCEQVX, QStringLiteral("pgConfigNFCEQVXArquivos")));
        // Hidden tabs still count: pages are made invisible and not removed, so the total is 20
        // for both roles.
        EXPECT_EQ(frm->pcPrincipal->count(), 20);
        EXPECT_EQ(frm->pcPrincipal->currentWidget(), frm->pagina(QStringLiteral("pgGeral")));
    }
}

TEST_F(FrmConfiguracao, AnEmptySettingsFileShowsEmptyEditsAndOnlyTheFallbacks)
{
    auto frm = abre();
    ASSERT_TRUE(frm);
    EXPECT_EQ(controle<QLineEdit>(*frm, "EDMENSAGEMTXSERVICO")->text(), QString());
    EXPECT_EQ(controle<QLineEdit>(*frm, "EDNFECFOPSAIDAPADRAO")->text(), QString());
    // Values the form supplies when the file has no such key. The two edits above have no fallback
    // and stay empty.
    const QList<std::pair<const char*, QString>> reservas = {
        {"CBBALANCAPORTASERIAL", "COM1"},
        {"CBBALANCABAUD", "9600"},
        {"CBBALANCADATABITS", "8"},
        {"EDNFCEFORMATOALERTA", "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."},
        {"EDNFCEAGUARDAR", "1"},
        {"EDNFCETENTATIVAS", "5"},
        {"EDNFCEINTERVALO", "1"},
        {"EDNFCETIMEOUT", "20"},
        {"EDSATVERSAOLAYOUT", "00.07"},
    };
    for (const auto& [nome, valor] : reservas) {
        QWidget* w = controle<QWidget>(*frm, nome);
        // The list mixes combo boxes and line edits, so the text is read according to the kind
        // found.
        const QString mostrado = qobject_cast<QComboBox*>(w) ? qobject_cast<QComboBox*>(w)->currentText()
                                                             : qobject_cast<QLineEdit*>(w)->text();
        EXPECT_EQ(mostrado, valor) << nome;
    }
    EXPECT_EQ(grupo(*frm, "TAXAADICIONAL").itemIndex(), 1) << "\"Não\"";
    // isHidden tells whether the panel itself was hidden. isVisible would also be false merely
    // because the panel's tab is not the current one.
    EXPECT_TRUE(frm->findChild<QWidget*>(QStringLiteral("pnSAT"))->isHidden());
    EXPECT_FALSE(frm->findChild<QWidget*>(QStringLiteral("gbBalanca"))->isEnabled());
}

// Takes keys with a fallback and stores something else: 19200 against 9600, 3 against 5, yes
// against no. The two device switches show that panels follow the stored value on loading, without
// any click.
TEST_F(FrmConfiguracao, StoredValuesWinOverTheFallbacks)
{
    gravaConfiguracao([](settings::SettingsStore& s) {
        s.setText(QStringLiteral("CBBALANCABAUD"), QStringLiteral("19200"));
        s.setText(QStringLiteral("EDNFCETENTATIVAS"), QStringLiteral("3"));
        // A yes/no group is kept as a logical value: true selects entry 0 and false entry 1.
        s.setLogical(QStringLiteral("TAXAADICIONAL"), true);
        s.setLogical(QStringLiteral("CKUTILIZASAT"), true);
        s.setLogical(QStringLiteral("CKUTILIZABALANCA"), true);
    });
    auto frm = abre();
    EXPECT_EQ(controle<QComboBox>(*frm, "CBBALANCABAUD")->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(controle<QLineEdit>(*frm, "EDNFCETENTATIVAS")->text(), QStringLiteral("3"));
    EXPECT_EQ(grupo(*frm, "TAXAADICIONAL").itemIndex(), 0) << "\"Sim\"";
    EXPECT_FALSE(frm->findChild<QWidget*>(QStringLiteral("pnSAT"))->isHidden());
    EXPECT_TRUE(frm->findChild<QWidget*>(QStringLiteral("gbBalanca"))->isEnabled());
}

// Each case opens a new form, spoils one thing and confirms. The file and the row are compared
// with copies taken once before the loop, so a write made by one case would show in the following
// ones too.
TEST_F(FrmConfiguracao, EveryConfirmCheckStopsWithItsMessageAndWritesNeitherFileNorRow)
{
    gravaConfiguracao([](settings::SettingsStore& s) { s.setText(QStringLiteral("EDEMAILFECHAMENTOCAIXA"), "a@b.com"); });
    // The row's 12 differs from the 0 last recalculated. That difference is refused only in the
    // case that turns to the Ifood page; the other cases must reach their own message in spite of
    // it.
    execSql(QStringLiteral("update empresas set porcentagem_ifood = 12 where emp_001 = 1"));
    struct Caso {
        const char* nome;
        std::function<void(TfrmConfiguracao&)> prepara;
        QString mensagem;
        QString titulo;
        const char* pagina;  // shown for the focus; null when the check names no control
    };
    const QString couvert = QStringLiteral("É necessário informar a mensagem do couvert!");
    const QString mfe = QStringLiteral("Dados do integrador MFE não informados!");
    // Makes the preparation of the MF-e cases, which differ only in the two folders. The returned
    // lambda keeps the bare pointers, which is sound for string literals because they live as long
    // as the program.
    const auto mfeCom = [](const char* entrada, const char* saida) {
        return [entrada, saida](TfrmConfiguracao& f) {
            marca(f, "CKUTILIZASAT", true);
            grupo(f, "RGTIPOSISSAT").setItemIndex(1);
            controle<EditCaminho>(f, "EDMFEINPUT")->setText(QString::fromLatin1(entrada));
            controle<EditCaminho>(f, "EDMFEOUTPUT")->setText(QString::fromLatin1(saida));
        };
    };
    const QList<Caso> casos = {
        {"tabs 100 to 100",
         [](TfrmConfiguracao& f) {
             // Both ends are 100: equal numbers are refused, so the end has to be strictly above
             // the start.
             qobject_cast<QSpinBox*>(f.controleEmpresa("numero_comanda_inicio"))->setValue(100);
             qobject_cast<QSpinBox*>(f.controleEmpresa("numero_comanda_fim"))->setValue(100);
         },
         "O número final das comandas deve ser maior que o número inicial!", "Atenção", "pgComanda"},
        {"couvert of tabs and tables without messages: the tabs first",
         [](TfrmConfiguracao& f) {
             // Both couvert messages are missing here, and the page shown tells which check ran
             // first. Three spaces count as no message.
             marca(f, "CKCOUVERTMESA", true);
             marca(f, "CKCOUVERTCOMANDA", true);
             controle<QLineEdit>(f, "EDMENSAGEMCOUVERTCOMANDA")->setText("   ");
         },
         couvert, "Atenção", "pgComanda"},
        {"couvert of tables without message",
         [](TfrmConfiguracao& f) {
             // The same two boxes, but with the tabs' message filled in, so the first check passes
             // and the one for tables is reached.
             marca(f, "CKCOUVERTMESA", true);
             marca(f, "CKCOUVERTCOMANDA", true);
             controle<QLineEdit>(f, "EDMENSAGEMCOUVERTCOMANDA")->setText("COUVERT");
         },
         couvert, "Atenção", "pgMesa"},
        {"shared cash with the waiter-only terminal",
         [](TfrmConfiguracao& f) {
             marca(f, "dbb_pdv_coletivo", true);
             marca(f, "dbb_micro_garcom", true);
         },
         "NÃO É POSSIVEL DEIXAR O PDV COLETIVO SELECIONADO E O MICRO DO GARCOM SELECIONADO, POR FAVOR SELECIONE "
         "APENAS UMA OPÇÃO",
         "ALERTA", nullptr},
        {"Ifood page before any recalculation",
         [](TfrmConfiguracao& f) { f.pcPrincipal->setCurrentWidget(f.pagina("pgIfood")); },
         "A porcentagem foi recalculada no valor de : 0%.Será necessário recalcular o valor do produto com a nova "
         "porcentagem!",
         "ALERTA", nullptr},
        {"kitchen on ESC/POS without its profile (the hall is not checked)",
         [](TfrmConfiguracao& f) {
             // Both printers go to ESC/POS, and the message must name the kitchen alone.
             grupo(f, "cxModoImpCozinha2").setItemIndex(1);
             grupo(f, "cxModoImpCozinha").setItemIndex(1);
         },
         "A impressora Cozinha foi definida como ESC/POS porém esta não foi configurada! Faça a configuração antes de "
         "continuar",
         "Atenção", nullptr},
        {"MF-e without its input folder", mfeCom(" ", "/tmp/saida"), mfe, "Atenção", "pgSATNFC"},
        {"MF-e without its output folder", mfeCom("/tmp/entrada", ""), mfe, "Atenção", "pgSATNFC"},
        {"company without its legal name", [](TfrmConfiguracao& f) { digita(f.controleEmpresa("emp_002"), ""); },
         "É necessário informar a razão social da empresa!", "Atenção", "pgEmpresa"},
        {"line of business cleared",
         [](TfrmConfiguracao& f) {
             // Sent as a key event straight to the control, so the clearing takes the path of a
             // real key press.
             QKeyEvent apaga(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
             QApplication::sendEvent(f.controleEmpresa("ramo_atividade"), &apaga);
         },
         "É necessário informar o ramo de atividade da empresa!", "Atenção", "pgQuorvix"},
    };
    // Read after the seeding above, which itself changes both the file and the row.
    const QByteArray arquivo = test::readFile(cfg_);
    const QString linha = linhaEmpresa();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        prompt_->clear();
        auto frm = abre();
        c.prepara(*frm);
        confirma(*frm);
        // The whole list is compared: a confirm that went on after its first refusal would add a
        // third text.
        EXPECT_EQ(prompt_->texts(), (QStringList{kConfirma, c.mensagem}));
        // The expectation above does not stop the test, so the index is guarded against a prompt
        // that never came.
        if (prompt_->calls().size() == 2) {
            EXPECT_EQ(prompt_->calls()[1].title, c.titulo);
        }
        if (c.pagina) {
            EXPECT_EQ(frm->pcPrincipal->currentWidget(), frm->pagina(QString::fromLatin1(c.pagina)));
        }
        EXPECT_TRUE(frm->isVisible()) << "the window stays open";
        EXPECT_EQ(test::readFile(cfg_), arquivo);
        EXPECT_EQ(linhaEmpresa(), linha);
    }
}

// Seeds the row and the file, edits fields of each kind, confirms once and reads the result back
// from the row, the login state, the file and a reopened form.
TEST_F(FrmConfiguracao, AnAcceptedConfirmWritesTheRowTheFileOnceAndTheLoginState)
{
    // The customer document setting, usu_001_1 and the bytes of emp_011 are not edited below; they
    // show that the save keeps columns nobody touched. The zero byte would expose a binary value
    // handled as text.
    execSql(QStringLiteral("insert into conta (id_conta, id_empresa, descricao, b_pagar) values (5, 1, 'FORNECEDORES', true);"
                           "update empresas set numero_nfce = 40, numero_nfe = 7, campo_doc_cliente_cnoturna = 'R', "
                           "usu_001_1 = 3, emp_011 = '\\x00ff0a'::bytea where emp_001 = 1"));
    gravaConfiguracao([](settings::SettingsStore& s) {
        // A printer this machine need not have: the list must still show the stored name, and the
        // save must keep it.
        s.setText(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("IMPRESSORA-DE-OUTRA-MAQUINA"));
    });
    auto frm = abre();
    EXPECT_EQ(controle<QComboBox>(*frm, "CAMIMPCAIXA")->currentText(), QStringLiteral("IMPRESSORA-DE-OUTRA-MAQUINA"));

    digita(frm->controleEmpresa("emp_002"), QStringLiteral("EMPRESA UM LTDA"));
    digita(frm->controleEmpresa("emp_003"), QStringLiteral("UM LANCHES"));
    escolhe(frm->controleEmpresa("emp_012"), 2);
    // The row starts with a fourteen-digit CNPJ, and emp_012 was switched to 2 just above. The
    // eleven digits typed now come back in the CPF form as soon as the field is left.
    digita(frm->controleEmpresa("emp_004"), QStringLiteral("12345678909"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(frm->controleEmpresa("emp_004"))->text(), QStringLiteral("123.456.789-09"));
    digita(frm->controleEmpresa("emp_013"), QStringLiteral("4133334444"));
    escolhe(frm->controleEmpresa("crt_codigo"), 3);
    marca(*frm, "dbb_permite_troco_todas_formas", true);
    marca(*frm, "dbb_utiliza_margem_preco_prazo", true);
    // The margin opens with its tick, before anything is saved, and can then be filled in.
    EXPECT_TRUE(frm->controleEmpresa("margem_preco_prazo")->isEnabled());
    // Amounts are typed with a decimal comma: 7,5 reaches the row as 7.50.
    digita(frm->controleEmpresa("margem_preco_prazo"), QStringLiteral("7,5"));
    digita(frm->controleEmpresa("taxadeliverypadrao"), QStringLiteral("6,00"));
    qobject_cast<QSpinBox*>(frm->controleEmpresa("tempo_espera_delivery"))->setValue(45);
    digita(frm->controleEmpresa("comissao_vendedor"), QStringLiteral("2,5"));
    digita(frm->controleEmpresa("taxa_juros"), QString());  // a blank amount is 0
    // The start stays at 1 from SetUp, so the range 1 to 300 is accepted.
    qobject_cast<QSpinBox*>(frm->controleEmpresa("numero_comanda_fim"))->setValue(300);
    qobject_cast<QSpinBox*>(frm->controleEmpresa("serie_nfce"))->setValue(2);
    qobject_cast<QSpinBox*>(frm->controleEmpresa("numero_nfe"))->setValue(9);
    // Account 5 was inserted for company 1 above. Its description appears on leaving the field,
    // not only after the save.
    digita(frm->controleEmpresa("id_conta_padrao_cpagar_nfe"), QStringLiteral("5"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(frm->controleEmpresa("conta_descricao"))->text(), QStringLiteral("FORNECEDORES"));
    escolhe(frm->controleEmpresa("cupom_nota_fiscal"), 1);
    escolhe(frm->controleEmpresa("ramo_atividade"), 1);
    digita(frm->controleEmpresa("porcentagem_ifood"), QStringLiteral("15"));
    // Fourteen digits take the CNPJ form, and that masked text is what the row, the login state
    // and the file are all expected to hold.
    digita(controle<QLineEdit>(*frm, "EDTCNPJCONTABIL"), QStringLiteral("11222333000181"));
    marca(*frm, "CKIMPRIMEPEDIDOSCOZINHA", true);
    grupo(*frm, "TAXAADICIONALCOMANDA").setItemIndex(0);
    // the hall on ESC/POS without a profile is not checked
    grupo(*frm, "cxModoImpCozinha2").setItemIndex(1);
    // another terminal issues an NFC-e while the window is open
    execSql(QStringLiteral("update empresas set numero_nfce = 41 where emp_001 = 1"));

    // Counted from here on, because seeding the file above also went through a save. Each
    // replacement of the file calls the hook once, so 1 means that all keys went out together.
    int escritas = 0;
    settings::setBeforeRenameHookForTests([&](const QString&) { ++escritas; });
    confirma(*frm);
    EXPECT_EQ(prompt_->texts(), QStringList{kConfirma});
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_EQ(escritas, 1);

    // The number 41 is the other terminal's: the form was opened at 40 and must not write its old
    // value back. The other series and numbers are the ones typed. concat_ws leaves out nulls
    // together with their separator, so a column that became null would shift the text and fail
    // the comparison. The float8 casts drop trailing zeros, giving 15 and not 15.00, and the blank
    // interest rate reads 0.
    EXPECT_EQ(texto(QStringLiteral(
                  "select concat_ws('|', emp_002, emp_003, emp_012, emp_004, emp_013, crt_codigo, b_permite_troco_todas_formas, "
                  "b_utiliza_margem_preco_prazo, margem_preco_prazo, taxadeliverypadrao, tempo_espera_delivery, "
                  "comissao_vendedor, taxa_juros::float8, numero_comanda_inicio, numero_comanda_fim, numero_nfce, serie_nfce, numero_nfe, "
                  "id_conta_padrao_cpagar_nfe, cupom_nota_fiscal, ramo_atividade, porcentagem_ifood::float8, "
                  "cnpj_contabil, campo_doc_cliente_cnoturna, usu_001_1, encode(emp_011, 'hex')) from empresas "
                  "where emp_001 = 1")),
              QStringLiteral("EMPRESA UM LTDA|UM LANCHES|2|123.456.789-09|4133334444|3|t|t|7.50|6.00|45|2.50|0|1|300|41|2|9|"
                             "5|1|1|15|11.222.333/0001-81|R|3|00ff0a"));
    // The same confirm refreshes the values held since login, so the running program sees them
    // without a new login.
    EXPECT_EQ(RecProj.iCupomNotaFiscal, 1);
    EXPECT_EQ(RecProj.sEmpFantasia, QStringLiteral("UM LANCHES"));
    EXPECT_EQ(RecProj.sCnpjContabil, QStringLiteral("11.222.333/0001-81"));
    EXPECT_DOUBLE_EQ(RecProj.dPorcentagemIfood, 15.0);

    // A store built anew reads the file from disk, so these values do not come from the form's
    // memory.
    const settings::SettingsStore lido(cfg_);
    EXPECT_EQ(lido.text(QStringLiteral("CAMIMPCAIXA")), QStringLiteral("IMPRESSORA-DE-OUTRA-MAQUINA"));
    EXPECT_EQ(lido.logical(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA")), true);
    EXPECT_EQ(lido.logical(QStringLiteral("TAXAADICIONALCOMANDA")), true);
    // Never touched here: the group stood at its fallback, entry 1, and is written as false. The
    // group for tabs above was set to entry 0 and is written as true.
    EXPECT_EQ(lido.logical(QStringLiteral("TAXAADICIONAL")), false);
    // This group is kept as the number of its entry, under the control's name in upper case.
    EXPECT_EQ(lido.number(QStringLiteral("CXMODOIMPCOZINHA2")), 1.0);
    EXPECT_EQ(lido.text(QStringLiteral("EDTCNPJCONTABIL")), QStringLiteral("11.222.333/0001-81"));
    // A fallback that was only shown is written too, so from now on the file holds it as a stored
    // value.
    EXPECT_EQ(lido.text(QStringLiteral("EDNFCETENTATIVAS")), QStringLiteral("5"));
    EXPECT_FALSE(lido.number(QStringLiteral("CBBALANCAMODELO"))) << "a list at its first entry is no key";

    // The description is looked up again and the document keeps its mask when the row is loaded,
    // not only when typed.
    auto reaberto = abre();
    EXPECT_EQ(qobject_cast<QLineEdit*>(reaberto->controleEmpresa("conta_descricao"))->text(), QStringLiteral("FORNECEDORES"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(reaberto->controleEmpresa("emp_004"))->text(), QStringLiteral("123.456.789-09"));
}

// Holds the order of the two stores together: when the file fails, the row must not have been
// changed either. One edit goes to each store, so both have something to lose.
TEST_F(FrmConfiguracao, AFileThatCannotBeWrittenStaysWholeAndTheRowIsNotPosted)
{
    gravaConfiguracao([](settings::SettingsStore& s) { s.setText(QStringLiteral("EDEMAILFECHAMENTOCAIXA"), "a@b.com"); });
    const QByteArray arquivo = test::readFile(cfg_);
    const QString linha = linhaEmpresa();
    auto frm = abre();
    digita(frm->controleEmpresa("emp_003"), QStringLiteral("OUTRO NOME"));
    marca(*frm, "CKIMPRIMEPEDIDOSCOZINHA", true);
    // Thrown just before the rename, when the old file is still in place under its name. The
    // error's own text is expected as the prompt.
    settings::setBeforeRenameHookForTests(
        [](const QString&) { throw settings::FileWriteError("Não foi possível gravar: disco cheio."); });
    confirma(*frm);
    EXPECT_EQ(prompt_->texts(), (QStringList{kConfirma, QStringLiteral("Não foi possível gravar: disco cheio.")}));
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(test::readFile(cfg_), arquivo);
    EXPECT_EQ(linhaEmpresa(), linha);
    EXPECT_EQ(RecProj.sEmpFantasia, QString()) << "the login state is as it was";
}

TEST_F(FrmConfiguracao, ARefusedPostShowsTheDatabasesMessageAndLeavesTheLoginStateAsItWas)
{
    // The trigger fires on updates only, so the form still loads the row and meets the refusal
    // when it posts.
    execSql(QStringLiteral(
        "create function recusa_empresa_teste() returns trigger language plpgsql as $$ begin "
        "raise exception 'empresa bloqueada'; end $$;"
        "create trigger recusa_empresa before update on empresas for each row execute function recusa_empresa_teste()"));
    auto frm = abre();
    digita(frm->controleEmpresa("emp_003"), QStringLiteral("OUTRO NOME"));
    confirma(*frm);
    // Dropped before the checks, because the assertion below can end the test early, and a trigger
    // left behind would refuse the update in the next SetUp.
    execSql(QStringLiteral("drop trigger recusa_empresa on empresas; drop function recusa_empresa_teste()"));
    ASSERT_EQ(prompt_->texts().size(), 2);
    // Only the beginning is fixed text; what follows carries the database's own words, which the
    // next check looks for.
    EXPECT_TRUE(prompt_->texts()[1].startsWith(QStringLiteral("Os dados da empresa não foram gravados.\r\nO banco de "
                                                              "dados recusou a gravação dos dados informados.")))
        << prompt_->texts()[1].toStdString();
    EXPECT_TRUE(prompt_->texts()[1].contains(QStringLiteral("empresa bloqueada")));
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(RecProj.sEmpFantasia, QString());
    EXPECT_EQ(texto(QStringLiteral("select emp_003 from empresas where emp_001 = 1")), QStringLiteral("UM"));
}

// The company row held by another terminal stops the save before the terminal's file is
// touched, told in Portuguese; nothing of either is written.
TEST_F(FrmConfiguracao, ACompanyRowHeldElsewhereLeavesTheFileAndTheRowAsTheyWere)
{
    gravaConfiguracao([](settings::SettingsStore& s) { s.setText(QStringLiteral("EDEMAILFECHAMENTOCAIXA"), "a@b.com"); });
    const QByteArray arquivo = test::readFile(cfg_);
    auto frm = abre();
    digita(frm->controleEmpresa("emp_003"), QStringLiteral("OUTRO NOME"));
    marca(*frm, "CKIMPRIMEPEDIDOSCOZINHA", true);
    // A separate connection is needed: a row lock stops other sessions, not the one that holds it.
    // The lock lasts until that transaction ends.
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("begin"));
    outro.exec(QStringLiteral("select 1 from empresas where emp_001 = 1 for update"));
    // the wait for the row is the server's; shortened, it still ends in the same refusal
    db::mainConnection().exec(QStringLiteral("set lock_timeout = '200ms'"));
    confirma(*frm);
    // The main connection is shared, so the short wait must not remain for the statements that
    // follow.
    db::mainConnection().exec(QStringLiteral("reset lock_timeout"));
    // Frees the row before any assertion can end the test.
    outro.exec(QStringLiteral("rollback"));
    ASSERT_EQ(prompt_->texts().size(), 2) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompt_->texts()[1], QStringLiteral("Os dados da empresa não foram gravados.\r\nUm registro desta operação "
                                                  "está em uso em outro terminal; a operação não foi concluída. Aguarde "
                                                  "um instante e tente novamente."));
    // The word comes from the server's English message for a lock timeout, which the user must not
    // be shown.
    EXPECT_FALSE(prompt_->texts()[1].contains(QStringLiteral("canceling")));
    EXPECT_EQ(test::readFile(cfg_), arquivo);
    EXPECT_EQ(texto(QStringLiteral("select emp_003 from empresas where emp_001 = 1")), QStringLiteral("UM"));
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(FrmConfiguracao, ThePostalCodeAndTheCityFillTheAddress)
{
    // City 10 has an IBGE code and city 11 has none. Both take their state from the existing row
    // for PR; without that row the select would insert no city, and the postal code could not
    // refer to city 10.
    execSql(QStringLiteral(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) "
        "  select 10, 'CURITIBA', '4106902', est_001 from estados where est_003 = 'PR' union all "
        "  select 11, 'SEM CODIGO', null, est_001 from estados where est_003 = 'PR';"
        "insert into ceps (cep_002, cep_003, cep_004, cid_001) values ('80010-000', 'CENTRO', 'RUA XV DE NOVEMBRO', 10)"));
    auto frm = abre();
    const auto mostrado = [&](const char* coluna) { return qobject_cast<QLineEdit*>(frm->controleEmpresa(coluna))->text(); };

    // Typed without the hyphen although the table holds 80010-000, so the lookup has to bridge the
    // two forms.
    digita(frm->controleEmpresa("cep_002"), QStringLiteral("80010000"));
    EXPECT_EQ(mostrado("cid_001"), QStringLiteral("10"));
    EXPECT_EQ(mostrado("cid_002"), QStringLiteral("CURITIBA"));
    EXPECT_EQ(mostrado("cep_004"), QStringLiteral("RUA XV DE NOVEMBRO"));
    EXPECT_EQ(mostrado("est_003"), QStringLiteral("PR"));
    EXPECT_EQ(mostrado("cod_ibge"), QStringLiteral("4106902"));
    EXPECT_TRUE(prompt_->calls().isEmpty());

    // An unknown code is cleared without a prompt, and the city's name goes with it.
    digita(frm->controleEmpresa("cid_001"), QStringLiteral("999"));
    EXPECT_EQ(mostrado("cid_001"), QString()) << "an unknown city empties the field";
    EXPECT_EQ(mostrado("cid_002"), QString());
    EXPECT_TRUE(prompt_->calls().isEmpty());

    // A missing IBGE code warns but does not refuse: the city stays in the field and is stored by
    // the confirm below.
    digita(frm->controleEmpresa("cid_001"), QStringLiteral("11"));
    EXPECT_EQ(mostrado("cid_002"), QStringLiteral("SEM CODIGO"));
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral(
                                    "A cidade selecionada não possui código de IBGE. Este é um campo obrigatório para "
                                    "SAT e NFCe!")});

    digita(frm->controleEmpresa("id_conta_padrao_cpagar_nfe"), QStringLiteral("77"));
    EXPECT_EQ(mostrado("id_conta_padrao_cpagar_nfe"), QString()) << "an unknown account empties the field";

    // Drops the warning about the city, so the next list holds the confirm's texts alone.
    prompt_->clear();
    confirma(*frm);
    EXPECT_EQ(prompt_->texts(), QStringList{kConfirma});
    // The postal code is stored as bare digits. The street from the first lookup is still there
    // although the city was changed to 11 afterwards.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', cep_002, cid_001, cep_004) from empresas where emp_001 = 1")),
              QStringLiteral("80010000|11|RUA XV DE NOVEMBRO"));
}

// Type 3 opens the late fee as an amount, type 4 as a percentage, and type 1 neither. The company
// row is not reset between turns, so each one starts from the type the previous one saved.
TEST_F(FrmConfiguracao, TheInterestTypeEnablesItsLateFeeAndBothLateFeeTypesAreStored)
{
    struct Caso {
        int tipo;
        bool valor, percentual;
    };
    for (const Caso c : {Caso{1, false, false}, Caso{3, true, false}, Caso{4, false, true}}) {
        SCOPED_TRACE(c.tipo);
        prompt_->clear();
        auto frm = abre();
        escolhe(frm->controleEmpresa("tipo_calculo_juros"), c.tipo);
        EXPECT_EQ(frm->controleEmpresa("juros_mora_valor")->isEnabled(), c.valor);
        EXPECT_EQ(frm->controleEmpresa("juros_mora_percent")->isEnabled(), c.percentual);
        // For type 1 this writes into the disabled percentage field, which Qt allows from code;
        // the confirm must be accepted all the same.
        digita(frm->controleEmpresa(c.valor ? "juros_mora_valor" : "juros_mora_percent"), QStringLiteral("0,33"));
        confirma(*frm);
        EXPECT_EQ(frm->result(), QDialog::Accepted);
        EXPECT_EQ(test::inteiro(QStringLiteral("select tipo_calculo_juros from empresas where emp_001 = 1")), c.tipo);
        // A second form shows that the field is opened by the stored type on loading, and not only
        // by a choice in the list.
        auto reaberto = abre();
        EXPECT_EQ(qobject_cast<QComboBox*>(reaberto->controleEmpresa("tipo_calculo_juros"))->currentData(), c.tipo);
        EXPECT_EQ(reaberto->controleEmpresa("juros_mora_valor")->isEnabled(), c.valor);
    }
}

// The path is looked at when the box is clicked: with no file there, the tick is taken back and
// the path is named in the message.
TEST_F(FrmConfiguracao, AMissingPgDumpUnticksTheAutomaticBackup)
{
    auto frm = abre();
    auto* backup = controle<QCheckBox>(*frm, "CKBACKUPAUTOMATICO");
    controle<EditCaminho>(*frm, "EDCAMINHOPGDUMP")->setText(QStringLiteral("/nao/existe/pg_dump"));
    backup->click();
    EXPECT_FALSE(backup->isChecked());
    EXPECT_EQ(prompt_->texts(),
              QStringList{QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\n/nao/existe/pg_dump!")});

    prompt_->clear();
    const QString existente = terminal_.path(QStringLiteral("pg_dump"));
    // Being there is enough to keep the tick; the content is a bare script line and no real
    // pg_dump.
    test::writeFile(existente, "#!/bin/sh\n");
    controle<EditCaminho>(*frm, "EDCAMINHOPGDUMP")->setText(existente);
    backup->click();
    EXPECT_TRUE(backup->isChecked());
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

// Ticks the boxes in both orders, so the exclusion is shown to work from either side.
TEST_F(FrmConfiguracao, TheCounterCopiesBoxesExcludeEachOther)
{
    auto frm = abre();
    auto* duas = controle<QCheckBox>(*frm, "CKIMPRIMIRDUASVIASCUPOMBALCAO");
    auto* varias = controle<QCheckBox>(*frm, "CKIMPRIMIRVARIASVIASCUPOMBALCAO");
    duas->click();
    varias->click();
    EXPECT_FALSE(duas->isChecked());
    EXPECT_TRUE(varias->isChecked());
    duas->click();
    EXPECT_TRUE(duas->isChecked());
    EXPECT_FALSE(varias->isChecked());
    // This click unticks the box and leaves both empty: at most one may be ticked, but neither has
    // to be.
    duas->click();
    EXPECT_FALSE(varias->isChecked()) << "unticking one leaves the other as it is";
}

TEST_F(FrmConfiguracao, TheTablesEnvironmentsOpenThroughTheScreenRegistry)
{
    int aberta = 0;
    // Registers a plain dialog under the name the button asks for. The factory counts its calls in
    // a local variable, so it has to be unregistered before the test ends. The parent given to the
    // dialog takes care of deleting it.
    ScreenRegistry::instance().registerScreen(QStringLiteral("TfrmVinculacaomesaeambiente"),
                                              [&](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                                  ++aberta;
                                                  auto* d = new QDialog(owner);
                                                  d->setObjectName(QStringLiteral("frmVinculacao"));
                                                  return d;
                                              });
    // Ends the dialog at once as rejected, so the click below returns.
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    auto frm = abre();
    EXPECT_FALSE(frm->btVincularMesas->isEnabled());
    marca(*frm, "dbb_utiliza_controle_ambiente", true);
    // An assertion, because clicking a disabled button does nothing and the failure would
    // otherwise look like a screen that did not open.
    ASSERT_TRUE(frm->btVincularMesas->isEnabled());
    frm->btVincularMesas->click();
    ScreenRegistry::instance().unregister(QStringLiteral("TfrmVinculacaomesaeambiente"));
    EXPECT_EQ(aberta, 1);
    // The counter shows that the screen was created once; this shows that it was also run as a
    // modal dialog.
    EXPECT_EQ(modal_.opened(), QStringList{QStringLiteral("frmVinculacao")});
}

TEST_F(FrmConfiguracao, RecalculatingTheIfoodPriceChangesOnlyTheCompanysProductsThatFollowIt)
{
    // Product 1 follows the percentage and product 2 is marked to ignore it. Company 2 has a
    // product 1 as well, so an update that chose by product number alone would change it too.
    execSql(QStringLiteral(
        "insert into materiais (mat_001, emp_001, mat_003, mat_008, valor_ifood, b_ignora_porcent) values "
        "(1, 1, 'X-SALADA', 10.00, null, false), (2, 1, 'REFRIGERANTE', 10.00, 5, true), "
        "(1, 2, 'DA OUTRA EMPRESA', 10.00, 5, false);"
        "update empresas set porcentagem_ifood = 12 where emp_001 = 1"));
    auto frm = abre();
    // Turning to this page is what makes the confirm demand a recalculation, as the refusals above
    // show.
    frm->pcPrincipal->setCurrentWidget(frm->pagina(QStringLiteral("pgIfood")));
    prompt_->answer(PromptAnswer::Sim);
    frm->btRecalcularPreco->click();
    EXPECT_EQ(prompt_->texts(), (QStringList{QStringLiteral("Deseja realmente recalcular o valor dos produtos?"),
                                             QStringLiteral("Valor dos produtos recalculado(s) com sucesso!")}));
    // Only the first price changes: 10.00 plus 12 percent is 11.20. The other two keep their 5.00.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', emp_001, mat_001, valor_ifood::numeric(15, 2)), ' ' "
                                   "order by emp_001, mat_001) from materiais")),
              QStringLiteral("1:1:11.20 1:2:5.00 2:1:5.00"));

    prompt_->clear();
    // The page is still the current one, but the percentage last recalculated is now the row's 12,
    // so the confirm passes.
    confirma(*frm);
    EXPECT_EQ(prompt_->texts(), QStringList{kConfirma}) << "the percentage was recalculated";
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(TfrmConfiguracao::PorcentagemIfood, 12.0);
}

}  // namespace
}  // namespace qvx::configuracao
