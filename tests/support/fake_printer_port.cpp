/*
 * Turns port calls into entries of a log that outlives the port. Bytes are accepted only between
 * opening and closing, and gather in pending until the job is concluded. Flags in the same log,
 * which the test may set at any moment, make opening or writing throw.
 */
#include "support/fake_printer_port.h"

#include <new>

#include "platform/escpos/pos_erro.h"

namespace qvx::test {

QByteArray FakePrinterLog::all() const
{
    QByteArray out;
    for (const QByteArray& j : jobs)
        out += j;
    return out + pending;
}

FakePrinterPort::FakePrinterPort(QString name, std::shared_ptr<FakePrinterLog> log)
    : PortaImpressora(std::move(name)), log_(std::move(log))
{
}

void FakePrinterPort::abrir()
{
    if (log_->refuseOpen)
        throw escpos::EPosPrinterErro(QStringLiteral("Não foi possível abrir a porta \"%1\": teste").arg(nome()));
    open_ = true;
    ++log_->opens;
}

void FakePrinterPort::fechar()
{
    // Closing a port that is not open leaves the count alone, so closes never exceeds opens.
    if (open_)
        ++log_->closes;
    open_ = false;
}

void FakePrinterPort::escrever(const QByteArray& dados)
{
    if (!open_ || log_->refuseWrite)
        throw escpos::EPosPrinterErro(QStringLiteral("Erro ao enviar dados para a porta \"%1\": teste").arg(nome()));
    if (log_->failForeign)
        throw std::bad_alloc();
    log_->pending += dados;
}

void FakePrinterPort::concluirTrabalho()
{
    // The exchange empties pending for the next job; concluding with nothing written still records
    // an empty job.
    log_->jobs << std::exchange(log_->pending, {});
    log_->jobThreads << std::this_thread::get_id();
}

std::shared_ptr<FakePrinterLog> useFakePort(TQvxPosPrinter& printer)
{
    auto log = std::make_shared<FakePrinterLog>();
    printer.SetFabricaPorta([log](const QString& porta, const escpos::ParametrosSerial&) {
        log->openedPorts << porta;
        return std::make_unique<FakePrinterPort>(porta, log);
    });
    return log;
}

}  // namespace qvx::test
