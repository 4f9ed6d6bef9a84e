#pragma once
// The boxes of the A4 fiscal forms: a frame with its caption in small letters at the top
// and its value below; a value that wraps makes the box and its band taller.

#include <QFont>
#include <QRectF>
#include <QString>

#include "platform/report/band.h"

namespace qvx {

struct TEstiloCaixa {
    QFont rotulo;
    QFont valor;
    double pena = 0.2;  // frame width, mm
    // How the box follows a band laid out wider or narrower than designed.
    report::HorizontalAnchor acompanha = report::HorizontalAnchor::Left;
};

// The value's element, for its alignment or colour.
report::TextElement& Caixa(report::Band& faixa, const QRectF& retangulo, const QString& rotulo, const QString& valor,
                           const TEstiloCaixa& estilo, bool cresce = false);

}  // namespace qvx
