// The cashier's day as the program runs it, on the demo data: the program's own start-up
// wiring, its main window on a database of its own, the ribbon's commands and the screens
// they open, the keys typed into them, their dialogs answered from a script, and the
// receipt printer on a file. The rows the day leaves are checked once, in one snapshot, and
// a second day on a fresh database must leave the same.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "app/telas.h"
#include "fiscal/core/component/mensagem_dfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/issuing/ambiente_fiscal.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/pdv/frm_pdv.h"
#include "shell/login/frm_login.h"
#include "shell/forms/grade_model.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/printing/locais_impressao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/startup/arquivo_servidor.h"
#include "shell/startup/parametros_banco.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

const QString kDinheiro = QStringLiteral("DINHEIRO");
const QString kCredito = QStringLiteral("CARTÃO DE CRÉDITO");

QString s(const char* texto) { return QString::fromUtf8(texto); }

db::ConnectionSettings noBanco(const QString& nome)
{
    db::ConnectionSettings p = test::testDatabaseSettings();
    p.database = nome;
    return p;
}

// A copy of the test template with the demo data of the run command, a cashier and a
// manager; dropped with the object.
class BancoDemo {
public:
    explicit BancoDemo(const QString& nome) : parametros_(noBanco(nome))
    {
        db::Connection admin;
        admin.open(noBanco(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("drop database if exists %1").arg(nome));
        admin.exec(QStringLiteral("create database %1 template %2")
                       .arg(nome, QString::fromLocal8Bit(qgetenv("QVX_TEST_TEMPLATE"))));
        db::Connection banco;
        banco.open(parametros_);
        const QDir demo(QStringLiteral(QVX_SOURCE_DIR "/db/demo"));
        for (const QString& arquivo : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            banco.execScript(QString::fromUtf8(test::readFile(demo.filePath(arquivo))));
        banco.exec(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_acesso_venda_pdv, "
                                  "  b_acesso_abertura_caixa, b_acesso_mov_caixa, b_acesso_caixa) "
                                  "values (7, 'ANA CAIXA', 'ANA', :ana, true, true, true, true)"),
                   {{QStringLiteral("ana"), geraHashSenha(QStringLiteral("ana-123"), 1000)}});
        banco.exec(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_pdv) "
                                  "values (8, 'BRUNO GERENTE', 'BRUNO', :bruno, true)"),
                   {{QStringLiteral("bruno"), geraHashSenha(QStringLiteral("bruno-456"), 1000)}});
    }
    ~BancoDemo()
    {
        try {
            db::Connection admin;
            admin.open(noBanco(QStringLiteral("postgres")));
            admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(parametros_.database));
        } catch (const std::exception&) {
            // the cluster is thrown away with the run anyway
        }
    }
    BancoDemo(const BancoDemo&) = delete;
    BancoDemo& operator=(const BancoDemo&) = delete;

    const db::ConnectionSettings& parametros() const { return parametros_; }

private:
    db::ConnectionSettings parametros_;
};

void identificaCaixa(test::ModalScope& modal)
{
    modal.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText(QStringLiteral("ANA"));
        c.edSenha->setText(QStringLiteral("ana-123"));
        c.btConfirmaClick();
    });
}

// A terminal of its own pointed at the database, its receipt printer on a file; the main
// window through its start-up, with the login typed as the cashier.
class Terminal {
public:
    explicit Terminal(const BancoDemo& banco) : porta_(terminal_.path(QStringLiteral("impressora-caixa.prn")))
    {
        environment::setComputerName(QString::fromLatin1("CAIXA01"));
        issuing::instalaAmbienteFiscal();
        gravarParametrosBanco(banco.parametros());
        ArquivoServidor servidor;
        servidor.abrir();
        servidor.setServidor(banco.parametros().host);
        servidor.gravar();

        const QString cfg = settings::caminhoConfiguracaoTerminal();
        // the demo's scale labels: "2", the product code in five digits, the weight in grams
        GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), 13, cfg);
        GravaIntegerConfig(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), 2, cfg);
        GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), 5, cfg);
        // the cash desk prints on its receipt printer, and so does the sale closing
        GravaStringConfig(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA"), cfg);
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg);
        GravaBooelanConfig(QStringLiteral("PRE_FECHAMENTOPDVCKIMPCUPOM"), true, cfg);
        PerfilImpressora perfil;
        perfil.MODELO = 1;  // ESC/POS
        perfil.PORTA = porta_;
        perfil.COLUNAS = 48;
        perfil.PAGINADECODIGO = 2;
        perfil.TRADUZIRTAGS = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);

        RecProj = Projeto{};
        modal_.answerAs<TfrmLogin>([](TfrmLogin& login) {
            QTest::keyClicks(login.edUsuario, QStringLiteral("ANA"));
            QTest::keyClicks(login.edSenha, QStringLiteral("ana-123"));
            QTest::keyClick(login.edSenha, Qt::Key_Return);
        });
        menu_ = std::make_unique<TfrmMenu>();
        EXPECT_TRUE(menu_->FormCreate());
        EXPECT_TRUE(menu_->FormShow());
    }
    ~Terminal()
    {
        menu_.reset();
        environment::resetComputerName();
    }

    TfrmMenu& menu() { return *menu_; }
    test::ScriptedPrompt& prompt() { return *prompt_; }
    test::ModalScope& modal() { return modal_; }
    // The messages shown since the last call.
    QStringList mensagens()
    {
        const QStringList t = prompt_->texts();
        prompt_->clear();
        return t;
    }
    qsizetype impressos() const { return impresso().size(); }
    // What reached the printer from byte `inicio` on.
    QByteArray impressoDesde(qsizetype inicio) const { return impresso().mid(inicio); }

    // Presses the ribbon's command of that caption; false when it is not on the ribbon.
    bool aciona(const QString& caption)
    {
        for (QToolButton* b : menu_->dxRibbon1->findChildren<QToolButton*>())
            if (b->text() == caption && !b->isHidden()) {
                b->click();
                return true;
            }
        ADD_FAILURE() << "no ribbon command " << caption.toStdString();
        return false;
    }

private:
    QByteArray impresso() const { return QFile::exists(porta_) ? test::readFile(porta_) : QByteArray(); }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    QString porta_;
    std::unique_ptr<TfrmMenu> menu_;
};

// Types a code into the point of sale's field and presses Enter, as a scanner does.
void escaneia(pdv::TfrmPDV& pdv, const QString& codigo)
{
    pdv.edCodigo->setFocus();
    QTest::keyClicks(pdv.edCodigo, codigo);
    QTest::keyClick(pdv.edCodigo, Qt::Key_Return);
}

void pagamento(fechamento::TfrmPDVFechamento& f, int linha, const QString& forma, double valor)
{
    f.cbFormaPag[linha]->setCurrentIndex(f.cbFormaPag[linha]->findText(forma));
    f.edValorPag[linha]->setValue(valor);
}

QString texto(const QString& sql)
{
    const db::Result r = db::mainConnection().exec(sql);
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

// Every row the day is expected to leave, without the moments it happened at.
QString retrato()
{
    const QStringList consultas{
        s("select 'caixa', id_caixa, valor_inicial, id_usuario, id_situacao, terminal, valor_total, "
          "  valor_informado_dinheiro, valor_informado_cartao, valor_informado_outros, id_usuario_fechamento, "
          "  valor_total = fn_saldo_caixa(id_caixa, id_empresa) from caixa order by id_caixa"),
        s("select 'caixaitem', id_caixa, item, tipo_movimento, valor, id_formapgto, id_venda, item_encerravenda, "
          "  classificacao from caixaitem order by id_caixa, item"),
        s("select 'venda', ven_001, ven_024, sit_001, ven_009, numero_cupom, tipofiscal, usu_001_1, terminal_abertura "
          "from venda order by ven_001"),
        s("select 'vendaitem', ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_012 "
          "from vendaitem order by ven_001, ite_001"),
        s("select 'encerravenda', e.ven_001, e.enc_003, e.sit_001, i.ite_001, i.id_formapgto, i.ite_003, "
          "  i.troco_dinheiro from encerravenda e join encerravendaitem i using (enc_001, emp_001) "
          "order by e.ven_001, i.ite_001"),
        s("select 'estoque', id_material, quantidade from setor_estoque_material order by id_material"),
        s("select 'movimento', id_material, quantidade, tipo_movimento, id_venda, id_vendaitem, id_setor "
          "from movimentoestoque order by id_venda, id_vendaitem, id_movimento"),
    };
    QStringList linhas;
    for (const QString& sql : consultas) {
        const db::Result r = db::mainConnection().exec(sql);
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList campos;
            for (int c = 0; c < r.columnCount(); ++c)
                campos << r.value(i, c).toString();
            linhas << campos.join(QLatin1Char('|'));
        }
    }
    return linhas.join(QLatin1Char('\n'));
}

// 1. The cashier opens the cash register with 100,00 from the ribbon.
void abreCaixa(Terminal& t)
{
    identificaCaixa(t.modal());
    t.modal().answerAs<caixa::TfrmCaixaAberturaFechamento>([](caixa::TfrmCaixaAberturaFechamento& f) {
        f.edValorDinheiro->setValue(100);
        f.btConfirmaClick();
    });
    const qsizetype antes = t.impressos();
    t.aciona(QStringLiteral("Abertura de caixa"));
    EXPECT_EQ(t.mensagens(), QStringList{});
    EXPECT_GT(RecProj.iIDCaixa, 0);
    EXPECT_TRUE(t.impressoDesde(antes).contains("ABERTURA DE CAIXA"));
}

// 2. On the point of sale three products come in (one as "2*code", one by its scale
// label), one is removed, and the sale closes with card and cash, the cash giving change.
void vendeNoPdv(Terminal& t)
{
    t.modal().answerAs<pdv::TfrmPDV>([&t](pdv::TfrmPDV& pdv) {
        pdv.show();
        escaneia(pdv, QStringLiteral("7891000000038"));     // café 18,90
        escaneia(pdv, QStringLiteral("2*7891000000021"));   // 2 biscoitos 4,99
        escaneia(pdv, QStringLiteral("2020010004506"));     // 0,450 kg of code 2001 at 49,90
        escaneia(pdv, QStringLiteral("7891000000045"));     // chocolate 6,75, removed below
        EXPECT_EQ(pdv.qrVendaItem->rowCount(), 4);
        EXPECT_EQ(t.mensagens(), QStringList{});

        pdv.grItens->setCurrentIndex(pdv.qrVendaItem->index(3, 0));
        t.prompt().answer(PromptAnswer::Sim);
        pdv.acCancelaItem->trigger();
        EXPECT_EQ(t.mensagens(), QStringList{s("Confirma a exclusão do item?")});
        EXPECT_EQ(pdv.qrVendaItem->rowCount(), 3);
        EXPECT_EQ(pdv.lbTotalVenda->text(), s("R$ 51,34"));  // 18,90 + 9,98 + 22,46

        t.modal().answerAs<fechamento::TfrmPDVFechamento>([&t](fechamento::TfrmPDVFechamento& f) {
            pagamento(f, 0, kCredito, 30);
            pagamento(f, 1, kDinheiro, 50);
            f.Confirma();
            EXPECT_EQ(t.mensagens(), QStringList{});
        });
        const qsizetype antes = t.impressos();
        pdv.acFechamento->trigger();
        EXPECT_EQ(pdv.id_venda(), 0);
        const QByteArray cupom = t.impressoDesde(antes);
        EXPECT_TRUE(cupom.contains("TORRADO"));
        EXPECT_TRUE(cupom.contains("TROCO              28,66"));
        pdv.reject();
    });
    t.aciona(QStringLiteral("PDV"));
    EXPECT_EQ(t.mensagens(), QStringList{});
}

// 6. The closing lists the day's money per group; what is counted is stored with the
// session's balance.
void fechaCaixa(Terminal& t)
{
    identificaCaixa(t.modal());
    t.modal().answerAs<caixa::TfrmCaixaAberturaFechamento>([](caixa::TfrmCaixaAberturaFechamento& f) {
        // the list is blind (the demo company shows no totals), the figures are behind it
        QStringList figuras;
        for (const caixa::MovimentoForma& m : f.cdsMovimentosForma())
            figuras << QStringLiteral("%1=%2").arg(m.desc_forma).arg(m.total_forma_db, 0, 'f', 2);
        // 50,00 in cash less 28,66 of change; 30,00 on the card
        EXPECT_EQ(figuras, (QStringList{s("CARTÃO DE CRÉDITO=30.00"), s("DINHEIRO=21.34"), s("VALOR INICIAL=100.00")}));
        // the cashier counts each row's money into its "Total" cell
        for (int linha = 0; linha < f.grMovimentosForma->rowCount(); ++linha)
            f.grMovimentosForma->item(linha, 1)->setText(br::number(f.cdsMovimentosForma()[linha].total_forma_db));
        EXPECT_DOUBLE_EQ(f.edValorDinheiro->value(), 21.34);  // the opening amount is a row of its own
        EXPECT_DOUBLE_EQ(f.edValorCartao->value(), 30);
        f.btConfirmaClick();
    });
    const qsizetype antes = t.impressos();
    t.aciona(QStringLiteral("Fechamento de caixa"));
    EXPECT_EQ(t.mensagens(), QStringList{});
    EXPECT_EQ(RecProj.iIDCaixa, 0);
    EXPECT_TRUE(t.impressoDesde(antes).contains("FECHAMENTO DE CAIXA"));
    EXPECT_EQ(texto(QStringLiteral("select valor_total = fn_saldo_caixa(id_caixa, id_empresa) from caixa")), "true");
}

QString percorreDia(const QString& nomeBanco)
{
    BancoDemo banco(nomeBanco);
    Terminal t(banco);
    EXPECT_EQ(RecProj.sUsuario, QStringLiteral("ANA CAIXA"));
    abreCaixa(t);
    vendeNoPdv(t);
    fechaCaixa(t);
    EXPECT_EQ(t.modal().pending(), 0);
    return retrato();
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        servicosAntes_ = servicosMenu();
        registrarTelas();
    }
    void TearDown() override
    {
        servicosMenu() = servicosAntes_;
        db::setMainConnection(&test::testConnection());
    }

private:
    ServicosMenu servicosAntes_;
};

TEST_F(MainRoad, ADayAtTheCashRegisterLeavesTheSameRowsOnEveryFreshDatabase)
{
    const QString primeiro = percorreDia(QStringLiteral("qvx_main_road_1_%1").arg(getpid()));
    const QString golden = QStringLiteral(QVX_SOURCE_DIR "/tests/acceptance/golden/main_road.txt");
    if (qEnvironmentVariableIntValue("QVX_UPDATE_GOLDEN") == 1)
        test::writeFile(golden, primeiro.toUtf8() + '\n');
    EXPECT_EQ(primeiro.toStdString() + '\n', test::readFile(golden).toStdString());

    const QString segundo = percorreDia(QStringLiteral("qvx_main_road_2_%1").arg(getpid()));
    EXPECT_EQ(primeiro.toStdString(), segundo.toStdString());
}

// The fiscal libraries see the terminal the shell sees: its folder, its clock, its prompt.
TEST_F(MainRoad, TheFiscalLibrariesTakeTheShellsFolderClockAndPrompt)
{
    test::TempTerminal terminal;
    test::PromptScope prompt;
    environment::setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 15, 30, 250)); });
    issuing::instalaAmbienteFiscal();
    EXPECT_EQ(QString::fromStdString(ApplicationPath()), terminal.base() + QLatin1Char('/'));
    EXPECT_EQ(FormatarDataHora(RelogioDFe::agora(), "dd/mm/yyyy hh:nn:ss"), "10/03/2026 09:15:30");
    ExibirMensagemDFe::exibir("Lote recebido com sucesso");
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Lote recebido com sucesso")});
    environment::resetClock();
}

// The program registers every screen a cashier's day goes through, so none of these ribbon
// commands says it is not available.
TEST_F(MainRoad, TheScreensOfTheCashiersDayAreRegistered)
{
    for (const char* tela : {"TfrmPDV", "TfrmPDVFechamento", "TfrmVendaBalcao", "TfrmCaixaStatus",
                             "TfrmCaixaAberturaFechamento", "TfrmCaixaLancaMovimento",
                             "TfrmControleDevolucaoConsultaVenda", "TfrmConfiguracao"})
        EXPECT_TRUE(ScreenRegistry::instance().isRegistered(QString::fromLatin1(tela))) << tela;
}

}  // namespace
}  // namespace qvx
