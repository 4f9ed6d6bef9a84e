#pragma once
// The product under entry at the point of sale, with everything its checks need, read in
// one statement: the product, its unit and the company's size captions (inner joins: a
// product without them is not found), its stock, the company's negative-stock switch,
// its live quantity in the sale, its category's promotion and the sale's last item number.

#include <QString>
#include <optional>

namespace qvx::db {
class Result;
}

namespace qvx::pdv {

struct ProdutoPdv {
    int id_material = 0;
    QString descricao;
    int id_situacao = 0;
    QString unidade;
    double valor_unit = 0;        // list price mat_008
    double valor_unit_prazo = 0;  // term price valor_tabela2, null as 0
    QString cod_ref;              // the code without leading zeros
    int ultimo_item = 0;          // the sale's highest item number, 0 when none
    int cod_impressora = 0;
    QString tamanho_padrao;
    bool b_venda_tamanho = false;
    bool b_peso_balanca = false;
    double tara_balanca = 0;
    int id_categoria = 0;
    bool b_exige_alterar_preco_venda = false;
    bool b_venda_atacado = false;
    double quantidade_atacado = 0;
    double valor_atacado = 0;
    double estoque = 0;                  // balance in the product's own sector first, 0 when none
    bool proibe_estoque_negativo = false;  // empresas.config_vende_estoque_negativo
    double quantidade_na_venda = 0;      // sum of the product's live items in the sale
    std::optional<double> desconto_promocao;  // percent of the point of sale's promotion
};

// The company's product in state 4 or 3 whose code without leading zeros is `codigo`
// (given without them); an active one before an inactive one. `id_venda` 0: no sale yet.
std::optional<ProdutoPdv> BuscaProdutoPdv(const QString& codigo, int id_venda);
// The same for the product `id_material` (a quote's item).
std::optional<ProdutoPdv> BuscaProdutoPdvPorId(int id_material, int id_venda);

// The fifteen columns every product lookup of a sale selects first, in the order of the
// fields from id_material to b_exige_alterar_preco_venda, read from the first row; returns
// the next column.
int LeColunasProduto(const db::Result& r, ProdutoPdv& p);

}  // namespace qvx::pdv
