#pragma once
// What the CF-e and its cancellation share as documents: the generation options they hand to
// the XML writer, the text last generated or read (XMLOriginal), and loading and saving that
// text. `Documento` supplies GerarXML(bool) and SetXMLString(text).

#include <filesystem>
#include <string>
#include <string_view>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/sat/documento_xml.h"

namespace qvx {

template <class Documento>
class TDocumentoSat {
public:
    std::string NomeArquivo;  // file last loaded or saved

    bool RetirarAcentos = true;  // accents stripped from texts
    bool RetirarEspacos = true;  // runs of blanks collapsed
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;

    // The XML last generated or read.
    const std::string& XMLOriginal() const { return FXMLOriginal; }

    // XMLOriginal while it holds text, even if fields changed since; else the complete form
    // generated now.
    std::string GetAsXMLString() { return FXMLOriginal.empty() ? documento().GerarXML(false) : FXMLOriginal; }

    // The whole file through SetXMLString; a file that cannot be read raises.
    bool LoadFromFile(const std::filesystem::path& AFileName)
    {
        documento().SetXMLString(LerArquivoBinario(AFileName.string()));
        NomeArquivo = AFileName.string();
        return true;
    }

    // The bytes of GetAsXMLString, replacing the file; no line break added, no folder made.
    bool SaveToFile(const std::filesystem::path& AFileName)
    {
        GravarArquivoXML(AFileName, GetAsXMLString());
        NomeArquivo = AFileName.string();
        return true;
    }

protected:
    TDocumentoSat() = default;
    ~TDocumentoSat() = default;

    void CopiarOpcoes(TGeradorOpcoes& opcoes) const
    {
        opcoes.RetirarAcentos = RetirarAcentos;
        opcoes.RetirarEspacos = RetirarEspacos;
        opcoes.IdentarXML = IdentarXML;
        opcoes.TamanhoIdentacao = TamanhoIdentacao;
    }
    void LimparArquivo()
    {
        FXMLOriginal.clear();
        NomeArquivo.clear();
    }

    std::string FXMLOriginal;

private:
    Documento& documento() { return static_cast<Documento&>(*this); }
};

}  // namespace qvx
