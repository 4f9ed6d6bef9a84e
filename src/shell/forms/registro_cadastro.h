#pragma once
// The record of a register window (qrCadastro): the row a select finds by its keys, put
// in edit or insert, saved and deleted on its table. It writes only the table's own
// columns (a select may carry joined or computed ones), inserts only the columns given a
// value (the table's defaults fill the rest), updates only the changed ones, and finds
// the row it updates or deletes by the key columns' values as they were read. A column
// another terminal changed too is not overwritten without the user's word
// (gravacao_alteracoes.h).
//
// The values and the state are a Registro (Fechado: not open; Navegando: open, a row or
// none; Editando; Inserindo), so controls bound to it (VinculoRegistro) and the screen's
// rules follow every change of a value.

#include <functional>
#include <optional>

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "shell/db/connection.h"
#include "shell/db/params.h"
#include "shell/db/result.h"
#include "shell/forms/registro.h"

namespace qvx {

class RegistroCadastro : public QObject {
    Q_OBJECT
public:
    using Estado = EstadoRegistro;

    explicit RegistroCadastro(db::Connection& conexao = db::mainConnection(), QObject* parent = nullptr);

    // The table written to (checked against the schema) and the key columns that name a
    // row of it.
    void setTabela(const QString& tabela, const QStringList& colunasChave);
    const QString& tabela() const { return tabela_; }
    const QStringList& colunasChave() const { return colunasChave_; }
    // The select of one row, with its named parameters.
    void setSql(const QString& sql) { sql_ = sql; }
    // A key numbered within its company as the row is stored: the insert takes the
    // company's highest number plus one under InsereComNovoId's lock, and a number another
    // terminal took first is taken again. Whatever the column held while typing is only a
    // proposal.
    // `filtro` (program text, its values in `filtroParams`) narrows the highest number to one
    // parent, for rows numbered within it.
    void numeraAoInserir(const QString& colunaNumero, const QString& colunaEmpresa, const QString& filtro = {},
                         const db::Params& filtroParams = {});
    // Runs in the save's transaction right before the row is written, so a condition it
    // checks under its locks still holds when the row is stored; it throws db::DbError to
    // refuse, and nothing is written.
    void verificaAoGravar(std::function<void(db::Connection&)> verifica) { verificaAoGravar_ = std::move(verifica); }
    db::Params& params() { return params_; }

    void abrir();
    void fechar();
    Estado estado() const { return registro_.estado(); }
    bool isEmpty() const { return registro_.valores().isEmpty(); }
    bool emEdicao() const { return registro_.emEdicao(); }
    // The values and the state, announcing each change; values are set through setValor.
    const Registro& registro() const { return registro_; }

    // The select's columns; empty before the first opening.
    QStringList campos() const;
    bool temCampo(const QString& campo) const;
    // The column's type OID in the select; 0 for an unknown column.
    unsigned tipoCampo(const QString& campo) const;
    QVariant valor(const QString& campo) const;
    // The values as read (empty while inserting), for a screen that writes the row itself.
    const QVariantMap& lidos() const { return originais_; }
    // Only while editing or inserting; an unknown column is a programming error (throws).
    void setValor(const QString& campo, const QVariant& valor);

    // Inserindo with every column empty (opening first when closed).
    void inserir();
    void editar();
    // Writes the row and returns the key columns' values as stored; throws db::DbError.
    // Nothing when the user kept what another terminal wrote into a column he changed too
    // (nothing written). The record stays in its state until it is read again.
    std::optional<QVariantMap> salvar();
    // The caption of a column in the warning of a conflicting save.
    void setLegenda(const QString& campo, const QString& legenda) { legendas_.insert(campo, legenda); }
    // Drops the changes and reads the row again.
    void cancelar();
    // Deletes the row by its keys; throws db::DbError (23503 when other rows refer to it).
    void excluir();

signals:
    void estadoMudou();

private:
    bool colunaDaTabela(const QString& coluna);
    QString condicaoChaves(db::Params& params) const;
    QVariantMap insereLinha();
    std::optional<QVariantMap> atualizaLinha();
    db::Result insere(const QStringList& colunas, const QStringList& valores, db::Params& params,
                      const QString& retorno);

    db::Connection& conexao_;
    QString tabela_;
    QStringList colunasChave_;
    QString sql_;
    QString colunaNumero_;
    QString colunaEmpresa_;
    QString filtroNumero_;
    db::Params filtroNumeroParams_;
    std::function<void(db::Connection&)> verificaAoGravar_;
    db::Params params_;
    db::Result linha_;      // the row as read (its columns even when empty)
    Registro registro_;     // the current values, by column (none without a row), and the state
    QVariantMap originais_; // the values as read
    QHash<QString, QString> legendas_;
};

}  // namespace qvx
