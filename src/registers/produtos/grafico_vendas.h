#pragma once
// The product's sales chart: the quantity sold per month over the last year, one slice per
// month of the cash session's opening.

#include <QList>
#include <QString>

namespace qvx::cadastros {

struct VendaMes {
    QString mes;        // "mm/yyyy" of the session's opening date
    double quantidade;  // sum of the product's item quantities
};

// Sales with cash entries in a session of the login company, each sale counted once per
// session; their live items of the product (state not 0, 1, 2 or 3); sessions opened on
// or after the first day of the server's current month one year back. Ordered by the
// month text, as the chart has always listed them.
QList<VendaMes> VendasPorMes(int id_material);

}  // namespace qvx::cadastros
