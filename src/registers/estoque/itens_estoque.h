#pragma once
// What the adjustment and the transfer share: the two item kinds, the checks that keep one
// kind per list and each item once, the active sectors of their combos, the picker of
// the items that have a balance in one sector, and the item entry with its list.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "registers/comum/recusa.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace qvx {
class CampoNumero;
}

namespace qvx::cadastros {

inline const QString kItemProduto = QStringLiteral("M");
inline const QString kItemIngrediente = QStringLiteral("C");
inline const QString kTituloAlerta = QStringLiteral("ALERTA");

struct ItemDaLista {
    int id;        // mat_001 or id_composicao
    QString tipo;  // kItemProduto or kItemIngrediente
};

inline const QString kItemJaNaLista = QStringLiteral("ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!");

// The item's kind against the list's current row, then the item against every row; both
// name `campoCodigo` to be focused. A repeated item also empties code and quantity.
Verificacao verificaTipoDaLista(const QList<ItemDaLista>& lista, int linhaAtual, const QString& tipo,
                                const QString& campoCodigo);
Verificacao verificaItemRepetido(const QList<ItemDaLista>& lista, const ItemDaLista& item,
                                 const QString& campoCodigo);

// The quantity editor "Quantidade" with `decimais` decimals from `minimo` to `maximo`. The
// value typed, 0 for an empty text or one the editor refuses.
void editorQuantidade(CampoNumero* editor, int decimais, double minimo, double maximo);
double quantidadeDigitada(const CampoNumero* editor);

// A date edit "dd/mm/yyyy" with its calendar, on today.
QDateEdit* criaEditData(const QString& nome, QWidget* pai);
// The company's active sectors into the combo (id as item data); the first is chosen.
void preencheSetoresAtivos(QComboBox* combo);
// The chosen sector's id, 0 for none.
int setorEscolhido(const QComboBox* combo);

// The record picker of the products (or ingredients) with a balance in the sector; the
// chosen code (mat_004 or codigo_ref). Products show their sale price or their cost as "Preço".
enum class PrecoMostrado { Venda, Custo };
std::optional<QString> buscaItemDoSetor(QWidget* owner, const QString& tipo, int idSetor, PrecoMostrado preco);

// A cell of the lists, which the user reads but does not edit.
QTableWidgetItem* celulaLista(const QString& texto);
// "DESEJA REALMENTE EXCLUIR ESSE PRODUTO?", before a row leaves the list.
bool confirmaExclusaoLinha();

// Who may adjust or move stock: the support user and an administrator as they are (0),
// anyone else once confirmed for b_permite_transferencia_estoque (the confirming user);
// nothing when refused.
std::optional<int> ResponsavelEstoque(QWidget* sender);

// The item entry of both windows: the code with its picker, the item's description, the
// quantity, "INSERIR", and the list of what was inserted, each row with its "Excluir".
struct EntradaListaEstoque {
    QLineEdit* edCodigo = nullptr;
    QPushButton* btPesquisar = nullptr;
    QLabel* lbDescricao = nullptr;
    CampoNumero* edQuantidade = nullptr;
    QPushButton* btInserir = nullptr;
    QTableWidget* gdItens = nullptr;

    // The quantity as `editorQuantidade` reads it; the list's captions end with the empty
    // one of the "Excluir" column.
    void montaEntrada(QWidget* pai, int decimais, double maximo, const QStringList& titulos);
    // The window's captioned fields `antes`, two to a row from the second row of a
    // four-column grid (the first is the window's), then "CÓDIGO" with code, picker and
    // description, and "QUANTIDADE" with the quantity and "INSERIR".
    void poeNaGrade(QGridLayout* grade, QWidget* pai, const QList<QPair<QString, QWidget*>>& antes) const;
    // One row of texts per item, "Excluir" calling `excluir` with the row, the cursor on
    // the last row.
    void mostraLinhas(const QList<QStringList>& linhas, const std::function<void(int)>& excluir) const;

    // "Excluir" of a row: true when the user confirmed and the row left `lista`; the code
    // takes the focus again unless the row was not in the list.
    template <class Linha>
    bool excluiLinha(QList<Linha>& lista, int linha) const
    {
        if (linha < 0 || linha >= lista.size())
            return false;
        const bool excluir = confirmaExclusaoLinha();
        if (excluir)
            lista.removeAt(linha);
        focaCodigo();
        return excluir;
    }
    void focaCodigo() const;
    // A typed quantity the editor refuses (a dot not followed by three digits, a letter, a
    // sign, below the minimum): told naming the field, which takes the focus; false when none.
    bool recusaQuantidade() const;
};

// A list grid named `nome`: whole rows, one at a time, the second column stretched.
QTableWidget* gradeLista(const QString& nome, const QStringList& titulos, QWidget* pai);

}  // namespace qvx::cadastros
