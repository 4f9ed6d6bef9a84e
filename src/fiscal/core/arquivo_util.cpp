#include "fiscal/core/arquivo_util.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "platform/files/whole_file.h"

namespace qvx {

std::string NaPastaDoPrograma(const std::string& caminho)
{
    if (caminho.empty() || std::filesystem::path(caminho).is_absolute())
        return caminho;
    return ApplicationPath() + caminho;
}

void CriarPastas(const std::string& pasta)
{
    std::error_code erro;
    std::filesystem::create_directories(pasta, erro);
    if (erro || !std::filesystem::is_directory(pasta, erro))
        throw EQvxDFeException("Não foi possível criar a pasta \"" + pasta + "\"");
}

std::string LerArquivo(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    if (arquivo)
        texto << arquivo.rdbuf();
    if (!arquivo || arquivo.bad())
        throw EQvxDFeException("Não foi possível ler o arquivo \"" + caminho + "\"");
    return texto.str();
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
