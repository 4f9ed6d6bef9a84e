/*
 * Encodes bytes with libqrencode and copies the modules into a QrMatrix, so callers hold no
 * library memory. qrImage goes through qrEncode, so both refuse the same input with ReportError,
 * and paints the matrix into a picture.
 */
#include "platform/report/qr_code.h"

#include <memory>
#include <qrencode.h>

#include "platform/report/report_error.h"

namespace qvx::report {
namespace {

QRecLevel toQrencode(QrLevel level)
{
    switch (level) {
    case QrLevel::Low: return QR_ECLEVEL_L;
    case QrLevel::Medium: return QR_ECLEVEL_M;
    case QrLevel::Quartile: return QR_ECLEVEL_Q;
    case QrLevel::High: return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M;
}

}  // namespace

QrMatrix qrEncode(const QByteArray& data, QrLevel level)
{
    if (data.isEmpty())
        throw ReportError(QStringLiteral("O conteúdo do QR Code está vazio."));
    // Version 0 lets the library pick the smallest symbol that fits. The deleter releases the code
    // also when the copy below throws.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          toQrencode(level)),
        &QRcode_free);
    if (!code)
        throw ReportError(QStringLiteral("Não foi possível gerar o QR Code: o conteúdo tem %1 bytes, mais do que "
                                         "cabe num QR Code.")
                              .arg(data.size()));
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    // Bit 0 of a libqrencode module byte is its colour; the higher bits tell what the module is
    // for and are masked off.
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = code->data[i] & 1;
    return matrix;
}

QImage qrImage(const QByteArray& data, QrLevel level, int quietZone)
{
    const QrMatrix matrix = qrEncode(data, level);
    // A negative border counts as 0. A 21-module code with a border of 1 gives a picture 23 pixels
    // wide.
    const int border = std::max(0, quietZone);
    const int side = matrix.size + 2 * border;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < matrix.size; ++y)
        for (int x = 0; x < matrix.size; ++x)
            if (matrix.dark[size_t(y) * size_t(matrix.size) + size_t(x)])
                image.setPixel(x + border, y + border, 1);
    return image;
}

}  // namespace qvx::report
