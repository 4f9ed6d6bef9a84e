/*
 * Builds filled-in invoices for the INI tests and runs the component they are exported and read
 * through. The two complete documents start from shared fillers and then lose the groups the INI
 * form drops, while the third is assembled item by item from the helpers below, one kind of goods
 * or service each. The fixture sets the component up for each test; its iniDe turns a tree into
 * INI text through a temporary document, and lida reads a text into a document that stays in the
 * collection. retrato then reduces a document to four strings, so two of them can be compared
 * whole.
 */
#include "documentos_ini.h"

#include "fiscal/core/fuso_horario.h"
#include "fiscal/nfe/ini/nfe_ini.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx::test {
namespace {

// Amounts are given as text with a decimal point, so they do not pass through a double here. The
// text must be a valid number, because the parsed result is unwrapped without a check.
Amount valor(std::string_view texto) { return Amount::parse(texto).value(); }

// It has to run after the filler, which would otherwise put the groups back. What remains is meant
// to survive writing and reading unchanged.
void semGruposForaDoIni(TNFe& nfe)
{
    nfe.autXML.Clear();
    nfe.infRespTec = TinfRespTec();
    nfe.signature.Clear();
    nfe.infNFeSupl = TinfNFeSupl();
    nfe.procNFe = TProcNFe();
    // The places' party and contact are read but not written; their country reads as Brazil.
    for (TLocal* local : {static_cast<TLocal*>(&nfe.Retirada), static_cast<TLocal*>(&nfe.Entrega)}) {
        // A place without a document number counts as absent and is left alone. Otherwise the
        // country set below would put data into an empty place.
        if (local->CNPJCPF.empty())
            continue;
        local->xNome.clear();
        local->CEP = 0;
        local->fone.clear();
        local->Email.clear();
        local->IE.clear();
        local->cPais = 1058;
        local->xPais = "BRASIL";
    }
}

// Fills the goods groups of an imported item and gives the tax sections small amounts on a base of
// 10, such as ICMS at 18% giving 1.8.
void itemImportado(TDetCollectionItem& item)
{
    TProd& p = item.Prod;
    p.NVE.New().NVE = "AA0001";
    p.NVE.New().NVE = "AB0002";
    // The new element is taken by reference, since filling a copy would leave the collection's
    // entry empty.
    auto& di = p.DI.New();
    di.nDi = "2401234567";
    di.dDi = EncodeDate(2024, 5, 2);
    di.xLocDesemb = "Porto de Santos";
    di.UFDesemb = "SP";
    di.dDesemb = EncodeDate(2024, 5, 6);
    di.tpViaTransp = tvMaritima;
    di.vAFRMM = valor("12.34");
    di.tpIntermedio = tiContaOrdem;
    di.CNPJ = "33000167000101";
    di.UFTerceiro = "RJ";
    di.cExportador = "EXP-9";
    // The three additions share number 1 and differ in sequence and maker, FAB-1 to FAB-3, so a
    // lost or swapped entry shows up.
    for (int k = 1; k <= 3; ++k) {
        auto& adi = di.adi.New();
        adi.nAdicao = 1;
        adi.nSeqAdi = k;
        adi.cFabricante = "FAB-" + std::to_string(k);
        adi.vDescDI = valor("0.5");
    }
    auto& exportacao = p.detExport.New();
    exportacao.nDraw = "20240001";
    exportacao.nRE = "240000000001";
    exportacao.chNFe = "35240511222333000181550010000000991135724685";
    exportacao.qExport = valor("1");
    item.pDevol = valor("50");
    item.vIPIDevol = valor("0.25");
    TImposto& imp = item.Imposto;
    imp.ICMS.CST = cst00;
    imp.ICMS.vBC = valor("10");
    imp.ICMS.pICMS = valor("18");
    imp.ICMS.vICMS = valor("1.8");
    imp.IPI.CST = ipi50;
    imp.IPI.cEnq = "999";
    imp.IPI.vBC = valor("10");
    imp.IPI.pIPI = valor("5");
    imp.IPI.vIPI = valor("0.5");
    imp.II.vBc = valor("10");
    imp.II.vDespAdu = valor("1");
    imp.II.vII = valor("0.6");
    imp.II.vIOF = valor("0.1");
    // 1.65% of 10 is 0.165, entered as 0.17 with two decimals. The PISST section repeats the same
    // figures.
    imp.PIS.CST = pis01;
    imp.PIS.vBC = valor("10");
    imp.PIS.pPIS = valor("1.65");
    imp.PIS.vPIS = valor("0.17");
    imp.PISST.vBc = valor("10");
    imp.PISST.pPis = valor("1.65");
    imp.PISST.vPIS = valor("0.17");
    imp.COFINS.CST = cof01;
    imp.COFINS.vBC = valor("10");
    imp.COFINS.pCOFINS = valor("7.6");
    imp.COFINS.vCOFINS = valor("0.76");
    imp.COFINSST.vBC = valor("10");
    imp.COFINSST.pCOFINS = valor("7.6");
    imp.COFINSST.vCOFINS = valor("0.76");
    // The amount is the difference between the two rates on the base: 18% less 12% is 6%, and 6%
    // of 10 is 0.6, of which the 100% share keeps all.
    imp.ICMSUFDest.vBCUFDest = valor("10");
    imp.ICMSUFDest.pICMSUFDest = valor("18");
    imp.ICMSUFDest.pICMSInter = valor("12");
    imp.ICMSUFDest.pICMSInterPart = valor("100");
    imp.ICMSUFDest.vICMSUFDest = valor("0.6");
}

// The contributions here are charged by quantity and not by percentage: 100 units at 0.1 give a
// PIS of 10, and at 0.2 a COFINS of 20. CIDE follows the same pattern, 100 times 0.1 being 10.
void itemCombustivel(TDetCollectionItem& item)
{
    TComb& c = item.Prod.comb;
    c.cProdANP = 320102001;
    c.descANP = "GASOLINA C COMUM";
    c.pGLP = valor("0");
    c.CODIF = "123";
    c.qTemp = valor("100");
    c.UFcons = "SP";
    c.CIDE.qBCProd = valor("100");
    c.CIDE.vAliqProd = valor("0.1");
    c.CIDE.vCIDE = valor("10");
    c.encerrante.nBico = 2;
    c.encerrante.nBomba = 1;
    c.encerrante.nTanque = 3;
    // The pump readings differ by 100, the same quantity as qTemp and the tax bases by quantity.
    c.encerrante.vEncIni = valor("1000");
    c.encerrante.vEncFin = valor("1100");
    c.ICMS.vBCICMS = valor("10");
    c.ICMS.vICMS = valor("1.8");
    c.ICMSInter.vBCICMSSTDest = valor("10");
    c.ICMSInter.vICMSSTDest = valor("1.2");
    c.ICMSCons.vBCICMSSTCons = valor("10");
    c.ICMSCons.vICMSSTCons = valor("1.2");
    c.ICMSCons.UFcons = "RJ";
    item.Imposto.ICMS.CST = cst60;
    item.Imposto.PIS.CST = pis03;
    item.Imposto.PIS.qBCProd = valor("100");
    item.Imposto.PIS.vAliqProd = valor("0.1");
    item.Imposto.PIS.vPIS = valor("10");
    item.Imposto.COFINS.CST = cof03;
    item.Imposto.COFINS.qBCProd = valor("100");
    item.Imposto.COFINS.vAliqProd = valor("0.2");
    item.Imposto.COFINS.vCOFINS = valor("20");
}

// Two medicines on one item cover both forms: one with a registration number, the other marked
// ISENTO with the reason for the exemption.
void itemMedicamento(TDetCollectionItem& item)
{
    auto& med = item.Prod.med.New();
    med.cProdANVISA = "1234567890123";
    med.vPMC = valor("39.9");
    auto& isento = item.Prod.med.New();
    isento.cProdANVISA = "ISENTO";
    isento.xMotivoIsencao = "Uso hospitalar";
    isento.vPMC = valor("10");
    // Both bases are filled and agree: 1% of 10 is 0.1, and 2 units at 0.05 are 0.1 as well. The
    // amount therefore fits whichever base is used.
    item.Imposto.PIS.CST = pis99;
    item.Imposto.PIS.vBC = valor("10");
    item.Imposto.PIS.pPIS = valor("1");
    item.Imposto.PIS.qBCProd = valor("2");
    item.Imposto.PIS.vAliqProd = valor("0.05");
    item.Imposto.PIS.vPIS = valor("0.1");
    item.Imposto.COFINS.CST = cof07;
}

// The ICMS code is set without base or amount, so this item also covers a tax section that holds a
// code alone.
void itemArma(TDetCollectionItem& item)
{
    auto& arma = item.Prod.arma.New();
    arma.tpArma = taUsoRestrito;
    arma.nSerie = "SER-1";
    arma.nCano = "CANO-1";
    arma.descr = "Pistola";
    item.Imposto.ICMS.CST = cst40;
}

// Many numeric-looking fields are text, so leading zeros such as those of cCor 01 and tpComb 02
// are part of the value and must come back intact.
void itemVeiculo(TDetCollectionItem& item)
{
    TveicProd& v = item.Prod.veicProd;
    v.tpOP = toFaturamentoDireto;
    v.chassi = "9BWZZZ377VT004251";
    v.cCor = "01";
    v.xCor = "BRANCO";
    v.pot = "100";
    v.Cilin = "1600";
    v.pesoL = "1000";
    v.pesoB = "1100";
    v.nSerie = "S1";
    v.tpComb = "02";
    v.nMotor = "M123";
    v.CMT = "1500";
    v.dist = "2500";
    v.anoMod = 2024;
    v.anoFab = 2023;
    v.tpPint = "S";
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = "N";
    v.condVeic = cvAcabado;
    v.cMod = "123456";
    v.cCorDENATRAN = "11";
    v.lota = 5;
    v.tpRest = 0;
}

// The service is taxed by ISSQN, 5% of 10 giving 0.5. nfeComItensCompletos repeats this base and
// amount in the ISSQN totals.
void itemServico(TDetCollectionItem& item)
{
    TISSQN& s = item.Imposto.ISSQN;
    s.vBC = valor("10");
    s.vAliq = valor("5");
    s.vISSQN = valor("0.5");
    s.cMunFG = 3550308;
    s.cListServ = "14.01";
    s.indISS = iiExigivel;
    s.cPais = 1058;
    s.indIncentivo = iiNao;
    item.Imposto.PIS.CST = pis07;
    item.Imposto.COFINS.CST = cof07;
}

}  // namespace

// The change is set last, over whatever the filler and the stripping left there.
TNFe nfceParaIni()
{
    TNFe nfe;
    preencherNFCe400Completa(nfe);
    semGruposForaDoIni(nfe);
    nfe.pag.vTroco = valor("0.5");
    return nfe;
}

TNFe nfeParaIni()
{
    TNFe nfe;
    preencherNFe400Completa(nfe);
    semGruposForaDoIni(nfe);
    // The loop passes over every reference, whatever its kind, so it does not depend on where the
    // ECF one stands in the list.
    for (int i = 0; i < nfe.Ide.NFref.Count(); ++i)
        nfe.Ide.NFref[i].RefECF.modelo = ECFModRefVazio;
    nfe.compra.xNEmp = "EMP-1";
    return nfe;
}

// The figures are chosen by hand and not summed from the items, so changing an item does not
// update the totals.
TNFe nfeComItensCompletos()
{
    TNFe nfe;
    preencherBaseItens(nfe, 4.0);
    nfe.Ide.tpEmis = teContingencia;
    // The contingency moment is a plain date at midnight because the INI text writes dhCont
    // without its time. Any hour given here would be lost in a round trip.
    nfe.Ide.dhCont = EncodeDate(2024, 6, 14);
    nfe.Ide.xJust = "Falha de comunicação com a autorizadora";
    // Each item is filled as soon as it is added, so no reference to an item is kept while the
    // list grows.
    itemImportado(novoItem(nfe, 1));
    itemCombustivel(novoItem(nfe, 2));
    itemMedicamento(novoItem(nfe, 3));
    itemArma(novoItem(nfe, 4));
    itemVeiculo(novoItem(nfe, 5));
    itemServico(novoItem(nfe, 6));
    auto& r = nfe.Det[0].Prod.rastro.New();
    r.nLote = "L1";
    r.qLote = valor("2");
    r.dFab = EncodeDate(2024, 1, 2);
    r.dVal = EncodeDate(2025, 1, 2);

    nfe.Avulsa.CNPJ = "00394460005887";
    nfe.Avulsa.xOrgao = "SEFAZ";
    nfe.Avulsa.matr = "123";
    nfe.Avulsa.xAgente = "Fiscal";
    nfe.Avulsa.UF = "SP";
    nfe.Avulsa.nDAR = "9";
    nfe.Avulsa.dEmi = EncodeDate(2024, 6, 13);
    nfe.Avulsa.vDAR = valor("12.5");
    nfe.Avulsa.repEmi = "R1";
    nfe.Avulsa.dPag = EncodeDate(2024, 6, 13);
    auto& t = nfe.Total;
    t.ICMSTot.vBC = valor("10");
    t.ICMSTot.vICMS = valor("1.8");
    t.ICMSTot.vProd = valor("60");
    t.ICMSTot.vNF = valor("60");
    t.ISSQNtot.vServ = valor("10");
    t.ISSQNtot.vBC = valor("10");
    t.ISSQNtot.vISS = valor("0.5");
    t.ISSQNtot.dCompet = EncodeDate(2024, 6, 14);
    t.ISSQNtot.cRegTrib = RTISSEstimativa;
    t.retTrib.vRetPIS = valor("0.1");
    t.retTrib.vIRRF = valor("1.5");
    t.retTrib.vBCIRRF = valor("10");
    auto& tr = nfe.Transp;
    tr.modFrete = mfContaEmitente;
    tr.Transporta.CNPJCPF = "11222333000181";
    tr.Transporta.xNome = "TRANSPORTADORA";
    tr.Transporta.IE = "111111111119";
    tr.Transporta.xEnder = "Rua A, 1";
    tr.Transporta.xMun = "Sao Paulo";
    tr.Transporta.UF = "SP";
    tr.retTransp.vServ = valor("100");
    tr.retTransp.vBCRet = valor("100");
    tr.retTransp.pICMSRet = valor("12");
    tr.retTransp.vICMSRet = valor("12");
    tr.retTransp.CFOP = "5353";
    tr.retTransp.cMunFG = 3550308;
    tr.veicTransp.placa = "ABC1D23";
    tr.veicTransp.UF = "SP";
    auto& reboque = tr.Reboque.New();
    reboque.placa = "XYZ9A87";
    reboque.UF = "SP";
    reboque.RNTC = "123";
    // The seal texts combine volume and letter, L1A and L1B, then L2A and L2B. A seal attached to
    // the wrong volume is therefore visible.
    for (int n = 1; n <= 2; ++n) {
        auto& vol = tr.Vol.New();
        vol.qVol = n;
        vol.esp = "CAIXA";
        vol.marca = "Q";
        vol.nVol = std::to_string(n);
        vol.pesoL = valor("1.5");
        vol.pesoB = valor("2");
        vol.Lacres.New().nLacre = "L" + std::to_string(n) + "A";
        vol.Lacres.New().nLacre = "L" + std::to_string(n) + "B";
    }
    nfe.Cobr.Fat.nFat = "F1";
    nfe.Cobr.Fat.vOrig = valor("60");
    nfe.Cobr.Fat.vLiq = valor("60");
    // The two instalments of 30 make up the invoice's 60. Their due months are 6 + n, so they fall
    // on 14 July and 14 August.
    for (int n = 1; n <= 2; ++n) {
        auto& dup = nfe.Cobr.Dup.New();
        dup.nDup = "00" + std::to_string(n);
        dup.dVenc = EncodeDate(2024, 6 + n, 14);
        dup.vDup = valor("30");
    }
    // The payments of 40 and 25 less the change of 5 come to the document's 60. The card details
    // are set on the second payment alone.
    auto& prazo = nfe.pag.New();
    prazo.tPag = fpBoletoBancario;
    prazo.vPag = valor("40");
    prazo.indPag = ipPrazo;
    auto& cartao = nfe.pag.New();
    cartao.tPag = fpCartaoCredito;
    cartao.vPag = valor("25");
    cartao.tpIntegra = tiPagIntegrado;
    cartao.CNPJ = "11222333000181";
    cartao.tBand = bcMasterCard;
    cartao.cAut = "AUT1";
    nfe.pag.vTroco = valor("5");
    nfe.InfAdic.infAdFisco = "Fisco";
    nfe.InfAdic.infCpl = "Complemento";
    auto& obs = nfe.InfAdic.obsCont.New();
    obs.xCampo = "Pedido";
    obs.xTexto = "123";
    auto& fisco = nfe.InfAdic.obsFisco.New();
    fisco.xCampo = "Regime";
    fisco.xTexto = "Especial";
    auto& processo = nfe.InfAdic.procRef.New();
    processo.nProc = "PROC-1";
    processo.indProc = ipJusticaFederal;
    nfe.exporta.UFSaidaPais = "SP";
    nfe.exporta.xLocExporta = "Santos";
    nfe.exporta.xLocDespacho = "Santos";
    nfe.compra.xNEmp = "EMP-1";
    nfe.compra.xPed = "PED-1";
    nfe.compra.xCont = "CONT-1";
    nfe.cana.safra = "2024/2025";
    nfe.cana.ref = "06/2024";
    auto& dia = nfe.cana.fordia.New();
    dia.dia = 14;
    dia.qtde = valor("10.5");
    // These three totals are doubles while the daily quantity is an Amount. 10.5, 2.25 and their
    // sum 12.75 are exact in binary, so they can be compared without a tolerance.
    nfe.cana.qTotMes = 10.5;
    nfe.cana.qTotAnt = 2.25;
    nfe.cana.qTotGer = 12.75;
    auto& deducao = nfe.cana.deduc.New();
    deducao.xDed = "Taxa";
    deducao.vDed = valor("1");
    nfe.cana.vFor = valor("100");
    nfe.cana.vTotDed = valor("1");
    nfe.cana.vLiqFor = valor("99");
    return nfe;
}

// The XML is written from a copy, so whatever the writer does to its tree leaves the document
// being observed as it was.
RetratoNota retrato(const NotaFiscal& nota)
{
    TNFe copia = nota.NFe();
    TNFeW escritor(copia);
    // The writer's text is read only after GerarXml has run. The values returned are matched to
    // RetratoNota by position, and since all four are strings a swapped order would still compile.
    escritor.GerarXml();
    return {escritor.Gerador.ArquivoFormatoXML, GerarIniNFe(nota.NFe()), nota.XMLOriginal(), nota.Alertas()};
}

// The base class goes first so that the component is created with the program folder in place.
// Tests that need another model, version or emission form change these settings afterwards.
void ComponenteIni::SetUp()
{
    PastaDoPrograma::SetUp();
    nfe = CriarComponente<TQvxNFe>();
    auto& geral = nfe->Configuracoes().Geral();
    geral.SetModeloDF(moNFe);
    geral.VersaoDF = ve400;
    nfe->Configuracoes().WebServices().SetAmbiente(taHomologacao);
    nfe->Configuracoes().WebServices().TimeZoneConf().SetModoDeteccao(tzPCN);
}

// This undoes SetUp in reverse: the component goes before the folder. The process-wide time zone
// settings return to their defaults in between, so one test's choice does not reach the next.
void ComponenteIni::TearDown()
{
    nfe.reset();
    TimeZoneConf().Assign(TTimeZoneConf());
    PastaDoPrograma::TearDown();
}

// The document remains in the collection and the result refers to it, so each call raises the
// count by one.
NotaFiscal& ComponenteIni::lida(const std::string& ini)
{
    NotaFiscal& nota = notas().Add();
    nota.LerArqIni(ini);
    return nota;
}

// The XML is generated before the export, so the INI text shows the tree as GerarXML leaves it.
std::string ComponenteIni::iniDe(const TNFe& documento)
{
    NotaFiscal& nota = notas().Add();
    nota.NFe() = documento;
    nota.GerarXML();
    const std::string texto = nota.GerarNFeIni();
    // The text is already held in its own string, because nota refers to the entry removed here.
    // Taking it out leaves the collection as it was, which lets tests count and order the
    // documents they load themselves.
    notas().Delete(notas().Count() - 1);
    return texto;
}

}  // namespace qvx::test
