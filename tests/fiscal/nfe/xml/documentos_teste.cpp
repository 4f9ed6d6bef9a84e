/*
 * Fills TNFe trees with fixed literal values, so that what is written from them can be compared
 * with stored text. The four base fillers set the layout version, then identification, parties and
 * items, sharing small helpers for the São Paulo issuer and for the product fields. The two
 * complete variants call a base filler first, clear the protocol number and then add taxes,
 * totals, transport and payments. The item tests instead start from a document without items and
 * append to it. Collections are extended with New() and not cleared beforehand, so a filler
 * expects a freshly built tree.
 */
#include "documentos_teste.h"

#include <string_view>

namespace qvx::test {
namespace {

// Parses decimal text, so a figure such as 2.25 does not pass through a double. The result is
// unwrapped without a check, so callers must pass well-formed numbers with a point as the decimal
// separator.
Amount valor(std::string_view texto) { return Amount::parse(texto).value(); }
Amount valorDe(double v) { return Amount::fromDouble(v); }

// Shared by preencherNFCe400 and preencherBaseItens. It leaves the tax regime (CRT) alone, so a
// caller that needs one sets it afterwards, as the NFC-e does. The CNPJ, phone and IE carry
// punctuation, while the NF-e fillers also give plain digits.
void emitenteSaoPaulo(TNFe& nfe)
{
    nfe.Emit.CNPJCPF = "11.222.333/0001-81";
    nfe.Emit.xNome = "EMPRESA TESTE LTDA";
    auto& e = nfe.Emit.EnderEmit;
    e.xLgr = "Rua das Flores";
    e.nro = "7";
    e.xBairro = "Centro";
    e.cMun = 3550308;
    e.xMun = "São Paulo";
    e.UF = "SP";
    // The postal code is an integer, so 01001-000 is held as 1001000, without its leading zero.
    e.CEP = 1001000;
    e.fone = "(11) 3333-4444";
    nfe.Emit.IE = "111.111.111.111";
}

// Fills the commercial and the taxable side of a product with the same unit, quantity and price.
// The total is passed in, not calculated: 100 at 2.3456 needs "234.56" from the caller. Callers
// overwrite single fields after this call, since an earlier value would be lost.
void produto(TProd& p, int nItem, std::string_view cProd, std::string_view xProd, std::string_view quantidade,
             double unitario, std::string_view total)
{
    p.nItem = nItem;
    p.cProd = cProd;
    p.cEAN = "SEM GTIN";
    p.xProd = xProd;
    p.NCM = "21069090";
    p.CFOP = "5.102";
    p.uCom = "UN";
    p.qCom = valor(quantidade);
    p.vUnCom = unitario;
    p.vProd = valor(total);
    p.cEANTrib = "SEM GTIN";
    // Kept equal to uCom. A caller that changes one unit has to change the other too, as the CX
    // and L items do.
    p.uTrib = "UN";
    p.qTrib = valor(quantidade);
    p.vUnTrib = unitario;
}

}  // namespace

// An authorised NFC-e in homologation with two items, signature and protocol. The access key is
// written out literally in both the QR code and the protocol, so a change to the state, date,
// CNPJ, model, series, number, emission type or cNF has to be carried into both.
void preencherNFCe400(TNFe& nfe)
{
    nfe.infNFe.SetVersao(4.0);
    auto& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 12345;
    ide.natOp = "VENDA AO CONSUMIDOR";
    ide.modelo = 65;
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dEmi = EncodeDateTime(2024, 6, 14, 10, 15, 30);
    ide.dSaiEnt = EncodeDateTime(2024, 6, 14, 10, 15, 30);  // never written for an NFC-e
    ide.tpNF = tnSaida;
    ide.idDest = doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = tiNFCe;
    ide.tpEmis = teNormal;
    ide.tpAmb = taHomologacao;
    ide.finNFe = fnNormal;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    ide.verProc = "Quorvix 1.0";

    emitenteSaoPaulo(nfe);
    nfe.Emit.xFant = "Restaurante São João";
    nfe.Emit.CRT = crtSimplesNacional;

    // The first item's description gives way to the homologation text; the second keeps its own.
    produto(nfe.Det.New().Prod, 1, "1001", "X-BURGUER", "2", 12.5, "25");
    auto& segundo = nfe.Det.New();
    // The description holds an ampersand and angle brackets, characters that must be escaped in
    // XML text.
    produto(segundo.Prod, 2, "1002", "Refrigerante & Suco <lata>", "1", 6, "6");
    // The discount that the complete variant repeats in its totals: 25 plus 6 less 1.5 gives 29.5.
    segundo.Prod.vDesc = valor("1.5");
    segundo.infAdProd = "Sem gelo";

    // Simples Nacional without ICMS credit.
    for (int i = 0; i < nfe.Det.Count(); ++i)
        nfe.Det[i].Imposto.ICMS.CSOSN = csosn102;

    nfe.infNFeSupl.qrCode =
        "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35240611222333000181650010000012341000123451|2|2|1|"
        "3C1F0A9D2B7E4C5A6F8E9D0C1B2A3F4E5D6C7B8A";
    nfe.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";

    nfe.signature.DigestValue = "ZGlnZXN0";
    nfe.signature.SignatureValue = "c2lnbmF0dXJl";
    nfe.signature.X509Certificate = "Y2VydGlmaWNhZG8=";

    auto& p = nfe.procNFe;
    p.tpAmb = taHomologacao;
    p.verAplic = "SP_NFCE_PL_009_V400";
    // The key follows from the fields above: 35, 2406, 11222333000181, 65, 001, 000001234, 1,
    // 00012345 and a final 1 in the check digit's place. The number 1234 is padded to nine digits
    // and cNF 12345 to eight.
    p.chNFe = "35240611222333000181650010000012341000123451";
    p.dhRecbto = EncodeDateTime(2024, 6, 14, 10, 15, 35);
    p.nProt = "135240000123456";
    // The same text as the signature's DigestValue, since a protocol repeats the digest of the
    // document it authorises.
    p.digVal = "ZGlnZXN0";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
}

// A production NF-e from a São Paulo issuer to a buyer in Rio de Janeiro, which is why idDest is
// interstate and the item's CFOP starts with 6. Issuer, recipient, pickup and delivery places and
// the authorised readers are filled; taxes, totals and payments come later, in
// preencherNFe400Completa.
void preencherNFe400(TNFe& nfe)
{
    nfe.infNFe.SetVersao(4.0);
    auto& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 87654321;
    ide.natOp = "VENDA DE MERCADORIA";
    ide.modelo = 55;
    ide.serie = 2;
    ide.nNF = 4567;
    ide.dEmi = EncodeDateTime(2024, 6, 14, 9, 0, 0);
    ide.dSaiEnt = EncodeDateTime(2024, 6, 15, 8, 30, 0);
    ide.tpNF = tnSaida;
    ide.idDest = doInterestadual;
    ide.cMunFG = 3550308;
    ide.tpImp = tiRetrato;
    ide.tpEmis = teNormal;
    ide.tpAmb = taProducao;
    ide.finNFe = fnNormal;
    ide.indFinal = cfNao;
    ide.indPres = pcNao;
    ide.verProc = "Quorvix 1.0";

    // One referenced document of each kind, in one item each.
    ide.NFref.New().refNFe = "3524 0511 2223 3300 0181 5500 1000 0000 9911 3572 4685";
    auto& nf = ide.NFref.New().RefNF;
    nf.cUF = 35;
    nf.AAMM = "2405";
    nf.CNPJ = "11222333000181";
    nf.modelo = 1;
    nf.serie = 1;
    nf.nNF = 100;
    auto& nfp = ide.NFref.New().RefNFP;
    nfp.cUF = 35;
    nfp.AAMM = "2405";
    nfp.CNPJCPF = "123.456.789-09";
    nfp.IE = "ISENTO";
    // The model is text in a producer's reference, whereas the RefNF above takes a number.
    nfp.modelo = "4";
    nfp.nNF = 55;
    ide.NFref.New().refCTe = "35240533000167000101570010000003211111122228";
    auto& ecf = ide.NFref.New().RefECF;
    ecf.modelo = ECFModRef2D;
    ecf.nECF = "5";
    ecf.nCOO = "123";

    nfe.Emit.CNPJCPF = "11222333000181";
    nfe.Emit.xNome = "EMPRESA TESTE LTDA";
    auto& e = nfe.Emit.EnderEmit;
    e.xLgr = "Avenida Paulista";
    e.nro = "1000";
    e.xCpl = "Sala 12";
    e.xBairro = "Bela Vista";
    e.cMun = 3550308;
    e.xMun = "SAO PAULO";
    e.UF = "SP";
    e.CEP = 1310100;
    e.fone = "11 3000-0000";
    nfe.Emit.IE = "111.111.111.119";
    nfe.Emit.IM = "12345";
    nfe.Emit.CNAE = "6201501";
    nfe.Emit.CRT = crtRegimeNormal;

    auto& d = nfe.Dest;
    d.CNPJCPF = "33.000.167/0001-01";
    d.xNome = "CLIENTE EXEMPLO S/A";
    d.EnderDest.xLgr = "Rua do Cliente";
    d.EnderDest.nro = "12";
    d.EnderDest.xBairro = "Centro";
    d.EnderDest.cMun = 3304557;
    d.EnderDest.xMun = "Rio de Janeiro";
    d.EnderDest.UF = "RJ";
    d.EnderDest.CEP = 20010000;
    d.EnderDest.fone = "21 2222-3333";
    d.indIEDest = inContribuinte;
    d.IE = "12.345.678";
    d.Email = "compras@cliente.com.br";

    // The pickup place has no postal code or country, while the delivery place below has both, so
    // the two address groups differ in which optional fields are present.
    auto& r = nfe.Retirada;
    r.CNPJCPF = "11222333000181";
    r.xNome = "DEPOSITO";
    r.xLgr = "Rua do Deposito";
    r.nro = "5";
    r.xBairro = "Industrial";
    r.cMun = 3550308;
    r.xMun = "Sao Paulo";
    r.UF = "SP";
    r.IE = "ISENTO";

    auto& g = nfe.Entrega;
    // A CPF of eleven digits in the field that holds a CNPJ of fourteen elsewhere; the autXML
    // entries below also use one of each.
    g.CNPJCPF = "123.456.789-09";
    g.xLgr = "Rua da Entrega";
    g.nro = "S/N";
    g.xBairro = "Jardim";
    g.cMun = 3304557;
    g.xMun = "Rio de Janeiro";
    g.UF = "RJ";
    g.CEP = 20020000;
    g.cPais = 1058;
    g.xPais = "BRASIL";

    nfe.autXML.New().CNPJCPF = "33000167000101";
    nfe.autXML.New().CNPJCPF = "12345678909";

    auto& item = nfe.Det.New();
    auto& p = item.Prod;
    produto(p, 1, "P-001", "Caixa de Bombons", "10", 15.75, "157.5");
    // Has to come after produto, which sets both bar codes to SEM GTIN.
    p.cEAN = "7891000315507";
    p.cEANTrib = "7891000315507";
    p.NCM = "18069000";
    p.CEST = "17.001.00";
    p.indEscala = ieRelevante;
    p.CNPJFab = "11222333000181";
    p.cBenef = "SP123456";
    p.EXTIPI = "01";
    p.CFOP = "6102";
    p.uCom = "CX";
    p.uTrib = "CX";
    p.vFrete = valor("10");
    p.vOutro = valor("2.25");
    p.xPed = "PED-77";
    p.nItemPed = "0001";
    auto& lote = p.rastro.New();
    lote.nLote = "L2024A";
    // The batch covers the whole item: 10 units, the quantity given to produto.
    lote.qLote = valor("10");
    lote.dFab = EncodeDate(2024, 1, 10);
    lote.dVal = EncodeDate(2025, 1, 10);
    item.infAdProd = "Lote conferido";
}

// An export invoice in layout 3.10, issued in contingency from Rio Grande do Sul. Destination
// abroad, a CFOP starting with 7 and a buyer without CNPJ or CPF belong together; changing one of
// them alone would make the document contradict itself.
void preencherNFe310(TNFe& nfe)
{
    nfe.infNFe.SetVersao(3.10);
    auto& ide = nfe.Ide;
    ide.cUF = 43;
    ide.cNF = 11223344;
    ide.natOp = "EXPORTACAO";
    // In the 3.10 and 2.00 trees the payment term sits in Ide; the complete 4.00 NF-e puts it on
    // the payment instead.
    ide.indPag = ipPrazo;
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = 10;
    ide.dEmi = EncodeDateTime(2016, 6, 20, 14, 0, 0);
    ide.tpNF = tnSaida;
    ide.idDest = doExterior;
    ide.cMunFG = 4314902;
    ide.tpImp = tiRetrato;
    ide.tpEmis = teContingencia;
    ide.tpAmb = taHomologacao;
    ide.finNFe = fnNormal;
    ide.indFinal = cfNao;
    ide.indPres = pcNao;
    ide.verProc = "Quorvix 1.0";
    // Contingency emission needs its start time and a reason. The start, 13:30, comes before the
    // emission at 14:00.
    ide.dhCont = EncodeDateTime(2016, 6, 20, 13, 30, 0);
    ide.xJust = "Falha de comunicacao com a SEFAZ autorizadora";
    ide.NFref.New().refNFe = "35240511222333000181550010000000991135724685";

    nfe.Emit.CNPJCPF = "92702067000196";
    nfe.Emit.xNome = "EXPORTADORA GAUCHA LTDA";
    auto& e = nfe.Emit.EnderEmit;
    e.xLgr = "Rua dos Andradas";
    e.nro = "1234";
    e.xBairro = "Centro Historico";
    e.cMun = 4314902;
    e.xMun = "Porto Alegre";
    e.UF = "RS";
    e.CEP = 90020000;
    nfe.Emit.IE = "0960000000";
    nfe.Emit.CRT = crtRegimeNormal;

    // A foreign buyer: its municipality and state are those of abroad whatever the tree holds.
    auto& d = nfe.Dest;
    // Identifies the foreign buyer in place of CNPJCPF, which stays unset.
    d.idEstrangeiro = "AB123456";
    d.xNome = "IMPORTADORA DEL SUR";  // homologation writes its own text instead
    d.EnderDest.xLgr = "Avenida Mariscal Lopez";
    d.EnderDest.nro = "1234";
    d.EnderDest.xBairro = "Centro";
    d.EnderDest.xMun = "Asuncion";
    d.EnderDest.cPais = 5860;
    d.EnderDest.xPais = "PARAGUAI";
    d.indIEDest = inNaoContribuinte;

    auto& p = nfe.Det.New().Prod;
    // A unit price with four decimals: 100 times 2.3456 is exactly 234.56.
    produto(p, 1, "MED-500", "Dipirona 500mg", "100", 2.3456, "234.56");
    p.NCM = "30049099";
    p.CEST = "13.001.00";
    p.CFOP = "7101";
    // Batch data of a medicine goes into the med group here, with its maximum consumer price; the
    // 4.00 tree uses rastro for its batch.
    auto& med = p.med.New();
    med.nLote = "LT-889";
    med.qLote = valor("100");
    med.dFab = EncodeDate(2016, 1, 5);
    med.dVal = EncodeDate(2018, 1, 5);
    med.vPMC = valor("4.99");
}

// An NF-e in layout 2.00 from Minas Gerais, in contingency, with a vehicle and a fuel item. It
// leaves idDest, indFinal and indPres unset, which the 3.10 and 4.00 NF-e fillers do set.
void preencherNFe200(TNFe& nfe)
{
    nfe.infNFe.SetVersao(2.0);
    auto& ide = nfe.Ide;
    ide.cUF = 31;
    ide.cNF = 24681357;
    ide.natOp = "VENDA";
    ide.indPag = ipVista;
    ide.modelo = 55;
    ide.serie = 3;
    ide.nNF = 77;
    ide.dEmi = EncodeDateTime(2012, 5, 15, 16, 40, 0);
    ide.dSaiEnt = EncodeDate(2012, 5, 16);
    // Layout 2.00 keeps the exit date and time apart. The day 30 December 1899 is the zero date of
    // a TDateTime, so this value carries only the time 08:45.
    ide.hSaiEnt = EncodeDateTime(1899, 12, 30, 8, 45, 0);
    ide.tpNF = tnSaida;
    ide.cMunFG = 3106200;
    ide.tpImp = tiRetrato;
    ide.tpEmis = teContingencia;
    ide.tpAmb = taProducao;
    ide.finNFe = fnNormal;
    ide.verProc = "Quorvix 1.0";
    ide.dhCont = EncodeDateTime(2012, 5, 15, 7, 0, 0);
    ide.xJust = "Sistema da SEFAZ fora do ar";
    auto& nf = ide.NFref.New().RefNF;
    nf.cUF = 31;
    nf.AAMM = "1204";
    nf.CNPJ = "17187000000145";
    nf.modelo = 1;
    nf.serie = 1;
    nf.nNF = 9;

    nfe.Emit.CNPJCPF = "17187000000145";
    nfe.Emit.xNome = "AUTO PECAS MINEIRA LTDA";
    auto& e = nfe.Emit.EnderEmit;
    e.xLgr = "Avenida Afonso Pena";
    e.nro = "500";
    e.xBairro = "Centro";
    e.cMun = 3106200;
    e.xMun = "Belo Horizonte";
    e.UF = "MG";
    e.CEP = 30130000;
    nfe.Emit.IE = "0620000000000";
    nfe.Emit.CRT = crtSimplesNacional;

    auto& d = nfe.Dest;
    d.CNPJCPF = "123.456.789-09";
    d.xNome = "Maria da Silva";
    d.EnderDest.xLgr = "Rua da Bahia";
    d.EnderDest.nro = "12";
    d.EnderDest.xBairro = "Lourdes";
    d.EnderDest.cMun = 3106200;
    d.EnderDest.xMun = "Belo Horizonte";
    d.EnderDest.UF = "MG";
    d.EnderDest.CEP = 30160010;
    d.indIEDest = inNaoContribuinte;  // below 3.10 the writer stores inContribuinte

    auto& carro = nfe.Det.New().Prod;
    produto(carro, 1, "VEIC-1", "Automovel 1.6", "1", 45000, "45000");
    carro.NCM = "87032310";
    carro.CFOP = "5403";
    auto& v = carro.veicProd;
    v.tpOP = toVendaConcessionaria;
    v.chassi = "9BWZZZ377VT004251";
    v.cCor = "0001";
    v.xCor = "PRATA";
    v.pot = "0110";
    v.Cilin = "1598";
    v.pesoL = "1050";
    v.pesoB = "1300";
    v.nSerie = "123456789";
    v.tpComb = "02";
    v.nMotor = "BWA123456";
    // Held as text, so the leading zeros and the decimal point stay as typed.
    v.CMT = "000001.50";
    v.dist = "2467";
    v.anoMod = 2012;
    v.anoFab = 2012;
    v.tpPint = "S";
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = "R";
    v.condVeic = cvAcabado;
    v.cMod = "123456";
    v.cCorDENATRAN = "10";
    v.lota = 5;

    auto& diesel = nfe.Det.New().Prod;
    produto(diesel, 2, "DIESEL", "Oleo Diesel S10", "100", 3.199, "319.9");
    diesel.NCM = "27101921";
    diesel.CFOP = "5656";
    diesel.uCom = "L";
    diesel.uTrib = "L";
    auto& c = diesel.comb;
    c.cProdANP = 820101034;
    c.UFcons = "MG";
    c.CIDE.qBCProd = valor("100");
    c.CIDE.vAliqProd = valor("0.05");
    // The amount follows from the two lines above: 100 litres at 0.05 give 5.
    c.CIDE.vCIDE = valor("5");
    // Runs after both items exist; placed before the diesel item, it would leave that one without
    // its Simples Nacional situation.
    for (int i = 0; i < nfe.Det.Count(); ++i)
        nfe.Det[i].Imposto.ICMS.CSOSN = csosn102;
}

// The NFC-e of the golden files, as sent (no protocol), with its items' taxes and payments.
void preencherNFCe400Completa(TNFe& nfe)
{
    preencherNFCe400(nfe);
    // Emptying the protocol number turns the authorised document into one as sent. The other
    // protocol fields keep the values of the base filler.
    nfe.procNFe.nProt.clear();
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        TImposto& imp = nfe.Det[i].Imposto;
        imp.vTotTrib = valorDe(2.1);
        // Replaces the code the base filler gave both items: the first stays at 102, the second
        // becomes 500.
        imp.ICMS.CSOSN = i == 0 ? csosn102 : csosn500;
        imp.PIS.CST = pis49;
        imp.COFINS.CST = cof49;
    }
    auto& t = nfe.Total.ICMSTot;
    // The totals are typed in, not summed, and have to follow the items: 25 + 6 = 31, less 1.5 is
    // 29.5, and two items at 2.1 make 4.2 of approximate taxes. The payments below, 20 and 9.5,
    // add up to the same 29.5.
    t.vProd = valorDe(31);
    t.vDesc = valorDe(1.5);
    t.vNF = valorDe(29.5);
    t.vTotTrib = valorDe(4.2);
    nfe.Transp.modFrete = mfSemFrete;
    auto& dinheiro = nfe.pag.New();
    dinheiro.tPag = fpDinheiro;
    dinheiro.vPag = valorDe(20);
    auto& cartao = nfe.pag.New();
    cartao.tPag = fpCartaoDebito;
    cartao.vPag = valorDe(9.5);
    cartao.tpIntegra = tiPagNaoIntegrado;
    nfe.InfAdic.infCpl = "Obrigado pela preferência";
    nfe.infRespTec.CNPJ = "11222333000181";
    nfe.infRespTec.xContato = "Suporte Quorvix";
    nfe.infRespTec.email = "suporte@quorvix.com.br";
    nfe.infRespTec.fone = "1130000000";
}

// The NF-e of the golden files with several items and taxes of the normal regime.
void preencherNFe400Completa(TNFe& nfe)
{
    preencherNFe400(nfe);
    nfe.procNFe.nProt.clear();
    // A copy by value, taken before the collection grows, so the loop does not read from an item
    // while adding others.
    const TDetCollectionItem modelo = nfe.Det[0];
    for (int n = 2; n <= 5; ++n) {
        nfe.Det.New() = modelo;
        // The copy brings item number 1 along, so each new item is renumbered. On the pass for n =
        // 2 the item just added is at index 1.
        nfe.Det[n - 1].Prod.nItem = n;
    }
    const TpcnCSTIcms situacoes[] = {cst00, cst10, cst20, cst60, cst90};
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        TImposto& imp = nfe.Det[i].Imposto;
        TICMS& icms = imp.ICMS;
        // Five items meet five situations, one each; the modulo keeps the index in range should
        // the number of items change.
        icms.CST = situacoes[i % 5];
        // The base is the item's own 157.5, while the tax figures below are fixed samples not
        // calculated from it. They fill the groups to be written and are no model of a tax
        // calculation.
        icms.vBC = nfe.Det[i].Prod.vProd;
        icms.pICMS = valorDe(18);
        icms.vICMS = valorDe(1.8);
        icms.vBCFCP = icms.vBC;
        icms.pFCP = valorDe(2);
        icms.vFCP = valorDe(0.2);
        icms.pRedBC = valorDe(10);
        icms.vBCST = valorDe(12);
        icms.pICMSST = valorDe(18);
        icms.vICMSST = valorDe(0.36);
        imp.IPI.CST = ipi50;
        imp.IPI.vBC = valorDe(10);
        imp.IPI.pIPI = valorDe(5);
        imp.IPI.vIPI = valorDe(0.5);
        imp.PIS.vBC = valorDe(10);
        imp.PIS.pPIS = valorDe(1.65);
        // PIS, COFINS and IPI do follow their base of 10: 1.65 % is 0.165, rounded to 0.17, 7.6 %
        // is 0.76 and 5 % is 0.5.
        imp.PIS.vPIS = valorDe(0.17);
        imp.COFINS.vBC = valorDe(10);
        imp.COFINS.pCOFINS = valorDe(7.6);
        imp.COFINS.vCOFINS = valorDe(0.76);
        imp.ICMSUFDest.pICMSInterPart = valorDe(100);
        imp.ICMSUFDest.pICMSInter = valorDe(12);
        imp.ICMSUFDest.pICMSUFDest = valorDe(18);
    }
    // The invoice total, the billing's original and net values, the single instalment and the
    // payment slip are all 100; change them together.
    nfe.Total.ICMSTot.vNF = valorDe(100);
    nfe.Transp.modFrete = mfContaDestinatario;
    nfe.Transp.Transporta.CNPJCPF = "11222333000181";
    nfe.Transp.Transporta.xNome = "TRANSPORTES TESTE";
    nfe.Transp.Transporta.UF = "SP";
    auto& vol = nfe.Transp.Vol.New();
    vol.qVol = 2;
    vol.pesoB = valorDe(12.5);
    nfe.Cobr.Fat.nFat = "4567";
    nfe.Cobr.Fat.vOrig = valorDe(100);
    nfe.Cobr.Fat.vLiq = valorDe(100);
    auto& dup = nfe.Cobr.Dup.New();
    dup.nDup = "001";
    dup.dVenc = EncodeDate(2024, 7, 14);
    dup.vDup = valorDe(100);
    auto& boleto = nfe.pag.New();
    boleto.indPag = ipPrazo;
    boleto.tPag = fpBoletoBancario;
    boleto.vPag = valorDe(100);
    auto& obs = nfe.InfAdic.obsCont.New();
    obs.xCampo = "Pedido";
    obs.xTexto = "PED-123";
    nfe.compra.xPed = "PED-123";
    // The schema requires the signature element; its values are only shaped like real ones.
    nfe.signature.DigestValue = "ZGlnZXN0";
    nfe.signature.SignatureValue = "c2lnbmF0dXJl";
    nfe.signature.X509Certificate = "Y2VydGlmaWNhZG8=";
    nfe.infRespTec.CNPJ = "11222333000181";
    nfe.infRespTec.xContato = "Suporte Quorvix";
    nfe.infRespTec.email = "suporte@quorvix.com.br";
    nfe.infRespTec.fone = "1130000000";
}

// The version comes from the caller, so one base serves item tests of several layouts. Issuer and
// buyer are both in São Paulo, and novoItem or the test itself supplies the items.
void preencherBaseItens(TNFe& nfe, double versao)
{
    nfe.infNFe.SetVersao(versao);
    auto& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 10203040;
    ide.natOp = "VENDA";
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = 1;
    ide.dEmi = EncodeDateTime(2024, 6, 14, 9, 0, 0);
    ide.tpNF = tnSaida;
    ide.cMunFG = 3550308;
    ide.tpImp = tiRetrato;
    ide.tpAmb = taProducao;
    ide.verProc = "Quorvix 1.0";
    emitenteSaoPaulo(nfe);
    nfe.Dest.CNPJCPF = "33000167000101";
    nfe.Dest.xNome = "CLIENTE EXEMPLO S/A";
    nfe.Dest.EnderDest.xLgr = "Rua do Cliente";
    nfe.Dest.EnderDest.nro = "100";
    nfe.Dest.EnderDest.xBairro = "Centro";
    nfe.Dest.EnderDest.cMun = 3550308;
    nfe.Dest.EnderDest.xMun = "Sao Paulo";
    nfe.Dest.EnderDest.UF = "SP";
    nfe.Dest.IE = "111111111119";
}

// Returns a reference to the item inside the document, so a test can go on filling it in place.
// The item number is taken as given, not derived from the number of items already there.
TDetCollectionItem& novoItem(TNFe& nfe, int nItem)
{
    auto& item = nfe.Det.New();
    produto(item.Prod, nItem, "P1", "Produto", "1", 10, "10");
    return item;
}

}  // namespace qvx::test
