#pragma once
// Wrapping of an item's description in the columns of a receipt line.

#include <QString>

namespace qvx {

// The description broken between words into slices of at most `largura_ajuste` characters:
// each holds as many whole words as fit, and only a word wider than the line is cut. The first
// line is `texto_anterior`, the first slice padded to that width, and `texto_posterior`. Each
// further slice follows on a line of its own (after CR LF), indented by as many blanks as
// `texto_anterior` has characters, padded to the width and followed by as many blanks as
// `texto_posterior` has. No CR LF at the end. Every receipt, ticket and slip wraps its
// descriptions here, so that none prints "MOÍDO 50" over "0G".
QString QuebraLinhaItemCupom(const QString& texto_item, int largura_ajuste, const QString& texto_anterior,
                             const QString& texto_posterior);

}  // namespace qvx
