#pragma once
// The product list's rows: every product of the login company, whatever its state, with
// its category and unit, sorted by description, optionally filtered by one search.

#include <QString>

#include "shell/db/params.h"
#include "shell/db/result.h"

namespace qvx::cadastros {

enum class CampoBuscaProduto { Descricao, Codigo, Categoria };

struct FiltroProdutos {
    QString sql;  // one line, " and ..."; empty for no filter
    db::Params params;
};

// The search: the trimmed text as typed (likePattern), found anywhere when `parcial` and
// at the start otherwise, compared upper-cased with like against the description, the code
// or the category's name. The text is bound, never part of the statement; an empty text
// finds every row.
FiltroProdutos filtroProdutos(CampoBuscaProduto campo, const QString& texto, bool parcial);

// Columns mat_004, mat_003, cat_002, unidade, mat_008, ncm, situacao, and hidden mat_001,
// emp_001, id_situacao.
db::Result ConsultaProdutos(const FiltroProdutos& filtro = {});

}  // namespace qvx::cadastros
