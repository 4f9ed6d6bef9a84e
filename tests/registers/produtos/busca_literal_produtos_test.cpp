// The product list's search finds "%", "_" and "\" as typed, at the start and anywhere,
// instead of taking them for wildcards.

#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/consulta_produto.h"

namespace qvx::cadastros {
namespace {

using BuscaLiteralProdutos = test::CadastrosProduto;

// The descriptions the list shows for a search of the description.
QStringList encontrados(const char* texto, bool parcial)
{
    const db::Result r = ConsultaProdutos(filtroProdutos(CampoBuscaProduto::Descricao, QString::fromUtf8(texto), parcial));
    QStringList descricoes;
    for (int i = 0; i < r.rowCount(); ++i)
        descricoes << r.text(i, 1);
    return descricoes;
}

TEST_F(BuscaLiteralProdutos, DescriptionSearchMatchesTheTextAsTyped)
{
    produto(1, "1", "50% DESCONTO");
    produto(2, "2", "500 ML");
    produto(3, "3", "A_B");
    produto(4, "4", "AXB");
    produto(5, "5", "CAFE 50%");
    produto(6, "6", "XA_B");
    produto(7, "7", "C\\D");
    produto(8, "8", "CD");
    struct Caso {
        const char* texto;
        QStringList noInicio, emQualquerParte;
    };
    const Caso casos[] = {
        {"50%", {"50% DESCONTO"}, {"50% DESCONTO", "CAFE 50%"}},
        {"a_b", {"A_B"}, {"A_B", "XA_B"}},
        {"c\\d", {"C\\D"}, {"C\\D"}},
        {"_", {}, {"A_B", "XA_B"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(encontrados(c.texto, false), c.noInicio);
        EXPECT_EQ(encontrados(c.texto, true), c.emQualquerParte);
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

}  // namespace
}  // namespace qvx::cadastros
