#pragma once
// Date-times of the fiscal documents: the issuer's wall-clock time without a zone (the
// offset is written beside it), to the millisecond, and the clock the framework reads.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace qvx {

class TDateTime {
public:
    using Ponto = std::chrono::local_time<std::chrono::milliseconds>;

    // 30/12/1899 00:00, the date-time origin: "not set" in the document models.
    static constexpr Ponto kOrigem{std::chrono::local_days{std::chrono::year{1899} / std::chrono::December / 30}};

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(Ponto ponto) : ponto_(ponto) {}
    constexpr Ponto ponto() const { return ponto_; }

    friend constexpr auto operator<=>(const TDateTime&, const TDateTime&) = default;

private:
    Ponto ponto_ = kOrigem;
};

inline constexpr TDateTime DataHoraOrigem{};

struct PartesDataHora {
    int ano = 0;
    int mes = 0;
    int dia = 0;
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    int milissegundo = 0;
};

// Throws std::invalid_argument ("Data inválida" / "Hora inválida") for a date or time that
// does not exist.
TDateTime EncodeDateTime(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0,
                         int milissegundo = 0);
inline TDateTime EncodeDate(int ano, int mes, int dia) { return EncodeDateTime(ano, mes, dia); }
PartesDataHora DecodeDateTime(TDateTime dataHora);
// The day of the date-time at 00:00.
TDateTime DateOf(TDateTime dataHora);
TDateTime IncDay(TDateTime dataHora, int dias);
// 0 Sunday ... 6 Saturday.
int DiaDaSemana(TDateTime dataHora);

// The date-time by a mask in which "yyyy", "mm", "dd", "hh", "nn" and "ss" stand for the
// zero-padded year, month, day, hour, minute and second; any other character is copied
// ("yyyy-mm-ddThh:nn:ss", "dd/mm/yyyy", "yyyymmddhhnnss").
std::string FormatarDataHora(TDateTime dataHora, std::string_view mascara);

// The terminal's clock as the fiscal framework sees it: the machine's local time unless a
// test or the program set another source.
class RelogioDFe {
public:
    static TDateTime agora();
    static void definir(std::function<TDateTime()> fonte);
    static void restaurar();
};

// The framework's waits (between the receipt queries of a batch): the calling thread sleeps
// unless a test or the program set another pause, which then receives each wait instead.
class EsperaDFe {
public:
    static void esperar(std::chrono::milliseconds duracao);
    static void definir(std::function<void(std::chrono::milliseconds)> pausa);
    static void restaurar();
};

// The machine's local time now, read from the system clock and the process's time zone.
TDateTime HoraLocalDoSistema();

}  // namespace qvx
