// The component's life cycle over a fake port: activation, copies, drawer, refusals, log.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/escpos/pos_erro.h"
#include "support/fake_printer_port.h"

namespace qvx {
namespace {

using escpos::EPosPrinterErro;
using escpos::PosModelo;

// Gives a test its own printer wired to a fake port, whose shared log records jobs, opens and
// closes and also takes the flags that make the port fail. The printer is left inactive on
// purpose: model and port can be changed only in that state, so a test adjusts its settings first
// and then calls Ativar itself.
class PosPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake goes in before any Ativar, so no test reaches a real COM1.
        log = test::useFakePort(printer);
        printer.SetModelo(PosModelo::ppEscPosEpson);
        printer.SetPorta(QStringLiteral("COM1"));
    }
    TQvxPosPrinter printer;
    std::shared_ptr<test::FakePrinterLog> log;
};

TEST_F(PosPrinter, EachCopyIsOneJob)
{
    printer.Ativar();
    // The last argument is the number of copies. The closing tag is part of the encoded text, so
    // it is repeated in both jobs.
    printer.Imprimir(QStringLiteral("<n>A</n></corte_total>"), false, true, true, 2);
    ASSERT_EQ(log->jobs.size(), 2);
    EXPECT_EQ(log->jobs[0], log->jobs[1]);
    EXPECT_EQ(log->jobs[0], printer.Codificar(QStringLiteral("<n>A</n></corte_total>")));
    // Zero copies is accepted without an error and sends nothing, so the count stays at 2.
    printer.Imprimir(QStringLiteral("B"), false, true, true, 0);
    EXPECT_EQ(log->jobs.size(), 2);
}

TEST_F(PosPrinter, NothingGoesOutOfATextThatCannotBeEncoded)
{
    printer.Ativar();
    // "Antes" could be encoded on its own and comes before the failing tag. An empty log therefore
    // shows that the whole text is encoded before the first byte is sent.
    EXPECT_THROW(printer.Imprimir(QStringLiteral("Antes<mp_regiao>x</mp_regiao>")), EPosPrinterErro);
    EXPECT_TRUE(log->all().isEmpty());
}

TEST_F(PosPrinter, PrintingNeedsAnActivePrinter)
{
    // SetUp has already chosen model and port, so the missing activation is what makes both calls
    // throw.
    EXPECT_THROW(printer.Imprimir(QStringLiteral("A")), EPosPrinterErro);
    EXPECT_THROW(printer.AbrirGaveta(), EPosPrinterErro);
    EXPECT_TRUE(log->jobs.isEmpty());
}

TEST_F(PosPrinter, ModelAndPortAreFixedWhileActive)
{
    printer.Ativar();
    // A refused setter must also leave the old value in place, which the two getters below
    // confirm.
    EXPECT_THROW(printer.SetModelo(PosModelo::ppEscBematech), EPosPrinterErro);
    EXPECT_THROW(printer.SetPorta(QStringLiteral("COM2")), EPosPrinterErro);
    EXPECT_EQ(printer.Modelo(), PosModelo::ppEscPosEpson);
    EXPECT_EQ(printer.Porta(), QStringLiteral("COM1"));
    printer.Desativar();
    printer.SetPorta(QStringLiteral("COM2"));
    EXPECT_EQ(printer.Porta(), QStringLiteral("COM2"));
}

TEST_F(PosPrinter, PortThatCannotOpenLeavesThePrinterInactive)
{
    log->refuseOpen = true;
    try {
        printer.Ativar();
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "activation should fail";
    } catch (const EPosPrinterErro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("\"COM1\""))) << e.what();
    }
    EXPECT_FALSE(printer.Ativo());
}

TEST_F(PosPrinter, PortControlOpensThePortOnlyToPrint)
{
    printer.ControlePorta = true;
    printer.Ativar();
    // With port control on, activation opens the port once and closes it again. The printout then
    // adds a second pair.
    EXPECT_EQ(log->opens, 1);
    EXPECT_EQ(log->closes, 1);
    printer.Imprimir(QStringLiteral("A"));
    EXPECT_EQ(log->opens, 2);
    EXPECT_EQ(log->closes, 2);
    EXPECT_EQ(log->jobs.size(), 1);
}

// Whatever the port raises, the next printout finds the port free again.
TEST_F(PosPrinter, ThePortIsReleasedAfterAnyError)
{
    printer.ControlePorta = true;
    printer.Ativar();
    // The first pass raises the component's own error. The second raises std::bad_alloc, which
    // must reach the caller unchanged.
    for (const bool estrangeiro : {false, true}) {
        SCOPED_TRACE(estrangeiro);
        log->refuseWrite = !estrangeiro;
        log->failForeign = estrangeiro;
        // Counted afresh in each pass, because activation has already closed the port once: the
        // passes end at 2 and 3.
        const int fechados = log->closes;
        if (estrangeiro)
            EXPECT_THROW(printer.Imprimir(QStringLiteral("A")), std::bad_alloc);
        else
            EXPECT_THROW(printer.Imprimir(QStringLiteral("A")), EPosPrinterErro);
        EXPECT_EQ(log->closes, fechados + 1);
    }
    log->failForeign = false;
    printer.Imprimir(QStringLiteral("B"));
    // The two failed printouts left no job behind, so "B" is the first one recorded.
    EXPECT_EQ(log->jobs.size(), 1);
    EXPECT_EQ(log->opens, log->closes);
}

TEST_F(PosPrinter, DrawerPulse)
{
    printer.Ativar();
    printer.AbrirGaveta();
    printer.AbrirGaveta(2);
    ASSERT_EQ(log->jobs.size(), 2);
    EXPECT_EQ(log->jobs[0].toHex(' '), QByteArray("1b 70 00 32 fa"));
    // Drawers are numbered from 1 for the caller but from 0 in the command: drawer 2 gives the
    // third byte 01, and the default gives 00.
    EXPECT_EQ(log->jobs[1].toHex(' '), QByteArray("1b 70 01 32 fa"));

    // The model is locked while active, hence the detour through Desativar.
    printer.Desativar();
    printer.SetModelo(PosModelo::ppTexto);
    printer.Ativar();
    EXPECT_THROW(printer.AbrirGaveta(), EPosPrinterErro);
    EXPECT_EQ(log->jobs.size(), 2);
}

TEST_F(PosPrinter, BufferPrintsItsCopiesAndEmpties)
{
    printer.SetModelo(PosModelo::ppTexto);
    printer.Ativar();
    printer.Buffer << QStringLiteral("A") << QStringLiteral("B");
    printer.NumCopias = 2;
    printer.Imprimir();
    // Buffer lines are joined with CR LF after each one, and the whole buffer is one job per copy.
    EXPECT_EQ(log->jobs, (QList<QByteArray>{"A\r\nB\r\n", "A\r\nB\r\n"}));
    EXPECT_TRUE(printer.Buffer.isEmpty());
    printer.ImprimirLinha(QStringLiteral("C"));
    EXPECT_EQ(log->jobs.last(), QByteArray("C\r\n"));
}

TEST_F(PosPrinter, LogLinesGoToTheHandlerAndTheFile)
{
    QTemporaryDir pasta;
    environment::setBaseFolder(pasta.path());
    // A fixed clock makes the time stamp exact; its single-digit parts show the zero padding, as
    // in 14:07:09.
    environment::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    QStringList linhas;
    printer.OnGravarLog = [&](const QString& l) { linhas << l; };
    printer.ArqLog = QStringLiteral("PosPrinter.log");
    printer.Ativar();
    printer.Imprimir(QStringLiteral("A"));
    // The clock is shared by the process, so it is restored before the first ASSERT, which could
    // leave the test early.
    environment::resetClock();
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas[0], QStringLiteral("05/03/2024 14:07:09 - Ativar - Modelo: ppEscPosEpson, Porta: COM1"));
    QFile arquivo(pasta.filePath(QStringLiteral("PosPrinter.log")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()), linhas.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(PosPrinter, HeightsForPageMode)
{
    // Three lines at the default spacing of 30 give 90; at 40 they give 120.
    EXPECT_EQ(printer.CalcularAlturaTexto(3), 90);
    printer.EspacoEntreLinhas = 40;
    EXPECT_EQ(printer.CalcularAlturaTexto(3), 120);
    // Up to 14 bytes fit a version-1 symbol (21 modules) at level M.
    EXPECT_EQ(printer.CalcularAlturaQRCode(QStringLiteral("12345678901234")), 21 * 4);
    // Fifteen letters no longer fit version 1 and take the next size, 25 modules, here 3 dots
    // each: 75.
    printer.ConfigQRCode.LarguraModulo = 3;
    EXPECT_EQ(printer.CalcularAlturaQRCode(QStringLiteral("abcdefghijklmno")), 25 * 3);
}

TEST(PosPrinterColumns, DerivedFromTheNormalFont)
{
    TQvxPosPrinter printer;
    printer.ColunasFonteNormal = 42;
    // Expanded is half of 42. Condensed is a third more, 42 * 4 / 3 = 56, until a value set
    // explicitly replaces it.
    EXPECT_EQ(printer.ColunasFonteExpandida(), 21);
    EXPECT_EQ(printer.ColunasFonteCondensada(), 56);
    printer.SetColunasFonteCondensada(57);
    EXPECT_EQ(printer.ColunasFonteCondensada(), 57);
}

}  // namespace
}  // namespace qvx
