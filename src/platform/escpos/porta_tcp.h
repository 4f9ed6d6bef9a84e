#pragma once
// A network printer on a raw TCP port (9100 unless the name gives another).

#include "platform/escpos/descritor.h"

namespace qvx::escpos {

class PortaTcp final : public PortaDescritor {
public:
    PortaTcp(QString nome, QString host, int porta);
    void abrir() override;
    void fechar() override;
    bool bidirecional() const override { return true; }

    const QString& host() const { return host_; }
    int porta() const { return porta_; }

    static constexpr int kPortaPadrao = 9100;

private:
    QString host_;
    int porta_;
};

}  // namespace qvx::escpos
