#pragma once
// Writing back a row a screen read and the user edited: only the columns whose value the
// user changed, so whatever another terminal wrote meanwhile into the others (a new price,
// an incoming invoice's cost, a deactivation, a fiscal series) stays. When another terminal
// changed one of the very columns the user changed, the save does not overwrite it blindly:
// it tells the user the row was changed on another terminal, shows the other terminal's
// value beside his own and asks whether his value replaces it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/db/params.h"

namespace qvx {

// A list of child rows saved with the row (a condition's instalments, an environment's table
// ranges): compared as a whole, written only when the form changed it, and checked against
// another terminal's change like one more column, under the same lock as the row's columns.
struct ListaFilha {
    QString nome;     // its key among the conflicts
    QString legenda;  // its caption in the warning
    QVariant lida;    // the list as read, in the form `le` gives (a text naming its rows)
    QVariant atual;   // the list as the form holds it now, in the same form
    std::function<QVariant(db::Connection&)> le;  // the list as stored now
    std::function<void(db::Connection&)> grava;   // replaces the stored list with `atual`
};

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
    QList<ListaFilha> listas;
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

// A conflict met where no question can be asked (inside a caller's transaction): nothing of
// the row was written; the message names each conflict.
class AlteradaEmOutroTerminal : public db::DbError {
public:
    explicit AlteradaEmOutroTerminal(const QList<ConflitoColuna>& conflitos, const QString& mensagem)
        : db::DbError(QStringLiteral("QV409"), mensagem), conflitos_(conflitos)
    {
    }
    const QList<ConflitoColuna>& conflitos() const { return conflitos_; }

private:
    QList<ConflitoColuna> conflitos_;
};

// The conflicts of `linha` as the row and its lists are now, read without a lock: the
// columns and lists changed here that another terminal changed since the read to a value
// other than the user's. Throws db::DbError 02000 when the row is gone.
QList<ConflitoColuna> conflitosAgora(db::Connection& conexao, const LinhaEditada& linha);

// Asks about `conflitos` (textoConflitos, Yes/No, "No" the default); on "Yes" the other
// terminal's values become the base of `linha`, so that a later save writes the user's over
// them. False on "No". Never call it with a transaction open.
bool perguntaConflitos(LinhaEditada& linha, const QList<ConflitoColuna>& conflitos);

// Writes the changed columns and lists in one unit of work with the row locked (for no key
// update): `antes`, when given, runs first in it (a check that throws db::DbError refuses,
// nothing written). A column or list another terminal changed since the read to a value other
// than the user's is a conflict. On its own the conflicts are checked and asked about with
// nothing held, then the row is locked and checked again before it is written ("No" gives
// Desistiu, "Yes" writes the user's values; a change made while the question was on screen is
// asked about too). Inside a caller's transaction no question can be asked: a conflict throws
// AlteradaEmOutroTerminal (settle it before with conflitosAgora/perguntaConflitos).
// Throws db::DbError 02000 when the row is gone.
GravacaoLinha gravaAlteracoes(db::Connection& conexao, const LinhaEditada& linha,
                              const std::function<void(db::Connection&)>& antes = {});

}  // namespace qvx
