/*
 * Works out the folders in which a SAT component's documents are kept. CalcPath starts from the
 * given folder, or the sale folder when blank, and appends CNPJ, model, year, month and day in
 * that order as the flags ask. The owning component supplies the fallback CNPJ, the model prefix
 * and a last hook that may change the result.
 */
#include "fiscal/sat/qvx_sat_config_arquivos.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/sat/qvx_sat.h"
#include "fiscal/sat/qvx_sat_config.h"

namespace qvx {
namespace {

std::string SemDelimitadorFinal(std::string pasta)
{
    // The size test keeps a lone "/" as the root folder instead of reducing it to an empty text,
    // which would read as unset.
    while (pasta.size() > 1 && pasta.back() == '/')
        pasta.pop_back();
    return pasta;
}

const std::string& PastaOuPadrao(std::string& pasta, const char* padrao)
{
    // The parameter is the member itself, so the default is stored on first reading and the
    // reference returned is to the field, not to a temporary.
    if (pasta.empty())
        pasta = ApplicationPath() + padrao;
    return pasta;
}

}  // namespace

TQvxSATConfigArquivos::TQvxSATConfigArquivos(TQvxComponent* AOwner)
    : TQvxComponent(AOwner), FSAT(DonoDaConfiguracaoSAT(AOwner))
{
    SetName("QvxSATConfigArquivos");
}

void TQvxSATConfigArquivos::SetSepararPorMes(bool AValue)
{
    FSepararPorMes = AValue;
    if (!AValue)
        FSepararPorDia = false;
}

void TQvxSATConfigArquivos::SetSepararPorDia(bool AValue)
{
    FSepararPorDia = AValue;
    if (AValue)
        FSepararPorMes = true;
}

const std::string& TQvxSATConfigArquivos::PastaCFeVenda() { return PastaOuPadrao(FPastaCFeVenda, "Vendas"); }
const std::string& TQvxSATConfigArquivos::PastaCFeCancelamento()
{
    return PastaOuPadrao(FPastaCFeCancelamento, "Cancelamentos");
}
const std::string& TQvxSATConfigArquivos::PastaEnvio() { return PastaOuPadrao(FPastaEnvio, "Enviado"); }

void TQvxSATConfigArquivos::SetPastaCFeVenda(const std::string& AValue) { FPastaCFeVenda = SemDelimitadorFinal(AValue); }
void TQvxSATConfigArquivos::SetPastaCFeCancelamento(const std::string& AValue)
{
    FPastaCFeCancelamento = SemDelimitadorFinal(AValue);
}
void TQvxSATConfigArquivos::SetPastaEnvio(const std::string& AValue) { FPastaEnvio = SemDelimitadorFinal(AValue); }

std::string TQvxSATConfigArquivos::CalcPath(const std::string& APath, const std::string& CNPJ, TDateTime Data)
{
    std::string pasta = Trim(APath).empty() ? PastaCFeVenda() : APath;
    const auto subpasta = [&pasta](const std::string& nome) { pasta = PathWithDelim(pasta) + nome; };

    std::string digitosCNPJ = OnlyNumber(CNPJ);
    if (SepararPorCNPJ) {
        // A document without a CNPJ is filed under the configured issuer's; if that has no digits
        // either, the level is left out.
        if (digitosCNPJ.empty())
            digitosCNPJ = OnlyNumber(FSAT.Config().emit_CNPJ);
        if (!digitosCNPJ.empty())
            subpasta(digitosCNPJ);
    }
    if (SepararPorModelo)
        subpasta(FSAT.PrefixoCFe);
    if (SepararPorAno || FSepararPorMes || FSepararPorDia) {
        // DataHoraOrigem counts as no date and is replaced by the current time, which OnCalcPath
        // below then receives too.
        if (Data == DataHoraOrigem)
            Data = RelogioDFe::agora();
        const PartesDataHora partes = DecodeDateTime(Data);
        const std::string ano = Poem_Zeros(partes.ano, 4);
        const std::string mes = Poem_Zeros(partes.mes, 2);
        if (SepararPorAno)
            subpasta(ano);
        // The month carries the year when there is no year folder, so equal months of different
        // years stay apart: 5 March 2024 by month and day gives "202403/05", and with the year
        // flag "2024/03/05".
        if (FSepararPorMes)
            subpasta(SepararPorAno ? mes : ano + mes);
        if (FSepararPorDia)
            subpasta(Poem_Zeros(partes.dia, 2));
    }
    // Runs after the subfolders are added and before the final delimiter, so a folder changed by
    // the handler still ends with one.
    if (FSAT.OnCalcPath)
        FSAT.OnCalcPath(pasta, digitosCNPJ, Data);
    return PathWithDelim(pasta);
}

void TQvxSATConfigArquivos::Clear()
{
    FPastaCFeVenda.clear();
    FPastaCFeCancelamento.clear();
    SalvarCFe = false;
    SalvarCFeCanc = false;
    SalvarEnvio = false;
    SepararPorCNPJ = false;
    SepararPorModelo = false;
    FSepararPorMes = false;
    FSepararPorDia = false;
    PrefixoArqCFe = "AD";
    PrefixoArqCFeCanc = "ADC";
}

}  // namespace qvx
