/*
 * Builds the widgets that report forms have in common and looks customers up for them. The search
 * returns a code and the name lookup takes one, with 0 standing for no customer in both, so one
 * result can be passed straight to the other. Both are limited to the login company through
 * RecProj.iEmp.
 */
#include "backoffice/relatorios/campos_relatorio.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

#include "platform/environment.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"

namespace qvx::backoffice {

QPushButton* botaoRelatorio(const char* nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a field could
    // then press one of them.
    b->setAutoDefault(false);
    return b;
}

void periodoDoMes(QDateEdit* inicio, QDateEdit* fim)
{
    // The date is read once, so both ends of the period come from the same day even around
    // midnight.
    const QDate hoje = environment::now().date();
    inicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    fim->setDate(hoje);
}

QLineEdit* campoCodigoCliente(QWidget* pai)
{
    auto* ed = new QLineEdit(pai);
    ed->setObjectName(QStringLiteral("edCodCliente"));
    ed->setMaxLength(10);
    // The pattern also accepts an empty field, so the code can be erased. The field owns the
    // validator and deletes it.
    ed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), ed));
    return ed;
}

QString nomeClienteEmpresa(int cliente)
{
    // Codes of zero or less are answered without a query. A code that exists only in another
    // company gives an empty name too.
    if (cliente <= 0)
        return {};
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cli_002 from clientes where cli_001 = :id and emp_001 = :id_empresa"),
        {{QStringLiteral("id"), cliente}, {QStringLiteral("id_empresa"), RecProj.iEmp}});
    return r.rowCount() > 0 ? r.text(0, 0) : QString();
}

int pesquisaCliente(QWidget* pai)
{
    // The five column indexes and the five titles follow the order of the select list, so the
    // three must change together. The bound id_empresa feeds the placeholder in the filter.
    TfrmBuscaRegistro busca(pai, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                             QStringLiteral("Telefone 2"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" emp_001 = :id_empresa"), 0, 0, false, {},
                            {{QStringLiteral("id_empresa"), RecProj.iEmp}});
    executarModal(busca);
    return busca.Tag() == 1 ? busca.valor_retorno.toInt() : 0;
}

QTableView* gradeRelatorio(const char* nome, GradeModel* modelo, QWidget* pai)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(QLatin1String(nome));
    // The view does not take ownership of the model, so the caller must keep it alive while the
    // grid uses it.
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}

}  // namespace qvx::backoffice
