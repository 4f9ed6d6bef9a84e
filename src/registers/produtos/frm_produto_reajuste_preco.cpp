/*
 * Keeps the filtered products in linhas_, the single working copy behind the grid. Filtrar fills
 * it, ticks in the first column and SalvarLinha change it in memory, and Confirma hands it to the
 * database and then clears it, so another filter must run before the next write. The three mostra
 * methods redraw from that copy: columns by adjustment type, rows by content, and the editors by
 * the current row. linhaEmEdicao_ is the row being edited, or -1, and decides whether the editors
 * accept text and which buttons work.
 */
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
#include <QTableWidget>
#include <QVBoxLayout>
#include <tuple>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/produtos/busca_produto_ativo.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/limites_colunas.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

// The adjustment reaches 1000 %: unlike a rate, a price may grow past twice itself.
constexpr double kAjusteMaximo = 1000.0;

// These values are the grid's column indexes, so the header labels in the constructor and the
// value array in mostraLinhas must keep this order. The columns from kColNovoCusto on are the new
// prices, which are painted yellow and shown or hidden by type.
enum ColunaReajuste {
    kColMarca,
    kColCodigo,
    kColDescricao,
    kColCusto,
    kColVenda,
    kColPrazo,
    kColMargem,
    kColNovoCusto,
    kColNovoVenda,
    kColNovoPrazo,
    kNColunas
};

}  // namespace

// Creates the controls, lays them out, connects them and ends by drawing the state with no filter
// run: the new cost column alone among the new prices, editors read-only and Editar, Salvar and
// Cancelar disabled.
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
    edAjuste = criaControle<CampoNumero>(QStringLiteral("edAjuste"), pnPrincipal);
    edAjuste->setNomeCampo(QStringLiteral("Ajuste"));
    edAjuste->setMaximum(kAjusteMaximo);
    cbTipoAjuste = criaControle<QComboBox>(QStringLiteral("cbTipoAjuste"), pnPrincipal);
    // Filtrar casts the chosen index straight to TipoReajuste, so these texts must stand in the
    // order of that enum.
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
    edMargem = criaControle<CampoNumero>(QStringLiteral("edMargem"), grupoValores);
    edValorCusto = criaControle<CampoNumero>(QStringLiteral("edValorCusto"), grupoValores);
    edValorVenda = criaControle<CampoNumero>(QStringLiteral("edValorVenda"), grupoValores);
    edValorPrazo = criaControle<CampoNumero>(QStringLiteral("edValorPrazo"), grupoValores);
    // the editors refuse a negative value as it is typed; each is named as its label, within
    // its column's limit
    const QHash<QString, QPair<int, int>> limites = LimitesNumericosDaTabela(QStringLiteral("materiais"));
    for (const auto& [editor, rotulo, coluna] :
         {std::tuple{edMargem, "Margem", "mat_018"}, std::tuple{edValorCusto, "Valor de Custo", "mat_012"},
          std::tuple{edValorVenda, "Valor de Venda", "mat_008"}, std::tuple{edValorPrazo, "Valor a Prazo", "valor_tabela2"}}) {
        editor->setNomeCampo(QString::fromUtf8(rotulo));
        // A column absent from the limits leaves its editor without a column limit instead of
        // failing.
        if (const auto c = limites.find(QString::fromLatin1(coluna)); c != limites.end())
            editor->limitaAColuna(c->first, c->second);
    }
    btEditar = criaBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"), grupoValores);
    btSalvar = criaBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"), grupoValores);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), grupoValores);
    auto* valores = new QGridLayout(grupoValores);
    int coluna = 0;
    // Labels go in row 0 and editors in row 1, in columns 0 to 3; the same counter then places the
    // three buttons in columns 4 to 6.
    for (CampoNumero* edit : {edMargem, edValorCusto, edValorVenda, edValorPrazo}) {
        valores->addWidget(new QLabel(edit->nomeCampo(), grupoValores), 0, coluna);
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
    // This button also reads "Cancelar" but closes the window, while btCancelar only gives up the
    // row's editing.
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // Copies a tick into the row's marcado, so that it survives a redraw and reaches Confirma. The
    // handler ignores changes in other columns and rows outside the list.
    connect(gdProdutos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (linhas_ && item->column() == kColMarca && item->row() < int(linhas_->size()))
            (*linhas_)[size_t(item->row())].marcado = item->checkState() == Qt::Checked;
    });
    // Moving to another row reloads the editors, except during editing, when mostraEdicao leaves
    // the typed values alone.
    connect(gdProdutos, &QTableWidget::currentCellChanged, this, &TfrmProdutoReajustePreco::mostraEdicao);
    enterComoTab_.observaControles();
    mostraColunas();
    mostraEdicao();
}

// Refuses a bad adjustment before anything changes; otherwise it replaces the whole list, dropping
// ticks, edited values and an editing still open.
void TfrmProdutoReajustePreco::Filtrar()
{
    if (const QString motivo = edAjuste->motivoRecusa(); !motivo.isEmpty()) {
        prompt().show(motivo, kTituloAtencao, PromptIcon::Informacao);
        edAjuste->setFocus();
        return;
    }
    // Stored rather than read again later, because the list on screen belongs to this type even if
    // the user then picks another in the box; mostraColunas and Confirma rely on it.
    tipo_ = TipoReajuste(cbTipoAjuste->currentIndex());
    FiltroReajuste filtro{.codigo = edCodigo->text(),
                          .categoria = categoriaEscolhida(cbCategoria),
                          .somenteAtivos = ckSomenteAtivos->isChecked(),
                          .percentual = edAjuste->lineEdit()->text().trimmed().isEmpty() ? 0.0 : edAjuste->value(),
                          .tipo = tipo_};
    linhas_ = consultaReajuste(filtro);
    linhaEmEdicao_ = -1;
    mostraColunas();
    mostraLinhas();
}

// Shows the new price columns that the listed type calculates. For example, VendaPeloCusto shows
// only the new sale price, while CustoMantendoMargem shows all three. The linhas_ tests are needed
// because tipo_ starts as PrecoVenda, which would otherwise show the sale column before a filter.
void TfrmProdutoReajustePreco::mostraColunas()
{
    const bool todas = tipo_ == TipoReajuste::CustoMantendoMargem;
    const bool venda = tipo_ == TipoReajuste::PrecoVenda || tipo_ == TipoReajuste::VendaPeloCusto;
    const bool prazo = tipo_ == TipoReajuste::PrecoPrazo || tipo_ == TipoReajuste::PrazoPeloCusto;
    // before any filter only the new cost column is shown
    const bool custo = !linhas_ || tipo_ == TipoReajuste::PrecoCusto;
    gdProdutos->setColumnHidden(kColNovoCusto, !(todas || custo));
    gdProdutos->setColumnHidden(kColNovoVenda, !(todas || (linhas_ && venda)));
    gdProdutos->setColumnHidden(kColNovoPrazo, !(todas || (linhas_ && prazo)));
}

void TfrmProdutoReajustePreco::mostraLinhas()
{
    // Filling the grid would otherwise fire itemChanged for the cells and currentCellChanged for
    // the row, running the handlers while the rows are half built.
    const QSignalBlocker bloqueio(gdProdutos);
    gdProdutos->setRowCount(0);
    if (!linhas_)
        return;
    gdProdutos->setRowCount(int(linhas_->size()));
    for (int i = 0; i < int(linhas_->size()); ++i) {
        const LinhaReajuste& l = (*linhas_)[size_t(i)];
        gdProdutos->setItem(i, kColMarca, celulaMarca(l.marcado, true));
        gdProdutos->setItem(i, kColCodigo, celulaFixa(l.cod_ref));
        gdProdutos->setItem(i, kColDescricao, celulaFixa(l.descricao));
        // Same order as the columns from kColCusto on: kColMargem is 6 and kColCusto is 3, so the
        // margin column reads valores[3]. A column added to the enum needs its value here at the
        // same position.
        const double valores[] = {l.valor_custo, l.valor_venda, l.valor_venda2, l.margem,
                                  l.valor_custo_reajustado, l.valor_venda_reajustado, l.valor_prazo_reajustado};
        for (int c = kColCusto; c < kNColunas; ++c) {
            QTableWidgetItem* item = celulaFixa(br::number(valores[c - kColCusto], 2));
            if (c >= kColNovoCusto)
                item->setBackground(QColor(Qt::yellow));
            gdProdutos->setItem(i, c, item);
        }
    }
    if (!linhas_->empty())
        gdProdutos->setCurrentCell(0, kColDescricao);
    // Called by hand because the blocker above also holds back the signal of the new current row.
    mostraEdicao();
}

// Brings buttons and editors in line with linhaEmEdicao_ and the current row. It runs after each
// change of either, so the other methods set the state first and then call it.
void TfrmProdutoReajustePreco::mostraEdicao()
{
    const bool editando = linhaEmEdicao_ >= 0;
    const int linha = gdProdutos->currentRow();
    const bool comLinha = linhas_ && linha >= 0 && linha < int(linhas_->size());
    btEditar->setEnabled(!editando && comLinha);
    btSalvar->setEnabled(editando);
    btCancelar->setEnabled(editando);
    for (CampoNumero* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo}) {
        e->setReadOnly(!editando);
        if (!editando)
            e->limpaRecusa();  // a text left refused goes with the editing
    }
    // While a row is being edited its typed values must not be overwritten, even if the current
    // row changes. With no row to show, the editors are emptied.
    if (editando || !comLinha) {
        if (!comLinha)
            for (CampoNumero* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
                e->clear();
        return;
    }
    const LinhaReajuste& l = (*linhas_)[size_t(linha)];
    edMargem->setValue(l.margem);
    edValorCusto->setValue(l.valor_custo_reajustado);
    edValorVenda->setValue(l.valor_venda_reajustado);
    edValorPrazo->setValue(l.valor_prazo_reajustado);
}

// The button's state is the guard: it is enabled only with a current row inside linhas_ and no
// editing open. The editors already hold that row's values, so opening them for typing is enough.
void TfrmProdutoReajustePreco::EditarLinha()
{
    if (!btEditar->isEnabled())
        return;
    linhaEmEdicao_ = gdProdutos->currentRow();
    mostraEdicao();
}

// Puts the four values into the row in memory; the database is untouched until Confirma. All four
// are checked before the first is stored, so a refusal leaves the row as it was and the editing
// open.
void TfrmProdutoReajustePreco::SalvarLinha()
{
    if (linhaEmEdicao_ < 0)
        return;
    for (CampoNumero* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo}) {
        QString recusa = e->motivoRecusa();
        // Emptiness is tested on the text, since an empty field is not the same as a typed 0.
        if (recusa.isEmpty() && e->lineEdit()->text().trimmed().isEmpty())
            recusa = QStringLiteral("É necessário informar todos os valores!");
        if (!recusa.isEmpty()) {
            prompt().show(recusa, kTituloAtencao, PromptIcon::Informacao);
            e->setFocus();
            return;
        }
    }
    // The row where the editing began, which need not be the current one by now.
    LinhaReajuste& l = (*linhas_)[size_t(linhaEmEdicao_)];
    l.margem = edMargem->value();
    l.valor_custo_reajustado = edValorCusto->value();
    l.valor_venda_reajustado = edValorVenda->value();
    l.valor_prazo_reajustado = edValorPrazo->value();
    const int linha = linhaEmEdicao_;
    // Must come before mostraLinhas, whose call to mostraEdicao would otherwise still find the
    // editing open. The index is kept in linha because the redraw moves the current cell to row 0.
    linhaEmEdicao_ = -1;
    mostraLinhas();
    gdProdutos->setCurrentCell(linha, kColDescricao);
}

// The row in linhas_ was never touched, so closing the editing and reloading the editors from the
// current row discards what was typed.
void TfrmProdutoReajustePreco::CancelarLinha()
{
    linhaEmEdicao_ = -1;
    mostraEdicao();
}

// Returns the list to the state of no filter run and empties the product and category choices; the
// adjustment, its type and the active-only box stay as they are.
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
    // Absent rows mean that no filter has run since the window opened or since the last successful
    // write.
    if (!linhas_) {
        prompt().show(QStringLiteral("Não existem dados para atualizar!"), kTituloAtencao, PromptIcon::Informacao);
        return;
    }
    // The check gets the type the list was filtered with, not the one now selected in the box.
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
