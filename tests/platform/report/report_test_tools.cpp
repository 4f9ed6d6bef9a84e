/*
 * Runs command line programs on files and returns what they print, so that PDFs and barcodes are
 * judged by readers other than the engine. The PDF helpers go through one process runner; the
 * barcode helpers save the picture to a temporary PNG first. The text lookups need no program and
 * walk a page's items directly.
 */
#include "report_test_tools.h"

#include <QProcess>
#include <QTemporaryDir>

namespace qvx::report::testing {

ToolResult runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start or overruns a minute gives the default result, exit code -1 and
    // no output; a crash also gives -1, but keeps its output.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

QString pdfPageText(const QString& pdf, int page)
{
    const QString p = QString::number(page);
    // First and last page are the same number, and the final "-" sends the text to standard
    // output.
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), p, QStringLiteral("-l"), p, QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .output;
}

QString pdfInfo(const QString& pdf, bool xmp)
{
    QStringList arguments;
    if (xmp)
        arguments << QStringLiteral("-meta");
    return runTool(QStringLiteral("pdfinfo"), arguments << pdf).output;
}

namespace {

QByteArray zbar(const QImage& image, QStringList options)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(file))
        return {};
    QProcess process;
    process.start(QStringLiteral("zbarimg"), options << QStringLiteral("-q") << file);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

}  // namespace

QStringList decodeBarcodes(const QImage& image)
{
    return QString::fromUtf8(zbar(image, {})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray decodeRawBytes(const QImage& image)
{
    QByteArray bytes = zbar(image, {QStringLiteral("--raw"), QStringLiteral("-Sbinary")});
    // Drops only the one line end that closes the output; earlier ones may be data.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

const TextItem* findText(const Page& page, const QString& text)
{
    // The pointer leads into `page`, so the page must outlive it.
    for (const Primitive& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->lines.join(QLatin1Char(' ')).contains(text))
            return t;
    return nullptr;
}

QString allText(const Page& page)
{
    QStringList texts;
    for (const Primitive& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item))
            texts << t->lines.join(QLatin1Char(' '));
    return texts.join(QLatin1Char('\n'));
}

}  // namespace qvx::report::testing
