#pragma once
// What the pre-bill and the closing receipt of a table or tab print: the item lists (whole
// items, grouped or not, and fractional items), their add-on lines, the pre-bill totals
// (qrVendaMesaRep), the advance payments with what is still to pay, and the receipt
// content built from them. Every query binds its values.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "shell/printing/cupom_pos.h"

namespace qvx::restaurante {

struct ItemContaRep {
    int ite_001 = 0;  // minus the product id on a grouped line
    double qtdevenda = 0;
    double vlrvenda = 0;
    QString descricao_item;  // the product, with the company's name of its size
    QString observacao;
    QDateTime data_hora_lancamento;
    int sit_001 = 0;
    QString situacao;
    double desconto = 0;
    double valor_total = 0;
    double valor_taxa10 = 0;
    double valor_total_taxa10 = 0;
    int numero_pedido = 0;  // 999 on a grouped line
    int mat_001 = 0;
    int item_fracionado = 0;
    QString qtd_fracao;  // fractional items: "1/2", "1/3", "1/4" or empty
};

struct OpcionalContaRep {
    int ite_001 = 0;  // the item it goes under
    QString descricao;
    double valor = 0;
};

// qrVendaItemRep: the live whole items; grouping keeps those with add-ons (acrescimo > 0)
// as they are and sums the others per product, size, price, observation, state, discount
// and group, numbered minus the product so that they come first.
QList<ItemContaRep> qrVendaItemRep(int id_venda, bool agrupar_itens, int flag_taxa_10);
// qrVendaItemFracionadoRep: the live items of fraction groups, by item number.
QList<ItemContaRep> qrVendaItemFracionadoRep(int id_venda, int flag_taxa_10);
// qrVendaItemOpcional: one "Opcional: " line per add-on of an item, priced by its quantity.
QList<OpcionalContaRep> qrVendaItemOpcional(int id_venda);
// qrVendaItemFracionadoOpcional: per fraction group and add-on, summed over the parts and
// put under the group's last item.
QList<OpcionalContaRep> qrVendaItemFracionadoOpcional(int id_venda);

// One row per sale over its live items (state 4).
struct TotaisMesaRep {
    int id_mesa = 0;
    int nro_mesa = 0;
    QString descricao_mesa;
    QString obs_mesa;
    QDateTime data_abertura;
    int nro_pessoas = 0;
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
    QString cpf_cliente;
    QString tipo_venda;
    int nro_venda = 0;
    double valor_venda = 0;  // = total_itens
    double total_itens = 0;
    double valor_tx = 0;
    double valor_desconto = 0;  // = valor_desconto_itens
    double valor_desconto_itens = 0;
    int nro_itens = 0;
    double total_couvert = 0;
    double valor_total_venda = 0;
    double valor_antecipado = 0;
    double valor_pessoa = 0;  // unrounded: printed with two decimals
    QDateTime data_atual;
};

// The pre-bill totals, also read by the advance-payment receipt; nothing when the sale
// does not exist.
std::optional<TotaisMesaRep> qrVendaMesaRep(int id_venda, int emp, bool flag_couvert_mesa, double valor_couvert_masc,
                                            double valor_couvert_fem, int flag_taxa_10);

inline const QString kPagamentoPendente = QStringLiteral("PAGAMENTO PENDENTE");

// qrVendaPagAntecipado: the active advance payments by their form's name, then
// "PAGAMENTO PENDENTE": the slip's total (the live items, their fee and the couvert the
// slip charges, `total_couvert`) less those payments, so the three figures of one slip agree.
QList<CupomPOSPagamento> qrVendaPagAntecipado(int id_venda, int flag_taxa_10, double total_couvert);

// The receipt's items: whole items with their add-on lines, fractional items with their
// fraction and the group's add-on lines.
void ItensContaCupom(CupomPOS& cupom, int id_venda, bool agrupar_itens, int flag_taxa_10);

}  // namespace qvx::restaurante
