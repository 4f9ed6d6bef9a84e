#pragma once
// The benchmarks' one connection to a database loaded from db/ (QVX_TEST_PGHOST,
// QVX_TEST_PGPORT, QVX_BENCH_DB), opened on first use and made the main connection, and the
// clean-up the sales benchmarks share.

#include <QString>
#include <QtGlobal>

#include "shell/db/connection.h"

namespace qvx::bench {

inline db::Connection& conexaoBench()
{
    static db::Connection c;
    if (!c.isOpen()) {
        db::ConnectionSettings s;
        s.host = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGHOST"));
        s.port = qEnvironmentVariableIntValue("QVX_TEST_PGPORT");
        s.database = QString::fromLocal8Bit(qgetenv("QVX_BENCH_DB"));
        c.open(s);
        db::setMainConnection(&c);
    }
    return c;
}

// Removes what a sales benchmark filled for its own company: the cash sessions and their
// lines, the sales and their items, the customers, the products and their categories.
inline void apagaVendasDaEmpresa(int empresa)
{
    conexaoBench().execScript(QStringLiteral("delete from caixaitem where id_empresa = %1;"
                                             "delete from caixa where id_empresa = %1;"
                                             "delete from vendaitem where emp_001 = %1;"
                                             "delete from venda where emp_001 = %1;"
                                             "delete from clientes where emp_001 = %1;"
                                             "delete from materiais where emp_001 = %1;"
                                             "delete from categoria where emp_001 = %1;")
                                  .arg(empresa));
}

}  // namespace qvx::bench
