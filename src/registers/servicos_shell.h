#pragma once
// What the registers' windows ask of the shell: the other screens they open, the record
// picker, the main window's product counts and the product permission. One place, so the
// windows stay free of how the shell provides them.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class QDialog;
class QWidget;

namespace qvx {

// Shows a window of the registers modally; its result.
int abreModal(QDialog& dialog);

// Opens a screen by its name ("TfrmMovimentoEstoque", "TfrmDetalheCategoria", ...) modally;
// its result, nothing when it did not open.
std::optional<int> abreTela(const QString& nome, QWidget* owner, const QVariantMap& args = {},
                            const QString& legenda = {});

struct BuscaRegistro {
    QString sql;                  // the select, without where
    QString filtro;               // fixed condition (program text), empty for none
    QStringList descricoes;       // captions of the columns, in the query's order
    int indiceRetorno = 0;        // column whose value is returned
    int indiceFiltro = 0;         // search column offered first
};
// The record picker; the chosen row's value, nothing when cancelled.
std::optional<QVariant> buscaRegistro(QWidget* owner, const BuscaRegistro& busca);

// The main window's product counts, after a product was saved.
void atualizaContagemProdutos();

// The logged user's b_acesso_produtos, through the permission check (which shows its
// message when refused).
bool permiteCadastroProdutos();

}  // namespace qvx
