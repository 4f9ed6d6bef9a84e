/*
 * Chooses what is printed and with which page layout, and leaves the drawing to the form classes.
 * Documents, events and the voiding come from the linked NF-e component, though a DANFE given as
 * an argument needs no component. The PDF operations build each name from PathPDF and the digits
 * of an identifier, write the file, and at the end record the names through SetArquivoPDF, one per
 * line.
 */
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/qvx_nfe_da_inut_rl_retrato.h"
#include "fiscal/printouts/qvx_nfe_danfe_evento_rl_retrato.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_paisagem.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_retrato.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_simplificado.h"

namespace qvx {
namespace {

// Each instance has the signature of TFabrica, so LayoutDoTipo can return it as it stands and the
// form is made later, once per document.
template <class Layout>
std::unique_ptr<TfrlDANFeRL> criar(TQvxNFeDANFeRL& danfe, const TNFe& nfe)
{
    return std::make_unique<Layout>(danfe, nfe);
}

std::string juntarLinhas(const std::vector<std::string>& arquivos)
{
    std::string out;
    for (const std::string& a : arquivos)
        out += (out.empty() ? "" : "\r\n") + a;
    return out;
}

}  // namespace

TQvxNFeDANFeRL::TQvxNFeDANFeRL(TQvxComponent* AOwner)
    : TQvxNFeDANFEClass(AOwner), FFonte(std::make_unique<TFonte>(this))
{
}

// The type has to be set first: a request for the column made while the type is portrait is lost,
// and a later change to landscape does not bring it back.
void TQvxNFeDANFeRL::SetExibeEAN(bool AValue) { FExibeEAN = TipoDANFE() != tiRetrato && AValue; }

void TQvxNFeDANFeRL::SetTipoDANFE(TpcnTipoImpressao AValue)
{
    TQvxNFeDANFEClass::SetTipoDANFE(AValue);
    if (TipoDANFE() == tiRetrato)
        FExibeEAN = false;
}

TfrlDANFeRL::TFabrica TQvxNFeDANFeRL::LayoutDoTipo() const
{
    switch (TipoDANFE()) {
    case tiPaisagem: return criar<TfrlDANFeRLPaisagem>;
    case tiSimplificado: return criar<TfrlDANFeRLSimplificado>;
    default: return criar<TfrlDANFeRLRetrato>;
    }
}

TQvxNFe& TQvxNFeDANFeRL::NFeLigado() const
{
    if (!QvxNFe())
        throw EQvxDFeException("Componente QvxNFe não atribuído");
    return *QvxNFe();
}

// The pointers lead into the component's own list and hold only while that list is unchanged, so
// they are used at once and not kept.
std::vector<const TNFe*> TQvxNFeDANFeRL::Documentos(TNFe* ANFe) const
{
    if (ANFe)
        return {ANFe};
    TNotasFiscais& notas = NFeLigado().NotasFiscais();
    std::vector<const TNFe*> documentos;
    for (int i = 0; i < notas.Count(); ++i)
        documentos.push_back(&notas.Items(i).NFe());
    return documentos;
}

std::string TQvxNFeDANFeRL::ImprimirDANFEPDFTipo(const TNFe& ANFe)
{
    return PathPDF() + OnlyNumber(ANFe.infNFe.ID) + "-nfe.pdf";
}

std::string TQvxNFeDANFeRL::ImprimirEVENTOPDFTipo(const std::string& AIdEvento)
{
    return PathPDF() + OnlyNumber(AIdEvento) + "-procEventoNFe.pdf";
}

void TQvxNFeDANFeRL::ImprimirDANFE(TNFe* ANFe)
{
    TfrlDANFeRL::Imprimir(LayoutDoTipo(), *this, Documentos(ANFe));
}

void TQvxNFeDANFeRL::ImprimirDANFEPDF(TNFe* ANFe)
{
    SetArquivoPDF("");
    const auto layout = LayoutDoTipo();
    std::vector<std::string> arquivos;
    for (const TNFe* nota : Documentos(ANFe))
        arquivos.push_back(TfrlDANFeRL::SalvarPDF(layout, *this, *nota, ImprimirDANFEPDFTipo(*nota)));
    // Set after the loop, so the list names the files only once all of them are written.
    SetArquivoPDF(juntarLinhas(arquivos));
}

std::vector<std::pair<const TInfEventoCollectionItem*, const TNFe*>> TQvxNFeDANFeRL::EventosComDocumento(
    TNFe* ANFe) const
{
    TQvxNFe& nfe = NFeLigado();
    const TInfEventoCollection& eventos = nfe.EventoNFe().Evento;
    TNotasFiscais& notas = nfe.NotasFiscais();
    std::vector<std::pair<const TInfEventoCollectionItem*, const TNFe*>> pares;
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem& evento = eventos[i];
        // A given document goes with every event, whatever its key. Otherwise the search stops at
        // the first loaded document whose digits match the event's key, and an event without a
        // match keeps a null document and is still printed.
        const TNFe* documento = ANFe;
        if (!ANFe) {
            const std::string chave = OnlyNumber(evento.InfEvento.chNFe);
            for (int n = 0; n < notas.Count() && !documento; ++n)
                if (OnlyNumber(notas.Items(n).NFe().infNFe.ID) == chave)
                    documento = &notas.Items(n).NFe();
        }
        pares.emplace_back(&evento, documento);
    }
    return pares;
}

void TQvxNFeDANFeRL::ImprimirEVENTO(TNFe* ANFe)
{
    for (const auto& [evento, documento] : EventosComDocumento(ANFe))
        TfrlDANFeEventoRLRetrato::Imprimir(*this, Fonte(), MarcadAgua, *evento, documento);
}

void TQvxNFeDANFeRL::ImprimirEVENTOPDF(TNFe* ANFe)
{
    SetArquivoPDF("");
    std::vector<std::string> arquivos;
    for (const auto& [evento, documento] : EventosComDocumento(ANFe)) {
        const std::string arquivo = ImprimirEVENTOPDFTipo(evento->InfEvento.id);
        TfrlDANFeEventoRLRetrato::SalvarPDF(*this, Fonte(), MarcadAgua, *evento, arquivo, documento);
        arquivos.push_back(arquivo);
    }
    SetArquivoPDF(juntarLinhas(arquivos));
}

void TQvxNFeDANFeRL::ImprimirINUTILIZACAO(TNFe* ANFe)
{
    TfrmNFeDAInutRLRetrato::Imprimir(*this, Fonte(), NFeLigado().InutNFe(), ANFe);
}

void TQvxNFeDANFeRL::ImprimirINUTILIZACAOPDF(TNFe* ANFe)
{
    SetArquivoPDF("");
    // The voiding data come from the component even when ANFe is given, so without a component
    // this throws in both cases.
    const TinutNFe& inutilizacao = NFeLigado().InutNFe();
    const std::string arquivo = PathPDF() + OnlyNumber(inutilizacao.ID) + "-procInutNFe.pdf";
    TfrmNFeDAInutRLRetrato::SalvarPDF(*this, Fonte(), inutilizacao, arquivo, ANFe);
    SetArquivoPDF(arquivo);
}

}  // namespace qvx
