#include "platform/escpos/porta_arquivo.h"

#include <cerrno>
#include <fcntl.h>

#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"

namespace qvx::escpos {
namespace {

// A device that takes no byte for this long (out of paper, switched off, its cable out) has
// stopped: the job is given up with the printer named, and what follows goes on.
constexpr int kEsperaEscritaArquivoMs = 5000;

}  // namespace

PortaArquivo::PortaArquivo(QString nome, QString caminho)
    : PortaDescritor(std::move(nome), kEsperaEscritaArquivoMs), caminho_(std::move(caminho))
{
}

void PortaArquivo::abrir()
{
    if (aberta())
        return;
    // Devices are never created: a missing /dev entry means the printer is not there. Nor is
    // their opening waited on (a port whose device does not answer would hold it).
    const bool dispositivo = caminho_.startsWith(QLatin1String("/dev/"));
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (dispositivo ? O_NONBLOCK : O_CREAT | O_APPEND);
    fd_ = ::open(caminho_.toLocal8Bit().constData(), flags, 0644);
    if (fd_ < 0) {
        const QString lugar = caminho_ == nome() ? QString() : QStringLiteral(" (%1)").arg(caminho_);
        throw EPosPrinterErro(QStringLiteral("Não foi possível abrir a porta \"%1\"%2: %3")
                                  .arg(nome(), lugar, descritor::textoDoErro(errno)));
    }
}

}  // namespace qvx::escpos
