/*
 * Checks the product search: filtroProdutos turns a field, a text and a prefix-or-contains choice
 * into a filter, and ConsultaProdutos runs it for the logged-in company. The products have
 * overlapping texts, so a wrong field, a wrong match mode or a lost company condition would change
 * the expected lists.
 */
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/consulta_produto.h"

namespace qvx::cadastros {
namespace {

using test::execSql;

class ConsultaProduto : public test::CadastrosProduto {
protected:
    void SetUp() override
    {
        // The base setup empties the companies and inserts categories 1 and 2, so it must run
        // before these rows.
        CadastrosProduto::SetUp();
        execSql("insert into categoria (cat_001, emp_001, cat_002) values (3, 1, 'SOBREMESAS'), (4, 1, 'Bebê');");
        produto(1, "7894900011517", "COCA COLA 2L");
        produto(2, "SC01", "SUCO COCA", 2);
        produto(3, "D'AG", "COPO D'AGUA", 3);
        produto(4, "X1", "MINGAU", 4);
        // Product 9 is inactive and has no category, and must still be listed. The second row
        // shares id 1 with COCA COLA 2L but belongs to company 2, and must not appear.
        execSql("insert into materiais (mat_001, emp_001, mat_004, mat_003, sit_001) values (9, 1, 'ZZ', 'ANTIGO', 3);"
                "insert into materiais (mat_001, emp_001, mat_004, mat_003) values (1, 2, 'COCA', 'COCA DA OUTRA')");
    }

    static QStringList descricoes(CampoBuscaProduto campo, const QString& texto, bool parcial)
    {
        const db::Result r = ConsultaProdutos(filtroProdutos(campo, texto, parcial));
        QStringList lista;
        for (int i = 0; i < r.rowCount(); ++i)
            lista.append(r.text(i, 1));
        return lista;
    }
};

TEST_F(ConsultaProduto, EveryProductOfTheCompanyByDescriptionWhateverItsState)
{
    const db::Result r = ConsultaProdutos();
    ASSERT_EQ(r.rowCount(), 5);
    EXPECT_EQ(r.text(0, 1), "ANTIGO");
    EXPECT_EQ(r.text(0, 6), "INATIVO");
    EXPECT_EQ(r.value(0, 9).toInt(), 3);  // drawn on the red background
    EXPECT_EQ(r.text(1, 1), "COCA COLA 2L");
    EXPECT_EQ(r.text(1, 2), "BEBIDAS");
    EXPECT_EQ(r.text(1, 3), "UN - UNIDADE");
    EXPECT_DOUBLE_EQ(r.value(1, 4).toDouble(), 10);
}

TEST_F(ConsultaProduto, SearchesByPrefixOrContainsOnDescriptionCodeAndCategory)
{
    struct Caso {
        CampoBuscaProduto campo;
        const char* texto;
        bool parcial;
        QStringList esperado;
    };
    // COCA finds one product as a prefix and two as contained text, and case is ignored. A blank
    // text means no filter. Quotes are matched as plain characters, so the text shaped like SQL
    // finds nothing instead of everything.
    const Caso casos[] = {
        {CampoBuscaProduto::Descricao, "COCA", false, {"COCA COLA 2L"}},
        {CampoBuscaProduto::Descricao, "coca", true, {"COCA COLA 2L", "SUCO COCA"}},
        {CampoBuscaProduto::Descricao, "  ", false, {"ANTIGO", "COCA COLA 2L", "COPO D'AGUA", "MINGAU", "SUCO COCA"}},
        {CampoBuscaProduto::Descricao, "COPO D'", false, {"COPO D'AGUA"}},
        {CampoBuscaProduto::Descricao, "' or '1'='1", true, {}},
        {CampoBuscaProduto::Codigo, "d'a", false, {"COPO D'AGUA"}},
        {CampoBuscaProduto::Codigo, "789490", false, {"COCA COLA 2L"}},
        {CampoBuscaProduto::Codigo, "1517", true, {"COCA COLA 2L"}},
        {CampoBuscaProduto::Categoria, "beb", true, {"COCA COLA 2L", "MINGAU"}},
        {CampoBuscaProduto::Categoria, "LANCH", false, {"SUCO COCA"}},
        {CampoBuscaProduto::Categoria, "ANCH", false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(descricoes(c.campo, QString::fromUtf8(c.texto), c.parcial), c.esperado);
    }
}

}  // namespace
}  // namespace qvx::cadastros
