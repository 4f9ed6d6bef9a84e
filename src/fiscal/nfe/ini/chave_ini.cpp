/*
 * Converts between the text of INI keys and typed fields in both directions. LerCampoIni() tries
 * up to three key names through SecaoLida, falls back to a default text and stores the result by
 * the type the CampoIni variant holds; TextoDoCampoIni() turns the same variant into text. Lookups
 * pass through SecaoLida::Valor(), which resolves a key that names its own section and decodes
 * escapes, so the other methods see decoded text.
 */
#include "fiscal/nfe/ini/chave_ini.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe_exception.h"
#include "fiscal/nfe/ini/ini_texto.h"

namespace qvx {
namespace {

// "[Total]ValorServicos": the section and the key; a plain key stays in `secao`.
std::pair<std::string, std::string_view> secaoEChave(const std::string& secao, std::string_view chave)
{
    if (chave.starts_with('[')) {
        const auto fim = chave.find(']');
        // In the example above "]" is at 6: characters 1 to 5 are the section Total, and the key
        // starts at 7. The key is a view into the caller's text.
        return {std::string(chave.substr(1, fim - 1)), chave.substr(fim + 1)};
    }
    return {secao, chave};
}

// Raises EQvxNFeException naming the section, the key and the value.
[[noreturn]] void valorInvalido(std::string_view secao, std::string_view chave, std::string_view valor)
{
    throw EQvxNFeException("Valor inválido na seção [" + std::string(secao) + "], chave " + std::string(chave) +
                           ": " + std::string(valor) + ".");
}

// Decimal digits, or hexadecimal after "0x".
std::optional<int> inteiroDoTexto(std::string_view texto)
{
    // Sign and prefix are taken off by hand because std::from_chars accepts neither a plus sign
    // nor 0x; -0x1F gives -31.
    const std::string numero = Trim(texto);
    std::string_view digitos = numero;
    bool negativo = false;
    if (!digitos.empty() && (digitos.front() == '-' || digitos.front() == '+')) {
        negativo = digitos.front() == '-';
        digitos.remove_prefix(1);
    }
    int base = 10;
    if (digitos.size() > 2 && digitos[0] == '0' && (digitos[1] == 'x' || digitos[1] == 'X')) {
        base = 16;
        digitos.remove_prefix(2);
    }
    long long valor = 0;
    const auto [fim, erro] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor, base);
    if (digitos.empty() || erro != std::errc() || fim != digitos.data() + digitos.size())
        return std::nullopt;
    if (negativo)
        valor = -valor;
    // Checked while still 64 bits wide: 3000000000 is refused and not wrapped.
    if (valor < std::numeric_limits<int>::min() || valor > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(valor);
}

// "dd/mm/yyyy hh:nn:ss", the time left out at midnight; or the date alone.
std::string textoDaDataHora(TDateTime valor, bool soData = false)
{
    if (soData || DateOf(valor) == valor)
        return FormatarDataHora(valor, "dd/mm/yyyy");
    return FormatarDataHora(valor, "dd/mm/yyyy hh:nn:ss");
}

struct ValorAchado {
    std::string_view chave;
    std::string valor;
};

std::optional<ValorAchado> primeiraPresente(const SecaoLida& secao, const std::array<std::string_view, 3>& leitura,
                                            bool soInteiro)
{
    // Names are filled from the front, so an empty one ends the search. An empty value counts as
    // found, but with soInteiro a key whose text is no integer is passed over: abc, then 5, gives
    // 5.
    for (const auto chave : leitura) {
        if (chave.empty())
            break;
        auto valor = secao.Valor(chave);
        if (valor && (!soInteiro || inteiroDoTexto(*valor)))
            return ValorAchado{chave, std::move(*valor)};
    }
    return std::nullopt;
}

}  // namespace

// An absent key gives nullopt, which is not the same as empty text; the methods below rest on that
// difference.
std::optional<std::string> SecaoLida::Valor(std::string_view chave) const
{
    const auto [secao, nome] = secaoEChave(nome_, chave);
    auto valor = ini_.Valor(secao, nome);
    if (!valor)
        return std::nullopt;
    return DecodificarEscapesIni(*valor);
}

// True for an empty value too, which Dada() refuses; the end marker counts as absent in both.
bool SecaoLida::Presente(std::string_view chave) const
{
    const auto valor = Valor(chave);
    return valor && *valor != kFimDaLista;
}

bool SecaoLida::Dada(std::string_view chave) const
{
    const auto valor = Valor(chave);
    return valor && !valor->empty() && *valor != kFimDaLista;
}

// The first key present wins even when its value is empty.
std::string SecaoLida::PrimeiraPresente(std::initializer_list<std::string_view> chaves) const
{
    for (const auto chave : chaves)
        if (auto valor = Valor(chave))
            return *valor;
    return {};
}

// Only the first key present is judged: when it is empty the result is false, though a later one
// may hold a value.
bool SecaoLida::PrimeiraPresenteDada(std::initializer_list<std::string_view> chaves) const
{
    for (const auto chave : chaves)
        if (Valor(chave))
            return Dada(chave);
    return false;
}

// Trailing positions of zero are dropped: (1, 2, 0) appends 001002 and (1, 0, 0) appends 001. The
// buffer has room for three ints of up to 11 characters each.
std::string SecaoNumerada(std::string_view base, int n, int m, int k)
{
    char posicoes[40];
    if (k > 0)
        std::snprintf(posicoes, sizeof posicoes, "%03d%03d%03d", n, m, k);
    else if (m > 0)
        std::snprintf(posicoes, sizeof posicoes, "%03d%03d", n, m);
    else
        std::snprintf(posicoes, sizeof posicoes, "%03d", n);
    return std::string(base) + posicoes;
}

std::string SecaoExistente(const DocumentoIni& ini, const std::string& preferido, const std::string& outro)
{
    return ini.ExisteSecao(preferido) ? preferido : outro;
}


std::string TextoDoValor(Amount valor)
{
    std::string texto = valor.toString(Amount::kCasas, ',');
    // The comma stops this loop, so 100,0000 becomes "100," and then 100, keeping the zeros of the
    // whole part.
    while (texto.back() == '0')
        texto.pop_back();
    if (texto.back() == ',')
        texto.pop_back();
    return texto == "-0" ? "0" : texto;
}

std::string TextoDoReal(double valor)
{
    // Fifteen significant digits, then the shortest plain decimal of what is left.
    char texto[64];
    // The sum 0.1 + 0.2 is stored as 0.30000000000000004; fifteen digits make it 0.3, and the
    // result is 0,3.
    auto fim = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::general, 15).ptr;
    double arredondado = 0;
    std::from_chars(texto, fim, arredondado);
    // Fixed form is asked for because general may write an exponent: 0.00001 comes out as 1e-05
    // there and as 0,00001 here.
    fim = std::to_chars(texto, texto + sizeof texto, arredondado, std::chars_format::fixed).ptr;
    std::string resultado(texto, fim);
    for (char& c : resultado)
        if (c == '.')
            c = ',';
    return resultado == "-0" ? "0" : resultado;
}


Amount ValorDoTexto(std::string_view texto, Amount padrao)
{
    const auto valor = Amount::parse(Trim(texto));
    return valor ? *valor : padrao;
}

std::optional<double> RealDoTexto(std::string_view texto)
{
    std::string numero = Trim(texto);
    if (numero.starts_with('+'))
        numero.erase(0, 1);
    for (char& c : numero)
        if (c == ',')
            c = '.';
    double valor = 0;
    const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), valor,
                                             std::chars_format::fixed);
    // A thousands separator or an exponent leaves characters unread, which refuses the text:
    // 1.234,56 becomes 1.234.56 and stops at the second dot.
    if (numero.empty() || erro != std::errc() || fim != numero.data() + numero.size())
        return std::nullopt;
    return valor;
}


// Chooses a text, from the first suitable key or from padrao, and hands it to the conversion for
// the field's type. Without either, a field that is no strict integer keeps its value and the
// result is still true, so true does not mean that a value was stored; false can come only from
// the deTexto of a CampoCodigo.
bool LerCampoIni(const SecaoLida& secao, const std::array<std::string_view, 3>& leitura, CampoIni campo,
                 FormaIni forma, bool soQuandoDada, const std::optional<std::string>& padrao)
{
    // With all keys missing or empty the field is left alone before padrao or the strict check can
    // act.
    if (soQuandoDada) {
        bool dada = false;
        for (const auto chave : leitura)
            dada = dada || (!chave.empty() && secao.Valor(chave).value_or("") != "");
        if (!dada)
            return true;
    }
    const bool estrito = forma == FormaIni::InteiroEstrito;
    // An integer takes the first key whose value is one; a strict integer the first present.
    const auto achado = primeiraPresente(secao, leitura, std::holds_alternative<int*>(campo) && !estrito);
    if (!achado && !padrao) {
        if (estrito) {
            // Named as the writer writes it: the last of the keys read.
            std::string_view chave = leitura[0];
            for (const auto nome : leitura)
                if (!nome.empty())
                    chave = nome;
            throw EQvxNFeException("Chave " + std::string(chave) + " não informada na seção [" + secao.Nome() + "].");
        }
        return true;
    }
    const std::string& texto = achado ? achado->valor : *padrao;
    const std::string_view chave = achado ? achado->chave : leitura[0];

    struct Leitor {
        const std::string& texto;
        const std::optional<std::string>& padrao;
        bool estrito;
        const SecaoLida& secao;
        std::string_view chave;

        bool operator()(std::string* c) const
        {
            *c = texto;
            return true;
        }
        // A lenient integer found under a key is already known to convert, so the last branch
        // serves a default that is no integer and yields 0. A strict one raises on the first
        // present key, even if a later key holds an integer.
        bool operator()(int* c) const
        {
            if (auto valor = inteiroDoTexto(texto))
                *c = *valor;
            else if (estrito)
                valorInvalido(secao.Nome(), chave, texto);
            else
                *c = inteiroDoTexto(padrao.value_or("")).value_or(0);
            return true;
        }
        bool operator()(Amount* c) const
        {
            *c = ValorDoTexto(texto, ValorDoTexto(padrao.value_or("")));
            return true;
        }
        bool operator()(double* c) const
        {
            *c = RealDoTexto(texto).value_or(RealDoTexto(padrao.value_or("")).value_or(0));
            return true;
        }
        bool operator()(TDateTime* c) const
        {
            try {
                *c = DataHoraDoIni(texto);
            } catch (const std::invalid_argument&) {
                valorInvalido(secao.Nome(), chave, texto);
            }
            return true;
        }
        bool operator()(const CampoCodigo& c) const { return c.deTexto(c.campo, Trim(texto)); }
    };
    return std::visit(Leitor{texto, padrao, estrito, secao, chave}, campo);
}

// Only strings are escaped, the counterpart of the decoding in SecaoLida::Valor(); forma matters
// for dates alone, where Data drops the time.
std::string TextoDoCampoIni(const CampoIni& campo, FormaIni forma)
{
    struct Escritor {
        FormaIni forma;
        std::string operator()(std::string* c) const { return CodificarEscapesIni(*c); }
        std::string operator()(int* c) const { return std::to_string(*c); }
        std::string operator()(Amount* c) const { return TextoDoValor(*c); }
        std::string operator()(double* c) const { return TextoDoReal(*c); }
        std::string operator()(TDateTime* c) const { return textoDaDataHora(*c, forma == FormaIni::Data); }
        std::string operator()(const CampoCodigo& c) const { return c.paraTexto(c.campo); }
    };
    return std::visit(Escritor{forma}, campo);
}

}  // namespace qvx
