// How bands flow onto pages: growth, page breaks, headers and footers, sub-details, rolls,
// fitted and turned texts.
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "platform/report/document_layout.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_job.h"
#include "platform/report/text_metrics.h"
#include "report_test_tools.h"

namespace qvx::report {
namespace {

using testing::allText;
using testing::findText;

// Long enough to need at least three lines in a 60 mm box, which is what makes a growing row
// taller than its designed height. The side band test reuses it to see where a stretched text is
// broken.
const QString kLongText = QStringLiteral(
    "Pizza grande de calabresa com cebola, azeitonas pretas, orégano e borda recheada de catupiry, "
    "cortada em doze pedaços e embalada para viagem");

TEST(ReportLayout, GrowingRowPushesTheFollowingBandsDown)
{
    Document document;
    const QStringList rows{QStringLiteral("Água mineral"), kLongText, QStringLiteral("Refrigerante lata")};
    // Three rows with a designed height of 5 mm. Row numbers in the context start at 0, hence the
    // + 1 in the captions.
    DetailBand& detail = document.addDetail(5, int(rows.size()));
    // The text callbacks run during the layout and hold rows by reference, so the list has to
    // outlive the call to layoutDocument.
    detail.text(QRectF(0, 0, 60, 5), [&](const Context& c) { return rows[c.row]; }).grow();
    detail.text(QRectF(150, 0, 40, 5), [&](const Context& c) { return QStringLiteral("Linha %1").arg(c.row + 1); });
    detail.frame(QRectF(0, 0, 190, 5)).anchor(Anchor::Stretch);
    // The box ends at 4 + 1 = 5 mm, exactly the designed bottom of the row. After growth its
    // bottom must therefore equal the bottom of the row.
    detail.text(QRectF(100, 4, 20, 1), QStringLiteral("rodapé da linha")).anchor(Anchor::Bottom);
    document.addSummary(6).text(QRectF(0, 0, 100, 6), QStringLiteral("TOTAL DE ITENS: 3"));

    const std::vector<Page> pages = layoutDocument(document);
    ASSERT_EQ(pages.size(), 1u);
    const Page& page = pages[0];
    const double y1 = findText(page, QStringLiteral("Linha 1"))->box.top();
    const double y2 = findText(page, QStringLiteral("Linha 2"))->box.top();
    const double y3 = findText(page, QStringLiteral("Linha 3"))->box.top();
    const TextItem* grown = findText(page, QStringLiteral("Pizza grande"));
    ASSERT_NE(grown, nullptr);
    // With fewer lines the text might fit the designed 5 mm, and the row would then not take its
    // height from the text as the checks below expect.
    ASSERT_GE(grown->lines.size(), 3);
    const double grownHeight = grown->lines.size() * grown->lineHeight;

    // The first row holds a short text and keeps its 5 mm; growth is decided row by row.
    EXPECT_DOUBLE_EQ(y2 - y1, 5);
    EXPECT_NEAR(y3 - y2, grownHeight, 1e-9);
    // The third row is back to 5 mm, and the summary follows directly after it.
    EXPECT_NEAR(findText(page, QStringLiteral("TOTAL DE ITENS"))->box.top(), y3 + 5, 1e-9);
    EXPECT_NEAR(grown->box.height(), grownHeight, 1e-9);

    // The row's frame grows with it and the bottom-anchored text moves with its bottom.
    std::vector<QRectF> frames;
    // Items are kept in the order they were placed, so the frame at index 1 belongs to the second
    // row, the one that grew.
    for (const Primitive& item : page.items)
        if (const auto* r = std::get_if<RectItem>(&item))
            frames.push_back(r->box);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_DOUBLE_EQ(frames[0].height(), 5);
    EXPECT_NEAR(frames[1].height(), grownHeight, 1e-9);
    std::vector<double> bottoms;
    for (const Primitive& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->lines.first() == QStringLiteral("rodapé da linha"))
            bottoms.push_back(t->box.bottom());
    ASSERT_EQ(bottoms.size(), 3u);
    EXPECT_NEAR(bottoms[1], y2 + grownHeight, 1e-9);
}

TEST(ReportLayout, HeadersTitlesColumnHeadersSummaryAndFootersFindTheirPages)
{
    Document document;  // A4 portrait, 10 mm margins: 277 mm between them
    document.addPageHeader(10).text(QRectF(0, 0, 190, 10), QStringLiteral("CABEÇALHO"));
    document.addTitle(20).text(QRectF(0, 0, 190, 20), QStringLiteral("TÍTULO DO RELATÓRIO"));
    // Page numbers in the context start at 1. The callback is asked again for each page, which
    // lets the header change its wording on the continuation.
    document.addColumnHeader(6).text(QRectF(0, 0, 190, 6), [](const Context& c) {
        return c.page == 1 ? QStringLiteral("COLUNAS") : QStringLiteral("CONTINUAÇÃO DAS COLUNAS");
    });
    document.addDetail(8, 60).text(QRectF(0, 0, 190, 8), [](const Context& c) { return QStringLiteral("Item %1").arg(c.row + 1); });
    document.addSummary(6).text(QRectF(0, 0, 190, 6), QStringLiteral("RESUMO"));
    Band& footer = document.addPageFooter(7);
    // The total behind {paginas} is known only once the last band has been placed, so it cannot be
    // filled in while the rows are still flowing.
    footer.text(QRectF(0, 0, 190, 7), QStringLiteral("FL. {pagina}/{paginas}"));

    const std::vector<Page> pages = layoutDocument(document);
    // Page 1: 277 - 10 - 7 - 20 - 6 = 234 mm of rows (29); page 2: 254 mm, 31 rows and the
    // summary end exactly at the footer.
    ASSERT_EQ(pages.size(), 2u);
    const Page& first = pages[0];
    const Page& second = pages[1];
    EXPECT_NE(findText(first, QStringLiteral("TÍTULO")), nullptr);
    EXPECT_EQ(findText(second, QStringLiteral("TÍTULO")), nullptr);
    EXPECT_NE(findText(first, QStringLiteral("COLUNAS")), nullptr);
    EXPECT_NE(findText(second, QStringLiteral("CONTINUAÇÃO DAS COLUNAS")), nullptr);
    // 29 rows take 232 of the 234 mm available; a thirtieth would need 240 and moves to the next
    // page.
    EXPECT_NE(findText(first, QStringLiteral("Item 29")), nullptr);
    EXPECT_EQ(findText(first, QStringLiteral("Item 30")), nullptr);
    EXPECT_NE(findText(second, QStringLiteral("Item 60")), nullptr);
    EXPECT_NE(findText(second, QStringLiteral("RESUMO")), nullptr);
    // Top margin 10 plus page header 10. With no title on this page, the column header comes at 20
    // and the rows start 6 mm lower, at 26.
    EXPECT_DOUBLE_EQ(findText(second, QStringLiteral("CONTINUAÇÃO"))->box.top(), 20);
    EXPECT_DOUBLE_EQ(findText(second, QStringLiteral("Item 30"))->box.top(), 26);

    for (const Page& page : pages) {
        EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("CABEÇALHO"))->box.top(), 10);
        // The footer stands on the bottom margin at 280 mm, however far down the rows reach.
        EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("FL."))->box.top(), 297 - 10 - 7);
        EXPECT_EQ(page.count, 2);
        for (const Primitive& item : page.items) {
            const auto* t = std::get_if<TextItem>(&item);
            if (t && t->lines.first().startsWith(QStringLiteral("Item"))) {
                // No row may run into the footer. The small allowance absorbs the rounding of many
                // added heights.
                EXPECT_LE(t->box.bottom(), 297 - 10 - 7 + 1e-9) << t->lines.first().toStdString();
            }
        }
    }
}

TEST(ReportLayout, SummaryThatDoesNotFitOrAsksForItStartsANewPageWithoutColumnHeaders)
{
    // Two ways to reach the same result. Unforced, 277 - 6 - 200 leaves 71 mm and the summary
    // needs 80. Forced, its 10 mm would fit and the condition alone moves it.
    for (const bool forced : {false, true}) {
        Document document;
        document.addColumnHeader(6).text(QRectF(0, 0, 190, 6), QStringLiteral("COLUNAS"));
        document.addDetail(10, 20).text(QRectF(0, 0, 190, 10), QStringLiteral("linha"));
        Band& summary = document.addSummary(forced ? 10 : 80);
        summary.text(QRectF(0, 0, 190, 10), QStringLiteral("RESUMO"));
        // The condition is evaluated while the layout is still on page 1. On the new page it is
        // false, so it asks for no further break.
        if (forced)
            summary.newPageBefore([](const Context& c) { return c.page == 1; });
        const std::vector<Page> pages = layoutDocument(document);
        ASSERT_EQ(pages.size(), 2u) << forced;
        EXPECT_EQ(findText(pages[1], QStringLiteral("COLUNAS")), nullptr);
        // The summary starts right at the top margin; a repeated column header would push it down
        // to 16.
        EXPECT_DOUBLE_EQ(findText(pages[1], QStringLiteral("RESUMO"))->box.top(), 10);
    }
}

TEST(ReportLayout, SubDetailRowsFollowTheirMasterRow)
{
    // The second order is empty on purpose: its master row must still print, with nothing below
    // it.
    const std::vector<QStringList> orders{{QStringLiteral("X-Burguer"), QStringLiteral("Batata")}, {}, {QStringLiteral("Suco")}};
    Document document;
    DetailBand& master = document.addDetail(6, int(orders.size()));
    master.text(QRectF(0, 0, 100, 6), [](const Context& c) { return QStringLiteral("Pedido %1").arg(c.row + 1); });
    // The row count is asked for each master row, through masterRow. In the callbacks of the
    // sub-detail, row counts inside the current master and starts again at 0.
    master.addSubDetail(5, [&](const Context& c) { return int(orders[size_t(c.masterRow)].size()); })
        .text(QRectF(5, 0, 100, 5), [&](const Context& c) {
            // The second item of the first order has masterRow 0 and row 1, which prints as "1.2
            // Batata".
            return QStringLiteral("%1.%2 %3").arg(c.masterRow + 1).arg(c.row + 1).arg(orders[size_t(c.masterRow)][c.row]);
        });
    const std::vector<Page> pages = layoutDocument(document);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(allText(pages[0]), QStringLiteral("Pedido 1\n1.1 X-Burguer\n1.2 Batata\nPedido 2\nPedido 3\n3.1 Suco"));
}

TEST(ReportLayout, SideBandNarrowsTheOtherBandsOfItsPagesAndTheyFollowTheirAnchors)
{
    for (const Side side : {kLeft, kRight}) {
        SCOPED_TRACE(side == kLeft ? "left" : "right");
        Document document;  // A4 portrait, 10 mm margins: 190 mm between them
        Band& strip = document.addSideBand(side, 20);
        // The strip appears on page 1 only, so one document shows the other bands both narrowed
        // and at full width.
        strip.visibleWhen([](const Context& c) { return c.page == 1; });
        strip.text(QRectF(2, 0, 16, 277), QStringLiteral("CANHOTO")).rotate(90);
        Band& header = document.addPageHeader(20);
        header.frame(QRectF(0, 0, 190, 20)).anchor(HorizontalAnchor::Stretch);
        // Without an anchor an item keeps its distance from the left edge of the band, wherever
        // that edge lies on the page.
        header.text(QRectF(0, 0, 40, 5), QStringLiteral("EMPRESA"));
        header.text(QRectF(150, 0, 40, 5), QStringLiteral("FL. {pagina}")).anchor(HorizontalAnchor::Right);
        header.text(QRectF(80, 5, 30, 5), QStringLiteral("CENTRO")).anchor(HorizontalAnchor::Centre);
        header.text(QRectF(0, 10, 190, 5), kLongText).anchor(HorizontalAnchor::Stretch).grow();
        header.line(QLineF(0, 19, 190, 19)).anchor(HorizontalAnchor::Stretch);
        // Below the header 257 mm remain, enough for 25 rows of 10 mm; the other 15 make the
        // second page.
        document.addDetail(10, 40).text(QRectF(0, 0, 190, 10), [](const Context& c) { return QStringLiteral("Item %1").arg(c.row + 1); });

        const std::vector<Page> pages = layoutDocument(document);
        ASSERT_EQ(pages.size(), 2u);
        // A strip on the left pushes the other bands 20 mm to the right. One on the right takes
        // the same width but leaves their left edge where it was.
        const double inset = side == kLeft ? 20 : 0;
        const TextItem* stub = findText(pages[0], QStringLiteral("CANHOTO"));
        ASSERT_NE(stub, nullptr);
        // The text sits 2 mm inside the strip: 10 + 2 = 12 on the left, 10 + 170 + 2 = 182 on the
        // right.
        EXPECT_DOUBLE_EQ(stub->box.left(), side == kLeft ? 12 : 182);
        EXPECT_DOUBLE_EQ(stub->box.top(), 10);
        EXPECT_EQ(findText(pages[1], QStringLiteral("CANHOTO")), nullptr);

        // Page 1 is 20 mm narrower; page 2 has the whole width.
        const struct {
            double left, width;
        } expected[] = {{10 + inset, 170}, {10, 190}};
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(p + 1);
            const Page& page = pages[size_t(p)];
            const auto& [left, width] = expected[p];
            const RectItem* frame = nullptr;
            const LineItem* line = nullptr;
            for (const Primitive& item : page.items) {
                // get_if yields null for other kinds of item, so the search goes on until the
                // first match. The header's frame and line are the only ones in this document,
                // which makes the first match the right one.
                if (!frame)
                    frame = std::get_if<RectItem>(&item);
                if (!line)
                    line = std::get_if<LineItem>(&item);
            }
            ASSERT_TRUE(frame && line);
            EXPECT_DOUBLE_EQ(frame->box.left(), left);
            EXPECT_DOUBLE_EQ(frame->box.width(), width);
            EXPECT_DOUBLE_EQ(line->line.length(), width);
            EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("EMPRESA"))->box.left(), left);
            // Designed to end at 190, the full width, this box has to end at the right edge of
            // whatever width the page offers.
            EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("FL."))->box.right(), left + width);
            // The box was designed from 80 to 110, centred at 95 of 190 mm. On the narrowed page
            // the centre is 85 mm from the left edge.
            EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("CENTRO"))->box.center().x(), left + width / 2);
            EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("Item"))->box.left(), left);
            // A stretched text is broken for the width it has on its page.
            const TextItem* wrapped = findText(page, QStringLiteral("Pizza grande"));
            ASSERT_NE(wrapped, nullptr);
            EXPECT_DOUBLE_EQ(wrapped->box.width(), width);
            // Lines must be broken for the page's actual width. Breaking once for the designed 190
            // mm would overflow the 170 mm of page 1.
            EXPECT_EQ(wrapped->lines, breakLines(kLongText, wrapped->font, width, true));
        }
    }
}

TEST(ReportLayout, ReceiptRollsAreOnePageAsLongAsTheirContent)
{
    for (const double width : {80.0, 58.0}) {
        Document document(PageFormat::roll(width));
        // The usable width depends on the roll, so the bands are sized from the document instead
        // of a constant.
        const double content = document.contentWidth();
        document.addPageHeader(8).text(QRectF(0, 0, content, 8), QStringLiteral("RESTAURANTE BOM SABOR"));
        // 800 mm of rows would break several times on a sheet such as A4. A roll has no fixed
        // height and must stay in one piece.
        document.addDetail(4, 200).text(QRectF(0, 0, content, 4), [](const Context& c) {
            return QStringLiteral("Linha %1").arg(c.row + 1);
        });
        document.addPageFooter(6).text(QRectF(0, 0, content, 6), QStringLiteral("Volte sempre!"));
        ReportJob job(QStringLiteral("Cupom"));
        job.add(document);
        ASSERT_EQ(job.pageCount(), 1) << width;
        EXPECT_DOUBLE_EQ(job.page(0).size.width(), width);
        // Margins of 2 mm, header 8, rows 800 and footer 6 add up to 818 mm.
        EXPECT_DOUBLE_EQ(job.page(0).size.height(), 2 + 8 + 200 * 4 + 6 + 2);
        // The footer follows the last row directly, at 810 mm, which is also where the bottom
        // margin puts it.
        EXPECT_DOUBLE_EQ(findText(job.page(0), QStringLiteral("Volte sempre"))->box.top(), 2 + 8 + 800);

        // The width is part of the name, so the two passes do not share a file.
        const QString pdf = QDir::temp().filePath(QStringLiteral("qvx_rolo_%1.pdf").arg(width));
        job.writePdf(pdf);
        const QString info = testing::pdfInfo(pdf);
        // The line break in the pattern stops "1" from also matching 10 or more pages.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        // The PDF's page box is in whole points.
        const QString points = QString::number(qRound(width / 25.4 * 72));
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+%1 x").arg(points)))) << info.toStdString();
        const QString text = testing::pdfPageText(pdf, 1);
        // The line break is needed here too, because "Linha 1" is also the start of "Linha 10" and
        // "Linha 100".
        EXPECT_TRUE(text.contains(QStringLiteral("Linha 1\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("Linha 200")));
        QFile::remove(pdf);
    }
}

TEST(ReportLayout, TextIsShrunkOrFittedIntoItsBox)
{
    const QString text = QStringLiteral("CONSULTE PELA CHAVE DE ACESSO EM WWW.NFCE.FAZENDA.GOV.BR");
    Document document;
    Band& band = document.addTitle(40);
    // The same text goes into two boxes 40 mm wide and differs only in the smallest size allowed.
    // At 2 points there is room to shrink until it fits; at 5 there is not.
    band.text(QRectF(0, 0, 40, 5), text).font(font(8)).shrinkToFit(2);
    band.text(QRectF(0, 10, 40, 5), text).font(font(8)).shrinkToFit(5);
    band.text(QRectF(0, 20, 60, 15), QStringLiteral("R$ 1.234,56")).font(font(8)).fillBox();
    const Page page = layoutDocument(document).front();
    std::vector<const TextItem*> texts;
    // std::get throws if the page holds anything but texts, so this also states that the band
    // draws nothing else.
    for (const Primitive& item : page.items)
        texts.push_back(&std::get<TextItem>(item));
    ASSERT_EQ(texts.size(), 3u);

    EXPECT_LT(texts[0]->font.pointSizeF(), 8);
    // The hundredth of a millimetre allows for rounding in the font metrics. A text that fits
    // needs no clipping, as the next check confirms.
    EXPECT_LE(textWidth(text, texts[0]->font), 40.01);
    EXPECT_FALSE(texts[0]->clip);
    // Shrinking stops at its minimum; what still does not fit is cut at the box.
    EXPECT_DOUBLE_EQ(texts[1]->font.pointSizeF(), 5);
    EXPECT_TRUE(texts[1]->clip);
    // Filling grows the text until the box's height or width stops it.
    EXPECT_GT(texts[2]->font.pointSizeF(), 20);
    // Growth is limited in both directions: the text may exceed neither the 60 mm of width nor the
    // 15 mm of height.
    EXPECT_LE(textWidth(QStringLiteral("R$ 1.234,56"), texts[2]->font), 60.01);
    EXPECT_LE(texts[2]->lineHeight, 15.01);
}

// Bounding box of the dark pixels of a picture.
QRect inked(const QImage& image)
{
    // Starts as a null rectangle, which the union ignores, so the first dark pixel defines the
    // box. A page without ink returns it still null, and the caller has to test for that. Pale
    // edge pixels from smoothing fall above the threshold and do not count.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ReportLayout, RotatedTextRunsAlongTheBoxHeight)
{
    for (const double angle : {0.0, 90.0, 270.0}) {
        Document document(PageFormat::custom(60, 60).setMargins({0, 0, 0, 0}));
        // The upright box is the flat one with its sides swapped, 8 x 50 instead of 50 x 8, so the
        // turned text has the same length to run along.
        const QRectF box = angle == 0 ? QRectF(5, 25, 50, 8) : QRectF(25, 5, 8, 50);
        document.addTitle(60).text(box, QStringLiteral("DESTINATÁRIO")).font(font(12, true)).align(Qt::AlignCenter).rotate(angle);
        ReportJob job;
        job.add(document);
        const QRect ink = inked(job.renderPage(0, 100));
        ASSERT_FALSE(ink.isEmpty());
        // Pixels are turned back into millimetres, 0.254 each at 100 dpi. With no margins they
        // compare directly with the box.
        const QRectF inkMm(ink.x() * 25.4 / 100, ink.y() * 25.4 / 100, ink.width() * 25.4 / 100, ink.height() * 25.4 / 100);
        if (angle == 0)
            EXPECT_GT(ink.width(), 3 * ink.height());
        else
            EXPECT_GT(ink.height(), 3 * ink.width()) << angle;
        // The half millimetre of tolerance is about two pixels, enough for rounding at the edges
        // but not for a text turned about the wrong point.
        EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inkMm)) << angle;
    }
}

TEST(ReportLayout, LegacyFontNamesUseTheMetricCompatibleFamilies)
{
    // Without these fonts the system substitutes others and each family below would fail for the
    // same reason, so the test stops here and names the package to install.
    ASSERT_TRUE(liberationFontsInstalled()) << "instale o pacote fonts-liberation2";
    const struct {
        const char* name;
        const QString& family;
    } cases[] = {{"Arial", kSans}, {"Times New Roman", kSerif}, {"Courier New", kMono}, {"Lucida Console", kMono}};
    // QFontInfo reports the font the system really picked, whereas QFont would only repeat the
    // name requested. Two of the old names share the monospaced family.
    for (const auto& c : cases)
        EXPECT_EQ(QFontInfo(font(QString::fromLatin1(c.name), 10)).family(), c.family) << c.name;
}

}  // namespace
}  // namespace qvx::report
