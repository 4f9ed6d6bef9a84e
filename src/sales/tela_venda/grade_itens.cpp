#include "sales/tela_venda/grade_itens.h"

#include <QHeaderView>
#include <QTableView>

#include "shell/db/result.h"
#include "shell/forms/grade_model.h"

namespace qvx::tela_venda {

GradeItens::GradeItens(QWidget* tela) : grade_(new QTableView(tela)), itens_(new GradeModel(tela))
{
    grade_->setObjectName(QStringLiteral("grItens"));
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setFocusPolicy(Qt::NoFocus);
    grade_->verticalHeader()->hide();
    grade_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grade_->setModel(itens_);
}

void GradeItens::mostra(const db::Result& linhas, const QStringList& titulos)
{
    itens_->mostra(linhas);
    itens_->setCaptions(titulos);
    // Every titled column in sight without a scroll bar: the numbers as wide as they need,
    // the description the room left; weighed quantities with their three decimals.
    QHeaderView* cabecalho = grade_->horizontalHeader();
    for (int coluna = 0; coluna < itens_->columnCount(); ++coluna) {
        grade_->setColumnHidden(coluna, coluna >= titulos.size());
        const QString nome = itens_->columnName(coluna);
        if (nome == QLatin1String("quantidade"))
            itens_->setDecimaisColuna(coluna, 3);
        if (coluna < titulos.size())
            cabecalho->setSectionResizeMode(coluna, nome == QLatin1String("descricao") ? QHeaderView::Stretch
                                                                                        : QHeaderView::ResizeToContents);
    }
    if (itens_->rowCount() > 0)
        grade_->setCurrentIndex(itens_->index(itens_->rowCount() - 1, 1));
}

void GradeItens::limpa() { itens_->mostra(db::Result()); }

QVariant GradeItens::doItemAtual(const QString& coluna) const
{
    const int linha = grade_->currentIndex().isValid() ? grade_->currentIndex().row() : itens_->rowCount() - 1;
    return linha < 0 ? QVariant() : itens_->valor(linha, itens_->columnIndex(coluna));
}

}  // namespace qvx::tela_venda
