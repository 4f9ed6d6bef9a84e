#pragma once
// Wrapping of an item's description in the columns of a receipt line.

#include <QString>

namespace qvx {

// The first line is `texto_anterior`, the first `largura_ajuste` characters of the
// description padded to that width, and `texto_posterior`. Each further slice of the
// description follows on a line of its own (after CR LF), indented by as many blanks as
// `texto_anterior` has characters, padded to the width and followed by as many blanks as
// `texto_posterior` has. No CR LF at the end.
QString QuebraLinhaItemCupom(const QString& texto_item, int largura_ajuste, const QString& texto_anterior,
                             const QString& texto_posterior);

// The same layout with the description broken between words: each line holds as many whole
// words as fit the width; only a word longer than the width is cut.
QString QuebraLinhaItemCupomEntrePalavras(const QString& texto_item, int largura_ajuste, const QString& texto_anterior,
                                          const QString& texto_posterior);

}  // namespace qvx
