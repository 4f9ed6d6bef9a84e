// The figures of a consumer document from a sale: the apportioning of the closing's
// discount and surcharge with its remainders, exact decimal cents, the per-item taxes, the
// additional-information text, the refusals, and the four queries on a seeded sale.

#include <gtest/gtest.h>

#include "fiscal/issuing/aritmetica_venda.h"
#include "fiscal/issuing/dados_venda.h"
#include "fiscal/issuing/documento_nfce.h"
#include "fiscal/nfe/model/nfe.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::issuing {
namespace {

// The text must be a valid decimal with a point, since the parse result is dereferenced without a
// test.
Amount v(const char* texto) { return *Amount::parse(texto); }
// Two decimals only; the checks that need the third one, such as a unit price of 2.675, call
// toString(3) themselves.
std::string s(Amount a) { return a.toString(2); }

// An item with ICMS code 102, which yields no tax, so that discounts and totals can be checked on
// their own. Preco and Total stay unset; the case of an item with its own discount fills them in.
ItemVenda item(int n, const char* quant, const char* unitario)
{
    ItemVenda i;
    i.nItem = n;
    i.codigo = QString::number(n);
    i.descricao = QStringLiteral("ITEM %1").arg(n);
    i.Quant = v(quant);
    i.Unitario = v(unitario);
    i.ICMS_CSOSN = QStringLiteral("102");
    i.PIS_CST = QStringLiteral("49");
    i.COFINS_CST = QStringLiteral("49");
    return i;
}

// Builds the sale with the closing's discount and surcharge in its header. The total is the sum of
// the lines, each rounded to cents first, and has to be taken before the items are moved into the
// result. Regime is 1, so the items go by their CSOSN; a test of another regime changes the header
// afterwards.
DadosVenda venda(QVector<ItemVenda> itens, const char* desconto = "0", const char* acrescimo = "0")
{
    DadosVenda d;
    d.cabecalho.Regime = 1;
    d.cabecalho.Descto = v(desconto);
    d.cabecalho.Acresc = v(acrescimo);
    Amount total;
    for (const ItemVenda& i : itens)
        total += Multiplica(i.Quant, i.Unitario).rounded(2);
    d.cabecalho.total_venda = total;
    d.produtos = std::move(itens);
    return d;
}

// The discount of each line in item order, as text, so that a whole apportioning is compared at
// once and a failure prints all its shares.
std::vector<std::string> descontos(const VendaCalculada& c)
{
    std::vector<std::string> r;
    for (const LinhaProduto& p : c.produtos)
        r.push_back(s(p.descto));
    return r;
}

TEST(AritmeticaVenda, DiscountAndSurchargeAreNettedBeforeTheyAreApportioned)
{
    struct Caso {
        const char* desconto;
        const char* acrescimo;
        const char* vDesc;
        const char* vOutro;
    };
    for (const Caso& c : {Caso{"10.00", "3.00", "7.00", "0.00"}, Caso{"5.00", "5.00", "0.00", "0.00"},
                          Caso{"2.00", "3.50", "0.00", "1.50"}, Caso{"0.00", "3.00", "0.00", "3.00"}}) {
        SCOPED_TRACE(std::string(c.desconto) + " / " + c.acrescimo);
        const VendaCalculada r = CalculaVenda(venda({item(1, "1", "20.00")}, c.desconto, c.acrescimo));
        EXPECT_EQ(s(r.descSubtotal), c.vDesc);
        EXPECT_EQ(s(r.acrescSubtotal), c.vOutro);
        // A single item has to carry the whole net amount, so its share equals the figure of the
        // closing.
        EXPECT_EQ(s(r.produtos[0].descto), c.vDesc);
        EXPECT_EQ(s(r.produtos[0].outros), c.vOutro);
        EXPECT_EQ(s(r.totalNota), s(v("20.00") + v(c.vOutro) - v(c.vDesc)));
    }
}

TEST(AritmeticaVenda, TheRoundingRemainderGoesToTheLargestItemThatCanTakeIt)
{
    // Each share is 10.00 x 10 / 30 = 3.333, rounded to 3.33. The three add up to 9.99, and the
    // missing cent goes to the first of the equal items.
    const VendaCalculada tres = CalculaVenda(venda({item(1, "1", "10"), item(2, "1", "10"), item(3, "1", "10")}, "10.00"));
    EXPECT_EQ(descontos(tres), (std::vector<std::string>{"3.34", "3.33", "3.33"}));
    EXPECT_EQ(s(tres.descSubtotal), "10.00");
    EXPECT_EQ(s(tres.totalNota), "20.00");
    EXPECT_EQ(s(tres.TotalProdutos()), "30.00");

    // shares 0.00/0.01/0.01/0.01 exceed the discount by a cent: the first item cannot give it
    const VendaCalculada quatro = CalculaVenda(
        venda({item(1, "1", "0.01"), item(2, "1", "5"), item(3, "1", "5"), item(4, "1", "5")}, "0.02"));
    EXPECT_EQ(descontos(quatro), (std::vector<std::string>{"0.00", "0.00", "0.01", "0.01"}));
    // The shares must add up to the discount exactly, whatever the rounding did; a cent lost here
    // would make the items disagree with the document's total.
    Amount soma;
    for (const LinhaProduto& p : quatro.produtos)
        soma += p.descto;
    EXPECT_EQ(s(soma), "0.02");

    // a free first item (5,00 less its own 5,00) has no net to take the closing's cent
    ItemVenda gratis = item(1, "1", "5");
    gratis.Preco = v("5");
    gratis.Total = v("0");
    ItemVenda pago = item(2, "1", "5");
    pago.Preco = v("5");
    pago.Total = v("5");
    ItemVenda outro = pago;
    outro.nItem = 3;
    DadosVenda comGratis = venda({gratis, pago, outro}, "0.01");
    // The helper sums quantity x unit to 15, but the items were charged 0 + 5 + 5, so the total of
    // the items is stated as 10. The final 9.99 is 15.00 less the free item's own 5.00 and less
    // the closing's cent.
    comGratis.cabecalho.total_itens = v("10");
    const VendaCalculada livre = CalculaVenda(comGratis);
    EXPECT_EQ(descontos(livre), (std::vector<std::string>{"5.00", "0.01", "0.00"}));
    EXPECT_EQ(s(livre.totalNota), "9.99");

    // five shares of 0,006 round to 0,01 each: two cents too many, which no single share of
    // 0,01 can give back without turning negative, go back a cent each
    const VendaCalculada cinco = CalculaVenda(venda(
        {item(1, "1", "2"), item(2, "1", "2"), item(3, "1", "2"), item(4, "1", "2"), item(5, "1", "2")}, "0.03"));
    EXPECT_EQ(descontos(cinco), (std::vector<std::string>{"0.00", "0.00", "0.01", "0.01", "0.01"}));

    // the surcharge follows the same rule
    const VendaCalculada acrescimo = CalculaVenda(venda({item(1, "1", "10"), item(2, "1", "10"), item(3, "1", "10")}, "0", "1.00"));
    EXPECT_EQ(s(acrescimo.produtos[0].outros), "0.34");
    EXPECT_EQ(s(acrescimo.totalNota), "31.00");
}

// The unit to cents, then quantity x unit rounded once to cents, halves up, as the authority
// recomputes it: no four-decimal step between (0,998 x 12,49 = 12,46502 is 12,47).
TEST(AritmeticaVenda, UnitPriceIsRoundedToExactDecimalCentsBeforeTheQuantity)
{
    // The two roundings treat a half differently in these cases. The unit goes to the even cent:
    // 2.675 becomes 2.68, but 2.665 becomes 2.66 and 10.005 becomes 10.00. The line total goes up:
    // 0.125 x 1.00 becomes 0.13. The order shows in 3 x 2.675, which is 3 x 2.68 = 8.04 and not
    // the rounding of 8.025.
    struct Caso {
        const char* quant;
        const char* unitario;
        const char* vUnCom;
        const char* vProd;
    };
    for (const Caso& c : {Caso{"1", "2.675", "2.68", "2.68"}, Caso{"3", "2.675", "2.68", "8.04"},
                          Caso{"1", "2.665", "2.66", "2.66"}, Caso{"0.375", "10.005", "10.00", "3.75"},
                          Caso{"0.125", "1.00", "1.00", "0.13"}, Caso{"0.998", "12.49", "12.49", "12.47"},
                          Caso{"0.251", "12.49", "12.49", "3.13"}, Caso{"0.151", "7.98", "7.98", "1.20"}}) {
        SCOPED_TRACE(std::string(c.quant) + " x " + c.unitario);
        const VendaCalculada r = CalculaVenda(venda({item(1, c.quant, c.unitario)}));
        EXPECT_EQ(s(r.produtos[0].unitario), c.vUnCom);
        EXPECT_EQ(s(r.produtos[0].total_item), c.vProd);
    }
}

TEST(AritmeticaVenda, IcmsTaxesOnlyItsCodesWithTheReducedBaseAndAOneCentFloor)
{
    // The reduction is a percentage taken off the base: 33.33 less 33.33% is 22.22, and 12% of
    // that is 2.6664, so 2.67. Code 00 ignores a given reduction and reports it as 0.00. Codes 102
    // and 40 keep the base but give no tax, even with a rate of 18.
    struct Caso {
        const char* cst;
        const char* aliquota;
        const char* base;
        const char* reducao;
        const char* vBC;
        const char* pRedBC;
        const char* vICMS;
    };
    for (const Caso& c : {Caso{"20", "18", "100.00", "10", "90.00", "10.00", "16.20"},
                          Caso{"90", "12", "33.33", "33.33", "22.22", "33.33", "2.67"},
                          Caso{"00", "18", "100.00", "10", "100.00", "0.00", "18.00"},
                          Caso{"00", "1", "0.40", "0", "0.40", "0.00", "0.01"},  // 0.004
                          Caso{"101", "2.5", "10.00", "0", "10.00", "0.00", "0.25"},
                          Caso{"102", "18", "10.00", "0", "10.00", "0.00", "0.00"},
                          Caso{"40", "18", "10.00", "0", "10.00", "0.00", "0.00"}}) {
        SCOPED_TRACE(c.cst);
        const ImpostoICMS icms = CalcularICMS(QString::fromLatin1(c.cst), v(c.aliquota), v(c.base), v(c.reducao));
        EXPECT_EQ(s(icms.vBC), c.vBC);
        EXPECT_EQ(s(icms.pRedBC), c.pRedBC);
        EXPECT_EQ(s(icms.valor), c.vICMS);
    }
    // PIS is taken on the full base: 1.65% of 33.33 is 0.549945, rounded to 0.55.
    const ImpostoPisCofins pis = CalcularPIS(QStringLiteral("01"), v("1.65"), v("33.33"));
    EXPECT_EQ(s(pis.vBC), "33.33");
    EXPECT_EQ(s(pis.valor), "0.55");
}

// The item carries both a CST and a CSOSN, and the regime in the header decides which one reaches
// the line. One-digit codes are padded on the way, "0" to "00" and "1" to "01".
TEST(AritmeticaVenda, ItemsTakeTheCodeOfTheirRegimeAndTheTaxBurden)
{
    ItemVenda normal = item(1, "2", "50.00");
    normal.ICMS_CST = QStringLiteral("0");
    normal.ICMS_Perc = v("18");
    normal.PIS_CST = QStringLiteral("1");
    normal.PIS_Perc = v("1.65");
    normal.COFINS_CST = QStringLiteral("1");
    normal.COFINS_Perc = v("7.6");
    normal.ALIQFEDERAL = v("13.45");
    normal.ALIQESTADUAL = v("18");
    normal.ALIQMUNICIPAL = v("0.5");
    DadosVenda d = venda({normal});
    // With regime 3 the line of 2 x 50.00 = 100.00 takes the CST and its 18%. Because the base is
    // 100.00, each expected tax below reads like its rate.
    d.cabecalho.Regime = 3;
    const VendaCalculada r = CalculaVenda(d);
    const LinhaProduto& p = r.produtos[0];
    EXPECT_EQ(p.ICMS_CSTCSOSN, QStringLiteral("00"));
    EXPECT_EQ(s(p.ICMS_Valor), "18.00");
    EXPECT_EQ(p.PIS_CST, QStringLiteral("01"));
    EXPECT_EQ(s(p.PIS_Valor), "1.65");
    EXPECT_EQ(s(p.COFINS_Valor), "7.60");
    EXPECT_EQ(s(p.COFINS_vBCProd), "100.00");
    // The burden is the sum of the three rates on the line: 13.45 + 18.00 + 0.50 = 31.95. With one
    // item, the document's figure is the same.
    EXPECT_EQ(s(p.vTrib12741), "31.95");
    EXPECT_EQ(s(r.vLei12741), "31.95");
    EXPECT_EQ(r.infAdicCFe, QStringLiteral(" Federal R$ 13,45 ;Estadual R$ 18,00 ;Municipal R$ 0,50"));

    d.cabecalho.Regime = 1;  // Simples: the CSOSN of the product
    EXPECT_EQ(CalculaVenda(d).produtos[0].ICMS_CSTCSOSN, QStringLiteral("102"));
}

// The receivables form a table whose lines end in ";", followed by a separator of its own and then
// the burden. A sale without receivables has the burden alone, as in the test above.
TEST(AritmeticaVenda, AdditionalInformationListsTheReceivablesBeforeTheBurden)
{
    DadosVenda d = venda({item(1, "1", "30.00")});
    // The document and date columns are 16 characters wide, filled with dots: "12-1" gets 12 of
    // them and a date 6. A longer document is cut at 16, so the second one ends in its hyphen and
    // touches the date.
    d.creceber = {{QStringLiteral("12-1"), QDate(2026, 1, 15), v("15.00")},
                  {QStringLiteral("DOCUMENTO-MUITO-LONGO"), QDate(2026, 2, 15), v("15.5")}};
    // The change comes before the value in each payment. Only the first one has change, so the
    // total change is its 2.50.
    d.pagtos = {{1, v("2.50"), v("10.00"), 999, 1}, {10, v("0"), v("20.00"), 999, 2}};
    const VendaCalculada r = CalculaVenda(d);
    EXPECT_EQ(r.infAdicCFe, QStringLiteral("Documento    Vencimento    Valor;"
                                           "12-1............15/01/2026......R$ 15,00;"
                                           "DOCUMENTO-MUITO-15/02/2026......R$ 15,50; ;"
                                           " Federal R$ 0,00 ;Estadual R$ 0,00 ;Municipal R$ 0,00"));
    ASSERT_EQ(r.pagamentos.size(), 2);
    EXPECT_EQ(r.pagamentos[1].formaPagto, 10);
    EXPECT_EQ(s(r.pagamentos[1].valor), "20.00");
    EXPECT_EQ(s(r.totalTroco), "2.50");
}

// Each refusal must be a std::runtime_error whose text names the cause; an exception of another
// type would leave the handler and fail the test.
TEST(AritmeticaVenda, ASaleThatCannotBeApportionedIsRefusedWithAMessage)
{
    // This item is paired with one of 5.00, so the sale's total is not zero and the refusal has to
    // come from the quantity. The message must give both the number and the description.
    ItemVenda semQuantidade = item(2, "0", "0");
    semQuantidade.descricao = QStringLiteral("REFRIGERANTE");
    DadosVenda zero = venda({item(1, "1", "0.00")});
    struct Caso {
        const char* nome;
        DadosVenda dados;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{"sem itens", venda({}), "A venda não tem itens ativos"},
                          Caso{"total zero", zero, "O total dos itens da venda é zero"},
                          Caso{"quantidade zero", venda({item(1, "1", "5"), semQuantidade}),
                               "O item 2 (REFRIGERANTE) da venda está com quantidade zero"}}) {
        SCOPED_TRACE(c.nome);
        try {
            CalculaVenda(c.dados);
            // Reached only when no exception came, so a sale accepted by mistake fails instead of
            // passing in silence.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
    }
}

// First a document that is accepted, in normal issue and in contingency, then the same sale with
// one field spoilt at a time. That the base data pass is what ties each later refusal to the field
// changed.
TEST(DocumentoNFCe, TheFiguresGoIntoTheDocumentAndBadRegisterDataIsNamed)
{
    DadosVenda d = venda({item(1, "1", "10.00")});
    d.produtos[0].ICMS_Origem = QStringLiteral("0");
    d.cabecalho.EMIT_UF = QStringLiteral("SP");
    d.cabecalho.EMIT_CEP = QStringLiteral("01001000");
    d.cabecalho.EMIT_CODMUNICIP_IBGE = QStringLiteral("3550308");
    d.pagtos = {{10, v("0"), v("10.00"), 999, 1}};
    issuing::IdentificacaoNFCe id;
    id.numero = 7;
    id.emissao = EncodeDateTime(2026, 1, 31, 23, 59, 59);

    TNFe nfe;
    PreencheNFCe(nfe, d.cabecalho, CalculaVenda(d), id);
    EXPECT_EQ(nfe.Ide.nNF, 7);
    EXPECT_EQ(nfe.Ide.tpEmis, teNormal);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, csosn102);
    // The calculation keeps a base for code 102 although the tax is zero; filling the document
    // leaves that base out.
    EXPECT_TRUE(nfe.Det[0].Imposto.ICMS.vBC.isZero()) << "no ICMS, no base";
    EXPECT_EQ(nfe.Det[0].Prod.cEAN, "SEM GTIN");
    EXPECT_EQ(nfe.pag[0].tPag, fpOutro);
    // The postal code is stored as a number, so the leading zero of "01001000" is gone.
    EXPECT_EQ(nfe.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(nfe.Dest.EnderDest.UF, "SP") << "a consumer without a state takes the issuer's";

    // The flag moves the issue type to offline and the justification travels with it. The same id,
    // still in contingency, serves the refusals below.
    id.contingencia = true;
    id.justificativaContingencia = QStringLiteral("Problemas com a conexão de internet");
    TNFe offline;
    PreencheNFCe(offline, d.cabecalho, CalculaVenda(d), id);
    EXPECT_EQ(offline.Ide.tpEmis, teOffLine);
    EXPECT_EQ(offline.Ide.xJust, "Problemas com a conexão de internet");

    // Each case holds a change to apply to a good sale and the part of the message that must name
    // the bad value.
    struct Caso {
        const char* nome;
        std::function<void(DadosVenda&)> altera;
        const char* mensagem;
    };
    // The code in the message is the padded one: an empty PIS code is reported as [00]. The
    // issuer's municipality may not be empty, while the consumer's is left unset in the accepted
    // document and is refused here for its letter.
    for (const Caso& c :
         {Caso{"CEP", [](DadosVenda& x) { x.cabecalho.EMIT_CEP = QStringLiteral("01001-000"); },
               "CEP do emitente inválido: \"01001-000\""},
          Caso{"município", [](DadosVenda& x) { x.cabecalho.EMIT_CODMUNICIP_IBGE = QString(); },
               "Código IBGE do município do emitente inválido: \"\""},
          Caso{"município do consumidor", [](DadosVenda& x) { x.cabecalho.CODMUNICIP_IBGE = QStringLiteral("35A"); },
               "Código IBGE do município do consumidor inválido: \"35A\""},
          Caso{"origem", [](DadosVenda& x) { x.produtos[0].ICMS_Origem = QStringLiteral("9"); },
               "Origem do Produto não cadastrado [9]."},
          Caso{"CSOSN", [](DadosVenda& x) { x.produtos[0].ICMS_CSOSN = QStringLiteral("104"); },
               "CST/CSOSN do Produto não cadastrado [104]."},
          Caso{"PIS", [](DadosVenda& x) { x.produtos[0].PIS_CST = QString(); }, "PIS CST do Produto não cadastrado [00]."},
          Caso{"COFINS", [](DadosVenda& x) { x.produtos[0].COFINS_CST = QStringLiteral("10"); },
               "COFINS CST do Produto não cadastrado [10]."}}) {
        SCOPED_TRACE(c.nome);
        // A fresh copy for each case, so that one spoilt field never carries over into the next.
        DadosVenda errado = d;
        c.altera(errado);
        TNFe documento;
        try {
            // The calculation runs inside the try as well, so the refusal may come from it or from
            // the filling of the document.
            PreencheNFCe(documento, errado.cabecalho, CalculaVenda(errado), id);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
    }
}

// A seeded sale: a cancelled item, two payments entered in an order unlike their numbers, two
// instalments entered against their due dates, no IBPT row and no company default rates.
class DadosVendaBanco : public ::testing::Test {
protected:
    // Company 1 must exist before the script runs, because its data are set by an update, which
    // changes nothing when no row matches. The figures fit together: the live lines store 8.025 +
    // 12, the closing takes 1 off and records 19.03, the payments are 10 + 9.03, and the
    // instalments of 4.51 and 4.52 make up those 9.03. Changing one of them means changing the
    // expectations of the tests below.
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        test::execSql(QStringLiteral(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3.550.308', 26) "
            "  on conflict do nothing;"
            "update empresas set emp_003 = 'LOJA', emp_004 = '11222333000181', emp_005 = '111222333444', "
            "  cep_002 = '01001000', cep_004 = 'RUA A', emp_007 = '10', cep_003 = 'CENTRO', cid_001 = 1, "
            "  crt_codigo = 1, numero_nfce = 41, serie_nfce = 2 where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cso_codigo, orm_codigo, pis_codigo_saida, "
            "  cof_codigo_saida) values (1, 1, 'SUCO', 1, '22029900', 102, 0, 49, 49), (2, 1, 'BOLO', 1, '19059090', 102, 0, 49, 49);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1), (2, 1, 'FIADO', 5);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001) values (5, 1, 'P', 1);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "  (1, 5, 1, 1, 3, 2.67, 8.025, 4), (1, 5, 2, 2, 1, 9, 9, 2), (1, 5, 3, 2, 2, 6, 12, 4);"
            "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007, ven_cpfconsum) values "
            "  (9, 1, 5, 19.03, 0, 1, '12345678909');"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003, troco_dinheiro) values "
            "  (1, 9, 2, 2, 2, 9.03, 0), (1, 9, 1, 1, 1, 10, 0.50);"
            "insert into creceber (id_creceber, id_empresa, id_venda, documento, data_vencimento, valor) values "
            "  (31, 1, 5, '5-2', '2026-03-10', 4.51), (30, 1, 5, '5-1', '2026-02-10', 4.52);"));
    }
};

// Rows were inserted out of order on purpose, so the expected sequences can only come from the
// queries' own ordering.
TEST_F(DadosVendaBanco, TheFourQueriesReadTheLiveItemsPaymentsAndReceivablesInOrder)
{
    const DadosVenda d = ObterDadosVenda(test::testConnection(), 5, 1);
    // The company row holds 41, and the sale is given the number after it.
    EXPECT_EQ(d.cabecalho.NUMERO_NFCE, 42);
    EXPECT_EQ(d.cabecalho.SERIE_NFCE, 2);
    EXPECT_EQ(d.cabecalho.CpfCnpjCliente, QStringLiteral("12345678909"));
    EXPECT_EQ(d.cabecalho.EMIT_UF, QStringLiteral("SP"));
    // Stored as "3.550.308"; the points are removed on reading.
    EXPECT_EQ(d.cabecalho.EMIT_CODMUNICIP_IBGE, QStringLiteral("3550308"));
    EXPECT_EQ(d.cabecalho.Regime, 1);
    EXPECT_EQ(d.cabecalho.ENC_001, 9);
    EXPECT_EQ(s(d.cabecalho.total_venda), "20.02");  // 8.025 + 12: the cancelled item left out
    EXPECT_EQ(s(d.cabecalho.Descto), "1.00");

    ASSERT_EQ(d.produtos.size(), 2);
    EXPECT_EQ(d.produtos[0].nItem, 1);
    // For the NFC-e the unit price is worked out from the stored total, 8.025 / 3 = 2.675, and not
    // read from the stored 2.67.
    EXPECT_EQ(d.produtos[0].Unitario.toString(3), "2.675");
    EXPECT_EQ(d.produtos[0].Unidade, QStringLiteral("UN"));
    EXPECT_EQ(d.produtos[1].nItem, 3);
    EXPECT_EQ(d.produtos[1].Unitario.toString(3), "6.000");
    // No tax burden row was seeded for these products, so the rate comes out as zero instead of
    // making the query fail or drop the item.
    EXPECT_TRUE(d.produtos[1].ALIQFEDERAL.isZero());

    ASSERT_EQ(d.pagtos.size(), 2);
    EXPECT_EQ(d.pagtos[0].nPagto, 1);
    EXPECT_EQ(d.pagtos[0].formaPagto, 1);
    EXPECT_EQ(s(d.pagtos[0].troco), "0.50");
    EXPECT_EQ(s(d.pagtos[0].Valor), "10.50") << "what was handed over, its change included";
    // The payment form is the code in sfi_codigo, 5 for the second form, and not the key of the
    // row, which is 2.
    EXPECT_EQ(d.pagtos[1].formaPagto, 5);

    ASSERT_EQ(d.creceber.size(), 2);
    EXPECT_EQ(d.creceber[0].documento, QStringLiteral("5-1"));
    EXPECT_EQ(d.creceber[1].documento, QStringLiteral("5-2"));

    // 3 x 2.67 as charged; the half cent more the sale stored is the item's surcharge
    const VendaCalculada r = CalculaVenda(d);
    EXPECT_EQ(s(r.produtos[0].total_item), "8.01");
    EXPECT_EQ(s(r.produtos[0].outros), "0.01");
    // 8.01 + 12.00 for the lines, plus the surcharge of 0.01, less the discount of 1.00.
    EXPECT_EQ(s(r.totalNota), "19.02");
    EXPECT_TRUE(r.infAdicCFe.endsWith(QStringLiteral(" Federal R$ 0,00 ;Estadual R$ 0,00 ;Municipal R$ 0,00")));

    // the CF-e reads the stored unit price and hands over the change with the payment
    const DadosVenda cfe = ObterDadosVenda(test::testConnection(), 5, 1, DocumentoVenda::CFe);
    EXPECT_EQ(cfe.produtos[0].Unitario.toString(3), "2.670");
    EXPECT_EQ(s(cfe.pagtos[0].Valor), "10.50");
}

// Reading such a sale must succeed even though its unit price is a total divided by the quantity;
// the refusal belongs to the calculation, which can name the item.
TEST_F(DadosVendaBanco, AnItemOfQuantityZeroIsNamedInsteadOfADivisionError)
{
    test::execSql(QStringLiteral("update vendaitem set ite_002 = 0 where ven_001 = 5 and ite_001 = 3"));
    const DadosVenda d = ObterDadosVenda(test::testConnection(), 5, 1);
    EXPECT_THROW(CalculaVenda(d), std::runtime_error);
    // Only sale 5 is seeded, so number 6 shows that a sale that does not exist is an error and not
    // an empty result.
    EXPECT_THROW(ObterDadosVenda(test::testConnection(), 6, 1), std::runtime_error);
}

}  // namespace
}  // namespace qvx::issuing
