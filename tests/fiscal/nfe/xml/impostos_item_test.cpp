// The item's tax frame and its IPI, II, PIS, COFINS, ISSQN, interstate and returned-goods groups.

#include <string>

#include <gtest/gtest.h>

#include "escrita_teste.h"
#include "fiscal/nfe/xml/impostos_item.h"

namespace qvx {
namespace {

using teste::DocumentoEmEscrita;

// Turns a decimal literal into an Amount, so a case below can write Ai(1.65) straight into a tax
// field.
Amount Ai(double v) { return Amount::fromDouble(v); }
using teste::contem;

// ---- Frame ------------------------------------------------------------------------------

TEST(ImpostoItem, ItemDeServicoNaoTemICMSNemII)
{
    // The item is marked as a service by its ISSQN fields alone, and the frame must then leave out
    // ICMS and II in each of the three layouts. CFOP 3102 is chosen on purpose: for goods it is
    // enough to produce an II group full of zeros, as ii_importacao_com_zeros shows, so a missing
    // II here comes from the service rule.
    for (const double versao : {2.00, 3.10, 4.00}) {
        DocumentoEmEscrita doc(versao);
        TDetCollectionItem& item = doc.item();
        item.Prod.CFOP = "3102";
        item.Imposto.ISSQN.cSitTrib = ISSQNcSitTribNORMAL;
        item.Imposto.ISSQN.vBC = Ai(100);
        item.Imposto.ISSQN.cMunFG = 3550308;
        // A filled base keeps the IPI group from counting as untouched. Without it the group would
        // be absent in every layout and the version check below would prove nothing.
        item.Imposto.IPI.vBC = Ai(10);
        GerarDetImposto(doc.Escrita, 0);
        SCOPED_TRACE(versao);
        EXPECT_FALSE(contem(doc.xml(), "<ICMS>"));
        EXPECT_FALSE(contem(doc.xml(), "<II>"));
        const auto ipi = doc.xml().find("<IPI>");
        // Compares two truths: IPI must be missing in 2.00 and present in 3.10 and 4.00 for a
        // service item.
        EXPECT_EQ(ipi == std::string::npos, versao < 3.00);
        if (ipi != std::string::npos) {
            EXPECT_LT(ipi, doc.xml().find("<ISSQN>"));
        }
    }
}

// Only cListServ is filled, with no other ISSQN field. In 2.00 that does not make the item a
// service, so ICMS is still written; in 3.10 the same field is enough to drop ICMS. The two codes
// differ in form as well, "107" against "01.07", following what each layout takes.
TEST(ImpostoItem, ListaDeServicoMarcaServicoSoDesde310)
{
    DocumentoEmEscrita v200(2.00), v310(3.10);
    v200.item().Imposto.ISSQN.cListServ = "107";
    v310.item().Imposto.ISSQN.cListServ = "01.07";
    GerarDetImposto(v200.Escrita, 0);
    GerarDetImposto(v310.Escrita, 0);
    EXPECT_TRUE(contem(v200.xml(), "<ICMS>"));
    EXPECT_FALSE(contem(v310.xml(), "<ICMS>"));
}

// Checks the sequence vTotTrib, ICMS, PIS, COFINS, ICMSUFDest. The schema fixes the order of these
// groups, so a reordering in the frame would make the document invalid even with correct values.
TEST(ImpostoItem, OrdemDosGruposEvTotTrib)
{
    DocumentoEmEscrita doc(4.00);
    TImposto& imposto = doc.item().Imposto;
    imposto.vTotTrib = Ai(3.21);
    // A partition percentage other than zero is what switches ICMSUFDest on; the next test shows
    // the group staying out without it.
    imposto.ICMSUFDest.pICMSInterPart = Ai(100);
    GerarDetImposto(doc.Escrita, 0);
    const std::string& x = doc.xml();
    // Nothing but vTotTrib may stand between the opening tag and ICMS. The assertion stops the
    // test here, since the position checks below say little about a frame that starts wrongly.
    ASSERT_TRUE(x.starts_with("<imposto><vTotTrib>3.21</vTotTrib><ICMS>")) << x;
    EXPECT_LT(x.find("</ICMS>"), x.find("<PIS>"));
    EXPECT_LT(x.find("</PIS>"), x.find("<COFINS>"));
    EXPECT_LT(x.find("</COFINS>"), x.find("<ICMSUFDest>"));
    // ICMSUFDest must close the frame, with no group written after it.
    EXPECT_TRUE(x.ends_with("</ICMSUFDest></imposto>"));
}

// A value of 5.00 in vICMSUFDest does not bring the group in while pICMSInterPart is zero: the
// percentage decides, not the amounts.
TEST(ImpostoItem, PartilhaZeroDeixaICMSUFDestDeFora)
{
    DocumentoEmEscrita doc(4.00);
    doc.item().Imposto.ICMSUFDest.vICMSUFDest = Ai(5);
    GerarDetImposto(doc.Escrita, 0);
    EXPECT_FALSE(contem(doc.xml(), "ICMSUFDest"));
}

// ---- IPI and II -------------------------------------------------------------------------

struct CasoGrupo {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* nome;
    // Document model, 55 for NF-e or 65 for NFC-e. Some groups depend on it: a zeroed PIS with CST
    // 01 is written for 55 and left out for 65.
    int modelo;
    double versao;
    // Prepares the item and the writer's options before writing. It is a plain function pointer,
    // so the lambdas in the table cannot capture anything.
    void (*preencher)(TDetCollectionItem&, TNFeW::TGeradorOpcoes&);
    // The single group writer under test, called with item index 0, so the XML holds that group
    // without the imposto frame.
    void (*escrever)(TNFeW&, int);
    // The exact output expected. Empty means "nothing written" when alerta is empty too; with an
    // alerta given, an empty xml means the output is not compared.
    std::string xml;
    // Text of the expected alert, handed to teste::esperarAlerta after the XML check.
    std::string alerta;
};

// Each row runs one writer on a fresh document, so whatever a row does not set keeps the tree's
// default. That is where CST 01 comes from in the pis01 rows and CST 00 in the IPI conflict row.
// Amounts are written as given and not worked out from base and rate, which is why many rows
// expect a zero value beside a filled rate.
const CasoGrupo kCasosGrupo[] = {
    {"ipi_nfce_nunca", 65, 4.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.IPI.vIPI = Ai(5); },
     GerarDetImpostoIPI, "", ""},
    {"ipi_intocado", 55, 4.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.IPI.cSelo = "X1"; },
     GerarDetImpostoIPI, "", ""},
    {"ipi_ad_valorem", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // Base and rate choose the ad valorem form. Rates come out with four decimals and values
         // with two, and the cEnq left empty is written as 999.
         i.Imposto.IPI.vBC = Ai(100);
         i.Imposto.IPI.pIPI = Ai(10);
         i.Imposto.IPI.vIPI = Ai(10);
         i.Imposto.IPI.CST = ipi50;
     },
     GerarDetImpostoIPI,
     "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.0000</pIPI><vIPI>10.00</vIPI>"
     "</IPITrib></IPI>",
     ""},
    {"ipi_nao_tributado", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.IPI.CST = ipi52; }, GerarDetImpostoIPI,
     "<IPI><cEnq>999</cEnq><IPINT><CST>52</CST></IPINT></IPI>", ""},
    {"ipi_nao_tributado_opcao_desligada", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes& o) {
         // CST 52 alone normally yields an IPINT group, as in the row above. With the option off
         // the whole IPI group disappears, with no alert.
         i.Imposto.IPI.CST = ipi52;
         o.GerarTagIPIparaNaoTributado = false;
     },
     GerarDetImpostoIPI, "", ""},
    {"ipi_formas_em_conflito_unidade_vence", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // Both forms are filled, by rate and by unit. The unit form wins: vBC and pIPI are
         // dropped, qUnid and vUnid are written, and an alert reports the clash.
         i.Imposto.IPI.vBC = Ai(100);
         i.Imposto.IPI.pIPI = Ai(5);
         i.Imposto.IPI.qUnid = Ai(2);
         // A cEnq that is given is kept, in contrast to the 999 used for an empty one.
         i.Imposto.IPI.cEnq = "101";
     },
     GerarDetImpostoIPI,
     "<IPI><cEnq>101</cEnq><IPITrib><CST>00</CST><qUnid>2.0000</qUnid><vUnid>0.0000</vUnid><vIPI>0.00</vIPI>"
     "</IPITrib></IPI>",
     "ID:O07/IPITrib(IPI Tributável) - As TAG <vBC> e <pIPI> não podem ser informadas em conjunto"},
    {"ipi_clEnq_em_310", 55, 3.10,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // Layout 3.10 still writes clEnq, ahead of cEnq.
         i.Imposto.IPI.clEnq = "ABC";
         i.Imposto.IPI.CST = ipi53;
     },
     GerarDetImpostoIPI, "<IPI><clEnq>ABC</clEnq><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", ""},
    {"ipi_clEnq_nunca_em_400", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // The same input as the 3.10 row, but in 4.00 clEnq is dropped silently.
         i.Imposto.IPI.clEnq = "ABC";
         i.Imposto.IPI.CST = ipi53;
     },
     GerarDetImpostoIPI, "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", ""},
    {"ii_importacao_com_zeros", 55, 4.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Prod.CFOP = "3102"; },
     GerarDetImpostoII,
     "<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF></II>", ""},
    {"ii_venda_interna_com_zeros", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Prod.CFOP = "5102"; }, GerarDetImpostoII, "", ""},

    // ---- PIS, PISST, COFINS, COFINSST ----
    {"pis01_nfce_zero_sem_grupo", 65, 4.00, [](TDetCollectionItem&, TNFeW::TGeradorOpcoes&) {}, GerarDetImpostoPIS, "",
     ""},
    {"pis01_nfe_zero", 55, 4.00, [](TDetCollectionItem&, TNFeW::TGeradorOpcoes&) {}, GerarDetImpostoPIS,
     "<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>", ""},
    {"pis07_nfce_zero", 65, 4.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.PIS.CST = pis07; },
     GerarDetImpostoPIS, "<PIS><PISNT><CST>07</CST></PISNT></PIS>", ""},
    {"pis99_nfce_zero", 65, 4.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.PIS.CST = pis99; },
     GerarDetImpostoPIS,
     "<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>", ""},
    {"pis03_quantidade", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // CST 03 selects the quantity group. The unit rate and the value were not set and are
         // still written as zeros, because the group is written whole.
         i.Imposto.PIS.CST = pis03;
         i.Imposto.PIS.qBCProd = Ai(10);
     },
     GerarDetImpostoPIS,
     "<PIS><PISQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vPIS>0.00</vPIS>"
     "</PISQtde></PIS>",
     ""},
    {"pis49_por_unidade", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // CST 49 goes to PISOutr, which can take either form; the filled quantity and unit rate
         // choose the one by unit. vPIS stays 0.00 although 10 x 0.5 would be 5.00, since the
         // value is taken from the tree.
         i.Imposto.PIS.CST = pis49;
         i.Imposto.PIS.qBCProd = Ai(10);
         i.Imposto.PIS.vAliqProd = Ai(0.5);
     },
     GerarDetImpostoPIS,
     "<PIS><PISOutr><CST>49</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>0.00</vPIS>"
     "</PISOutr></PIS>",
     ""},
    {"pis_taxa_2_casas_em_200", 55, 2.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.PIS.pPIS = Ai(1.65); },
     GerarDetImpostoPIS,
     "<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>1.65</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>", ""},
    {"pisst_dois_grupos", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // Unlike IPI, where one form wins, PISST with both forms filled writes two sibling
         // groups, first by rate and then by unit, and raises one alert.
         i.Imposto.PISST.vBc = Ai(100);
         i.Imposto.PISST.pPis = Ai(1.65);
         i.Imposto.PISST.qBCProd = Ai(10);
     },
     GerarDetImpostoPISST,
     "<PISST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>0.00</vPIS></PISST>"
     "<PISST><qBCProd>10.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vPIS>0.00</vPIS></PISST>",
     "ID:R01/PISST(Grupo PIS outras operações)"},
    {"pisst_so_valor", 55, 4.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.PISST.vPIS = Ai(1); },
     GerarDetImpostoPISST, "", ""},
    {"cofins02_nfe", 55, 3.10,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // CST 02 shares the COFINSAliq group with a percentage rate; 7.6 is written as 7.6000 for
         // the rate and 7.60 for the value.
         i.Imposto.COFINS.CST = cof02;
         i.Imposto.COFINS.vBC = Ai(100);
         i.Imposto.COFINS.pCOFINS = Ai(7.6);
         i.Imposto.COFINS.vCOFINS = Ai(7.6);
     },
     GerarDetImpostoCOFINS,
     "<COFINS><COFINSAliq><CST>02</CST><vBC>100.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>7.60</vCOFINS>"
     "</COFINSAliq></COFINS>",
     ""},
    {"cofins98_conflito", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // The base belongs to one form and the unit rate to the other. As with IPI the unit form
         // wins: the base of 100 is lost, the unset quantity appears as 0.0000 and an alert is
         // raised.
         i.Imposto.COFINS.CST = cof98;
         i.Imposto.COFINS.vBC = Ai(100);
         i.Imposto.COFINS.vAliqProd = Ai(1);
     },
     GerarDetImpostoCOFINS,
     "<COFINS><COFINSOutr><CST>98</CST><qBCProd>0.0000</qBCProd><vAliqProd>1.0000</vAliqProd>"
     "<vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS>",
     "ID:S05/COFINSOutr(Grupo PIS outras operações)"},
    {"cofins05_nfce_zero", 65, 4.00, [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.COFINS.CST = cof05; },
     GerarDetImpostoCOFINS, "<COFINS><COFINSNT><CST>05</CST></COFINSNT></COFINS>", ""},
    {"cofinsst_ad_valorem", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) { i.Imposto.COFINSST.pCOFINS = Ai(3); }, GerarDetImpostoCOFINSST,
     "<COFINSST><vBC>0.00</vBC><pCOFINS>3.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSST>", ""},

    // ---- ISSQN ----
    {"issqn_310_lista_valida", 55, 3.10,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes& o) {
         // With the check of the service list on, the dotted code 14.01 passes without an alert.
         o.ValidarListaServicos = true;
         i.Imposto.ISSQN.cListServ = "14.01";
         i.Imposto.ISSQN.cMunFG = 3550308;
         i.Imposto.ISSQN.vISSRet = Ai(1);
         // Exemption is written as 3 and, below, no incentive as 2; the enumerators are mapped to
         // layout codes.
         i.Imposto.ISSQN.indISS = iiIsencao;
         i.Imposto.ISSQN.indIncentivo = iiNao;
     },
     GerarDetImpostoISSQN,
     "<ISSQN><vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
     "<cListServ>14.01</cListServ><vISSRet>1.00</vISSRet><indISS>3</indISS><indIncentivo>2</indIncentivo></ISSQN>",
     ""},
    {"issqn_310_lista_de_quatro_caracteres", 55, 3.10,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes& o) {
         // The code without its dot is refused by the list check. The xml column is left empty, so
         // only the alert is compared here; ListaDeQuatroCaracteresEm310 checks that the code is
         // still written.
         o.ValidarListaServicos = true;
         i.Imposto.ISSQN.cListServ = "1401";
         i.Imposto.ISSQN.cMunFG = 3550308;
     },
     GerarDetImpostoISSQN, "",
     "ID:U06/cListServ(Lista Prestação de Serviços) - Conteúdo inválido"},
    {"issqn_200_cSitTrib", 55, 2.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // Layout 2.00 writes cSitTrib as a letter, R for withheld. The deduction of 2.00 set
         // below does not appear in the output, and the rate has two decimals instead of the four
         // used from 3.10.
         i.Imposto.ISSQN.cSitTrib = ISSQNcSitTribRETIDA;
         i.Imposto.ISSQN.cListServ = "107";
         i.Imposto.ISSQN.cMunFG = 3550308;
         i.Imposto.ISSQN.vDeducao = Ai(2);
     },
     GerarDetImpostoISSQN,
     "<ISSQN><vBC>0.00</vBC><vAliq>0.00</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
     "<cListServ>107</cListServ><cSitTrib>R</cSitTrib></ISSQN>",
     ""},
    {"issqn_300_sem_cSitTrib_nem_310", 55, 3.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // Layout 3.00 sits between the two forms: it has neither indISS nor indIncentivo, which
         // start at 3.10, and the rate keeps two decimals.
         i.Imposto.ISSQN.cListServ = "107";
         i.Imposto.ISSQN.cMunFG = 3550308;
     },
     GerarDetImpostoISSQN,
     "<ISSQN><vBC>0.00</vBC><vAliq>0.00</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
     "<cListServ>107</cListServ></ISSQN>",
     ""},
    {"issqn_municipio_zero", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // cMunFG is left at zero. It is padded to seven digits and the group is written all the
         // same, so the alert is the only sign of the missing city. The defaults of indISS and
         // indIncentivo show as 1 and 1.
         i.Imposto.ISSQN.vBC = Ai(10);
         i.Imposto.ISSQN.cListServ = "01.07";
     },
     GerarDetImpostoISSQN,
     "<ISSQN><vBC>10.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>0000000</cMunFG>"
     "<cListServ>01.07</cListServ><indISS>1</indISS><indIncentivo>1</indIncentivo></ISSQN>",
     "ID:U05/cMunFG(Código do Município FG) - Conteúdo inválido"},

    // ---- Interstate partition and returned goods ----
    {"icmsufdest_310", 55, 3.10,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // The partition percentage switches the group on; every other field is then written, zero
         // or not. pICMSInter has two decimals while the other percentages have four.
         i.Imposto.ICMSUFDest.pICMSInterPart = Ai(100);
         i.Imposto.ICMSUFDest.pICMSInter = Ai(12);
     },
     GerarDetImpostoICMSUFDest,
     "<ICMSUFDest><vBCUFDest>0.00</vBCUFDest><pFCPUFDest>0.0000</pFCPUFDest><pICMSUFDest>0.0000</pICMSUFDest>"
     "<pICMSInter>12.00</pICMSInter><pICMSInterPart>100.0000</pICMSInterPart><vFCPUFDest>0.00</vFCPUFDest>"
     "<vICMSUFDest>0.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>",
     ""},
    {"icmsufdest_400", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         i.Imposto.ICMSUFDest.pICMSInterPart = Ai(100);
         i.Imposto.ICMSUFDest.pICMSInter = Ai(4);
         // In 4.00 the FCP base has its own element, placed right after vBCUFDest. The 3.10 row
         // has no such element.
         i.Imposto.ICMSUFDest.vBCFCPUFDest = Ai(50);
     },
     GerarDetImpostoICMSUFDest,
     "<ICMSUFDest><vBCUFDest>0.00</vBCUFDest><vBCFCPUFDest>50.00</vBCFCPUFDest><pFCPUFDest>0.0000</pFCPUFDest>"
     "<pICMSUFDest>0.0000</pICMSUFDest><pICMSInter>4.00</pICMSInter><pICMSInterPart>100.0000</pICMSInterPart>"
     "<vFCPUFDest>0.00</vFCPUFDest><vICMSUFDest>0.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>",
     ""},
    {"devolucao_cem_por_cento", 55, 4.00,
     [](TDetCollectionItem& i, TNFeW::TGeradorOpcoes&) {
         // The returned percentage and its IPI are fields of the item itself, not of Imposto, and
         // give a separate impostoDevol group.
         i.pDevol = Ai(100);
         i.vIPIDevol = Ai(3.5);
     },
     GerarDetDevol, "<impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>3.50</vIPIDevol></IPI></impostoDevol>",
     ""},
};

// Runs the body below once for each row of the table.
class GrupoDeImposto : public testing::TestWithParam<CasoGrupo> {};

TEST_P(GrupoDeImposto, Escreve)
{
    const CasoGrupo& caso = GetParam();
    DocumentoEmEscrita doc(caso.versao, caso.modelo);
    // The options must be set before the writer runs, because they change what it writes.
    caso.preencher(doc.item(), doc.Escrita.Opcoes);
    caso.escrever(doc.Escrita, 0);
    // Skips the comparison only for rows that expect an alert and give no XML. A row with both
    // columns empty still demands empty output.
    if (!caso.xml.empty() || caso.alerta.empty()) {
        EXPECT_EQ(doc.xml(), caso.xml);
    }
    teste::esperarAlerta(doc, caso.alerta);
}

// Names each run after its row, so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Casos, GrupoDeImposto, testing::ValuesIn(kCasosGrupo),
                         [](const testing::TestParamInfo<CasoGrupo>& info) { return std::string(info.param.nome); });

// Writing is not read-only: the 999 used for an empty cEnq is also stored in the tree, so code
// that reads the item afterwards sees it.
TEST(GrupoIPI, GuardaOEnquadramentoPadraoNaArvore)
{
    DocumentoEmEscrita doc(4.00);
    doc.item().Imposto.IPI.vBC = Ai(100);
    doc.item().Imposto.IPI.pIPI = Ai(10);
    GerarDetImpostoIPI(doc.Escrita, 0);
    EXPECT_EQ(doc.NFe.Det[0].Imposto.IPI.cEnq, "999");
}

// Tells two alerts apart for a code one character short. The minimum length is checked with the
// option on or off, "Conteúdo inválido" appears only with it on, and neither stops the code from
// being written.
TEST(GrupoISSQN, ListaDeQuatroCaracteresEm310)
{
    for (const bool validar : {true, false}) {
        DocumentoEmEscrita doc(3.10);
        doc.Escrita.Opcoes.ValidarListaServicos = validar;
        doc.item().Imposto.ISSQN.cListServ = "1401";
        doc.item().Imposto.ISSQN.cMunFG = 3550308;
        GerarDetImpostoISSQN(doc.Escrita, 0);
        SCOPED_TRACE(validar);
        EXPECT_TRUE(contem(doc.alertas(), "cListServ(Lista Prestação de Serviços) - Tamanho menor que o mínimo"));
        EXPECT_EQ(contem(doc.alertas(), "Conteúdo inválido"), validar);
        EXPECT_TRUE(contem(doc.xml(), "<cListServ>1401</cListServ>"));
    }
}

}  // namespace
}  // namespace qvx
