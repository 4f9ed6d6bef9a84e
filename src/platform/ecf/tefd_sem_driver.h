#pragma once
// The card-payment manager of an installation without a TEF driver: no manager is enabled
// or started, and every command says plainly that no driver is installed.

#include "platform/ecf/qvx_tefd.h"

namespace qvx::ecf {

// "Nenhum gerenciador de pagamento com cartão (TEF) está instalado neste sistema."
extern const QString kMensagemSemDriverTEF;

class TEFDSemDriver final : public TQvxTEFD {
public:
    GerenciadorTEF GPAtual() const override { return gp_; }
    void SetGPAtual(GerenciadorTEF gp) override { gp_ = gp; }
    bool Habilitado(GerenciadorTEF) const override { return false; }
    bool Inicializado(GerenciadorTEF) const override { return false; }
    void Inicializar(GerenciadorTEF) override;
    void DesInicializar(GerenciadorTEF) override {}
    void AtivarGP(GerenciadorTEF) override;
    void ADM(GerenciadorTEF) override;
    bool CRT(double, const QString&, const QString&, int) override;
    void CancelarTransacoesPendentes() override {}

private:
    GerenciadorTEF gp_ = GerenciadorTEF::gpNenhum;
};

}  // namespace qvx::ecf
