/*
 * Converts between calendar fields, time points and masked text, and supplies the current time and
 * the waits. Encoding and decoding carry the rest: HoraLocalDoSistema builds its result through
 * EncodeDateTime, and FormatarDataHora starts from DecodeDateTime. The clock and the wait each
 * have one replaceable function for the whole process, guarded by its own mutex. An empty function
 * means the system's behaviour, which is how restaurar brings it back.
 */
#include "fiscal/core/data_hora.h"

#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qvx {
namespace {

using namespace std::chrono;

struct Relogio {
    std::mutex mutex;
    std::function<TDateTime()> fonte;
};

Relogio& relogio()
{
    // A local static is built on first use, so the clock can be read even while other globals are
    // still being initialised.
    static Relogio r;
    return r;
}

struct Espera {
    std::mutex mutex;
    std::function<void(milliseconds)> pausa;
};

Espera& espera()
{
    static Espera e;
    return e;
}

}  // namespace

TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo)
{
    const year_month_day ymd{year{ano}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(dia)}};
    // ok() knows the month lengths and leap years: 29/2/2024 passes and 29/2/2023 throws.
    if (mes < 1 || mes > 12 || dia < 1 || !ymd.ok())
        throw std::invalid_argument("Data inválida");
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || milissegundo < 0
        || milissegundo > 999)
        throw std::invalid_argument("Hora inválida");
    return TDateTime{TDateTime::Ponto{local_days{ymd}} + hours{hora} + minutes{minuto} + seconds{segundo}
                     + milliseconds{milissegundo}};
}

PartesDataHora DecodeDateTime(TDateTime dataHora)
{
    // floor goes to the earlier day even before 1970, which keeps the time of day from being
    // negative. 30/12/1899 06:00 gives day 30 and 6 hours; truncation would give day 31 and minus
    // 18 hours.
    const auto dia = floor<days>(dataHora.ponto());
    const year_month_day ymd{dia};
    const hh_mm_ss hms{dataHora.ponto() - dia};
    PartesDataHora p;
    p.ano = static_cast<int>(ymd.year());
    p.mes = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.dia = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hora = static_cast<int>(hms.hours().count());
    p.minuto = static_cast<int>(hms.minutes().count());
    p.segundo = static_cast<int>(hms.seconds().count());
    p.milissegundo = static_cast<int>(hms.subseconds().count());
    return p;
}

TDateTime DateOf(TDateTime dataHora) { return TDateTime{TDateTime::Ponto{floor<days>(dataHora.ponto())}}; }

// Adds exact 24-hour days to a time without a zone, so the time of day stays the same and month
// ends carry over.
TDateTime IncDay(TDateTime dataHora, int dias) { return TDateTime{dataHora.ponto() + days{dias}}; }

int DiaDaSemana(TDateTime dataHora)
{
    return static_cast<int>(weekday{floor<days>(dataHora.ponto())}.c_encoding());
}

std::string FormatarDataHora(TDateTime dataHora, std::string_view mascara)
{
    const PartesDataHora p = DecodeDateTime(dataHora);
    const auto digitos = [](int valor, std::size_t largura) {
        std::string texto = std::to_string(valor);
        if (texto.size() < largura)
            texto.insert(0, largura - texto.size(), '0');
        return texto;
    };
    std::string resultado;
    for (std::size_t i = 0; i < mascara.size();) {
        const std::string_view resto = mascara.substr(i);
        if (resto.starts_with("yyyy")) {
            resultado += digitos(p.ano, 4);
            i += 4;
            continue;
        }
        // Minutes are "nn" because "mm" is the month wherever it stands. Letter case counts, and a
        // single character left at the end matches no pair and is copied.
        const std::string_view par = resto.substr(0, 2);
        const int valor = par == "mm" ? p.mes
                          : par == "dd" ? p.dia
                          : par == "hh" ? p.hora
                          : par == "nn" ? p.minuto
                          : par == "ss" ? p.segundo
                                        : -1;
        // Zero is a real value for hours, minutes and seconds, so -1 marks a pair that is not a
        // field.
        if (valor >= 0) {
            resultado += digitos(valor, 2);
            i += 2;
        } else {
            resultado += mascara[i++];
        }
    }
    return resultado;
}

TDateTime HoraLocalDoSistema()
{
    const auto agora = system_clock::now();
    const std::time_t t = system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(agora.time_since_epoch()) % 1000;
    // tm counts years from 1900 and months from 0. A leap second can arrive as 60, which
    // EncodeDateTime would refuse, so it becomes 59.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms.count() < 0 ? 0 : ms.count()));
}

TDateTime RelogioDFe::agora()
{
    std::function<TDateTime()> fonte;
    {
        // The function is copied under the lock and called after it is released, so a source may
        // itself call definir without deadlock. A call already under way can still use the
        // previous source.
        std::lock_guard lock(relogio().mutex);
        fonte = relogio().fonte;
    }
    return fonte ? fonte() : HoraLocalDoSistema();
}

void RelogioDFe::definir(std::function<TDateTime()> fonte)
{
    std::lock_guard lock(relogio().mutex);
    relogio().fonte = std::move(fonte);
}

void RelogioDFe::restaurar() { definir(nullptr); }

void EsperaDFe::esperar(milliseconds duracao)
{
    std::function<void(milliseconds)> pausa;
    {
        std::lock_guard lock(espera().mutex);
        pausa = espera().pausa;
    }
    // A replacement receives zero and negative durations too; the real sleep is skipped for them.
    // The lock is already free here, so a long wait does not hold up definir.
    if (pausa)
        pausa(duracao);
    else if (duracao > milliseconds::zero())
        std::this_thread::sleep_for(duracao);
}

void EsperaDFe::definir(std::function<void(milliseconds)> pausa)
{
    std::lock_guard lock(espera().mutex);
    espera().pausa = std::move(pausa);
}

void EsperaDFe::restaurar() { definir(nullptr); }

}  // namespace qvx
