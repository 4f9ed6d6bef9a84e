// The sections of one item in the INI form: the product section and its other name, the
// unit of taxation's defaults, the nested lists of import declarations and additions, the
// sections written under conditions and the taxes read by their codes.

#include <functional>

#include <gtest/gtest.h>

#include "documentos_ini.h"
#include "fiscal/nfe/ini/nfe_ini.h"
#include "fiscal/nfe/xml/documentos_teste.h"

namespace qvx::test {
namespace {

// Goes straight to the INI reader with a default context, without a NotaFiscal, so a case can
// consist of item sections alone.
TNFe lerTextoItens(const std::string& texto)
{
    DocumentoIni ini;
    ini.Carregar(texto);
    TNFe nfe;
    LerNFeIni(ini, nfe, ContextoIni());
    return nfe;
}

Amount valorItens(std::string_view texto) { return Amount::parse(texto).value(); }

// The sections of the text in their order.
std::vector<std::string> secoes(const std::string& texto)
{
    DocumentoIni ini;
    ini.Carregar(texto);
    return ini.Secoes();
}

// Gives the keys in order, so a comparison fails on an extra, missing or moved key, not only on a
// wrong value.
std::vector<std::string> chaves(const std::string& texto, const std::string& secao)
{
    DocumentoIni ini;
    ini.Carregar(texto);
    return ini.Chaves(secao);
}

// Searches the raw text with the opening bracket and CR LF included, so DI001001 is not found
// inside LADI001001001. It suits the writer's output, not the LF-only texts of the cases below.
bool temSecao(const std::string& texto, const std::string& secao)
{
    return texto.find("[" + secao + "]\r\n") != std::string::npos;
}

using ItensIni = ComponenteIni;

TEST_F(ItensIni, ItemSectionsAreReadByTheirRules)
{
    bool ok = false;
    // Asks the converter what an empty code gives, so the ICMS case can expect the same result
    // without naming an enumerator.
    const auto cstVazio = StrToCSTICMS(ok, "");
    // confere is a std::function because one of the lambdas captures cstVazio, which a plain
    // function pointer could not hold. An ASSERT inside a lambda leaves only that lambda, so the
    // remaining cases still run.
    struct Caso {
        const char* nome;
        std::string ini;
        std::function<void(const TNFe&)> confere;
    };
    const Caso casos[] = {
        {"det sem Produto", "[det001]\ncProd=A\n",
         [](const TNFe& n) {
             ASSERT_EQ(n.Det.Count(), 1);
             EXPECT_EQ(n.Det[0].Prod.cProd, "A");
             EXPECT_EQ(n.Det[0].Prod.nItem, 1);
         }},
        {"Produto vence det", "[det001]\ncProd=A\n[Produto001]\ncProd=B\n",
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Prod.cProd, "B"); }},
        {"cProd vazio e fim em 002", "[Produto001]\ncProd=\n[Produto002]\nxProd=X\n[Produto003]\ncProd=C\n",
         [](const TNFe& n) {
             // An empty cProd still makes an item, but a missing one ends the list: Produto002 has
             // only xProd, so Produto003 is never reached and the count is 1.
             ASSERT_EQ(n.Det.Count(), 1);
             EXPECT_EQ(n.Det[0].Prod.cProd, "");
         }},
        {"unidade tributável pela comercial",
         "[Produto001]\nCodigo=1\nUnidade=KG\nQuantidade=2,5\nValorUnitario=3.5\nvUnTrib=abc\n",
         [](const TNFe& n) {
             // Both 2,5 and 3.5 are accepted as decimals. The taxation unit and quantity are
             // absent and vUnTrib is unreadable, so all three take the commercial values: KG, 2.5
             // and 3.5.
             const TProd& p = n.Det[0].Prod;
             EXPECT_EQ(p.qCom, valorItens("2.5"));
             EXPECT_EQ(p.qTrib, valorItens("2.5"));
             EXPECT_EQ(p.uTrib, "KG");
             EXPECT_EQ(p.vUnTrib, 3.5);
         }},
        {"impostoDevol substitui o produto", "[Produto001]\ncProd=1\npDevol=10\n[impostoDevol001]\npDevol=20\n",
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].pDevol, valorItens("20")); }},
        {"nSeqAdi da chave ou da posição",
         "[Produto001]\ncProd=1\n[DI001001]\nnDi=D1\n[LADI001001001]\nnAdicao=1\nnSeqAdi=7\n"
         "[adi001001002]\nNumeroAdicao=1\n[LADI001001004]\nnAdicao=1\n",
         [](const TNFe& n) {
             // The second addition comes in under the alternative names adi and NumeroAdicao, and
             // having no nSeqAdi it takes its position, 2. Position 003 is missing, so the list
             // ends there and 004 is not read.
             const TAdiCollection& adi = n.Det[0].Prod.DI[0].adi;
             ASSERT_EQ(adi.Count(), 2);
             EXPECT_EQ(adi[0].nSeqAdi, 7);
             EXPECT_EQ(adi[1].nSeqAdi, 2);
         }},
        {"combustível pelo nome antigo",
         "[Produto001]\ncProd=1\n[comb001]\ncProdANP=210203001\n[encerrante001]\nnBico=3\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Det[0].Prod.comb.cProdANP, 210203001);
             EXPECT_EQ(n.Det[0].Prod.comb.encerrante.nBico, 3);
         }},
        {"PIS 07 lê a base", "[Produto001]\ncProd=1\n[PIS001]\nCST=07\nvBC=10\n",
         [](const TNFe& n) {
             // The reader takes the base even for code 07, although the writer gives a COFINS
             // section of code 07 nothing but its CST, as a later test shows.
             EXPECT_EQ(n.Det[0].Imposto.PIS.CST, pis07);
             EXPECT_EQ(n.Det[0].Imposto.PIS.vBC, valorItens("10"));
         }},
        {"PISST por ValorBase", "[Produto001]\ncProd=1\n[PISST001]\nValorBase=10\npPis=2\n",
         [](const TNFe& n) {
             EXPECT_EQ(n.Det[0].Imposto.PISST.vBc, valorItens("10"));
             EXPECT_EQ(n.Det[0].Imposto.PISST.pPis, valorItens("2"));
         }},
        {"PISST por vBC", "[Produto001]\ncProd=1\n[PISST001]\nvBC=10\n",
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.PISST.vBc, valorItens("10")); }},
        {"PISST sem as quatro chaves", "[Produto001]\ncProd=1\n[PISST001]\npPis=2\n[COFINSST001]\npCOFINS=2\n",
         [](const TNFe& n) {
             // A rate alone does not make the section count: pPis and pCOFINS are present in the
             // text, yet both stay at zero.
             EXPECT_EQ(n.Det[0].Imposto.PISST.pPis, Amount());
             EXPECT_EQ(n.Det[0].Imposto.COFINSST.pCOFINS, Amount());
         }},
        {"ISSQN de base zero", "[Produto001]\ncProd=1\n[ISSQN001]\nvBC=0\nvAliq=5\n",
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ISSQN.vAliq, Amount()); }},
        {"ICMS com CST vazio e CSOSN", "[Produto001]\ncProd=1\n[ICMS001]\nCST=\nCSOSN=102\nvBC=5\n",
         [cstVazio](const TNFe& n) {
             const TICMS& icms = n.Det[0].Imposto.ICMS;
             EXPECT_EQ(icms.CSOSN, csosn102);
             EXPECT_EQ(icms.CST, cstVazio);
             EXPECT_EQ(icms.vBC, valorItens("5"));
         }},
        {"IPI de código desconhecido", "[Produto001]\ncProd=1\n[IPI001]\nCST=77\ncEnq=999\nvIPI=3\n",
         [](const TNFe& n) {
             // An unknown CST discards the whole section, not just the code: cEnq and vIPI are in
             // the text but keep their initial values.
             const TIPI& ipi = n.Det[0].Imposto.IPI;
             EXPECT_EQ(ipi.CST, ipi00);
             EXPECT_EQ(ipi.cEnq, "");
             EXPECT_EQ(ipi.vIPI, Amount());
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.confere(lerTextoItens(caso.ini));
    }
}

TEST_F(ItensIni, AdditionsFollowTheirDeclarationInOrder)
{
    const std::string ini = iniDe(nfeComItensCompletos());
    const auto lista = secoes(ini);
    const auto di = std::find(lista.begin(), lista.end(), "DI001001");
    ASSERT_NE(di, lista.end());
    // Five sections cover the declaration, its three additions and whatever follows, which shows
    // that the additions end before the exports start.
    const std::vector<std::string> seguintes(di, di + 5);
    EXPECT_EQ(seguintes, (std::vector<std::string>{"DI001001", "LADI001001001", "LADI001001002", "LADI001001003",
                                                    "detExport001001"}));
    const TAdiCollection& adi = lida(ini).NFe().Det[0].Prod.DI[0].adi;
    ASSERT_EQ(adi.Count(), 3);
    EXPECT_EQ(adi[2].nSeqAdi, 3);
    EXPECT_EQ(adi[2].cFabricante, "FAB-3");
}

TEST_F(ItensIni, SectionsWrittenUnderTheirConditions)
{
    TNFe documento;
    preencherBaseItens(documento, 4.0);
    TDetCollectionItem& primeiro = novoItem(documento, 1);
    primeiro.Prod.comb.cProdANP = 320102001;
    // Only entries with nDraw are written, and they keep their position in the list: the second is
    // skipped, leaving sections 001 and 003 with a gap between them.
    auto& exportacoes = primeiro.Prod.detExport;
    exportacoes.New().nDraw = "A";
    exportacoes.New().nRE = "sem drawback";
    exportacoes.New().nDraw = "C";
    // Items 2 and 3 differ only in cEnq: 999 is enough to get an IPI section written, 001 is not.
    novoItem(documento, 2).Imposto.IPI.cEnq = "999";
    novoItem(documento, 3).Imposto.IPI.cEnq = "001";
    auto& comb = novoItem(documento, 4).Prod.comb;
    // The product code decides, not the description: with code 0 the fuel section and the three
    // that go with it are left out, while item 1 has a code and gets all four.
    comb.cProdANP = 0;
    comb.descANP = "SEM CODIGO";
    auto& porQuantidade = novoItem(documento, 5).Imposto;
    porQuantidade.PIS.CST = pis03;
    porQuantidade.PIS.vBC = valorItens("10");
    porQuantidade.COFINS.CST = cof07;
    porQuantidade.COFINS.vBC = valorItens("10");
    const std::string ini = iniDe(documento);

    EXPECT_TRUE(temSecao(ini, "detExport001001"));
    EXPECT_FALSE(temSecao(ini, "detExport001002"));
    EXPECT_TRUE(temSecao(ini, "detExport001003"));
    EXPECT_TRUE(temSecao(ini, "IPI002"));
    EXPECT_FALSE(temSecao(ini, "IPI003"));
    for (const char* secao : {"Combustivel004", "CIDE004", "encerrante004", "ICMSComb004"})
        EXPECT_FALSE(temSecao(ini, secao)) << secao;
    for (const char* secao : {"Combustivel001", "CIDE001", "encerrante001", "ICMSComb001"})
        EXPECT_TRUE(temSecao(ini, secao)) << secao;
    EXPECT_FALSE(temSecao(ini, "ICMSInter001"));
    EXPECT_FALSE(temSecao(ini, "ICMSCons001"));
    EXPECT_FALSE(temSecao(ini, "impostoDevol001"));
    EXPECT_FALSE(temSecao(ini, "Veiculo001"));
    // The base of 10 set above is not written: code 03 gives quantity keys in its place, and code
    // 07 gives the CST alone. Item 1, whose PIS was left untouched, gets the keys of a percentage
    // rate.
    EXPECT_EQ(chaves(ini, "PIS005"), (std::vector<std::string>{"CST", "qBCProd", "vAliqProd", "vPIS"}));
    EXPECT_EQ(chaves(ini, "COFINS005"), std::vector<std::string>{"CST"});
    EXPECT_EQ(chaves(ini, "PIS001"), (std::vector<std::string>{"CST", "vBC", "pPIS", "vPIS"}));

    const TNFe relido = lida(ini).NFe();
    // Reading stops at the first missing position, so the gap at 002 leaves only the first export;
    // the entry in section 003 does not come back.
    ASSERT_EQ(relido.Det[0].Prod.detExport.Count(), 1);
    EXPECT_EQ(relido.Det[0].Prod.detExport[0].nDraw, "A");

    const std::string completo = iniDe(nfeComItensCompletos());
    // Confirms that the section names expected to be absent above, such as ICMSInter and Veiculo,
    // are spelled as the writer spells them, so those checks cannot pass through a wrong name.
    for (const char* secao : {"Combustivel002", "CIDE002", "encerrante002", "ICMSComb002", "ICMSInter002",
                              "ICMSCons002", "Medicamento003001", "Medicamento003002", "Arma004001", "Veiculo005",
                              "ISSQN006", "impostoDevol001", "NVE001002", "Rastro001001", "PISST001", "COFINSST001",
                              "II001", "ICMSUFDEST001"})
        EXPECT_TRUE(temSecao(completo, secao)) << secao;
}

TEST_F(ItensIni, MedicineOfAnOlderLayoutIsNotReadBack)
{
    TNFe documento;
    // The 3.1 here, against 4.0 in the test above, selects the older layout that the expected key
    // list depends on.
    preencherBaseItens(documento, 3.1);
    auto& med = novoItem(documento, 1).Prod.med.New();
    med.cProdANVISA = "1234567890123";
    med.nLote = "L1";
    med.qLote = valorItens("1");
    med.dFab = EncodeDate(2024, 1, 1);
    med.dVal = EncodeDate(2025, 1, 1);
    med.vPMC = valorItens("9.9");
    const std::string ini = iniDe(documento);
    // cProdANVISA is filled in but is not among the keys written for this layout. The section is
    // there with its batch and dates, yet reading it back yields no medicine.
    EXPECT_EQ(chaves(ini, "Medicamento001001"), (std::vector<std::string>{"nLote", "qLote", "dFab", "dVal", "vPMC"}));
    // Dates are written day first; both parts are 01 here, so this line checks the format but not
    // the order of day and month.
    EXPECT_NE(ini.find("\r\ndFab=01/01/2024\r\n"), std::string::npos);
    EXPECT_EQ(lida(ini).NFe().Det[0].Prod.med.Count(), 0);
}

}  // namespace
}  // namespace qvx::test
