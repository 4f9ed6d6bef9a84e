#pragma once
// Bulk price adjustment of the login company's products: the proposed cost, sale and term
// prices computed by the database for one kind of adjustment, the checks before writing,
// and the write of the ticked rows in one transaction.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qvx::cadastros {

// In the order of "Tipo de ajuste".
enum class TipoReajuste {
    PrecoVenda,
    PrecoPrazo,
    PrecoCusto,
    VendaPeloCusto,
    PrazoPeloCusto,
    CustoMantendoMargem,
};
QStringList tiposReajuste();

struct FiltroReajuste {
    QString codigo;                   // mat_004; empty for any
    std::optional<int> categoria;     // nothing for "(TODAS)"
    bool somenteAtivos = true;
    double percentual = 0;            // 0 to 1000
    TipoReajuste tipo = TipoReajuste::PrecoVenda;
};

struct LinhaReajuste {
    int mat_001 = 0;
    QString descricao;
    QString cod_ref;
    double valor_custo = 0, valor_venda = 0, valor_venda2 = 0, margem = 0;
    double margem_lida = 0;  // the margin as read; `margem` may be typed over
    double valor_custo_reajustado = 0, valor_venda_reajustado = 0, valor_prazo_reajustado = 0;
    bool marcado = true;
};

// The company's products by description, every row ticked.
std::vector<LinhaReajuste> consultaReajuste(const FiltroReajuste& filtro);

// The refusal of the first ticked row that would be left without a price (or, for the
// kinds that touch it, a term price), or of no row ticked; nothing when the rows may go.
std::optional<QString> recusaReajuste(const std::vector<LinhaReajuste>& linhas, TipoReajuste tipo);

// Writes the ticked rows' new prices and margin, all or none. Throws db::DbError.
void gravaReajuste(const std::vector<LinhaReajuste>& linhas);

}  // namespace qvx::cadastros
