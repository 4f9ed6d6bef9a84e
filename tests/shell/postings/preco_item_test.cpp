#include <gtest/gtest.h>

#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;

TEST(DescontoItem, CentDifferenceMovesIntoTheDiscount)
{
    struct Case {
        double percent, quantidade, unitario, acrescimo;
        double desconto, total;
    } cases[] = {
        {10, 3, 3.33, 0, 0.99, 9.00},     // 1.00 and 8.99, but 8.99 is no multiple of a cent unit price
        {10, 1, 10.00, 0, 1.00, 9.00},
        {10, 2, 5.00, 1.00, 1.10, 9.90},  // the surcharge is part of the base
        {10, 1, 0.25, 0, 0.02, 0.23},     // 0.025 rounds half to even
        {10, 1, 0.35, 0, 0.04, 0.31},     // 0.035 rounds half to even, upwards
        {0, 3, 3.33, 0, 0.00, 9.99},
        // 2.5 x 1.01 is 2.53 on the document; 0.25 and 2.28 stay, as moving half a cent
        // would leave a discount no document states
        {10, 2.5, 1.01, 0, 0.25, 2.28},
        {10, 1.5, 12.99, 0, 1.95, 17.54},  // on 19.49, the line's value, not on 19.485
    };
    for (const Case& c : cases) {
        double desconto = -1, total = -1;
        CalculaDescontoItem(c.percent, c.quantidade, c.unitario, c.acrescimo, desconto, total);
        EXPECT_DOUBLE_EQ(desconto, c.desconto) << c.quantidade << " x " << c.unitario << " at " << c.percent;
        EXPECT_DOUBLE_EQ(total, c.total) << c.quantidade << " x " << c.unitario << " at " << c.percent;
    }
}

class PrecoNoBanco : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
    }
};

TEST_F(PrecoNoBanco, PromotionOfTheServersWeekdayWithTheLowestId)
{
    execSql(QStringLiteral(
        "insert into promocao (id_promocao, id_empresa, id_categoria, id_situacao, desconto, "
        "                      dia_seg, dia_dom, tipo_pdv, tipo_mesa) values "
        "  (5, 1, 3, 4, 15, false, true, true, false),"
        "  (3, 1, 3, 4, 10, false, true, true, false),"
        "  (1, 1, 3, 3, 70, false, true, true, false),"   // inactive
        "  (2, 1, 3, 4, 50, true, false, true, false),"   // Mondays only
        "  (4, 1, 8, 4, 60, false, true, true, false),"   // another category
        "  (6, 1, 3, 4, 30, false, true, false, true),"   // tables only
        "  (0, 2, 3, 4, 90, false, true, true, true);"))  // another company
        ;
    struct Case {
        const char* dia;
        const char* tipo;
        bool aplica;
        double percent;
    } cases[] = {
        {"2026-12-13 10:00:00", "P", true, 10},   // a Sunday: 3 before 5
        {"2026-12-13 23:59:59", "x", true, 10},   // any other kind is the point of sale
        {"2026-12-13 10:00:00", "m", true, 30},
        {"2026-12-13 10:00:00", "B", false, -1},
        {"2026-12-14 00:00:00", "P", true, 50},   // the Monday after
        {"2026-12-15 10:00:00", "P", false, -1},
    };
    for (const Case& c : cases) {
        test::RelogioServidor relogio(QDateTime::fromString(QString::fromLatin1(c.dia), "yyyy-MM-dd HH:mm:ss"));
        double percent = -1;
        EXPECT_EQ(BuscaPromocao(QString::fromLatin1(c.tipo), 3, percent), c.aplica) << c.dia << " " << c.tipo;
        EXPECT_DOUBLE_EQ(percent, c.percent) << c.dia << " " << c.tipo;  // untouched when none applies
    }
}

TEST_F(PrecoNoBanco, MinimumStockMessage)
{
    execSql(QStringLiteral(
        "insert into materiais (mat_001, emp_001, mat_003, mat_014, id_setor) values "
        "  (1, 1, 'COCA LATA', 5, 2), (2, 1, 'SEM MINIMO', 0, 2), (3, 1, 'SEM SALDO', 1, 2);"
        "insert into setor_estoque_material values (1, 2, 1, 6), (1, 9, 1, 100), (2, 2, 1, -4);"));
    test::TempTerminal terminal;
    GravaBooelanConfig(QStringLiteral("CKAVISAESTOQUEMINIMOPDV"), true, settings::caminhoConfiguracaoTerminal());
    test::PromptScope prompt;

    AvisaEsoqueMinimo(1, "P", 1);  // 6 - 1 <= 5, the balance of the product's own sector
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("O produto COCA LATA atingiu seu estoque mínimo!\r\n"
                                                      "Estoque atual: 6,000\r\nEstoque mínimo: 5,000"));
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);

    prompt->clear();
    AvisaEsoqueMinimo(1, "P", 0.5);     // 5.5 stays above the minimum
    AvisaEsoqueMinimo(1, "P", 0.9996);  // taken with three decimals: 1.000
    AvisaEsoqueMinimo(2, "P", 100);     // minimum 0 never warns
    AvisaEsoqueMinimo(3, "P", 1);       // no balance row: 0 - 1 <= 1
    AvisaEsoqueMinimo(99, "P", 1);      // no such product
    AvisaEsoqueMinimo(1, "M", 1);       // the table's setting is off
    EXPECT_EQ(prompt->texts(), QStringList({QStringLiteral("O produto COCA LATA atingiu seu estoque mínimo!\r\n"
                                                           "Estoque atual: 6,000\r\nEstoque mínimo: 5,000"),
                                            QStringLiteral("O produto SEM SALDO atingiu seu estoque mínimo!\r\n"
                                                           "Estoque atual: 0,000\r\nEstoque mínimo: 1,000")}));
}

TEST_F(PrecoNoBanco, EachSaleKindHasItsOwnSetting)
{
    execSql(QStringLiteral("insert into materiais (mat_001, emp_001, mat_003, mat_014, id_setor) values "
                           "  (1, 1, 'COCA LATA', 5, 2)"));
    const struct {
        const char* tipo;
        const char* chave;
    } cases[] = {
        {"m", "CKAVISAESTOQUEMINIMOMESA"},   {"D", "CKAVISAESTOQUEMINIMODELIVERY"},
        {"C", "CKAVISAESTOQUEMINIMOCOMANDA"}, {"B", "CKAVISAESTOQUEMINIMOBALCAO"},
        {"P", "CKAVISAESTOQUEMINIMOPDV"},    {"", "CKAVISAESTOQUEMINIMOPDV"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChaveAvisoEstoqueMinimo(c.tipo), c.chave);
        test::TempTerminal terminal;
        GravaBooelanConfig(QString::fromLatin1(c.chave), true, settings::caminhoConfiguracaoTerminal());
        test::PromptScope prompt;
        for (const char* tipo : {"M", "D", "C", "B", "P"})
            AvisaEsoqueMinimo(1, tipo, 1);
        EXPECT_EQ(prompt->calls().size(), 1) << c.chave;  // only the kind the key belongs to
    }
}

}  // namespace
}  // namespace qvx
