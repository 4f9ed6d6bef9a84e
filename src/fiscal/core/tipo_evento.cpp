/*
 * Turns event types into codes and descriptions from two constant tables, and hands the opposite
 * direction, from code to type, to a reader chosen by document family. The family is needed
 * because a code alone can be ambiguous: "110112" belongs to both teEncerramento and teCancSubst.
 * The readers sit in one process-wide list behind a mutex, and a lookup finds just those
 * registered before it, so registration has to come first. Family names are upper-cased on both
 * paths, which lets the comparison be plain string equality.
 */
#include "fiscal/core/tipo_evento.h"

#include <mutex>
#include <vector>

#include "fiscal/core/enumerado.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

// Indexed by the member's ordinal: every member has its code.
constexpr std::string_view TpcnTpEventoString[] = {
    "-99999",  // teNaoMapeado
    "110110",  // teCCe
    "110111",  // teCancelamento
    "210200",  // teManifDestConfirmacao
    "210210",  // teManifDestCiencia
    "210220",  // teManifDestDesconhecimento
    "210240",  // teManifDestOperNaoRealizada
    "110112",  // teEncerramento
    "110113",  // teEPEC
    "110114",  // teInclusaoCondutor
    "110160",  // teMultiModal
    "310620",  // teRegistroPassagem
    "510620",  // teRegistroPassagemBRId
    "110140",  // teEPECNFe
    "610600",  // teRegistroCTe
    "610501",  // teRegistroPassagemNFeCancelado
    "610550",  // teRegistroPassagemNFeRFID
    "610601",  // teCTeCancelado
    "610611",  // teMDFeCancelado
    "990900",  // teVistoriaSuframa
    "111500",  // tePedProrrog1
    "111501",  // tePedProrrog2
    "111502",  // teCanPedProrrog1
    "111503",  // teCanPedProrrog2
    "411500",  // teEventoFiscoPP1
    "411501",  // teEventoFiscoPP2
    "411502",  // teEventoFiscoCPP1
    "411503",  // teEventoFiscoCPP2
    "610500",  // teRegistroPassagemNFe
    "990910",  // teConfInternalizacao
    "000000",  // teCTeAutorizado
    "610610",  // teMDFeAutorizado
    "610110",  // tePrestDesacordo
    "110170",  // teGTV
    "310610",  // teMDFeAutorizado2
    "110115",  // teNaoEmbarque
    "310611",  // teMDFeCancelado2
    "610614",  // teMDFeAutorizadoComCTe
    "610510",  // teRegPasNfeProMDFe
    "610514",  // teRegPasNfeProMDFeCte
    "610554",  // teRegPasAutMDFeComCte
    "610615",  // teCancelamentoMDFeAutComCTe
    "790700",  // teAverbacaoExportacao
    "240130",  // teAutCteComplementar
    "240131",  // teCancCteComplementar
    "240140",  // teCTeSubstituicao
    "240150",  // teCTeAnulacao
    "240160",  // teLiberacaoEPEC
    "240170",  // teLiberacaoPrazoCanc
    "440130",  // teAutorizadoRedespacho
    "440140",  // teautorizadoRedespIntermed
    "440150",  // teAutorizadoSubcontratacao
    "440160",  // teautorizadoServMultimodal
    "110112",  // teCancSubst
    "110116",  // teAlteracaoPoltrona
    "110180",  // teComprEntrega
    "110181",  // teCancComprEntrega
    "110115",  // teInclusaoDFe
};
// The codes are found by position, so a member without a row would shift the codes after it or
// read past the end. This compares only the counts: teInclusaoDFe is the last member, ordinal 57,
// and needs 58 rows. Two swapped rows would still compile, so a new member and its row must go in
// at the same place, and a member appended after teInclusaoDFe must replace it here.
static_assert(std::size(TpcnTpEventoString) == teInclusaoDFe + 1, "one code per event type");

// The last three members have no description and give the empty text.
constexpr CodigoEnumerado<TpcnTpEvento> kTpEventoDescricao[] = {
    {teNaoMapeado, "NaoMapeado"},
    {teCCe, "CCe"},
    {teCancelamento, "Cancelamento"},
    {teManifDestConfirmacao, "ManifDestConfirmacao"},
    {teManifDestCiencia, "ManifDestCiencia"},
    {teManifDestDesconhecimento, "ManifDestDesconhecimento"},
    {teManifDestOperNaoRealizada, "ManifDestOperNaoRealizada"},
    {teEncerramento, "Encerramento"},
    {teEPEC, "EPEC"},
    {teInclusaoCondutor, "InclusaoCondutor"},
    {teMultiModal, "MultiModal"},
    {teRegistroPassagem, "RegistroPassagem"},
    {teRegistroPassagemBRId, "RegistroPassagemBRId"},
    {teEPECNFe, "EPECNFe"},
    {teRegistroCTe, "RegistroCTe"},
    {teRegistroPassagemNFeCancelado, "RegistroPassagemNFeCancelado"},
    {teRegistroPassagemNFeRFID, "RegistroPassagemNFeRFID"},
    {teCTeCancelado, "CTeCancelado"},
    {teMDFeCancelado, "MDFeCancelado"},
    {teVistoriaSuframa, "VistoriaSuframa"},
    {tePedProrrog1, "PedProrrog1"},
    {tePedProrrog2, "PedProrrog2"},
    {teCanPedProrrog1, "CanPedProrrog1"},
    {teCanPedProrrog2, "CanPedProrrog2"},
    {teEventoFiscoPP1, "EventoFiscoPP1"},
    {teEventoFiscoPP2, "EventoFiscoPP2"},
    {teEventoFiscoCPP1, "EventoFiscoCPP1"},
    {teEventoFiscoCPP2, "EventoFiscoCPP2"},
    {teRegistroPassagemNFe, "RegistroPassagemNFe"},
    {teConfInternalizacao, "ConfInternalizacao"},
    {teCTeAutorizado, "CTeAutorizado"},
    {teMDFeAutorizado, "MDFeAutorizado"},
    {tePrestDesacordo, "PrestDesacordo"},
    {teGTV, "GTV"},
    {teMDFeAutorizado2, "MDFeAutorizado2"},
    {teNaoEmbarque, "NaoEmbarque"},
    {teMDFeCancelado2, "MDFeCancelado2"},
    {teMDFeAutorizadoComCTe, "MDFeAutorizadoComCTe"},
    {teRegPasNfeProMDFe, "RegPasNfeProMDFe"},
    {teRegPasNfeProMDFeCte, "RegPasNfeProMDFeCte"},
    {teRegPasAutMDFeComCte, "RegPasAutMDFeComCte"},
    {teCancelamentoMDFeAutComCTe, "CancelamentoMDFeAutComCTe"},
    {teAverbacaoExportacao, "AverbacaoExportacao"},
    {teAutCteComplementar, "AutCteComplementar"},
    {teCancCteComplementar, "CancCteComplementar"},
    {teCTeSubstituicao, "CTeSubstituicao"},
    {teCTeAnulacao, "CTeAnulacao"},
    {teLiberacaoEPEC, "LiberacaoEPEC"},
    {teLiberacaoPrazoCanc, "LiberacaoPrazoCanc"},
    {teAutorizadoRedespacho, "AutorizadoRedespacho"},
    {teautorizadoRedespIntermed, "AutorizadoRedespIntermed"},
    {teAutorizadoSubcontratacao, "AutorizadoSubcontratacao"},
    {teautorizadoServMultimodal, "AutorizadoServMultimodal"},
    {teCancSubst, "CancelamentoPorSubstituicao"},
    {teAlteracaoPoltrona, "AlteracaoPoltrona"},
};

// The mutex guards leitores, which the two functions below touch only while holding it. Entries
// are appended, not changed or removed, and no two share a NomeDFe.
struct Registro {
    std::mutex mutex;
    std::vector<TStrToTpEventoDFe> leitores;
};

// The static is built on the first call, and C++ guards that construction against concurrent
// callers. A family can therefore register from a static initialiser of its own without depending
// on the order in which source files are initialised.
Registro& registro()
{
    static Registro r;
    return r;
}

}  // namespace

std::string TpEventoToStr(TpcnTpEvento t) { return EnumeradoToStr2<TpcnTpEvento>(t, TpcnTpEventoString); }

// The text can differ from the member's name, as teCancSubst gives "CancelamentoPorSubstituicao",
// so it can't be derived from the enum. Changing a text also changes the folder named after it.
std::string TpEventoToDescStr(TpcnTpEvento t) { return EnumeradoToStr<TpcnTpEvento>(t, kTpEventoDescricao); }

// After a reader has run, `ok` holds whatever that reader left in it. An unregistered family
// leaves it alone, so the caller has to set `ok` beforehand to have a defined value to test.
TpcnTpEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view aDFe)
{
    const std::string nome = UpperCaseAscii(aDFe);
    std::vector<TStrToTpEventoMethod> leitores;
    {
        // The lock covers only the copying of the matching readers. They run after it is released,
        // because a reader that itself looked up or registered a family would otherwise lock the
        // same non-recursive mutex twice.
        std::lock_guard lock(registro().mutex);
        for (const auto& entrada : registro().leitores)
            if (entrada.NomeDFe == nome)
                leitores.push_back(entrada.StrToTpEventoMethod);
    }
    TpcnTpEvento resultado = teNaoMapeado;
    // Runs at most once, as registration refuses a name that is already there. Were there several,
    // each would overwrite the result and the last would win.
    for (const auto& leitor : leitores)
        resultado = leitor(ok, s);
    return resultado;
}

void RegisterStrToTpEventoDFe(TStrToTpEventoMethod AConvertProcedure, std::string_view ADFe)
{
    const std::string nome = UpperCaseAscii(ADFe);
    // The search and the append share one lock. With a lock for each, two threads registering the
    // same name could both find it absent and both add it.
    std::lock_guard lock(registro().mutex);
    for (const auto& entrada : registro().leitores)
        if (entrada.NomeDFe == nome)
            return;
    registro().leitores.push_back({std::move(AConvertProcedure), nome});
}

}  // namespace qvx
