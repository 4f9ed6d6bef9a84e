// The incoming invoice editor's rules and writes on the real database: freight and insurance
// spread by weight or value without rounding, the item's taxes by its own codes, the bases
// typed by hand, the item, header and child-row checks, renumbering, the instalment proposal,
// the supplier-number warning, and a launched invoice that no editor can write to.

#include <gtest/gtest.h>

#include "backoffice/nota_entrada/nota_entrada.h"
#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "fiscal/core/amount.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/registro_cadastro.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Inputs and expected results go through this same conversion, so the comparisons are made on
// Amount values and not on raw doubles.
Amount ne(double v)
{
    return Amount::fromDouble(v);
}

// This is a pure calculation that needs no database. Freight goes by weight when the items carry
// weights and by their totals when they do not, while insurance goes by the totals in either case.
TEST(RateioNotaEntrada, FreightByWeightElseByValueInsuranceByValueUnrounded)
{
    // Each item is given as its number, its weight and its total, so {1, 3, 40} is item 1 with 3
    // kg worth 40. Each expected pair is the freight and then the insurance.
    struct Caso {
        const char* nome;
        std::vector<ItemRateio> itens;
        double frete, seguro, produtos;
        std::vector<std::pair<double, double>> esperado;
    };
    // With 3 kg and 1 kg, item 1 gets 10 × 3/4 = 7.50 of freight, although its total is the
    // smaller one. With no weights it gets 10 × 40/100 = 4 of freight and 5 × 40/100 = 2 of
    // insurance. In the thirds, item 1 is what is left of 10 after the other two shares, so that
    // the shares add up to the freight.
    const Caso casos[] = {
        {"3 kg and 1 kg", {{1, 3, 40}, {2, 1, 60}}, 10, 0, 100, {{7.5, 0}, {2.5, 0}}},
        {"no weights: by the items' totals", {{1, 0, 40}, {2, 0, 60}}, 10, 5, 100, {{4, 2}, {6, 3}}},
        {"thirds stay unrounded, item 1 takes the remainder",
         {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}},
         10,
         0,
         30,
         {{10 - 2 * (10.0 / 3), 0}, {10.0 / 3, 0}, {10.0 / 3, 0}}},
    };
    for (const Caso& c : casos) {
        const auto cotas = RateiaFreteSeguro(c.itens, c.frete, c.seguro, c.produtos, Rateio::SemArredondar);
        // The loop runs over the returned shares and indexes the expected ones, so a different
        // count has to end the test here before it reads past the end.
        ASSERT_EQ(cotas.size(), c.esperado.size()) << c.nome;
        for (std::size_t i = 0; i < cotas.size(); ++i) {
            // The comparison allows a few units in the last place, enough for floating-point
            // noise, but a share rounded to cents (3.33 against 3.3333...) would fail.
            EXPECT_DOUBLE_EQ(cotas[i].frete, c.esperado[i].first) << c.nome << " item " << i + 1;
            EXPECT_DOUBLE_EQ(cotas[i].seguro, c.esperado[i].second) << c.nome << " item " << i + 1;
        }
    }
}

// The regime decides which code is read: the regime 3 cases are settled by the CST and the regime
// 1 cases by the CSOSN, with the other code ignored.
TEST(CalculoItemNotaEntrada, IcmsByTheCodesOfTheRegimePisAndCofinsOnTheTotal)
{
    struct Caso {
        const char* nome;
        int regime, cst, csosn;
        double unitario, quantidade, aliq, reducao;
        double icms;
    };
    // In the reduced cases, 100 less 40 % leaves 60, and 18 % of that is 10.80. In the first case
    // 0.01 % of 10.00 is only 0.001, yet the tax is expected to be one cent and not zero. The
    // second case carries a CSOSN of 500 under regime 3, which must not keep the 18 % from being
    // charged on 10 × 10.
    const Caso casos[] = {
        {"CST 00 at 0.01 % on 10.00: the least cent", 3, 0, 0, 10, 1, 0.01, 0, 0.01},
        {"no CST reads 00", 3, 0, 500, 10, 10, 18, 0, 18},
        {"CST 20, 40 % off, 18 %", 3, 20, 0, 100, 1, 18, 40, 10.80},
        {"CST 90 reduces as 20", 3, 90, 0, 100, 1, 18, 40, 10.80},
        {"CST 40 is exempt", 3, 40, 0, 100, 1, 18, 0, 0},
        {"CST 10 is not computed here", 3, 10, 0, 100, 1, 18, 0, 0},
        {"Simples: CSOSN 101 computes", 1, 0, 101, 100, 1, 2.5, 0, 2.50},
        {"Simples: CSOSN 102 does not", 1, 0, 102, 100, 1, 2.5, 0, 0},
        {"Simples: a CST of 00 is not its code", 1, 0, 0, 100, 1, 18, 0, 0},
    };
    for (const Caso& c : casos) {
        CalculoItemNota l;
        l.valor_unitario = ne(c.unitario);
        l.quantidade = ne(c.quantidade);
        l.cst = c.cst;
        l.csosn = c.csosn;
        l.icms_aliq = ne(c.aliq);
        l.icms_aliq_reducao = ne(c.reducao);
        l.pis_aliq = ne(1.65);
        l.cofins_aliq = ne(7.6);
        // Only the PIS code is set, yet both PIS and COFINS are expected to be computed below.
        l.cst_pis = 99;
        // The last argument makes the bases follow the item's total. With false, the bases already
        // in the input are kept.
        const CalculoItemNota r = CalculaItemNotaEntrada(l, c.regime, true);
        EXPECT_EQ(r.valor_icms, ne(c.icms)) << c.nome;
        const double total = c.unitario * c.quantidade;
        EXPECT_EQ(r.valor_total, ne(total)) << c.nome;
        // For CST 20 the recorded base therefore stays 100 even though the tax comes from 60, and
        // an exempt item still records its total as the base.
        EXPECT_EQ(r.valor_base_icms, ne(total)) << c.nome << ": the base is the total, reduced or not";
        EXPECT_EQ(r.valor_pis, ne(total * 1.65 / 100).rounded(2)) << c.nome;
        EXPECT_EQ(r.valor_cofins, ne(total * 7.6 / 100).rounded(2)) << c.nome;
    }
}

// The supplier's document and the authority round quantity × price once, halves up: so does
// the item's total, a cent above half to even on these lines.
TEST(CalculoItemNotaEntrada, TheItemTotalIsQuantityTimesPriceRoundedOnceHalfUp)
{
    // The first four products end exactly on half a cent: 3.5 × 1.11 = 3.885 must give 3.89 where
    // half to even would give 3.88, and 2.5 × 0.33 = 0.825 must give 0.83 and not 0.82. The last,
    // 0.333 × 12.49 = 4.15917, is no tie and covers a quantity with three decimals.
    const struct {
        double quantidade, unitario, total;
    } casos[] = {{3.5, 1.11, 3.89}, {2.5, 0.33, 0.83}, {0.5, 4.05, 2.03}, {1.5, 7.99, 11.99}, {0.333, 12.49, 4.16}};
    for (const auto& c : casos) {
        CalculoItemNota l;
        l.quantidade = ne(c.quantidade);
        l.valor_unitario = ne(c.unitario);
        // No discount or surcharge is set, so the subtotal and the total must come out equal.
        const CalculoItemNota r = CalculaItemNotaEntrada(l, 3, true);
        EXPECT_EQ(r.valor_subtotal, ne(c.total)) << c.quantidade << " x " << c.unitario;
        EXPECT_EQ(r.valor_total, ne(c.total)) << c.quantidade << " x " << c.unitario;
    }
}

// The total is 10 × 3 − 3 = 27 and the discount is 3 of 30, or 10 %. The typed bases match neither
// figure, so a base that was recalculated by mistake would show.
TEST(CalculoItemNotaEntrada, ABaseTypedByHandStaysUntilTheBasesFollowAgain)
{
    CalculoItemNota l;
    l.valor_unitario = ne(10);
    l.quantidade = ne(3);
    l.valor_desconto = ne(3);
    l.icms_aliq = ne(10);
    l.valor_base_icms = ne(12.34);
    l.valor_base_pis_cofins = ne(5);
    CalculoItemNota r = CalculaItemNotaEntrada(l, 3, false);
    EXPECT_EQ(r.valor_total, ne(27));
    EXPECT_EQ(r.valor_base_icms, ne(12.34));
    EXPECT_EQ(r.valor_base_pis_cofins, ne(5));
    // 10 % of 27 is 2.70; taken from the typed base of 12.34 it would have been 1.23.
    EXPECT_EQ(r.valor_icms, ne(2.70)) << "the value still follows the total";
    EXPECT_EQ(r.valor_desconto_perc, ne(10));
    // The previous result is fed back as input with only the flag changed, so this also shows that
    // a recalculation does not take the discount off a second time: the total is still 27.
    r = CalculaItemNotaEntrada(r, 3, true);  // the unit value changed
    EXPECT_EQ(r.valor_base_icms, ne(27));
    EXPECT_EQ(r.valor_base_pis_cofins, ne(27));

    // Quantity and price are both zero, so there is no subtotal to divide the discount by; the
    // percentage is then defined as 100.
    CalculoItemNota zero;
    EXPECT_EQ(CalculaItemNotaEntrada(zero, 3, true).valor_desconto_perc, ne(100)) << "no base: 100 %";
}

TEST(ChecagemNotaEntrada, ItemsAndHeadersRefuseWithTheirMessages)
{
    // The fields are the kind of item, the product id, the raw material id, the net weight, the
    // gross weight, and then the discount and surcharge pair.
    struct CasoItem {
        ItemNotaEntradaChecado item;
        const char* mensagem;
    };
    // Equal weights pass and only a net weight above the gross one is refused. The kind decides
    // which id is required: "C" with product 1 but no raw material is refused, as is "M" with only
    // raw material 5. An amount in just one of the last two fields is accepted.
    const CasoItem itens[] = {
        {{QStringLiteral("M"), 1, 0, 2, 2, 0, 0}, ""},
        {{QStringLiteral("M"), 1, 0, 2.001, 2, 0, 0}, "O peso líquido informado deve ser menor que o peso bruto!"},
        {{QStringLiteral("M"), 1, 0, 0, 0, 1, 1},
         "Não é possível informar desconto e acréscimo simultaneamente no item!"},
        {{QStringLiteral("C"), 1, 0, 0, 0, 0, 0}, "Não foi informado a matéria prima!"},
        {{QStringLiteral("M"), 0, 5, 0, 0, 0, 0}, "Não foi informado o material!"},
        {{QStringLiteral("C"), 0, 5, 0, 0, 1, 0}, ""},
    };
    for (const CasoItem& c : itens)
        EXPECT_EQ(RecusaItemNotaEntrada(c.item), QString::fromUtf8(c.mensagem));

    // A header that passes every check, from which the cases below each change one thing. The
    // zeros in id_situacao and tipo_pagamento draw no refusal, so a zero there is not taken for a
    // missing value.
    const QVariantMap ok{{QStringLiteral("id_empresa"), 1},       {QStringLiteral("id_fornecedor"), 3},
                         {QStringLiteral("id_usuario"), 7},       {QStringLiteral("id_situacao"), 0},
                         {QStringLiteral("numero"), 10},          {QStringLiteral("data_emissao"), QDate(2026, 1, 2)},
                         {QStringLiteral("cfop"), QStringLiteral("5102")}, {QStringLiteral("tipo_pagamento"), 0},
                         {QStringLiteral("transp_modalidade"), 9}};
    EXPECT_EQ(RecusaCabecalhoNotaEntrada(ok), QString());
    // The message names a field by its label and not by its column, except for transp_modalidade,
    // whose label is the column name itself.
    const std::pair<const char*, const char*> faltas[] = {
        {"id_fornecedor", "ID Fornecedor"}, {"numero", "Número"}, {"data_emissao", "Data Emissão"},
        {"cfop", "CFOP"}, {"transp_modalidade", "transp_modalidade"}};
    for (const auto& [coluna, rotulo] : faltas) {
        // Each round starts from a fresh copy, so exactly one field is missing and the message can
        // only be about that one.
        QVariantMap h = ok;
        h.remove(QLatin1String(coluna));
        EXPECT_EQ(RecusaCabecalhoNotaEntrada(h),
                  QStringLiteral("O campo obrigatório %1 não foi preenchido!").arg(QString::fromUtf8(rotulo)));
    }
    // The plate's state is optional, since the header above passes without it, but once given it
    // must be a valid one.
    QVariantMap placa = ok;
    placa.insert(QStringLiteral("transp_placa_uf"), QStringLiteral("XX"));
    EXPECT_EQ(RecusaCabecalhoNotaEntrada(placa), QStringLiteral("UF da placa do veículo de transporte inválida!"));
}

// Gives each database test the same small set of records in company 1, plus helpers that make a
// minimal header and insert item rows.
class NotaEntradaEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // Products and raw materials come in pairs, one active (situation 4) and one inactive
        // (situation 3): products 1 and 2, raw materials 5 and 6. Only the user's insert tolerates
        // a row that already exists; a leftover in the other tables would fail the setup.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into fornecedor (id_fornecedor, id_empresa, razao_social) values (3, 1, 'DISTRIBUIDORA');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, id_setor,"
            "  mat_008, sit_001) values (1, 1, 'ATIVO', 'P1', 1, '21069090', 0, 1, 10, 4),"
            "  (2, 1, 'INATIVO', 'P2', 1, '21069090', 0, 1, 10, 3);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_situacao)"
            "  values (5, 1, 'FARINHA', 2, 1, 4), (6, 1, 'VELHA', 2, 1, 3);"));
        // The current company is global state and not an argument of the calls, so it is set to
        // the company that owns the rows above.
        RecProj.iEmp = 1;
    }
    // This leaves out the transport modality, which RecusaCabecalhoNotaEntrada demands, and the
    // entry date; SalvaNotaEntrada still accepts it for a new invoice.
    static QVariantMap cabecalho(int numero = 10)
    {
        return {{QStringLiteral("id_fornecedor"), 3},     {QStringLiteral("id_usuario"), 7},
                {QStringLiteral("numero"), numero},       {QStringLiteral("data_emissao"), QDate(2026, 1, 2)},
                {QStringLiteral("cfop"), QStringLiteral("5102")}};
    }
    // Writes the row directly, past the editor's checks and without refreshing the header, so a
    // test must call AtualizaTotalNotaEntrada before it reads the totals. The quantity is 1, so
    // the unit value equals the total, and each row brings 1.00 of ICMS.
    static void item(int id, int n, double total, double peso = 0)
    {
        execSql(QStringLiteral("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material,"
                               " unidade, quantidade, valor_unitario, valor_total, peso_unitario_bruto, valor_icms)"
                               " values (%1, 1, %2, 1, 'UN', 1, %3, %3, %4, 1)")
                    .arg(id)
                    .arg(n)
                    .arg(total)
                    .arg(peso));
    }
};

TEST_F(NotaEntradaEditor, TotalsSpreadTheFreightAndAddUpTheItems)
{
    db::Connection& c = testConnection();
    // An id of 0 creates the invoice and the new id is returned; a later save with that id may
    // pass just the columns to change.
    const int id = SalvaNotaEntrada(c, 1, 0, cabecalho());
    EXPECT_FALSE(nulo(QStringLiteral("select data_entrada from nota_entrada")))
        << "a new invoice without entry date is entered now";
    item(id, 1, 40, 3);
    item(id, 2, 60, 1);
    SalvaNotaEntrada(c, 1, id, {{QStringLiteral("valor_frete"), 10}, {QStringLiteral("valor_seguro"), 1}});
    AtualizaTotalNotaEntrada(c, id, 1);
    // Freight by weight is 10 × 3/4 = 7.50 and insurance by value is 1 × 40/100 = 0.40. The cast
    // to two decimals is only for the comparison.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(valor_frete::numeric(15,2) || '/' ||"
                                   " valor_seguro::numeric(15,2), ' ' order by item) from nota_entrada_item")),
              QStringLiteral("7.50/0.40 2.50/0.60"));
    // 100 + 10 + 1 = 111. The 2.00 of ICMS is summed in its own column and not added to the total.
    EXPECT_EQ(texto(QStringLiteral("select valor_produtos || ' ' || valor_icms || ' ' || valor_total"
                                   " from nota_entrada")),
              QStringLiteral("100.00 2.00 111.00"))
        << "freight + items + insurance";

    // removing item 2 of 3 renumbers the third and recomputes
    item(id, 3, 20);
    // No call to AtualizaTotalNotaEntrada follows, so the 71 below (40 + 20 + 10 + 1) proves that
    // the removal refreshes the header by itself.
    RemoveLinhaNotaEntrada(c, QStringLiteral("nota_entrada_item"), id, 1, 2);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item || ':' || valor_total, ' ' order by item)"
                                   " from nota_entrada_item")),
              QStringLiteral("1:40.00 2:20.00"));
    EXPECT_EQ(numero(QStringLiteral("select valor_total from nota_entrada")), 71.0);
    // with no weights left the freight follows the totals
    execSql(QStringLiteral("update nota_entrada_item set peso_unitario_bruto = 0"));
    // 10 × 40/60 = 6.6667 and 10 × 20/60 = 3.3333. Reading four decimals shows that the stored
    // shares are not cut to cents.
    AtualizaTotalNotaEntrada(c, id, 1);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(round(valor_frete, 4)::text, ' ' order by item)"
                                   " from nota_entrada_item")),
              QStringLiteral("6.6667 3.3333"));
}

// A typed invoice's header as its document states it: products the items' vProd, the total
// the vNF with the items' IPI and ST, the freight and the insurance.
TEST_F(NotaEntradaEditor, ATypedInvoicesTotalIsItsDocumentsVnfWithTheItemsIpiAndSt)
{
    db::Connection& c = testConnection();
    const int id = SalvaNotaEntrada(c, 1, 0, cabecalho());
    // The quantities and prices are ones whose products end on half a cent, so an item rounded the
    // other way would move the header by a cent.
    const struct {
        double quantidade, unitario, ipi, st;
    } itens[] = {{3.5, 1.11, 0.39, 0}, {2.5, 0.33, 0, 0.15}, {0.5, 4.05, 0.20, 0.36}, {1.5, 7.99, 1.20, 2.16}};
    int n = 0;
    Amount vProd, vIPI, vST;
    for (const auto& i : itens) {
        CalculoItemNota l;
        l.quantidade = ne(i.quantidade);
        l.valor_unitario = ne(i.unitario);
        const CalculoItemNota r = CalculaItemNotaEntrada(l, 3, true);
        // The stored total is the one the calculation returned, which makes the header sum depend
        // on the item rounding. It is passed as text with two decimals and so does not go through
        // a double.
        execSql(QStringLiteral("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, unidade,"
                               " quantidade, valor_unitario, valor_total, valor_ipi, valor_icms_sub, valor_base_icms_sub)"
                               " values (%1, 1, %2, 1, 'UN', %3, %4, %5, %6, %7, %8)")
                    .arg(id)
                    .arg(++n)
                    .arg(i.quantidade)
                    .arg(i.unitario)
                    .arg(QString::fromStdString(r.valor_total.toString(2)))
                    .arg(i.ipi)
                    .arg(i.st)
                    .arg(i.st > 0 ? 10 : 0));
        vProd += r.valor_subtotal;
        vIPI += ne(i.ipi);
        vST += ne(i.st);
    }
    SalvaNotaEntrada(c, 1, id, {{QStringLiteral("valor_frete"), 10}, {QStringLiteral("valor_seguro"), 1}});
    AtualizaTotalNotaEntrada(c, id, 1);
    // The expected total is built from the sums kept in the loop, apart from the database, and is
    // pinned to a fixed figure at the end so that the two cannot be wrong together.
    const Amount vNF = vProd + vST + ne(10) + ne(1) + vIPI;
    EXPECT_EQ(vProd, ne(18.74));
    EXPECT_EQ(texto(QStringLiteral("select valor_produtos || ' ' || valor_ipi || ' ' || valor_icms_sub || ' ' ||"
                                   " valor_total from nota_entrada")),
              QStringLiteral("18.74 1.79 2.67 %1").arg(QString::fromStdString(vNF.toString(2))));
    EXPECT_EQ(vNF, ne(34.20)) << "18,74 + 10,00 + 1,00 + 1,79 of IPI + 2,67 of ST";
}

TEST_F(NotaEntradaEditor, InstalmentsProposeTheRestAndStopAtTheTotal)
{
    db::Connection& c = testConnection();
    QVariantMap h = cabecalho();
    const int id = SalvaNotaEntrada(c, 1, 0, h);
    // The total is set directly because this test has no items to add up.
    execSql(QStringLiteral("update nota_entrada set valor_total = 300"));
    EXPECT_EQ(RestanteDuplicatasEntrada(c, id, 1), 300.0);
    EXPECT_TRUE(PodeAdicionarDuplicataEntrada(c, id, 1));

    RegistroCadastro r(c);
    // One record object serves both inserts; it is tied to the invoice's instalment table before
    // it is used.
    ConfiguraRegistroFilhoNotaEntrada(r, QStringLiteral("nota_entrada_duplicata"), id, 1);
    for (double valor : {100.0, 200.0}) {
        // Item 0 stands for a row that does not exist yet. The number is never set here, so the 1
        // and 2 checked below are given when the row is saved.
        r.params() = {{QStringLiteral("item"), 0}, {QStringLiteral("id_nota_entrada"), id},
                      {QStringLiteral("id_empresa"), 1}};
        r.inserir();
        r.setValor(QStringLiteral("id_nota_entrada"), id);
        r.setValor(QStringLiteral("id_empresa"), 1);
        r.setValor(QStringLiteral("numero_duplicata"), QStringLiteral("D"));
        r.setValor(QStringLiteral("data_vencimento"), QDate(2026, 2, 1));
        r.setValor(QStringLiteral("valor"), valor);
        r.salvar();
    }
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item || ':' || valor, ' ' order by item)"
                                   " from nota_entrada_duplicata")),
              QStringLiteral("1:100.00 2:200.00"))
        << "numbered within the invoice";
    // 300 − 100 − 200 leaves nothing to propose.
    EXPECT_FALSE(PodeAdicionarDuplicataEntrada(c, id, 1)) << "at the total";
}

TEST_F(NotaEntradaEditor, ProductsAndRawMaterialsMustBeActive)
{
    db::Connection& c = testConnection();
    // "M" looks the code up among the products and "C" among the raw materials; the last argument
    // is the company.
    const ItemEscolhidoNotaEntrada p = EscolheItemNotaEntrada(c, QStringLiteral("M"), 1, 1);
    EXPECT_EQ(p.codigo_material, QStringLiteral("P1"));
    EXPECT_EQ(p.valor_unitario, 10.0);
    const ItemEscolhidoNotaEntrada m = EscolheItemNotaEntrada(c, QStringLiteral("C"), 5, 1);
    EXPECT_EQ(m.descricao, QStringLiteral("FARINHA"));
    EXPECT_EQ(m.unidade, QStringLiteral("UN"));
    EXPECT_EQ(m.valor_unitario, 2.0) << "the raw material's cost";
    // Both kinds share the message for an inactive item, but each has its own for a code that is
    // not found.
    const std::tuple<const char*, int, const char*> recusas[] = {
        {"M", 2, "Não é possível adicionar este item pois o produto encontra-se inativo!"},
        {"C", 6, "Não é possível adicionar este item pois o produto encontra-se inativo!"},
        {"M", 99, "Produto não encontrado!"},
        {"C", 99, "Item não encontrado!"},
    };
    for (const auto& [tipo, codigo, mensagem] : recusas) {
        // The exception is caught by hand because its message is checked too; ADD_FAILURE covers
        // the case where nothing is thrown.
        try {
            EscolheItemNotaEntrada(c, QLatin1String(tipo), codigo, 1);
            ADD_FAILURE() << tipo << codigo << " accepted";
        } catch (const ErroNotaEntrada& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(mensagem));
        }
    }
    // Product 1 exists and is active, but in company 1, so asking for it as company 2 must fail.
    EXPECT_THROW(EscolheItemNotaEntrada(c, QStringLiteral("M"), 1, 2), ErroNotaEntrada) << "another company's";
}

// The arguments after the connection are company, supplier, number, year and the id of an invoice
// to leave out of the search.
TEST_F(NotaEntradaEditor, TheSameSupplierNumberAndYearOnlyWarns)
{
    db::Connection& c = testConnection();
    const int a = SalvaNotaEntrada(c, 1, 0, cabecalho(77));
    EXPECT_FALSE(NumeroNotaEntradaRepetido(c, 1, 3, 77, 2026, a)) << "itself";
    // With 0 no invoice is left out, so the one just saved is found. The header is dated 2026,
    // which is why 2025 finds nothing.
    EXPECT_TRUE(NumeroNotaEntradaRepetido(c, 1, 3, 77, 2026, 0));
    EXPECT_FALSE(NumeroNotaEntradaRepetido(c, 1, 3, 77, 2025, 0));
    const int b = SalvaNotaEntrada(c, 1, 0, cabecalho(77));
    EXPECT_NE(a, b) << "it still saves";
}

TEST_F(NotaEntradaEditor, ALaunchedInvoiceCannotBeWrittenByAnEditorOpenedBefore)
{
    db::Connection& c = testConnection();
    const int id = SalvaNotaEntrada(c, 1, 0, cabecalho());
    item(id, 1, 10);
    RegistroCadastro r(c);
    ConfiguraRegistroFilhoNotaEntrada(r, QStringLiteral("nota_entrada_item"), id, 1);
    r.params() = {{QStringLiteral("item"), 1}, {QStringLiteral("id_nota_entrada"), id},
                  {QStringLiteral("id_empresa"), 1}};
    // The row is loaded and changed before the launch, so the editor holds a pending edit based on
    // a state that is no longer current when it saves.
    r.abrir();
    r.editar();
    r.setValor(QStringLiteral("quantidade"), 5);

    // another terminal launches it meanwhile
    db::Connection outra;
    // A second connection gives the launch a session of its own, as another terminal would have.
    outra.open(testDatabaseSettings());
    // Everything below assumes a launched invoice, so the test stops here if the launch is
    // refused.
    ASSERT_TRUE(LancarNota(outra, id, 1, 7).lancada);

    // The child row's refusal arrives as a database error, while the header save and the row
    // removal below throw ErroNotaEntrada; a caller has to handle both.
    EXPECT_THROW(r.salvar(), db::DbError);
    EXPECT_EQ(numero(QStringLiteral("select quantidade from nota_entrada_item")), 1.0);
    try {
        SalvaNotaEntrada(c, 1, id, {{QStringLiteral("numero"), 11}});
        ADD_FAILURE() << "saved over a launched invoice";
    } catch (const ErroNotaEntrada& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Esta nota já foi lançada!"));
    }
    EXPECT_THROW(RemoveLinhaNotaEntrada(c, QStringLiteral("nota_entrada_item"), id, 1, 1), ErroNotaEntrada);
    // Unlike the other writes, the recalculation does not throw on a launched invoice, so it can
    // be called without checking first.
    AtualizaTotalNotaEntrada(c, id, 1);  // leaves it as it is
    EXPECT_EQ(inteiro(QStringLiteral("select numero from nota_entrada")), 10);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada_item")), 1);
    // a header that fails its checks writes nothing
    EXPECT_THROW(SalvaNotaEntrada(c, 1, 0, {{QStringLiteral("id_fornecedor"), 3}}), ErroNotaEntrada);
    // Only the launched invoice is there: the refused header, which had nothing but a supplier,
    // left no partial row.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada")), 1);
}

}  // namespace
}  // namespace qvx::test
