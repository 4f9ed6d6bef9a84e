#include "fiscal/nfe/ini/ini_texto.h"

#include <filesystem>
#include <stdexcept>

#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/texto_util.h"

namespace qvx {

DocumentoIni CarregarIniDeTextoOuArquivo(const std::string& AIniString)
{
    const auto contem = [&AIniString](char c) { return AIniString.find(c) != std::string::npos; };
    DocumentoIni ini;
    if (contem('[') && contem(']') && contem('=')) {
        ini.Carregar(AIniString);
        return ini;
    }
    const bool pareceXML = contem('<') && contem('>');
    if (AIniString.empty() || pareceXML || AIniString.size() > 254)
        throw std::runtime_error("String INI informada não é válida.");
    std::error_code erro;
    if (!std::filesystem::is_regular_file(AIniString, erro))
        throw std::runtime_error("Arquivo: " + AIniString + " não encontrado.");
    // The reader's loading takes UTF-8, UTF-16 by its mark, and legacy 8-bit files.
    TLeitor arquivo;
    arquivo.CarregarArquivo(AIniString);
    ini.Carregar(arquivo.Arquivo);
    return ini;
}

TDateTime DataHoraDoIni(const std::string& texto)
{
    const std::string valor = Trim(texto);
    if (valor.empty())
        return DataHoraOrigem;
    // The document reader already knows both forms; it reads them out of a one-field group.
    TLeitor leitor;
    leitor.Grupo = "<dh>" + valor + "</dh>";
    return leitor.rCampo(tcDatHor, "dh").AsDateTime();
}

}  // namespace qvx
