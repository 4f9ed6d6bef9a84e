#pragma once
// Pieces the small report forms share: a named button, the period opened on the first day
// of the month and today, the customer code with its search and name, and a read-only grid.

#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace qvx {
class GradeModel;
}

namespace qvx::backoffice {

QPushButton* botaoRelatorio(const char* nome, const QString& texto, QWidget* pai);
void periodoDoMes(QDateEdit* inicio, QDateEdit* fim);
// Up to 10 digits.
QLineEdit* campoCodigoCliente(QWidget* pai);
// The customer's name in the login company, empty when there is none.
QString nomeClienteEmpresa(int cliente);
// The customer search; the chosen code, or 0 when none was chosen.
int pesquisaCliente(QWidget* pai);
QTableView* gradeRelatorio(const char* nome, GradeModel* modelo, QWidget* pai);

}  // namespace qvx::backoffice
