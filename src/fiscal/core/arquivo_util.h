#pragma once
// File and folder helpers of the fiscal components, with their errors in Portuguese
// (EQvxDFeException naming the path).

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx {

// A relative path is taken under the program's base folder (ApplicationPath).
std::string NaPastaDoPrograma(const std::string& caminho);

// Creates the folder with every missing parent.
void CriarPastas(const std::string& pasta);

// Fiscal documents and the files beside them are far smaller (an NF-e of 990 items takes
// about 1.6 MB).
inline constexpr std::size_t kLimiteArquivoFiscal = 10 * 1024 * 1024;

// The whole file, as stored. Only a regular file is read (checked on the opened descriptor,
// so a FIFO or a link to a device neither blocks nor fills the memory), and at most `limite`
// bytes of it: anything else raises EQvxDFeException naming the path.
std::string LerArquivo(const std::string& caminho, std::size_t limite = kLimiteArquivoFiscal);

// Writes the bytes to the file, replacing it, exactly as given.
void GravarArquivo(const std::string& caminho, std::string_view conteudo);

}  // namespace qvx
