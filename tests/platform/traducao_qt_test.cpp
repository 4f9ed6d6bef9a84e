// Qt's own dialogs and menus speak Portuguese once the program has loaded Qt's translation
// (Debian's qt6-translations-l10n, which scripts/install-deps.sh installs): the buttons and
// labels of a file dialog, as the XML import opens one, and a field's right-click menu.
// Without the catalogue nothing is said and the texts stay Qt's own. The dialog's list of
// files is Brazilian whatever the machine's locale (the tests run in "C").

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "platform/traducao_qt.h"

namespace qvx::teste {
namespace {

// The button texts and the labels of a file dialog that opens an XML file.
QStringList textosDialogoArquivo()
{
    QFileDialog d(nullptr, QStringLiteral("Importar XML"), QDir::tempPath(), QStringLiteral("XML (*.xml)"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList textos;
    for (const QPushButton* b : d.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        textos << b->text();
    for (const char* nome : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        textos << d.findChild<QLabel*>(QString::fromLatin1(nome))->text();
    return textos;
}

QStringList menuDoCampo()
{
    QLineEdit campo;
    const std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
    QStringList textos;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            textos << a->text().section(QLatin1Char('\t'), 0, 0);
    return textos;
}

TEST(TraducaoQt, FileDialogAndFieldMenuInPortugueseAndSilentWithoutTheCatalogue)
{
    // a folder without Qt's catalogue: nothing installed, Qt's own texts
    const QTemporaryDir vazia;
    ASSERT_TRUE(vazia.isValid());
    EXPECT_FALSE(instalaTraducaoQt(vazia.path()));
    EXPECT_EQ(textosDialogoArquivo(),
              (QStringList{"&Open", "Cancel", "Look in:", "File &name:", "Files of type:"}));

    // Qt's translations folder, as the program loads it at start
    ASSERT_TRUE(instalaTraducaoQt()) << "qt6-translations-l10n não instalado";
    EXPECT_EQ(textosDialogoArquivo(),
              (QStringList{"&Abrir", "Cancelar", "Procurar em:", "&Nome do arquivo:", "Arquivos do tipo:"}));
    EXPECT_EQ(menuDoCampo(),
              (QStringList{"&Desfazer", "&Refazer", "Recor&tar", "&Copiar", "C&olar", "Excluir", "Selecionar tudo"}));
}

// The file dialog's detail list, as the import's "Selecionar" shows it: a folder and an XML
// file with their kind, size and date in Brazilian words and numbers.
TEST(TraducaoQt, TheFileDialogsListShowsKindsSizesAndDatesTheBrazilianWay)
{
    instalaTraducaoQt();
    const QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("notas")));
    QFile nota(pasta.filePath(QStringLiteral("nota.xml")));
    ASSERT_TRUE(nota.open(QIODevice::WriteOnly));
    nota.write(QByteArray(1536, 'x'));
    const QDateTime quando(QDate(2026, 12, 17), QTime(14, 5));
    ASSERT_TRUE(nota.setFileTime(quando, QFileDevice::FileModificationTime));
    nota.close();

    QFileDialog d(nullptr, QStringLiteral("Selecionar"), pasta.path(), QStringLiteral("Arquivo XML (*.xml)"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto* lista = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(lista);
    const auto linhas = [&] {
        QStringList l;
        const QAbstractItemModel* m = lista->model();
        for (int i = 0; i < m->rowCount(lista->rootIndex()); ++i) {
            QStringList colunas;
            for (int c = 0; c < 4; ++c)
                colunas << m->index(i, c, lista->rootIndex()).data().toString();
            l << colunas.join(QLatin1Char('|'));
        }
        l.sort();
        return l;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhas().size() == 2; }, 10000)) << linhas().join(QLatin1Char(' ')).toStdString();
    const QStringList l = linhas();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^nota\\.xml\\|1,50 kB\\|Arquivo XML\\|\\d\\d/\\d\\d/2026 \\d\\d:\\d\\d$"))
                    .match(l.value(0))
                    .hasMatch())
        << l.value(0).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^notas\\|\\|Pasta\\|\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                    .match(l.value(1))
                    .hasMatch())
        << l.value(1).toStdString();
}

}  // namespace
}  // namespace qvx::teste
