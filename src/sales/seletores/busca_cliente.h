#pragma once

#include <optional>

class QWidget;

namespace qvx {

// The record picker over the company's active customers ("Nome", "Telefone", "Cidade"):
// the chosen customer's `cli_001`, none when the picker was cancelled.
std::optional<int> BuscaClienteAtivo(QWidget* pai);

}  // namespace qvx
