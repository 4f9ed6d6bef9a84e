// The items: golden fragments of the product group and of each product detail group under
// the layouts that change them, and the rules of presence, GTIN, homologation and the
// checks of the foreign-trade numbers.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentos_teste.h"
#include "fiscal/core/validador_documentos.h"
#include "xml_teste.h"

namespace qvx::test {
namespace {

// Puts products into a note, writes it and judges the resulting XML and alert list. The functions
// that take a TNFe add ready-made items, and the golden test pairs them with a layout version and
// a stored fragment, demanding that no alert comes with it. The other tests alter a field or two
// of a plain product and look for a piece of text, its absence or the exact alert. The order is
// the same throughout: preencherBaseItens prepares the note for a layout, novoItem adds the
// products, the fields are changed, and escrever returns text and alerts together. Each case
// starts from a new TNFe, so nothing carries over.
class ItensNFe : public EscritorNFeTeste {};

// Amounts enter as decimal text instead of passing through a double. The parse result is unwrapped
// without a test, so only well-formed literals belong here.
Amount valor(std::string_view texto) { return Amount::parse(texto).value(); }

// Must stay free of alerts as it stands: the foreign-trade checks call it, spoil one field and
// expect a single alert. They also reach the addition made here as adi[0], so it has to remain the
// first one.
void declaracaoMaritima(TDICollectionItem& di)
{
    di.nDi = "240000001234";
    di.dDi = EncodeDate(2024, 5, 2);
    di.xLocDesemb = "Porto de Santos";
    di.UFDesemb = "SP";
    di.dDesemb = EncodeDate(2024, 5, 5);
    di.tpViaTransp = tvMaritima;
    di.tpIntermedio = tiContaOrdem;
    di.CNPJ = "11222333000181";
    di.UFTerceiro = "RJ";
    di.cExportador = "EXP-001";
    auto& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = "FAB-CN-01";
}

// Fills the optional product fields together so that one golden covers their order and format. The
// item is numbered 3 although it is the only one, which shows that the number is not its position.
void produtoCompleto(TNFe& nfe)
{
    auto& item = novoItem(nfe, 3);
    auto& p = item.Prod;
    p.cProd = "A1";
    p.xProd = "Peca usinada";
    p.NCM = "84099190";
    p.NVE.New().NVE = "AA0001";
    p.NVE.New().NVE = "BB0002";
    // Written with its dots, while produtoDe310 uses seven plain digits, so both spellings pass
    // through the writer.
    p.CEST = "01.003.00";
    p.indEscala = ieNaoRelevante;
    p.CNPJFab = "33000167000101";
    p.cBenef = "SP0000001";
    p.EXTIPI = "001";
    p.uCom = "PC";
    p.uTrib = "PC";
    p.qCom = valor("3");
    p.qTrib = valor("3");
    p.vUnCom = 1.2345678;
    p.vUnTrib = 1.2345678;
    // 3 pieces at 1.2345678 make 3.7037034, which is 3.70 in cents; the unit price keeps more
    // decimals than the total.
    p.vProd = valor("3.7");
    p.vFrete = valor("1");
    p.vSeg = valor("0.5");
    p.vDesc = valor("0.25");
    p.vOutro = valor("0.1");
    p.IndTot = itNaoSomaTotalNFe;
    p.xPed = "PC-1";
    p.nItemPed = "item 12";
    p.nFCI = "B01F70AF-10BF-4B1F-848C-65FF57F616FE";
    p.nRECOPI = "20240000000000000132";
    // The quotation marks are there to take characters that are special in XML through the text
    // output.
    item.infAdProd = "Usinagem \"fina\"";
}

void produtoDe310(TNFe& nfe)
{
    auto& p = novoItem(nfe, 1).Prod;
    // The CEST has to be filled here. With it empty, indEscala would be left out even in 4.00, and
    // the golden would no longer show that the layout is what holds it back.
    p.CEST = "2800100";
    p.indEscala = ieRelevante;       // from 4.00 on
    p.CNPJFab = "11222333000181";    // from 4.00 on
    p.cBenef = "SP000001";           // from 4.00 on
    p.rastro.New().nLote = "L1";     // from 4.00 on
}

// Two items under the oldest layout used here: a vehicle and a fuel with the ICMS groups of that
// time. Fields of later layouts are filled on purpose, so that the golden shows them being
// ignored.
void layout110(TNFe& nfe)
{
    auto& carro = novoItem(nfe, 1).Prod;
    carro.cProd = "VEIC-1";
    carro.xProd = "Caminhao";
    carro.NCM.clear();  // optional before 2.00
    carro.vUnCom = carro.vUnTrib = 250000.5;
    carro.vProd = valor("250000.5");
    auto& v = carro.veicProd;
    v.tpOP = toFaturamentoDireto;
    v.chassi = "9BM384067BB123456";
    v.cCor = "0002";
    v.xCor = "BRANCO";
    v.pot = "0310";
    v.Cilin = "7200";
    v.pesoL = "9000";
    v.pesoB = "16000";
    v.nSerie = "A1";
    v.tpComb = "03";
    v.nMotor = "OM926LA";
    v.CMT = "000023.00";
    v.dist = "4200";
    v.anoMod = 2009;
    v.anoFab = 2008;
    v.tpPint = "M";
    v.tpVeic = 14;
    v.espVeic = 3;
    v.VIN = "N";
    v.condVeic = cvInacabado;
    v.cMod = "654321";
    v.cCorDENATRAN = "05";  // from 2.00 on, as lota and tpRest
    v.lota = 2;
    v.tpRest = 1;

    auto& gas = novoItem(nfe, 2).Prod;
    gas.cProd = "GNV";
    gas.xProd = "Gas natural";
    gas.NCM = "27112100";
    gas.uCom = gas.uTrib = "M3";
    // The figures agree with each other: 20 x 4.1 = 82 for the product, which is also the base of
    // the ICMS groups below.
    gas.qCom = gas.qTrib = valor("20");
    gas.vUnCom = gas.vUnTrib = 4.1;
    gas.vProd = valor("82");
    auto& c = gas.comb;
    c.cProdANP = 220101004;
    c.pMixGN = valor("12.5");
    c.UFcons = "SP";          // written only on the path without the old ICMS groups
    c.encerrante.nBico = 3;   // idem
    c.ICMS.vBCICMS = valor("82");
    // 18% of the base: 82 x 0.18 = 14.76.
    c.ICMS.vICMS = valor("14.76");
    c.ICMSInter.vBCICMSSTDest = valor("82");
    // 2% of the base: 82 x 0.02 = 1.64. Having its own value, it cannot be mistaken for the ICMS
    // above in the golden.
    c.ICMSInter.vICMSSTDest = valor("1.64");
    // A different state from c.UFcons above, so the golden tells which of the two reached the XML.
    c.ICMSCons.UFcons = "RJ";
}

// Two declarations in one product: by sea with two additions, and by air with one. Together they
// show the nesting of DI and adi and the fields that depend on the means of transport.
void importacoes(TNFe& nfe)
{
    auto& p = novoItem(nfe, 1).Prod;
    auto& maritima = p.DI.New();
    declaracaoMaritima(maritima);
    // Comes after declaracaoMaritima, which adds the first addition; the other way round, the two
    // would change places in the golden. Only this one has a discount and a drawback, so the
    // fragment shows an addition with them and one without.
    auto& segunda = maritima.adi.New();
    segunda.nAdicao = 1;
    segunda.nSeqAdi = 2;
    segunda.cFabricante = "FAB-CN-02";
    segunda.vDescDI = valor("12.34");
    segunda.nDraw = "240000013";

    // The first declaration is complete by now and its references are not used again, so nothing
    // depends on them surviving another New().
    auto& aerea = p.DI.New();
    aerea.nDi = "240000005678";
    aerea.dDi = EncodeDate(2024, 5, 10);
    aerea.xLocDesemb = "Aeroporto de Viracopos";
    aerea.UFDesemb = "SP";
    aerea.dDesemb = EncodeDate(2024, 5, 11);
    aerea.tpViaTransp = tvAerea;
    aerea.vAFRMM = Amount();  // by air it is left out
    aerea.cExportador = "EXP-002";
    auto& adi = aerea.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = "FAB-US-01";
}

// Repeats the sea declaration of importacoes, with its single addition, under 2.00. What its DI
// group shows differently from the 4.00 golden therefore comes from the layout.
void importacaoDe200(TNFe& nfe) { declaracaoMaritima(novoItem(nfe, 1).Prod.DI.New()); }

// One entry has only a drawback and the other only the indirect export data, so each part is seen
// without the other.
void exportacoes(TNFe& nfe)
{
    auto& p = novoItem(nfe, 1).Prod;
    p.detExport.New().nDraw = "240000013";
    auto& indireta = p.detExport.New();
    indireta.nRE = "240000000001";
    indireta.chNFe = "35240511222333000181550010000000991135724685";
    indireta.qExport = valor("5");
    p.xPed = "PED-9";
}

// Only the second lot has cAgreg, so one golden covers the field both present and absent.
void lotes(TNFe& nfe)
{
    auto& p = novoItem(nfe, 1).Prod;
    auto& l1 = p.rastro.New();
    l1.nLote = "L1";
    l1.qLote = valor("1.5");
    l1.dFab = EncodeDate(2024, 1, 1);
    l1.dVal = EncodeDate(2024, 12, 31);
    auto& l2 = p.rastro.New();
    l2.nLote = "L2";
    l2.qLote = valor("2");
    l2.dFab = EncodeDate(2024, 2, 1);
    l2.dVal = EncodeDate(2025, 1, 31);
    l2.cAgreg = "AGR-1";
}

// The two medicines sit in separate items because 4.00 allows one med per product; a second in the
// same product would raise an alert, and the golden test accepts none.
void medicamentos(TNFe& nfe)
{
    auto& m1 = novoItem(nfe, 1).Prod.med.New();
    m1.cProdANVISA = "1234567890123";
    m1.vPMC = valor("12.5");
    m1.nLote = "L9";  // the batch data went to rastro in 4.00
    m1.qLote = valor("1");
    m1.dFab = EncodeDate(2024, 1, 1);
    auto& m2 = novoItem(nfe, 2).Prod.med.New();
    m2.cProdANVISA = "ISENTO";
    m2.xMotivoIsencao = "Produto isento de registro";
}

void armas(TNFe& nfe)
{
    auto& a = novoItem(nfe, 1).Prod.arma.New();
    a.tpArma = taUsoRestrito;
    a.nSerie = "SN123";
    a.nCano = "CN456";
    a.descr = "Pistola calibre .380";
}

// A GLP and a petrol item, so that the fields tied to the product code appear in one and are held
// back in the other. The pump readings are only in the first and CIDE only in the second.
void combustiveis(TNFe& nfe)
{
    auto& glp = novoItem(nfe, 1).Prod.comb;
    glp.cProdANP = 210203001;
    glp.descANP = "GLP";
    glp.pGLP = valor("100");
    glp.pGNn = valor("60.5");
    glp.vPart = valor("85.9");
    glp.CODIF = "123456";
    glp.qTemp = valor("13.5");
    glp.UFcons = "SP";
    glp.encerrante.nBico = 1;
    glp.encerrante.nTanque = 2;
    glp.encerrante.vEncIni = valor("1000.5");
    glp.encerrante.vEncFin = valor("1013.5");

    auto& gasolina = novoItem(nfe, 2).Prod.comb;
    gasolina.cProdANP = 320102001;
    gasolina.descANP = "GASOLINA C COMUM";
    gasolina.pGLP = valor("100");  // the GLP shares and vPart belong to GLP alone
    gasolina.vPart = valor("1");
    gasolina.UFcons = "SP";
    // 50 x 0.1 = 5. Values above zero are needed for the group to appear at all, as the zeroed
    // CIDE case further down shows.
    gasolina.CIDE.qBCProd = valor("50");
    gasolina.CIDE.vAliqProd = valor("0.1");
    gasolina.CIDE.vCIDE = valor("5");
}

TEST_F(ItensNFe, GruposDoProdutoIguaisAosGoldens)
{
    struct Caso {
        const char* golden;
        double versao;
        std::function<void(TNFe&)> itens;
    };
    const Caso casos[] = {
        {"det_prod_completo_400.xml", 4.00, produtoCompleto},
        {"det_prod_310.xml", 3.10, produtoDe310},
        {"det_layout_110.xml", 1.10, layout110},
        {"det_di_400.xml", 4.00, importacoes},
        {"det_di_200.xml", 2.00, importacaoDe200},
        {"det_detexport.xml", 4.00, exportacoes},
        {"det_rastro.xml", 4.00, lotes},
        {"det_med_400.xml", 4.00, medicamentos},
        {"det_arma.xml", 4.00, armas},
        {"det_comb_400.xml", 4.00, combustiveis},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.golden);
        TNFe nfe;
        preencherBaseItens(nfe, caso.versao);
        caso.itens(nfe);
        const Escrita e = escrever(nfe);
        // Checked apart from the text, because a field can be refused with an alert and still be
        // written, leaving the fragment unchanged.
        EXPECT_EQ(e.alertas, std::vector<std::string>{});
        EXPECT_EQ(itens(e.xml), golden(caso.golden));
    }
}

// Both products are numbered 7 on purpose: the writer must copy the item's own number, neither
// counting positions nor dropping or renumbering a repeated one.
TEST_F(ItensNFe, NumeroDoItemEODoProduto)
{
    TNFe nfe;
    preencherBaseItens(nfe, 4.00);
    novoItem(nfe, 7);
    novoItem(nfe, 7);
    const Escrita e = escrever(nfe);
    EXPECT_EQ(ocorrencias(e.xml, "<det nItem=\"7\"><prod>"), 2);
    // The space after det keeps groups such as detPag and detExport out of the count.
    EXPECT_EQ(ocorrencias(e.xml, "<det "), 2);
}

TEST_F(ItensNFe, ValoresZeradosObrigatoriosSaoEscritosEOpcionaisNao)
{
    TNFe nfe;
    preencherBaseItens(nfe, 4.00);
    auto& p = novoItem(nfe, 1).Prod;
    p.qCom = p.qTrib = p.vProd = Amount();
    p.vUnCom = p.vUnTrib = 0;
    // The search is limited to prod because the note's totals have tags with the same names, such
    // as vFrete and vDesc, which would spoil the checks for absence.
    const std::string xml = elemento(escrever(nfe).xml, "prod");
    // Mandatory fields appear even at zero, each with its own number of decimals: four for the
    // quantity, ten for the unit price and two for the total.
    for (const char* escrito : {"<qCom>0.0000</qCom>", "<vUnCom>0.0000000000</vUnCom>", "<vProd>0.00</vProd>"})
        EXPECT_NE(xml.find(escrito), std::string::npos) << escrito;
    for (const char* ausente : {"<vFrete>", "<vSeg>", "<vDesc>", "<vOutro>"})
        EXPECT_EQ(xml.find(ausente), std::string::npos) << ausente;
}

// The fixed text replaces the description only when three things meet: model 65, the homologation
// environment and item number 1. The last two cases each take one of the first two away and must
// leave the descriptions alone.
TEST_F(ItensNFe, DescricaoEmHomologacao)
{
    struct Caso {
        const char* nome;
        int modelo;
        TpcnTipoAmbiente ambiente;
        std::vector<std::string> descricoes;
    };
    const std::string texto = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    const Caso casos[] = {
        {"NFC-e: o item de número 1, onde estiver", 65, taHomologacao, {"Segundo", texto}},
        {"NFC-e em produção", 65, taProducao, {"Segundo", "Primeiro"}},
        {"NF-e em homologação", 55, taHomologacao, {"Segundo", "Primeiro"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherBaseItens(nfe, 4.00);
        nfe.Ide.modelo = caso.modelo;
        nfe.Ide.tpAmb = caso.ambiente;
        // Item 2 goes in before item 1, so a writer that went by position would replace "Segundo"
        // and fail the first case.
        novoItem(nfe, 2).Prod.xProd = "Segundo";
        novoItem(nfe, 1).Prod.xProd = "Primeiro";
        const Escrita e = escrever(nfe);
        std::vector<std::string> descricoes;
        // The 7 is the length of the opening tag. With a tag at 100 and its closing tag at 114,
        // the text starts at 107 and has 114 - 100 - 7 = 7 characters, as in "Segundo".
        for (auto pos = e.xml.find("<xProd>"); pos != std::string::npos; pos = e.xml.find("<xProd>", pos + 1))
            descricoes.push_back(e.xml.substr(pos + 7, e.xml.find("</xProd>", pos) - pos - 7));
        EXPECT_EQ(descricoes, caso.descricoes);
    }
}

TEST_F(ItensNFe, ConferenciaDoGTIN)
{
    // The check digit should be 7: the first twelve digits, weighted 1 and 3 in turn, add up to 22
    // + 51 = 73, and 7 more reach 80.
    const std::string errado = "7891000315508";
    const std::string motivo = validador::GTIN(errado);
    // An empty reason means that the validator accepted the code; the alerts expected below would
    // then be built from nothing, so the test stops here.
    ASSERT_FALSE(motivo.empty());
    struct Caso {
        std::string cEAN;
        std::string cEANTrib;
        std::string escrito;
        std::vector<std::string> alertas;
    };
    // A refused code is still written, next to its alert. An empty cEAN becomes an empty tag with
    // no alert.
    const Caso casos[] = {
        {"SEM GTIN", "SEM GTIN", "<cEAN>SEM GTIN</cEAN>", {}},
        {"", "SEM GTIN", "<cEAN/>", {}},
        {"7891000315507", "7891000315507", "<cEAN>7891000315507</cEAN>", {}},
        {errado, "SEM GTIN", "<cEAN>" + errado + "</cEAN>",
         {"TAG:<det nItem=\"1\"><prod> ID:I03/cEAN(Código de Barra do Item) - " + motivo + "."}},
        {"SEM GTIN", errado, "<cEAN>SEM GTIN</cEAN>",
         {"TAG:<det nItem=\"1\"><prod> ID:I12/cEANTrib(Código de Barra do Item Tributação) - " + motivo + "."}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cEAN + " / " + caso.cEANTrib);
        TNFe nfe;
        preencherBaseItens(nfe, 4.00);
        auto& p = novoItem(nfe, 1).Prod;
        p.cEAN = caso.cEAN;
        p.cEANTrib = caso.cEANTrib;
        const Escrita e = escrever(nfe);
        EXPECT_NE(e.xml.find(caso.escrito), std::string::npos);
        // Looks for an opening and a closing tag, so no case may leave cEANTrib empty: an empty
        // value could be written as a single tag, as cEAN is.
        EXPECT_NE(e.xml.find("<cEANTrib>" + caso.cEANTrib + "</cEANTrib>"), std::string::npos);
        EXPECT_EQ(e.alertas, caso.alertas);
    }
}

TEST_F(ItensNFe, RegraDoCodigoANVISA)
{
    struct Caso {
        std::string codigo;
        bool aceito;
    };
    // ISENTO, 7 digits and 13 digits pass; 6 digits do not. ISENTO raises no alert here even
    // without xMotivoIsencao.
    const Caso casos[] = {{"ISENTO", true}, {"123456", false}, {"1234567890123", true}, {"1234567", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        TNFe nfe;
        preencherBaseItens(nfe, 4.00);
        novoItem(nfe, 1).Prod.med.New().cProdANVISA = caso.codigo;
        const Escrita e = escrever(nfe);
        EXPECT_NE(e.xml.find("<cProdANVISA>" + caso.codigo + "</cProdANVISA>"), std::string::npos);
        if (caso.aceito)
            EXPECT_EQ(e.alertas, std::vector<std::string>{});
        else
            EXPECT_EQ(e.alertas, std::vector<std::string>{"TAG:<det nItem=\"1\"><prod><med> ID:K01a/cProdANVISA(Código "
                                                          "de Produto da ANVISA) - Valor inválido.."});
    }
}

// In each case some data is filled but not the field the group depends on, and the group must be
// missing without the write failing.
TEST_F(ItensNFe, GruposQueSoExistemQuandoPreenchidos)
{
    struct Caso {
        const char* nome;
        std::function<void(TProd&)> alterar;
        std::string ausente;
    };
    const Caso casos[] = {
        {"veículo sem chassi",
         [](TProd& p) {
             // Spaces alone count as no chassis, and the colour is not enough to bring the group
             // in.
             p.veicProd.chassi = "   ";
             p.veicProd.xCor = "PRATA";
         },
         "<veicProd>"},
        {"combustível sem código ANP",
         [](TProd& p) {
             p.comb.descANP = "GLP";
             p.comb.UFcons = "SP";
         },
         "<comb>"},
        {"CIDE zerada",
         [](TProd& p) {
             // The fuel itself is complete, so comb is written and only its inner group is on
             // trial; the next case does the same.
             p.comb.cProdANP = 320102001;
             p.comb.descANP = "GASOLINA";
             p.comb.UFcons = "SP";
         },
         "<CIDE>"},
        {"encerrante sem bico",
         [](TProd& p) {
             p.comb.cProdANP = 320102001;
             p.comb.descANP = "GASOLINA";
             p.comb.UFcons = "SP";
             p.comb.encerrante.nTanque = 4;
         },
         "<encerrante>"},
        {"CEST vazio em 4.00",
         [](TProd& p) {
             p.indEscala = ieRelevante;
             p.CNPJFab = "11222333000181";
         },
         "<indEscala>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherBaseItens(nfe, 4.00);
        caso.alterar(novoItem(nfe, 1).Prod);
        const Escrita e = escrever(nfe);
        // Without this, a write that failed and returned little text would pass the check for
        // absence.
        EXPECT_TRUE(e.ok) << testing::PrintToString(e.alertas);
        EXPECT_EQ(e.xml.find(caso.ausente), std::string::npos);
    }
}

// Each case spoils one value and compares the whole alert list, so a second alert fails it as
// surely as a missing one. The other values must stay valid for that reason.
TEST_F(ItensNFe, ConferenciasDosNumerosDoComercioExterior)
{
    struct Caso {
        const char* nome;
        std::function<void(TProd&)> alterar;
        std::string alerta;
    };
    const std::string prod = "TAG:<det nItem=\"1\"><prod>";
    // The changes address DI[0] and adi[0] right after adding them, which relies on novoItem
    // giving a product with no declarations.
    const Caso casos[] = {
        {"NVE", [](TProd& p) { p.NVE.New().NVE = "A10001"; },
         prod + " ID:I05a/NVE(Nomenclatura de Valor Aduaneiro e Estatística) - Conteúdo inválido."},
        {"estado do desembaraço", [](TProd& p) { declaracaoMaritima(p.DI.New()); p.DI[0].UFDesemb = "ZZ"; },
         prod + "<DI> ID:I22/UFDesemb(Sigla da UF onde ocorreu o Desembaraço Aduaneiro) - Conteúdo inválido."},
        {"estado do terceiro", [](TProd& p) { declaracaoMaritima(p.DI.New()); p.DI[0].UFTerceiro = "ZZ"; },
         prod + "<DI> ID:I23e/UFTerceiro(Sigla da UF) - Conteúdo inválido."},
        {"drawback da adição", [](TProd& p) { declaracaoMaritima(p.DI.New()); p.DI[0].adi[0].nDraw = "240000014"; },
         prod + "<DI><adi> ID:I29a/nDraw(Número do Drawback) - Conteúdo inválido."},
        {"drawback da exportação", [](TProd& p) { p.detExport.New().nDraw = "240000014"; },
         prod + "<detExport> ID:I51/nDraw(Número do Drawback) - Conteúdo inválido."},
        {"registro de exportação",
         [](TProd& p) {
             auto& e = p.detExport.New();
             e.nRE = "240000000000";
             e.chNFe = "35240511222333000181550010000000991135724685";
         },
         prod + "<detExport><exportInd> ID:I53/nRE(Número do Registro de Exportação) - Conteúdo inválido."},
        {"chave exportada",
         [](TProd& p) {
             auto& e = p.detExport.New();
             e.nRE = "240000000001";
             // Only the check digit is wrong. The first 43 digits, weighted 2 to 9 from the right,
             // add up to 545; 545 mod 11 is 6, and 11 - 6 gives 5, not 0.
             e.chNFe = "35240511222333000181550010000000991135724680";
         },
         prod + "<detExport><exportInd> ID:I54/chNFe(Chave de acesso das NF-e referenciadas) - Conteúdo inválido."},
        {"RECOPI", [](TProd& p) { p.nRECOPI = "20240000000000000133"; },
         prod + " ID:L109/nRECOPI(Número do RECOPI) - Conteúdo inválido."},
        {"estado de consumo",
         [](TProd& p) {
             p.comb.cProdANP = 320102001;
             p.comb.descANP = "GASOLINA";
             p.comb.UFcons = "ZZ";
         },
         prod + "<comb> ID:L120/UFcons(Sigla da UF de consumo) - Conteúdo inválido."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherBaseItens(nfe, 4.00);
        caso.alterar(novoItem(nfe, 1).Prod);
        EXPECT_EQ(escrever(nfe).alertas, std::vector<std::string>{caso.alerta});
    }
}

}  // namespace
}  // namespace qvx::test
