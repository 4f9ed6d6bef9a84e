/*
 * Walks the resource list in order and returns the first match, so of two equal names the earlier
 * wins.
 */
#include "fiscal/core/component/recursos_embutidos.h"

#include "fiscal/core/texto_util.h"

namespace qvx {

std::optional<std::string_view> LerRecursoEmbutido(std::string_view nome)
{
    for (const auto& recurso : RecursosEmbutidos())
        if (SameTextAscii(recurso.nome, nome))
            return recurso.conteudo;
    return std::nullopt;
}

}  // namespace qvx
