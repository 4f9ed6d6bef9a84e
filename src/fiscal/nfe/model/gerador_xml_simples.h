#pragma once
// The few operations of the documents' XML writer that the processed document uses: open
// and close a group, append ready-made XML, and collect alerts in the writer's alert format.
// Its names are the writer's, so that the processed document moves onto the framework's
// writer by changing the type of its `Gerador` and nothing else. It does not format or check
// fields; callers hand it escaped values.

#include <string>
#include <string_view>
#include <vector>

namespace qvx {

struct OpcoesGeradorXmlSimples {
    // One group tag per line, indented by TamanhoIdentacao blanks per open group.
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;
    int NivelIdentacao = 0;
    std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
};

class GeradorXmlSimples {
public:
    std::string ArquivoFormatoXML;
    std::vector<std::string> ListaDeAlertas;
    OpcoesGeradorXmlSimples Opcoes;

    // "<" + TAG + ">"; a TAG beginning with "/" closes the group it names. TAG may carry
    // attributes after the name. With Identar the group moves the indentation level.
    void wGrupo(std::string_view TAG, std::string_view ID = {}, bool Identar = true);
    // Appended as it is: no escaping, no indentation.
    void wTexto(std::string_view Texto);
    // One alert from FormatoAlerta; nothing when the trimmed Alerta is empty.
    void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta);

    // The opening tags of the groups still open, one after the other (%TAGNIVEL% of alerts).
    const std::string& TagNivel() const { return FTagNivel; }

private:
    std::string FTagNivel;
};

}  // namespace qvx
