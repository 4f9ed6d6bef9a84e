#pragma once
// What the price adjustment and the labels share to choose products: the picker over the
// company's active products, the description of a typed code, the category list that
// starts with "(TODAS)", and the filter line and checked product grid built on them.

#include <QString>
#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace qvx::cadastros {

// The chosen product's code (mat_004); nothing when cancelled.
std::optional<QString> buscaProdutoAtivo(QWidget* owner);

// The description of the company's product with that code; an empty code gives an empty
// text, an unknown one the warning "Produto não encontrada(o)!" and an empty text.
QString descricaoDoCodigo(const QString& codigo);

// "(TODAS)" followed by the company's categories.
void preencheCategorias(QComboBox* combo);
// Nothing for "(TODAS)".
std::optional<int> categoriaEscolhida(const QComboBox* combo);

// The filter of both windows: the code with its picker button and the read-only
// description, the categories and "Somente Ativos" (checked).
struct PainelFiltroProdutos {
    QLineEdit* edCodigo = nullptr;
    QPushButton* btBuscaProduto = nullptr;
    QLineEdit* edDescricao = nullptr;
    QComboBox* cbCategoria = nullptr;
    QCheckBox* ckSomenteAtivos = nullptr;

    static PainelFiltroProdutos Monta(QWidget* painel);
    // Code, button and description on one line, the description stretched.
    QHBoxLayout* linhaProduto() const;
    // The description follows the code: a product picked with the button, or a code typed
    // and left.
    void liga(QWidget* dono) const;
};

// The product grid `gdProdutos` with its captions, the first column the marks.
QTableWidget* GradeProdutos(QWidget* painel, const QStringList& titulos);
// A cell the user reads but never edits.
QTableWidgetItem* celulaFixa(const QString& texto);
// A row's mark; `selecionavel` lets the row be chosen through it too.
QTableWidgetItem* celulaMarca(bool marcado, bool selecionavel);

}  // namespace qvx::cadastros
