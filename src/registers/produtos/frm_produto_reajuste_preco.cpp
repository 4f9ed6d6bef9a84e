#include "registers/produtos/frm_produto_reajuste_preco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/produtos/busca_produto_ativo.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

enum Coluna { Marca, Codigo, Descricao, Custo, Venda, Prazo, Margem, NovoCusto, NovoVenda, NovoPrazo, NColunas };

}  // namespace

TfrmProdutoReajustePreco::TfrmProdutoReajustePreco(QWidget* sender) : TfrmModelo(sender), enterComoTab_(this)
{
    setObjectName(QStringLiteral("frmProdutoReajustePreco"));
    setWindowTitle(QStringLiteral("Reajuste de Preço"));
    const PainelFiltroProdutos filtroProdutos = PainelFiltroProdutos::Monta(pnPrincipal);
    edCodigo = filtroProdutos.edCodigo;
    btBuscaProduto = filtroProdutos.btBuscaProduto;
    edDescricao = filtroProdutos.edDescricao;
    cbCategoria = filtroProdutos.cbCategoria;
    ckSomenteAtivos = filtroProdutos.ckSomenteAtivos;
    edAjuste = criaControle<QLineEdit>(QStringLiteral("edAjuste"), pnPrincipal);
    edAjuste->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("1000(,0{0,2})?|[0-9]{0,3}(,[0-9]{0,2})?")), edAjuste));
    cbTipoAjuste = criaControle<QComboBox>(QStringLiteral("cbTipoAjuste"), pnPrincipal);
    cbTipoAjuste->addItems(tiposReajuste());
    btFiltrar = criaBotao(QStringLiteral("btFiltrar"), QStringLiteral("Filtrar"), pnPrincipal);

    gdProdutos = GradeProdutos(pnPrincipal, {QString(), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                             QStringLiteral("Valor Custo"), QStringLiteral("Valor Venda"),
                                             QStringLiteral("Valor Prazo"), QStringLiteral("Margem"),
                                             QStringLiteral("Novo Valor Custo"), QStringLiteral("Novo Valor Venda"),
                                             QStringLiteral("Novo Valor Prazo")});
    gdProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdProdutos->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* grupoValores = new QGroupBox(QStringLiteral("Alterar Valores"), pnPrincipal);
    edMargem = criaControle<QLineEdit>(QStringLiteral("edMargem"), grupoValores);
    edValorCusto = criaControle<QLineEdit>(QStringLiteral("edValorCusto"), grupoValores);
    edValorVenda = criaControle<QLineEdit>(QStringLiteral("edValorVenda"), grupoValores);
    edValorPrazo = criaControle<QLineEdit>(QStringLiteral("edValorPrazo"), grupoValores);
    for (QLineEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
        connect(e, &QLineEdit::textEdited, this, [e] {
            // a negative value is refused at once
            if (e->text().trimmed().startsWith(QLatin1Char('-'))) {
                prompt().show(QStringLiteral("Valor inválido!"), kTituloAtencao, PromptIcon::Informacao);
                e->clear();
            }
        });
    btEditar = criaBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"), grupoValores);
    btSalvar = criaBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"), grupoValores);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), grupoValores);
    auto* valores = new QGridLayout(grupoValores);
    int coluna = 0;
    for (const auto& [rotulo, edit] : {std::pair{"Margem", edMargem}, std::pair{"Valor de Custo", edValorCusto},
                                       std::pair{"Valor de Venda", edValorVenda}, std::pair{"Valor a Prazo", edValorPrazo}}) {
        valores->addWidget(new QLabel(QString::fromUtf8(rotulo), grupoValores), 0, coluna);
        valores->addWidget(edit, 1, coluna++);
    }
    valores->addWidget(btEditar, 1, coluna++);
    valores->addWidget(btSalvar, 1, coluna++);
    valores->addWidget(btCancelar, 1, coluna);

    auto* filtro = new QGridLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Produto:"), pnPrincipal), 0, 0);
    filtro->addLayout(filtroProdutos.linhaProduto(), 0, 1, 1, 3);
    filtro->addWidget(new QLabel(QStringLiteral("Categoria:"), pnPrincipal), 1, 0);
    filtro->addWidget(cbCategoria, 1, 1);
    filtro->addWidget(ckSomenteAtivos, 1, 2);
    filtro->addWidget(new QLabel(QStringLiteral("Ajuste:"), pnPrincipal), 2, 0);
    filtro->addWidget(edAjuste, 2, 1);
    filtro->addWidget(new QLabel(QStringLiteral("Tipo de ajuste:"), pnPrincipal), 3, 0);
    filtro->addWidget(cbTipoAjuste, 3, 1);
    filtro->addWidget(btFiltrar, 3, 3);
    auto* colunaPrincipal = new QVBoxLayout(pnPrincipal);
    colunaPrincipal->addLayout(filtro);
    colunaPrincipal->addWidget(gdProdutos, 1);
    colunaPrincipal->addWidget(grupoValores);
    btConfirma = criaBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"), pnBotoes);
    btSair = criaBotao(QStringLiteral("btSair"), QStringLiteral("Cancelar"), pnBotoes);
    pnBotoes->layout()->addWidget(btConfirma);
    pnBotoes->layout()->addWidget(btSair);

    filtroProdutos.liga(this);
    // The filter and the list, the row's editing, then the window's own buttons.
    connect(btFiltrar, &QPushButton::clicked, this, &TfrmProdutoReajustePreco::Filtrar);
    connect(btEditar, &QPushButton::clicked, this, &TfrmProdutoReajustePreco::EditarLinha);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmProdutoReajustePreco::SalvarLinha);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmProdutoReajustePreco::CancelarLinha);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmProdutoReajustePreco::Confirma);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(gdProdutos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (linhas_ && item->column() == Marca && item->row() < int(linhas_->size()))
            (*linhas_)[size_t(item->row())].marcado = item->checkState() == Qt::Checked;
    });
    connect(gdProdutos, &QTableWidget::currentCellChanged, this, &TfrmProdutoReajustePreco::mostraEdicao);
    enterComoTab_.observaControles();
    mostraColunas();
    mostraEdicao();
}

void TfrmProdutoReajustePreco::Filtrar()
{
    tipo_ = TipoReajuste(cbTipoAjuste->currentIndex());
    FiltroReajuste filtro{.codigo = edCodigo->text(),
                          .categoria = categoriaEscolhida(cbCategoria),
                          .somenteAtivos = ckSomenteAtivos->isChecked(),
                          .percentual = br::parseNumber(edAjuste->text()).value_or(0.0),
                          .tipo = tipo_};
    linhas_ = consultaReajuste(filtro);
    linhaEmEdicao_ = -1;
    mostraColunas();
    mostraLinhas();
}

void TfrmProdutoReajustePreco::mostraColunas()
{
    const bool todas = tipo_ == TipoReajuste::CustoMantendoMargem;
    const bool venda = tipo_ == TipoReajuste::PrecoVenda || tipo_ == TipoReajuste::VendaPeloCusto;
    const bool prazo = tipo_ == TipoReajuste::PrecoPrazo || tipo_ == TipoReajuste::PrazoPeloCusto;
    // before any filter only the new cost column is shown
    const bool custo = !linhas_ || tipo_ == TipoReajuste::PrecoCusto;
    gdProdutos->setColumnHidden(NovoCusto, !(todas || custo));
    gdProdutos->setColumnHidden(NovoVenda, !(todas || (linhas_ && venda)));
    gdProdutos->setColumnHidden(NovoPrazo, !(todas || (linhas_ && prazo)));
}

void TfrmProdutoReajustePreco::mostraLinhas()
{
    const QSignalBlocker bloqueio(gdProdutos);
    gdProdutos->setRowCount(0);
    if (!linhas_)
        return;
    gdProdutos->setRowCount(int(linhas_->size()));
    for (int i = 0; i < int(linhas_->size()); ++i) {
        const LinhaReajuste& l = (*linhas_)[size_t(i)];
        gdProdutos->setItem(i, Marca, celulaMarca(l.marcado, true));
        gdProdutos->setItem(i, Codigo, celulaFixa(l.cod_ref));
        gdProdutos->setItem(i, Descricao, celulaFixa(l.descricao));
        const double valores[] = {l.valor_custo, l.valor_venda, l.valor_venda2, l.margem,
                                  l.valor_custo_reajustado, l.valor_venda_reajustado, l.valor_prazo_reajustado};
        for (int c = Custo; c < NColunas; ++c) {
            QTableWidgetItem* item = celulaFixa(br::number(valores[c - Custo], 2));
            if (c >= NovoCusto)
                item->setBackground(QColor(Qt::yellow));
            gdProdutos->setItem(i, c, item);
        }
    }
    if (!linhas_->empty())
        gdProdutos->setCurrentCell(0, Descricao);
    mostraEdicao();
}

void TfrmProdutoReajustePreco::mostraEdicao()
{
    const bool editando = linhaEmEdicao_ >= 0;
    const int linha = gdProdutos->currentRow();
    const bool comLinha = linhas_ && linha >= 0 && linha < int(linhas_->size());
    btEditar->setEnabled(!editando && comLinha);
    btSalvar->setEnabled(editando);
    btCancelar->setEnabled(editando);
    for (QLineEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
        e->setReadOnly(!editando);
    if (editando || !comLinha) {
        if (!comLinha)
            for (QLineEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
                e->clear();
        return;
    }
    const LinhaReajuste& l = (*linhas_)[size_t(linha)];
    edMargem->setText(br::number(l.margem, 2));
    edValorCusto->setText(br::number(l.valor_custo_reajustado, 2));
    edValorVenda->setText(br::number(l.valor_venda_reajustado, 2));
    edValorPrazo->setText(br::number(l.valor_prazo_reajustado, 2));
}

void TfrmProdutoReajustePreco::EditarLinha()
{
    if (!btEditar->isEnabled())
        return;
    linhaEmEdicao_ = gdProdutos->currentRow();
    mostraEdicao();
}

void TfrmProdutoReajustePreco::SalvarLinha()
{
    if (linhaEmEdicao_ < 0)
        return;
    std::optional<double> valores[4];
    int i = 0;
    for (QLineEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo}) {
        valores[i] = br::parseNumber(e->text());
        if (!valores[i]) {
            prompt().show(QStringLiteral("É necessário informar todos os valores!"), kTituloAtencao,
                          PromptIcon::Informacao);
            e->setFocus();
            return;
        }
        if (*valores[i] < 0) {
            prompt().show(QStringLiteral("Valor inválido!"), kTituloAtencao, PromptIcon::Informacao);
            e->setFocus();
            return;
        }
        ++i;
    }
    LinhaReajuste& l = (*linhas_)[size_t(linhaEmEdicao_)];
    l.margem = *valores[0];
    l.valor_custo_reajustado = *valores[1];
    l.valor_venda_reajustado = *valores[2];
    l.valor_prazo_reajustado = *valores[3];
    const int linha = linhaEmEdicao_;
    linhaEmEdicao_ = -1;
    mostraLinhas();
    gdProdutos->setCurrentCell(linha, Descricao);
}

void TfrmProdutoReajustePreco::CancelarLinha()
{
    linhaEmEdicao_ = -1;
    mostraEdicao();
}

void TfrmProdutoReajustePreco::limpaFiltro()
{
    linhas_.reset();
    linhaEmEdicao_ = -1;
    mostraLinhas();
    edCodigo->clear();
    edDescricao->clear();
    cbCategoria->setCurrentIndex(0);
}

void TfrmProdutoReajustePreco::Confirma()
{
    if (!linhas_) {
        prompt().show(QStringLiteral("Não existem dados para atualizar!"), kTituloAtencao, PromptIcon::Informacao);
        return;
    }
    if (const auto recusa = recusaReajuste(*linhas_, tipo_)) {
        prompt().show(*recusa, kTituloAtencao, PromptIcon::Informacao);
        return;
    }
    try {
        gravaReajuste(*linhas_);
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(
            QStringLiteral("Não foi possível atualizar os valores; nenhum preço foi alterado."), e));
        return;
    }
    prompt().show(QStringLiteral("Valores atualizados com sucesso!"), kTituloAtencao, PromptIcon::Informacao);
    limpaFiltro();
}

}  // namespace qvx::cadastros
