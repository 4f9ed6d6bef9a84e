/*
 * Maps older font names to the Liberation families and builds the report fonts. font() calls
 * ensureFonts first, so the substitutions are registered by the time a report font is built; a
 * missing family gives a warning, not an error.
 */
#include "platform/report/report_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace qvx::report {

namespace {

void installSubstitutions()
{
    const struct {
        const char* legacy;
        const QString& family;
    } substitutions[] = {
        {"Arial", kSans},          {"Helvetica", kSans},         {"Sans", kSans},
        {"Times New Roman", kSerif}, {"Times", kSerif},
        {"Courier New", kMono},    {"Courier", kMono},           {"Lucida Console", kMono},
    };
    for (const auto& s : substitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.legacy), s.family);
    // QFontDatabase needs a QGuiApplication, so without one the check is skipped.
    if (QGuiApplication::instance() && !liberationFontsInstalled())
        qWarning("Fontes Liberation ausentes (pacote fonts-liberation2): os relatórios podem sair diferentes.");
}

}  // namespace

// Once per process, whichever thread lays out the first report.
void ensureFonts()
{
    // The comma expression gives the void call a value, so that a local static can run it; other
    // threads wait until that initialisation ends.
    static const bool installed = (installSubstitutions(), true);
    (void)installed;
}

bool liberationFontsInstalled()
{
    const QStringList families = QFontDatabase::families();
    return families.contains(kSans) && families.contains(kSerif) && families.contains(kMono);
}

QFont font(const QString& family, double points, bool bold, bool italic)
{
    ensureFonts();
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return f;
}

// Naming kSans selects the four-argument overload, so this does not call itself.
QFont font(double points, bool bold) { return font(kSans, points, bold); }

}  // namespace qvx::report
