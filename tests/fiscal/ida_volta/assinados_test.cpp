// Authorised documents loaded from their files and saved again keep their bytes, so the
// issuer's signature still verifies with the xmlsec1 command.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../core/ssl/ssl_test_tools.h"
#include "../nfe/xml/documentos_teste.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/xml/arquivo_nfe.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "fiscal/sat/cfe.h"
#include "support/test_pki.h"

namespace qvx {
namespace {

// Read in binary so that line ends reach the comparison unchanged. A file that cannot be opened
// gives an empty text, which then differs from the expected document.
std::string lerArquivo(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

// Drops the XML declaration so that the rest can be placed after another one, which may only stand
// at the very start of a document. The declaration must be closed by "?>"; a line break after it
// stays in the result.
std::string semDeclaracao(const std::string& xml)
{
    return xml.starts_with("<?xml") ? xml.substr(xml.find("?>") + 2) : xml;
}

// The --id-attr option tells xmlsec1 that Id is an identifier on the given element; without a DTD
// it could not resolve the "#..." reference. An element in a namespace is passed as namespace,
// colon and name, so the NF-e needs the long form and the CF-e the bare name. The command's output
// is shown when its exit code is not 0.
void esperarAssinaturaValida(const std::string& arquivo, const std::string& elementoAssinado)
{
    std::string saida;
    EXPECT_EQ(test::executar({"xmlsec1", "--verify", "--trusted-pem", test::TestPki::instance().caPem, "--id-attr:Id",
                              elementoAssinado, arquivo},
                             &saida),
              0)
        << saida;
}

TEST(DocumentoAutorizado, NFeProcCarregadaEGravadaFicaIgualEAssinada)
{
    TNFe nova;
    test::preencherNFe400Completa(nova);
    TNFeW escritor(nova);
    escritor.GerarXml();
    // Signed before it is wrapped in nfeProc. The wrapper declares the same default namespace as
    // the NF-e, so the canonical form of infNFe, and with it the digest, stays the same.
    const std::string assinada = semDeclaracao(test::facadeComCertificado()->Assinar(
        escritor.Gerador.ArquivoFormatoXML, "NFe", "infNFe"));
    // Taken after GerarXml, which fills in the key; only its digits go into chNFe.
    const std::string chave = OnlyNumber(nova.infNFe.ID);
    // The authority's protocol as it comes, with its own layout of blanks.
    const std::string nfeProc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc versao=\"4.00\" "
        "xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        + assinada
        + "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
          "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>"
        + chave
        + "</chNFe><dhRecbto>2024-06-14T10:16:01-03:00</dhRecbto><nProt>135240000000001</nProt>"
          "<digVal>u6M4Bf3xLBw0dqZqrbYlLKBiPVM=</digVal><cStat>100</cStat>"
          "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>\n";
    const std::string original = test::arquivoTemporario("nfe_proc.xml", nfeProc);
    esperarAssinaturaValida(original, "http://www.portalfiscal.inf.br/nfe:infNFe");

    TNFe lida;
    CarregarNFe(lida, original);
    EXPECT_TRUE(NFeAutorizadaLida(lida));
    // A path of its own, so that the comparison cannot pass by reading the untouched input again.
    const std::string gravada = test::TestPki::instance().path("nfe_proc_gravada.xml");
    GravarNFe(lida, gravada);
    // Byte equality covers what the signature does not: the declaration, the line break after it,
    // the protocol and the final line break.
    EXPECT_EQ(lerArquivo(gravada), nfeProc);
    esperarAssinaturaValida(gravada, "http://www.portalfiscal.inf.br/nfe:infNFe");
}

TEST(DocumentoAutorizado, CFeDoEquipamentoCarregadoEGravadoFicaIgualEAssinado)
{
    const std::string semAssinatura =
        lerArquivo(QVX_IDA_VOLTA_FIXTURES_DIR "/cfe_regime_normal_itens_simples.xml");
    // The declaration comes off twice, from the fixture before signing and from the signed result,
    // so that exactly one stands in the file, here with no line break after it.
    const std::string doEquipamento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        + semDeclaracao(test::facadeComCertificado()->Assinar(semDeclaracao(semAssinatura), "CFe", "infCFe"));
    const std::string original = test::arquivoTemporario("cfe.xml", doEquipamento);
    esperarAssinaturaValida(original, "infCFe");

    cfe::TCFe lido;
    lido.LoadFromFile(original);
    const std::string gravado = test::TestPki::instance().path("cfe_gravado.xml");
    lido.SaveToFile(gravado);
    EXPECT_EQ(lerArquivo(gravado), doEquipamento);
    esperarAssinaturaValida(gravado, "infCFe");
}

}  // namespace
}  // namespace qvx
