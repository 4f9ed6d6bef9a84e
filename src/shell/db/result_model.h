#pragma once
// Shows a statement's rows in a QTableView: one column per result column, headers from
// the captions given (the column name when none).

#include <QAbstractTableModel>
#include <QStringList>

#include "shell/db/result.h"

namespace qvx::db {

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setResult(const Result& result);
    const Result& result() const { return result_; }
    void setCaptions(const QStringList& captions);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Result result_;
    QStringList captions_;
};

}  // namespace qvx::db
