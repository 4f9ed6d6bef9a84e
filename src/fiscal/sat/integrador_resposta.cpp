/*
 * Reads an Integrador reply into a session number, a code and a value.
 */
#include "fiscal/sat/integrador_resposta.h"

#include "fiscal/core/xml/leitor.h"

namespace qvx {

void TIntegradorResposta::Clear()
{
    Identificador = 0;
    Codigo.clear();
    Valor.clear();
}

void TIntegradorResposta::LerResposta(std::string_view XML)
{
    // Clearing first keeps the values of an earlier reply from surviving the early return below
    // when the text has no Integrador element.
    Clear();
    TLeitor leitor;
    leitor.Arquivo = std::string(XML);
    if (leitor.rExtrai(1, "Integrador").empty())
        return;
    if (!leitor.rExtrai(2, "Identificador").empty())
        Identificador = leitor.rInteiro("Valor");
    if (!leitor.rExtrai(2, "IntegradorResposta").empty()) {
        Codigo = leitor.rCampo(tcStr, "Codigo").AsString();
        Valor = leitor.rCampo(tcStr, "Valor").AsString();
    }
}

}  // namespace qvx
