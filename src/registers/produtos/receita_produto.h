#pragma once
// A product's recipe: the ingredients, with their quantities, that make up one unit of the
// product. Lines are written to the database at once, apart from the product's own save.

#include <QString>
#include <optional>

#include "shell/db/result.h"

namespace qvx::cadastros {

struct IngredienteReceita {
    int id_composicao = 0;
    QString descricao;
    QString unidade;   // abbreviation of the ingredient's unit
    double valor_custo = 0.0;
};

// The ingredient of the login company with that number, in any state, with its unit.
// None: "Item não encontrado!".
std::optional<IngredienteReceita> BuscaIngredienteReceita(int id_composicao);

inline constexpr double kQuantidadeMaximaReceita = 999999.0;

enum class ResultadoItemReceita { Inserido, SemIngrediente, QuantidadeInvalida };

// Puts the ingredient into the product's recipe with the quantity, replacing the line the
// ingredient may already have (one line per ingredient). Refuses, with its message and
// nothing written, a missing ingredient ("Não foi informado nenhum item a adicionar!") and
// a quantity of 0 or less or above 999999 ("Quantidade inválida!").
ResultadoItemReceita InsereItemReceita(int id_material, const std::optional<IngredienteReceita>& ingrediente,
                                       double quantidade);

// Asks "Deseja excluir o registro? Esta ação não pode ser desfeita!" and on Yes deletes
// the ingredient's line of the product's recipe. True when a line was deleted.
bool ExcluiItemReceita(int id_material, int id_composicao);

// The recipe's lines: id_composicao, descricao, quantidade, uni_003, valor_custo and
// custo_total (valor_custo x quantidade, 0 when empty).
db::Result LinhasReceita(int id_material);

}  // namespace qvx::cadastros
