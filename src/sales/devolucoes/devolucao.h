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
// (quantidade_devolvida) and what is returnable (quantidade_disponivel).
db::Result ItensVendaDevolucao(int idEmpresa, int idVenda);

// The refund payment form of the company (formapgto.b_devolucao); nothing when none.
std::optional<int> FormaPagamentoDevolucao(int idEmpresa);

// The unit value of a returned item: its total over its sold quantity, in cents.
double ValorUnitarioDevolucao(double totalItem, double quantidadeVendida);

struct LinhaDevolucao {
    int id_vendaitem = 0;
    QString descricao;
    double quantidade_devolucao = 0;
    double quantidade_dev_anterior = 0;
    double valor_unitario = 0;
    double quantidade = 0;  // sold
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
    double total() const;
    // The message that refuses the list as it stands; nothing when it can be returned.
    std::optional<QString> confere() const;

private:
    QList<LinhaDevolucao> linhas_;
};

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
};

// Records the return in one transaction: the sale is locked and the returnable quantities
// read again, so two terminals together never return more than was sold; then the credit
// or the refund, the returned quantities and the stock entries. On any error nothing is
// written: DevolucaoRecusada for a quantity above what is left, DbError otherwise.
void EfetuaDevolucao(const Devolucao& devolucao);

}  // namespace qvx::devolucoes
