#pragma once
// Lookups both directions of invoice make: on the caller's connection, or by the user in the
// record search.

#include <QString>
#include <optional>

class QWidget;

namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

// The description of a CFOP (the code as typed, trimmed), or nothing when the table lacks it.
std::optional<QString> DescricaoCfop(db::Connection& conexao, const QString& cfop);

// The CFOP chosen in the record search over `dono` (among those `filtro` lets through), or
// nothing when the search is left without a choice.
std::optional<QString> EscolheCfop(QWidget* dono, const QString& filtro = {});

}  // namespace qvx::backoffice
