// The main window offscreen against the test database: the ribbon's tabs, groups and
// commands against the system's table (each command opens its screen with its arguments,
// or says plainly that the screen is not available), the layouts by line of business, the
// panels by user kind, the cash panel, the timers and the footer.

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/startup/arquivo_servidor.h"
#include "shell/startup/parametros_banco.h"
#include "shell/widgets/clickable_panel.h"
#include "acceptance/conferencia_tela.h"
#include "support/qt_print.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

// One command of the ribbon as the system's table gives it.
struct Esperado {
    // Tab, group and caption together locate a command, since a caption alone is not unique:
    // "Mesas" stands under both "Venda" and "Produtos / Complementos".
    QString aba;
    QString grupo;
    QString caption;
    // Name under which the screen or action is looked up in ScreenRegistry; the tests compare it
    // with the name the recording factory was registered for.
    QString tela;
    // Compared for equality with what the factory receives, so a row left at the default asserts
    // that the command passes no arguments at all.
    ScreenArgs args = {};
    QString menu = {};  // the drop-down that holds it
};

ScreenArgs rel(int n) { return {{QStringLiteral("relatorio"), n}}; }
// The mode goes through fromLatin1, which is enough for the single ASCII letters used here;
// accented text must go through s() instead.
ScreenArgs modo(const char* m) { return {{QStringLiteral("modo"), QString::fromLatin1(m)}}; }
// Decodes the literal as UTF-8, which the accented captions need in order to compare equal to the
// text on the ribbon.
QString s(const char* t) { return QString::fromUtf8(t); }

// Serves three ends: the rows are pressed one by one, their screen names are registered by
// registraTodas(), and their number is checked against the ribbon. A command added to the ribbon
// therefore needs a row here, or the final count in
// EveryRibbonCommandOpensItsScreenOrSaysItIsNotAvailable fails. Several rows may share a screen
// and differ only in their arguments, as "Cancelar cupom" and "Reimprimir cupom" do with modes C
// and I.
QList<Esperado> ribbonDoSistema()
{
    // The captions must match the ribbon character by character, including the number in front,
    // because pagina() compares the tab text exactly.
    const QString v = s("1 - Vendas"), c = s("2 - Cadastros"), e = s("3 - Estoque"), cx = s("4 - Caixa Atual"),
                  f = s("5 - Financeiro"), r = s("6 - Relatórios"), p = s("7 - Parâmetros");
    const QString venda = s("Venda"), cupons = s("Cupons / Cancelamentos"), prod = s("Produtos / Complementos"),
                  pag = s("Pagamento / Contas"), geral = s("Geral"), aj = s("Ajustes de estoque"),
                  sit = s("Situação do caixa"), conf = s("CONFIGURAÇÕES"), mais = s("Mais relatórios"),
                  bal = s("Exportação para balanças");
    return {
        {v, venda, s("PDV"), s("TfrmPDV")},
        {v, venda, s("Mesas"), s("TfrmControleMesa"), {{s("tipo"), s("M")}}},
        {v, venda, s("Comanda"), s("TfrmControleMesa"), {{s("tipo"), s("C")}}},
        {v, venda, s("Delivery"), s("TfrmControleDelivery")},
        {v, venda, s("NFe"), s("TfrmControleNotaFiscalSaida")},
        {v, venda, s("Balcão"), s("TfrmVendaBalcao")},
        {v, venda, s("Orçamento"), s("TfrmOrcamento"), {{s("id_orcamento"), 0}}},
        {v, venda, s("Touch"), s("TfrmVendaTouch")},
        {v, venda, s("Fechamento contas"), s("TfrmJuncaoefechamentocomanda")},
        {v, venda, s("Monitor de preparo"), s("TfrmMonitorpreparo"), {{s("tipo_exibicao"), 1}}},
        {v, venda, s("Monitor de entrega"), s("TfrmMonitorpreparo"), {{s("tipo_exibicao"), 2}}},
        {v, cupons, s("Notas Emitidas"), s("TfrmConsVendaSAT")},
        {v, cupons, s("Cancelar cupom"), s("TfrmReimpressaoCupom"), modo("C")},
        {v, cupons, s("Devolução de venda"), s("TfrmControleDevolucaoConsultaVenda"), {{s("devolucao_na_venda"), false}}},
        {v, cupons, s("Reimprimir cupom"), s("TfrmReimpressaoCupom"), modo("I")},
        {c, prod, s("Produtos"), s("TfrmConsProduto")},
        {c, prod, s("Categorias"), s("TfrmConsCategoria")},
        {c, prod, s("Ingredientes"), s("TfrmConsComposicao")},
        {c, prod, s("Opcionais"), s("TfrmConsOpcionais")},
        {c, prod, s("Mesas"), s("TfrmDetalhemesa")},
        {c, prod, s("NCM"), s("TfrmDetalhencm")},
        {c, prod, s("Unidades"), s("TfrmConsUnidade")},
        {c, pag, s("Formas de pagamentos"), s("TfrmConsFormaPgto")},
        {c, pag, s("Condições de pagamentos"), s("TfrmConsCondicaoPagamento")},
        {c, pag, s("Conta corrente"), s("TfrmConsContaCorrente")},
        {c, pag, s("Contas"), s("TfrmConsConta")},
        {c, geral, s("Clientes"), s("TfrmConsCliente")},
        {c, geral, s("Usuários"), s("TfrmConsUsuarios")},
        {c, geral, s("Fornecedores"), s("TfrmConsFornecedor")},
        {c, geral, s("Bairros"), s("TfrmConsBairro")},
        {c, geral, s("Cidades"), s("TfrmConsCidade")},
        {c, geral, s("Setor de estoque"), s("TfrmConsSetor")},
        {e, aj, s("Estoque atual"), s("TfrmRelatorioEstoque"), rel(0)},
        {e, aj, s("Movimentação Estoque  "), s("TfrmMovimentoEstoque"), {{s("id_item"), 0}, {s("tipo"), s("M")}}},
        {e, aj, s("Estoque Mínimo"), s("TfrmRelatorioEstoque"), rel(6)},
        {e, aj, s("Reajuste Preços"), s("TfrmProdutoReajustePreco")},
        {e, aj, s("NFE de entrada"), s("TfrmControleNotaFiscalEntrada")},
        {e, aj, s("Transferência de estoque"), s("TfrmTransferenciaestoque")},
        {e, aj, s("Ajuste de estoque"), s("TfrmAjusteestoque")},
        {cx, sit, s("Caixa atual"), s("TfrmCaixaStatus")},
        {cx, sit, s("Abertura de caixa"), s("TfrmCaixaAberturaFechamento"), modo("A")},
        {cx, sit, s("Fechamento de caixa"), s("TfrmCaixaAberturaFechamento"), modo("F")},
        {cx, sit, s("Suprimento (Entrada)"), s("TfrmCaixaLancaMovimento"), modo("E")},
        {cx, sit, s("Sangria (Saída)"), s("TfrmCaixaLancaMovimento"), modo("S")},
        {f, s("Contas"), s("Contas a pagar"), s("TfrmControleContasPagar")},
        {f, s("Contas"), s("Contas a receber"), s("TfrmControleContasReceberFiado")},
        {f, s("Relatório"), s("Relatório de contas a pagar"), s("TfrmControleContasPagar")},
        {r, s("Vendas"), s("Produtos cancelados"), s("TfrmRelatorioVendas"), rel(2)},
        {r, s("Vendas"), s("Produtos mais vendidos"), s("TfrmRelatorioVendas"), rel(0)},
        {r, s("Vendas"), s("Cupons fiscais emitidos"), s("TfrmRelatorioVendas"), rel(8)},
        {r, s("Vendas"), s("Resumo financeiro"), s("TfrmRelatorioVendas"), rel(19)},
        {r, s("Vendas"), s("Resumo de vendas"), s("TfrmRelatorioVendas"), rel(1)},
        {r, s("Vendas"), s("Sangria e suprimentos"), s("TfrmRelatorioVendas"), rel(21)},
        {r, s("Financeiro"), s("Comissão dos garçons"), s("TfrmRelatorioVendas"), rel(12), mais},
        {r, s("Financeiro"), s("Comissão dos vendedores"), s("TfrmRelatorioVendas"), rel(13), mais},
        {r, s("Financeiro"), s("Histórico de pedidos"), s("TfrmRelatorioHistoricoVendasCliente"), {}, mais},
        {r, s("Financeiro"), s("Taxas e serviços"), s("TfrmRelatorioVendas"), rel(4), mais},
        {r, s("Financeiro"), s("Curva ABC"), s("TfrmRelatorioABC")},
        {r, s("Financeiro"), s("Curva ABC de pagamentos"), s("TfrmRelatorioABCPagamentos")},
        {r, s("Financeiro"), s("Movimentação de créditos de clientes"), s("TfrmRelatorioMovimentoContaCliente")},
        {r, s("Diversos"), s("Aniversariantes"), s("TfrmRelatorioAniversariantes")},
        {r, s("Cadastros"), s("Listagem Estoque"), s("TfrmRelatorioEstoque"), rel(0)},
        {p, conf, s("Configurações gerais"), s("TfrmConfiguracao"), {{s("empresa"), -1}}},
        {p, conf, s("Promoções de vendas"), s("TfrmConsPromocao")},
        {p, conf, s("Toledo MGV6"), s("ExportaArquivoBalanca"), {{s("fabricante"), s("T")}}, bal},
        {p, conf, s("Filizola Smart"), s("ExportaArquivoBalanca"), {{s("fabricante"), s("F")}}, bal},
        {p, conf, s("Realizar backup"), s("RealizarBackup")},
        {p, conf, s("Envio de documentos fiscais"), s("TfrmEnvioCFe")},
    };
}

// One opening seen by the factories of registraTodas(), kept in the order of the presses.
struct Aberta {
    QString tela;
    ScreenArgs args;
};

// Gives each test a company row, a fresh session record and connection settings on disk, and puts
// the global services, the screen registry and the main connection back afterwards. A test
// normally sets its services, calls inicia() for a window, and then drives the ribbon through
// aciona() or looks widgets up with botao().
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        // Company 1 may be there already from an earlier test, so a conflict is ignored; inicia()
        // then sets the one column the tests vary.
        test::execSql(QStringLiteral("insert into empresas (emp_001, emp_002, emp_003) values (1, 'UM LTDA', 'Um') "
                                     "on conflict do nothing"));
        // The session record is global: without the reset, a cash session or user kind left by one
        // test would change the panels seen by the next.
        RecProj = Projeto{};
        // Copied before a test replaces any service, so that TearDown can restore the whole set at
        // once.
        servicosAntes_ = servicosMenu();
        // The parameters and the server file both take their values from the test database
        // settings, and both are written before a window is created.
        gravarParametrosBanco(test::testDatabaseSettings());
        ArquivoServidor servidor;
        servidor.abrir();
        servidor.setServidor(test::testDatabaseSettings().host);
        servidor.gravar();
    }

    void TearDown() override
    {
        // The registered factories hold a pointer to this fixture, so they have to leave the
        // global registry before the fixture is destroyed.
        for (const QString& nome : registradas_)
            ScreenRegistry::instance().unregister(nome);
        servicosMenu() = servicosAntes_;
        // Points the main connection back at the shared test connection, whatever a window's
        // start-up has made of it, so that later tests find it in place.
        db::setMainConnection(&test::testConnection());
    }

    // Builds a window as start-up does, with a login that succeeds at once for MARIA of company 1.
    // Only chamaLogin is replaced, so services a test has set beforehand stay in force. The checks
    // are EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
    // returns a value.
    std::unique_ptr<TfrmMenu> inicia(bool master, bool admin, int ramo = 0)
    {
        // The line of business is stored before the window exists, since the layout is built from
        // the company row during start-up.
        test::execSql(QStringLiteral("update empresas set ramo_atividade = %1 where emp_001 = 1").arg(ramo));
        // The flags are captured by value because the function stays in the global services after
        // inicia() has returned.
        servicosMenu().chamaLogin = [master, admin](TfrmMenu&) {
            RecProj.iEmp = 1;
            RecProj.sUsuario = QStringLiteral("MARIA");
            RecProj.isUsuarioMaster = master;
            RecProj.isUsuarioAdmin = admin;
            return true;
        };
        auto menu = std::make_unique<TfrmMenu>();
        EXPECT_TRUE(menu->FormCreate());
        EXPECT_TRUE(menu->FormShow());
        return menu;
    }

    // Registers every screen of the table with a factory that records its opening and
    // refuses, as a screen does when its check fails.
    void registraTodas()
    {
        // Added by hand because no row of the table names it: the "Balcão" command reaches it only
        // when the touch setting is on.
        QStringList nomes{QStringLiteral("TfrmVendaBalcaoTouch")};
        for (const Esperado& e : ribbonDoSistema())
            nomes << e.tela;
        for (const QString& nome : nomes) {
            // A screen shared by several rows is noted and registered once per row; the factories
            // for one name do the same thing, so which of them stays makes no difference.
            registradas_ << nome;
            // These two names are registered as actions, which return nothing, whereas a screen's
            // factory has to return a dialog or null.
            if (nome == QLatin1String("ExportaArquivoBalanca") || nome == QLatin1String("RealizarBackup"))
                ScreenRegistry::instance().registerAction(
                    nome, [this, nome](QWidget*, const ScreenArgs& a) { abertas_.append({nome, a}); });
            else
                ScreenRegistry::instance().registerScreen(nome, [this, nome](QWidget*, const ScreenArgs& a) {
                    abertas_.append({nome, a});
                    // With null there is no dialog to run, so pressing a command leaves just the
                    // record in abertas_.
                    return nullptr;
                });
        }
    }

    // Goes through tabs by index, hidden ones included, so commands of a tab the user cannot see
    // are still found. Each tab's page must be a QScrollArea; the content widget inside it is
    // returned, or null when no tab has that caption.
    static QWidget* pagina(TfrmMenu& menu, const QString& aba)
    {
        for (int i = 0; i < menu.dxRibbon1->count(); ++i)
            if (menu.dxRibbon1->tabText(i) == aba)
                return qobject_cast<QScrollArea*>(menu.dxRibbon1->widget(i))->widget();
        return nullptr;
    }

    // The search stays inside one tab's page and returns the first group with that title, or null
    // when the tab or the group is not there.
    static QGroupBox* grupo(TfrmMenu& menu, const QString& aba, const QString& titulo)
    {
        QWidget* p = pagina(menu, aba);
        if (!p)
            return nullptr;
        for (QGroupBox* g : p->findChildren<QGroupBox*>())
            if (g->title() == titulo)
                return g;
        return nullptr;
    }

    // Both captions are simplified before comparing, which turns a line break into a space and
    // drops outer blanks, so "Movimentação Estoque  " in the table matches whatever its spacing on
    // the button. Hidden buttons are found too, which the layout tests rely on.
    static QToolButton* botao(TfrmMenu& menu, const QString& aba, const QString& g, const QString& caption)
    {
        QGroupBox* box = grupo(menu, aba, g);
        if (!box)
            return nullptr;
        // a caption of two words or more stands on two lines
        for (QToolButton* b : box->findChildren<QToolButton*>())
            if (b->text().simplified() == caption.simplified())
                return b;
        return nullptr;
    }

    // Finds the drop-down button by the row's menu caption and then the entry in its menu. Unlike
    // botao(), the entry's text is compared exactly, since it is not broken over lines.
    static QAction* entrada(TfrmMenu& menu, const Esperado& e)
    {
        QToolButton* suspenso = botao(menu, e.aba, e.grupo, e.menu);
        if (!suspenso || !suspenso->menu())
            return nullptr;
        for (QAction* a : suspenso->menu()->actions())
            if (a->text() == e.caption)
                return a;
        return nullptr;
    }

    // Presses the command's button or drop-down entry; false when it is not on the ribbon.
    static bool aciona(TfrmMenu& menu, const Esperado& e)
    {
        // A row with a menu caption is a drop-down entry and is triggered as an action; the others
        // are clicked as buttons. The result tells only that the command was found, not that a
        // screen opened, so callers check the prompts or abertas_ as well.
        if (!e.menu.isEmpty()) {
            QAction* a = entrada(menu, e);
            if (a)
                a->trigger();
            return a;
        }
        QToolButton* b = botao(menu, e.aba, e.grupo, e.caption);
        if (b)
            b->click();
        return b;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope dialogos_;
    ServicosMenu servicosAntes_;
    QStringList registradas_;
    QList<Aberta> abertas_;
};

// Hidden tabs count as well, so the full list is expected even for a user without access to the
// reports. Two captions begin with 7, and their order is part of the check.
TEST_F(MainWindow, TabsInOrder)
{
    auto menu = inicia(false, false);
    QStringList abas;
    for (int i = 0; i < menu->dxRibbon1->count(); ++i)
        abas << menu->dxRibbon1->tabText(i);
    EXPECT_EQ(abas, (QStringList{s("1 - Vendas"), s("2 - Cadastros"), s("3 - Estoque"), s("4 - Caixa Atual"),
                                 s("5 - Financeiro"), s("6 - Relatórios"), s("7 - Gráficos"), s("7 - Parâmetros")}));
    EXPECT_EQ(menu->dxRibbon1->tabText(menu->dxRibbon1->currentIndex()), s("1 - Vendas"));
    EXPECT_EQ(menu->windowTitle(), s("ERP - Quorvix"));
}

// All four combinations of the two flags are run, each with its own window, because visibility is
// settled during start-up.
TEST_F(MainWindow, ReportsTabAndProductPanelOnlyForSupportUserOrAdministrator)
{
    struct Caso {
        bool master;
        bool admin;
        bool vê;
    };
    for (const Caso& caso : {Caso{false, false, false}, Caso{true, false, true}, Caso{false, true, true},
                             Caso{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "master " << caso.master << " admin " << caso.admin);
        auto menu = inicia(caso.master, caso.admin);
        for (int i = 0; i < menu->dxRibbon1->count(); ++i) {
            const QString aba = menu->dxRibbon1->tabText(i);
            // The reports tab follows the user kind, the charts tab is hidden for everyone, and
            // any other tab is shown. For master false and admin false, "6 - Relatórios" is
            // expected hidden and "1 - Vendas" visible.
            const bool esperado = aba == s("6 - Relatórios") ? caso.vê : aba != s("7 - Gráficos");
            EXPECT_EQ(menu->dxRibbon1->isTabVisible(i), esperado) << aba.toStdString();
        }
        // isHidden() tells whether the panel itself was hidden, while isVisible() would also
        // depend on the window being on screen.
        EXPECT_EQ(!menu->Panel1->isHidden(), caso.vê);
        if (caso.vê) {
            // No products yet (or no product table yet): the counts are zero.
            EXPECT_EQ(menu->lblQtdeProdutoEstoque->text(), s("0"));
            EXPECT_EQ(menu->lblQtdeProdutoAtivo->text(), s("Produtos ativos: 0"));
            EXPECT_EQ(menu->lblQtdeProdutoInativo->text(), s("Produtos inativos: 0"));
        }
    }
}

// Line of business 0 shows all the listed commands; 1 hides those marked soRestaurante and leaves
// the rest.
TEST_F(MainWindow, RestaurantCommandsByLineOfBusiness)
{
    struct Comando {
        const char* grupo;
        const char* caption;
        bool soRestaurante;
    };
    const Comando comandos[] = {{"Venda", "Mesas", true},   {"Venda", "Comanda", true},
                                {"Venda", "Balcão", true},  {"Venda", "Touch", true},
                                {"Produtos / Complementos", "Mesas", true}, {"Venda", "NFe", false},
                                {"Venda", "PDV", false},    {"Venda", "Delivery", false}};
    for (int ramo : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "ramo_atividade " << ramo);
        auto menu = inicia(false, false, ramo);
        for (const Comando& c : comandos) {
            const QString aba = QString::fromUtf8(c.grupo) == s("Venda") ? s("1 - Vendas") : s("2 - Cadastros");
            QToolButton* b = botao(*menu, aba, s(c.grupo), s(c.caption));
            ASSERT_TRUE(b) << c.caption;
            // For ramo 1, "Mesas" gives false || false, so it must be hidden, while "NFe" gives
            // false || true and must stay. For ramo 0 the first term is already true.
            EXPECT_EQ(!b->isHidden(), ramo == 0 || !c.soRestaurante) << c.grupo << " / " << c.caption;
        }
    }
}

TEST_F(MainWindow, EveryRibbonCommandOpensItsScreenOrSaysItIsNotAvailable)
{
    auto menu = inicia(true, false);
    const QList<Esperado> esperados = ribbonDoSistema();

    // Nothing registered yet: each command says so, naming itself.
    for (const Esperado& e : esperados) {
        SCOPED_TRACE((e.aba + QStringLiteral(" / ") + e.grupo + QStringLiteral(" / ") + e.caption).toStdString());
        // Emptied before each press, so that the count of one below belongs to this command alone.
        prompt_->clear();
        ASSERT_TRUE(aciona(*menu, e)) << "not on the ribbon";
        ASSERT_EQ(prompt_->calls().size(), 1);
        // The message carries the trimmed caption: the trailing blanks of "Movimentação Estoque  "
        // must not appear inside the quotation marks.
        EXPECT_EQ(prompt_->calls().front().text,
                  s("A tela \"") + e.caption.trimmed() + s("\" ainda não está disponível nesta versão do sistema."));
        EXPECT_EQ(prompt_->calls().front().title, s("Atenção"));
    }

    // Every screen registered: each command opens its own with its arguments.
    registraTodas();
    prompt_->clear();
    for (const Esperado& e : esperados) {
        SCOPED_TRACE((e.aba + QStringLiteral(" / ") + e.grupo + QStringLiteral(" / ") + e.caption).toStdString());
        // Cleared per command, so a press that opened two screens, or none, stops the test at the
        // command that did it.
        abertas_.clear();
        ASSERT_TRUE(aciona(*menu, e));
        ASSERT_EQ(abertas_.size(), 1);
        EXPECT_EQ(abertas_.front().tela, e.tela);
        EXPECT_EQ(abertas_.front().args, e.args);
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());

    // Nothing else stands on the ribbon but these and "Sair do sistema".
    int comandos = 0;
    // A drop-down button counts as its entries and not as itself: "Mais relatórios" adds four, a
    // plain button one. The extra one in the comparison is "Sair do sistema", which opens no
    // screen and has no row in the table.
    for (QGroupBox* g : menu->dxRibbon1->findChildren<QGroupBox*>())
        for (QToolButton* b : g->findChildren<QToolButton*>())
            comandos += b->menu() ? int(b->menu()->actions().size()) : 1;
    EXPECT_EQ(comandos, esperados.size() + 1);
}

// On a 1024x768 terminal every row of the ribbon shows whole: no tab needs its sideways
// scroll, no caption (nor a group's title) is cut, and every command is still on a button or
// a drop-down entry of its own tab.
TEST_F(MainWindow, EveryRibbonRowFitsTheSmallScreenWithWholeCaptions)
{
    // Both flags are set so that the reports tab is visible; the loop below skips hidden tabs and
    // would otherwise never measure it.
    auto menu = inicia(true, true);
    // A maximised or full-screen state would override the size, so it is cleared before resizing.
    menu->setWindowState(Qt::WindowNoState);
    menu->resize(1024, 768);
    menu->show();
    EXPECT_LE(menu->dxRibbon1->tabBar()->sizeHint().width(), menu->dxRibbon1->width()) << "the tab captions";
    for (int i = 0; i < menu->dxRibbon1->count(); ++i) {
        if (!menu->dxRibbon1->isTabVisible(i))
            continue;
        const QString aba = menu->dxRibbon1->tabText(i);
        SCOPED_TRACE(aba.toStdString());
        // The page has to be current and the pending events handled before measuring, or the
        // widgets could still have the sizes they had before layout.
        menu->dxRibbon1->setCurrentIndex(i);
        QCoreApplication::processEvents();
        auto* rolagem = qobject_cast<QScrollArea*>(menu->dxRibbon1->widget(i));
        ASSERT_TRUE(rolagem);
        EXPECT_LE(rolagem->widget()->minimumSizeHint().width(), rolagem->viewport()->width());
        EXPECT_EQ(rolagem->horizontalScrollBar()->maximum(), 0) << "the row scrolls sideways";
        for (QGroupBox* g : rolagem->widget()->findChildren<QGroupBox*>()) {
            // The title is measured in bold, wider than the group's own font, so a title that fits
            // here also fits when drawn bold.
            QFont negrito = g->font();
            negrito.setBold(true);
            EXPECT_LE(QFontMetrics(negrito).horizontalAdvance(g->title()), g->width()) << g->title().toStdString();
            for (QToolButton* b : g->findChildren<QToolButton*>()) {
                // The button must hold its longest line, not the whole caption in a row, because
                // the text may be split over two lines.
                int largura = 0;
                for (const QString& linha : b->text().split(QLatin1Char('\n')))
                    largura = std::max(largura, b->fontMetrics().horizontalAdvance(linha));
                EXPECT_LE(largura, b->width()) << b->text().toStdString();
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
                EXPECT_LE(b->sizeHint().height(), b->height()) << b->text().toStdString();
            }
        }
        EXPECT_EQ(test::ConfereJanela(*rolagem->widget()), QStringList{});
    }
    // Starts from the program's own command list instead of the table above, and looks each
    // command up by object name, as a button or as a drop-down action, within the tab the list
    // assigns to it.
    for (const RibbonCommand& c : ribbonCommands()) {
        QWidget* p = pagina(*menu, c.tab);
        ASSERT_TRUE(p) << c.tab.toStdString();
        const bool temBotao = p->findChild<QToolButton*>(c.name) || p->findChild<QAction*>(c.name);
        EXPECT_TRUE(temBotao) << c.name.toStdString();
    }
}

// The setting is changed while the window is already open, so the second press proves that it is
// read at each press and not once at start-up.
TEST_F(MainWindow, CounterSaleFollowsTheTouchSetting)
{
    auto menu = inicia(false, false);
    registraTodas();
    // The screen name stays empty because aciona() uses only the tab, group, caption and menu to
    // find the button.
    const Esperado balcao{s("1 - Vendas"), s("Venda"), s("Balcão"), {}};

    aciona(*menu, balcao);
    GravaBooelanConfig(QStringLiteral("CKBALCAOMODOTOUCH"), true, settings::caminhoConfiguracaoTerminal());
    aciona(*menu, balcao);

    ASSERT_EQ(abertas_.size(), 2);
    EXPECT_EQ(abertas_[0].tela, s("TfrmVendaBalcao"));
    EXPECT_EQ(abertas_[1].tela, s("TfrmVendaBalcaoTouch"));
}

TEST_F(MainWindow, SettingsFormRefreshesTheCompanyRowAndTheLayout)
{
    auto menu = inicia(false, true, 0);
    // This test registers its own factory instead of calling registraTodas(), since it needs a
    // real dialog to run; the name is noted so that TearDown removes it.
    registradas_ << s("TfrmConfiguracao");
    ScreenRegistry::instance().registerScreen(s("TfrmConfiguracao"), [](QWidget* dono, const ScreenArgs&) {
        auto* d = new QDialog(dono);
        d->setObjectName(QStringLiteral("frmConfiguracao"));
        return d;
    });
    // Changes the company row while the dialog is open and then accepts it, as saving the settings
    // would; the window started with line of business 0, so a stale row is told apart from a
    // refreshed one.
    dialogos_.answer([](QDialog&) {
        test::execSql(QStringLiteral("update empresas set ramo_atividade = 1 where emp_001 = 1"));
        return int(QDialog::Accepted);
    });

    aciona(*menu, {s("7 - Parâmetros"), s("CONFIGURAÇÕES"), s("Configurações gerais"), {}});

    EXPECT_EQ(dialogos_.opened(), QStringList{QStringLiteral("frmConfiguracao")});
    EXPECT_EQ(menu->qrEmpresa.fieldByName(QStringLiteral("ramo_atividade")).asInteger(), 1);
    // "Mesas" was shown under line of business 0, so finding it hidden proves that the layout was
    // applied again after the row was re-read.
    EXPECT_TRUE(botao(*menu, s("1 - Vendas"), s("Venda"), s("Mesas"))->isHidden());
}

// The same panel leads to different screens: with no session a click opens the cash opening in
// mode A, with a session it opens the cash status.
TEST_F(MainWindow, CashPanelShowsTheSessionAndOpensTheCashScreens)
{
    auto menu = inicia(false, false);
    registraTodas();
    EXPECT_EQ(menu->tpCaixaStatus->text(), s("CAIXA FECHADO"));
    EXPECT_EQ(menu->tpCaixaStatus->color(), QColor(255, 70, 80));
    menu->tpCaixaStatus->click();

    RecProj.iIDCaixa = 12;  // a session opened elsewhere: seen at the next refresh
    EXPECT_EQ(menu->tpCaixaStatus->text(), s("CAIXA FECHADO"));
    // Calls the timer's handler directly, which spares the test the 30-second interval.
    menu->tmStatusTimer();
    EXPECT_EQ(menu->tpCaixaStatus->text(), s("CAIXA ABERTO"));
    EXPECT_EQ(menu->tpCaixaStatus->color(), QColor(114, 189, 32));
    menu->tpCaixaStatus->click();

    ASSERT_EQ(abertas_.size(), 2);
    EXPECT_EQ(abertas_[0].tela, s("TfrmCaixaAberturaFechamento"));
    EXPECT_EQ(abertas_[0].args, modo("A"));
    EXPECT_EQ(abertas_[1].tela, s("TfrmCaixaStatus"));
}

TEST_F(MainWindow, StartUpRunsTheServicesAndStartsTheTimers)
{
    QStringList chamados;
    // Set before inicia(), because start-up itself calls these two; the later comparison also
    // fixes their order, the backup before the cash session.
    servicosMenu().backupAutomatico = [&](TfrmMenu&) { chamados << s("backup"); };
    servicosMenu().carregaCaixaUsuario = [&](TfrmMenu&) {
        chamados << s("caixa");
        RecProj.iIDCaixa = 5;
    };
    // Declared before the window, as chamados is, so the window and its timers are destroyed first
    // and cannot call a service whose captured variables are gone.
    int fila = 0;
    servicosMenu().filaImpressao = [&](TfrmMenu&) { ++fila; };
    // The footer takes its version from the application object, so it is set before the window is
    // built and emptied at the end, as it is global to the test process.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1"));

    auto menu = inicia(false, false);

    EXPECT_EQ(chamados, (QStringList{s("backup"), s("caixa")}));
    EXPECT_EQ(menu->tpCaixaStatus->text(), s("CAIXA ABERTO")) << "the panel shows the session just loaded";
    EXPECT_EQ(menu->tmStatus->interval(), 30000);
    EXPECT_TRUE(menu->tmStatus->isActive());
    EXPECT_EQ(menu->TmImpMobile->interval(), 15000);
    EXPECT_TRUE(menu->TmImpMobile->isActive());
    menu->TmImpMobileTimer();
    EXPECT_EQ(fila, 1);
    EXPECT_EQ(menu->lbVersao->text(), s("Versão 2.5.1"));
    EXPECT_EQ(menu->lblUsuario->text(), s("Usuário: MARIA"));
    EXPECT_EQ(RecProj.sEmpFantasia, s("Um"));
    QCoreApplication::setApplicationVersion({});
}

TEST_F(MainWindow, ExitClosesTheWindow)
{
    auto menu = inicia(false, false);
    // The window must be on screen first; otherwise isVisible() would be false at the end even if
    // the button did nothing.
    menu->show();
    QToolButton* sair = botao(*menu, s("7 - Parâmetros"), s("CONFIGURAÇÕES"), s("Sair do sistema"));
    ASSERT_TRUE(sair);
    sair->click();
    EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace qvx
