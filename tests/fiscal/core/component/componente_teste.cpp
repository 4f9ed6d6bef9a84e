/*
 * Gives each component test a temporary program folder, points the global application path at it
 * and puts path and clock back afterwards, with small helpers to write and read files and to
 * capture an exception's message.
 */
#include "componente_teste.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"

namespace qvx::test {

// Other exception types are not caught and reach the test.
std::string mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EQvxDFeException& e) {
        return e.what();
    }
    return "(nada levantado)";
}

void PastaDoPrograma::SetUp()
{
    std::string modelo = (std::filesystem::temp_directory_path() / "qvx_dfe_XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs a modifiable buffer.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
    anterior_ = ApplicationPath();
    SetApplicationPath(pasta_.string());
}

void PastaDoPrograma::TearDown()
{
    SetApplicationPath(anterior_);
    RelogioDFe::restaurar();
    std::error_code erro;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(pasta_, erro);
}

void PastaDoPrograma::gravar(const std::string& relativo, const std::string& conteudo) const
{
    const auto arquivo = pasta_ / relativo;
    std::filesystem::create_directories(arquivo.parent_path());
    std::ofstream(arquivo, std::ios::binary) << conteudo;
}

std::string PastaDoPrograma::ler(const std::string& caminhoCompleto) const
{
    std::ifstream arquivo(caminhoCompleto, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

}  // namespace qvx::test
