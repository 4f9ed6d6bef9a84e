#pragma once
// NCM codes (table ncm), shared by every company. The register only adds codes: a code
// that exists is refused, so an existing description is never changed here.

#include <QString>

#include "registers/comum/recusa.h"

namespace qvx {
class RegistroCadastro;
}

namespace qvx::cadastros {

inline const QString kTituloAlertaNcm = QStringLiteral("ALERTA");
inline constexpr int kTamanhoCodigoNcm = 10;

// Refuses, in this order and titled "ALERTA": an empty code, a code that is not made of
// digits only (at most ten), an empty description, a code already stored. The code is
// compared trimmed.
Verificacao verificaNovoNcm(const QString& codigo, const QString& descricao);
// The register's record: table ncm, one code by ncm_codigo.
void preparaRegistroNcm(RegistroCadastro& registro);
// Checks and stores the code; a refusal comes back and nothing is stored.
Verificacao cadastraNcm(const QString& codigo, const QString& descricao);

}  // namespace qvx::cadastros
