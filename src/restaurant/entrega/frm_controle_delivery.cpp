/*
 * Runs the delivery board: a customer search on the left that starts new orders, and on the right
 * the orders by state with the actions on the selected one. Atualiza is the centre: it reloads
 * linhas_, counts the states, filters into visiveis_ and has mostraVendas bring the grid up to
 * date. The timer, the state and monitor buttons and the actions that may change an order all lead
 * there. Row i of grVendas stands for visiveis_[i] and row i of grClientes for clientes_[i], so
 * list and grid must change together. Actions that change an order ask for the access right again
 * at that moment; viewing and reprinting do not.
 */
#include "restaurant/entrega/frm_controle_delivery.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/dispositivos/identificador_chamada.h"
#include "platform/prompt.h"
#include "registers/clientes/frm_detalhe_cliente.h"
#include "restaurant/entrega/frm_controle_delivery_entregador.h"
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"
#include "sales/tela_venda/grade_itens.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/postings/cancela_venda.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"
#include "shell/users/acesso_no_ato.h"

namespace qvx::restaurante {

using cadastros::TfrmDetalheCliente;

namespace {

// The board's columns and, per state, which are shown.
enum ColunaPainel {
    // The order here is the grid's column order. The titles below and the list of texts in
    // mostraVendas follow it by position, so a new column needs its place in all three, before
    // cpColunas, which is the count.
    cpVenda, cpCliente, cpData, cpHoraPedido, cpTempo, cpTempoSaida, cpEntregador, cpHoraSaida, cpBalcao, cpValor,
    cpAgendamento, cpHorario, cpObservacao, cpBairro, cpColunas
};

// Two columns share the title "T. de Pedido": the time since the order and the time since the
// departure. The board shows at most one of them, so the user never sees the title twice.
const char* const kPainelTitulos[cpColunas] = {"Venda",       "Cliente",     "Data",    "Hora Pedido", "T. de Pedido",
                                               "T. de Pedido", "Entregador", "Hora Saída", "Balcão",   "Valor",
                                               "Data",        "Horário",     "Observação", "BAIRRO"};

// The characters of a customer's name the board shows at the least.
constexpr int kCaracteresNomePainel = 22;

// The two time columns and the value are left out of these sets on purpose of SelecionaSituacao,
// which treats them apart. A state with no case of its own gets the columns of the orders in
// process.
QList<int> painelColunasDaSituacao(int situacao)
{
    switch (situacao) {
    case kEntregaEmTransito:
        return {cpVenda, cpCliente, cpEntregador, cpData, cpHoraPedido, cpHoraSaida};
    case kEntregaAgendada:
        return {cpVenda, cpCliente, cpBalcao, cpAgendamento, cpHorario, cpObservacao};
    default:
        return {cpVenda, cpCliente, cpData, cpHoraPedido, cpBalcao, cpBairro};
    }
}

QLabel* painelLegenda(QWidget* pai, const QString& texto, const QColor& cor)
{
    // A label does not paint its palette's window colour unless autoFillBackground is on. The
    // colours come from the constructor, apart from CorDeFundoEntrega, which paints the rows, so a
    // change of one calls for the other.
    auto* l = new QLabel(texto, pai);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, cor);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// Returns null when the user lacks the right or has no open cash register, so callers must test
// the result before showing it.
TfrmControleDelivery* TfrmControleDelivery::Create(QWidget* owner)
{
    if (!VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_delivery"))))
        return nullptr;
    if (RecProj.iIDCaixa == 0) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + RecProj.sUsuario + QStringLiteral("!"));
        return nullptr;
    }
    return new TfrmControleDelivery(owner);
}

// Builds both halves first and starts the board at the end. The order matters: SelecionaSituacao
// runs a full refresh, which touches the state buttons, the search field, the menu actions and the
// grid, so these must exist by then.
TfrmControleDelivery::TfrmControleDelivery(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Controle de Delivery"));
    setObjectName(QStringLiteral("TfrmControleDelivery"));
    resize(1000, 700);
    // The size set before is the one the window returns to when it is no longer maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* principal = new QHBoxLayout(this);

    // left: the customer who calls
    auto* esquerda = new QVBoxLayout;
    pnIdentificador = new QLabel(QStringLiteral("AGUARDANDO CHAMADA"), this);
    pnIdentificador->setObjectName(QStringLiteral("pnIdentificador"));
    pnIdentificador->setAlignment(Qt::AlignCenter);
    esquerda->addWidget(pnIdentificador);
    auto* filtros = new QGridLayout;
    edTelefone = new QLineEdit(this);
    edTelefone->setObjectName(QStringLiteral("edTelefone"));
    // Only digits can be typed or pasted. The empty text is valid too, so Enter in an empty field
    // still emits returnPressed and starts a search.
    edTelefone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edTelefone));
    edTelefone->setMaxLength(20);
    edNome = new QLineEdit(this);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setMaxLength(80);
    filtros->addWidget(new QLabel(QStringLiteral("TELEFONE (F2)"), this), 0, 0);
    filtros->addWidget(edTelefone, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("NOME (F3)"), this), 0, 1);
    filtros->addWidget(edNome, 1, 1);
    esquerda->addLayout(filtros);
    connect(edTelefone, &QLineEdit::returnPressed, this, [this] { BuscaCLiente(QStringLiteral("T"), edTelefone->text()); });
    connect(edNome, &QLineEdit::returnPressed, this, [this] { BuscaCLiente(QStringLiteral("N"), edNome->text()); });
    grClientes = new QTableWidget(0, 2, this);
    grClientes->setObjectName(QStringLiteral("grClientes"));
    grClientes->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Telefone")});
    grClientes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grClientes->setSelectionMode(QAbstractItemView::SingleSelection);
    // Enter in the customers' grid is caught by eventFilter, which starts the order.
    grClientes->installEventFilter(this);
    esquerda->addWidget(grClientes, 1);
    // The 0 means the customer of the current row; NovoCliente passes a real number instead.
    connect(grClientes, &QTableWidget::cellDoubleClicked, this, [this] { CriaVendaDelivery(0); });
    // This also fires while mostraClientes refills the grid, which is why mostraCliente checks the
    // row against the list.
    connect(grClientes, &QTableWidget::currentCellChanged, this, [this] { mostraCliente(); });
    lbDadosCliente = new QLabel(this);
    lbDadosCliente->setObjectName(QStringLiteral("lbDadosCliente"));
    lbDadosCliente->setWordWrap(true);
    esquerda->addWidget(lbDadosCliente);
    auto* botoesCliente = new QGridLayout;
    btNovoCliente = new QPushButton(QStringLiteral("NOVO CLIENTE (F5)"), this);
    btEditarCliente = new QPushButton(QStringLiteral("EDITAR CLIENTE (F4)"), this);
    btConsultarFrete = new QPushButton(QStringLiteral("CONSULTAR FRETE (F1)"), this);
    btSair = new QPushButton(QStringLiteral("SAIR (F9)"), this);
    // one above the other: the customer search stays narrow and the orders' grid gets the room
    botoesCliente->addWidget(btNovoCliente, 0, 0);
    botoesCliente->addWidget(btEditarCliente, 1, 0);
    botoesCliente->addWidget(btConsultarFrete, 2, 0);
    botoesCliente->addWidget(btSair, 3, 0);
    esquerda->addLayout(botoesCliente);
    auto* obs = new QLabel(QStringLiteral("OBS: Selecione o cliente e tecle enter para iniciar o delivery"), this);
    obs->setWordWrap(true);
    esquerda->addWidget(obs);
    connect(btNovoCliente, &QPushButton::clicked, this, &TfrmControleDelivery::NovoCliente);
    connect(btEditarCliente, &QPushButton::clicked, this, &TfrmControleDelivery::EditarCliente);
    connect(btConsultarFrete, &QPushButton::clicked, this, &TfrmControleDelivery::ConsultarFrete);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // Buttons in a dialog are auto-default, so Enter in a search field could press one of them as
    // well as start the search.
    for (QPushButton* b : {btNovoCliente, btEditarCliente, btConsultarFrete, btSair})
        b->setAutoDefault(false);
    principal->addLayout(esquerda, 1);

    // right: the orders
    auto* direita = new QVBoxLayout;
    auto* situacoes = new QHBoxLayout;
    rbEmProcesso = new QRadioButton(this);
    rbEmTransito = new QRadioButton(this);
    rbAgendamento = new QRadioButton(this);
    // Without a group, radio buttons of the same parent exclude one another, and choosing a state
    // would uncheck the "Monitorar por" pair. That pair stays out of the group and excludes only
    // between its own two.
    auto* grupoSituacao = new QButtonGroup(this);
    for (QRadioButton* r : {rbEmProcesso, rbEmTransito, rbAgendamento}) {
        grupoSituacao->addButton(r);
        situacoes->addWidget(r);
    }
    // The signal is clicked, which a setChecked from code does not emit, so the board can set the
    // buttons without starting a second refresh.
    connect(rbEmProcesso, &QRadioButton::clicked, this, [this] { SelecionaSituacao(kEntregaEmProcesso); });
    connect(rbEmTransito, &QRadioButton::clicked, this, [this] { SelecionaSituacao(kEntregaEmTransito); });
    connect(rbAgendamento, &QRadioButton::clicked, this, [this] { SelecionaSituacao(kEntregaAgendada); });
    direita->addLayout(situacoes);
    auto* monitor = new QHBoxLayout;
    monitor->addWidget(new QLabel(QStringLiteral("Monitorar por:"), this));
    rbHoraPedido = new QRadioButton(QStringLiteral("Hora de pedido"), this);
    rbHoraSaida = new QRadioButton(QStringLiteral("Hora de saída"), this);
    rbHoraPedido->setChecked(true);
    monitor->addWidget(rbHoraPedido);
    monitor->addWidget(rbHoraSaida);
    connect(rbHoraPedido, &QRadioButton::clicked, this, [this] { MonitorarPorSaida(false); });
    connect(rbHoraSaida, &QRadioButton::clicked, this, [this] { MonitorarPorSaida(true); });
    monitor->addStretch();
    edBusca = new QLineEdit(this);
    edBusca->setObjectName(QStringLiteral("edBusca"));
    edBusca->setPlaceholderText(QStringLiteral("Buscar cliente"));
    edBusca->setMaxLength(80);
    connect(edBusca, &QLineEdit::returnPressed, this, &TfrmControleDelivery::BuscaNaLista);
    monitor->addWidget(edBusca);
    btAcoes = new QToolButton(this);
    btAcoes->setText(QStringLiteral("Ações Delivery"));
    btAcoes->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btAcoes);
    // The actions are kept as members because SelecionaSituacao hides two of them for the orders
    // on the road.
    acConfirmarSaida = menu->addAction(QStringLiteral("Confirmar Saída"), this, &TfrmControleDelivery::ConfirmarSaida);
    acCancelar = menu->addAction(QStringLiteral("Cancelar"), this, &TfrmControleDelivery::Cancelar);
    acAlterar = menu->addAction(QStringLiteral("Alterar"), this, &TfrmControleDelivery::Alterar);
    acVisualizar = menu->addAction(QStringLiteral("Visualizar"), this, &TfrmControleDelivery::Visualizar);
    acReimprimir = menu->addAction(QStringLiteral("Reimprimir cupom"), this, &TfrmControleDelivery::Reimprimir);
    acFinalizar = menu->addAction(QStringLiteral("Finalizar"), this, &TfrmControleDelivery::Finalizar);
    btAcoes->setMenu(menu);
    monitor->addWidget(btAcoes);
    direita->addLayout(monitor);

    // All the columns exist from the start and are only hidden or shown, so a change of state does
    // not rebuild the grid.
    grVendas = new QTableWidget(0, cpColunas, this);
    grVendas->setObjectName(QStringLiteral("grVendas"));
    QStringList titulos;
    for (const char* t : kPainelTitulos)
        titulos << QString::fromUtf8(t);
    grVendas->setHorizontalHeaderLabels(titulos);
    // every column as wide as its title and values, the customer the room left, never less
    // than a name's first characters. The widths are set by the refresh from what it wrote:
    // a header sizing to contents measures every row again at each cell set.
    grVendas->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The stretched customer column takes what the others leave; mostraVendas skips it when it
    // sets the widths.
    grVendas->horizontalHeader()->setSectionResizeMode(cpCliente, QHeaderView::Stretch);
    grVendas->verticalHeader()->hide();  // the orders carry their own number
    grVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grVendas->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(grVendas, &QTableWidget::cellDoubleClicked, this, [this] { Visualizar(); });
    direita->addWidget(grVendas, 1);
    auto* acoes = new QGridLayout;
    // Each title goes with the member function it calls. The keys named in the titles are not
    // shortcuts of the buttons: keyPressEvent serves them, so title and switch must be changed
    // together.
    const QList<std::pair<QString, void (TfrmControleDelivery::*)()>> botoes{
        {QStringLiteral("Finalizar Pedido (F6)"), &TfrmControleDelivery::Finalizar},
        {QStringLiteral("Confirmar saída(F7)"), &TfrmControleDelivery::ConfirmarSaida},
        {QStringLiteral("Cancelar Delivery (F8)"), &TfrmControleDelivery::Cancelar},
        {QStringLiteral("Reimprimir (F10)"), &TfrmControleDelivery::Reimprimir},
        {QStringLiteral("Alterar  (F11)"), &TfrmControleDelivery::Alterar},
        {QStringLiteral("Visualizar(F12)"), &TfrmControleDelivery::Visualizar}};
    for (int i = 0; i < botoes.size(); ++i) {
        auto* b = new QPushButton(botoes[i].first, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, botoes[i].second);
        // Three buttons to a row: the fifth, i = 4, lands in row 1, column 1.
        acoes->addWidget(b, i / 3, i % 3);
    }
    direita->addLayout(acoes);
    auto* legenda = new QHBoxLayout;
    legenda->addWidget(painelLegenda(this, QStringLiteral("Acima de 45 min."), QColor(255, 100, 100)));
    legenda->addWidget(painelLegenda(this, QStringLiteral("30 a 45 minutos"), QColor(255, 255, 50)));
    legenda->addWidget(painelLegenda(this, QStringLiteral("15 a 30 minutos"), QColor(100, 255, 100)));
    legenda->addWidget(painelLegenda(this, QStringLiteral("Até 15 minutos"), QColor(232, 243, 255)));
    legenda->addWidget(painelLegenda(this, QStringLiteral("Retirada no balcão"), QColor(60, 152, 255)));
    direita->addLayout(legenda);
    principal->addLayout(direita, 2);

    // The caller-id settings are read before the device starts, since a call arriving is
    // interpreted with the area-code setting.
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    bUtilizaIDChamada = LerBooleanConfig(QStringLiteral("CKUTILIZAIDCHAMADA"), arquivo, false);
    bIgnoraDDDIDchamada = LerBooleanConfig(QStringLiteral("CKIGNORADDDIDCHAMADA"), arquivo, false);
    pnIdentificador->setVisible(bUtilizaIDChamada);
    if (bUtilizaIDChamada)
        iniciaIdentificador();

    // Checking the button emits no clicked, so the first load has to be asked for in the next
    // line.
    rbEmProcesso->setChecked(true);
    SelecionaSituacao(kEntregaEmProcesso);
    // The first refresh has already run, so the timer only repeats it. It also fires while a modal
    // dialog keeps the event loop running, so a pointer into visiveis_ must not be kept across a
    // dialog.
    tmAtualiza.setInterval(kIntervaloAtualizacaoMs);
    connect(&tmAtualiza, &QTimer::timeout, this, &TfrmControleDelivery::Atualiza);
    tmAtualiza.start();
    edTelefone->setFocus();
}

// Defined here, where LinhaIdentificadorChamada is a complete type, as the unique_ptr needs to
// destroy it.
TfrmControleDelivery::~TfrmControleDelivery() = default;

// A device that fails to configure or open does not stop the board: the error is shown, the object
// dropped, and the customers are searched by hand.
void TfrmControleDelivery::iniciaIdentificador()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    // Reads a terminal setting as text, with the default used when the key is absent.
    const auto s = [&](const char* chave, const char* padrao) {
        return LerStringConfig(QString::fromLatin1(chave), arquivo, QString::fromLatin1(padrao));
    };
    identificador_ = std::make_unique<dispositivos::LinhaIdentificadorChamada>();
    try {
        identificador_->Configurar(s("EDPORTAIDCHAMADA", "COM1"), s("CBBAUDIDCHAMADA", "9600"),
                                   s("CBDATABIDCHAMADA", "8"), s("CBSTOPIDCHAMADA", "1"),
                                   s("CBPARIDADEIDCHAMADA", "None"), s("CBFLOWCONTROLIDCHAMADA", "None"));
        identificador_->Abrir();
        // Connected only after the port opened, so a failure leaves no connection behind.
        connect(identificador_.get(), &dispositivos::LinhaIdentificadorChamada::Recebido, this,
                &TfrmControleDelivery::ChamadaRecebida);
    } catch (const std::exception& e) {
        identificador_.reset();
        avisar(QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:\r\n") + QString::fromUtf8(e.what()));
    }
}

// The number is kept past this call, because NovoCliente fills the register with it. Only an
// identified call starts the search, which may in turn ask whether to register the customer.
void TfrmControleDelivery::ChamadaRecebida(const QString& texto)
{
    const dispositivos::ChamadaIdentificada c = dispositivos::InterpretaChamada(texto, bIgnoraDDDIDchamada);
    telefone_itentificado = c.numero;
    bTelefoneIdentificado = c.identificado;
    pnIdentificador->setText(QStringLiteral("CHAMADA IDENTIFICADA\r\n") + c.numero);
    if (c.identificado)
        BuscaCLiente(QStringLiteral("T"), c.numero);
}

void TfrmControleDelivery::Atualiza()
{
    linhas_ = CarregaPainelEntrega();
    // Counted over the whole list, not the filtered one, so the captions show the three totals
    // whatever state or search text is chosen.
    const ContagemEntrega n = ContaEntregas(linhas_);
    rbEmProcesso->setText(LegendaSituacaoEntrega(kEntregaEmProcesso, n.em_processo));
    rbEmTransito->setText(LegendaSituacaoEntrega(kEntregaEmTransito, n.em_transito));
    rbAgendamento->setText(LegendaSituacaoEntrega(kEntregaAgendada, n.agendadas));
    // Taken before visiveis_ is replaced, because the selected row only has a meaning against the
    // old list. The 0 stands for no selection.
    const int anterior = selecionada() ? selecionada()->id_venda : 0;
    visiveis_ = FiltraPainelEntrega(linhas_, situacao_, edBusca->text());
    mostraVendas();
    // The selection follows the order and not the row: if order 120 was in row 3 and one above it
    // was finished, row 2 is selected now. An order that left the list is not found, and the grid
    // keeps its own current row.
    for (int i = 0; i < visiveis_.size(); ++i)
        if (visiveis_[i].id_venda == anterior && grVendas->currentRow() != i)
            grVendas->selectRow(i);
}

// Everything that mostraVendas depends on, the state, the search text, the columns and the
// monitored time, is set before the refresh at the end.
void TfrmControleDelivery::SelecionaSituacao(int situacao)
{
    situacao_ = situacao;
    // a state chosen drops the search text
    edBusca->clear();
    // True for the states other than on the road; orders there lose the departure and change
    // entries of the menu.
    const bool todas = situacao != kEntregaEmTransito;
    acConfirmarSaida->setVisible(todas);
    acAlterar->setVisible(todas);
    const QList<int> colunas = painelColunasDaSituacao(situacao);
    // This pass leaves the value visible in each state, and also both time columns, which the
    // lines after it settle.
    for (int c = 0; c < cpColunas; ++c)
        grVendas->setColumnHidden(c, !colunas.contains(c) && c != cpTempo && c != cpTempoSaida && c != cpValor);
    // A new state goes back to monitoring by order time. Setting the button does not call
    // MonitorarPorSaida, so the board is refreshed once.
    porSaida_ = false;
    rbHoraPedido->setChecked(true);
    grVendas->setColumnHidden(cpTempoSaida, true);
    // On the road neither time column shows until the user picks one of the monitor buttons.
    grVendas->setColumnHidden(cpTempo, situacao == kEntregaEmTransito);
    Atualiza();
}

// Switches two things together: which time column shows, and which minutes colour the rows in
// mostraVendas.
void TfrmControleDelivery::MonitorarPorSaida(bool porSaida)
{
    porSaida_ = porSaida;
    grVendas->setColumnHidden(cpTempo, porSaida);
    grVendas->setColumnHidden(cpTempoSaida, !porSaida);
    Atualiza();
}

// Filters the orders already loaded without a new query. The text stays in the field, so the next
// timed refresh applies the same filter.
void TfrmControleDelivery::BuscaNaLista()
{
    visiveis_ = FiltraPainelEntrega(linhas_, situacao_, edBusca->text());
    mostraVendas();
}

void TfrmControleDelivery::mostraVendas()
{
    // Row i shows visible order i: only the cells whose text or colour changed are set, so a
    // refresh costs the rows it touches and one with nothing changed sets nothing.
    const int n = int(visiveis_.size());
    if (grVendas->rowCount() != n)
        grVendas->setRowCount(n);
    // The memory of what each cell shows must keep the grid's row count. A row added here starts
    // with no texts and is prepared in the loop; a row removed loses its memory together with its
    // cells.
    celulas_.resize(size_t(n));
    const QFontMetrics medida(grVendas->font());
    // The room a cell leaves beside its text: the style's margin plus one on both sides, and 4
    // pixels more. A style margin of 2 gives 2 * (2 + 1) + 4 = 10.
    const int margem = 2 * (grVendas->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grVendas) + 1) + 4;
    for (int i = 0; i < n; ++i) {
        const LinhaPainelEntrega& l = visiveis_[i];
        // One text per column, in the order of ColunaPainel; an entry missing or out of place
        // would put values under the wrong title.
        const QStringList textos{QString::number(l.nro_venda),
                                 l.nome_cliente,
                                 l.data_pedido,
                                 l.hora_pedido,
                                 l.minutos_desc,
                                 l.minutos_saida_desc,
                                 l.nome_entregador,
                                 l.hora_saida,
                                 l.retirada_balcao,
                                 br::money(l.valor_venda),
                                 l.data_agendamento.isValid() ? br::date(l.data_agendamento) : QString(),
                                 l.hora_agendamento,
                                 l.observacao,
                                 l.cep_003};
        // A non-empty retirada_balcao is what marks a pick-up. The minutes follow the monitored
        // time, so the same order may change colour when the user switches between order and
        // departure.
        const int cor = int(CorLinhaEntrega(!l.retirada_balcao.isEmpty(), porSaida_ ? l.minutos_saida : l.minutos));
        CelulasPainel& celulas = celulas_[size_t(i)];
        const bool novaCor = cor != celulas.cor;
        const QColor fundo = CorDeFundoEntrega(CorEntrega(cor));
        // Only a new row enters here. Its widths of 0 mean not measured yet.
        if (celulas.textos.size() != cpColunas) {
            celulas.textos = QList<QString>(cpColunas);
            celulas.larguras = QList<int>(cpColunas, 0);
        }
        for (int c = 0; c < cpColunas; ++c) {
            // A cell without an item gets one with text and colours at once; an existing item is
            // touched only where it differs from the remembered values.
            QTableWidgetItem* item = grVendas->item(i, c);
            if (!item) {
                item = new QTableWidgetItem(textos[c]);
                item->setBackground(fundo);
                item->setForeground(Qt::black);
                grVendas->setItem(i, c, item);
            } else {
                if (textos[c] != celulas.textos[c])
                    item->setText(textos[c]);
                if (novaCor)
                    item->setBackground(fundo);
            }
            // The width of 0 forces the first measuring even for an empty text, which equals the
            // remembered one. The margin makes the result positive, so an empty cell is not
            // measured again.
            if (textos[c] != celulas.textos[c] || celulas.larguras[c] == 0) {
                celulas.textos[c] = textos[c];
                celulas.larguras[c] = medida.horizontalAdvance(textos[c]) + margem;
            }
        }
        // Stored after the columns, since the comparison for the whole row uses the previous
        // colour.
        celulas.cor = cor;
    }
    QHeaderView* cabecalho = grVendas->horizontalHeader();
    for (int c = 0; c < cpColunas; ++c) {
        if (c == cpCliente)
            continue;
        // Starts from the title's width and grows to the widest cell, remembered or new. The
        // column also shrinks again once a long value leaves the board.
        int largura = cabecalho->sectionSizeHint(c);
        for (const CelulasPainel& celulas : celulas_)
            largura = std::max(largura, celulas.larguras[c]);
        // A hidden column is passed over and gets its width in the refresh that follows its being
        // shown; both methods that show columns end in one.
        if (cabecalho->sectionSize(c) != largura && !grVendas->isColumnHidden(c))
            grVendas->setColumnWidth(c, largura);
    }
    // the customer's column never narrower than a name's first characters: the window gives
    // the grid that room before the customer search beside it
    tela_venda::ReservaLarguraDescricao(*grVendas, *cabecalho, cpCliente, kCaracteresNomePainel);
    // With no current row the first one is taken, so the action keys have an order to work on
    // right after opening.
    if (!visiveis_.isEmpty() && grVendas->currentRow() < 0)
        grVendas->selectRow(0);
}

// The pointer looks into visiveis_ and holds only until that list is replaced. Both bounds are
// tested, as the grid may for a moment have more rows than the list. Null means nothing is
// selected, and callers must test it.
const LinhaPainelEntrega* TfrmControleDelivery::selecionada() const
{
    const int linha = grVendas->currentRow();
    return linha >= 0 && linha < visiveis_.size() ? &visiveis_[linha] : nullptr;
}

// On a hit the focus goes to the grid with its first row selected, so a second Enter starts that
// customer's order. On a miss the user may register the customer, and NovoCliente carries the
// typed text over.
void TfrmControleDelivery::BuscaCLiente(const QString& tipo, const QString& filtro)
{
    ++buscas_;
    // Decides only the wording of the question; the search gets the type as it was given.
    const bool telefone = tipo.toUpper() == QStringLiteral("T");
    clientes_ = BuscaClientesEntrega(tipo, filtro);
    mostraClientes();
    if (clientes_.isEmpty()) {
        if (perguntarSimNao(QStringLiteral("%1 não encontrado, gostaria de cadastrar?")
                                .arg(telefone ? QStringLiteral("Telefone") : QStringLiteral("Cliente"))))
            NovoCliente();
        return;
    }
    grClientes->setFocus();
}

void TfrmControleDelivery::mostraClientes()
{
    grClientes->setRowCount(int(clientes_.size()));
    for (int i = 0; i < clientes_.size(); ++i) {
        grClientes->setItem(i, 0, new QTableWidgetItem(clientes_[i].nome));
        grClientes->setItem(i, 1, new QTableWidgetItem(clientes_[i].telefone1));
    }
    if (!clientes_.isEmpty())
        grClientes->selectRow(0);
    // Selecting the first row usually does this through the signal. The direct call covers an
    // empty list and a row that stayed current while its customer changed.
    mostraCliente();
}

void TfrmControleDelivery::mostraCliente()
{
    const int i = grClientes->currentRow();
    // With no customer the label is emptied, so the address of the previous one does not stay on
    // screen.
    if (i < 0 || i >= clientes_.size()) {
        lbDadosCliente->clear();
        return;
    }
    const ClienteEntrega& c = clientes_[i];
    // The nine values go into one arg call, which replaces the markers in a single pass; a percent
    // sign with a digit inside an address is therefore not taken for a marker.
    lbDadosCliente->setText(QStringLiteral("ENDEREÇO: %1\nNÚMERO: %2\nBAIRRO: %3\nCEP: %4\nCIDADE: %5\nTELEFONE: %6\n"
                                           "TELEFONE 2: %7\nCELULAR: %8\nCOMPLEMENTO: %9")
                                .arg(c.endereco, c.endereco_numero, c.bairro, CepComMascara(c.cep), c.cidade, c.telefone1,
                                     c.telefone2, c.celular1, c.complemento));
}

// Registers a customer and goes straight on to the order. The register opens on number 0, a new
// record, and may be null, in which case nothing happens.
void TfrmControleDelivery::NovoCliente()
{
    std::unique_ptr<TfrmDetalheCliente> cadastro(TfrmDetalheCliente::Create(this, 0));
    if (!cadastro)
        return;
    const auto estado = cadastro->qrCadastro.estado();
    // The fields are filled only while the record accepts input.
    const bool editando =
        estado == TfrmDetalheCliente::Estado::Inserindo || estado == TfrmDetalheCliente::Estado::Editando;
    // The number of an identified call goes before what was typed; otherwise the phone and the
    // name typed for the search are carried over.
    if (bUtilizaIDChamada && bTelefoneIdentificado && editando) {
        cadastro->qrCadastro.setValor(QStringLiteral("cli_012"), telefone_itentificado);
    } else if (editando && (!edTelefone->text().isEmpty() || !edNome->text().isEmpty())) {
        if (!edTelefone->text().isEmpty())
            cadastro->qrCadastro.setValor(QStringLiteral("cli_012"), edTelefone->text());
        if (!edNome->text().isEmpty())
            cadastro->qrCadastro.setValor(QStringLiteral("cli_002"), edNome->text());
    }
    executarModal(*cadastro);
    // the register hands the customer it saved back
    const int id = cadastro->property("id").toInt();
    cadastro.reset();
    // A saved customer starts the order at once. Otherwise the search is repeated only if it had
    // results, so giving up after a "não encontrado" does not bring the same question back.
    if (id > 0)
        CriaVendaDelivery(id);
    else if (!clientes_.isEmpty())
        BuscaCLiente(edTelefone->text().isEmpty() ? QStringLiteral("N") : QStringLiteral("T"),
                     edTelefone->text().isEmpty() ? edNome->text() : edTelefone->text());
}

void TfrmControleDelivery::EditarCliente()
{
    const int i = grClientes->currentRow();
    if (i < 0 || i >= clientes_.size())
        return;
    std::unique_ptr<TfrmDetalheCliente> cadastro(TfrmDetalheCliente::Create(this, clientes_[i].cli_001));
    if (!cadastro)
        return;
    cadastro->Editar();
    executarModal(*cadastro);
    cadastro.reset();
    // Searched again so that the edited data shows, by phone when that field has text and by name
    // otherwise. The query is called directly, without BuscaCLiente, so an empty result asks
    // nothing.
    clientes_ = BuscaClientesEntrega(edTelefone->text().isEmpty() ? QStringLiteral("N") : QStringLiteral("T"),
                                     edTelefone->text().isEmpty() ? edNome->text() : edTelefone->text());
    mostraClientes();
}

void TfrmControleDelivery::ConsultarFrete()
{
    // A look-up of the neighbourhoods' delivery fees for the login company; the row chosen is not
    // read back.
    TfrmBuscaRegistro busca(this, QStringLiteral("select bai_002, bai_003 from bairro"), {0, 1},
                            {QStringLiteral("Bairro"), QStringLiteral("Taxa de entrega")}, 0, 0,
                            QStringLiteral("emp_001 = :emp and sit_001 = 4"), 0, 0, false, {},
                            {{QStringLiteral("emp"), RecProj.iEmp}});
    executarModal(busca);
}

// The common way to a new order, from the grid with 0 or from the register with the new number.
// The search is emptied only after an order screen was asked for; a refusal on the way leaves it
// as it was for another try.
void TfrmControleDelivery::CriaVendaDelivery(int id_cliente)
{
    if (id_cliente == 0) {
        const int i = grClientes->currentRow();
        if (i < 0 || i >= clientes_.size())
            return;
        id_cliente = clientes_[i].cli_001;
    }
    // the board's right as it is now, at each new order and each closing, not as it was
    // when the board opened
    if (id_cliente <= 0 || !AcessoNoAto({QStringLiteral("b_acesso_venda_delivery")}))
        return;
    // Three outcomes come back: a customer not found ends quietly, a refusal is told and ends, and
    // a question needs a Yes.
    const VerificacaoClienteEntrega v = VerificaClienteEntrega(id_cliente);
    if (!v.encontrado)
        return;
    if (v.recusa) {
        informar(*v.recusa);
        return;
    }
    if (v.pergunta && !perguntarSimNao(*v.pergunta))
        return;
    abrePedido(0, id_cliente, false, false);
    edTelefone->clear();
    edNome->clear();
    // The list goes before mostraClientes, which then empties the grid and the address label with
    // it.
    clientes_.clear();
    mostraClientes();
    edTelefone->setFocus();
}

// The order screen's one entrance. Sale 0 with a customer makes a new order; an existing sale goes
// with customer 0. The refresh afterwards picks up what the screen changed.
void TfrmControleDelivery::abrePedido(int id_venda, int id_cliente, bool somenteVisualizar, bool editar)
{
    ScreenRegistry::instance().open(QStringLiteral("TfrmControleDeliveryDetalheVenda"), this,
                                    {{QStringLiteral("id_venda"), id_venda},
                                     {QStringLiteral("tipo"), QStringLiteral("D")},
                                     {QStringLiteral("id_cliente"), id_cliente},
                                     {QStringLiteral("somente_visualizar"), somenteVisualizar},
                                     {QStringLiteral("editar"), editar}},
                                    QStringLiteral("Venda"));
    Atualiza();
}

void TfrmControleDelivery::Alterar()
{
    // The selection is tested first, so the right is not asked for when there is no order to
    // change.
    if (const LinhaPainelEntrega* l = selecionada(); l && AcessoNoAto({QStringLiteral("b_acesso_venda_delivery")}))
        abrePedido(l->id_venda, 0, false, true);
}

void TfrmControleDelivery::Visualizar()
{
    // Opens the order for reading only, so no right is asked for.
    if (const LinhaPainelEntrega* l = selecionada())
        abrePedido(l->id_venda, 0, true, false);
}

void TfrmControleDelivery::ConfirmarSaida()
{
    const LinhaPainelEntrega* l = selecionada();
    if (!l || !AcessoNoAto({QStringLiteral("b_acesso_venda_delivery")}))
        return;
    // An order picked up at the counter has no driver to leave with, so it is refused before the
    // choice is offered.
    if (!l->retirada_balcao.isEmpty()) {
        informar(kEntregaRetiradaBalcao);
        return;
    }
    TfrmControleDeliverySelecaoEntregador d(this, l->id_venda);
    executarModal(d);
    Atualiza();
}

void TfrmControleDelivery::Finalizar()
{
    const LinhaPainelEntrega* l = selecionada();
    if (!l || !AcessoNoAto({QStringLiteral("b_acesso_venda_delivery")}))
        return;
    {
        // The dialog loads the order as it is built and may find that it cannot open. The inner
        // block destroys it before the refresh, which runs in both cases.
        TfrmControleDeliveryFinaliza d(this, l->id_venda);
        if (d.podeAbrir())
            executarModal(d);
    }
    Atualiza();
}

void TfrmControleDelivery::Reimprimir()
{
    const LinhaPainelEntrega* l = selecionada();
    if (!l)
        return;
    // The closing form is built but not shown; it serves only to print, one copy and without the
    // driver's name.
    TfrmControleDeliveryFechamento f(this, l->id_venda, false);
    f.ImprimirRelatorio(false, 1);
}

void TfrmControleDelivery::Cancelar()
{
    const LinhaPainelEntrega* l = selecionada();
    if (!l || !AcessoNoAto({QStringLiteral("b_acesso_venda_delivery")}))
        return;
    // Copied before the questions: the timer may refresh the board while they are open and replace
    // the list that l points into.
    const int venda = l->id_venda;
    if (!perguntarSimNao(QStringLiteral("Deseja cancelar esta venda?")))
        return;
    int usuario = 0;
    // The user who confirms needs the cancelling right and may be another than the one logged in;
    // that user's number is the one passed to the cancellation.
    if (ConfirmacaoSenha(QStringLiteral("b_cancelamento_delivery"), usuario, this))
        CancelaVenda(venda, usuario, {}, true, true, true);
    Atualiza();
}

// Returning true consumes the key, so neither the table nor the dialog acts on the same Enter.
// Other keys and objects go on to QDialog.
bool TfrmControleDelivery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grClientes && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            CriaVendaDelivery(0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Receives the keys that the focused field or grid did not take for itself.
void TfrmControleDelivery::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1: ConsultarFrete(); return;
    case Qt::Key_F2: edTelefone->setFocus(); return;
    case Qt::Key_F3: edNome->setFocus(); return;
    case Qt::Key_F4: EditarCliente(); return;
    case Qt::Key_F5: NovoCliente(); return;
    case Qt::Key_F6: Finalizar(); return;
    case Qt::Key_F7: ConfirmarSaida(); return;
    case Qt::Key_F8: Cancelar(); return;
    case Qt::Key_F9: reject(); return;
    case Qt::Key_F10: Reimprimir(); return;
    case Qt::Key_F11: Alterar(); return;
    case Qt::Key_F12: Visualizar(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;  // the edits and the grid answer Enter themselves
    // Escape comes through here, and QDialog closes the board with it.
    default:
        QDialog::keyPressEvent(event);
    }
}

}  // namespace qvx::restaurante
