// The generic web-service call through a test service (a status query) owned by a small
// fiscal component: against the loopback tax authority that requires the client certificate,
// through the OnTransmit hook and through an Integrador double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../component/componente_teste.h"
#include "fiscal/core/component/dfe_webservice.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/component/mensagem_dfe.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "support/nfce_sample.h"
#include "support/sefaz_test_server.h"
#include "support/test_pki.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::mensagemDe;
using test::TComponenteTeste;
using test::TestPki;

using Passos = std::vector<std::string>;

// Declared before kAcao, which is built from it: constants in one source file are initialised in
// the order they are written.
const std::string kServico = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";
const std::string kAcao = kServico + "/nfeStatusServicoNF";
const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Must match, byte for byte, what DefinirDadosMsg generates, since the envelope and saved-file
// tests compare whole texts.
const std::string kPedido =
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
    "<xServ>STATUS</xServ></consStatServ>";
// Carries cStat 107, the one code TratarResposta accepts as success.
const std::string kRetorno =
    "<retConsStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo>"
    "</retConsStatServ>";
// The framework puts this text first and the cause after a line break, so expected messages are
// written as kErroMsg + "\r\n" + cause.
const std::string kErroMsg = "WebService Consulta Status serviço:";

// A status query that records each step it runs.
class TServicoTeste : public TDFeWebService {
public:
    // Keeps a reference to the caller's list, which must outlive the service.
    TServicoTeste(TQvxDFe* dono, Passos& passos) : TDFeWebService(dono), passos_(passos) {}

    std::string urlDoTeste;
    // An empty action is an error, while "*" asks for a call without an action.
    std::string acaoDoTeste = kAcao;
    bool assinar = false;
    // Names the element to be signed; a name that the sample document lacks makes signing fail.
    std::string docElementAssinado = "NFe";

    using TDFeWebService::VerificarSemResposta;

    void Clear() override
    {
        // Each step is recorded before the base method runs, so steps called from inside it appear
        // after it in the list.
        passos_.push_back("Clear");
        TDFeWebService::Clear();
    }

protected:
    void InicializarServico() override
    {
        passos_.push_back("InicializarServico");
        TDFeWebService::InicializarServico();
    }
    void DefinirURL() override
    {
        passos_.push_back("DefinirURL");
        URL = urlDoTeste;
    }
    void DefinirServicoEAction() override
    {
        passos_.push_back("DefinirServicoEAction");
        Servico = kServico;
        SoapAction = acaoDoTeste;
    }
    void DefinirDadosMsg() override
    {
        passos_.push_back("DefinirDadosMsg");
        // Set before anything else because the group's versao attribute below and the SOAP
        // header's versaoDados both read it.
        VersaoServico = "4.00";
        if (assinar) {
            // The signed XML ends up in DadosMsg, so the method returns here rather than let the
            // generator overwrite it.
            AssinarXML(test::nfceSample(1), docElementAssinado, "infNFe", "Falha ao assinar a NFC-e");
            return;
        }
        TGerador gerador;
        // The component's settings must be in the generator before the first field is written, as
        // they shape the text it produces.
        AjustarOpcoes(gerador.Opcoes);
        gerador.wGrupo("consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + VersaoServico + "\"");
        gerador.wCampo(tcInt, "FP03", "tpAmb", 1, 1, 1, 2);
        gerador.wCampo(tcInt, "FP04", "cUF", 2, 2, 1, 35);
        gerador.wCampo(tcStr, "FP05", "xServ", 6, 6, 1, "STATUS");
        gerador.wGrupo("/consStatServ");
        // Holds no XML declaration: the request is embedded in the envelope, where a declaration
        // would be malformed XML.
        DadosMsg = gerador.ArquivoFormatoXML;
    }
    void DefinirDadosIntegrador() override
    {
        // Runs only when an Integrador is attached to the component, so the ordinary step list
        // does not contain it.
        passos_.push_back("DefinirDadosIntegrador");
        TDFeWebService::DefinirDadosIntegrador();
    }
    void DefinirEnvelopeSoap() override
    {
        passos_.push_back("DefinirEnvelopeSoap");
        TDFeWebService::DefinirEnvelopeSoap();
    }
    void SalvarEnvio() override
    {
        passos_.push_back("SalvarEnvio");
        TDFeWebService::SalvarEnvio();
    }
    void EnviarDados() override
    {
        passos_.push_back("EnviarDados");
        TDFeWebService::EnviarDados();
    }
    bool TratarResposta() override
    {
        passos_.push_back("TratarResposta");
        TLeitor leitor;
        leitor.Arquivo = RetornoWS;
        // Stays empty when the reply has no such element, and that is what the check on the next
        // line turns into an error.
        RetWS = leitor.rExtrai(1, "retConsStatServ");
        VerificarSemResposta();
        // Read only after the check, so a reply without the element is logged as "Status: " with
        // nothing behind it.
        Msg = leitor.rCampo(tcStr, "xMotivo").AsString();
        return leitor.rCampo(tcInt, "cStat").AsInteger() == 107;
    }
    void SalvarResposta() override
    {
        passos_.push_back("SalvarResposta");
        TDFeWebService::SalvarResposta();
    }
    void FinalizarServico() override { passos_.push_back("FinalizarServico"); }
    std::string GerarVersaoDadosSoap() override { return "<versaoDados>" + VersaoServico + "</versaoDados>"; }
    std::string GerarMsgLog() override { return "Status: " + Msg; }
    // The exception is left out here because the framework appends its message to this text.
    std::string GerarMsgErro(const std::exception&) override { return kErroMsg; }

private:
    Passos& passos_;
};

// A descendant that supplies nothing.
class TServicoVazio : public TDFeWebService {
public:
    using TDFeWebService::TDFeWebService;
};

// The Integrador as the framework sees it: it keeps the parameters it was sent and answers
// the prepared reply, split at each "|".
class IntegradorDeTeste : public TQvxIntegradorBase {
public:
    std::string resposta;
    std::vector<std::string> parametrosEnviados;
    bool pediuNumeroDeSessao = false;

    void Clear() override
    {
        // Resets only the request side; the parts of the last reply stay until the next Enviar.
        NomeComponente.clear();
        NomeMetodo.clear();
        Parametros.clear();
    }
    std::string Enviar(bool AdicionarNumeroSessao) override
    {
        pediuNumeroDeSessao = AdicionarNumeroSessao;
        // Copied at the moment of sending, so a test can still inspect the parameters after the
        // caller has cleared them.
        parametrosEnviados = Parametros;
        // Parts left from an earlier reply would otherwise shift the positions at which the caller
        // looks for its fields.
        Respostas.clear();
        std::size_t inicio = 0;
        // The start moves past the separator only after the part is stored. For "1|2" the loop
        // stores "1" and leaves the start at "2".
        for (std::size_t fim; (fim = resposta.find('|', inicio)) != std::string::npos; inicio = fim + 1)
            Respostas.push_back(resposta.substr(inicio, fim - inicio));
        // Stores what follows the last separator, so a reply without any "|" still gives one part,
        // even when it is empty.
        Respostas.push_back(resposta.substr(inicio));
        return resposta;
    }
};

// Builds the envelope without the XML declaration, which callers add when the request is unsigned.
// Leaving out the header matches a service whose HeaderElement is empty.
std::string envelopeEsperado(bool comCabecalho = true)
{
    std::string e =
        "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">";
    if (comCabecalho)
        e += "<soap12:Header><nfeCabecMsg xmlns=\"" + kServico +
             "\"><cUF>35</cUF><versaoDados>4.00</versaoDados></nfeCabecMsg></soap12:Header>";
    e += "<soap12:Body><nfeDadosMsg xmlns=\"" + kServico + "\">" + kPedido + "</nfeDadosMsg></soap12:Body>";
    e += "</soap12:Envelope>";
    return e;
}

// Gives each test a component with the test certificate, a loopback server and a recording
// service. Steps and log lines go into the same list, so a test can check how the two interleave.
// The server's reply is left to the test; with none prepared it answers 500.
class WebService : public test::PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        const TestPki& pki = TestPki::instance();
        componente = CriarComponente<TComponenteTeste>();
        auto& configuracoes = componente->Configuracoes();
        configuracoes.Geral().SetSSLCryptLib(cryOpenSSL);
        configuracoes.Geral().SetSSLHttpLib(httpOpenSSL);
        configuracoes.Geral().SetSSLXmlSignLib(xsLibXml2);
        configuracoes.Certificados().SetArquivoPFX(pki.clienteP12);
        configuracoes.Certificados().SetSenha(pki.senha);
        componente->SSL().SetArquivoCA(pki.caPem);
        // Setting Tratado decides how an error ends: false lets the exception reach the caller,
        // true turns it into a log line. The flag is read at each call, so a test can switch it
        // midway.
        componente->OnGerarLog = [this](const std::string& linha, bool& Tratado) {
            passos.push_back("log: " + linha);
            Tratado = tratarErros;
        };
        servidor = test::servidorSefazDeTeste();
        servico = std::make_unique<TServicoTeste>(componente.get(), passos);
        servico->urlDoTeste = servidor->url("/ws/NFeStatusServico4.asmx");
        // Drops whatever was recorded while the objects were being set up, so step positions count
        // from the start of Executar.
        passos.clear();
    }

    void TearDown() override
    {
        // The message hook is global, and a test may have installed one that refers to its own
        // local variables, so it must go before the next test.
        ExibirMensagemDFe::restaurar();
        PastaDoPrograma::TearDown();
    }

    // This reply stays in force for every later request, unlike enqueue, which supplies one reply
    // that is used first.
    void responderStatus() { servidor->answer(200, test::respostaSoap(kServico, kRetorno)); }

    std::vector<std::string> arquivosSalvos() const
    {
        std::vector<std::string> nomes;
        // With an error code, a Docs folder that does not exist gives an empty list instead of an
        // exception, which is what the nothing-saved tests rely on.
        std::error_code erro;
        for (const auto& entrada : fs::directory_iterator(pasta_ / "Docs", erro))
            nomes.push_back(entrada.path().filename().string());
        // Directory order is unspecified, so the names are sorted to allow comparison with a fixed
        // list.
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    // Declared first and therefore destroyed last, after the service and the component hook that
    // write to it.
    Passos passos;
    bool tratarErros = false;
    std::unique_ptr<TComponenteTeste> componente;
    std::unique_ptr<test::TlsTestServer> servidor;
    std::unique_ptr<TServicoTeste> servico;
};

TEST_F(WebService, RespostaDoServidorComCertificadoDoCliente)
{
    responderStatus();
    EXPECT_TRUE(servico->Executar());
    EXPECT_EQ(servico->RetWS, kRetorno);
    EXPECT_EQ(servico->Msg, "Serviço em Operação");
    EXPECT_EQ(servico->RetornoWS, test::respostaSoap(kServico, kRetorno));

    const auto pedidos = servidor->requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].path, "/ws/NFeStatusServico4.asmx");
    // The subject is reported by the server, so this shows that the client certificate really was
    // presented in the handshake.
    EXPECT_NE(pedidos[0].clientSubject.find("CN=EMPRESA TESTE LTDA:" + TestPki::instance().cnpj), std::string::npos);
    // SOAP 1.2 carries the action as a parameter of Content-Type rather than in a SOAPAction
    // header.
    EXPECT_NE(pedidos[0].headers.find("Content-Type: application/soap+xml; charset=utf-8; action=\"" + kAcao + "\""),
              std::string::npos)
        << pedidos[0].headers;
}

TEST_F(WebService, EnvelopeByteAByte)
{
    responderStatus();
    servico->Executar();
    // Unsigned, so it travels as UTF-8 with its declaration.
    EXPECT_EQ(servidor->requests().at(0).body, kDeclaracao + envelopeEsperado());
    EXPECT_EQ(servico->EnvelopeSoap, kDeclaracao + envelopeEsperado());

    // The emptied element survives the Clear inside Executar, so this request and the signed one
    // below both go without a SOAP header.
    servico->HeaderElement.clear();
    servico->Executar();
    EXPECT_EQ(servidor->requests().at(1).body, kDeclaracao + envelopeEsperado(false));

    // A signed request goes as it is.
    servico->assinar = true;
    servico->Executar();
    const std::string assinado = servidor->requests().at(2).body;
    EXPECT_TRUE(assinado.starts_with("<soap12:Envelope xmlns:xsi=")) << assinado.substr(0, 80);
    EXPECT_NE(assinado.find("<nfeDadosMsg xmlns=\"" + kServico + "\"><NFe xmlns="), std::string::npos);
    EXPECT_NE(assinado.find("<SignatureValue>"), std::string::npos);
}

TEST_F(WebService, AcaoAsteriscoNaoEnviaAcao)
{
    responderStatus();
    servico->acaoDoTeste = "*";
    EXPECT_TRUE(servico->Executar());
    EXPECT_EQ(servico->SoapAction, "");
    const std::string cabecalhos = servidor->requests().at(0).headers;
    // The line break right after the charset shows that no further parameter follows it.
    EXPECT_NE(cabecalhos.find("Content-Type: application/soap+xml; charset=utf-8\r\n"), std::string::npos)
        << cabecalhos;
    EXPECT_EQ(cabecalhos.find("action="), std::string::npos);
}

TEST_F(WebService, PassosNaOrdem)
{
    responderStatus();
    ASSERT_TRUE(servico->Executar());
    // The reply is logged after it is read and before it is saved. DefinirDadosIntegrador is
    // missing because no Integrador is attached.
    EXPECT_EQ(passos, (Passos{"log: Inicio TServicoTeste", "InicializarServico", "Clear", "DefinirURL",
                              "DefinirServicoEAction", "DefinirDadosMsg", "DefinirEnvelopeSoap", "SalvarEnvio",
                              "EnviarDados", "TratarResposta", "log: Status: Serviço em Operação", "SalvarResposta",
                              "FinalizarServico"}));
}

TEST_F(WebService, FalhaDaLeituraAindaRegistraESalvaAResposta)
{
    // Status 200 lets the transport succeed, so the failure comes from reading a body without the
    // expected element.
    servidor->answer(200, "<soap:Envelope>sem retorno</soap:Envelope>");
    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }),
              kErroMsg + "\r\nErro ao obter resposta do webservice.\r\n<soap:Envelope>sem retorno</soap:Envelope>");
    // The unread reply is still logged and saved, and the error is reported only after that,
    // followed by FinalizarServico.
    EXPECT_EQ(Passos(passos.end() - 5, passos.end()),
              (Passos{"TratarResposta", "log: Status: ", "SalvarResposta",
                      "log: ERRO: " + kErroMsg +
                          "\r\nErro ao obter resposta do webservice.\r\n<soap:Envelope>sem retorno</soap:Envelope>",
                      "FinalizarServico"}));
}

TEST_F(WebService, FalhaNoEnvioNaoSalvaResposta)
{
    // The reply's file name is set and saving is on, so the empty folder shows that the save step
    // was skipped and not merely switched off.
    servico->ArqResp = "sta";
    componente->Configuracoes().WebServices().Salvar = true;
    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }),
              kErroMsg + "\r\nErro HTTP: 500\r\n<soap:Fault>Nenhuma resposta preparada no teste</soap:Fault>");
    EXPECT_EQ(Passos(passos.end() - 3, passos.end()),
              (Passos{"EnviarDados",
                      "log: ERRO: " + kErroMsg +
                          "\r\nErro HTTP: 500\r\n<soap:Fault>Nenhuma resposta preparada no teste</soap:Fault>",
                      "FinalizarServico"}));
    EXPECT_TRUE(arquivosSalvos().empty());

    // With the log hook handling it, the call ends with false.
    tratarErros = true;
    EXPECT_FALSE(servico->Executar());
}

TEST_F(WebService, ErrosDeInicializacaoParamAntesDoEnvio)
{
    servico->urlDoTeste = "";
    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }), "URL não definida para: TServicoTeste");
    // Errors before the request is built leave by a shorter way: no kErroMsg in front and no
    // FinalizarServico after them.
    EXPECT_EQ(passos.back(), "log: ERRO: URL não definida para: TServicoTeste");
    EXPECT_TRUE(std::find(passos.begin(), passos.end(), "FinalizarServico") == passos.end());

    // A valid URL is put back so that the empty action is the only thing left to fail.
    servico->urlDoTeste = servidor->url();
    servico->acaoDoTeste = "";
    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }), "SoapAction não definido para: TServicoTeste");
    EXPECT_TRUE(servidor->requests().empty());

    // Its steps are not recorded, so only log lines from this service reach the list.
    TServicoVazio vazio(componente.get());
    EXPECT_EQ(mensagemDe([&] { vazio.Executar(); }), "DefinirURL não implementado para: TServicoVazio");

    // Handled by the log hook, every missing piece becomes a log line and the call goes on
    // to its end.
    tratarErros = true;
    passos.clear();
    EXPECT_FALSE(vazio.Executar());
    // A base method that was not overridden reports itself, and the value it failed to supply is
    // then reported separately. That is why the URL and the service each appear twice.
    const Passos esperados = {"log: ERRO: DefinirURL não implementado para: TServicoVazio",
                              "log: ERRO: URL não definida para: TServicoVazio",
                              "log: ERRO: DefinirServicoEAction não implementado para: TServicoVazio",
                              "log: ERRO: Servico não definido para: TServicoVazio",
                              "log: ERRO: SoapAction não definido para: TServicoVazio",
                              "log: ERRO: DefinirDadosMsg não implementado para: TServicoVazio",
                              "log: ERRO: GerarVersaoDadosSoap não implementado para: TServicoVazio"};
    // Stops the test here if the list is too short, since the iterators below would otherwise run
    // past its end.
    ASSERT_GE(passos.size(), esperados.size() + 1);
    // Skips the start line at position 0 and compares only the seven entries after it; later ones
    // are left open.
    EXPECT_EQ(Passos(passos.begin() + 1, passos.begin() + 1 + static_cast<long>(esperados.size())), esperados);
}

TEST_F(WebService, DuasTentativasPeloOnTransmitError)
{
    int falhas = 0;
    std::vector<int> codigosHttp;
    componente->OnTransmitError = [&](int HttpError, int, const std::string& URL, const std::string& Dados,
                                      const std::string& SoapAction, bool& Retentar, bool&) {
        ++falhas;
        codigosHttp.push_back(HttpError);
        EXPECT_EQ(URL, servico->urlDoTeste);
        EXPECT_EQ(Dados, kDeclaracao + envelopeEsperado());
        EXPECT_EQ(SoapAction, kAcao);
        // Only the first failure asks for another attempt, so two failures in a row make two
        // requests and then raise the error.
        Retentar = falhas == 1;
    };
    EXPECT_NE(mensagemDe([&] { servico->Executar(); }).find("Erro HTTP: 500"), std::string::npos);
    EXPECT_EQ(servidor->requests().size(), 2u);
    EXPECT_EQ(codigosHttp, (std::vector<int>{500, 500}));

    // A failure and then the reply: the second attempt is the answer.
    falhas = 0;
    // Used once, ahead of the standing reply: the first attempt gets 503 and the retry gets 200.
    // The count reaches 4 because the two earlier requests are still in the list.
    servidor->enqueue(503, "<soap:Fault>Ocupado</soap:Fault>");
    responderStatus();
    EXPECT_TRUE(servico->Executar());
    EXPECT_EQ(falhas, 1);
    EXPECT_EQ(servidor->requests().size(), 4u);
}

TEST_F(WebService, TratadoSemRetentarEncerraSemResposta)
{
    // Handled without a retry means the transport error is dropped and the call goes on with no
    // reply. The error then comes from TratarResposta, with no body to append.
    componente->OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&, bool&,
                                     bool& Tratado) { Tratado = true; };
    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }), kErroMsg + "\r\nErro ao obter resposta do webservice.");
    EXPECT_EQ(servidor->requests().size(), 1u);
}

TEST_F(WebService, CertificadoVencidoEhRecusado)
{
    responderStatus();
    const TDateTime vencimento = componente->SSL().CertDataVenc();
    const PartesDataHora v = DecodeDateTime(vencimento);
    // Room for the ten characters of dd/mm/yyyy and the terminator.
    char data[16];
    std::snprintf(data, sizeof data, "%02d/%02d/%04d", v.dia, v.mes, v.ano);
    // Moves the clock to one day after the expiry date read from the certificate, so the test does
    // not depend on the real date.
    RelogioDFe::definir([vencimento] { return IncDay(vencimento, 1); });

    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }),
              kErroMsg + "\r\nData de Validade do Certificado já expirou: " + data);
    // The validity check comes before any connection, so the server sees nothing.
    EXPECT_TRUE(servidor->requests().empty());

    // Without the check the certificate still opens the connection (the server does not
    // share the test's clock).
    componente->Configuracoes().Certificados().VerificarValidade = false;
    EXPECT_TRUE(servico->Executar());
}

TEST_F(WebService, ArquivosComOsNomesDoPrefixo)
{
    responderStatus();
    // Fixes the file-name prefix: 5 March 2024, 10:20:30 becomes 20240305102030.
    RelogioDFe::definir([] { return EncodeDateTime(2024, 3, 5, 10, 20, 30); });
    componente->Configuracoes().WebServices().Salvar = true;
    servico->ArqEnv = "ped-sta";
    servico->ArqResp = "sta";
    ASSERT_TRUE(servico->Executar());
    // This switch saves both the bare message and its envelope, for request and reply. The "-soap"
    // names sort first because "-" comes before "." in ASCII.
    EXPECT_EQ(arquivosSalvos(), (std::vector<std::string>{"20240305102030-ped-sta-soap.xml",
                                                          "20240305102030-ped-sta.xml",
                                                          "20240305102030-sta-soap.xml", "20240305102030-sta.xml"}));
    const std::string docs = caminho("Docs/");
    // The bare files gain a declaration that the messages in memory lack, whereas the reply's
    // envelope is saved exactly as it arrived.
    EXPECT_EQ(ler(docs + "20240305102030-ped-sta.xml"), kDeclaracao + kPedido);
    EXPECT_EQ(ler(docs + "20240305102030-ped-sta-soap.xml"), kDeclaracao + envelopeEsperado());
    EXPECT_EQ(ler(docs + "20240305102030-sta.xml"), kDeclaracao + kRetorno);
    EXPECT_EQ(ler(docs + "20240305102030-sta-soap.xml"), test::respostaSoap(kServico, kRetorno));
}

TEST_F(WebService, PrefixoDoEnvioEDaRespostaPeloRelogio)
{
    TDateTime agora = EncodeDateTime(2024, 3, 5, 10, 20, 30);
    RelogioDFe::definir([&agora] { return agora; });
    // The general switch saves only the bare messages, so two files are expected and neither is a
    // "-soap" one.
    componente->Configuracoes().Geral().Salvar = true;
    servico->ArqEnv = "ped-sta";
    servico->ArqResp = "sta";
    componente->OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                                 std::string& Resposta, int&, int&) {
        Resposta = kRetorno;
        // Advances the clock by a second while the request is in flight. The prefixes ending in 30
        // and 31 then show that each name is taken when its file is written.
        agora = EncodeDateTime(2024, 3, 5, 10, 20, 31);
    };
    ASSERT_TRUE(servico->Executar());
    EXPECT_EQ(arquivosSalvos(), (std::vector<std::string>{"20240305102030-ped-sta.xml", "20240305102031-sta.xml"}));

    // Both switches off: nothing is written.
    fs::remove_all(pasta_ / "Docs");
    componente->Configuracoes().Geral().Salvar = false;
    componente->Configuracoes().WebServices().Salvar = false;
    ASSERT_TRUE(servico->Executar());
    EXPECT_TRUE(arquivosSalvos().empty());
}

TEST_F(WebService, OnTransmitEmLugarDoHttps)
{
    std::string dados, url, acao, tipo;
    int codigoInterno = 0;
    std::string resposta = test::respostaSoap(kServico, kRetorno);
    // With this hook set, nothing reaches the server. The reply and the internal code are read
    // from the captured variables at each call, so the steps below change them without installing
    // a new hook.
    componente->OnTransmit = [&](const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                                 const std::string& MimeType, std::string& Resposta, int& HTTPResultCode,
                                 int& InternalErrorCode) {
        dados = Dados, url = URL, acao = SoapAction, tipo = MimeType;
        Resposta = resposta;
        HTTPResultCode = 200;
        InternalErrorCode = codigoInterno;
    };
    EXPECT_TRUE(servico->Executar());
    EXPECT_EQ(dados, kDeclaracao + envelopeEsperado());
    EXPECT_EQ(url, servico->urlDoTeste);
    EXPECT_EQ(acao, kAcao);
    EXPECT_EQ(tipo, "");
    EXPECT_TRUE(servidor->requests().empty());

    // An empty reply reaches TratarResposta.
    resposta.clear();
    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }), kErroMsg + "\r\nErro ao obter resposta do webservice.");
    // The last five entries are TratarResposta, the status line, SalvarResposta, the error line
    // and FinalizarServico.
    EXPECT_EQ(passos[passos.size() - 5], "TratarResposta");

    // The reply is still empty here, yet the message differs: a nonzero internal code fails the
    // call even with HTTP status 200, before the reply is read.
    codigoInterno = 12;
    EXPECT_EQ(mensagemDe([&] { servico->Executar(); }), kErroMsg + "\r\nErro ao Transmitir");
}

TEST_F(WebService, PeloIntegrador)
{
    IntegradorDeTeste integrador;
    componente->SetIntegrador(&integrador);
    // Splits into seven parts, and the web service's reply is the seventh, in Base64.
    integrador.resposta = "1|08000|0|Consulta realizada|x|y|" + EncodeBase64(test::respostaSoap(kServico, kRetorno));
    EXPECT_TRUE(servico->Executar());
    EXPECT_EQ(servico->RetWS, kRetorno);
    EXPECT_TRUE(integrador.pediuNumeroDeSessao);
    // The parameter order is part of the check, and the envelope travels whole, declaration
    // included, in Base64.
    EXPECT_EQ(integrador.parametrosEnviados,
              (std::vector<std::string>{"versaoDados=4.00", "cUF=35",
                                        "dados=" + EncodeBase64(kDeclaracao + envelopeEsperado())}));
    // Position 0 is the start line and Clear takes a place of its own, which puts the request data
    // at 5 and the Integrador's parameters at 6.
    EXPECT_EQ(passos[5], "DefinirDadosMsg");
    EXPECT_EQ(passos[6], "DefinirDadosIntegrador");
    EXPECT_TRUE(servidor->requests().empty());

    // A reply that is not Base64 is taken as it is.
    integrador.resposta = "1|08000|0|ok|x|y|" + kRetorno;
    EXPECT_TRUE(servico->Executar());

    // One or two parts are too few to read at all. With the code 08098 the third part becomes the
    // message, and six parts lack the seventh that should hold the reply.
    const std::pair<std::string, std::string> falhas[] = {
        {"1", "Resposta do Integrador inválida"},
        {"1|2", "Resposta do Integrador inválida"},
        {"1|08098|Integrador ocupado|z", "Integrador ocupado"},
        {"1|2|3|4|5|6", "Resposta do Integrador sem o retorno do webservice"},
    };
    for (const auto& [resposta, mensagem] : falhas) {
        integrador.resposta = resposta;
        EXPECT_EQ(mensagemDe([&] { servico->Executar(); }), kErroMsg + "\r\n" + mensagem) << resposta;
    }
}

TEST_F(WebService, AssinaturaDoPedido)
{
    responderStatus();
    servico->assinar = true;
    ASSERT_TRUE(servico->Executar());
    EXPECT_NE(servico->DadosMsg.find("<DigestValue>"), std::string::npos);

    servico->docElementAssinado = "NFeAusente";
    const std::string erro = mensagemDe([&] { servico->Executar(); });
    // Searching from position 0 makes this a prefix test, because the rest of the message is the
    // signing step's own detail. The prefix is the text passed to AssinarXML, not kErroMsg.
    EXPECT_EQ(erro.rfind("Falha ao assinar a NFC-e\r\n", 0), 0u) << erro;
}

TEST_F(WebService, MensagemExibidaQuandoVisualizar)
{
    std::vector<std::string> exibidas;
    // Collects the messages in place of showing them; the list is local, so TearDown has to remove
    // the hook.
    ExibirMensagemDFe::definir([&](const std::string& m) { exibidas.push_back(m); });
    responderStatus();
    servico->Executar();
    EXPECT_TRUE(exibidas.empty());

    componente->Configuracoes().WebServices().Visualizar = true;
    servico->Executar();
    // Only the reply's message is shown, never the start line.
    EXPECT_EQ(exibidas, (std::vector<std::string>{"Status: Serviço em Operação"}));
}

TEST_F(WebService, OpcoesDoGeradorVemDaConfiguracao)
{
    auto& configuracoes = componente->Configuracoes();
    configuracoes.Geral().SetFormatoAlerta("%MSG% em %TAG%");
    configuracoes.Geral().RetirarAcentos = false;
    configuracoes.Geral().IdentarXML = true;
    configuracoes.WebServices().QuebradeLinha = ";";
    configuracoes.WebServices().TimeZoneConf().SetModoDeteccao(tzManual);
    configuracoes.WebServices().TimeZoneConf().SetTimeZoneStr("-04:00");
    TGeradorOpcoes opcoes;
    // Besides filling the options passed in, this also applies the configured time zone to the
    // global TimeZoneConf, which is checked below.
    servico->AjustarOpcoes(opcoes);
    EXPECT_EQ(opcoes.FormatoAlerta, "%MSG% em %TAG%");
    EXPECT_FALSE(opcoes.RetirarAcentos);
    EXPECT_TRUE(opcoes.RetirarEspacos);
    EXPECT_TRUE(opcoes.IdentarXML);
    EXPECT_EQ(opcoes.QuebraLinha, ";");
    EXPECT_EQ(TimeZoneConf().TimeZoneStr(), "-04:00");
    // The global setting outlives the test, so it is put back to avoid shifting the times of tests
    // that run later.
    TimeZoneConf().SetModoDeteccao(tzSistema);

    // The bare class name is expected, without the enclosing namespaces, as it goes into log lines
    // and error messages.
    EXPECT_EQ(servico->NomeClasse(), "TServicoTeste");
    servico->RetornoWS = "<x/>";
    // RetWS is empty at this point, and that decides the error; RetornoWS only supplies the text
    // after the line break.
    EXPECT_EQ(mensagemDe([&] { servico->VerificarSemResposta(); }), "Erro ao obter resposta do webservice.\r\n<x/>");
}

}  // namespace
}  // namespace qvx
