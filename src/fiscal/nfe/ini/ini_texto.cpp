/*
 * Loads INI input given as text or as a file name, and converts values between their INI form and
 * the tree's. The loader looks at the string's own characters first and goes to the file system
 * when they do not look like INI. Date reading splits the text into pieces, checks their shape and
 * hands the numbers to EncodeDateTime; a bad shape ends in one shared error that quotes the whole
 * value. The escape encoder and decoder use the same test for what counts as an escape, which is
 * what makes them inverses. No state is kept between calls.
 */
#include "fiscal/nfe/ini/ini_texto.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

// Gives -1 for a character that is no hexadecimal digit; ehEscape relies on that sign.
int hexadecimal(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ehEscape(std::string_view texto, std::size_t i)
{
    // All four characters must be there: a text ending in "\x4" holds no escape and stays as it
    // is.
    return i + 3 < texto.size() && texto[i] == '\\' && (texto[i + 1] == 'x' || texto[i + 1] == 'X') &&
           hexadecimal(texto[i + 2]) >= 0 && hexadecimal(texto[i + 3]) >= 0;
}

[[noreturn]] void dataInvalida(std::string_view texto)
{
    throw std::invalid_argument("\"" + std::string(texto) + "\" não é uma data ou hora válida");
}

// The numbers of a date or time split at `separador`; every piece must be one to four digits.
std::vector<std::string_view> pedacos(std::string_view texto, char separador, std::string_view original)
{
    std::vector<std::string_view> partes;
    while (true) {
        const auto fim = texto.find(separador);
        const std::string_view parte = texto.substr(0, fim);
        // An empty piece is refused, so "10//2024" and "10/" both fail. The limit of four digits
        // keeps the later conversion far from overflow.
        if (parte.empty() || parte.size() > 4 || !StrIsNumber(parte))
            dataInvalida(original);
        partes.push_back(parte);
        if (fim == std::string_view::npos)
            return partes;
        texto.remove_prefix(fim + 1);
    }
}

int numero(std::string_view digitos)
{
    int valor = 0;
    // The conversion's result is not checked because the pieces come from pedacos, which has
    // refused anything but short digit runs.
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    return valor;
}

}  // namespace

DocumentoIni CarregarIniDeTextoOuArquivo(const std::string& AIniString)
{
    const auto contem = [&AIniString](char c) { return AIniString.find(c) != std::string::npos; };
    DocumentoIni ini;
    if (contem('[') && contem(']') && contem('=')) {
        // The same limit as for a document read from a file.
        if (AIniString.size() > TLeitor::kTamanhoMaximo)
            throw std::runtime_error("String INI com " + std::to_string(AIniString.size())
                                     + " bytes, acima do limite de "
                                     + std::to_string(TLeitor::kTamanhoMaximo / (1024 * 1024)) + " MB ("
                                     + std::to_string(TLeitor::kTamanhoMaximo) + " bytes)");
        ini.Carregar(AIniString);
        return ini;
    }
    const bool pareceXML = contem('<') && contem('>');
    // Text lacking one of the three marks arrives here too; when long it is refused as invalid
    // instead of being looked up as a path.
    if (AIniString.empty() || pareceXML || AIniString.size() > 254)
        throw std::runtime_error("String INI informada não é válida.");
    std::error_code erro;
    // The error_code overload keeps a file system error from throwing its own exception; it gives
    // false and ends in the same message. A directory is refused as well.
    if (!std::filesystem::is_regular_file(AIniString, erro))
        throw std::runtime_error("Arquivo: " + AIniString + " não encontrado.");
    // The reader's loading takes UTF-8, UTF-16 by its mark, and legacy 8-bit files.
    TLeitor arquivo;
    arquivo.CarregarArquivo(AIniString);
    ini.Carregar(arquivo.Arquivo);
    return ini;
}

TDateTime DataHoraDoIni(const std::string& texto)
{
    const std::string valor = Trim(texto);
    if (valor.empty() || valor == "0")
        return DataHoraOrigem;
    std::string_view resto = valor;
    // A time alone stays on 30/12/1899, day zero of TDateTime, so that its value is a pure time of
    // day.
    int ano = 1899, mes = 12, dia = 30;
    // A time alone has its first ":" before any date separator. In "10:30-03:00" the ":" is at 2
    // and the "-" at 5; with no separator the search gives npos, which is greater than any
    // position.
    const bool soHora = resto.find(':') != std::string_view::npos && resto.find_first_of("/-") > resto.find(':');
    if (!soHora) {
        const auto fimData = resto.find_first_of(" T");
        std::string data(resto.substr(0, fimData));
        for (char& c : data)
            if (c == '-')
                c = '/';
        const auto partes = pedacos(data, '/', valor);
        if (partes.size() != 3)
            dataInvalida(valor);
        const bool anoPrimeiro = partes[0].size() == 4;
        ano = numero(anoPrimeiro ? partes[0] : partes[2]);
        mes = numero(partes[1]);
        dia = numero(anoPrimeiro ? partes[2] : partes[0]);
        // Applies to day-first dates, since a leading year has four digits: "05/03/24" becomes
        // 2024, and "99" becomes 2099.
        if (partes[anoPrimeiro ? 0 : 2].size() <= 2)
            ano += 2000;
        resto = fimData == std::string_view::npos ? std::string_view() : TrimView(resto.substr(fimData + 1));
    }
    int hora = 0, minuto = 0, segundo = 0;
    if (!resto.empty()) {
        // An offset or fraction after the seconds ("-03:00", "Z", ".000") is not part of the time.
        const auto fimHora = resto.find_first_of("+-Z.", 5);
        // The search for the cut starts at 5, past "hh:nn": "10:30:00-03:00" is cut at 8 and
        // leaves "10:30:00".
        const auto partes = pedacos(resto.substr(0, fimHora), ':', valor);
        if (partes.size() < 2 || partes.size() > 3)
            dataInvalida(valor);
        hora = numero(partes[0]);
        minuto = numero(partes[1]);
        segundo = partes.size() == 3 ? numero(partes[2]) : 0;
    }
    return EncodeDateTime(ano, mes, dia, hora, minuto, segundo);
}

std::string DecodificarEscapesIni(std::string_view valor)
{
    std::string texto;
    texto.reserve(valor.size());
    for (std::size_t i = 0; i < valor.size(); ++i) {
        if (!ehEscape(valor, i)) {
            texto += valor[i];
            continue;
        }
        const auto codigo = static_cast<unsigned>(hexadecimal(valor[i + 2]) * 16 + hexadecimal(valor[i + 3]));
        // The code is a character's number, not a raw byte, so from 0x80 up it becomes two UTF-8
        // bytes: "\xE7" gives C3 A7, "ç".
        if (codigo < 0x80) {
            texto += static_cast<char>(codigo);
        } else {
            texto += static_cast<char>(0xC0 | (codigo >> 6));
            texto += static_cast<char>(0x80 | (codigo & 0x3F));
        }
        // Together with the loop's own step this passes the four characters. The decoded character
        // is not examined again, so "\x5Cx41" gives the literal text "\x41".
        i += 3;
    }
    return texto;
}

std::string CodificarEscapesIni(std::string_view valor)
{
    std::string texto;
    texto.reserve(valor.size());
    for (std::size_t i = 0; i < valor.size(); ++i) {
        // Of a literal escape just the backslash is replaced and the rest is copied in later
        // turns: "\x41" is written "\x5Cx41". A backslash that starts no escape, as in "C:\dados",
        // stays as it is.
        if (valor[i] == '\r')
            texto += "\\x0D";
        else if (valor[i] == '\n')
            texto += "\\x0A";
        else if (ehEscape(valor, i))
            texto += "\\x5C";
        else
            texto += valor[i];
    }
    return texto;
}

}  // namespace qvx
