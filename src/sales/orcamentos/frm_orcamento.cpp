/*
 * Runs the screen where a quote is created, edited, priced, printed and closed. The header lives
 * in the record qrOrcamento, tied to the input fields through vinculo_, while the lines live in
 * itens and are read again after an insertion, a removal or a repricing. novo_ marks a header not
 * yet written: the first item, a close or a print during editing writes it through grava. Signals
 * from the record start the seller and customer lookups and refresh which keys are enabled.
 * idMaterial_ holds the product found for the entry row, with 0 meaning none.
 */
#include "sales/orcamentos/frm_orcamento.h"

#include <QAction>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/report/report_job.h"
#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "sales/orcamentos/frm_orcamento_fecha_orcamento.h"
#include "sales/orcamentos/relatorio_orcamento.h"
#include "sales/orcamentos/texto_termico_orcamento.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/forms/vinculo_registro.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_numero.h"
#include "shell/modal_dialog.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::orcamentos {

namespace {

// Returns the widget it was given, with its own type, so that creating, naming and assigning fit
// in one expression.
template <class W>
W* nomeadoOrcamento(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

bool configuracaoOrcamento(const char* chave)
{
    // The fallback passed is false, so the options read through here, such as item discounts and
    // price changes, have to be switched on for the terminal.
    return LerBooleanConfig(QLatin1String(chave), settings::caminhoConfiguracaoTerminal(), false);
}

void pergunta(const QString& texto, const QString& titulo = kTituloAtencao)
{
    prompt().show(texto, titulo, PromptIcon::Pergunta);
}

// The item's typed numbers, each within its column and without a sign.
RegraNumero regraQuantidade()
{
    // CalculaTotalItem and insereItem both take their rules from these three functions, so the
    // total on screen and the recorded item judge a typed number alike. A changed limit or number
    // of decimals belongs here and not in either caller.
    return RegraNumero(QStringLiteral("Qtde"), 3).coluna(QStringLiteral("orcamento_item"), QStringLiteral("quantidade"));
}
RegraNumero regraPreco()
{
    return RegraNumero(QStringLiteral("Preço - R$"), 2)
        .coluna(QStringLiteral("orcamento_item"), QStringLiteral("valor_unitario"));
}
RegraNumero regraDesconto()
{
    // The discount alone adds vazioEZero(); quantity and price go without it.
    return RegraNumero(QStringLiteral("Desconto ítem"), 2)
        .coluna(QStringLiteral("orcamento_item"), QStringLiteral("valor_desconto"))
        .vazioEZero();
}

QString dinheiroOrcamento(double valor) { return br::formatFloat(QStringLiteral("0.00"), valor); }

// The number of copies of the thermal print: 1, or asked until 1 to 3 is given.
int viasTermicas()
{
    if (!configuracaoOrcamento("CKIMPRIMIRVARIASVIASCUPOMORCAMENTO"))
        return 1;
    for (;;) {
        const std::optional<QString> vias = prompt().input(QStringLiteral("Informe o número de vias a imprimir"),
                                                           QStringLiteral("Número de vias:"), QStringLiteral("2"), false);
        // Dismissing the question does not stop the print: one copy is still sent.
        if (!vias)
            return 1;
        bool ok = false;
        const int n = vias->trimmed().toInt(&ok);
        // toInt() clears ok for text that is not a whole number, so "x" and "4" both lead to the
        // warning and a new question, while " 3 " is trimmed and accepted.
        if (ok && n >= 1 && n <= 3)
            return n;
        avisar(QStringLiteral("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!"));
    }
}

}  // namespace

TfrmOrcamento::TfrmOrcamento(QWidget* sender, int id_orcamento) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmOrcamento"));
    setWindowTitle(QStringLiteral("MÓDULO DE ATENDIMENTO AO CLIENTE    "));
    // Both permissions are read once, when the form opens, and atualizaEstado combines them with
    // the editing state. A setting changed later takes effect in the next form opened.
    permiteDescontoItem_ = configuracaoOrcamento("CKPERMITEDESCONTOITEMORCAMENTO");
    permiteAlterarPreco_ = configuracaoOrcamento("CKPERMITEALTERARVALORUNITARIOORCAMENTO");
    // The widgets and actions have to exist before the signals are connected and a quote is
    // loaded, because the handlers write to labels and enable actions straight away.
    criaTela();
    connect(&qrOrcamento, &Registro::valorAlterado, this, [this](const QString& campo) {
        if (campo == QLatin1String("id_usuario"))
            vendedorAlterado();
        else if (campo == QLatin1String("id_cliente"))
            clienteAlterado();
    });
    connect(&qrOrcamento, &Registro::estadoAlterado, this, [this] { atualizaEstado(); });
    if (id_orcamento > 0)
        carrega(id_orcamento);
    // Needed for a form opened without a quote, where no load has set the keys yet.
    atualizaEstado();
}

// Builds the widgets, keys and layout, then binds the fields to the record and connects the entry
// row. The binding comes last because it needs the widgets already made.
void TfrmOrcamento::criaTela()
{
    edOrcamento = nomeadoOrcamento(new QLineEdit, "edOrcamento");
    edOrcamento->setReadOnly(true);
    edVendedor = nomeadoOrcamento(new QLineEdit, "edVendedor");
    lbVendedor = nomeadoOrcamento(new QLabel, "lbVendedor");
    edCliente = nomeadoOrcamento(new QLineEdit, "edCliente");
    lbCliente = nomeadoOrcamento(new QLabel(QStringLiteral("Cliente")), "lbCliente");
    lbLimite = nomeadoOrcamento(new QLabel(QStringLiteral("Limite disponível:        0,00")), "lbLimite");
    edCodigo = nomeadoOrcamento(new QLineEdit, "edCodigo");
    lbDescricao = nomeadoOrcamento(new QLabel, "lbDescricao");
    edQtde = nomeadoOrcamento(new QLineEdit, "edQtde");
    edPreco = nomeadoOrcamento(new QLineEdit, "edPreco");
    edDesconto = nomeadoOrcamento(new QLineEdit, "edDesconto");
    edTotal = nomeadoOrcamento(new QLineEdit, "edTotal");
    edTotal->setReadOnly(true);
    for (QLineEdit* e : {edQtde, edPreco, edDesconto})
        VirgulaNoTecladoNumerico(e);
    btVendedor = nomeadoOrcamento(new QPushButton(QStringLiteral("...")), "btVendedor");
    btCliente = nomeadoOrcamento(new QPushButton(QStringLiteral("...")), "btCliente");
    btProduto = nomeadoOrcamento(new QPushButton(QStringLiteral("...")), "btProduto");
    btInserirItem = nomeadoOrcamento(new QPushButton(QStringLiteral("Inserir item")), "btInserirItem");
    dsItens = new GradeModel(this);
    dsItens->setCaptions({QStringLiteral("Código"), QStringLiteral("Descrição produto"), QStringLiteral("Quantidade"),
                          QStringLiteral("Valor unitário"), QStringLiteral("Desconto"), QStringLiteral("Valor total R$")});
    grItens = nomeadoOrcamento(new QTableView, "grItens");
    grItens->setModel(dsItens);
    grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbTotalItens = nomeadoOrcamento(new QLabel, "lbTotalItens");
    lbAcrescimo = nomeadoOrcamento(new QLabel, "lbAcrescimo");
    lbDesconto = nomeadoOrcamento(new QLabel, "lbDesconto");
    lbValorTotal = nomeadoOrcamento(new QLabel, "lbValorTotal");
    edValidade = nomeadoOrcamento(new QDateEdit, "edValidade");
    edValidade->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edObservacao = nomeadoOrcamento(new QLineEdit, "edObservacao");
    auto* tabelas = nomeadoOrcamento(new QGroupBox(QStringLiteral("Tabela de preço")), "rgTabelaPreco");
    rbAVista = nomeadoOrcamento(new QRadioButton(QStringLiteral("À Vista")), "rbAVista");
    rbAPrazo = nomeadoOrcamento(new QRadioButton(QStringLiteral("À Prazo")), "rbAPrazo");
    rbAtacado = nomeadoOrcamento(new QRadioButton(QStringLiteral("Atacado")), "rbAtacado");
    // Checked before toggled is connected, so that the default choice does not run
    // TrocaTabelaPreco while the screen is still being built.
    rbAVista->setChecked(true);
    auto* tabelasLayout = new QHBoxLayout(tabelas);
    for (QRadioButton* rb : {rbAVista, rbAPrazo, rbAtacado}) {
        tabelasLayout->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this](bool marcado) {
            // A change of table emits toggled twice, once for the button released and once for the
            // one chosen. Reacting only to the chosen one reprices the items a single time.
            if (marcado)
                TrocaTabelaPreco(tabela());
        });
    }

    auto* grade = new QGridLayout;
    // l is the current grid row; the last widget of a row advances it with l++, so a widget added
    // after that one would land on the next row.
    int l = 0;
    grade->addWidget(new QLabel(QStringLiteral("Nº Orçamento")), l, 0);
    grade->addWidget(edOrcamento, l++, 1);
    grade->addWidget(new QLabel(QStringLiteral("Vendedor")), l, 0);
    grade->addWidget(edVendedor, l, 1);
    grade->addWidget(btVendedor, l, 2);
    grade->addWidget(lbVendedor, l++, 3);
    grade->addWidget(lbCliente, l, 0);
    grade->addWidget(edCliente, l, 1);
    grade->addWidget(btCliente, l, 2);
    grade->addWidget(lbLimite, l++, 3);
    const QStringList titulos{QStringLiteral("Código"), QStringLiteral("Descrição Produto"), QStringLiteral("Qtde"),
                              QStringLiteral("Preço - R$"), QStringLiteral("Desconto ítem"), QStringLiteral("Total - R$")};
    auto* entrada = new QGridLayout;
    // campos runs parallel to titulos: the same index gives a caption and the field under it. An
    // entry added to one needs its partner in the other, as the loop is bounded by titulos alone.
    QWidget* campos[] = {edCodigo, lbDescricao, edQtde, edPreco, edDesconto, edTotal};
    for (int i = 0; i < titulos.size(); ++i) {
        entrada->addWidget(new QLabel(titulos[i]), 0, i);
        entrada->addWidget(campos[i], 1, i);
    }
    // With six captions in columns 0 to 5, the product search goes to column 6 and the insert key
    // to column 7.
    entrada->addWidget(btProduto, 1, int(titulos.size()));
    entrada->addWidget(btInserirItem, 1, int(titulos.size()) + 1);
    auto* totais = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(lbTotalItens), static_cast<QWidget*>(lbAcrescimo),
                       static_cast<QWidget*>(lbDesconto), static_cast<QWidget*>(lbValorTotal)})
        totais->addWidget(w);
    totais->addWidget(new QLabel(QStringLiteral("Validade:")));
    totais->addWidget(edValidade);
    auto* obs = new QHBoxLayout;
    obs->addWidget(new QLabel(QStringLiteral("Observação")));
    obs->addWidget(edObservacao, 1);
    obs->addWidget(tabelas);

    // Two rows of five keys, so that the window fits a 1024x768 screen.
    auto* botoes = new QGridLayout;
    int nBotao = 0;
    const auto poeBotao = [botoes, &nBotao](QWidget* b) {
        // The counter gives row and column: the sixth key has index 5 and lands on row 1, column
        // 0, and the tenth has index 9 and lands on row 1, column 4. An eleventh would open a
        // third row.
        botoes->addWidget(b, nBotao / 5, nBotao % 5);
        ++nBotao;
    };
    // Makes one action with its shortcut and a tool button that shows it. The button takes text
    // and enabled state from the action, so atualizaEstado only has to deal with actions. The
    // action is also added to the form, which lets the shortcut work independently of the button.
    const auto acao = [this, &poeBotao](const char* nome, const QString& caption, QKeySequence tecla,
                                     void (TfrmOrcamento::*executa)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(nome));
        a->setShortcut(tecla);
        addAction(a);
        connect(a, &QAction::triggered, this, executa);
        auto* b = new QToolButton;
        b->setDefaultAction(a);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        poeBotao(b);
        return a;
    };
    acIncluir = acao("acIncluir", QStringLiteral("F2 (NOVO)"), Qt::Key_F2, &TfrmOrcamento::acIncluirExecute);
    acExcluir = acao("acExcluir", QStringLiteral("F3 (EXCLUIR ITEM)"), Qt::Key_F3, &TfrmOrcamento::acExcluirExecute);
    acEditar = acao("acEditar", QStringLiteral("F4 (EDITAR)"), Qt::Key_F4, &TfrmOrcamento::acEditarExecute);
    acFecharcomovenda = acao("acFecharcomovenda", QStringLiteral("F5(FECHAR COMO VENDA)"), Qt::Key_F5,
                             &TfrmOrcamento::acFecharcomovendaExecute);
    acFinalizarorcamento = acao("acFinalizarorcamento", QStringLiteral("F6(FECHAR COMO ORCAMENTO)"), Qt::Key_F6,
                                &TfrmOrcamento::acFinalizarorcamentoExecute);
    acLocalizar =
        acao("acLocalizar", QStringLiteral("F7 (PESQUISAR ORÇAMENTO)"), Qt::Key_F7, &TfrmOrcamento::acLocalizarExecute);
    acExcluirorcamento = acao("acExcluirorcamento", QStringLiteral("F8(EXCLUIR ORÇAMENTO)"), Qt::Key_F8,
                              &TfrmOrcamento::acExcluirorcamentoExecute);
    AcCancelar = acao("AcCancelar", QStringLiteral("F9 (CANCELAR)"), Qt::Key_F9, &TfrmOrcamento::AcCancelarExecute);
    // Built without the helper because this key opens a menu of two printers instead of running a
    // method.
    acImprimir = new QAction(QStringLiteral("F10(IMPRIMIR)"), this);
    acImprimir->setObjectName(QStringLiteral("acImprimir"));
    acImprimir->setShortcut(Qt::Key_F10);
    addAction(acImprimir);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Impressora gráfica A4"), this, [this] { ImprimirOrcamento(false); });
    menu->addAction(QStringLiteral("Impressora Térmica"), this, [this] { ImprimirOrcamento(true); });
    auto* btImprimir = nomeadoOrcamento(new QToolButton, "btImprimir");
    btImprimir->setDefaultAction(acImprimir);
    btImprimir->setMenu(menu);
    // With InstantPopup a click opens the menu and does not trigger the button's action. F10 does
    // trigger the action, hence the connection to showMenu below, which brings both ways to the
    // same menu.
    btImprimir->setPopupMode(QToolButton::InstantPopup);
    connect(acImprimir, &QAction::triggered, btImprimir, &QToolButton::showMenu);
    btImprimir->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    poeBotao(btImprimir);
    acSair = new QAction(QStringLiteral("F12 (SAIR)"), this);
    acSair->setObjectName(QStringLiteral("acSair"));
    acSair->setShortcut(Qt::Key_F12);
    addAction(acSair);
    connect(acSair, &QAction::triggered, this, &QDialog::reject);
    auto* btSair = new QToolButton;
    btSair->setDefaultAction(acSair);
    btSair->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    poeBotao(btSair);

    // the base form's column, under its toolbar
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(botoes);
    layout->addLayout(grade);
    layout->addLayout(entrada);
    layout->addWidget(grItens, 1);
    layout->addLayout(totais);
    layout->addLayout(obs);

    vinculo_ = new VinculoRegistro(qrOrcamento, this);
    vinculo_->texto(edVendedor, QStringLiteral("id_usuario"), VinculoRegistro::Texto::Digitos);
    vinculo_->texto(edCliente, QStringLiteral("id_cliente"), VinculoRegistro::Texto::Digitos);
    vinculo_->texto(edObservacao, QStringLiteral("observacao"));
    vinculo_->mostra(edOrcamento, QStringLiteral("id_orcamento"));
    vinculo_->editor(edValidade, QStringLiteral("data_validade"), [] { return 1082u; });
    // The price and discount fields are left out of this list because they depend on more than
    // editing: atualizaEstado also asks for the permission and a product found.
    for (QWidget* w : {static_cast<QWidget*>(edCodigo), static_cast<QWidget*>(btProduto),
                       static_cast<QWidget*>(btVendedor), static_cast<QWidget*>(btCliente),
                       static_cast<QWidget*>(edQtde), static_cast<QWidget*>(btInserirItem)})
        vinculo_->habilitaEmEdicao(w);

    // editingFinished comes when Enter is pressed or the field loses focus, not when setText() is
    // called. Code that fills the field itself therefore has to call ProdutoExit, as escolhe does.
    connect(edCodigo, &QLineEdit::editingFinished, this, &TfrmOrcamento::ProdutoExit);
    for (QLineEdit* e : {edQtde, edPreco, edDesconto})
        connect(e, &QLineEdit::editingFinished, this, &TfrmOrcamento::CalculaTotalItem);
    connect(btInserirItem, &QPushButton::clicked, this, &TfrmOrcamento::InserirItem);
    connect(btVendedor, &QPushButton::clicked, this, [this] {
        escolhe(edVendedor, QStringLiteral("select usu_001,usu_002, usu_003 from usuarios   "),
                {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Vendedor")},
                QStringLiteral("sit_001=4 and b_funcao_vendedor=true "));
    });
    connect(btCliente, &QPushButton::clicked, this, [this] {
        escolhe(edCliente, QStringLiteral("select cli_001, cli_002,limite_credito,emp_001 from clientes "),
                {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Límite de crédito")},
                QStringLiteral("sit_001=4 and emp_001=%1").arg(RecProj.iEmp));
    });
    connect(btProduto, &QPushButton::clicked, this, [this] {
        escolhe(edCodigo,
                QStringLiteral(" select m.mat_004  , m.mat_003 , m.mat_008 , m.valor_tabela2 , coalesce(stm.quantidade, "
                               "0.0) as quantidade from materiais m  left join setor_estoque_material stm on "
                               "stm.id_material=m.mat_001 and stm.id_empresa=m.emp_001 and stm.id_setor=m.id_setor"),
                {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Preco á vista"),
                 QStringLiteral("Preço á prazo"), QStringLiteral("Estoque atual")},
                QStringLiteral("m.sit_001=4 and m.emp_001=%1").arg(RecProj.iEmp));
    });
}

// Opens the search dialog for one of three fields and puts the chosen value in it. A product goes
// through the same lookup as a typed code; a seller or customer is written to the record, whose
// valorAlterado signal then fetches the name.
void TfrmOrcamento::escolhe(QLineEdit* campo, const QString& sql, const QStringList& colunas, const QString& filtro)
{
    QList<int> visiveis;
    // One visible column per caption, counted from the first. The customer query selects four
    // columns but has three captions, so 0, 1 and 2 are listed and emp_001 is not; extra columns
    // have to stay at the end of the select.
    for (int i = 0; i < colunas.size(); ++i)
        visiveis << i;
    TfrmBuscaRegistro busca(this, sql, visiveis, colunas, 0, 1, filtro);
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    campo->setText(busca.valor_retorno.toString());
    if (campo == edCodigo) {
        ProdutoExit();
        return;
    }
    vinculo_->confirmaEdicao();
    // Any field other than edVendedor is taken for the customer here, so a further search field
    // needs its own case.
    qrOrcamento.setValor(campo == edVendedor ? QStringLiteral("id_usuario") : QStringLiteral("id_cliente"),
                         busca.valor_retorno);
}

TabelaPreco TfrmOrcamento::tabela() const
{
    // The cash table is the fallback: it also applies when none of the buttons is checked.
    return rbAtacado->isChecked() ? TabelaPreco::Atacado
                                  : (rbAPrazo->isChecked() ? TabelaPreco::APrazo : TabelaPreco::AVista);
}

// Derives the enabled state of the keys from the record alone, so it can be called at any time.
// With a quote loaded but not in edit, new, search, edit and print are enabled; in edit, print
// stays and the five editing keys replace the other three. With nothing loaded only new and search
// remain, besides exit, which is not touched here.
void TfrmOrcamento::atualizaEstado()
{
    const bool editando = qrOrcamento.emEdicao();
    const bool carregado = qrOrcamento.temRegistro();
    acIncluir->setEnabled(!editando);
    acLocalizar->setEnabled(!editando);
    acEditar->setEnabled(!editando && carregado);
    for (QAction* a : {acExcluir, acFecharcomovenda, acFinalizarorcamento, acExcluirorcamento, AcCancelar})
        a->setEnabled(editando);
    acImprimir->setEnabled(editando || carregado);
    // A product has to be found first, since ProdutoExit overwrites price and discount when it
    // fills the entry row.
    edPreco->setEnabled(editando && permiteAlterarPreco_ && idMaterial_ > 0);
    edDesconto->setEnabled(editando && permiteDescontoItem_ && idMaterial_ > 0);
}

void TfrmOrcamento::vendedorAlterado()
{
    if (qrOrcamento.vazio(QStringLiteral("id_usuario"))) {
        lbVendedor->clear();
        return;
    }
    const db::Result r = db::mainConnection().exec(QStringLiteral("select usu_002 from usuarios where usu_001 = :id"),
                                                   {{QStringLiteral("id"), qrOrcamento.inteiro(QStringLiteral("id_usuario"))}});
    if (r.rowCount() == 0) {
        // An unknown seller is taken out of the record and not just reported. The field is then
        // empty, and grava refuses to write the quote until another seller is given.
        qrOrcamento.setValor(QStringLiteral("id_usuario"), QVariant());
        pergunta(QStringLiteral("Vendedor não cadastrado"));
        edVendedor->setFocus();
        return;
    }
    lbVendedor->setText(r.text(0, 0));
}

void TfrmOrcamento::clienteAlterado()
{
    if (qrOrcamento.vazio(QStringLiteral("id_cliente"))) {
        lbCliente->setText(QStringLiteral("Cliente"));
        lbLimite->setText(QStringLiteral("Limite de crédito:0.00"));
        return;
    }
    // The lookup uses the company stored in the quote, so a customer number belonging to another
    // company counts as not registered.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cli_002, limite_credito from clientes where cli_001 = :id and emp_001 = :empresa"),
        {{QStringLiteral("id"), qrOrcamento.inteiro(QStringLiteral("id_cliente"))},
         {QStringLiteral("empresa"), qrOrcamento.inteiro(QStringLiteral("id_empresa"))}});
    if (r.rowCount() == 0) {
        qrOrcamento.setValor(QStringLiteral("id_cliente"), QVariant());
        pergunta(QStringLiteral("Cliente não cadastrado"));
        edCliente->setFocus();
        return;
    }
    lbCliente->setText(r.text(0, 0));
    lbLimite->setText(QStringLiteral("Limite de crédito: R$") + dinheiroOrcamento(r.value(0, 1).toDouble()));
}

// Replaces what is on screen with the stored quote, dropping header changes not yet written. The
// items are read before the totals, which are summed from them.
void TfrmOrcamento::carrega(int id_orcamento)
{
    const db::Result r = CarregaOrcamento(id_orcamento, RecProj.iEmp);
    qrOrcamento.carrega(r);
    novo_ = false;
    vinculo_->atualiza();
    // Both lookups are called directly, so the names are filled in without relying on change
    // signals during the load.
    vendedorAlterado();
    clienteAlterado();
    releItens();
    atualizaTotais();
}

// Empties the record, the lists and the labels but leaves novo_ alone: callers have to set it to
// suit what comes next.
void TfrmOrcamento::fecha()
{
    qrOrcamento.fecha();
    itens.clear();
    dsItens->mostra(db::Result());
    limpaEntrada();
    lbVendedor->clear();
    lbCliente->setText(QStringLiteral("Cliente"));
    lbLimite->setText(QStringLiteral("Limite disponível:        0,00"));
    vinculo_->atualiza();
    atualizaTotais();
}

// Reads the items twice: itens keeps the keys and values used for totals and removal, and the grid
// gets product code and description by a join. acExcluirExecute uses the grid's row as an index
// into itens, so both reads have to give the same items in the same order. Without a record
// neither list is changed.
void TfrmOrcamento::releItens()
{
    if (!qrOrcamento.temRegistro())
        return;
    const int id = qrOrcamento.inteiro(QStringLiteral("id_orcamento"));
    const int empresa = qrOrcamento.inteiro(QStringLiteral("id_empresa"));
    itens = ItensOrcamento(id, empresa);
    dsItens->mostra(db::mainConnection().exec(
        QStringLiteral("select m.mat_004, m.mat_003, i.quantidade, i.valor_unitario, i.valor_desconto, i.valor_total "
                       "from orcamento_item i join materiais m on m.mat_001 = i.id_material and m.emp_001 = "
                       "i.id_empresa where i.id_orcamento = :id and i.id_empresa = :empresa order by i.item"),
        {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), empresa}}));
}

// Adds up the item totals in memory, so itens has to be current: lines of 10.00 and 5.50 give a
// sum of 15.50, which goes to TotalOrcamento with the quote's own discount and surcharge. The
// result is stored in the record too, which is why fechaComo and the print call this before grava.
void TfrmOrcamento::atualizaTotais()
{
    double soma = 0;
    for (const ItemOrcamento& i : itens)
        soma += i.valor_total;
    if (qrOrcamento.temRegistro())
        qrOrcamento.setValor(QStringLiteral("valor_total"),
                             TotalOrcamento(soma, qrOrcamento.numero(QStringLiteral("valor_desconto")),
                                            qrOrcamento.numero(QStringLiteral("valor_acrescimo"))));
    lbTotalItens->setText(QStringLiteral("Total itens: ") + QString::number(itens.size()));
    lbAcrescimo->setText(QStringLiteral("Acréscimo: ") + dinheiroOrcamento(qrOrcamento.numero(QStringLiteral("valor_acrescimo"))));
    lbDesconto->setText(QStringLiteral("Desconto: ") + dinheiroOrcamento(qrOrcamento.numero(QStringLiteral("valor_desconto"))));
    lbValorTotal->setText(QStringLiteral("Valor total: ") + dinheiroOrcamento(qrOrcamento.numero(QStringLiteral("valor_total"))));
}

void TfrmOrcamento::limpaEntrada()
{
    for (QLineEdit* e : {edCodigo, edQtde, edPreco, edDesconto, edTotal})
        e->clear();
    lbDescricao->clear();
    idMaterial_ = 0;
    // With idMaterial_ back at 0, this disables the price and discount fields until the next
    // product is found.
    atualizaEstado();
}

void TfrmOrcamento::acIncluirExecute()
{
    // Where the setting gives no number of days, 30 is the fallback handed to NovoOrcamento.
    const int dias = LerIntegerConfig(QStringLiteral("EDORCAMENTODIASVALIDADE"), settings::caminhoConfiguracaoTerminal(), 30);
    fecha();
    qrOrcamento.insere(NovoOrcamento(RecProj.iEmp, environment::now(), dias));
    // The quote exists only in the form at this point. Until grava runs, cancelling discards it
    // and a change of price table has no stored items to reprice.
    novo_ = true;
    vinculo_->atualiza();
    atualizaTotais();
    edVendedor->setFocus();
}

// Looks the typed code up and fills the entry row from the product. An empty code clears the row
// without a message; an unknown one clears it, warns and returns to the code field.
void TfrmOrcamento::ProdutoExit()
{
    if (edCodigo->text().trimmed().isEmpty()) {
        limpaEntrada();
        return;
    }
    const std::optional<ProdutoOrcamento> p = BuscaProdutoOrcamento(RecProj.iEmp, edCodigo->text().trimmed());
    if (!p) {
        limpaEntrada();
        pergunta(QStringLiteral("Produto não encontrado"), QStringLiteral("Alerta"));
        edCodigo->setFocus();
        return;
    }
    idMaterial_ = p->id_material;
    lbDescricao->setText(p->descricao);
    // Each successful lookup starts the row afresh: quantity 1, the price of the chosen table and
    // no discount. Values typed before the code field is left again are replaced.
    edQtde->setText(br::formatFloat(QStringLiteral("0.00"), 1));
    edPreco->setText(dinheiroOrcamento(p->precoDaTabela(tabela())));
    edDesconto->setText(dinheiroOrcamento(0));
    // Called by hand because setText() does not emit editingFinished, so the new price alone would
    // not update the total.
    CalculaTotalItem();
    atualizaEstado();
}

void TfrmOrcamento::CalculaTotalItem()
{
    // a refused number leaves no total: "Inserir item" refuses it by name
    const auto quantidade = regraQuantidade().valor(edQtde->text());
    const auto preco = regraPreco().valor(edPreco->text());
    const auto desconto = regraDesconto().valor(edDesconto->text());
    edTotal->setText(quantidade && preco && desconto
                         ? dinheiroOrcamento(TotalItemOrcamento(*quantidade, *preco, *desconto))
                         : QString());
}

// Writes the header once seller and customer are present. On false nothing was written, the user
// has been told and the focus is on the empty field, so callers only have to stop. On success
// novo_ is cleared, and a later cancel reloads the quote instead of discarding it.
bool TfrmOrcamento::grava()
{
    vinculo_->confirmaEdicao();
    if (qrOrcamento.vazio(QStringLiteral("id_usuario"))) {
        pergunta(QStringLiteral("Por favor informe o vendedor"));
        edVendedor->setFocus();
        return false;
    }
    if (qrOrcamento.vazio(QStringLiteral("id_cliente"))) {
        pergunta(QStringLiteral("Por favor informe o cliente"));
        edCliente->setFocus();
        return false;
    }
    vinculo_->coleta();
    GravaOrcamento(qrOrcamento.valores());
    novo_ = false;
    return true;
}

void TfrmOrcamento::InserirItem()
{
    // insereItem makes no check after reading its numbers, so it relies on running inside
    // ComNumerosDigitados when one of them is refused; it should not be called directly.
    ComNumerosDigitados([this] { insereItem(); });
}

void TfrmOrcamento::insereItem()
{
    if (!qrOrcamento.emEdicao())
        return;
    // the typed numbers first: a refused one ends here, before a new quote is recorded
    const double quantidade = regraQuantidade().le(edQtde->text(), edQtde);
    const double preco = regraPreco().le(edPreco->text(), edPreco);
    const double desconto = regraDesconto().le(edDesconto->text(), edDesconto);
    // An item belongs to a stored quote, so the header is written before the first one. That
    // clears novo_, and the second item skips this step. Without seller or customer the item is
    // not inserted and its entry row stays filled in.
    if (novo_ && !grava())
        return;
    CalculaTotalItem();
    EntradaItemOrcamento entrada{edCodigo->text(),
                                 quantidade,
                                 preco,
                                 desconto,
                                 qrOrcamento.inteiro(QStringLiteral("id_usuario")),
                                 qrOrcamento.inteiro(QStringLiteral("id_cliente"))};
    // A code may be typed without a product having been found for it. Clearing it in the copy
    // makes the check treat it as missing, while the text on screen stays.
    if (idMaterial_ == 0)
        entrada.codigo.clear();
    if (const auto recusa = ConfereItemOrcamento(entrada)) {
        pergunta(recusa->mensagem);
        // The order of this array has to follow the values of the refusal's campo, which is used
        // directly as the index.
        QWidget* foco[] = {edCodigo, edQtde, edPreco, edDesconto, edVendedor, edCliente};
        foco[int(recusa->campo)]->setFocus();
        return;
    }
    ItemOrcamento item;
    item.id_orcamento = qrOrcamento.inteiro(QStringLiteral("id_orcamento"));
    item.id_empresa = qrOrcamento.inteiro(QStringLiteral("id_empresa"));
    item.id_material = idMaterial_;
    item.quantidade = entrada.quantidade;
    item.valor_unitario = entrada.preco;
    item.valor_desconto = entrada.desconto;
    item.valor_total = TotalItemOrcamento(quantidade, preco, desconto);
    InsereItemOrcamento(item);
    // The item is read back instead of being appended, because item.item, which a removal needs,
    // is not filled in here.
    releItens();
    atualizaTotais();
    limpaEntrada();
    edCodigo->setFocus();
}

void TfrmOrcamento::acExcluirExecute()
{
    // Without a current cell the row is -1, which the test below turns into the message.
    const int linha = grItens->currentIndex().row();
    if (itens.isEmpty() || linha < 0 || linha >= itens.size()) {
        pergunta(QStringLiteral("Não existe item para ser excluído!"));
        return;
    }
    if (prompt().ask(QStringLiteral("Deseja realmente excluir esse item?"), QStringLiteral("Alerta"),
                     PromptButtons::SimNao, PromptAnswer::Nao, PromptIcon::Aviso) != PromptAnswer::Sim)
        return;
    // This is a reference into itens, which releItens replaces, so it must not be used after that
    // call.
    const ItemOrcamento& item = itens.at(linha);
    ExcluiItemOrcamento(item.id_orcamento, item.id_empresa, item.item);
    releItens();
    atualizaTotais();
    limpaEntrada();
}

void TfrmOrcamento::acEditarExecute()
{
    // The change of state emitted by the record is what enables the editing keys, through
    // atualizaEstado.
    if (qrOrcamento.temRegistro())
        qrOrcamento.edita();
}

// A quote never written is simply closed. One already written is loaded again, which restores its
// header; items inserted or removed in the meantime are shown as they are stored.
void TfrmOrcamento::AcCancelarExecute()
{
    const int id = qrOrcamento.inteiro(QStringLiteral("id_orcamento"));
    if (novo_) {
        fecha();
        novo_ = false;
        return;
    }
    carrega(id);
}

// Applies the new table to the product being entered and to the stored items. Outside editing it
// does nothing, so the buttons then only set the table for later lookups.
void TfrmOrcamento::TrocaTabelaPreco(TabelaPreco novaTabela)
{
    if (!qrOrcamento.emEdicao())
        return;
    // Looking the product up again takes its price from the new table, and also puts the quantity
    // back to 1 and the discount to 0.
    if (idMaterial_ > 0)
        ProdutoExit();
    // While novo_ is set there are no items, since insereItem writes the header before the first
    // one. Otherwise they are repriced in the database and read back, so that the totals below use
    // the new values.
    if (!novo_) {
        ReprecificaItens(qrOrcamento.inteiro(QStringLiteral("id_orcamento")),
                         qrOrcamento.inteiro(QStringLiteral("id_empresa")), novaTabela);
        releItens();
    }
    atualizaTotais();
}

void TfrmOrcamento::acLocalizarExecute()
{
    // Seller 0 keeps the search out of platform mode, so it lists pending quotes.
    TfrmConsultaorcamento consulta(this, kPendente, kParaPdv, 0);
    executarModal(consulta);
    if (consulta.Tag() == 1)
        carrega(consulta.id_orcamentoretorno);
}

void TfrmOrcamento::acExcluirorcamentoExecute()
{
    if (!qrOrcamento.temRegistro()) {
        pergunta(QStringLiteral("Não existe orcamento para ser excluído!"));
        return;
    }
    if (prompt().ask(QStringLiteral("Deseja realmente excluir esse orçamento?"), kTituloAtencao, PromptButtons::SimNao,
                     PromptAnswer::Nao, PromptIcon::Aviso) != PromptAnswer::Sim)
        return;
    ExcluiOrcamento(qrOrcamento.inteiro(QStringLiteral("id_orcamento")), qrOrcamento.inteiro(QStringLiteral("id_empresa")));
    novo_ = false;
    fecha();
}

// Shared by both closing keys, which differ only in tipo. An empty itens also covers the case of
// no quote open, as fecha clears the list.
void TfrmOrcamento::fechaComo(QChar tipo)
{
    if (itens.isEmpty()) {
        pergunta(QStringLiteral("Não existe orçamento para fechar!"));
        return;
    }
    // The total goes into the record before grava, so the closing dialog, which receives only the
    // id, works on a quote stored with its current total.
    atualizaTotais();
    if (!grava())
        return;
    TfrmOrcamentofechaorcamento fechamento(this, qrOrcamento.inteiro(QStringLiteral("id_orcamento")), tipo);
    executarModal(fechamento);
    // If the dialog is left without closing the quote, it stays on screen, already written by
    // grava.
    if (fechamento.Tag() == 1)
        fecha();
}

void TfrmOrcamento::acFecharcomovendaExecute() { fechaComo(kFecharComoVenda); }
void TfrmOrcamento::acFinalizarorcamentoExecute() { fechaComo(kFecharComoOrcamento); }

// The printed data is read from the database by id, so a quote in edit is totalled and written
// first, and the print stops if that is refused. A quote not in edit is loaded again, so paper and
// screen show the stored version.
void TfrmOrcamento::ImprimirOrcamento(bool termica)
{
    if (!qrOrcamento.temRegistro())
        return;
    const int id = qrOrcamento.inteiro(QStringLiteral("id_orcamento"));
    if (qrOrcamento.emEdicao()) {
        atualizaTotais();
        if (!grava())
            return;
    } else {
        carrega(id);
    }
    // The editing branch does not read the items again, so this makes the test for an empty quote
    // use the stored ones in both cases.
    releItens();
    if (itens.isEmpty()) {
        informar(QStringLiteral("Não existem itens neste orçamento!"));
        return;
    }
    const bool fantasia = configuracaoOrcamento("CKIMPRIMIRFANTASIAORCAMENTO");
    const ImpressaoOrcamento impressao = CarregaImpressaoOrcamento(id, RecProj.iEmp, fantasia);
    if (!termica) {
        const QString arquivoLogo = environment::pathUnderBase(QStringLiteral("imagens/logoOrcamento.png"));
        // Without the image file an empty QImage is passed on, and the report is still produced.
        const QImage logo = QFileInfo::exists(arquivoLogo) ? QImage(arquivoLogo) : QImage();
        const QString nome = impressao.empresa ? impressao.empresa->emp_003 : QString();
        report::ReportJob job(QStringLiteral("Orçamento"));
        job.add(RelatorioOrcamento(impressao, nome, logo));
        job.preview(this);
        return;
    }
    // Column correction and destination both use the CAIXA printer; changing one without the other
    // would lay the text out for a different printer.
    const QString texto = TextoTermicoOrcamento(impressao, CorrecaoColunasOrcamento(CaminhoPerfilImpressora(QStringLiteral("CAIXA"))));
    // beside the window, at the cash printer's place: a printer that stops holds no screen
    EnviaTextoPOSAoLado(texto, QStringLiteral("CAIXA"), viasTermicas(), QStringLiteral("Orçamento %1").arg(id));
}

}  // namespace qvx::orcamentos
