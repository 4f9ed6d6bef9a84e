/*
 * Lets the operator put one item together from several products, each a part of it, and pick
 * add-ons for the item as a whole. A category touch or a typed code fills the product pads, a pad
 * touch makes one product current, and AdicionarProduto turns it into a part in cdsItens. Pads are
 * known by their position, so each pad list is built in the order of the list behind it. Changes
 * to the parts or the add-ons go through recalcula, which takes the price again and redraws the
 * grid and totals. Confirmar accepts from two parts up, and the result stays in cdsItens, the size
 * and the selected add-ons.
 */
#include "restaurant/toque/frm_venda_item_fracionado_touch.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "shell/modal_dialog.h"
#include "shell/widgets/kit_touch.h"

namespace qvx::restaurante {
namespace {

// The order matters: TocaProduto uses the position of a size here as the index into the product's
// legendas_tamanho. "G" is at position 2, so its legend is entry 2. A size outside this list is
// refused as if the dialog had been cancelled.
const QStringList kFracionadoTouchTamanhos = {QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"),
                                              QStringLiteral("GG"), QStringLiteral("E")};
// Highest unit price a part may have, itself still accepted.
constexpr double kFracionadoTouchValorMaximo = 99999999;

}  // namespace

// Builds the widgets first and loads the data last, because the pads and the closing recalcula
// need the grids, labels and add-on list to exist. The two flags are only kept in regras_, which
// recalcula hands to the price calculation.
TfrmVendaItemFracionadoTouch::TfrmVendaItemFracionadoTouch(QWidget* owner, bool b_item_maior_valor,
                                                           bool b_70pc_categoria_diferente)
    : QDialog(owner), regras_{b_item_maior_valor, b_70pc_categoria_diferente}
{
    setObjectName(QStringLiteral("TfrmVendaItemFracionadoTouch"));
    setWindowTitle(QStringLiteral("Inserir Item Fracionado"));
    setMinimumSize(1000, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("CÓDIGO PRODUTO"), this));
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    // Enter in the code field has to search; see eventFilter.
    edCodigo->installEventFilter(this);
    topo->addWidget(edCodigo, 1);
    auto* btBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    auto* btLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    auto* btAdicionar = new QPushButton(QStringLiteral("Adicionar Produto"), this);
    btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
    // Without NoFocus a touch on one of these would take the focus from edCodigo, and the
    // on-screen keyboard would then write into the observation. With autoDefault on, QDialog could
    // press one of them on Enter.
    for (QPushButton* b : {btBuscar, btLimpar, btAdicionar}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        topo->addWidget(b);
    }
    connect(btBuscar, &QPushButton::clicked, this, &TfrmVendaItemFracionadoTouch::Buscar);
    // Clears the typed text alone; the product pads and the current product stay.
    connect(btLimpar, &QPushButton::clicked, edCodigo, &QLineEdit::clear);
    connect(btAdicionar, &QPushButton::clicked, this, &TfrmVendaItemFracionadoTouch::AdicionarProduto);
    raiz->addLayout(topo);

    auto* corpo = new QHBoxLayout;
    auto* colCat = new QVBoxLayout;
    colCat->addWidget(new QLabel(QStringLiteral("CATEGORIAS"), this));
    auto* btAnt = new QPushButton(QStringLiteral("▲"), this);
    grCategorias_ = new GradePadsTouch("grCategorias", 130, 48, this);
    grCategorias_->setColunasFixas(1);
    grCategorias_->setPasso(10);
    auto* btProx = new QPushButton(QStringLiteral("▼"), this);
    connect(btAnt, &QPushButton::clicked, grCategorias_, &GradePadsTouch::voltaPagina);
    connect(btProx, &QPushButton::clicked, grCategorias_, &GradePadsTouch::avancaPagina);
    connect(grCategorias_, &GradePadsTouch::tocado, this, &TfrmVendaItemFracionadoTouch::TocaCategoria);
    colCat->addWidget(btAnt);
    colCat->addWidget(grCategorias_, 1);
    colCat->addWidget(btProx);
    corpo->addLayout(colCat);

    auto* colMeio = new QVBoxLayout;
    colMeio->addWidget(new QLabel(QStringLiteral("PRODUTOS LOCALIZADOS"), this));
    grProdutos_ = new GradePadsTouch("grProdutos", 120, 56, this);
    grProdutos_->setColunasFixas(2);
    connect(grProdutos_, &GradePadsTouch::tocado, this, &TfrmVendaItemFracionadoTouch::TocaProduto);
    colMeio->addWidget(grProdutos_, 2);
    colMeio->addWidget(new QLabel(QStringLiteral("LISTA DE COMPLEMENTOS"), this));
    grOpcionais_ = new GradePadsTouch("grOpcionais", 120, 44, this);
    grOpcionais_->setColunasFixas(3);
    connect(grOpcionais_, &GradePadsTouch::tocado, this, &TfrmVendaItemFracionadoTouch::TocaOpcional);
    colMeio->addWidget(grOpcionais_, 1);
    corpo->addLayout(colMeio, 3);

    auto* colDir = new QVBoxLayout;
    lbProduto_ = new QLabel(this);
    lbProduto_->setObjectName(QStringLiteral("lbProduto"));
    colDir->addWidget(lbProduto_);
    colDir->addWidget(new QLabel(QStringLiteral("Observações do item:"), this));
    edObservacao = new QPlainTextEdit(this);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaximumHeight(48);
    // Keeps observacaoProduto_ equal to the editor, cut to kTamanhoObservacao characters.
    // setPlainText emits textChanged again, so ajustando_ stops the nested call, and the cursor is
    // moved because setPlainText puts it back at the start.
    connect(edObservacao, &QPlainTextEdit::textChanged, this, [this] {
        if (ajustando_)
            return;
        QString t = edObservacao->toPlainText();
        if (t.size() > kTamanhoObservacao) {
            t.truncate(kTamanhoObservacao);
            ajustando_ = true;
            edObservacao->setPlainText(t);
            edObservacao->moveCursor(QTextCursor::End);
            ajustando_ = false;
        }
        observacaoProduto_ = t;
    });
    colDir->addWidget(edObservacao);
    // The fourth column has no title: it holds the remove button of each part.
    grItens_ = new QTableWidget(0, 4, this);
    grItens_->setObjectName(QStringLiteral("grItens"));
    grItens_->setHorizontalHeaderLabels(
        {QStringLiteral("Produto"), QStringLiteral("Qtde."), QStringLiteral("Valor"), QString()});
    grItens_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grItens_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grItens_->setFocusPolicy(Qt::NoFocus);
    colDir->addWidget(grItens_, 1);
    lbValorTotal = new QLabel(this);
    lbValorTotal->setObjectName(QStringLiteral("lbValorTotal"));
    lbComplementos = new QLabel(this);
    lbComplementos->setObjectName(QStringLiteral("lbComplementos"));
    colDir->addWidget(lbValorTotal);
    colDir->addWidget(lbComplementos);
    corpo->addLayout(colDir, 3);
    raiz->addLayout(corpo, 1);

    auto* baixo = new QHBoxLayout;
    // The target is worked out from the focus when the keyboard asks for it: the code field if it
    // has the focus, otherwise the observation, even when the focus is on a button.
    baixo->addWidget(new TecladoLetrasTouch(
                         [this]() -> QWidget* {
                             return edCodigo->hasFocus() ? static_cast<QWidget*>(edCodigo)
                                                         : static_cast<QWidget*>(edObservacao);
                         },
                         this, true),
                     1);
    btConfirmar_ = new QPushButton(QStringLiteral("Confirmar [F6]"), this);
    btConfirmar_->setObjectName(QStringLiteral("btConfirmar"));
    btConfirmar_->setShortcut(QKeySequence(Qt::Key_F6));
    auto* btCancelar = new QPushButton(QStringLiteral("Cancelar [Esc]"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    for (QPushButton* b : {btConfirmar_, btCancelar}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(56);
        baixo->addWidget(b);
    }
    connect(btConfirmar_, &QPushButton::clicked, this, &TfrmVendaItemFracionadoTouch::Confirmar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmVendaItemFracionadoTouch::Cancelar);
    raiz->addLayout(baixo);

    categorias_ = CarregaCategoriasTouch();
    QList<PadTouch> pads;
    // One pad for each category, in the same order, since TocaCategoria gets only the position.
    // The image is left out when the category is set not to show it.
    for (const CategoriaTouch& c : categorias_)
        pads << PadTouch{c.descricao, c.b_exibir_icone ? c.arquivo_img : QString(), false};
    grCategorias_->setPads(pads);
    // Loaded once: the add-ons are the company's, whatever the product.
    opcionais_ = OpcionaisDaEmpresaTouch();
    QList<PadTouch> padsOpcionais;
    for (const OpcionalPadTouch& o : opcionais_)
        padsOpcionais << PadTouch{o.descricao_valor, {}, false};
    grOpcionais_->setPads(padsOpcionais);
    // Gives the labels their first texts, with zero totals, before anything is added.
    recalcula();
}

void TfrmVendaItemFracionadoTouch::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Three columns from 1031 pixels of width, two up to 1030, so the minimum width of 1000 shows
    // two.
    grProdutos_->setColunasFixas(width() > 1030 ? 3 : 2);
}

// Both the main Enter key and the keypad one search. Returning true ends the key press here, so
// neither the field nor the dialog handles it as well.
bool TfrmVendaItemFracionadoTouch::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == edCodigo && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Buscar();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

// Replaces the products on the pads and drops the current product with its observation, since
// produto_ may no longer be among those shown. AdicionarProduto passes produtos_ itself, which
// leaves the list as it was and just resets the pads. The parts, the size and the add-ons are not
// touched.
void TfrmVendaItemFracionadoTouch::mostraProdutos(const QList<ProdutoTouch>& produtos)
{
    produtos_ = produtos;
    QList<PadTouch> pads;
    for (const ProdutoTouch& p : produtos_)
        pads << PadTouch{p.descricao, p.arquivo_img, false};
    grProdutos_->setPads(pads);
    descarregaProduto();
}

// Forgets the product being prepared and its observation. The size stays, because it belongs to
// the whole item and is cleared by recalcula once no part is left.
void TfrmVendaItemFracionadoTouch::descarregaProduto()
{
    produto_.reset();
    lbProduto_->clear();
    edObservacao->clear();
    observacaoProduto_.clear();
}

void TfrmVendaItemFracionadoTouch::TocaCategoria(int indice)
{
    if (indice < 0 || indice >= categorias_.size())
        return;
    grCategorias_->setAtual(indice);
    edCodigo->clear();
    mostraProdutos(ProdutosDaCategoriaTouch(categorias_[indice].id_categoria));
}

// Only fills the pads: even a single match has to be touched to become the current product. An
// empty code skips the lookup, empties the pads and gets the same message as an unknown one. The
// typed code stays in the field for correction.
void TfrmVendaItemFracionadoTouch::Buscar()
{
    const QString codigo = edCodigo->text().trimmed();
    mostraProdutos(codigo.isEmpty() ? QList<ProdutoTouch>{} : ProdutosDoCodigoTouch(codigo));
    if (produtos_.isEmpty()) {
        informar(QStringLiteral("Produto não encontrado!"));
        edCodigo->setFocus();
    }
}

// Makes the touched product current without adding it. An observation typed beforehand is kept and
// goes with this product, unless the size choice fails and the pads are emptied.
void TfrmVendaItemFracionadoTouch::TocaProduto(int indice)
{
    if (indice < 0 || indice >= produtos_.size())
        return;
    grProdutos_->setAtual(indice);
    // A copy, so that choosing a size changes produto_ and leaves the entry in produtos_ as it was
    // loaded.
    ProdutoTouch p = produtos_[indice];
    if (p.b_venda_tamanho) {
        // A size chosen for a product that was never added does not bind the composition.
        if (tamanho.isEmpty() || cdsItens.isEmpty()) {
            std::unique_ptr<TfrmVendaSelecaoTamanho> s(TfrmVendaSelecaoTamanho::Create(this, p.id_material));
            // No dialog, a cancelled one and an unknown size end alike: the pads are emptied, no
            // product is current and the previous size stays.
            if (!s || executarModal(*s) != QDialog::Accepted || !kFracionadoTouchTamanhos.contains(s->tamanho)) {
                mostraProdutos({});
                edCodigo->setFocus();
                return;
            }
            tamanho = s->tamanho;
            tamanho_desc = p.legendas_tamanho.value(int(kFracionadoTouchTamanhos.indexOf(tamanho)));
        }
        // Parts sold by size share one size. If the first was added as "G", a second such product
        // takes "G" here without asking.
        p.escolheTamanho(tamanho);
    }
    const QString obs = observacaoProduto_;
    produto_ = p;
    lbProduto_->setText(QStringLiteral("%1\n%2").arg(p.descricao, br::money(p.valor_unit)));
    observacaoProduto_ = obs;
}

// Switches one add-on on or off. Add-ons belong to the whole item, so they stay selected when a
// part is added or removed.
void TfrmVendaItemFracionadoTouch::TocaOpcional(int indice)
{
    if (indice < 0 || indice >= opcionais_.size())
        return;
    opcionais_[indice].flag_selecionado = !opcionais_[indice].flag_selecionado;
    QList<PadTouch> pads = grOpcionais_->pads();
    for (int i = 0; i < opcionais_.size() && i < pads.size(); ++i)
        pads[i].destaque = opcionais_[i].flag_selecionado;
    grOpcionais_->setPads(pads);
    grOpcionais_->setAtual(indice);
    recalcula();
}

// Checks the current product and appends it as a new part; a refusal leaves the product and its
// observation in place, so the operator can go on from there.
void TfrmVendaItemFracionadoTouch::AdicionarProduto()
{
    if (!produto_) {
        informar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        return;
    }
    // Written as a negation so that a price that is not a number is refused too, along with zero
    // and negative ones.
    if (!(produto_->valor_unit > 0) || produto_->valor_unit > kFracionadoTouchValorMaximo) {
        informar(QStringLiteral("Valor unitário inválido!"));
        return;
    }
    // An empty answer means the part may be added; any other text is the reason shown to the
    // operator.
    if (const QString recusa = RecusaNovaParte(cdsItens, produto_->id_material); !recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    ParteItemFracionado parte;
    parte.nro_item = int(cdsItens.size()) + 1;
    parte.id_material = produto_->id_material;
    parte.quantidade = 1.0;
    parte.descricao = produto_->descricao;
    parte.cod_ref = produto_->cod_ref;
    parte.valor_unit = produto_->valor_unit;
    parte.valor_unit_ref = produto_->valor_unit;
    // Products not sold by size carry no size, even when other parts of the same item have one.
    parte.tamanho = produto_->b_venda_tamanho ? tamanho : QString();
    parte.tamanho_desc = produto_->b_venda_tamanho ? tamanho_desc : QString();
    parte.cod_impressora = produto_->cod_impressora;
    parte.id_categoria = produto_->id_categoria;
    parte.observacao = observacaoProduto_;
    // The part must be complete before this point: mostraProdutos below clears produto_ and
    // observacaoProduto_, from which it was filled.
    cdsItens.append(parte);
    edCodigo->clear();
    // The mark goes back to the same pad, yet no product is current after mostraProdutos. Adding
    // the same one again takes another touch on the pad.
    const int atual = grProdutos_->atual();
    mostraProdutos(produtos_);  // read again: the pads stay, the observation is empty
    grProdutos_->setAtual(atual);
    recalcula();
    if (cdsItens.size() >= kMaximoPartes)
        btConfirmar_->setFocus();
    else
        edCodigo->setFocus();
}

// The range check also covers a queued click that arrives after its row has gone. Removing the
// last part makes recalcula forget the size, so the next product sold by size asks for it again.
void TfrmVendaItemFracionadoTouch::RemoverParte(int linha)
{
    if (linha < 0 || linha >= cdsItens.size())
        return;
    cdsItens.removeAt(linha);
    recalcula();
}

double TfrmVendaItemFracionadoTouch::SomaOpcionais() const
{
    double soma = 0;
    for (const OpcionalPadTouch& o : opcionais_)
        if (o.flag_selecionado)
            soma += o.valor;
    return soma;
}

// Only the selected add-ons, in pad order; the list is built anew on each call.
QList<OpcionalEscolhidoTouch> TfrmVendaItemFracionadoTouch::opcionaisFracionado() const
{
    QList<OpcionalEscolhidoTouch> r;
    for (const OpcionalPadTouch& o : opcionais_)
        if (o.flag_selecionado)
            r << OpcionalEscolhidoTouch{o.id_opcional, o.descricao, o.valor};
    return r;
}

// Brings the price, labels and grid in line with cdsItens and the add-ons, and must run after
// either changes. The size is cleared before the price is taken, so an empty item does not carry
// an old one.
void TfrmVendaItemFracionadoTouch::recalcula()
{
    if (cdsItens.isEmpty()) {
        tamanho.clear();
        tamanho_desc.clear();
    }
    const double valor = RecalculaItemFracionado(cdsItens, tamanho, tamanho_desc, regras_);
    const double soma = SomaOpcionais();
    lbComplementos->setText(QStringLiteral("Complementos: ") + br::money(soma));
    // Add-ons are added once to the item, not to each part: a price of 40.00 with add-ons of 3.00
    // and 2.00 shows 45.00. With no parts the total shows zero, though the add-ons line still
    // shows 5.00.
    lbValorTotal->setText(QStringLiteral("Valor total do item: ") + br::money(cdsItens.isEmpty() ? 0 : valor + soma));
    grItens_->setRowCount(int(cdsItens.size()));
    for (int r = 0; r < cdsItens.size(); ++r) {
        const ParteItemFracionado& p = cdsItens[r];
        grItens_->setItem(r, 0, new QTableWidgetItem(p.descricao));
        grItens_->setItem(r, 1, new QTableWidgetItem(br::number(p.quantidade, 3)));
        grItens_->setItem(r, 2, new QTableWidgetItem(br::number(p.valor_unit)));
        // The captured row stays right because AdicionarProduto and RemoverParte call recalcula
        // after changing the list, which makes all the buttons again. The table owns the items and
        // buttons and deletes those it replaces.
        auto* b = new QPushButton(QStringLiteral("X"), grItens_);
        b->setObjectName(QStringLiteral("btRemover_%1").arg(r));
        b->setFocusPolicy(Qt::NoFocus);
        // queued: showing the list again replaces the button that was pressed
        connect(b, &QPushButton::clicked, this, [this, r] { RemoverParte(r); }, Qt::QueuedConnection);
        grItens_->setCellWidget(r, 3, b);
    }
}

// With fewer than two parts the dialog stays open and keeps what was entered. Accepting changes
// nothing in the parts, which were already priced by the last recalcula.
void TfrmVendaItemFracionadoTouch::Confirmar()
{
    if (cdsItens.size() < 2) {
        informar(QStringLiteral("É necessário informar pelo menos dois itens!"));
        edCodigo->setFocus();
        return;
    }
    accept();
}

void TfrmVendaItemFracionadoTouch::Cancelar() { reject(); }

}  // namespace qvx::restaurante
