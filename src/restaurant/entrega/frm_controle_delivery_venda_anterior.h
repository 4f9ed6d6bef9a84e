#pragma once
// TfrmControleDeliveryVendaAnterior ("Vendas anteriores"): the items of the customer's earlier
// delivery orders, newest order first, each under its order's heading, for ticking and
// copying into the order being typed (the copy is pedido_entrega.h's CopiaItensAnteriores).

#include <QDialog>
#include <QList>

#include "restaurant/entrega/pedido_entrega.h"

class QTreeWidget;
class QPushButton;

namespace qvx::restaurante {

class TfrmControleDeliveryVendaAnterior : public QDialog {
    Q_OBJECT
public:
    // Null, after "Não existem vendas anteriores para este cliente!", when the customer has no
    // earlier order with live items.
    static TfrmControleDeliveryVendaAnterior* Create(QWidget* owner, int id_venda_atual, int id_cliente);
    TfrmControleDeliveryVendaAnterior(QWidget* owner, int id_venda_atual, int id_cliente);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    int linhas() const { return linhas_; }
    // Ticks the item `item_venda` of order `id_venda` (as a click on its box).
    bool Marca(int id_venda, int item_venda);
    // "Confirma": "Nenhum item selecionado!" with nothing ticked, else the two lists and Tag 1.
    void Confirma();

    QList<ItemVendaAnterior> ItensSelecionados;            // whole items
    QList<ItemVendaAnterior> ItensSelecionadosFracionados;  // parts of fraction groups

    QTreeWidget* tvItens;
    QPushButton* btConfirma;
    QPushButton* btCancela;

private:
    int linhas_ = 0;
};

}  // namespace qvx::restaurante
