// Conversion of the program's text into the printer code pages.
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/escpos/code_page.h"
#include "platform/escpos/pos_erro.h"
#include "platform/text/win1252.h"

namespace qvx::escpos {
namespace {

// Checks the bytes converterTexto gives for a text and a page from three sides: pairs written by
// hand, the iconv program and the text library's Windows-1252 table. A character the page lacks
// becomes its base letter, or "?" when it has none. The index test holds the limits of the list of
// pages.
struct CasoPagina {
    PosPaginaCodigo pagina;
    const char* texto;
    const char* bytes;
};

TEST(CodePage, PortugueseLettersAndFallbacks)
{
    // In 850 "ã" is c6, while "ŕ" is missing and falls to 72, the letter r; "€" has no base letter
    // and gives 3f, the question mark. With pcNone "Çã" comes out as plain "Ca", 43 61.
    const CasoPagina casos[] = {
        {PosPaginaCodigo::pc850, "Ç", "80"},   {PosPaginaCodigo::pc850, "ã", "c6"},
        {PosPaginaCodigo::pc1252, "Ç", "c7"},  {PosPaginaCodigo::pc1252, "ã", "e3"},
        {PosPaginaCodigo::pc860, "ã", "84"},   {PosPaginaCodigo::pc860, "Õ", "99"},
        {PosPaginaCodigo::pc437, "ã", "61"},   // 437 lacks it: the base letter
        {PosPaginaCodigo::pc850, "€", "3f"},   {PosPaginaCodigo::pc1252, "€", "80"},
        {PosPaginaCodigo::pcNone, "Çã", "4361"}, {PosPaginaCodigo::pcUTF8, "ã", "c3a3"},
        {PosPaginaCodigo::pc850, "ŕ", "72"},   {PosPaginaCodigo::pc852, "ř", "fd"},
    };
    for (const CasoPagina& c : casos)
        EXPECT_EQ(converterTexto(QString::fromUtf8(c.texto), c.pagina).toHex(), QByteArray(c.bytes))
            << c.texto << " " << nomesPaginasCodigo()[int(c.pagina)].toStdString();
}

// The tables agree with the system's own converter on every letter the receipts use.
TEST(CodePage, AgreesWithIconv)
{
    // Apart from "§", these are characters that all three pages hold: iconv exits with an error on
    // one the target page lacks, and the exit code check would end the test.
    const QString letras = QStringLiteral("ÀÁÂÃÇÉÊÍÓÔÕÚÜàáâãçéêíóôõúü ºª°§");
    const std::pair<PosPaginaCodigo, const char*> paginas[] = {
        {PosPaginaCodigo::pc850, "CP850"}, {PosPaginaCodigo::pc1252, "CP1252"}, {PosPaginaCodigo::pc860, "CP860"}};
    for (const auto& [pagina, nome] : paginas) {
        QString texto = letras;
        if (pagina == PosPaginaCodigo::pc860)
            texto.remove(QStringLiteral("§"));  // not in 860
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                              QString::fromLatin1(nome)});
        ASSERT_TRUE(iconv.waitForStarted());
        iconv.write(texto.toUtf8());
        // iconv reads to the end of its input; with the channel left open it would go on waiting
        // and not finish.
        iconv.closeWriteChannel();
        ASSERT_TRUE(iconv.waitForFinished());
        ASSERT_EQ(iconv.exitCode(), 0) << nome << iconv.readAllStandardError().toStdString();
        EXPECT_EQ(converterTexto(texto, pagina).toHex(' '), iconv.readAllStandardOutput().toHex(' ')) << nome;
    }
}

// Windows-1252 comes from the text library's table; the five bytes the page leaves
// unassigned are never written, as the other pages' gaps.
TEST(CodePage, Windows1252IsTheTextLibrarysPage)
{
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char32_t ponto = win1252::toCodePoint(static_cast<unsigned char>(b));
        // A code point up to 0x9F marks an unassigned byte. Byte 0x80 is U+20AC, above that limit,
        // so it must come back as 80.
        const QByteArray esperado = ponto <= 0x9F ? QByteArray("?") : QByteArray(1, char(b));
        EXPECT_EQ(converterTexto(QString(QChar(char16_t(ponto))), PosPaginaCodigo::pc1252).toHex(), esperado.toHex())
            << std::hex << b;
    }
}

TEST(CodePage, IndexOutsideTheListIsRefused)
{
    // Index 6 is the last valid one, so 7 and -1 are the nearest values outside on either side.
    EXPECT_EQ(paginaCodigoDoIndice(6), PosPaginaCodigo::pc1252);
    EXPECT_THROW(paginaCodigoDoIndice(7), EPosPrinterErro);
    EXPECT_THROW(paginaCodigoDoIndice(-1), EPosPrinterErro);
}

}  // namespace
}  // namespace qvx::escpos
