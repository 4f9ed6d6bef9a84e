#pragma once
// The amount edits of the cash forms: the system's number editor with two decimals and
// nothing below 0; the whole text is selected on a click so that a new amount replaces the old.

#include "shell/widgets/campo_numero.h"

class QWidget;

namespace qvx::caixa {

CampoNumero* CriaCampoValor(const char* nome, QWidget* parent);

}  // namespace qvx::caixa
