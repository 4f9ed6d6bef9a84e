// The outgoing invoice item's tax engine: the ICMS of every tax situation, the record
// calculation's totals, bases and values, the consignment CFOPs, the calculation switched
// off, and the CFOP an item takes by the invoice's purpose and the client's state.

#include <gtest/gtest.h>

#include "backoffice/notas/imposto_item.h"

namespace qvx::backoffice {
namespace {

Amount v(const char* texto) { return *Amount::parse(texto); }
std::string s(Amount a) { return a.toString(2); }

CalculoItemNota linha(const char* quantidade, const char* unitario, int cst, int csosn, const char* aliquota,
                      const char* reducao = "0")
{
    CalculoItemNota l;
    l.quantidade = v(quantidade);
    l.valor_unitario = v(unitario);
    l.cst = cst;
    l.csosn = csosn;
    l.icms_aliq = v(aliquota);
    l.icms_aliq_reducao = v(reducao);
    l.cfop = QStringLiteral("5102");
    return l;
}

// The stored base is the one the item's document group states: the (reduced) base of a code
// that carries its own ICMS, 0 under any other; CST 51 carries its base with no tax.
TEST(ImpostoItem, EveryTaxSituationOnOneHundredAtEighteenWithAReduction)
{
    struct Caso {
        int regime;
        int codigo;
        const char* icms;
        const char* base;
    };
    const Caso casos[] = {
        {3, 0, "18.00", "100.00"}, {3, 10, "18.00", "100.00"}, {3, 20, "12.00", "66.67"}, {3, 30, "0.00", "0.00"},
        {3, 40, "0.00", "0.00"},   {3, 41, "0.00", "0.00"},    {3, 45, "0.00", "0.00"},   {3, 50, "0.00", "0.00"},
        {3, 51, "0.00", "100.00"}, {3, 60, "0.00", "0.00"},    {3, 70, "12.00", "66.67"}, {3, 80, "0.00", "0.00"},
        {3, 81, "0.00", "0.00"},   {3, 90, "12.00", "66.67"},
        {1, 101, "0.00", "0.00"},  {1, 102, "0.00", "0.00"},   {1, 103, "0.00", "0.00"},  {1, 201, "0.00", "0.00"},
        {1, 202, "0.00", "0.00"},  {1, 203, "0.00", "0.00"},   {1, 300, "0.00", "0.00"},  {1, 400, "0.00", "0.00"},
        {1, 500, "0.00", "0.00"},  {1, 900, "12.00", "66.67"},
        // above the Simples sub-limit the company is taxed by the CST
        {2, 0, "18.00", "100.00"}, {2, 20, "12.00", "66.67"}, {2, 40, "0.00", "0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "regime " << c.regime << " code " << c.codigo);
        const bool porCst = c.regime != 1;
        // the other regime's code is set to a taxed one, so a wrong choice of code shows
        CalculoItemNota l = linha("1", "100.00", porCst ? c.codigo : 0, porCst ? 900 : c.codigo, "18", "33.33");
        const CalculoItemNota r = CalculaItemNota(l, c.regime);
        EXPECT_EQ(s(r.valor_icms), c.icms);
        EXPECT_EQ(s(r.valor_base_icms), c.base);
        EXPECT_EQ(s(r.valor_total), "100.00");
        // the freight the issuer charges gives no base to a code that carries none
        l.frete_base = v("10.00");
        EXPECT_EQ(CalculaItemNota(l, c.regime).valor_base_icms.isZero(), std::string(c.base) == "0.00");
    }
}

TEST(ImpostoItem, BasesValuesAndTotals)
{
    struct Caso {
        const char* nome;
        int regime, cst, csosn;
        const char* quantidade;
        const char* unitario;
        const char* aliquota;
        const char* reducao;
        const char* base;
        const char* icms;
        const char* total;
    };
    const Caso casos[] = {
        {"CST 00, 2 x 10.00", 3, 0, 0, "2", "10.00", "18", "0", "20.00", "3.60", "20.00"},
        {"CST 10 like 00", 3, 10, 0, "2", "10.00", "18", "0", "20.00", "3.60", "20.00"},
        {"CST 20 reduced base", 3, 20, 0, "1", "100.00", "18", "33.33", "66.67", "12.00", "100.00"},
        {"CST 70 reduced base", 3, 70, 0, "1", "100.00", "18", "33.33", "66.67", "12.00", "100.00"},
        {"CST 90 reduced base", 3, 90, 0, "1", "100.00", "18", "33.33", "66.67", "12.00", "100.00"},
        {"the one-cent minimum", 3, 0, 0, "1", "10.00", "0.01", "0", "10.00", "0.01", "10.00"},
        {"0.405 half to even", 3, 0, 0, "1", "2.25", "18", "0", "2.25", "0.40", "2.25"},
        {"CSOSN 101 owes no ICMS of its own", 1, 0, 101, "2", "10.00", "18", "0", "0.00", "0.00", "20.00"},
        {"CSOSN 900 reduced base", 1, 0, 900, "1", "100.00", "18", "33.33", "66.67", "12.00", "100.00"},
        {"CSOSN 102 untaxed", 1, 0, 102, "2", "10.00", "18", "0", "0.00", "0.00", "20.00"},
        // quantity × price rounded once from the exact product, halves up, as the authority does
        {"three-decimal quantity", 3, 0, 0, "1.255", "3.00", "18", "0", "3.77", "0.68", "3.77"},
        {"half a unit", 3, 0, 0, "1.5", "7.99", "18", "0", "11.99", "2.16", "11.99"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const CalculoItemNota r =
            CalculaItemNota(linha(c.quantidade, c.unitario, c.cst, c.csosn, c.aliquota, c.reducao), c.regime);
        EXPECT_EQ(s(r.valor_base_icms), c.base);
        EXPECT_EQ(s(r.valor_icms), c.icms);
        EXPECT_EQ(s(r.valor_total), c.total);
    }
}

TEST(ImpostoItem, TheIssuersFreightSharesEnterTheIcmsBaseButNotTheTotal)
{
    CalculoItemNota l = linha("1", "100.00", 20, 0, "18", "10");
    l.frete_base = v("15.00");
    const CalculoItemNota r = CalculaItemNota(l, 3);
    EXPECT_EQ(s(r.valor_base_icms), "103.50");  // (100,00 + 15,00) less its 10 %
    EXPECT_EQ(s(r.valor_icms), "18.63");
    EXPECT_EQ(s(r.valor_total), "100.00");
    EXPECT_EQ(s(r.valor_base_pis_cofins), "100.00");
}

// A final consumer's item carries its IPI into the ICMS base; the total stays the goods'.
TEST(ImpostoItem, AFinalConsumersIpiEntersTheIcmsBaseButNotTheTotal)
{
    CalculoItemNota l = linha("2", "50.00", 0, 0, "18", "0");
    l.ipi_base = v("10.00");
    const CalculoItemNota r = CalculaItemNota(l, 3);
    EXPECT_EQ(s(r.valor_base_icms), "110.00");
    EXPECT_EQ(s(r.valor_icms), "19.80");
    EXPECT_EQ(s(r.valor_total), "100.00");
    EXPECT_EQ(s(r.valor_base_pis_cofins), "100.00");
}

TEST(ImpostoItem, PisAndCofinsOnTheItemTotal)
{
    CalculoItemNota l = linha("1", "100.00", 0, 0, "0");
    l.cst_pis = 1;
    l.cst_cofins = 1;
    l.pis_aliq = v("1.65");
    l.cofins_aliq = v("7.6");
    const CalculoItemNota r = CalculaItemNota(l, 3);
    EXPECT_EQ(s(r.valor_base_pis_cofins), "100.00");
    EXPECT_EQ(s(r.valor_pis), "1.65");
    EXPECT_EQ(s(r.valor_cofins), "7.60");

    // whatever the code: an untaxed PIS CST still computes, as the document carries it
    l.cst_pis = 49;
    l.cst_cofins = 49;
    l.valor_desconto = v("10.00");
    const CalculoItemNota d = CalculaItemNota(l, 3);
    EXPECT_EQ(s(d.valor_base_pis_cofins), "90.00");
    EXPECT_EQ(s(d.valor_pis), "1.48");  // 1.485, half to even
    EXPECT_EQ(s(d.valor_cofins), "6.84");
}

TEST(ImpostoItem, ConsignmentCfopsCarryNoIcms)
{
    for (const char* cfop : {"1917", "2917"}) {
        SCOPED_TRACE(cfop);
        CalculoItemNota l = linha("1", "100.00", 0, 0, "18");
        l.cfop = QString::fromLatin1(cfop);
        l.pis_aliq = v("1.65");
        const CalculoItemNota r = CalculaItemNota(l, 3);
        EXPECT_EQ(s(r.valor_base_icms), "0.00");
        EXPECT_EQ(s(r.valor_icms), "0.00");
        EXPECT_EQ(s(r.valor_pis), "1.65");
        EXPECT_EQ(s(r.valor_total), "100.00");
    }
    EXPECT_FALSE(CfopSemICMS(QStringLiteral("5917")));
}

TEST(ImpostoItem, WithTheCalculationOffOnlyTotalSubtotalAndPercentageChange)
{
    CalculoItemNota l = linha("2", "10.00", 0, 0, "18");
    l.efetuar_calculos = false;
    l.valor_desconto = v("5.00");
    l.pis_aliq = v("1.65");
    l.valor_base_icms = v("7.00");
    l.valor_icms = v("1.26");
    l.valor_base_pis_cofins = v("8.00");
    l.valor_pis = v("0.13");
    l.valor_cofins = v("0.61");
    const CalculoItemNota r = CalculaItemNota(l, 3);
    EXPECT_EQ(s(r.valor_subtotal), "20.00");
    EXPECT_EQ(s(r.valor_total), "15.00");
    EXPECT_EQ(s(r.valor_desconto_perc), "25.00");
    EXPECT_EQ(s(r.valor_base_icms), "7.00");
    EXPECT_EQ(s(r.valor_icms), "1.26");
    EXPECT_EQ(s(r.valor_base_pis_cofins), "8.00");
    EXPECT_EQ(s(r.valor_pis), "0.13");
    EXPECT_EQ(s(r.valor_cofins), "0.61");
}

TEST(ImpostoItem, DiscountPercentageOverPriceAndExpenses)
{
    struct Caso {
        const char* quantidade;
        const char* unitario;
        const char* desconto;
        const char* despesas;
        const char* percentual;
    };
    for (const Caso& c : {Caso{"3", "10.00", "3.00", "0", "10.0000"},
                          Caso{"1", "30.00", "1.00", "0", "3.3333"},
                          Caso{"1", "0", "0", "10.00", "0.0000"},
                          Caso{"0", "10.00", "0", "0", "100.0000"},  // gross 0
                          Caso{"1", "0", "0", "0", "100.0000"}}) {
        CalculoItemNota l = linha(c.quantidade, c.unitario, 0, 0, "0");
        l.valor_desconto = v(c.desconto);
        l.valor_despesas = v(c.despesas);
        EXPECT_EQ(CalculaItemNota(l, 3).valor_desconto_perc.toString(4), c.percentual);
    }
}

TEST(ImpostoItem, CfopByPurposeAndState)
{
    const CfopsProduto produto{QStringLiteral("5102"), QStringLiteral("6102"), QStringLiteral("5202"),
                               QStringLiteral("6202"), QStringLiteral("5949"), QStringLiteral("6949")};
    struct Caso {
        int finalidade;
        bool mesmaUf;
        bool produtoSemOutraUf;
        const char* esperado;
    };
    for (const Caso& c : {Caso{0, true, false, "5102"}, Caso{0, false, false, "6102"}, Caso{0, false, true, "6108"},
                          Caso{3, true, false, "5202"}, Caso{3, false, false, "6202"}, Caso{9, true, false, "5949"},
                          Caso{9, false, false, "6949"}, Caso{7, false, false, "1411"}, Caso{8, true, false, "1411"}}) {
        SCOPED_TRACE(testing::Message() << c.finalidade << " " << c.mesmaUf);
        CfopsProduto p = produto;
        if (c.produtoSemOutraUf)
            p.venda_outra_uf.clear();
        const ContextoNotaItem contexto{3, QStringLiteral("6108"), c.finalidade, c.mesmaUf};
        EXPECT_EQ(CfopItemNota(contexto, p, QStringLiteral("1411")).toStdString(), c.esperado);
    }
    // purposes 7 and 8 keep the item's CFOP; an empty one takes the invoice's
    EXPECT_EQ(CfopItemNota({3, QStringLiteral("1202"), 7, true}, produto, QString()).toStdString(), "1202");
}

TEST(ImpostoItem, TheConsumerDocumentKeepsItsOwnTaxedCodes)
{
    // the same routine on the NFC-e's codes: "10" and "70" are not taxed there, "0" is
    const Amount cem = v("100.00");
    EXPECT_EQ(s(issuing::CalcularICMS(QStringLiteral("10"), v("18"), cem, {}).valor), "0.00");
    EXPECT_EQ(s(issuing::CalcularICMS(QStringLiteral("0"), v("18"), cem, {}).valor), "18.00");
    EXPECT_EQ(s(issuing::CalcularICMS(CodigosICMSNotaSaida(), QStringLiteral("0"), v("18"), cem, {}).valor), "0.00");
}

}  // namespace
}  // namespace qvx::backoffice
