// The service-status query over mutual TLS to the loopback authority: results and message,
// the SOAP header by layout, the namespaces by state and layout, the wait it sets for the
// receipt polling, the refused server, the Integrador that carries NFC-e only, and the
// files of the request and the reply.

#include <gtest/gtest.h>

#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "support/contem.h"
#include "support/fake_integrador.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

// The action the request named in its content type.
std::string acaoDe(const TlsTestServer::Request& pedido)
{
    // Takes the text between the quotes that follow action= in the request headers. A request
    // without that marker gives an empty string, so a comparison with an expected action fails
    // instead of throwing.
    const std::size_t inicio = pedido.headers.find("action=\"");
    if (inicio == std::string::npos)
        return {};
    // The marker is eight characters long, so this is the index just after the opening quote. With
    // action="abc" at position 0, valor is 8, the closing quote is at 11 and three characters are
    // taken.
    const std::size_t valor = inicio + 8;
    return pedido.headers.substr(valor, pedido.headers.find('"', valor) - valor);
}

using StatusServico = AutoridadeDeTeste;

TEST_F(StatusServico, RunningServiceAnswersTrueWithItsFieldsAndAValidRequest)
{
    // The frozen clock fixes the file names checked further down: 10:16:05 on 14 March 2024
    // becomes the prefix 20240314101605. The reply's dhRecbto is expected at 10:16:00, five
    // seconds off the clock, so a field filled from the clock would not match.
    RelogioDFe::definir([] { return EncodeDateTime(2024, 3, 14, 10, 16, 5); });
    sefaz->enqueue(200, retConsStatServ(107, "Serviço em Operação", "<tMed>1</tMed>"));
    TNFeStatusServico& status = nfe->WebServices().StatusServico;

    ASSERT_TRUE(status.Executar());
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.xMotivo, "Serviço em Operação");
    EXPECT_EQ(status.verAplic, kVerAplic);
    EXPECT_EQ(status.cUF, 35);
    EXPECT_EQ(status.dhRecbto, EncodeDateTime(2024, 3, 14, 10, 16, 0));
    EXPECT_EQ(status.TMed, 1);
    // Comparing the whole vector checks the order and the number of state changes: one into the
    // query, one back to idle.
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stNFeStatusServico, stIdle}));

    const auto pedidos = sefaz->requests();
    // A fatal check, because the lines below index pedidos[0].
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_FALSE(contem(pedidos[0].body, "Header")) << "layout 4.00 sends no SOAP header";
    EXPECT_TRUE(contem(pedidos[0].body, "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                        "NFeStatusServico4\"><consStatServ"));
    EXPECT_EQ(acaoDe(pedidos[0]), "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");
    EXPECT_FALSE(pedidos[0].clientSubject.empty()) << "the client certificate goes along";

    const std::string pedido = caminho("Docs/20240314101605-ped-sta.xml");
    EXPECT_TRUE(contem(ler(pedido), "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ>"));
    EXPECT_EQ(schemaRecusadoPor("consStatServ_v4.00.xsd", pedido), "");
    EXPECT_TRUE(contem(ler(caminho("Docs/20240314101605-sta.xml")), "<cStat>107</cStat>"));
}

TEST_F(StatusServico, StoppedServiceGivesFalseWithReasonAndObservation)
{
    sefaz->enqueue(200, retConsStatServ(108, "Serviço Paralisado Momentaneamente", "<xObs>Manutenção</xObs>"));
    TNFeStatusServico& status = nfe->WebServices().StatusServico;
    // A service that answers but is stopped makes Executar return false rather than raise, so the
    // fields and Msg can still be read from the reply. Msg then joins xMotivo and xObs with a CR
    // LF.
    EXPECT_FALSE(status.Executar());
    EXPECT_EQ(status.cStat, 108);
    EXPECT_EQ(status.Msg, "Serviço Paralisado Momentaneamente\r\nManutenção");
    EXPECT_EQ(nfe->Status(), stIdle);
}

TEST_F(StatusServico, Layout310SendsTheHeaderWithStateAndDataVersion)
{
    // The same query under 4.00 sends no SOAP header; the older layout brings back nfeCabecMsg,
    // with the state code and the data version in it.
    nfe->Configuracoes().Geral().VersaoDF = ve310;
    sefaz->enqueue(200, retConsStatServ(107, "Serviço em Operação"));
    ASSERT_TRUE(nfe->WebServices().StatusServico.Executar());
    const std::string corpo = corpos().at(0);
    EXPECT_TRUE(contem(corpo, "<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                              "NfeStatusServico2\"><cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>"))
        << corpo;
}

TEST_F(StatusServico, NamespaceAndActionByStateLayoutAndTable)
{
    struct Caso {
        const char* uf;
        TpcnVersaoDF versao;
        TpcnTipoEmissao emissao;
        const char* acao;
    };
    // Bahia has its own namespace, with the method appended to the action, in normal emission;
    // under SVC-AN it gets the same NfeStatusServico2 action as São Paulo. The RJ row's action
    // ends in consultar, a segment that the namespace checked after the loop does not have.
    const Caso casos[] = {
        {"BA", ve310, teNormal, "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico/NfeStatusServicoNF"},
        {"BA", ve310, teSVCAN, "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2"},
        {"SP", ve310, teNormal, "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2"},
        {"RJ", ve400, teNormal, "http://rj.teste/wsdl/Status/consultar"},
    };
    nfe->Configuracoes().Geral().SetModeloDF(moNFe);
    for (const Caso& caso : casos) {
        // The component keeps its settings from one row to the next, so each row sets state,
        // layout and emission type again before its call.
        auto& configuracoes = nfe->Configuracoes();
        configuracoes.WebServices().SetUF(caso.uf);
        configuracoes.Geral().VersaoDF = caso.versao;
        configuracoes.Geral().SetFormaEmissao(caso.emissao);
        sefaz->enqueue(200, retConsStatServ(107, "Serviço em Operação"));
        EXPECT_TRUE(nfe->WebServices().StatusServico.Executar()) << caso.uf;
        // Requests pile up over the loop, so the last one is the request of this row.
        EXPECT_EQ(acaoDe(sefaz->requests().back()), caso.acao) << caso.uf << " " << caso.emissao;
    }
    // Reads the body of the last row, so this check depends on RJ staying at the end of the table.
    EXPECT_TRUE(contem(corpos().back(), "<nfeDadosMsg xmlns=\"http://rj.teste/wsdl/Status\">"));
}

TEST_F(StatusServico, AverageTimeSetsTheFirstReceiptWaitWhenAsked)
{
    auto& webServices = nfe->Configuracoes().WebServices();
    sefaz->enqueue(200, retConsStatServ(107, "Serviço em Operação", "<tMed>3</tMed>"));
    ASSERT_TRUE(nfe->WebServices().StatusServico.Executar());
    // The first reply already carries tMed 3, yet the wait stays at zero because the adjustment
    // has not been switched on. With the flag set, the same reply gives 3 seconds times 1000, that
    // is 3000 milliseconds.
    EXPECT_EQ(webServices.AguardarConsultaRet, 0u);

    webServices.AjustaAguardaConsultaRet = true;
    sefaz->enqueue(200, retConsStatServ(107, "Serviço em Operação", "<tMed>3</tMed>"));
    ASSERT_TRUE(nfe->WebServices().StatusServico.Executar());
    EXPECT_EQ(webServices.AguardarConsultaRet, 3000u);
}

TEST_F(StatusServico, ReplyElementWithANamespacePrefixIsTaken)
{
    sefaz->enqueue(200,
                   "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
                   "<ns2:nfeResultMsg xmlns:ns2=\"urn:x\"><retConsStatServ versao=\"4.00\"><tpAmb>2</tpAmb>"
                   "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo></retConsStatServ></ns2:nfeResultMsg>"
                   "</env:Body></env:Envelope>");
    EXPECT_TRUE(nfe->WebServices().StatusServico.Executar());
}

TEST_F(StatusServico, UntrustedServerIsRefusedBeforeAnythingIsSent)
{
    const TestPki& pki = TestPki::instance();
    TlsTestServer estranho(pki.estranhoPem, pki.estranhoKey, pki.caPem);
    // A good answer is prepared, so had the connection been accepted the query would have
    // succeeded; the failure can then come only from the refused certificate.
    estranho.answer(200, retConsStatServ(107, "Serviço em Operação"));
    // Routes the status service to the second server. The section and key have to match the model,
    // state, environment and layout in force, or the query would go to another address.
    gravar("QvxNFeServicos.ini", "[NFCe_SP_H]\nNfeStatusServico_4.00=" + estranho.url("/ws") + "\n");

    const std::string falha = falhaDe([&] { nfe->WebServices().StatusServico.Executar(); });
    EXPECT_TRUE(falha.starts_with("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente."))
        << falha;
    // Nothing was recorded, which shows that the connection broke off before the request was sent.
    EXPECT_TRUE(estranho.requests().empty());
    EXPECT_EQ(nfe->Status(), stIdle);
}

TEST_F(StatusServico, IntegradorCarriesNFCeCallsOnlyAndStaysLinkedAfterAFailedNFeCall)
{
    FakeIntegradorEmProcesso integrador;
    nfe->SetIntegrador(&integrador);

    nfe->Configuracoes().Geral().SetModeloDF(moNFe);
    sefaz->enqueue(500, "<soap:Fault>indisponível</soap:Fault>");
    // The text in parentheses is what falhaDe gives when nothing was raised, so being different
    // from it means the call failed with an exception.
    EXPECT_NE(falhaDe([&] { nfe->WebServices().StatusServico.Executar(); }), "(nada levantado)");
    EXPECT_EQ(sefaz->requests().size(), 1u) << "an NF-e goes over HTTPS";
    EXPECT_TRUE(integrador.comandos.empty());
    EXPECT_EQ(nfe->Integrador(), &integrador);

    nfe->Configuracoes().Geral().SetModeloDF(moNFCe);
    integrador.respostas.push_back(
        FakeIntegradorEmProcesso::respostaComRetorno(retConsStatServ(107, "Serviço em Operação")));
    EXPECT_TRUE(nfe->WebServices().StatusServico.Executar());
    // The count is still the one left by the failed NF-e call, so this second query added no HTTPS
    // request.
    EXPECT_EQ(sefaz->requests().size(), 1u) << "an NFC-e goes through the Integrador";
    ASSERT_EQ(integrador.comandos.size(), 1u);
    EXPECT_EQ(integrador.comandos[0].componente, "NFCE");
    EXPECT_EQ(integrador.comandos[0].metodo, "HNfeStatusServico2Soap12");
    EXPECT_EQ(integrador.parametro(0, "versaoDados"), "4.00");
    EXPECT_EQ(integrador.parametro(0, "cUF"), "35");
    std::string envelope;
    // The envelope travels as Base64 inside the dados parameter and has to be decoded before its
    // content can be searched.
    ASSERT_TRUE(DecodeBase64(integrador.parametro(0, "dados"), envelope));
    EXPECT_TRUE(contem(envelope, "<xServ>STATUS</xServ>"));
    // The component holds a plain pointer to a local object. It is unlinked here because the
    // fixture's nfe outlives the test body.
    nfe->SetIntegrador(nullptr);
}

TEST_F(StatusServico, RequestIsSavedBeforeTheSendAndTheReplyEvenWhenItCannotBeRead)
{
    RelogioDFe::definir([] { return EncodeDateTime(2024, 3, 14, 9, 0, 0); });
    nfe->Configuracoes().WebServices().Salvar = true;
    nfe->Configuracoes().WebServices().SetTimeOut(300);
    // The server accepts the request but sends nothing, so the call ends by the short timeout set
    // above. The request file must exist by then, which proves that it is written before the reply
    // is awaited.
    sefaz->silent();
    EXPECT_NE(falhaDe([&] { nfe->WebServices().StatusServico.Executar(); }), "(nada levantado)");
    EXPECT_TRUE(contem(ler(caminho("Docs/20240314090000-ped-sta.xml")), "<consStatServ"));
    EXPECT_FALSE(std::filesystem::exists(caminho("Docs/20240314090000-sta-soap.xml"))) << "no reply arrived";

    // Moving the clock on five minutes gives the second call its own file names, so files left by
    // the first cannot satisfy the checks below.
    RelogioDFe::definir([] { return EncodeDateTime(2024, 3, 14, 9, 5, 0); });
    // A reply that arrives but lacks the expected result element. Its raw text goes into the error
    // message and into the -sta-soap file.
    sefaz->answer(200, "<soap:Envelope><soap:Body><outraCoisa/></soap:Body></soap:Envelope>");
    const std::string falha = falhaDe([&] { nfe->WebServices().StatusServico.Executar(); });
    EXPECT_TRUE(contem(falha, "Erro ao obter resposta do webservice.\r\n<soap:Envelope>")) << falha;
    EXPECT_TRUE(contem(ler(caminho("Docs/20240314090500-sta-soap.xml")), "<outraCoisa/>"));
}

}  // namespace
}  // namespace qvx::test
