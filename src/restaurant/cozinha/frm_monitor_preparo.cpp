/*
 * Shows kitchen items as cards and lets the user mark them ready or delivered. abreProducao drives
 * it: it runs the query through CartoesPreparo, hands the cards to the model, and the delegate
 * paints them straight from the model's list. Clicks come back from the delegate as signals
 * carrying a row number, and keys reach the same two slots, acPronto and acEntregue, which update
 * the vendaitem row and load the list again. The timer and the place filter reload it the same
 * way, all on the main connection. The view chosen at construction decides which items are listed
 * and whether Pronto is offered.
 */
#include "restaurant/cozinha/frm_monitor_preparo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "restaurant/cozinha/ticket_cozinha.h"
#include "shell/db/connection.h"
#include "shell/db/result.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

// Setting under which done() stores the index of cbLocal and from which the constructor restores
// it.
const QString kMonitorChaveFiltro = QStringLiteral("PRE_INDICEMONITORPRODUCAO");

// qrProducao: the live items with a printer sector of sales neither being typed, closed
// nor cancelled; view 1 those in production, view 2 those ready and not delivered.
const QString kSqlMonitorProducao = QStringLiteral(
    "select case v.ven_024 when 'M' then coalesce(m.mes_002, '') when 'D' then 'DELIVERY' "
    "            when 'C' then 'COMANDA ' || coalesce(v.ven_026::text, '') else 'VENDA' end as mesa_delivery, "
    "       v.ven_029, v.ven_001, i.ite_001, i.mat_001, "
    "       to_char(localtimestamp - i.data_hora_lancamento, 'HH24:MI') as tempo_producao, "
    "       left(p.mat_003 || case when i.b_venda_tamanho then ' (' || coalesce(case i.tamanho "
    "            when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g "
    "            when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end, '') || ')' else '' end, 100) as produto, "
    "       coalesce(i.ite_006, '') as observacao, "
    "       case when u.usu_001 is null then '' else 'GARÇOM: ' || u.usu_002 end as garcom, "
    "       coalesce(i.item_fracionado, 0) as item_fracionado, "
    "       case when i.quantidade_impressao > 0 then i.quantidade_impressao else i.ite_002 end as quantidade, "
    "       coalesce(i.numero_pedido, 0) as numero_pedido, i.b_producao, i.b_entregue, "
    "       fn_string_opcionais(i.ven_001, i.ite_001, i.emp_001, false) as opcionais "
    "  from vendaitem i "
    "  join venda v on v.ven_001 = i.ven_001 and v.emp_001 = i.emp_001 "
    "  join materiais p on p.mat_001 = i.mat_001 and p.emp_001 = i.emp_001 "
    "  left join desc_tamanho_material d on d.id_empresa = i.emp_001 "
    "  left join usuarios u on u.usu_001 = i.gar_001 "
    "  left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
    " where i.emp_001 = :emp and i.sit_001 = 4 and i.ite_013 > 0 and v.sit_001 not in (0, 1, 2) "
    "   and (:setor = 0 or i.ite_013 = :setor) "
    "   and case when :tipo = 1 then i.b_producao else not i.b_producao and not i.b_entregue end "
    " order by v.ven_001, i.ite_001");

const QColor kMonitorAzulMarinho(0, 0, 128);
// paint uses fixed offsets that must fit this height. A 230 pixel cell loses 3 at each edge,
// leaving 224: the text rows end at 82 + 4 × 22 = 170 and the buttons start at 183, so a fifth row
// of 22 would run into them.
constexpr int kMonitorAlturaCartao = 230;

// Finds the column by its alias in the select, so an alias renamed in the query has to be renamed
// in CartoesPreparo too.
QString monitorTexto(const db::Result& r, int linha, const char* coluna)
{
    return r.text(linha, r.columnIndex(QLatin1String(coluna)));
}

int monitorInt(const db::Result& r, int linha, const char* coluna)
{
    return r.value(linha, r.columnIndex(QLatin1String(coluna))).toInt();
}

}  // namespace

// A setor of 0 turns the sector filter off. A tipo_exibicao other than 1 takes the query's else
// branch, the items ready and not delivered. The rows come ordered by sale and item, and that
// position is the row number the slots receive later.
QList<CartaoPreparo> CartoesPreparo(int tipo_exibicao, int setor)
{
    // The waiter, table and size names are left joined, so an item without them still gets its
    // card. The size names are joined by company alone: a second row for the same company there
    // would repeat each of its cards.
    const db::Result r = db::mainConnection().execPrepared(kSqlMonitorProducao, {{QStringLiteral("emp"), RecProj.iEmp},
                                                                         {QStringLiteral("setor"), setor},
                                                                         {QStringLiteral("tipo"), tipo_exibicao}});
    QList<CartaoPreparo> cartoes;
    for (int i = 0; i < r.rowCount(); ++i) {
        CartaoPreparo c;
        c.mesa_delivery = monitorTexto(r, i, "mesa_delivery");
        c.nro_venda = monitorInt(r, i, "ven_029");
        c.id_venda = monitorInt(r, i, "ven_001");
        c.item = monitorInt(r, i, "ite_001");
        c.cod_produto = monitorInt(r, i, "mat_001");
        c.tempo_producao = monitorTexto(r, i, "tempo_producao");
        c.produto = monitorTexto(r, i, "produto");
        c.observacao = monitorTexto(r, i, "observacao");
        c.garcom = monitorTexto(r, i, "garcom");
        c.item_fracionado = monitorInt(r, i, "item_fracionado");
        // The query has already chosen the figure: quantidade_impressao when above zero, otherwise
        // ite_002. An item with ite_002 at 3 and quantidade_impressao at 1 shows 1.
        const double qtd = r.value(i, r.columnIndex(QStringLiteral("quantidade"))).toDouble();
        // A null item_fracionado arrives as 0 and counts as a whole item: its fraction text stays
        // empty and the quantity is shown with two decimals.
        c.qtde_fracao = c.item_fracionado > 0 ? TextoFracao(qtd) : QString();
        c.quantidade = c.item_fracionado > 0 ? c.qtde_fracao : br::number(qtd, 2);
        c.numero_pedido = monitorInt(r, i, "numero_pedido");
        c.b_producao = r.value(i, r.columnIndex(QStringLiteral("b_producao"))).toBool();
        c.b_entregue = r.value(i, r.columnIndex(QStringLiteral("b_entregue"))).toBool();
        c.opcionais = monitorTexto(r, i, "opcionais");
        cartoes.append(c);
    }
    return cartoes;
}

// The list is flat: Qt asks for the children of a card with a valid parent, and there are none.
int ModeloCartoesPreparo::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(cartoes_.size());
}

// Gives views and accessibility tools a one-line text for the card. The painted card does not come
// from here, so a change to its look belongs in the delegate.
QVariant ModeloCartoesPreparo::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= cartoes_.size())
        return {};
    const CartaoPreparo& c = cartoes_[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return c.mesa_delivery + QStringLiteral(" - ") + c.quantidade + QLatin1Char(' ') + c.produto;
    return {};
}

void ModeloCartoesPreparo::setCartoes(QList<CartaoPreparo> cartoes)
{
    // The list is swapped between the begin and end of a reset so that attached views drop their
    // old indexes. That also clears the view's current card, which abreProducao puts back.
    beginResetModel();
    cartoes_ = std::move(cartoes);
    endResetModel();
}

// The delegate refers to the model without owning it, so the model must live as long as the
// delegate does; the form is parent to both.
DelegateCartaoPreparo::DelegateCartaoPreparo(const ModeloCartoesPreparo& modelo, bool mostraPronto, QObject* parent)
    : QStyledItemDelegate(parent), modelo_(modelo), mostraPronto_(mostraPronto)
{
}

// Takes the card already reduced by its 3 pixel margin, as paint and editorEvent both pass it.
// With a card 300 wide this button covers 8 to 146 from the left edge and Entregue 154 to 292,
// leaving 8 pixels between them and at each side.
QRect DelegateCartaoPreparo::retanguloPronto(const QRect& cartao)
{
    return QRect(cartao.left() + 8, cartao.bottom() - 40, cartao.width() / 2 - 12, 32);
}

// Keeps to the right half even when Pronto is not shown, so the button sits in the same place in
// both views.
QRect DelegateCartaoPreparo::retanguloEntregue(const QRect& cartao)
{
    return QRect(cartao.left() + cartao.width() / 2 + 4, cartao.bottom() - 40, cartao.width() / 2 - 12, 32);
}

// The size does not depend on the card, which setUniformItemSizes on the list requires.
QSize DelegateCartaoPreparo::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {TfrmMonitorpreparo::kLarguraCartao, kMonitorAlturaCartao};
}

// Reads the card by row from modelo_ and not through the index's data, so the view has to show
// that model directly: a sorting or filtering proxy between them would paint the wrong cards.
void DelegateCartaoPreparo::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() >= modelo_.cartoes().size())
        return;
    const CartaoPreparo& c = modelo_.cartoes()[index.row()];
    // The same margin is applied in editorEvent; if the two differ, the clickable areas no longer
    // match the drawn buttons.
    const QRect r = option.rect.adjusted(3, 3, -3, -3);
    // The view uses one painter for its cells, so the pens, brush and fonts set below must be
    // undone by the restore at the end.
    p->save();
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(16);  // 12 points at 96 dpi
    QFont negrito = fonte;
    negrito.setBold(true);
    const bool atual = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
    p->fillRect(r, atual ? QColor(230, 236, 250) : Qt::white);
    p->setPen(QPen(kMonitorAzulMarinho, 2));
    p->drawRect(r);
    const QRect titulo(r.left(), r.top(), r.width(), 28);
    p->fillRect(titulo, kMonitorAzulMarinho);
    p->setPen(Qt::white);
    p->setFont(negrito);
    // Measures with the font set on the painter at the time of the call, so setFont has to come
    // before it.
    const auto cabe = [&](const QString& t, int largura) { return p->fontMetrics().elidedText(t, Qt::ElideRight, largura); };
    p->drawText(titulo.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, cabe(c.mesa_delivery, titulo.width() - 12));
    p->setPen(Qt::black);
    const QRect qtd(r.left() + 6, r.top() + 34, 60, 44);
    p->drawText(qtd, Qt::AlignRight | Qt::AlignTop, c.quantidade);
    p->drawText(QRect(qtd.right() + 8, qtd.top(), r.right() - qtd.right() - 14, 44),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, c.produto);
    p->setFont(fonte);
    int y = r.top() + 82;
    // Moves y down even for an empty text, so a card without options or waiter keeps its later
    // rows at the same height.
    const auto linha = [&](const QString& t) {
        p->drawText(QRect(r.left() + 6, y, r.width() - 12, 22), Qt::AlignLeft | Qt::AlignVCenter, cabe(t, r.width() - 12));
        y += 22;
    };
    linha(QStringLiteral("Pedido ") + QString::number(c.numero_pedido));
    linha(c.opcionais);
    linha(c.garcom);
    // Label and value share one row, at opposite edges, so they are drawn without linha, which
    // would move down between them.
    p->drawText(QRect(r.left() + 6, y, r.width() - 12, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tempo"));
    p->drawText(QRect(r.left() + 6, y, r.width() - 12, 22), Qt::AlignRight | Qt::AlignVCenter, c.tempo_producao);
    // Leaves its pen and brush on the painter, so anything drawn after the buttons must set its
    // own.
    const auto botao = [&](const QRect& b, const QString& texto, bool padrao) {
        p->setPen(QPen(kMonitorAzulMarinho, padrao ? 2 : 1));
        p->setBrush(QColor(240, 240, 240));
        p->drawRoundedRect(b, 4, 4);
        p->setPen(Qt::black);
        p->drawText(b, Qt::AlignCenter, texto);
    };
    if (mostraPronto_)
        botao(retanguloPronto(r), QStringLiteral("Pronto"), true);
    botao(retanguloEntregue(r), QStringLiteral("Entregue"), !mostraPronto_);
    p->restore();
}

// Acts on the release only and lets other events through, so the press still selects the card in
// the view.
bool DelegateCartaoPreparo::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const QPoint ponto = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QRect r = option.rect.adjusted(3, 3, -3, -3);
    if (mostraPronto_ && retanguloPronto(r).contains(ponto)) {
        // The connected slot reloads the model before the emit returns, so index is stale
        // afterwards and must not be used again. The same holds for Entregue below.
        Q_EMIT prontoClicado(index.row());
        return true;
    }
    if (retanguloEntregue(r).contains(ponto)) {
        Q_EMIT entregueClicado(index.row());
        return true;
    }
    return false;
}

// A tipo_exibicao other than 2 is taken as 1, so 0 or 7 opens the production view.
TfrmMonitorpreparo::TfrmMonitorpreparo(QWidget* owner, int tipo_exibicao)
    : TfrmPadrao(owner), tipo_exibicao_(tipo_exibicao == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("frmMonitorpreparo"));
    setWindowTitle(QStringLiteral("MONITOR DE PREPARO"));
    setSufix(QStringLiteral("FRMMONITORPREPARO"));
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);

    // The base form's column (under its tool bar) holds the monitor: a second layout on the
    // form would be refused and leave its widgets without a parent.
    auto* coluna = static_cast<QVBoxLayout*>(layout());
    auto* topo = new QHBoxLayout;
    lbTitulo = new QLabel(tipo_exibicao_ == 1 ? QStringLiteral("MONITOR DE PRODUÇÃO") : QStringLiteral("MONITOR DE ENTREGA"),
                          this);
    lbTitulo->setObjectName(QStringLiteral("pnTitulo"));
    QFont fonteTitulo(QStringLiteral("Tahoma"));
    fonteTitulo.setPixelSize(22);
    fonteTitulo.setBold(true);
    lbTitulo->setFont(fonteTitulo);
    topo->addWidget(lbTitulo, 1);
    cbLocal = new QComboBox(this);
    cbLocal->setObjectName(QStringLiteral("cbLocal"));
    // The position in this list is the printer sector given to the query: 0 for all, 4 for
    // "Cozinha 2". Inserting or reordering entries would change what is filtered and what a stored
    // filter means.
    cbLocal->addItems({QStringLiteral("Todos locais"), QStringLiteral("Balcão"), QStringLiteral("Cozinha"),
                       QStringLiteral("Bar"), QStringLiteral("Cozinha 2"), QStringLiteral("Bar 2")});
    const int filtro = LerInteger(kMonitorChaveFiltro, 0);
    // A stored index outside 0 to 5 falls back to all places.
    cbLocal->setCurrentIndex(filtro >= 0 && filtro < cbLocal->count() ? filtro : 0);
    topo->addWidget(cbLocal);
    coluna->addLayout(topo);

    modelo_ = new ModeloCartoesPreparo(this);
    delegate_ = new DelegateCartaoPreparo(*modelo_, tipo_exibicao_ == 1, this);
    gdCartoes = new QListView(this);
    gdCartoes->setObjectName(QStringLiteral("gdCartoes"));
    gdCartoes->setModel(modelo_);
    gdCartoes->setItemDelegate(delegate_);
    gdCartoes->setFlow(QListView::TopToBottom);
    // With the top-to-bottom flow, cards fill a column downwards and then start the next; Adjust
    // lays them out again when the window is resized.
    gdCartoes->setWrapping(true);
    gdCartoes->setResizeMode(QListView::Adjust);
    gdCartoes->setUniformItemSizes(true);
    gdCartoes->setSpacing(4);
    // Keeps the list from opening a text editor on a card; mouse events still reach the delegate's
    // editorEvent.
    gdCartoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    coluna->addWidget(gdCartoes, 1);
    lbSemDados = new QLabel(QStringLiteral("Sem dados a exibir"), this);
    lbSemDados->setObjectName(QStringLiteral("lbSemDados"));
    lbSemDados->setAlignment(Qt::AlignCenter);
    coluna->addWidget(lbSemDados);
    auto* teclas = new QLabel(tipo_exibicao_ == 1 ? QStringLiteral("Enter: Pronto   Espaço: Entregue   Esc: Fechar")
                                                   : QStringLiteral("Espaço: Entregue   Esc: Fechar"),
                              this);
    coluna->addWidget(teclas);

    connect(delegate_, &DelegateCartaoPreparo::prontoClicado, this, &TfrmMonitorpreparo::acPronto);
    connect(delegate_, &DelegateCartaoPreparo::entregueClicado, this, &TfrmMonitorpreparo::acEntregue);
    // Connected only after the stored filter was set: abreProducao needs modelo_ and lbSemDados,
    // which did not exist at that point.
    connect(cbLocal, &QComboBox::currentIndexChanged, this, &TfrmMonitorpreparo::cbLocalChange);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kIntervaloAtualizacao);
    connect(Timer1, &QTimer::timeout, this, &TfrmMonitorpreparo::Timer1Timer);
    // Loads once here so the form opens filled instead of waiting for the first interval.
    abreProducao();
    Timer1->start();
}

TfrmMonitorpreparo::~TfrmMonitorpreparo() = default;

void TfrmMonitorpreparo::abreProducao()
{
    // Read before the model is reset, which loses it. The highlight follows the position, not the
    // item: when a card leaves the list, the one that moves into its place becomes current.
    const int atual = gdCartoes->currentIndex().row();
    modelo_->setCartoes(CartoesPreparo(tipo_exibicao_, cbLocal->currentIndex()));
    const bool vazio = modelo_->rowCount() == 0;
    lbSemDados->setVisible(vazio);
    // Row 4 of a list that shrank to 3 cards becomes row 2, and the -1 of the first load becomes
    // 0. An empty list is left out because clamp would get an upper limit of -1, below its lower
    // one.
    if (!vazio)
        gdCartoes->setCurrentIndex(modelo_->index(std::clamp(atual, 0, modelo_->rowCount() - 1)));
}

void TfrmMonitorpreparo::Timer1Timer() { abreProducao(); }

void TfrmMonitorpreparo::cbLocalChange(int) { abreProducao(); }

void TfrmMonitorpreparo::acPronto(int linha)
{
    // The view is checked here because Enter calls this slot in both views. A row of -1, when
    // there is no current card, is ignored.
    if (tipo_exibicao_ != 1 || linha < 0 || linha >= modelo_->cartoes().size())
        return;
    // Refers into the model's own list, so it is valid only until abreProducao replaces that list.
    const CartaoPreparo& c = modelo_->cartoes()[linha];
    // b_entregue is left as it is: an item not yet delivered leaves this view and appears in the
    // delivery one.
    db::mainConnection().exec(
        QStringLiteral("update vendaitem set b_producao = false where ven_001 = :venda and ite_001 = :item and emp_001 = :emp"),
        {{QStringLiteral("venda"), c.id_venda}, {QStringLiteral("item"), c.item}, {QStringLiteral("emp"), RecProj.iEmp}});
    abreProducao();
}

void TfrmMonitorpreparo::acEntregue(int linha)
{
    if (linha < 0 || linha >= modelo_->cartoes().size())
        return;
    const CartaoPreparo& c = modelo_->cartoes()[linha];
    // Both flags are written because an item may be delivered straight from the production view,
    // whose filter looks at b_producao alone; b_entregue then keeps it out of the delivery view.
    db::mainConnection().exec(QStringLiteral("update vendaitem set b_producao = false, b_entregue = true "
                                             " where ven_001 = :venda and ite_001 = :item and emp_001 = :emp"),
                              {{QStringLiteral("venda"), c.id_venda},
                               {QStringLiteral("item"), c.item},
                               {QStringLiteral("emp"), RecProj.iEmp}});
    abreProducao();
}

// Handled keys return before the base form sees them, so its own treatment of Enter and Esc does
// not run as well.
void TfrmMonitorpreparo::keyPressEvent(QKeyEvent* event)
{
    const int linha = gdCartoes->currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        acPronto(linha);
        return;
    case Qt::Key_Space:
        acEntregue(linha);
        return;
    default:
        TfrmPadrao::keyPressEvent(event);
    }
}

void TfrmMonitorpreparo::done(int result)
{
    // Stopped first so that no further refresh queries the database for a form that is closing.
    Timer1->stop();
    // Saved whatever the result, so the next monitor opened, in either view, starts with this
    // place.
    GravaInteger(kMonitorChaveFiltro, cbLocal->currentIndex());
    TfrmPadrao::done(result);
}

}  // namespace qvx::restaurante
