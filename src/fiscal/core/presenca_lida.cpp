/*
 * Decides by plain text search, without parsing, whether a group holds an element at any depth.
 */
#include "fiscal/core/presenca_lida.h"

#include <string>

namespace qvx {

TPresencaLida PresencaNoGrupo(std::string_view grupo, std::string_view tag)
{
    const std::string abertura = "<" + std::string(tag);
    for (std::size_t p = grupo.find(abertura); p != std::string_view::npos; p = grupo.find(abertura, p + 1)) {
        const std::size_t depois = p + abertura.size();
        // With tag vST, an opening vSTRet fails here and the search continues.
        if (depois < grupo.size() && (grupo[depois] == '>' || grupo[depois] == ' ' || grupo[depois] == '/'))
            return TPresencaLida::Presente;
    }
    return TPresencaLida::Ausente;
}

}  // namespace qvx
