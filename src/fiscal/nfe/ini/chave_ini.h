#pragma once
// The key tables of the NF-e's INI form: one row per key, read and written by the same row.
// A row names the tree field it fills (through an accessor on the section's object), the key
// the writer writes, the keys the reader accepts in order of precedence and the reader's
// default. The field's type gives the value's form: text, integer, amount (four decimals),
// real, date-time, or an enumeration's code through its pair of converters.
//
// Values are written whatever the machine's locale: decimals with a comma and no grouping
// ("12,5"), dates "dd/mm/yyyy" and times "hh:nn:ss"; they are read with "." or ",".

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/ini_file.h"

namespace qvx {

// Three digits per position in a section's name ("Produto001"): entries beyond it cannot be named.
constexpr int kMaiorPosicaoIni = 999;

// A field of an enumeration, with the converters of its code.
struct CampoCodigo {
    void* campo;
    std::string (*paraTexto)(const void* campo);
    // False when the text is no code of the converter's table.
    bool (*deTexto)(void* campo, std::string_view texto);
};

using CampoIni = std::variant<std::string*, int*, Amount*, double*, TDateTime*, CampoCodigo>;

template <auto ParaTexto, auto DeTexto, class E>
CampoIni Codigo(E& campo)
{
    return CampoCodigo{&campo, [](const void* c) { return ParaTexto(*static_cast<const E*>(c)); },
                       [](void* c, std::string_view texto) {
                           bool ok = false;
                           *static_cast<E*>(c) = DeTexto(ok, texto);
                           return ok;
                       }};
}

// What the defaults and the conditions of the rows need beyond the section's object.
struct ContextoIni {
    // The component's settings: layout version, environment and emission form codes.
    std::string versaoPadrao = "4.00";
    std::string ambientePadrao = "2";
    std::string emissaoPadrao = "1";
    // The layout version of the document being written (2.0 when not set).
    double versaoDocumento = 4.0;
    int posicao = 0;  // the entry's 1-based position in its list (n, or k of an addition)
};

enum class FormaIni : unsigned char {
    Natural,         // as the field's type says
    InteiroEstrito,  // an integer that must be one: anything else fails the import
    Data,            // a date-time written as its date alone
};
// The tables' short names for the forms that are not the natural one.
inline constexpr auto kData = FormaIni::Data;
inline constexpr auto kEstrito = FormaIni::InteiroEstrito;

// The reader's value when none of the row's keys is present: a text read as the key's value
// would be, the field's own value (kMantem, "—" in the tables), or a value computed from what
// was read before it or from the settings.
inline constexpr struct MantemValor {
} kMantem;

template <class T>
struct PadraoIni {
    using Calculo = std::string (*)(const T&, const ContextoIni&);

    constexpr PadraoIni(const char* texto = "") : texto(texto) {}
    constexpr PadraoIni(MantemValor) : mantem(true) {}
    constexpr PadraoIni(Calculo calculo) : calculo(calculo) {}

    std::string_view texto;
    bool mantem = false;
    Calculo calculo = nullptr;
};

template <class T>
struct ChaveIni {
    CampoIni (*campo)(T&);
    std::string_view escrita;  // empty: not written
    // Empty: not read. "[Section]key" reads the key from another section.
    std::array<std::string_view, 3> leitura;
    PadraoIni<T> padrao = {};
    FormaIni forma = FormaIni::Natural;
    // Read only when one of the keys is given (present with a value).
    bool soQuandoDada = false;
    // Written only when it holds; null: always.
    bool (*escreverSe)(const T&, const ContextoIni&) = nullptr;
};

// The rows of one section, in writing order; rows only read come last.
template <class T>
using TabelaIni = std::span<const ChaveIni<T>>;

// One section of the INI document being read: its values are decoded from their escapes.
class SecaoLida {
public:
    SecaoLida(const DocumentoIni& ini, std::string nome) : ini_(ini), nome_(std::move(nome)) {}

    const std::string& Nome() const { return nome_; }
    // The key's value; "[Other]key" looks in the section Other.
    std::optional<std::string> Valor(std::string_view chave) const;
    // Present with a value other than the end mark "FIM".
    bool Presente(std::string_view chave) const;
    // Present with a value other than the empty text and the end mark "FIM".
    bool Dada(std::string_view chave) const;
    // The value of the first present key (empty when none is), and whether it is given.
    std::string PrimeiraPresente(std::initializer_list<std::string_view> chaves) const;
    bool PrimeiraPresenteDada(std::initializer_list<std::string_view> chaves) const;

private:
    const DocumentoIni& ini_;
    std::string nome_;
};

// The section name of a list entry: the base followed by each position in three digits.
std::string SecaoNumerada(std::string_view base, int n, int m = 0, int k = 0);
// `preferido` when that section exists, else `outro`.
std::string SecaoExistente(const DocumentoIni& ini, const std::string& preferido, const std::string& outro);

// The value forms of the keys written and read outside the tables: an amount, "12,5"; a
// real with at most 15 significant digits; both read with "." or ",", 0 or nothing when the
// text is no number.
std::string TextoDoValor(Amount valor);
std::string TextoDoReal(double valor);
Amount ValorDoTexto(std::string_view texto, Amount padrao = {});
std::optional<double> RealDoTexto(std::string_view texto);

// Reads one row into the object; returns False when a code is not in its converter's table.
// A strict integer or a date that does not convert, or a strict integer without default that
// is missing, raises EQvxNFeException.
bool LerCampoIni(const SecaoLida& secao, const std::array<std::string_view, 3>& leitura, CampoIni campo,
                 FormaIni forma, bool soQuandoDada, const std::optional<std::string>& padrao);
std::string TextoDoCampoIni(const CampoIni& campo, FormaIni forma);

template <class T>
bool LerChaveIni(const SecaoLida& secao, const ChaveIni<T>& chave, T& objeto, const ContextoIni& contexto)
{
    if (chave.leitura[0].empty())
        return true;
    std::optional<std::string> padrao;
    if (chave.padrao.calculo)
        padrao = chave.padrao.calculo(objeto, contexto);
    else if (!chave.padrao.mantem)
        padrao = std::string(chave.padrao.texto);
    return LerCampoIni(secao, chave.leitura, chave.campo(objeto), chave.forma, chave.soQuandoDada, padrao);
}

// Every row of the table; False when any code was unknown.
template <class T>
bool LerChavesIni(const SecaoLida& secao, TabelaIni<T> tabela, T& objeto, const ContextoIni& contexto)
{
    bool conhecidos = true;
    for (const auto& chave : tabela)
        conhecidos = LerChaveIni(secao, chave, objeto, contexto) && conhecidos;
    return conhecidos;
}

template <class T>
void EscreverChaveIni(DocumentoIni& ini, const std::string& secao, const ChaveIni<T>& chave, const T& objeto,
                      const ContextoIni& contexto)
{
    if (chave.escrita.empty() || (chave.escreverSe && !chave.escreverSe(objeto, contexto)))
        return;
    // The accessor gives a writable field; writing only reads it.
    const CampoIni campo = chave.campo(const_cast<T&>(objeto));
    ini.Escrever(secao, chave.escrita, TextoDoCampoIni(campo, chave.forma));
}

template <class T>
void EscreverChavesIni(DocumentoIni& ini, const std::string& secao, TabelaIni<T> tabela, const T& objeto,
                       const ContextoIni& contexto)
{
    for (const auto& chave : tabela)
        EscreverChaveIni(ini, secao, chave, objeto, contexto);
}

}  // namespace qvx
