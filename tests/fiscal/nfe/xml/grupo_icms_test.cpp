// The ICMS group: one row per tax regime, situation code, layout version and model case.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "escrita_teste.h"
#include "fiscal/nfe/xml/grupo_icms.h"

namespace qvx {
namespace {

// Runs the ICMS writer over a table of cases and compares the entire XML text it yields, so
// element order, decimal places and omitted elements all count. A row gives the regime, layout
// version, model and a function that edits a fresh document. The parameterized test sets common
// defaults, lets the row change them, calls GerarDetImpostoICMS for the item and checks the text
// and then the alerts. A separate plain test checks the group suffixes that BuscaTag returns.
Amount A(double v) { return Amount::fromDouble(v); }

// Rows are filled by position, so a field added in the middle shifts every row's values. grupo is
// the full inner element name without brackets, and conteudo is only what lies inside it, because
// the test adds both the inner and the outer tags. preencher receives the whole document as well
// as the item's ICMS data, since the output also depends on identification fields such as the
// environment and the final consumer flag.
struct CasoICMS {
    const char* nome;
    TpcnCRT regime;
    double versao;
    int modelo;
    std::function<void(TNFe&, TICMS&)> preencher;
    std::string grupo;     // the inner group
    std::string conteudo;  // what it holds
    std::string alerta;    // a text the alerts must hold; empty: no alert
};

// Changes nothing, so its rows show what an untouched item writes: CST 00 with zero values. It
// exists because the test calls preencher unconditionally, and an empty std::function would throw.
// Its two rows differ only in version and name: pICMS is 0.0000 at 4.00 and 0.00 at 2.00.
void cst(TNFe&, TICMS&) {}

// Neighbouring rows often differ in one input, so a failure points at one rule. Rates mostly carry
// four decimals at 3.10 and 4.00 and two at 3.00 and below, but not uniformly: at 4.00 pRedBC is
// 10.00 in the cst10 row with UFST and 0.0000 under cst20. The regime picks the code that counts:
// with crtSimplesExcessoReceita a CSOSN of 102 is ignored and ICMS00 is written, while
// crtSimplesNacional with only a CST set gives CSOSN 0 and an alert. Each nome must be unique,
// since it becomes a test name.
const CasoICMS kCasosICMS[] = {
    // Normal regime: the group follows the CST.
    {"novo_item_400", crtRegimeNormal, 4.00, 55, cst, "ICMS00",
     "<orig>0</orig><CST>00</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMS>0.00</vICMS>", ""},
    {"novo_item_200_taxa_2_casas", crtRegimeNormal, 2.00, 55, cst, "ICMS00",
     "<orig>0</orig><CST>00</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.00</pICMS><vICMS>0.00</vICMS>", ""},
    {"excesso_sublimite_como_normal", crtSimplesExcessoReceita, 4.00, 65,
     [](TNFe&, TICMS& c) { c.CSOSN = csosn102; c.vBC = A(100); c.pICMS = A(12.5); c.vICMS = A(12.5); },
     "ICMS00",
     "<orig>0</orig><CST>00</CST><modBC>0</modBC><vBC>100.00</vBC><pICMS>12.5000</pICMS><vICMS>12.50</vICMS>",
     ""},
    {"cst00_fcp_400", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.orig = oeEstrangeiraImportacaoDireta; c.pFCP = A(2); c.vFCP = A(1.5); }, "ICMS00",
     "<orig>1</orig><CST>00</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMS>0.00</vICMS>"
     "<pFCP>2.0000</pFCP><vFCP>1.50</vFCP>",
     ""},
    {"cst00_fcp_310_ignorado", crtRegimeNormal, 3.10, 55, [](TNFe&, TICMS& c) { c.vFCP = A(1.5); }, "ICMS00",
     "<orig>0</orig><CST>00</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMS>0.00</vICMS>", ""},
    {"cst10_sem_particao", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst10; c.modBCST = dbisMargemValorAgregado; c.pMVAST = A(40); }, "ICMS10",
     "<orig>0</orig><CST>10</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMS>0.00</vICMS>"
     "<modBCST>4</modBCST><pMVAST>40.0000</pMVAST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST>"
     "<vICMSST>0.00</vICMSST>",
     ""},
    {"cst10_com_UFST_ganha_particao", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst10; c.UFST = "SP"; c.pRedBC = A(10); c.pBCOp = A(50); }, "ICMS10",
     "<orig>0</orig><CST>10</CST><modBC>0</modBC><vBC>0.00</vBC><pRedBC>10.00</pRedBC><pICMS>0.0000</pICMS>"
     "<vICMS>0.00</vICMS><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST>"
     "<pBCOp>50.0000</pBCOp><UFST>SP</UFST>",
     ""},
    {"cstPart10_sempre_com_particao", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cstPart10; c.UFST = "RJ"; c.vBCFCPST = A(10); c.vFCPST = A(0.2); },
     "ICMSPart",
     "<orig>0</orig><CST>10</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.0000</pICMS>"
     "<vICMS>0.00</vICMS><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST>"
     "<vBCFCPST>10.00</vBCFCPST><pFCPST>0.0000</pFCPST><vFCPST>0.20</vFCPST>"
     "<pBCOp>0.0000</pBCOp><UFST>RJ</UFST>",
     ""},
    {"cst20_fcp_so_valor_400", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst20; c.vFCP = A(1.5); }, "ICMS20",
     "<orig>0</orig><CST>20</CST><modBC>0</modBC><pRedBC>0.0000</pRedBC><vBC>0.00</vBC><pICMS>0.0000</pICMS>"
     "<vICMS>0.00</vICMS><vBCFCP>0.00</vBCFCP><pFCP>0.0000</pFCP><vFCP>1.50</vFCP>",
     ""},
    {"cst20_desoneracao_310", crtRegimeNormal, 3.10, 55,
     [](TNFe&, TICMS& c) { c.CST = cst20; c.vICMSDeson = A(3); c.motDesICMS = mdiDeficienteCondutor; },
     "ICMS20",
     "<orig>0</orig><CST>20</CST><modBC>0</modBC><pRedBC>0.0000</pRedBC><vBC>0.00</vBC><pICMS>0.0000</pICMS>"
     "<vICMS>0.00</vICMS><vICMSDeson>3.00</vICMSDeson><motDesICMS>10</motDesICMS>",
     ""},
    {"cst20_desoneracao_300_ignorada", crtRegimeNormal, 3.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst20; c.vICMSDeson = A(3); }, "ICMS20",
     "<orig>0</orig><CST>20</CST><modBC>0</modBC><pRedBC>0.00</pRedBC><vBC>0.00</vBC><pICMS>0.00</pICMS>"
     "<vICMS>0.00</vICMS>",
     ""},
    {"cst30_fcpst_400", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst30; c.pFCPST = A(2); c.pRedBCST = A(5); }, "ICMS30",
     "<orig>0</orig><CST>30</CST><modBCST>0</modBCST><pRedBCST>5.0000</pRedBCST><vBCST>0.00</vBCST>"
     "<pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST><vBCFCPST>0.00</vBCFCPST><pFCPST>2.0000</pFCPST>"
     "<vFCPST>0.00</vFCPST>",
     ""},
    {"cst40_200_sem_valor", crtRegimeNormal, 2.00, 55, [](TNFe&, TICMS& c) { c.CST = cst40; }, "ICMS40",
     "<orig>0</orig><CST>40</CST>", ""},
    {"cst40_200_com_valor", crtRegimeNormal, 2.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst40; c.vICMS = A(10); c.motDesICMS = mdiOutros; }, "ICMS40",
     "<orig>0</orig><CST>40</CST><vICMS>10.00</vICMS><motDesICMS>9</motDesICMS>", ""},
    {"cst40_200_motivo_de_dois_digitos", crtRegimeNormal, 2.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst41; c.vICMS = A(10); c.motDesICMS = mdiDeficienteCondutor; }, "ICMS40",
     "<orig>0</orig><CST>41</CST><vICMS>10.00</vICMS><motDesICMS>10</motDesICMS>",
     "Tamanho maior que o máximo permitido"},
    {"cst50_300_forma_antiga", crtRegimeNormal, 3.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst50; c.vICMS = A(10); c.vICMSDeson = A(10); }, "ICMS40",
     "<orig>0</orig><CST>50</CST><vICMS>10.00</vICMS><motDesICMS>1</motDesICMS>", ""},
    {"cst41_400_desoneracao", crtRegimeNormal, 4.00, 65,
     [](TNFe&, TICMS& c) { c.CST = cst41; c.vICMS = A(10); c.vICMSDeson = A(4); c.motDesICMS = mdiSuframa; },
     "ICMS40", "<orig>0</orig><CST>41</CST><vICMSDeson>4.00</vICMSDeson><motDesICMS>7</motDesICMS>", ""},
    {"cst51_sem_modBC", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst51; c.modBC = dbiNenhum; c.pDif = A(33.33); c.vICMSOp = A(9); }, "ICMS51",
     "<orig>0</orig><CST>51</CST><pRedBC>0.0000</pRedBC><vBC>0.00</vBC><pICMS>0.0000</pICMS>"
     "<vICMSOp>9.00</vICMSOp><pDif>33.3300</pDif><vICMSDif>0.00</vICMSDif><vICMS>0.00</vICMS>",
     ""},
    {"cst60_nfe_400_retido", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst60; c.vBCSTRet = A(50); c.pST = A(18); c.vICMSSTRet = A(9); }, "ICMS60",
     "<orig>0</orig><CST>60</CST><vBCSTRet>50.00</vBCSTRet><pST>18.0000</pST><vICMSSTRet>9.00</vICMSSTRet>", ""},
    {"cst60_nfe_310_retido_sem_pST", crtRegimeNormal, 3.10, 55,
     [](TNFe&, TICMS& c) { c.CST = cst60; c.vBCSTRet = A(50); c.pST = A(18); c.vFCPSTRet = A(1); }, "ICMS60",
     "<orig>0</orig><CST>60</CST><vBCSTRet>50.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>", ""},
    {"cst60_nfce_so_fcp_e_efetivo", crtRegimeNormal, 4.00, 65,
     [](TNFe&, TICMS& c) {
         c.CST = cst60;
         // Set to 50 to prove that model 65 leaves the retained ST values out even when they are
         // not zero. The same amount in cst60_nfe_400_retido, under model 55, is written as
         // vBCSTRet 50.00.
         c.vBCSTRet = A(50);
         // One nonzero member of the retained FCP trio brings out all three, so base and value
         // appear as 0.00 beside the 2.0000 rate. Not every FCP trio works this way: with only
         // vFCPST set, csosn203 writes the three elements but csosn201 writes vFCPST alone.
         c.pFCPSTRet = A(2);
         // Likewise, a single effective value of 3 is enough for the four Efet elements, the other
         // three being written as zeros.
         c.vICMSEfet = A(3);
     },
     "ICMS60",
     "<orig>0</orig><CST>60</CST><vBCFCPSTRet>0.00</vBCFCPSTRet><pFCPSTRet>2.0000</pFCPSTRet>"
     "<vFCPSTRet>0.00</vFCPSTRet><pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>0.00</vBCEfet>"
     "<pICMSEfet>0.0000</pICMSEfet><vICMSEfet>3.00</vICMSEfet>",
     ""},
    {"cst60_nfe_consumidor_final", crtRegimeNormal, 4.00, 55,
     [](TNFe& n, TICMS& c) {
         // The final consumer flag alone removes the retained values from a model 55 document;
         // without it they are written even when zero, as the homologation row below shows.
         n.Ide.indFinal = cfConsumidorFinal;
         c.CST = cst60;
         // Nonzero on purpose: the missing vBCSTRet in the expected text can then only come from
         // the flag, not from an empty amount.
         c.vBCSTRet = A(50);
     },
     "ICMS60", "<orig>0</orig><CST>60</CST>", ""},
    {"cst60_forcado_em_producao", crtRegimeNormal, 4.00, 55,
     [](TNFe& n, TICMS& c) {
         // Overrides the homologation default that the test sets before calling this function.
         // Combined with the fgtSomenteProducao option, production makes vICMSSubstituto appear
         // although it is zero.
         n.Ide.tpAmb = taProducao;
         c.CST = cst60;
     },
     "ICMS60",
     "<orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
     "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet>",
     ""},
    {"cst60_forcado_so_producao_em_homologacao", crtRegimeNormal, 4.00, 55,
     [](TNFe& n, TICMS& c) {
         // Repeats the test's default so that the row states its own environment. The input
         // otherwise equals the production row above, and the only difference in the result is
         // that the zero vICMSSubstituto is gone; pST stays at 0.0000 in both.
         n.Ide.tpAmb = taHomologacao;
         c.CST = cst60;
     },
     "ICMS60",
     "<orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST><vICMSSTRet>0.00</vICMSSTRet>", ""},
    {"cst60_abaixo_de_200", crtRegimeNormal, 1.10, 55,
     [](TNFe&, TICMS& c) { c.CST = cst60; c.vBCST = A(5); }, "ICMS60",
     "<orig>0</orig><CST>60</CST><vBCST>5.00</vBCST><vICMSST>0.00</vICMSST>", ""},
    {"cst70_desoneracao_300", crtRegimeNormal, 3.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cst70; c.vICMSDeson = A(2); c.pRedBC = A(12.5); }, "ICMS70",
     "<orig>0</orig><CST>70</CST><modBC>0</modBC><pRedBC>12.50</pRedBC><vBC>0.00</vBC><pICMS>0.00</pICMS>"
     "<vICMS>0.00</vICMS><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.00</pICMSST><vICMSST>0.00</vICMSST>"
     "<vICMSDeson>2.00</vICMSDeson><motDesICMS>1</motDesICMS>",
     ""},
    {"cst80_so_orig_e_cst", crtRegimeNormal, 4.00, 55, [](TNFe&, TICMS& c) { c.CST = cst80; c.vBC = A(1); },
     "ICMS80", "<orig>0</orig><CST>80</CST>", ""},
    {"cst90_tudo_zero", crtRegimeNormal, 4.00, 55, [](TNFe&, TICMS& c) { c.CST = cst90; }, "ICMS90",
     "<orig>0</orig><CST>90</CST>", ""},
    {"cst90_so_vFCP", crtRegimeNormal, 4.00, 55, [](TNFe&, TICMS& c) { c.CST = cst90; c.vFCP = A(1.5); }, "ICMS90",
     "<orig>0</orig><CST>90</CST><vFCP>1.50</vFCP>", ""},
    {"cst90_proprio_st_e_desoneracao", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) {
         // CST 90 writes a block only when some of its values are filled: with everything zero,
         // cst90_tudo_zero expects just orig and CST. This row fills the own-tax, ST and relief
         // blocks together to fix their order.
         c.CST = cst90;
         c.vBC = A(100);
         c.pICMS = A(18);
         c.vICMS = A(18);
         // Opens the ST block, whose unset members then appear as zeros: modBCST 0, vBCST 0.00 and
         // pICMSST 0.0000. The reduction rates pRedBC and pRedBCST stay out while zero.
         c.vICMSST = A(3);
         // Expected here as 30.00, with two decimals, whereas cst10_sem_particao at the same
         // version expects 40.0000. Sharing one format between the two groups would break one of
         // the rows.
         c.pMVAST = A(30);
         // The reason code is not set here, yet motDesICMS comes out as 1, the value a new item
         // carries. The cstPart90 row sets the same amount and expects no relief elements.
         c.vICMSDeson = A(1);
     },
     "ICMS90",
     "<orig>0</orig><CST>90</CST><modBC>0</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS>"
     "<modBCST>0</modBCST><pMVAST>30.00</pMVAST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST>"
     "<vICMSST>3.00</vICMSST><vICMSDeson>1.00</vICMSDeson><motDesICMS>1</motDesICMS>",
     ""},
    {"cstPart90_sem_desoneracao", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cstPart90; c.vICMSDeson = A(1); c.UFST = "MG"; }, "ICMSPart",
     "<orig>0</orig><CST>90</CST><pBCOp>0.0000</pBCOp><UFST>MG</UFST>", ""},
    {"cstRep41_400", crtRegimeNormal, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CST = cstRep41; c.vBCSTRet = A(10); c.vBCFCPSTRet = A(10); }, "ICMSST",
     "<orig>0</orig><CST>41</CST><vBCSTRet>10.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
     "<vBCFCPSTRet>10.00</vBCFCPSTRet><vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest>",
     ""},
    {"cstRep60_400_producao_forca_pST", crtRegimeNormal, 4.00, 55,
     [](TNFe& n, TICMS& c) {
         // For cstRep60 at 4.00, production forces both pST and vICMSSubstituto out as zeros. The
         // homologation row that follows has neither, unlike plain cst60, which keeps pST there
         // too.
         n.Ide.tpAmb = taProducao;
         // Written as CST 60, but inside ICMSST and followed by the two Dest elements. At 3.10 the
         // same member goes into ICMS60 and keeps those elements.
         c.CST = cstRep60;
     },
     "ICMSST",
     "<orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
     "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet>"
     "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest>",
     ""},
    {"cstRep60_400_homologacao", crtRegimeNormal, 4.00, 55, [](TNFe&, TICMS& c) { c.CST = cstRep60; }, "ICMSST",
     "<orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
     "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest>",
     ""},
    {"cstRep60_310_chamado_ICMS60", crtRegimeNormal, 3.10, 55,
     [](TNFe&, TICMS& c) { c.CST = cstRep60; c.vICMSSTDest = A(7); }, "ICMS60",
     "<orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
     "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>7.00</vICMSSTDest>",
     ""},
    {"cstVazio_sem_codigo", crtRegimeNormal, 4.00, 55, [](TNFe&, TICMS& c) { c.CST = cstVazio; }, "ICMS",
     "<orig>0</orig><CST/>", "Nenhum valor informado"},

    // Simplified regime: the group follows the CSOSN.
    {"csosn101", crtSimplesNacional, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CSOSN = csosn101; c.pCredSN = A(1.25); c.vCredICMSSN = A(0.5); }, "ICMSSN101",
     "<orig>0</orig><CSOSN>101</CSOSN><pCredSN>1.2500</pCredSN><vCredICMSSN>0.50</vCredICMSSN>", ""},
    {"csosn102_nfce", crtSimplesNacional, 4.00, 65, [](TNFe&, TICMS& c) { c.CSOSN = csosn102; c.vBC = A(9); },
     "ICMSSN102", "<orig>0</orig><CSOSN>102</CSOSN>", ""},
    {"csosn400_grupo_102", crtSimplesNacional, 3.10, 65, [](TNFe&, TICMS& c) { c.CSOSN = csosn400; },
     "ICMSSN102", "<orig>0</orig><CSOSN>400</CSOSN>", ""},
    {"csosn201_fcpst_opcional", crtSimplesNacional, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CSOSN = csosn201; c.vFCPST = A(1); }, "ICMSSN201",
     "<orig>0</orig><CSOSN>201</CSOSN><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST>"
     "<vICMSST>0.00</vICMSST><vFCPST>1.00</vFCPST><pCredSN>0.0000</pCredSN><vCredICMSSN>0.00</vCredICMSSN>",
     ""},
    {"csosn203_fcpst_completo", crtSimplesNacional, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CSOSN = csosn203; c.vFCPST = A(1); }, "ICMSSN202",
     "<orig>0</orig><CSOSN>203</CSOSN><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST>"
     "<vICMSST>0.00</vICMSST><vBCFCPST>0.00</vBCFCPST><pFCPST>0.0000</pFCPST><vFCPST>1.00</vFCPST>",
     ""},
    {"csosn500_nfe", crtSimplesNacional, 4.00, 55,
     [](TNFe&, TICMS& c) { c.CSOSN = csosn500; c.vICMSSubstituto = A(2); }, "ICMSSN500",
     "<orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
     "<vICMSSubstituto>2.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet>",
     ""},
    {"csosn500_nfce", crtSimplesNacional, 4.00, 65,
     [](TNFe&, TICMS& c) { c.CSOSN = csosn500; c.vBCSTRet = A(2); c.vBCEfet = A(5); }, "ICMSSN500",
     "<orig>0</orig><CSOSN>500</CSOSN><pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>5.00</vBCEfet>"
     "<pICMSEfet>0.0000</pICMSEfet><vICMSEfet>0.00</vICMSEfet>",
     ""},
    {"csosn900_tudo_zero", crtSimplesNacional, 4.00, 55, [](TNFe&, TICMS& c) { c.CSOSN = csosn900; },
     "ICMSSN900", "<orig>0</orig><CSOSN>900</CSOSN>", ""},
    {"csosn900_credito_310", crtSimplesNacional, 3.10, 55,
     [](TNFe&, TICMS& c) { c.CSOSN = csosn900; c.pCredSN = A(2); c.vBCST = A(4); }, "ICMSSN900",
     "<orig>0</orig><CSOSN>900</CSOSN><modBCST>0</modBCST><vBCST>4.00</vBCST><pICMSST>0.0000</pICMSST>"
     "<vICMSST>0.00</vICMSST><pCredSN>2.0000</pCredSN><vCredICMSSN>0.00</vCredICMSSN>",
     ""},
    {"simples_com_CST_so", crtSimplesNacional, 4.00, 65, [](TNFe&, TICMS& c) { c.CST = cst60; }, "ICMSSN",
     "<orig>0</orig><CSOSN>0</CSOSN>", "Tamanho menor que o mínimo permitido"},
};

// Holds no state: each case builds its own document inside the test body, so rows cannot affect
// one another and their order is free.
class GrupoICMS : public testing::TestWithParam<CasoICMS> {};

// Defaults come first, then the row's edits, then generation; moving the edits earlier would let
// the defaults overwrite an environment chosen by a row.
TEST_P(GrupoICMS, EscreveOGrupoDaSituacao)
{
    const CasoICMS& caso = GetParam();
    teste::DocumentoEmEscrita doc(caso.versao, caso.modelo);
    doc.NFe.Emit.CRT = caso.regime;
    doc.NFe.Ide.tpAmb = taHomologacao;
    // With homologation as the default environment, this setting keeps the forced zero elements
    // off unless a row switches to taProducao, so one option value serves both outcomes.
    doc.Escrita.Opcoes.ForcarGerarTagRejeicao938 = fgtSomenteProducao;
    // Must stay a reference: rows write through it into the document that the generator reads, and
    // a copy would leave the item at its initial values.
    TICMS& icms = doc.item().Imposto.ICMS;
    caso.preencher(doc.NFe, icms);

    // Index 0 is the position of the item obtained just above.
    GerarDetImpostoICMS(doc.Escrita, 0);

    // The group name may equal the outer one: cstVazio expects an ICMS element nested directly in
    // another ICMS. A mismatch is not fatal, so the alert check below still runs and both results
    // are reported.
    EXPECT_EQ(doc.xml(), "<ICMS><" + caso.grupo + ">" + caso.conteudo + "</" + caso.grupo + "></ICMS>");
    // An alert does not stop the writing. The version 2.00 row with reason code 10 expects the
    // two-digit motDesICMS in the XML and also the alert about its size.
    teste::esperarAlerta(doc, caso.alerta);
}

// The row's nome replaces the numeric index in the test name, giving for example
// Casos/GrupoICMS.EscreveOGrupoDaSituacao/csosn101, which can be used in a filter. GoogleTest
// needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, GrupoICMS, testing::ValuesIn(kCasosICMS),
                         [](const testing::TestParamInfo<CasoICMS>& info) { return std::string(info.param.nome); });

// Members that share a group, and the repass member whose group name changes with the layout.
TEST(GrupoICMSNomes, BuscaTag)
{
    // The result is a suffix for the group name: ST corresponds to the ICMSST group that the
    // cstRep60 rows expect at 4.00.
    EXPECT_EQ(BuscaTag(cstRep60, 4.00), "ST");
    // Same member, older layout: the suffix 60 matches the ICMS60 group of
    // cstRep60_310_chamado_ICMS60.
    EXPECT_EQ(BuscaTag(cstRep60, 3.10), "60");
    EXPECT_EQ(BuscaTag(cst45, 4.00), "");
    // CST 50 shares its group with 40 and 41; the CST element inside still carries the item's own
    // code, as in cst50_300_forma_antiga.
    EXPECT_EQ(BuscaTag(cst50, 4.00), "40");
}

}  // namespace
}  // namespace qvx
