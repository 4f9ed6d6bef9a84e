// The taxpayer-registry query, the generic send and the NFC-e CSC administration over mutual
// TLS to the loopback authority: the request each key gives, Mato Grosso's envelope, the
// registrations of the reply, the raw reply of the generic send and the addresses it
// refuses, and a CSC that reaches no file, log line or error text and never the Integrador.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "support/contem.h"
#include "support/fake_integrador.h"

namespace qvx::test {
namespace {

// The registry tests use this address in both directions: as the namespace of the fake reply and,
// in the requests, as the expected namespace and the stem of the expected action.
constexpr const char* kCadastroWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4";
constexpr const char* kCscWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe";
// The tests send this code in their revocation requests, while kCSCNovo appears only in replies.
// With two distinct values, the leak test covers both what the component sends and what it
// receives.
constexpr const char* kCSCRevogado = "A1B2C3D4E5F6G7H8";
constexpr const char* kCSCNovo = "Z9Y8X7W6V5U4T3S2";

// The element `nome` of the text, from its start tag to its end tag.
std::string elemento(const std::string& texto, const std::string& nome)
{
    // The start tag is matched without its closing bracket, so an element with attributes such as
    // "<ConsCad xmlns=..." is found. The match is by prefix, so a longer name beginning with
    // `nome` would be found too.
    const std::size_t inicio = texto.find("<" + nome);
    const std::string fim = "</" + nome + ">";
    const std::size_t final = texto.find(fim, inicio);
    // A missing start or end tag gives an empty string. When the start is absent, the search for
    // the end begins at npos and finds nothing either.
    return inicio == std::string::npos || final == std::string::npos ? std::string()
                                                                       : texto.substr(inicio, final + fim.size() - inicio);
}

// `registros` goes in as raw XML after cUF. An empty string gives an infCons without any infCad,
// which is how the rejected query is simulated.
std::string retConsCad(int cStat, const std::string& xMotivo, const std::string& registros)
{
    return respostaSoap(kCadastroWsdl,
                        "<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons>"
                        "<verAplic>SP_CAD_2</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                            xMotivo + "</xMotivo><UF>SP</UF><IE>110042490114</IE><dhCons>2024-03-14T10:16:00-03:00"
                            "</dhCons><cUF>35</cUF>" + registros + "</infCons></retConsCad>");
}

// `chave` is a whole element, such as "<CNPJ>11222333000181</CNPJ>", or empty for a registration
// without a CNPJ or CPF. Neither argument is escaped, so a name with an ampersand must arrive
// already written as "&amp;".
std::string infCad(const std::string& chave, const std::string& nome)
{
    return "<infCad><IE>110042490114</IE>" + chave + "<UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
           "<indCredCTe>4</indCredCTe><xNome>" + nome + "</xNome><CNAE>4711302</CNAE><dIniAtiv>2010-05-02"
           "</dIniAtiv><ender><xLgr>Rua das Flores</xLgr><nro>10</nro><xBairro>Centro</xBairro><cMun>3550308"
           "</cMun><xMun>São Paulo</xMun><CEP>1001000</CEP></ender></infCad>";
}

// indOp is fixed at 1 whatever operation was asked for, so a test that reads the operation from
// the reply gets the query. `codigos` is raw XML, empty for a reply without codes.
std::string retAdmCscNFCe(int cStat, const std::string& xMotivo, const std::string& codigos)
{
    return respostaSoap(kCscWsdl, "<retAdmCscNFCe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                  "<tpAmb>2</tpAmb><indOp>1</indOp><cStat>" + std::to_string(cStat) +
                                      "</cStat><xMotivo>" + xMotivo + "</xMotivo>" + codigos + "</retAdmCscNFCe>",
                        "cscNFCeResult");
}

// Each test queues the authority's replies first, then runs the service and inspects what the
// loopback server received. The two helpers look at the traces of a call: the last request against
// an official schema, and the saved files against a piece of text.
class CadastroECSC : public AutoridadeDeTeste {
protected:
    // Empty when the official schema accepts the element `raiz` of the last request.
    std::string ultimoPedidoRecusadoPor(const std::string& xsd, const std::string& raiz)
    {
        // The schema describes only the inner message, so the element is cut out of its SOAP
        // envelope and saved to a file for the validator. At least one request must have been
        // received, since back() on an empty list is undefined.
        gravar("pedido.xml", elemento(corpos().back(), raiz));
        return schemaRecusadoPor(xsd, caminho("pedido.xml"));
    }

    // Files under the program folder, other than the endpoint table, holding `trecho`.
    std::vector<std::string> arquivosCom(const std::string& trecho) const
    {
        std::vector<std::string> achados;
        for (const std::string& arquivo : arquivosGravados()) {
            std::ifstream entrada(arquivo, std::ios::binary);
            // The whole file is read as raw bytes, so the text is found wherever it stands, even
            // in a file that is not well-formed XML.
            const std::string conteudo((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
            if (contem(conteudo, trecho))
                achados.push_back(arquivo);
        }
        return achados;
    }
};

TEST_F(CadastroECSC, RegistryQueryWritesTheLastKeySetAndAValidRequest)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFeConsultaCadastro&)> chaves;
        const char* esperado;
    };
    // The cases share one query object, so each starts with the key left by the one before. The
    // third begins with the IE of the second and must still send only a CPF: 11 digits given as a
    // CNPJ are taken as a CPF, and the IE is dropped. An empty CNPJ, in the second case, does not
    // erase the IE. The closing infCons tag in each expected text proves that no other key
    // follows.
    const Caso casos[] = {
        {"CNPJ then IE", [](auto& c) { c.SetCNPJ("11222333000181"); c.SetIE("110042490114"); },
         "<UF>SP</UF><IE>110042490114</IE></infCons>"},
        {"IE then empty CNPJ", [](auto& c) { c.SetIE("110042490114"); c.SetCNPJ(""); },
         "<UF>SP</UF><IE>110042490114</IE></infCons>"},
        {"11-digit CNPJ", [](auto& c) { c.SetCNPJ("12345678909"); }, "<UF>SP</UF><CPF>12345678909</CPF></infCons>"},
        {"CPF after IE", [](auto& c) { c.SetIE("110042490114"); c.SetCPF("12345678909"); },
         "<UF>SP</UF><CPF>12345678909</CPF></infCons>"},
    };
    TNFeConsultaCadastro& cadastro = nfe->WebServices().ConsultaCadastro;
    for (const Caso& caso : casos) {
        caso.chaves(cadastro);
        // The reply must be queued before Executar, which sends the request and waits for the
        // answer within the call.
        sefaz->enqueue(200, retConsCad(111, "Consulta cadastro com uma ocorrência", infCad("", "Loja")));
        EXPECT_TRUE(cadastro.Executar()) << caso.nome;
        const std::string corpo = corpos().back();
        EXPECT_TRUE(contem(corpo, caso.esperado)) << caso.nome << "\n" << corpo;
        EXPECT_TRUE(contem(corpo, "<nfeDadosMsg xmlns=\"" + std::string(kCadastroWsdl) +
                                      "\"><ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">"))
            << corpo;
        EXPECT_TRUE(contem(sefaz->requests().back().headers, "action=\"" + std::string(kCadastroWsdl) +
                                                                 "/consultaCadastro\""));
        EXPECT_EQ(ultimoPedidoRecusadoPor("consCad_v2.00.xsd", "ConsCad"), "") << caso.nome;
    }
    EXPECT_EQ(cadastro.UF, "SP") << "the configured state is kept after the first run";
}

TEST_F(CadastroECSC, MatoGrossoInLowerCaseGetsItsOwnEnvelopeAndTheNextStateTheUsualOne)
{
    TNFeConsultaCadastro& cadastro = nfe->WebServices().ConsultaCadastro;
    // The state is given in lower case on purpose: the request must carry "MT" and the endpoint
    // must be the one of /ws/MT. In this state's envelope a consultaCadastro element wraps
    // nfeDadosMsg and takes over the service namespace.
    cadastro.UF = "mt";
    cadastro.SetIE("130000019");
    sefaz->enqueue(200, retConsCad(111, "Consulta cadastro com uma ocorrência", infCad("", "Loja")));
    EXPECT_TRUE(cadastro.Executar());
    EXPECT_TRUE(contem(corpos().back(), "<soap12:Body><consultaCadastro xmlns=\"" + std::string(kCadastroWsdl) +
                                            "\"><nfeDadosMsg><ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                            "versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>MT</UF>"))
        << corpos().back();
    EXPECT_EQ(sefaz->requests().back().path, "/ws/MT/NfeConsultaCadastro");

    // The same object goes back to São Paulo, which shows that the special envelope is chosen
    // again for each run and does not stick.
    cadastro.UF = "SP";
    sefaz->enqueue(200, retConsCad(111, "Consulta cadastro com uma ocorrência", infCad("", "Loja")));
    EXPECT_TRUE(cadastro.Executar());
    EXPECT_TRUE(contem(corpos().back(), "<soap12:Body><nfeDadosMsg xmlns=\"" + std::string(kCadastroWsdl) + "\">"));
}

TEST_F(CadastroECSC, RegistrationsOfTheReplyAndTheResultByStatus)
{
    TNFeConsultaCadastro& cadastro = nfe->WebServices().ConsultaCadastro;
    cadastro.SetIE("110042490114");
    // The three entries differ in their key: a full CNPJ, one of 13 digits that lost its leading
    // zero, and a CPF of 9 digits that lost two. Reading must restore them to 14 and 11 digits, so
    // 345678909 becomes 00345678909.
    sefaz->enqueue(200, retConsCad(112, "Consulta cadastro com mais de uma ocorrência",
                                   infCad("<CNPJ>11222333000181</CNPJ>", "Matriz") +
                                       infCad("<CNPJ>1222333000109</CNPJ>", "Filial &amp; Cia") +
                                       infCad("<CPF>345678909</CPF>", "Produtor")));
    ASSERT_TRUE(cadastro.Executar());
    TRetConsCad& resposta = cadastro.RetConsCad();
    ASSERT_EQ(resposta.InfCad.Count(), 3);
    EXPECT_EQ(resposta.InfCad[0].xNome, "Matriz");
    EXPECT_EQ(resposta.InfCad[1].CNPJ, "01222333000109") << "a short CNPJ is filled to 14";
    EXPECT_EQ(resposta.InfCad[1].xNome, "Filial & Cia");
    EXPECT_EQ(resposta.InfCad[2].CPF, "00345678909");
    EXPECT_EQ(resposta.InfCad[2].CNAE, 4711302);
    EXPECT_EQ(resposta.InfCad[2].dIniAtiv, EncodeDate(2010, 5, 2));
    EXPECT_EQ(resposta.InfCad[2].xMun, "São Paulo");
    EXPECT_EQ(resposta.InfCad[2].CEP, 1001000);
    // The last entry has a CPF and no CNPJ, so the reply-level CNPJ ends empty although two
    // earlier entries had one.
    EXPECT_EQ(resposta.CNPJ, "") << "the reply-level keys are the last entry's";
    EXPECT_EQ(resposta.CPF, "00345678909");
    EXPECT_EQ(cadastro.cStat, 112);
    EXPECT_EQ(cadastro.cUF, 35);
    EXPECT_EQ(cadastro.DhCons, EncodeDateTime(2024, 3, 14, 10, 16, 0));
    // The recorded changes are compared before the second query, which would add its own to the
    // same list.
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stNFeCadastro, stIdle}));

    sefaz->enqueue(200, retConsCad(259, "Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF", ""));
    // A rejection by status is reported through the return value and Msg, without an exception,
    // unlike the CSC administration further down.
    EXPECT_FALSE(cadastro.Executar());
    EXPECT_EQ(cadastro.Msg, "Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF");
    // The count is 1 even when the authority sent no registration, so a caller cannot detect an
    // empty result by comparing it with zero. The entries of the previous reply are gone.
    ASSERT_EQ(cadastro.RetConsCad().InfCad.Count(), 1) << "no registration gives one empty entry";
    EXPECT_EQ(cadastro.RetConsCad().InfCad[0].xNome, "");
}

TEST_F(CadastroECSC, GenericSendReturnsTheRawBodyAndSavesNothing)
{
    // Saving is switched on so that the unchanged file list checked later means something: the
    // generic send writes nothing even when the setting asks for files.
    nfe->Configuracoes().WebServices().Salvar = true;
    const auto antes = arquivosGravados();
    TNFeEnvioWebService& envio = nfe->WebServices().EnvioWebService;
    envio.URLEnvio = sefaz->url("/ws/generico");
    envio.SoapActionEnvio = "http://exemplo.teste/wsdl/Servico/operacao";
    envio.XMLEnvio = "<pedido versao=\"1.23\"><item>1</item></pedido>";
    sefaz->enqueue(200, respostaSoap("http://exemplo.teste/wsdl/Servico", "<resposta><cStat>1</cStat></resposta>"));

    ASSERT_TRUE(envio.Executar());
    // The version is taken from the versao attribute of the XML to send, here 1.23, and not from
    // the configured layout.
    EXPECT_EQ(envio.Versao(), "1.23");
    EXPECT_EQ(envio.RetWS, "<nfeResultMsg xmlns=\"http://exemplo.teste/wsdl/Servico\"><resposta><cStat>1</cStat>"
                           "</resposta></nfeResultMsg>");
    // The namespace of nfeDadosMsg is the whole action, operation included. The registry query
    // differs: its namespace stops at the service and only the action header adds the operation.
    EXPECT_TRUE(contem(corpos().back(), "<nfeDadosMsg xmlns=\"http://exemplo.teste/wsdl/Servico/operacao\"><pedido "
                                        "versao=\"1.23\"><item>1</item></pedido></nfeDadosMsg>"));
    EXPECT_TRUE(contem(sefaz->requests().back().headers, "action=\"http://exemplo.teste/wsdl/Servico/operacao\""));
    EXPECT_EQ(arquivosGravados(), antes);
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stEnvioWebService, stIdle}));

    // Layout 3.10 brings the nfeCabecMsg header into the envelope. The new XML has no versao
    // attribute, so versaoDados goes out empty instead of keeping the 1.23 of the previous send.
    nfe->Configuracoes().Geral().VersaoDF = ve310;
    envio.XMLEnvio = "<pedido><item>1</item></pedido>";
    sefaz->enqueue(200, respostaSoap("http://exemplo.teste/wsdl/Servico", "<resposta/>"));
    ASSERT_TRUE(envio.Executar());
    EXPECT_TRUE(contem(corpos().back(), "<cUF>35</cUF><versaoDados></versaoDados></nfeCabecMsg>")) << corpos().back();
}

TEST_F(CadastroECSC, GenericSendRefusesAnAddressItCannotVerifyAndMissingInputsBeforeSending)
{
    struct Caso {
        std::string url;
        std::string acao;
        std::string falha;
    };
    std::string http = sefaz->url("/ws");
    // Replacing the five letters of "https" keeps the host, port and path of the running server,
    // so only the scheme can be the cause of the refusal.
    http.replace(0, 5, "http");
    // Each case breaks one input and leaves the other valid. The last uses a good https address
    // with no action, so its message is about the service and not the URL.
    const Caso casos[] = {
        {http, "urn:acao", "Endereço \"" + http + "\" recusado: o envio só é feito a endereços https://."},
        {"ftp://127.0.0.1/ws", "urn:acao", "recusado: o envio só é feito a endereços https://."},
        {"", "urn:acao", "URL não definida para: TNFeEnvioWebService"},
        {sefaz->url("/ws/generico"), "", "Servico não definido para: TNFeEnvioWebService"},
    };
    TNFeEnvioWebService& envio = nfe->WebServices().EnvioWebService;
    envio.XMLEnvio = "<pedido/>";
    for (const Caso& caso : casos) {
        envio.URLEnvio = caso.url;
        envio.SoapActionEnvio = caso.acao;
        const std::string falha = falhaDe([&] { envio.Executar(); });
        EXPECT_TRUE(contem(falha, caso.falha)) << falha;
    }
    // No reply was queued and no request arrived, so the four refusals happen before anything is
    // sent. The status must also be idle again after an exception, not only after a normal return.
    EXPECT_TRUE(sefaz->requests().empty());
    EXPECT_EQ(nfe->Status(), stIdle);
}

TEST_F(CadastroECSC, CscRequestCarriesTheCodeOnlyWhenRevoking)
{
    struct Caso {
        TpcnIndOperacao operacao;
        const char* fim;
    };
    // The loop passes identifier 1 and the code to all three operations, yet only the revocation
    // may write them. In the first two cases the closing admCscNFCe tag right after raizCNPJ
    // proves that dadosCsc was left out. Identifier 1 is written with six digits, as 000001.
    const Caso casos[] = {
        {ioConsultaCSC, "<indOp>1</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>"},
        {ioNovoCSC, "<indOp>2</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>"},
        {ioRevogaCSC, "<indOp>3</indOp><raizCNPJ>11222333</raizCNPJ><dadosCsc><idCsc>000001</idCsc><codigoCsc>"
                      "A1B2C3D4E5F6G7H8</codigoCsc></dadosCsc></admCscNFCe>"},
    };
    for (const Caso& caso : casos) {
        sefaz->enqueue(200, retAdmCscNFCe(150, "Consulta realizada com sucesso", ""));
        EXPECT_TRUE(nfe->AdministrarCSC("11222333", caso.operacao, 1, kCSCRevogado));
        const std::string corpo = corpos().back();
        EXPECT_TRUE(contem(corpo, "<nfeDadosMsg xmlns=\"" + std::string(kCscWsdl) + "\"><admCscNFCe xmlns=\"http://"
                                  "www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb>" + caso.fim))
            << corpo;
        EXPECT_TRUE(contem(sefaz->requests().back().headers, "action=\"" + std::string(kCscWsdl) + "/admCscNFCe\""));
    }
    EXPECT_EQ(sefaz->requests().back().path, "/ws/SP/AdministrarCSCNFCe");
}

TEST_F(CadastroECSC, CscCodesOfTheReplyAndTheResultByStatus)
{
    TAdministrarCSCNFCe& csc = nfe->WebServices().AdministrarCSCNFCe;
    sefaz->enqueue(200, retAdmCscNFCe(153, "CSC gerado com sucesso",
                                      "<dadosCsc><idCsc>1</idCsc><codigoCsc>A1B2C3D4E5F6G7H8</codigoCsc></dadosCsc>"
                                      "<dadosCsc><idCsc>2</idCsc><codigoCsc>" + std::string(kCSCNovo) +
                                          "</codigoCsc></dadosCsc>"));
    EXPECT_TRUE(nfe->AdministrarCSC("11222333", ioNovoCSC, 0, ""));
    ASSERT_EQ(csc.retAdmCSCNFCe().dadosCsc.Count(), 2);
    EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc[1].idCsc, 2);
    EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc[1].codigoCsc, kCSCNovo);
    // The request was ioNovoCSC, but the fake reply says indOp 1. The field therefore holds what
    // the authority answered and not what was asked.
    EXPECT_EQ(csc.retAdmCSCNFCe().indOP, ioConsultaCSC);
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stAdmCSCNFCe, stIdle}));

    sefaz->enqueue(200, retAdmCscNFCe(154, "Rejeição: CSC não encontrado", ""));
    // A refused status raises an exception whose message is the authority's xMotivo. The reply has
    // been read by then, so the next lines can examine it: the two codes of the earlier call have
    // been replaced by one blank entry.
    EXPECT_EQ(falhaDe([&] { nfe->AdministrarCSC("11222333", ioConsultaCSC, 0, ""); }), "Rejeição: CSC não encontrado");
    ASSERT_EQ(csc.retAdmCSCNFCe().dadosCsc.Count(), 1) << "no code gives one empty entry";
    EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc[0].idCsc, 0);
    EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc[0].codigoCsc, "");
}

TEST_F(CadastroECSC, CscReachesNoFileLogLineOrErrorAndNeverTheIntegrador)
{
    auto& configuracoes = nfe->Configuracoes();
    // Every saving option used here is on, because a search for the codes in the files proves
    // little if the component had no reason to write any.
    configuracoes.Geral().Salvar = true;
    configuracoes.WebServices().Salvar = true;
    configuracoes.Arquivos().Salvar = true;
    configuracoes.Arquivos().SalvarEvento = true;
    std::vector<std::string> linhas;
    nfe->OnGerarLog = [&](const std::string& linha, bool&) { linhas.push_back(linha); };
    FakeIntegradorEmProcesso integrador;
    // The Integrador is attached for the three calls that follow, and its command list must still
    // be empty at the end.
    nfe->SetIntegrador(&integrador);
    ASSERT_EQ(configuracoes.Geral().ModeloDF(), moNFCe);

    sefaz->enqueue(200, retAdmCscNFCe(151, "CSC revogado com sucesso",
                                      "<dadosCsc><idCsc>2</idCsc><codigoCsc>" + std::string(kCSCNovo) +
                                          "</codigoCsc></dadosCsc>"));
    // The successful revocation puts one code in the request and the other in the reply, so both
    // directions pass through saving and logging.
    EXPECT_TRUE(nfe->AdministrarCSC("11222333", ioRevogaCSC, 1, kCSCRevogado));
    // A server that echoes the request in its error page, and one whose reply lacks the result.
    sefaz->enqueue(500, std::string("<erro>") + kCSCRevogado + "</erro>");
    const std::string recusa = falhaDe([&] { nfe->AdministrarCSC("11222333", ioRevogaCSC, 1, kCSCRevogado); });
    sefaz->enqueue(200, std::string("<soap:Envelope><soap:Body><outro>") + kCSCNovo +
                            "</outro></soap:Body></soap:Envelope>");
    const std::string semResposta = falhaDe([&] { nfe->AdministrarCSC("11222333", ioRevogaCSC, 1, kCSCRevogado); });
    // The fake is a local object that the component knows by pointer, so it is detached before the
    // test body ends and destroys it.
    nfe->SetIntegrador(nullptr);

    EXPECT_EQ(sefaz->requests().size(), 3u) << "every call goes over HTTPS";
    EXPECT_TRUE(integrador.comandos.empty());
    // This is the positive control: the code really was in the traffic, so its absence elsewhere
    // is not due to it never having been sent.
    EXPECT_TRUE(contem(corpos().front(), kCSCRevogado)) << "the code itself does reach the authority";
    EXPECT_TRUE(contem(recusa, "Erro HTTP: 500")) << recusa;
    EXPECT_TRUE(contem(semResposta, "Erro ao obter resposta do webservice.")) << semResposta;
    // With no captured line the loop below would pass without checking anything.
    EXPECT_FALSE(linhas.empty());
    for (const char* codigo : {kCSCRevogado, kCSCNovo}) {
        EXPECT_EQ(arquivosCom(codigo), std::vector<std::string>{});
        for (const std::string& linha : linhas)
            EXPECT_FALSE(contem(linha, codigo)) << linha;
        EXPECT_FALSE(contem(recusa, codigo));
        EXPECT_FALSE(contem(semResposta, codigo));
    }
}

}  // namespace
}  // namespace qvx::test
