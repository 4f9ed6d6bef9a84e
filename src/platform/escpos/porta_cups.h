#pragma once
// A printer shared through CUPS: the bytes of each print are one raw job, handed to
// "lp -o raw" started with an argument list (no shell), on the local or a named server.

#include "platform/escpos/porta_impressora.h"

namespace qvx::escpos {

class PortaCups final : public PortaImpressora {
public:
    // `servidor` empty for the local CUPS. Throws EPosPrinterErro for a queue or server
    // name that is not a plain name.
    PortaCups(QString nome, QString fila, QString servidor);

    void abrir() override { aberta_ = true; }
    void fechar() override;
    bool aberta() const override { return aberta_; }
    void escrever(const QByteArray& dados) override;
    void concluirTrabalho() override;

    const QString& fila() const { return fila_; }
    const QString& servidor() const { return servidor_; }
    // Arguments of the lp call, without the program.
    QStringList argumentos() const;

private:
    QString fila_;
    QString servidor_;
    QByteArray trabalho_;
    bool aberta_ = false;
};

}  // namespace qvx::escpos
