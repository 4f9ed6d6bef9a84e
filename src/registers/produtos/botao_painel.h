#pragma once
// The coloured button panels of the register windows: a flat button on its colour that
// lightens while the mouse is over it.

#include <QColor>
#include <QPushButton>

namespace qvx::cadastros {

QPushButton* criaBotaoPainel(QWidget* parent, const char* nome, const QString& texto, const QColor& normal,
                             const QColor& realce);

// The pairs in use (normal, under the mouse).
inline const QColor kAzul{0x00, 0x73, 0xD7}, kAzulRealce{0x22, 0x9B, 0xFF};
inline const QColor kVerde{0x72, 0xBD, 0x20}, kVerdeRealce{0x92, 0xDE, 0x3D};
inline const QColor kVermelho{0xFF, 0x46, 0x50}, kVermelhoRealce{0xFF, 0x6C, 0x74};
inline const QColor kAmarelo{0xFF, 0xC8, 0x00}, kAmareloRealce{0xFF, 0xCD, 0x20};

}  // namespace qvx::cadastros
