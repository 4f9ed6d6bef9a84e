// A receipt printer that stops taking bytes (a USB or parallel printer out of paper or
// switched off): here a pipe that is full and never read. Its write is bounded, it is named
// once with the documents that waited for it, another place's printer prints meanwhile, and
// at the program's end every queued job is printed or named.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "support/impressoes_ao_lado.h"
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
