#pragma once
// The permission and role flags of a user row (table usuarios), in the groups and with the
// captions of the user editor. This list is also the only door through which a flag named
// by a caller reaches SQL text.

#include <QList>
#include <QString>
#include <optional>

namespace qvx {

struct FlagUsuario {
    QString coluna;   // column of usuarios
    QString legenda;  // check-box caption in the user editor
    QString grupo;    // group box of the user editor
};

// Every flag, in the editor's order.
const QList<FlagUsuario>& flagsUsuario();

// The column of the list that `nome` names, ignoring surrounding blanks and case;
// nothing for any other text.
std::optional<QString> colunaFlagUsuario(const QString& nome);

// The flag `nome` (as colunaFlagUsuario takes it) of user `idUsuario`'s row, read now; false
// for a missing, inactive (sit_001 not 4) or ended (dat_001_3 set) user or an empty flag,
// nothing when `nome` is not a flag of the list.
std::optional<bool> flagDoUsuario(int idUsuario, const QString& nome);

}  // namespace qvx
