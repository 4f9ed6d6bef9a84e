// The restaurant's touch screens and its production monitor on a 1024x768 terminal, shown
// offscreen with their controls' geometry read back: the insertion screen's pads and its
// entry grid, the touch ordering's item grid, map menu and keypad, the monitor's cards and
// empty text, the delivery order, and the main window that ends the program when it closes.
// With QVX_CAPTURA_TELAS set to a folder, the screens are saved there as PNG pictures (the
// README shows the ones in docs/).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "acceptance/conferencia_tela.h"
#include "restaurant/cozinha/frm_monitor_preparo.h"
#include "restaurant/entrega/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "restaurant/mesas/frm_controle_mesa.h"
#include "restaurant/servicos.h"
#include "restaurant/telas_restaurante.h"
#include "restaurant/toque/frm_venda_balcao_touch.h"
#include "restaurant/toque/frm_venda_touch.h"
#include "restaurant/toque/frm_venda_touch_insercao.h"
#include "restaurante_fixture.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/widgets/kit_touch.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;

// The window at a terminal's size, as a window manager without maximising shows it.
void mostra(QWidget& tela, int largura = 1024, int altura = 768)
{
    tela.setWindowState(Qt::WindowNoState);
    tela.resize(largura, altura);
    tela.show();
    QApplication::processEvents();
}

QRect naJanela(const QWidget& w) { return QRect(w.mapTo(w.window(), QPoint(0, 0)), w.size()); }

// Qt's warnings while a test looks (a layout refused, a widget without parent).
QStringList* avisosQt = nullptr;
void guardaAvisoQt(QtMsgType, const QMessageLogContext&, const QString& texto)
{
    if (avisosQt)
        *avisosQt << texto;
}

void capturaTela(QWidget& tela, const char* arquivo)
{
    const QString pasta = qEnvironmentVariable("QVX_CAPTURA_TELAS");
    if (!pasta.isEmpty()) {
        EXPECT_TRUE(tela.grab().save(QDir(pasta).filePath(QString::fromLatin1(arquivo))));
    }
}

class TelasToque1024 : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        RecProj.iIDCaixa = 1;
        RecProj.iUsuario = 7;
        // Six products in PIZZAS; six add-ons on the first of them (BORDA RECHEADA, by name).
        execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "update materiais set uni_001 = 1 where emp_001 = 1;"
            "update materiais set mat_003 = 'REFRIGERANTE COLA 2L' where mat_001 = 4;"
            "insert into opcional (id_opcional, descricao, valor, id_empresa, id_situacao) values "
            "  (6, 'MILHO', 1.50, 1, 4), (7, 'AZEITONA', 1.00, 1, 4), (8, 'PALMITO', 4.00, 1, 4);"
            "insert into opicional_produto (cod, produto, opcional, empresa) values (1, 7, 1, 1), (2, 7, 2, 1), "
            "  (3, 7, 3, 1), (4, 7, 6, 1), (5, 7, 7, 1), (6, 7, 8, 1);"
            "update usuarios set b_acesso_venda_touch = true, b_acesso_venda_mesa = true, "
            "  b_acesso_venda_comanda = true where usu_001 = 7;"));
        venda(10, QStringLiteral("M"));
    }

    static void item(int venda, int ite, int mat, double qtd, double preco)
    {
        test::testConnection().exec(
            QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                           "  ite_013, sit_001, numero_pedido) values (1, :venda, :ite, :mat, :qtd::numeric, :preco::numeric, "
                           "  :qtd::numeric * :preco::numeric, 2, 4, 1)"),
            {{QStringLiteral("venda"), venda}, {QStringLiteral("ite"), ite}, {QStringLiteral("mat"), mat},
             {QStringLiteral("qtd"), qtd}, {QStringLiteral("preco"), preco}});
    }

    // Every pad of the grid lies whole inside its visible area and inside the window, and a
    // click on it reaches it.
    static void padsInteirosEClicaveis(QWidget& tela, const char* nome, int quantos)
    {
        auto* grade = tela.findChild<GradePadsTouch*>(QString::fromLatin1(nome));
        ASSERT_NE(grade, nullptr) << nome;
        ASSERT_EQ(grade->pads().size(), quantos) << nome;
        const QRect janela(QPoint(0, 0), tela.size());
        for (int i = 0; i < quantos; ++i) {
            QPushButton* b = grade->botao(i);
            ASSERT_NE(b, nullptr);
            const QWidget* vista = b->parentWidget()->parentWidget();  // the scroll area's viewport
            const QRect naVista(b->mapTo(vista, QPoint(0, 0)), b->size());
            EXPECT_GE(naVista.left(), 0) << nome << " " << i;
            EXPECT_LE(naVista.right(), vista->width() - 1) << nome << " " << i;
            EXPECT_TRUE(janela.contains(naJanela(*b))) << nome << " " << i;
        }
        // and its name whole on it, the current pad's bold one too
        const auto nomesInteiros = [&] {
            for (int i = 0; i < quantos; ++i) {
                QPushButton* b = grade->botao(i);
                for (const QString& linha : b->text().split(QLatin1Char('\n')))
                    EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(linha), b->width() - 6)
                        << nome << " " << linha.toStdString();
                EXPECT_EQ(b->text().simplified(), grade->pads()[i].texto.simplified()) << nome << " " << i;
            }
        };
        nomesInteiros();
        for (int i = quantos - 1; i >= 0; --i) {
            QPushButton* b = grade->botao(i);
            const bool destaque = grade->pads()[i].destaque;
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            // a product pad becomes the current one, an add-on pad toggles its frame
            EXPECT_TRUE(grade->atual() == i || grade->pads()[i].destaque != destaque) << nome << " " << i;
        }
        nomesInteiros();
    }
};

TEST_F(TelasToque1024, InsertionScreenShowsEveryPadWholeAndTheRemoveButtonInside)
{
    for (const int largura : {1024, 1366}) {
        std::unique_ptr<TfrmVendaTouchInsercao> tela(TfrmVendaTouchInsercao::Create(nullptr, 10, 7));
        ASSERT_TRUE(tela);
        mostra(*tela, largura);
        EXPECT_LE(tela->minimumSizeHint().width(), largura);
        EXPECT_EQ(tela->width(), largura);
        ASSERT_EQ(tela->categorias().first().descricao, QStringLiteral("PIZZAS"));
        tela->TocaCategoria(0);
        QApplication::processEvents();
        auto* produtos = tela->findChild<GradePadsTouch*>(QStringLiteral("grProdutos"));
        EXPECT_EQ(produtos->colunas(), largura > 1030 ? 3 : 2);
        for (int tamanhos = 0; tamanhos < 2; ++tamanhos)  // PORTUGUESA and FRANGO ask their size
            modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
        padsInteirosEClicaveis(*tela, "grProdutos", 6);
        tela->TocaProduto(0);  // BORDA RECHEADA and its six add-ons
        QApplication::processEvents();
        // each with its price in Brazilian figures
        EXPECT_EQ(tela->findChild<GradePadsTouch*>(QStringLiteral("grOpcionais"))->pads().value(1).texto,
                  QStringLiteral("BACON (3,00)"));
        padsInteirosEClicaveis(*tela, "grOpcionais", 6);
        tela->edObservacao->setPlainText(QStringLiteral("sem cebola"));
        tela->AdicionarProduto();
        QApplication::processEvents();
        auto* remover = tela->findChild<QPushButton*>(QStringLiteral("btRemover_1"));
        ASSERT_NE(remover, nullptr) << largura;
        EXPECT_TRUE(remover->isVisible());
        EXPECT_TRUE(QRect(QPoint(0, 0), tela->size()).contains(naJanela(*remover))) << largura;
        auto* entradas = tela->findChild<QTreeWidget*>(QStringLiteral("grEntradas"));
        int colunas = 0;
        for (int c = 0; c < entradas->columnCount(); ++c)
            colunas += entradas->columnWidth(c);
        EXPECT_LE(colunas, entradas->viewport()->width()) << largura;  // surcharge, total and "X" in sight
        // the observation's and the add-ons' lines under the entry span the grid
        const QTreeWidgetItem* entrada = entradas->topLevelItem(0);
        ASSERT_EQ(entrada->childCount(), 7);
        EXPECT_EQ(entrada->child(0)->text(0), QStringLiteral("Observações: SEM CEBOLA"));
        EXPECT_TRUE(entrada->child(1)->text(0).startsWith(QStringLiteral("Opcional: ")));
        for (int i = 0; i < entrada->childCount(); ++i)
            EXPECT_TRUE(entrada->child(i)->isFirstColumnSpanned()) << i;
        if (largura == 1024)
            capturaTela(*tela, "insercao_touch_1024.png");
    }
}

// The product's name whole in its column, every column in sight, the grid inside the window.
void nomeInteiro(QWidget& tela, QTableView& grade, int coluna)
{
    const QString nome = grade.model()->index(0, coluna).data().toString();
    ASSERT_EQ(nome, QStringLiteral("REFRIGERANTE COLA 2L"));
    EXPECT_GE(grade.columnWidth(coluna), grade.fontMetrics().horizontalAdvance(nome) + 6) << tela.objectName().toStdString();
    int colunas = 0;
    for (int c = 0; c < grade.model()->columnCount(); ++c)
        if (!grade.isColumnHidden(c))
            colunas += grade.columnWidth(c);
    EXPECT_LE(colunas, grade.viewport()->width()) << tela.objectName().toStdString();
    EXPECT_TRUE(QRect(QPoint(0, 0), tela.size()).contains(naJanela(grade))) << tela.objectName().toStdString();
    EXPECT_EQ(tela.width(), 1024) << tela.objectName().toStdString();
}

TEST_F(TelasToque1024, TouchGridsShowATwentyCharacterNameWhole)
{
    // the touch ordering, table 5
    item(10, 1, 4, 12, 123.45);  // "REFRIGERANTE COLA 2L", 20 characters
    execSql(QStringLiteral("select fn_calcula_total_venda(10, 1)"));
    std::unique_ptr<TfrmVendaTouch> tela(TfrmVendaTouch::Create(nullptr));
    ASSERT_TRUE(tela);
    mostra(*tela);
    EXPECT_LE(tela->minimumSizeHint().width(), 1024);
    tela->edNumero->setText(QStringLiteral("5"));
    tela->OK();
    QApplication::processEvents();
    auto* grade = tela->findChild<QTableWidget*>(QStringLiteral("grItens"));
    ASSERT_EQ(grade->rowCount(), 1);
    nomeInteiro(*tela, *grade, 0);
    capturaTela(*tela, "venda_touch_1024.png");

    // the touch counter sale, beside its category and product pads
    execSql(QStringLiteral("update usuarios set b_acesso_venda_balcao = true where usu_001 = 7"));
    configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
    std::unique_ptr<TfrmVendaBalcaoTouch> balcao(TfrmVendaBalcaoTouch::Create(nullptr));
    ASSERT_TRUE(balcao);
    mostra(*balcao);
    EXPECT_LE(balcao->minimumSizeHint().width(), 1024);
    const QList<CategoriaTouch> categorias = balcao->categorias();
    for (int i = 0; i < categorias.size(); ++i)
        if (categorias[i].descricao == QLatin1String("ESFIHAS"))
            balcao->TocaCategoria(i);
    int refrigerante = -1;
    for (int i = 0; i < balcao->produtos().size(); ++i)
        if (balcao->produtos()[i].descricao == QLatin1String("REFRIGERANTE COLA 2L"))
            refrigerante = i;
    ASSERT_GE(refrigerante, 0);
    balcao->TocaProduto(refrigerante);
    balcao->GravarProduto();
    QApplication::processEvents();
    ASSERT_EQ(balcao->grItens->model()->rowCount(), 1);
    nomeInteiro(*balcao, *balcao->grItens, 1);
}

// What of the touch counter sale's pads a cashier misses: the chosen category's products not
// all on pads, or the pad area narrower than four product columns.
QStringList padsDoBalcao(TfrmVendaBalcaoTouch& balcao, int categoria)
{
    QStringList falhas;
    auto* categorias = balcao.findChild<GradePadsTouch*>(QStringLiteral("grCategorias"));
    auto* produtos = balcao.findChild<GradePadsTouch*>(QStringLiteral("grProdutos"));
    if (categorias->atual() != categoria)
        falhas << QStringLiteral("categoria %1 escolhida, %2 marcada").arg(categoria).arg(categorias->atual());
    const QList<ProdutoTouch> daCategoria =
        ProdutosDaCategoriaTouch(balcao.categorias().value(categoria).id_categoria);
    QStringList esperados, mostrados;
    for (const ProdutoTouch& p : daCategoria)
        esperados << p.descricao;
    for (const PadTouch& p : produtos->pads())
        mostrados << p.texto;
    if (mostrados != esperados)
        falhas << QStringLiteral("pads \"%1\" em vez de \"%2\"").arg(mostrados.join(QLatin1Char('|')),
                                                                       esperados.join(QLatin1Char('|')));
    if (produtos->width() < produtos->larguraParaColunas(4))
        falhas << QStringLiteral("área dos pads com %1 px").arg(produtos->width());
    return falhas;
}

// The window on the terminal's whole screen, its frame included, as the every-screen check reads it.
void mostraNaTela(QWidget& tela)
{
    mostra(tela);
    tela.resize(QSize(1024, 768) - (tela.frameGeometry().size() - tela.geometry().size()));
    QApplication::processEvents();
}

TEST_F(TelasToque1024, ScreensWithDataPassTheEveryScreenCheck)
{
    // the touch counter sale after two items: the first category's pads from the opening on,
    // every pad whole and the pad area as wide after the items as before them
    execSql(QStringLiteral("update usuarios set b_acesso_venda_balcao = true where usu_001 = 7"));
    configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
    std::unique_ptr<TfrmVendaBalcaoTouch> balcao(TfrmVendaBalcaoTouch::Create(nullptr));
    ASSERT_TRUE(balcao);
    mostraNaTela(*balcao);
    ASSERT_EQ(balcao->categorias().value(0).descricao, QStringLiteral("PIZZAS"));
    EXPECT_EQ(padsDoBalcao(*balcao, 0), QStringList());
    auto* produtos = balcao->findChild<GradePadsTouch*>(QStringLiteral("grProdutos"));
    const int largura = produtos->width();
    for (const char* nome : {"CALABRESA", "QUATRO QUEIJOS"}) {
        int pad = -1;
        for (int i = 0; i < produtos->pads().size(); ++i)
            if (produtos->pads()[i].texto == QLatin1String(nome))
                pad = i;
        ASSERT_GE(pad, 0) << nome;
        produtos->toca(pad);
        balcao->GravarProduto();
        QApplication::processEvents();
        EXPECT_EQ(padsDoBalcao(*balcao, 0), QStringList()) << nome;
    }
    ASSERT_EQ(balcao->grItens->model()->rowCount(), 2);
    EXPECT_EQ(produtos->width(), largura);
    EXPECT_EQ(test::ConfereJanela(*balcao), QStringList());
    capturaTela(*balcao, "balcao_touch_1024.png");
    // deliberately broken: the pads gone after a recording, the area squeezed
    produtos->setPads({});
    EXPECT_EQ(padsDoBalcao(*balcao, 0).size(), 1);
    produtos->setFixedWidth(largura - 120);
    QApplication::processEvents();
    EXPECT_EQ(padsDoBalcao(*balcao, 0).size(), 2);

    // the insertion screen with a batch of two pizzas: their names readable in the list
    std::unique_ptr<TfrmVendaTouchInsercao> insercao(TfrmVendaTouchInsercao::Create(nullptr, 10, 7));
    ASSERT_TRUE(insercao);
    mostraNaTela(*insercao);
    execSql(QStringLiteral("update materiais set mat_003 = 'PIZZA DE CALABRESA GRANDE' where mat_001 = 1"));
    insercao->TocaCategoria(0);
    QApplication::processEvents();
    auto* padsInsercao = insercao->findChild<GradePadsTouch*>(QStringLiteral("grProdutos"));
    for (const char* nome : {"PIZZA DE CALABRESA GRANDE", "MUSSARELA"})
        for (int i = 0; i < padsInsercao->pads().size(); ++i)
            if (padsInsercao->pads()[i].texto == QLatin1String(nome)) {
                insercao->TocaProduto(i);
                insercao->AdicionarProduto();
            }
    QApplication::processEvents();
    ASSERT_EQ(insercao->findChild<QTreeWidget*>(QStringLiteral("grEntradas"))->topLevelItemCount(), 2);
    EXPECT_EQ(test::ConfereJanela(*insercao), QStringList());
    capturaTela(*insercao, "insercao_touch_lote_1024.png");

    // the table screen with items of a long name and the waiter's long name beside them
    execSql(QStringLiteral("update usuarios set b_funcao_garcom = true, sit_001 = 4, usu_002 = 'GARÇOM DEMONSTRAÇÃO' "
                           "  where usu_001 = 8"));
    item(10, 1, 4, 2, 12.5);
    item(10, 2, 1, 1, 30);
    execSql(QStringLiteral("update vendaitem set gar_001 = 8; select fn_calcula_total_venda(10, 1)"));
    std::unique_ptr<TfrmControleMesa> mesa(TfrmControleMesa::Create(nullptr, QStringLiteral("M")));
    ASSERT_TRUE(mesa);
    mostraNaTela(*mesa);
    ASSERT_EQ(mesa->vendaSelecionada(), 10);
    ASSERT_EQ(mesa->grItens()->model()->rowCount(), 2);
    EXPECT_EQ(test::ConfereJanela(*mesa), QStringList());
    capturaTela(*mesa, "controle_mesa_1024.png");
}

TEST_F(TelasToque1024, KeypadDelDeletesOnlyWhileTheNumberHasTheFocus)
{
    std::unique_ptr<TfrmVendaTouch> tela(TfrmVendaTouch::Create(nullptr));
    ASSERT_TRUE(tela);
    mostra(*tela);
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    struct Caso {
        bool foco;
        const char* tecla;
        const char* antes;
        const char* depois;
    };
    const Caso casos[] = {
        {false, "Del", "12", "12"},  // only the focus comes back
        {true, "Del", "12", "1"},
        {false, "3", "12", "123"},   // a digit goes after the number
        {true, "Del", "", ""},
    };
    for (const Caso& c : casos) {
        tela->edNumero->setText(QString::fromLatin1(c.antes));
        if (c.foco) {
            tela->edNumero->setFocus();
            tela->edNumero->end(false);
        } else {
            tela->findChild<QPushButton*>(QStringLiteral("btOK"))->setFocusPolicy(Qt::StrongFocus);
            tela->findChild<QPushButton*>(QStringLiteral("btOK"))->setFocus();
        }
        ASSERT_EQ(tela->edNumero->hasFocus(), c.foco) << c.tecla << " " << c.antes;
        tela->Tecla(QString::fromLatin1(c.tecla));
        EXPECT_EQ(tela->edNumero->text(), QString::fromLatin1(c.depois)) << c.tecla << " " << c.antes;
        EXPECT_TRUE(tela->edNumero->hasFocus()) << c.tecla << " " << c.antes;
    }
}

TEST_F(TelasToque1024, MapMenuOpensOverAPadAndItsTitleRenamesTheTable)
{
    restaurante::registrarTelas(ScreenRegistry::instance());
    std::unique_ptr<TfrmVendaTouch> tela(TfrmVendaTouch::Create(nullptr));
    ASSERT_TRUE(tela);
    mostra(*tela);
    auto* mapa = tela->findChild<GradePadsTouch*>(QStringLiteral("grMapa"));
    ASSERT_EQ(mapa->pads().size(), 1);  // table 5, occupied by sale 10
    // A right click over the pad asks for the menu; the pad becomes the current one.
    int pedido = -1;
    QObject::connect(mapa, &GradePadsTouch::menuPedido, tela.get(), [&](int i, const QPoint&) { pedido = i; });
    QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(5, 5), mapa->botao(0)->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(mapa->botao(0), &clique);
    EXPECT_EQ(pedido, 0);
    // And a long press does too, its release no touch of the pad.
    pedido = -1;
    QTest::mousePress(mapa->botao(0), Qt::LeftButton);
    QTest::qWait(GradePadsTouch::kToqueLongoMs + 300);
    QTest::mouseRelease(mapa->botao(0), Qt::LeftButton);
    EXPECT_EQ(pedido, 0);
    EXPECT_TRUE(prompt_->texts().isEmpty());  // no row call asked anything

    QMenu* menu = tela->MenuPad(0);
    ASSERT_NE(menu, nullptr);
    QStringList textos;
    for (QAction* a : menu->actions())
        textos << a->text().remove(QLatin1Char('&'));
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Transferir mesa [F8]"), QStringLiteral("Pagamento parcial [F10]"),
                                   QStringLiteral("Alterar nome da mesa"), QStringLiteral("Liberar mesa")}));
    modal_.answerAs<TfrmControleMesaRenomear>([](TfrmControleMesaRenomear& renomear) {
        renomear.edTitulo->setText(QStringLiteral("ANIVERSÁRIO"));
        renomear.Salvar();
    });
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Alterar nome da mesa"))
            a->trigger();
    EXPECT_EQ(test::texto(QStringLiteral("select ven_027 from venda where ven_001 = 10")), QStringLiteral("ANIVERSÁRIO"));
    ASSERT_EQ(mapa->pads().size(), 1);
    EXPECT_TRUE(mapa->pads()[0].texto.startsWith(QStringLiteral("5 ANIVERSÁRIO")));
    EXPECT_EQ(mapa->pads()[0].pontos, 9);  // a titled table's label in the smaller type
    EXPECT_FALSE(mapa->pads()[0].desenho.isNull());
}

TEST_F(TelasToque1024, MonitorShowsItsCardsAndItsEmptyTextInsideItself)
{
    item(10, 1, 1, 1, 30);
    execSql(QStringLiteral("update vendaitem set b_producao = true, b_entregue = false"));
    QStringList avisos;
    avisosQt = &avisos;
    const QtMessageHandler anterior = qInstallMessageHandler(guardaAvisoQt);
    TfrmMonitorpreparo monitor(nullptr, 1);
    mostra(monitor);
    qInstallMessageHandler(anterior);
    avisosQt = nullptr;
    for (const QString& aviso : avisos)
        EXPECT_FALSE(aviso.contains(QLatin1String("QLayout"))) << aviso.toStdString();
    const QRect janela(QPoint(0, 0), monitor.size());
    auto* cartoes = monitor.findChild<QListView*>(QStringLiteral("gdCartoes"));
    ASSERT_NE(cartoes, nullptr);
    EXPECT_EQ(cartoes->window(), &monitor);
    EXPECT_TRUE(cartoes->isVisible());
    EXPECT_TRUE(janela.contains(naJanela(*cartoes)));
    EXPECT_EQ(monitor.cartoes().size(), 1);
    EXPECT_TRUE(cartoes->visualRect(cartoes->model()->index(0, 0)).intersects(cartoes->viewport()->rect()));
    EXPECT_TRUE(monitor.lbTitulo->isVisible());
    EXPECT_EQ(monitor.lbTitulo->window(), &monitor);
    EXPECT_EQ(monitor.cbLocal->window(), &monitor);
    EXPECT_FALSE(monitor.lbSemDados->isVisible());
    capturaTela(monitor, "monitor_preparo_1024.png");

    execSql(QStringLiteral("update vendaitem set b_producao = false, b_entregue = true"));
    monitor.Timer1Timer();
    QApplication::processEvents();
    EXPECT_EQ(monitor.lbSemDados->window(), &monitor);
    EXPECT_TRUE(monitor.lbSemDados->isVisible());
    EXPECT_TRUE(janela.contains(naJanela(*monitor.lbSemDados)));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != &monitor && w->objectName() == QLatin1String("lbSemDados"));
}

TEST_F(TelasToque1024, TheDeliveryOrderFitsWithItsItemsAndFee)
{
    execSql(QStringLiteral(
        "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
        "  (1, 1, 0, 7, 4, 'CAIXA01');"
        "insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 7.50);"
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, bai_001, cep_004, cep_003, cli_008) values "
        "  (2, 1, 'MARIA DA SILVA', 'MARIA DA SILVA', 1, 'RUA DAS FLORES', 'CENTRO', '120');"));
    registrarServicos();
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> pedido(
        TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, 2, false, false));
    ASSERT_TRUE(pedido);
    mostra(*pedido);
    for (const char* codigo : {"101", "301"}) {
        pedido->InsereCodigo(QString::fromLatin1(codigo));
        pedido->InsereItem();
    }
    QApplication::processEvents();
    EXPECT_LE(pedido->minimumSizeHint().width(), 1024);
    EXPECT_LE(pedido->minimumSizeHint().height(), 768);
    EXPECT_EQ(pedido->size(), QSize(1024, 768));
    EXPECT_EQ(test::texto(QStringLiteral("select concat_ws(':', ven_008, ven_009) from venda where ven_001 = :v"),
                          {{QStringLiteral("v"), pedido->id_venda()}}),
              QStringLiteral("7.50:40.83"));
    capturaTela(*pedido, "pedido_entrega_1024.png");
}

TEST_F(TelasToque1024, ClosingTheMainWindowWithTheMonitorOpenEndsTheEventLoop)
{
    resetExecutorModal();  // the monitor runs its own modal loop, as in the program
    TfrmMenu menu;
    menu.show();
    bool monitorAberto = false;
    QTimer::singleShot(0, &menu, [&] {
        TfrmMonitorpreparo monitor(&menu, 1);
        QTimer::singleShot(50, &menu, [&] {
            monitorAberto = monitor.isVisible();
            menu.close();
        });
        executarModal(monitor);
    });
    // A program left running would hang here: the guard ends the loop with another code.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    const int codigo = QApplication::exec();
    EXPECT_TRUE(monitorAberto);
    EXPECT_EQ(codigo, 0);
    EXPECT_FALSE(menu.isVisible());
}

}  // namespace
}  // namespace qvx::teste
