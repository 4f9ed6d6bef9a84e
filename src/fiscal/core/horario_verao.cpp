/*
 * Decides whether daylight saving applies by building the start and end of the period around a
 * date and comparing. The end depends on carnival, which is counted back from Easter. Once the
 * rules have ended, both limits are the date-time origin, so later dates fall outside the period.
 */
#include "fiscal/core/horario_verao.h"


#include "fiscal/core/texto_util.h"

namespace qvx {

TDateTime GetPrimeiroDomingoDoMes(int ano, int mes)
{
    for (int dia = 1; dia <= 7; ++dia) {
        const TDateTime data = EncodeDate(ano, mes, dia);
        if (DiaDaSemana(data) == 0)
            return data;
    }
    return DataHoraOrigem;  // unreachable: one of any seven days is a Sunday
}

TDateTime GetTerceiroDomingoDoMes(int ano, int mes) { return IncDay(GetPrimeiroDomingoDoMes(ano, mes), 14); }

TDateTime GetDataDaPascoa(int ano)
{
    // Traced for 2021: a = 7, b = 1, c = 5, d = 157 % 30 = 7, e = 69 % 7 = 6; d + e = 13 exceeds
    // 9, so Easter is April 4.
    const int a = ano % 19;
    const int b = ano % 4;
    const int c = ano % 7;
    const int d = (19 * a + 24) % 30;
    const int e = (2 * b + 4 * c + 6 * d + 5) % 7;
    return d + e > 9 ? EncodeDate(ano, 4, d + e - 9) : EncodeDate(ano, 3, d + e + 22);
}

TDateTime GetDataDoCarnaval(int ano) { return IncDay(GetDataDaPascoa(ano), -47); }

TDateTime GetInicioDoHorarioDeVerao(int ano)
{
    if (ano <= 2017)
        return GetTerceiroDomingoDoMes(ano, 10);
    if (ano == 2018)
        return GetPrimeiroDomingoDoMes(ano, 11);
    return DataHoraOrigem;
}

TDateTime GetFimDoHorarioDeVerao(int ano)
{
    if (ano >= 2020)
        return DataHoraOrigem;
    const TDateTime terceiroDomingo = GetTerceiroDomingoDoMes(ano, 2);
    const TDateTime domingoDeCarnaval = IncDay(GetDataDoCarnaval(ano), -2);
    // In 2015 carnival Tuesday was 17/02, so its Sunday, 15/02, was also the third Sunday and the
    // end moved to 22/02.
    return terceiroDomingo == domingoDeCarnaval ? IncDay(terceiroDomingo, 7) : terceiroDomingo;
}

bool IsHorarioDeVerao(std::string_view UF, TDateTime dataHora)
{
    const PartesDataHora p = DecodeDateTime(dataHora);
    // January to September belong to the period that began the year before.
    const int anoInicio = p.mes <= 9 ? p.ano - 1 : p.ano;
    const TDateTime inicio = GetInicioDoHorarioDeVerao(anoInicio);
    const TDateTime fim = GetFimDoHorarioDeVerao(anoInicio + 1);
    // The dots keep letters of neighbouring abbreviations from matching: without them "TM" would
    // be found across MT and MS.
    return inicio <= dataHora && dataHora <= fim && PosTexto(UF, ".MT.MS.GO.MG.ES.RJ.SP.PR.SC.RS.DF.") > 0;
}

}  // namespace qvx
