#pragma once
// What the touch insertion screen computes without a window: the entries of a batch with
// their add-ons, their numbers and fraction groups, the amounts of an entry and the checks
// of "Adicionar Produto". The screen writes nothing; its caller writes the batch through
// GravaLoteItens.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "restaurant/itens/lote_itens.h"
#include "sales/servicos_restaurante.h"

namespace qvx::restaurante {

// One entry of the batch (cdsItensInseridos).
struct EntradaTouch {
    int item = 0;
    int id_material = 0;
    QString descricao;
    QString cod_referencia;
    double quantidade = 0;
    double valor_unitario = 0;
    double valor_acrescimo = 0;
    double valor_total = 0;
    double desconto = 0;
    QString observacao;
    int cod_impressora = 0;
    bool b_venda_tamanho = false;
    QString tamanho;
    QString tamanho_descricao;
    int item_fracionado = 0;  // 0: a whole item
    bool b_exige_70pc_valor_unit = false;
};

// One add-on of an entry (cdsOpcionaisInseridos).
struct OpcionalTouch {
    int item = 0;
    QString descricao;
    int id_opcional = 0;
};

// The amounts of an entry: its value is ValorProduto(quantity, unit price), as its document
// states it (a fraction part's quantity is its share of the composition); the surcharge, in
// cents, stands on its own, so the total is always value + surcharge − discount. A promotion
// discounts the line's value alone (CalculaDescontoItem without surcharge); the add-ons keep
// their price.
struct ValoresEntradaTouch {
    double acrescimo = 0;
    double desconto = 0;
    double total = 0;
};
ValoresEntradaTouch CalculaEntradaTouch(double quantidade, double valor_unitario, double acrescimo,
                                        std::optional<double> promocao_percentual);

// The product row as loaded: quantity × add-ons is its surcharge, quantity × unit price
// plus that its total.
double AcrescimoProdutoTouch(double quantidade, double total_opcionais);

// "Adicionar Produto"'s checks of a quantity (0.001 to 999999) and a unit price (above 0 up
// to 99999999): the message, empty when both hold.
QString ValidaEntradaTouch(double quantidade, double valor_unitario);

inline constexpr int kTamanhoObservacaoTouch = 200;  // as ite_006 holds it
// The product's name in the item grids of the touch screens keeps room for this many
// characters beside the number columns.
inline constexpr int kCaracteresNomeTouch = 20;

class EntradasTouch {
public:
    // The number the next entry takes: the last entry's + 1, 1 when the list is empty.
    int item_atual() const;
    // Appends the entry under the next number with its add-ons; returns the number.
    int adiciona(EntradaTouch entrada, const QList<OpcionalTouch>& opcionais);
    // The next fraction group: the largest group among the entries + 1.
    int proximoGrupo() const;
    // Removes the entry, or every entry of its fraction group, with their add-ons.
    void remove(int item);
    const EntradaTouch* entrada(int item) const;
    double valor_total_itens() const;

    const QList<EntradaTouch>& itens() const { return itens_; }
    const QList<OpcionalTouch>& opcionais() const { return opcionais_; }
    QList<OpcionalTouch> opcionaisDe(int item) const;

    // As the batch writer takes them.
    QList<ItemInserido> itensLote() const;
    QList<OpcionalInserido> opcionaisLote() const;

private:
    QList<EntradaTouch> itens_;
    QList<OpcionalTouch> opcionais_;
};

// What the touch fractional-item screen hands back: its parts, the sum of the add-ons
// chosen for the composition and those add-ons; the screen registered as
// "TfrmVendaItemFracionadoTouch" implements it.
struct OpcionalEscolhidoTouch {
    int id_opcional = 0;
    QString descricao;
    double valor = 0;
};
class FracionadoTouch {
public:
    virtual ~FracionadoTouch() = default;
    virtual QList<ParteItemFracionado> partesFracionado() const = 0;
    virtual double SomaOpcionais() const = 0;
    virtual QList<OpcionalEscolhidoTouch> opcionaisFracionado() const = 0;
};

// The entries of a confirmed composition: one per part under the next group, each with its
// share of the add-ons to the cent as its surcharge (the remainder on the last part; not in
// its own base) and every add-on;
// `promocao` gives a part's promotion by its category, if any.
void AdicionaFracionadoTouch(EntradasTouch& entradas, const QList<ParteItemFracionado>& partes, double soma_opcionais,
                             const QList<OpcionalEscolhidoTouch>& opcionais,
                             const std::function<std::optional<double>(int id_categoria)>& promocao);

}  // namespace qvx::restaurante
