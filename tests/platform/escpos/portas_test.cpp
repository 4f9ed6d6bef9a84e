// The real ports: a file, a pseudo-terminal with the serial parameters, a TCP listener on
// 127.0.0.1, and CUPS through a stand-in lp program.
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/escpos/porta_arquivo.h"
#include "platform/escpos/porta_cups.h"
#include "platform/escpos/porta_serial.h"
#include "platform/escpos/porta_tcp.h"
#include "platform/escpos/pos_erro.h"
#include "platform/escpos/qvx_pos_printer.h"
#include "support/impressora_loopback.h"

namespace qvx {
namespace {

using namespace escpos;

// Drives the printer through the kinds of port criarPorta can choose and reads what arrives at the
// other end: a file, the master side of a pseudo-terminal, a loopback listener, or files written
// by a script named lp. Most expected bytes come from Codificar, so these tests hold the transport
// and not the encoding. The usual order is SetPorta, Ativar, then Imprimir, and a failure arrives
// as an EPosPrinterErro whose text is compared. The fixtures undo in TearDown what they opened or
// changed.
const QString kTexto = QStringLiteral("</zera><n>Ação</n>\r\n</corte_total>");

// Gives an empty text when nothing is thrown, so a call that wrongly succeeds fails the
// comparison. Other exception types pass through to the framework.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EPosPrinterErro& e) {
        return e.mensagem();
    }
    return {};
}

// Collects bytes until none has come for esperaMs. Each chunk starts the wait again, so data
// arriving in pieces is joined, and a call costs at least one full wait unless the read ends or
// fails.
QByteArray lerFd(int fd, int esperaMs)
{
    QByteArray out;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, esperaMs) > 0) {
        char b[512];
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n <= 0)
            break;
        out.append(b, n);
    }
    return out;
}

TEST(PortNames, ChooseTheKindOfPort)
{
    const ParametrosSerial p;
    auto serial = criarPorta(QStringLiteral("COM3"), p);
    ASSERT_TRUE(dynamic_cast<PortaSerial*>(serial.get()));
    // The static cast relies on the ASSERT above having ended the test for any other type.
    EXPECT_EQ(static_cast<PortaSerial&>(*serial).dispositivo(), QStringLiteral("/dev/ttyS2"));

    auto lpt = criarPorta(QStringLiteral("lpt2"), p);
    ASSERT_TRUE(dynamic_cast<PortaArquivo*>(lpt.get()));
    // Parallel ports count from 1 by name and from 0 by device, so lpt2 is lp1; the case of the
    // name does not matter.
    EXPECT_EQ(static_cast<PortaArquivo&>(*lpt).caminho(), QStringLiteral("/dev/lp1"));

    auto usb = criarPorta(QStringLiteral("/dev/usb/lp0"), p);
    EXPECT_TRUE(dynamic_cast<PortaArquivo*>(usb.get()));

    auto tcp = criarPorta(QStringLiteral("TCP:10.0.0.5"), p);
    ASSERT_TRUE(dynamic_cast<PortaTcp*>(tcp.get()));
    // No port was given in the name, so 9100 is filled in.
    EXPECT_EQ(static_cast<PortaTcp&>(*tcp).porta(), 9100);
    // An address with a port number is enough to choose TCP, without the prefix.
    auto ip = criarPorta(QStringLiteral("192.168.0.9:9101"), p);
    ASSERT_TRUE(dynamic_cast<PortaTcp*>(ip.get()));
    EXPECT_EQ(static_cast<PortaTcp&>(*ip).host(), QStringLiteral("192.168.0.9"));
    EXPECT_EQ(static_cast<PortaTcp&>(*ip).porta(), 9101);

    auto cups = criarPorta(QStringLiteral("\\\\caixa01\\termica"), p);
    ASSERT_TRUE(dynamic_cast<PortaCups*>(cups.get()));
    // A name in the form of a Windows share splits into the server, after -h, and the queue, after
    // -d.
    EXPECT_EQ(static_cast<PortaCups&>(*cups).argumentos(),
              (QStringList{"-h", "caixa01", "-d", "termica", "-o", "raw"}));

    EXPECT_EQ(mensagemDe([&] { criarPorta(QStringLiteral("  "), p); }), QStringLiteral("Porta da impressora não informada"));
    // A queue name must never reach lp as an option.
    EXPECT_FALSE(mensagemDe([&] { criarPorta(QStringLiteral("CUPS:-oraw"), p); }).isEmpty());
    // 99999 is above 65535, the highest TCP port.
    EXPECT_FALSE(mensagemDe([&] { criarPorta(QStringLiteral("TCP:host:99999"), p); }).isEmpty());
}

TEST(FilePort, AppendsEveryPrint)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("saida.prn"));
    TQvxPosPrinter printer;
    printer.SetModelo(PosModelo::ppEscPosEpson);
    printer.SetPorta(arquivo);
    printer.Ativar();
    // The last argument is the number of copies, so the file must hold the whole stream twice.
    printer.Imprimir(kTexto, false, true, true, 2);
    printer.Desativar();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), printer.Codificar(kTexto).repeated(2));
}

TEST(FilePort, MissingFolderNamesThePort)
{
    TQvxPosPrinter printer;
    printer.SetPorta(QStringLiteral("/nao/existe/saida.prn"));
    // A missing file is created on opening, as in the test above, but a missing folder is not.
    EXPECT_EQ(mensagemDe([&] { printer.Ativar(); }),
              QStringLiteral("Não foi possível abrir a porta \"/nao/existe/saida.prn\": arquivo ou dispositivo não encontrado"));
    EXPECT_FALSE(printer.Ativo());
}

// The test plays the printer on mestre while TQvxPosPrinter opens the terminal by its name.
// escravo stays open beside it to read the settings back, and on Linux it also keeps reads on
// mestre from failing once the printer closes its own descriptor.
class PseudoTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        char nome[128];
        // A fatal failure in SetUp keeps the test body from running with descriptors of -1.
        ASSERT_EQ(::openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
        caminho = QString::fromLocal8Bit(nome);
        printer.SetModelo(PosModelo::ppEscPosEpson);
        printer.SetPorta(caminho);
    }
    void TearDown() override
    {
        printer.Desativar();
        ::close(mestre);
        ::close(escravo);
    }
    int mestre = -1, escravo = -1;
    QString caminho;
    TQvxPosPrinter printer;
};

TEST_F(PseudoTerminal, SerialParametersAreAppliedAndBytesArrive)
{
    // A pseudo-terminal keeps 8 data bits without parity whatever it is asked, and refuses
    // them once asked before (see SerialFraming for those); speed, stop bits, flow control and
    // raw mode do stick. A text printer: no status answer is awaited.
    printer.SetModelo(PosModelo::ppTexto);
    printer.Device.SetParamsString(QStringLiteral("BAUD=19200 STOP=2 HANDSHAKE=RTSCTS"));
    printer.Ativar();
    termios t{};
    ASSERT_EQ(::tcgetattr(escravo, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    // Any of these three would spoil a binary stream: IXON takes the bytes 11 and 13 as flow
    // control, ICANON waits for line ends, and OPOST can turn 0a into 0d 0a.
    EXPECT_FALSE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_lflag & ICANON);
    EXPECT_FALSE(t.c_oflag & OPOST);

    printer.Imprimir(kTexto);
    EXPECT_EQ(lerFd(mestre, 500).toHex(' '), printer.Codificar(kTexto).toHex(' '));
}

TEST_F(PseudoTerminal, SoftwareFlowAndFreeSpeed)
{
    printer.SetModelo(PosModelo::ppTexto);
    // termios has no constant for 14400; the test asks only that the port opens and the bytes get
    // through.
    printer.Device.SetParamsString(QStringLiteral("BAUD=14400 SOFTFLOW=1"));
    EXPECT_EQ(printer.Device.Parametros.handshake(), Handshake::XonXoff);
    printer.Ativar();
    termios t{};
    ASSERT_EQ(::tcgetattr(escravo, &t), 0);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_iflag & IXOFF);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    printer.Imprimir(QStringLiteral("ok"));
    // Only the end is compared, so bytes sent ahead of the text do not matter.
    EXPECT_TRUE(lerFd(mestre, 500).endsWith("ok"));
}

struct CasoFraming {
    const char* parametros;
    // The expected c_cflag bits, compared under a mask for each group.
    tcflag_t dados, paridade;
};

// Fills a termios structure directly, with no device, because a pseudo-terminal would not keep
// these settings.
TEST(SerialFraming, DataBitsAndParity)
{
    // Mark and space parity both need CMSPAR; PARODD tells them apart, set for mark and clear for
    // space.
    const CasoFraming casos[] = {
        {"DATA=7 PARITY=E", CS7, PARENB},
        {"DATA=8 PARITY=O", CS8, PARENB | PARODD},
        {"DATA=5 PARITY=M", CS5, PARENB | PARODD | CMSPAR},
        {"DATA=6 PARITY=S", CS6, PARENB | CMSPAR},
        {"DATA=8 PARITY=N", CS8, 0},
    };
    for (const CasoFraming& c : casos) {
        termios t{};
        t.c_cflag = PARENB | PARODD | CMSPAR | CS5;  // leftovers of an earlier use
        EXPECT_TRUE(preencherTermios(ParametrosSerial::deTexto(QString::fromLatin1(c.parametros)), t));
        // Compared under the CSIZE mask because CS5 is zero on Linux, so testing for its bit would
        // prove nothing.
        EXPECT_EQ(t.c_cflag & CSIZE, c.dados) << c.parametros;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.paridade) << c.parametros;
    }
    termios t{};
    // The text itself is accepted; false says that the structure cannot carry this speed, which
    // has no termios constant.
    EXPECT_FALSE(preencherTermios(ParametrosSerial::deTexto(QStringLiteral("BAUD=56000")), t));
}

TEST(SerialParameters, TextFormAndFlowResolution)
{
    ParametrosSerial p;
    p.velocidade = 115200;
    p.paridade = Paridade::Par;
    p.bitsParada = BitsParada::UmEMeio;
    p.setHandshake(Handshake::RtsCts);
    // HARDFLOW and SOFTFLOW are written along with the handshake they follow from, and reading the
    // text back must give an equal object.
    EXPECT_EQ(p.paraTexto(), QStringLiteral("BAUD=115200 DATA=8 PARITY=E STOP=1.5 HANDSHAKE=RTSCTS HARDFLOW=1 SOFTFLOW=0"));
    EXPECT_EQ(ParametrosSerial::deTexto(p.paraTexto()), p);
    // Taking away the hardware flow in use leaves no handshake; setting the software one then
    // selects XonXoff.
    p.setHardFlow(false);
    EXPECT_EQ(p.handshake(), Handshake::Nenhum);
    p.setSoftFlow(true);
    EXPECT_EQ(p.handshake(), Handshake::XonXoff);
    // The message quotes just the item at fault, not the valid BAUD before it.
    EXPECT_EQ(mensagemDe([] { ParametrosSerial::deTexto(QStringLiteral("BAUD=9600 DATA=9")); }),
              QStringLiteral("Parâmetro da porta serial inválido: DATA=9"));
}

TEST_F(PseudoTerminal, StatusIsReadFromThePrinterAnswers)
{
    printer.Ativar();
    // Printer answers to DLE EOT 1..4: drawer signal high, nothing else, paper near its end.
    const QByteArray respostas = QByteArray::fromHex("16 12 12 1e");
    // The answers are queued before the questions are sent, so this works only while the status
    // reading does not throw away pending input. A status answer has the fixed bits 12: 16 adds
    // the drawer bit and 1e the two bits for paper near its end.
    ASSERT_EQ(::write(mestre, respostas.constData(), size_t(respostas.size())), respostas.size());
    const TQvxPosStatusSet status = printer.LerStatusImpressora();
    EXPECT_EQ(NomesStatus(status), (QStringList{"stPoucoPapel", "stGavetaAberta"}));
    EXPECT_EQ(lerFd(mestre, 200).toHex(' '), QByteArray("10 04 01 10 04 02 10 04 03 10 04 04"));

    // Bytes the printer sent by itself first (an automatic status block) are no answer.
    const QByteArray saudacao = QByteArray::fromHex("10 00 00 00") + respostas;
    // 10 and 00 lack the fixed bits of a status answer, which is how they can be told from the
    // four real ones.
    ASSERT_EQ(::write(mestre, saudacao.constData(), size_t(saudacao.size())), saudacao.size());
    EXPECT_EQ(NomesStatus(printer.LerStatusImpressora()), (QStringList{"stPoucoPapel", "stGavetaAberta"}));
    // Takes the questions of the second reading off the line.
    lerFd(mestre, 200);

    // A printer that does not answer.
    EXPECT_EQ(NomesStatus(printer.LerStatusImpressora()), QStringList{"stErroLeitura"});
}

TEST_F(PseudoTerminal, UnsupportedFlowControlIsRefusedByName)
{
    // Setting the parameters must go through without an error; the refusal comes on activation and
    // names the port.
    printer.Device.SetParamsString(QStringLiteral("HANDSHAKE=DTRDSR"));
    EXPECT_TRUE(mensagemDe([&] { printer.Ativar(); }).contains(QStringLiteral("\"%1\"").arg(caminho)));
    EXPECT_FALSE(printer.Ativo());
}

TEST(TcpPort, RawJobReachesTheListener)
{
    test::ImpressoraLoopback listener;
    TQvxPosPrinter printer;
    printer.SetModelo(PosModelo::ppEscPosEpson);
    printer.SetPorta(QString::fromStdString(listener.nomePorta()));
    printer.Ativar();
    printer.Imprimir(kTexto);
    // The drawer pulse is a job of its own, so the listener sees two connections and not one
    // longer stream.
    printer.AbrirGaveta();
    printer.Desativar();
    // each job is a connection of its own, ended once the printer closed its side
    ASSERT_TRUE(listener.esperaTrabalhos(2, 2000));
    EXPECT_EQ(QByteArray::fromStdString(listener.trabalhos().at(0)).toHex(' '), printer.Codificar(kTexto).toHex(' '));
    EXPECT_EQ(QByteArray::fromStdString(listener.trabalhos().at(1)).toHex(' '), QByteArray::fromHex("1b700032fa").toHex(' '));
}

TEST(TcpPort, APrinterSwitchedOffRefusesThenTakesTheNextJob)
{
    test::ImpressoraLoopback listener;
    TQvxPosPrinter printer;
    printer.ControlePorta = true;
    printer.SetPorta(QString::fromStdString(listener.nomePorta()));
    // The same printer object is activated again after the refusal, without setting the port anew.
    listener.recusar();
    EXPECT_TRUE(mensagemDe([&] { printer.Ativar(); }).contains(QStringLiteral("conexão recusada")));
    listener.aceitar();
    printer.Ativar();
    printer.Imprimir(QStringLiteral("um"));
    printer.Imprimir(QStringLiteral("dois"));
    ASSERT_TRUE(listener.esperaTrabalhos(2, 2000));
    // The model was left at its default here, and the texts must arrive with no command bytes
    // around them.
    EXPECT_EQ(listener.trabalhos(), (std::vector<std::string>{"um", "dois"}));
}

TEST(TcpPort, RefusedConnectionNamesThePort)
{
    int porta = 0;
    {
        // The listener lives only in this block: once it is gone, its port number is one that
        // nobody answers on.
        test::ImpressoraLoopback fechado;
        porta = fechado.porta();
    }
    TQvxPosPrinter printer;
    const QString nome = QStringLiteral("127.0.0.1:%1").arg(porta);
    printer.SetPorta(nome);
    EXPECT_EQ(mensagemDe([&] { printer.Ativar(); }),
              QStringLiteral("Não foi possível abrir a porta \"%1\" (127.0.0.1:%2): conexão recusada").arg(nome).arg(porta));
}

// Puts a temporary folder first in PATH, so that a program looked up as lp is the script written
// there. The old entries stay behind it because the script itself needs cat. PATH belongs to the
// whole process, so it must be put back for the tests that follow.
class FakeLp : public ::testing::Test {
protected:
    void SetUp() override
    {
        caminhoAntigo = qgetenv("PATH");
        qputenv("PATH", pasta.path().toLocal8Bit() + ":" + caminhoAntigo);
    }
    void TearDown() override { qputenv("PATH", caminhoAntigo); }
    void escreverLp(const QByteArray& corpo)
    {
        QFile lp(pasta.filePath(QStringLiteral("lp")));
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
        lp.write("#!/bin/sh\n" + corpo);
        lp.close();
        // Without the execute permission the lookup would pass over the script and could find the
        // system's own lp.
        lp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QByteArray ler(const QString& nome)
    {
        QFile f(pasta.filePath(nome));
        // A file that was not written reads as empty, so a job that did not run shows up as a
        // difference.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir pasta;
    QByteArray caminhoAntigo;
};

TEST_F(FakeLp, EachCopyIsOneRawJob)
{
    const QByteArray dir = pasta.path().toLocal8Bit();
    // The script keeps a run counter in the file n, writes its arguments one to a line into args,
    // and saves its input as job1, job2 and so on. args is overwritten by each run and shows the
    // last one.
    escreverLp("n=$(cat \"" + dir + "/n\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"" + dir +
               "/n\"\nprintf '%s\\n' \"$@\" > \"" + dir + "/args\"\ncat > \"" + dir + "/job$n\"\n");
    TQvxPosPrinter printer;
    printer.SetModelo(PosModelo::ppEscPosEpson);
    printer.SetPorta(QStringLiteral("CUPS:caixa"));
    printer.Ativar();
    // Two copies must start lp twice, once for each job file, rather than send one job of double
    // length.
    printer.Imprimir(kTexto, false, true, true, 2);
    EXPECT_EQ(ler(QStringLiteral("args")), QByteArray("-d\ncaixa\n-o\nraw\n"));
    EXPECT_EQ(ler(QStringLiteral("job1")), printer.Codificar(kTexto));
    EXPECT_EQ(ler(QStringLiteral("job2")), printer.Codificar(kTexto));
}

TEST_F(FakeLp, RefusedJobIsReported)
{
    // The input is read to its end before the script fails; leaving early could break the pipe
    // while the job is still being written and give another error.
    escreverLp("cat > /dev/null\necho 'lp: fila inexistente' >&2\nexit 1\n");
    TQvxPosPrinter printer;
    printer.SetModelo(PosModelo::ppEscPosEpson);
    printer.SetPorta(QStringLiteral("CUPS:caixa"));
    // Activation succeeds even for a queue that does not exist; the refusal appears on printing,
    // with the text lp wrote to its error output.
    printer.Ativar();
    EXPECT_EQ(mensagemDe([&] { printer.Imprimir(kTexto); }),
              QStringLiteral("A fila de impressão da porta \"CUPS:caixa\" recusou o trabalho: lp: fila inexistente"));
}

}  // namespace
}  // namespace qvx
