#pragma once
// The rows the item actions work on: the live items of a sale with their discount, the
// add-ons chosen for them, and the writes of each action, each one transaction.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "sales/venda.h"

namespace qvx::restaurante {

// One live item of the sale, as the item actions show and edit it.
struct ItemVendaAcao {
    int id_empresa = 0;
    int id_venda = 0;
    int nro_item = 0;
    double qtdevenda = 0.0;
    double vlrvenda = 0.0;
    QString descricao_item;
    QString observacao;
    QDateTime data_hora_lancamento;
    int cod_status = 0;
    QString status;
    double desconto = 0.0;       // money
    double desconto_perc = 0.0;
    double valor_total = 0.0;    // as stored
    double valor_total_calc = 0.0;  // after the discount being edited
    int id_material = 0;
    std::optional<int> item_fracionado;
    double acrescimo = 0.0;
    QString tipo_venda;
    QString descricao_mesa;
    int nro_venda = 0;
    QString fracionado;          // "SIM" for a part of a fractional item
    double qtdevenda_old = 0.0;  // to restore a refused quantity
    QString justificativa_cancelamento;
};

// An add-on chosen for an item (vendaitemopcional), with the add-on's price and text.
struct OpcionalItemVenda {
    int id_venda = 0;
    int id_empresa = 0;
    int id_vendaitem = 0;
    int id_opcional = 0;
    double valor = 0.0;
    QString descricao;
};

// An add-on of the company that may be chosen.
struct OpcionalDisponivel {
    int id_opcional = 0;
    QString descricao;
    double valor = 0.0;
};

// The login company's items of the sale outside states 0 to 3, by item number.
QList<ItemVendaAcao> CarregaItensVenda(int id_venda);
// The add-ons saved for the sale's items.
QList<OpcionalItemVenda> CarregaOpcionaisVenda(int id_venda);
// The add-ons offered for product `id_material`, by description: its own list when the
// register gave it one, else every active add-on of the company.
QList<OpcionalDisponivel> CarregaOpcionaisDisponiveis(int id_material);

// Discount and total of the item from its percent, with CalculaDescontoItem.
void CalculaDescontoTotal(ItemVendaAcao& item);
// A discount typed in money, from nothing (an empty text) up to the item's gross; the percent
// follows and the discount and total are taken again from it. A text that is no such number
// (a sign, "2.50", more than the item) is refused with the reason, naming the field, and the
// item is left as it was: never clamped, never 0.
std::optional<QString> AplicaDescontoValor(ItemVendaAcao& item, const QString& texto);

// A typed quantity; the message that refused it, or nothing when it was taken. A refused
// or emptied quantity returns to the one loaded.
std::optional<QString> AplicaQuantidade(ItemVendaAcao& item, const QString& texto);

// The items of the fraction group of `item`, or `item` alone.
QList<int> ItensDoGrupo(const QList<ItemVendaAcao>& itens, const ItemVendaAcao& item);
bool TemOpcional(const QList<OpcionalItemVenda>& opcionais, int nro_item, int id_opcional);
// Adds the add-on to the item, or to every item of its fraction group, once each.
void AdicionaOpcional(QList<OpcionalItemVenda>& opcionais, const QList<ItemVendaAcao>& itens,
                      const ItemVendaAcao& item, const OpcionalDisponivel& opcional);
// Removes the add-on from the item, or from every item of its fraction group.
void RemoveOpcional(QList<OpcionalItemVenda>& opcionais, const QList<ItemVendaAcao>& itens,
                    const ItemVendaAcao& item, int id_opcional);
QList<OpcionalItemVenda> OpcionaisDoItem(const QList<OpcionalItemVenda>& opcionais, int nro_item);

// An item the kitchen's print queue has in hand (claimed by a living station's pass, or
// locked by its claim at that moment): the write is refused at once, nothing written.
inline const QString kItemSendoImpresso = QStringLiteral(
    "Este item está sendo impresso na cozinha neste momento; aguarde um instante e tente novamente.");
class ItemSendoImpresso : public EscritaVendaRecusada {
public:
    ItemSendoImpresso() : EscritaVendaRecusada(kItemSendoImpresso) {}
};

// The writes of "Confirma"; each is one transaction, refused (ItemSendoImpresso) when one of
// the items it writes is being printed in the kitchen, so an error leaves every row as it was,
// under the sale's row lock and its hold against a closing: VendaSendoEncerrada, nothing
// written, while the sale's closing is under way, VendaNaoAberta once the sale is no longer
// open (as for the cancellation below).
void GravaObservacoes(const QList<ItemVendaAcao>& itens);
void GravaDescontos(const QList<ItemVendaAcao>& itens);
void GravaQuantidades(const QList<ItemVendaAcao>& itens);
void GravaOpcionais(int id_venda, const QList<OpcionalItemVenda>& opcionais);
// Cancels the item, or every live item of the fraction group, for the user and the reason.
void CancelaItens(int id_venda, const ItemVendaAcao& item, int id_usuario, const QString& justificativa);

}  // namespace qvx::restaurante
