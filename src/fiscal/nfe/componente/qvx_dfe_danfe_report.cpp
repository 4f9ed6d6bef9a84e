/*
 * Keeps the two-way link between a printout and the NF-e component, and turns fields of a document
 * tree into the texts a layout prints. Either side may start the link: each setter stores its own
 * pointer before calling the other's and returns at once when nothing changes, which ends the
 * mutual calls. The printing operations refuse by raising, apart from the cancelled one, which
 * wraps the plain one with the Cancelada flag, so a concrete printout must override what it
 * supports. The text helpers depend on the options and their arguments alone and keep nothing
 * between calls.
 */
#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "platform/text/number_mask.h"

namespace qvx {
namespace {

std::string formatarValor(double valor) { return text::formatNumberMask(",0.00", valor, ',', '.'); }

// `de` must not be empty, since an empty search text matches at every position. The scan resumes
// after the inserted text, so a replacement that contains `de` is not replaced again.
std::string trocarTodos(std::string texto, const std::string& de, const std::string& para)
{
    for (std::size_t pos = 0; (pos = texto.find(de, pos)) != std::string::npos; pos += para.size())
        texto.replace(pos, de.size(), para);
    return texto;
}

// Each observation as "xCampo: xTexto", joined by ";" and closed by "; ".
template <class Lista>
std::string observacoes(const Lista& lista)
{
    // Entries A/1 and B/2 give "A: 1;B: 2; ". An empty list gives no closing separator either, so
    // nothing stray is printed.
    if (lista.Count() == 0)
        return {};
    std::string out;
    for (int i = 0; i < lista.Count(); ++i) {
        if (i > 0)
            out += ";";
        out += lista[i].xCampo + ": " + lista[i].xTexto;
    }
    return out + "; ";
}

}  // namespace

void TQvxDFeDANFeReport::SetQvxNFE(TQvxComponent* AValue)
{
    // The cast gives null both for no component and for one of another type; only the second is
    // refused, before any link is touched.
    auto* nfe = dynamic_cast<TQvxNFe*>(AValue);
    if (AValue && !nfe)
        throw EQvxDFeException("QvxDANFE.NFE deve ser do tipo TQvxNFe");
    if (nfe == FQvxNFe)
        return;
    TQvxNFe* anterior = FQvxNFe;
    if (anterior)
        anterior->RemoveFreeNotification(this);
    // Stored before the old component is told: its SetDANFE(nullptr) then finds that this printout
    // no longer points to it and does not call back.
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
    TQvxDFeReport::Notification(AComponent, Operation);
    // The component is going away, so the pointer is dropped without the unlinking calls of
    // SetQvxNFE.
    if (Operation == opRemove && FQvxNFe && AComponent == FQvxNFe)
        FQvxNFe = nullptr;
}

void TQvxDFeDANFeReport::SetTipoDANFE(TpcnTipoImpressao AValue) { FTipoDANFE = AValue; }

std::string TQvxDFeDANFeReport::GetSeparadorPathPDF(const std::string& aInitialPath)
{
    if (!FQvxNFe || FQvxNFe->NotasFiscais().Count() == 0)
        return aInitialPath;
    // The first document decides the folder, even when several are loaded.
    const TNFe& nfe = FQvxNFe->NotasFiscais().Items(0).NFe();
    auto& arquivos = FQvxNFe->Configuracoes().Arquivos();
    // With EmissaoPathNFe the date is the document's issue date, otherwise the current one.
    const TDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : RelogioDFe::agora();
    // Stays empty without AdicionarLiteral or for a model not listed; model 0 takes the name of
    // the model in the component's settings.
    std::string modelo;
    if (arquivos.AdicionarLiteral) {
        switch (nfe.Ide.modelo) {
        case 0: modelo = FQvxNFe->GetNomeModeloDFe(); break;
        case 55: modelo = "NFe"; break;
        case 65: modelo = "NFCe"; break;
        default: break;
        }
    }
    return arquivos.GetPath(aInitialPath, modelo, nfe.Emit.CNPJCPF, data, modelo);
}

void TQvxDFeDANFeReport::NaoImplementado(const std::string& operacao) const
{
    throw EQvxDFeException(operacao + " não implementado em: " + ClassName());
}

void TQvxDFeDANFeReport::ImprimirDANFE(TNFe*) { NaoImplementado("ImprimirDANFE"); }

void TQvxDFeDANFeReport::ImprimirDANFECancelado(TNFe* NFe)
{
    // The flag is lowered on both ways out, so a printing that raises does not mark the next
    // document as cancelled. It ends false whatever it was before.
    Cancelada = true;
    try {
        ImprimirDANFE(NFe);
    } catch (...) {
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void TQvxDFeDANFeReport::ImprimirDANFEResumido(TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
void TQvxDFeDANFeReport::ImprimirDANFEPDF(TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TQvxDFeDANFeReport::ImprimirDANFEResumidoPDF(TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TQvxDFeDANFeReport::ImprimirEVENTO(TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TQvxDFeDANFeReport::ImprimirEVENTOPDF(TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TQvxDFeDANFeReport::ImprimirINUTILIZACAO(TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TQvxDFeDANFeReport::ImprimirINUTILIZACAOPDF(TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }

std::string TQvxDFeDANFeReport::SeparadorDetalhamentos() { return QuebraLinhaEmDetalhamentos ? "\r\n" : " - "; }

std::string TQvxDFeDANFeReport::ManterCodigo(const std::string& scEAN, const std::string& scProd)
{
    // A blank code or the "SEM GTIN" text falls through to the product's own code.
    const std::string ean = Trim(scEAN);
    if (ImprimeCodigoEan && !ean.empty() && ean != "SEM GTIN")
        return ean;
    return Trim(scProd);
}

std::string TQvxDFeDANFeReport::ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant)
{
    return ImprimeNomeFantasia && !sXFant.empty() ? sXFant : sXNome;
}

std::string TQvxDFeDANFeReport::ManterUnidades(const std::string& sUCom, const std::string& sUTrib)
{
    std::string out = Trim(sUCom);
    if (const std::string tributavel = Trim(sUTrib); !tributavel.empty())
        out += "\r\n" + tributavel;
    return out;
}

std::string TQvxDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib)
{
    std::string out = FormatarQuantidade(dQCom, true);
    // A zero taxable quantity adds no second line; ManterValoresUnitarios treats its price the
    // same way.
    if (dQTrib > 0)
        out += "\r\n" + FormatarQuantidade(dQTrib, true);
    return out;
}

std::string TQvxDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib)
{
    std::string out = FormatarValorUnitario(dVCom);
    if (dVTrib > 0)
        out += "\r\n" + FormatarValorUnitario(dVTrib);
    return out;
}

std::string TQvxDFeDANFeReport::ManterInfAdFisco(const TNFe& ANFe)
{
    const std::string& nota = ANFe.InfAdic.infAdFisco;
    // The separator is needed only when infCpl follows and the note does not already end in one:
    // "ABC" becomes "ABC; ", while "ABC;" stays. The empty test must come first, as back() needs
    // at least one character.
    if (nota.empty() || ANFe.InfAdic.infCpl.empty() || nota.back() == ';')
        return nota;
    return nota + "; ";
}

std::string TQvxDFeDANFeReport::TrataDocumento(const std::string& sCNPJCPF)
{
    if (sCNPJCPF.empty())
        return {};
    // The length decides, so the number must come without punctuation; any other length that is
    // not zero is printed as a CPF.
    if (sCNPJCPF.size() == 14)
        return " CNPJ: " + FormatarCNPJ(sCNPJCPF);
    return " CPF: " + FormatarCPF(sCNPJCPF);
}

std::string TQvxDFeDANFeReport::ManterinfAdProd(const TNFe& ANFe, int inItem)
{
    if (ExibeInforAdicProduto != infDescricao || inItem < 0 || inItem >= ANFe.Det.Count())
        return {};
    // With " - " as separator, "A;B" gives " - A - B". The leading separator is there because
    // ManterXProd appends this text straight to the product name.
    const std::string separador = SeparadorDetalhamentos();
    const std::string texto = trocarTodos(Trim(ANFe.Det[inItem].infAdProd), ";", separador);
    return texto.empty() ? texto : separador + texto;
}

std::string TQvxDFeDANFeReport::ManterInfCompl(const TNFe& ANFe) { return ANFe.InfAdic.infCpl; }

std::string TQvxDFeDANFeReport::ManterInfContr(const TNFe& ANFe)
{
    return ImprimeInfContr ? observacoes(ANFe.InfAdic.obsCont) : std::string();
}

std::string TQvxDFeDANFeReport::ManterObsFisco(const TNFe& ANFe) { return observacoes(ANFe.InfAdic.obsFisco); }

std::string TQvxDFeDANFeReport::ManterProcreferenciado(const TNFe& ANFe)
{
    const auto& processos = ANFe.InfAdic.procRef;
    if (processos.Count() == 0)
        return {};
    std::string out;
    for (int i = 0; i < processos.Count(); ++i) {
        if (i > 0)
            out += ";";
        out += "PROCESSO OU ATO CONCESSÓRIO Nº: " + processos[i].nProc +
               " - ORIGEM: " + indProcToDescrStr(processos[i].indProc);
    }
    return out + "; ";
}

std::string TQvxDFeDANFeReport::ManterVprod(double dVProd, double dvDesc)
{
    // A value of 100 with a discount of 10 prints as 90 when ImprimeTotalLiquido is on, and as 100
    // otherwise.
    return formatarValor(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd);
}

std::string TQvxDFeDANFeReport::ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST)
{
    // Just crtSimplesNacional selects the CSOSN; every other regime value prints the CST.
    return dCRT == crtSimplesNacional ? CSOSNIcmsToStr(dCSOSN) : CSTICMSToStr(dCST);
}

std::string TQvxDFeDANFeReport::ManterdvTotTrib(double dvTotTrib)
{
    // With the option off a formatted zero is printed, not a blank.
    return formatarValor(ExibeTotalTributosItem ? dvTotTrib : 0);
}

std::string TQvxDFeDANFeReport::ManterXProd(const TNFe& ANFe, int inItem)
{
    if (inItem < 0 || inItem >= ANFe.Det.Count())
        return {};
    return ANFe.Det[inItem].Prod.xProd + ManterinfAdProd(ANFe, inItem);
}

}  // namespace qvx
