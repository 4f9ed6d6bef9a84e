#pragma once
// Lookups both directions of invoice make, on the caller's connection.

#include <QString>
#include <optional>

namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

// The description of a CFOP (the code as typed, trimmed), or nothing when the table lacks it.
std::optional<QString> DescricaoCfop(db::Connection& conexao, const QString& cfop);

}  // namespace qvx::backoffice
