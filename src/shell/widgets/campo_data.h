#pragma once
// The date field of the list filters: "dd/MM/yyyy" with a calendar to pick from, named as
// the tests find it.

#include <QDate>

class QDateEdit;

namespace qvx {

QDateEdit* campoData(const char* nome, const QDate& valor);

}  // namespace qvx
