#pragma once
// Outside checks of what the engine produced: poppler for PDFs, zbar for barcodes, and
// lookups in laid-out pages.

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/report/page.h"

namespace qvx::report::testing {

struct ToolResult {
    int exitCode = -1;
    QString output;
};
ToolResult runTool(const QString& program, const QStringList& arguments);

// Text of one page (from 1) of a PDF, by pdftotext.
QString pdfPageText(const QString& pdf, int page);
// pdfinfo's report.
QString pdfInfo(const QString& pdf, bool xmp = false);
// Every symbol zbarimg reads in the picture, as "TYPE:data".
QStringList decodeBarcodes(const QImage& image);
// The bytes of the symbols read, without any guess of their character set.
QByteArray decodeRawBytes(const QImage& image);

// The first text item of the page whose lines joined by blanks contain the text.
const TextItem* findText(const Page& page, const QString& text);
QString allText(const Page& page);

}  // namespace qvx::report::testing
