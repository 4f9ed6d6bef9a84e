#pragma once
// File-descriptor plumbing shared by the serial, device-file and socket ports.

#include <QByteArray>
#include <QString>

namespace qvx::escpos::descritor {

// errno in Portuguese, for messages that the user reads.
QString textoDoErro(int erro);
// Writes everything, waiting at most `esperaMs` each time the other side does not take
// data. Throws EPosPrinterErro naming `porta`.
void escreverTudo(int fd, const QByteArray& dados, int esperaMs, const QString& porta);
// What arrives within `esperaMs`, up to `maximo` bytes.
QByteArray ler(int fd, int maximo, int esperaMs);
void fechar(int& fd);

}  // namespace qvx::escpos::descritor
