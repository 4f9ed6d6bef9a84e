/*
 * Feeds a table view from a server-side cursor one batch of rows at a time, and formats the values
 * for display. abre declares the cursor and reads the first batch; the view then asks for more
 * through canFetchMore and fetchMore, until a batch shorter than kLinhasPorLeitura ends the
 * reading and closes the cursor. mostra instead takes a finished result and needs no cursor.
 * Batches stay in blocos_, with linhas_ as their total, and data reads its cells from them through
 * valor.
 */
#include "shell/forms/grade_model.h"

#include <QDate>
#include <QDateTime>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"

namespace qvx {
namespace {

// The counter is shared by all models, so names do not repeat: abre can open qvx_grade_2 while
// qvx_grade_1 is still open.
QString novoNomeCursor()
{
    static int contador = 0;
    return QStringLiteral("qvx_grade_%1").arg(++contador);
}

}  // namespace

GradeModel::GradeModel(QObject* parent) : QAbstractTableModel(parent) {}

GradeModel::~GradeModel() { fechaCursor(); }

// Fewer rows than asked for mean the cursor is exhausted. When the last batch happens to be full,
// one more fetch is needed, which returns no rows.
db::Result GradeModel::le(db::Connection& conexao, const QString& cursor)
{
    return conexao.exec(QStringLiteral("fetch forward %1 from %2").arg(kLinhasPorLeitura).arg(cursor));
}

void GradeModel::abre(db::Connection& conexao, const QString& sql, const db::Params& params)
{
    const QString cursor = novoNomeCursor();
    // "with hold" keeps the cursor readable after its transaction commits, so later batches can be
    // fetched while the user scrolls.
    conexao.exec(QStringLiteral("declare %1 no scroll cursor with hold for %2").arg(cursor, sql), params);
    db::Result primeiro;
    try {
        // The first batch is read before the model changes, so a statement that fails leaves the
        // previous rows and their cursor in place.
        primeiro = le(conexao, cursor);
    } catch (const db::DbError&) {
        conexao.exec(QStringLiteral("close %1").arg(cursor));
        throw;
    }

    beginResetModel();
    // Has to come before conexao_ and cursor_ are replaced, since the old cursor is closed on the
    // connection that opened it. It may also set fim_, which is assigned afresh further down.
    fechaCursor();
    conexao_ = &conexao;
    cursor_ = cursor;
    sql_ = sql;
    colunas_ = primeiro;
    blocos_ = {primeiro};
    linhas_ = primeiro.rowCount();
    inteiro_ = false;
    fim_ = primeiro.rowCount() < kLinhasPorLeitura;
    if (fim_)
        fechaCursor();
    endResetModel();
}

void GradeModel::mostra(const db::Result& linhas)
{
    beginResetModel();
    fechaCursor();
    sql_.clear();
    colunas_ = linhas;
    blocos_ = {linhas};
    linhas_ = linhas.rowCount();
    // Marks a single block of any length, which valor must not divide into batches.
    inteiro_ = true;
    endResetModel();
}

void GradeModel::fechaCursor()
{
    if (cursor_.isEmpty())
        return;
    const QString cursor = cursor_;
    // Cleared before the close is sent, so a close that fails is not tried again.
    cursor_.clear();
    fim_ = true;
    // The connection is held by pointer and consulted here, so it must outlive a model whose
    // cursor is still open, the destructor's call included.
    if (!conexao_ || !conexao_->isOpen())
        return;
    try {
        conexao_->exec(QStringLiteral("close %1").arg(cursor));
    } catch (const db::DbError&) {
        // gone with a rolled-back transaction: nothing left to close
    }
}

bool GradeModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !fim_; }

void GradeModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    db::Result bloco;
    try {
        bloco = le(*conexao_, cursor_);
    } catch (const db::DbError& e) {
        // Ends the reading after a failure; otherwise the view would ask again and the user would
        // see the same message repeatedly.
        fechaCursor();
        const QString interrupcao = TextoDaInterrupcao(e);
        mostrarErro(QStringLiteral("Não foi possível ler mais registros: %1")
                        .arg(interrupcao.isEmpty() ? e.message() : interrupcao));
        return;
    }
    if (bloco.rowCount() > 0) {
        // With 200 rows loaded and 50 arriving, the new rows are 200 to 249. An empty batch is
        // skipped because its last row would come before its first.
        beginInsertRows({}, linhas_, linhas_ + bloco.rowCount() - 1);
        blocos_.append(bloco);
        linhas_ += bloco.rowCount();
        endInsertRows();
    }
    if (bloco.rowCount() < kLinhasPorLeitura)
        fechaCursor();
}

void GradeModel::setCaptions(const QStringList& captions)
{
    captions_ = captions;
    // Without columns the last section would be -1, so no signal is sent.
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GradeModel::setColunaMoeda(int column)
{
    if (!colunasMoeda_.contains(column))
        colunasMoeda_.append(column);
}

void GradeModel::setDecimaisColuna(int column, int decimais) { decimaisColuna_.insert(column, decimais); }

QVariant GradeModel::valor(int row, int column) const
{
    if (row < 0 || row >= linhas_ || column < 0 || column >= columnCount())
        return {};
    if (inteiro_)
        return blocos_.front().value(row, column);
    // Works because every block but the last is full. If a batch were 100 rows, row 250 would be
    // row 50 of block 2.
    return blocos_[row / kLinhasPorLeitura].value(row % kLinhasPorLeitura, column);
}

int GradeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : linhas_; }

int GradeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colunas_.columnCount(); }

QVariant GradeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const bool moeda = colunasMoeda_.contains(index.column());
    const auto decimais = decimaisColuna_.constFind(index.column());
    const bool comDecimais = decimais != decimaisColuna_.constEnd();
    if (role == Qt::TextAlignmentRole && (moeda || comDecimais))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole && corLinha_) {
        const QColor cor = corLinha_(index.row());
        return cor.isValid() ? QVariant(cor) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant value = valor(index.row(), index.column());
    // The edit role gets the raw value, and a null stays null instead of being formatted as zero.
    if (role != Qt::DisplayRole || value.isNull())
        return value;
    // A column marked both as money and with its own decimals is shown as money.
    if (moeda)
        return br::money(value.toDouble());
    if (comDecimais)
        return br::number(value.toDouble(), *decimais);
    switch (value.typeId()) {
    case QMetaType::Double: return br::formatFloat(QStringLiteral("#,##0.00"), value.toDouble());
    case QMetaType::QDate: return br::date(value.toDate());
    case QMetaType::QDateTime: return br::dateTime(value.toDateTime());
    default: return value;
    }
}

QVariant GradeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // Looked up by query position; an empty caption, such as the padding from configuraGrade,
    // gives way to the column's name.
    if (section < captions_.size() && !captions_[section].isEmpty())
        return captions_[section];
    return colunas_.columnName(section);
}

}  // namespace qvx
