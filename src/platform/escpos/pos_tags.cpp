/*
 * Splits receipt markup into text and tag tokens, and answers questions about tags from one static
 * table. separarTags does the parsing: it finds each written form through a hash built from the
 * table and its alternative spellings, and whatever is not a complete tag stays as text.
 * removerTags runs on those tokens to keep only what would be readable. Values inserted into
 * markup go through escaparTexto or escaparTextoLinhas first, whose escape for "<" separarTags
 * turns back into the character.
 */
#include "platform/escpos/pos_tags.h"

#include <QHash>

namespace qvx::escpos {
namespace {

struct Definicao {
    PosTag tag;
    const char* escrita;  // first written form; alternatives in kAlternativas
    // True when the tag encloses text: separarTags then accepts it only if its closing form
    // follows.
    bool conteudo;
    const char* descricao;
};

// Written forms must be in lower case, because separarTags lowers the input before the lookup. The
// first row is also what definicao returns for a tag that has no row.
constexpr Definicao kTags[] = {
    {PosTag::Zera, "</zera>", false, "Reinicia a impressora"},
    {PosTag::AlinhaEsquerda, "</ae>", false, "Alinha à esquerda"},
    {PosTag::AlinhaCentro, "</ce>", false, "Centraliza"},
    {PosTag::AlinhaDireita, "</ad>", false, "Alinha à direita"},
    {PosTag::NegritoLiga, "<n>", false, "Liga negrito"},
    {PosTag::NegritoDesliga, "</n>", false, "Desliga negrito"},
    {PosTag::ExpandidoLiga, "<e>", false, "Liga expandido"},
    {PosTag::ExpandidoDesliga, "</e>", false, "Desliga expandido"},
    {PosTag::CondensadoLiga, "<c>", false, "Liga condensado"},
    {PosTag::CondensadoDesliga, "</c>", false, "Desliga condensado"},
    {PosTag::AltoLiga, "<a>", false, "Liga altura dupla"},
    {PosTag::AltoDesliga, "</a>", false, "Desliga altura dupla"},
    {PosTag::SublinhadoLiga, "<s>", false, "Liga sublinhado"},
    {PosTag::SublinhadoDesliga, "</s>", false, "Desliga sublinhado"},
    {PosTag::ItalicoLiga, "<i>", false, "Liga itálico"},
    {PosTag::ItalicoDesliga, "</i>", false, "Desliga itálico"},
    {PosTag::InvertidoLiga, "<in>", false, "Liga invertido"},
    {PosTag::InvertidoDesliga, "</in>", false, "Desliga invertido"},
    {PosTag::FonteNormal, "</fn>", false, "Fonte normal"},
    {PosTag::FonteA, "</fa>", false, "Fonte A"},
    {PosTag::FonteB, "</fb>", false, "Fonte B"},
    {PosTag::LinhaSimples, "</linha_simples>", false, "Linha simples"},
    {PosTag::LinhaDupla, "</linha_dupla>", false, "Linha dupla"},
    {PosTag::PularLinhas, "</pular_linhas>", false, "Pula as linhas entre cupons"},
    {PosTag::CorteParcial, "</corte>", false, "Corte parcial do papel"},
    {PosTag::CorteTotal, "</corte_total>", false, "Corte total do papel"},
    {PosTag::Logo, "</logo>", false, "Imprime o logotipo"},
    {PosTag::ModoPaginaInicio, "<mp>", false, "Inicia o modo página"},
    {PosTag::ModoPaginaFim, "</mp>", false, "Imprime e encerra o modo página"},
    {PosTag::ModoPaginaRegiao, "<mp_regiao>", true, "Região do modo página: esquerda,topo,largura,altura"},
    {PosTag::BarrasEan8, "<ean8>", true, "Código de barras EAN-8"},
    {PosTag::BarrasEan13, "<ean13>", true, "Código de barras EAN-13"},
    {PosTag::BarrasUpcA, "<upca>", true, "Código de barras UPC-A"},
    {PosTag::BarrasCode39, "<code39>", true, "Código de barras Code 39"},
    {PosTag::BarrasCode93, "<code93>", true, "Código de barras Code 93"},
    {PosTag::BarrasCode128, "<code128>", true, "Código de barras Code 128"},
    {PosTag::BarrasCode128C, "<code128c>", true, "Código de barras Code 128 subconjunto C"},
    {PosTag::BarrasInter25, "<inter>", true, "Código de barras 2 de 5 intercalado"},
    {PosTag::BarrasStd25, "<std>", true, "Código de barras 2 de 5 padrão"},
    {PosTag::BarrasCode11, "<code11>", true, "Código de barras Code 11"},
    {PosTag::BarrasCodabar, "<codabar>", true, "Código de barras Codabar"},
    {PosTag::BarrasMsi, "<msi>", true, "Código de barras MSI"},
    {PosTag::QRCode, "<qrcode>", true, "QR Code do texto"},
    {PosTag::QRCodeTipo, "<qrcode_tipo>", true, "Modelo do QR Code (1 ou 2)"},
    {PosTag::QRCodeLargura, "<qrcode_largura>", true, "Largura do módulo do QR Code (1 a 16)"},
    {PosTag::QRCodeErro, "<qrcode_error>", true, "Nível de correção do QR Code (0 a 3)"},
};

struct Alternativa {
    const char* escrita;
    PosTag tag;
};

constexpr Alternativa kAlternativas[] = {
    {"<ae>", PosTag::AlinhaEsquerda},
    {"<ce>", PosTag::AlinhaCentro},
    {"<ad>", PosTag::AlinhaDireita},
    {"</corte_parcial>", PosTag::CorteParcial},
};

const Definicao& definicao(PosTag tag)
{
    for (const Definicao& d : kTags)
        if (d.tag == tag)
            return d;
    return kTags[0];
}

const QHash<QString, PosTag>& tagsPorEscrita()
{
    static const QHash<QString, PosTag> mapa = [] {
        QHash<QString, PosTag> m;
        for (const Definicao& d : kTags)
            m.insert(QString::fromUtf8(d.escrita), d.tag);
        for (const Alternativa& a : kAlternativas)
            m.insert(QString::fromUtf8(a.escrita), a.tag);
        return m;
    }();
    return mapa;
}

void acrescentarTexto(QList<PosToken>& tokens, const QString& texto)
{
    if (texto.isEmpty())
        return;
    // Joins neighbouring pieces, so "a < b" with a later ">" that forms no tag reaches the caller
    // as one text token, not as several.
    if (!tokens.isEmpty() && tokens.back().tipo == PosToken::Tipo::Texto)
        tokens.back().texto += texto;
    else
        tokens.push_back({PosToken::Tipo::Texto, texto, PosTag::Zera, {}});
}

}  // namespace

bool tagDeConteudo(PosTag tag) { return definicao(tag).conteudo; }

// Relies on PosTag keeping the barcode symbologies contiguous, with BarrasEan8 first and BarrasMsi
// last.
bool tagDeBarras(PosTag tag) { return tag >= PosTag::BarrasEan8 && tag <= PosTag::BarrasMsi; }

bool tagComConteudoVisivel(PosTag tag) { return tagDeBarras(tag) || tag == PosTag::QRCode; }

QString removerTags(const QString& texto)
{
    QString out;
    // Bold around "Total" leaves "Total" and an EAN-8 tag leaves its digits, while a setting such
    // as QRCodeTipo disappears together with its content.
    for (const PosToken& t : separarTags(texto)) {
        if (t.tipo == PosToken::Tipo::Texto)
            out += t.texto;
        else if (tagComConteudoVisivel(t.tag))
            out += t.conteudo;
    }
    return out;
}

QString textoDaTag(PosTag tag) { return QString::fromUtf8(definicao(tag).escrita); }

namespace {

bool caractereDeControle(char16_t c)
{
    // Covers the C0 controls, DEL and the C1 controls. Tab (0x09) and ESC (0x1B) are among them,
    // so an escaped value cannot carry a printer command that starts with ESC.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

QString escapa(const QString& valor, bool manterQuebras)
{
    // A first scan lets a value with nothing to change be returned without building a copy. Line
    // breaks count as controls here even when manterQuebras is true; the loop below then keeps
    // them.
    bool limpo = true;
    for (const QChar c : valor)
        if (c == QLatin1Char('<') || caractereDeControle(c.unicode())) {
            limpo = false;
            break;
        }
    if (limpo)
        return valor;
    QString out;
    out.reserve(valor.size() + 8);
    // "A", a line feed and "B" become "AB" when manterQuebras is false, and keep the line feed
    // when it is true.
    for (const QChar c : valor) {
        if (c == QLatin1Char('<'))
            out += kEscritaMenor;
        else if (!caractereDeControle(c.unicode()) ||
                 (manterQuebras && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))))
            out += c;
    }
    return out;
}

}  // namespace

QString escaparTexto(const QString& valor) { return escapa(valor, false); }

QString escaparTextoLinhas(const QString& valor) { return escapa(valor, true); }

QList<PosToken> separarTags(const QString& texto)
{
    QList<PosToken> tokens;
    qsizetype i = 0;
    while (i < texto.size()) {
        const qsizetype abre = texto.indexOf(QLatin1Char('<'), i);
        if (abre < 0) {
            acrescentarTexto(tokens, texto.mid(i));
            break;
        }
        acrescentarTexto(tokens, texto.mid(i, abre - i));
        const qsizetype fecha = texto.indexOf(QLatin1Char('>'), abre + 1);
        if (fecha < 0) {
            acrescentarTexto(tokens, texto.mid(abre));
            break;
        }
        const QString escrita = texto.mid(abre, fecha - abre + 1);
        // Checked before the tag lookup: the escape yields a literal "<" as text, which is not
        // scanned again and so cannot open a tag.
        if (escrita.compare(kEscritaMenor, Qt::CaseInsensitive) == 0) {
            acrescentarTexto(tokens, QStringLiteral("<"));
            i = fecha + 1;
            continue;
        }
        const auto encontrada = tagsPorEscrita().constFind(escrita.toLower());
        if (encontrada == tagsPorEscrita().constEnd()) {
            // Not a tag: the "<" is text, and a tag may still start inside.
            acrescentarTexto(tokens, QStringLiteral("<"));
            // If "<x" comes right before a bold tag, everything up to the first ">" is taken as
            // one unknown form. Advancing just one character, not past fecha, lets the next round
            // find the bold tag.
            i = abre + 1;
            continue;
        }
        const PosTag tag = *encontrada;
        if (!tagDeConteudo(tag)) {
            tokens.push_back({PosToken::Tipo::Tag, escrita, tag, {}});
            i = fecha + 1;
            continue;
        }
        // Built from the form as typed; the search ignores case, so opening and closing may differ
        // in capitals.
        const QString fechamento = QStringLiteral("</") + escrita.mid(1);
        const qsizetype fim = texto.indexOf(fechamento, fecha + 1, Qt::CaseInsensitive);
        // Without a closing form the opening one becomes plain text and parsing resumes right
        // after it, so tags further on still work.
        if (fim < 0) {
            acrescentarTexto(tokens, escrita);
            i = fecha + 1;
            continue;
        }
        // The content is taken as written, and tags inside it are not parsed. For an EAN-8 tag at
        // position 0 around 1234567, fecha is 5 and fim is 13, so mid(6, 7) gives the seven digits
        // and i moves on to 20.
        tokens.push_back({PosToken::Tipo::Tag, escrita, tag, texto.mid(fecha + 1, fim - fecha - 1)});
        i = fim + fechamento.size();
    }
    return tokens;
}

QStringList listaDeTags()
{
    QStringList linhas;
    for (const Definicao& d : kTags) {
        QString escrita = QString::fromUtf8(d.escrita);
        // Shows a content tag as its opening form, dots and its closing form; mid(1) drops the "<"
        // that the "</" replaces.
        if (d.conteudo)
            escrita += QStringLiteral("...</") + escrita.mid(1);
        linhas << escrita + QStringLiteral(" - ") + QString::fromUtf8(d.descricao);
    }
    for (const Alternativa& a : kAlternativas)
        linhas << QString::fromUtf8(a.escrita) + QStringLiteral(" - o mesmo que ") + textoDaTag(a.tag);
    linhas << kEscritaMenor + QStringLiteral(" - Imprime o sinal \"<\"");
    return linhas;
}

}  // namespace qvx::escpos
