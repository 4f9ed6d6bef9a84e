/*
 * Turns the program's text into printer bytes, one UTF-16 unit at a time, through a reverse map
 * built for each page on first use. A stored index becomes a page, the page picks its map for the
 * conversion, and the same page gives the table number that the printer must be told, so that both
 * sides read the bytes alike.
 */
#include "platform/escpos/code_page.h"

#include <QHash>

#include "platform/escpos/code_page_tables.h"
#include "platform/escpos/pos_erro.h"
#include "platform/text/win1252.h"

namespace qvx::escpos {
namespace {

// Character -> byte for one page, built once from its table.
class Codificador {
public:
    // Without a table the map stays empty and the page writes ASCII only. A zero entry marks a
    // byte with no character and is skipped; entry 5 stands for byte 0x85.
    explicit Codificador(const std::array<char16_t, 128>* t)
    {
        if (!t)
            return;
        for (int i = 0; i < 128; ++i)
            if ((*t)[i] != 0)
                bytes_.insert((*t)[i], char(0x80 + i));
    }

    // Windows-1252 from the text library's table. Its five unassigned bytes, which that table
    // keeps as the C1 controls of the same value, stay unused here as on the other pages.
    static Codificador windows1252()
    {
        Codificador c(nullptr);
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char32_t ponto = win1252::toCodePoint(static_cast<unsigned char>(b));
            // Byte 0x80 gives U+20AC and enters the map; byte 0x81 gives U+0081 and does not.
            if (ponto > 0x9F)
                c.bytes_.insert(static_cast<char16_t>(ponto), char(b));
        }
        return c;
    }

    std::optional<char> byte(char16_t c) const
    {
        // ASCII skips the map, so line feeds and other control characters pass unchanged on each
        // page.
        if (c < 0x80)
            return char(c);
        const auto it = bytes_.constFind(c);
        if (it == bytes_.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    QHash<char16_t, char> bytes_;
};

const Codificador& codificador(PosPaginaCodigo pagina)
{
    static const Codificador none(nullptr);
    static const Codificador c437(&tabelas::kCp437);
    static const Codificador c850(&tabelas::kCp850);
    static const Codificador c852(&tabelas::kCp852);
    static const Codificador c860(&tabelas::kCp860);
    static const Codificador c1252 = Codificador::windows1252();
    switch (pagina) {
    case PosPaginaCodigo::pc437: return c437;
    case PosPaginaCodigo::pc850: return c850;
    case PosPaginaCodigo::pc852: return c852;
    case PosPaginaCodigo::pc860: return c860;
    case PosPaginaCodigo::pc1252: return c1252;
    case PosPaginaCodigo::pcNone:
    case PosPaginaCodigo::pcUTF8: break;
    }
    return none;
}

}  // namespace

QStringList nomesPaginasCodigo()
{
    // The order must follow PosPaginaCodigo: paginaCodigoDoIndice takes its bound from this list
    // and casts the index straight to the enumeration, so 6 is pc1252 and 7 throws.
    return {QStringLiteral("pcNone"), QStringLiteral("pc437"),  QStringLiteral("pc850"), QStringLiteral("pc852"),
            QStringLiteral("pc860"),  QStringLiteral("pcUTF8"), QStringLiteral("pc1252")};
}

PosPaginaCodigo paginaCodigoDoIndice(int indice)
{
    if (indice < 0 || indice >= nomesPaginasCodigo().size())
        throw EPosPrinterErro(QStringLiteral("Página de código inválida: %1").arg(indice));
    return PosPaginaCodigo(indice);
}

QByteArray converterTexto(const QString& texto, PosPaginaCodigo pagina)
{
    if (pagina == PosPaginaCodigo::pcUTF8)
        return texto.toUtf8();
    const Codificador& cod = codificador(pagina);
    QByteArray out;
    out.reserve(texto.size());
    for (QChar ch : texto) {
        if (auto b = cod.byte(ch.unicode())) {
            out += *b;
            continue;
        }
        // Fall back on the base letter of a composed character.
        const QString decomposto = QString(ch).normalized(QString::NormalizationForm_D);
        const auto base = decomposto.isEmpty() ? std::nullopt : cod.byte(decomposto.front().unicode());
        // Only a character that really came apart may use its first letter: "ŕ" becomes "r" plus
        // an accent and prints "r", while a sign that stays whole prints "?".
        out += base && decomposto.size() > 1 ? *base : '?';
    }
    return out;
}

std::optional<int> tabelaEscPos(PosPaginaCodigo pagina)
{
    // These are the printer's own numbers, not the enumeration's: pc1252 has index 6 but table 16.
    switch (pagina) {
    case PosPaginaCodigo::pc437: return 0;
    case PosPaginaCodigo::pc850: return 2;
    case PosPaginaCodigo::pc860: return 3;
    case PosPaginaCodigo::pc1252: return 16;
    case PosPaginaCodigo::pc852: return 18;
    case PosPaginaCodigo::pcNone:
    case PosPaginaCodigo::pcUTF8: break;
    }
    return std::nullopt;
}

}  // namespace qvx::escpos
