/*
 * Lists the items of a customer's other delivery orders in a two-level tree and turns the ticked
 * rows into two selection lists. The constructor runs the single query and stores each item's keys
 * in its row, so Marca and Confirma work from the tree alone and never go back to the database.
 * Create wraps the constructor and drops the dialog when the query brought no rows. The selection
 * lists are filled by Confirma alone, so a caller has to read them after the dialog was accepted.
 */
#include "restaurant/entrega/frm_controle_delivery_venda_anterior.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {

namespace {

// Data roles held on column 0 of the item rows. They start at Qt::UserRole so they cannot collide
// with the roles Qt uses for text and check state.
enum PapelVendaAnterior { kVendaAnteriorId = Qt::UserRole, kVendaAnteriorItem, kVendaAnteriorGrupo };

}  // namespace

// The constructor has already run the query by the time linhas() is tested, so no second lookup is
// needed. On the empty path the unique_ptr destroys the dialog; otherwise release() gives up that
// ownership and the raw pointer goes to the caller.
TfrmControleDeliveryVendaAnterior* TfrmControleDeliveryVendaAnterior::Create(QWidget* owner, int id_venda_atual,
                                                                             int id_cliente)
{
    auto f = std::make_unique<TfrmControleDeliveryVendaAnterior>(owner, id_venda_atual, id_cliente);
    if (f->linhas() == 0) {
        informar(QStringLiteral("Não existem vendas anteriores para este cliente!"));
        return nullptr;
    }
    return f.release();
}

TfrmControleDeliveryVendaAnterior::TfrmControleDeliveryVendaAnterior(QWidget* owner, int id_venda_atual,
                                                                     int id_cliente)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Vendas anteriores"));
    setObjectName(QStringLiteral("TfrmControleDeliveryVendaAnterior"));
    resize(960, 560);
    auto* principal = new QVBoxLayout(this);
    tvItens = new QTreeWidget(this);
    tvItens->setObjectName(QStringLiteral("tvItens"));
    tvItens->setColumnCount(8);
    tvItens->setHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Tamanho"), QStringLiteral("Quantidade"),
                              QStringLiteral("Vl. Unit."), QStringLiteral("Acréscimo"), QStringLiteral("Valor Total"),
                              QStringLiteral("Observações"), QStringLiteral("It. Fracionado")});
    tvItens->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    principal->addWidget(tvItens, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btConfirma = new QPushButton(QStringLiteral("Confirma (F6)"), this);
    btCancela = new QPushButton(QStringLiteral("Cancela (Esc)"), this);
    // Without this, Enter in a QDialog would press one of these buttons and could confirm or
    // cancel by accident.
    for (QPushButton* b : {btConfirma, btCancela}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    principal->addLayout(botoes);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleDeliveryVendaAnterior::Confirma);
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    // Only F6 needs a shortcut of its own, since QDialog already rejects on Esc.
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this,
            &TfrmControleDeliveryVendaAnterior::Confirma);

    // The inner joins leave out orders without items and items without a product row. The
    // descending ven_001 order is required by the grouping loop below, not just by the display.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select v.ven_001, coalesce(v.ven_029, v.ven_001), coalesce(v.dat_001_1, v.ven_004), "
                       "  coalesce(v.ven_009, 0), i.ite_001, m.mat_003, coalesce(i.tamanho, ''), i.ite_002, "
                       "  i.ite_003, coalesce(i.acrescimo, 0), i.ite_005, coalesce(i.ite_006, ''), "
                       "  coalesce(i.item_fracionado, 0) "
                       "from venda v join vendaitem i on i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 "
                       "join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                       "where v.emp_001 = :emp and v.cli_001 = :cliente and v.ven_024 = 'D' and v.ven_001 <> :atual "
                       "  and i.sit_001 not in (0, 1, 2, 3) "
                       "order by v.ven_001 desc, i.ite_001"),
        {{QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("cliente"), id_cliente},
         {QStringLiteral("atual"), id_venda_atual}});
    // Counts item rows, not orders; Create relies on zero meaning there is nothing to offer.
    linhas_ = r.rowCount();
    QTreeWidgetItem* cabecalho = nullptr;
    int vendaAnterior = 0;
    for (int l = 0; l < linhas_; ++l) {
        const int venda = r.value(l, 0).toInt();
        // A heading is opened whenever the order id changes, which works because rows of one order
        // arrive together. Rows with ids 12, 12, 9 give two headings, the first with two children.
        if (!cabecalho || venda != vendaAnterior) {
            cabecalho = new QTreeWidgetItem(tvItens);
            // The number shown is ven_029, or ven_001 when that is null, while grouping and the
            // stored keys use ven_001.
            cabecalho->setText(0, QString::number(r.value(l, 1).toInt()) + QStringLiteral(" Data: ") +
                                      r.value(l, 2).toDateTime().toString(QStringLiteral("dd/MM/yyyy")) +
                                      QStringLiteral(" Total venda: ") + br::money(r.value(l, 3).toDouble()));
            cabecalho->setFirstColumnSpanned(true);
            // Headings are neither checkable nor selectable, so a whole order cannot be ticked at
            // once.
            cabecalho->setFlags(Qt::ItemIsEnabled);
            vendaAnterior = venda;
        }
        auto* item = new QTreeWidgetItem(cabecalho);
        const int grupo = r.value(l, 12).toInt();
        item->setText(0, r.text(l, 5));
        item->setText(1, r.text(l, 6));
        item->setText(2, br::formatFloat(QStringLiteral("0.###"), r.value(l, 7).toDouble()));
        item->setText(3, br::money(r.value(l, 8).toDouble()));
        item->setText(4, br::money(r.value(l, 9).toDouble()));
        item->setText(5, br::money(r.value(l, 10).toDouble()));
        item->setText(6, r.text(l, 11));
        // Group 0 means a whole item and is shown blank, but the 0 is still stored below for
        // Confirma.
        item->setText(7, grupo > 0 ? QString::number(grupo) : QString());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Qt draws the box only once a check state is set; the checkable flag alone is not enough.
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, kVendaAnteriorId, venda);
        item->setData(0, kVendaAnteriorItem, r.value(l, 4).toInt());
        item->setData(0, kVendaAnteriorGrupo, grupo);
    }
    tvItens->expandAll();
}

// Both keys must match, and the search stops at the first hit. False means the item is not in the
// tree, and nothing was changed.
bool TfrmControleDeliveryVendaAnterior::Marca(int id_venda, int item_venda)
{
    for (int c = 0; c < tvItens->topLevelItemCount(); ++c) {
        QTreeWidgetItem* cabecalho = tvItens->topLevelItem(c);
        for (int k = 0; k < cabecalho->childCount(); ++k) {
            QTreeWidgetItem* i = cabecalho->child(k);
            if (i->data(0, kVendaAnteriorId).toInt() == id_venda && i->data(0, kVendaAnteriorItem).toInt() == item_venda) {
                i->setCheckState(0, Qt::Checked);
                return true;
            }
        }
    }
    return false;
}

void TfrmControleDeliveryVendaAnterior::Confirma()
{
    // Emptied first so that a repeated call rebuilds the lists instead of adding the same items
    // twice.
    ItensSelecionados.clear();
    ItensSelecionadosFracionados.clear();
    for (int c = 0; c < tvItens->topLevelItemCount(); ++c) {
        QTreeWidgetItem* cabecalho = tvItens->topLevelItem(c);
        for (int k = 0; k < cabecalho->childCount(); ++k) {
            QTreeWidgetItem* i = cabecalho->child(k);
            if (i->checkState(0) != Qt::Checked)
                continue;
            // The fraction group decides the list: {40, 3, 0} goes to ItensSelecionados and {40,
            // 3, 2} to ItensSelecionadosFracionados, keeping its group number.
            const ItemVendaAnterior marcado{i->data(0, kVendaAnteriorId).toInt(),
                                            i->data(0, kVendaAnteriorItem).toInt(),
                                            i->data(0, kVendaAnteriorGrupo).toInt()};
            (marcado.item_fracionado != 0 ? ItensSelecionadosFracionados : ItensSelecionados) << marcado;
        }
    }
    // Ticking only fraction parts is a valid choice, so both lists must be empty before the dialog
    // refuses and stays open.
    if (ItensSelecionados.isEmpty() && ItensSelecionadosFracionados.isEmpty()) {
        informar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    accept();
}

}  // namespace qvx::restaurante
