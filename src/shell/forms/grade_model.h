#pragma once
// The rows of a grid: a list's or picker's statement read from a server cursor 50 at a
// time as the grid asks for them, so a long list never comes over the network whole, or a
// result read whole. Read-only; headers are the captions given (the column name when
// none); floating-point columns shown as "#,##0.00" (money columns as "R$ 1.234,56",
// aligned right), dates as dd/mm/yyyy, date-times as dd/mm/yyyy hh:nn:ss.
//
// The cursor is declared WITH HOLD, so it outlives the statement's own transaction; it is
// closed when another statement replaces it and when the model goes.

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

#include "shell/db/connection.h"
#include "shell/db/params.h"
#include "shell/db/result.h"

namespace qvx {

class GradeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kLinhasPorLeitura = 50;

    explicit GradeModel(QObject* parent = nullptr);
    ~GradeModel() override;

    // Opens the statement and reads its first rows. Throws db::DbError; the rows shown
    // before stay as they were.
    void abre(db::Connection& conexao, const QString& sql, const db::Params& params);
    const QString& sql() const { return sql_; }
    // Shows the rows of a result read whole (closing the cursor of a statement opened before).
    void mostra(const db::Result& linhas);

    void setCaptions(const QStringList& captions);
    // Shows the column's numbers as money.
    void setColunaMoeda(int column);
    // Shows the column's numbers with `decimais` places ("0,450"), right aligned.
    void setDecimaisColuna(int column, int decimais);
    // The background of a row (an invalid colour: the grid's own), for rows a screen marks.
    void setCorLinha(std::function<QColor(int row)> cor) { corLinha_ = std::move(cor); }

    QString columnName(int column) const { return colunas_.columnName(column); }
    // Case-insensitive; -1 when there is no such column.
    int columnIndex(const QString& name) const { return colunas_.columnIndex(name); }
    unsigned columnType(int column) const { return colunas_.columnType(column); }
    // The value of a row read so far; null for a row or column out of range.
    QVariant valor(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    static db::Result le(db::Connection& conexao, const QString& cursor);
    void fechaCursor();

    db::Connection* conexao_ = nullptr;
    QString cursor_;
    QString sql_;
    db::Result colunas_;       // the first block: the columns even without rows
    QList<db::Result> blocos_;  // the rows read, kLinhasPorLeitura per block
    int linhas_ = 0;
    bool inteiro_ = false;     // a result shown whole, in one block
    bool fim_ = true;
    QStringList captions_;
    QList<int> colunasMoeda_;
    QHash<int, int> decimaisColuna_;
    std::function<QColor(int row)> corLinha_;
};

}  // namespace qvx
