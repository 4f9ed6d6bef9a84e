// SOAP over HTTPS through the libcurl back end, against a loopback TLS server that requires the
// client certificate of the test PKI: replies, refusals, time-outs, the send thread, and the
// limits that hostile peers and settings meet (reply size, TLS version).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fiscal/core/component/dfe_send_thread.h"
#include "ssl_test_tools.h"
#include "support/tls_test_server.h"

namespace qvx {
namespace {

using namespace std::chrono;
using test::TestPki;
using test::TlsTestServer;

const std::string envelope =
    "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg>"
    "<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"
    "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
const std::string resposta = "<retConsStatServ><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo></retConsStatServ>";
const std::string acao = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";

std::unique_ptr<TlsTestServer> servidorConfiavel()
{
    const TestPki& pki = TestPki::instance();
    return std::make_unique<TlsTestServer>(pki.servidorPem, pki.servidorKey, pki.caPem);
}

std::string erroDoEnvio(TDFeSSL& ssl, const std::string& url)
{
    try {
        ssl.Enviar(envelope, url, acao);
    } catch (const EQvxDFeException& e) {
        return e.what();
    }
    return "(enviou)";
}

template <class F>
bool aguardar(F&& condicao, milliseconds limite = minutes(1))
{
    const auto fim = steady_clock::now() + limite;
    while (!condicao() && steady_clock::now() < fim)
        std::this_thread::sleep_for(milliseconds(20));
    return condicao();
}

TEST(Https, CannedReplyWithTheClientCertificate)
{
    auto servidor = servidorConfiavel();
    servidor->answer(200, resposta);
    auto ssl = test::facadeComCertificado();
    EXPECT_EQ(ssl->Enviar(envelope, servidor->url("/ws/NFeStatusServico4.asmx"), acao), resposta);
    EXPECT_EQ(ssl->HTTPResultCode(), 200);
    EXPECT_EQ(ssl->InternalErrorCode(), 0);

    const auto pedidos = servidor->requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].method, "POST");
    EXPECT_EQ(pedidos[0].path, "/ws/NFeStatusServico4.asmx");
    EXPECT_EQ(pedidos[0].body, envelope);
    EXPECT_NE(pedidos[0].clientSubject.find("CN=EMPRESA TESTE LTDA:" + TestPki::instance().cnpj), std::string::npos);
    EXPECT_NE(pedidos[0].headers.find("Content-Type: application/soap+xml; charset=utf-8; action=\"" + acao + "\""),
              std::string::npos)
        << pedidos[0].headers;

    // SOAP 1.1: the action goes in its own header.
    ssl->Enviar(envelope, servidor->url(), acao, "text/xml; charset=utf-8");
    EXPECT_NE(servidor->requests().back().headers.find("SOAPAction: \"" + acao + "\""), std::string::npos);
}

TEST(Https, Refusals)
{
    const TestPki& pki = TestPki::instance();
    TlsTestServer estranho(pki.estranhoPem, pki.estranhoKey, pki.caPem);
    estranho.answer(200, resposta);
    auto ssl = test::facadeComCertificado();
    const std::string naoConfiavel = erroDoEnvio(*ssl, estranho.url());
    EXPECT_EQ(naoConfiavel.rfind("O certificado do servidor não é confiável: " + estranho.url(), 0), 0u) << naoConfiavel;
    EXPECT_EQ(ssl->InternalErrorCode(), 60);
    EXPECT_TRUE(estranho.requests().empty());

    // Without the client certificate the server ends the handshake.
    auto servidor = servidorConfiavel();
    servidor->answer(200, resposta);
    ssl->SetUseCertificateHTTP(false);
    EXPECT_NE(erroDoEnvio(*ssl, servidor->url()), "(enviou)");
    EXPECT_TRUE(servidor->requests().empty());
    EXPECT_TRUE(aguardar([&] { return servidor->failedHandshakes() >= 1; }));
    ssl->SetUseCertificateHTTP(true);

    const std::pair<std::function<void()>, std::string> casos[] = {
        {[&] { servidor->answer(500, "<soap:Fault>Falha</soap:Fault>"); }, "Erro HTTP: 500\r\n<soap:Fault>Falha</soap:Fault>"},
        {[&] { ssl->SetProxyHost("127.0.0.1"), ssl->SetProxyPort("porta"); }, "Porta do proxy inválida: porta"},
    };
    for (const auto& [preparar, erro] : casos) {
        preparar();
        EXPECT_EQ(erroDoEnvio(*ssl, servidor->url()), erro);
    }
    ssl->SetProxyHost("");
    EXPECT_EQ(erroDoEnvio(*ssl, "http://127.0.0.1:1/ws"), "Endereço do serviço inválido (use https://): http://127.0.0.1:1/ws");

    TDFeSSL semCripto;
    semCripto.SetSSLHttpLib(httpOpenSSL);
    EXPECT_EQ(erroDoEnvio(semCripto, servidor->url()),
              "Certificado digital não disponível para a conexão HTTPS: carregue o certificado com SSLCryptLib "
              "cryOpenSSL.");
}

// A 1 MB error page: the message shows its first lines and says it was cut; the exception
// still holds the whole body for the log.
TEST(Https, AHugeErrorBodyIsShownCut)
{
    auto servidor = servidorConfiavel();
    std::string corpo;
    for (int i = 1; corpo.size() < 1024 * 1024; ++i)
        corpo += "linha " + std::to_string(i) + " da página de erro do servidor\n";
    servidor->answer(502, corpo);
    auto ssl = test::facadeComCertificado();
    try {
        ssl->Enviar(envelope, servidor->url(), acao);
        FAIL() << "enviou";
    } catch (const EQvxDFeErroHTTP& e) {
        const std::string mensagem = e.what();
        EXPECT_EQ(mensagem.rfind("Erro HTTP: 502\r\nlinha 1 da página de erro do servidor\n", 0), 0u);
        EXPECT_NE(mensagem.find("linha 10 da página"), std::string::npos);
        EXPECT_EQ(mensagem.find("linha 11 da página"), std::string::npos);
        EXPECT_NE(mensagem.find("[... resposta de " + std::to_string(corpo.size()) + " bytes cortada]"),
                  std::string::npos);
        EXPECT_LT(mensagem.size(), 2200u);
        EXPECT_EQ(e.RespostaCompleta, corpo);
    }
}

TEST(Https, SilentServerTimesOutWithinTheDeadline)
{
    // The reply comes a minute after the request, if the client is still there. A deadline of
    // two seconds ends the send with the request delivered and no reply; one taken as 2000 s,
    // or as zero seconds where that means no deadline, would wait for the reply and return it;
    // zero taken as "give up at once" would go before the request arrived. What ended the send
    // and what the server saw tell them apart, not how long the send took: the request reaches
    // the server within a hundredth of the deadline on a quiet machine.
    auto servidor = servidorConfiavel();
    servidor->answer(200, resposta, "application/soap+xml; charset=utf-8", minutes(1));
    auto ssl = test::facadeComCertificado();
    ssl->CarregarCertificado();  // the PKCS#12 decoding is not the send's
    ssl->SetTimeOut(2000);
    for (bool porThread : {false, true}) {
        ssl->SetTimeOutPorThread(porThread);
        EXPECT_EQ(erroDoEnvio(*ssl, servidor->url()), "Timeout - Não foi possível obter a resposta do servidor")
            << porThread;
        EXPECT_TRUE(aguardar([&] { return servidor->abandonedConnections() >= 1 + int(porThread); })) << porThread;
        EXPECT_EQ(servidor->requests().size(), 1u + porThread) << "the request was sent before the deadline ended it";
    }
}

TEST(Https, SendThreadDeliversTheReplyOrTheError)
{
    auto servidor = servidorConfiavel();
    servidor->answer(200, resposta, "application/soap+xml; charset=utf-8", milliseconds(300));
    auto ssl = test::facadeComCertificado();
    ssl->SetTimeOutPorThread(true);
    // The reply ends the wait, not the deadline: a deadline of ten minutes, which the bound of
    // one minute rules out ten times over, the bound two hundred times the 300 ms reply with its
    // handshake. A wait that slept to its deadline returns the same reply, so only a clock tells.
    ssl->SetTimeOut(600000);
    const auto inicio = steady_clock::now();
    EXPECT_EQ(ssl->Enviar(envelope, servidor->url(), acao), resposta);
    EXPECT_LT(steady_clock::now() - inicio, minutes(1));
    ssl->SetTimeOut(5000);

    const TestPki& pki = TestPki::instance();
    TlsTestServer estranho(pki.estranhoPem, pki.estranhoKey, pki.caPem);
    EXPECT_EQ(erroDoEnvio(*ssl, estranho.url()).rfind("Erro na thread de envio: O certificado do servidor não é confiável", 0),
              0u);

    EXPECT_THROW(TDFeSendThread::Iniciar(ssl.get(), ssl->SSLHttpClass(), "", servidor->url(), "", ""), EQvxDFeException);
    EXPECT_THROW(TDFeSendThread::Iniciar(nullptr, ssl->SSLHttpClass(), envelope, servidor->url(), "", ""),
                 EQvxDFeException);
}

TEST(Https, AbandonedSendSurvivesItsFacade)
{
    auto servidor = servidorConfiavel();
    servidor->answer(200, resposta, "application/soap+xml; charset=utf-8", milliseconds(600));

    // A send that times out is aborted, and the facade goes at once.
    {
        auto ssl = test::facadeComCertificado();
        ssl->SetTimeOutPorThread(true);
        ssl->SetTimeOut(100);
        EXPECT_EQ(erroDoEnvio(*ssl, servidor->url()), "Timeout - Não foi possível obter a resposta do servidor");
    }

    // A send thread that runs on to its reply after the facade, its certificate and its lock's
    // owner are gone.
    std::shared_ptr<TDFeSendThread> envio;
    {
        auto ssl = test::facadeComCertificado();
        ssl->CarregarCertificado();
        envio = TDFeSendThread::Iniciar(ssl.get(), ssl->SSLHttpClass(), envelope, servidor->url(), acao,
                                        "application/soap+xml; charset=utf-8");
        ssl->DescarregarCertificado();
    }
    EXPECT_TRUE(envio->AguardarAte(steady_clock::now() + seconds(10)));
    EXPECT_EQ(envio->ExceptMessage(), "");
    EXPECT_EQ(envio->Response(), resposta);
    EXPECT_NE(servidor->requests().back().clientSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
}

TEST(Https, EndlessReplyEndsAtTheSizeLimit)
{
    auto servidor = servidorConfiavel();
    servidor->endless();
    auto ssl = test::facadeComCertificado();
    // A deadline of ten minutes: the error names the size limit, which a send ended by its
    // deadline ("Timeout") would not.
    ssl->SetTimeOut(600000);
    const std::string erro = "Resposta do servidor maior que o limite de 8 MB: envio interrompido (" + servidor->url() + ")";
    for (bool porThread : {false, true}) {
        ssl->SetTimeOutPorThread(porThread);
        EXPECT_EQ(erroDoEnvio(*ssl, servidor->url()), (porThread ? "Erro na thread de envio: " : "") + erro);
    }
    EXPECT_TRUE(aguardar([&] { return servidor->abandonedConnections() >= 2; }));

    // The same connection serves a normal reply afterwards.
    servidor->answer(200, resposta);
    ssl->SetTimeOutPorThread(false);
    EXPECT_EQ(ssl->Enviar(envelope, servidor->url(), acao), resposta);
}

TEST(Https, TlsBelowVersion12IsRefusedNotObeyed)
{
    auto servidor = servidorConfiavel();
    servidor->answer(200, resposta);
    auto ssl = test::facadeComCertificado();
    const std::pair<TSSLType, std::string> casos[] = {
        {LT_TLSv1, "Protocolo TLSv1.0 não é mais aceito: a versão mínima é TLS 1.2; use LT_TLSv1_2 ou LT_all"},
        {LT_TLSv1_1, "Protocolo TLSv1.1 não é mais aceito: a versão mínima é TLS 1.2; use LT_TLSv1_2 ou LT_all"},
    };
    for (const auto& [versao, erro] : casos) {
        ssl->SetSSLType(versao);
        EXPECT_EQ(erroDoEnvio(*ssl, servidor->url()), erro);
    }
    EXPECT_TRUE(servidor->requests().empty());
    EXPECT_EQ(servidor->failedHandshakes(), 0);  // not even a connection was tried

    for (TSSLType versao : {LT_TLSv1_2, LT_all}) {
        ssl->SetSSLType(versao);
        EXPECT_EQ(ssl->Enviar(envelope, servidor->url(), acao), resposta) << versao;
    }
}

}  // namespace
}  // namespace qvx
