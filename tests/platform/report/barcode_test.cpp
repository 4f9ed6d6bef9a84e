// Barcodes and QR codes are drawn on a page and read back by zbar, as a scanner would.
#include <gtest/gtest.h>

#include "platform/report/code128.h"
#include "platform/report/ean13.h"
#include "platform/report/qr_code.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "report_test_tools.h"

namespace qvx::report {
namespace {

// Lays out one title band as tall as the page and returns the page as a picture. Sizes are in
// millimetres, and without margins the band's coordinates are also the page's. At 300 dpi the
// default width of 120 mm becomes about 1417 pixels. The callback has to place its items before
// the document is added to the job, since that is when the layout runs.
QImage drawn(const std::function<void(Band&)>& build, QSizeF size = QSizeF(120, 50))
{
    Document document(PageFormat::custom(size.width(), size.height()).setMargins({0, 0, 0, 0}));
    build(document.addTitle(size.height()));
    ReportJob job;
    job.add(document);
    return job.renderPage(0, 300);
}

TEST(ReportBarcodes, ScannedBackToTheirInput)
{
    const QString key = QStringLiteral("35200114200166000187550010000000071123456780");
    // The expected reading carries zbar's type prefix. A 12-digit EAN-13 value gets its check
    // digit added: for 789100031550 the digits weighted 1, 3, 1, 3 and so on sum to 73, and 7
    // brings that to 80. A value of 13 digits must already end in the right one.
    const struct Case {
        Symbology symbology;
        QString value;
        QString read;
    } linear[] = {
        {Symbology::Code128, key, QStringLiteral("CODE-128:") + key},
        {Symbology::Code128, QStringLiteral("ABC-1234567890xyz"), QStringLiteral("CODE-128:ABC-1234567890xyz")},
        {Symbology::Code128, QStringLiteral("PED 7891234"), QStringLiteral("CODE-128:PED 7891234")},
        {Symbology::Code128, QStringLiteral("12345"), QStringLiteral("CODE-128:12345")},
        {Symbology::Ean13, QStringLiteral("789100031550"), QStringLiteral("EAN-13:7891000315507")},
        {Symbology::Ean13, QStringLiteral("4006381333931"), QStringLiteral("EAN-13:4006381333931")},
    };
    for (const Case& c : linear) {
        // The box leaves 5 mm of white page on both sides of the bars, which a scanner needs to
        // find where they start and end.
        const QImage image = drawn([&](Band& band) { band.barcode(QRectF(5, 5, 110, 30), c.symbology, c.value).showText(); });
        EXPECT_EQ(testing::decodeBarcodes(image), QStringList{c.read}) << c.value.toStdString();
    }

    const QString qrTexts[] = {
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                       "ConsultaQRCode.aspx?p=35200114200166000187650010000000071123456780|2|2|1|3AB2F3C4D5E6"),
        QStringLiteral("Pão de queijo, café e açúcar"),
    };
    for (const QString& text : qrTexts) {
        const QImage image = drawn([&](Band& band) { band.qrCode(QRectF(10, 5, 40, 40), text); }, QSizeF(60, 50));
        // Read as bytes: a QR code carries no character set of its own, and ours are UTF-8.
        EXPECT_EQ(testing::decodeRawBytes(image), text.toUtf8()) << text.toStdString();
    }
}

TEST(ReportBarcodes, Code128PacksDigitRunsInSetC)
{
    // Start C, 22 digit pairs, check: the 44-digit access key fits the DANFE's box.
    EXPECT_EQ(code128Symbols(QString(44, QLatin1Char('7'))).size(), 24u);
    // Start B, "A", "B", code C, four pairs, check.
    const std::vector<int> mixed = code128Symbols(QStringLiteral("AB12345678"));
    // Set B numbers a character as its ASCII code minus 32, so "A" is 33. The check symbol is
    // copied from the result itself: this line fixes length and order, while the scans above prove
    // the check value.
    EXPECT_EQ(mixed, (std::vector<int>{104, 33, 34, 99, 12, 34, 56, 78, mixed.back()}));
    // Short digit runs in the middle stay in set B.
    EXPECT_EQ(code128Symbols(QStringLiteral("A1234B")).size(), 8u);
    const BarPattern pattern = code128(QStringLiteral("12"));
    // Two digits make one set C pair, so start, pair and check take 11 modules each and the stop
    // 13: 46 in all.
    EXPECT_EQ(pattern.modules, 11 * 3 + 13);
}

TEST(ReportBarcodes, ValuesThatCannotBeEncodedAreRefusedInPortuguese)
{
    // Each call is wrapped in a function so that it throws inside the try below and not while the
    // table is built. Messages are compared whole. For "Ação" the first refused character is the
    // one named, and 8000 bytes is beyond the 2953 that the largest QR symbol can hold.
    const struct Case {
        std::function<void()> encode;
        const char* message;
    } cases[] = {
        {[] { code128(QStringLiteral("Ação")); }, "O código de barras Code 128 não aceita o caractere \"ç\" (em \"Ação\")."},
        {[] { code128(QString()); }, "O código de barras Code 128 está vazio."},
        {[] { ean13(QStringLiteral("7891000315509")); },
         "Código EAN-13 inválido: \"7891000315509\" (o dígito verificador deveria ser 7)."},
        {[] { ean13(QStringLiteral("12345")); }, "Código EAN-13 inválido: \"12345\" (informe 12 ou 13 dígitos)."},
        {[] { ean13(QStringLiteral("78910003155A")); }, "Código EAN-13 inválido: \"78910003155A\" (informe 12 ou 13 dígitos)."},
        {[] { qrEncode(QByteArray()); }, "O conteúdo do QR Code está vazio."},
        {[] { qrEncode(QByteArray(8000, 'x')); },
         "Não foi possível gerar o QR Code: o conteúdo tem 8000 bytes, mais do que cabe num QR Code."},
    };
    for (const Case& c : cases) {
        try {
            c.encode();
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ReportError& error) {
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
    }
}

TEST(ReportBarcodes, BadValueInABandStopsTheJobWithItsMessage)
{
    Document document;
    // Placing a bad value in a band must not throw, since this line is outside the try; the error
    // is due when the job lays the document out.
    document.addTitle(20).barcode(QRectF(0, 0, 50, 15), Symbology::Ean13, QStringLiteral("123"));
    ReportJob job;
    try {
        job.add(document);
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("EAN-13")));
    }
    // A failed add leaves no partly built pages in the job.
    EXPECT_EQ(job.pageCount(), 0);
}

TEST(ReportBarcodes, QrPictureHasOnePixelPerModuleAndAQuietZone)
{
    const QByteArray text("https://exemplo.com.br/consulta?chave=123");
    const QrMatrix matrix = qrEncode(text);
    const QImage image = qrImage(text, QrLevel::Medium, 1);
    // One pixel per module plus one white module on each side gives size + 2. These are ASSERTs
    // because the pixel reads below rely on the dimensions.
    ASSERT_EQ(image.width(), matrix.size + 2);
    ASSERT_EQ(image.height(), matrix.size + 2);
    for (int i = 0; i < image.width(); ++i)
        EXPECT_EQ(image.pixelColor(i, 0), QColor(Qt::white));
    // The finder pattern's corner module is dark.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    // Module 0 of the matrix is the top left one, which the quiet zone moves to pixel (1, 1).
    EXPECT_TRUE(matrix.dark[0]);
}

}  // namespace
}  // namespace qvx::report
