#pragma once
// A copy of a product of the login company under a new number and code: every column of the
// source with the values typed in the duplication dialog, its recipe lines and its stock
// balance set to the typed quantity, all in one transaction.

#include <QString>

namespace qvx::cadastros {

struct DadosDuplicacao {
    QString codigo;     // mat_004, as typed
    QString descricao;  // mat_003
    double estoque = 0;
    double custo = 0;
    double preco = 0;
    double margem = 0;
    double prazo = 0;
    double atacado = 0;
};

// Returns the new product's mat_001 (the company's next, taken under the key lock).
// Throws db::DbError; nothing is stored then.
int duplicaProduto(int idOrigem, const DadosDuplicacao& dados);

}  // namespace qvx::cadastros
