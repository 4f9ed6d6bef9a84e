// The caller-ID line: the number of an announcement, the port from the settings' texts and
// an announcement written by the fake modem reaching the event.
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <termios.h>

#include "platform/dispositivos/identificador_chamada.h"
#include "support/fake_identificador_chamada.h"
#include "mensagem_erro.h"

namespace qvx {
namespace {

using namespace dispositivos;

struct CasoChamada {
    const char* recebido;
    bool ignorarDDD;
    // The expected number together with whether one was identified; without one, the text is
    // kNumeroPrivado and the flag is false.
    ChamadaIdentificada esperado;
};

TEST(CallerId, NumberOfAnAnnouncement)
{
    // The number is what stands before the E, with surrounding blanks and line breaks removed and
    // anything after the E ignored. Without an E, or with nothing before it, the call counts as
    // private. Dropping the area code removes the first two digits: 1134567890 becomes 34567890,
    // while 11 leaves nothing and is private too.
    const CasoChamada casos[] = {
        {"1134567890E", false, {"1134567890", true}},
        {"1134567890E", true, {"34567890", true}},
        {"  1134567890E\r\n", false, {"1134567890", true}},
        {"\r\n34567890E12\r\n", false, {"34567890", true}},
        {"E", false, {kNumeroPrivado, false}},
        {"E1134567890", false, {kNumeroPrivado, false}},
        {"1134567890", false, {kNumeroPrivado, false}},
        {"11E", true, {kNumeroPrivado, false}},
        {"1E", true, {kNumeroPrivado, false}},
        {"", false, {kNumeroPrivado, false}},
    };
    for (const CasoChamada& c : casos)
        EXPECT_EQ(InterpretaChamada(QString::fromLatin1(c.recebido), c.ignorarDDD), c.esperado)
            << c.recebido << (c.ignorarDDD ? " sem DDD" : "");
}

TEST(CallerId, AnnouncementReachesTheEvent)
{
    test::FakeIdentificadorChamada modem;
    const QString porta = QString::fromStdString(modem.porta());
    LinhaIdentificadorChamada linha;
    // Each value differs from the usual 9600, 8, 1 and None, so a setting that was not applied
    // would show.
    linha.Configurar(porta, QStringLiteral("19200"), QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("Even"),
                     QStringLiteral("Software"));
    linha.Abrir();
    termios t{};
    ASSERT_EQ(::tcgetattr(modem.escravo(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & IXON);
    // A Linux pseudo-terminal keeps eight bits and no parity in its termios whatever is asked, so
    // these two are checked on the port object instead.
    EXPECT_EQ(linha.Linha().porta().dataBits(), QSerialPort::Data7);
    EXPECT_EQ(linha.Linha().porta().parity(), QSerialPort::EvenParity);

    QStringList recebidos;
    QEventLoop laco;
    QObject::connect(&linha, &LinhaIdentificadorChamada::Recebido, [&](const QString& texto) {
        recebidos << texto;
        laco.quit();
    });
    // Ends the loop after 3 s if no announcement arrives, so the test fails at the size check
    // instead of hanging.
    QTimer::singleShot(3000, &laco, &QEventLoop::quit);
    // Written before the loop runs; the bytes wait in the pseudo-terminal until the event loop
    // reads them.
    modem.anunciar("1134567890");
    laco.exec();
    // An ASSERT because the next line indexes the list; it also rejects an announcement delivered
    // in two pieces.
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(InterpretaChamada(recebidos[0], true), (ChamadaIdentificada{"34567890", true}));
}

TEST(CallerId, PortFromTheSettingsTexts)
{
    LinhaIdentificadorChamada linha;
    // The defaults until the settings are read.
    EXPECT_EQ(linha.Porta(), QStringLiteral("COM1"));
    EXPECT_EQ(linha.Parametros(), serial::ParametrosSerial{});

    // Data bits that are not a number fall back to 8 without a message, unlike the speed, parity
    // and flow texts checked below. The lower-case "none" is accepted as well.
    linha.Configurar(QStringLiteral("COM2"), QStringLiteral("9600"), QStringLiteral("x"), QStringLiteral("1.5"),
                     QStringLiteral("none"), QStringLiteral("Hardware"));
    EXPECT_EQ(linha.Parametros().bitsDados, 8);
    EXPECT_EQ(linha.Parametros().bitsParada, serial::BitsParada::UmEMeio);
    EXPECT_EQ(linha.Parametros().handshake(), serial::Handshake::RtsCts);

    // Tries the settings on COM4 with only the speed, parity and flow varying, and returns the
    // message of the refusal.
    const auto configurar = [&](const char* baud, const char* paridade, const char* fluxo) {
        return mensagemDe([&] {
            linha.Configurar(QStringLiteral("COM4"), QString::fromLatin1(baud), QStringLiteral("8"), QStringLiteral("1"),
                             QString::fromLatin1(paridade), QString::fromLatin1(fluxo));
        });
    };
    // Custom is a recognised flow control that the port cannot do, while DTR below is no known
    // name; the two get different messages.
    EXPECT_EQ(configurar("9600", "None", "Custom"),
              QStringLiteral("Controle de fluxo \"Custom\" não é suportado pela porta serial \"COM4\""));
    EXPECT_EQ(configurar("9601", "None", "None"), QStringLiteral("Velocidade da porta serial inválida: \"9601\""));
    EXPECT_EQ(configurar("9600", "Par", "None"), QStringLiteral("Paridade da porta serial inválida: \"Par\""));
    EXPECT_EQ(configurar("9600", "None", "DTR"), QStringLiteral("Controle de fluxo da porta serial inválido: \"DTR\""));
    // A refused setting keeps the line as it was.
    EXPECT_EQ(linha.Porta(), QStringLiteral("COM2"));
}

}  // namespace
}  // namespace qvx
