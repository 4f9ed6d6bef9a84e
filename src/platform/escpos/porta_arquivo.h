#pragma once
// A printer reached through a device file (USB or parallel, /dev/usb/lp0, /dev/lp0) or a
// plain file that receives the bytes; a plain file is created when missing and appended to.

#include "platform/escpos/descritor.h"

namespace qvx::escpos {

class PortaArquivo final : public PortaDescritor {
public:
    PortaArquivo(QString nome, QString caminho);
    void abrir() override;

    const QString& caminho() const { return caminho_; }

private:
    QString caminho_;
};

}  // namespace qvx::escpos
