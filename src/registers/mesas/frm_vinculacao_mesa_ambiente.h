#pragma once
// TfrmVinculacaomesaeambiente ("Vinculação mesa e ambiente"), opened by the settings form:
// names the company's four environments and assigns ranges of table numbers to them.

#include <array>

#include "registers/comum/campos_cadastro.h"
#include "registers/mesas/mesas.h"
#include "shell/forms/frm_modelo.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qvx::cadastros {

class TfrmVinculacaomesaeambiente : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmVinculacaomesaeambiente(QWidget* sender = nullptr);

    std::array<QLineEdit*, 4> edAmbiente;
    std::array<QSpinBox*, 4> edDe;
    std::array<QSpinBox*, 4> edA;
    // "Não Utilizar" of environments 2 to 4 (none for the first, always used).
    std::array<QPushButton*, 4> btNaoUtilizar{};
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    void Salvar();

private:
    EnterComoTab enterComoTab_;
    AmbientesEmpresa ambientesLidos_;  // as the form opened: what it changed is written
};

}  // namespace qvx::cadastros
