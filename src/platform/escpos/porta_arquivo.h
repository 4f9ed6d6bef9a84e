#pragma once
// A printer reached through a device file (USB or parallel, /dev/usb/lp0, /dev/lp0) or a
// plain file that receives the bytes; a plain file is created when missing and appended to.

#include "platform/escpos/porta_impressora.h"

namespace qvx::escpos {

class PortaArquivo final : public PortaImpressora {
public:
    PortaArquivo(QString nome, QString caminho);
    ~PortaArquivo() override { fechar(); }

    void abrir() override;
    void fechar() override;
    bool aberta() const override { return fd_ >= 0; }
    void escrever(const QByteArray& dados) override;

    const QString& caminho() const { return caminho_; }

private:
    QString caminho_;
    int fd_ = -1;
};

}  // namespace qvx::escpos
