// Golden byte streams: what tagged text becomes on an ESC/POS printer and on the text model.
#include <gtest/gtest.h>

#include "platform/escpos/pos_erro.h"
#include "platform/escpos/qvx_pos_printer.h"

namespace qvx {
namespace {

using escpos::PosModelo;
using escpos::PosPaginaCodigo;

// Encodes tagged text through TQvxPosPrinter and compares the result with byte streams written out
// by hand. The fixture fixes the model, code page, columns and feed, and each test then changes
// only the settings it is about. Most cases go through corpo, which checks and drops the
// start-of-job commands, so that they list just their own bytes. The spaces inside the hex
// literals group the bytes by command and are skipped by fromHex.
QByteArray hex(const char* bytes) { return QByteArray::fromHex(bytes); }
// Takes the expected letters from converterTexto, so a test using it checks where the text lands
// and not the page table.
QByteArray cp850(const QString& t) { return escpos::converterTexto(t, PosPaginaCodigo::pc850); }

class EscPosGolden : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so a setting changed in one does not reach
    // the next.
    void SetUp() override
    {
        printer.SetModelo(PosModelo::ppEscPosEpson);
        printer.PaginaDeCodigo = PosPaginaCodigo::pc850;
        printer.ColunasFonteNormal = 48;
        printer.LinhasEntreCupons = 3;
    }
    // What follows the start-of-job commands (code page 850, default spacing).
    QByteArray corpo(const QString& texto)
    {
        // The five bytes dropped are 1b 74 02 and 1b 32. A test that changes the code page or the
        // spacing must compare the whole stream instead.
        const QByteArray tudo = printer.Codificar(texto);
        EXPECT_TRUE(tudo.startsWith(hex("1b7402" "1b32"))) << tudo.toHex(' ').toStdString();
        return tudo.mid(5);
    }
    TQvxPosPrinter printer;
};

const QString kRecibo = QStringLiteral(
    "</zera></ce><n>LOJA</n>\r\n</ae>Ação Ç\r\n</linha_simples>\r\n<e>TOTAL</e>\r\n<c></linha_dupla></c>\r\n"
    "</corte_total>");

TEST_F(EscPosGolden, ReceiptStream)
{
    // Each "\r\n" of the text becomes a single 0a. The double rule stands inside <c>, where 48
    // normal columns become 64 condensed ones. The cut comes after the feed of LinhasEntreCupons,
    // 3 lines.
    const QByteArray esperado = hex("1b7402 1b32")                      // start of job
                                + hex("1b40 1b7402 1b32")               // </zera> and start again
                                + hex("1b6101 1b2108") + "LOJA" + hex("1b2100 0a")
                                + hex("1b6100") + hex("41 87 c6 6f 20 80 0a")  // "Ação Ç" in 850
                                + QByteArray(48, '-') + hex("0a")
                                + hex("1b2120") + "TOTAL" + hex("1b2100 0a")
                                + hex("1b2101") + QByteArray(64, '=') + hex("1b2100 0a")
                                + hex("1b6403 1d5600");                 // feed 3, full cut
    EXPECT_EQ(printer.Codificar(kRecibo).toHex(' '), esperado.toHex(' '));
}

TEST_F(EscPosGolden, TextModelStream)
{
    printer.SetModelo(PosModelo::ppTexto);
    // There is no condensed font here, so the double rule stays at 48 columns. The first of the
    // four line ends closes that rule; the other three are the feed that stands in for the cut.
    const QByteArray esperado = "LOJA\r\n" + cp850(QStringLiteral("Ação Ç")) + "\r\n" + QByteArray(48, '-') +
                                "\r\nTOTAL\r\n" + QByteArray(48, '=') + "\r\n\r\n\r\n\r\n";
    EXPECT_EQ(printer.Codificar(kRecibo), esperado);
}

struct CasoTag {
    const char* texto;
    // A byte array rather than a C string, because the cases join hex commands, which may hold
    // zero bytes, with plain letters.
    QByteArray bytes;
};

// Font and style share the one byte after 1b 21, so open tags add up: <a> sends 10, <n> on top of
// it 18, and </fn> clears both. Likewise <e><c> gives 20, then 21, and the rule shrinks to 32
// columns, half of the 64 condensed ones.
TEST_F(EscPosGolden, TagCommands)
{
    printer.ConfigLogo = {65, 66, 2, 1, false};
    // Numbers go low byte first: 290 is 22 01 and 230 is e6 00. In code128 a "{" in the data is
    // doubled, so "{BAB{{1" counts 7 bytes. In code128c the pairs 12 and 34 become 0c and 22, and
    // the odd 5 is sent after a switch to set B.
    const CasoTag casos[] = {
        {"<s>x</s>", hex("1b2180") + "x" + hex("1b2100")},
        {"<a><n>x</fn>", hex("1b2110 1b2118") + "x" + hex("1b2100")},
        {"<N>x</N>", hex("1b2108") + "x" + hex("1b2100")},
        {"<in>x</in>", hex("1d4201") + "x" + hex("1d4200")},
        {"</fb>x</fa>", hex("1b2101") + "x" + hex("1b2100")},
        {"<e><c></linha_simples>", hex("1b2120 1b2121") + QByteArray(32, '-')},
        {"</ad><ce></ae>", hex("1b6102 1b6101 1b6100")},
        {"<i>x</i>", "x"},
        {"</logo>", hex("1d284c0600 3045 41 42 02 01")},
        {"</pular_linhas>", hex("1b6403")},
        {"</corte>", hex("1b6403 1d5601")},
        {"<mp><mp_regiao>0,0,290,230</mp_regiao>A</mp>",
         hex("1b4c 1b5400 1b57 0000 0000 2201 e600 1d240000 1b240000 41 0c")},
        {"<code128>AB{1</code128>", hex("1d4800 1d6b49 07") + "{BAB{{1"},
        {"<code128c>12345</code128c>", hex("1d4800 1d6b49 07 7b43 0c22 7b4235")},
        {"<code39>ABC</code39>", hex("1d4800 1d6b45 03") + "ABC"},
        {"<msi>123</msi>", "123"},
        {"a < b <xyz> <n", "a < b <xyz> <n"},
        {"<ean13>123", "<ean13>123"},
    };
    for (const CasoTag& c : casos)
        EXPECT_EQ(corpo(QString::fromUtf8(c.texto)).toHex(' '), c.bytes.toHex(' ')) << c.texto;
}

TEST_F(EscPosGolden, BarcodeSettings)
{
    printer.ConfigBarras = {true, 2, 80};
    // 80 is 50 in hex, the height; 02 after 1d 77 is the width, and 0d counts the 13 digits.
    EXPECT_EQ(corpo(QStringLiteral("<ean13>7891234567895</ean13>")).toHex(' '),
              (hex("1d4802 1d6850 1d7702 1d6b43 0d") + "7891234567895").toHex(' '));
}

TEST_F(EscPosGolden, QrCodeCommands)
{
    printer.ConfigQRCode = {2, 5, 1};
    const QByteArray modelo2 = hex("1d286b0400 3141 32 00");
    // The length in the store command counts 31 50 30 as well as the data: 3 + 3 is 06 for "ABC".
    EXPECT_EQ(corpo(QStringLiteral("<qrcode>ABC</qrcode>")).toHex(' '),
              (modelo2 + hex("1d286b0300 3143 05") + hex("1d286b0300 3145 31") + hex("1d286b0600 315030 414243") +
               hex("1d286b0300 315130"))
                  .toHex(' '));

    // Settings tags change the rest of the text; profile values 0 mean model 2, module 4, level L.
    printer.ConfigQRCode = {};
    EXPECT_EQ(corpo(QStringLiteral("<qrcode_tipo>1</qrcode_tipo><qrcode_error>3</qrcode_error><qrcode>A</qrcode>"))
                  .toHex(' '),
              (hex("1d286b0400 3141 31 00") + hex("1d286b0300 3143 04") + hex("1d286b0300 3145 33") +
               hex("1d286b0400 315030 41") + hex("1d286b0300 315130"))
                  .toHex(' '));
}

TEST_F(EscPosGolden, CutFollowsTheCutSetting)
{
    printer.CortaPapel = false;
    // Without the cut the paper is still fed; with no lines to feed either, nothing at all is
    // sent.
    EXPECT_EQ(corpo(QStringLiteral("</corte_total>")).toHex(' '), hex("1b6403").toHex(' '));
    printer.LinhasEntreCupons = 0;
    EXPECT_EQ(corpo(QStringLiteral("</corte_total>")), QByteArray());
}

TEST_F(EscPosGolden, StartOfJobFollowsSpacingAndCodePage)
{
    printer.EspacoEntreLinhas = 40;
    printer.PaginaDeCodigo = PosPaginaCodigo::pc1252;
    // A spacing of 40 is sent as 1b 33 28 in place of 1b 32. UTF-8 and pcNone, below, select no
    // code page, so their streams begin with the spacing.
    EXPECT_EQ(printer.Codificar(QStringLiteral("ã")).toHex(' '), hex("1b7410 1b3328 e3").toHex(' '));
    printer.PaginaDeCodigo = PosPaginaCodigo::pcUTF8;
    EXPECT_EQ(printer.Codificar(QStringLiteral("ã")).toHex(' '), hex("1b3328 c3a3").toHex(' '));
    printer.PaginaDeCodigo = PosPaginaCodigo::pcNone;
    EXPECT_EQ(printer.Codificar(QStringLiteral("ã")).toHex(' '), hex("1b3328 61").toHex(' '));
}

TEST_F(EscPosGolden, TagTranslationSettings)
{
    printer.TraduzirTags = false;
    EXPECT_EQ(corpo(QStringLiteral("<n>Ç</n>\r\n")), cp850(QStringLiteral("<n>Ç</n>\n")));
    printer.IgnorarTags = true;
    // TraduzirTags is still off here: ignoring goes further, taking out the tags, drawing no rule
    // and leaving the QR content as plain text.
    EXPECT_EQ(corpo(QStringLiteral("<n>X</n></linha_simples><qrcode>ABC</qrcode>")), QByteArray("XABC"));
    // Text printed without decoding keeps its tags whatever the profile says.
    printer.TraduzirTags = true;
    printer.IgnorarTags = false;
    EXPECT_EQ(printer.Codificar(QStringLiteral("<n>X"), false).mid(5), QByteArray("<n>X"));
}

TEST_F(EscPosGolden, MalformedPageRegionIsRefused)
{
    // The region needs four numbers; with three the whole text is refused.
    EXPECT_THROW(printer.Codificar(QStringLiteral("<mp><mp_regiao>0,0,290</mp_regiao></mp>")),
                 escpos::EPosPrinterErro);
}

TEST_F(EscPosGolden, TextModelPrintsCodesAsText)
{
    printer.SetModelo(PosModelo::ppTexto);
    printer.ColunasFonteNormal = 10;
    // The value inside <qrcode_tipo> is a setting and must not be printed. The rule takes the 10
    // columns set above, and the logo and page tags leave nothing behind.
    EXPECT_EQ(printer.Codificar(QStringLiteral("<n>A</n><ean8>1234567</ean8>\n<qrcode_tipo>2</qrcode_tipo>"
                                               "<qrcode>http://x</qrcode>\n</linha_simples></logo><mp></mp>")),
              QByteArray("A1234567\r\nhttp://x\r\n----------"));
    EXPECT_TRUE(printer.TagsNaoSuportadas().contains(QStringLiteral("<mp>")));
    printer.SetModelo(PosModelo::ppEscPosEpson);
    // The list follows the model in use, so the same printer answers differently after SetModelo.
    EXPECT_FALSE(printer.TagsNaoSuportadas().contains(QStringLiteral("<mp>")));
    EXPECT_FALSE(printer.TagsNaoSuportadas().contains(QStringLiteral("<code128c>")));
}

}  // namespace
}  // namespace qvx
