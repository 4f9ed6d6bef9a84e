#pragma once
// Qt's own texts (the standard dialogs' buttons and labels, a field's right-click menu) in
// Brazilian Portuguese: Qt's translation catalogue "qt_pt_BR", from Qt's translations folder
// (Debian's qt6-translations-l10n). Where it is missing the texts stay in Qt's English and
// nothing is said: the program works the same.

#include <QString>

namespace qvx {

// Installs the translation on the running application; false when there was none to load.
// `pasta` empty is Qt's translations folder.
bool instalaTraducaoQt(const QString& pasta = {});

}  // namespace qvx
