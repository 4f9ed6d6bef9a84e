/*
 * Fills the sample CF-e sales and cancellation that the SAT tests print and compare, and plays the
 * device's part by answering a status query and a sale. A sample is built in two layers:
 * VendaDinheiro007 and Venda008 fill what the shop's program knows, then CFeCompleto007 and
 * CFeCompleto008 call them and add key, number, date, issuer data and computed values. The amounts
 * in the samples are written by hand, so a change to a price or quantity has to be carried through
 * to items, totals and change. VendaCompletadaPeloSat, by contrast, computes them from the
 * request. The fill functions append items and payments and so expect a new document.
 */
#include "amostras_cfe.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "support/valor_produto.h"

namespace qvx::test {

using namespace cfe;

// The two sales and the cancellation share this text. It is an object built at program start, so a
// static initialiser in another source file must not rely on it.
const std::string kAssinaturaQRCODE =
    "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYSLkpmgp661vMPK0djf5u30+wIJEBceJ"
    "SwzOkFIT1ZdZGtyeYCHjpWco6qxuL/GzdTb4unw9/4FDBMaISgvNj1ES1JZYGdudXyDipGYn6attLvCydDX3uXs8/oBCA8WHSQrMjlAR0"
    "5VXGNqcXh/ho2Um6KpsLe+xczT2uHo7/b9BAsSGSAnLjU8Q0pRWF9mbXR7gomQl56lrLO6wcjP1t3k6/L5AAcOFRwjKjE4P0ZNVFtiaXB3"
    "foWMk5qhqK+2vcTL0tng5+71/A==";

// Throws when the file is missing, so a test stops with the path in the message and does not go on
// with an empty text.
std::string fixture(const std::string& nome)
{
    const std::string caminho = std::string(QVX_SAT_FIXTURES_DIR) + "/" + nome;
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        throw std::runtime_error("fixture ausente: " + caminho);
    return {std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
}

// Takes the number as text, so a fraction such as 0.07 does not pass through a double first.
Amount valor(const char* texto) { return Amount::parse(texto).value(); }

namespace {

// The values are fixed texts, so they do not follow changes in the document. CFeCompleto008 does
// not call this, and its signature stays as constructed.
void assinar(TSignature& signature)
{
    signature.DigestValue = "ZGlnZXN0";
    signature.SignatureValue = "YXNzaW5hdHVyYQ==";
    signature.X509Certificate = "TUlJQ2VydA==";
}

// What the SAT component fills from its settings before each sale.
void configuracaoSAT(TCFe& cfe, const char* versaoDadosEnt, int numeroCaixa)
{
    cfe.infCFe.versaoDadosEnt = valor(versaoDadosEnt);
    // This is not the issuer's number, which each sale sets in Emit.
    cfe.ide.CNPJ = "16716114000172";
    cfe.ide.signAC = kSignAC;
    cfe.ide.numeroCaixa = numeroCaixa;
    cfe.ide.modelo = 59;
    cfe.ide.cUF = 35;
    cfe.ide.nserieSAT = 900004019;
}

// What the device adds to every sale.
void numeracaoDoSAT(TCFe& cfe, const char* versao, const char* chave, int nCFe, TDateTime emissao, int cDV)
{
    cfe.infCFe.versao = valor(versao);
    cfe.infCFe.versaoSB = 10000;
    // The key repeats other fields, so they must agree with it. In the second sale's key, 35 2401
    // 61362400000131 59 900004019 000002 123456 5, the parts are cUF, year and month, issuer,
    // modelo, nserieSAT, nCFe, cNF and cDV.
    cfe.infCFe.ID = chave;
    cfe.ide.cNF = 123456;
    cfe.ide.nCFe = nCFe;
    cfe.ide.dhEmi = emissao;
    cfe.ide.cDV = cDV;
    cfe.ide.assinaturaQRCODE = kAssinaturaQRCODE;
}

}  // namespace

// A sale as it stands before the device has seen it: no key, number, date, item values or document
// total.
void VendaDinheiro007(TCFe& cfe)
{
    configuracaoSAT(cfe, "0.07", 1);
    cfe.Emit.CNPJ = "08723218000186";
    cfe.Emit.IE = "111.111.111.111";
    cfe.Emit.cRegTrib = RTSimplesNacional;
    cfe.Emit.indRatISSQN = irNao;

    TDetCollectionItem& det = cfe.Det.New();
    det.nItem = 1;
    det.Prod.cProd = "0001";
    det.Prod.cEAN = "7891000315507";
    // Two blanks stand together in the name, so code that collapses blanks gives a text different
    // from this one.
    det.Prod.xProd = "Café  Torrado 500g";
    det.Prod.NCM = "09012100";
    det.Prod.CFOP = "5102";
    det.Prod.uCom = "UN";
    det.Prod.qCom = valor("2");
    det.Prod.vUnCom = 12.9;
    // Printed in brackets on the item line as (3,50). As there is one item, the document's total
    // below has to be the same.
    det.Imposto.vItem12741 = valor("3.5");
    det.Imposto.ICMS.CSOSN = csosn102;
    det.Imposto.PIS.CST = pis49;
    det.Imposto.COFINS.CST = cof49;

    cfe.Total.vCFeLei12741 = valor("3.5");
    TMPCollectionItem& dinheiro = cfe.Pagto.New();
    dinheiro.cMP = mpDinheiro;
    dinheiro.vMP = valor("30");
}

void CFeCompleto007(TCFe& cfe)
{
    VendaDinheiro007(cfe);
    numeracaoDoSAT(cfe, "0.07", kChave1, 1, EncodeDateTime(2024, 1, 15, 14, 30, 15), 7);
    // In homologation the extract shows the test banner and 000000 for the number; a test that
    // needs the number must switch to production.
    cfe.ide.tpAmb = taHomologacao;
    cfe.Emit.xNome = "Padaria Pão Quente Ltda";
    cfe.Emit.xFant = "Pão Quente";
    cfe.Emit.EnderEmit = {"Av. Paulista", "1000", "Loja 2", "Bela Vista", "São Paulo", 1310100};

    TProd& prod = cfe.Det[0].Prod;
    // 2 x 12.90 is 25.80, and with neither discount nor surcharge the item's net value is the
    // same.
    prod.vProd = valor("25.80");
    prod.vItem = valor("25.80");
    prod.obsFiscoDet.New() = {"Cod. Produto", "123"};

    cfe.Total.ICMSTot.vProd = valor("25.80");
    cfe.Total.vCFe = valor("25.80");
    // 30.00 paid less 25.80.
    cfe.Pagto.vTroco = valor("4.20");
    cfe.InfAdic.infCpl = "Obrigado pela preferência";
    // At version 0.07 the observations sit under InfAdic; the 0.08 sale has them at document
    // level.
    cfe.InfAdic.obsFisco.New() = {"xCampo1", "texto1"};
    cfe.InfAdic.obsFisco.New() = {"xCampo2", "texto2"};
    assinar(cfe.signature);
}

// Three items that take different paths: a product with a discount, a fuel with a surcharge and a
// service taxed by ISSQN. References returned by New are not used after the next New on the same
// list, so it does not matter whether the list moves its items as it grows.
void Venda008(TCFe& cfe)
{
    configuracaoSAT(cfe, "0.08", 2);
    cfe.Emit.CNPJ = "61362400000131";
    cfe.Emit.IE = "123456789110";
    cfe.Emit.IM = "12345";
    cfe.Emit.cRegTrib = RTRegimeNormal;
    cfe.Emit.cRegTribISSQN = RTISSMEEPP;
    cfe.Emit.indRatISSQN = irSim;
    cfe.Dest.CNPJCPF = "123456797";
    cfe.Dest.xNome = "José da Silva";
    cfe.Entrega = {"Rua das Flores", "7", "", "Centro", "São Paulo", "SP"};

    TDetCollectionItem& refrigerante = cfe.Det.New();
    refrigerante.nItem = 1;
    refrigerante.infAdProd = "Gelado";
    TProd& p1 = refrigerante.Prod;
    p1.cProd = "1234";
    p1.xProd = "Refrigerante Lata 350ml";
    p1.NCM = "22021000";
    p1.CEST = "0300700";
    p1.CFOP = "5.405";
    p1.uCom = "LT";
    p1.qCom = valor("3");
    p1.vUnCom = 4.5;
    p1.vDesc = valor("0.50");
    p1.obsFiscoDet.New() = {"xCampoDet1", "Texto detalhe"};
    TImposto& i1 = refrigerante.Imposto;
    i1.vItem12741 = valor("1.23");
    i1.ICMS.CST = cst00;
    i1.ICMS.pICMS = valor("18");
    // The base of 13 is 3 x 4.50 less the 0.50 discount. The rate here is a fraction, 0.0165,
    // whereas pICMS above is a percentage, 18.
    i1.PIS = {pis01, valor("13"), valor("0.0165"), {}, {}, {}};
    i1.COFINS = {cof01, valor("13"), valor("0.076"), {}, {}, {}};

    TDetCollectionItem& gasolina = cfe.Det.New();
    gasolina.nItem = 2;
    TProd& p2 = gasolina.Prod;
    p2.cProd = "GAS";
    p2.xProd = "Gasolina Comum";
    p2.NCM = "27101259";
    p2.CEST = "0600200";
    p2.CFOP = "5656";
    p2.uCom = "L";
    // Marks the item as fuel, which makes the extracts show its price with three decimals, 5,799.
    p2.EhCombustivel = true;
    p2.qCom = valor("10.5");
    p2.vUnCom = 5.799;
    p2.vOutro = valor("0.25");
    gasolina.Imposto.ICMS.CST = cst60;
    gasolina.Imposto.PIS.CST = pis04;
    gasolina.Imposto.COFINS.CST = cof06;

    TDetCollectionItem& entrega = cfe.Det.New();
    entrega.nItem = 3;
    TProd& p3 = entrega.Prod;
    p3.cProd = "SRV1";
    p3.xProd = "Taxa de entrega";
    p3.NCM = "99";
    p3.CFOP = "5933";
    p3.uCom = "UN";
    p3.qCom = valor("1");
    p3.vUnCom = 8;
    TImposto& i3 = entrega.Imposto;
    i3.vItem12741 = valor("0.40");
    i3.ISSQN.cNatOp = 1;
    i3.ISSQN.vAliq = valor("5");
    i3.ISSQN.cMunFG = 3550308;
    i3.ISSQN.cListServ = "14.01";
    i3.PIS = {pis99, valor("8"), valor("0.0165"), {}, {}, {}};
    i3.PISST.vBc = valor("8");
    i3.PISST.pPis = valor("0.0065");
    i3.COFINS.CST = cof99;
    i3.COFINS.qBCProd = valor("1");
    i3.COFINS.vAliqProd = valor("0.5");
    i3.COFINSST.qBCProd = valor("1");
    i3.COFINSST.vAliqProd = valor("0.1");

    cfe.Total.DescAcrEntr.vDescSubtot = valor("1");
    // 1.23 of the first item plus 0.40 of the service; the fuel has no such value.
    cfe.Total.vCFeLei12741 = valor("1.63");
    cfe.Pagto.New() = {mpCartaodeCredito, valor("50"), 5};
    cfe.Pagto.New() = {mpDinheiro, valor("40"), 0};
    cfe.InfAdic.infCpl = "Pedido  123 - Mesa  4";
    // Observations belong to the complete form; from 0.08 only the document-level list.
    cfe.InfAdic.obsFisco.New() = {"xCampoIgnorado", "nao sai"};
    cfe.obsFisco.New() = {"  xCampoDoc ", "Texto do fisco"};
}

// Reaches the items by position, so it depends on the order in which Venda008 adds them.
void CFeCompleto008(TCFe& cfe)
{
    Venda008(cfe);
    numeracaoDoSAT(cfe, "0.08", kChave2, 2, EncodeDateTime(2024, 1, 16, 9, 5, 1), 5);
    cfe.ide.tpAmb = taProducao;
    cfe.Emit.xNome = "Posto e Conveniência Estrela Ltda";
    // The postcode is held as a number without its leading zero: 4567000 is printed as 04567-000.
    cfe.Emit.EnderEmit = {"Rodovia SP-55", "KM 12", "", "Jardim Sul", "São Paulo", 4567000};

    TDetCollectionItem& d1 = cfe.Det[0];
    d1.Prod.vProd = valor("13.50");
    d1.Prod.vItem = valor("13.00");
    // The subtotal discount of 1.00 is spread over the items as 0.35, 0.55 and 0.10, and the taxes
    // use what is left. Here 13.00 less 0.35 is 12.65, so ICMS at 18% is 2.277, held as 2.28, and
    // COFINS at 0.076 is 0.9614, held as 0.96.
    d1.Prod.vRatDesc = valor("0.35");
    d1.Imposto.ICMS.vICMS = valor("2.28");
    d1.Imposto.PIS.vPIS = valor("0.21");
    d1.Imposto.COFINS.vCOFINS = valor("0.96");

    TDetCollectionItem& d2 = cfe.Det[1];
    // 10.5 x 5.799 is 60.8895, held as 60.88, so this amount is cut and not rounded up. The
    // surcharge of 0.25 brings the item to 61.13.
    d2.Prod.vProd = valor("60.88");
    d2.Prod.vItem = valor("61.13");
    d2.Prod.vRatDesc = valor("0.55");

    TDetCollectionItem& d3 = cfe.Det[2];
    d3.Prod.vProd = valor("8");
    d3.Prod.vItem = valor("8");
    d3.Prod.vRatDesc = valor("0.10");
    // 8.00 less its 0.10 share of the subtotal discount. At 5% that gives 0.395, held as 0.40.
    d3.Imposto.ISSQN.vBC = valor("7.90");
    d3.Imposto.ISSQN.vISSQN = valor("0.40");
    d3.Imposto.PIS.vPIS = valor("0.13");
    d3.Imposto.PISST.vPIS = valor("0.05");
    d3.Imposto.COFINS.vCOFINS = valor("0.50");
    d3.Imposto.COFINSST.vCOFINS = valor("0.10");

    TTotal& total = cfe.Total;
    // The product total of 74.38 covers the first two items; the service's base and taxes go to
    // ISSQNtot below.
    total.ICMSTot = {valor("2.28"), valor("74.38"), valor("0.50"), valor("0.21"), valor("0.96"), {}, {}, valor("0.25")};
    // The item values 13.00, 61.13 and 8.00 add up to 82.13, less 1.00 on the subtotal.
    total.vCFe = valor("81.13");
    total.ISSQNtot = {valor("7.90"), valor("0.40"), valor("0.13"), valor("0.50"), valor("0.05"), valor("0.10")};
    // 50.00 by card and 40.00 in cash make 90.00, less 81.13.
    cfe.Pagto.vTroco = valor("8.87");
}

void CancelamentoCompleto007(cfecanc::TCFeCanc& canc)
{
    // A plain double in this document, unlike the Amount of the sale.
    canc.infCFe.versao = 0.07;
    canc.infCFe.ID = kChaveCanc;
    // The cancelled sale is named with the CFe prefix, while the ID above holds a bare key.
    canc.infCFe.chCanc = std::string("CFe") + kChave1;
    canc.infCFe.dhEmi = EncodeDateTime(2024, 1, 15, 15, 0, 0);
    cfecanc::Tide& ide = canc.ide;
    ide.cUF = 35;
    ide.cNF = 42;
    ide.modelo = 59;
    ide.nserieSAT = 900004019;
    ide.nCFe = 3;
    // Holds the date alone, at midnight; the time of 15:00:00 that the extract prints is in
    // infCFe.dhEmi.
    ide.dhEmi = EncodeDate(2024, 1, 15);
    ide.cDV = 8;
    ide.CNPJ = "16716114000172";
    ide.signAC = kSignAC;
    ide.assinaturaQRCODE = kAssinaturaQRCODE;
    ide.numeroCaixa = 1;
    canc.Emit.CNPJ = "08723218000186";
    canc.Emit.xNome = "Padaria Pão Quente Ltda";
    canc.Emit.xFant = "Pão Quente";
    canc.Emit.EnderEmit = {"Av. Paulista", "10", "Loja 2", "Bela Vista", "São Paulo", 1310100};
    canc.Emit.IE = "111111111111";
    canc.Dest.CNPJCPF = "52998224725";
    canc.Total.vCFe = valor("25.80");
    canc.InfAdic.obsFisco.New() = {"xCampo1", "texto1"};
    assinar(canc.signature);
}

// A wireless network with a fixed address and a proxy that asks for a user, so the fields of all
// three groups are filled.
TRede RedeWifiIpFixo()
{
    TRede rede;
    rede.tipoInter = infWIFI;
    rede.SSID = "Loja-5G";
    rede.seg = segWPA2;
    // Contains blanks and an ampersand, which has to be escaped if the text is written as XML.
    rede.codigo = "s3gr3d0 & 42";
    rede.tipoLan = lanIPFIX;
    rede.lanIP = "192.168.0.50";
    rede.lanMask = "255.255.255.0";
    rede.lanGW = "192.168.0.1";
    rede.lanDNS1 = "8.8.8.8";
    rede.lanDNS2 = "1.1.1.1";
    rede.proxy = 1;
    rede.proxy_ip = "10.0.0.2";
    rede.proxy_porta = 3128;
    rede.proxy_user = "caixa";
    rede.proxy_senha = "pr0xy";
    return rede;
}

// Fills just the PPPoE login and a proxy without port or user; the wireless and fixed-address
// fields keep their defaults.
TRede RedePPPoE()
{
    TRede rede;
    rede.tipoLan = lanPPPoE;
    rede.usuario = "loja@provedor";
    rede.senha = "ppp-senha";
    rede.proxy = 2;
    rede.proxy_ip = "10.0.0.3";
    return rede;
}

std::string StatusOperacionalSat(const std::string& dataHora)
{
    // The fields are told apart by the bars alone, so the empty ones must stay in place. The
    // session mark is returned as written, for the caller to deal with.
    return "{sessao}|10000|Resposta com Sucesso|||900004019|DHCP|10.0.0.5|00:11:22:33:44:55|255.255.255.0|"
           "10.0.0.1|8.8.8.8|8.8.4.4|CONECTADO|ALTO|4 GB|1 MB|" + dataHora + "|01.02.03|0.07|000001|" +
           std::string(kChave1) + "|" + std::string(kChave1) +
           "|20240115090000|20240115090000|20230101000000|20280101000000|0";
}

// The device: the sale data it receives, completed with its key, number, date, the issuer's
// regime of its records and the item taxes it computes (rate x item value).
std::string VendaCompletadaPeloSat(const std::string& chamada, TpcnRegTrib regime, const std::string& total)
{
    // Steps past the third bar of the call, where the sale's XML begins.
    std::size_t inicio = 0;
    for (int i = 0; i < 3; ++i)
        inicio = chamada.find('|', inicio) + 1;
    cfe::TCFe cfe;
    cfe.SetXMLString(chamada.substr(inicio));
    // From here the device's own data overwrites whatever the request held in these fields.
    cfe.infCFe.ID = std::string(kChave1);
    cfe.infCFe.versao = test::valor("0.07");
    cfe.ide.cUF = 35;
    cfe.ide.modelo = 59;
    cfe.ide.nserieSAT = 900004019;
    cfe.ide.nCFe = 77;
    cfe.ide.dhEmi = EncodeDateTime(2024, 1, 15, 14, 30, 15);
    cfe.Emit.cRegTrib = regime;
    // A refusal is returned as a reply with its own codes, not thrown, just as an accepted sale
    // is.
    const auto recusa = [](const std::string& motivo) { return "{sessao}|06010|1999|" + motivo + "||"; };
    // the device's own sums: each item quantity x price rounded once to cents from the exact
    // product, less the discount and plus the surcharge the request gives it; the subtotal's discount and surcharge; payments that cover the total
    Amount vProd, vDesc, vOutro;
    for (int i = 0; i < cfe.Det.Count(); ++i) {
        cfe::TDetCollectionItem& det = cfe.Det[i];
        det.Prod.vProd = ValorDoProdutoExato(det.Prod.qCom, det.Prod.vUnCom);
        // A discount equal to the item's value passes. Negative discounts and surcharges are
        // refused too, with the same message, since either would turn into its opposite in the sum
        // below.
        if (det.Prod.vDesc > det.Prod.vProd || det.Prod.vDesc < Amount() || det.Prod.vOutro < Amount())
            return recusa("Rejeição: desconto do item " + std::to_string(i + 1) + " maior que o valor do item");
        det.Prod.vItem = det.Prod.vProd - det.Prod.vDesc + det.Prod.vOutro;
        vProd += det.Prod.vProd;
        vDesc += det.Prod.vDesc;
        vOutro += det.Prod.vOutro;
        const auto taxa = [&](Amount aliquota) {
            // The rate counts as a percentage and applies to the value before the discount: 18 on
            // 25.80 gives 4.644, rounded to 4.64.
            return Amount::fromDouble(aliquota.toDouble() * det.Prod.vProd.toDouble() / 100).rounded(2, RoundingMode::HalfUp);
        };
        det.Imposto.ICMS.vICMS = taxa(det.Imposto.ICMS.pICMS);
        det.Imposto.PIS.vPIS = taxa(det.Imposto.PIS.pPIS);
        det.Imposto.COFINS.vCOFINS = taxa(det.Imposto.COFINS.pCOFINS);
    }
    const Amount itens = vProd - vDesc + vOutro;
    const cfe::TDescAcrEntr& subtotal = cfe.Total.DescAcrEntr;
    // Checked before the subtraction, so the discount alone cannot bring the total below zero.
    if (subtotal.vDescSubtot > itens)
        return recusa("Rejeição: desconto sobre o subtotal maior que o total dos itens");
    const Amount vCFe = itens - subtotal.vDescSubtot + subtotal.vAcresSubtot;
    Amount pagos;
    for (int i = 0; i < cfe.Pagto.Count(); ++i)
        pagos += cfe.Pagto[i].vMP;
    // Payment of the exact total passes and leaves no change. For 2 x 12.90 with 30.00 paid, the
    // total is 25.80 and the change 4.20.
    if (pagos < vCFe)
        return recusa("Rejeição: total dos meios de pagamento menor que o total do CF-e");
    cfe.Total.ICMSTot.vProd = vProd;
    cfe.Total.ICMSTot.vDesc = vDesc;
    cfe.Total.ICMSTot.vOutro = vOutro;
    cfe.Total.vCFe = vCFe;
    cfe.Pagto.vTroco = pagos - vCFe;
    // A total passed by the caller goes into the reply as given, while the XML keeps the computed
    // one, so a test can make the two disagree. When it is empty, the reply carries the computed
    // total with two decimals. The date field repeats the dhEmi set above.
    return "{sessao}|06000|0000|Emitido com sucesso + conteudo notas.|||" + EncodeBase64(cfe.GerarXML(false)) +
           "|20240115143015|CFe" + std::string(kChave1) + "|" + (total.empty() ? vCFe.toString(2) : total) +
           "||QRCODE";
}

}  // namespace qvx::test
