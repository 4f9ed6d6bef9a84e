#pragma once
// The rules of the stock transfer between sectors apart from its window: the items of the
// origin sector, the checks of a new row in their order, the confirm (each row an exit that
// names the destination and an entry, all rows or none, the origin balances read again
// under lock), the receipt text and the history of the transfers.

#include <QDateTime>
#include <QList>
#include <QString>
#include <stdexcept>

#include "registers/comum/recusa.h"
#include "shell/db/connection.h"

namespace qvx::cadastros {

// An item with a balance row in the origin sector.
struct ItemOrigem {
    int id_material = 0;
    QString descricao_material;
    QString codigo_material;
    double quantidade = 0.0;
    double preco = 0.0;  // the item's cost
    QString tipo;
};
// Products of the company, or its active ingredients, with a balance in the sector.
QList<ItemOrigem> itensDoSetor(const QString& tipo, int idSetor);

struct LinhaTransferencia {
    QString codigo;
    QString descricao;
    int id_estoque_origem = 0;
    QString estoque_origem;
    int id_estoque_destino = 0;
    QString estoque_destino;
    double qtd_estoque_transferido = 0.0;
    double valor_total_produto = 0.0;  // quantity x cost; shown, never posted
    int id_produto = 0;
    QString tipo_material;
};

// What the window holds when a row is to be inserted; empty kind or 0 sector for none.
struct InsercaoTransferencia {
    QString tipo;
    int idOrigem = 0;
    QString origem;
    int idDestino = 0;
    QString destino;
    double quantidade = 0.0;
    QString codigo;
    int linhaAtual = -1;
};
struct ResultadoInsercao {
    Verificacao recusa;  // the first check failed, naming the control to focus
    LinhaTransferencia linha;
};
ResultadoInsercao verificaInsercaoTransferencia(const QList<LinhaTransferencia>& lista,
                                                const QList<ItemOrigem>& itensOrigem,
                                                const InsercaoTransferencia& insercao);

inline const QString kQuantidadeMaiorQueEstoque =
    QStringLiteral("A QUANTIDADE A SER TRANSFERIDA É MAIOR QUE O ESTOQUE ATUAL DO PRODUTO!");

// A row whose origin no longer holds its quantity when the transfer is confirmed.
class TransferenciaRecusada : public std::runtime_error {
public:
    explicit TransferenciaRecusada(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem)
    {
    }
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

// Posts the list in one transaction, every movement at `momento`, by the user. Raises
// TransferenciaRecusada (nothing posted) when an origin holds less than its row, DbError
// on a database failure (nothing posted either).
void confirmaTransferencia(const QList<LinhaTransferencia>& lista, int idUsuario, const QDateTime& momento,
                           db::Connection& c = db::mainConnection());

// The receipt in the printer's tag language, laid out for `colunas` columns; origin and
// destination are those of the row `linhaAtual`.
QString textoTransferencia(const QList<LinhaTransferencia>& lista, int linhaAtual, const QString& responsavel,
                           const QDateTime& momento, int colunas);

// The transfers out of a sector on one day, one line per time, origin, destination and user.
struct TransferenciaHistorico {
    QDateTime momento;
    QString origem;
    QString destino;
    QString usuario;
};
QList<TransferenciaHistorico> historicoTransferencias(const QString& tipo, int idOrigem, const QDate& dia);

struct ItemTransferido {
    QString codigo;
    QString descricao;
    double quantidade = 0.0;
    double valorTotal = 0.0;  // at the item's current cost
};
// The items posted as transfer exits at exactly that time.
QList<ItemTransferido> itensTransferidos(const QString& tipo, const QDateTime& momento);

}  // namespace qvx::cadastros
