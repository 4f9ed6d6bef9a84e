/*
 * Resolves paths, creates folders, and reads and writes whole files for the fiscal code. Failures
 * detected here, and those the file writer reports as WholeFileError, leave as EQvxDFeException,
 * so callers can handle one type. Reading opens the file first and checks the descriptor
 * afterwards, so the checks and the bytes concern the same file even if the path is replaced
 * meanwhile.
 */
#include "fiscal/core/arquivo_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "platform/files/whole_file.h"
#include "platform/scope_guard.h"

namespace qvx {

std::string NaPastaDoPrograma(const std::string& caminho)
{
    // An empty path stays empty instead of turning into the base folder.
    if (caminho.empty() || std::filesystem::path(caminho).is_absolute())
        return caminho;
    // Joined with no separator, so this relies on ApplicationPath() ending in one.
    return ApplicationPath() + caminho;
}

void CriarPastas(const std::string& pasta)
{
    std::error_code erro;
    // The error_code overload reports a failure without throwing std::filesystem's own exception.
    // A folder that already exists is no error.
    std::filesystem::create_directories(pasta, erro);
    if (erro || !std::filesystem::is_directory(pasta, erro))
        throw EQvxDFeException("Não foi possível criar a pasta \"" + pasta + "\"");
}

std::string LerArquivo(const std::string& caminho, std::size_t limite)
{
    const auto falha = [&caminho] { return EQvxDFeException("Não foi possível ler o arquivo \"" + caminho + "\""); };
    // Without O_NONBLOCK opening a FIFO waits for a writer that may never come.
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw falha();
    // Closes the descriptor on every way out from here, the throws included.
    ScopeExit fechar([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw falha();
    if (!S_ISREG(info.st_mode))
        throw EQvxDFeException("O arquivo \"" + caminho + "\" não é um arquivo comum e não foi lido");
    const auto acimaDoLimite = [&](std::size_t tamanho) {
        return EQvxDFeException("Arquivo \"" + caminho + "\" com " + std::to_string(tamanho)
                                + " bytes, acima do limite de " + std::to_string(limite / (1024 * 1024)) + " MB ("
                                + std::to_string(limite) + " bytes)");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > limite)
        throw acimaDoLimite(static_cast<std::size_t>(info.st_size));
    // The size can change while it is read: one byte past the limit tells a grown file.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t lidos = 0;
    for (;;) {
        if (lidos == bytes.size()) {
            if (bytes.size() > limite)
                throw acimaDoLimite(bytes.size());
            // Roughly doubles the buffer but stops at limite + 1, so a file that keeps growing
            // cannot take more memory than that.
            bytes.resize(std::min(limite + 1, bytes.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + lidos, bytes.size() - lidos);
        // A signal interrupted the read before any byte arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw falha();
        if (n == 0)
            break;
        lidos += static_cast<std::size_t>(n);
    }
    if (lidos > limite)
        throw acimaDoLimite(lidos);
    bytes.resize(lidos);
    return bytes;
}

void GravarArquivo(const std::string& caminho, std::string_view conteudo)
{
    try {
        files::writeWholeFile(caminho, conteudo);
    } catch (const files::WholeFileError& e) {
        throw EQvxDFeException(e.what());
    }
}

}  // namespace qvx
