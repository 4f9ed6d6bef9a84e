#pragma once
// Event types of the fiscal documents with their six-digit codes and the one-word
// descriptions that name the event folders, and the registry through which each document
// family plugs in its own reader of event codes.

#include <functional>
#include <string>
#include <string_view>

namespace qvx {

enum TpcnTpEvento : int {
    teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia,
    teManifDestDesconhecimento, teManifDestOperNaoRealizada, teEncerramento, teEPEC, teInclusaoCondutor,
    teMultiModal, teRegistroPassagem, teRegistroPassagemBRId, teEPECNFe, teRegistroCTe,
    teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID, teCTeCancelado, teMDFeCancelado,
    teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1, teCanPedProrrog2, teEventoFiscoPP1,
    teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2, teRegistroPassagemNFe, teConfInternalizacao,
    teCTeAutorizado, teMDFeAutorizado, tePrestDesacordo, teGTV, teMDFeAutorizado2, teNaoEmbarque,
    teMDFeCancelado2, teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte,
    teRegPasAutMDFeComCte, teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar,
    teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC, teLiberacaoPrazoCanc,
    teAutorizadoRedespacho, teautorizadoRedespIntermed, teAutorizadoSubcontratacao,
    teautorizadoServMultimodal, teCancSubst, teAlteracaoPoltrona, teComprEntrega, teCancComprEntrega,
    teInclusaoDFe
};

// The event code at the member's ordinal; several members share a code ("110112", "110115").
std::string TpEventoToStr(TpcnTpEvento t);
// The description column ("CCe", "Cancelamento", ...); empty for the last three members.
std::string TpEventoToDescStr(TpcnTpEvento t);

using TStrToTpEventoMethod = std::function<TpcnTpEvento(bool& ok, std::string_view s)>;

struct TStrToTpEventoDFe {
    TStrToTpEventoMethod StrToTpEventoMethod;
    std::string NomeDFe;  // upper case
};

// The reader registered under the document family `aDFe` (letter case ignored) applied to
// `ok` and `s`; teNaoMapeado with `ok` untouched when none is registered.
TpcnTpEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view aDFe);
// Registers the reader under the upper-cased name unless that name is registered already
// (the first registration stays). Called by the document families as they start.
void RegisterStrToTpEventoDFe(TStrToTpEventoMethod AConvertProcedure, std::string_view ADFe);

}  // namespace qvx
