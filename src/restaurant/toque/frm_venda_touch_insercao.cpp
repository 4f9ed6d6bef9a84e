/*
 * Builds the window on which a waiter collects entries for one sale. A category touch or a code
 * search fills the product list through abreProdutos, which selects the first product by
 * TocaProduto. That working copy, produto_, is then changed by the size window, scale, quantity
 * controls and add-on pads, and each change is shown by mostraProduto. AdicionarProduto turns it
 * into an entry of entradas_, which mostraEntradas redraws; Fracionado adds entries there from a
 * second window. ultimoCampo_ carries the last field used, so that the on-screen keys know where
 * to write.
 */
#include "restaurant/toque/frm_venda_touch_insercao.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/valor_produto.h"
#include "restaurant/config_mesa.h"
#include "restaurant/mesas/regras_mesa.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/tela_venda/grade_itens.h"
#include "shell/db/connection.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/postings/preco_item.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/kit_touch.h"

namespace qvx::restaurante {
namespace {

// Above this width the product and add-on pads take three columns, below it two, as the
// touch fractional item does.
constexpr int kInsercaoTouchLarguraTresColunas = 1030;
// The entry grid's name beside its numbers and remove button, at the least: the waiter
// tells one pizza of the batch from the other.
constexpr int kInsercaoTouchCaracteresEntrada = kCaracteresNomeTouch;
// Width in pixels of the last grid column; the button in it is made 4 pixels narrower, so 24.
constexpr int kInsercaoTouchLarguraRemover = 28;

// Reads one yes/no setting from this terminal's configuration; padrao is passed on as the default.
bool insercaoTouchConfig(const char* chave, bool padrao = false)
{
    return LerBooleanConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), padrao);
}

}  // namespace

// The scale is checked before the window is constructed, so a refused setting leaves nothing to
// delete. Callers must test for a null pointer. The window returned belongs to owner through Qt's
// parent relation.
TfrmVendaTouchInsercao* TfrmVendaTouchInsercao::Create(QWidget* owner, int id_venda, int id_garcom)
{
    std::unique_ptr<pdv::BalancaPdv> balanca;
    if (insercaoTouchConfig("CKUTILIZABALANCA")) {
        // The scale cannot weigh on a line setting it would have to guess: the screen says
        // which and does not open.
        balanca = std::make_unique<pdv::BalancaPdv>();
        if (!balanca->configuracaoValida()) {
            for (const QString& aviso : balanca->avisosConfiguracao())
                avisar(aviso);
            return nullptr;
        }
    }
    auto* d = new TfrmVendaTouchInsercao(owner, id_venda, id_garcom);
    // The scale is handed over after the constructor has run, so nothing in the constructor may
    // read balanca_; a null balanca_ means that products are never weighed here.
    d->balanca_ = std::move(balanca);
    d->bUtilizaBalanca = d->balanca_ != nullptr;
    return d;
}

// The order matters: the query sets tipo_venda_, which picks the settings read next, and montaTela
// creates the widgets that the header text and carregaCategorias write to.
TfrmVendaTouchInsercao::TfrmVendaTouchInsercao(QWidget* owner, int venda, int garcom)
    : QDialog(owner), id_venda(venda), id_garcom(garcom)
{
    setObjectName(QStringLiteral("TfrmVendaTouchInsercao"));
    setWindowTitle(QStringLiteral("Inserir Itens"));
    db::Connection& c = db::mainConnection();
    // One query brings the heading and the sale type. For type M the heading is the table's name
    // from mesa, otherwise "COMANDA " and the number in ven_026. The left join keeps the sale's
    // row even when no table matches, and the subselect adds the waiter's name.
    const db::Result v = c.exec(
        QStringLiteral("select cast(case when upper(v.ven_024) = 'M' then m.mes_002 else concat('COMANDA ', v.ven_026) "
                       "  end as varchar(30)), upper(v.ven_024), "
                       "  (select u.usu_002 from usuarios u where u.usu_001 = :garcom) "
                       "from venda v left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
                       "where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("garcom"), id_garcom}});
    QString nomeMesa, nomeGarcom;
    // With no row found, tipo_venda_ keeps its initial "M" and both names stay empty in the
    // header.
    if (v.rowCount()) {
        nomeMesa = v.text(0, 0);
        tipo_venda_ = v.text(0, 1) == QLatin1String("M") ? QStringLiteral("M") : v.text(0, 1);
        nomeGarcom = v.text(0, 2);
    }
    // The settings are worded as prohibitions, so the value is inverted: with the setting absent
    // the default false gives true, and the quantity can be edited.
    b_habilitar_quantidade = !insercaoTouchConfig(tipo_venda_ == QLatin1String("M")
                                                      ? "CKNAOPERMITIRALTERARQTDMESATOUCH"
                                                      : "CKNAOPERMITIRALTERARQTDCOMANDATOUCH");
    bExige70pc = LerConfigMesaBool(ConfigMesa::Exigir70pcValorUnit, tipo_venda_);
    bFracionadoMaiorValor = LerConfigMesaBool(ConfigMesa::FracionadoMaiorValor, tipo_venda_);
    bEexige70pcFracionadoCatDiff = LerConfigMesaBool(ConfigMesa::Fracionado70pcCatDiff, tipo_venda_);
    etiqueta = pdv::ConfigEtiqueta::doTerminal();
    montaTela();
    lbCabecalho_->setText(QStringLiteral("%1    Garçom: %2").arg(nomeMesa, nomeGarcom));
    carregaCategorias();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Defined here and not in the header because the header only forward-declares BalancaPdv, and
// unique_ptr needs the complete type to delete it.
TfrmVendaTouchInsercao::~TfrmVendaTouchInsercao() = default;

// Creates the widgets and wires them, then shows the empty state. The columns are laid out left to
// right as categories, products with add-ons, entry controls and the batch, with the observation,
// letters and main buttons below.
void TfrmVendaTouchInsercao::montaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    lbCabecalho_ = new QLabel(this);
    QFont fc = lbCabecalho_->font();
    fc.setPointSize(fc.pointSize() + 4);
    fc.setBold(true);
    lbCabecalho_->setFont(fc);
    raiz->addWidget(lbCabecalho_);

    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);

    // Categories: one column with its paging buttons.
    auto* colCat = new QVBoxLayout;
    colCat->addWidget(new QLabel(QStringLiteral("CATEGORIAS"), this));
    auto* btCatAnt = new QPushButton(QStringLiteral("▲"), this);
    btCatAnt->setObjectName(QStringLiteral("btCategoriaAnterior"));
    grCategorias_ = new GradePadsTouch("grCategorias", 130, 48, this);
    grCategorias_->setColunasFixas(1);
    grCategorias_->setPasso(10);
    // its one column whole: the other columns give way first
    grCategorias_->setMinimumWidth(grCategorias_->larguraParaColunas(1));
    auto* btCatProx = new QPushButton(QStringLiteral("▼"), this);
    btCatProx->setObjectName(QStringLiteral("btCategoriaProxima"));
    connect(btCatAnt, &QPushButton::clicked, grCategorias_, &GradePadsTouch::voltaPagina);
    connect(btCatProx, &QPushButton::clicked, grCategorias_, &GradePadsTouch::avancaPagina);
    connect(grCategorias_, &GradePadsTouch::tocado, this, &TfrmVendaTouchInsercao::TocaCategoria);
    colCat->addWidget(btCatAnt);
    colCat->addWidget(grCategorias_, 1);
    colCat->addWidget(btCatProx);
    corpo->addLayout(colCat);

    // Products and add-ons.
    auto* colProd = new QVBoxLayout;
    lbProdutosLocalizados_ = new QLabel(QStringLiteral("PRODUTOS LOCALIZADOS (0)"), this);
    lbProdutosLocalizados_->setObjectName(QStringLiteral("lbProdutosLocalizados"));
    colProd->addWidget(lbProdutosLocalizados_);
    grProdutos_ = new GradePadsTouch("grProdutos", 110, 56, this);
    connect(grProdutos_, &GradePadsTouch::tocado, this, &TfrmVendaTouchInsercao::TocaProduto);
    // A double touch adds whatever produto_ holds at that moment, since AdicionarProduto takes no
    // index.
    connect(grProdutos_, &GradePadsTouch::duploToque, this, &TfrmVendaTouchInsercao::AdicionarProduto);
    colProd->addWidget(grProdutos_, 2);
    colProd->addWidget(new QLabel(QStringLiteral("Opcionais e Sabores"), this));
    grOpcionais_ = new GradePadsTouch("grOpcionais", 110, 44, this);
    connect(grOpcionais_, &GradePadsTouch::tocado, this, &TfrmVendaTouchInsercao::TocaOpcional);
    colProd->addWidget(grOpcionais_, 1);
    corpo->addLayout(colProd, 3);

    // Code, keypad, quantity, product and observation.
    auto* colEntrada = new QVBoxLayout;
    colEntrada->addWidget(new QLabel(QStringLiteral("CÓDIGO PRODUTO"), this));
    auto* linhaCodigo = new QHBoxLayout;
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->installEventFilter(this);
    VirgulaNoTecladoNumerico(edCodigo);  // "0,500*1234" from the keypad
    auto* btBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    btBuscar->setObjectName(QStringLiteral("btBuscar"));
    // Enter must not click this button by itself: in a QDialog an auto-default button answers
    // Enter, while here eventFilter decides what Enter does in the code field.
    btBuscar->setAutoDefault(false);
    auto* btLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    btLimpar->setObjectName(QStringLiteral("btLimparCodigo"));
    btLimpar->setAutoDefault(false);
    connect(btBuscar, &QPushButton::clicked, this, &TfrmVendaTouchInsercao::Buscar);
    connect(btLimpar, &QPushButton::clicked, edCodigo, &QLineEdit::clear);
    linhaCodigo->addWidget(edCodigo, 1);
    linhaCodigo->addWidget(btBuscar);
    linhaCodigo->addWidget(btLimpar);
    colEntrada->addLayout(linhaCodigo);

    auto* pad = new QGridLayout;
    // The string's order is the keypad's layout, three keys to a row. Index 0 is "7" at row 0,
    // column 0; index 9 is "0" at row 3, column 0; index 10 is the comma at row 3, column 1. The
    // object names carry the index, not the digit, so btNumero_0 is the "7" key.
    const QString teclas = QStringLiteral("7894561230,");
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas.mid(i, 1), this);
        b->setObjectName(QStringLiteral("btNumero_%1").arg(i));
        // Without a focus policy a touch on a key leaves the focus, and with it the selection, in
        // the field being filled.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(44, 36);
        connect(b, &QPushButton::clicked, this, [this, t = teclas[i]] { TeclaNumerica(t); });
        pad->addWidget(b, i / 3, i % 3);
    }
    colEntrada->addLayout(pad);

    colEntrada->addWidget(new QLabel(QStringLiteral("QUANTIDADE"), this));
    edQuantidade = campoNumero("edQuantidade", 3, this);
    edQuantidade->setNomeCampo(QStringLiteral("Quantidade"));
    // Zero is inside the range because a weighed product without a valid reading is shown with
    // quantity 0.
    edQuantidade->setRange(0, 9999999);
    edQuantidade->setValue(1);
    edQuantidade->installEventFilter(this);
    // The spin box and its inner line edit are both watched, as events can arrive at either;
    // eventFilter treats the two as one field.
    edQuantidade->lineEdit()->installEventFilter(this);
    // Carries a quantity typed in the field to the product. The tolerance stops a value the
    // product already holds from being applied a second time.
    connect(edQuantidade, &QDoubleSpinBox::valueChanged, this, [this](double q) {
        if (produto_ && std::abs(produto_->quantidade - q) > 1e-9)
            mudaQuantidade(q);
    });
    colEntrada->addWidget(edQuantidade);
    auto* linhaQtd = new QHBoxLayout;
    const struct {
        const char* nome;
        const char* texto;
        BotaoQuantidade b;
    } botoesQtd[] = {{"btMais", "+", BotaoQuantidade::Mais},
                     {"btMenos", "-", BotaoQuantidade::Menos},
                     {"btMeio", "1/2", BotaoQuantidade::Meio},
                     {"btTerco", "1/3", BotaoQuantidade::Terco},
                     {"btQuarto", "1/4", BotaoQuantidade::Quarto}};
    for (const auto& bq : botoesQtd) {
        auto* b = new QPushButton(QString::fromUtf8(bq.texto), this);
        b->setObjectName(QString::fromLatin1(bq.nome));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        // five in a row beside the pads and the batch's names at 1024 px
        b->setMinimumSize(38, 36);
        // The button kind is captured by value, because bq is gone when the loop ends and the
        // click comes later.
        connect(b, &QPushButton::clicked, this, [this, q = bq.b] { Quantidade(q); });
        linhaQtd->addWidget(b);
    }
    colEntrada->addLayout(linhaQtd);
    auto* btAdicionar = new QPushButton(QStringLiteral("Adicionar Produto"), this);
    btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
    btAdicionar->setAutoDefault(false);
    btAdicionar->installEventFilter(this);
    connect(btAdicionar, &QPushButton::clicked, this, &TfrmVendaTouchInsercao::AdicionarProduto);
    colEntrada->addWidget(btAdicionar);
    lbProduto_ = new QLabel(this);
    lbProduto_->setObjectName(QStringLiteral("lbProduto"));
    lbProduto_->setWordWrap(true);
    lbValores_ = new QLabel(this);
    lbValores_->setObjectName(QStringLiteral("lbValores"));
    colEntrada->addWidget(lbProduto_);
    colEntrada->addWidget(lbValores_);
    colEntrada->addStretch();
    corpo->addLayout(colEntrada, 2);

    // Entries of the batch.
    auto* colLista = new QVBoxLayout;
    // Columns 0 to 4 hold the name and the figures; column 5 has no title and holds the remove
    // button that mostraEntradas places there.
    grEntradas_ = new QTreeWidget(this);
    grEntradas_->setObjectName(QStringLiteral("grEntradas"));
    // the numbers' titles as short as their figures, the name the room they leave
    grEntradas_->setHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Unit."), QStringLiteral("Qtd."),
                                  QStringLiteral("Acrésc."), QStringLiteral("Total"), QString()});
    // The numbers as wide as they need, the remove button its own width, the name the rest:
    // nothing lies beyond the grid's right edge.
    grEntradas_->header()->setStretchLastSection(false);
    grEntradas_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Fixed stops the user from dragging these columns but not the code from sizing them:
    // mostraEntradas still fits columns 1 to 4 to their contents.
    for (int coluna = 1; coluna < 6; ++coluna)
        grEntradas_->header()->setSectionResizeMode(coluna, QHeaderView::Fixed);
    grEntradas_->header()->resizeSection(5, kInsercaoTouchLarguraRemover);
    grEntradas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grEntradas_->setFocusPolicy(Qt::NoFocus);
    colLista->addWidget(grEntradas_, 1);
    lbTotalParcial_ = new QLabel(this);
    lbTotalParcial_->setObjectName(QStringLiteral("lbTotalParcial"));
    colLista->addWidget(lbTotalParcial_);
    corpo->addLayout(colLista, 3);

    auto* baixo = new QHBoxLayout;
    auto* colObs = new QVBoxLayout;
    colObs->addWidget(new QLabel(QStringLiteral("ADICIONAR OBSERVAÇÃO NO ITEM"), this));
    edObservacao = new QPlainTextEdit(this);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaximumHeight(48);
    edObservacao->installEventFilter(this);
    connect(edObservacao, &QPlainTextEdit::textChanged, this, [this] {
        // The kitchen reads observations in capitals, and the item keeps as much as ite_006 holds.
        if (ajustandoObservacao_)
            return;
        const QString t = edObservacao->toPlainText();
        const QString ajustado = t.toUpper().left(kTamanhoObservacaoTouch);
        if (ajustado == t)
            return;
        // setPlainText emits textChanged again, so this flag makes the nested call return at once.
        ajustandoObservacao_ = true;
        // setPlainText puts the cursor back at the start, so its position is kept first. It is
        // limited to the new length: with the cursor after the last character of a text one
        // character too long, it lands at the end of the shortened text.
        const int pos = std::min(int(ajustado.size()), edObservacao->textCursor().position());
        edObservacao->setPlainText(ajustado);
        QTextCursor cur = edObservacao->textCursor();
        cur.setPosition(pos);
        edObservacao->setTextCursor(cur);
        ajustandoObservacao_ = false;
    });
    colObs->addWidget(edObservacao);
    // The keyboard is given a function and not a widget, because the target changes with
    // ultimoCampo_ while the window is open.
    auto* teclado = new TecladoLetrasTouch([this] { return alvoTeclado(); }, this);
    colObs->addWidget(teclado);
    baixo->addLayout(colObs, 3);
    auto* barra = new QHBoxLayout;
    // Right to left puts the first button added at the right edge: Confirmar is outermost, then
    // Cancelar, then Item fracionado.
    barra->setDirection(QBoxLayout::RightToLeft);
    auto* btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F6]"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setShortcut(QKeySequence(Qt::Key_F6));
    // No shortcut is set for Esc, because QDialog itself answers that key with reject(), which is
    // also what Cancelar calls.
    auto* btnCancelar = new QPushButton(QStringLiteral("Cancelar [Esc]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* btnFracionado = new QPushButton(QStringLiteral("Item fracionado [F4]"), this);
    btnFracionado->setObjectName(QStringLiteral("btnFracionado"));
    btnFracionado->setShortcut(QKeySequence(Qt::Key_F4));
    for (QPushButton* b : {btnConfirmar, btnCancelar, btnFracionado}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(56);
        barra->addWidget(b);
    }
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmVendaTouchInsercao::Confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmVendaTouchInsercao::Cancelar);
    connect(btnFracionado, &QPushButton::clicked, this, &TfrmVendaTouchInsercao::Fracionado);
    baixo->addLayout(barra, 2);
    raiz->addLayout(baixo);
    // Gives the pads a column count before the first resize event, then fills the labels, the
    // quantity field and the partial total for an empty batch.
    colunasPads(width());
    mostraProduto();
    mostraEntradas();
}

// The limit itself still counts as narrow: a width of 1030 gives two columns and 1031 gives three.
// The minimum width follows the count, so the layout cannot cut a pad.
void TfrmVendaTouchInsercao::colunasPads(int largura)
{
    const int colunas = largura > kInsercaoTouchLarguraTresColunas ? 3 : 2;
    for (GradePadsTouch* g : {grProdutos_, grOpcionais_}) {
        g->setColunasFixas(colunas);
        g->setMinimumWidth(g->larguraParaColunas(colunas));
    }
}

void TfrmVendaTouchInsercao::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    colunasPads(width());
}

void TfrmVendaTouchInsercao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    foca(edCodigo);
}

// Sets ultimoCampo_ itself and does not wait for the FocusIn event, which does not come when the
// field already has the focus or the window is not active. Use it for moving to an entry field, or
// the on-screen keys may write into the previous one.
void TfrmVendaTouchInsercao::foca(QWidget* campo)
{
    campo->setFocus();
    ultimoCampo_ = campo;
}

// Anything other than the code field leads to the observation, including a null ultimoCampo_ and
// the quantity field. TeclaNumerica therefore handles the quantity before it asks for this target.
QWidget* TfrmVendaTouchInsercao::alvoTeclado() const
{
    // The letters go to the code field or the observation; the quantity takes digits only.
    return ultimoCampo_ == edCodigo ? static_cast<QWidget*>(edCodigo) : static_cast<QWidget*>(edObservacao);
}

// Tracks the field in use and gives Enter its path: the code field searches, the quantity moves on
// to the add button, and the add button adds. Returning true consumes the key, so neither the
// field nor the dialog acts on it as well.
bool TfrmVendaTouchInsercao::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The inner line edit is recorded as edQuantidade, so one comparison is enough in
        // TeclaNumerica. Focus on the add button changes nothing, and the keys keep their last
        // field.
        if (obj == edCodigo || obj == edObservacao)
            ultimoCampo_ = static_cast<QWidget*>(obj);
        else if (obj == edQuantidade || obj == edQuantidade->lineEdit())
            ultimoCampo_ = edQuantidade;
    }
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (obj == edCodigo) {
                Buscar();
                return true;
            }
            if (obj == edQuantidade || obj == edQuantidade->lineEdit()) {
                // The button is a local variable of montaTela and is found again by its object
                // name; renaming it there would break this step and the Enter check below.
                if (auto* b = findChild<QPushButton*>(QStringLiteral("btAdicionar")))
                    b->setFocus();
                return true;
            }
            if (obj->objectName() == QLatin1String("btAdicionar")) {
                AdicionarProduto();
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress && obj == edQuantidade->lineEdit())
        edQuantidade->selectAll();
    return QDialog::eventFilter(obj, event);
}

void TfrmVendaTouchInsercao::carregaCategorias()
{
    categorias_ = CarregaCategoriasTouch();
    QList<PadTouch> pads;
    // Pads are built in the order of categorias_, since TocaCategoria uses the touched pad's index
    // directly in that list.
    for (const CategoriaTouch& c : categorias_)
        pads << PadTouch{c.descricao, c.b_exibir_icone ? c.arquivo_img : QString(), false};
    grCategorias_->setPads(pads);
}

void TfrmVendaTouchInsercao::TocaCategoria(int indice)
{
    if (indice < 0 || indice >= categorias_.size())
        return;
    grCategorias_->setAtual(indice);
    // Clears the code, so that the field does not show a search that has nothing to do with the
    // products now listed.
    edCodigo->clear();
    abreProdutos(ProdutosDaCategoriaTouch(categorias_[indice].id_categoria));
}

// Both ways to products, category and code, end here. The first product is selected at once, which
// may already open the size window or read the scale before this returns.
void TfrmVendaTouchInsercao::abreProdutos(const QList<ProdutoTouch>& produtos)
{
    produtos_ = produtos;
    // Stays true from the first list on, even an empty one, so that adicionaProduto can tell
    // "nothing looked up yet" from "nothing selected".
    listaAberta_ = true;
    QList<PadTouch> pads;
    for (const ProdutoTouch& p : produtos_)
        pads << PadTouch{p.descricao, p.arquivo_img, false};
    grProdutos_->setPads(pads);
    lbProdutosLocalizados_->setText(QStringLiteral("PRODUTOS LOCALIZADOS (%1)").arg(produtos_.size()));
    // Dropped before the new list is examined, so an empty result does not leave the previous
    // product ready to be added.
    produto_.reset();
    if (!produtos_.isEmpty())
        TocaProduto(0);
    else
        mostraProduto();
}

// Loads the current product's add-ons with none selected. The total goes back to 0 with them, or
// the add-ons chosen for the previous product would still be charged.
void TfrmVendaTouchInsercao::carregaOpcionais()
{
    opcionais_.clear();
    total_opcionais = 0;
    QList<PadTouch> pads;
    if (produto_)
        opcionais_ = OpcionaisDoProdutoTouch(produto_->id_material);
    for (const OpcionalProdutoTouch& o : opcionais_)
        pads << PadTouch{o.descricao_valor, {}, false};
    grOpcionais_->setPads(pads);
}

void TfrmVendaTouchInsercao::TocaProduto(int indice)
{
    if (indice < 0 || indice >= produtos_.size())
        return;
    grProdutos_->setAtual(indice);
    // Leaving a product drops what was changed on it: the list keeps the defaults.
    produto_ = produtos_[indice];
    carregaOpcionais();
    // Restores the field from the setting, because a weighed product touched earlier may have
    // disabled it.
    edQuantidade->setEnabled(b_habilitar_quantidade);
    if (produto_->b_venda_tamanho) {
        std::unique_ptr<TfrmVendaSelecaoTamanho> s(TfrmVendaSelecaoTamanho::Create(this, produto_->id_material));
        // Without an accepted size the product keeps what the list gave it. The choice changes
        // only the working copy, not produtos_.
        if (s && executarModal(*s) == QDialog::Accepted)
            produto_->escolheTamanho(s->tamanho);
    }
    if (produto_->b_peso_balanca && balanca_) {
        edQuantidade->setEnabled(false);
        const pdv::LeituraBalanca l = balanca_->Le(produto_->tara_balanca);
        // A reading that is zero or negative becomes 0. The product then stays selected with
        // quantity 0, a message appears if the scale gave one, and the focus returns to the code
        // field.
        produto_->quantidade = l.quantidade > 0 ? l.quantidade : 0;
        if (produto_->quantidade <= 0) {
            if (!l.erro.isEmpty())
                avisar(l.erro);
            edObservacao->clear();
            edCodigo->clear();
            foca(edCodigo);
            mostraProduto();
            return;
        }
    }
    mostraProduto();
    // A field disabled by the setting or by the scale is left alone. Otherwise its content is
    // selected, so the next digit replaces the quantity.
    if (edQuantidade->isEnabled()) {
        foca(edQuantidade);
        edQuantidade->selectAll();
    }
}

// Touching an add-on toggles it. The total is summed again from zero and not adjusted, so it
// matches the flags: with 2,00 and 3,50 selected it is 5,50, and touching the first again leaves
// 3,50.
void TfrmVendaTouchInsercao::TocaOpcional(int indice)
{
    if (indice < 0 || indice >= opcionais_.size())
        return;
    opcionais_[indice].flag_selecionado = !opcionais_[indice].flag_selecionado;
    QList<PadTouch> pads = grOpcionais_->pads();
    total_opcionais = 0;
    for (int i = 0; i < opcionais_.size(); ++i) {
        // pads and opcionais_ share their indexes, because carregaOpcionais builds one from the
        // other in the same order.
        pads[i].destaque = opcionais_[i].flag_selecionado;
        if (opcionais_[i].flag_selecionado)
            total_opcionais += opcionais_[i].valor;
    }
    grOpcionais_->setPads(pads);
    grOpcionais_->setAtual(indice);
    mostraProduto();
}

// The way by which typed digits, quantity buttons and searched codes change the quantity, so the
// price rule and the labels follow it.
void TfrmVendaTouchInsercao::mudaQuantidade(double quantidade)
{
    if (!produto_)
        return;
    produto_->quantidade = quantidade;
    // The rule needs both the setting for this sale type and the product's own mark. The price is
    // worked out from valor_unit_old and not from valor_unit, so changing the quantity several
    // times does not compound the adjustment.
    if (bExige70pc && produto_->b_exige_70pc_valor_unit)
        if (const std::optional<double> preco = PrecoRegra70(quantidade, produto_->valor_unit_old))
            produto_->valor_unit = *preco;
    mostraProduto();
}

void TfrmVendaTouchInsercao::Quantidade(BotaoQuantidade botao)
{
    // The buttons obey the field: when the setting or the scale disables it, they do nothing
    // either.
    if (!produto_ || !edQuantidade->isEnabled())
        return;
    double q = produto_->quantidade;
    switch (botao) {
    case BotaoQuantidade::Mais: q += 1; break;
    case BotaoQuantidade::Menos:
        // The result must stay above zero: 1,5 goes down to 0,5, while 1 and 0,5 stay as they are.
        // The fraction buttons replace the quantity, whereas plus adds to it, so 1/2 followed by
        // plus gives 1,5.
        if (q - 1 <= 0)
            return;
        q -= 1;
        break;
    case BotaoQuantidade::Meio: q = 0.5; break;
    // a third as the item's quantity column keeps it, so that its line is reckoned on it
    case BotaoQuantidade::Terco: q = 0.333; break;
    case BotaoQuantidade::Quarto: q = 0.25; break;
    }
    mudaQuantidade(q);
}

// Outside the quantity the key is inserted as text at the cursor. In the quantity,
// TeclaNumericaTouch works out the new value and cursor from the field's text, cursor and
// selection, and a key it does not accept changes nothing.
void TfrmVendaTouchInsercao::TeclaNumerica(QChar tecla)
{
    const bool naQuantidade = ultimoCampo_ == edQuantidade;
    if (!naQuantidade) {
        InsereNoCursorTouch(alvoTeclado(), QString(tecla));
        return;
    }
    if (!produto_ || !edQuantidade->isEnabled())
        return;
    QLineEdit* le = edQuantidade->lineEdit();
    CampoTouch campo{le->text(), le->cursorPosition(), le->hasSelectedText() ? le->selectionStart() : 0,
                     int(le->selectedText().size())};
    const TeclaTouch r = TeclaNumericaTouch(campo, tecla, RegraDigitoTouch::SubstituiSelecao, 3);
    if (!r.aceita)
        return;
    // Only a digit changes the quantity; the comma just moves the cursor. The cursor is set last
    // because mudaQuantidade can rewrite the field's text through mostraProduto and so move it.
    if (tecla.isDigit())
        mudaQuantidade(r.valor);
    le->setCursorPosition(r.cursor);
}

void TfrmVendaTouchInsercao::Buscar()
{
    const QString texto = edCodigo->text().trimmed();
    if (texto.isEmpty())
        return;
    const pdv::Interpretacao in = balcao::InterpretaCodigoBalcao(texto, etiqueta);
    if (!in.erro.isEmpty()) {
        informar(in.erro);
        return;
    }
    if (!in.codigo)
        return;
    const bool rotulo = in.codigo->tipo == pdv::CodigoDigitado::Tipo::Etiqueta;
    const bool multiplicado = in.codigo->tipo == pdv::CodigoDigitado::Tipo::Multiplicado;
    const QString codigo = in.codigo->codigo;
    // This already selects the first product, with its size window and scale reading, so the
    // quantity that came with the code has to be applied afterwards.
    abreProdutos(ProdutosDoCodigoTouch(codigo));
    if (produtos_.isEmpty()) {
        informar(QStringLiteral("Produto não encontrado!"));
        foca(edCodigo);
        return;
    }
    double q = in.codigo->quantidade;
    // A label's quantity is converted by the product's unit, which is known only once the product
    // has been found.
    if (rotulo)
        q = balcao::QuantidadeEtiqueta(q, produto_->unidade);
    // A weight just read from the scale stands, unless the code carried a quantity of its own, as
    // a label or a multiplied code does.
    if (!(produto_->b_peso_balanca && balanca_) || rotulo || multiplicado)
        mudaQuantidade(q);
    // With an editable field the waiter can still correct the quantity before adding. A label, or
    // a field that cannot be edited, leaves nothing to correct and the product is added at once.
    if (edQuantidade->isEnabled() && !rotulo)
        foca(edQuantidade);
    else
        AdicionarProduto();
}

double TfrmVendaTouchInsercao::valor_acrescimo() const
{
    return produto_ ? AcrescimoProdutoTouch(produto_->quantidade, total_opcionais) : 0;
}

// The figure shown while the product is being prepared, add-ons included. Promotions are not in
// it: adicionaProduto looks them up when the entry is made, so the entry's total can differ from
// this one.
double TfrmVendaTouchInsercao::valor_total() const
{
    return produto_ ? ValorProduto(produto_->quantidade, produto_->valor_unit) + valor_acrescimo() : 0;
}

void TfrmVendaTouchInsercao::mostraProduto()
{
    if (!produto_) {
        lbProduto_->clear();
        lbValores_->clear();
        // Signals are blocked while the field is written, so that showing a value does not come
        // back through valueChanged as if it had been typed.
        edQuantidade->blockSignals(true);
        edQuantidade->setValue(1);
        edQuantidade->blockSignals(false);
        return;
    }
    lbProduto_->setText(QStringLiteral("%1\nCódigo: %2").arg(produto_->descricao, produto_->cod_ref));
    lbValores_->setText(QStringLiteral("Qtde.: %1   Valor unit.: %2\nAcréscimo: %3   Total item: %4")
                            .arg(br::number(produto_->quantidade, 3), br::number(produto_->valor_unit),
                                 br::number(valor_acrescimo()), br::number(valor_total())));
    // The field is rewritten only when it holds no valid value or a different one. When the waiter
    // types 2, the product takes 2 and this finds them equal, so the text and cursor stay
    // untouched during typing.
    if (const std::optional<double> q = edQuantidade->valor(); !q || std::abs(*q - produto_->quantidade) > 1e-9) {
        edQuantidade->blockSignals(true);
        edQuantidade->setValue(produto_->quantidade);
        edQuantidade->blockSignals(false);
    }
}

// The button, Enter, a double touch and Buscar add through this function, so that adicionaProduto
// runs inside ComNumerosDigitados; do not call the inner one directly.
void TfrmVendaTouchInsercao::AdicionarProduto()
{
    ComNumerosDigitados([this] { adicionaProduto(); });
}

// Checks the working product, copies it into an entry, prices it, stores it with its add-ons and
// then resets the screen. Before a first product list has been opened it returns without a
// message.
void TfrmVendaTouchInsercao::adicionaProduto()
{
    if (!listaAberta_)
        return;
    if (!produto_) {
        informar(QStringLiteral("Não foi selecionado nenhum item a adicionar!"));
        foca(edCodigo);
        return;
    }
    if (edQuantidade->isEnabled())
        edQuantidade->value();  // a quantity refused as typed is refused here by name
    const QString erro = ValidaEntradaTouch(produto_->quantidade, produto_->valor_unit);
    if (!erro.isEmpty()) {
        informar(erro);
        // Relies on the wording of the message: the focus moves to the quantity only while
        // ValidaEntradaTouch begins that text with "Quantidade".
        if (erro.startsWith(QLatin1String("Quantidade")) && edQuantidade->isEnabled())
            foca(edQuantidade);
        return;
    }
    EntradaTouch e;
    e.id_material = produto_->id_material;
    e.descricao = produto_->descricao;
    e.cod_referencia = produto_->cod_ref;
    e.quantidade = produto_->quantidade;
    e.valor_unitario = produto_->valor_unit;
    e.observacao = edObservacao->toPlainText();
    e.tamanho = produto_->b_venda_tamanho ? produto_->tamanho_padrao : QString();
    e.b_venda_tamanho = produto_->b_venda_tamanho;
    e.cod_impressora = produto_->cod_impressora;
    e.b_exige_70pc_valor_unit = MarcaRegra70(bExige70pc, produto_->b_exige_70pc_valor_unit, produto_->quantidade);
    // Promotions are the table's on tabs too.
    double percentual = 0;
    const bool promocao = BuscaPromocao(QStringLiteral("M"), produto_->id_categoria, percentual);
    // The discount is passed only when a promotion was found; an empty optional keeps "no
    // promotion" apart from a percentage of 0.
    const ValoresEntradaTouch v =
        CalculaEntradaTouch(e.quantidade, e.valor_unitario, valor_acrescimo(),
                            promocao ? std::optional<double>(percentual) : std::nullopt);
    e.valor_acrescimo = v.acrescimo;
    e.desconto = v.desconto;
    e.valor_total = v.total;
    QList<OpcionalTouch> escolhidos;
    for (const OpcionalProdutoTouch& o : opcionais_)
        if (o.flag_selecionado)
            escolhidos << OpcionalTouch{0, o.descricao, o.id_opcional};
    entradas_.adiciona(e, escolhidos);
    AvisaEsoqueMinimo(e.id_material, QStringLiteral("M"), e.quantidade);
    // Comes after the entry is stored, because it clears the observation and deselects the add-ons
    // that were read above.
    limpaProduto();
    mostraEntradas();
}

void TfrmVendaTouchInsercao::limpaProduto()
{
    // The list read again: quantity 1, name and price back to the product's own.
    const int i = grProdutos_->atual();
    // The selected pad's product is taken again from the list without going through TocaProduto,
    // so the size window does not open and the scale is not read a second time. Without a valid
    // pad no product remains.
    if (i >= 0 && i < produtos_.size()) {
        produto_ = produtos_[i];
        carregaOpcionais();
    } else {
        produto_.reset();
    }
    edObservacao->clear();
    edCodigo->clear();
    foca(edCodigo);
    mostraProduto();
}

// Rebuilds the whole grid from entradas_, so call it after each change to the batch; nothing is
// kept in the grid itself.
void TfrmVendaTouchInsercao::mostraEntradas()
{
    grEntradas_->clear();
    for (const EntradaTouch& e : entradas_.itens()) {
        auto* linha = new QTreeWidgetItem(grEntradas_, {e.descricao, br::number(e.valor_unitario),
                                                        br::number(e.quantidade, 3), br::number(e.valor_acrescimo),
                                                        br::number(e.valor_total)});
        // what the kitchen reads of the entry: its observation, then its add-ons, each across
        // the grid, not cut to the name's column
        if (!e.observacao.trimmed().isEmpty())
            new QTreeWidgetItem(linha, {QStringLiteral("Observações: ") + e.observacao.simplified()});
        for (const OpcionalTouch& o : entradas_.opcionaisDe(e.item))
            new QTreeWidgetItem(linha, {QStringLiteral("Opcional: ") + o.descricao});
        // Spanning is set once the rows hang in the tree, because Qt ignores it for an item that
        // does not yet belong to a view.
        for (int i = 0; i < linha->childCount(); ++i)
            linha->child(i)->setFirstColumnSpanned(true);
        auto* b = new QPushButton(QStringLiteral("X"), grEntradas_);
        b->setObjectName(QStringLiteral("btRemover_%1").arg(e.item));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(kInsercaoTouchLarguraRemover - 4);
        // The button keeps the entry's number and not its row, since rows shift when others are
        // removed.
        connect(b, &QPushButton::clicked, this, [this, item = e.item] { RemoverEntrada(item); });
        grEntradas_->setItemWidget(linha, 5, b);
    }
    grEntradas_->expandAll();
    // Fits only the figures: column 5 keeps its fixed width and column 0 takes what remains. The
    // name's minimum is reserved after this, when these widths are settled.
    for (int coluna = 1; coluna < 5; ++coluna)
        grEntradas_->resizeColumnToContents(coluna);
    tela_venda::ReservaLarguraDescricao(*grEntradas_, *grEntradas_->header(), 0, kInsercaoTouchCaracteresEntrada);
    lbTotalParcial_->setText(QStringLiteral("TOTAL PARCIAL DESTE PEDIDO: %1").arg(br::money(entradas_.valor_total_itens())));
}

// An unknown number is ignored. The question depends on item_fracionado: above 0 the entry is part
// of a composition, and the waiter is told that all its items go. The pointer e is used only
// before the removal, which may invalidate it.
void TfrmVendaTouchInsercao::RemoverEntrada(int item)
{
    const EntradaTouch* e = entradas_.entrada(item);
    if (!e)
        return;
    const QString pergunta =
        e->item_fracionado > 0
            ? QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os itens serão "
                             "removidos. Deseja continuar?")
            : QStringLiteral("Deseja exluir o registro?");
    if (!perguntarSimNao(pergunta))
        return;
    entradas_.remove(item);
    mostraEntradas();
}

void TfrmVendaTouchInsercao::Fracionado()
{
    QList<ParteItemFracionado> partes;
    double soma = 0;
    QList<OpcionalEscolhidoTouch> escolhidos;
    // The window is opened by its registered name, so its results are copied into locals inside
    // the callback, where the dialog is at hand. A dialog that is not a FracionadoTouch leaves
    // partes empty, and then nothing is added.
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmVendaItemFracionadoTouch"), this,
        {{QStringLiteral("b_item_maior_valor"), bFracionadoMaiorValor},
         {QStringLiteral("b_70pc_categoria_diferente"), bEexige70pcFracionadoCatDiff},
         {QStringLiteral("tipo_venda"), tipo_venda_}},
        QStringLiteral("Item fracionado"), [&](QDialog& d) {
            if (const auto* f = dynamic_cast<const FracionadoTouch*>(&d)) {
                partes = f->partesFracionado();
                soma = f->SomaOpcionais();
                escolhidos = f->opcionaisFracionado();
            }
        });
    if (!r || *r != QDialog::Accepted || partes.isEmpty())
        return;
    // The promotion is passed as a function of the category, because the parts of one fractional
    // item can belong to different categories, each with its own percentage or none.
    AdicionaFracionadoTouch(entradas_, partes, soma, escolhidos, [](int categoria) -> std::optional<double> {
        double percentual = 0;
        if (BuscaPromocao(QStringLiteral("M"), categoria, percentual))
            return percentual;
        return std::nullopt;
    });
    // The minimum stock notice is called for each part with that part's own quantity, as
    // adicionaProduto does for a single product.
    for (const ParteItemFracionado& p : partes)
        AvisaEsoqueMinimo(p.id_material, QStringLiteral("M"), p.quantidade);
    mostraEntradas();
}

// An empty batch cannot be confirmed, so an accepted window has at least one entry for the caller
// to read.
void TfrmVendaTouchInsercao::Confirmar()
{
    if (entradas_.itens().isEmpty()) {
        informar(QStringLiteral("Nenhum item foi selecionado!"));
        return;
    }
    accept();
}

// The entries are not cleared on cancelling, so the caller must go by the dialog's result and not
// by whether the batch is empty.
void TfrmVendaTouchInsercao::Cancelar() { reject(); }

}  // namespace qvx::restaurante
