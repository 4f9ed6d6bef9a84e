#pragma once
// Pieces that the CF-e and cancellation writers share: the writer's own options, the
// set-up of their generator, attribute texts, the observation lists and the signature.

#include <string>
#include <string_view>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/signature.h"
#include "fiscal/sat/cfe.h"

namespace qvx::cfe {

// The CF-e writer's options (not the generator's options of the same name). Only the first
// three are read; the others stand for settings that writers of other documents read.
class TGeradorOpcoes {
public:
    bool AjustarTagNro = true;
    TpcnTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
    bool ValidarListaServicos = false;
    bool GerarTXTSimultaneamente = false;
    bool GerarTagIPIparaNaoTributado = true;
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;
    bool ValidarInscricoes = false;
};

// The tags left out of the nesting path that the alerts show.
inline constexpr std::string_view kIgnorarTagNivelCFe = "|?xml version|CFe xmlns|infCFe versao|obsCont|obsFisco|";

// ` nome="valor"` with the value's markup characters escaped, so that no value can break
// the tag it is written in.
std::string AtributoXml(std::string_view nome, std::string_view valor);

// The infCFe/@Id to write: the attribute as the device wrote it ("CFe" + key) while the
// tree still holds that key, else the key as the tree holds it.
std::string IdDoDocumento(std::string_view ID, std::string_view IdLido);

// The group enderEmit (C05). Only the complement is optional in the cancellation; in the
// CF-e every field is (`obrigatorio` false).
void GerarEnderEmit(TGerador& Gerador, const TenderEmit& ender, bool AjustarTagNro, bool obrigatorio);

// The IDs of one list of observations for the tax authority: the list (its count alert),
// the xCampo alerts of an entry, the entry's element and its xTexto.
struct IdsObsFisco {
    std::string_view lista;
    std::string_view xCampo;
    std::string_view grupo;
    std::string_view texto;
};

// One obsFisco element per entry, with the list's checks (at most 10 entries, an
// identifier of 1 to 20 characters) as alerts.
void GerarObsFisco(TGerador& Gerador, const TobsFiscoCollection& lista, const IdsObsFisco& ids);

// Appends the document's signature when the option asks for it; its reference URI becomes
// the digits of the document's ID.
void GerarAssinatura(TGerador& Gerador, TSignature& signature, TpcnTagAssinatura quando, std::string_view ID);

}  // namespace qvx::cfe
