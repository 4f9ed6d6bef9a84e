/*
 * Fills a five-column table with instalments, lets the user edit them and reads amounts and due
 * dates back. The cells themselves are the store: dates and amounts sit under Qt::EditRole as
 * typed values, which the two delegates turn into text for display and into editors for input.
 * preparaGradeParcelas has to run first, since it creates the columns and installs the delegates;
 * mostraParcelas then replaces the rows on each call.
 */
#include "backoffice/contas/grade_parcelas.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTableWidget>

#include "backoffice/comum/campos_contas.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {

QWidget* DelegadoValor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    CampoNumero* campo = campoValor("edValorParcela");
    // a refusal names the column
    campo->setNomeCampo(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    // The view places the editor inside the widget it passes in, so the field, made without a
    // parent, is adopted here.
    campo->setParent(parent);
    return campo;
}

void DelegadoValor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cast holds because this delegate's createEditor hands out a CampoNumero.
    static_cast<CampoNumero*>(editor)->setValue(index.data(Qt::EditRole).toDouble());
}

void DelegadoValor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* campo = static_cast<CampoNumero*>(editor);
    // Text still being typed is turned into a value before it is read.
    campo->interpretText();
    // a refused text changes nothing in the grid: the instalment keeps its value, and says why
    const std::optional<double> valor = campo->valor();
    if (!valor) {
        avisar(campo->motivoRecusa());
        return;
    }
    model->setData(index, *valor, Qt::EditRole);
}

QString DelegadoValor::displayText(const QVariant& value, const QLocale&) const
{
    return br::formatFloat(QStringLiteral("#,##0.00"), value.toDouble());
}

QWidget* DelegadoData::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // No setEditorData or setModelData is needed for dates: the base class moves the value through
    // the editor's user property, which in a QDateEdit is its date.
    QDateEdit* campo = campoData("edVencimentoParcela", index.data(Qt::EditRole).toDate());
    campo->setParent(parent);
    return campo;
}

QString DelegadoData::displayText(const QVariant& value, const QLocale&) const { return br::date(value.toDate()); }

void preparaGradeParcelas(QTableWidget& grade)
{
    grade.setColumnCount(5);
    grade.setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"),
                                     QStringLiteral("Espécie"), QStringLiteral("Valor"), QStringLiteral("Histórico")});
    // A view does not take ownership of a column delegate, so the grid is made its parent and
    // deletes it.
    grade.setItemDelegateForColumn(kColValor, new DelegadoValor(&grade));
    grade.setItemDelegateForColumn(kColVencimento, new DelegadoData(&grade));
    grade.horizontalHeader()->setStretchLastSection(true);
}

void mostraParcelas(QTableWidget& grade, const QList<ParcelaConta>& parcelas, int especie, const QString& texto_especie,
                    const QString& historico)
{
    const QSignalBlocker bloqueio(grade);  // no total of a half-filled row
    grade.setRowCount(0);
    grade.setRowCount(int(parcelas.size()));
    for (int l = 0; l < parcelas.size(); ++l) {
        auto* vencimento = new QTableWidgetItem;
        vencimento->setData(Qt::EditRole, parcelas[l].vencimento);
        // The instalment number has no column of its own and travels hidden in the due date's
        // cell.
        vencimento->setData(Qt::UserRole, parcelas[l].numero);
        grade.setItem(l, kColVencimento, vencimento);
        grade.setItem(l, kColDocumento, new QTableWidgetItem(parcelas[l].documento));
        auto* tipo = new QTableWidgetItem(texto_especie);
        tipo->setData(Qt::UserRole, especie);
        // Typing over the text would leave the code in UserRole unchanged, so the cell is
        // read-only.
        tipo->setFlags(tipo->flags() & ~Qt::ItemIsEditable);
        grade.setItem(l, kColEspecie, tipo);
        auto* valor = new QTableWidgetItem;
        valor->setData(Qt::EditRole, parcelas[l].valor);
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade.setItem(l, kColValor, valor);
        grade.setItem(l, kColHistorico, new QTableWidgetItem(historico));
    }
}

double valorParcela(const QTableWidget& grade, int linha)
{
    // item() gives null for an empty cell or a row out of range, which then counts as 0.
    const QTableWidgetItem* item = grade.item(linha, kColValor);
    return item ? item->data(Qt::EditRole).toDouble() : 0.0;
}

QDate vencimentoParcela(const QTableWidget& grade, int linha)
{
    const QTableWidgetItem* item = grade.item(linha, kColVencimento);
    return item ? item->data(Qt::EditRole).toDate() : QDate();
}

}  // namespace qvx::backoffice
