#pragma once
// The rights of a screen that stays open, read again at each of its acts.

#include <QStringList>
#include <optional>

namespace qvx {

// Every flag of `nomes` of user `idUsuario`'s row set, read now in one read of the row by its
// key; false for a missing, inactive or dismissed user, nothing when a name is not a flag of
// the user table's list (only those reach the statement).
std::optional<bool> flagsDoUsuario(int idUsuario, const QStringList& nomes);

// The logged user's right to an act of a screen that stays open (a new sale, a switch of
// kind, a closing), read at the act: every flag of `colunas` set and the user active and not
// dismissed; false after "Acesso negado para o usuário <name>!". A name outside the user
// table's flags is refused with the unknown permission's error.
bool AcessoNoAto(const QStringList& colunas);

}  // namespace qvx
