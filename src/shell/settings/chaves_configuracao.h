#pragma once
// Keys of the terminal's settings file read by more than one part of the shell, kept here
// so that each reads them without depending on the other.

#include <QString>

namespace qvx {

// The maker's web page, opened by the logo of the main window's footer and shown in the
// login's banners; an installation setting without a built-in value.
inline const QString kChaveSiteFabricante = QStringLiteral("SITEFABRICANTE");

}  // namespace qvx
