/*
 * Builds the setting the component tests run in: a fresh folder, a component configured to sign in
 * the test environment, sample documents, and two outside programs as judges. SetUp makes the
 * folder before the component, and TearDown undoes them in the opposite order. The judges work on
 * files, so a test signs first and then passes on the path written.
 */
#include "documentos_componente.h"

#include <cstdlib>
#include <filesystem>

#include "fiscal/core/fuso_horario.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {

void ComponenteComCertificado::SetUp()
{
    PastaDoPrograma::SetUp();
    nfe = CriarComponente<TQvxNFe>();
    auto& configuracoes = nfe->Configuracoes();
    auto& geral = configuracoes.Geral();
    geral.SetModeloDF(moNFCe);
    geral.VersaoDF = ve400;
    geral.VersaoQRCode = veqr200;
    geral.SetSSLLib(libOpenSSL);
    geral.SetSSLXmlSignLib(xsLibXml2);
    geral.SetCSC(kCSCTeste);
    geral.SetIdCSC("1");
    configuracoes.WebServices().SetAmbiente(taHomologacao);
    configuracoes.WebServices().TimeZoneConf().SetModoDeteccao(tzPCN);
    const TestPki& pki = TestPki::instance();
    configuracoes.Certificados().SetArquivoPFX(pki.clienteP12);
    configuracoes.Certificados().SetSenha(pki.senha);
    if (!pastaSchemas().empty())
        configuracoes.Arquivos().SetPathSchemas(pastaSchemas());
}

void ComponenteComCertificado::TearDown()
{
    nfe.reset();
    // These settings are reached without the component, so destroying it is not relied on to
    // restore them for the next test.
    TimeZoneConf().Assign(TTimeZoneConf());
    PastaDoPrograma::TearDown();
}

TNFe ComponenteComCertificado::nfceParaAssinar()
{
    TNFe documento;
    preencherNFCe400Completa(documento);
    documento.signature.Clear();
    documento.infNFeSupl.qrCode.clear();
    documento.infNFeSupl.urlChave.clear();
    return documento;
}

TNFe ComponenteComCertificado::nfeParaAssinar()
{
    TNFe documento;
    preencherNFe400Completa(documento);
    documento.signature.Clear();
    return documento;
}

std::string ComponenteComCertificado::pastaSchemas() { return test::pastaSchemasSeHouver(); }

std::string ComponenteComCertificado::assinaturaRecusada(const std::string& arquivo, const std::string& elemento)
{
    std::string saida;
    // The Id attribute must be declared on the command line, because without a DTD the signature's
    // reference to the element would not resolve.
    const int status =
        runProgram({"xmlsec1", "--verify", "--trusted-pem", TestPki::instance().caPem, "--id-attr:Id",
                    "http://www.portalfiscal.inf.br/nfe:" + elemento, arquivo},
                   &saida, {"OPENSSL_CONF=/dev/null"});
    return status == 0 ? std::string() : saida;
}

std::string ComponenteComCertificado::schemaRecusado(const std::string& arquivo)
{
    std::string saida;
    // Callers test pastaSchemas() for empty first; otherwise the schema path would begin at the
    // root.
    const int status = runProgram(
        {"xmllint", "--noout", "--nonet", "--schema", pastaSchemas() + "/nfe_v4.00.xsd", arquivo}, &saida);
    return status == 0 ? std::string() : saida;
}

std::vector<std::string> ComponenteComCertificado::arquivosGravados() const
{
    std::vector<std::string> arquivos;
    // The iteration order is unspecified, so compare the whole list only when at most one file is
    // expected.
    for (const auto& entrada : std::filesystem::recursive_directory_iterator(pasta_))
        if (entrada.is_regular_file())
            arquivos.push_back(entrada.path().string());
    return arquivos;
}

}  // namespace qvx::test
