#pragma once
// Qt's own texts (the standard dialogs' buttons and labels, a field's right-click menu) in
// Brazilian Portuguese: Qt's translation catalogue "qt_pt_BR", from Qt's translations folder
// (Debian's qt6-translations-l10n). Where it is missing the texts stay in Qt's English and
// nothing is said: the program works the same. What the catalogue cannot reach, a file
// dialog's list (its kinds, sizes and dates, written in the machine's locale), is Brazilian
// either way: "Pasta", "1,50 kB", "17/12/2026 14:44".

#include <QString>

namespace qvx {

// Installs the translation on the running application (and, on a widget application, the
// file dialogs' Brazilian list); false when there was no catalogue to load.
// `pasta` empty is Qt's translations folder.
bool instalaTraducaoQt(const QString& pasta = {});

}  // namespace qvx
