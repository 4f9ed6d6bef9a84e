/*
 * Chooses the schema folder from the environment or the compiled-in default, tests it by one
 * marker file, and links other folders to it.
 */
#include "support/schemas_oficiais.h"

#include <cstdlib>
#include <system_error>

namespace qvx::test {

std::string pastaSchemasOficiais()
{
    const char* pasta = std::getenv("QVX_SCHEMAS_DIR");
    if (pasta && *pasta)
        return pasta;
    return QVX_SCHEMAS_PADRAO;
}

std::string pastaSchemasSeHouver()
{
    const std::string pasta = pastaSchemasOficiais();
    std::error_code erro;
    // With the error code, a path that can't be examined counts as no schemas instead of throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(pasta) / "nfe_v4.00.xsd", erro) ? pasta : std::string();
}

void ligaPastaSchemas(const std::filesystem::path& destino, const std::string& alvo)
{
    namespace fs = std::filesystem;
    fs::create_directories(destino.parent_path());
    // Looks at the link itself, not its target, so a dangling link is still recognised and
    // replaced.
    const fs::file_status estado = fs::symlink_status(destino);
    if (fs::is_symlink(estado)) {
        if (fs::read_symlink(destino) == fs::path(alvo))
            return;
        fs::remove(destino);
    } else if (fs::exists(estado)) {
        return;
    }
    fs::create_directory_symlink(alvo, destino);
}

}  // namespace qvx::test
