#pragma once
// Suppliers of a company (table fornecedor): the lookups the register window runs while a
// supplier is typed.

#include <QString>
#include <optional>

#include "registers/localidades/endereco.h"

namespace qvx::cadastros {

enum class Documento { Cnpj, Cpf };

// Another supplier of the company whose document (cnpj or cpf), cleaned of dots, blanks,
// slashes and hyphens, equals `digitos`; `proprio` (the supplier being edited, 0 for a new
// one) is left out. Returns "number - trade name".
std::optional<QString> fornecedorComDocumento(Documento documento, const QString& digitos, int idEmpresa, int proprio);

}  // namespace qvx::cadastros
