/*
 * Runs the touch counter sale window, from opening a sale to handing it over for closing. A
 * product arrives by pad or by typed code, is held in produto_ with its quantity and price, and is
 * written by gravaProduto together with the pending observation and add-ons. The database holds
 * the sale: after a change the window rereads it through abreVenda, which clears the screen if the
 * sale is no longer being typed. id_venda_ is 0 while no sale is open, and choosing a product then
 * starts one through NovoRegistro. ultimoCampo_ remembers the field the touch keys act on, since
 * those buttons take no focus themselves.
 */
#include "restaurant/toque/frm_venda_balcao_touch.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/toque/frm_observacao_touch.h"
#include "restaurant/toque/frm_vendabalcaotouchbalanca.h"
#include "restaurant/toque/insercao_touch.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/fila_producao.h"
#include "sales/item_fracionado.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/pdv/regras_item_pdv.h"
#include "sales/seletores/frm_pesquisavendabalcao1.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/tela_venda/passos_venda.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/postings/cancela_venda.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/kit_touch.h"
#include "shell/users/acesso_no_ato.h"

namespace qvx::restaurante {
namespace {

// The right asked for when an item is cancelled here; the constructor also hands it to the base
// screen, together with the cancellation text.
const QString kBalcaoTouchPermissao = QStringLiteral("b_cancelamento_balcao");
const QString kBalcaoTouchSemVenda = QStringLiteral("Não existe venda para ser fechada!, Por favor inicie uma venda");
const QString kBalcaoTouchSemItens = QStringLiteral("Esta venda não possui itens!");

db::Params balcaoTouchTelaChave(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

}  // namespace

// The cast assigns only the inherited part, read for the "BALCAO" screen; the flags particular to
// the touch window are filled in afterwards and must not be set before it.
ConfigBalcaoTouch ConfigBalcaoTouch::doTerminal()
{
    ConfigBalcaoTouch c;
    static_cast<tela_venda::ConfigTelaVenda&>(c) = tela_venda::ConfigTelaVenda::doTerminal(QStringLiteral("BALCAO"));
    c.fracionadoMaiorValor = flag(QStringLiteral("CKFACIONADOMAIORVALORBALCAO"));
    c.naoImprimeCozinha = flag(QStringLiteral("CKNAOIMPRIMIRCOZINHABALCAO"));
    c.modoTouch = flag(QStringLiteral("CKBALCAOMODOTOUCH"));
    c.exibeCodigo = flag(QStringLiteral("CKEXIBECODPRODUTOBALCAOTOUCH"));
    c.ocultaObsTeclado = flag(QStringLiteral("CKOCULTAOBSTECLADOBALCAOTOUCH"));
    c.etiqueta = pdv::ConfigEtiqueta::doTerminal();
    return c;
}

// Returns null when the terminal uses a scale whose configuration is not valid, after showing each
// of its warnings. The check uses a temporary scale object; the window creates its own later.
TfrmVendaBalcaoTouch* TfrmVendaBalcaoTouch::Create(QWidget* owner)
{
    const ConfigBalcaoTouch config = ConfigBalcaoTouch::doTerminal();
    if (config.utilizaBalanca) {
        // The scale cannot weigh on a line setting it would have to guess.
        const pdv::BalancaPdv prova;
        if (!prova.configuracaoValida()) {
            for (const QString& aviso : prova.avisosConfiguracao())
                avisar(aviso);
            return nullptr;
        }
    }
    return Cria<TfrmVendaBalcaoTouch, ConfigBalcaoTouch>(owner, QStringLiteral("b_acesso_venda_balcao"));
}

// The order matters: the widgets have to exist before a sale is resumed into them, and the
// category pads have to be filled before the first one is selected. Without touch mode no
// categories are loaded, categoriaAtual_ is not set here, and products come in by code.
TfrmVendaBalcaoTouch::TfrmVendaBalcaoTouch(QWidget* owner, const ConfigBalcaoTouch& config)
    : TelaVendaBalcao(owner, "TfrmVendaBalcaoTouch", QStringLiteral("Venda Balcão"), config,
                      {kBalcaoTouchPermissao, kJustificativaCancelamentoBalcaoTouch}),
      config_(config)
{
    setMinimumSize(1010, 500);
    montaTela();
    if (config_.utilizaBalanca)
        balanca_ = std::make_unique<pdv::BalancaPdv>();
    // the grid takes its columns before any item: the pads keep the width they open with
    atualizaItens();
    retomaVenda();
    if (config_.modoTouch) {
        categorias_ = CarregaCategoriasTouch();
        QList<PadTouch> pads;
        for (const CategoriaTouch& c : categorias_)
            pads << PadTouch{c.descricao, c.b_exibir_icone ? c.arquivo_img : QString(), false};
        grCategorias_->setPads(pads);
        // the first category's products at opening, as it shows selected
        if (!categorias_.isEmpty())
            TocaCategoria(0);
    }
    validaAcoes();
}

TfrmVendaBalcaoTouch::~TfrmVendaBalcaoTouch() = default;

// Creates the actions first and then the two columns of the window. The actions come first because
// the customer button beside the code triggers one of them.
void TfrmVendaBalcaoTouch::montaTela()
{
    using tela_venda::NovaAcao;
    using T = TfrmVendaBalcaoTouch;
    acAberturaVenda = NovaAcao(this, "acAberturaVenda", QStringLiteral("Abertura [F1]"), Qt::Key_F1, &T::AberturaVenda);
    acFecharVenda = NovaAcao(this, "acFecharVenda", QStringLiteral("&Finalizar venda [F6]"), Qt::Key_F6, &T::FecharVenda);
    acCancelarVenda =
        NovaAcao(this, "acCancelarVenda", QStringLiteral("Cancelar venda [F8]"), Qt::Key_F8, &T::CancelarVenda);
    acVendaemespera = NovaAcao(this, "acVendaemespera", QStringLiteral("Salvar venda"), {}, &T::SalvarVenda);
    acPesquisarItem = NovaAcao(this, "acPesquisarItem", QStringLiteral("Inserir Cliente [F2]"), Qt::Key_F2,
                               &T::AbreBuscaCliente);
    acAbreBuscaCliente = NovaAcao(this, "acAbreBuscaCliente", QStringLiteral("Cliente/CPF [F4]"), Qt::Key_F4,
                                  &T::AbreBuscaCliente);
    acCancelaItem = NovaAcao(this, "acCancelaItem", QStringLiteral("Cancelar item [F3]"), Qt::Key_F3, &T::CancelaItem);
    acDescontoItem = NovaAcao(this, "acDescontoItem", QStringLiteral("Desconto no item [Ctrl+D]"),
                              QKeySequence(Qt::CTRL | Qt::Key_D), &T::DescontoItem);
    acObservacaoItem = NovaAcao(this, "acObservacaoItem", QStringLiteral("Obs. no item [Ctrl+S]"),
                                QKeySequence(Qt::CTRL | Qt::Key_S), &T::ObservacaoItem);
    acOpcionaisItem = NovaAcao(this, "acOpcionaisItem", QStringLiteral("Opcionais [Ctrl+O]"),
                               QKeySequence(Qt::CTRL | Qt::Key_O), &T::OpcionaisItem);
    acInsereProdutoFracionado = NovaAcao(this, "acInsereProdutoFracionado", QStringLiteral("Inserir Fracionado [F11]"),
                                         Qt::Key_F11, &T::InsereProdutoFracionado);
    acConsultarProduto = NovaAcao(this, "acConsultarProduto", QStringLiteral("Consultar Produto [F7]"), Qt::Key_F7,
                                  &T::ConsultarProduto);
    acAbreGaveta = NovaAcao(this, "acAbreGaveta", QString(), QKeySequence(Qt::CTRL | Qt::Key_G), &T::AbreGaveta);
    NovaAcao(this, "acBuscarVenda", QStringLiteral("Buscar Venda"), {}, &T::BuscarVenda);
    NovaAcao(this, "acRemoverItem", QStringLiteral("Remover item"), {}, &T::RemoverItemAtual);

    // The setting that hides the letter keyboard and the observation button also picks the pad
    // layout: step 12 and 4 category columns when it is on, step 9 and 10 columns when it is off.
    const int passo = config_.ocultaObsTeclado ? 12 : 9;
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    // Left: code, categories and products.
    auto* esquerda = new QVBoxLayout;
    // The code, quantity, price and description widgets placed below are not created in this
    // method; they have to be ready before the layouts take them.
    montaEntrada({balcao::kDecimaisQuantidade, balcao::kQuantidadeCampoMaxima, pdv::kValorDigitadoMaximo, false});
    auto* painelCodigo = new QWidget(this);
    auto* linhaCodigo = new QHBoxLayout(painelCodigo);
    linhaCodigo->setContentsMargins(0, 0, 0, 0);
    linhaCodigo->addWidget(new QLabel(QStringLiteral("Código"), painelCodigo));
    linhaCodigo->addWidget(edCodigo, 1);
    auto* btCliente = new QPushButton(QStringLiteral("..."), painelCodigo);
    btCliente->setFocusPolicy(Qt::NoFocus);
    connect(btCliente, &QPushButton::clicked, acPesquisarItem, &QAction::trigger);
    linhaCodigo->addWidget(btCliente);
    // Hiding the panel does not remove edCodigo: the rest of the class still clears it and falls
    // back on it as the default field.
    painelCodigo->setVisible(config_.exibeCodigo);
    esquerda->addWidget(painelCodigo);
    // The filter is what makes Enter in this field look up the product and what records the field
    // as the last one used.
    edCodigo->installEventFilter(this);

    grCategorias_ = new GradePadsTouch("grCategorias", 96, 48, this);
    grCategorias_->setColunasFixas(config_.ocultaObsTeclado ? 4 : 10);
    grCategorias_->setPasso(passo);
    connect(grCategorias_, &GradePadsTouch::tocado, this, &T::TocaCategoria);
    auto* linhaCat = new QHBoxLayout;
    auto* btCatAnt = new QPushButton(QStringLiteral("◀"), this);
    auto* btCatProx = new QPushButton(QStringLiteral("▶"), this);
    connect(btCatAnt, &QPushButton::clicked, grCategorias_, &GradePadsTouch::voltaPagina);
    connect(btCatProx, &QPushButton::clicked, grCategorias_, &GradePadsTouch::avancaPagina);
    linhaCat->addWidget(btCatAnt);
    linhaCat->addWidget(grCategorias_, 1);
    linhaCat->addWidget(btCatProx);
    esquerda->addLayout(linhaCat, 1);
    grProdutos_ = new GradePadsTouch("grProdutos", 120, 64, this);
    grProdutos_->setColunasFixas(4);
    grProdutos_->setPasso(passo);
    connect(grProdutos_, &GradePadsTouch::tocado, this, &T::TocaProduto);
    connect(grProdutos_, &GradePadsTouch::duploToque, this, [this](int i) {
        TocaProduto(i);
        GravarProduto();
    });
    esquerda->addWidget(grProdutos_, 2);
    lbProdutosLocalizados = new QLabel(this);
    lbProdutosLocalizados->setObjectName(QStringLiteral("lbProdutosLocalizados"));
    esquerda->addWidget(lbProdutosLocalizados);
    // The target is worked out by the lambda when the keyboard asks, not now, so the letters
    // follow the last field that had the focus, or the code field if none had it yet.
    auto* teclado = new TecladoLetrasTouch([this] { return ultimoCampo_ ? ultimoCampo_ : edCodigo; }, this, true);
    teclado->setVisible(!config_.ocultaObsTeclado);
    esquerda->addWidget(teclado);
    raiz->addLayout(esquerda, 3);

    // Right: the sale, the product being entered and the buttons.
    tela_venda::ColunaCampos coluna(this);
    montaGrade();
    // beside the pads the sale's column is narrow: a product's name still reads whole
    grade_->setLarguraMinimaDescricao(kCaracteresNomeTouch);
    coluna.layout()->addWidget(grItens, 1);
    lbTotalVenda = new QLabel(this);
    lbTotalVenda->setObjectName(QStringLiteral("lbTotalVenda"));
    lbTotalVenda->setFont(tela_venda::FonteDestaque(this, 18));
    coluna.campo(QStringLiteral("Total da Venda:"), lbTotalVenda);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    // Nine digits keep the number within an int: 999999999 is below 2147483647, so gravaSenha can
    // convert whatever digits fit.
    edSenha->setMaxLength(9);
    connect(edSenha, &QLineEdit::editingFinished, this, &T::gravaSenha);
    coluna.campo(QStringLiteral("Painel de senha:"), edSenha);
    coluna.campo(QStringLiteral("Produto"), lbDescricao);
    auto* linhaValores = new QHBoxLayout;
    linhaValores->addWidget(new QLabel(QStringLiteral("QUANTIDADE"), this));
    linhaValores->addWidget(edQuantidade);
    linhaValores->addWidget(new QLabel(QStringLiteral("VALOR UNITÁRIO"), this));
    linhaValores->addWidget(edValorUnitario);
    linhaValores->addWidget(new QLabel(QStringLiteral("TOTAL"), this));
    linhaValores->addWidget(lbValorTotal);
    coluna.layout()->addLayout(linhaValores);
    // their captions sit beside them, pointing at nothing: the refusals name them
    edQuantidade->setNomeCampo(QStringLiteral("Quantidade"));
    edValorUnitario->setNomeCampo(QStringLiteral("Valor unitário"));
    // A spin box and its inner line edit are separate objects, and focus or keys may reach either
    // one, so both get the filter and eventFilter tests for both.
    for (QWidget* w : {static_cast<QWidget*>(edQuantidade), static_cast<QWidget*>(edValorUnitario),
                       static_cast<QWidget*>(edQuantidade->lineEdit()), static_cast<QWidget*>(edValorUnitario->lineEdit())})
        w->installEventFilter(this);
    // Keeps produto_ in step with the field, because gravaProduto saves the values in produto_ and
    // not the text on the screen. The price field below does the same.
    connect(edQuantidade, &QDoubleSpinBox::valueChanged, this, [this](double q) {
        if (produto_)
            produto_->quantidade = q;
        mostraValor();
    });
    connect(edValorUnitario, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (produto_)
            produto_->valor_unit = v;
        mostraValor();
    });
    auto* pad = new QGridLayout;
    // Filled row by row in three columns: index 9 ("0") lands in row 3, column 0 and index 10 (the
    // comma) in row 3, column 1, which leaves row 3, column 2 for the LIMPAR button.
    const QString teclas = QStringLiteral("7894561230,");
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas.mid(i, 1), this);
        b->setObjectName(QStringLiteral("btNumero_%1").arg(i));
        // Without this, a tap would move the focus to the button and the field being edited would
        // lose it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(44, 34);
        connect(b, &QPushButton::clicked, this, [this, t = teclas[i]] { TeclaNumerica(t); });
        pad->addWidget(b, i / 3, i % 3);
    }
    auto* btLimpar = new QPushButton(QStringLiteral("LIMPAR"), this);
    btLimpar->setFocusPolicy(Qt::NoFocus);
    connect(btLimpar, &QPushButton::clicked, this, &T::LimparCampo);
    pad->addWidget(btLimpar, 3, 2);
    coluna.layout()->addLayout(pad);
    auto* linhaProximo = new QHBoxLayout;
    auto* btObs = new QPushButton(QStringLiteral("Observação"), this);
    btObs->setObjectName(QStringLiteral("btObservacao"));
    btObs->setVisible(!config_.ocultaObsTeclado);
    auto* btOpc = new QPushButton(QStringLiteral("Opcionais"), this);
    btOpc->setObjectName(QStringLiteral("btOpcionais"));
    auto* btGravar = new QPushButton(QStringLiteral("Gravar Produto"), this);
    btGravar->setObjectName(QStringLiteral("btGravarProduto"));
    for (QPushButton* b : {btObs, btOpc, btGravar}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumHeight(44);
        linhaProximo->addWidget(b);
    }
    connect(btObs, &QPushButton::clicked, this, &T::Observacao);
    connect(btOpc, &QPushButton::clicked, this, &T::Opcionais);
    connect(btGravar, &QPushButton::clicked, this, &T::GravarProduto);
    coluna.layout()->addLayout(linhaProximo);
    montaTotais(coluna, {"lbTotalItens", 14, true});
    // The action buttons under the keyboard, so the screen keeps within 768 lines.
    int n = 0;
    QGridLayout* botoes = tela_venda::PainelBotoes(this, n);
    auto* btSair = new QPushButton(QStringLiteral("Sair [Esc]"), this);
    btSair->setObjectName(QStringLiteral("btSair"));
    btSair->setFocusPolicy(Qt::NoFocus);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // Continues the two-column numbering at n: with n at 15, the exit button would go to row 7,
    // column 1.
    botoes->addWidget(btSair, n / 2, n % 2);
    esquerda->addLayout(botoes);
    raiz->addLayout(coluna.layout(), 2);
}

// ---- the sale ------------------------------------------------------------------------------

void TfrmVendaBalcaoTouch::abreVenda(int id)
{
    // Asks for state 0 as well as the key, so a sale held, closed or cancelled in the meantime
    // finds no row and the window is emptied, and so does an id of 0. The customer shown is the
    // name kept on the sale, or the registered one when that is blank.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(v.ven_009, 0), v.ven_029, coalesce(nullif(v.nome_cliente, ''), c.cli_002), "
                       "  v.cpf_cliente, u.usu_002 from venda v "
                       "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                       "left join usuarios u on u.usu_001 = v.id_vendedor "
                       "where v.ven_001 = :venda and v.emp_001 = :emp and v.sit_001 = 0"),
        balcaoTouchTelaChave(id));
    if (r.rowCount() == 0) {
        fechaVenda();
        return;
    }
    // Set before the calls below, since the item list and the actions both depend on id_venda_.
    id_venda_ = id;
    lbTotalVenda->setText(br::number(r.value(0, 0).toDouble()));
    totais_.mostraTotal(r.value(0, 0).toDouble());
    edSenha->setText(r.value(0, 1).toString());
    lbCliente->setText(r.value(0, 2).toString());
    lbVendedor->setText(r.value(0, 4).toString());
    atualizaItens();
    validaAcoes();
}

// Empties the window only; the sale's row in the database is not touched. Pending customer
// requests go with it, so a sale resumed afterwards does not inherit one.
void TfrmVendaBalcaoTouch::fechaVenda()
{
    id_venda_ = 0;
    clienteDevido_ = false;
    grade_->limpa();
    totais_.limpa();
    lbTotalVenda->clear();
    edSenha->clear();
    limpaEntrada();
    validaAcoes();
}

void TfrmVendaBalcaoTouch::atualizaItens()
{
    // The column order is a contract with the loop below: column 5 is the blank one for the remove
    // button and column 8 holds ite_001. Numbering counts the rows left after the filter, so with
    // item 2 cancelled, items 1 and 3 read as 1 and 2. An empty observation makes its line null,
    // which concat_ws leaves out.
    grade_->mostra(
        db::mainConnection().exec(
            QStringLiteral(
                "select row_number() over (order by i.ite_001) as posicao, "
                "  m.mat_003 || case when i.b_venda_tamanho then ' (' || coalesce(case i.tamanho "
                "    when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g "
                "    when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end, '') || ')' else '' end as descricao, "
                "  i.ite_002 as quantidade, i.ite_003 as valor_unit, i.ite_005 as valor_total, '' as remover, "
                "  concat_ws(E'\\n', 'Observações: ' || nullif(i.ite_006, ''), "
                "    (select string_agg('Opcional: ' || o.descricao, E'\\n' order by vo.id_opcional) "
                "       from vendaitemopcional vo join opcional o on o.id_opcional = vo.id_opcional "
                "      where vo.id_empresa = i.emp_001 and vo.id_venda = i.ven_001 and vo.id_vendaitem = i.ite_001)) "
                "    as detalhes, i.desconto, i.ite_001 "
                "from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                "left join desc_tamanho_material d on d.id_empresa = i.emp_001 "
                "where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 not in (0, 1, 2, 3) "
                "order by i.ite_001"),
            balcaoTouchTelaChave(id_venda_)),
        // the sale's columns and a narrow one for the remove button: beside four columns of
        // pads a product's name still reads whole
        {QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde."), QStringLiteral("Valor Unit."),
         QStringLiteral("Valor Total"), QStringLiteral(" ")});
    // Each row's own remove button, on the column kept for it.
    QAbstractItemModel* m = grItens->model();
    for (int linha = 0; m && linha < m->rowCount(); ++linha) {
        // The button captures the item's own number, not the row, so it still means the same item
        // after the rows have shifted.
        const int ite_001 = m->index(linha, 8).data().toInt();
        auto* b = new QPushButton(QStringLiteral("X"), grItens);
        b->setObjectName(QStringLiteral("btRemover_%1").arg(ite_001));
        b->setFocusPolicy(Qt::NoFocus);
        // queued: reading the list again replaces the button that was pressed
        connect(b, &QPushButton::clicked, this, [this, ite_001] { RemoverItem(ite_001); }, Qt::QueuedConnection);
        grItens->setIndexWidget(m->index(linha, 5), b);
    }
}

// Recomputes under the sale's lock and then rereads everything, so the window shows what is
// stored. It also serves as the refresh after the item dialogs.
void TfrmVendaBalcaoTouch::AtualizaTotalVenda()
{
    if (id_venda_ == 0)
        return;
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // argument, instead of the function that does the sum.
    GravaComVendaTravada(id_venda_, [&] { qvx::AtualizaTotalVenda(id_venda_); });
    abreVenda(id_venda_);
}

void TfrmVendaBalcaoTouch::gravaSenha()
{
    // The operator may give the customer another call number while the sale is typed.
    bool ok = false;
    // Blank text, anything that is not a whole number, zero and negative numbers are ignored
    // without a message, and the sale keeps its stored number.
    const int numero = edSenha->text().trimmed().toInt(&ok);
    if (id_venda_ == 0 || !ok || numero <= 0)
        return;
    db::Params p = balcaoTouchTelaChave(id_venda_);
    p.set(QStringLiteral("numero"), numero);
    db::mainConnection().exec(
        QStringLiteral("update venda set ven_029 = :numero where ven_001 = :venda and emp_001 = :emp and sit_001 = 0"), p);
}

// Must run whenever id_venda_ changes. Actions not listed here, such as hold, F2 and the
// fractional item, stay enabled, so their handlers test the sale for themselves.
void TfrmVendaBalcaoTouch::validaAcoes()
{
    const bool editando = id_venda_ > 0;
    acAberturaVenda->setEnabled(!editando);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acCancelaItem, acDescontoItem, acObservacaoItem,
                       acAbreBuscaCliente, acOpcionaisItem})
        a->setEnabled(editando);
}

void TfrmVendaBalcaoTouch::AberturaVenda()
{
    if (id_venda_ > 0) {
        avisar(QStringLiteral("Venda já encontra-se aberta!"));
        return;
    }
    NovoRegistro();
}

// Starts a sale on request and also on demand, when a product is chosen with none open. False
// means that the right was missing, no seller was chosen or the sale did not open, and the callers
// then give up the product.
bool TfrmVendaBalcaoTouch::NovoRegistro()
{
    // the right as it is now: another terminal may have taken it, or the user, since the screen opened
    if (!AcessoNoAto({QStringLiteral("b_acesso_venda_balcao")}))
        return false;
    // Stays 0 when the terminal does not ask for a seller.
    int vendedor = 0;
    if (config_.exigeVendedor && !tela_venda::EscolheVendedor(this, vendedor))
        return false;
    // The new sale is read back from the database, so id_venda_ is above 0 only if the row was
    // really found in state 0.
    abreVenda(IniciaVendaBalcaoTouch(vendedor));
    // Comes after abreVenda, which may pass through fechaVenda and clear the flag. The question
    // itself waits until the first item has been saved.
    clienteDevido_ = config_.solicitaClienteVenda;
    return id_venda_ > 0;
}

// ---- item entry ------------------------------------------------------------------------------

void TfrmVendaBalcaoTouch::limpaEntrada()
{
    // The pending add-ons and observation are not reset here; gravaProduto clears them once an
    // item has been written.
    produto_.reset();
    daEntradaCodigo_ = false;
    // the chosen category's pads stay for the next product
    produtos_ = produtosCategoria_;
    // With a category chosen its pads count as an open list, so saving without a product gives a
    // message; without one, gravaProduto just returns to the code field.
    listaAberta_ = categoriaAtual_ >= 0;
    if (categoriaAtual_ < 0) {
        grProdutos_->setPads({});
        lbProdutosLocalizados->clear();
    }
    entrada_.limpa();
    edQuantidade->setEnabled(true);
    edValorUnitario->setEnabled(alteraPreco());
}

void TfrmVendaBalcaoTouch::mostraValor()
{
    double soma = 0;
    for (const OpcionalEscolhidoTouch& o : opcionais_)
        soma += o.valor;
    const double q = produto_ ? produto_->quantidade : 0;
    const double u = produto_ ? produto_->valor_unit : 0;
    lbValorTotal->setText(br::number(q * u + q * soma));
}

// Makes p the product being entered. p may be *produto_ itself, as when a weight replaces the
// quantity, so produto_ must not be reset before the copy.
void TfrmVendaBalcaoTouch::carregaProduto(const ProdutoTouch& p, double quantidade)
{
    produto_ = p;
    produto_->quantidade = quantidade;
    lbDescricao->setText(p.descricao);
    // With signals on, each setValue would run the handler that copies the field back into
    // produto_, replacing the exact value with the one the field rounded or limited.
    edQuantidade->blockSignals(true);
    edValorUnitario->blockSignals(true);
    edQuantidade->setValue(quantidade);
    edValorUnitario->setValue(produto_->valor_unit);
    edQuantidade->blockSignals(false);
    edValorUnitario->blockSignals(false);
    mostraValor();
}

void TfrmVendaBalcaoTouch::TocaCategoria(int indice)
{
    if (indice < 0 || indice >= categorias_.size())
        return;
    grCategorias_->setAtual(indice);
    edCodigo->clear();
    // produtosCategoria_ remembers what the pads show, while produtos_ may later be replaced by
    // the result of a typed code; limpaEntrada restores one from the other.
    categoriaAtual_ = indice;
    produtosCategoria_ = ProdutosDaCategoriaTouch(categorias_[indice].id_categoria);
    produtos_ = produtosCategoria_;
    listaAberta_ = true;
    // A product chosen but not yet saved is dropped, so it cannot be written while another
    // category is on display.
    produto_.reset();
    QList<PadTouch> pads;
    for (const ProdutoTouch& p : produtos_)
        pads << PadTouch{p.descricao, p.arquivo_img, false};
    grProdutos_->setPads(pads);
    lbProdutosLocalizados->setText(QStringLiteral("Total de %1 produtos localizados").arg(produtos_.size()));
}

void TfrmVendaBalcaoTouch::TocaProduto(int indice)
{
    // the pads show the chosen category's products, whatever a typed code found since
    if (indice < 0 || indice >= produtosCategoria_.size())
        return;
    // Opening a sale comes before the product is loaded, because abreVenda may empty the window
    // and the entry with it.
    if (id_venda_ == 0 && !NovoRegistro())
        return;
    grProdutos_->setAtual(indice);
    produtos_ = produtosCategoria_;
    // A copy, so that the price and size chosen below apply to this entry alone and the category's
    // list keeps its original values for the next tap.
    ProdutoTouch p = produtosCategoria_[indice];
    daEntradaCodigo_ = false;
    edValorUnitario->setEnabled(p.b_exige_alterar_preco_venda || alteraPreco());
    edQuantidade->setEnabled(true);
    if (config_.utilizaPrecoPrazo)
        p.valor_unit = tela_venda::PrecoEscolhido(this, p.id_material, p.valor_unit);
    // Dismissing the size dialog does not stop the entry: the product goes on with the size and
    // price it already has.
    if (p.b_venda_tamanho) {
        std::unique_ptr<TfrmVendaSelecaoTamanho> s(TfrmVendaSelecaoTamanho::Create(this, p.id_material));
        if (s && executarModal(*s) == QDialog::Accepted)
            p.escolheTamanho(s->tamanho);
    }
    carregaProduto(p, 1);
    if (p.b_peso_balanca) {
        if (balanca_) {
            // The weight comes from the scale and may not be typed over, so the field is locked
            // until the next product or limpaEntrada enables it again.
            edQuantidade->setEnabled(false);
            const pdv::LeituraBalanca l = balanca_->Le(p.tara_balanca);
            // A reading below zero is treated as nothing weighed: -0.020 becomes 0, which ends the
            // entry in the branch below, with a warning if the scale reported an error.
            carregaProduto(*produto_, l.quantidade > 0 ? l.quantidade : 0);
            if (produto_->quantidade <= 0) {
                if (!l.erro.isEmpty())
                    avisar(l.erro);
                observacao_.clear();
                edCodigo->clear();
                edCodigo->setFocus();
                return;
            }
        } else {
            // With no scale in use the weight is asked for in a dialog, and accepting it saves the
            // item at once, with no stop at the quantity field.
            TfrmVendabalcaotouchbalanca peso(this, p.id_material);
            if (executarModal(peso) == QDialog::Accepted) {
                carregaProduto(*produto_, peso.quantidade);
                GravarProduto();
            }
            return;
        }
    }
    // Skipped after a scale reading, when the quantity is locked. Selecting the text lets the next
    // typed figure replace the initial 1.
    if (edQuantidade->isEnabled()) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
        ultimoCampo_ = edQuantidade;
    }
}

// Takes the code field's text from interpretation to a loaded product. True means that a product
// was loaded, not that it was saved: an ordinary code still waits for its quantity or price to be
// confirmed.
bool TfrmVendaBalcaoTouch::ValidaInsercaoProduto(const QString& entrada)
{
    const QString texto = entrada.trimmed();
    if (texto.isEmpty())
        return false;
    if (id_venda_ == 0 && !NovoRegistro())
        return false;
    // Gives the message, empties the code field for the next try and returns false, so a refusal
    // can be returned in one statement.
    const auto recusa = [this](const QString& mensagem) {
        if (!mensagem.isEmpty())
            informar(mensagem);
        edCodigo->clear();
        edCodigo->setFocus();
        return false;
    };
    const pdv::Interpretacao in = balcao::InterpretaCodigoBalcao(texto, config_.etiqueta);
    if (!in.erro.isEmpty())
        return recusa(in.erro);
    // No error and no code either: there is nothing to report, so the text stays in the field and
    // the method ends quietly.
    if (!in.codigo)
        return false;
    const bool rotulo = in.codigo->tipo == pdv::CodigoDigitado::Tipo::Etiqueta;
    const QList<ProdutoTouch> achados = ProdutosDoCodigoTouch(in.codigo->codigo);
    if (achados.isEmpty())
        return recusa(QStringLiteral("Produto não encontrado!"));
    produtos_ = achados;
    listaAberta_ = true;
    double q = in.codigo->quantidade;
    // The first match is the one entered when a code finds several products.
    const ProdutoTouch& p = achados.first();
    if (p.b_peso_balanca)
        q = 0;  // a weighed product takes its weight, never the code's quantity
    else if (rotulo)
        q = balcao::QuantidadeEtiqueta(q, p.unidade);
    edQuantidade->setEnabled(true);
    edValorUnitario->setEnabled(p.b_exige_alterar_preco_venda || alteraPreco());
    carregaProduto(p, q);
    // Tells eventFilter that Enter should walk through the fields; a product chosen on the pads
    // leaves it false.
    daEntradaCodigo_ = true;
    if (rotulo || (!edQuantidade->isEnabled() && !edValorUnitario->isEnabled())) {
        GravarProduto();
    } else if (edValorUnitario->isEnabled()) {
        // When the price may be changed the focus goes there first, otherwise to the quantity.
        // ultimoCampo_ is set by hand as well, so the touch digits follow even if no focus event
        // arrives.
        edValorUnitario->setFocus();
        ultimoCampo_ = edValorUnitario;
    } else {
        edQuantidade->setFocus();
        ultimoCampo_ = edQuantidade;
    }
    return true;
}

// Applies a touch digit or the comma to the quantity or price. Without a product loaded the keys
// do nothing.
void TfrmVendaBalcaoTouch::TeclaNumerica(QChar tecla)
{
    if (!produto_)
        return;
    CampoNumero* campo = ultimoCampo_ == edValorUnitario ? edValorUnitario : edQuantidade;
    // Coming from another field, the quantity becomes the target with its text selected, and this
    // has to precede reading the text, cursor and selection below.
    if (ultimoCampo_ != edValorUnitario && ultimoCampo_ != edQuantidade) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
        ultimoCampo_ = edQuantidade;
    }
    if (!campo->isEnabled())
        return;
    QLineEdit* le = campo->lineEdit();
    const CampoTouch c{le->text(), le->cursorPosition(), le->hasSelectedText() ? le->selectionStart() : 0,
                       int(le->selectedText().size())};
    const TeclaTouch r = TeclaNumericaTouch(c, tecla, RegraDigitoTouch::SubstituiAteOFim, campo->decimals());
    if (!r.aceita)
        return;
    // Only a digit changes the value; the comma just moves the cursor. setValue rewrites the text,
    // so the cursor can be placed only after it.
    if (tecla.isDigit())
        campo->setValue(r.valor);
    le->setCursorPosition(r.cursor);
}

void TfrmVendaBalcaoTouch::LimparCampo()
{
    // Clearing gives the quantity 1 and the price 0 rather than blanks, and selects them so the
    // next entry replaces them. Any other target, or either field with no product loaded, goes to
    // LimpaCampoTouch.
    if (ultimoCampo_ == edQuantidade && produto_) {
        edQuantidade->setValue(1);
        edQuantidade->selectAll();
    } else if (ultimoCampo_ == edValorUnitario && produto_) {
        edValorUnitario->setValue(0);
        edValorUnitario->selectAll();
    } else {
        LimpaCampoTouch(ultimoCampo_ ? ultimoCampo_ : edCodigo);
    }
}

void TfrmVendaBalcaoTouch::Observacao()
{
    TfrmObservacaoTouch d(this, observacao_);
    if (executarModal(d) == QDialog::Accepted)
        observacao_ = d.observacao();
}

void TfrmVendaBalcaoTouch::Opcionais()
{
    // The dialog edits its own copy of the list, so cancelling keeps the earlier choice. The
    // choice applies to the next item written and may be made before a product is picked.
    TfrmVendaComplementoTouch d(this, opcionais_);
    if (executarModal(d) == QDialog::Accepted)
        opcionais_ = d.cdsOpcionaisSelecionados();
    mostraValor();
}

// The button, the double tap, the label and the weight dialog all save through here; calling
// gravaProduto directly would leave its value() reads outside ComNumerosDigitados.
void TfrmVendaBalcaoTouch::GravarProduto()
{
    ComNumerosDigitados([this] { gravaProduto(); });
}

// Checks come before the write, and each one returns with the entry still loaded so it can be
// corrected, except a refused price, which discards it.
void TfrmVendaBalcaoTouch::gravaProduto()
{
    if (id_venda_ == 0)
        return;
    if (!listaAberta_) {
        edCodigo->setFocus();
        return;
    }
    if (!produto_) {
        informar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        return;
    }
    // a quantity or price refused as typed is refused here by name
    for (const CampoNumero* campo : {edQuantidade, edValorUnitario})
        if (campo->isEnabled())
            campo->value();
    const ProdutoTouch p = *produto_;
    // The right to a typed price is asked again at saving, as an enabled field alone does not
    // settle it. The product's own flag is passed along because it can allow the change too.
    if (edValorUnitario->isEnabled() && !precoDigitadoPermitido(p.b_exige_alterar_preco_venda)) {
        limpaEntrada();
        edCodigo->setFocus();
        return;
    }
    if (!pdv::QuantidadeValida(p.quantidade)) {
        informar(pdv::kQuantidadeInvalida);
        edQuantidade->setFocus();
        return;
    }
    if (!pdv::ValorUnitarioValido(p.valor_unit)) {
        informar(pdv::kValorUnitarioInvalido);
        edValorUnitario->setFocus();
        return;
    }
    db::Connection& c = db::mainConnection();
    // Applies only when the company's setting asks for it, and something must be left over: with 5
    // in stock, a quantity of 4 passes and 5 is refused.
    if (ConfigEstoqueMenorZero(c, RecProj.iEmp) && !(LocalizaEstoque(c, p.id_material) - p.quantidade > 0)) {
        prompt().show(pdv::kEstoqueNegativo, QString(), PromptIcon::Informacao);
        return;
    }
    ItemBalcaoTouch item;
    item.id_material = p.id_material;
    item.quantidade = p.quantidade;
    item.valor_unit = p.valor_unit;
    item.tamanho = p.b_venda_tamanho ? p.tamanho_padrao : QString();
    item.b_venda_tamanho = p.b_venda_tamanho;
    item.observacao = observacao_;
    item.cod_impressora = p.cod_impressora;
    item.id_categoria = p.id_categoria;
    item.opcionais = opcionais_;
    if (GravaItemBalcaoTouch(id_venda_, item) == 0)
        return;  // the observation and the add-ons stay for the next attempt
    opcionais_.clear();
    observacao_.clear();
    if (clienteDevido_) {
        // Cleared before the dialog opens, so the customer is asked for once per sale even if the
        // question is cancelled.
        clienteDevido_ = false;
        AbreBuscaCliente();
    }
    limpaEntrada();
    // Shows the new item and total as stored, then the focus returns to the code field for the
    // next product.
    abreVenda(id_venda_);
    edCodigo->setFocus();
}

// ---- the items ------------------------------------------------------------------------------

bool TfrmVendaBalcaoTouch::semItens()
{
    // No open sale counts as no items. The message is given here, so callers only have to return.
    if (id_venda_ > 0 && ItensVivosBalcaoTouch(id_venda_) > 0)
        return false;
    informar(kBalcaoTouchSemItens);
    return true;
}

void TfrmVendaBalcaoTouch::RemoverItemAtual()
{
    const QVariant ite = grade_->doItemAtual(QStringLiteral("ite_001"));
    if (ite.isValid() && !ite.isNull())
        RemoverItem(ite.toInt());
}

// Reached from a row's button or from the action on the current row. Nothing is cancelled without
// a yes and, where the terminal demands it, a confirmed password.
void TfrmVendaBalcaoTouch::RemoverItem(int ite_001)
{
    if (id_venda_ == 0)
        return;
    // Looks up the fraction group first, because the question has to warn that the whole group
    // goes. An item that is no longer there ends the method without a question.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(item_fracionado, 0) from vendaitem where ven_001 = :venda and emp_001 = :emp "
                       "and ite_001 = :item"),
        [&] {
            db::Params p = balcaoTouchTelaChave(id_venda_);
            p.set(QStringLiteral("item"), ite_001);
            return p;
        }());
    if (r.rowCount() == 0)
        return;
    const QString pergunta =
        r.value(0, 0).toInt() != 0
            ? QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os itens serão "
                             "removidos. Deseja continuar?")
            : QStringLiteral("Deseja exluir o registro?");
    if (perguntarSimNao(pergunta)) {
        int usuario = RecProj.iUsuario;
        if (!config_.exigeSenhaCancelamentoItens || ConfirmacaoSenha(kBalcaoTouchPermissao, usuario, this))
            RemoveItemBalcaoTouch(id_venda_, ite_001, usuario);
    }
    // Runs even after a no or a refused password, so the list always ends up showing the stored
    // state.
    AtualizaTotalVenda();
}

void TfrmVendaBalcaoTouch::CancelaItem()
{
    if (semItens())
        return;
    int usuario = RecProj.iUsuario;
    // Here the password comes before the list opens, unlike RemoverItem, which asks about the one
    // item first.
    if (config_.exigeSenhaCancelamentoItens && !ConfirmacaoSenha(kBalcaoTouchPermissao, usuario, this))
        return;
    // The third value picks what the item dialog does: 1 observation, 2 discount, 3 cancellation,
    // 4 add-ons, as the four callers here use it.
    AbreItensAcoes(this, {id_venda_, usuario, 3, false, false});
    AtualizaTotalVenda();
}

void TfrmVendaBalcaoTouch::DescontoItem()
{
    if (semItens())
        return;
    if (!config_.permiteDescontoItem) {
        informar(QStringLiteral("Ação não permitida!"));
        return;
    }
    AbreItensAcoes(this, {id_venda_, RecProj.iUsuario, 2, false, false});
    AtualizaTotalVenda();
}

void TfrmVendaBalcaoTouch::ObservacaoItem()
{
    if (semItens())
        return;
    AbreItensAcoes(this, {id_venda_, RecProj.iUsuario, 1, false, false});
    // An observation does not alter the total, so rereading the items is enough; the other three
    // dialogs go through AtualizaTotalVenda.
    atualizaItens();
}

void TfrmVendaBalcaoTouch::OpcionaisItem()
{
    if (semItens())
        return;
    AbreItensAcoes(this, {id_venda_, RecProj.iUsuario, 4, false, false});
    AtualizaTotalVenda();
}

void TfrmVendaBalcaoTouch::InsereProdutoFracionado()
{
    if (id_venda_ == 0 && !NovoRegistro())
        return;
    // No value or an empty list means there is nothing to insert, and only the refresh below is
    // done.
    const std::optional<QList<ParteItemFracionado>> partes =
        AbreItemFracionado(this, alteraPreco(), config_.fracionadoMaiorValor, false);
    if (partes && !partes->isEmpty()) {
        // The callback checks each part: a message refuses it, an empty string accepts it. The
        // stock notices below wait for a group number above 0 and go out part by part.
        const int grupo = InsereItemFracionado(id_venda_, *partes, [](const ParteItemFracionado& parte) {
            if (!pdv::QuantidadeValida(parte.quantidade))
                return pdv::kQuantidadeInvalida;
            if (!pdv::ValorUnitarioValido(parte.valor_unit))
                return pdv::kValorUnitarioInvalido;
            return QString();
        });
        if (grupo > 0)
            for (const ParteItemFracionado& parte : *partes)
                AvisaEsoqueMinimo(parte.id_material, QStringLiteral("B"), parte.quantidade);
    }
    AtualizaTotalVenda();
}

void TfrmVendaBalcaoTouch::ConsultarProduto() { pesquisaCodigo(false, false); }

void TfrmVendaBalcaoTouch::AbreBuscaCliente()
{
    if (id_venda_ == 0)
        return;
    // Without an answer nothing is written. The sale is reread in either case, which also brings
    // the customer's name to the screen.
    if (const std::optional<tela_venda::ClienteVenda> c = tela_venda::PerguntaCliente(this, id_venda_, false))
        GravaComVendaTravada(id_venda_, [&] { tela_venda::GravaClienteVenda(id_venda_, *c); });
    abreVenda(id_venda_);
}

// ---- hold, resume, cancel, closing, leaving --------------------------------------------------

void TfrmVendaBalcaoTouch::SalvarVenda()
{
    if (id_venda_ == 0) {
        prompt().show(kBalcaoTouchSemVenda, kTituloAtencao, PromptIcon::Pergunta);
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Deseja realmente colocar esta venda em espera?"), QStringLiteral("ATENÇÃO")))
        return;
    // Counted in the database after the confirmation, since a sale whose items were all cancelled
    // is not worth holding.
    if (ItensVivosBalcaoTouch(id_venda_) == 0) {
        prompt().show(kBalcaoTouchSemVenda, kTituloAtencao, PromptIcon::Pergunta);
        return;
    }
    // If the sale had already left state 0 nothing was held, and the window keeps showing it.
    if (!PoeEmEsperaBalcaoTouch(id_venda_))
        return;
    // Only after the hold succeeded does the window let go of the sale and start a new one.
    fechaVenda();
    NovoRegistro();
}

void TfrmVendaBalcaoTouch::BuscarVenda()
{
    // A sale with live items has to be held or closed before another is taken up; until then the
    // request is ignored.
    if (id_venda_ > 0 && ItensVivosBalcaoTouch(id_venda_) > 0)
        return;
    TfrmPesquisavendabalcao1 pesquisa(this);
    if (executarModal(pesquisa) != QDialog::Accepted || pesquisa.ven_001() == 0)
        return;
    const int escolhida = pesquisa.ven_001();
    // Comes before the window is emptied: if another terminal took up the same held sale first,
    // this returns false and the present screen stays as it was.
    if (!RetomaEsperaBalcaoTouch(escolhida))
        return;
    fechaVenda();
    abreVenda(escolhida);
}

void TfrmVendaBalcaoTouch::FecharVenda()
{
    // Ordered so that the cheap tests come first: no sale ends silently, no items gives a message,
    // and only then is the right asked for.
    if (id_venda_ == 0 || semItens() || !AcessoNoAto({QStringLiteral("b_acesso_venda_balcao")}))
        return;
    const int venda = id_venda_;
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmControleMesaFechamento"), this,
        {{QStringLiteral("id_venda"), venda}, {QStringLiteral("touch"), true}}, QStringLiteral("Fechar Venda"));
    // Covers both a closing that was cancelled and a screen that could not be opened. The sale is
    // reread because the closing screen works on the same row.
    if (!r || *r != QDialog::Accepted) {
        abreVenda(venda);
        return;
    }
    // Only a paid sale reaches the kitchen.
    if (!config_.naoImprimeCozinha)
        EnfileiraVendaProducao(venda);
    fechaVenda();
    NovoRegistro();
}

// Does two jobs for the entry fields: remembers which one had the focus last, for the touch keys
// and LimparCampo, and gives Enter its meaning.
bool TfrmVendaBalcaoTouch::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (obj == edCodigo)
            ultimoCampo_ = edCodigo;
        else if (obj == edQuantidade || obj == edQuantidade->lineEdit())
            ultimoCampo_ = edQuantidade;
        else if (obj == edValorUnitario || obj == edValorUnitario->lineEdit())
            ultimoCampo_ = edValorUnitario;
    }
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (obj == edCodigo) {
                ValidaInsercaoProduto(edCodigo->text());
                // Returning true consumes the key, so the dialog does not handle Enter as well.
                return true;
            }
            if (obj == edQuantidade || obj == edQuantidade->lineEdit() || obj == edValorUnitario ||
                obj == edValorUnitario->lineEdit()) {
                // After a typed code Enter moves on to the next field, from price to quantity for
                // example; after a pad, or with no sale open, it goes back to the code field.
                if (daEntradaCodigo_ && id_venda_ > 0)
                    focusNextChild();
                else
                    edCodigo->setFocus();
                return true;
            }
        }
    }
    return TelaVenda::eventFilter(obj, event);
}

}  // namespace qvx::restaurante
