#pragma once
// Returns of closed sales: the sales that still have something returnable, their items,
// the list of what is being returned, and the return itself (returned quantities, stock
// entries, and a store credit to a customer or a cash refund).

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

#include "shell/db/result.h"

namespace qvx::devolucoes {

enum class CampoBuscaVenda { Cliente, NumeroVenda, Cupom };

// Closed sales of the company created from `inicio` to the end of `fim` with some item
// still returnable, newest first: nro_venda, numero_cupom, data_venda, nome_cliente,
// valor_venda, tipo_venda, responsavel, id_venda, id_cliente.
db::Result VendasParaDevolucao(int idEmpresa, const QDate& inicio, const QDate& fim, CampoBuscaVenda campo,
                               const QString& termo);

// The sale's items that were not cancelled, in item order, with what was returned so far
// (quantidade_devolvida), what is returnable (quantidade_disponivel), what the items
// received (valor_venda, shared by ValorRecebidoItem), the couvert and delivery fee the sale
// charged beside them (valor_da_venda) and what is returnable of all its items
// (disponivel_venda).
db::Result ItensVendaDevolucao(int idEmpresa, int idVenda);

// The refund payment form of the company (formapgto.b_devolucao); nothing when none.
std::optional<int> FormaPagamentoDevolucao(int idEmpresa);

// The unit value of a returned item, shown beside it: what the sale received for it over its
// sold quantity, in cents.
double ValorUnitarioDevolucao(double totalItem, double quantidadeVendida);

// What the sale received for one of its items: what the items received (their value after
// the closing's discounts and surcharges, the service fee included; the couvert and the
// delivery fee are the sale's, not the items') shared among its items by their totals, each
// the difference of two rounded running shares, so the items' shares add up to it to the
// cent. `itensAnteriores` is the sum of the totals of the items before this one.
double ValorRecebidoItem(double valorVenda, double totalItens, double itensAnteriores, double totalItem);

// What returning `quantidade` more units of an item gives back of what the sale received for
// it (`recebidoItem`): the share of the units returned by then less the share of those
// returned before, so the last unit returned takes the last cent.
double ValorDevolucao(double recebidoItem, double quantidadeVendida, double devolvidaAntes, double quantidade);

struct LinhaDevolucao {
    int id_vendaitem = 0;
    QString descricao;
    double quantidade_devolucao = 0;
    double quantidade_dev_anterior = 0;
    double valor_unitario = 0;
    double quantidade = 0;  // sold
    double valor_recebido = 0;  // what the sale received for the item
    double valor_total = 0;
    int id_material = 0;
    int id_setor = 0;
};

// What is being returned, one row per sale item.
class ListaDevolucao {
public:
    // Adds the item of row `linha` of ItensVendaDevolucao with all its returnable quantity;
    // false when the item is already in the list.
    bool seleciona(const db::Result& itens, int linha);
    void remove(int indice);
    // A quantity of 0 or less stands for all that is left of the item.
    void setQuantidade(int indice, double quantidade);

    const QList<LinhaDevolucao>& linhas() const { return linhas_; }
    bool vazia() const { return linhas_.isEmpty(); }
    // The lines' values, and the couvert and delivery fee when the list returns all that is
    // left of the sale.
    double total() const;
    // The message that refuses the list as it stands; nothing when it can be returned.
    std::optional<QString> confere() const;

private:
    QList<LinhaDevolucao> linhas_;
    double valorDaVenda_ = 0;
    double disponivelVenda_ = 0;
};

// Whether `linhas` return all that is left of a sale whose items have `disponivelVenda`
// returnable (in thousandths of a unit): the return that gives back the sale's couvert and
// delivery fee.
bool DevolveVendaInteira(const QList<LinhaDevolucao>& linhas, double disponivelVenda);

// A return refused with the reason in Portuguese; nothing was written.
class DevolucaoRecusada : public std::runtime_error {
public:
    explicit DevolucaoRecusada(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

struct Devolucao {
    int id_empresa = 0;
    int id_venda = 0;
    int id_usuario = 0;     // who authorised it
    int id_caixa = 0;       // the open cash session
    bool credito_cliente = true;  // store credit; otherwise a cash refund
    int id_cliente = 0;     // credited customer
    int id_formapgto_devolucao = 0;
    QString observacao;     // trimmed; empty: "Devolução de itens da venda <sale>"
    QList<LinhaDevolucao> linhas;
    // The total the screen showed; when set, a total recomputed under the lock that differs
    // refuses the return with both figures, nothing written.
    std::optional<double> valor_mostrado;
};

// Records the return in one transaction: the sale is locked, checked still closed (a sale
// cancelled on another terminal meanwhile gives nothing back) and its returnable quantities
// and values read again, so two terminals together never return more than was sold nor
// refund more than was paid; then the credit or the refund, the returned quantities and the
// stock entries; the return of all that is left gives the couvert and delivery fee back too,
// and a credit names its account movement. Returns the value given back. On any error
// nothing is written: DevolucaoRecusada for a sale no longer closed, an NFC-e of the sale
// being issued or a quantity above what is left (compared in thousandths),
// CaixaNaoAberto for a cash refund into a session closed elsewhere, DbError otherwise.
double EfetuaDevolucao(const Devolucao& devolucao);

}  // namespace qvx::devolucoes
