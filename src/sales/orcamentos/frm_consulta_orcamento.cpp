/*
 * Shows a searchable list of quotes or delivery platform orders and lets the user pick one or
 * cancel an order. The constructor settles the mode, builds the widgets and runs the first query;
 * later searches and cancellations go through the same abreLista, which keeps the rows in linhas_
 * and hands them to the grid model. Grid row numbers index linhas_ directly, so the two have to be
 * replaced together. A change of current row fetches that row's items. A successful choice leaves
 * the id in id_orcamentoretorno and accepts the dialog, so a caller should test Tag() before
 * reading the id.
 */
#include "sales/orcamentos/frm_consulta_orcamento.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "sales/orcamentos/orcamento.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"

namespace qvx::orcamentos {

namespace {

template <class W>
W* nomeado(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// The model is set here, before the constructor connects to selectionModel(), because setModel()
// gives the view a new selection model and a connection made to the earlier one would not follow.
QTableView* grade(const char* nome, GradeModel* modelo)
{
    auto* g = nomeado(new QTableView, nome);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Columns of the list: id, customer, date, validity, total; the rest only read.
constexpr int kColunaValidade = 3;
constexpr int kColunasVisiveis = 5;

}  // namespace

TfrmConsultaorcamento::TfrmConsultaorcamento(QWidget* sender, int situacao, const QString& tipo_finalizacao,
                                             int vendedorIfood)
    : TfrmPadrao(sender), modo_{situacao, tipo_finalizacao, vendedorIfood}
{
    setObjectName(QStringLiteral("frmConsultaorcamento"));
    // The test against 0 matters when no platform seller is configured: RecProj.iVendedorIfood and
    // the argument could then both be 0, and the ordinary quote list would open as the platform's.
    const bool plataforma = vendedorIfood == RecProj.iVendedorIfood && vendedorIfood != 0;
    modo_.vendedorIfood = plataforma ? kVendedorPlataforma : 0;
    const bool fechados = situacao == kFechadoComoVenda;

    // The widgets are created without a parent; adding them to the form's layout further down
    // makes the form their owner.
    lbCabecalho = nomeado(new QLabel, "lbCabecalho");
    lbF2 = nomeado(new QLabel, "lbF2");
    lbF9 = nomeado(new QLabel(QStringLiteral("| F9 SAIR")), "lbF9");
    edBusca = nomeado(new QLineEdit, "edBusca");
    cbCampo = nomeado(new QComboBox, "cbCampo");
    cbCampo->addItems({QStringLiteral("Código"), QStringLiteral("Nome")});
    btPesquisar = nomeado(new QPushButton(QStringLiteral("Pesquisar")), "btPesquisar");
    dsOrcamentos = new GradeModel(this);
    dsItens = new GradeModel(this);
    grOrcamentos = grade("grOrcamentos", dsOrcamentos);
    grItens = grade("grItens", dsItens);
    btAlterar = nomeado(new QPushButton, "btAlterar");
    btCancelarPedido = nomeado(new QPushButton(QStringLiteral("F3(CANCELAR PEDIDO)")), "btCancelarPedido");
    btSair = nomeado(new QPushButton(QStringLiteral("SAIR (F12)")), "btSair");

    if (plataforma) {
        setWindowTitle(QStringLiteral("Consulta de Pedidos"));
        lbCabecalho->setText(QStringLiteral("PEDIDOS IFOOD"));
        lbCabecalho->setStyleSheet(QStringLiteral("color: red"));
        lbF2->setVisible(false);
        lbF9->setVisible(false);
        btAlterar->setText(QStringLiteral("SELECIONAR (F2)"));
    } else {
        setWindowTitle(QStringLiteral("Consulta de orçamento"));
        lbCabecalho->setText(fechados ? QStringLiteral("ORÇAMENTOS CONCLUÍDOS") : QStringLiteral("ORÇAMENTOS PENDENTES"));
        lbF2->setText(fechados ? QStringLiteral("F2| SELECIONAR ORÇAMENTO") : QStringLiteral("F2| ALTERAR ORÇAMENTO"));
        btAlterar->setText(fechados ? QStringLiteral("SELECIONAR (F2)") : QStringLiteral("ALTERAR (F2)"));
    }
    dsOrcamentos->setCaptions({plataforma ? QStringLiteral("Pedido") : QStringLiteral("Orçamento"),
                               QStringLiteral("Cliente"), QStringLiteral("Data"), QStringLiteral("Validade"),
                               QStringLiteral("Total:R$")});
    dsItens->setCaptions({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Qtde"),
                          QStringLiteral("Valor unitário"), QStringLiteral("Valor total")});

    auto* busca = new QHBoxLayout;
    busca->addWidget(cbCampo);
    busca->addWidget(edBusca, 1);
    busca->addWidget(btPesquisar);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(lbF2);
    rodape->addWidget(lbF9);
    rodape->addStretch();
    rodape->addWidget(btAlterar);
    rodape->addWidget(btCancelarPedido);
    rodape->addWidget(btSair);
    // the base form's column, under its toolbar
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    // The base form's layout has to be a QVBoxLayout: for another kind the cast gives null, and
    // the pointer is used from here on.
    layout->addWidget(lbCabecalho);
    layout->addLayout(busca);
    layout->addWidget(grOrcamentos, 2);
    layout->addWidget(grItens, 1);
    layout->addLayout(rodape);

    connect(btPesquisar, &QPushButton::clicked, this, &TfrmConsultaorcamento::Pesquisar);
    connect(btAlterar, &QPushButton::clicked, this, &TfrmConsultaorcamento::acAlterarExecute);
    connect(btCancelarPedido, &QPushButton::clicked, this, &TfrmConsultaorcamento::acCancelarPedidoExecute);
    connect(btSair, &QPushButton::clicked, this, &TfrmConsultaorcamento::acSairExecute);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { acAlterarExecute(); });
    new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { acSairExecute(); });

    // The first query has to come before the columns are hidden, since the loop below takes the
    // column count from the filled model.
    abreLista(CampoBuscaOrcamento::Codigo, QString());
    for (int c = kColunasVisiveis; c < dsOrcamentos->columnCount(); ++c)
        grOrcamentos->setColumnHidden(c, true);
    if (plataforma) {
        // the platform's orders have no validity: its width goes to the customer
        grOrcamentos->setColumnWidth(1, grOrcamentos->columnWidth(1) + grOrcamentos->columnWidth(kColunaValidade));
        // Hidden only after the widths were added up, as a hidden column reports a width of 0.
        // With both columns at 100 the customer's becomes 200.
        grOrcamentos->setColumnHidden(kColunaValidade, true);
    }
    // Connected after the first load, whose items SetLinhaAtual has already shown.
    connect(grOrcamentos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { mostraItens(); });
    edBusca->setFocus();
}

// Replaces the rows and selects the first one, or passes -1 when nothing was found so that the
// items of the earlier list are cleared too.
void TfrmConsultaorcamento::abreLista(CampoBuscaOrcamento campo, const QString& texto)
{
    linhas_ = ListaOrcamentos(modo_, RecProj.iEmp, campo, texto);
    dsOrcamentos->mostra(linhas_);
    SetLinhaAtual(linhas_.rowCount() ? 0 : -1);
}

int TfrmConsultaorcamento::linhaAtual() const
{
    const int linha = grOrcamentos->currentIndex().row();
    // The row is checked against linhas_ and not the grid, because callers use it to index
    // linhas_. Without a current cell row() is -1, which falls out here as well.
    return linha >= 0 && linha < linhas_.rowCount() ? linha : -1;
}

void TfrmConsultaorcamento::SetLinhaAtual(int linha)
{
    if (linha >= 0)
        grOrcamentos->setCurrentIndex(dsOrcamentos->index(linha, 0));
    // Called directly because an empty list sets no index, so no row change would come to clear
    // the items grid.
    mostraItens();
}

void TfrmConsultaorcamento::mostraItens()
{
    const int linha = linhaAtual();
    dsItens->mostra(linha < 0 ? db::Result() : ItensListaOrcamento(linhas_.value(linha, 0).toInt(), RecProj.iEmp));
}

void TfrmConsultaorcamento::Pesquisar()
{
    abreLista(cbCampo->currentIndex() == 0 ? CampoBuscaOrcamento::Codigo : CampoBuscaOrcamento::Nome,
              edBusca->text());
    grOrcamentos->setFocus();
}

void TfrmConsultaorcamento::acAlterarExecute()
{
    const int linha = linhaAtual();
    if (linha < 0) {
        prompt().show(QStringLiteral("Não existe orçamento para ser alterado"), QStringLiteral("Alerta"),
                      PromptIcon::Pergunta);
        edBusca->setFocus();
        return;
    }
    // The validity is looked up by column name, while the id is taken from position 0; a change to
    // the list's query has to keep both.
    const QDate validade = linhas_.value(linha, linhas_.columnIndex(QStringLiteral("data_validade"))).toDate();
    // A refusal carries its own message and leaves the dialog open, so that another row can be
    // chosen.
    if (const auto recusa = RecusaEscolhaOrcamento(modo_, validade, QDate::currentDate())) {
        prompt().show(*recusa, kTituloAtencao, PromptIcon::Informacao);
        return;
    }
    id_orcamentoretorno = linhas_.value(linha, 0).toInt();
    accept();
}

void TfrmConsultaorcamento::acCancelarPedidoExecute()
{
    const int linha = linhaAtual();
    if (linha < 0)
        return;
    if (prompt().ask(QStringLiteral("Deseja realmente cancelar o pedido?"), kTituloAtencao, PromptButtons::SimNao,
                     PromptAnswer::Sim, PromptIcon::Pergunta) != PromptAnswer::Sim)
        return;
    // When the cancellation does not succeed, the method ends without the success message and the
    // list stays as it was.
    if (!CancelaPedidoPlataforma(linhas_.value(linha, 0).toInt(), RecProj.iEmp))
        return;
    prompt().show(QStringLiteral("Pedido cancelado com sucesso!"), QStringLiteral("ALERTA"), PromptIcon::Pergunta);
    // Queries again with the field and text now in the search bar, so the user keeps the filter
    // and sees the state after the cancellation.
    abreLista(cbCampo->currentIndex() == 0 ? CampoBuscaOrcamento::Codigo : CampoBuscaOrcamento::Nome,
              edBusca->text());
}

void TfrmConsultaorcamento::acSairExecute() { reject(); }

}  // namespace qvx::orcamentos
