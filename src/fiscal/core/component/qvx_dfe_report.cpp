/*
 * Holds the output settings of a printed document and turns its numbers and texts into printable
 * form. The setters for document name and PDF folder work together: a full path given to either is
 * split between the two. PathPDF then works out the folder to use, and the formatters take a mask
 * or a number of decimals from FCasasDecimais.
 */
#include "fiscal/core/component/qvx_dfe_report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fiscal/core/texto_util.h"
#include "platform/text/number_mask.h"

namespace qvx {
namespace {

// "0" for no decimals, else ",0." followed by the zeros (",0.00" for 2).
std::string mascaraDeCasas(int casas)
{
    if (casas < 1)
        return "0";
    return ",0." + std::string(static_cast<std::size_t>(casas), '0');
}

std::string formatar(const std::string& mascara, double valor) { return text::formatNumberMask(mascara, valor, ',', '.'); }

}  // namespace

TCasasDecimais::TCasasDecimais(TQvxComponent* AOwner) : TQvxComponent(AOwner) { SetName("CasasDecimais"); }

// Values out of range are pulled to the nearest limit, not refused: 7 becomes 4 and -1 becomes 0.
void TCasasDecimais::SetqCom(int AValue) { FqCom = std::clamp(AValue, 0, 4); }

void TCasasDecimais::SetvUnCom(int AValue) { FvUnCom = std::clamp(AValue, 0, 10); }

TQvxDFeReport::TQvxDFeReport(TQvxComponent* AOwner) : TQvxComponent(AOwner), FCasasDecimais(this) {}

void TQvxDFeReport::SetNomeDocumento(const std::string& AValue)
{
    if (AValue == FNomeDocumento)
        return;
    std::filesystem::path nome(Trim(AValue));
    // "out/nota" sets the folder to "out/" and the name to "nota.pdf"; a bare name leaves the
    // folder alone.
    if (nome.has_parent_path()) {
        FPathPDF = PathWithDelim(nome.parent_path().string());
        nome = nome.filename();
    }
    if (!nome.empty() && !nome.has_extension())
        nome += ".pdf";
    FNomeDocumento = nome.string();
}

void TQvxDFeReport::SetNumCopias(int AValue)
{
    // A negative count is ignored and the former one kept; 0 is accepted.
    if (AValue >= 0)
        FNumCopias = AValue;
}

void TQvxDFeReport::SetPathPDF(const std::string& AValue)
{
    if (AValue == FPathPDF)
        return;
    std::filesystem::path caminho(Trim(AValue));
    // A last part with an extension is taken as the document name, so a bare "nota.pdf" sets the
    // name and empties the folder.
    if (caminho.has_extension()) {
        SetNomeDocumento(caminho.filename().string());
        caminho = caminho.parent_path();
    }
    const std::string pasta = caminho.string();
    FPathPDF = pasta.empty() ? std::string() : PathWithDelim(pasta);
}

std::string TQvxDFeReport::PathPDF()
{
    // Works on a copy: the fallback folder is never stored in FPathPDF.
    std::string pasta = Trim(FPathPDF);
    if (pasta.empty())
        pasta = ApplicationPath() + "pdf/";
    if (UsaSeparadorPathPDF)
        pasta = PathWithDelim(GetSeparadorPathPDF(pasta));
    return PathWithDelim(pasta);
}

std::string TQvxDFeReport::GetSeparadorPathPDF(const std::string& aInitialPath) { return aInitialPath; }

// A whole 12 gives "12", or uses the mask or decimals when dForcarDecimais is set; 2.5 with two
// decimals uses ",0.00".
std::string TQvxDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais)
{
    // Plain general form, "," before any decimals, as the run time writes a number.
    if (!(dValor - std::trunc(dValor) > 0) && !dForcarDecimais) {
        std::string texto = DecimalMaisCurto(dValor);
        std::replace(texto.begin(), texto.end(), '.', ',');
        return texto;
    }
    if (FCasasDecimais.Formato == tdetMascara)
        return formatar(FCasasDecimais.MaskqCom, dValor);
    return formatar(mascaraDeCasas(FCasasDecimais.qCom()), dValor);
}

std::string TQvxDFeReport::FormatarValorUnitario(double dValor)
{
    if (FCasasDecimais.Formato == tdetMascara)
        return formatar(FCasasDecimais.MaskvUnCom, dValor);
    return formatar(mascaraDeCasas(FCasasDecimais.vUnCom()), dValor);
}

std::string TQvxDFeReport::AplicarAtributoTexto(const std::string& ATexto, const std::string& ABloco,
                                                const std::string& ATag)
{
    // An empty block would match at every position without advancing, and the loop would not end.
    if (ABloco.empty())
        return ATexto;
    std::string fechamento = ATag;
    if (const auto abre = fechamento.find('<'); abre != std::string::npos)
        fechamento.replace(abre, 1, "</");
    std::string out;
    std::size_t inicio = 0;
    // The search resumes after each match in the source text, so inserted tags are not searched.
    for (std::size_t pos; (pos = ATexto.find(ABloco, inicio)) != std::string::npos; inicio = pos + ABloco.size())
        out += ATexto.substr(inicio, pos - inicio) + ATag + ABloco + fechamento;
    return out + ATexto.substr(inicio);
}

}  // namespace qvx
