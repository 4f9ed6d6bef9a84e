/*
 * Builds the product dialog and keeps its widgets in step with one record. The constructor creates
 * the button bar and the four tabs, binds the fields to columns of the record in cadastro_ through
 * vinculo_, connects the record's signals and then opens the product. From there a click goes to
 * cadastro_, whose record announces state and value changes, and the atualiza methods enable, hide
 * or relabel widgets in answer. What the binding does not cover (recipe table, sales chart, size
 * names, ingredient search) is reloaded by aposAbrir, which therefore has to run after the product
 * is opened, saved, cancelled or deleted. Saving is a fixed sequence: settle the field in use,
 * collect the fields, then store.
 */
#include "registers/produtos/frm_detalhe_produto.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/produtos/botao_painel.h"
#include "registers/produtos/grafico_vendas.h"
#include "registers/produtos/texto_utf8.h"
#include "registers/servicos_shell.h"
#include "shell/modal_dialog.h"
#include "shell/forms/frm_modelo_cadastro_simples.h"
#include "shell/screens/screen_registry.h"
#include "registers/produtos/tributos_produto.h"
#include "shell/forms/vinculo_registro.h"
#include "shell/widgets/campo_numero.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"
#include "shell/situacao_restaurante.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {
namespace {

// The parent owns the new widget, so callers keep plain pointers and never delete them. The name
// is read as Latin-1, so it should stay plain ASCII.
template <class W>
W* cria(QWidget* parent, const char* nome)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QPushButton* botao(QWidget* parent, const char* nome, const QString& texto)
{
    return criaBotao(QString::fromLatin1(nome), texto, parent);
}

// A number editor bound to its column, named as its label says.
CampoNumero* numero(VinculoRegistro& v, QWidget* parent, const char* nome, const QString& coluna, const QString& rotulo,
                    int casas = 2)
{
    auto* c = cria<CampoNumero>(parent, nome);
    c->setNomeCampo(rotulo);
    v.numero(c, coluna, casas);
    return c;
}

// A tab page (`aba`, named `nome`) whose fields scroll when the window is lower than they
// are: the form fits a 1024x768 screen with every field in reach. Returns the fields' widget.
QWidget* paginaRolavel(QTabWidget* abas, const char* nome, QWidget*& aba)
{
    auto* rolagem = cria<QScrollArea>(abas, nome);
    // Lets the inner widget grow with the tab; without it the fields would keep their own size in
    // a corner of a large window.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* campos = new QWidget(rolagem);
    // The scroll area takes the plain name and the inner widget a longer one, so the two can be
    // told apart: "tsComposicao" holds "tsComposicaoCampos".
    campos->setObjectName(QString::fromLatin1(nome) + QStringLiteral("Campos"));
    rolagem->setWidget(campos);
    // Two widgets come out of here: `aba` is what goes into the tab control, while the returned
    // one is where the caller sets its layout.
    aba = rolagem;
    return campos;
}

QCheckBox* caixa(QWidget* parent, const char* nome, const QString& texto)
{
    auto* c = cria<QCheckBox>(parent, nome);
    c->setText(texto);
    return c;
}

// A label above its control in a grid cell.
void campo(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* controle, int largura = 1)
{
    // The label takes the control's parent, so the control must already sit in the widget that
    // owns `grade`.
    auto* label = new QLabel(rotulo, controle->parentWidget());
    label->setBuddy(controle);
    // One logical row uses two grid rows, label first: row 3 puts the label on grid row 6 and the
    // control on 7. Code that mixes this with direct addWidget calls has to count in grid rows, so
    // after logical row 3 the next free one is 8.
    grade->addWidget(label, linha * 2, coluna, 1, largura);
    grade->addWidget(controle, linha * 2 + 1, coluna, 1, largura);
}

// A control with small buttons beside it.
QWidget* comBotoes(QWidget* parent, QWidget* controle, std::initializer_list<QWidget*> botoes)
{
    auto* w = new QWidget(parent);
    auto* linha = new QHBoxLayout(w);
    linha->setContentsMargins(0, 0, 0, 0);
    // The control and its buttons are usually created on the page and move here into the wrapper,
    // which then stands as a single widget in the grid cell.
    controle->setParent(w);
    // The stretch gives the control the width that the fixed 32-pixel buttons leave over.
    linha->addWidget(controle, 1);
    for (QWidget* b : botoes) {
        b->setParent(w);
        b->setFixedWidth(32);
        linha->addWidget(b);
    }
    return w;
}

// Both ends count: code 0 is a choice of its own and kSetorImpressaoMaximo is included, so the
// list has one entry more than that constant.
Lista setoresImpressao()
{
    Lista setores;
    for (int codigo = 0; codigo <= kSetorImpressaoMaximo; ++codigo)
        setores.append({codigo, TextoSetorImpressao(codigo)});
    return setores;
}
// The letter is what the tipo_producao column holds; the text beside it is what the combo shows.
const Lista kTiposProducao{{s("P"), s("Próprio")}, {s("T"), s("Terceiros")}};

}  // namespace

// Returns null when permiteCadastroProdutos() refuses, so the caller has to test the result before
// showing the dialog.
TfrmDetalheProduto* TfrmDetalheProduto::Create(QWidget* sender, int iTag, int id_material)
{
    if (!permiteCadastroProdutos())
        return nullptr;
    return new TfrmDetalheProduto(sender, iTag, id_material);
}

// The order inside matters: widgets first, then the record's signals, and the product opened last,
// because the signal handlers touch widgets that must exist by then. vinculo_ is built on the
// record that lives in cadastro_, so cadastro_ has to be constructed before it.
TfrmDetalheProduto::TfrmDetalheProduto(QWidget* sender, int iTag, int id_material)
    : TfrmPadrao(sender), cadastro_(iTag, this), vinculo_(new VinculoRegistro(cadastro_.registro(), this))
{
    setObjectName(s("frmDetalheProduto"));
    setWindowTitle(s("Cadastro de produtos"));
    // The bar inherited from TfrmPadrao gives way to the one built below.
    CoolBar1->hide();
    resize(1000, 680);

    auto* barra = new QWidget(this);
    auto* linha = new QHBoxLayout(barra);
    btNovo = criaBotaoPainel(barra, "btNovo", s("Novo"), kAzul, kAzulRealce);
    btEditar = criaBotaoPainel(barra, "btEditar", s("Editar"), kAzul, kAzulRealce);
    btSalvar = criaBotaoPainel(barra, "btSalvar", s("Salva"), kVerde, kVerdeRealce);
    btCancelar = criaBotaoPainel(barra, "btCancelar", s("Cancelar"), kVermelho, kVermelhoRealce);
    btEstoque = criaBotaoPainel(barra, "btEstoque", s("Estoque"), kAmarelo, kAmareloRealce);
    btExcluir = criaBotaoPainel(barra, "btExcluir", s("Excluir"), kVermelho, kVermelhoRealce);
    btFechar = criaBotaoPainel(barra, "btFechar", s("Fechar"), kVermelho, kVermelhoRealce);
    // btFechar is left out of this loop because it goes after the stretch, at the far right.
    for (QPushButton* b : {btNovo, btEditar, btSalvar, btCancelar, btEstoque, btExcluir})
        linha->addWidget(b);
    linha->addStretch();
    linha->addWidget(btFechar);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    FechaComEsc(btFechar);
    connect(btNovo, &QPushButton::clicked, this, &TfrmDetalheProduto::btNovoClick);
    connect(btEditar, &QPushButton::clicked, this, &TfrmDetalheProduto::btEditarClick);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalheProduto::btSalvarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmDetalheProduto::btCancelarClick);
    connect(btEstoque, &QPushButton::clicked, this, &TfrmDetalheProduto::btEstoqueClick);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalheProduto::btExcluirClick);

    // Has to exist before the tab builders run, since they create their pages as its children.
    pcProduto = cria<QTabWidget>(this, "pcProduto");
    tsDadosCadastrais = criaDadosCadastrais();
    tsInformacoesFiscais = criaInformacoesFiscais();
    tsComposicao = criaComposicao();
    tsGraficoVendas = criaGrafico();
    // Comes after the four builders, because the bindings are made inside them.
    vinculo_->limitaAsColunas(s("materiais"));
    pcProduto->addTab(tsDadosCadastrais, s("Dados cadastrais"));
    pcProduto->addTab(tsInformacoesFiscais, s("Informações Fiscais"));
    pcProduto->addTab(tsComposicao, s("Composição"));
    pcProduto->addTab(tsGraficoVendas, s("Gráfico de vendas"));

    // Relies on TfrmPadrao having installed a vertical box layout. If the base form changes its
    // layout type, this cast has to change with it.
    auto* coluna = static_cast<QVBoxLayout*>(layout());
    coluna->addWidget(barra);
    coluna->addWidget(pcProduto, 1);

    Registro& r = cadastro_.registro();
    // A change of state can affect each of these groups, so they are refreshed together; a change
    // of value, handled below, refreshes just the group that depends on that column.
    connect(&r, &Registro::estadoAlterado, this, [this] {
        atualizaBotoes();
        atualizaSituacao();
        atualizaAtacado();
        atualizaTamanhos();
        atualizaIfood();
    });
    // Covers the columns that steer other widgets. A new column that shows, hides or locks
    // something needs its own branch here as well as a call in the state handler above and in
    // aposAbrir.
    connect(&r, &Registro::valorAlterado, this, [this](const QString& c) {
        if (c == QLatin1String("sit_001"))
            atualizaSituacao();
        else if (c == QLatin1String("b_venda_atacado"))
            atualizaAtacado();
        else if (c == QLatin1String("b_venda_tamanho"))
            atualizaTamanhos();
        else if (c == QLatin1String("b_ignora_porcent"))
            atualizaIfood();
    });
    connect(&cadastro_, &CadastroProduto::focaCampo, this, &TfrmDetalheProduto::focaCampo);
    connect(&cadastro_, &CadastroProduto::salvo, this, [] { atualizaContagemProdutos(); });
    // The combo works with the items it was given, so a change in cadastro_.tamanhos has to be
    // handed over again.
    connect(&cadastro_, &CadastroProduto::tamanhosAlterados, this, [this] {
        vinculo_->trocaItens(cbTamanhoPadrao, cadastro_.tamanhos);
        atualizaTamanhos();
    });
    // The recipe table is redrawn through this signal; the Insert and Excluir handlers do not
    // redraw it themselves.
    connect(&cadastro_, &CadastroProduto::receitaAlterada, this, &TfrmDetalheProduto::releReceita);

    // Opened after the connections, so changes of state made while opening already reach the
    // handlers.
    cadastro_.abre(id_material);
    aposAbrir();
    // Id 0 in Normal mode means the dialog was called to add a product, so it goes straight to a
    // new record. With another tag, id 0 does not start one.
    if (id_material == 0 && iTag == CadastroProduto::Normal)
        cadastro_.Novo();
}

// Grid rows are counted by hand here. The four logical rows placed with campo take grid rows 0 to
// 7, the price group takes 8, the wholesale, delivery and scale groups start at 9, the size switch
// is on 10 and the sizes on 11.
QWidget* TfrmDetalheProduto::criaDadosCadastrais()
{
    QWidget* aba = nullptr;
    auto* pagina = paginaRolavel(pcProduto, "tsDadosCadastrais", aba);
    auto* grade = new QGridLayout(pagina);
    VinculoRegistro& v = *vinculo_;

    auto* edId = cria<QLineEdit>(pagina, "edID");
    v.mostra(edId, s("mat_001"));
    auto* edCodigo = cria<QLineEdit>(pagina, "edCodigo");
    edCodigo->setMaxLength(50);
    v.texto(edCodigo, s("mat_004"), VinculoRegistro::Texto::Maiusculas);
    auto* edDescricao = cria<QLineEdit>(pagina, "edDescricao");
    edDescricao->setMaxLength(100);
    v.texto(edDescricao, s("mat_003"), VinculoRegistro::Texto::Maiusculas);
    ckSituacao = caixa(pagina, "ckSituacao", s("Produto Ativo"));
    // The answer of AlteraSituacao, not the click, decides how the box ends up, so a change that
    // is not accepted puts the tick back. clicked is emitted for the user's action and not by
    // setChecked, so correcting the box here does not call this handler again.
    connect(ckSituacao, &QCheckBox::clicked, this, [this](bool marcado) {
        ckSituacao->setChecked(cadastro_.AlteraSituacao(marcado));
        atualizaSituacao();
    });
    campo(grade, 0, 0, s("ID"), edId);
    campo(grade, 0, 1, s("Código"), edCodigo);
    campo(grade, 0, 2, s("Descrição"), edDescricao, 3);
    auto* gbSituacao = cria<QGroupBox>(pagina, "gbSituacao");
    gbSituacao->setTitle(s("Situação do produto"));
    (new QHBoxLayout(gbSituacao))->addWidget(ckSituacao);
    // Spans two grid rows to stand as tall as one label with its control.
    grade->addWidget(gbSituacao, 0, 5, 2, 1);

    cbCategoria = cria<QComboBox>(pagina, "cbCategoria");
    v.lista(cbCategoria, s("cat_001"), cadastro_.categorias);
    btIncluirCategoria = botao(pagina, "btIncluirCategoria", s("+"));
    btIncluirCategoria->setToolTip(s("Incluir categoria"));
    cbUnidade = cria<QComboBox>(pagina, "cbUnidade");
    v.lista(cbUnidade, s("uni_001"), cadastro_.unidades);
    btIncluirUnidade = botao(pagina, "btIncluirUnidade", s("+"));
    btIncluirUnidade->setToolTip(s("Incluir unidade de medida"));
    cbSetor = cria<QComboBox>(pagina, "cbSetor");
    v.lista(cbSetor, s("id_setor"), cadastro_.setores);
    auto* edEstoque = cria<QLineEdit>(pagina, "edEstoqueSetor");
    v.mostra(edEstoque, s("estoque"), 3);
    campo(grade, 1, 0, s("Categoria"), comBotoes(pagina, cbCategoria, {btIncluirCategoria}), 2);
    campo(grade, 1, 2, s("Unidade"), comBotoes(pagina, cbUnidade, {btIncluirUnidade}));
    campo(grade, 1, 3, s("Setor de estoque"), cbSetor);
    campo(grade, 1, 4, s("Estoque no Setor"), edEstoque);
    for (QPushButton* b : {btIncluirCategoria, btIncluirUnidade})
        v.habilitaEmEdicao(b);
    // The lists are reread as soon as open returns, which counts on it returning after the
    // category screen is closed. cadastro_ refreshes its own lists first and the combo then
    // receives the new items; swapped round, the combo would get the old ones.
    connect(btIncluirCategoria, &QPushButton::clicked, this, [this] {
        ScreenRegistry::instance().open(s("TfrmDetalheCategoria"), this, {{s("id"), 0}}, s("Cadastro de Categoria"));
        cadastro_.releListas();
        vinculo_->trocaItens(cbCategoria, cadastro_.categorias);
    });
    // Same sequence as for the category: open, reread, then hand the new list to the combo.
    connect(btIncluirUnidade, &QPushButton::clicked, this, [this] {
        ScreenRegistry::instance().open(s("TfrmDetalheUnidade"), this, {{s("id"), 0}}, s("Cadastro de Unidade"));
        cadastro_.releListas();
        vinculo_->trocaItens(cbUnidade, cadastro_.unidades);
    });

    auto* edFornecedor = cria<QLineEdit>(pagina, "edFornecedor");
    v.texto(edFornecedor, s("id_fornecedor"), VinculoRegistro::Texto::Digitos);
    btBuscaFornecedor = botao(pagina, "btBuscaFornecedor", s("..."));
    btIncluirFornecedor = botao(pagina, "btIncluirFornecedor", s("+"));
    btIncluirFornecedor->setToolTip(s("Incluir fornecedor"));
    auto* edNomeFornecedor = cria<QLineEdit>(pagina, "edNomeFornecedor");
    v.mostra(edNomeFornecedor, s("nome_fantasia"));
    for (QPushButton* b : {btBuscaFornecedor, btIncluirFornecedor})
        v.habilitaEmEdicao(b);
    connect(btBuscaFornecedor, &QPushButton::clicked, this, [this] {
        // The search covers suppliers of the current company that match the situation filter. It
        // returns an optional, and when nothing is chosen the supplier already on the product
        // stays.
        const auto id = buscaRegistro(
            this, {s("select id_fornecedor, nome_fantasia, razao_social from fornecedor"),
                   QStringLiteral("id_situacao = 4 and id_empresa = %1").arg(RecProj.iEmp),
                   {s("Código"), s("Nome Fantasia"), s("Razão Social")}, 0, 1});
        if (id)
            cadastro_.registro().setValor(s("id_fornecedor"), *id);
    });
    connect(btIncluirFornecedor, &QPushButton::clicked, this, [this] {
        // a supplier saved there becomes the product's
        ScreenRegistry::instance().open(s("TfrmDetalheFornecedor"), this, {{s("id"), 0}}, s("Cadastro de Fornecedor"),
                                        [this](QDialog& tela) { recebeFornecedor(tela); });
    });
    auto* cbImpressora = cria<QComboBox>(pagina, "cbImpressoraProducao");
    // The combo shows the texts while mat_021 receives the sector code.
    v.lista(cbImpressora, s("mat_021"), setoresImpressao());
    auto* edTempo = cria<QSpinBox>(pagina, "edTempoPreparo");
    edTempo->setRange(0, 9999);
    v.inteiro(edTempo, s("tempo_producao"));
    auto* cbTipo = cria<QComboBox>(pagina, "cbTipoProducao");
    v.lista(cbTipo, s("tipo_producao"), kTiposProducao);
    campo(grade, 2, 0, s("Fornecedor"), comBotoes(pagina, edFornecedor, {btBuscaFornecedor, btIncluirFornecedor}));
    campo(grade, 2, 1, s(""), edNomeFornecedor, 2);
    campo(grade, 2, 3, s("Impressora de produção"), cbImpressora);
    campo(grade, 2, 4, s("Tempo de preparo"), edTempo);
    campo(grade, 2, 5, s("Produção"), cbTipo);

    auto* edMinimo = numero(v, pagina, "edEstoqueMinimo", s("mat_014"), s("Estoque Mínimo"), 3);
    auto* edMaximo = numero(v, pagina, "edEstoqueMaximo", s("mat_015"), s("Estoque Máximo"), 3);
    campo(grade, 3, 0, s("Estoque Mínimo"), edMinimo);
    campo(grade, 3, 1, s("Estoque Máximo"), edMaximo);

    // The Composição tab builds the same group under other widget names, on the same columns, so a
    // price belongs to the record and not to one tab.
    QGroupBox* gbPreco = grupoComposicaoPreco(
        pagina, "gbComposicaoPreco", {"edPrecoCusto", "edLucro", "edPrecoVenda", "edCustoIngr"},
        {s("Preço de custo"), s("Lucro (%)"), s("Preço de venda"), s("Custo ingr.")});
    auto* edPrazo = numero(v, gbPreco, "edPrecoPrazo", s("valor_tabela2"), s("Preço a prazo"));
    // The helper fills columns 0 to 3 of the group's grid, which leaves 4 as the first free one.
    campo(static_cast<QGridLayout*>(gbPreco->layout()), 0, 4, s("Preço a prazo"), edPrazo);
    grade->addWidget(gbPreco, 8, 0, 1, 6);

    auto* gbAtacado = cria<QGroupBox>(pagina, "gbAtacado");
    gbAtacado->setTitle(s("Atacado"));
    auto* ga = new QGridLayout(gbAtacado);
    ckVendaAtacado = caixa(gbAtacado, "ckVendaAtacado", s("Habillita venda por atacado"));
    v.logico(ckVendaAtacado, s("b_venda_atacado"));
    edQuantidadeAtacado = cria<QSpinBox>(gbAtacado, "edQuantidadeAtacado");
    edQuantidadeAtacado->setRange(0, 9999999);
    v.inteiro(edQuantidadeAtacado, s("quantidade_atacado"));
    edValorAtacado = numero(v, gbAtacado, "edValorAtacado", s("valor_atacado"), s("Preço do item no atacado"));
    ga->addWidget(ckVendaAtacado, 0, 0, 1, 2);
    // Logical row 1 lands on grid rows 2 and 3, below the check box on grid row 0.
    campo(ga, 1, 0, s("Quantidade de itens:"), edQuantidadeAtacado);
    campo(ga, 1, 1, s("Preço do item:"), edValorAtacado);
    // campo does not return the label it makes, so it is fetched by position: logical row 1,
    // column 1 is grid cell (2, 1). Moving the price field or changing how campo lays out rows
    // means changing this lookup too, or the pointer will be wrong or null. atualizaAtacado needs
    // the label to hide it together with its field.
    lbValorAtacado = qobject_cast<QLabel*>(ga->itemAtPosition(2, 1)->widget());
    lbValorAtacado->setObjectName(s("lbValorAtacado"));
    grade->addWidget(gbAtacado, 9, 0, 1, 2);

    auto* gbIfood = cria<QGroupBox>(pagina, "gbIfood");
    gbIfood->setTitle(s("Delivery"));
    auto* gi = new QGridLayout(gbIfood);
    edValorIfood = numero(v, gbIfood, "edValorIfood", s("valor_ifood"), s("Preço IFood"));
    ckIgnoraPorcent = caixa(gbIfood, "ckIgnoraPorcent", s("Ignora porcentagem do produto"));
    v.logico(ckIgnoraPorcent, s("b_ignora_porcent"));
    campo(gi, 0, 0, s("Preço IFood:"), edValorIfood);
    gi->addWidget(ckIgnoraPorcent, 2, 0);
    grade->addWidget(gbIfood, 9, 2, 1, 1);

    auto* gbBalanca = cria<QGroupBox>(pagina, "gbBalanca");
    gbBalanca->setTitle(s("Balança"));
    auto* gb = new QGridLayout(gbBalanca);
    // Read together with `textos` by index: entry i gives the widget name, the column and the
    // caption of one check box. A new box needs a line in both lists and a higher loop limit.
    const std::pair<const char*, const char*> caixas[] = {
        {"ckPesoBalanca", "b_peso_balanca"},
        {"ckExportaPesoBalanca", "b_exporta_peso_balanca"},
        {"ckAlterarPrecoVenda", "b_exige_alterar_preco_venda"},
        {"ckExige70pc", "b_exige_70pc_valor_unit"}};
    const QStringList textos{s("Habilita venda por peso na balança"), s("Exporta peso para balança"),
                             s("Permite alterar valor unitário do produto"),
                             s("Exige o mínimo de 70% do valor unitário na venda")};
    for (int i = 0; i < 4; ++i) {
        auto* c = caixa(gbBalanca, caixas[i].first, textos[i]);
        v.logico(c, s(caixas[i].second));
        gb->addWidget(c, i, 0, 1, 2);
    }
    auto* edDias = cria<QSpinBox>(gbBalanca, "edDiasValidade");
    edDias->setRange(0, 999);
    v.inteiro(edDias, s("dias_validade"));
    auto* edTara = numero(v, gbBalanca, "edTara", s("tara_balanca"), s("Tara"), 3);
    gb->addWidget(new QLabel(s("Dias de validade"), gbBalanca), 4, 0);
    gb->addWidget(edDias, 4, 1);
    gb->addWidget(new QLabel(s("Tara:"), gbBalanca), 5, 0);
    gb->addWidget(edTara, 5, 1);
    // Spans grid rows 9 and 10, so it stands beside both the wholesale and delivery groups and the
    // size switch under them.
    grade->addWidget(gbBalanca, 9, 3, 2, 3);

    ckVendaTamanho = caixa(pagina, "ckVendaTamanho", s("Habillita venda por tamanho"));
    v.logico(ckVendaTamanho, s("b_venda_tamanho"));
    grade->addWidget(ckVendaTamanho, 10, 0, 1, 3);
    gbTamanhos = cria<QGroupBox>(pagina, "gbTamanhos");
    gbTamanhos->setTitle(s("Tamanhos"));
    auto* gt = new QGridLayout(gbTamanhos);
    // The arrays and lists below, and ColunasTamanho(), run in the same size order. For i = 3 they
    // give edValorTamGG, edNomeTamGG, valor_tam_gg, the GG code and the fourth size column;
    // reordering one alone would store a price or a name under another size.
    const char* precos[] = {"edValorTamP", "edValorTamM", "edValorTamG", "edValorTamGG", "edValorTamExtra"};
    const char* nomes[] = {"edNomeTamP", "edNomeTamM", "edNomeTamG", "edNomeTamGG", "edNomeTamExtra"};
    const QStringList campos{s("valor_tam_p"), s("valor_tam_m"), s("valor_tam_g"), s("valor_tam_gg"),
                             s("valor_tam_extra")};
    const QStringList codigos{s("P"), s("M"), s("G"), s("GG"), s("E")};
    for (int i = 0; i < 5; ++i) {
        auto* preco = numero(v, gbTamanhos, precos[i], campos[i], s("Preço do tamanho ") + codigos[i]);
        auto* nome = cria<QLineEdit>(gbTamanhos, nomes[i]);
        nome->setMaxLength(100);
        // Size names are not bound through vinculo_. They reach cadastro_ when the field emits
        // editingFinished, on Enter or on losing focus, and aposAbrir writes them back into the
        // fields.
        connect(nome, &QLineEdit::editingFinished, this,
                [this, nome, i] { cadastro_.setNomeTamanho(ColunasTamanho()[i], nome->text()); });
        // The position in this list is the size index that aposAbrir uses to load the names, so
        // the append has to follow the loop order.
        edNomesTamanho.append(nome);
        gt->addWidget(new QLabel(codigos[i], gbTamanhos), 0, i);
        gt->addWidget(nome, 1, i);
        gt->addWidget(preco, 2, i);
    }
    cbTamanhoPadrao = cria<QComboBox>(gbTamanhos, "cbTamanhoPadrao");
    v.lista(cbTamanhoPadrao, s("tamanho_padrao"), cadastro_.tamanhos);
    gt->addWidget(new QLabel(s("Tamanho padrão"), gbTamanhos), 0, 5);
    gt->addWidget(cbTamanhoPadrao, 1, 5);
    grade->addWidget(gbTamanhos, 11, 0, 1, 6);
    // The empty row below the last group takes the spare height, so the groups stay together at
    // the top.
    grade->setRowStretch(12, 1);
    return aba;
}

// Codes and combos fill grid columns 0 to 3, and the groups for rates, other data and automatic
// settings are stacked in column 4 beside them.
QWidget* TfrmDetalheProduto::criaInformacoesFiscais()
{
    QWidget* aba = nullptr;
    auto* pagina = paginaRolavel(pcProduto, "tsInformacoesFiscais", aba);
    auto* grade = new QGridLayout(pagina);
    VinculoRegistro& v = *vinculo_;

    auto* edNcm = cria<QLineEdit>(pagina, "edNcm");
    edNcm->setMaxLength(10);
    v.texto(edNcm, s("ncm"), VinculoRegistro::Texto::Digitos);
    btBuscaNcm = botao(pagina, "btBuscaNcm", s("..."));
    auto* edCest = cria<QLineEdit>(pagina, "edCest");
    edCest->setMaxLength(7);
    v.texto(edCest, s("cest"), VinculoRegistro::Texto::Digitos);
    btBuscaCest = botao(pagina, "btBuscaCest", s("..."));
    auto* cbCategoriaFiscal = cria<QComboBox>(pagina, "cbCategoriaFiscal");
    // Bound to the same column as cbCategoria on the first tab, so both combos edit one value of
    // the record.
    v.lista(cbCategoriaFiscal, s("cat_001"), cadastro_.categorias);
    campo(grade, 0, 0, s("NCM"), comBotoes(pagina, edNcm, {btBuscaNcm}));
    campo(grade, 0, 1, s("CEST"), comBotoes(pagina, edCest, {btBuscaCest}));
    campo(grade, 0, 2, s("Categoria"), cbCategoriaFiscal, 2);
    for (QPushButton* b : {btBuscaNcm, btBuscaCest})
        v.habilitaEmEdicao(b);
    // Unlike the supplier search, this one has no company condition. The chosen code goes into the
    // record and not into the edit, and cancelling leaves the old code.
    connect(btBuscaNcm, &QPushButton::clicked, this, [this] {
        if (const auto ncm = buscaRegistro(this, {s("select ncm, descricao from ibpt"), {}, {s("NCM"), s("Descrição")}}))
            cadastro_.registro().setValor(s("ncm"), *ncm);
    });
    connect(btBuscaCest, &QPushButton::clicked, this, [this] {
        if (const auto cest = buscaRegistro(this, {s("select cest_codigo, ncm_codigo, cest_descricao from cest"),
                                                   {}, {s("CEST"), s("NCM"), s("Descrição")}}))
            cadastro_.registro().setValor(s("cest"), *cest);
    });

    // One line of the table below: widget name, label, bound column and the list to choose from.
    // The list is held by pointer into cadastro_, so several lines can share one.
    struct ListaFiscal {
        const char* nome;
        const char* rotulo;
        const char* coluna;
        const Lista* itens;
    };
    // The order here is the order on screen. The six CFOP combos offer the same list and differ in
    // the column they fill.
    const ListaFiscal listas[] = {
        {"cbOrigem", "Origem", "orm_codigo", &cadastro_.origens},
        {"cbCst", "CFT (CST)", "cst_consumidor", &cadastro_.cstsIcms},
        {"cbCsosn", "CSOSN", "cso_codigo", &cadastro_.csosns},
        {"cbCstPis", "CST PIS", "pis_codigo_saida", &cadastro_.cstsPis},
        {"cbCstCofins", "CST COFINS", "cof_codigo_saida", &cadastro_.cstsCofins},
        {"cbCfopVenda", "CFOP de Venda", "cfop_consumidor", &cadastro_.cfops},
        {"cbCfopVendaForaEstado", "CFOP de Venda fora do estado", "cfop_venda_outra_uf", &cadastro_.cfops},
        {"cbCfopDevolucao", "CFOP de Devolução", "cfop_devolucao", &cadastro_.cfops},
        {"cbCfopDevolucaoForaEstado", "CFOP de Devolução fora do estado", "cfop_devolucao_outra_uf", &cadastro_.cfops},
        {"cbCfopGarantia", "CFOP de Garantia", "cfop_garantia", &cadastro_.cfops},
        {"cbCfopGarantiaForaEstado", "CFOP de Garantia fora do estado", "cfop_garantia_outra_uf", &cadastro_.cfops},
    };
    // Starts at 1 because NCM, CEST and category hold logical row 0.
    int linha = 1;
    for (const ListaFiscal& l : listas) {
        auto* combo = cria<QComboBox>(pagina, l.nome);
        // With the policy below, the width follows this minimum and not the longest item;
        // otherwise one long tax description would widen the whole page.
        combo->setMinimumContentsLength(30);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        v.lista(combo, s(l.coluna), *l.itens);
        campo(grade, linha++, 0, s(l.rotulo), combo, 4);
    }

    auto* gbAliquotas = cria<QGroupBox>(pagina, "gbAliquotas");
    gbAliquotas->setTitle(s("Alíquotas (%)"));
    auto* gl = new QGridLayout(gbAliquotas);
    const std::pair<const char*, const char*> taxas[] = {{"edIcms", "icms"}, {"edPis", "pis"}, {"edCofins", "cofins"}};
    const QStringList rotulos{s("ICMS"), s("PIS"), s("COFINS")};
    for (int i = 0; i < 3; ++i) {
        auto* ed = numero(v, gbAliquotas, taxas[i].first, s(taxas[i].second), s("Alíquota ") + rotulos[i] + s(" %"));
        ed->setPercentual();
        campo(gl, 0, i, rotulos[i], ed);
    }
    // The row spans in column 4 must not overlap: rates take grid rows 2 to 5, other data 6 to 8
    // and automatic settings 9 to 14.
    grade->addWidget(gbAliquotas, 2, 4, 4, 1);

    auto* gbOutros = cria<QGroupBox>(pagina, "gbOutros");
    gbOutros->setTitle(s("Outros"));
    auto* go = new QGridLayout(gbOutros);
    auto* edAnp = cria<QLineEdit>(gbOutros, "edCodigoAnp");
    edAnp->setMaxLength(20);
    v.texto(edAnp, s("codigo_anp"));
    campo(go, 0, 0, s("Código ANP"), edAnp);
    grade->addWidget(gbOutros, 6, 4, 3, 1);

    auto* gbConfig = cria<QGroupBox>(pagina, "gbConfiguracoesAutomaticas");
    gbConfig->setTitle(s("Configurações automáticas"));
    auto* gc = new QVBoxLayout(gbConfig);
    btIsento = botao(gbConfig, "btIsento", s("Definir como Isento"));
    btTributado = botao(gbConfig, "btTributado", s("Definir como Tributado"));
    btST = botao(gbConfig, "btST", s("Definir como ST"));
    // Paired by position with the buttons in the loop below: Isento, Tributado, ST. Changing one
    // order without the other would make a button apply another button's settings.
    const ConfiguracaoFiscal configuracoes[] = {ConfiguracaoFiscal::Isento, ConfiguracaoFiscal::Tributado,
                                                ConfiguracaoFiscal::SubstituicaoTributaria};
    int i = 0;
    for (QPushButton* b : {btIsento, btTributado, btST}) {
        gc->addWidget(b);
        v.habilitaEmEdicao(b);
        // Copied for each button, so the lambda keeps its own value while `i` moves on.
        // aplicaConfiguracao turns the int back into the enum.
        const int configuracao = int(configuracoes[i++]);
        connect(b, &QPushButton::clicked, this, [this, configuracao] { aplicaConfiguracao(configuracao); });
    }
    grade->addWidget(gbConfig, 9, 4, 6, 1);
    // After eleven combos `linha` is 12. The last one used grid rows 22 and 23, so the stretch
    // goes on row 24, the first empty one, and follows by itself when a combo is added.
    grade->setRowStretch(linha * 2, 1);
    return aba;
}

QWidget* TfrmDetalheProduto::criaComposicao()
{
    QWidget* aba = nullptr;
    auto* pagina = paginaRolavel(pcProduto, "tsComposicao", aba);
    auto* coluna = new QVBoxLayout(pagina);

    auto* gbBusca = cria<QGroupBox>(pagina, "gbBuscaIngrediente");
    gbBusca->setTitle(s("Busca Ingrediente / Item de Composição"));
    auto* gb = new QGridLayout(gbBusca);
    edCodigoIngrediente = cria<QLineEdit>(gbBusca, "edCodigoIngrediente");
    // Keeps the code to digits. The star also accepts an empty text, which matters because
    // QLineEdit does not emit editingFinished on Enter while its validator rejects the content.
    edCodigoIngrediente->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edCodigoIngrediente));
    btBuscaIngrediente = botao(gbBusca, "btBuscaIngrediente", s("..."));
    edItem = cria<QLineEdit>(gbBusca, "edItem");
    edUnidadeItem = cria<QLineEdit>(gbBusca, "edUnidadeItem");
    edCustoUnitItem = cria<QLineEdit>(gbBusca, "edCustoUnitItem");
    // These three show what buscaIngrediente found. They can be clicked to select and copy the
    // text, but the Tab key passes over them.
    for (QLineEdit* e : {edItem, edUnidadeItem, edCustoUnitItem}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    edQuantidade = campoNumero("edQuantidade", 3, gbBusca);
    edQuantidade->setMaximum(kQuantidadeMaximaReceita);
    edQuantidade->setNomeCampo(s("Quantidade"));
    btInserirItem = botao(gbBusca, "btInserirItem", s("Inserir item"));
    campo(gb, 0, 0, s("Código"), comBotoes(gbBusca, edCodigoIngrediente, {btBuscaIngrediente}));
    campo(gb, 0, 1, s("Item"), edItem, 2);
    campo(gb, 0, 3, s("Unidade"), edUnidadeItem);
    campo(gb, 0, 4, s("Custo unit."), edCustoUnitItem);
    campo(gb, 0, 5, s("Quantidade"), edQuantidade);
    // Grid row 1 is the control row of the fields beside it, so the button lines up with the edits
    // and not with their labels.
    gb->addWidget(btInserirItem, 1, 6);
    coluna->addWidget(gbBusca);
    connect(edCodigoIngrediente, &QLineEdit::editingFinished, this, &TfrmDetalheProduto::buscaIngrediente);
    connect(btInserirItem, &QPushButton::clicked, this, &TfrmDetalheProduto::btInserirItemClick);
    connect(btBuscaIngrediente, &QPushButton::clicked, this, [this] {
        // Same condition that enables btInserirItem in atualizaBotoes. This button stays
        // clickable, so the test has to be made here.
        if (cadastro_.registro().estado() != EstadoRegistro::Editando)
            return;
        const auto id = buscaRegistro(
            this, {s("select c.id_composicao, c.descricao, u.uni_003, c.valor_custo, c.estoque_minimo from composicao c "
                     " left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa"),
                   QStringLiteral("c.id_situacao = 4 and c.id_empresa = %1").arg(RecProj.iEmp),
                   {s("Código"), s("Item"), s("Unidade"), s("Valor Custo"), s("Estoque Min.")}, 0, 1});
        if (id) {
            // setText does not emit editingFinished, so the lookup has to be called explicitly
            // after it.
            edCodigoIngrediente->setText(id->toString());
            buscaIngrediente();
        }
    });

    grReceita = cria<QTableWidget>(pagina, "grReceita");
    // Six columns of data and a seventh, without a title, for the Excluir button that releReceita
    // puts in each row.
    grReceita->setColumnCount(7);
    grReceita->setHorizontalHeaderLabels(
        {s("Código"), s("Item"), s("Qtde."), s("Un."), s("Custo unit."), s("Custo Total"), QString()});
    grReceita->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grReceita->setSelectionBehavior(QAbstractItemView::SelectRows);
    grReceita->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    coluna->addWidget(grReceita, 1);

    QGroupBox* gbPreco = grupoComposicaoPreco(
        pagina, "gbComposicaoPrecoReceita",
        {"edCustoComposicao", "edLucroComposicao", "edVendaComposicao", "edCustoIngrComposicao"},
        {s("Valor de custo"), s("Lucro (%)"), s("Valor de venda"), s("Custo ingr. (composição)")});
    coluna->addWidget(gbPreco);
    return aba;
}

// Names, columns and labels go by position: the first three are editable numbers on mat_012,
// mat_018 and mat_008, and the fourth just displays mat_006. The group comes back with a
// QGridLayout, which the first tab relies on to add one more field.
QGroupBox* TfrmDetalheProduto::grupoComposicaoPreco(QWidget* pagina, const char* nome,
                                                    const std::array<const char*, 4>& edicoes,
                                                    const QStringList& rotulos)
{
    auto* grupo = cria<QGroupBox>(pagina, nome);
    grupo->setTitle(s("Composição do preço"));
    auto* grade = new QGridLayout(grupo);
    const char* colunas[] = {"mat_012", "mat_018", "mat_008"};
    for (int i = 0; i < 3; ++i) {
        auto* edit = numero(*vinculo_, grupo, edicoes[i], s(colunas[i]), rotulos[i]);
        campo(grade, 0, i, rotulos[i], edit);
    }
    auto* custoReceita = cria<QLineEdit>(grupo, edicoes[3]);
    vinculo_->mostra(custoReceita, s("mat_006"), 2);
    campo(grade, 0, 3, rotulos[3], custoReceita);
    return grupo;
}

// This page has no scroll area, since the chart view resizes with the layout instead of needing a
// fixed height.
QWidget* TfrmDetalheProduto::criaGrafico()
{
    auto* pagina = cria<QWidget>(pcProduto, "tsGraficoVendas");
    auto* gbGrafico = cria<QGroupBox>(pagina, "gbGraficoVendas");
    gbGrafico->setTitle(s("Quantidade vendida por período"));
    chGraficoVendas = new QChartView(gbGrafico);
    chGraficoVendas->setObjectName(s("chGraficoVendas"));
    chGraficoVendas->setRenderHint(QPainter::Antialiasing);
    (new QVBoxLayout(gbGrafico))->addWidget(chGraficoVendas);
    (new QVBoxLayout(pagina))->addWidget(gbGrafico);
    return pagina;
}

// Brings the unbound parts of the dialog in line with the product now in cadastro_. It can be
// repeated freely, since each step replaces what was shown before. Clearing the ingredient search
// also drops a choice made for the previous product.
void TfrmDetalheProduto::aposAbrir()
{
    releReceita();
    releGrafico();
    for (int i = 0; i < edNomesTamanho.size(); ++i)
        edNomesTamanho[i]->setText(cadastro_.nomesTamanho().value(ColunasTamanho()[i]).toString());
    vinculo_->trocaItens(cbTamanhoPadrao, cadastro_.tamanhos);
    limpaIngrediente();
    atualizaBotoes();
    atualizaSituacao();
    atualizaAtacado();
    atualizaTamanhos();
    atualizaIfood();
}

void TfrmDetalheProduto::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    // A dialog can receive more than one show event. The starting tab is chosen just once, so a
    // later one does not take the user away from the current tab.
    if (mostrado_)
        return;
    mostrado_ = true;
    // In this mode the registration and composition tabs are hidden, the fiscal tab comes to the
    // front, and cadastro_ starts its category tax work once the dialog is being shown.
    if (cadastro_.FTag() == CadastroProduto::TributosCategoria) {
        pcProduto->setTabVisible(pcProduto->indexOf(tsDadosCadastrais), false);
        pcProduto->setTabVisible(pcProduto->indexOf(tsComposicao), false);
        pcProduto->setCurrentWidget(tsInformacoesFiscais);
        cadastro_.IniciaTributosCategoria();
        return;
    }
    pcProduto->setCurrentWidget(tsDadosCadastrais);
    pcProduto->setTabVisible(pcProduto->indexOf(tsComposicao), !cadastro_.ocultaReceita());
}

// Runs as the callback of the supplier screen opened by btIncluirFornecedor. The supplier is taken
// over when the dialog is of the expected kind, its record is no longer being edited, the id is
// above zero and the product itself is still in edit; otherwise the product keeps the supplier it
// had.
void TfrmDetalheProduto::recebeFornecedor(QDialog& cadastroFornecedor)
{
    // Gives null for another kind of dialog, which then falls through as id 0 and changes nothing.
    const auto* fornecedor = qobject_cast<TfrmModeloCadastroSimples*>(&cadastroFornecedor);
    // a supplier still being typed holds only a proposed number
    const bool salvo = fornecedor && !fornecedor->qrCadastro.emEdicao();
    const int id = salvo ? fornecedor->qrCadastro.valor(s("id_fornecedor")).toInt() : 0;
    if (id > 0 && cadastro_.registro().emEdicao())
        cadastro_.registro().setValor(s("id_fornecedor"), id);
}

void TfrmDetalheProduto::btNovoClick()
{
    // A disabled button emits no click, so this test covers the slot being called directly. The
    // other handlers of the bar make the same test.
    if (!btNovo->isEnabled())
        return;
    pcProduto->setCurrentWidget(tsDadosCadastrais);
    cadastro_.Novo();
    aposAbrir();
}

void TfrmDetalheProduto::btEditarClick()
{
    if (btEditar->isEnabled())
        cadastro_.Editar();
}

// Nothing is stored while a field is refused: coleta hands back the offending widget, the user
// reads the reason and the focus goes there. The form is reloaded when Salva answers Gravado; with
// another result the typed values stay on screen to be corrected.
void TfrmDetalheProduto::btSalvarClick()
{
    if (!btSalvar->isEnabled())
        return;
    // Taking the focus makes the field in use emit editingFinished. Without this, a size name
    // still being typed would not have reached cadastro_ when Salva runs.
    btSalvar->setFocus();
    vinculo_->confirmaEdicao();
    if (QWidget* recusado = vinculo_->coleta()) {
        avisar(MotivoDoCampoRecusado(recusado));
        recusado->setFocus();
        return;
    }
    if (cadastro_.Salva() == CadastroProduto::ResultadoSalva::Gravado)
        aposAbrir();
}

void TfrmDetalheProduto::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    // aposAbrir must follow, because size names and the ingredient search are not bound and would
    // still show what was typed.
    cadastro_.Cancelar();
    aposAbrir();
}

void TfrmDetalheProduto::btEstoqueClick()
{
    if (!btEstoque->isEnabled())
        return;
    ScreenRegistry::instance().open(s("TfrmMovimentoEstoque"), this,
             {{s("id_item"), cadastro_.idMaterial()}, {s("tipo"), s("M")}}, s("Movimentação de estoque"));
    // The movement screen works outside this record, so the product is opened again to show stock
    // figures read after it. idMaterial() is still the same product at this point.
    cadastro_.abre(cadastro_.idMaterial());
    aposAbrir();
}

void TfrmDetalheProduto::btExcluirClick()
{
    if (!btExcluir->isEnabled())
        return;
    cadastro_.Excluir();
    // Runs whatever Excluir decided, so buttons and tables follow the state the record is really
    // in, whether the product was deleted or kept.
    aposAbrir();
}

void TfrmDetalheProduto::aplicaConfiguracao(int configuracao)
{
    // The settings are written to the record and not to the combos, so they are applied just while
    // it accepts changes.
    if (cadastro_.registro().emEdicao())
        aplicaConfiguracaoFiscal(cadastro_.registro(), ConfiguracaoFiscal(configuracao));
}

void TfrmDetalheProduto::buscaIngrediente()
{
    // Skips an empty code and a code already loaded. The second case protects the quantity: with
    // ingredient 12 loaded and 2.5 typed, pressing Insert calls this method again, "12" matches
    // and 2.5 stays. Without the test the line at the end would set it back to 1.
    if (edCodigoIngrediente->text().trimmed().isEmpty() ||
        (ingrediente_ && QString::number(ingrediente_->id_composicao) == edCodigoIngrediente->text().trimmed()))
        return;
    ingrediente_ = cadastro_.BuscaIngrediente(edCodigoIngrediente->text());
    // Not found: the whole search is emptied, including the code, and the focus returns so another
    // one can be typed.
    if (!ingrediente_) {
        limpaIngrediente();
        edCodigoIngrediente->setFocus();
        return;
    }
    edItem->setText(ingrediente_->descricao);
    edUnidadeItem->setText(ingrediente_->unidade);
    edCustoUnitItem->setText(br::number(ingrediente_->valor_custo, 2));
    edQuantidade->setValue(1.0);
}

void TfrmDetalheProduto::limpaIngrediente()
{
    // Has to go together with the texts. If the old ingredient stayed, typing its code again would
    // match the test in buscaIngrediente and leave the description and cost empty.
    ingrediente_.reset();
    for (QLineEdit* e : {edCodigoIngrediente, edItem, edUnidadeItem, edCustoUnitItem})
        e->clear();
    edQuantidade->clear();
}

void TfrmDetalheProduto::btInserirItemClick()
{
    if (!btInserirItem->isEnabled())
        return;
    // Checked before the lookup, because buscaIngrediente may set the quantity to 1 and so hide a
    // value that should be refused.
    if (const QString motivo = edQuantidade->motivoRecusa(); !motivo.isEmpty()) {
        avisar(motivo);
        edQuantidade->setFocus();
        return;
    }
    // Usually does nothing, as leaving the code field has already done the lookup. It matters when
    // the code has changed without editingFinished. If nothing is found, ingrediente_ is empty and
    // InsereItemReceita receives it that way.
    buscaIngrediente();
    // An emptied field counts as zero instead of whatever number the editor still holds, so
    // clearing the suggested 1 passes 0.0 on and not 1.
    const double quantidade = edQuantidade->lineEdit()->text().trimmed().isEmpty() ? 0.0 : edQuantidade->value();
    // Cleared after a successful insert, ready for the next item; otherwise code and quantity stay
    // for correction.
    if (cadastro_.InsereItemReceita(ingrediente_, quantidade))
        limpaIngrediente();
}

void TfrmDetalheProduto::releReceita()
{
    const db::Result linhas = LinhasReceita(cadastro_.idMaterial());
    grReceita->setRowCount(linhas.rowCount());
    for (int i = 0; i < linhas.rowCount(); ++i) {
        // Must follow the header order set in criaComposicao, which is also the column order of
        // LinhasReceita: code, item, quantity, unit, unit cost, total cost. Quantity has three
        // decimals and money two.
        const QStringList textos{linhas.text(i, 0),
                                 linhas.text(i, 1),
                                 br::formatFloat(s("0.000"), linhas.value(i, 2).toDouble()),
                                 linhas.text(i, 3),
                                 br::number(linhas.value(i, 4).toDouble(), 2),
                                 br::number(linhas.value(i, 5).toDouble(), 2)};
        for (int c = 0; c < textos.size(); ++c)
            grReceita->setItem(i, c, new QTableWidgetItem(textos[c]));
        auto* excluir = botao(grReceita, "btExcluirItem", s("Excluir"));
        // The item id is captured, not the row number, so the button still removes the right
        // ingredient after other rows have gone.
        const int id = linhas.value(i, 0).toInt();
        connect(excluir, &QPushButton::clicked, this, [this, id] { cadastro_.ExcluiItemReceita(id); });
        // The table takes ownership of the button, just as it does of the items; placing new ones
        // on a reread disposes of the old.
        grReceita->setCellWidget(i, 6, excluir);
    }
    // Stands at the end of each reread, so opening a product and changing its recipe both
    // recalculate with the lines as they are now.
    cadastro_.CalculaMargem(QLatin1Char('C'));
}

void TfrmDetalheProduto::releGrafico()
{
    auto* serie = new QPieSeries();
    for (const VendaMes& m : VendasPorMes(cadastro_.idMaterial())) {
        QPieSlice* fatia = serie->append(m.mes, m.quantidade);
        fatia->setLabelVisible(true);
        // Replaces the plain month given to append with month and quantity, so the figure can be
        // read on the slice itself.
        fatia->setLabel(m.mes + s(": ") + br::formatFloat(s("0.###"), m.quantidade));
    }
    auto* grafico = new QChart();
    grafico->addSeries(serie);
    grafico->legend()->setAlignment(Qt::AlignRight);
    // Fetched before setChart, because the view takes ownership of the new chart and gives the
    // previous one back to the caller. Without the delete, each reload would leave a chart and its
    // series behind.
    QChart* anterior = chGraficoVendas->chart();
    chGraficoVendas->setChart(grafico);
    delete anterior;
}

void TfrmDetalheProduto::atualizaBotoes()
{
    const Registro& r = cadastro_.registro();
    const EstadoRegistro e = r.estado();
    // Edit, Delete and Stock need an actual product, not just the browsing state. New is allowed
    // without one, also when the record is closed.
    const bool navegando = e == EstadoRegistro::Navegando && r.temRegistro();
    btNovo->setEnabled(e == EstadoRegistro::Fechado || e == EstadoRegistro::Navegando);
    btEditar->setEnabled(navegando);
    btExcluir->setEnabled(navegando);
    btEstoque->setEnabled(navegando);
    btSalvar->setEnabled(r.emEdicao());
    btCancelar->setEnabled(r.emEdicao());
    ckSituacao->setEnabled(r.emEdicao());
    // Tests the Editando state itself and not emEdicao, as the ingredient search does.
    btInserirItem->setEnabled(e == EstadoRegistro::Editando);
    for (QLineEdit* nome : edNomesTamanho)
        nome->setReadOnly(!cadastro_.nomesTamanhoEditaveis());
}

void TfrmDetalheProduto::atualizaSituacao()
{
    const Registro& r = cadastro_.registro();
    // setChecked does not emit clicked, so showing the situation never calls AlteraSituacao.
    // Without a record the box is unticked and takes its default caption.
    ckSituacao->setChecked(r.temRegistro() && r.inteiro(s("sit_001")) == situacao::kAtivo);
    ckSituacao->setText(r.temRegistro() ? cadastro_.legendaSituacao() : s("Produto Ativo"));
}

void TfrmDetalheProduto::atualizaAtacado()
{
    const Registro& r = cadastro_.registro();
    const bool atacado = r.logico(s("b_venda_atacado"));
    // The quantity stays in view and is merely locked, while the wholesale price and its label
    // disappear when wholesale is off.
    edQuantidadeAtacado->setEnabled(r.emEdicao() && atacado);
    lbValorAtacado->setVisible(atacado);
    edValorAtacado->setVisible(atacado);
}

void TfrmDetalheProduto::atualizaTamanhos()
{
    // Follows the value alone and not the edit state, so the sizes can also be seen while
    // browsing.
    gbTamanhos->setVisible(cadastro_.registro().logico(s("b_venda_tamanho")));
}

void TfrmDetalheProduto::atualizaIfood()
{
    const Registro& r = cadastro_.registro();
    // The delivery price can be typed just while editing with b_ignora_porcent ticked; in other
    // cases it stays visible but locked.
    edValorIfood->setReadOnly(!(r.emEdicao() && r.logico(s("b_ignora_porcent"))));
}

void TfrmDetalheProduto::focaCampo(const QString& campo)
{
    // Maps a column name from cadastro_ to the widget that edits it. The two ingredient fields are
    // named here because they are not bound to columns, so vinculo_ does not know them.
    QWidget* controle = campo == QLatin1String("id_composicao") ? edCodigoIngrediente
                        : campo == QLatin1String("quantidade")  ? edQuantidade
                                                                : vinculo_->controle(campo);
    if (!controle)
        return;
    // The control may be nested inside groups, so the tab is found by ancestry and not by direct
    // parent. A hidden tab is not brought forward, and the chart tab is left out because it has no
    // fields.
    for (QWidget* pagina : {tsDadosCadastrais, tsInformacoesFiscais, tsComposicao})
        if (pagina->isAncestorOf(controle) && pcProduto->isTabVisible(pcProduto->indexOf(pagina)))
            pcProduto->setCurrentWidget(pagina);
    // Comes after the tab change, since a widget on a page that is not showing cannot take the
    // keyboard focus at once.
    controle->setFocus();
}

}  // namespace qvx::cadastros
