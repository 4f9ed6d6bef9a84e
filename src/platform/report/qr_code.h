#pragma once
// QR codes through libqrencode.

#include <QByteArray>
#include <QImage>
#include <vector>

namespace qvx::report {

enum class QrLevel { Low, Medium, Quartile, High };

struct QrMatrix {
    int size = 0;            // modules per side
    std::vector<bool> dark;  // row by row
};

// Encodes the bytes as they are (UTF-8 text is passed as its bytes). Throws ReportError
// when the data is empty or too long for a QR code.
QrMatrix qrEncode(const QByteArray& data, QrLevel level = QrLevel::Medium);

// The code as a picture of one pixel per module, dark modules black and light ones white,
// with a light border of quietZone modules; the layouts scale the picture.
QImage qrImage(const QByteArray& data, QrLevel level = QrLevel::Medium, int quietZone = 1);

}  // namespace qvx::report
