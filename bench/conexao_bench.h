#pragma once
// The benchmarks' one connection to a database loaded from db/ (QVX_TEST_PGHOST,
// QVX_TEST_PGPORT, QVX_BENCH_DB), opened on first use and made the main connection.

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

}  // namespace qvx::bench
