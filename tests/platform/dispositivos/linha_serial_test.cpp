// The serial line on a real pseudo-terminal: the settings the device takes, the names of
// the ports and the refusals that name them.
#include <QFileInfo>
#include <gtest/gtest.h>
#include <termios.h>

#include "platform/serial/linha_serial.h"
#include "platform/serial/nome_porta_serial.h"
#include "support/pseudo_terminal.h"
#include "mensagem_erro.h"

namespace qvx {
namespace {

using namespace serial;

// Opens the serial line on pseudo-terminals and compares the settings the device ends up with to
// the parameters given as text, then checks how port names turn into device paths and what message
// a refused port gives. The settings are read back through a second descriptor, which works
// because termios belongs to the terminal and not to the descriptor that set it.
struct CasoLinha {
    const char* parametros;
    speed_t velocidade;
    QSerialPort::DataBits dados;
    QSerialPort::Parity paridade;
    // True for STOP=1.5 as well: CSTOPB only tells one stop bit from two, so 1.5 reads back as
    // two.
    bool doisBitsParada;
};

TEST(SerialLine, SettingsAsTheDeviceTakesThem)
{
    const CasoLinha casos[] = {
        {"BAUD=9600 DATA=8 PARITY=N STOP=1", B9600, QSerialPort::Data8, QSerialPort::NoParity, false},
        {"BAUD=19200 DATA=7 PARITY=E STOP=2", B19200, QSerialPort::Data7, QSerialPort::EvenParity, true},
        {"BAUD=4800 DATA=8 PARITY=O STOP=1.5", B4800, QSerialPort::Data8, QSerialPort::OddParity, true},
    };
    for (const CasoLinha& c : casos) {
        // A new terminal for each row, so that settings left by the row before cannot make this
        // one pass.
        test::PseudoTerminal pty;
        LinhaSerial linha;
        linha.abrir(QString::fromStdString(pty.porta()), ParametrosSerial::deTexto(QString::fromLatin1(c.parametros)));
        termios t{};
        ASSERT_EQ(::tcgetattr(pty.escravo(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.velocidade) << c.parametros;
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.doisBitsParada) << c.parametros;
        // In canonical mode a read would hold the bytes back until a line end came.
        EXPECT_FALSE(t.c_lflag & ICANON) << c.parametros;
        // A pseudo-terminal keeps 8 data bits without parity whatever it is asked, so the
        // framing is read back from the driver.
        EXPECT_EQ(linha.porta().dataBits(), c.dados) << c.parametros;
        EXPECT_EQ(linha.porta().parity(), c.paridade) << c.parametros;
    }
}

TEST(SerialLine, PortNamesAndRefusals)
{
    // COM names count from 1 and ttyS devices from 0, so COM3 is ttyS2 and COM0, below, has no
    // device.
    EXPECT_EQ(dispositivoSerial(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(dispositivoSerial(QStringLiteral(" com1 ")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(dispositivoSerial(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(dispositivoSerial(QStringLiteral("/dev/pts/7")), QStringLiteral("/dev/pts/7"));
    EXPECT_TRUE(dispositivoSerial(QStringLiteral("COM0")).isEmpty());
    EXPECT_TRUE(dispositivoSerial(QStringLiteral("LPT1")).isEmpty());

    LinhaSerial linha;
    ParametrosSerial dtr;
    dtr.setHandshake(Handshake::DtrDsr);
    test::PseudoTerminal pty;
    const QString porta = QString::fromStdString(pty.porta());
    EXPECT_EQ(mensagemDe([&] { linha.abrir(porta, dtr); }),
              QStringLiteral("Controle de fluxo DTR/DSR não é suportado pela porta serial \"%1\"").arg(porta));
    EXPECT_FALSE(linha.aberta());

    // The message expected next holds only on a machine without this device.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/dev/ttyUSB97")));
    EXPECT_EQ(mensagemDe([&] { linha.abrir(QStringLiteral("/dev/ttyUSB97"), {}); }),
              QStringLiteral("Não foi possível abrir a porta \"/dev/ttyUSB97\" (/dev/ttyUSB97): dispositivo não encontrado"));
    EXPECT_EQ(mensagemDe([&] { linha.abrir(QStringLiteral("LPT1"), {}); }),
              QStringLiteral("A porta \"LPT1\" não é uma porta serial"));
    // A blank name counts as no name given, not as a wrong kind of port.
    EXPECT_EQ(mensagemDe([&] { linha.abrir(QStringLiteral(" "), {}); }), QStringLiteral("Porta serial não informada"));
}

}  // namespace
}  // namespace qvx
