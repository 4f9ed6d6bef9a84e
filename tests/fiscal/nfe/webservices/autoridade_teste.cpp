/*
 * Runs the component's web service calls against a local server that plays the tax authority.
 * SetUp starts the server, writes a service table that points every address at it, and records
 * pauses and status changes instead of waiting or showing them. A test then adds documents, has
 * the server give one of the SOAP answers built here, and reads back the request bodies, the files
 * written or the error raised. The answers share the same application version, receipt and
 * reception time, so a test can follow one batch from sending to result.
 */
#include "autoridade_teste.h"

#include <filesystem>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/data_hora.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

// Namespace of both retEnviNFe answers, the one with protocols and the one with a receipt only.
const std::string kServicoWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4";

// Every section the tests reach, each service at 4.00 and 3.10 on the loopback authority.
std::string tabelaDeServicos(const std::string& url)
{
    // The services of a section, at the section's own path.
    auto servicosEm = [&](const std::string& secao) {
        // One line per service and version, as in NfeAutorizacao_4.00=<url>/SP/NfeAutorizacao. The
        // section is part of the path, so a request's path tells which section was used; the
        // version is not, so 4.00 and 3.10 share an address.
        std::string servicos;
        for (const char* servico : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao",
                                    "NfeConsultaProtocolo", "NfeRecepcao", "NfeRetRecepcao", "NfeInutilizacao",
                                    "NfeConsultaCadastro"})
            for (const char* versao : {"4.00", "3.10"})
                servicos += std::string(servico) + "_" + versao + "=" + url + "/" + secao + "/" + servico + "\n";
        // Events have a version of their own, 1.00, whatever the version of the document.
        for (const char* servico : {"RecepcaoEvento", "EventoEPEC"})
            servicos += std::string(servico) + "_1.00=" + url + "/" + secao + "/" + servico + "\n";
        return servicos;
    };
    const std::string nfce = "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/"
                             "Paginas/ConsultaQRCode.aspx\n"
                             "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\n";
    // Bahia's own portal in homologation (the state's QR-code and consultation addresses)
    const std::string nfceBA = "URL-QRCode=http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx\n"
                               "URL-ConsultaNFCe=http://hinternet.sefaz.ba.gov.br/nfce/consulta\n";
    std::string tabela;
    for (const char* uf : {"SP", "BA", "AN", "SVC-AN", "SVC-RS"}) {
        tabela += "[NFe_" + std::string(uf) + "_H]\n" + servicosEm(uf) + "\n";
        // The std::string makes this a comparison of text; two const char* would be compared by
        // address.
        tabela += "[NFCe_" + std::string(uf) + "_H]\n" + servicosEm(uf) + (uf == std::string("BA") ? nfceBA : nfce) + "\n";
    }
    // The CSC administration of the NFC-e, Mato Grosso's registry and the national distribution.
    tabela += "[NFCe_SP_H]\nAdministrarCSCNFCe_1.00=" + url + "/SP/AdministrarCSCNFCe\n\n";
    tabela += "[NFCe_MT_H]\n" + servicosEm("MT") + "\n";
    // The loop above already wrote the headings NFe_AN_H and NFCe_SP_H; the services added here
    // come under the same names a second time.
    tabela += "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" + url + "/AN/NFeDistribuicaoDFe\n\n";
    // Production has the NFC-e addresses of the QR code only: nothing is sent there.
    tabela += "[NFCe_SP_P]\n" + nfce + "\n";
    // A state whose namespaces and actions come from the table itself.
    tabela += "[NFe_RJ_H]\nWSDL=WSDL_RJ\nSoapAction=ACAO_RJ\n" + servicosEm("RJ") + "\n";
    // WSDL_RJ and ACAO_RJ are the names that the state's section gives in its WSDL and SoapAction
    // keys. They list the status service and the events only.
    tabela += "[WSDL_RJ]\nNfeStatusServico_4.00=http://rj.teste/wsdl/Status\n"
              "RecepcaoEvento_1.00=http://rj.teste/wsdl/Evento\n\n";
    tabela += "[ACAO_RJ]\nNfeStatusServico_4.00=http://rj.teste/wsdl/Status/consultar\n"
              "RecepcaoEvento_1.00=http://rj.teste/wsdl/Evento/registrar\n";
    return tabela;
}

}  // namespace

// The order matters: the base fixture creates the component, then the server starts, and only then
// can the table be written, because it needs the server's address.
void AutoridadeDeTeste::SetUp()
{
    ComponenteComCertificado::SetUp();
    // Skipping returns from SetUp at once, yet TearDown still runs; it must therefore cope with a
    // server that was never started and a wait that was never replaced.
    if (pastaSchemas().empty())
        GTEST_SKIP() << "Pasta dos schemas oficiais da NF-e ausente (QVX_SCHEMAS_DIR): sem ela nada é enviado.";
    sefaz = servidorSefazDeTeste();
    gravar("QvxNFeServicos.ini", tabelaDeServicos(sefaz->url("/ws")));
    // The connection is checked against the test PKI's own authority, which no system store would
    // know.
    nfe->SSL().SetArquivoCA(TestPki::instance().caPem);
    auto& configuracoes = nfe->Configuracoes();
    configuracoes.WebServices().SetUF("SP");
    configuracoes.Geral().Salvar = true;
    // Pauses are noted rather than slept, so a test can check their lengths without taking that
    // time. The function holds this fixture, which is why TearDown has to take it out again.
    EsperaDFe::definir([this](std::chrono::milliseconds pausa) { esperas.push_back(pausa); });
    nfe->OnStatusChange = [this](TQvxComponent&) { estados.push_back(nfe->Status()); };
}

// The wait is restored first, as it points into this fixture. The server goes last, so it is still
// there while the base fixture closes the component.
void AutoridadeDeTeste::TearDown()
{
    EsperaDFe::restaurar();
    ComponenteComCertificado::TearDown();
    sefaz.reset();
}

// The document comes back unsigned and can be changed further; the reference is to the item in the
// collection, not to a copy.
NotaFiscal& AutoridadeDeTeste::adicionarNFCe(int nNF, int itens)
{
    NotaFiscal& nota = nfe->NotasFiscais().Add();
    nota.NFe() = nfceParaAssinar();
    TNFe& documento = nota.NFe();
    documento.procNFe = TProcNFe();  // the writer's sample was authorised once
    documento.Ide.nNF = nNF;
    // A copy, so that growing Det cannot affect the model the new items are made from.
    const TDetCollectionItem modelo = documento.Det[0];
    // With one item in the sample and itens = 3, n takes 2 and 3, and Det[n - 1] is the item just
    // added. An itens at or below the current count adds nothing and removes nothing.
    for (int n = documento.Det.Count() + 1; n <= itens; ++n) {
        documento.Det.New() = modelo;
        documento.Det[n - 1].Prod.nItem = n;
    }
    return nota;
}

// The protocol number is written only for status 100, authorised, so a rejection carries none. An
// empty digVal leaves its element out altogether. Texts go in as they are, so xMotivo must already
// be valid inside XML.
std::string ProtocoloNFe(const std::string& chave, int cStat, const std::string& xMotivo, const std::string& digVal,
                         const std::string& nProt)
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>" + std::string(kVerAplic) +
           "</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>" + kRecebimento + "</dhRecbto>" +
           (cStat == 100 ? "<nProt>" + nProt + "</nProt>" : "") +
           (digVal.empty() ? "" : "<digVal>" + digVal + "</digVal>") + "<cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
}

std::string AutoridadeDeTeste::protNFe(NotaFiscal& nota, int cStat, const std::string& xMotivo,
                                       const std::string& digVal)
{
    // "(assinado)" asks for the digest in the document's own signature, so the document must be
    // signed before this call. Another value, such as a wrong digest, is passed on unchanged.
    const std::string digest = digVal == "(assinado)" ? nota.NFe().signature.DigestValue : digVal;
    // Adding 1000 keeps the ending at four digits for numbers up to 8999: nNF 1234 gives 2234 and
    // the protocol 135240000002234, fifteen digits long and different for each number.
    return ProtocoloNFe(nota.NumID(), cStat, xMotivo, digest, "13524000000" + std::to_string(1000 + nota.NFe().Ide.nNF));
}

// The extra text is XML placed after dhRecbto, the last of the fixed elements.
std::string AutoridadeDeTeste::retConsStatServ(int cStat, const std::string& xMotivo, const std::string& extra)
{
    return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4",
                        "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>" + std::string(kVerAplic) + "</verAplic><cStat>" + std::to_string(cStat) +
                            "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>" + kRecebimento +
                            "</dhRecbto>" + extra + "</retConsStatServ>");
}

// The batch status is fixed at 104, processed; whether a document was accepted is told only by the
// protocols passed in. With comRecibo the receipt comes before them.
std::string AutoridadeDeTeste::retEnviNFeSincrono(const std::string& protocolos, bool comRecibo)
{
    return respostaSoap(kServicoWsdl,
                        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>" + std::string(kVerAplic) + "</verAplic><cStat>104</cStat><xMotivo>Lote processado"
                        "</xMotivo><cUF>35</cUF><dhRecbto>" + kRecebimento + "</dhRecbto>" +
                            (comRecibo ? "<infRec><nRec>" + std::string(kRecibo) + "</nRec><tMed>1</tMed></infRec>"
                                       : std::string()) +
                            protocolos + "</retEnviNFe>");
}

// Status 103 means received but not yet processed: there is a receipt and no protocol, so the
// result has to be fetched with a second query, answered by retConsReciNFe under the same receipt
// number.
std::string AutoridadeDeTeste::retEnviNFeRecebido()
{
    return respostaSoap(kServicoWsdl,
                        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>" + std::string(kVerAplic) + "</verAplic><cStat>103</cStat><xMotivo>Lote recebido "
                        "com sucesso</xMotivo><cUF>35</cUF><dhRecbto>" + kRecebimento + "</dhRecbto><infRec><nRec>" +
                            kRecibo + "</nRec><tMed>1</tMed></infRec></retEnviNFe>");
}

// cStat and xMotivo here speak of the batch; each document's own result is inside protocolos.
std::string AutoridadeDeTeste::retConsReciNFe(int cStat, const std::string& xMotivo, const std::string& protocolos)
{
    return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4",
                        "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>" + std::string(kVerAplic) + "</verAplic><nRec>" + kRecibo + "</nRec><cStat>" +
                            std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
                            "<dhRecbto>" + kRecebimento + "</dhRecbto>" + protocolos + "</retConsReciNFe>");
}

// corpo follows the fixed elements as raw XML, for instance a protocol from protNFe.
std::string AutoridadeDeTeste::retConsSitNFe(int cStat, const std::string& xMotivo, const std::string& corpo)
{
    return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
                        "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>" + std::string(kVerAplic) + "</verAplic><cStat>" + std::to_string(cStat) +
                            "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>" + kRecebimento +
                            "</dhRecbto>" + corpo + "</retConsSitNFe>");
}

std::vector<std::string> AutoridadeDeTeste::corpos() const
{
    std::vector<std::string> resultado;
    for (const auto& pedido : sefaz->requests())
        resultado.push_back(pedido.body);
    return resultado;
}

std::vector<std::string> AutoridadeDeTeste::arquivosTerminadosEm(const std::string& fim) const
{
    std::vector<std::string> resultado;
    for (const std::string& arquivo : arquivosGravados())
        if (arquivo.ends_with(fim))
            resultado.push_back(arquivo);
    return resultado;
}

// Returns an empty string when xmllint exits with 0, otherwise its output, so a failed expectation
// shows the reason. The --nonet option keeps it from fetching schemas over the network. It needs
// the schema folder that SetUp has already required.
std::string AutoridadeDeTeste::schemaRecusadoPor(const std::string& xsd, const std::string& arquivo)
{
    std::string saida;
    const int status =
        runProgram({"xmllint", "--noout", "--nonet", "--schema", pastaSchemas() + "/" + xsd, arquivo}, &saida);
    return status == 0 ? std::string() : saida;
}

// The fixed text for the case without an exception differs from a real message, so a test
// expecting an error fails with a readable result. Exceptions not derived from std::exception pass
// through.
std::string AutoridadeDeTeste::falhaDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada levantado)";
}

}  // namespace qvx::test
