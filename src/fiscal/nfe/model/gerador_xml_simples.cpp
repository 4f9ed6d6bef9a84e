/*
 * Builds XML by appending to one string, while a second string keeps the opening tags that alerts
 * later quote as their position. Group calls change both strings and the indentation level; raw
 * text goes only to the output.
 */
#include "fiscal/nfe/model/gerador_xml_simples.h"

#include <algorithm>

#include "fiscal/core/texto_util.h"
#include "fiscal/core/texto_xml.h"

namespace qvx {

void GeradorXmlSimples::wGrupo(std::string_view TAG, std::string_view ID, bool Identar)
{
    (void)ID;  // names the group in the TXT rendering, which this writer does not make
    const bool fechamento = !TAG.empty() && TAG.front() == '/';
    if (fechamento) {
        const std::string aberto = "<" + std::string(TAG.substr(1)) + ">";
        if (const auto pos = FTagNivel.find(aberto); pos != std::string::npos)
            FTagNivel.erase(pos, aberto.size());
    } else {
        FTagNivel += "<" + std::string(TAG) + ">";
    }

    // A closing group lowers the level before the blanks are written and an opening one raises it
    // afterwards, so both tags line up. The floor of 0 matters because the blank count is cast to
    // an unsigned size.
    if (Identar && fechamento)
        Opcoes.NivelIdentacao = std::max(0, Opcoes.NivelIdentacao - 1);
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML.append(static_cast<std::size_t>(Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), ' ');
    ArquivoFormatoXML += "<" + std::string(TAG) + ">";
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += "\r\n";
    if (Identar && !fechamento)
        ++Opcoes.NivelIdentacao;
}

void GeradorXmlSimples::wTexto(std::string_view Texto) { ArquivoFormatoXML += Texto; }

void GeradorXmlSimples::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                                std::string_view Alerta)
{
    if (Trim(Alerta).empty())
        return;
    // Replacements run in sequence, so text inserted early is scanned again by later ones. With
    // the default format, no open group, ID X1, TAG c, Descricao d and Alerta e give "TAG:
    // ID:X1/c(d) - e."
    std::string texto = StringReplaceAll(Opcoes.FormatoAlerta, "%TAGNIVEL%", FTagNivel);
    texto = StringReplaceAll(texto, "%TAG%", TAG);
    texto = StringReplaceAll(texto, "%ID%", ID);
    texto = StringReplaceAll(texto, "%MSG%", Alerta);
    texto = StringReplaceAll(texto, "%DESCRICAO%", Trim(Descricao));
    ListaDeAlertas.push_back(std::move(texto));
}

}  // namespace qvx
