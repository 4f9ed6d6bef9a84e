#pragma once
// The rules of the stock movement screen apart from its window: the item, supplier and
// sector lookups, the price recalculation and the posting of one movement.

#include <QDate>
#include <QString>
#include <optional>

#include "shell/db/connection.h"

namespace qvx::cadastros {

// The code the screen shows for the item the caller named (a product's mat_004, an
// ingredient's number); nothing when the item does not exist in the company.
std::optional<QString> codigoDoItem(const QString& tipo, int id);

struct ItemMovimento {
    int id = 0;
    QString descricao;
    double custo = 0.0;
    double venda = 0.0;
    double margem = 0.0;
    int idSetor = 0;  // the item's own sector, 0 for none
};
// A product by its exact code; an ingredient by its number (text that is not a whole
// number finds nothing).
std::optional<ItemMovimento> localizaItemMovimento(const QString& tipo, const QString& codigo);

// The supplier and sector lookups of their edits.
struct Consulta {
    enum class Resultado { Vazio, Invalido, NaoEncontrado, Encontrado };
    Resultado resultado = Resultado::Vazio;
    int id = 0;
    QString nome = {};
};
Consulta localizaFornecedorAtivo(const QString& texto);
Consulta localizaSetor(const QString& texto);

// Cost, sale price and margin, unrounded; each change recomputes the others.
struct PrecosMovimento {
    double custo = 0.0;
    double venda = 0.0;
    double margem = 0.0;  // percent over the cost

    void margemAlterada();
    void vendaAlterada();
    void custoAlterado();
};

struct Movimento {
    int idItem = 0;
    QString tipoItem = {};  // "M" or "C"
    double quantidade = 0.0;
    bool saida = false;
    QString observacao = {};
    bool movimentaComposicao = false;
    int idFornecedor = 0;
    double custo = 0.0;
    double venda = 0.0;
    QDate data = {};
    int idSetor = 0;
};
// One entry or exit, which also stores the sale price and the cost when above 0.
void postaMovimento(const Movimento& m, db::Connection& c = db::mainConnection());

}  // namespace qvx::cadastros
