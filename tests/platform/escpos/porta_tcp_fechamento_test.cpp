// The end of a network print job: the printer that closes its side took the job, one that
// resets the connection did not (the print fails, naming the port), one that stays silent
// counts as printed once the wait is over; and the tag language's escaped "<", which lets
// typed text through as the letters typed.
#include <QElapsedTimer>
#include <chrono>
#include <thread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/escpos/porta_tcp.h"
#include "platform/escpos/pos_erro.h"
#include "platform/escpos/pos_tags.h"
#include "platform/escpos/qvx_pos_printer.h"
#include "support/impressora_loopback.h"

namespace qvx::escpos {
namespace {

QString falhaDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EPosPrinterErro& e) {
        return e.mensagem();
    }
    return {};
}

TEST(FimDoTrabalhoTcp, APrinterThatResetsFailsThePrintAndTheSoundOneTakesTheNext)
{
    test::ImpressoraLoopback impressora;
    TQvxPosPrinter p;
    p.SetModelo(PosModelo::ppEscPosEpson);
    p.SetPorta(QString::fromStdString(impressora.nomePorta()));
    impressora.derrubar(true);
    const QString falha = falhaDe([&] {
        p.Ativar();
        p.Imprimir(QStringLiteral("pedido 1"));
    });
    EXPECT_TRUE(falha.contains(QStringLiteral("\"%1\"").arg(QString::fromStdString(impressora.nomePorta()))))
        << falha.toStdString();
    EXPECT_TRUE(impressora.trabalhos().empty());

    impressora.derrubar(false);
    if (!p.Ativo())
        p.Ativar();
    p.Imprimir(QStringLiteral("pedido 1"));
    ASSERT_TRUE(impressora.esperaTrabalhos(1, 2000));
    EXPECT_EQ(impressora.trabalhos(), (std::vector<std::string>{p.Codificar(QStringLiteral("pedido 1")).toStdString()}));
}

TEST(FimDoTrabalhoTcp, WritingToAPrinterThatResetAlreadyIsAnErrorNotTheProgramsEnd)
{
    test::ImpressoraLoopback impressora;
    impressora.derrubar(true);
    PortaTcp porta(QString::fromStdString(impressora.nomePorta()), QStringLiteral("127.0.0.1"), impressora.porta());
    // on a busy machine the reset may come before the connection is made: then the opening
    // is the error
    const QString falha = falhaDe([&] {
        porta.abrir();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the reset has arrived
        for (int i = 0; i < 3; ++i)
            porta.escrever(QByteArray(64 * 1024, 'x'));
        porta.fechar();
    });
    EXPECT_FALSE(falha.isEmpty());
}

TEST(FimDoTrabalhoTcp, APrinterThatNeitherClosesNorResetsCountsAsPrintedAfterTheWait)
{
    // A socket that listens and never accepts: the system takes the connection and the
    // bytes, and nobody answers.
    const int escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(escuta, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &len);
    PortaTcp porta(QStringLiteral("TCP:127.0.0.1"), QStringLiteral("127.0.0.1"), ntohs(a.sin_port));
    EXPECT_EQ(porta.esperaFechamentoMs, 2000);
    porta.esperaFechamentoMs = 300;
    porta.abrir();
    porta.escrever("pedido");
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_NO_THROW(porta.fechar());
    // the wait was entered: a lower bound a busy machine can only exceed
    EXPECT_GE(relogio.elapsed(), 280);
    EXPECT_FALSE(porta.aberta());
    ::close(escuta);
}

TEST(TextoEscapado, TypedTextHoldingTagsPrintsAsTyped)
{
    const QStringList digitados = {
        QStringLiteral("ANA</corte_total>"), QStringLiteral("</corte>"),  QStringLiteral("<code128>12</code128>"),
        QStringLiteral("</zera>x"),          QStringLiteral("<qrcode>q</qrcode>"), QStringLiteral("a < b > c"),
        QStringLiteral("</MENOR>"),          QStringLiteral("<<n>>"),    QString()};
    TQvxPosPrinter p;
    p.SetModelo(PosModelo::ppEscPosEpson);
    const QByteArray inicio = p.Codificar(QString());
    for (const QString& t : digitados) {
        SCOPED_TRACE(t.toStdString());
        const QString escapado = escaparTexto(t);
        const QList<PosToken> tokens = separarTags(escapado);
        ASSERT_LE(tokens.size(), 1);
        if (!t.isEmpty()) {
            EXPECT_EQ(tokens[0].tipo, PosToken::Tipo::Texto);
        }
        EXPECT_EQ(removerTags(escapado), t);
        EXPECT_EQ(p.Codificar(escapado), inicio + t.toLatin1());
    }
    EXPECT_EQ(escaparTexto(QStringLiteral("sem sinal")), QStringLiteral("sem sinal"));
}

}  // namespace
}  // namespace qvx::escpos
