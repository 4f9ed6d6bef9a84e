#pragma once
// The two restaurant dialogs the sale screens open: the item actions on the live items of
// a sale and the composition of a fractional item. The restaurant library fills these
// entries at start-up (src/app), so the sales never include it; an entry nobody set opens
// nothing and answers as a cancelled dialog.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/valor_produto.h"

class QWidget;

namespace qvx {

// The item actions: modoTela 1 observation, 2 discount, 3 cancellation, 4 add-ons,
// 5 quantity. The actions are recorded for id_usuario.
struct PedidoItensAcoes {
    int id_venda = 0;
    int id_usuario = 0;
    int modoTela = 0;
    bool ModoTouch = false;
    bool ModoTemporario = false;
};

struct ResultadoItensAcoes {
    int Tag = 0;            // 1 confirmed, 0 cancelled
    int item_exclusao = 0;  // after a cancellation: the item number, or the fraction group
};

// One part of a fractional item, a row of the dialog's part list, in the order added.
struct ParteItemFracionado {
    int nro_item = 0;              // 1 to N
    int id_material = 0;
    double quantidade = 0.0;       // the part's stored share (CotaParteFracionado)
    QString descricao;
    double valor_unit = 0.0;       // after the pricing rules, in cents
    double valor_unit_ref = 0.0;   // the product's price when the part was added
    double valor_fracionado = 0.0; // the part's share of the composition price: its line
    QString tamanho;               // the composition's size code, or empty
    QString tamanho_desc;
    int cod_impressora = 0;        // printer sector
    QString observacao;
    QString cod_ref;
    int id_categoria = 0;
    bool b_70pc_valor_unit = false;
    // The part's line as its document states it (its share × unit price, rounded once): what
    // is stored for it, never the unrounded share.
    double valor_linha() const { return ValorProduto(quantidade, valor_unit); }
};

struct ServicosRestaurante {
    std::function<ResultadoItensAcoes(QWidget* sender, const PedidoItensAcoes& pedido)> itensAcoes;
    // The parts of a confirmed composition; nothing when it was cancelled.
    std::function<std::optional<QList<ParteItemFracionado>>(QWidget* sender, bool habilita_valor_unitario,
                                                            bool b_item_maior_valor,
                                                            bool b_70pc_categoria_diferente)>
        itemFracionado;
};

ServicosRestaurante& servicosRestaurante();

// Through the entries above; a cancelled dialog when nobody set them.
ResultadoItensAcoes AbreItensAcoes(QWidget* sender, const PedidoItensAcoes& pedido);
std::optional<QList<ParteItemFracionado>> AbreItemFracionado(QWidget* sender, bool habilita_valor_unitario,
                                                             bool b_item_maior_valor,
                                                             bool b_70pc_categoria_diferente);

}  // namespace qvx
