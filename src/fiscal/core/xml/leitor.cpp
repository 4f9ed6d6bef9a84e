/*
 * Loads a fiscal XML document into Arquivo and reads it by text search, without building a tree.
 * Callers load first, then cut groups with rExtrai: level 1 comes from Arquivo, a deeper level
 * from the group last cut one level above. Fields and attributes are then read from Grupo, the
 * latest group cut. Cursors and generation counters per level let successive items of a repeated
 * group resume where the previous search ended. Absent groups, fields and attributes give empty or
 * default values, while malformed numbers and dates raise exceptions.
 */
#include "fiscal/core/xml/leitor.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "platform/text/utf8.h"
#include "platform/text/win1252.h"

namespace qvx {
namespace {

constexpr std::size_t npos = std::string::npos;

// A text over the limit still passes while it is no larger than `carregado`, the size a stored
// file reached once converted. With the default of 0 the plain limit holds, and exactly
// kTamanhoMaximo bytes are accepted.
void exigirTamanhoPermitido(std::size_t tamanho, std::size_t carregado = 0)
{
    if (tamanho > TLeitor::kTamanhoMaximo && tamanho > carregado)
        throw EQvxDFeException("Documento com " + std::to_string(tamanho) + " bytes, acima do limite de "
                               + std::to_string(TLeitor::kTamanhoMaximo / (1024 * 1024)) + " MB ("
                               + std::to_string(TLeitor::kTamanhoMaximo) + " bytes) para documentos fiscais");
}

// The document still looks like its mirror taken when the reading started over: the same
// size and the same text at its ends and just before `ate`. Comparing it whole on each
// item would make reading quadratic again.
bool mesmoDocumento(std::string_view arquivo, std::string_view espelho, std::size_t ate)
{
    constexpr std::size_t janela = 256;
    // Checking `ate` here also keeps the substr calls below from starting past the end, which
    // would throw std::out_of_range.
    if (arquivo.size() != espelho.size() || ate > arquivo.size())
        return false;
    const auto igual = [&](std::size_t de, std::size_t tamanho) {
        return arquivo.substr(de, tamanho) == espelho.substr(de, tamanho);
    };
    // With `ate` 1000 the window is bytes 744 to 999; with `ate` 100 it starts at 0 and holds just
    // those 100 bytes. A text shorter than 256 bytes is compared whole by the first window.
    const std::size_t antes = ate > janela ? ate - janela : 0;
    const std::size_t final = arquivo.size() > janela ? arquivo.size() - janela : 0;
    return igual(0, janela) && igual(antes, ate - antes) && igual(final, janela);
}

// Changes ASCII letters alone and keeps the length, so positions found in the folded text are
// valid byte positions in the original.
char maiuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// 1-based position of `procurado` (upper-case) in `texto` read in upper case, 0 when absent.
std::size_t posicaoSemCaixa(std::string_view texto, std::string_view procurado)
{
    // Just the `texto` side is folded: a lower-case letter in `procurado` could never match, so
    // callers must pass it in upper case.
    const auto igual = [](char a, char b) { return maiuscula(a) == b; };
    const auto achado = std::search(texto.begin(), texto.end(), procurado.begin(), procurado.end(), igual);
    return achado == texto.end() ? 0 : static_cast<std::size_t>(achado - texto.begin()) + 1;
}

// UTF-16 code units (little or big endian) to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ParaUtf8(std::string_view bytes, bool bigEndian)
{
    std::u32string pontos;
    const auto unidade = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    // An odd last byte is dropped, since a unit needs two.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unidade(i);
        // A high surrogate is joined to the next unit only if that unit is complete and a low
        // surrogate. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra step
        // of 2 keeps the low half from being read again.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t baixo = unidade(i + 2);
            if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
                pontos.push_back(0x10000 + ((u - 0xD800) << 10) + (baixo - 0xDC00));
                i += 2;
                continue;
            }
        }
        pontos.push_back(u >= 0xD800 && u <= 0xDFFF ? U'\uFFFD' : u);
    }
    return utf8::encode(pontos);
}

// The text as UTF-8 without its byte order mark. The marks are tested first because they settle
// the encoding; unmarked bytes have to be guessed from their content.
std::string textoDoArquivo(std::string bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return bytes.substr(3);
    if (bytes.starts_with("\xFF\xFE"))
        return utf16ParaUtf8(std::string_view(bytes).substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return utf16ParaUtf8(std::string_view(bytes).substr(2), true);
    // Bytes that survive decoding and encoding unchanged are taken as UTF-8. Any difference means
    // they were not valid UTF-8, and they are then read as Windows-1252.
    if (utf8::encode(utf8::decode(bytes)) == bytes)
        return bytes;
    return win1252::toUtf8(bytes);
}

// CR, LF and CR LF each count as one line break, and a last line without a break gains one: "a\nb"
// becomes "a\r\nb\r\n". An empty text stays empty.
std::string linhasComCRLF(std::string_view texto)
{
    std::string resultado;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos)
            fim = texto.size();
        resultado.append(texto.substr(inicio, fim - inicio));
        resultado += "\r\n";
        if (fim < texto.size() && texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n')
            ++fim;
        inicio = fim + 1;
    }
    return resultado;
}

// An optional sign and digits within the range of a long long: a code read any looser
// ("-100" as 100, "4294967396" cut to 100) could turn a refusal into an authorisation.
bool inteiroEstrito(std::string_view texto, long long& numero)
{
    const char* inicio = texto.data();
    const char* fim = inicio + texto.size();
    // std::from_chars takes a minus sign but no plus, so the plus is stepped over here.
    if (inicio != fim && *inicio == '+')
        ++inicio;
    // `parada == fim` refuses trailing characters such as "12a", and `erro` covers missing digits
    // and values out of range.
    const auto [parada, erro] = std::from_chars(inicio, fim, numero);
    return inicio != fim && erro == std::errc() && parada == fim;
}

// An optional sign, digits and at most one decimal separator with digits on both sides.
bool decimalEstrito(std::string_view texto)
{
    std::size_t i = !texto.empty() && (texto[0] == '+' || texto[0] == '-') ? 1 : 0;
    const auto digitos = [&] {
        const std::size_t de = i;
        while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9')
            ++i;
        return i > de;
    };
    if (!digitos())
        return false;
    // Either separator is accepted, but one time: "1.234,56" stops at the comma and is refused, as
    // are "5." and ",5".
    if (i < texto.size() && (texto[i] == '.' || texto[i] == ',')) {
        ++i;
        if (!digitos())
            return false;
    }
    return i == texto.size();
}

// Builds the exception and leaves the throw to the caller. Content past 40 bytes is shortened so
// that a misread document does not flood the message.
EQvxDFeException conteudoInvalido(std::string_view tag, std::string_view conteudo, std::string_view motivo)
{
    constexpr std::size_t kMostrado = 40;
    std::string mostrado(conteudo.substr(0, kMostrado));
    if (conteudo.size() > kMostrado)
        mostrado += "...";
    return EQvxDFeException("Tag <" + std::string(tag) + "> com conteúdo inválido: \"" + mostrado + "\" "
                            + std::string(motivo));
}

// A piece of a date or time: its digits, or the conversion error of a malformed date.
int parte(std::string_view conteudo, std::size_t de, std::size_t tamanho)
{
    const std::string texto = de < conteudo.size() ? Trim(conteudo.substr(de, tamanho)) : std::string();
    if (!StrIsNumber(texto))
        throw std::invalid_argument("\"" + std::string(conteudo) + "\" não é uma data ou hora válida");
    // Pieces are at most four characters long, so std::stoi cannot overflow.
    return std::stoi(texto);
}

// Pieces are taken by fixed position, so each type implies a layout: tcDat "yyyy-mm-dd", tcDatCFe
// "yyyymmdd", tcDatVcto "dd/mm/yyyy", tcHor "hh:nn:ss", tcHorCFe "hhnnss". Times alone are placed
// on 1899-12-30, day zero of TDateTime, so that the date part is zero.
TDateTime dataHoraDoConteudo(TpcnTipoCampo tipo, std::string_view c)
{
    switch (tipo) {
    case tcDat: return EncodeDate(parte(c, 0, 4), parte(c, 5, 2), parte(c, 8, 2));
    case tcDatCFe: return EncodeDate(parte(c, 0, 4), parte(c, 4, 2), parte(c, 6, 2));
    case tcDatVcto: return EncodeDate(parte(c, 6, 4), parte(c, 3, 2), parte(c, 0, 2));
    case tcHor: return EncodeDateTime(1899, 12, 30, parte(c, 0, 2), parte(c, 3, 2), parte(c, 6, 2));
    case tcHorCFe: return EncodeDateTime(1899, 12, 30, parte(c, 0, 2), parte(c, 2, 2), parte(c, 4, 2));
    case tcDatHorCFe:
        return EncodeDateTime(parte(c, 0, 4), parte(c, 4, 2), parte(c, 6, 2), parte(c, 8, 2), parte(c, 10, 2),
                              parte(c, 12, 2));
    default: break;
    }
    // tcDatHor: "dd/mm/yyyy hh:nn:ss" or "yyyy-mm-ddThh:nn:ss" followed by an offset that is
    // ignored; a date alone stands for its midnight.
    if (c.find('/') != std::string_view::npos) {
        if (c.size() <= 10)
            return EncodeDate(parte(c, 6, 4), parte(c, 3, 2), parte(c, 0, 2));
        // The length test above guarantees that c[10] exists. In "31/12/2024 08:30:00" it is a
        // blank, so the hour starts at 11, the minutes at 14 and the seconds at 17; without a
        // separator the hour starts at 10 itself.
        const std::size_t h = c[10] == ' ' || c[10] == 'T' ? 11 : 10;
        return EncodeDateTime(parte(c, 6, 4), parte(c, 3, 2), parte(c, 0, 2), parte(c, h, 2), parte(c, h + 3, 2),
                              parte(c, h + 6, 2));
    }
    if (c.size() <= 10)
        return EncodeDate(parte(c, 0, 4), parte(c, 5, 2), parte(c, 8, 2));
    return EncodeDateTime(parte(c, 0, 4), parte(c, 5, 2), parte(c, 8, 2), parte(c, 11, 2), parte(c, 14, 2),
                          parte(c, 17, 2));
}

}  // namespace

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo)
{
    Arquivo = linhasComCRLF(textoDoArquivo(LerArquivo(CaminhoArquivo, kTamanhoMaximo)));
    // The limit holds for the file as stored: its line ends made CR LF, or its text made
    // UTF-8, it may be larger and is still read.
    tamanhoCarregado_ = Arquivo.size();
    return true;
}

bool TLeitor::CarregarArquivo(std::istream& Stream)
{
    // Read up to one byte past the limit, so that an endless stream is not held whole.
    std::string texto;
    char bloco[65536];
    // The last, shorter block makes read() fail although it delivered bytes; gcount() keeps that
    // block from being lost.
    while (Stream.read(bloco, sizeof bloco) || Stream.gcount() > 0) {
        texto.append(bloco, static_cast<std::size_t>(Stream.gcount()));
        exigirTamanhoPermitido(texto.size());
    }
    // Assigned after the whole stream was accepted, so a refused one leaves the previous document
    // in place. Unlike a file, the text is kept as received, without conversion of encoding or
    // line ends.
    Arquivo = std::move(texto);
    // Zero drops the allowance a previously loaded file may have left, so that the plain limit
    // applies to this text.
    tamanhoCarregado_ = 0;
    return true;
}

// Offset in `origem` just past the first `item` - 1 occurrences of `fecha`, where the search for
// the wanted item begins. Reading items 1, 2, 3 in order skips one closing tag per call instead of
// recounting from the start. An item below 1 is read as the first.
std::size_t TLeitor::inicioDoItem(int nivel, std::string_view origem, const std::string& fecha, int item)
{
    Cursor& cursor = cursores_[static_cast<std::size_t>(nivel)];
    const unsigned geracao = geracoes_[static_cast<std::size_t>(nivel - 1)];
    // Level 1 is compared by content with its mirror in Nivel[0]. A deeper level compares address
    // and size, which a rewritten group may share with the old one; the generation test below
    // tells those apart.
    const bool mesmoTexto = nivel == 1 ? mesmoDocumento(origem, Nivel[0], cursor.deslocamento)
                                       : cursor.dados == origem.data() && cursor.tamanho == origem.size();
    // `pulados` is the last item minus 1, so the same item or a later one can resume. An earlier
    // item, another closing tag or a changed source starts again from offset 0.
    const bool continua = mesmoTexto && cursor.geracao == geracao && cursor.fecha == fecha && cursor.pulados >= 0
                          && cursor.pulados < item;
    // The mirror is renewed just when a search starts over, and the new generation invalidates
    // cursors that were set on the old document.
    if (nivel == 1 && !continua && Nivel[0] != Arquivo) {
        Nivel[0] = Arquivo;
        ++geracoes_[0];
    }
    std::size_t de = continua ? cursor.deslocamento : 0;
    for (int i = continua ? cursor.pulados + 1 : 1; i < item; ++i) {
        const std::size_t fim = origem.find(fecha, de);
        // When the closing tags run out the offset stays at the end of the text, so rExtrai finds
        // nothing and reports the item as absent.
        de = fim == npos ? origem.size() : fim + fecha.size();
        ++fechamentosPercorridos_;
    }
    // The generation is read again here because the mirror's renewal above may have raised it.
    cursor = {fecha, std::max(item - 1, 0), de, origem.data(), origem.size(),
              geracoes_[static_cast<std::size_t>(nivel - 1)]};
    return de;
}

// Returns the group with its own tags, or an empty string when absent. A miss leaves Grupo empty,
// so later field reads find nothing, but Nivel[nivel] keeps its previous group. An empty TagFim_
// means the same tag as TagInicio_.
std::string TLeitor::rExtrai(int nivel, std::string_view TagInicio_, std::string_view TagFim_, int item)
{
    if (nivel < 1 || nivel >= kNiveis)
        throw std::out_of_range("Nível de leitura fora do intervalo de 1 a 10");
    const std::string_view origem = nivel == 1 ? std::string_view(Arquivo) : std::string_view(Nivel[nivel - 1]);
    exigirTamanhoPermitido(origem.size(), tamanhoCarregado_);
    const std::string TagInicio(TagInicio_);
    const std::string TagFim = Trim(TagFim_).empty() ? TagInicio : std::string(TagFim_);
    const std::string fecha = "</" + TagFim + ">";
    const std::string fechaPrefixado = "</" + TagFim + ":";
    Grupo.clear();

    std::string_view texto = origem.substr(inicioDoItem(nivel, origem, fecha, item));

    // Only what lies up to the first closing tag (or the ":" of a prefixed one) can hold
    // the group.
    std::size_t fim = texto.find(fecha);
    if (fim != npos) {
        fim += fecha.size();
    } else {
        fim = texto.find(fechaPrefixado);
        if (fim == npos)
            return {};
        fim += fechaPrefixado.size();
    }
    texto = texto.substr(0, fim);

    // The character after the name is part of the search, so "det" matches "<det>" or "<det nItem"
    // but not "<detPag>".
    std::size_t inicio = texto.find("<" + TagInicio + ">");
    if (inicio == npos)
        inicio = texto.find("<" + TagInicio + " ");
    if (inicio == npos)
        inicio = texto.find("<" + TagInicio + ":");
    if (inicio == npos)
        return {};

    Grupo = TrimRight(texto.substr(inicio));
    Nivel[nivel] = Grupo;
    // Tells the cursor of the next level that its source was replaced, so its next search starts
    // from the beginning.
    ++geracoes_[static_cast<std::size_t>(nivel)];
    return Grupo;
}

// Both tags must already be in upper case, as rCampo passes them. The result is trimmed but still
// escaped, and empty when the field is absent.
std::string TLeitor::conteudoDoCampo(std::string_view tag, std::string_view tagParada) const
{
    exigirTamanhoPermitido(Grupo.size(), tamanhoCarregado_);
    const std::string abre = "<" + std::string(tag) + ">";
    const std::string fecha = "</" + std::string(tag) + ">";
    // 1-based positions, 0 when absent, so that "before" compares as the reading rule says.
    const auto posicao = [this](std::string_view procurado) { return posicaoSemCaixa(Grupo, procurado); };
    const std::size_t inicio = posicao(abre);
    // Without a stop tag the field's own closing tag serves as the limit. A stop tag found before
    // the field means that the field belongs to a later part of the group, so it counts as absent;
    // a stop tag not found sets no limit.
    std::size_t parada = tagParada.empty() ? posicao(fecha) : posicao("<" + std::string(tagParada) + ">");
    if (parada == 0 && !tagParada.empty())
        parada = inicio;
    if (parada < inicio)
        return {};

    const std::size_t posFecha = tagParada.empty() ? parada : posicao(fecha);
    if (posFecha == 0)
        return {};
    const std::size_t fim = posFecha - 1;
    std::size_t inicioConteudo = 0;
    if (inicio > 0) {
        inicioConteudo = inicio - 1 + abre.size();
    } else {
        // A start tag with attributes: the content follows its ">".
        const std::size_t maior = std::string_view(Grupo).substr(0, fim).rfind('>');
        if (maior == npos)
            return {};
        inicioConteudo = maior + 1;
    }
    // Possible with a stop tag, where the closing tag was not yet compared with the opening one
    // and may come first.
    if (inicioConteudo > fim)
        return {};
    return Trim(std::string_view(Grupo).substr(inicioConteudo, fim - inicioConteudo));
}

// Text is unescaped for tcStr and returned as found for tcEsp. Empty content gives 0 for numbers
// and DataHoraOrigem for dates, so callers cannot tell an absent field from an empty one. Types
// without a reading rule end in the final throw.
ValorCampo TLeitor::rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) const
{
    const std::string tag = Trim(TAG);
    const std::string conteudo = conteudoDoCampo(UpperCaseAscii(tag), UpperCaseAscii(Trim(TAGparada)));
    switch (Tipo) {
    case tcStr: return ReverterFiltroTextoXML(conteudo);
    case tcEsp: return conteudo;
    case tcInt: {
        if (conteudo.empty())
            return 0;
        long long numero = 0;
        if (!inteiroEstrito(conteudo, numero))
            throw conteudoInvalido(tag, conteudo, "não é um número inteiro");
        return numero;
    }
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10: {
        if (conteudo.empty())
            return 0.0;
        if (!decimalEstrito(conteudo))
            throw conteudoInvalido(tag, conteudo, "não é um número");
        return ValorCampo(conteudo).AsFloat();
    }
    case tcDat:
    case tcDatHor:
    case tcHor:
    case tcDatCFe:
    case tcHorCFe:
    case tcDatVcto:
    case tcDatHorCFe:
        if (conteudo.empty())
            return DataHoraOrigem;
        return dataHoraDoConteudo(Tipo, conteudo);
    case tcBoolStr:
    case tcStrOrig:
    case tcNumStr: break;
    }
    throw std::runtime_error("Tag <" + tag + "> com conteúdo inválido. " + conteudo);
}

int TLeitor::rInteiro(std::string_view TAG, std::string_view TAGparada) const
{
    const long long numero = rCampo(tcInt, TAG, TAGparada).AsInteger();
    // Checked before the cast, which would silently turn 2147483648 into -2147483648.
    if (numero < std::numeric_limits<int>::min() || numero > std::numeric_limits<int>::max())
        throw conteudoInvalido(Trim(TAG), std::to_string(numero), "fora do intervalo de um número inteiro");
    return static_cast<int>(numero);
}

// CNPJ takes precedence; CPF is read when the CNPJ is absent or blank, and the result is empty
// when neither is filled.
std::string TLeitor::rCampoCNPJCPF(std::string_view TAGparada) const
{
    const std::string cnpj = rCampo(tcStr, "CNPJ", TAGparada).AsString();
    if (!Trim(cnpj).empty())
        return cnpj;
    return rCampo(tcStr, "CPF", TAGparada).AsString();
}

// Unlike field reading, this search is case-sensitive. A tag that is empty or not in Grupo leaves
// the attribute to be searched from the start of the group.
std::string TLeitor::rAtributo(std::string_view Atributo_, std::string_view Tag_) const
{
    const std::string Atributo = Trim(Atributo_);
    const std::string Tag = Trim(Tag_);
    if (Atributo.empty())
        return {};
    const std::size_t posTag = Tag.empty() ? npos : Grupo.find(Tag);
    const auto procurar = [&](const std::string& nome) {
        std::size_t achado = Grupo.find(nome);
        // A match before the tag belongs to an earlier element, so the search is repeated from the
        // tag onwards.
        if (achado != npos && posTag != npos && achado < posTag)
            achado = Grupo.find(nome, posTag);
        return achado;
    };

    std::string nome = Atributo;
    std::size_t achado = npos;
    if (Atributo.ends_with('=')) {
        achado = procurar(nome);
    } else {
        nome = Atributo + "=";
        achado = procurar(nome);
        if (achado == npos) {
            // The second form finds an attribute written with a blank before its "=".
            nome = Atributo + " ";
            achado = procurar(nome);
        }
    }
    if (achado == npos)
        return {};

    // Blanks around the value do not move the quotes it is found between.
    const std::string_view resto = std::string_view(Grupo).substr(achado + nome.size());
    const std::size_t aspas = resto.find('"');
    const std::size_t apostrofo = resto.find('\'');
    // npos is the largest value, so the minimum picks whichever quote comes first, even when the
    // other kind is absent.
    const std::size_t abre = std::min(aspas, apostrofo);
    if (abre == npos)
        return {};
    std::size_t inicio = abre + 1;
    while (inicio < resto.size() && resto[inicio] == ' ')
        ++inicio;
    // The value ends at the same kind of quote that opened it, so "d'agua" keeps its apostrophe.
    // For a value of blanks alone, `inicio` already stands on the closing quote and the result is
    // empty.
    const std::size_t fecha = resto.find(resto[abre], inicio);
    if (fecha == npos || fecha == inicio)
        return {};
    return ReverterFiltroTextoXML(resto.substr(inicio, fecha - inicio));
}

std::size_t TLeitor::PosLast(std::string_view SubStr, std::string_view S)
{
    // rfind would report an empty text as found at the end of S. Positions are 1-based: "a" in
    // "banana" gives 6, and 0 means absent.
    if (SubStr.empty())
        return 0;
    const std::size_t p = S.rfind(SubStr);
    return p == npos ? 0 : p + 1;
}

}  // namespace qvx
