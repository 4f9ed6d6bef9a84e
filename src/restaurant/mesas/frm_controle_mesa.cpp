/*
 * Builds the table and tab control window and leaves it ready for use. Create checks the user's
 * rights and the open cash register before constructing it. The constructor reads the settings,
 * has montaTela build the widgets, then starts the refresh timer, loads the map, applies the mode
 * and shows the row it stands on. montaTela runs montaAcoes first, because the map's menu finds
 * its actions by object name, and hands the right column to montaEntrada. The handlers connected
 * here share produto_, itens_ and modo_ with the class's other units, so these fields must be
 * filled before an event can reach them.
 */
#include "restaurant/mesas/frm_controle_mesa.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/config_mesa.h"
#include "sales/direitos_venda.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "restaurant/mesas/envio_mesa.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/mesas/frm_controle_mesa_interno.h"
#include "restaurant/mesas/frm_controle_mesa_utilitarios.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/venda.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/acesso_no_ato.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {
namespace {

// Milliseconds: 20000 is 20 s. AtualizaMapa decides by itself whether a tick does any work, so the
// timer runs on while an item is being entered.
constexpr int kControleMesaRefreshMs = 20000;
constexpr int kControleMesaLarguraBotoes = 290;  // the left strip of action buttons
// Used both for the rows of the item grid and for the legend under it, so the two keep the same
// colour.
const QColor kCorDescontoControleMesa(255, 236, 170);
const QColor kCor70pcControleMesa(200, 240, 200);

}  // namespace

// One right of the two is enough to open the screen; the mode that is not granted has its selector
// disabled in montaTela. A caller must be ready for nullptr. The constructor is private, so these
// checks cannot be passed by from outside the class.
TfrmControleMesa* TfrmControleMesa::Create(QWidget* owner, const QString& tipo)
{
    // When no flags come back for the user, value_or(false) counts it as no right.
    const bool mesa = flagsDoUsuario(RecProj.iUsuario, DireitosDaVenda(QChar(QLatin1Char('M')))).value_or(false);
    const bool comanda = flagsDoUsuario(RecProj.iUsuario, DireitosDaVenda(QChar(QLatin1Char('C')))).value_or(false);
    // The access check comes first and ends the test when it fails, so a user without rights is
    // not also told about the cash register.
    if (!VerificaPermissaoAcesso(mesa || comanda) || !VerificaCaixaAberto())
        return nullptr;
    return new TfrmControleMesa(owner, tipo);
}

// Anything but "M" becomes "C", so modo_ holds one of two values and later comparisons need no
// third case. The order of the body matters: the first AtualizaMapa needs the widgets of
// montaTela, and the mode and row steps need the rows it loaded.
TfrmControleMesa::TfrmControleMesa(QWidget* owner, const QString& tipo)
    : QDialog(owner), modo_(tipo == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("C"))
{
    setObjectName(QStringLiteral("frmControleMesa"));
    setWindowTitle(kControleMesaTitulo);
    // frmMenu is tested at each call, not once here, so a screen running without the main window
    // simply skips the print pass.
    passoImpressao = [] {
        if (frmMenu)
            frmMenu->TmImpMobileTimer();
    };
    const IntervaloComandas intervalo = LeIntervaloComandas();
    iNroComandaInicio = intervalo.inicio;
    iNroComandaFim = intervalo.fim;
    utilizaBalanca_ = controleMesaConfig("CKUTILIZABALANCA");
    // balanca_ stays null when the setting is off, so code that uses the scale must check for that
    // first.
    if (utilizaBalanca_) {
        // The screen opens on a line setting it had to guess, after saying which.
        balanca_ = std::make_unique<pdv::BalancaPdv>();
        for (const QString& aviso : balanca_->avisosConfiguracao())
            avisar(aviso);
    }
    montaTela();
    timer_ = new QTimer(this);
    timer_->setInterval(kControleMesaRefreshMs);
    // The timer also fires while a modal dialog or question of this screen is open, since those
    // run their own event loop. A refresh can then replace the map's rows, so a pointer from
    // linhaAtual() must not be kept across such a step.
    connect(timer_, &QTimer::timeout, this, [this] { AtualizaMapa(); });
    timer_->start();
    // Loads the map at once; otherwise it would stay empty for the first 20 s.
    AtualizaMapa();
    aplicaModo();
    chegaNaLinha();
}

// Defined here and not in the header because the unique_ptr members hold types that are merely
// declared there; destroying them needs the full definitions included above.
TfrmControleMesa::~TfrmControleMesa() = default;

// The search goes down through nested children, so it also reaches an action owned by the item
// grid. An unknown name gives nullptr, and montaTela uses the result untested: a name changed in
// montaAcoes must be changed there too.
QAction* TfrmControleMesa::acao(const char* nome) const { return findChild<QAction*>(QString::fromLatin1(nome)); }

// itens_ is created in montaEntrada, so this may not be called before the layout is built.
QTableView* TfrmControleMesa::grItens() const { return itens_->grade(); }

// Gives each action its object name, caption, key and method. The names are looked up as text by
// acao(), so the compiler does not catch a mismatch. A key may be used once in the window: Qt
// treats a shortcut shared by two enabled actions as ambiguous and triggers neither.
void TfrmControleMesa::montaAcoes()
{
    using tela_venda::NovaAcao;
    const auto seq = [](int k) { return QKeySequence(k); };
    // Wired to abreNaTela and not to estadoAbrir: the direct call would open the sale without
    // noting it in this screen.
    NovaAcao(this, "acAberturaDeMesa", QStringLiteral("Abertura [F1]"), seq(Qt::Key_F1), &TfrmControleMesa::abreNaTela);
    // The digit of AcaoItem1 to AcaoItem5 is the mode handed to AcaoItem, not the key or the
    // position: F3 cancels with mode 3, while Ctrl+E gives the discount with mode 2 and Ctrl+S the
    // observation with mode 1.
    NovaAcao(this, "acCancelaItem", QStringLiteral("Cancelar item [F3]"), seq(Qt::Key_F3),
             &TfrmControleMesa::AcaoItem3);
    NovaAcao(this, "acPreFechamentoImprimir", QStringLiteral("&Pré fechamento [F5]"), seq(Qt::Key_F5),
             &TfrmControleMesa::estadoPreFechar);
    NovaAcao(this, "acFecharMesa", QStringLiteral("&Fechar mesa [F6]"), seq(Qt::Key_F6), &TfrmControleMesa::estadoFechar);
    NovaAcao(this, "acEnviarCozinha", QStringLiteral("Enviar à cozinha [F7]"), seq(Qt::Key_F7),
             &TfrmControleMesa::EnviarCozinhaF7);
    NovaAcao(this, "acTranferenciaMesa", QStringLiteral("Transferir mesa [F8]"), seq(Qt::Key_F8),
             &TfrmControleMesa::TransferirMesa);
    NovaAcao(this, "acJuntarMesas", QStringLiteral("&Juntar mesas [F9]"), seq(Qt::Key_F9), &TfrmControleMesa::JuntarMesas);
    NovaAcao(this, "acPagamentoAntecipado", QStringLiteral("&Pagamento parcial [F10]"), seq(Qt::Key_F10),
             &TfrmControleMesa::PagamentoAntecipado);
    NovaAcao(this, "acInsereProdutoFracionado", QStringLiteral("Inserir Fracionado [F11]"), seq(Qt::Key_F11),
             &TfrmControleMesa::InsereProdutoFracionado);
    NovaAcao(this, "acReabrirMesa", QStringLiteral("Rea&brir mesa [Ctrl+A]"), QKeySequence(Qt::CTRL | Qt::Key_A),
             &TfrmControleMesa::estadoReabrir);
    NovaAcao(this, "acBalcao", QStringLiteral("Balcão [Ctrl+B]"), QKeySequence(Qt::CTRL | Qt::Key_B),
             &TfrmControleMesa::Balcao);
    NovaAcao(this, "acDelivery", QStringLiteral("Delivery[Ctrl+D]"), QKeySequence(Qt::CTRL | Qt::Key_D),
             &TfrmControleMesa::Delivery);
    NovaAcao(this, "acDescontoItem", QStringLiteral("Desconto no item [Ctrl+E]"), QKeySequence(Qt::CTRL | Qt::Key_E),
             &TfrmControleMesa::AcaoItem2);
    NovaAcao(this, "acReservarMesa", QStringLiteral("&Reservar mesa [Ctrl+F]"), QKeySequence(Qt::CTRL | Qt::Key_F),
             &TfrmControleMesa::ReservarMesa);
    // No caption is given, so Ctrl+G is what reaches this action. Whether the drawer is in use is
    // checked in AbrirGaveta, not here.
    NovaAcao(this, "acAbrirGaveta", QString(), QKeySequence(Qt::CTRL | Qt::Key_G), &TfrmControleMesa::AbrirGaveta);
    NovaAcao(this, "acOpcionaisItem", QStringLiteral("Opcionais [Ctrl+O]"), QKeySequence(Qt::CTRL | Qt::Key_O),
             &TfrmControleMesa::AcaoItem4);
    NovaAcao(this, "acPdv", QStringLiteral("Pdv [Ctrl+P]"), QKeySequence(Qt::CTRL | Qt::Key_P), &TfrmControleMesa::Pdv);
    NovaAcao(this, "acAlterarQuantidadeItem", QStringLiteral("Alterar Quant. [Ctrl+Q]"),
             QKeySequence(Qt::CTRL | Qt::Key_Q), &TfrmControleMesa::AcaoItem5);
    NovaAcao(this, "acObservacaoItem", QStringLiteral("Obs. no item [Ctrl+S]"), QKeySequence(Qt::CTRL | Qt::Key_S),
             &TfrmControleMesa::AcaoItem1);
    NovaAcao(this, "acTransferenciaItem", QStringLiteral("Transferência de Item [Ctrl+T]"),
             QKeySequence(Qt::CTRL | Qt::Key_T), &TfrmControleMesa::TransferenciaItem);
    NovaAcao(this, "acMenu", QStringLiteral("Utilitários (Ctrl+U)"), QKeySequence(Qt::CTRL | Qt::Key_U),
             &TfrmControleMesa::Utilitarios);
    NovaAcao(this, "acCancelaMesa", QStringLiteral("Cancelar mesa [Ctrl+W]"), QKeySequence(Qt::CTRL | Qt::Key_W),
             &TfrmControleMesa::estadoCancelar);
    // The empty braces mean no shortcut. This action and the two below are reached by mouse; the
    // last two also stand in the map's pop-up menu.
    NovaAcao(this, "acAlteraPessoas", QStringLiteral("Adicionar Clientes ao Pedido"), {},
             &TfrmControleMesa::AlteraPessoas);
    NovaAcao(this, "acAlterarTituloMesa", QStringLiteral("Alterar nome da mesa"), {}, &TfrmControleMesa::AlterarTitulo);
    NovaAcao(this, "acLimparMesa", QStringLiteral("Liberar mesa"), {}, &TfrmControleMesa::estadoLiberar);
}

// Three columns: the left one holds 290 px of buttons, the right one is fixed at 420 px, and the
// map has the sole stretch factor, so it takes whatever width is left. Widening either side takes
// room from the map: a 1024 px window leaves it about 300 px.
void TfrmControleMesa::montaTela()
{
    resize(1000, 720);
    // Must come before the layout: acao(nome) below would find nothing yet.
    montaAcoes();
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto* topo = new QHBoxLayout;
    lbMesa_ = new QLabel(this);
    lbMesa_->setObjectName(QStringLiteral("lbMesa"));
    QFont f = lbMesa_->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    lbMesa_->setFont(f);
    topo->addWidget(lbMesa_, 1);
    raiz->addLayout(topo);
    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);

    // left: mode, number, the action buttons and the legend
    auto* esquerda = new QVBoxLayout;
    corpo->addLayout(esquerda);
    auto* modos = new QHBoxLayout;
    rbMesa = new QRadioButton(QStringLiteral("Mesa"), this);
    rbMesa->setObjectName(QStringLiteral("rbMesa"));
    rbComanda = new QRadioButton(QStringLiteral("Comanda"), this);
    rbComanda->setObjectName(QStringLiteral("rbComanda"));
    // The group makes the two selectors exclude each other whatever other radio buttons the window
    // may get.
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(rbMesa);
    grupo->addButton(rbComanda);
    // what the user may use as the screen opens; each act reads his row again (direitosNoAto)
    rbMesa->setEnabled(flagsDoUsuario(RecProj.iUsuario, DireitosDaVenda(QChar(QLatin1Char('M')))).value_or(false));
    rbComanda->setEnabled(flagsDoUsuario(RecProj.iUsuario, DireitosDaVenda(QChar(QLatin1Char('C')))).value_or(false));
    (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
    // `clicked` and not `toggled`: setChecked does not emit it, so selecting a button from code,
    // as just above, does not start a mode change.
    connect(rbMesa, &QRadioButton::clicked, this, [this] { MudaModo(QStringLiteral("M")); });
    connect(rbComanda, &QRadioButton::clicked, this, [this] { MudaModo(QStringLiteral("C")); });
    modos->addWidget(rbMesa);
    modos->addWidget(rbComanda);
    esquerda->addLayout(modos);
    edNumero = new QLineEdit(this);
    edNumero->setObjectName(QStringLiteral("edNumero"));
    // The dialog's eventFilter sees the keys of this field before the field does. The waiter,
    // printer and observation fields are hooked the same way in montaEntrada.
    edNumero->installEventFilter(this);
    esquerda->addWidget(edNumero);
    auto* botoes = new QWidget(this);
    botoes->setFixedWidth(kControleMesaLarguraBotoes);
    int proxima = 0;
    // two buttons to a row, a long caption on two lines: the map keeps its room at 1024 px
    constexpr int espaco = 4;
    // (290 - 4) / 2 gives 143 px a button; two of them and the 4 px gap fill the 290 px exactly,
    // which is why the margins are set to zero.
    auto* grade = tela_venda::PainelBotoes(this, proxima, (kControleMesaLarguraBotoes - espaco) / 2);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(espaco);
    botoes->setLayout(grade);
    esquerda->addWidget(botoes);
    lbLegenda_ = new QLabel(this);
    lbLegenda_->setWordWrap(true);
    lbLegenda_->setMaximumWidth(kControleMesaLarguraBotoes);
    esquerda->addWidget(lbLegenda_);
    esquerda->addStretch();

    // middle: the map
    auto* rolagem = new QScrollArea(this);
    // Lets the map follow the width of the visible area. With a fixed size it would get no resize
    // event when the window changes, and its columns would not be worked out again.
    rolagem->setWidgetResizable(true);
    grade_ = new QWidget(rolagem);
    grade_->setObjectName(QStringLiteral("pnMapa"));
    // A plain child widget does not paint its palette's background unless told to; without this
    // the white set below would not show.
    grade_->setAutoFillBackground(true);
    QPalette p = grade_->palette();
    p.setColor(QPalette::Window, Qt::white);
    grade_->setPalette(p);
    gradeLayout_ = new QGridLayout(grade_);
    // Keeps a few panels together in the top left corner instead of spreading them over the whole
    // area.
    gradeLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grade_->installEventFilter(this);  // its own width sets the map's columns
    rolagem->setWidget(grade_);
    // the map's pop-up menu
    for (const char* nome : {"acTranferenciaMesa", "acPagamentoAntecipado", "acAlterarTituloMesa", "acLimparMesa"})
        grade_->addAction(acao(nome));
    // Qt builds the menu from the actions just added. They are the same objects the shortcuts use,
    // so an action disabled elsewhere is greyed here too.
    grade_->setContextMenuPolicy(Qt::ActionsContextMenu);
    corpo->addWidget(rolagem, 1);

    // right: entry, items, totals; the map keeps two columns of tables at 1024 px, the item
    // grid a product's name of 20 characters beside its numbers and the waiter's short name
    auto* direita = new QWidget(this);
    direita->setFixedWidth(420);
    montaEntrada(direita);
    corpo->addWidget(direita);
}

// Arranges the entry fields, creates the item grid and the totals, and connects what keeps the
// looked-up product in step with the typed price. The pointers it fills, such as btInserir and
// lbTotalVenda, are null until it has run.
void TfrmControleMesa::montaEntrada(QWidget* painel)
{
    auto* coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    tela_venda::FormatoEntrada formato;
    // Three decimals allow weighed goods, such as 0.250, beside whole units up to 999.
    formato.decimaisQuantidade = 3;
    formato.quantidadeMaxima = 999;
    formato.valorMaximo = 99999.99;
    // Creates the entry fields; the lines below place and configure them, so nothing may touch
    // `entrada` earlier.
    entrada = tela_venda::EntradaItem::Monta(painel, this, formato);
    entrada.edCodigo->setToolTip(QStringLiteral("Inserir item [F2]"));
    // the product looked up and its total, on their own line above the fields
    auto* produto = new QHBoxLayout;
    entrada.lbDescricao->setWordWrap(true);
    produto->addWidget(entrada.lbDescricao, 1);
    entrada.lbValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    produto->addWidget(entrada.lbValorTotal);
    coluna->addLayout(produto);
    auto* linha1 = new QGridLayout;
    linha1->addWidget(new QLabel(QStringLiteral("Produto"), painel), 0, 0);
    linha1->addWidget(entrada.edCodigo, 1, 0);
    linha1->addWidget(new QLabel(QStringLiteral("Qtde."), painel), 0, 1);
    linha1->addWidget(entrada.edQuantidade, 1, 1);
    linha1->addWidget(new QLabel(QStringLiteral("Valor"), painel), 0, 2);
    linha1->addWidget(entrada.edValorUnitario, 1, 2);
    entrada.edQuantidade->setNomeCampo(QStringLiteral("Qtde."));
    entrada.edValorUnitario->setNomeCampo(QStringLiteral("Valor"));
    edGarcom = new QLineEdit(painel);
    edGarcom->setObjectName(QStringLiteral("edGarcom"));
    edGarcom->installEventFilter(this);
    lbGarcom = new QLabel(painel);
    cbImpressora = new QComboBox(painel);
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    // A printer name outside the list can be typed, so the current index alone does not tell what
    // was entered.
    cbImpressora->setEditable(true);
    cbImpressora->addItems({QStringLiteral("Nenhum"), QStringLiteral("Balcão"), QStringLiteral("Cozinha"),
                            QStringLiteral("Bar"), QStringLiteral("Salao"), QStringLiteral("Ambiente")});
    // Filling an empty combo box selects its first entry. Index -1 undoes that, keeping "nothing
    // chosen" distinct from a chosen "Nenhum".
    cbImpressora->setCurrentIndex(-1);
    cbImpressora->installEventFilter(this);
    linha1->addWidget(new QLabel(QStringLiteral("Garçom"), painel), 2, 0);
    linha1->addWidget(edGarcom, 3, 0);
    linha1->addWidget(lbGarcom, 3, 1);
    linha1->addWidget(new QLabel(QStringLiteral("Impressora"), painel), 2, 2);
    linha1->addWidget(cbImpressora, 3, 2);
    coluna->addLayout(linha1);
    auto* linha2 = new QHBoxLayout;
    edObservacao = new QLineEdit(painel);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaxLength(200);
    edObservacao->setPlaceholderText(QStringLiteral("Observações"));
    edObservacao->installEventFilter(this);
    btInserir = new QPushButton(QStringLiteral("Inserir"), painel);
    btInserir->setObjectName(QStringLiteral("btInserir"));
    btInserir->setToolTip(QStringLiteral("Inserir item"));
    connect(btInserir, &QPushButton::clicked, this, &TfrmControleMesa::Inserir);
    linha2->addWidget(edObservacao, 1);
    linha2->addWidget(btInserir);
    coluna->addLayout(linha2);
    // Fires when code sets the quantity as well as when the user types it, so quantidadeAlterada
    // must cope with both.
    connect(entrada.edQuantidade, &QDoubleSpinBox::valueChanged, this, [this] { quantidadeAlterada(); });
    connect(entrada.edValorUnitario, &QDoubleSpinBox::valueChanged, this, [this] {
        // a refused price is not the item's: "Inserir" refuses it by name
        const std::optional<double> preco = entrada.edValorUnitario->valor();
        // Without a product the typed price belongs to nothing and is ignored. With a refused
        // price the product keeps its last accepted one: after 10.00 and then an invalid entry,
        // valor_unit is still 10.00.
        if (produto_ && preco) {
            produto_->valor_unit = *preco;
            mostraTotalItem();
        }
    });

    itens_ = std::make_unique<tela_venda::GradeItens>(painel);
    coluna->addWidget(itens_->grade(), 1);
    // a discounted item and one priced by the 70 % rule stand out
    itens_->itens()->setCorLinha([modelo = itens_->itens()](int linha) {
        // Tested before the 70 % rule, so a row with both shows the discount colour.
        if (modelo->valor(linha, kColunaDescontoControleMesa).toDouble() > 0)
            return kCorDescontoControleMesa;
        if (modelo->valor(linha, kColuna70pcControleMesa).toBool())
            return kCor70pcControleMesa;
        // A default QColor is invalid, which leaves the row without a colour of its own.
        return QColor();
    });
    auto* legendaItens = new QLabel(QStringLiteral("Item C/ desconto ou Promoção"), painel);
    // name() gives the colour as hexadecimal text, here 255, 236, 170 as #ffecaa, the form a style
    // sheet takes.
    legendaItens->setStyleSheet(QStringLiteral("background-color: %1;").arg(kCorDescontoControleMesa.name()));
    coluna->addWidget(legendaItens);
    auto* dataHora = new QAction(QStringLiteral("Mostrar/Ocultar data e hora de lançamento"), itens_->grade());
    dataHora->setObjectName(QStringLiteral("acMostrarDataHora"));
    // Flips a flag of this window and redraws the grid. Nothing is stored here, so each newly
    // opened screen starts with the date and time hidden.
    connect(dataHora, &QAction::triggered, this, [this] {
        mostraDataHora_ = !mostraDataHora_;
        mostraItens();
    });
    itens_->grade()->addAction(dataHora);
    itens_->grade()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* totais = new QGridLayout;
    // Adds one line of caption and value. `valor` is a reference to the class's own pointer, so
    // the call also fills the field, such as lbAPagar, that later updates write to.
    const auto rotulo = [&](const QString& texto, int linha, QLabel*& valor, const char* nome) {
        totais->addWidget(new QLabel(texto, painel), linha, 0);
        valor = new QLabel(painel);
        valor->setObjectName(QString::fromLatin1(nome));
        valor->setAlignment(Qt::AlignRight);
        totais->addWidget(valor, linha, 1);
    };
    rotulo(QStringLiteral("Total da venda:"), 0, lbTotalVenda, "lbTotalVenda");
    rotulo(QStringLiteral("Valor Antecipado:"), 1, lbValorAntecipado, "lbValorAntecipado");
    rotulo(QStringLiteral("A Pagar:"), 2, lbAPagar, "lbAPagar");
    rotulo(QStringLiteral("Qtde.Pessoas:"), 3, lbPessoas, "lbPessoas");
    rotulo(QStringLiteral("Total item:"), 4, lbTotalItem, "lbTotalItem");
    coluna->addLayout(totais);
    // Both start disabled: with no product looked up there is nothing for a quantity or price to
    // apply to.
    entrada.edQuantidade->setEnabled(false);
    entrada.edValorUnitario->setEnabled(false);
}

}  // namespace qvx::restaurante
