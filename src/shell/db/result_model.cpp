/*
 * Adapts a Result to Qt's read-only table interface; cells are converted on each request, not
 * stored here.
 */
#include "shell/db/result_model.h"

namespace qvx::db {

void ResultModel::setResult(const Result& result)
{
    beginResetModel();
    result_ = result;
    endResetModel();
}

void ResultModel::setCaptions(const QStringList& captions)
{
    captions_ = captions;
    // Without columns the last section would be -1, an invalid range to signal.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// A valid parent is a cell, and cells of a flat table have no children.
int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : result_.rowCount(); }
int ResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : result_.columnCount(); }

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return result_.value(index.row(), index.column());
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // Captions may be fewer than the columns; a missing or empty one falls back to the column
    // name.
    if (section < captions_.size() && !captions_[section].isEmpty())
        return captions_[section];
    return result_.columnName(section);
}

}  // namespace qvx::db
