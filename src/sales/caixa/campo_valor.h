#pragma once
// The amount edits of the cash forms: two decimals with a comma, nothing below 0, and the
// whole text selected on a click so that a new amount replaces the old.

class QDoubleSpinBox;
class QWidget;

namespace qvx::caixa {

QDoubleSpinBox* CriaCampoValor(const char* nome, QWidget* parent);

}  // namespace qvx::caixa
