#pragma once
// What the price adjustment and the labels share to choose products: the picker over the
// company's active products, the description of a typed code, and the category list that
// starts with "(TODAS)".

#include <QString>
#include <optional>

class QComboBox;
class QWidget;

namespace qvx::cadastros {

// The chosen product's code (mat_004); nothing when cancelled.
std::optional<QString> buscaProdutoAtivo(QWidget* owner);

// The description of the company's product with that code; an empty code gives an empty
// text, an unknown one the warning "Produto não encontrada(o)!" and an empty text.
QString descricaoDoCodigo(const QString& codigo);

// "(TODAS)" followed by the company's categories.
void preencheCategorias(QComboBox* combo);
// Nothing for "(TODAS)".
std::optional<int> categoriaEscolhida(const QComboBox* combo);

}  // namespace qvx::cadastros
