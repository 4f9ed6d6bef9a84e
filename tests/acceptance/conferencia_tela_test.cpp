// The every-screen check on windows built to break it: one that fits passes, and each way a
// window can hide or cut what it shows on a 1024x768 terminal is named.
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>

#include "acceptance/conferencia_tela.h"

namespace qvx::test {
namespace {

// Reads the literal as UTF-8, so that accented captions match the text the check builds.
QString s(const char* texto) { return QString::fromUtf8(texto); }

QStringList confere(QDialog& tela)
{
    // Layouts place the controls and scroll bars get their ranges once the window is shown and its
    // events have run; the check counts a bar as usable only while it is visible.
    tela.show();
    QApplication::processEvents();
    QStringList falhas = ConfereJanela(tela);
    tela.hide();
    return falhas;
}

// A grid of the payables' kind: its titles, one row, in a window of the width given.
QTableView* grade(QDialog& tela, const QStringList& titulos, const QStringList& linha)
{
    // Model and view both belong to the dialog, which frees them when the test's local dialog goes
    // out of scope.
    auto* modelo = new QStandardItemModel(1, int(titulos.size()), &tela);
    modelo->setHorizontalHeaderLabels(titulos);
    for (int c = 0; c < linha.size(); ++c)
        modelo->setItem(0, c, new QStandardItem(linha[c]));
    auto* vista = new QTableView(&tela);
    // The check starts a column's fault with this object name, hence the grContas in the expected
    // texts.
    vista->setObjectName(QStringLiteral("grContas"));
    vista->setModel(modelo);
    return vista;
}

// Pads of a touch screen in a scroll area, as many as wanted on one row.
QScrollArea* pads(QDialog& tela, int quantos, Qt::ScrollBarPolicy barra)
{
    auto* area = new QScrollArea(&tela);
    area->setHorizontalScrollBarPolicy(barra);
    area->setWidgetResizable(true);
    auto* conteudo = new QWidget(area);
    auto* linha = new QHBoxLayout(conteudo);
    for (int i = 0; i < quantos; ++i) {
        auto* pad = new QPushButton(QStringLiteral("PAD %1").arg(i + 1), conteudo);
        // A fixed size keeps the layout from squeezing the pads to fit: twelve need 12 x 108 =
        // 1296 px before spacing, so the content overflows and must scroll.
        pad->setFixedSize(108, 60);
        linha->addWidget(pad);
    }
    area->setWidget(conteudo);
    return area;
}

// A ribbon's text button, as wide as its caption asks.
QToolButton* botaoFaixa(QWidget* pai, const char* legenda)
{
    auto* b = new QToolButton(pai);
    b->setText(QString::fromUtf8(legenda));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // With the hinted width as its minimum, the button is not narrowed by a layout that lacks
    // room. It overruns its group instead, which gives a position fault and not a cut caption.
    b->setMinimumSize(b->sizeHint().width(), 52);
    return b;
}

TEST(ConferenciaTela, AWindowThatFitsPasses)
{
    QDialog tela;
    tela.resize(800, 600);
    auto* coluna = new QVBoxLayout(&tela);
    coluna->addWidget(grade(tela, {s("Descrição"), s("Valor"), s("Situação")}, {s("ALUGUEL"), s("1.234,56"), s("PENDENTE")}));
    coluna->addWidget(pads(tela, 12, Qt::ScrollBarAsNeeded));  // wider than the window, reached by its bar
    // a grid of many columns, the last ones reached by its horizontal bar
    QTableView* larga = grade(tela, {s("Código"), s("Fornecedor"), s("Vencimento"), s("Valor"), s("Histórico")},
                              {s("17"), s("DISTRIBUIDORA"), s("10/03/2026"), s("1.234,56"), s("BOLETO")});
    larga->horizontalHeader()->setStretchLastSection(false);
    // Five columns of 260 px make 1300 px, wider than the 800 px window. They pass because the
    // horizontal bar is left on and has a range to scroll.
    for (int c = 0; c < 5; ++c)
        larga->setColumnWidth(c, 260);
    coluna->addWidget(larga);
    coluna->addWidget(new QPushButton(s("Cancelar mesa [Ctrl+W]"), &tela));
    // a ribbon's group whose buttons keep their captions' width
    auto* grupo = new QGroupBox(s("Vendas"), &tela);
    auto* botoes = new QHBoxLayout(grupo);
    botoes->addWidget(botaoFaixa(grupo, "Monitor de preparo"));
    botoes->addWidget(botaoFaixa(grupo, "Monitor de entrega"));
    coluna->addWidget(grupo);
    // a batch list whose name takes the room the numbers leave
    auto* lista = new QTreeWidget(&tela);
    lista->setObjectName(QStringLiteral("grEntradas"));
    lista->setHeaderLabels({s("Produto"), s("Total")});
    lista->header()->setStretchLastSection(false);
    // A stretched column is measured on the first 20 characters of its text, here "PIZZA DE
    // CALABRESA G", so the end of this long name may be elided without a fault.
    lista->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lista->addTopLevelItem(new QTreeWidgetItem({s("PIZZA DE CALABRESA GRANDE COM BORDA"), s("45,00")}));
    coluna->addWidget(lista);
    EXPECT_EQ(confere(tela), QStringList());
}

TEST(ConferenciaTela, EachWayAWindowHidesOrCutsWhatItShowsIsNamed)
{
    struct Caso {
        const char* nome;
        std::function<void(QDialog&)> monta;
        // Beginnings of the expected faults, in the order the check reports them: frame, then
        // single buttons, then overlapping pairs, then grid columns.
        QStringList falhas;
    };
    const QList<Caso> casos = {
        {"a window wider than the terminal",
         [](QDialog& t) {
             auto* largo = new QWidget(&t);
             // The frame is at least 1100 px wide, and margins or borders may add to that, so the
             // expected text stops at "moldura 11".
             largo->setMinimumWidth(1100);
             (new QVBoxLayout(&t))->addWidget(largo);
         },
         {s("moldura 11")}},
        {"a button beyond the window's right edge",
         [](QDialog& t) {
             t.setFixedSize(1000, 600);
             auto* painel = new QWidget(&t);
             // The panel is wider than the dialog and holds the button whole (1150 + 120 = 1270 of
             // 1300). The fault appears only when the climb through the parents reaches the 1000
             // px dialog.
             painel->setGeometry(0, 0, 1300, 100);
             (new QPushButton(s("Sair (Esc)"), painel))->setGeometry(1150, 10, 120, 30);
         },
         {s("botão \"Sair (Esc)\" fora da tela")}},
        {"a button narrower than its caption",
         [](QDialog& t) {
             t.resize(600, 400);
             // The "&" marks the shortcut and is not drawn, so the check leaves it out both when
             // measuring the caption and when naming the button.
             auto* b = new QPushButton(s("Inserir &Fracionado [F11]"), &t);
             b->setGeometry(10, 10, 90, 30);
         },
         {s("botão \"Inserir Fracionado [F11]\" com a legenda cortada")}},
        {"pads beyond a scroll area whose horizontal bar is off",
         [](QDialog& t) {
             // Three pads take 324 px and four take 432 before any spacing, so the fourth already
             // ends beyond 400 px. With the bar off, no scrolling makes up for it.
             t.setFixedSize(400, 300);
             (new QVBoxLayout(&t))->addWidget(pads(t, 5, Qt::ScrollBarAlwaysOff));
         },
         {s("botão \"PAD 4\" fora da tela"), s("botão \"PAD 5\" fora da tela")}},
        {"grid columns: one beyond the grid, one cut title, one cut value",
         [](QDialog& t) {
             t.setFixedSize(500, 300);
             QTableView* v = grade(t, {s("Descrição"), s("BAIRRO"), s("Situação"), s("Vencimento")},
                                   {s("ALUGUEL"), s("CENTRO"), s("PENDENTE"), s("10/03/2026")});
             v->horizontalHeader()->setStretchLastSection(false);
             v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             v->setColumnWidth(0, 100);
             v->setColumnWidth(1, 20);
             v->setColumnWidth(2, 40);
             // The last column runs from 100 + 20 + 40 = 160 to 560 px, past the 500 px window. A
             // column out of reach gets that one fault and its title and cells are not measured,
             // while each narrow column gets two, title first.
             v->setColumnWidth(3, 400);
             (new QVBoxLayout(&t))->addWidget(v);
         },
         {s("grContas, coluna \"BAIRRO\": título cortado"), s("grContas, coluna \"BAIRRO\": \"CENTRO\" cortado"),
          s("grContas, coluna \"Situação\": título cortado"),
          s("grContas, coluna \"Situação\": \"PENDENTE\" cortado"),
          s("grContas, coluna \"Vencimento\" além da largura da grade")}},
        {"a ribbon group held narrower than its buttons: they stand over each other",
         [](QDialog& t) {
             t.setFixedSize(400, 200);
             auto* grupo = new QGroupBox(s("Vendas"), &t);
             auto* botoes = new QHBoxLayout(grupo);
             botoes->setSpacing(0);
             botoes->addWidget(botaoFaixa(grupo, "Monitor de preparo"));
             botoes->addWidget(botaoFaixa(grupo, "Monitor de entrega"));
             grupo->setMinimumWidth(70);
             // No layout of the dialog manages the group, so it stays at 140 px whatever its
             // buttons need. Reach is tested against each parent in turn: a button not wholly
             // inside the group counts as off screen even where the 400 px dialog would still hold
             // it.
             grupo->setGeometry(0, 0, 140, 90);
         },
         {s("botão \"Monitor de preparo\" fora da tela"), s("botão \"Monitor de entrega\" fora da tela"),
          s("botões \"Monitor de preparo\" e \"Monitor de entrega\" sobrepostos")}},
        {"product names cut to a few letters in a batch list and an item grid",
         [](QDialog& t) {
             t.setFixedSize(400, 300);
             auto* lista = new QTreeWidget(&t);
             lista->setObjectName(QStringLiteral("grEntradas"));
             lista->setHeaderLabels({s("Produto"), s("Valor unit."), s("Total")});
             lista->header()->setStretchLastSection(false);
             lista->header()->setSectionResizeMode(0, QHeaderView::Stretch);
             lista->header()->resizeSection(1, 130);
             // Two columns of 130 px leave the stretched name less than 400 - 260 = 140 px. The
             // name has 18 characters, under the limit of 20, so the fault quotes it whole.
             lista->header()->resizeSection(2, 130);
             lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             lista->addTopLevelItem(new QTreeWidgetItem({s("PIZZA DE CALABRESA"), s("45,00"), s("45,00")}));
             QTableView* v = grade(t, {s("Produto"), s("Garçom")}, {s("SUCO DE LARANJA 500ML"), s("GARÇOM DEMONSTRAÇÃO")});
             // Replaces the name given by grade(), so that the two grids' faults can be told
             // apart. The list is created first and its faults are expected first.
             v->setObjectName(QStringLiteral("grItens"));
             v->horizontalHeader()->setStretchLastSection(false);
             v->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
             // Leaves the product less than 160 px. Its text has 21 characters and is measured and
             // quoted up to the 20th, which is why the expected fault ends in "500M" without the
             // "L".
             v->setColumnWidth(1, 240);
             auto* coluna = new QVBoxLayout(&t);
             coluna->addWidget(lista);
             coluna->addWidget(v);
         },
         {s("grEntradas, coluna \"Produto\": \"PIZZA DE CALABRESA\" cortado"),
          s("grItens, coluna \"Produto\": \"SUCO DE LARANJA 500M\" cortado")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new dialog for each case, so no fixed size, layout or child carries over to the next.
        QDialog tela;
        c.monta(tela);
        const QStringList falhas = confere(tela);
        // Stops the test on a different count, since the loop below uses one index for both lists
        // and would run past the expected one if there were more faults. The message lists what
        // was found.
        ASSERT_EQ(falhas.size(), c.falhas.size()) << falhas.join(QLatin1Char('\n')).toStdString();
        // Compares beginnings only: a button's fault goes on with its position and size, which
        // vary with the style and font.
        for (int i = 0; i < falhas.size(); ++i)
            EXPECT_TRUE(falhas[i].startsWith(c.falhas[i])) << falhas[i].toStdString();
    }
}

}  // namespace
}  // namespace qvx::test
