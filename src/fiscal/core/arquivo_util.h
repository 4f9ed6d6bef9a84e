#pragma once
// File and folder helpers of the fiscal components, with their errors in Portuguese
// (EQvxDFeException naming the path).

#include <string>
#include <string_view>

namespace qvx {

// A relative path is taken under the program's base folder (ApplicationPath).
std::string NaPastaDoPrograma(const std::string& caminho);

// Creates the folder with every missing parent.
void CriarPastas(const std::string& pasta);

// The whole file.
std::string LerArquivo(const std::string& caminho);

// Writes the bytes to the file, replacing it, exactly as given.
void GravarArquivo(const std::string& caminho, std::string_view conteudo);

}  // namespace qvx
