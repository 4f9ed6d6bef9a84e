#pragma once
// What the adjustment and the transfer share: the two item kinds, the checks that keep one
// kind per list and each item once, the active sectors of their combos and the picker of
// the items that have a balance in one sector.

#include <QList>
#include <QString>
#include <optional>

#include "registers/comum/recusa.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidgetItem;
class QWidget;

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

// A quantity edit in Brazilian notation with `decimais` decimals: a value above `maximo`
// cannot be typed, one below `minimo` is not acceptable. The value typed, 0 for an empty or
// unacceptable text.
void editorQuantidade(QLineEdit* editor, int decimais, double minimo, double maximo);
double quantidadeDigitada(const QLineEdit* editor);

// A date edit "dd/mm/yyyy" with its calendar, on today.
QDateEdit* criaEditData(const QString& nome, QWidget* pai);
// A cell of the lists, which the user reads but does not edit.
QTableWidgetItem* celulaLista(const QString& texto);
// "DESEJA REALMENTE EXCLUIR ESSE PRODUTO?", before a row leaves the list.
bool confirmaExclusaoLinha();

// The company's active sectors into the combo (id as item data); the first is chosen.
void preencheSetoresAtivos(QComboBox* combo);
// The chosen sector's id, 0 for none.
int setorEscolhido(const QComboBox* combo);

// The record picker of the products (or ingredients) with a balance in the sector; the
// chosen code (mat_004 or codigo_ref). Products show their sale price or their cost as "Preço".
enum class PrecoMostrado { Venda, Custo };
std::optional<QString> buscaItemDoSetor(QWidget* owner, const QString& tipo, int idSetor, PrecoMostrado preco);

}  // namespace qvx::cadastros
