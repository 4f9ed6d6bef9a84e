#pragma once
// What the delivery order entry writes without its window: the new order with its number
// (the sale id, or counted per cash session), the fee of the customer's district and the
// pick-up box, the state the first confirmation gives, and the deletion that falls back to
// inactivating an order the database keeps.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <optional>

#include "sales/servicos_restaurante.h"

namespace qvx::restaurante {

// The customer's district fee (bairro.bai_003), else the company's default
// (empresas.taxadeliverypadrao), else 0.00.
double TaxaEntregaCliente(int id_cliente);

struct PedidoEntrega {
    int id_venda = 0;
    int nro_venda = 0;
};
// A new order of the customer in state 0 on the terminal's cash session, charging the fee
// of his district. Numbered per cash session when `numeroPorCaixa`
// (CKNUMEROVENDAPORCAIXADELIVERY), under the same lock as the sale id.
PedidoEntrega CriaPedidoEntrega(int id_cliente, bool numeroPorCaixa);

// The fee rule: the customer's fee while charging (not a pick-up), else 0; the total again.
// Writes b_taxa_entrega, ven_008 and ven_009 under the order's lock, unless the order was
// finished or cancelled meanwhile (kPedidoEntregaEncerrado shown). Returns the fee.
double AplicaTaxaEntrega(int id_venda, int id_cliente, bool retirada);

// The customer typed into the order, 0 for none. A customer of the company gives the order
// his CPF when it has none; an id of no customer leaves the order without one. Then the fee
// rule (his fee unless a pick-up, 0 without a customer) and the total, under the order's
// lock. False when the id names no customer; nothing, after its message, when the order is
// no longer open.
std::optional<bool> DefineClienteEntrega(int id_venda, int id_cliente, bool retirada);

// The fee typed over the rule's (CKPERMITEALTERARTAXADELIVERY): none or a negative one is 0;
// the total again. Returns the fee written; nothing, after its message, when the order is
// no longer open.
std::optional<double> GravaTaxaDigitada(int id_venda, std::optional<double> taxa);

// What the order window shows of its customer.
struct ClientePedidoEntrega {
    QString nome, telefone1, telefone2, celular1, celular2, celular3;
    QString endereco, endereco_numero, endereco_complemento, bairro, cidade, cep, endereco_referencia;
    int pontos_atuais = 0;
    int nro_vendas = 0;  // this order's place among his purchases: 1 + his closed sales
};
std::optional<ClientePedidoEntrega> CarregaClienteEntrega(int id_cliente);

// The order's scheduled day and time and its observations.
void GravaAgendamentoEntrega(int id_venda, const QDate& dia, const QTime& hora, const QString& observacao);

// After the payment step: a state-0 order becomes 19 when scheduled, else 8; others stay.
// Returns the state.
int ConfirmaPedidoEntrega(int id_venda);

// "Excluir": the order deleted; false when the database keeps it (rows refer to it).
bool ExcluiPedidoEntrega(int id_venda);
// The refused deletion's Yes: state 3.
void InativaPedidoEntrega(int id_venda);

inline const QString kPerguntaInativarPedido =
    QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema. "
                   "Gostaria de inativar o item?");

// The states an order's items are written in: new, in the kitchen, scheduled. An order
// finished or cancelled meanwhile is not rewritten.
inline const QString kPedidoEntregaEncerrado =
    QStringLiteral("Esta venda foi finalizada ou cancelada em outro terminal e não pode mais ser alterada!");

// One item of the product line.
struct ItemPedidoEntrega {
    int mat_001 = 0;
    double quantidade = 0;
    double valor_unitario = 0;  // the price charged (the size's, the 70 % one, or typed)
    QString observacao;
    QString tamanho;            // empty when not sold by size
    int setor_impressao = 0;    // mat_021
    int id_categoria = 0;
    bool regra70 = false;       // the 70 % minimum set the price
};
// The item written under the sale's lock, its number the sale's highest plus one, with the
// delivery promotion of its category. The refusal text otherwise (quantity, price, or the
// order no longer open).
struct ResultadoItemEntrega {
    int ite_001 = 0;
    std::optional<QString> recusa;
};
ResultadoItemEntrega InsereItemEntrega(int id_venda, const ItemPedidoEntrega& item);

// A confirmed fractional item: its parts as one group of the order by the sales' fractional
// writer (group and numbers under the sale's lock), each with the delivery promotion of its
// category. Returns the group; 0 with its message when a part is refused or the order is no
// longer open, nothing written.
int InsereFracionadoEntrega(int id_venda, const QList<ParteItemFracionado>& partes);

// Deletes the item and, for a part of a fraction group, its whole group with their add-ons.
// False with the refusal shown when the order is no longer open.
bool ExcluiItemEntrega(int id_venda, int ite_001);

// An item ticked in the previous orders: its sale, number and group.
struct ItemVendaAnterior {
    int id_venda = 0;
    int item_venda = 0;
    int item_fracionado = 0;  // 0 for a whole item
};
// Copies the ticked items into the order at today's prices, the fraction groups first with
// new group numbers, then the whole items, each with its add-ons: all or none, under the
// sale's lock. False (nothing written) when the order is no longer open.
bool CopiaItensAnteriores(int id_venda, const QList<ItemVendaAnterior>& itens);

// The order's item and add-on rows as stored (every column), kept by "Editar" for "Cancelar".
struct CopiaItensPedido {
    QList<QVariantMap> itens;
    QList<QVariantMap> opcionais;
};
CopiaItensPedido CopiaItensEntrega(int id_venda);
// Puts the kept rows back, exactly, in one unit under the sale's lock: a failure half-way
// changes nothing. False when the order is no longer open or the write failed.
bool RestauraItensEntrega(int id_venda, const CopiaItensPedido& copia);

}  // namespace qvx::restaurante
