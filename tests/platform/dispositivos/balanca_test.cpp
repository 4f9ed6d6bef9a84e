// The scale against a fake on a pseudo-terminal: readings, reading codes, time-outs, the
// day's log and the refusals.
#include <gtest/gtest.h>
#include <termios.h>

#include "platform/dispositivos/qvx_bal.h"
#include "platform/environment.h"
#include "support/fake_balanca.h"
#include "support/qt_print.h"
#include "support/temp_terminal.h"
#include "mensagem_erro.h"

namespace qvx {
namespace {

using namespace dispositivos;
using test::FakeBalanca;

// Prepares a scale pointed at the fake's port but not yet active, so each test can still change
// settings before Ativar. Every reading is also captured from the event, which lets tests compare
// the returned value with the one announced.
class Balanca : public ::testing::Test {
protected:
    void SetUp() override
    {
        balanca.Modelo = int(ModeloBalanca::balFilizola);
        balanca.Porta = QString::fromStdString(fake.porta());
        QObject::connect(&balanca, &TQvxBAL::OnLePeso, [this](double peso, const QString& resposta) {
            ++eventos;
            pesoDoEvento = peso;
            respostaDoEvento = resposta;
        });
    }
    // Declared before the scale and so destroyed after it: the port outlives the object that has
    // it open.
    FakeBalanca fake;
    TQvxBAL balanca;
    int eventos = 0;
    // Starts at 99 so that an event bringing 0 is not mistaken for no event.
    double pesoDoEvento = 99;
    QString respostaDoEvento;
};

TEST_F(Balanca, WeightArrivesAsTheEventWithItsRawAnswer)
{
    // Set before Ativar, which applies them to the line; the termios read afterwards shows what
    // the terminal really received.
    balanca.BaudRate = 4800;
    balanca.StopBits = 2;
    fake.responder(FakeBalanca::peso(1250));
    balanca.Ativar();
    termios t{};
    ASSERT_EQ(::tcgetattr(fake.escravo(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B4800));
    EXPECT_TRUE(t.c_cflag & CSTOPB);

    // The scale's digits are thousandths: 1250 is read as 1.25.
    EXPECT_DOUBLE_EQ(balanca.LePeso(1000), 1.25);
    EXPECT_DOUBLE_EQ(balanca.UltimoPesoLido(), 1.25);
    EXPECT_EQ(eventos, 1);
    EXPECT_DOUBLE_EQ(pesoDoEvento, 1.25);
    // The literal is split after \x02 because the digits that follow would otherwise be taken as
    // part of the hexadecimal escape.
    EXPECT_EQ(respostaDoEvento, QStringLiteral("\x02" "01250\x03"));
    // The whole request is one byte, 0x05, sent once for the reading.
    EXPECT_EQ(fake.recebido(), "\x05");
}

struct CasoResposta {
    const char* descricao;
    std::string resposta;
    // Reading codes come back through the same double as weights, so callers must test for them
    // before using the value.
    double codigo;
};

using Fim = serial::LinhaSerial::FimDaLeitura;

// A read that must end before its time-out gets a minute's, which no busy machine keeps a fake's
// answer from meeting; how the read ended is what the test checks, not how long it took.
constexpr int kTimeOutLongoMs = 60000;

TEST_F(Balanca, AnswersBecomeReadingCodes)
{
    // The last two keep the frame's start and end but spoil its content, one with a letter among
    // the digits and the other with three digits instead of five.
    const CasoResposta casos[] = {
        {"instável", FakeBalanca::quadro("IIIII"), kPesoInstavel},
        {"negativo", FakeBalanca::quadro("NNNNN"), kPesoNegativo},
        {"sobrepeso", FakeBalanca::quadro("SSSSS"), kSobrepeso},
        {"peso zero", FakeBalanca::peso(0), kSemPeso},
        {"lixo", "\x7f\x13@@@@@@", kErroComunicacao},
        {"quadro com letras", FakeBalanca::quadro("01A50"), kErroComunicacao},
        {"quadro curto", "\x02" "125\x03", kErroComunicacao},
    };
    balanca.Ativar();
    // All cases share one open line, so bytes left over from one answer would show up as a wrong
    // code in the next.
    for (const CasoResposta& c : casos) {
        fake.responder(c.resposta);
        EXPECT_DOUBLE_EQ(balanca.LePeso(kTimeOutLongoMs), c.codigo) << c.descricao;
        EXPECT_DOUBLE_EQ(pesoDoEvento, c.codigo) << c.descricao;
        // Each of these answers is whole: the read ends at it, nobody waits for the time-out.
        EXPECT_EQ(balanca.UltimaLeitura().fim, Fim::Completa) << c.descricao;
    }
}

TEST_F(Balanca, SilenceGivesNoWeightWithinTheTimeOut)
{
    balanca.Ativar();
    // The time-out given is the one waited out, to its end.
    EXPECT_DOUBLE_EQ(balanca.LePeso(300), kSemPeso);
    // The fake was given no answer, so the reading can end only by its time-out.
    EXPECT_EQ(balanca.UltimaLeitura().esperaMs, 300);
    EXPECT_EQ(balanca.UltimaLeitura().fim, Fim::TempoEsgotado);
    EXPECT_TRUE(respostaDoEvento.isEmpty());

    // No time-out given: the form's fallback of two seconds.
    EXPECT_DOUBLE_EQ(balanca.LePeso(0), kSemPeso);
    EXPECT_EQ(balanca.UltimaLeitura().esperaMs, TQvxBAL::kTimeOutPadraoMs);
    EXPECT_EQ(balanca.UltimaLeitura().fim, Fim::TempoEsgotado);

    // The line stays usable after readings that timed out.
    fake.responder(FakeBalanca::peso(500));
    // 500 thousandths; a time-out must neither close the port nor spoil the next exchange.
    EXPECT_DOUBLE_EQ(balanca.LePeso(1000), 0.5);
}

TEST_F(Balanca, PortThatVanishesDuringAReadIsReported)
{
    balanca.Ativar();
    // The fake drops the line when the request arrives, so the failure happens inside the read and
    // not at opening.
    fake.desligarNoPedido();
    const QString mensagem = mensagemDe([&] { balanca.LePeso(kTimeOutLongoMs); });
    EXPECT_EQ(balanca.UltimaLeitura().fim, Fim::Falha) << "told at the vanishing, not at the time-out";
    EXPECT_EQ(mensagem, QStringLiteral("Não foi possível ler da porta \"%1\": erro de leitura").arg(balanca.Porta));
    // After the failure the last weight holds the error code, not an earlier weight, and the scale
    // is inactive, so it needs Ativar again before another reading.
    EXPECT_DOUBLE_EQ(balanca.UltimoPesoLido(), kErroComunicacao);
    EXPECT_FALSE(balanca.Ativo());
}

TEST_F(Balanca, DayLogHoldsTheExchange)
{
    test::TempTerminal terminal;
    // A fixed clock makes the log's time stamps exact, down to the 025 milliseconds.
    environment::setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 25)); });
    balanca.ArqLOG = TQvxBAL::ArquivoLogDoDia(QDate(2026, 3, 5));
    EXPECT_EQ(balanca.ArqLOG, terminal.path(QStringLiteral("Log/Balanca/Balanca_05032026.log")));
    fake.responder(FakeBalanca::peso(1250));
    balanca.Ativar();
    balanca.LePeso(1000);
    balanca.LePeso(1000);
    // Put back before the comparisons, so that later tests do not run on the fixed time.
    environment::resetClock();
    // Control bytes are logged as # and their decimal value, and each item is followed by a blank:
    // 0x05 becomes "#5 " and the frame's ends #2 and #3.
    const QByteArray troca = "05/03/2026 14:07:09.025 - Envio: #5 \n"
                             "05/03/2026 14:07:09.025 - Resposta: #2 0 1 2 5 0 #3 \n";
    // The second reading must append to the file: the same block is expected twice.
    EXPECT_EQ(test::readFile(balanca.ArqLOG), troca + troca);
}

TEST_F(Balanca, SettingsOutsideTheirListsAreRefused)
{
    struct Caso {
        // Changes one setting of an otherwise valid scale, so the message can come only from that
        // setting.
        std::function<void(TQvxBAL&)> ajuste;
        QString mensagem;
    };
    const Caso casos[] = {
        {[](TQvxBAL& b) { b.Modelo = int(ModeloBalanca::balToledo2090); },
         QStringLiteral("O modelo de balança \"balToledo2090\" não é suportado nesta versão do sistema.")},
        {[](TQvxBAL& b) { b.Modelo = int(ModeloBalanca::balNenhum); },
         QStringLiteral("O modelo de balança \"balNenhum\" não é suportado nesta versão do sistema.")},
        {[](TQvxBAL& b) { b.Modelo = 28; }, QStringLiteral("Modelo de balança inválido: 28")},
        {[](TQvxBAL& b) { b.Parity = 5; }, QStringLiteral("Paridade da balança inválida: 5")},
        {[](TQvxBAL& b) { b.StopBits = -1; }, QStringLiteral("Bits de parada da balança inválidos: -1")},
        {[](TQvxBAL& b) { b.DataBits = 9; }, QStringLiteral("Bits de dados da balança inválidos: 9")},
        {[](TQvxBAL& b) { b.HandShaking = 3; },
         QStringLiteral("Controle de fluxo DTR/DSR não é suportado pela porta serial \"%1\"")
             .arg(QString::fromStdString(fake.porta()))},
    };
    for (const Caso& c : casos) {
        // A new object for each case, since a setting left over from the previous one could be
        // refused first.
        TQvxBAL b;
        b.Modelo = int(ModeloBalanca::balToledo);
        b.Porta = QString::fromStdString(fake.porta());
        c.ajuste(b);
        // Assigning a bad value is accepted silently; the refusal comes at Ativar, before the
        // scale becomes active.
        EXPECT_EQ(mensagemDe([&] { b.Ativar(); }), c.mensagem);
        EXPECT_FALSE(b.Ativo());
        // A refused scale must also refuse to read, rather than wait for an answer on a port it
        // does not have.
        EXPECT_EQ(mensagemDe([&] { b.LePeso(100); }), QStringLiteral("A balança não está ativa."));
    }
}

}  // namespace
}  // namespace qvx
