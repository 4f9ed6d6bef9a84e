#include "sales/tela_venda/grade_itens.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "platform/environment.h"
#include "shell/db/result.h"
#include "shell/forms/grade_model.h"

namespace qvx::tela_venda {

namespace {

// The rows as the grid draws them: an item's details under its description, an item with
// a discount in the discount style. The rows and columns are the model's own; the columns
// that matter are found once per statement shown (`colunas`), not at every cell drawn.
class LinhasGradeItens final : public QIdentityProxyModel {
public:
    LinhasGradeItens(GradeModel* itens, QObject* parent) : QIdentityProxyModel(parent), itens_(itens)
    {
        setSourceModel(itens);
    }

    void colunas()
    {
        descricao_ = itens_->columnIndex(QStringLiteral("descricao"));
        detalhes_ = itens_->columnIndex(QStringLiteral("detalhes"));
        desconto_ = itens_->columnIndex(QStringLiteral("desconto"));
    }
    QString detalhes(int linha) const
    {
        return detalhes_ < 0 ? QString() : itens_->valor(linha, detalhes_).toString().trimmed();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int linha = index.row();
        if (role == Qt::DisplayRole && index.column() == descricao_ && detalhes_ >= 0) {
            const QString descricao = QIdentityProxyModel::data(index, role).toString();
            const QString linhas = detalhes(linha);
            return linhas.isEmpty() ? QVariant(descricao) : QVariant(descricao + QLatin1Char('\n') + linhas);
        }
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && desconto_ >= 0 &&
            qAbs(itens_->valor(linha, desconto_).toDouble()) >= 0.005)
            return QBrush(role == Qt::BackgroundRole ? GradeItens::corFundoDesconto() : GradeItens::corTextoDesconto());
        return QIdentityProxyModel::data(index, role);
    }

private:
    GradeModel* itens_;
    int descricao_ = -1;
    int detalhes_ = -1;
    int desconto_ = -1;
};

}  // namespace

GradeItens::GradeItens(QWidget* tela)
    : grade_(new QTableView(tela)), itens_(new GradeModel(tela)), linhas_(new LinhasGradeItens(itens_, tela))
{
    grade_->setObjectName(QStringLiteral("grItens"));
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setFocusPolicy(Qt::NoFocus);
    grade_->verticalHeader()->hide();
    grade_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grade_->setModel(linhas_);
    grade_->setWordWrap(true);
}

void GradeItens::mostra(const db::Result& linhas, const QStringList& titulos)
{
    itens_->mostra(linhas);
    // The captions are the model's until they change; the model's reset already makes the
    // header read them again.
    if (titulos != titulos_) {
        itens_->setCaptions(titulos);
        titulos_ = titulos;
    }
    auto* desenho = static_cast<LinhasGradeItens*>(linhas_);
    desenho->colunas();
    for (int coluna = 0; coluna < itens_->columnCount(); ++coluna) {
        // the details are lines under the item, never a column of their own
        grade_->setColumnHidden(coluna, coluna >= titulos.size() || itens_->columnName(coluna) == QLatin1String("detalhes"));
        if (itens_->columnName(coluna) == QLatin1String("quantidade"))
            itens_->setDecimaisColuna(coluna, 3);
    }
    ajustaLarguras(titulos);
    // only an item with details is taller than a line (measuring every row costs a scan
    // at the point of sale more than its round trips)
    for (int linha = 0; linha < itens_->rowCount(); ++linha)
        if (!desenho->detalhes(linha).isEmpty())
            grade_->resizeRowToContents(linha);
    if (itens_->rowCount() > 0)
        grade_->setCurrentIndex(linhas_->index(itens_->rowCount() - 1, 1));
}

void GradeItens::ajustaLarguras(const QStringList& titulos)
{
    // Every titled column in sight without a scroll bar: the numbers as wide as they need,
    // the description the room left; weighed quantities with their three decimals.
    QStringList nomes;
    for (int coluna = 0; coluna < itens_->columnCount(); ++coluna)
        nomes << itens_->columnName(coluna);
    if (nomes != nomesColunas_ || larguras_.size() != nomes.size()) {
        // another statement: its columns start from their titles again
        nomesColunas_ = nomes;
        larguras_ = QVector<int>(nomes.size(), 0);
    }
    QHeaderView* cabecalho = grade_->horizontalHeader();
    const QFontMetricsF metricas(grade_->font());
    // the room the item delegate keeps around a cell's text, and the grid line
    const int margem = 2 * (grade_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade_) + 1)
                       + (grade_->showGrid() ? 1 : 0);
    const int titulados = std::min<int>(int(titulos.size()), itens_->columnCount());
    for (int coluna = 0; coluna < titulados; ++coluna) {
        if (grade_->isColumnHidden(coluna))
            continue;
        if (nomes[coluna] == QLatin1String("descricao")) {
            cabecalho->setSectionResizeMode(coluna, QHeaderView::Stretch);
            continue;
        }
        cabecalho->setSectionResizeMode(coluna, QHeaderView::Fixed);
        int largura = std::max(larguras_[coluna], larguraTitulo(coluna, titulos[coluna]));
        for (int linha = 0; linha < itens_->rowCount(); ++linha) {
            const QString texto = linhas_->index(linha, coluna).data(Qt::DisplayRole).toString();
            largura = std::max(largura, larguraTexto(metricas, texto) + margem);
        }
        larguras_[coluna] = largura;
        cabecalho->resizeSection(coluna, largura);
    }
    if (caracteresDescricao_ > 0) {
        const int descricao = itens_->columnIndex(QStringLiteral("descricao"));
        if (descricao >= 0 && descricao < titulados)
            ReservaLarguraDescricao(*grade_, *cabecalho, descricao, caracteresDescricao_);
    }
}

void GradeItens::setLarguraMinimaDescricao(int caracteres) { caracteresDescricao_ = std::max(0, caracteres); }

void ReservaLarguraDescricao(QAbstractScrollArea& grade, const QHeaderView& cabecalho, int colunaDescricao,
                             int caracteres)
{
    int outras = 0;
    for (int coluna = 0; coluna < cabecalho.count(); ++coluna)
        if (coluna != colunaDescricao && !cabecalho.isSectionHidden(coluna))
            outras += cabecalho.sectionSize(coluna);
    // names are written in capitals: room for `caracteres` of their mean width
    const QString maiusculas = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int texto = int(std::ceil(QFontMetricsF(grade.font()).horizontalAdvance(maiusculas) * caracteres /
                                    double(maiusculas.size())));
    const int margem = 2 * (grade.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grade) + 1) + 1;
    const int rolagem = grade.verticalScrollBar()->sizeHint().width();
    grade.setMinimumWidth(outras + texto + margem + rolagem + 2 * grade.frameWidth());
}

int GradeItens::larguraTexto(const QFontMetricsF& metricas, const QString& texto)
{
    const auto feita = largurasTextos_.constFind(texto);
    if (feita != largurasTextos_.constEnd())
        return *feita;
    if (largurasTextos_.size() >= 4096)
        largurasTextos_.clear();  // a long day's values: measured again rather than kept
    // whole pixels up, as the item delegate lays the text out
    const int largura = int(std::ceil(metricas.horizontalAdvance(texto)));
    largurasTextos_.insert(texto, largura);
    return largura;
}

int GradeItens::larguraTitulo(int coluna, const QString& titulo)
{
    const auto feita = largurasTitulos_.constFind(titulo);
    if (feita != largurasTitulos_.constEnd())
        return *feita;
    // the header's own measure (margins, font, sort mark), once per title
    const int largura = grade_->horizontalHeader()->sectionSizeHint(coluna);
    largurasTitulos_.insert(titulo, largura);
    return largura;
}

void GradeItens::mostraFundo()
{
    const QPixmap fundo(environment::pathUnderBase(QStringLiteral("imagens/fundoVenda1.png")));
    if (fundo.isNull())
        return;
    QPalette paleta = grade_->palette();
    paleta.setBrush(QPalette::Base, QBrush(fundo));
    grade_->setPalette(paleta);
}

void GradeItens::limpa()
{
    itens_->mostra(db::Result());
    // the next sale's columns start from their titles again
    larguras_.fill(0);
}

QVariant GradeItens::doItemAtual(const QString& coluna) const
{
    const int linha = grade_->currentIndex().isValid() ? grade_->currentIndex().row() : itens_->rowCount() - 1;
    return linha < 0 ? QVariant() : itens_->valor(linha, itens_->columnIndex(coluna));
}

}  // namespace qvx::tela_venda
