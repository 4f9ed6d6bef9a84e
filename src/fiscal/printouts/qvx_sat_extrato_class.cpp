/*
 * Prepares what the extract printers share: the link to the SAT component, the choice of documents
 * and layout, and common text formats. A printing operation stores a pointer to the document
 * given, or to the component's own, and sets the layout; a derived printer calls it first and then
 * reads CFe() and CFeCanc().
 */
#include "fiscal/printouts/qvx_sat_extrato_class.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/sat/qvx_sat.h"
#include "fiscal/sat/qvx_sat_erro.h"
#include "platform/text/number_mask.h"

namespace qvx {
namespace {

// Layout 0.08 in raw units of a ten-thousandth: 800 / 10000 = 0.08.
constexpr Amount kLayout008 = Amount::fromRaw(800);

}  // namespace

TQvxSATExtratoClass::TQvxSATExtratoClass(TQvxComponent* AOwner) : TQvxSATExtrato(AOwner) {}

void TQvxSATExtratoClass::SetQvxSAT(TQvxComponent* AValue)
{
    // The cast gives null for a null argument as well as for a foreign type, so AValue is tested
    // too: null goes through to SetSAT, a wrong type throws before the link changes.
    auto* sat = dynamic_cast<TQvxSAT*>(AValue);
    if (AValue && !sat)
        throw EQvxSATErro("QvxSATExtrato.SAT deve ser do tipo TQvxSAT");
    SetSAT(sat);
}

TQvxSAT& TQvxSATExtratoClass::ExigirSAT() const
{
    if (!QvxSAT())
        throw EQvxSATErro("Componente QvxSAT não atribuído");
    return *QvxSAT();
}

void TQvxSATExtratoClass::ImprimirExtrato(cfe::TCFe* ACFe)
{
    // The component is required just when no document is given.
    FCFe = ACFe ? ACFe : &ExigirSAT().CFe();
    LayOut = lCompleto;
}

void TQvxSATExtratoClass::ImprimirExtratoResumido(cfe::TCFe* ACFe)
{
    FCFe = ACFe ? ACFe : &ExigirSAT().CFe();
    LayOut = lResumido;
}

void TQvxSATExtratoClass::ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfecanc::TCFeCanc* ACFeCanc)
{
    FCFe = ACFe ? ACFe : &ExigirSAT().CFe();
    // Falls back separately from the sale, so either document may be supplied alone.
    FCFeCanc = ACFeCanc ? ACFeCanc : &ExigirSAT().CFeCanc();
    LayOut = lCancelamento;
}

std::string TQvxSATExtratoClass::CalcularConteudoQRCode(const std::string& ID, TDateTime dEmi_hEmi, Amount Valor,
                                                        const std::string& CNPJCPF,
                                                        const std::string& assinaturaQRCODE)
{
    // A blank CNPJCPF leaves its field empty between two bars, so the signature stays in fifth
    // place.
    return ID + "|" + FormatarDataHora(dEmi_hEmi, "yyyymmddhhnnss") + "|" + Valor.toString(2, '.') + "|" +
           Trim(CNPJCPF) + "|" + assinaturaQRCODE;
}

std::string TQvxSATExtratoClass::FormatarSerieSAT(int ASerie)
{
    return text::formatNumberMask("000,000,000", ASerie, ',', '.');
}

std::string TQvxSATExtratoClass::FormatarDataHoraExtrato(TDateTime ADataHora)
{
    return FormatarDataHora(ADataHora, "dd/mm/yyyy - hh:nn:ss");
}

const cfe::TobsFiscoCollection& TQvxSATExtratoClass::ObservacoesFisco(const cfe::TCFe& ACFe)
{
    return ACFe.infCFe.versaoDadosEnt >= kLayout008 ? ACFe.obsFisco : ACFe.InfAdic.obsFisco;
}

std::string TQvxSATExtratoClass::GetSeparadorPathPDF(const std::string& aInitialPath)
{
    return PathWithDelim(aInitialPath) + "SAT";
}

std::string ValorExtrato(Amount valor, const char* mascara)
{
    return text::formatNumberMask(mascara, valor.toDouble(), ',', '.');
}

}  // namespace qvx
