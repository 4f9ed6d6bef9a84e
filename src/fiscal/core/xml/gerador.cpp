/*
 * Builds one document as XML text and, when a template is loaded, the same data as TXT records.
 * wGrupo writes opening and closing tags and tracks the path and the indentation; wCampo turns a
 * value into text, checks its length, writes the element and hands the content to gtCampo for the
 * TXT. Findings are collected as alerts and do not stop the writing. For the TXT, gtNivel copies
 * the template lines of a group before its fields arrive, and gtAjustarRegistros clears up what
 * stayed open, so it belongs after the last field and before SalvarArquivo.
 */
#include "fiscal/core/xml/gerador.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "platform/files/whole_file.h"
#include "platform/text/utf8.h"
#include "fiscal/core/validadores.h"
#include "platform/rounding.h"

namespace qvx {
namespace {

constexpr std::string_view kFimDeLinha = "\r\n";
// Ends each placeholder of the TXT template, which reads "|NAME¨". It takes more than one byte in
// UTF-8, so positions are moved by its size() and not by one.
constexpr std::string_view kMarcaCampoTXT = "¨";

bool ehDecimal(TpcnTipoCampo tipo)
{
    return tipo == tcDe2 || tipo == tcDe3 || tipo == tcDe4 || tipo == tcDe6 || tipo == tcDe10;
}

int casasDecimais(TpcnTipoCampo tipo)
{
    switch (tipo) {
    case tcDe2: return 2;
    case tcDe3: return 3;
    case tcDe4: return 4;
    case tcDe6: return 6;
    default: return 10;
    }
}

// Filled on the left with "0" up to `minimo` characters; a longer text stays whole.
std::string zerosAEsquerda(std::string texto, int minimo)
{
    // Counted in characters and not in bytes, as the limits of wCampo are: "7" with a minimum of 3
    // becomes "007".
    const std::size_t tamanho = utf8::length(texto);
    if (minimo > 0 && tamanho < static_cast<std::size_t>(minimo))
        texto.insert(0, static_cast<std::size_t>(minimo) - tamanho, '0');
    return texto;
}

// The same for a text that may be left where it is: padded into `espaco` only when short.
std::string_view zerosAEsquerda(std::string_view texto, int minimo, std::string& espaco)
{
    const std::size_t tamanho = utf8::length(texto);
    if (minimo <= 0 || tamanho >= static_cast<std::size_t>(minimo))
        return texto;
    // Built apart first, because texto may point into espaco, where textoDe has put it; filling
    // espaco directly would overwrite the source.
    std::string preenchido(static_cast<std::size_t>(minimo) - tamanho, '0');
    preenchido += texto;
    espaco = std::move(preenchido);
    return espaco;
}

// The value's own text when it holds one, else its text made in `espaco`.
std::string_view textoDe(const ValorCampo& valor, std::string& espaco)
{
    if (const auto* texto = std::get_if<std::string>(&valor.conteudo()))
        return *texto;
    espaco = valor.AsString();
    return espaco;
}

// Output buffers given back by finished writers, so that the next writer on the thread
// writes into memory already in use; a larger one than this goes back to the system.
constexpr std::size_t kMaiorSaidaGuardada = 4 * 1024 * 1024;
thread_local std::string saidaGuardada;

std::string_view mascaraDataHora(TpcnTipoCampo tipo)
{
    switch (tipo) {
    case tcDat: return "yyyy-mm-dd";
    case tcDatCFe: return "yyyymmdd";
    case tcDatHor: return "yyyy-mm-ddThh:nn:ss";
    case tcDatVcto: return "dd/mm/yyyy";
    case tcHor: return "hh:nn:ss";
    default: return "hhnnss";
    }
}

bool ehDataOrigem(TDateTime d) { return DateOf(d) == DataHoraOrigem; }

// For the types that hold only a time, midnight stands for "no value", so an optional 00:00:00 is
// not written.
bool ehMeiaNoite(TDateTime d)
{
    const PartesDataHora p = DecodeDateTime(d);
    return p.hora == 0 && p.minuto == 0 && p.segundo == 0;
}

// zero tells about the value before rounding: a double of 0.001 at two decimals has the text
// "0.00" but zero is false, so an optional field still writes it.
struct Decimal {
    std::string texto;
    bool zero = true;
};

// The number rounded to `casas` decimals (half to even) with `separador`; a whole number
// without decimals when `suprimir`. What is no number reads as "0.00".
Decimal formatarDecimal(const ValorCampo& valor, int casas, char separador, bool suprimir)
{
    const auto comSeparador = [separador](std::string texto) {
        for (char& c : texto)
            if (c == '.')
                c = separador;
        return texto;
    };
    if (const auto* a = std::get_if<Amount>(&valor.conteudo())) {
        const bool inteiro = a->raw() % Amount::kEscala == 0;
        return {a->toString(suprimir && inteiro ? 0 : casas, separador), a->isZero()};
    }
    // An integer gets its decimals as text, without passing through double, which cannot hold
    // every long long exactly: 15 with two decimals and "," gives "15,00".
    if (const auto* n = std::get_if<long long>(&valor.conteudo())) {
        std::string texto = std::to_string(*n);
        if (!suprimir)
            texto += separador + std::string(static_cast<std::size_t>(casas), '0');
        return {texto, *n == 0};
    }
    double numero = 0;
    try {
        numero = valor.AsFloat();
    } catch (const std::invalid_argument&) {
        // zero is true here, so an optional field with such a value is left out.
        return {"0.00", true};
    }
    // suprimir touches whole numbers only: 10 gives "10", while 10.5 with two decimals keeps
    // "10.50".
    const bool inteiro = std::trunc(numero) == numero;
    return {comSeparador(roundedDecimalText(numero, suprimir && inteiro ? 0 : casas, RoundingMode::HalfEven)),
            numero == 0};
}

long long inteiroOuZero(const ValorCampo& valor)
{
    try {
        return valor.AsInteger();
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

// A content that is one CDATA section from end to end.
bool ehSecaoCDATA(std::string_view texto)
{
    constexpr std::string_view abre = "<![CDATA[";
    constexpr std::string_view fecha = "]]>";
    // A "]]>" inside would close the section early and leave the rest to be read as markup, so
    // such a text is not taken as a section and gets escaped.
    return texto.size() >= abre.size() + fecha.size() && texto.starts_with(abre) && texto.ends_with(fecha)
           && texto.substr(abre.size(), texto.size() - abre.size() - fecha.size()).find(fecha)
                  == std::string_view::npos;
}

std::string substituirPrimeiro(std::string texto, std::string_view de, std::string_view para)
{
    const std::size_t pos = texto.find(de);
    if (pos != std::string::npos && !de.empty())
        texto.replace(pos, de.size(), para);
    return texto;
}

bool contem(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

}  // namespace

// Takes over the memory an earlier writer left; the destructor cleared it, so the text starts
// empty. A second writer alive at the same time finds an empty string in saidaGuardada and
// allocates its own.
TGerador::TGerador() { ArquivoFormatoXML.swap(saidaGuardada); }

TGerador::~TGerador()
{
    // Keeps whichever buffer is the larger, within the limit. clear must come before the swap, or
    // the next document would start with this one's text.
    if (ArquivoFormatoXML.capacity() > saidaGuardada.capacity()
        && ArquivoFormatoXML.capacity() <= kMaiorSaidaGuardada) {
        ArquivoFormatoXML.clear();
        saidaGuardada.swap(ArquivoFormatoXML);
    }
}

TGerador::TGerador(const TGerador&) = default;
TGerador::TGerador(TGerador&&) noexcept = default;
TGerador& TGerador::operator=(const TGerador&) = default;
TGerador& TGerador::operator=(TGerador&&) noexcept = default;

// texto is only a view, into the ValorCampo, the caller's espaco or a literal. vazio is kept apart
// from it because a field can count as empty and still have text, as an optional integer 0 does
// with "0".
struct TGerador::Conteudo {
    std::string_view texto;
    bool vazio = false;
};

// Gives the text of the value by type and says whether it counts as empty. Numbers are empty only
// when zero and optional: 0 with ocorrencias 1 is written, with ocorrencias 0 it is dropped.
// Texts, dates and times are judged by content alone, leaving the decision on a missing mandatory
// value to wCampo.
TGerador::Conteudo TGerador::formatar(TpcnTipoCampo tipo, std::string_view ID, std::string_view TAG, int min,
                                      int ocorrencias, const ValorCampo& valor, std::string_view Descricao,
                                      std::string& espaco)
{
    const bool opcional = ocorrencias < 1;
    switch (tipo) {
    case tcStr: {
        const std::string_view texto = TrimView(textoDe(valor, espaco));
        return {texto, texto.empty()};
    }
    case tcStrOrig: {
        const std::string_view texto = textoDe(valor, espaco);
        return {texto, texto.empty()};
    }
    case tcNumStr: {
        const std::string_view texto = TrimView(textoDe(valor, espaco));
        // texto may view the old contents of espaco, which the padding replaces; empty() reads
        // just its length, so it stays right. An empty text becomes zeros yet is marked as empty.
        return {zerosAEsquerda(texto, min, espaco), texto.empty()};
    }
    case tcInt: {
        const long long numero = inteiroOuZero(valor);
        espaco = zerosAEsquerda(std::to_string(numero), min);
        return {espaco, numero == 0 && opcional};
    }
    case tcEsp: {
        const std::string_view texto = TrimView(textoDe(valor, espaco));
        if (!StrIsNumber(texto))
            wAlerta(ID, TAG, Descricao, kConteudoInvalido);
        return {texto, texto.empty()};
    }
    case tcDat:
    case tcDatCFe:
    case tcDatHor:
    case tcDatVcto:
    case tcHor:
    case tcHorCFe: {
        const TDateTime d = valor.AsDateTime();
        const bool soHora = tipo == tcHor || tipo == tcHorCFe;
        espaco = FormatarDataHora(d, mascaraDataHora(tipo));
        return {espaco, soHora ? ehMeiaNoite(d) : ehDataOrigem(d)};
    }
    case tcBoolStr: return {valor.AsBoolean() ? "true" : "false", false};
    case tcDatHorCFe: return {"", false};
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10: {
        const Decimal d = formatarDecimal(valor, casasDecimais(tipo), Opcoes.DecimalChar, Opcoes.SuprimirDecimais);
        // min leaves the separator out, so one more place is needed for it: 1.5 at two decimals
        // with min 5 becomes "001.50". When decimals are suppressed the separator may be missing
        // and min is taken as it is.
        const int minimo = Opcoes.SuprimirDecimais ? min : min + 1;
        espaco = zerosAEsquerda(d.texto, minimo);
        return {espaco, d.zero && opcional};
    }
    }
    return {};
}

// Runs the checks, the TXT and the XML in that order for one element. ocorrencias of 1 or more
// makes the field mandatory; min and max are lengths in characters. An alert does not hold back
// the element.
void TGerador::wCampo(TpcnTipoCampo Tipo, std::string_view ID_, std::string_view TAG_, int min, int max,
                      int ocorrencias, const ValorCampo& valor, std::string_view Descricao, bool ParseTextoXML,
                      std::string_view Atributo_)
{
    const std::string_view ID = TrimView(ID_);
    const std::string_view TAG = TrimView(TAG_);
    const std::string_view Atributo = TrimView(Atributo_);
    const bool obrigatorio = ocorrencias >= 1;

    std::string espaco;
    const Conteudo conteudo = formatar(Tipo, ID, TAG, min, ocorrencias, valor, Descricao, espaco);

    // The separator counts as one more character of a decimal field.
    const int extra = ehDecimal(Tipo) && !Opcoes.SuprimirDecimais ? 1 : 0;
    const auto tamanho = static_cast<long long>(utf8::length(conteudo.texto));
    std::string_view alerta;
    // A mandatory field with min 0 may be empty without an alert; wCampoCNPJCPF passes such a min.
    if (obrigatorio && conteudo.vazio && min > 0)
        alerta = kNenhumValor;
    else if (tamanho < min + extra && !conteudo.vazio)
        alerta = kTamanhoMenor;
    if (tamanho > max + extra)
        alerta = kTamanhoMaior;
    if (!alerta.empty() && alerta != kNenhumValor && !conteudo.vazio)
        wAlerta(ID, TAG, Descricao, std::string(alerta) + " [" + valor.AsString() + "]");
    else
        wAlerta(ID, TAG, Descricao, alerta);

    if (Opcoes.SomenteValidar)
        return;
    // Done before an optional empty field is left: the empty value still uses up its place in the
    // TXT record, turning it into a bare "|".
    gtCampo(TAG, conteudo.vazio ? std::string_view() : conteudo.texto);
    if (!obrigatorio && conteudo.vazio)
        return;
    iniciarLinha();
    ArquivoFormatoXML += '<';
    ArquivoFormatoXML += TAG;
    if (!Atributo.empty()) {
        ArquivoFormatoXML += ' ';
        ArquivoFormatoXML += Atributo;
    }
    if (conteudo.vazio && Opcoes.TagVaziaNoFormatoResumido) {
        ArquivoFormatoXML += "/>";
    } else {
        ArquivoFormatoXML += '>';
        if (!conteudo.vazio)
            escreverConteudo(conteudo.texto, ParseTextoXML, Tipo == tcStr ? max : 0);
        ArquivoFormatoXML += "</";
        ArquivoFormatoXML += TAG;
        ArquivoFormatoXML += '>';
    }
    terminarLinha();
}

void TGerador::escreverConteudo(std::string_view conteudo, bool parseTextoXML, int maximo)
{
    if (parseTextoXML) {
        if (TextoXMLInalterado(conteudo, Opcoes.RetirarEspacos)) {
            ArquivoFormatoXML += conteudo;
            return;
        }
        const std::string filtrado = FiltrarTextoXML(Opcoes.RetirarEspacos, conteudo, Opcoes.RetirarAcentos, true, ";");
        ArquivoFormatoXML += maximo > 0 ? CortarTextoXML(filtrado, static_cast<std::size_t>(maximo)) : filtrado;
        return;
    }
    // Unfiltered content is still escaped, so that no value can change the document's
    // structure; a CDATA section is the caller's own way of quoting it.
    if (ehSecaoCDATA(conteudo))
        ArquivoFormatoXML += conteudo;
    else
        ArquivoFormatoXML += EscaparTextoXML(conteudo);
}

void TGerador::iniciarLinha()
{
    if (!Opcoes.IdentarXML)
        return;
    // A negative level must give no blanks: converted to size_t it would ask for an enormous
    // length.
    const int brancos = Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao;
    ArquivoFormatoXML.append(static_cast<std::size_t>(brancos > 0 ? brancos : 0), ' ');
}

void TGerador::terminarLinha()
{
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += kFimDeLinha;
}

// TAG comes without angle brackets: "/" in front closes, "/" at the end is self-closing, and
// attributes may follow the name. The path and the indentation are kept up even when only
// validating, since the alerts quote the path. An opening call needs its closing call, or later
// alerts and lines are placed too deep.
void TGerador::wGrupo(std::string_view TAG, std::string_view ID, bool Identar)
{
    const bool fechamento = TAG.starts_with('/');
    const bool autoFechado = !fechamento && TAG.ends_with('/');

    if (!Opcoes.SomenteValidar) {
        gtNivel(ID);
        // The first attribute of the tag also feeds the TXT output.
        if (contem(TAG, "=\"") || contem(TAG, "= \"")) {
            // For det nItem="1" the blank is at 3 and the "=" at 9, so the name is nItem and the
            // value 1. The test branco < igual keeps the length of the name from going below zero.
            const std::size_t aspas1 = TAG.find('"');
            const std::size_t aspas2 = TAG.find('"', aspas1 + 1);
            const std::size_t branco = TAG.find(' ');
            const std::size_t igual = TAG.find('=');
            if (aspas2 != std::string_view::npos && branco != std::string_view::npos && branco < igual)
                gtCampo(TAG.substr(branco + 1, igual - branco - 1), TAG.substr(aspas1 + 1, aspas2 - aspas1 - 1));
        }
    }

    if (!SubStrEmSubStr(TAG, FIgnorarTagNivel)) {
        if (!fechamento) {
            if (!autoFechado) {
                FTagNivel += '<';
                FTagNivel += TAG;
                FTagNivel += '>';
            }
        } else if (TAG.starts_with("/det")) {
            // Cuts from the first "<det" to the end of the path, so entries below it that are
            // still listed go too.
            const std::size_t det = FTagNivel.find("<det");
            if (det != std::string::npos)
                FTagNivel.erase(det);
        } else {
            removerDoCaminho(TAG.substr(1));
        }
    }

    const bool semIdentacao = SubStrEmSubStr(TAG, FIgnorarTagIdentacao);
    // Lowered before writing, so that the closing tag lines up with its opening tag.
    if (Identar && fechamento)
        --Opcoes.NivelIdentacao;
    if (!Opcoes.SomenteValidar) {
        iniciarLinha();
        ArquivoFormatoXML += '<';
        ArquivoFormatoXML += TAG;
        ArquivoFormatoXML += '>';
        terminarLinha();
    }
    // Undone after writing, so that a self-closing element stands at its siblings' level.
    if (Identar && semIdentacao)
        --Opcoes.NivelIdentacao;
    // An opening tag moves what follows one level in; for a tag matched by FIgnorarTagIdentacao
    // the step above has already taken one off, and the level stays the same.
    if (Identar && !fechamento)
        ++Opcoes.NivelIdentacao;
}

// The first "<nome" of the path followed by `depois`.
std::size_t TGerador::entradaDoCaminho(std::string_view nome, char depois) const
{
    // The characters on both sides are tested so that a name inside a longer one does not count:
    // "ICMS" is not found in "<ICMSTot>". The result is the position of the "<".
    for (std::size_t p = FTagNivel.find(nome); p != std::string::npos; p = FTagNivel.find(nome, p + 1)) {
        const std::size_t apos = p + nome.size();
        if (p > 0 && FTagNivel[p - 1] == '<' && apos < FTagNivel.size() && FTagNivel[apos] == depois)
            return p - 1;
    }
    return std::string::npos;
}

// The closing tag's opening entry leaves the path, whether it was written bare or with
// attributes.
void TGerador::removerDoCaminho(std::string_view nome)
{
    std::size_t inicio = entradaDoCaminho(nome, '>');
    if (inicio == std::string::npos)
        inicio = entradaDoCaminho(nome, ' ');
    if (inicio == std::string::npos)
        return;
    const std::size_t fim = FTagNivel.find('>', inicio);
    FTagNivel.erase(inicio, fim == std::string::npos ? std::string::npos : fim - inicio + 1);
}

void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta)
{
    if (TrimView(Alerta).empty())
        return;
    std::string texto = StringReplaceAll(Opcoes.FormatoAlerta, "%TAGNIVEL%", FTagNivel);
    texto = StringReplaceAll(texto, "%TAG%", TAG);
    texto = StringReplaceAll(texto, "%ID%", ID);
    texto = StringReplaceAll(texto, "%MSG%", Alerta);
    texto = StringReplaceAll(texto, "%DESCRICAO%", TrimView(Descricao));
    ListaDeAlertas.push_back(std::move(texto));
}

// The text is added as it is, without escaping, checks or TXT output; the caller answers for its
// markup.
void TGerador::wTexto(std::string_view Texto)
{
    if (!Opcoes.SomenteValidar)
        ArquivoFormatoXML += Texto;
}

void TGerador::wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF, bool obrigatorio,
                             bool PreencheZeros)
{
    std::string digitos = OnlyNumber(Trim(CNPJCPF));
    const std::size_t tamanho = digitos.size();
    const int ocorrencias = obrigatorio ? 1 : 0;
    // The count of digits chooses the document: 1 to 11 is a CPF, none or 12 and more a CNPJ. With
    // PreencheZeros, 9 digits are then filled to 11 and 12 digits to 14.
    if (tamanho >= 1 && tamanho <= 11) {
        if (PreencheZeros && tamanho != 11)
            digitos = zerosAEsquerda(digitos, 11);
        wCampo(tcStr, ID2, "CPF", 0, 11, ocorrencias, digitos);
        if (!ValidarCPF(digitos))
            wAlerta(ID2, "CPF", "CPF", kConteudoInvalido);
    } else {
        // An optional empty number is not filled, or fourteen zeros would be written in its place.
        if (PreencheZeros && (obrigatorio || tamanho != 0) && tamanho != 14)
            digitos = zerosAEsquerda(digitos, 14);
        wCampo(tcStr, ID1, "CNPJ", 0, 14, ocorrencias, digitos);
        if (!digitos.empty() && !ValidarCNPJ(digitos))
            wAlerta(ID1, "CNPJ", "CNPJ", kConteudoInvalido);
    }
    // Looks at the length after the filling: 9 digits left as they are, or 15, get this alert with
    // both IDs.
    if (digitos.size() != 0 && digitos.size() != 11 && digitos.size() != 14)
        wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", kConteudoInvalido);
}

void TGerador::wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio)
{
    campoDeTamanhoFixo(ID, "CNPJ", CNPJ, cPais, obrigatorio, 14, "CNPJ(MF)", ValidarCNPJ);
}

void TGerador::wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio)
{
    campoDeTamanhoFixo(ID, "CPF", CPF, cPais, obrigatorio, 11, "CPF", ValidarCPF);
}

void TGerador::campoDeTamanhoFixo(std::string_view ID, const std::string& TAG, std::string_view numero, int cPais,
                                  bool obrigatorio, int tamanho, std::string_view Descricao,
                                  bool (*valido)(std::string_view))
{
    // With another country code the element is still written, but empty: ocorrencias 1 makes it
    // appear and min 0 keeps the missing-value alert away.
    if (cPais != 1058) {
        wCampo(tcStr, ID, TAG, 0, 0, 1, "");
        return;
    }
    const std::string digitos = OnlyNumber(Trim(numero));
    wCampo(tcEsp, ID, TAG, tamanho, tamanho, obrigatorio ? 1 : 0, digitos, Descricao);
    if (!valido(digitos))
        wAlerta(ID, TAG, Descricao, kConteudoInvalido);
}

void TGerador::wGrupoNFSe(std::string_view TAG, std::string_view ID, bool Identar)
{
    // The prefix goes between the slash and the name: "/Rps" with "ns:" becomes "/ns:Rps".
    if (TAG.starts_with('/'))
        wGrupo("/" + Prefixo + std::string(TAG.substr(1)), ID, Identar);
    else
        wGrupo(Prefixo + std::string(TAG), ID, Identar);
}

void TGerador::wCampoNFSe(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
                          int ocorrencias, const ValorCampo& valor, std::string_view Descricao, bool ParseTextoXML,
                          std::string_view Atributo)
{
    wCampo(Tipo, ID, Prefixo + Trim(TAG), min, max, ocorrencias, valor, Descricao, ParseTextoXML, Atributo);
}

namespace {

// The identifier between "<" and ">" at the head of a template line.
std::string_view tagDaLinha(std::string_view linha)
{
    const std::size_t fim = linha.find('>');
    return linha.starts_with('<') && fim != std::string_view::npos ? linha.substr(1, fim - 1) : std::string_view();
}

}  // namespace

// Rebuilds the index from the text alone: inicios has the offset where each line begins, comLugar
// the numbers of a group's lines that still have a placeholder, tamanho the text size the index
// belongs to. gtNivel and gtCampo compare that size to notice a text changed elsewhere.
void TGerador::indexarTXT()
{
    IndiceTXT indice;
    const std::string_view texto = ArquivoFormatoTXT;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find_first_of("\r\n", inicio);
        const std::string_view linha = texto.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio);
        if (contem(linha, kMarcaCampoTXT))
            indice.comLugar[std::string(tagDaLinha(linha))].push_back(indice.inicios.size());
        indice.inicios.push_back(inicio);
        if (fim == std::string_view::npos)
            break;
        inicio = fim + (texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n' ? 2 : 1);
    }
    indice.tamanho = texto.size();
    FIndiceTXT = std::move(indice);
}

void TGerador::terminarLinhasTXT()
{
    // gtNivel ends its lines with "\r" alone; here the lines from primeiraSemCRLF on get "\r\n".
    // Those before it are already done and are not copied again.
    auto& inicios = FIndiceTXT.inicios;
    const std::size_t primeira = FIndiceTXT.primeiraSemCRLF;
    if (primeira < inicios.size()) {
        std::string& texto = ArquivoFormatoTXT;
        const std::size_t desde = inicios[primeira];
        std::string cauda;
        for (std::size_t k = primeira; k < inicios.size(); ++k) {
            std::size_t fim = k + 1 < inicios.size() ? inicios[k + 1] : texto.size();
            while (fim > inicios[k] && (texto[fim - 1] == '\r' || texto[fim - 1] == '\n'))
                --fim;
            // The old start is saved before the new one replaces it. Lines "AB" and "C" with
            // starts 0 and 3 become "AB\r\nC\r\n" with starts 0 and 4.
            const std::size_t inicio = inicios[k];
            inicios[k] = desde + cauda.size();
            cauda.append(texto, inicio, fim - inicio);
            cauda += kFimDeLinha;
        }
        texto.replace(desde, std::string::npos, cauda);
        FIndiceTXT.primeiraSemCRLF = inicios.size();
    }
    FIndiceTXT.tamanho = ArquivoFormatoTXT.size();
}

void TGerador::gtNivel(std::string_view ID)
{
    // Set even when nothing else is done: with an empty ID, gtCampo then finds no level and puts
    // no value in the TXT.
    IDNivel = UpperCaseAscii(ID);
    if (LayoutArquivoTXT.empty() || ID.empty())
        return;
    if (FIndiceTXT.tamanho != ArquivoFormatoTXT.size())
        indexarTXT();
    const std::string marca = "<" + IDNivel + ">";
    // A new occurrence of the group fills its own copies: the places an earlier occurrence
    // left open are not taken by the values of this one.
    if (const auto anteriores = FIndiceTXT.comLugar.find(IDNivel); anteriores != FIndiceTXT.comLugar.end())
        anteriores->second.clear();
    bool indiceValido = true;
    for (const auto& linha : LayoutArquivoTXT) {
        if (!contem(linha, marca))
            continue;
        if (contem(linha, "\r") || contem(linha, "\n"))
            indiceValido = false;  // a template of several lines: the index is made again
        if (contem(linha, kMarcaCampoTXT))
            FIndiceTXT.comLugar[std::string(tagDaLinha(linha))].push_back(FIndiceTXT.inicios.size());
        // The line number above was taken before this push, so it is the index of the new line;
        // the offset must likewise be read before the text grows.
        FIndiceTXT.inicios.push_back(ArquivoFormatoTXT.size());
        ArquivoFormatoTXT += linha;
        ArquivoFormatoTXT += '\r';
    }
    // npos equals no text size, so the next gtNivel or gtCampo that needs the index rebuilds it.
    FIndiceTXT.tamanho = indiceValido ? ArquivoFormatoTXT.size() : std::string::npos;
}

void TGerador::gtCampo(std::string_view Tag, std::string_view ConteudoProcessado)
{
    if (LayoutArquivoTXT.empty())
        return;
    if (FIndiceTXT.tamanho != ArquivoFormatoTXT.size())
        indexarTXT();
    terminarLinhasTXT();
    const auto nivel = IDNivel.empty() ? FIndiceTXT.comLugar.end() : FIndiceTXT.comLugar.find(IDNivel);
    // A field whose group has no template line with an open place does not appear in the TXT.
    if (nivel == FIndiceTXT.comLugar.end())
        return;
    const std::string lugar = "|" + UpperCaseAscii(Trim(Tag)) + std::string(kMarcaCampoTXT);
    // A value keeps to its record's line: its line breaks become ";", as in the XML.
    const std::string valor = "|" + TrocarQuebrasDeLinha(ConteudoProcessado, ";");
    std::string& texto = ArquivoFormatoTXT;
    auto& inicios = FIndiceTXT.inicios;
    // Each line of the level gets the value in its first place of the field; a line left with
    // no place leaves the level's list.
    std::vector<std::size_t>& linhas = nivel->second;
    std::size_t mantidas = 0;
    for (const std::size_t k : linhas) {
        const std::size_t inicio = inicios[k];
        std::size_t fim = k + 1 < inicios.size() ? inicios[k + 1] : texto.size();
        const std::size_t pos = std::string_view(texto).substr(inicio, fim - inicio).find(lugar);
        if (pos != std::string_view::npos) {
            // "|" separates the fields of a record: a value holding it would shift every
            // field after it.
            if (valor.find('|', 1) != std::string::npos) {
                if (ErroTXT.empty())
                    ErroTXT = "Campo " + std::string(Trim(Tag))
                              + " com \"|\", que separa os campos do arquivo TXT: o valor não pode ser gravado";
                return;
            }
            texto.replace(inicio + pos, lugar.size(), valor);
            // Later lines move by the difference: "|NITEM¨" has 8 bytes in UTF-8 and "|1" has 2,
            // so their starts go back by 6. Without this the following lines would be searched at
            // wrong offsets.
            for (std::size_t j = k + 1; j < inicios.size(); ++j)
                inicios[j] = inicios[j] + valor.size() - lugar.size();
            fim = fim + valor.size() - lugar.size();
        }
        if (std::string_view(texto).substr(inicio, fim - inicio).find(kMarcaCampoTXT) != std::string_view::npos)
            linhas[mantidas++] = k;
    }
    linhas.resize(mantidas);
    FIndiceTXT.tamanho = texto.size();
}

void TGerador::gtAjustarRegistros(std::string_view ID)
{
    if (LayoutArquivoTXT.empty())
        return;
    std::vector<std::string> modelo;
    for (const auto& linha : LayoutArquivoTXT)
        for (auto& l : LinhasDoTexto(linha))
            modelo.push_back(std::move(l));

    // Records of which no field was filled are dropped.
    std::vector<std::string> saida;
    // Must come before the steps below, which change lines: an untouched record is known by being
    // equal to its template line. Lines without a placeholder are kept even when equal.
    for (auto& linha : LinhasDoTexto(ArquivoFormatoTXT)) {
        bool vazio = false;
        if (contem(linha, kMarcaCampoTXT))
            for (const auto& m : modelo)
                if (linha == m) {
                    vazio = true;
                    break;
                }
        if (!vazio)
            saida.push_back(std::move(linha));
    }

    for (auto& linha : saida) {
        const std::size_t marcaId = linha.find("^ID^");
        if (marcaId != std::string::npos && marcaId > 0)
            linha.replace(marcaId, 4, ID);
    }

    // Every placeholder of the template left unfilled becomes an empty field.
    std::vector<std::string> marcadores;
    // From "|CUF¨|CNF¨" this takes "|CUF¨" and "|CNF¨". Replaced by "|" below, they keep the later
    // fields in their columns.
    for (const auto& m : modelo) {
        std::size_t inicio = m.find('|');
        while (inicio != std::string::npos) {
            const std::size_t fim = m.find(kMarcaCampoTXT, inicio);
            if (fim == std::string::npos)
                break;
            marcadores.push_back(m.substr(inicio, fim + kMarcaCampoTXT.size() - inicio));
            inicio = m.find('|', fim + kMarcaCampoTXT.size());
        }
    }
    std::sort(marcadores.begin(), marcadores.end());
    marcadores.erase(std::unique(marcadores.begin(), marcadores.end()), marcadores.end());
    for (auto& linha : saida)
        if (contem(linha, kMarcaCampoTXT))
            for (const auto& marcador : marcadores)
                if (const std::size_t pos = linha.find(marcador); pos != std::string::npos)
                    linha.replace(pos, marcador.size(), "|");

    // The group marker goes; the record name gets back the lower-case last letter that the
    // upper-cased template lost ("B12A" -> "B12a").
    for (auto& linha : saida) {
        const std::size_t fimMarca = linha.find('>');
        if (fimMarca == std::string::npos)
            continue;
        linha = Trim(std::string_view(linha).substr(fimMarca + 1));
        const std::string registro = linha.substr(0, linha.find('|'));
        const char ultima = registro.empty() ? '\0' : registro.back();
        if (registro.size() > 2 && !SameTextAscii(registro, "NOTA FISCAL") && !(ultima >= '0' && ultima <= '9')) {
            std::string corrigido = registro;
            corrigido.back() = static_cast<char>(ultima >= 'A' && ultima <= 'Z' ? ultima - 'A' + 'a' : ultima);
            linha = substituirPrimeiro(linha, registro, corrigido);
        }
    }
    ArquivoFormatoTXT = TextoDasLinhas(saida);
    // The text was rebuilt, so the index no longer fits and is marked for a rebuild.
    FIndiceTXT.tamanho = std::string::npos;
}

// A format other than fgTXT writes the XML. Only a WholeFileError becomes false; other exceptions
// reach the caller.
bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao) const
{
    try {
        files::writeWholeFile(CaminhoArquivo, FormatoGravacao == fgTXT ? ArquivoFormatoTXT : ArquivoFormatoXML);
        return true;
    } catch (const files::WholeFileError&) {
        return false;
    }
}

}  // namespace qvx
