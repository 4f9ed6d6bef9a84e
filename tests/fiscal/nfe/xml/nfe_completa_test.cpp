// Complete documents with taxes, totals, transport and payments: written with no alerts and
// valid against the official NF-e 4.00 schema.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "documentos_teste.h"
#include "support/test_pki.h"
#include "xml_teste.h"

namespace qvx::test {
namespace {

Amount A(double v) { return Amount::fromDouble(v); }

// Empty when `xml` is valid for nfe_v4.00.xsd; otherwise xmllint's complaint.
std::string invalidoPeloSchema(const std::filesystem::path& pastaSchemas, const std::string& xml)
{
    const auto caminho = std::filesystem::temp_directory_path() / ("qvx-nfe-completa-" + std::to_string(getpid()) + ".xml");
    std::ofstream(caminho, std::ios::binary) << xml;
    std::string saida;
    const int status = runProgram(
        {"xmllint", "--noout", "--nonet", "--schema", (pastaSchemas / "nfe_v4.00.xsd").string(), caminho.string()},
        &saida);
    std::filesystem::remove(caminho);
    return status == 0 ? std::string() : saida;
}

// The NFC-e of the golden files, as sent (no protocol), with its items' taxes and payments.
void nfceCompleta(TNFe& nfe)
{
    preencherNFCe400(nfe);
    nfe.procNFe.nProt.clear();
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        TImposto& imp = nfe.Det[i].Imposto;
        imp.vTotTrib = A(2.1);
        imp.ICMS.CSOSN = i == 0 ? csosn102 : csosn500;
        imp.PIS.CST = pis49;
        imp.COFINS.CST = cof49;
    }
    auto& t = nfe.Total.ICMSTot;
    t.vProd = A(31);
    t.vDesc = A(1.5);
    t.vNF = A(29.5);
    t.vTotTrib = A(4.2);
    nfe.Transp.modFrete = mfSemFrete;
    auto& dinheiro = nfe.pag.New();
    dinheiro.tPag = fpDinheiro;
    dinheiro.vPag = A(20);
    auto& cartao = nfe.pag.New();
    cartao.tPag = fpCartaoDebito;
    cartao.vPag = A(9.5);
    cartao.tpIntegra = tiPagNaoIntegrado;
    nfe.InfAdic.infCpl = "Obrigado pela preferência";
    nfe.infRespTec.CNPJ = "11222333000181";
    nfe.infRespTec.xContato = "Suporte Quorvix";
    nfe.infRespTec.email = "suporte@quorvix.com.br";
    nfe.infRespTec.fone = "1130000000";
}

// The NF-e of the golden files with several items and taxes of the normal regime.
void nfeCompleta(TNFe& nfe)
{
    preencherNFe400(nfe);
    nfe.procNFe.nProt.clear();
    const TDetCollectionItem modelo = nfe.Det[0];
    for (int n = 2; n <= 5; ++n) {
        nfe.Det.New() = modelo;
        nfe.Det[n - 1].Prod.nItem = n;
    }
    const TpcnCSTIcms situacoes[] = {cst00, cst10, cst20, cst60, cst90};
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        TImposto& imp = nfe.Det[i].Imposto;
        TICMS& icms = imp.ICMS;
        icms.CST = situacoes[i % 5];
        icms.vBC = nfe.Det[i].Prod.vProd;
        icms.pICMS = A(18);
        icms.vICMS = A(1.8);
        icms.vBCFCP = icms.vBC;
        icms.pFCP = A(2);
        icms.vFCP = A(0.2);
        icms.pRedBC = A(10);
        icms.vBCST = A(12);
        icms.pICMSST = A(18);
        icms.vICMSST = A(0.36);
        imp.IPI.CST = ipi50;
        imp.IPI.vBC = A(10);
        imp.IPI.pIPI = A(5);
        imp.IPI.vIPI = A(0.5);
        imp.PIS.vBC = A(10);
        imp.PIS.pPIS = A(1.65);
        imp.PIS.vPIS = A(0.17);
        imp.COFINS.vBC = A(10);
        imp.COFINS.pCOFINS = A(7.6);
        imp.COFINS.vCOFINS = A(0.76);
        imp.ICMSUFDest.pICMSInterPart = A(100);
        imp.ICMSUFDest.pICMSInter = A(12);
        imp.ICMSUFDest.pICMSUFDest = A(18);
    }
    nfe.Total.ICMSTot.vNF = A(100);
    nfe.Transp.modFrete = mfContaDestinatario;
    nfe.Transp.Transporta.CNPJCPF = "11222333000181";
    nfe.Transp.Transporta.xNome = "TRANSPORTES TESTE";
    nfe.Transp.Transporta.UF = "SP";
    auto& vol = nfe.Transp.Vol.New();
    vol.qVol = 2;
    vol.pesoB = A(12.5);
    nfe.Cobr.Fat.nFat = "4567";
    nfe.Cobr.Fat.vOrig = A(100);
    nfe.Cobr.Fat.vLiq = A(100);
    auto& dup = nfe.Cobr.Dup.New();
    dup.nDup = "001";
    dup.dVenc = EncodeDate(2024, 7, 14);
    dup.vDup = A(100);
    auto& boleto = nfe.pag.New();
    boleto.indPag = ipPrazo;
    boleto.tPag = fpBoletoBancario;
    boleto.vPag = A(100);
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

class DocumentoCompleto : public EscritorNFeTeste {};

TEST_F(DocumentoCompleto, SemAlertasEValidoPeloSchemaOficial)
{
    const char* pasta = std::getenv("QVX_SCHEMAS_DIR");
    if (!pasta || !std::filesystem::exists(std::filesystem::path(pasta) / "nfe_v4.00.xsd"))
        GTEST_SKIP() << "Pasta dos schemas oficiais da NF-e ausente (QVX_SCHEMAS_DIR=" << (pasta ? pasta : "")
                     << "); validação pelo schema não executada.";
    for (const auto preencher : {nfceCompleta, nfeCompleta}) {
        TNFe nfe;
        preencher(nfe);
        const Escrita e = escrever(nfe, [](TNFeW& w) {
            w.IdCSRT = 1;
            w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
        });
        SCOPED_TRACE(nfe.Ide.modelo);
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.alertas, std::vector<std::string>{});
        EXPECT_NE(e.xml.find("<hashCSRT>"), std::string::npos);
        EXPECT_EQ(invalidoPeloSchema(pasta, e.xml), "") << e.xml;
    }
}

}  // namespace
}  // namespace qvx::test
