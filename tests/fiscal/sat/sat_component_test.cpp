// The SAT component: the reply parser, the session check and its recovery, the status and
// Base64 decoders, the command cycle on every path (busy flag, errors from the driver or an
// event, replies without their data), folders and file names, the log with its masks and
// code pages, the life cycle and the messages of printing and mail.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/sat/qvx_sat_erro.h"
#include "sat_teste.h"

namespace qvx::test {
namespace {

// ---- the reply parser

struct CasoResposta {
    // The raw reply; the members after it are what the parser must draw from it, with 0 or empty
    // text where nothing usable stands at that position.
    const char* resposta;
    int numeroSessao;
    int codigoDeRetorno;
    int codigoDeErro;
    const char* mensagemRetorno;
    int codigoSEFAZ;
    const char* mensagemSEFAZ;
};

TEST(RespostaSAT, CamposComunsPelaPosicao)
{
    // Counting from 0, field 0 is the session and field 1 the return code. In
    // "123|06000|123|Msg|7" the text "123" is not an error code, so it becomes the message, "Msg"
    // is read as the SEFAZ code and gives 0, and "7" becomes the SEFAZ message. The replies with
    // four fields or one keep their whole text as the message.
    const CasoResposta casos[] = {
        // A four-digit error code moves the messages one field on.
        {"123|06000|1234|Emitido com sucesso|101|Aviso da SEFAZ|QkFTRTY0", 123, 6000, 1234, "Emitido com sucesso", 101,
         "Aviso da SEFAZ"},
        {"123|06000|Emitido com sucesso|101|Aviso da SEFAZ", 123, 6000, 0, "Emitido com sucesso", 101, "Aviso da SEFAZ"},
        {"123|08000|SAT em operação|0", 123, 8000, 0, "123|08000|SAT em operação|0", 0, ""},
        // Three or five digits, or four characters not all digits, are a message.
        {"123|06000|123|Msg|7", 123, 6000, 0, "123", 0, "7"},
        {"123|06000|12345|Msg|7", 123, 6000, 0, "12345", 0, "7"},
        {"123|06000|12a4|Msg|7", 123, 6000, 0, "12a4", 0, "7"},
        {"Erro ao abrir a porta do SAT", 0, 0, 0, "Erro ao abrir a porta do SAT", 0, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.resposta);
        TQvxSATResposta r;
        r.SetRetornoStr(caso.resposta);
        EXPECT_EQ(r.numeroSessao, caso.numeroSessao);
        EXPECT_EQ(r.codigoDeRetorno, caso.codigoDeRetorno);
        EXPECT_EQ(r.codigoDeErro, caso.codigoDeErro);
        EXPECT_EQ(r.mensagemRetorno, caso.mensagemRetorno);
        EXPECT_EQ(r.codigoSEFAZ, caso.codigoSEFAZ);
        EXPECT_EQ(r.mensagemSEFAZ, caso.mensagemSEFAZ);
        EXPECT_EQ(r.RetornoStr(), caso.resposta);
    }
    TQvxSATResposta r;
    r.SetRetornoStr("1||3|");
    // Empty fields are kept, even the one after the last separator, because the meaning of a field
    // depends on its position.
    EXPECT_EQ(r.RetornoLst, (std::vector<std::string>{"1", "", "3", ""}));
}

// ---- the session check

using SessaoDoSAT = SATNoFake;

TEST_F(SessaoDoSAT, OutraSessaoSemValidarApenasRegistra)
{
    // Session numbers queued here are handed out one for each command, which lets the test decide
    // whether a reply matches.
    sessoes_->fila = {123456};
    fake_.Responder("ConsultarSAT", "654321|08000|SAT em operacao|0|");

    EXPECT_EQ(sat_->ConsultarSAT(), "654321|08000|SAT em operacao|0|");
    EXPECT_TRUE(noLog("   ERRO: Sessao retornada pelo SAT [654321], diferente da enviada [123456]."));
    // A single call shows that the mismatch was logged without a recovery query being sent.
    EXPECT_EQ(fake_.Chamadas().size(), 1u);
}

TEST_F(SessaoDoSAT, ValidandoConsultaASessaoEnviadaERecupera)
{
    sat_->ValidarNumeroSessaoResposta = true;
    // The recovery query is a command of its own and takes the second number: 222222 identifies
    // the query, while 123456 travels as its last argument, the session being asked about.
    sessoes_->fila = {123456, 222222};
    fake_.Responder("ConsultarSAT", "654321|08000|SAT em operacao|0|");
    fake_.Responder("ConsultarNumeroSessao", "123456|08000|SAT em operacao|0|");

    EXPECT_EQ(sat_->ConsultarSAT(), "654321|08000|SAT em operacao|0|");
    EXPECT_EQ(fake_.Chamadas(), (std::vector<std::string>{"ConsultarSAT|123456",
                                                          "ConsultarNumeroSessao|222222|12345678|123456"}));
    EXPECT_TRUE(noLog("   Consultando Sessao [123456], tentativa: 1"));
    EXPECT_TRUE(noLog("   Sessao [123456] recuperada com sucesso"));
    // Two results differ here: the caller got the text of the first, mismatched reply, while
    // Resposta() holds the one recovered for session 123456.
    EXPECT_EQ(sat_->Resposta().numeroSessao, 123456);

    // Recovered: the count starts again, so one more mismatch is tolerated.
    sessoes_->fila = {300000, 300001};
    fake_.Responder("ConsultarSAT", "1|08000|x|0|");
    fake_.Responder("ConsultarNumeroSessao", "300000|08000|x|0|");
    EXPECT_NO_THROW(sat_->ConsultarSAT());
}

TEST_F(SessaoDoSAT, SegundaDivergenciaSeguidaLevanta)
{
    sat_->ValidarNumeroSessaoResposta = true;
    sessoes_->fila = {123456, 222222};
    fake_.Responder("ConsultarSAT", "654321|08000|SAT em operacao|0|");
    fake_.Responder("ConsultarNumeroSessao", "777777|08000|SAT em operacao|0|");

    // Traced: 654321 against 123456 is the first mismatch and starts the recovery; its reply,
    // 777777 against 222222, is the second in a row and raises. The message therefore names the
    // numbers of the inner query, not those of the original command.
    EXPECT_EQ(mensagemSAT([&] { sat_->ConsultarSAT(); }),
              "ERRO: Sessao retornada pelo SAT [777777], diferente da enviada [222222].");
    // The exception leaves through two nested commands, and the busy flag must still be released,
    // or later commands would be refused.
    EXPECT_FALSE(sat_->AguardandoResposta());
}

TEST_F(SessaoDoSAT, SessaoNaoRespondidaDuranteARecuperacao)
{
    sat_->ValidarNumeroSessaoResposta = true;
    sessoes_->fila = {123456, 222222};
    fake_.Responder("ConsultarSAT", "654321|08000|SAT em operacao|0|");
    // This reply carries the session of the query itself, so it is no mismatch, but it does not
    // bring back 123456 either. That gives an error of its own, naming the session that stayed
    // unanswered.
    fake_.Responder("ConsultarNumeroSessao", "222222|11003|Sessão não existe|0|");

    EXPECT_EQ(mensagemSAT([&] { sat_->ConsultarSAT(); }), "ERRO: SAT nao respondeu a sessao [123456]");
}

// ---- the status decoder

std::vector<std::string> CamposDeStatus(bool comListaFinal, const std::string& estado)
{
    // Indexes 0 to 21 are the same in both layouts; 19 is the layout version. The fake replaces
    // {sessao} with the session number it was sent.
    std::vector<std::string> campos = {"{sessao}", "10000", "Resposta com Sucesso", "", "", "900004019", "IPFIX",
                                       "10.0.0.5", "00:11:22:33:44:55", "255.255.255.0", "10.0.0.1", "8.8.8.8",
                                       "8.8.4.4", "NAO_CONECTADO", "BAIXO", "4 GB", "1 MB", "20240315101112",
                                       "01.02.03", "0.08", "000123", "35240108723218000186599000040190000011234567"};
    // This optional field pushes the four dates and the state one place on: they sit at 22 to 26
    // in a reply of 27 fields and at 23 to 27 in one of 28.
    if (comListaFinal)
        campos.push_back("35240108723218000186599000040190000031234568");
    for (const char* c : {"20240314090000", "20240313080000", "20230101000000", "20280101000000"})
        campos.push_back(c);
    campos.push_back(estado);
    return campos;
}

using StatusDoSAT = SATNoFake;

TEST_F(StatusDoSAT, VinteESeteOuVinteEOitoCampos)
{
    struct Caso {
        bool comListaFinal;
        const char* estado;
        TQvxSATEstadoOperacao esperado;
    };
    // The operating state is accepted as a number or as a name, and an unknown name ends as
    // opDESBLOQUEADO. The long reply stands between two short ones, so the last case also shows
    // that LISTA_FINAL is emptied again.
    for (const Caso& caso : {Caso{false, "1", opBLOQUEIO_SEFAZ}, Caso{true, "BLOQUEIO_AUTONOMO", opBLOQUEIO_AUTONOMO},
                             Caso{false, "EM_MANUTENCAO", opDESBLOQUEADO}}) {
        SCOPED_TRACE(caso.estado);
        const auto campos = CamposDeStatus(caso.comListaFinal, caso.estado);
        // Checks the helper itself, since a wrong field count would make the decoder's results
        // meaningless; ASSERT stops the test before they are compared.
        ASSERT_EQ(campos.size(), caso.comListaFinal ? 28u : 27u);
        // The status reply has no such field, so this value must survive: decoding updates the
        // network fields it receives and leaves the others of Rede() alone.
        sat_->Rede().usuario = "mantido";
        fake_.Responder("ConsultarStatusOperacional", juntar(campos));
        sat_->ConsultarStatusOperacional();

        const TQvxSATStatus& s = sat_->Status();
        EXPECT_EQ(s.NSERIE, "900004019");
        EXPECT_EQ(s.LAN_MAC, "00:11:22:33:44:55");
        EXPECT_EQ(s.STATUS_LAN, lanNAO_CONECTADO);
        EXPECT_EQ(s.NIVEL_BATERIA, batBAIXO);
        EXPECT_EQ(s.DH_ATUAL, EncodeDateTime(2024, 3, 15, 10, 11, 12));
        EXPECT_EQ(s.VER_LAYOUT, "0.08");
        EXPECT_EQ(s.LISTA_FINAL, caso.comListaFinal ? "35240108723218000186599000040190000031234568" : "");
        EXPECT_EQ(s.DH_CFe, EncodeDateTime(2024, 3, 14, 9, 0, 0));
        EXPECT_EQ(s.CERT_VENCIMENTO, EncodeDate(2028, 1, 1));
        EXPECT_EQ(s.ESTADO_OPERACAO, caso.esperado);
        EXPECT_EQ(sat_->Rede().tipoLan, lanIPFIX);
        EXPECT_EQ(sat_->Rede().lanIP, "10.0.0.5");
        EXPECT_EQ(sat_->Rede().lanDNS2, "8.8.4.4");
        EXPECT_EQ(sat_->Rede().usuario, "mantido");
    }
}

TEST_F(StatusDoSAT, VersaoDoLayout)
{
    auto comVersao = [](const char* versao) {
        auto campos = CamposDeStatus(false, "0");
        // Position 19 comes before the optional field, so it holds the layout version in either
        // reply length.
        campos[19] = versao;
        return juntar(campos);
    };
    fake_.Responder("ConsultarStatusOperacional", comVersao("0.08"));
    EXPECT_DOUBLE_EQ(sat_->VerificarVersaoSAT(0.07), 0.08);

    // Without a layout of its own the sale data take the device's, asked at once.
    sat_->DesInicializar();
    // Zero stands for no layout chosen, which makes Inicializar send ConsultarStatusOperacional.
    // The reply has to be queued before that call, and the component has to be shut down first for
    // Inicializar to run again.
    sat_->Config().infCFe_versaoDadosEnt = 0;
    fake_.Responder("ConsultarStatusOperacional", comVersao("0.08"));
    sat_->Inicializar();
    EXPECT_DOUBLE_EQ(sat_->Config().infCFe_versaoDadosEnt, 0.08);

    struct Caso {
        std::string resposta;
        double exigida;
        const char* mensagem;
    };
    // Three separate failures: a return code other than 10000, a version text that is not a
    // number, and a version below the required one. The first two ask for version 0, so the
    // comparison cannot be what fails.
    const Caso casos[] = {
        {"{sessao}|10001|Falha na comunicação|0|", 0, "VerificarVersaoSAT: Erro ao ConsultarStatusOperacional"},
        {comVersao("abc"), 0, "VerificarVersaoSAT: Falha ao ler versão do SAT"},
        {comVersao("0.07"), 0.08, "VerificarVersaoSAT: SAT não suporta a versão [0.08]"},
    };
    for (const Caso& caso : casos) {
        fake_.Responder("ConsultarStatusOperacional", caso.resposta);
        EXPECT_EQ(mensagemSAT([&] { sat_->VerificarVersaoSAT(caso.exigida); }), caso.mensagem);
    }
}

// ---- the command cycle

using ComandoDoSAT = SATNoFake;

TEST_F(ComandoDoSAT, ComandoDentroDeOutroEhRecusado)
{
    sessoes_->fila = {123456};
    std::string recusa;
    std::vector<bool> mudancas;
    // The event fires when the flag goes up and again when it comes down. Calling ConsultarSAT in
    // the first firing puts one command inside another; the test on recusa keeps that to a single
    // attempt.
    sat_->OnAguardandoRespostaChange = [&](TQvxSAT& sat) {
        mudancas.push_back(sat.AguardandoResposta());
        if (sat.AguardandoResposta() && recusa.empty())
            recusa = mensagemSAT([&] { sat.ConsultarSAT(); });
    };
    fake_.Responder("ConsultarSAT", "{sessao}|08000|SAT em operação|0|");
    sat_->ConsultarSAT();

    EXPECT_EQ(recusa, "SAT ocupado!\r\nAguardando resposta da sessão 123456");
    // The refused command leaves no trace: it neither toggles the flag nor reaches the device, and
    // the outer command still completes with its own pair of changes.
    EXPECT_EQ(mudancas, (std::vector<bool>{true, false}));
    EXPECT_EQ(fake_.Chamadas().size(), 1u);
}

TEST_F(ComandoDoSAT, ErroDoDriverDuranteAVenda)
{
    // The exception is thrown by the event that may answer in place of the device, so the driver
    // is not reached. It must come out to the caller with its text unchanged.
    sat_->OnEnviarDadosVenda = [](const std::string&, std::string&) { throw std::runtime_error("porta USB fechada"); };
    try {
        sat_->EnviarDadosVenda(fixture("venda_dados_007.xml"));
        FAIL() << "o erro devia chegar ao chamador";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "porta USB fechada");
    }
    EXPECT_FALSE(sat_->AguardandoResposta());
    EXPECT_EQ(sat_->Resposta().RetornoStr(), "");
    // Splitting an empty reply gives one empty field, not an empty list.
    EXPECT_EQ(sat_->Resposta().RetornoLst, std::vector<std::string>{""});
    EXPECT_EQ(sat_->CFe().infCFe.ID, "");
    EXPECT_TRUE(fake_.Chamadas().empty());
    // The cycle still ended and the next command runs.
    fake_.Responder("ConsultarSAT", "{sessao}|08000|SAT em operação|0|");
    EXPECT_NO_THROW(sat_->ConsultarSAT());
}

TEST_F(ComandoDoSAT, RespostaDeSucessoSemOCampoDoXML)
{
    struct Caso {
        const char* funcao;
        const char* resposta;
        std::function<void(TQvxSAT&)> comando;
        const char* mensagem;
    };
    // The field numbers in the messages count from 0. A sale reply has the error code at index 2,
    // so its XML belongs at 6; the end-to-end test has no such code and its XML belongs at 5. The
    // first three replies stop one field short of that, and the last has the field but with
    // characters outside Base64.
    const Caso casos[] = {
        {"EnviarDadosVenda", "{sessao}|06000|0000|Emitido com sucesso|0|",
         [](TQvxSAT& s) { s.EnviarDadosVenda("<CFe/>"); }, "Resposta 6000 do SAT sem o campo 6 (XML em Base64)"},
        {"CancelarUltimaVenda", "{sessao}|07000|0000|Cancelado com sucesso|0|",
         [](TQvxSAT& s) { s.CancelarUltimaVenda("CFe1", "<CFeCanc/>"); },
         "Resposta 7000 do SAT sem o campo 6 (XML em Base64)"},
        {"TesteFimAFim", "{sessao}|09000|Emitido com sucesso|0|", [](TQvxSAT& s) { s.TesteFimAFim("<CFe/>"); },
         "Resposta 9000 do SAT sem o campo 5 (XML em Base64)"},
        {"EnviarDadosVenda", "{sessao}|06000|0000|Emitido|0||não*base64", [](TQvxSAT& s) { s.EnviarDadosVenda("<CFe/>"); },
         "Resposta 6000 do SAT com o campo 6 fora de Base64"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.funcao);
        fake_.Responder(caso.funcao, caso.resposta);
        EXPECT_EQ(mensagemSAT([&] { caso.comando(*sat_); }), caso.mensagem);
        EXPECT_FALSE(sat_->AguardandoResposta());
        // The reply is parsed before its XML is looked for, so the caller can still read the
        // return code after the error, while the documents in memory stay empty.
        EXPECT_GT(sat_->Resposta().codigoDeRetorno, 0);
        EXPECT_EQ(sat_->CFe().infCFe.ID, "");
        EXPECT_EQ(sat_->CFeCanc().infCFe.ID, "");
    }
}

TEST_F(ComandoDoSAT, ParametroVazioNaoChegaAoSAT)
{
    // Blanks alone count as missing. Only one argument is wrong in each call, so each message can
    // be tied to its parameter.
    EXPECT_EQ(mensagemSAT([&] { sat_->EnviarDadosVenda("  "); }), "Parâmetro: \"dadosVenda\" não informado");
    EXPECT_EQ(mensagemSAT([&] { sat_->CancelarUltimaVenda(" ", "<CFeCanc/>"); }), "Parâmetro: \"chave\" não informado");
    EXPECT_EQ(mensagemSAT([&] { sat_->CancelarUltimaVenda("CFe1", ""); }),
              "Parâmetro: \"dadosCancelamento\" não informado");
    EXPECT_TRUE(fake_.Chamadas().empty());
    // The check comes before the cycle starts: not even the log line that opens a command with its
    // session number is written.
    EXPECT_FALSE(noLog("NumeroSessao"));
}

TEST_F(ComandoDoSAT, EventoResponde)
{
    // Text that is not blank is taken as the reply, and the device is not called. The session 1 in
    // it agrees with the number queued below.
    sat_->OnConsultarSAT = [](std::string& retorno) { retorno = "1|08000|Respondido pelo evento|0|"; };
    int codigo = 0;
    std::string mensagem;
    sat_->OnMensagemSEFAZ = [&](int c, const std::string& m) {
        codigo = c;
        mensagem = m;
    };
    sessoes_->fila = {1};
    EXPECT_EQ(sat_->ConsultarSAT(), "1|08000|Respondido pelo evento|0|");
    EXPECT_TRUE(fake_.Chamadas().empty());
    EXPECT_EQ(codigo, 0);

    // A blank answer leaves the command to the device.
    sat_->OnConsultarSAT = [](std::string& retorno) { retorno = "  "; };
    // Five fields and no four-digit code at index 2, so 12 at index 3 is the SEFAZ code and the
    // text after it the message. Both are passed to OnMensagemSEFAZ.
    fake_.Responder("ConsultarSAT", "{sessao}|08000|SAT em operação|12|Aviso da SEFAZ");
    sat_->ConsultarSAT();
    EXPECT_EQ(fake_.Chamadas().size(), 1u);
    EXPECT_EQ(codigo, 12);
    EXPECT_EQ(mensagem, "Aviso da SEFAZ");
}

TEST_F(ComandoDoSAT, CancelamentoDoCupomEmMemoria)
{
    // The overload without arguments takes the key and the cancellation data from the sale loaded
    // here, so it must be in memory before the call.
    sat_->CFe().SetXMLString(fixture("cfe_completo_007.xml"));
    sat_->ConfigArquivos().SalvarCFeCanc = true;
    sat_->ConfigArquivos().SetPastaCFeCancelamento(caminho("Canc"));
    fake_.Responder("CancelarUltimaVenda",
                    "{sessao}|07000|0000|Cancelamento autorizado|0||" + EncodeBase64(fixture("canc_completo_007.xml")));

    sat_->CancelarUltimaVenda();

    const auto chamadas = fake_.Chamadas();
    ASSERT_EQ(chamadas.size(), 1u);
    const std::string prefixo = std::string("CancelarUltimaVenda|1|12345678|CFe") + kChave1 + "|";
    // Only the start is compared, because the cancellation XML generated by the component follows
    // it. The key must appear twice, as the argument and as chCanc inside that XML, with the "CFe"
    // prefix in both.
    EXPECT_EQ(chamadas[0].substr(0, prefixo.size()), prefixo);
    EXPECT_NE(chamadas[0].find(std::string("chCanc=\"CFe") + kChave1 + "\""), std::string::npos);
    EXPECT_EQ(sat_->CFeCanc().infCFe.ID, kChaveCanc);
    // The file is named after the key of the cancellation, not of the cancelled sale, and holds
    // the decoded reply byte for byte.
    const std::string arquivo = caminho("Canc/ADC" + std::string(kChaveCanc) + ".xml");
    EXPECT_EQ(ler(arquivo), fixture("canc_completo_007.xml"));
    EXPECT_TRUE(noLog("  Gravando XML Cancelamento recebido: " + arquivo));
}

TEST_F(ComandoDoSAT, PastaQueNaoPodeSerCriada)
{
    // A regular file occupies the place of the parent folder, so creating "arquivo/Vendas" fails
    // whatever rights the user running the test has.
    gravar("arquivo", "não é pasta");
    sat_->ConfigArquivos().SalvarCFe = true;
    sat_->ConfigArquivos().SetPastaCFeVenda(caminho("arquivo/Vendas"));
    fake_.Responder("EnviarDadosVenda",
                    "{sessao}|06000|0000|Emitido com sucesso|0||" + EncodeBase64(fixture("cfe_completo_007.xml")));

    EXPECT_EQ(mensagemSAT([&] { sat_->EnviarDadosVenda(fixture("venda_dados_007.xml")); }),
              "Não foi possível criar a pasta \"" + caminho("arquivo/Vendas") + "/\"");
    // Saving comes after the reply is parsed. The caller gets an exception but can still see from
    // the code 6000 that the device issued the sale, which matters before sending it again.
    EXPECT_EQ(sat_->Resposta().codigoDeRetorno, 6000);
}

TEST_F(ComandoDoSAT, ExtracaoDoLog)
{
    // The byte E3 is "ã" in Windows-1252; the list overload converts it to UTF-8, splits at the
    // line ends and adds no empty line for the last one.
    fake_.Responder("ExtrairLogs", "{sessao}|15000|Transferência completa|0||" + EncodeBase64("linha 1\r\nSess\xE3o 2\r\n"));
    std::vector<std::string> linhas;
    sat_->ExtrairLogs(linhas);
    EXPECT_EQ(linhas, (std::vector<std::string>{"linha 1", "Sessão 2"}));

    fake_.Responder("ExtrairLogs", "{sessao}|15000|Transferência completa|0||" + EncodeBase64("abc"));
    // The old content shows that the stream is replaced. Merely writing "abc" at the start would
    // leave "abcerior".
    std::stringstream bytes("anterior");
    sat_->ExtrairLogs(bytes);
    EXPECT_EQ(bytes.str(), "abc");

    // With a return code other than 15000 the target stream keeps what it had.
    fake_.Responder("ExtrairLogs", "{sessao}|15001|Erro na transferência|0|");
    sat_->ExtrairLogs(bytes);
    EXPECT_EQ(bytes.str(), "abc");

    // The explicit std::string picks the overload that takes a file name.
    EXPECT_EQ(mensagemSAT([&] { sat_->ExtrairLogs(std::string(" ")); }), "Nome para Arquivo de Log não especificado");
}

// ---- the log

using LogDoSAT = SATNoFake;

TEST_F(LogDoSAT, SegredosNaoChegamAoLog)
{
    // Wi-Fi, PPPoE and proxy are all switched on together so that each element holding a secret is
    // really written; a field left out of the document would pass the log check without proving
    // anything.
    TRede& rede = sat_->Rede();
    rede.tipoInter = infWIFI;
    rede.SSID = "Loja";
    rede.seg = segWPA2;
    rede.codigo = "chave-wifi-secreta";
    rede.tipoLan = lanPPPoE;
    rede.usuario = "loja";
    rede.senha = "senha-pppoe";
    rede.proxy = 1;
    rede.proxy_ip = "10.0.0.9";
    rede.proxy_porta = 3128;
    rede.proxy_user = "proxy";
    rede.proxy_senha = "senha-proxy";
    fake_.Responder("ConfigurarInterfaceDeRede", "{sessao}|12000|Rede Configurada|0|");
    sat_->ConfigurarInterfaceDeRede();
    sat_->TrocarCodigoDeAtivacao("11112222", 1, "87654321");

    EXPECT_TRUE(noLog("TrocarCodigoDeAtivacao(******, 1, ****** )"));
    EXPECT_TRUE(noLog("<codigo>******</codigo>"));
    for (const char* segredo : {"chave-wifi-secreta", "senha-pppoe", "senha-proxy", "11112222", "87654321", kCodigoAtivacao})
        EXPECT_FALSE(noLog(segredo)) << segredo;
    // The device still receives them.
    const auto chamadas = fake_.Chamadas();
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_NE(chamadas[0].find("<codigo>chave-wifi-secreta</codigo>"), std::string::npos);
    // Masking touches only the log text. The new code is sent twice, as the value and as its
    // confirmation, although the caller gives it once.
    EXPECT_EQ(chamadas[1], "TrocarCodigoDeAtivacao|2|11112222|1|87654321|87654321");
}

TEST_F(LogDoSAT, ArquivoDeLogNaPaginaDoSistema)
{
    // A fixed clock makes the log lines predictable; the 45 milliseconds must come out padded to
    // three digits, as 045.
    RelogioDFe::definir([] { return EncodeDateTime(2024, 3, 5, 9, 8, 7, 45); });
    sat_->ArqLOG = caminho("sat.log");
    sessoes_->fila = {42};
    fake_.Responder("ConsultarSAT", "{sessao}|08000|SAT em opera\xE7\xE3o|0|");
    sat_->ConsultarSAT();
    // The file gets the single bytes E7 and E3, not their UTF-8 pairs, and the command line stands
    // before its reply.
    const std::string linhas = "05/03/24 09:08:07:045 - NumeroSessao: 42 - Comando: ConsultarSAT\n"
                                       "05/03/24 09:08:07:045 - NumeroSessao: 42 - Resposta:42|08000|SAT em opera\xE7\xE3o|0|\n";
    EXPECT_EQ(ler(caminho("sat.log")), linhas);

    // A line the event handled stays out of the file.
    sat_->OnGravarLog = [](const std::string&, bool& tratado) { tratado = true; };
    sat_->ConsultarSAT();
    EXPECT_EQ(ler(caminho("sat.log")), linhas);
}

TEST_F(LogDoSAT, PaginaDeCodigoDaResposta)
{
    // The fake answers bytes: UTF-8 "ç" and the Windows-1252 "ç".
    struct Caso {
        std::uint16_t pagina;
        const char* bytes;
        const char* texto;
    };
    // The same bytes C3 A7 give "ç" under page 65001 but the two characters "Ã§" under page 0,
    // where each byte is read as Windows-1252. There the single byte E7 is what gives "ç".
    for (const Caso& caso : {Caso{65001, "1|08000|opera\xC3\xA7\xC3\xA3o|0|", "1|08000|operação|0|"},
                             Caso{0, "1|08000|opera\xC3\xA7\xC3\xA3o|0|", "1|08000|operaÃ§Ã£o|0|"},
                             Caso{0, "1|08000|opera\xE7\xE3o|0|", "1|08000|operação|0|"}}) {
        sat_->Config().PaginaDeCodigo = caso.pagina;
        sessoes_->fila = {1};
        fake_.Responder("ConsultarSAT", caso.bytes);
        EXPECT_EQ(sat_->ConsultarSAT(), caso.texto);
        EXPECT_EQ(sat_->RespostaComando(), caso.texto);
    }
}

// ---- settings, files and the life cycle

TEST(ConfiguracaoDoSAT, NomeDaBiblioteca)
{
    TQvxSAT sat;
    // Empty text gives the default library name, a value ending in a slash is taken as a folder
    // and gets that name appended, surrounding blanks are dropped, and a full path is kept.
    for (auto [dado, esperado] : {std::pair{"", "libsat.so"}, {"sat/", "sat/libsat.so"}, {" x.so ", "x.so"},
                                  {"/opt/sat/libmaker.so", "/opt/sat/libmaker.so"}}) {
        sat.SetNomeDLL(dado);
        EXPECT_EQ(sat.NomeDLL(), esperado) << dado;
    }
}

TEST(ConfiguracaoDoSAT, PastasPorData)
{
    TQvxSAT sat;
    auto& arquivos = sat.ConfigArquivos();
    arquivos.SetPastaCFeVenda("/dados/Vendas/");
    const TDateTime marco = EncodeDate(2024, 3, 15);

    // Without a year folder the month folder carries the year, 202403; with one it splits into
    // 2024/03.
    arquivos.SetSepararPorMes(true);
    EXPECT_EQ(arquivos.CalcPath("", "", marco), "/dados/Vendas/202403/");
    arquivos.SepararPorAno = true;
    EXPECT_EQ(arquivos.CalcPath("", "", marco), "/dados/Vendas/2024/03/");

    arquivos.SetSepararPorMes(false);
    // Separating by day implies separating by month, and turning the month off takes the day with
    // it. That is why these two go through setters while the other options are plain members.
    arquivos.SetSepararPorDia(true);
    EXPECT_TRUE(arquivos.SepararPorMes());
    EXPECT_EQ(arquivos.CalcPath("/outra", "", marco), "/outra/2024/03/15/");
    arquivos.SetSepararPorMes(false);
    EXPECT_FALSE(arquivos.SepararPorDia());

    arquivos.SepararPorAno = false;
    arquivos.SepararPorCNPJ = true;
    arquivos.SepararPorModelo = true;
    // Used when CalcPath gets no CNPJ; one passed in wins. Either way only the digits become the
    // folder name.
    sat.Config().emit_CNPJ = "08.723.218/0001-86";
    EXPECT_EQ(arquivos.CalcPath("", "", marco), "/dados/Vendas/08723218000186/CFe/");
    EXPECT_EQ(arquivos.CalcPath("", "61.362.400/0001-31", marco), "/dados/Vendas/61362400000131/CFe/");
    // The event sees the finished path before its closing slash is added, so ".../1/CFe" becomes
    // ".../1/CFe-1/".
    sat.OnCalcPath = [](std::string& pasta, const std::string& cnpj, TDateTime) { pasta += "-" + cnpj; };
    EXPECT_EQ(arquivos.CalcPath("", "1", marco), "/dados/Vendas/1/CFe-1/");
}

TEST(ConfiguracaoDoSAT, PastasPadraoNaPastaDoPrograma)
{
    TQvxSAT sat;
    EXPECT_EQ(sat.ConfigArquivos().PastaCFeVenda(), ApplicationPath() + "Vendas");
    EXPECT_EQ(sat.ConfigArquivos().PastaCFeCancelamento(), ApplicationPath() + "Cancelamentos");
    EXPECT_EQ(sat.ConfigArquivos().PastaEnvio(), ApplicationPath() + "Enviado");
    // A shorthand over PaginaDeCodigo: true stores 65001 and false stores 0, so the last of the
    // two settings applied wins.
    sat.Config().SetEhUTF8(true);
    EXPECT_EQ(sat.Config().PaginaDeCodigo, 65001);
    sat.Config().SetEhUTF8(false);
    EXPECT_EQ(sat.Config().PaginaDeCodigo, 0);
}

TEST(CicloDeVidaDoSAT, Mensagens)
{
    TQvxSAT sat;
    EXPECT_EQ(sat.ModeloStr(), "Não Definido");
    // Commands check for initialisation before anything else, so a missing model is reported only
    // by Inicializar. Calling the driver through SAT() skips that check and reaches a base class
    // whose commands raise the third message.
    EXPECT_EQ(mensagemSAT([&] { sat.ConsultarSAT(); }), "QvxSAT não foi inicializado corretamente");
    EXPECT_EQ(mensagemSAT([&] { sat.Inicializar(); }), "Modelo de SAT não definido");
    EXPECT_EQ(mensagemSAT([&] { sat.SAT().ConsultarSAT(); }),
              "Procedure: ConsultarSAT \r\n não implementada para o SAT: Não Definido");
    EXPECT_EQ(mensagemSAT([&] { sat.SetModelo(mfe_Integrador_XML); }),
              "Componente QvxIntegrador não atribuido a QvxSAT");
    std::string msgErro;
    EXPECT_EQ(mensagemSAT([&] { sat.ValidarDadosVenda("<CFe/>", msgErro); }), "Config.ArqSchema não informado");
    EXPECT_EQ(mensagemSAT([] { TQvxSATConfig config(nullptr); }), "Dono de TQvxSATConfig deve ser TQvxSAT");
    EXPECT_EQ(mensagemSAT([] { TQvxSATClass driver(nullptr); }), "Essa Classe deve ser instanciada por TQvxSAT");

    sat.SetModelo(satDinamico_stdcall);
    // The library must be named before SetInicializado(true), which needs it for this model. The
    // model can change only while the component is shut down, hence the switch off before the
    // second attempt.
    sat.SetNomeDLL(CaminhoFakeSat());
    sat.SetInicializado(true);
    EXPECT_EQ(mensagemSAT([&] { sat.SetModelo(satDinamico_cdecl); }),
              "Não é possível mudar o Modelo com o SAT Inicializado");
    sat.SetInicializado(false);
    sat.SetModelo(satDinamico_cdecl);
    EXPECT_EQ(sat.ModeloStr(), "Emulador_SAT_Dinamico_cdecl");
}

TEST(CicloDeVidaDoSAT, InicializaOCupomDaConfiguracao)
{
    TQvxSAT sat;
    // The signature is not among the settings; InicializaCFe obtains it through this event.
    sat.OnGetsignAC = [](std::string& chave) { chave = kSignAC; };
    auto& config = sat.Config();
    config.ide_CNPJ = "16716114000172";
    config.ide_numeroCaixa = 3;
    config.ide_tpAmb = taProducao;
    config.emit_CNPJ = "08723218000186";
    config.emit_IE = "111111111111";
    config.emit_cRegTrib = RTRegimeNormal;
    config.infCFe_versaoDadosEnt = 0.08;
    // An item left over from an earlier sale; the count of 0 below shows that InicializaCFe clears
    // the coupon before filling it from the settings.
    sat.CFe().Det.New();

    sat.InicializaCFe();
    const cfe::TCFe& cfe = sat.CFe();
    EXPECT_EQ(cfe.Det.Count(), 0);
    EXPECT_EQ(cfe.ide.CNPJ, "16716114000172");
    EXPECT_EQ(cfe.ide.numeroCaixa, 3);
    EXPECT_EQ(cfe.ide.tpAmb, taProducao);
    EXPECT_EQ(cfe.ide.signAC, kSignAC);
    EXPECT_EQ(cfe.ide.modelo, 59);
    EXPECT_EQ(cfe.Emit.CNPJ, "08723218000186");
    EXPECT_EQ(cfe.Emit.cRegTrib, RTRegimeNormal);
    // Not set above, so this is the default of the settings reaching the coupon.
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSMicroempresaMunicipal);
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, valor("0.08"));
}

// ---- printing and mail

class ExtratoDoTeste : public TQvxSATExtrato {
public:
    std::vector<std::string> impressos;
    // Records whether a coupon was passed. The component is expected to hand over a null pointer
    // when called without arguments, which gives "ImprimirExtrato" in the list.
    void ImprimirExtrato(cfe::TCFe* c) override { impressos.push_back(c ? "com cupom" : "ImprimirExtrato"); }
    void ImprimirExtratoResumido(cfe::TCFe*) override { impressos.push_back("ImprimirExtratoResumido"); }
    void ImprimirExtratoCancelamento(cfe::TCFe*, cfecanc::TCFeCanc*) override
    {
        impressos.push_back("ImprimirExtratoCancelamento");
    }
};

TEST(ImpressaoDoSAT, CondicoesDeImpressaoEEmail)
{
    TQvxSAT sat;
    EXPECT_EQ(mensagemSAT([&] { sat.ImprimirExtrato(); }), "Nenhum componente \"QvxSATExtrato\" associado");
    EXPECT_EQ(mensagemSAT([&] { sat.EnviarEmail("a@b.com.br", "CF-e"); }), "Componente QvxMail não associado");

    ExtratoDoTeste extrato;
    sat.SetExtrato(&extrato);
    EXPECT_EQ(extrato.SAT(), &sat);
    // The printer is looked for first and the coupon second, so this message appears only once an
    // extrato is attached. Nothing may reach the printer in these refused calls.
    EXPECT_EQ(mensagemSAT([&] { sat.ImprimirExtrato(); }), "Nenhum CFe carregado na memória");
    EXPECT_EQ(mensagemSAT([&] { sat.ImprimirExtratoResumido(); }), "Nenhum CFe carregado na memória");
    EXPECT_EQ(mensagemSAT([&] { sat.ImprimirExtratoCancelamento(); }), "Nenhum CFeCanc ou CFe carregado na memória");
    EXPECT_TRUE(extrato.impressos.empty());

    sat.CFe().SetXMLString(fixture("cfe_completo_007.xml"));
    sat.ImprimirExtrato();
    sat.ImprimirExtratoResumido();
    // The loaded sale is enough for this call to go through, even with no cancellation in memory.
    sat.ImprimirExtratoCancelamento();
    EXPECT_EQ(extrato.impressos, (std::vector<std::string>{"ImprimirExtrato", "ImprimirExtratoResumido",
                                                           "ImprimirExtratoCancelamento"}));

    FakeMail mail;
    sat.SetMAIL(&mail);
    sat.EnviarEmail("cliente@exemplo.com.br", "Seu CF-e", {"<b>Obrigado</b>"}, {"copia@exemplo.com.br"});
    // The order is part of the check: the message is cleared first, so nothing from an earlier one
    // remains, and sent last. Each body line ends in CRLF, the alternative body is the same text
    // without its tags, and the attachment is the sale in memory, named "AD" plus its key.
    EXPECT_EQ(mail.chamadas, (std::vector<std::string>{
                                 "Clear", "AddAddress(cliente@exemplo.com.br, )", "SetSubject(Seu CF-e)",
                                 "SetBody(<b>Obrigado</b>\r\n)", "SetAltBody(Obrigado\r\n)",
                                 "AddAttachment(AD" + std::string(kChave1) + ".xml: " + fixture("cfe_completo_007.xml") + ")",
                                 "AddCC(copia@exemplo.com.br)", "Send"}));
}

TEST(ImpressaoDoSAT, LigacoesSeDesfazemDosDoisLados)
{
    TQvxSAT sat;
    ExtratoDoTeste primeiro;
    // Setting either side must set the other. Attaching a second extrato then has to release the
    // first, or two printers would point at one component.
    primeiro.SetSAT(&sat);
    EXPECT_EQ(sat.Extrato(), &primeiro);
    {
        ExtratoDoTeste segundo;
        sat.SetExtrato(&segundo);
        EXPECT_EQ(primeiro.SAT(), nullptr);
        EXPECT_EQ(segundo.SAT(), &sat);
        auto mail = std::make_unique<FakeMail>();
        sat.SetMAIL(mail.get());
        // The mail object dies while still attached, so its destruction has to clear the
        // component's pointer, which would otherwise dangle. The end of this block tests the same
        // for the extrato.
        mail.reset();
        EXPECT_EQ(sat.MAIL(), nullptr);
    }
    EXPECT_EQ(sat.Extrato(), nullptr);
    {
        auto outro = std::make_unique<TQvxSAT>();
        // The opposite order: here the component dies first and the extrato outlives it, so its
        // pointer back must become null.
        primeiro.SetSAT(outro.get());
    }
    EXPECT_EQ(primeiro.SAT(), nullptr);
}

}  // namespace
}  // namespace qvx::test
