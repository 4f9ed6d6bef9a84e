#pragma once
// Accounts of payables and receivables (table conta) and bank accounts (contacorrente).
// The database gives the key of a new row: the registers propose the company's highest
// number plus one while typing, leave the key out of the insert and read the stored row
// back by the key the insert returned.

#include <QString>
#include <QVariantMap>
#include <optional>

namespace qvx::cadastros {

// The columns of a new account of the login company, the proposed number among them.
QVariantMap valoresNovaConta();
// The columns of a new bank account of the login company: no balance yet.
QVariantMap valoresNovaContaCorrente();

// The name of an active account of the company; nothing (and, when asked, the warning
// "Conta não encontrada(o)!") for any other number.
std::optional<QString> nomeContaAtiva(int idConta, int idEmpresa, bool avisar);

}  // namespace qvx::cadastros
