#pragma once
// The small set of data-access routines every screen uses for ad-hoc queries, commands,
// single-value lookups and new keys. They run on the main window's connection unless one
// is passed, let database errors reach the caller as DbError, and bind every value.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/db/query.h"

namespace qvx {

using db::Connection;
using db::Params;
using db::Query;

// Rows held in memory, in the shape of a client dataset: field names and their values.
struct MemTable {
    QStringList fields;
    QList<QVariantList> rows;
};

std::unique_ptr<Query> CriaUniQuery(Connection& connection = db::mainConnection());
void PreparaQuerySQL(Query& query, const QString& sql);
// Prepares and opens; true when at least one row came back. The query stays open.
bool ExecutaConsultaSQL(Query& query, const QString& sql, const Params& params = {});

int ExecutaComandoSQL(const QString& sql);
// Binds by position: a QVariantList gives parameter i its element i (in the order the
// names first appear in the text); any other value goes to the first parameter.
int ExecutaComandoSQL(const QString& sql, const QVariant& values);
int ExecutaComandoSQL(const QString& sql, const Params& params);

// First column of the first row into `out`. No row: false, and when `avisar` is set a
// warning shows `registro` followed by " não encontrada(o)!". The text overload empties
// and the variant overload clears `out` first; the others leave it unchanged on no row.
bool BuscaCampo(QString& out, const QString& sql, const QString& registro = {}, bool avisar = false,
                const Params& params = {});
bool BuscaCampo(double& out, const QString& sql, const QString& registro = {}, bool avisar = false,
                const Params& params = {});
bool BuscaCampo(int& out, const QString& sql, const QString& registro = {}, bool avisar = false,
                const Params& params = {});
bool BuscaCampo(QVariant& out, const QString& sql, const QString& registro = {}, bool avisar = false,
                const Params& params = {});
bool BuscaCampo(QDateTime& out, const QString& sql, const QString& registro = {}, bool avisar = false,
                const Params& params = {});
bool BuscaCampo(bool& out, const QString& sql, const QString& registro = {}, bool avisar = false,
                const Params& params = {});

// The company's largest key plus one (1 for the first). Global tables pass a literal
// company column ("1" with company 1, "0" with 0). `filtro` is program text that narrows
// the maximum to one parent; its values go in `filtroParams`. Table and columns are
// checked against the schema.
int NovoId(const QString& tabela, const QString& campoChave, int idEmpresa, const QString& campoEmpresa,
           const QString& filtro = {}, const Params& filtroParams = {},
           Connection& connection = db::mainConnection());

// Takes a key with NovoId and runs `inserir` with it in one transaction that holds an
// advisory lock on (table, company), so two terminals never compute the same key. Should
// another path store the key first, the table's primary key refuses the insert and the
// key is taken again. Returns the key that was stored.
int InsereComNovoId(const QString& tabela, const QString& campoChave, int idEmpresa,
                    const QString& campoEmpresa, const std::function<void(int)>& inserir,
                    const QString& filtro = {}, const Params& filtroParams = {},
                    Connection& connection = db::mainConnection());

// Runs one insert that draws its key inside itself (fn_novo_id_travado) and returns the
// first column of its first row. Alone, a failed statement leaves nothing, so a key stored
// meanwhile by a path that does not queue is drawn again; inside a caller's transaction the
// failure is the caller's, whose unit it broke, and is thrown at once.
int InsereComChaveNoComando(const QString& sql, const Params& params, Connection& connection);

QDateTime DataServer(Connection& connection = db::mainConnection());

bool Exists_Record(Connection& connection, const QString& tabela, const QStringList& campos,
                   const QVariantList& valores, const QString& sqlExtra = {});

// Stock of a product in the login company: the first balance row found, 0 when none.
double LocalizaEstoque(Connection& connection, int idMaterial);
bool ConfigEstoqueMenorZero(Connection& connection, int idEmpresa);

// Inserts every row of `dados` into `tabela`; true when the last insert stored a row.
bool insereClientDataSet(const MemTable& dados, const QString& tabela,
                         Connection& connection = db::mainConnection());

}  // namespace qvx
