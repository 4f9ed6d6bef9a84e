#pragma once
// The copy of the backup folder into the second folder: the top-level files only; a file
// missing there is copied; a source newer than its copy there is left out; any other whose
// size or modification time differs from its copy replaces it. Copies keep the source's
// modification time.

#include <QString>

namespace qvx::exportacao {

// Throws std::runtime_error (Portuguese, naming the file) when a file cannot be copied.
void copiaArquivosDaPasta(const QString& origem, const QString& destino);

}  // namespace qvx::exportacao
