// A receipt printer that stops taking bytes (a USB or parallel printer out of paper or
// switched off): here a pipe that is full and never read. Its write is bounded, it is named
// once with the documents that waited for it, another place's printer prints meanwhile, and
// at the program's end every queued job is printed or named. The drawer's kick and the sale's
// receipt go the same way, off the window's thread.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/escpos/pos_erro.h"
#include "platform/escpos/porta_impressora.h"
#include "platform/scope_guard.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "support/impressoes_ao_lado.h"
#include "support/porta_calada.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx {
namespace {

// A device that takes no more bytes: a pipe filled to the brim whose reader never reads.
class DispositivoParado {
public:
    explicit DispositivoParado(const QString& caminho) : caminho_(caminho)
    {
        ::mkfifo(caminho.toLocal8Bit().constData(), 0600);
        leitor_ = ::open(caminho.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        ::fcntl(leitor_, F_SETPIPE_SZ, 4096);
        const int enche = ::open(caminho.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        const QByteArray bloco(512, 'x');
        while (::write(enche, bloco.constData(), size_t(bloco.size())) > 0) {
        }
        ::close(enche);
    }
    ~DispositivoParado() { ::close(leitor_); }

private:
    QString caminho_;
    int leitor_ = -1;
};

void perfil(const QString& lugar, const QString& porta)
{
    PerfilImpressora p;
    p.MODELO = 0;  // plain text
    p.PORTA = porta;
    p.COLUNAS = 48;
    GravaPerfilImpressora(CaminhoPerfilImpressora(lugar), p);
}

QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImpressoraParada : public ::testing::Test {
protected:
    ImpressoraParada() : parado_(pasta_.filePath(QStringLiteral("lp0")))
    {
        perfil(QStringLiteral("CAIXA"), pasta_.filePath(QStringLiteral("lp0")));
        perfil(QStringLiteral("BAR"), bar());
    }
    QString bar() const { return pasta_.filePath(QStringLiteral("bar.txt")); }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    QTemporaryDir pasta_;
    DispositivoParado parado_;
};

TEST_F(ImpressoraParada, IsNamedOnceWithWhatWaitedForItAndTheBarPrintsMeanwhile)
{
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("MESA 5\n"), QStringLiteral("CAIXA"), 1,
                                    QStringLiteral("Pré-conta de MESA 5")));
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("MESA 6\n"), QStringLiteral("CAIXA"), 1,
                                    QStringLiteral("Pré-conta de MESA 6")));
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("MESA 7\n"), QStringLiteral("CAIXA"), 1,
                                    QStringLiteral("Cupom de MESA 7")));
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("PEDIDO 12\n"), QStringLiteral("BAR"), 1,
                                    QStringLiteral("Pedido 12")));

    // the bar's ticket prints while the cash printer's first job still waits on its bound
    for (int i = 0; i < 3000 && conteudo(bar()).isEmpty(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_TRUE(conteudo(bar()).contains("PEDIDO 12"));
    EXPECT_TRUE(prompt_->texts().isEmpty()) << "the bar did not wait for the stopped printer";

    ASSERT_TRUE(AguardaImpressoesAoLado());
    const QStringList m = prompt_->texts();
    ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro ao imprimir! Detalhes:"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("não recebeu os dados"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("Não impresso na impressora CAIXA: Pré-conta de MESA 5.")))
        << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("Também não impressos, pois aguardavam esta impressora: Pré-conta de "
                                             "MESA 6; Cupom de MESA 7.")))
        << m[0].toStdString();
}

// What follows a printed paper (the table marked "bill printed") runs on the window's thread;
// its failure there (the database gone) is told with the document, not thrown into the
// window's event loop.
TEST_F(ImpressoraParada, AFailureOfWhatFollowsAPrintedPaperIsToldNotThrown)
{
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("MESA 5\n"), QStringLiteral("BAR"), 1, QStringLiteral("Pré-conta de MESA 5"),
                                    [] { throw std::runtime_error("server closed the connection unexpectedly"); }));
    bool terminou = false;
    EXPECT_NO_THROW({
        terminou = AguardaImpressoesAoLado();
        QCoreApplication::processEvents();
    });
    ASSERT_TRUE(terminou);
    EXPECT_TRUE(conteudo(bar()).contains("MESA 5"));
    const QStringList m = prompt_->texts();
    ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Impresso: Pré-conta de MESA 5. Não foi possível gravar"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("server closed the connection unexpectedly"))) << m[0].toStdString();
}

// A cash printer that takes the drawer's kick and never answers: the port's work runs on the
// printing thread, the call returns while that port is still held, and the failure is told
// once when it comes.
TEST_F(ImpressoraParada, TheDrawersKickOnASilentPrinterRunsOffTheWindowsThread)
{
    const auto estado = test::usaPortaCalada(QvxPosPrinter1(), test::PortaCalada::Onde::NaoResponde);
    const ScopeExit volta([] { QvxPosPrinter1().SetFabricaPorta({}); });

    ASSERT_TRUE(AbrirGaveta(1, QStringLiteral("TCP:127.0.0.1:9100"), false));  // ppEscPosEpson
    // the call returned; the kick still waits for the printer, on another thread
    ASSERT_TRUE(estado->aguardaSegurar());
    {
        std::lock_guard l(estado->mutex);
        ASSERT_TRUE(estado->thread.has_value());
        EXPECT_NE(*estado->thread, std::this_thread::get_id());
        EXPECT_EQ(estado->bytes, QByteArray("\x1b\x70\x00\x32\xfa", 5));
    }
    estado->libera();
    ASSERT_TRUE(AguardaImpressoesAoLado());
    const QStringList m = prompt_->texts();
    ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro ao abrir a gaveta, verifique as configurações!")))
        << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("não respondeu"))) << m[0].toStdString();
    // it took the kick and did not answer: the drawer may have opened, and that is what is said
    EXPECT_TRUE(m[0].contains(QStringLiteral("Pode não ter sido feito na impressora GAVETA: abertura da gaveta.")))
        << m[0].toStdString();
    EXPECT_FALSE(QvxPosPrinter1().Ativo()) << "the shared component was never used";
}

// The sale's receipt at the cash printer, on a printer that takes no byte and on one that
// takes them and never answers: the call returns while the printer holds the printing thread,
// and once the printer's bound is reached the receipt is named with what it failed on.
TEST_F(ImpressoraParada, TheReceiptOnAStoppedPrinterLeavesTheWindowsThreadAndIsNamed)
{
    perfil(QStringLiteral("CAIXA"), QStringLiteral("TCP:127.0.0.1:9100"));
    const struct {
        test::PortaCalada::Onde onde;
        const char* falha;
        bool recebeu;
        const char* nomeado;  // a receipt that took no byte did not print; one it took may have
    } casos[] = {
        {test::PortaCalada::Onde::NaoRecebe, "não recebeu os dados", false,
         "Não impresso na impressora CAIXA: Cupom da venda 41."},
        {test::PortaCalada::Onde::NaoResponde, "não respondeu", true,
         "Pode não ter sido impresso na impressora CAIXA (confira se saiu antes de reimprimir): Cupom da venda 41."},
    };
    CupomPOS cupom;
    cupom.venda.tipo_venda = QStringLiteral("B");
    cupom.venda.nro_venda = QStringLiteral("41");
    cupom.venda.valor_total_venda = 12.5;
    cupom.itens = {{QStringLiteral("ÁGUA"), 6.25, 2, 12.5, {}}};
    cupom.pagamentos = {{QStringLiteral("DINHEIRO"), 12.5}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.falha);
        prompt_->clear();
        const auto estado = test::usaPortaCalada(QvxPosPrinter1(), caso.onde);
        const ScopeExit volta([] { QvxPosPrinter1().SetFabricaPorta({}); });

        ASSERT_TRUE(ImprimeCupomPOS(cupom, {}, QStringLiteral("CAIXA"), 1, false));
        ASSERT_TRUE(estado->aguardaSegurar()) << "the receipt reached the printer";
        {
            std::lock_guard l(estado->mutex);
            EXPECT_NE(*estado->thread, std::this_thread::get_id()) << "held on the printing thread, not here";
            EXPECT_EQ(estado->bytes.contains("41"), caso.recebeu);
        }
        EXPECT_TRUE(prompt_->texts().isEmpty());
        estado->libera();
        ASSERT_TRUE(AguardaImpressoesAoLado());
        const QStringList m = prompt_->texts();
        ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro ao imprimir! Detalhes:"))) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QString::fromUtf8(caso.falha))) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QString::fromUtf8(caso.nomeado))) << m[0].toStdString();
        EXPECT_FALSE(QvxPosPrinter1().Ativo()) << "the shared component was never used";
    }
}

// Last in this file: after it the program takes no more print jobs.
TEST_F(ImpressoraParada, TheProgramsEndPrintsOrNamesEveryQueuedJob)
{
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("FECHAMENTO %1\n").arg(i), QStringLiteral("BAR"), 1,
                                        QStringLiteral("Cupom de MESA %1").arg(i)));
        ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("CONTA %1\n").arg(i), QStringLiteral("CAIXA"), 1,
                                        QStringLiteral("Pré-conta de MESA %1").arg(i)));
    }
    const QStringList naoImpressos = EncerraImpressoesAoLado(std::chrono::milliseconds(1000));
    EXPECT_EQ(naoImpressos, (QStringList{QStringLiteral("Pré-conta de MESA 1"), QStringLiteral("Pré-conta de MESA 2"),
                                         QStringLiteral("Pré-conta de MESA 3")}))
        << "the stopped printer's write was cut short and its jobs named";
    const QByteArray impresso = conteudo(bar());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(impresso.contains(QByteArrayLiteral("FECHAMENTO ") + QByteArray::number(i))) << i;
    EXPECT_EQ(ImpressoesAoLadoPendentes(), 0);
    EXPECT_FALSE(EnviaTextoPOSAoLado(QStringLiteral("TARDE\n"), QStringLiteral("BAR"), 1, QStringLiteral("Tarde")))
        << "nothing is taken once the end began";
    EXPECT_TRUE(prompt_->texts().isEmpty());
}

}  // namespace
}  // namespace qvx
