#pragma once
// The instalment grid of the entry forms: due date, document, kind, amount and history,
// the amount edited with the amount editor.

#include <QList>
#include <QStyledItemDelegate>

#include "backoffice/contas/regras_contas.h"

class QTableWidget;

namespace qvx::backoffice {

enum ColunaParcela { kColVencimento = 0, kColDocumento, kColEspecie, kColValor, kColHistorico };

// Sets the grid's columns and its amount editor.
void preparaGradeParcelas(QTableWidget& grade);
// Replaces the grid's rows; `especie` shown as its text, kept in the cell's data.
void mostraParcelas(QTableWidget& grade, const QList<ParcelaConta>& parcelas, int especie, const QString& texto_especie,
                    const QString& historico);
double valorParcela(const QTableWidget& grade, int linha);
QDate vencimentoParcela(const QTableWidget& grade, int linha);

class DelegadoValor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

// Dates edited and shown as "dd/mm/yyyy", whatever the machine's locale.
class DelegadoData : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

}  // namespace qvx::backoffice
