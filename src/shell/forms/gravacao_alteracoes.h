#pragma once
// Writing back a row a screen read and the user edited: only the columns whose value the
// user changed, so whatever another terminal wrote meanwhile into the others (a new price,
// an incoming invoice's cost, a deactivation, a fiscal series) stays. When another terminal
// changed one of the very columns the user changed, the save does not overwrite it blindly:
// it tells the user the row was changed on another terminal, shows the other terminal's
// value beside his own and asks whether his value replaces it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "shell/db/connection.h"
#include "shell/db/params.h"

namespace qvx {

struct LinhaEditada {
    QString tabela;            // checked against the schema
    QVariantMap chaves;        // key columns with their values as read (they name the row)
    QStringList colunas;       // the columns the screen may write (all of `tabela`)
    QVariantMap lidos;         // their values as read
    QVariantMap atuais;        // their values now
    QHash<QString, QString> legendas;  // captions for the warning; the column name otherwise
    // Program text appended to the update's assignments when something is written (the
    // audit columns), with its parameters.
    QString atribuicoesExtras;
    db::Params paramsExtras;
    // The values were read as coalesce(column, 0): an empty amount in the row counts as 0.
    bool nuloComoZero = false;
};

struct ConflitoColuna {
    QString coluna;
    QVariant outroTerminal;  // what the row holds now
    QVariant aqui;           // what the user typed
};

enum class ResultadoGravacao { Gravada, SemAlteracoes, Desistiu };

struct GravacaoLinha {
    ResultadoGravacao resultado = ResultadoGravacao::SemAlteracoes;
    QVariantMap chaves;  // the key columns as stored afterwards
};

// Two values of a column as the database and the screens give them: nulls and empty values
// alike; numbers by value (an int and a double of one amount are the same).
bool mesmoValor(const QVariant& a, const QVariant& b, bool nuloComoZero = false);

// The columns of `linha.colunas` whose current value is not the one read.
QStringList colunasAlteradas(const LinhaEditada& linha);

// The warning that names each conflict with the other terminal's value and the user's.
QString textoConflitos(const QList<ConflitoColuna>& conflitos, const QHash<QString, QString>& legendas);

// Writes the changed columns in one unit of work (inside the caller's transaction when
// there is one) with the row locked: `antes`, when given, runs first in it (a check that
// throws db::DbError refuses, nothing written). A column another terminal changed since the
// read to a value other than the user's is a conflict: nothing is written, the user is asked
// (textoConflitos, Yes/No, "No" the default); "No" gives Desistiu, "Yes" writes his values.
// Throws db::DbError 02000 when the row is gone.
GravacaoLinha gravaAlteracoes(db::Connection& conexao, const LinhaEditada& linha,
                              const std::function<void(db::Connection&)>& antes = {});

}  // namespace qvx
