/*
 * Brings a second folder up to date from a first one. The public function walks the source folder,
 * asks precisaCopiar about each regular file and hands the chosen ones to copiaArquivo; the
 * modification time stamped on a copy is what a later run compares.
 */
#include "shell/exportacao/copia_pasta.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace qvx::exportacao {

namespace fs = std::filesystem;

namespace {

bool precisaCopiar(const fs::directory_entry& fonte, const fs::path& alvo)
{
    // A failed lookup also counts as missing, so the copy is tried and reports the trouble itself.
    std::error_code erro;
    if (!fs::exists(alvo, erro))
        return true;
    const auto tempoFonte = fonte.last_write_time();
    const auto tempoAlvo = fs::last_write_time(alvo);
    if (tempoFonte > tempoAlvo)
        return false;
    return tempoFonte != tempoAlvo || fonte.file_size() != fs::file_size(alvo);
}

// Through a temporary name, so an interrupted copy never stands for a good one.
void copiaArquivo(const fs::directory_entry& fonte, const fs::path& alvo)
{
    fs::path temporario = alvo;
    temporario += ".copiando";
    fs::copy_file(fonte.path(), temporario, fs::copy_options::overwrite_existing);
    // Stamped before the rename, so the final name does not show a finished copy that still
    // carries its own time.
    fs::last_write_time(temporario, fonte.last_write_time());
    fs::rename(temporario, alvo);
}

}  // namespace

void copiaArquivosDaPasta(const QString& origem, const QString& destino)
{
    const fs::path pastaDestino = fs::path(destino.toStdString());
    for (const fs::directory_entry& entrada : fs::directory_iterator(fs::path(origem.toStdString()))) {
        if (!entrada.is_regular_file())
            continue;
        const fs::path alvo = pastaDestino / entrada.path().filename();
        // The first failure ends the loop; files already copied stay.
        try {
            if (precisaCopiar(entrada, alvo))
                copiaArquivo(entrada, alvo);
        } catch (const fs::filesystem_error& erro) {
            throw std::runtime_error("não foi possível copiar \"" + entrada.path().string() + "\": " +
                                     erro.code().message());
        }
    }
}

}  // namespace qvx::exportacao
