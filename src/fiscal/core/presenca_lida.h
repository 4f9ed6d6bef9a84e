#pragma once
// Whether a document that was read stated an optional amount. Zero and absent are the same
// amount, but not the same document: a tree read from a document writes back the zeros it
// held and adds none, while a new document follows the writer's rules.

#include <string_view>

namespace qvx {

enum class TPresencaLida {
    Regra,     // a new document: the writer's rule decides
    Presente,  // the document read stated it, zero included
    Ausente    // the document read left it out
};

// The element's presence in the text of the group being read.
TPresencaLida PresencaNoGrupo(std::string_view grupo, std::string_view tag);

// The occurrence to write the element with: 1 when it was stated (a zero is written), 0
// when it was left out (written only if a value was put in since), the rule's otherwise.
constexpr int OcorrenciaLida(TPresencaLida presenca, int regra)
{
    switch (presenca) {
    case TPresencaLida::Presente: return 1;
    case TPresencaLida::Ausente: return 0;
    case TPresencaLida::Regra: break;
    }
    return regra;
}

}  // namespace qvx
