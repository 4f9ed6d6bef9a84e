#pragma once
// Each test binary works on a fresh copy of the template database that the test script
// loaded from db/. The copy is made on first use, becomes the main connection, and is
// dropped when the binary ends.

#include "shell/db/connection.h"

namespace qvx::test {

// Settings of the binary's own database (creating it on first call).
db::ConnectionSettings testDatabaseSettings();
// The main connection, open on the binary's database.
db::Connection& testConnection();
// Runs SQL on the binary's database, for fixtures.
void execSql(const QString& sql);

}  // namespace qvx::test
