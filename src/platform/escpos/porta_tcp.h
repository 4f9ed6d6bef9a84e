#pragma once
// A network printer on a raw TCP port (9100 unless the name gives another).

#include "platform/escpos/porta_impressora.h"

namespace qvx::escpos {

class PortaTcp final : public PortaImpressora {
public:
    PortaTcp(QString nome, QString host, int porta);
    ~PortaTcp() override { fechar(); }

    void abrir() override;
    void fechar() override;
    bool aberta() const override { return fd_ >= 0; }
    void escrever(const QByteArray& dados) override;
    bool bidirecional() const override { return true; }
    QByteArray ler(int maximo, int esperaMs) override;

    const QString& host() const { return host_; }
    int porta() const { return porta_; }

    static constexpr int kPortaPadrao = 9100;

private:
    QString host_;
    int porta_;
    int fd_ = -1;
};

}  // namespace qvx::escpos
