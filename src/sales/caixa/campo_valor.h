#pragma once
// The amount edits of the cash forms: the system's number editor with two decimals and
// nothing below 0; the whole text is selected on a click so that a new amount replaces the old.

#include "shell/widgets/campo_numero.h"

class QWidget;

namespace qvx::caixa {

CampoNumero* CriaCampoValor(const char* nome, QWidget* parent);

// The rule of a count typed for the payment form `forma` (a cell of the closing's list, the
// accumulator dialog): two decimals, from 0 up to what the session's count columns and the
// closing's fields keep, refused naming the form, never cut to the limit.
RegraNumero RegraContagem(const QString& forma);

}  // namespace qvx::caixa
