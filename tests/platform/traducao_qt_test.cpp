// Qt's own dialogs and menus speak Portuguese once the program has loaded Qt's translation
// (Debian's qt6-translations-l10n, which scripts/install-deps.sh installs): the buttons and
// labels of a file dialog, as the XML import opens one, and a field's right-click menu.
// Without the catalogue nothing is said and the texts stay Qt's own.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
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

}  // namespace
}  // namespace qvx::teste
