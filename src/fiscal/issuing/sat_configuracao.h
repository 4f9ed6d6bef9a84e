#pragma once
// The settings form's own SAT component and its six buttons. Each starts with AjustaSAT: the
// SAT settings read again from the saved settings file, the component stopped, set up for
// the company shown in the window and started again. The activation code and the
// software-house signature are answered from those saved settings, never from the window.

#include <QString>
#include <memory>

#include "fiscal/sat/qvx_integrador.h"
#include "fiscal/sat/qvx_sat.h"
#include "shell/configuracao/acoes_fiscais_configuracao.h"

class QWidget;

namespace qvx::issuing {

class SatDaConfiguracao {
public:
    SatDaConfiguracao();

    void AjustaSAT(const configuracao::EmitenteSat& emitente);

    QString AtivarSAT(const configuracao::EmitenteSat& emitente);
    QString AtualizarSoftwareSAT(const configuracao::EmitenteSat& emitente);
    QString ConsultarSAT(const configuracao::EmitenteSat& emitente);
    QString StatusOperacional(const configuracao::EmitenteSat& emitente);
    void ExtrairLog(const configuracao::EmitenteSat& emitente, QWidget* dono);
    QString TesteFimAFim(const configuracao::EmitenteSat& emitente);

private:
    // The test sale of the end-to-end test in the component's CF-e.
    void PreencheCFeTeste(bool regimeNormal);

    std::unique_ptr<TQvxIntegrador> integrador_;  // the MF-e's exchange, while that model is chosen
    TQvxSAT sat_;  // QvxSAT
};

// The operational status in the component, one labelled line each.
QString TextoStatusOperacional(const TQvxSATStatus& status);

}  // namespace qvx::issuing
