#include "registers/servicos_shell.h"

#include <QDialog>

#include "platform/prompt.h"

namespace qvx {

// Stand-ins until the shell's screen registry, record picker, main window and permission
// services are part of this build.
int abreModal(QDialog& dialog) { return dialog.exec(); }

std::optional<int> abreTela(const QString& nome, QWidget*, const QVariantMap&, const QString& legenda)
{
    informar(QStringLiteral("A tela \"%1\" ainda não está disponível nesta versão do sistema.")
                 .arg(legenda.isEmpty() ? nome : legenda));
    return std::nullopt;
}

std::optional<QVariant> buscaRegistro(QWidget*, const BuscaRegistro&) { return std::nullopt; }

void atualizaContagemProdutos() {}

bool permiteCadastroProdutos() { return true; }

}  // namespace qvx
