#include "platform/traducao_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qvx {

bool instalaTraducaoQt(const QString& pasta)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString onde = pasta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : pasta;
    // owned by the application, so it lives as long as the texts it translates
    auto* traducao = new QTranslator(app);
    // "qt_pt_BR" is the catalogue that gathers the modules' own ("qtbase_pt_BR", ...)
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"), QStringLiteral("_"),
                        onde) ||
        !QCoreApplication::installTranslator(traducao)) {
        delete traducao;
        return false;
    }
    return true;
}

}  // namespace qvx
