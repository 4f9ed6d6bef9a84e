// The groups after the items: totals, transport, billing, payments, additional information,
// export, purchase, sugar cane and the technical responsible.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "escrita_teste.h"
#include "fiscal/nfe/xml/fechamento_nfe.h"

namespace qvx {
namespace {

using teste::DocumentoEmEscrita;

Amount Af(double v) { return Amount::fromDouble(v); }
using teste::contem;
// Counts how often parte occurs. The search goes on one character after each hit, so overlapping
// matches count as well: "aa" is found twice in "aaa". For the tags counted here that makes no
// difference.
int ocorrencias(const std::string& texto, std::string_view parte)
{
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1))
        ++n;
    return n;
}

// One row of the table: a document to fill, a group writer to call and the exact text expected.
// Both functions are plain pointers, so a lambda used here must not capture anything.
struct CasoFechamento {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* nome;
    double versao;
    // Also receives the writer, because some inputs, such as IdCSRT, are held there and not in the
    // document.
    void (*preencher)(TNFe&, TNFeW&);
    void (*escrever)(TNFeW&);
    std::string xml;     // the whole output
    std::string alerta;  // a text the alerts must hold; empty: no alert
};

// The XML has to match in full, while the alert needs only to be contained in the alerts raised.
// Rows that expect an alert still expect the XML: an invalid or missing value is reported, and the
// group is written all the same.
const CasoFechamento kCasosFechamento[] = {
    // ---- Totals ----
    {"total_sem_servicos_400", 4.00, [](TNFe& n, TNFeW&) { n.Total.ICMSTot.vNF = Af(10); }, GerarTotal,
     "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
     "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>0.00</vProd>"
     "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
     "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF>"
     "</ICMSTot></total>",
     ""},
    {"total_200_interestaduais_e_tributos", 2.00,
     [](TNFe& n, TNFeW&) {
         // Filled although the expected 2.00 output has no element for it, while vTotTrib does
         // appear. The row fails if the interstate share leaks into the older layout.
         n.Total.ICMSTot.vICMSUFDest = Af(1);
         n.Total.ICMSTot.vTotTrib = Af(2.5);
     },
     GerarTotal,
     "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>0.00</vProd>"
     "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
     "<vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>0.00</vNF><vTotTrib>2.50</vTotTrib>"
     "</ICMSTot></total>",
     ""},
    {"issqntot_310_data_obrigatoria", 3.10,
     [](TNFe& n, TNFeW&) {
         n.Total.ISSQNtot.vServ = Af(50);
         // With no special regime cRegTrib is left out. The service date, not filled here, is
         // still written as an empty dCompet and raises the alert.
         n.Total.ISSQNtot.cRegTrib = RTISSNenhum;
     },
     [](TNFeW& e) {
         GerarTotal(e);
         // Drops the ICMS totals so the row shows just the service group. Were the group absent,
         // find would give npos and substr would throw, so the row cannot pass by accident.
         const auto p = e.Gerador.ArquivoFormatoXML.find("<ISSQNtot>");
         e.Gerador.ArquivoFormatoXML = e.Gerador.ArquivoFormatoXML.substr(p);
     },
     "<ISSQNtot><vServ>50.00</vServ><dCompet/></ISSQNtot></total>",
     "ID:W22a/dCompet(Data da Prestação do Serviço) - Nenhum valor informado"},
    {"issqntot_regime_especial", 4.00,
     [](TNFe& n, TNFeW&) {
         n.Total.ISSQNtot.vISS = Af(5);
         n.Total.ISSQNtot.dCompet = EncodeDate(2026, 12, 1);
         // The special regime is written as code 6, and since the date is filled there is no
         // alert, unlike the row above.
         n.Total.ISSQNtot.cRegTrib = RTISSMEEPP;
     },
     [](TNFeW& e) {
         GerarTotal(e);
         const auto p = e.Gerador.ArquivoFormatoXML.find("<ISSQNtot>");
         e.Gerador.ArquivoFormatoXML = e.Gerador.ArquivoFormatoXML.substr(p);
     },
     "<ISSQNtot><vISS>5.00</vISS><dCompet>2026-12-01</dCompet><cRegTrib>6</cRegTrib></ISSQNtot></total>", ""},
    {"rettrib_so_irrf", 4.00, [](TNFe& n, TNFeW&) { n.Total.retTrib.vIRRF = Af(1.5); },
     [](TNFeW& e) {
         GerarTotal(e);
         // The cut starts at the closing tag of ICMSTot, so the row also proves that retTrib
         // follows it directly. Of the withheld amounts, just the one that is not zero is written.
         const auto p = e.Gerador.ArquivoFormatoXML.find("</ICMSTot>");
         e.Gerador.ArquivoFormatoXML = e.Gerador.ArquivoFormatoXML.substr(p);
     },
     "</ICMSTot><retTrib><vIRRF>1.50</vIRRF></retTrib></total>", ""},

    // ---- Transport ----
    {"transp_so_modalidade", 4.00, [](TNFe& n, TNFeW&) { n.Transp.modFrete = mfSemFrete; }, GerarTransp,
     "<transp><modFrete>9</modFrete></transp>", ""},
    {"transportadora_so_nome", 4.00, [](TNFe& n, TNFeW&) { n.Transp.Transporta.xNome = "Rapido Sul"; },
     GerarTransp, "<transp><modFrete>0</modFrete><transporta><xNome>Rapido Sul</xNome></transporta></transp>", ""},
    {"transportadora_isenta_e_ie_com_pontos", 4.00,
     [](TNFe& n, TNFeW&) {
         n.Transp.Transporta.CNPJCPF = "11.222.333/0001-81";
         n.Transp.Transporta.IE = "  ISENTO  ";
         n.Transp.Transporta.UF = "SP";
         n.Transp.Reboque.New().placa = "ABC1234";
         // Not a Brazilian state: it is written as given and reported.
         n.Transp.Reboque[0].UF = "XX";
     },
     GerarTransp,
     "<transp><modFrete>0</modFrete><transporta><CNPJ>11222333000181</CNPJ><IE>ISENTO</IE><UF>SP</UF>"
     "</transporta><reboque><placa>ABC1234</placa><UF>XX</UF></reboque></transp>",
     "ID:X24/UF(Sigla da UF) - Conteúdo inválido"},
    {"transportadora_ie_so_digitos", 4.00, [](TNFe& n, TNFeW&) { n.Transp.Transporta.IE = "110.042.490.114"; },
     GerarTransp, "<transp><modFrete>0</modFrete><transporta><IE>110042490114</IE></transporta></transp>", ""},
    {"retencao_vazia_sem_grupo", 4.00, [](TNFe& n, TNFeW&) { n.Transp.vagao = "V1"; }, GerarTransp,
     "<transp><modFrete>0</modFrete><vagao>V1</vagao></transp>", ""},
    {"retencao_com_cfop", 4.00,
     [](TNFe& n, TNFeW&) {
         // The dot is removed, giving 5352. Once the withholding group is written, its zero
         // amounts appear as 0.00 too; the row before leaves the group untouched, and it is
         // omitted.
         n.Transp.retTransp.CFOP = "5.352";
         n.Transp.retTransp.cMunFG = 3550308;
         n.Transp.retTransp.pICMSRet = Af(12);
     },
     GerarTransp,
     "<transp><modFrete>0</modFrete><retTransp><vServ>0.00</vServ><vBCRet>0.00</vBCRet><pICMSRet>12.00</pICMSRet>"
     "<vICMSRet>0.00</vICMSRet><CFOP>5352</CFOP><cMunFG>3550308</cMunFG></retTransp></transp>",
     ""},
    {"volume_zero", 4.00, [](TNFe& n, TNFeW&) { n.Transp.Vol.New().Lacres.New().nLacre = "L1"; }, GerarTransp,
     "<transp><modFrete>0</modFrete><vol><qVol>0</qVol><lacres><nLacre>L1</nLacre></lacres></vol></transp>", ""},
    {"volume_com_pesos", 4.00,
     [](TNFe& n, TNFeW&) {
         TVolCollectionItem& v = n.Transp.Vol.New();
         v.qVol = 2;
         v.esp = "CAIXA";
         // Weights are written with three decimals, so 1.5 becomes 1.500.
         v.pesoL = Af(1.5);
         v.pesoB = Af(1.75);
     },
     GerarTransp,
     "<transp><modFrete>0</modFrete><vol><qVol>2</qVol><esp>CAIXA</esp><pesoL>1.500</pesoL><pesoB>1.750</pesoB>"
     "</vol></transp>",
     ""},

    // ---- Billing ----
    {"cobr_vazia", 4.00, [](TNFe&, TNFeW&) {}, GerarCobr, "", ""},
    {"cobr_so_duplicatas_400", 4.00,
     [](TNFe& n, TNFeW&) {
         // Instalments alone are enough for the cobr group, and no empty fat is written before
         // them.
         n.Cobr.Dup.New().vDup = Af(50);
         n.Cobr.Dup[0].nDup = "001";
         n.Cobr.Dup[0].dVenc = EncodeDate(2027, 1, 15);
     },
     GerarCobr, "<cobr><dup><nDup>001</nDup><dVenc>2027-01-15</dVenc><vDup>50.00</vDup></dup></cobr>", ""},
    {"fat_400_desconto_zero", 4.00,
     [](TNFe& n, TNFeW&) {
         // In 4.00 the invoice's amounts are written even when zero, here vDesc as 0.00. The 3.10
         // row further down writes only the amount that was filled.
         n.Cobr.Fat.nFat = "F1";
         n.Cobr.Fat.vOrig = Af(100);
         n.Cobr.Fat.vLiq = Af(100);
     },
     GerarCobr,
     "<cobr><fat><nFat>F1</nFat><vOrig>100.00</vOrig><vDesc>0.00</vDesc><vLiq>100.00</vLiq></fat></cobr>", ""},
    {"fat_400_sem_numero", 4.00, [](TNFe& n, TNFeW&) { n.Cobr.Fat.vOrig = Af(100); }, GerarCobr,
     "<cobr><fat><vOrig>100.00</vOrig><vDesc>0.00</vDesc><vLiq>0.00</vLiq></fat></cobr>", ""},
    {"fat_310_opcional", 3.10, [](TNFe& n, TNFeW&) { n.Cobr.Fat.vOrig = Af(100); }, GerarCobr,
     "<cobr><fat><vOrig>100.00</vOrig></fat></cobr>", ""},
    {"dup_310_sem_numero_nem_data", 3.10, [](TNFe& n, TNFeW&) { n.Cobr.Dup.New().vDup = Af(5); }, GerarCobr,
     "<cobr><dup><vDup>5.00</vDup></dup></cobr>", ""},
    {"dup_400_sem_numero_nem_data", 4.00, [](TNFe& n, TNFeW&) { n.Cobr.Dup.New().vDup = Af(5); }, GerarCobr,
     "<cobr><dup><vDup>5.00</vDup></dup></cobr>", ""},

    // ---- Payments ----
    {"pag_400_dois_com_troco", 4.00,
     [](TNFe& n, TNFeW&) {
         // No payment kind is set, and 01, cash, is written. The missing payment term is left out,
         // whereas the second payment's ipVista appears as 0.
         n.pag.New().vPag = Af(10);
         n.pag.New().tPag = fpCartaoCredito;
         n.pag[1].vPag = Af(5);
         n.pag[1].indPag = ipVista;
         n.pag.vTroco = Af(5);
     },
     Gerarpag,
     "<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><detPag><indPag>0</indPag><tPag>03</tPag>"
     "<vPag>5.00</vPag></detPag><vTroco>5.00</vTroco></pag>",
     ""},
    {"pag_400_sem_pagamentos", 4.00, [](TNFe&, TNFeW&) {}, Gerarpag, "<pag></pag>", ""},
    {"pag_310_dois_grupos", 3.10,
     [](TNFe& n, TNFeW&) {
         // Layout 3.10 repeats a whole pag for each payment, without detPag, and the change of 1
         // is not written. In 4.00 the payments share one pag, with vTroco at its end.
         n.pag.New().vPag = Af(10);
         n.pag.New().vPag = Af(2);
         n.pag.vTroco = Af(1);
     },
     Gerarpag, "<pag><tPag>01</tPag><vPag>10.00</vPag></pag><pag><tPag>01</tPag><vPag>2.00</vPag></pag>", ""},
    {"pag_310_sem_pagamentos", 3.10, [](TNFe&, TNFeW&) {}, Gerarpag, "", ""},
    {"cartao_nao_integrado_sem_cnpj", 4.00,
     [](TNFe& n, TNFeW&) {
         n.pag.New().tPag = fpCartaoDebito;
         // The integration type alone is enough to write a card group. A card payment with neither
         // integration type nor CNPJ gets none, and a CNPJ on a cash payment is ignored.
         n.pag[0].tpIntegra = tiPagNaoIntegrado;
     },
     Gerarpag,
     "<pag><detPag><tPag>04</tPag><vPag>0.00</vPag><card><tpIntegra>2</tpIntegra></card></detPag></pag>", ""},
    {"cartao_sem_cnpj_nem_integracao", 4.00, [](TNFe& n, TNFeW&) { n.pag.New().tPag = fpCartaoCredito; },
     Gerarpag, "<pag><detPag><tPag>03</tPag><vPag>0.00</vPag></detPag></pag>", ""},
    {"cartao_com_cnpj", 4.00,
     [](TNFe& n, TNFeW&) {
         TpagCollectionItem& p = n.pag.New();
         p.tPag = fpCartaoCredito;
         p.tpIntegra = tiPagIntegrado;
         p.CNPJ = "11222333000181";
         p.tBand = bcMasterCard;
         p.cAut = "A1";
     },
     Gerarpag,
     "<pag><detPag><tPag>03</tPag><vPag>0.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>11222333000181</CNPJ>"
     "<tBand>02</tBand><cAut>A1</cAut></card></detPag></pag>",
     ""},
    {"dinheiro_com_cnpj_sem_cartao", 4.00, [](TNFe& n, TNFeW&) { n.pag.New().CNPJ = "11222333000181"; },
     Gerarpag, "<pag><detPag><tPag>01</tPag><vPag>0.00</vPag></detPag></pag>", ""},

    // ---- Additional information ----
    {"obscont_campo_longo_inalterado", 4.00,
     [](TNFe& n, TNFeW&) {
         // The name is too long, which raises the alert, yet it is written uncut and with its
         // outer spaces. The short obsFisco name in the next row is trimmed.
         n.InfAdic.obsCont.New().xCampo = " Campo de vinte e cinco ";
         n.InfAdic.obsCont[0].xTexto = "T";
     },
     GerarInfAdic,
     "<infAdic><obsCont xCampo=\" Campo de vinte e cinco \"><xTexto>T</xTexto></obsCont></infAdic>",
     "ID:Z05/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido"},
    {"obsfisco_campo_aparado", 4.00,
     [](TNFe& n, TNFeW&) {
         n.InfAdic.obsFisco.New().xCampo = "  Lei ";
         n.InfAdic.obsFisco[0].xTexto = "12.345";
         n.InfAdic.procRef.New().nProc = "P1";
         n.InfAdic.procRef[0].indProc = ipOutros;
     },
     GerarInfAdic,
     "<infAdic><obsFisco xCampo=\"Lei\"><xTexto>12.345</xTexto></obsFisco><procRef><nProc>P1</nProc>"
     "<indProc>9</indProc></procRef></infAdic>",
     ""},
    {"obs_campo_vazio", 4.00, [](TNFe& n, TNFeW&) { n.InfAdic.obsCont.New().xTexto = "T"; }, GerarInfAdic,
     "<infAdic><obsCont xCampo=\"\"><xTexto>T</xTexto></obsCont></infAdic>",
     "ID:Z05/xCampo(Identificação do Campo) - Nenhum valor informado"},
    {"obs_campo_com_aspas_escapado", 4.00,
     [](TNFe& n, TNFeW&) {
         // The quote would end the attribute early and the rest would be read as markup. Each
         // special character must come out as an entity, and no alert is raised.
         n.InfAdic.obsCont.New().xCampo = "a\"><x y=\"&";
         n.InfAdic.obsCont[0].xTexto = "T";
     },
     GerarInfAdic,
     "<infAdic><obsCont xCampo=\"a&quot;&gt;&lt;x y=&quot;&amp;\"><xTexto>T</xTexto></obsCont></infAdic>", ""},
    {"infadic_vazio", 4.00, [](TNFe& n, TNFeW&) { n.InfAdic.infCpl = "   "; }, GerarInfAdic, "", ""},

    // ---- Export, purchase, sugar cane ----
    {"exporta_200", 2.00,
     [](TNFe& n, TNFeW&) {
         // Fills fields of both layouts: 2.00 writes the embarkation state and place and ignores
         // UFSaidaPais. The 4.00 row does the reverse and ignores UFembarq.
         n.exporta.UFembarq = "SP";
         n.exporta.xLocEmbarq = "Santos";
         n.exporta.UFSaidaPais = "RJ";
     },
     GerarExporta, "<exporta><UFEmbarq>SP</UFEmbarq><xLocEmbarq>Santos</xLocEmbarq></exporta>", ""},
    {"exporta_400", 4.00,
     [](TNFe& n, TNFeW&) {
         n.exporta.UFSaidaPais = "PR";
         n.exporta.xLocExporta = "Paranagua";
         n.exporta.UFembarq = "SP";
     },
     GerarExporta, "<exporta><UFSaidaPais>PR</UFSaidaPais><xLocExporta>Paranagua</xLocExporta></exporta>", ""},
    {"exporta_400_uf_invalida", 4.00, [](TNFe& n, TNFeW&) { n.exporta.xLocExporta = "Porto"; }, GerarExporta,
     "<exporta><UFSaidaPais/><xLocExporta>Porto</xLocExporta></exporta>",
     "ID:ZA02/UFSaidaPais(Sigla da UF onde ocorrerá o embarque dos produtos) - Conteúdo inválido"},
    {"compra_so_pedido", 4.00, [](TNFe& n, TNFeW&) { n.compra.xPed = "PED-9"; }, GerarCompra,
     "<compra><xPed>PED-9</xPed></compra>", ""},
    {"compra_vazia", 4.00, [](TNFe& n, TNFeW&) { n.compra.xCont = "  "; }, GerarCompra, "", ""},
    {"cana", 4.00,
     [](TNFe& n, TNFeW&) {
         n.cana.safra = "2026/2027";
         // The day becomes an attribute of forDia, not an element. Quantities are written with ten
         // decimals and money values with two.
         n.cana.fordia.New().dia = 3;
         n.cana.fordia[0].qtde = Af(12.5);
         n.cana.qTotMes = 12.5;
         n.cana.deduc.New().xDed = "Taxa";
         n.cana.deduc[0].vDed = Af(1);
     },
     GerarCana,
     "<cana><safra>2026/2027</safra><forDia dia=\"3\"><qtde>12.5000000000</qtde></forDia>"
     "<qTotMes>12.5000000000</qTotMes><qTotAnt>0.0000000000</qTotAnt><qTotGer>0.0000000000</qTotGer>"
     "<deduc><xDed>Taxa</xDed><vDed>1.00</vDed></deduc><vFor>0.00</vFor><vTotDed>0.00</vTotDed>"
     "<vLiqFor>0.00</vLiqFor></cana>",
     ""},

    // ---- Technical responsible ----
    {"resptec_sem_cnpj", 4.00, [](TNFe& n, TNFeW&) { n.infRespTec.xContato = "Ana"; }, GerarinfRespTec, "", ""},
    {"resptec_sem_csrt", 4.00,
     [](TNFe& n, TNFeW& e) {
         n.infRespTec.CNPJ = "11222333000181";
         n.infRespTec.xContato = "Ana Souza";
         n.infRespTec.email = "ana@exemplo.com.br";
         n.infRespTec.fone = "1133334444";
         // An identifier without the CSRT text itself writes neither idCSRT nor hashCSRT, and
         // raises no alert.
         e.IdCSRT = 1;
     },
     GerarinfRespTec,
     "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>Ana Souza</xContato><email>ana@exemplo.com.br</email>"
     "<fone>1133334444</fone></infRespTec>",
     ""},
    {"resptec_cnpj_invalido", 4.00,
     [](TNFe& n, TNFeW&) {
         // The usual test CNPJ with its check digits changed from 81 to 00. It is written
         // unchanged and reported as invalid.
         n.infRespTec.CNPJ = "11222333000100";
         n.infRespTec.xContato = "Ana Souza";
         n.infRespTec.email = "ana@exemplo.com.br";
         n.infRespTec.fone = "1133334444";
     },
     GerarinfRespTec,
     "<infRespTec><CNPJ>11222333000100</CNPJ><xContato>Ana Souza</xContato><email>ana@exemplo.com.br</email>"
     "<fone>1133334444</fone></infRespTec>",
     "ID:#082/CNPJ(CNPJ(MF)) - Conteúdo inválido"},
};

// Adds nothing to the base class; it gives the cases their type and the suite its name.
class GrupoDeFechamento : public testing::TestWithParam<CasoFechamento> {};

TEST_P(GrupoDeFechamento, Escreve)
{
    const CasoFechamento& caso = GetParam();
    // Each case gets its own document and writer, so alerts and text do not carry over between
    // rows. The model stays at the default 55.
    DocumentoEmEscrita doc(caso.versao);
    // Filling comes before writing, since the writer reads the tree and its own settings during
    // the call.
    caso.preencher(doc.NFe, doc.Escrita);
    caso.escrever(doc.Escrita);
    EXPECT_EQ(doc.xml(), caso.xml);
    teste::esperarAlerta(doc, caso.alerta);
}

INSTANTIATE_TEST_SUITE_P(Casos, GrupoDeFechamento, testing::ValuesIn(kCasosFechamento),
                         [](const testing::TestParamInfo<CasoFechamento>& info) {
                             return std::string(info.param.nome);
                         });

// Occurrence limits: the alert comes before the groups for trailers, observations, daily
// supplies and deductions, after them for instalments and payments; the excess groups are
// written in every case.
TEST(LimitesDeOcorrencias, AlertaEGruposExcedentes)
{
    DocumentoEmEscrita doc(4.00);
    // Six trailers against a limit of five. The state is valid, so the excess is the only possible
    // alert and the size check below can demand exactly one.
    for (int i = 0; i < 6; ++i) {
        doc.NFe.Transp.Reboque.New().placa = "ABC1234";
        doc.NFe.Transp.Reboque[i].UF = "SP";
    }
    GerarTransp(doc.Escrita);
    EXPECT_EQ(ocorrencias(doc.xml(), "<reboque>"), 6);
    ASSERT_EQ(doc.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_TRUE(contem(doc.alertas(), "ID:X22/reboque(Reboque) - Número de ocorrências maior que o máximo "
                                      "permitido - Máximo 5"));

    DocumentoEmEscrita pag(4.00);
    for (int i = 0; i < 101; ++i)
        pag.NFe.pag.New().vPag = Af(1);
    Gerarpag(pag.Escrita);
    // Counts detPag because in 4.00 the payments sit inside a single pag; 101 of them exceed the
    // limit of 100.
    EXPECT_EQ(ocorrencias(pag.xml(), "<detPag>"), 101);
    EXPECT_TRUE(contem(pag.alertas(), "ID:YA01/pag() - Número de ocorrências maior que o máximo permitido - Máximo 100"));
}

TEST(LimitesDeOcorrencias, FornecimentoDiarioAte31)
{
    // The two sides of the limit: 31 days pass without the alert and 32 raise it. In both runs the
    // number of groups written equals the number of days.
    for (const int dias : {31, 32}) {
        DocumentoEmEscrita doc(4.00);
        for (int i = 0; i < dias; ++i)
            doc.NFe.cana.fordia.New().dia = i + 1;
        GerarCana(doc.Escrita);
        SCOPED_TRACE(dias);
        // The space after the name matches the opening tag with its attribute, so closing tags are
        // not counted.
        EXPECT_EQ(ocorrencias(doc.xml(), "<forDia "), dias);
        EXPECT_EQ(contem(doc.alertas(), "Máximo 31"), dias == 32);
    }
}

// ---- CSRT -------------------------------------------------------------------------------

// Base64 of the SHA-1 of `entrada` as the openssl command line computes it.
std::string hashPeloOpenssl(const std::string& entrada)
{
    // The process id keeps test processes running at the same time from sharing one file.
    const auto arquivo = std::filesystem::temp_directory_path() / ("qvx_csrt_" + std::to_string(::getpid()));
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command reads it.
        std::ofstream(arquivo, std::ios::binary) << entrada;
    }
    // The -binary option hands the raw 20 bytes of the digest to base64; without it the
    // hexadecimal text would be encoded instead.
    const std::string comando = "openssl dgst -sha1 -binary < '" + arquivo.string() + "' | base64";
    std::string saida;
    if (FILE* p = ::popen(comando.c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p))
            saida += buf;
        ::pclose(p);
    }
    std::filesystem::remove(arquivo);
    // The base64 tool ends its output with a line break, which the XML does not contain.
    while (!saida.empty() && (saida.back() == '\n' || saida.back() == '\r'))
        saida.pop_back();
    return saida;
}

TEST(ResponsavelTecnico, HashCSRTComoOOpenssl)
{
    const std::string csrt = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    std::string anterior;
    for (const std::string chave : {"41180678393592000146558900000006041028190697",
                                    "35261211222333000181650010000000011000000019"}) {
        DocumentoEmEscrita doc(4.00);
        // The group is written only with a CNPJ, as the row without one shows, so the contact data
        // is filled before the hash can be checked.
        doc.NFe.infRespTec.CNPJ = "11222333000181";
        doc.NFe.infRespTec.xContato = "Ana Souza";
        doc.NFe.infRespTec.email = "ana@exemplo.com.br";
        doc.NFe.infRespTec.fone = "1133334444";
        // Written with two digits, as 01. Together with the CSRT text it makes both idCSRT and
        // hashCSRT appear.
        doc.Escrita.IdCSRT = 1;
        doc.Escrita.CSRT = csrt;
        doc.Escrita.ChaveNFe = chave;
        GerarinfRespTec(doc.Escrita);

        // The order matters: the CSRT comes first and the access key after it. Swapped, the two
        // would give a different hash.
        const std::string esperado = hashPeloOpenssl(csrt + chave);
        // A SHA-1 digest has 20 bytes, which Base64 turns into 28 characters: seven groups of
        // four, the last one padded. A missing tool or an error in the command is caught here,
        // before the XML is compared.
        ASSERT_EQ(esperado.size(), 28u);
        EXPECT_TRUE(contem(doc.xml(), "<idCSRT>01</idCSRT><hashCSRT>" + esperado + "</hashCSRT></infRespTec>"))
            << doc.xml();
        EXPECT_EQ(doc.alertas(), "");
        EXPECT_NE(esperado, anterior);  // the hash changes with the key
        anterior = esperado;
    }
}

}  // namespace
}  // namespace qvx
