#pragma once
// A network printer on a raw TCP port (9100 unless the name gives another). Each print job
// is one connection: at its end the port shuts its sending side and waits, at most
// esperaFechamentoMs, for the printer to close its own; a printer that resets the connection
// (or fails it) did not print, and the close raises; one that stays silent counts as printed.

#include "platform/escpos/descritor.h"

namespace qvx::escpos {

class PortaTcp final : public PortaDescritor {
public:
    PortaTcp(QString nome, QString host, int porta);
    void abrir() override;
    void fechar() override;
    void concluirTrabalho() override { fechar(); }
    // A write that failed ends the connection: the next job connects again.
    void escrever(const QByteArray& dados) override;
    bool bidirecional() const override { return true; }

    const QString& host() const { return host_; }
    int porta() const { return porta_; }

    static constexpr int kPortaPadrao = 9100;
    static constexpr int kEsperaFechamentoMs = 2000;
    int esperaFechamentoMs = kEsperaFechamentoMs;

private:
    QString host_;
    int porta_;
};

}  // namespace qvx::escpos
