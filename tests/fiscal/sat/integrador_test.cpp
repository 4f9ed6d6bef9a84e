// The Integrador exchange on real folders with the fake Integrador: the request envelope
// and its file, the wait and its rewrites under the injected clock, the matching of replies,
// the payload, the errors, the masking of secrets in the log and the backups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/sat/comando_integrador.h"
#include "integrador_teste.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeIntegradorDePastas;

// Runs the action and returns the what() text of the Excecao it throws. An action that throws
// nothing yields "(nada levantado)", which matches no expected message, so the comparison fails.
// An exception of another type is not caught here and ends the test as a failure.
template <class Excecao>
std::string mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const Excecao& e) {
        return e.what();
    }
    return "(nada levantado)";
}

class Integrador : public test::IntegradorNoFake {
protected:
    // Clear comes first, so nothing set by an earlier request in the same test gets into this one.
    // The session number is not chosen here: a test that needs to know it fills sessoes_->fila
    // before the call.
    std::string enviarStatus()
    {
        integrador_->Clear();
        integrador_->NomeComponente = "MF-e";
        integrador_->NomeMetodo = "ConsultarStatusOperacional";
        integrador_->SetParametro("codigoDeAtivacao", "12345678");
        return integrador_->Enviar(true);
    }
};

TEST_F(Integrador, PedidoEmUmaLinhaRespostaEArquivos)
{
    // The one number queued here must turn up in the identifier, the numeroSessao parameter, the
    // file name and the log lines.
    sessoes_->fila = {4321};
    integrador_->Clear();
    integrador_->NomeComponente = "MF-e";
    integrador_->SetNomeMetodo("ConsultarStatusOperacional", false);
    integrador_->SetParametro("codigoDeAtivacao", "12345678");
    // Expected in the request as "Acao &amp; &lt;x&gt;": accents dropped, outer blanks trimmed,
    // the double blank reduced to one, and only then the markup characters escaped.
    integrador_->SetParametro("texto", "  Ação  & <x>  ");
    integrador_->SetParametro("vazio", "x");
    // Setting a parameter to empty after it had a value removes it: the expected request has no
    // "vazio" element at all, not an empty one.
    integrador_->SetParametro("vazio", "");

    EXPECT_EQ(integrador_->Enviar(true), "4321|08000|ok");
    EXPECT_EQ(integrador_->Respostas, (std::vector<std::string>{"4321", "08000", "ok"}));
    EXPECT_EQ(integrador_->NumeroSessao, 4321);

    const auto pedidos = fake_->Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // The name is made of the method in lower case, the injected clock as date and time, and the
    // session number. The method inside the envelope keeps its case.
    EXPECT_EQ(pedidos[0].arquivo, "consultarstatusoperacional-20261216100000-4321.xml");
    EXPECT_EQ(pedidos[0].texto,
              "<Integrador><Identificador><Valor>4321</Valor></Identificador><Componente Nome=\"MF-e\">"
              "<Metodo Nome=\"ConsultarStatusOperacional\"><Parametros>"
              "<Parametro><Nome>numeroSessao</Nome><Valor>4321</Valor></Parametro>"
              "<Parametro><Nome>codigoDeAtivacao</Nome><Valor>12345678</Valor></Parametro>"
              "<Parametro><Nome>texto</Nome><Valor>Acao &amp; &lt;x&gt;</Valor></Parametro>"
              "</Parametros></Metodo></Componente></Integrador>");

    // The file went in as ".tmp" and was renamed; nothing is left in either folder.
    const std::string base = entrada_ + "consultarstatusoperacional-20261216100000-4321";
    EXPECT_TRUE(noLog("Criando arquivo: " + base + ".tmp"));
    EXPECT_TRUE(noLog("Renomeando arquivo: " + base + ".tmp para: " + base + ".xml"));
    EXPECT_TRUE(noLog("16/12/2026 10:00:00 - AguardaArqResposta, sessao: 4321"));
    EXPECT_TRUE(noLog("Sessão: 4321, Resposta: 4321|08000|ok"));
    EXPECT_TRUE(arquivos(entrada_).empty());
    EXPECT_TRUE(arquivos(saida_).empty());
    EXPECT_EQ(integrador_->UltimaResposta(), FakeIntegradorDePastas::Resposta(4321, "AP", "4321|08000|ok"));
    EXPECT_EQ(integrador_->ComandoIntegrador().IntegradorResposta().Codigo, "AP");
    EXPECT_EQ(integrador_->ComandoIntegrador().IntegradorResposta().Identificador, 4321);

    // With true the name gets an "H" in front; the call with false above left it as given.
    integrador_->SetNomeMetodo("ConsultarStatusOperacional", true);
    EXPECT_EQ(integrador_->NomeMetodo, "HConsultarStatusOperacional");
}

TEST_F(Integrador, EsperaLimiteETimeout)
{
    fake_->SetModo(FakeIntegradorDePastas::Modo::TomarSemResponder);
    // Each pair is the time-out set and the wait expected on the simulated clock. 10 and 0 both
    // end at 25 s, so for a request that was taken 25 s is the least wait, while 40 is above it
    // and is kept.
    const std::pair<int, std::chrono::seconds> casos[] = {{10, 25s}, {40, 40s}, {0, 25s}};
    for (const auto& [timeout, espera] : casos) {
        // The clock runs on from one case to the next, so the start is moved up to it; otherwise
        // the second case would also count the first one's 25 s.
        inicio_ = relogio_;
        integrador_->SetTimeout(timeout);
        EXPECT_EQ(mensagemDe<EComandoIntegradorException>([&] { enviarStatus(); }), "Sem Resposta do Integrador");
        EXPECT_GE(decorrido(), espera) << timeout;
        // The clock advances in whole pauses, so the end may fall a little past the limit; 200 ms
        // is the overshoot allowed.
        EXPECT_LT(decorrido(), espera + 200ms) << timeout;
        EXPECT_TRUE(integrador_->ErroTimeout());
        EXPECT_TRUE(arquivos(entrada_).empty());
    }
    EXPECT_TRUE(noLog("EComandoIntegradorException: Sem Resposta do Integrador"));
    // Taken but unanswered: only waited for, never written again.
    EXPECT_EQ(fake_->Pedidos().size(), 3u);
    EXPECT_FALSE(noLog("Apagando arquivo"));
    // The next exchange starts clean.
    fake_->SetModo(FakeIntegradorDePastas::Modo::Responder);
    // A reply now arrives, and the time-out flag left by the last case must be down again.
    enviarStatus();
    EXPECT_FALSE(integrador_->ErroTimeout());
}

TEST_F(Integrador, PedidoNaoTomadoEReescritoACada5Segundos)
{
    fake_->SetModo(FakeIntegradorDePastas::Modo::NaoTomar);
    sessoes_->fila = {77};
    std::set<std::string> vistos;
    // Looks into the input folder after each pause, since the rewritten files exist only during
    // the wait. A set, because the same name is seen over many pauses.
    aoPausar_ = [&](std::chrono::milliseconds) {
        for (const auto& nome : arquivos(entrada_))
            vistos.insert(nome);
    };
    EXPECT_EQ(mensagemDe<EComandoIntegradorException>([&] { enviarStatus(); }), "Sem Resposta do Integrador");

    // Within the default wait of 30 s.
    const std::string base = "consultarstatusoperacional-20261216100000-77";
    // The first file has the plain name and each rewrite adds the simulated time: 10:00:05 gives
    // "-100005", and so on up to "-100025". At 30 s the wait is over, so there is no "-100030".
    EXPECT_EQ(vistos, (std::set<std::string>{base + ".xml", base + "-100005.xml", base + "-100010.xml",
                                             base + "-100015.xml", base + "-100020.xml", base + "-100025.xml"}));
    EXPECT_TRUE(noLog("Apagando arquivo não processado: " + entrada_ + base + ".xml"));
    EXPECT_TRUE(noLog("Apagando arquivo: " + entrada_ + base + "-100025.xml"));
    EXPECT_TRUE(arquivos(entrada_).empty());
}

TEST_F(Integrador, RespostasDeOutrasSessoesFicam)
{
    // 500 is chosen against the other sessions, 5000 and 50: one begins with it and the other
    // begins it, so matching by part of the number would take a wrong reply.
    sessoes_->fila = {500};
    fs::create_directories(saida_);
    // A file that does not parse must be passed over and left in place, without ending the search.
    std::ofstream(saida_ + "0-lixo.xml") << "isto não é XML";
    fake_->SetSessoesAlheias({5000, 50});
    EXPECT_EQ(enviarStatus(), "500|08000|ok");
    EXPECT_EQ(arquivos(saida_), (std::vector<std::string>{"0-lixo.xml", "alheia-50.xml", "alheia-5000.xml"}));
}

TEST_F(Integrador, RespostaIlegivelPorUmTempo)
{
    fake_->SetRespostaIlegivel(true);
    int tentativas = 0;
    aoPausar_ = [&](std::chrono::milliseconds intervalo) {
        // Only the 500 ms pauses are counted, as they are the ones between failed reads; the
        // interval is tested first so other pauses leave the counter alone. At the third one the
        // file becomes readable, and the count must stay at 3.
        if (intervalo == 500ms && ++tentativas == 3)
            fake_->TornarLegivel();
    };
    sessoes_->fila = {9};
    EXPECT_EQ(enviarStatus(), "9|08000|ok");
    EXPECT_EQ(tentativas, 3);
    EXPECT_TRUE(arquivos(saida_).empty());

    // Five failed reads make it no reply for that search; the next search tries again.
    fake_->SetRespostaIlegivel(true);
    tentativas = 0;
    aoPausar_ = [&](std::chrono::milliseconds intervalo) {
        // Six is one more than the five reads of a single search, so the reply can only be found
        // if a second search opens the same file again.
        if (intervalo == 500ms && ++tentativas == 6)
            fake_->TornarLegivel();
    };
    sessoes_->fila = {10};
    EXPECT_EQ(enviarStatus(), "10|08000|ok");
    EXPECT_EQ(tentativas, 6);
}

TEST_F(Integrador, ConteudoDaResposta)
{
    // With -1 the identifier follows the session of the request, as "{sessao}" does in the text:
    // for session 1 the expected reply is the one built with 1.
    const std::string ee = FakeIntegradorDePastas::Resposta(-1, "EE", "{sessao}|erro");
    const std::string soResposta =
        "<Integrador><Identificador><Valor>{sessao}</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo>"
        "</IntegradorResposta><Resposta>dentro de Resposta</Resposta></Integrador>";
    const std::string semPayload =
        "<Integrador><Identificador><Valor>{sessao}</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo>"
        "</IntegradorResposta></Integrador>";
    // Pairs of the reply sent and the text Enviar must return. Code "EE" and a reply without
    // payload give back the whole XML; a backslash and quote before the payload are dropped;
    // entities are decoded; and the text of Resposta serves when it is the only payload.
    const struct {
        std::string resposta;
        std::string payload;
    } casos[] = {
        {ee, FakeIntegradorDePastas::Resposta(1, "EE", "1|erro")},
        {FakeIntegradorDePastas::Resposta(-1, "AP", "\\\"{sessao}|06000|x"), "1|06000|x"},
        {FakeIntegradorDePastas::Resposta(-1, "AP", "a &amp; b"), "a & b"},
        {soResposta, "dentro de Resposta"},
        {semPayload, "<Integrador><Identificador><Valor>1</Valor></Identificador><IntegradorResposta>"
                     "<Codigo>AP</Codigo></IntegradorResposta></Integrador>"},
    };
    for (const auto& caso : casos) {
        sessoes_->fila = {1};
        fake_->ResponderTexto("ConsultarStatusOperacional", caso.resposta);
        EXPECT_EQ(enviarStatus(), caso.payload) << caso.resposta;
    }
    // The last payload has no "|", so it is split into a single piece.
    EXPECT_EQ(integrador_->Respostas.size(), 1u);

    // An Erro element with no payload is the error raised.
    const std::string comErro =
        "<Integrador><Identificador><Valor>{sessao}</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo>"
        "</IntegradorResposta><Resposta><retorno></retorno></Resposta><Erro>MF-e desconectado</Erro></Integrador>";
    fake_->ResponderTexto("ConsultarStatusOperacional", comErro);
    EXPECT_EQ(mensagemDe<EIntegradorException>([&] { enviarStatus(); }), "MF-e desconectado");
    EXPECT_EQ(integrador_->ErroResposta(), "MF-e desconectado");
    EXPECT_TRUE(noLog("EIntegradorException: MF-e desconectado"));
}

TEST_F(Integrador, Erros)
{
    // Clear leaves the method name empty, and the error must come before any file is written.
    integrador_->Clear();
    EXPECT_EQ(mensagemDe<EIntegradorException>([&] { integrador_->Enviar(true); }), "NomeMetodo não definido");
    EXPECT_TRUE(fake_->Pedidos().empty());

    sessoes_->fila = {3};
    // Given without a final slash; the message expected below shows that the setter adds it.
    integrador_->SetPastaInput(caminho("nao/existe"));
    EXPECT_EQ(mensagemDe<EComandoIntegradorException>([&] { enviarStatus(); }),
              "Erro ao criar o arquivo: " + caminho("nao/existe/") + "consultarstatusoperacional-20261216100000-3.tmp");

    // A folder in the way of the ".xml" name: the rename fails and the ".tmp" goes.
    integrador_->SetPastaInput(entrada_);
    fake_->SetModo(FakeIntegradorDePastas::Modo::NaoTomar);
    sessoes_->fila = {4};
    const std::string base = entrada_ + "consultarstatusoperacional-20261216100000-4";
    // The inner "x" keeps the folder from being empty, so a plain remove cannot clear it out of
    // the way either.
    fs::create_directories(base + ".xml/x");
    EXPECT_EQ(mensagemDe<EComandoIntegradorException>([&] { enviarStatus(); }),
              "Erro ao renomear o arquivo: " + base + ".tmp para: " + base + ".xml");
    EXPECT_FALSE(fs::exists(base + ".tmp"));
}

TEST_F(Integrador, ConsultaDeSessaoDoIntegrador)
{
    sessoes_->fila = {12};
    // 12 is the session of this exchange and 654 the one asked about. The request below has a
    // single numeroSessao parameter, with 654; the exchange's own number is not added as a
    // parameter.
    EXPECT_EQ(integrador_->ConsultarNumeroSessaoIntegrador(654), "12|08000|ok");
    EXPECT_TRUE(noLog("ConsultarNumeroSessaoIntegrador( 654 )"));
    const auto pedido = fake_->Pedidos().at(0);
    EXPECT_EQ(pedido.componente, "ConsultaNumeroSessao");
    EXPECT_EQ(pedido.metodo, "numeroSessao");
    EXPECT_EQ(pedido.parametros, (std::vector<std::pair<std::string, std::string>>{{"numeroSessao", "654"}}));
}

TEST_F(Integrador, NumeroDeSessaoPeloEvento)
{
    sessoes_->fila = {40, 41};
    integrador_->OnGetNumeroSessao = [](int& numero) { numero = 777; };
    integrador_->GerarNumeroSessao();
    EXPECT_EQ(integrador_->NumeroSessao, 777);
    // Zero from the handler means it has no number to give, and the list is used. The result is 41
    // and not 40 because the first call had already drawn 40, although the handler's 777 replaced
    // it.
    integrador_->OnGetNumeroSessao = [](int& numero) { numero = 0; };
    integrador_->GerarNumeroSessao();
    EXPECT_EQ(integrador_->NumeroSessao, 41);
}

TEST_F(Integrador, LogEmArquivo)
{
    // With no handler the line goes to the file named in ArqLOG.
    integrador_->OnGravarLog = nullptr;
    integrador_->ArqLOG = caminho("integrador.log");
    integrador_->DoLog("Sessão: 1");
    // The file is written in a single-byte encoding: the "ã" is the one byte E3, not the two it
    // takes in UTF-8.
    EXPECT_EQ(LerArquivo(caminho("integrador.log")), "16/12/26 10:00:00:000 - Sess\xE3o: 1\n");
}

}  // namespace
}  // namespace qvx
