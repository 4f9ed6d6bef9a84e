/*
 * Builds a composed item in memory: a product code typed or picked is read from the register,
 * priced by the composition's size, and appended as a part to cdsItens. ProdutoExit fills
 * qrBuscaItem, InserirItem turns it into a part and unloads it, and recalcula then reprices the
 * list and redraws the grid after an insertion or a removal. The size lives in tamanho and
 * tamanho_desc, shared by the parts until the list is empty again. The observation editor works on
 * the grid's current row, with mostrando_ telling the form's own changes from the user's typing.
 * Confirmar closes the dialog with at least two parts, and the caller reads them from cdsItens.
 */
#include "restaurant/itens/frm_venda_item_fracionado.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <memory>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_consulta.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::restaurante {
namespace {

// The order is shared with buscaProduto's select: the index of a code here is also the index of
// its price in valores_tamanho and of its caption in legendas_tamanho. A code moved or added here
// needs the same change in the query.
const QStringList kCodigosTamanho{QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG"),
                                  QStringLiteral("E")};
// Highest unit price InserirItem accepts, whether it was typed or came from the register.
constexpr double kValorUnitarioMaximo = 99999999.0;

// Positions in buscaProduto's select list, so a column put in the middle of the query shifts what
// follows it. kBuscaValoresTamanho is 8, the first of five size prices (8 to 12).
enum ColunaBusca { kBuscaId, kBuscaDescricao, kBuscaCodigo, kBuscaValor, kBuscaImpressora, kBuscaCategoria, kBuscaPorTamanho, kBuscaPadrao, kBuscaValoresTamanho };
// The captions follow the five prices: 8 + 5 = 13, so they are read from columns 13 to 17.
constexpr int kLegendasTamanho = kBuscaValoresTamanho + 5;

// mostraItens fills the first five columns by position from a text list in this same order.
// kGradeRemover has to stay last, because the column count is taken from it.
enum ColunaGradeFracionado { kGradeItem, kGradeProduto, kGradeQuantidade, kGradeValor, kGradeTamanho, kGradeRemover };

}  // namespace

// habilita_valor_unitario decides whether the price field can be edited and whether InserirItem
// reads it. The other two flags are only stored in regras_ and passed on with each recalculation.
TfrmVendaItemFracionado::TfrmVendaItemFracionado(QWidget* owner, bool habilita_valor_unitario,
                                                 bool b_item_maior_valor, bool b_70pc_categoria_diferente)
    : TfrmModelo(owner),
      habilitaValorUnitario_(habilita_valor_unitario),
      regras_{b_item_maior_valor, b_70pc_categoria_diferente}
{
    using cadastros::criaControle;
    setObjectName(QStringLiteral("frmVendaItemFracionado"));
    setWindowTitle(QStringLiteral("Inserir Item Fracionado"));

    auto* coluna = new QVBoxLayout(pnPrincipal);
    auto* linhaProduto = new QHBoxLayout;
    linhaProduto->addWidget(new QLabel(QStringLiteral("Produto"), pnPrincipal));
    edProduto = criaControle<QLineEdit>(QStringLiteral("edProduto"), pnPrincipal);
    linhaProduto->addWidget(edProduto);
    btBuscaProduto = criaBotao(QStringLiteral("btBuscaProduto"), QStringLiteral("..."), pnPrincipal);
    linhaProduto->addWidget(btBuscaProduto);
    lbProduto = criaControle<QLabel>(QStringLiteral("lbProduto"), pnPrincipal);
    linhaProduto->addWidget(lbProduto, 1);
    linhaProduto->addWidget(new QLabel(QStringLiteral("Valor"), pnPrincipal));
    edValor = criaControle<QLineEdit>(QStringLiteral("edValor"), pnPrincipal);
    cadastros::editorValorPositivo(edValor);
    // Stays disabled until ProdutoExit loads a product, and after that too when the caller doesn't
    // let the price be changed.
    edValor->setEnabled(false);
    linhaProduto->addWidget(edValor);
    btInserir = criaBotao(QStringLiteral("btInserir"), QStringLiteral("Inserir item"), pnPrincipal);
    linhaProduto->addWidget(btInserir);
    coluna->addLayout(linhaProduto);

    grItens = criaControle<QTableWidget>(QStringLiteral("grItens"), pnPrincipal);
    grItens->setColumnCount(kGradeRemover + 1);
    grItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde."),
                                        QStringLiteral("Valor Unit."), QStringLiteral("Tamanho"), QString()});
    grItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItens->setSelectionMode(QAbstractItemView::SingleSelection);
    grItens->horizontalHeader()->setSectionResizeMode(kGradeProduto, QHeaderView::Stretch);
    coluna->addWidget(grItens, 1);

    coluna->addWidget(new QLabel(QStringLiteral("Observações do item:"), pnPrincipal));
    edObservacao = criaControle<QPlainTextEdit>(QStringLiteral("edObservacao"), pnPrincipal);
    edObservacao->setMaximumHeight(70);
    // Tab leaves the editor and moves on to the next control, instead of entering a tab character
    // in the observation.
    edObservacao->setTabChangesFocus(true);
    coluna->addWidget(edObservacao);

    auto* linhaValor = new QHBoxLayout;
    linhaValor->addStretch();
    linhaValor->addWidget(new QLabel(QStringLiteral("Valor do item: "), pnPrincipal));
    lbValorItem = criaControle<QLabel>(QStringLiteral("lbValorItem"), pnPrincipal);
    lbValorItem->setText(br::money(0.0));
    linhaValor->addWidget(lbValorItem);
    coluna->addLayout(linhaValor);

    btConfirmar = criaBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"), pnBotoes);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), pnBotoes);
    pnBotoes->layout()->addWidget(btConfirmar);
    pnBotoes->layout()->addWidget(btCancelar);

    connect(edProduto, &QLineEdit::editingFinished, this, &TfrmVendaItemFracionado::ProdutoExit);
    connect(btBuscaProduto, &QPushButton::clicked, this, &TfrmVendaItemFracionado::BuscaProduto);
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &TfrmVendaItemFracionado::BuscaProduto);
    connect(btInserir, &QPushButton::clicked, this, &TfrmVendaItemFracionado::InserirItem);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmVendaItemFracionado::Confirmar);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The current row decides which part the editor shows, so each move in the grid loads that
    // part's observation.
    connect(grItens, &QTableWidget::currentCellChanged, this, [this] { mostraObservacao(); });
    // textChanged also fires when the form itself fills the editor; guardaObservacao tells the two
    // apart by mostrando_.
    connect(edObservacao, &QPlainTextEdit::textChanged, this, &TfrmVendaItemFracionado::guardaObservacao);

    auto* enter = new cadastros::EnterComoTab(this);
    enter->observaControles();
    resize(760, 460);
}

// Looks up one exact code within the current company. When several products share the code, the
// lowest mat_001 is taken. The size captions come through an inner join on the company, so they
// are part of what a product needs to be found. No row gives nullopt.
std::optional<TfrmVendaItemFracionado::ProdutoBuscado> TfrmVendaItemFracionado::buscaProduto(
    const QString& codigo) const
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select m.mat_001, m.mat_003, m.mat_004, coalesce(m.mat_008, 0), coalesce(m.mat_021, 0), "
                       "  coalesce(m.cat_001, 0), m.b_venda_tamanho, coalesce(m.tamanho_padrao, ''), "
                       "  coalesce(m.valor_tam_p, 0), coalesce(m.valor_tam_m, 0), coalesce(m.valor_tam_g, 0), "
                       "  coalesce(m.valor_tam_gg, 0), coalesce(m.valor_tam_extra, 0), "
                       "  d.tamanho_p, d.tamanho_m, d.tamanho_g, d.tamanho_gg, d.tamanho_extra "
                       "from materiais m join desc_tamanho_material d on d.id_empresa = m.emp_001 "
                       "where m.mat_004 = :codigo and m.emp_001 = :emp "
                       "order by m.mat_001 limit 1"),
        {{QStringLiteral("codigo"), codigo}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return std::nullopt;
    ProdutoBuscado p;
    p.id_material = r.value(0, kBuscaId).toInt();
    p.descricao = r.text(0, kBuscaDescricao);
    p.cod_ref = r.text(0, kBuscaCodigo);
    p.valor_unit = r.value(0, kBuscaValor).toDouble();
    p.cod_impressora = r.value(0, kBuscaImpressora).toInt();
    p.id_categoria = r.value(0, kBuscaCategoria).toInt();
    p.b_venda_tamanho = r.value(0, kBuscaPorTamanho).toBool();
    p.tamanho_padrao = r.text(0, kBuscaPadrao);
    // Prices and captions are read in step, so both lists end with five entries in the order of
    // kCodigosTamanho, which aplicaTamanho's indexing depends on.
    for (int k = 0; k < kCodigosTamanho.size(); ++k) {
        p.valores_tamanho << r.value(0, kBuscaValoresTamanho + k).toDouble();
        p.legendas_tamanho << r.text(0, kLegendasTamanho + k);
    }
    return p;
}

// Works on a local copy and moves it into qrBuscaItem only once the size is settled, so
// InserirItem can't meet a product that still lacks its size price. Both failures unload the
// previous product, clear the code and return the focus to it.
void TfrmVendaItemFracionado::ProdutoExit()
{
    const QString codigo = edProduto->text().trimmed();
    if (codigo.isEmpty())
        return;
    std::optional<ProdutoBuscado> produto = buscaProduto(codigo);
    if (!produto) {
        descarregaProduto();
        informar(QStringLiteral("Produto não encontrado!"));
        edProduto->clear();
        edProduto->setFocus();
        return;
    }
    if (!aplicaTamanho(*produto)) {
        descarregaProduto();
        edProduto->clear();
        edProduto->setFocus();
        return;
    }
    qrBuscaItem = std::move(produto);
    lbProduto->setText(qrBuscaItem->descricao);
    edValor->setText(br::number(qrBuscaItem->valor_unit, 2));
    // With the field disabled its text is display only: InserirItem then takes valor_unit itself,
    // not the two decimals shown.
    edValor->setEnabled(habilitaValorUnitario_);
}

// Changes the product's valor_unit to the price of the composition's size. The first product sold
// by size asks for it and later ones take the same size without asking. With size G, index 2, the
// price becomes valores_tamanho[2]. Products not sold by size keep their own price.
bool TfrmVendaItemFracionado::aplicaTamanho(ProdutoBuscado& produto)
{
    if (!produto.b_venda_tamanho)
        return true;
    if (tamanho.isEmpty()) {
        std::unique_ptr<TfrmVendaSelecaoTamanho> selecao(TfrmVendaSelecaoTamanho::Create(this, produto.id_material));
        // No selection dialog for this product counts the same as a choice the user gave up.
        if (!selecao)
            return false;
        executarModal(*selecao);
        // The code must be one of kCodigosTamanho: for an unknown one indexOf gives -1, and at()
        // below would be out of range.
        if (selecao->Tag() != 1 || !kCodigosTamanho.contains(selecao->tamanho))
            return false;
        tamanho = selecao->tamanho;
        tamanho_desc = produto.legendas_tamanho.at(kCodigosTamanho.indexOf(tamanho));
    }
    produto.valor_unit = produto.valores_tamanho.at(kCodigosTamanho.indexOf(tamanho));
    return true;
}

// After this InserirItem has nothing to insert and just sends the focus back to the code field.
void TfrmVendaItemFracionado::descarregaProduto()
{
    qrBuscaItem.reset();
    lbProduto->clear();
    edValor->clear();
    edValor->setEnabled(false);
}

// The picked code goes through ProdutoExit like a typed one, so size and price follow the same
// path.
void TfrmVendaItemFracionado::BuscaProduto()
{
    TfrmBuscaRegistro busca(this,
                            QStringLiteral("select m.mat_004, m.mat_003, c.cat_002, u.uni_002, m.mat_008 "
                                           "from materiais m "
                                           "left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
                                           "left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                             QStringLiteral("Unidade"), QStringLiteral("Preço")},
                            0, 1, QStringLiteral("m.sit_001 = 4 and m.emp_001 = :emp"), 800, 500, false, {},
                            {{QStringLiteral("emp"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    edProduto->setText(busca.valor_retorno.toString());
    // Called directly because setText doesn't emit editingFinished.
    ProdutoExit();
    // The field is enabled here only if the product was loaded and its price may be changed;
    // otherwise the focus stays where ProdutoExit left it.
    if (edValor->isEnabled())
        edValor->setFocus();
}

// Checks in order that a product is loaded, that its price is acceptable and that the list may
// take it. A refusal leaves the product loaded, so the user can correct the price and try again.
void TfrmVendaItemFracionado::InserirItem()
{
    if (!qrBuscaItem) {
        edProduto->setFocus();
        return;
    }
    // the price typed when the caller lets it be changed, the product's own otherwise; a typed
    // text that is no number ("0.500", "2.50") is refused by the number rule, naming the field
    std::optional<double> valor = qrBuscaItem->valor_unit;
    if (habilitaValorUnitario_) {
        const RegraNumero regra(QStringLiteral("Valor unitário"), 2);
        if (const QString motivo = regra.motivo(edValor->text()); !motivo.isEmpty()) {
            informar(motivo);
            edValor->setFocus();
            return;
        }
        valor = regra.valor(edValor->text());
    }
    // This also catches a register or size price of zero, which the number rule above doesn't see
    // when the field is locked.
    if (!valor || *valor <= 0.0 || *valor > kValorUnitarioMaximo) {
        informar(QStringLiteral("Valor unitário inválido!"));
        edValor->setFocus();
        return;
    }
    // The refusal comes back as the text to show; an empty text means the part may be added.
    if (const QString recusa = RecusaNovaParte(cdsItens, qrBuscaItem->id_material); !recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    ParteItemFracionado parte;
    parte.nro_item = int(cdsItens.size()) + 1;
    parte.id_material = qrBuscaItem->id_material;
    // A starting value: the equal share depends on how many parts there are, so it is left to the
    // recalculation of the whole list below.
    parte.quantidade = 1.0;
    parte.descricao = qrBuscaItem->descricao;
    parte.cod_ref = qrBuscaItem->cod_ref;
    parte.valor_unit = *valor;
    parte.valor_unit_ref = *valor;
    parte.tamanho = tamanho;
    parte.tamanho_desc = tamanho_desc;
    parte.cod_impressora = qrBuscaItem->cod_impressora;
    parte.id_categoria = qrBuscaItem->id_categoria;
    cdsItens.append(parte);
    edProduto->clear();
    // Only now, since the part above was copied from qrBuscaItem, which this resets.
    descarregaProduto();
    recalcula();
    // Must follow recalcula, which creates the new row in the grid. Making it current lets an
    // observation typed next go to the part just added.
    grItens->setCurrentCell(int(cdsItens.size()) - 1, kGradeProduto);
    if (cdsItens.size() >= kMaximoPartes)
        btConfirmar->setFocus();
    else
        edProduto->setFocus();
}

// The row comes from a queued click, so the list may have shrunk since the button was pressed; a
// row outside it is ignored.
void TfrmVendaItemFracionado::RemoverItem(int linha)
{
    if (linha < 0 || linha >= cdsItens.size())
        return;
    cdsItens.removeAt(linha);
    recalcula();
}

// Run after each change to the list. A call arriving while one is in progress does nothing, as
// recalculando_ is set.
void TfrmVendaItemFracionado::recalcula()
{
    if (recalculando_)
        return;
    recalculando_ = true;
    // An emptied composition forgets its size before the recalculation, so the next product sold
    // by size asks for it again.
    if (cdsItens.isEmpty()) {
        tamanho.clear();
        tamanho_desc.clear();
    }
    const double valor = RecalculaItemFracionado(cdsItens, tamanho, tamanho_desc, regras_);
    lbValorItem->setText(br::money(valor));
    mostraItens();
    recalculando_ = false;
}

// Redraws the whole grid from cdsItens. The observation is reloaded at the end because the current
// row can keep its number while the part under it changes: with row 0 current, removing the first
// part brings the second one to row 0.
void TfrmVendaItemFracionado::mostraItens()
{
    mostrando_ = true;
    grItens->setRowCount(int(cdsItens.size()));
    for (int r = 0; r < cdsItens.size(); ++r) {
        const ParteItemFracionado& p = cdsItens.at(r);
        const QStringList valores{QString::number(p.nro_item), p.descricao, br::formatFloat(QStringLiteral("0.000"), p.quantidade),
                                  br::number(p.valor_unit, 2), p.tamanho_desc};
        for (int c = 0; c < valores.size(); ++c)
            grItens->setItem(r, c, new QTableWidgetItem(valores.at(c)));
        auto* remover = criaBotao(QStringLiteral("btRemover"), QStringLiteral("Remover"), grItens);
        // queued: the list shown again replaces the button that was pressed
        connect(remover, &QPushButton::clicked, this, [this, r] { RemoverItem(r); }, Qt::QueuedConnection);
        // The grid takes ownership of the button and disposes of the one that was in the cell.
        grItens->setCellWidget(r, kGradeRemover, remover);
    }
    mostrando_ = false;
    mostraObservacao();
}

// With no current part the editor is emptied and disabled, so there is no typing without a part to
// keep it. The flag stops guardaObservacao from storing the text being loaded.
void TfrmVendaItemFracionado::mostraObservacao()
{
    const int linha = grItens->currentRow();
    const bool temParte = linha >= 0 && linha < cdsItens.size();
    mostrando_ = true;
    edObservacao->setPlainText(temParte ? cdsItens.at(linha).observacao : QString());
    edObservacao->setEnabled(temParte);
    mostrando_ = false;
}

// Stores the text in the current part at each change, so nothing has to be collected when the
// dialog is confirmed.
void TfrmVendaItemFracionado::guardaObservacao()
{
    if (mostrando_)
        return;
    const int linha = grItens->currentRow();
    if (linha < 0 || linha >= cdsItens.size())
        return;
    QString texto = edObservacao->toPlainText();
    // A text of 205 characters is cut to 200 and shown again. The flag keeps that setPlainText
    // from re-entering this method, and the cursor is moved to the end because replacing the text
    // sends it back to the start.
    if (texto.size() > kTamanhoObservacao) {
        texto.truncate(kTamanhoObservacao);
        mostrando_ = true;
        edObservacao->setPlainText(texto);
        edObservacao->moveCursor(QTextCursor::End);
        mostrando_ = false;
    }
    cdsItens[linha].observacao = texto;
}

// With fewer than two parts the dialog stays open. accept() is what makes Tag() return 1.
void TfrmVendaItemFracionado::Confirmar()
{
    if (cdsItens.size() < 2) {
        informar(QStringLiteral("É necessário informar pelo menos dois itens!"));
        edProduto->setFocus();
        return;
    }
    accept();
}

}  // namespace qvx::restaurante
