/*
 * Runs the window in which one delivery order is typed, viewed, scheduled and confirmed. The order
 * is a database row from the start: the constructor creates one when it gets no id, changes to
 * items, customer and fee are written at once, and carrega() then reads the order back and
 * repaints the window. The flags visualizar_, editando_ and vendaCarregada_ decide what is
 * allowed, and estadoBotoes() turns them into enabled controls, so it has to run after they
 * change. A product goes from InsereCodigo(), which looks it up into linha_, to insereItem(),
 * which writes it. Confirmar() or Cancelar() ends the editing, and Cancelar() removes a new order
 * or restores the items that Editar() copied.
 */
#include "restaurant/entrega/frm_controle_delivery_detalhe_venda.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/clientes/frm_detalhe_cliente.h"
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"
#include "restaurant/entrega/frm_controle_delivery_venda_anterior.h"
#include "restaurant/entrega/painel_entrega.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "restaurant/mesas/regras_mesa.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/pdv/codigo_pdv.h"
#include "sales/seletores/busca_cliente.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/detalhes_item.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::restaurante {

TfrmControleDeliveryDetalheVenda* TfrmControleDeliveryDetalheVenda::Create(QWidget* owner, int id_venda,
                                                                           int id_cliente, bool visualizar,
                                                                           bool editar)
{
    // Tested before construction, because the constructor may already insert an order row. The
    // caller gets null after the message and has to check for it.
    if (RecProj.iIDCaixa <= 0) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + RecProj.sUsuario + QStringLiteral("!"));
        return nullptr;
    }
    return new TfrmControleDeliveryDetalheVenda(owner, id_venda, id_cliente, visualizar, editar);
}

// An id_venda of zero or less means a new order for id_cliente, which is in editing from the
// start; an existing order opens as shown unless editar is set. The sequence matters: the widgets
// come first because carrega() fills them, and the settings come before the order because its
// numbering depends on one of them.
TfrmControleDeliveryDetalheVenda::TfrmControleDeliveryDetalheVenda(QWidget* owner, int id_venda, int id_cliente,
                                                                   bool visualizar, bool editar)
    : QDialog(owner), idVenda_(id_venda), idCliente_(id_cliente), visualizar_(visualizar)
{
    setWindowTitle(QStringLiteral("Venda"));
    setObjectName(QStringLiteral("TfrmControleDeliveryDetalheVenda"));
    resize(980, 680);
    auto* principal = new QVBoxLayout(this);
    pcPrincipal = new QTabWidget(this);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    tsDelivery = new QWidget(pcPrincipal);
    tsDelivery->setObjectName(QStringLiteral("tsDelivery"));
    tsAgendamento = new QWidget(pcPrincipal);
    tsAgendamento->setObjectName(QStringLiteral("tsAgendamento"));
    pcPrincipal->addTab(tsDelivery, QStringLiteral("DELIVERY"));
    pcPrincipal->addTab(tsAgendamento, QStringLiteral("AGENDAMENTO"));
    principal->addWidget(pcPrincipal, 1);

    // DELIVERY: the customer, the fee, the product line, the items and their totals
    auto* entrega = new QVBoxLayout(tsDelivery);
    auto* cliente = new QHBoxLayout;
    edCliente = new QLineEdit(tsDelivery);
    edCliente->setObjectName(QStringLiteral("edCliente"));
    // Digits only, and at most nine of them: the largest entry, 999999999, still fits an int, so
    // toInt() cannot overflow when the field is read.
    edCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edCliente));
    edCliente->setMaxLength(9);
    edCliente->setMaximumWidth(110);
    btBuscaCliente = new QPushButton(QStringLiteral("Buscar cliente"), tsDelivery);
    btBuscaCliente->setObjectName(QStringLiteral("btBuscaCliente"));
    btBuscaCliente->setAutoDefault(false);
    cliente->addWidget(new QLabel(QStringLiteral("Cliente"), tsDelivery));
    cliente->addWidget(edCliente);
    cliente->addWidget(btBuscaCliente);
    lbCliente = new QLabel(tsDelivery);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    lbCliente->setWordWrap(true);
    cliente->addWidget(lbCliente, 1);
    entrega->addLayout(cliente);
    connect(edCliente, &QLineEdit::editingFinished, this, [this] {
        // typed, not the same customer shown again
        const int id = edCliente->text().toInt();
        // editingFinished fires on Enter and again when the focus leaves, so this test prevents a
        // second write for the same customer. An emptied field reads as 0, which differs from a
        // set customer and is passed on.
        if (id != idCliente_)
            DefineCliente(id);
    });
    // Enter on the customer and on the code puts the focus where their steps say, not on
    // the next field
    connect(edCliente, &QLineEdit::returnPressed, this, [this] { focoPosto_ = true; });
    connect(btBuscaCliente, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::BuscaCliente);

    auto* taxa = new QHBoxLayout;
    ckRetirada = new QCheckBox(QStringLiteral("Não cobrar taxa de entrega (RETIRADA NO BALCÃO)"), tsDelivery);
    ckRetirada->setObjectName(QStringLiteral("ckRetirada"));
    edTaxa = new CampoNumero("edTaxa", 2, tsDelivery);
    edTaxa->setMaximumWidth(120);
    edTaxa->setReadOnly(true);
    edVendaOrcamento = new QLineEdit(tsDelivery);
    edVendaOrcamento->setObjectName(QStringLiteral("edVendaOrcamento"));
    edVendaOrcamento->setReadOnly(true);
    edVendaOrcamento->setFocusPolicy(Qt::NoFocus);
    edVendaOrcamento->setMaximumWidth(110);
    taxa->addWidget(ckRetirada);
    taxa->addStretch();
    taxa->addWidget(new QLabel(QStringLiteral("Venda/Orçamento"), tsDelivery));
    taxa->addWidget(edVendaOrcamento);
    taxa->addWidget(new QLabel(QStringLiteral("Taxa de entrega"), tsDelivery));
    taxa->addWidget(edTaxa);
    entrega->addLayout(taxa);
    // Connected to clicked and not to toggled: carrega() sets this box from the order, and toggled
    // would then write the fee again during each load that changes the tick.
    connect(ckRetirada, &QCheckBox::clicked, this, &TfrmControleDeliveryDetalheVenda::RetiradaAlterada);
    connect(edTaxa, &CampoNumero::editingFinished, this, &TfrmControleDeliveryDetalheVenda::TaxaDigitada);

    auto* linha = new QGridLayout;
    edCodigo = new QLineEdit(tsDelivery);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setMaxLength(60);
    VirgulaNoTecladoNumerico(edCodigo);  // "0,500*1234" from the keypad
    edQuantidade = new CampoNumero("edQuantidade", 3, tsDelivery);
    edValor = new CampoNumero("edValor", 2, tsDelivery);
    // The price stays locked until InsereCodigo() finds a product whose price may be changed;
    // limpaLinha() locks it again.
    edValor->setEnabled(false);
    edObservacao = new QLineEdit(tsDelivery);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaxLength(200);
    btInserir = new QPushButton(QStringLiteral("Inserir item"), tsDelivery);
    btInserir->setAutoDefault(false);
    btPesquisa = new QPushButton(QStringLiteral("Pesquisar (F2)"), tsDelivery);
    btPesquisa->setAutoDefault(false);
    linha->addWidget(new QLabel(QStringLiteral("Produto"), tsDelivery), 0, 0);
    linha->addWidget(new QLabel(QStringLiteral("Qtde."), tsDelivery), 0, 1);
    linha->addWidget(new QLabel(QStringLiteral("Valor"), tsDelivery), 0, 2);
    linha->addWidget(new QLabel(QStringLiteral("Observações"), tsDelivery), 0, 3);
    linha->addWidget(edCodigo, 1, 0);
    linha->addWidget(edQuantidade, 1, 1);
    linha->addWidget(edValor, 1, 2);
    edQuantidade->setNomeCampo(QStringLiteral("Qtde."));
    edValor->setNomeCampo(QStringLiteral("Valor"));
    linha->addWidget(edObservacao, 1, 3);
    linha->addWidget(btPesquisa, 1, 4);
    linha->addWidget(btInserir, 1, 5);
    entrega->addLayout(linha);
    connect(edCodigo, &QLineEdit::returnPressed, this, [this] {
        focoPosto_ = true;
        InsereCodigo(edCodigo->text());
    });
    // Enter in the observation inserts the item, as on the table screen
    connect(edObservacao, &QLineEdit::returnPressed, this, [this] {
        focoPosto_ = true;
        InsereItem();
    });
    connect(btPesquisa, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::PesquisarProduto);
    connect(edQuantidade, &CampoNumero::valueChanged, this, [this] { quantidadeAlterada(); });
    connect(btInserir, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::InsereItem);

    // the selling screens' item grid: each item's observation and add-ons in lines under it
    grade_ = std::make_unique<tela_venda::GradeItens>(tsDelivery);
    // grItens is only borrowed: grade_ provides the view and fills it, so its contents are changed
    // through grade_.
    grItens = grade_->grade();
    entrega->addWidget(grItens, 1);

    auto* rodape = new QGridLayout;
    lbNroVendas = new QLabel(tsDelivery);
    lbNroVendas->setObjectName(QStringLiteral("lbNroVendas"));
    lbPontos = new QLabel(tsDelivery);
    lbPontos->setObjectName(QStringLiteral("lbPontos"));
    lbTotalItens = new QLabel(tsDelivery);
    lbTotalItens->setObjectName(QStringLiteral("lbTotalItens"));
    lbTotais = new QLabel(tsDelivery);
    lbTotais->setObjectName(QStringLiteral("lbTotais"));
    lbDesconto = new QLabel(tsDelivery);
    lbDesconto->setObjectName(QStringLiteral("lbDesconto"));
    lbDescontoPercent = new QLabel(tsDelivery);
    lbDescontoPercent->setObjectName(QStringLiteral("lbDescontoPercent"));
    rodape->addWidget(lbNroVendas, 0, 0);
    rodape->addWidget(lbPontos, 0, 1);
    rodape->addWidget(lbTotalItens, 0, 2);
    rodape->addWidget(lbTotais, 1, 0, 1, 2);
    auto* desconto = new QHBoxLayout;
    desconto->addWidget(new QLabel(QStringLiteral("Desconto na venda:"), tsDelivery));
    desconto->addWidget(lbDesconto);
    desconto->addWidget(lbDescontoPercent);
    desconto->addStretch();
    rodape->addLayout(desconto, 1, 2);
    entrega->addLayout(rodape);

    // AGENDAMENTO: a day ticked makes the first confirmation a scheduled order
    auto* agenda = new QFormLayout(tsAgendamento);
    ckAgendar = new QCheckBox(QStringLiteral("DIA DO AGENDAMENTO"), tsAgendamento);
    ckAgendar->setObjectName(QStringLiteral("ckAgendar"));
    // Day and time start at today and 19:00. carrega() replaces them only when the order has a
    // scheduled day.
    edDiaAgendamento = new QDateEdit(QDate::currentDate(), tsAgendamento);
    edDiaAgendamento->setObjectName(QStringLiteral("edDiaAgendamento"));
    edDiaAgendamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edDiaAgendamento->setCalendarPopup(true);
    edHorario = new QTimeEdit(QTime(19, 0), tsAgendamento);
    edHorario->setObjectName(QStringLiteral("edHorario"));
    edHorario->setDisplayFormat(QStringLiteral("HH:mm"));
    edObsAgendamento = new QLineEdit(tsAgendamento);
    edObsAgendamento->setObjectName(QStringLiteral("edObsAgendamento"));
    edObsAgendamento->setMaxLength(200);
    agenda->addRow(ckAgendar, edDiaAgendamento);
    agenda->addRow(QStringLiteral("HORÁRIO"), edHorario);
    agenda->addRow(QStringLiteral("OBSERVAÇÕES"), edObsAgendamento);
    // Here toggled is the right signal: the day and time fields must also follow a tick that
    // carrega() sets from the stored order. The buttons created below exist by the time that
    // happens.
    connect(ckAgendar, &QCheckBox::toggled, this, [this] { estadoBotoes(); });

    // right to left: Cancelar, Confirmar, Excluir, Editar, Novo, Agendar, Vendas Anteriores, Editar Cliente
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btEditarCliente = new QPushButton(QStringLiteral("Editar Cliente"), this);
    btVendasAnteriores = new QPushButton(QStringLiteral("Vendas Anteriores (F8)"), this);
    btAgendar = new QPushButton(QStringLiteral("Agendar"), this);
    btNovo = new QPushButton(QStringLiteral("Novo"), this);
    btEditar = new QPushButton(QStringLiteral("Editar"), this);
    btExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    btConfirmar = new QPushButton(QStringLiteral("Confirmar (F6)"), this);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    for (QPushButton* b : {btEditarCliente, btVendasAnteriores, btAgendar, btNovo, btEditar, btExcluir, btConfirmar,
                           btCancelar}) {
        // Push buttons in a QDialog are auto-default, so Enter could press one of them. In this
        // window Enter moves the focus instead, which keyPressEvent() takes care of.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    principal->addLayout(botoes);
    connect(btEditar, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::Editar);
    connect(btNovo, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::Novo);
    connect(btAgendar, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::Agendar);
    connect(btEditarCliente, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::EditarCliente);
    connect(btVendasAnteriores, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::VendasAnteriores);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::Excluir);
    connect(btConfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleDeliveryDetalheVenda::Cancelar);

    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    // The settings are read once per window, so a change in the file takes effect the next time it
    // opens.
    numeroPorCaixa_ = LerBooleanConfig(QStringLiteral("CKNUMEROVENDAPORCAIXADELIVERY"), arquivo, false);
    regra70_ = LerBooleanConfig(QStringLiteral("CKEXIGIR70PCVALORUNITDELIVERY"), arquivo, false);
    alteraPrecoConfig_ = LerBooleanConfig(QStringLiteral("CKHABILITARALTERARVALORUNITARIODL"), arquivo, false);
    fracionadoMaiorValor_ = LerBooleanConfig(QStringLiteral("CKFACIONADOMAIORVALORDELIVERY"), arquivo, false);
    fracionado70Categoria_ = LerBooleanConfig(QStringLiteral("CKFRACIONADO70PCCATDIFFDELIVERY"), arquivo, false);
    permiteTaxa_ = LerBooleanConfig(QStringLiteral("CKPERMITEALTERARTAXADELIVERY"), arquivo, false);
    // Without this setting balanca_ stays null, and a weighed product gets its quantity from the
    // keyboard like any other.
    utilizaBalanca_ = LerBooleanConfig(QStringLiteral("CKUTILIZABALANCA"), arquivo, false);
    if (utilizaBalanca_) {
        // the window opens on a line setting the scale had to guess, after saying which
        balanca_ = std::make_unique<pdv::BalancaPdv>();
        for (const QString& aviso : balanca_->avisosConfiguracao())
            avisar(aviso);
    }
    // While ajustando_ is true, quantidadeAlterada() and taxaDigitada() ignore changes, so a value
    // set by code is not taken for one typed by the operator. Every block that sets these fields
    // has to lower the flag again.
    ajustando_ = true;
    edQuantidade->setValue(1);
    ajustando_ = false;

    // A new order is stored before the first item is typed, because the items, the customer and
    // the fee are written against its id.
    if (idVenda_ <= 0) {
        idVenda_ = CriaPedidoEntrega(idCliente_, numeroPorCaixa_).id_venda;
        editando_ = true;
    }
    carrega();
    // For a new order this call returns at once, since editando_ is already true; no item copy is
    // needed because cancelling removes the whole order. For an existing one it takes the copy
    // that Cancelar() puts back.
    if (editar && !visualizar_)
        Editar();
    estadoBotoes();
    // The cursor then starts on the product code when the order has a customer, and on the
    // customer field otherwise. idCliente_ is by now the one stored with the order, not the
    // argument.
    pcPrincipal->setCurrentWidget(tsDelivery);
    (idCliente_ > 0 ? edCodigo : edCliente)->setFocus();
}

// Defined here because destroying the objects held by unique_ptr needs their complete types.
TfrmControleDeliveryDetalheVenda::~TfrmControleDeliveryDetalheVenda() = default;

// Reads the order row, its customer and its items again and fills the window from them. The
// writing methods call it afterwards so that the screen shows what is stored and not what was
// typed. It does not start or confirm editing, and a caller that changes editando_ has to call
// estadoBotoes() as well.
void TfrmControleDeliveryDetalheVenda::carrega()
{
    db::Connection& c = db::mainConnection();
    // The code below reads the columns by position, 0 to 11, so a new column belongs at the end.
    // The emp_001 condition limits the search to the current company: an id of another company
    // counts as no order.
    const db::Result v = c.exec(
        QStringLiteral("select v.sit_001, coalesce(v.cli_001, 0), v.b_taxa_entrega, coalesce(v.ven_008, 0), "
                       "  coalesce(v.ven_009, 0), coalesce(v.ven_029, v.ven_001), coalesce(v.ven_007, 0), "
                       "  coalesce(v.ven_024, 'D'), v.data_agendamento, v.hora_agendamento, v.ven_027, "
                       "  coalesce(v.ven_002, 0) "
                       "from venda v where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), idVenda_}, {QStringLiteral("emp"), RecProj.iEmp}});
    vendaCarregada_ = v.rowCount() > 0;
    if (!vendaCarregada_) {
        mostraSemVenda();
        return;
    }
    situacao_ = v.value(0, 0).toInt();
    idCliente_ = v.value(0, 1).toInt();
    // A null ven_024 was already turned into 'D' by the query, and the upper case lets the
    // comparisons with "D" ignore how the letter was stored.
    tipoVenda_ = v.text(0, 7).toUpper();
    edVendaOrcamento->setText(v.value(0, 11).toInt() == 2 ? QStringLiteral("Orçamento") : QStringLiteral("Venda"));
    // The box means the opposite of the column: b_taxa_entrega true leaves it unticked, because
    // the fee is then charged.
    ckRetirada->setChecked(!v.value(0, 2).toBool());
    edCliente->setText(idCliente_ > 0 ? QString::number(idCliente_) : QString());
    ajustando_ = true;
    edTaxa->setValue(v.value(0, 3).toDouble());
    ajustando_ = false;
    ckAgendar->setChecked(!v.value(0, 8).isNull());
    if (!v.value(0, 8).isNull()) {
        edDiaAgendamento->setDate(v.value(0, 8).toDate());
        edHorario->setTime(v.value(0, 9).toTime());
    }
    edObsAgendamento->setText(v.text(0, 10));
    mostraCliente();
    mostraItens();
    const double desconto = v.value(0, 6).toDouble();
    const double total = v.value(0, 4).toDouble();
    // The item sum comes from column 7 of the grid, so it can be taken only after mostraItens()
    // has filled the grid and set itens_. The fee, the discount and the order's total come from
    // the order row instead.
    double totalItens = 0;
    for (int r = 0; r < itens_; ++r)
        totalItens += grade_->itens()->valor(r, 7).toDouble();
    lbTotais->setText(QStringLiteral("Pedido %1   Itens: %2   Taxa de entrega: %3   Total: %4")
                          .arg(v.value(0, 5).toInt())
                          .arg(br::money(totalItens), br::money(v.value(0, 3).toDouble()), br::money(total)));
    lbDesconto->setText(br::money(desconto));
    lbDescontoPercent->setText(br::formatFloat(QStringLiteral("##0.00%"), PercentualDescontoVenda(desconto, total)));
}

// No order (deleted here, or gone): an empty window that can start a new one.
void TfrmControleDeliveryDetalheVenda::mostraSemVenda()
{
    // idCliente_ keeps its value, so that Novo() starts the next order for the same customer.
    // Clearing editando_ lets the window close without the question about unsaved data, and itens_
    // at 0 makes AcaoItem() refuse.
    vendaCarregada_ = false;
    editando_ = false;
    clienteCarregado_ = false;
    itens_ = 0;
    ajustando_ = true;
    edTaxa->setValue(0);
    ajustando_ = false;
    for (QLabel* l : {lbCliente, lbTotais, lbDesconto, lbDescontoPercent})
        l->clear();
    edVendaOrcamento->clear();
    grade_->limpa();
    lbTotalItens->setText(QStringLiteral("Total de %1 itens").arg(0));
    lbNroVendas->setText(QStringLiteral("Esta é a %1ª compra do cliente").arg(0));
    lbPontos->setText(QStringLiteral("O cliente possui %1 pontos").arg(0));
}

// The customer panel, the purchase count and the points; empty without a customer.
void TfrmControleDeliveryDetalheVenda::mostraCliente()
{
    const std::optional<ClientePedidoEntrega> k =
        idCliente_ > 0 ? CarregaClienteEntrega(idCliente_) : std::optional<ClientePedidoEntrega>();
    // Enables "Editar Cliente" in estadoBotoes(). An id whose customer is not found gives the same
    // empty panel as no customer at all.
    clienteCarregado_ = k.has_value();
    lbNroVendas->setText(QStringLiteral("Esta é a %1ª compra do cliente").arg(k ? k->nro_vendas : 0));
    lbPontos->setText(QStringLiteral("O cliente possui %1 pontos").arg(k ? k->pontos_atuais : 0));
    if (!k) {
        lbCliente->clear();
        return;
    }
    // Trims the parts and drops the blank ones, so that no separator is left hanging. Street "Rua
    // A", number "10", no complement and district "Centro" give "Rua A, 10 - Centro".
    const auto junta = [](const QStringList& partes, const QString& separador) {
        QStringList cheias;
        for (const QString& p : partes)
            if (!p.trimmed().isEmpty())
                cheias << p.trimmed();
        return cheias.join(separador);
    };
    // The name, the phones and the address take one line each. A customer without phones gives an
    // empty second line, which the last junta() removes.
    QStringList linhas{k->nome,
                       junta({k->telefone1, k->telefone2, k->celular1, k->celular2, k->celular3}, QStringLiteral(" / ")),
                       junta({junta({k->endereco, k->endereco_numero}, QStringLiteral(", ")), k->endereco_complemento,
                              k->bairro, k->cidade, CepComMascara(k->cep)},
                             QStringLiteral(" - "))};
    if (!k->endereco_referencia.trimmed().isEmpty())
        linhas << QStringLiteral("Ponto de refrência: ") + k->endereco_referencia.trimmed();
    lbCliente->setText(junta(linhas, QStringLiteral("\n")));
}

// The live items through the selling screens' grid, a delete button on each.
void TfrmControleDeliveryDetalheVenda::mostraItens()
{
    // The order of the columns is a contract with the code below: 7 is the line total that
    // carrega() adds up, 8 the empty place for the button and 10 the item's key. posicao is only a
    // counter for display: after a deletion, items 1, 2 and 4 show as 1, 2 and 3. Items in
    // situations 0 to 3 are left out.
    grade_->mostra(
        db::mainConnection().exec(
            QStringLiteral(
                "select row_number() over (order by i.ite_001) as posicao, m.mat_003 as descricao, "
                "  coalesce(case i.tamanho when 'P' then d.tamanho_p when 'M' then d.tamanho_m "
                "    when 'G' then d.tamanho_g when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end, '') "
                "    as tamanho, "
                "  i.ite_002 as quantidade, i.ite_003 as valor_unit, coalesce(i.acrescimo, 0) as acrescimo, "
                "  coalesce(i.desconto, 0) as desconto, i.ite_005 as valor_total, '' as excluir, ") +
                tela_venda::ColunaDetalhesItem() + QStringLiteral(", i.ite_001 "
                "from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                "left join desc_tamanho_material d on d.id_empresa = i.emp_001 "
                "where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3) "
                "order by i.ite_001"),
            {{QStringLiteral("venda"), idVenda_}, {QStringLiteral("emp"), RecProj.iEmp}}),
        {QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Tamanho"), QStringLiteral("Qtde."),
         QStringLiteral("Valor Unit."), QStringLiteral("Acréscimo"), QStringLiteral("Desconto"),
         QStringLiteral("Valor Total"), QStringLiteral(" ")});  // the delete buttons' column, untitled
    QAbstractItemModel* m = grItens->model();
    itens_ = m ? m->rowCount() : 0;
    lbTotalItens->setText(QStringLiteral("Total de %1 itens").arg(itens_));
    for (int r = 0; r < itens_; ++r) {
        // The button keeps the item's ite_001 and not its row or displayed position, both of which
        // shift when another item is removed.
        const int numero = grade_->itens()->valor(r, 10).toInt();
        auto* excluir = new QPushButton(QStringLiteral("Excluir"), grItens);
        excluir->setObjectName(QStringLiteral("btExcluirItem_%1").arg(numero));
        excluir->setAutoDefault(false);
        // Clicking the button must not take the focus out of the field being typed, and Enter,
        // which steps through the fields, must skip it.
        excluir->setFocusPolicy(Qt::NoFocus);
        // The enabled state is fixed when the button is built, and estadoBotoes() does not touch
        // it. That is why Editar() and Novo() set editando_ before they call carrega().
        excluir->setEnabled(editando_ && !visualizar_);
        // queued: showing the items again replaces the button that was pressed
        connect(excluir, &QPushButton::clicked, this, [this, numero] { ExcluiItem(numero); }, Qt::QueuedConnection);
        // The view takes ownership of the button, so nothing here deletes it.
        grItens->setIndexWidget(m->index(r, 8), excluir);
        // the untitled column is as wide as its button's caption
        grItens->setColumnWidth(8, std::max(grItens->columnWidth(8), excluir->sizeHint().width()));
    }
}

void TfrmControleDeliveryDetalheVenda::estadoBotoes()
{
    // view-only: nothing; no order: only Novo; an order shown: Novo, Editar, Excluir, Agendar;
    // an order being typed: Confirmar, Cancelar, Inserir, Agendar, Vendas Anteriores
    const bool pode = !visualizar_;
    // mostrada and digitando exclude each other, and both are false without a loaded order. Novo
    // depends on neither, so it remains available after a deletion.
    const bool mostrada = pode && vendaCarregada_ && !editando_;
    const bool digitando = pode && vendaCarregada_ && editando_;
    btNovo->setEnabled(pode && !editando_);
    btEditar->setEnabled(mostrada);
    btExcluir->setEnabled(mostrada);
    btAgendar->setEnabled(mostrada || digitando);
    // A sale of another type cannot be scheduled, so the button disappears instead of being greyed
    // out; Agendar() makes the same test.
    btAgendar->setVisible(tipoVenda_ == QLatin1String("D"));
    btConfirmar->setEnabled(digitando);
    btCancelar->setEnabled(digitando);
    btInserir->setEnabled(digitando);
    btVendasAnteriores->setEnabled(digitando);
    btEditarCliente->setEnabled(pode && clienteCarregado_);
    btPesquisa->setEnabled(digitando);
    btBuscaCliente->setEnabled(digitando);
    edCodigo->setEnabled(digitando);
    ckRetirada->setEnabled(digitando);
    edCliente->setEnabled(digitando);
    // Changing the fee by hand needs both an order being typed and the terminal's setting;
    // otherwise the field only displays it.
    edTaxa->setReadOnly(!(digitando && permiteTaxa_));
    ckAgendar->setEnabled(digitando);
    // Day and time open only with the tick, since Confirmar() ignores them without it.
    edDiaAgendamento->setEnabled(digitando && ckAgendar->isChecked());
    edHorario->setEnabled(digitando && ckAgendar->isChecked());
    edObsAgendamento->setEnabled(digitando);
}

// Forgets the product looked up and returns the entry line to quantity 1 and a locked price of 0.
// It runs after an insertion, a failed weighing, a refused price and when a new order starts.
void TfrmControleDeliveryDetalheVenda::limpaLinha()
{
    linha_.reset();
    ajustando_ = true;
    edCodigo->clear();
    edObservacao->clear();
    edQuantidade->setValue(1);
    edQuantidade->setEnabled(true);
    edValor->setValue(0);
    edValor->setEnabled(false);
    ajustando_ = false;
    precoLista_ = 0;
    exige70_ = false;
}

// The 70 % minimum follows the quantity typed: below 0.7 of a unit the line costs 70 % of one.
void TfrmControleDeliveryDetalheVenda::quantidadeAlterada()
{
    // Nothing happens while code sets the field, before a product has been found, or while the
    // text is not a valid quantity; the line then keeps its last good quantity.
    const std::optional<double> quantidade = edQuantidade->valor();
    if (ajustando_ || !linha_ || !quantidade)
        return;
    linha_->quantidade = *quantidade;
    if (!(regra70_ && exige70_))
        return;
    // The calculation starts from precoLista_ every time, because linha_->valor_unitario is
    // overwritten here. Changing the quantity from 0.5 to 0.8 therefore does not build on the
    // price adjusted for 0.5. No value means that the list price applies.
    const std::optional<double> preco = PrecoRegra70(linha_->quantidade, precoLista_);
    linha_->valor_unitario = preco.value_or(precoLista_);
    ajustando_ = true;
    edValor->setValue(linha_->valor_unitario);
    ajustando_ = false;
}

// Turns a typed, scanned or searched code into linha_: it interprets the text, finds the product,
// asks for the size, decides which fields may be typed and weighs if needed. It then inserts the
// item at once or leaves the focus on the field still to be filled.
void TfrmControleDeliveryDetalheVenda::InsereCodigo(const QString& texto)
{
    // Cleared before anything can fail; otherwise a code that is not found would leave the
    // previous product ready for InsereItem().
    linha_.reset();
    const QString t = texto.trimmed();
    if (t.isEmpty() || visualizar_ || !editando_)
        return;
    const pdv::Interpretacao lido = balcao::InterpretaCodigoBalcao(t, pdv::ConfigEtiqueta::doTerminal());
    if (!lido.erro.isEmpty() || !lido.codigo) {
        informar(lido.erro.isEmpty() ? QStringLiteral("Informações inválidas!") : lido.erro);
        return;
    }
    std::optional<ProdutoMesa> produto = BuscaProdutoMesa(lido.codigo->codigo, idVenda_);
    // A product in any situation but 4 is reported as not found. PesquisarProduto() offers only
    // products in that same situation, so both ways in agree.
    if (!produto || produto->situacao != 4) {
        informar(QStringLiteral("Produto não encontrado!"));
        return;
    }
    // Any form but Simples brings its quantity with it; a plain code starts at 1. The quantity of
    // a label is then converted according to the product's unit.
    const bool comQuantidade = lido.codigo->tipo != pdv::CodigoDigitado::Tipo::Simples;
    double quantidade = comQuantidade ? lido.codigo->quantidade : 1.0;
    if (lido.codigo->tipo == pdv::CodigoDigitado::Tipo::Etiqueta)
        quantidade = balcao::QuantidadeEtiqueta(quantidade, produto->unidade);
    if (produto->b_venda_tamanho) {
        std::unique_ptr<TfrmVendaSelecaoTamanho> selecao(TfrmVendaSelecaoTamanho::Create(this, produto->id_material));
        if (!selecao)
            return;
        executarModal(*selecao);
        // Closing the size window without a choice does not stop the entry: no size is passed
        // here, and tamanho_padrao keeps the product's own value, which goes to the item below.
        produto->escolheTamanho(selecao->Tag() == 1 ? selecao->tamanho : QString());
        if (selecao->Tag() == 1)
            produto->tamanho_padrao = selecao->tamanho;
    }
    // The price opens for typing when the product demands it or when the user may change prices.
    // precoExigido_ remembers the first case, because insereItem() then accepts the typed price
    // without asking for the right.
    const bool precoEditavel = produto->b_exige_alterar_preco_venda || alteraPreco();
    precoExigido_ = produto->b_exige_alterar_preco_venda;
    bool quantidadeEditavel = true;
    // a weighed product whose quantity did not come with the code is weighed now
    if (produto->b_peso_balanca && !comQuantidade && utilizaBalanca_ && balanca_) {
        // A weighed quantity is not to be typed over, so the field is locked until limpaLinha()
        // opens it again.
        quantidadeEditavel = false;
        const pdv::LeituraBalanca leitura = balanca_->Le(produto->tara_balanca);
        if (!leitura.erro.isEmpty())
            avisar(leitura.erro);
        // A zero or negative weight gives no item. The line is cleared, so the operator enters the
        // code again to weigh once more.
        if (leitura.quantidade <= 0) {
            limpaLinha();
            return;
        }
        quantidade = leitura.quantidade;
    }
    ItemPedidoEntrega item;
    item.mat_001 = produto->id_material;
    item.quantidade = quantidade;
    // Products sold by size take the price that escolheTamanho() worked on; the others use
    // valor_unit_old and carry no size.
    item.valor_unitario = produto->b_venda_tamanho ? produto->valor_unit : produto->valor_unit_old;
    item.tamanho = produto->b_venda_tamanho ? produto->tamanho_padrao : QString();
    item.setor_impressao = produto->cod_impressora;
    item.id_categoria = produto->id_categoria;
    precoLista_ = item.valor_unitario;
    exige70_ = produto->b_exige_70pc_valor_unit;
    // linha_ has to be set before the call to quantidadeAlterada() below, which returns at once
    // without it.
    linha_ = item;
    ajustando_ = true;
    edQuantidade->setEnabled(quantidadeEditavel);
    edValor->setEnabled(precoEditavel);
    edQuantidade->setValue(quantidade);
    edValor->setValue(item.valor_unitario);
    ajustando_ = false;
    // Called directly because ajustando_ silenced the field's own signal. It applies the 70 % rule
    // to the starting quantity, such as 0.5 read from a label.
    quantidadeAlterada();
    // A quantity that came with the code inserts the item at once, even if the price could be
    // changed; so does a weighed product with a fixed price, which leaves nothing to type. A plain
    // "1234" that is not weighed waits in the quantity or price field.
    if (comQuantidade || (!precoEditavel && !quantidadeEditavel)) {
        InsereItem();
        return;
    }
    (precoEditavel ? static_cast<QWidget*>(edValor) : static_cast<QWidget*>(edQuantidade))->setFocus();
}

// Both steps that read numbers typed by the operator, this one and the fee, run inside
// ComNumerosDigitados().
void TfrmControleDeliveryDetalheVenda::InsereItem()
{
    ComNumerosDigitados([this] { insereItem(); });
}

// Writes linha_ to the order. After a refusal by the stock check or by the database the line stays
// filled, so the operator can correct it and try again; a price changed without the right clears
// it.
void TfrmControleDeliveryDetalheVenda::insereItem()
{
    if (!editando_ || visualizar_)
        return;
    if (!linha_) {
        informar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        edCodigo->setFocus();
        return;
    }
    // a quantity refused as typed is not the line's: refused here by name
    if (edQuantidade->isEnabled())
        edQuantidade->value();
    // A copy, so that the typed price and the rule's mark do not alter linha_ if the insertion is
    // refused below.
    ItemPedidoEntrega item = *linha_;
    // what the line's fields hold when they could be typed; the looked-up values otherwise (a
    // weight or a 70 % price may carry more decimals than the fields show)
    if (edValor->isEnabled() && std::abs(edValor->value() - item.valor_unitario) >= 0.005) {
        // the right is read again as the typed price is recorded
        if (!precoExigido_ && !alteraPreco()) {
            VerificaPermissaoAcesso(false);
            limpaLinha();
            edCodigo->setFocus();
            return;
        }
        // Reached only when the field differs from the looked-up price by at least half a cent. If
        // that price is 10.004 and the field gives 10.00, the difference of 0.004 is display
        // rounding and 10.004 is kept; a typed 10.01 differs by 0.006 and is stored.
        item.valor_unitario = edValor->value();
    }
    // The mark needs the terminal's setting, the product's own flag and a quantity above 0 and
    // below 0.7: 0.699 gets it, 0.7 does not.
    item.regra70 = regra70_ && exige70_ && item.quantidade > 0 && item.quantidade < 0.7;
    item.observacao = edObservacao->text().trimmed();
    // selling into negative stock, when the company forbids it: the last unit too
    if (ConfigEstoqueMenorZero(db::mainConnection(), RecProj.iEmp) &&
        !(LocalizaEstoque(db::mainConnection(), item.mat_001) - item.quantidade > 0)) {
        // With 3 in stock, selling 3 leaves 0 and is refused here, while selling 2 leaves 1 and
        // goes through.
        informar(QStringLiteral("Produto com estoque negativo, verifique..."));
        return;
    }
    // A refusal is shown here unless it is kPedidoEntregaEncerrado. In either case the method
    // stops before the line is cleared or the order reloaded.
    const ResultadoItemEntrega r = InsereItemEntrega(idVenda_, item);
    if (r.recusa && *r.recusa != kPedidoEntregaEncerrado)
        informar(*r.recusa);
    if (r.recusa)
        return;
    AvisaEsoqueMinimo(item.mat_001, QStringLiteral("D"), item.quantidade);
    limpaLinha();
    carrega();
    edCodigo->setFocus();
}

void TfrmControleDeliveryDetalheVenda::PesquisarProduto()
{
    if (visualizar_ || !editando_)
        return;
    TfrmBuscaRegistro busca(this,
                            QStringLiteral("select mat.mat_001, mat.mat_004, mat.mat_003, cat.cat_002, uni.uni_002, "
                                           "mat.mat_008 from materiais mat left outer join unidades uni on "
                                           "(uni.emp_001 = mat.emp_001) and (uni.uni_001 = mat.uni_001) left outer "
                                           "join categoria cat on (cat.emp_001 = mat.emp_001) and (cat.cat_001 = "
                                           "mat.cat_001)"),
                            {1, 2, 3, 4, 5},
                            {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                             QStringLiteral("Unidade"), QStringLiteral("Preço")},
                            1, 2, QStringLiteral(" mat.sit_001=4 and mat.emp_001=:emp"), 800, 500, false, {},
                            {{QStringLiteral("emp"), RecProj.iEmp}});
    executarModal(busca);
    // The windows opened from here report a confirmed choice with Tag 1; any other value means
    // closed without one, and the order is left as it was.
    if (busca.Tag() != 1)
        return;
    // The product found takes the same path as a typed code, so the size, the price rules and the
    // scale apply to it too.
    edCodigo->setText(busca.valor_retorno.toString());
    InsereCodigo(edCodigo->text());
}

void TfrmControleDeliveryDetalheVenda::AcaoItem(int modo)
{
    // the discount works on any order with items; add-ons and observations only while editing
    if (modo != 2 && (visualizar_ || !editando_))
        return;
    if (itens_ == 0) {
        informar(QStringLiteral("Esta venda não possui itens!"));
        return;
    }
    PedidoItensAcoes pedido;
    pedido.id_venda = idVenda_;
    pedido.id_usuario = RecProj.iUsuario;
    pedido.modoTela = modo;
    if (AbreItensAcoes(this, pedido).Tag != 1)
        return;
    // Modes 2 and 4 change what the order costs, so the stored total is updated before carrega()
    // reads it. Mode 1 leaves the total alone.
    if (modo != 1)
        AtualizaTotalVenda(idVenda_);
    carrega();
}

// Needs both the terminal's setting and the user's permission; the permission is not looked up
// when the setting is off. It is evaluated at each call, so insereItem() does not rely on the
// answer given when the product was found.
bool TfrmControleDeliveryDetalheVenda::alteraPreco() const
{
    return alteraPrecoConfig_ && PermissaoUsuarioLogado(QStringLiteral("b_alteracao_precou_venda"));
}

void TfrmControleDeliveryDetalheVenda::InsereFracionado()
{
    if (visualizar_ || !editando_)
        return;
    const std::optional<QList<ParteItemFracionado>> partes =
        AbreItemFracionado(this, alteraPreco(), fracionadoMaiorValor_, fracionado70Categoria_);
    if (!partes || partes->isEmpty())
        return;
    // The parts are passed together to form one composed item. The minimum-stock warning follows
    // only if something was inserted, once per part with that part's own quantity.
    if (InsereFracionadoEntrega(idVenda_, *partes) > 0)
        for (const ParteItemFracionado& parte : *partes)
            AvisaEsoqueMinimo(parte.id_material, QStringLiteral("D"), parte.quantidade);
    carrega();
}

void TfrmControleDeliveryDetalheVenda::VendasAnteriores()
{
    if (visualizar_ || !editando_)
        return;
    std::unique_ptr<TfrmControleDeliveryVendaAnterior> anteriores(
        TfrmControleDeliveryVendaAnterior::Create(this, idVenda_, idCliente_));
    if (!anteriores)
        return;
    executarModal(*anteriores);
    if (anteriores->Tag() != 1)
        return;
    // Both selections, split items and ordinary ones, are copied in a single call, the split ones
    // first in the list.
    CopiaItensAnteriores(idVenda_, anteriores->ItensSelecionadosFracionados + anteriores->ItensSelecionados);
    carrega();
}

// Also available on an order that is only shown. There it just reloads the window, because
// DefineCliente() does nothing outside editing.
void TfrmControleDeliveryDetalheVenda::EditarCliente()
{
    if (visualizar_ || idCliente_ <= 0)
        return;
    std::unique_ptr<cadastros::TfrmDetalheCliente> cadastro(cadastros::TfrmDetalheCliente::Create(this, idCliente_));
    if (!cadastro)
        return;
    executarModal(*cadastro);
    // his district (fee) or document may have changed
    if (editando_)
        DefineCliente(idCliente_);
    else
        carrega();
}

void TfrmControleDeliveryDetalheVenda::ExcluiItem(int ite_001)
{
    if (!editando_ || visualizar_)
        return;
    if (!perguntarSimNao(QStringLiteral("Deseja exluir o registro? Esta ação não pode ser desfeita")))
        return;
    // A value above 0 marks an item that belongs to a composition. The second question is asked
    // for it because the other parts are removed too; null counts as an ordinary item.
    const db::Result g = db::mainConnection().exec(
        QStringLiteral("select coalesce(item_fracionado, 0) from vendaitem where ven_001 = :venda and emp_001 = :emp "
                       "and ite_001 = :item"),
        {{QStringLiteral("venda"), idVenda_}, {QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("item"), ite_001}});
    if (g.rowCount() && g.value(0, 0).toInt() > 0 &&
        !perguntarSimNao(QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os itens serão "
                                        "removidos. Deseja continuar?")))
        return;
    ExcluiItemEntrega(idVenda_, ite_001);
    carrega();
}

// Writes the customer to the order and moves the focus on: to the product code when he was found,
// back to the customer field when not. The pickup tick goes along because the fee depends on both.
void TfrmControleDeliveryDetalheVenda::DefineCliente(int id_cliente)
{
    if (!editando_ || visualizar_)
        return;
    const std::optional<bool> escrito = DefineClienteEntrega(idVenda_, id_cliente, ckRetirada->isChecked());
    // The reload comes before the messages and the focus changes. It makes edCliente agree with
    // idCliente_ again, so the editingFinished that a moving focus sets off finds nothing to
    // write.
    carrega();
    estadoBotoes();
    if (!escrito)
        return;  // the order was finished or cancelled elsewhere: said so, nothing changed
    const bool achou = *escrito;
    // An id of 0 comes from an emptied field, so it gets no message; the focus just returns to the
    // customer.
    if (id_cliente > 0 && !achou) {
        informar(QStringLiteral("Cliente não encontrado!"));
        edCliente->setFocus();
        return;
    }
    (achou ? edCodigo : edCliente)->setFocus();
}

void TfrmControleDeliveryDetalheVenda::BuscaCliente()
{
    if (!editando_ || visualizar_)
        return;
    const std::optional<int> cliente = BuscaClienteAtivo(this);
    if (!cliente)
        return;
    // setText() does not emit editingFinished, so the customer has to be set by the explicit call
    // that follows.
    edCliente->setText(QString::number(*cliente));
    DefineCliente(*cliente);
}

void TfrmControleDeliveryDetalheVenda::TaxaDigitada()
{
    ComNumerosDigitados([this] { taxaDigitada(); });
}

void TfrmControleDeliveryDetalheVenda::taxaDigitada()
{
    // A read-only field can still signal the end of editing when it loses the focus, so the
    // setting is tested here as well and not only in estadoBotoes().
    if (!editando_ || visualizar_ || !permiteTaxa_ || ajustando_)
        return;
    // an emptied field is no fee
    const QString digitado = edTaxa->lineEdit()->text().trimmed();
    GravaTaxaDigitada(idVenda_, digitado.isEmpty() ? std::nullopt : std::optional<double>(edTaxa->value()));
    carrega();
}

void TfrmControleDeliveryDetalheVenda::Novo()
{
    if (visualizar_ || editando_)
        return;
    // The new order takes over the customer of the one shown, or starts without one if there is
    // none.
    idVenda_ = CriaPedidoEntrega(idCliente_, numeroPorCaixa_).id_venda;
    editando_ = true;
    // A copy left from an order edited earlier must not be kept for this one, whose items it does
    // not describe.
    copia_ = {};
    limpaLinha();
    carrega();
    estadoBotoes();
    pcPrincipal->setCurrentWidget(tsDelivery);
    (idCliente_ > 0 ? edCodigo : edCliente)->setFocus();
}

// Only brings the scheduling page forward; the schedule itself is written by Confirmar().
void TfrmControleDeliveryDetalheVenda::Agendar()
{
    if (visualizar_ || !vendaCarregada_ || tipoVenda_ != QLatin1String("D"))
        return;
    pcPrincipal->setCurrentWidget(tsAgendamento);
    ckAgendar->setFocus();
}

void TfrmControleDeliveryDetalheVenda::RetiradaAlterada(bool retirada)
{
    if (!editando_)
        return;
    // The fee is decided and stored by this call; the window learns the new amount and total from
    // the reload.
    AplicaTaxaEntrega(idVenda_, idCliente_, retirada);
    carrega();
}

void TfrmControleDeliveryDetalheVenda::Editar()
{
    if (visualizar_ || editando_)
        return;
    // The copy has to be taken before editing starts, because each later change to the items goes
    // straight to the database and Cancelar() has nothing else to restore them from.
    copia_ = CopiaItensEntrega(idVenda_);
    editando_ = true;
    carrega();
    estadoBotoes();
}

// Returns true only when the order was confirmed and the window closed. It needs at least one item
// and a customer, then stores the schedule, runs the payment window and finally confirms; a
// missing item or customer stops it before anything is written.
bool TfrmControleDeliveryDetalheVenda::Confirmar()
{
    if (!editando_ || visualizar_)
        return false;
    if (itens_ == 0) {
        informar(QStringLiteral("Não foi informado nenhum item!"));
        return false;
    }
    if (idCliente_ <= 0) {
        informar(QStringLiteral("Não foi informado o cliente!"));
        return false;
    }
    // Without the tick a null date and a null time are passed, which is how an order is marked as
    // not scheduled. The observation is passed in both cases.
    GravaAgendamentoEntrega(idVenda_, ckAgendar->isChecked() ? edDiaAgendamento->date() : QDate(),
                            ckAgendar->isChecked() ? edHorario->time() : QTime(), edObsAgendamento->text().trimmed());
    {
        // The enclosing block destroys the payment window before the order is confirmed.
        TfrmControleDeliveryFechamento pagamento(this, idVenda_, false);
        executarModal(pagamento);
        // the payment step closed without "Confirma": the order stays open here, unchanged
        if (pagamento.Tag() != 1) {
            carrega();
            return false;
        }
    }
    situacao_ = ConfirmaPedidoEntrega(idVenda_);
    // Lowered before the window closes, since from here on the order no longer counts as unsaved.
    editando_ = false;
    accept();
    return true;
}

// Leaves the window without asking. An order being edited is undone first; one that is only shown
// is left untouched.
void TfrmControleDeliveryDetalheVenda::Cancelar()
{
    if (editando_ && !visualizar_) {
        // situacao_ was read by carrega(): 0 identifies an order that was never confirmed, which
        // has no earlier state to return to.
        if (situacao_ == 0) {
            // a new order never confirmed goes with its items
            GravaComVendaTravada(idVenda_, [this] {
                db::Connection& c = db::mainConnection();
                const db::Params p{{QStringLiteral("venda"), idVenda_}, {QStringLiteral("emp"), RecProj.iEmp}};
                // The add-ons go before the items they belong to, and both within the same locked
                // step.
                c.exec(QStringLiteral("delete from vendaitemopcional where id_venda = :venda and id_empresa = :emp"), p);
                c.exec(QStringLiteral("delete from vendaitem where ven_001 = :venda and emp_001 = :emp"), p);
            });
            // If the order row cannot be deleted it is inactivated without a question, unlike in
            // Excluir(), because the operator has already chosen to abandon it.
            if (!ExcluiPedidoEntrega(idVenda_))
                InativaPedidoEntrega(idVenda_);
        } else if (!RestauraItensEntrega(idVenda_, copia_)) {
            // If the items could not be put back, the window stays open and still in editing, so
            // the cancellation can be tried again.
            return;
        }
    }
    editando_ = false;
    // The base version is called on purpose: the reject() of this class asks about unsaved orders
    // and itself calls Cancelar().
    QDialog::reject();
}

void TfrmControleDeliveryDetalheVenda::Excluir()
{
    if (visualizar_ || editando_ || !vendaCarregada_)
        return;
    if (!perguntarSimNao(QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita")))
        return;
    // The second question comes only when the deletion did not succeed; inactivating is the
    // alternative offered then.
    if (!ExcluiPedidoEntrega(idVenda_) && perguntarSimNao(kPerguntaInativarPedido))
        InativaPedidoEntrega(idVenda_);
    // the order's view closes, deleted or inactivated: "Novo" may start another, Esc closes
    mostraSemVenda();
    estadoBotoes();
}

// QDialog sends both Esc and the window's close button here, so neither can drop an order being
// typed without a question. The Cancelar button goes directly to Cancelar() and does not ask.
void TfrmControleDeliveryDetalheVenda::reject()
{
    if (!editando_ || visualizar_) {
        QDialog::reject();
        return;
    }
    switch (perguntarSimNaoCancelar(QStringLiteral("Esta venda não foi salva, gostaria de salvá-la?"))) {
    case PromptAnswer::Sim:
        Confirmar();  // a payment step closed without "Confirma" keeps the form open
        return;
    case PromptAnswer::Nao:
        Cancelar();
        return;
    // Returning without closing keeps the window open and the order in editing.
    default:
        return;
    }
}

void TfrmControleDeliveryDetalheVenda::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // Tested before the switch, because D has a meaning only together with Ctrl.
    if (ctrl && event->key() == Qt::Key_D) {
        AcaoItem(2);
        return;
    }
    // The keys work independently of the buttons, and a disabled button does not stop its key.
    // Each method called here therefore checks for itself whether the order may be changed.
    switch (event->key()) {
    case Qt::Key_F2: PesquisarProduto(); return;
    case Qt::Key_F4: AcaoItem(4); return;
    case Qt::Key_F5: AcaoItem(1); return;
    case Qt::Key_F6: Confirmar(); return;
    case Qt::Key_F8: VendasAnteriores(); return;
    case Qt::Key_F11: InsereFracionado(); return;
    default: break;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter first reaches the field, whose returnPressed handler may set focoPosto_, and then
        // arrives here. After Enter on the code the flag is true, so the focus stays where
        // InsereCodigo() put it; after Enter on the quantity it is false and the next field gets
        // the focus. Reading and clearing in one step keeps the flag from swallowing the next
        // Enter.
        if (!std::exchange(focoPosto_, false))
            focusNextChild();
        // Enter is not passed on to QDialog, which would use it to press a default button.
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qvx::restaurante
