/*
 * Builds the input fields of the finance screens, turns a typed code into a name through a query,
 * and moves query results into a grid whose ticked rows can be read back. The grid functions
 * depend on each other: preencheGrade stores each row's key in the tick item of column 0, and
 * idsMarcados later reads it from there.
 */
#include "backoffice/comum/campos_contas.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "backoffice/comum/relatorio_contas.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

const QString kSqlNomeFornecedor =
    QStringLiteral("select nome_fantasia from fornecedor where id_fornecedor = :id and id_empresa = :emp");
// An account that exists but is not payable, or has another id_situacao, gives no row, so
// buscaCodigo treats it as unknown.
const QString kSqlNomeConta = QStringLiteral(
    "select descricao from conta where b_pagar and id_situacao = 4 and id_conta = :id and id_empresa = :emp");
// concat skips null parts, so a missing agencia still leaves a label, where || would make the
// whole text null.
const QString kSqlNomeContaCorrente = QStringLiteral(
    " select cast(concat('AG: ', agencia,  ' | CC: ',conta, ' | ', banco) as varchar(100))  from contacorrente "
    "where id_situacao = 4 and id_contacorrente = :id and id_empresa = :emp");

CampoNumero* campoValor(const char* nome, double maximo)
{
    CampoNumero* campo = campoNumero(nome, 2, nullptr);
    campo->setRange(0, maximo);
    return campo;
}

QLineEdit* campoCodigo(const char* nome)
{
    auto* edit = nomeado(new QLineEdit, nome);
    // Nine digits at most keep a typed code within int: 999999999 is below 2147483647. The edit
    // owns the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    edit->setMaximumWidth(90);
    return edit;
}

QList<int> todasAsColunas(const QStringList& titulos)
{
    QList<int> colunas;
    for (int i = 0; i < titulos.size(); ++i)
        colunas << i;
    return colunas;
}

// An empty field clears the label without a query or a warning, so an optional code can be left
// blank.
int buscaCodigo(QLineEdit* edit, QLabel* rotulo, const QString& sql, const QString& registro)
{
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty()) {
        rotulo->clear();
        return 0;
    }
    const int codigo = texto.toInt();  // digits only; a code too long for a number counts as 0
    const db::Result r = db::mainConnection().exec(
        sql, {{QStringLiteral("id"), codigo}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        avisar(registro + QStringLiteral(" não encontrada(o)!"));
        edit->clear();
        rotulo->clear();
        return 0;
    }
    rotulo->setText(r.text(0, 0));
    return codigo;
}

void preencheGrade(QTableWidget& grade, const db::Result& r, const QStringList& campos, const QStringList& titulos,
                   bool marcavel)
{
    // With ticks the fields move one column right: campos[0] goes to column 1.
    const int desloca = marcavel ? 1 : 0;
    grade.clear();
    grade.setColumnCount(int(campos.size()) + desloca);
    QStringList cabecalhos = titulos;
    if (marcavel)
        cabecalhos.prepend(QString());
    grade.setHorizontalHeaderLabels(cabecalhos);
    // The rows must exist before setItem, which does not place an item outside the grid's size.
    grade.setRowCount(r.rowCount());
    for (int l = 0; l < r.rowCount(); ++l) {
        if (marcavel) {
            auto* marca = new QTableWidgetItem;
            marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            marca->setCheckState(Qt::Unchecked);
            // The key comes from the result's column 0 whether or not campos shows it, so the
            // query must select it first.
            marca->setData(Qt::UserRole, r.value(l, 0));
            grade.setItem(l, 0, marca);
        }
        for (int c = 0; c < campos.size(); ++c) {
            const int indice = r.columnIndex(campos[c]);
            QString texto;
            // A field the result lacks, or a null, leaves an empty cell.
            if (indice >= 0 && !r.isNull(l, indice)) {
                const QVariant v = r.value(l, indice);
                if (v.typeId() == QMetaType::QDate)
                    texto = TextoCampo(r, l, indice, FormatoColuna::Data);
                else if (v.typeId() == QMetaType::QDateTime)
                    texto = TextoCampo(r, l, indice, FormatoColuna::DataHora);
                else if (v.typeId() == QMetaType::Double)
                    texto = TextoCampo(r, l, indice, FormatoColuna::Valor);
                else
                    texto = r.text(l, indice);
            }
            auto* item = new QTableWidgetItem(texto);
            // Without ItemIsEditable the cell can be selected but not typed over.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grade.setItem(l, c + desloca, item);
        }
    }
    alargaAosTitulos(grade);
}

// Rows come in ascending order. In a grid filled without ticks, column 0 has no check state, which
// reads as unchecked, so the list is empty.
QList<int> linhasMarcadas(const QTableWidget& grade)
{
    QList<int> linhas;
    for (int l = 0; l < grade.rowCount(); ++l)
        if (grade.item(l, 0) && grade.item(l, 0)->checkState() == Qt::Checked)
            linhas << l;
    return linhas;
}

QList<int> idsMarcados(const QTableWidget& grade)
{
    QList<int> ids;
    // linhasMarcadas has already skipped rows without an item in column 0, so item(l, 0) is not
    // null here.
    for (int l : linhasMarcadas(grade))
        ids << grade.item(l, 0)->data(Qt::UserRole).toInt();
    return ids;
}

}  // namespace qvx::backoffice
