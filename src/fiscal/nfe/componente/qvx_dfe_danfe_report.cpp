#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx {

void TQvxDFeDANFeReport::SetQvxNFE(TQvxComponent* AValue)
{
    auto* nfe = dynamic_cast<TQvxNFe*>(AValue);
    if (AValue && !nfe)
        throw EQvxDFeException("QvxDANFE.NFE deve ser do tipo TQvxNFe");
    if (nfe == FQvxNFe)
        return;
    TQvxNFe* anterior = FQvxNFe;
    if (anterior)
        anterior->RemoveFreeNotification(this);
    FQvxNFe = nfe;
    if (anterior && anterior->DANFE() == this)
        anterior->SetDANFE(nullptr);
    if (nfe) {
        nfe->FreeNotification(this);
        if (nfe->DANFE() != this)
            nfe->SetDANFE(this);
    }
}

void TQvxDFeDANFeReport::Notification(TQvxComponent* AComponent, TOperation Operation)
{
    TQvxComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FQvxNFe && AComponent == FQvxNFe)
        FQvxNFe = nullptr;
}

std::string TQvxDFeDANFeReport::PathPDF() const
{
    std::string pasta = Trim(FPathPDF);
    if (pasta.empty())
        pasta = ApplicationPath() + "pdf";
    pasta = PathWithDelim(pasta);
    if (UsaSeparadorPathPDF && FQvxNFe && FQvxNFe->NotasFiscais().Count() > 0) {
        const TNFe& nfe = FQvxNFe->NotasFiscais().Items(0).NFe();
        auto& arquivos = FQvxNFe->Configuracoes().Arquivos();
        const TDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : RelogioDFe::agora();
        const std::string modelo = nfe.Ide.modelo == 65 ? "NFCe" : nfe.Ide.modelo == 55 ? "NFe" : "";
        pasta = PathWithDelim(arquivos.GetPath(pasta, modelo, nfe.Emit.CNPJCPF, data, modelo));
    }
    return pasta;
}

void TQvxDFeDANFeReport::NaoImplementado(const std::string& operacao) const
{
    throw EQvxDFeException(operacao + " não implementado em: " + ClassName());
}

void TQvxDFeDANFeReport::ImprimirDANFE(TNFe*) { NaoImplementado("ImprimirDANFE"); }
void TQvxDFeDANFeReport::ImprimirDANFECancelado(TNFe*) { NaoImplementado("ImprimirDANFECancelado"); }
void TQvxDFeDANFeReport::ImprimirDANFEResumido(TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
void TQvxDFeDANFeReport::ImprimirDANFEPDF(TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TQvxDFeDANFeReport::ImprimirDANFEResumidoPDF(TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TQvxDFeDANFeReport::ImprimirEVENTO(TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TQvxDFeDANFeReport::ImprimirEVENTOPDF(TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TQvxDFeDANFeReport::ImprimirINUTILIZACAO(TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TQvxDFeDANFeReport::ImprimirINUTILIZACAOPDF(TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }

}  // namespace qvx
