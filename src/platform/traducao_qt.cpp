#include "platform/traducao_qt.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qvx {
namespace {

QLocale localeBrasil() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString dataArquivoBrasil(const QDateTime& momento)
{
    return momento.isValid() ? localeBrasil().toString(momento, QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

// The file dialog's list: its kind, size and date columns are written by Qt's file model in
// the machine's locale and in English words Qt's catalogue lacks ("Folder", "xml File",
// "17 Dec 2026 14:44"); here they are Brazilian: "Pasta", "Arquivo XML", "17/12/2026 14:44".
class ListaArquivosBrasil : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (papel != Qt::DisplayRole || !arquivos || indice.column() < 1 || indice.column() > 3)
            return QIdentityProxyModel::data(indice, papel);
        const QModelIndex origem = mapToSource(indice);
        const QFileInfo info = arquivos->fileInfo(origem);
        switch (indice.column()) {
        case 1:
            return info.isDir() ? QString() : localeBrasil().formattedDataSize(info.size(), 2, QLocale::DataSizeTraditionalFormat);
        case 2:
            return textoTipo(info);
        default:
            return dataArquivoBrasil(arquivos->lastModified(origem));
        }
    }

private:
    static QString textoTipo(const QFileInfo& info)
    {
        if (info.isRoot())
            return QStringLiteral("Unidade");
        if (info.isDir())
            return QStringLiteral("Pasta");
        const QString sufixo = info.suffix();
        return sufixo.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + sufixo.toUpper();
    }
};

// Every file dialog the program opens (the static getOpen/getSave as much as its own) gets
// the Brazilian list when it is first shown: its views exist only then.
class DialogosArquivoBrasil : public QObject {
public:
    explicit DialogosArquivoBrasil(QObject* app) : QObject(app) { setObjectName(nome()); }
    static QString nome() { return QStringLiteral("dialogosArquivoBrasil"); }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show)
            if (auto* dialogo = qobject_cast<QFileDialog*>(alvo); dialogo && !dialogo->proxyModel())
                dialogo->setProxyModel(new ListaArquivosBrasil(dialogo));
        return false;
    }
};

void instalaDialogosArquivo(QCoreApplication* app)
{
    if (!qobject_cast<QApplication*>(app) || app->findChild<QObject*>(DialogosArquivoBrasil::nome(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new DialogosArquivoBrasil(app));
}

}  // namespace

bool instalaTraducaoQt(const QString& pasta)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    instalaDialogosArquivo(app);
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
