#pragma once
// The local check of a document against the tax authority's rejection rules, before it is
// sent: every rule is evaluated and each one broken adds its rejection code and text, so the
// user sees all of them at once. Broken rules are results, never exceptions; the check reads
// the tree and the settings and changes neither.

#include <span>
#include <string>
#include <vector>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx {

// The three settings of the component that the rules read.
struct ConfiguracaoRegrasNFe {
    int UFCodigo = 35;                              // the authorising state
    TpcnTipoAmbiente Ambiente = taHomologacao;      // the environment of the services
    TpcnTipoEmissao FormaEmissao = teNormal;        // the emission form the component is set to
};

// One document. True when it breaks no rule; `ErroRegrasdeNegocios` always receives the
// result: empty then, otherwise "Erro(s) nas Regras de negócios da nota: " with the number,
// CR LF and each broken rule's message followed by CR LF.
bool ValidarRegrasdeNegocios(const TNFe& nfe, const ConfiguracaoRegrasNFe& configuracao,
                             std::string& ErroRegrasdeNegocios);

// The rules no document is sent without passing (the CFOP family of each item against the
// operation and the recipient's state, an NFC-e's consumer above the limit): empty when it
// passes, else the text of the broken ones as `ValidarRegrasdeNegocios` writes it.
std::string RecusaAntesDoEnvio(const TNFe& nfe, const ConfiguracaoRegrasNFe& configuracao);

// Every document of a collection, in its order, none skipped after a failure: the text of
// each goes to `ErrosPorNota` (same order, resized to fit) and `Erros` gathers the text of
// each failing document followed by CR LF. True when all pass; an empty list gives true and
// an empty `Erros`.
bool ValidarRegrasdeNegocios(std::span<const TNFe* const> notas, const ConfiguracaoRegrasNFe& configuracao,
                             std::vector<std::string>& ErrosPorNota, std::string& Erros);

}  // namespace qvx
