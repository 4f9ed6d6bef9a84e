#pragma once
// The rules of the product's small registers that go beyond the base register windows:
// the reserved stock sector, the ingredient's balance and cost follow-up, and the folder
// of the category pictures.

#include <QString>
#include <QStringList>

namespace qvx::cadastros {

inline constexpr int kSetorReservado = 1;
inline const QString kMensagemSetorReservado =
    QStringLiteral("Este registro é reservado pelo sistema e não pode ser excluído!");

// False, after the reserved-record message, for the company's sector 1.
bool PodeExcluirSetor(int id_setor);

// The ingredient's balance in the sector, 0 when it has none there.
double EstoqueComposicao(int id_composicao, int id_setor);

// After an ingredient is saved: when the company keeps product costs in step with their
// recipes (empresas.b_atualiza_custo_material_composicao), the recipe cost and margin of
// every product that uses it are stored anew. True when they were.
bool AposSalvarComposicao(int id_composicao);

// "Imagens/categoria/" under the base folder, with its "*.png" files by name.
QString pastaImagensCategoria();
QStringList imagensCategoria();

}  // namespace qvx::cadastros
