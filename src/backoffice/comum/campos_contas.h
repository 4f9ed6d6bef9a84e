#pragma once
// Small pieces the finance screens share: named controls, the amount editor, a code field
// with its name looked up in the login company, and grids with a tick column.

#include <QList>
#include <QString>
#include <QStringList>

#include "shell/db/result.h"
#include "shell/widgets/campo_numero.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace qvx::backoffice {

template <class W>
W* nomeado(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// An amount in Brazilian form ("1.234,56") on the system's number editor, two decimals,
// not below 0.
CampoNumero* campoValor(const char* nome, double maximo = 999999999.99);

// A code field: digits only; leaving it looks the name up with `sql` (its :id the code,
// :emp the login company) into `rotulo`; an unknown code warns "<registro> não
// encontrada(o)!" and empties both. Returns the code, 0 when empty or unknown.
int buscaCodigo(QLineEdit* edit, QLabel* rotulo, const QString& sql, const QString& registro);
QLineEdit* campoCodigo(const char* nome);

// The columns a record search shows when it shows every one its titles name: 0 … n-1.
QList<int> todasAsColunas(const QStringList& titulos);

// The name lookups of the payables' code fields.
extern const QString kSqlNomeFornecedor;  // any supplier of the company
extern const QString kSqlNomeConta;       // active payables accounts
extern const QString kSqlNomeContaCorrente;

// Fills the grid from the result's `campos` under `titulos`; with `marcavel` the first
// column is a tick box holding the row's key (the result's first column) in its data.
void preencheGrade(QTableWidget& grade, const db::Result& r, const QStringList& campos, const QStringList& titulos,
                   bool marcavel);
// The keys of the ticked rows, and their rows.
QList<int> idsMarcados(const QTableWidget& grade);
QList<int> linhasMarcadas(const QTableWidget& grade);

}  // namespace qvx::backoffice
