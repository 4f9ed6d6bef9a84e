/*
 * Shows the company's products and opens the screens that work on them. The search controls become
 * filtro_, releLista runs the query with it and fills the grid, and the buttons act on the
 * selected row through produtoSelecionado. After a register, duplication or label screen closes,
 * the list is loaded again with the same filter. modoAbertura_ carries the category tax mode from
 * its button to the one opening that follows, and abreRegistro resets it.
 */
#include "registers/produtos/frm_cons_produto.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <memory>

#include "platform/prompt.h"
#include "registers/produtos/botao_painel.h"
#include "registers/produtos/frm_detalhe_produto.h"
#include "registers/produtos/texto_utf8.h"
#include "registers/servicos_shell.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/modal_dialog.h"
#include "shell/screens/screen_registry.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {
namespace {

// Positions in the result of ConsultaProdutos, counted from 0. The first seven columns, 0 to 6,
// are shown; the product number in 7 and the status in 9 stay hidden but are still read from the
// model. A change in the order of the query's columns must be repeated here.
constexpr int kColunaValor = 4;
constexpr int kColunaMaterial = 7;
constexpr int kColunaSituacao = 9;
constexpr int kColunasVisiveis = 7;

const QColor kZebraClara(0xFF, 0xFF, 0xFF), kZebraEscura(0xEE, 0xF3, 0xFA), kFundoInativo(0xFF, 0xB3, 0xB8);

}  // namespace

// The rows of the list: alternating rows and inactive products on red.
class GradeConsultaProdutos : public GradeModel {
public:
    using GradeModel::GradeModel;

    // Answers the background role itself and leaves the other roles to GradeModel. The status is
    // tested before the stripes, so an inactive product is red on odd and even rows alike;
    // otherwise row 0 is white and row 1 bluish.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid()) {
            if (valor(index.row(), kColunaSituacao).toInt() == situacao::kInativo)
                return kFundoInativo;
            return index.row() % 2 ? kZebraEscura : kZebraClara;
        }
        return GradeModel::data(index, role);
    }
};

TfrmConsProduto::TfrmConsProduto(QWidget* parent) : TfrmModelo(parent), modelo_(new GradeConsultaProdutos(this))
{
    setObjectName(s("frmConsProduto"));
    setWindowTitle(s("Consultar produtos"));
    resize(1000, 600);

    auto* busca = new QHBoxLayout();
    edBusca = new QLineEdit(pnPrincipal);
    edBusca->setObjectName(s("edBusca"));
    cbCampoFiltro = new QComboBox(pnPrincipal);
    cbCampoFiltro->setObjectName(s("cbCampoFiltro"));
    // The order matters: btPesquisarClick casts the index of the chosen item straight to
    // CampoBuscaProduto.
    cbCampoFiltro->addItems({s("Descrição"), s("Código"), s("Categoria")});
    ckTermoParcialBusca = new QCheckBox(s("Busca por termo parcial"), pnPrincipal);
    ckTermoParcialBusca->setObjectName(s("ckTermoParcialBusca"));
    btPesquisar = criaBotaoPainel(pnPrincipal, "btPesquisar", s("Pesquisar"), kVermelho, kVermelho);
    busca->addWidget(new QLabel(s("Termo de busca:"), pnPrincipal));
    busca->addWidget(edBusca, 1);
    busca->addWidget(new QLabel(s("Buscando por:"), pnPrincipal));
    busca->addWidget(cbCampoFiltro);
    busca->addWidget(ckTermoParcialBusca);
    busca->addWidget(btPesquisar);

    cxGrid1 = new QTableView(pnPrincipal);
    cxGrid1->setObjectName(s("cxGrid1"));
    cxGrid1->setModel(modelo_);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    modelo_->setColunaMoeda(kColunaValor);
    // One caption for each of the kColunasVisiveis columns, in query order.
    modelo_->setCaptions({s("Código"), s("Descrição"), s("Categoria"), s("Un. Medida"), s("Valor Venda"), s("NCM"),
                          s("Status")});
    auto* coluna = new QVBoxLayout(pnPrincipal);
    coluna->addLayout(busca);
    coluna->addWidget(cxGrid1, 1);

    btNovo = criaBotaoPainel(pnBotoes, "btNovo", s("Novo"), kVerde, kVerdeRealce);
    btAbrir = criaBotaoPainel(pnBotoes, "btAbrir", s("Abrir"), kAzul, kAzulRealce);
    btDuplicar = criaBotaoPainel(pnBotoes, "btDuplicar", s("Duplicar"), kAmarelo, kAmareloRealce);
    btEtiqueta = criaBotaoPainel(pnBotoes, "btEtiqueta", s("Etiqueta"), kVermelho, kVermelhoRealce);
    btTributosCategoria =
        criaBotaoPainel(pnBotoes, "btTributosCategoria", s("Tributos - Catgegoria"), kAzul, kAzulRealce);
    for (QPushButton* b : {btNovo, btAbrir, btDuplicar, btEtiqueta, btTributosCategoria})
        pnBotoes->layout()->addWidget(b);

    connect(btPesquisar, &QPushButton::clicked, this, &TfrmConsProduto::btPesquisarClick);
    connect(btNovo, &QPushButton::clicked, this, &TfrmConsProduto::btNovoClick);
    connect(btAbrir, &QPushButton::clicked, this, &TfrmConsProduto::btAbrirClick);
    connect(btDuplicar, &QPushButton::clicked, this, &TfrmConsProduto::btDuplicarClick);
    connect(btEtiqueta, &QPushButton::clicked, this, &TfrmConsProduto::btEtiquetaClick);
    connect(btTributosCategoria, &QPushButton::clicked, this, &TfrmConsProduto::btTributosCategoriaClick);
    // A double click takes the same path as "Abrir", since the click has already made its row the
    // current one.
    connect(cxGrid1, &QTableView::doubleClicked, this, &TfrmConsProduto::btAbrirClick);
    // Both widgets send their keys through eventFilter, which gives Enter its meaning in each.
    edBusca->installEventFilter(this);
    cxGrid1->installEventFilter(this);
}

// Each showing starts with partial search ticked, an empty filter and the normal opening mode. The
// filter is reset before releLista, which would otherwise repeat the search of the previous
// showing.
void TfrmConsProduto::showEvent(QShowEvent* event)
{
    TfrmModelo::showEvent(event);
    ckTermoParcialBusca->setChecked(true);
    filtro_ = {};
    modoAbertura_ = 0;
    releLista();
    edBusca->setFocus();
}

// Enter on the main or the numeric keypad searches from the search box and opens the product from
// the grid. Returning true stops the key there, so neither the widget nor the dialog handles it a
// second time.
bool TfrmConsProduto::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edBusca) {
                // Moves the focus off the search box before the search runs.
                focusNextChild();
                btPesquisarClick();
                return true;
            }
            if (watched == cxGrid1) {
                btAbrirClick();
                return true;
            }
        }
    }
    return TfrmModelo::eventFilter(watched, event);
}

void TfrmConsProduto::btPesquisarClick()
{
    filtro_ = filtroProdutos(CampoBuscaProduto(cbCampoFiltro->currentIndex()), edBusca->text(),
                             ckTermoParcialBusca->isChecked());
    releLista();
}

// Loads the list with the current filtro_ and puts the selection on the first row, so the
// previously selected product is not kept after a reload. The hiding and the widths are applied
// after mostra, because they depend on the columns the result brought.
void TfrmConsProduto::releLista()
{
    modelo_->mostra(ConsultaProdutos(filtro_));
    for (int c = kColunasVisiveis; c < modelo_->columnCount(); ++c)
        cxGrid1->setColumnHidden(c, true);
    // the columns as wide as the products in sight: a long description shown whole
    QList<int> visiveis;
    // Hidden columns stay out of the width calculation; the second bound covers a model with fewer
    // than seven columns.
    for (int c = 0; c < kColunasVisiveis && c < modelo_->columnCount(); ++c)
        visiveis << c;
    alargaAosTitulos(*cxGrid1, visiveis);
    if (modelo_->rowCount() > 0) {
        cxGrid1->selectRow(0);
        cxGrid1->scrollToTop();
    }
}

int TfrmConsProduto::produtoSelecionado() const
{
    if (modelo_->rowCount() == 0)
        return 0;
    const QModelIndex atual = cxGrid1->currentIndex();
    // With rows but no current one, the first row counts as selected.
    const int linha = atual.isValid() ? atual.row() : 0;
    return modelo_->valor(linha, kColunaMaterial).toInt();
}

void TfrmConsProduto::abreRegistro(int id_material)
{
    // The mode is taken and cleared before the modal screen runs, so a 1 serves a single opening
    // and the next one starts at 0 even if this one fails.
    const int modo = modoAbertura_;
    modoAbertura_ = 0;
    // Create may give no screen, and then nothing is run. The unique_ptr destroys the register on
    // leaving, although it has this window as parent; otherwise closed registers would pile up
    // until the list itself is destroyed.
    std::unique_ptr<TfrmDetalheProduto> registro(TfrmDetalheProduto::Create(this, modo, id_material));
    if (registro)
        executarModal(*registro);
}

void TfrmConsProduto::btNovoClick()
{
    // A new product is opened with id 0 and never in the category tax mode.
    modoAbertura_ = 0;
    abreRegistro(0);
    releLista();
}

void TfrmConsProduto::btAbrirClick()
{
    if (modelo_->rowCount() == 0)
        return;
    abreRegistro(produtoSelecionado());
    releLista();
}

void TfrmConsProduto::btDuplicarClick()
{
    // Without rows produtoSelecionado gives 0, which is no product to copy.
    if (modelo_->rowCount() == 0)
        return;
    ScreenRegistry::instance().open(s("TfrmProdutoDuplicar"), this, {{s("id_material"), produtoSelecionado()}}, s("Duplicar produto"));
    releLista();
}

void TfrmConsProduto::btEtiquetaClick()
{
    // Opens without a product number, so it works with an empty list too.
    ScreenRegistry::instance().open(s("TfrmEtiquetaProduto"), this, {}, s("Etiquetas de produtos"));
    releLista();
}

void TfrmConsProduto::btTributosCategoriaClick()
{
    if (!perguntarSimNao(s("Esta opção irá atualizar a tributação para todos os produtos da categoria selecionada. "
                           "Deseja continuar?")))
        return;
    if (modelo_->rowCount() == 0)
        return;
    // Set after both early returns, so a refused question or an empty list leaves no mode behind
    // for the next opening.
    modoAbertura_ = 1;
    abreRegistro(produtoSelecionado());
    releLista();
}

}  // namespace qvx::cadastros
