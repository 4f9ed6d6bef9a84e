/*
 * Gathers the bytes of one print in memory and hands them to the lp program as a single job.
 * Opening only sets a flag, writing appends to trabalho_, and nothing leaves the process until
 * concluirTrabalho() starts lp and feeds it the buffer. The order is therefore open, write,
 * conclude, close: a fechar() before concluding drops what was written. What goes wrong in lp
 * surfaces from concluirTrabalho(), not from the writes.
 */
#include "platform/escpos/porta_cups.h"

#include <QProcess>
#include <QRegularExpression>
#include <chrono>

#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"

namespace qvx::escpos {
namespace {

constexpr int kEsperaLpMs = 30000;
constexpr int kPassoLpMs = 50;

// A name that lp takes as a name and never as an option.
bool nomeSimples(const QString& nome)
{
    // The first character can be neither "-" nor ":", so "-o" is refused while "balcao-2" passes.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.@][A-Za-z0-9_.@:-]*$"));
    return re.match(nome).hasMatch();
}

}  // namespace

PortaCups::PortaCups(QString nome, QString fila, QString servidor)
    : PortaImpressora(std::move(nome)), fila_(std::move(fila)), servidor_(std::move(servidor))
{
    if (!nomeSimples(fila_) || (!servidor_.isEmpty() && !nomeSimples(servidor_)))
        throw EPosPrinterErro(QStringLiteral("Nome de fila de impressão inválido na porta \"%1\"").arg(this->nome()));
}

QStringList PortaCups::argumentos() const
{
    QStringList args;
    if (!servidor_.isEmpty())
        args << QStringLiteral("-h") << servidor_;
    args << QStringLiteral("-d") << fila_ << QStringLiteral("-o") << QStringLiteral("raw");
    return args;
}

void PortaCups::fechar()
{
    trabalho_.clear();
    aberta_ = false;
}

void PortaCups::escrever(const QByteArray& dados)
{
    if (!aberta_)
        throw EPosPrinterErro(QStringLiteral("A porta \"%1\" não está aberta").arg(nome()));
    trabalho_ += dados;
}

void PortaCups::concluirTrabalho()
{
    if (trabalho_.isEmpty())
        return;
    // Emptied before lp starts, so a job that fails is not sent again along with the next one.
    const QByteArray dados = std::exchange(trabalho_, {});
    QProcess lp;
    lp.start(QStringLiteral("lp"), argumentos());
    if (!lp.waitForStarted(kEsperaLpMs))
        throw EPosPrinterErro(
            QStringLiteral("Não foi possível executar o lp para a porta \"%1\": %2").arg(nome(), lp.errorString()));
    lp.write(dados);
    // Ends lp's standard input once the data is written; lp reads to the end of its input and
    // would otherwise keep waiting.
    lp.closeWriteChannel();
    // waited in short steps, so a program that ends does not wait for a spooler that hangs
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaLpMs);
    // waitForFinished() also returns false for a process that has already ended, so the state is
    // tested before the wait counts as a timeout.
    while (!lp.waitForFinished(kPassoLpMs)) {
        const bool interrompida = esperasInterrompidas();
        if (!interrompida && lp.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < limite)
            continue;
        if (lp.state() == QProcess::NotRunning)
            break;
        lp.kill();
        lp.waitForFinished();
        throw EPosPrinterErro(interrompida ? QStringLiteral("A fila de impressão da porta \"%1\" não respondeu antes "
                                                            "do fim do programa")
                                                 .arg(nome())
                                           : QStringLiteral("A fila de impressão da porta \"%1\" não respondeu")
                                                 .arg(nome()));
    }
    // Exit code 0 means the spooler accepted the job, not that it was printed.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString detalhe = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw EPosPrinterErro(QStringLiteral("A fila de impressão da porta \"%1\" recusou o trabalho: %2")
                                  .arg(nome(), detalhe.isEmpty() ? QStringLiteral("código %1").arg(lp.exitCode())
                                                                 : detalhe));
    }
}

}  // namespace qvx::escpos
