/*
 * Closes a table, tab or counter sale: loads it, takes discount, couvert, fee and payments,
 * records the closing and prints. Cria checks the cash register and the sale before it builds the
 * dialog. The figures live in cdsVendaMesa and the payments in cdsParcelasPagamentos; the handlers
 * change these, then CalculaValorPago recounts and mostraValores redraws, with carregando_ keeping
 * that redraw from counting as typing. "Confirma" runs confirma, which makes its checks before
 * GravaFechamentoMesa and ends in concluiConfirmacao. tag_ tells the caller the outcome: 1 closed,
 * 0 cancelled.
 */
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "sales/emissao/emissor_fiscal.h"
#include "sales/fechamento/cliente_fechamento.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/fechamento/venda_fechamento.h"
#include "sales/seletores/frm_chama_fiscal.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"
#include "shell/printing/impressora_pos.h"
#include "sales/direitos_venda.h"
#include "restaurant/fechamento/antecipados_venda.h"
#include "shell/rec_proj.h"
#include "shell/users/acesso_no_ato.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/situacoes.h"
#include "shell/ufuncoes.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::restaurante {

using fechamento::ParcelaPagamento;

namespace {

// concluiConfirmacao stores the state of the print box under this key in the terminal's
// configuration.
const QString kChaveImprimirCupomMesa = QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM");
constexpr int kLarguraMinimaFechamentoMesa = 625;
constexpr int kAlturaMinimaFechamentoMesa = 600;

// Returns the pointer it was given with its type kept, so a control can be created, named and
// assigned in one expression. The names matter: SetIgnoraEnter picks the payment field by its
// name.
template <class W>
W* fechamentoMesaNomeado(W* w, const QString& nome)
{
    w->setObjectName(nome);
    return w;
}

QString fechamentoMesaDinheiro(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }

}  // namespace

// Gives nothing when the sale is not in the current company, when it has no active item or when
// the cash register belongs to another company, because those are inner joins. v is an output and
// is written only on success. The customer's name and document come from the sale first and from
// the register only where the sale's are null or empty.
std::optional<RegistroVendaMesa> CarregaVendaMesa(int id_venda, int id_caixa, ValoresFechamentoMesa& v)
{
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral(
            "select v.ven_001, coalesce(v.ven_029, 0), v.ven_024, coalesce(v.ven_025, 0), "
            "  case v.ven_024 when 'M' then m.mes_002 when 'C' then 'COMANDA ' || coalesce(v.ven_026::text, '') "
            "    else 'BALCÃO' end, "
            "  v.ven_027, v.dat_001_1, coalesce(v.cli_001, 0), coalesce(nullif(v.nome_cliente, ''), c.cli_002), "
            "  coalesce(nullif(v.cpf_cliente, ''), c.cli_004), coalesce(v.numero_cupom, 0), cx.id_caixa, "
            "  i.total_itens, i.desconto_itens, i.nro_itens, coalesce(v.ven_009, 0), coalesce(v.nro_pessoas, 0), "
            "  coalesce(v.nro_couvert_m, 0), coalesce(v.nro_couvert_f, 0), "
            "  coalesce(e.b_utiliza_controle_cliente, false), coalesce(e.b_permite_troco_todas_formas, false), "
            "  c.cli_002 "
            "from venda v "
            "join lateral (select sum(ite_005) as total_itens, coalesce(sum(desconto), 0) as desconto_itens, "
            "                     count(*) as nro_itens from vendaitem "
            "               where ven_001 = v.ven_001 and emp_001 = v.emp_001 and sit_001 = :ativo) i "
            "  on i.nro_itens > 0 "
            "join caixa cx on cx.id_caixa = :caixa and cx.id_empresa = v.emp_001 "
            "left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
            "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
            "left join empresas e on e.emp_001 = v.emp_001 "
            "where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("ativo"), situacao::kAtivo},
         {QStringLiteral("caixa"), id_caixa},
         {QStringLiteral("venda"), id_venda},
         {QStringLiteral("emp"), RecProj.iEmp}});
    if (!r.rowCount())
        return std::nullopt;
    RegistroVendaMesa g;
    g.id_venda = r.value(0, 0).toInt();
    g.nro_venda = r.value(0, 1).toInt();
    // at(0) needs at least one character, so an empty type becomes a null QChar. Later code treats
    // a type that is neither 'M' nor 'C' as a counter sale.
    const QString tipo = r.text(0, 2);
    g.tipo_venda = tipo.isEmpty() ? QChar() : tipo.at(0);
    g.id_mesa = r.value(0, 3).toInt();
    g.descricao_mesa = r.text(0, 4);
    g.obs_mesa = r.text(0, 5);
    g.data_abertura = r.value(0, 6).toDateTime();
    g.cli_001 = r.value(0, 7).toInt();
    g.nome_cliente = r.text(0, 8);
    g.cpf_cliente = r.text(0, 9);
    g.numero_cupom = r.value(0, 10).toInt();
    g.id_caixa = r.value(0, 11).toInt();
    // This total and the item count below are what confirma hands to GravaFechamentoMesa as the
    // items the screen was opened with.
    g.total_itens = r.value(0, 12).toDouble();
    g.valor_desconto_itens = r.value(0, 13).toDouble();
    g.nro_itens = r.value(0, 14).toLongLong();
    g.utiliza_controle_cliente = r.value(0, 19).toBool();
    g.permite_troco_todas_formas = r.value(0, 20).toBool();
    g.nome_cadastro_cliente = r.text(0, 21);
    // Starts from defaults so that nothing of the caller's earlier values stays. Only four fields
    // come from the row; the constructor completes the opening figures through AplicaAbertura.
    v = ValoresFechamentoMesa{};
    v.valor_venda = r.value(0, 15).toDouble();
    v.nro_pessoas = r.value(0, 16).toInt();
    v.nro_couvert_m = r.value(0, 17).toInt();
    v.nro_couvert_f = r.value(0, 18).toInt();
    return g;
}

// Builds the dialog but does not run it. The caller gets nullptr, after a message to the user,
// when there is no open cash register or when CarregaVendaMesa finds nothing to close, so the
// result has to be checked before use.
TfrmControleMesaFechamento* TfrmControleMesaFechamento::Cria(QWidget* owner, int id_venda, bool modo_touch)
{
    // Has to come first: it refreshes RecProj.iIDCaixa, which the test below and the sale query
    // both use.
    carregaCaixaUsuario();
    if (RecProj.iIDCaixa <= 0) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + RecProj.sUsuario + QStringLiteral("!"));
        return nullptr;
    }
    ValoresFechamentoMesa v;
    const std::optional<RegistroVendaMesa> r = CarregaVendaMesa(id_venda, RecProj.iIDCaixa, v);
    if (!r) {
        informar(TextoVendaSemItens(id_venda));
        return nullptr;
    }
    return new TfrmControleMesaFechamento(owner, *r, v, modo_touch);
}

// The order of the steps matters. The configuration is read before criaControles, which enables
// fields by it; the controls exist before anything is shown; and the opening figures are set
// before the discount limit is taken from their total.
TfrmControleMesaFechamento::TfrmControleMesaFechamento(QWidget* owner, const RegistroVendaMesa& r,
                                                       const ValoresFechamentoMesa& v, bool modo_touch)
    : TfrmPadrao(owner), registro(r), cdsVendaMesa(v), modo_touch_(modo_touch)
{
    setObjectName(QStringLiteral("frmControleMesaFechamento"));
    setWindowTitle(QStringLiteral("Mesa - Fechamento"));
    config = LeConfigFechamentoMesa(registro.tipo_venda, settings::caminhoConfiguracaoTerminal());
    b_utiliza_controle_cliente = registro.utiliza_controle_cliente;
    b_permite_troco_todas_formas = registro.permite_troco_todas_formas;
    criaControles();
    AplicaAbertura(cdsVendaMesa, config, false);
    carregaPagamentosBotoes();
    edDescontoValor->setMaximum(cdsVendaMesa.valor_total_venda());
    // The advances enter as payment lines while carregando_ still holds back the recount in
    // insereParcela; the one recount at the end of the constructor covers them together.
    carregaAntecipados();
    ckImprimirCupom->setChecked(config.imprimir_cupom);
    // The name read with the sale is passed along, which spares a second query. The call comes
    // before the name field is filled because it may complete registro.nome_cliente.
    defineCliente(registro.cli_001, registro.nome_cadastro_cliente);
    edCPFCliente->setText(registro.cpf_cliente);
    edNomeCliente->setText(registro.nome_cliente);
    // From here on, changes in the controls count as the user's.
    carregando_ = false;
    mostraValores();
    // The flag true means that the focus is not to move to the payment amount; showEvent sets the
    // first focus.
    CalculaValorPago(true);
    // The keypad's width plus a gap of 6 is added only in touch mode, so without it the window
    // keeps the plain minimum width.
    const int largura = kLarguraMinimaFechamentoMesa + (modo_touch_ ? pnTeclado->sizeHint().width() + 6 : 0);
    pnTeclado->setVisible(modo_touch_);
    setMinimumSize(largura, kAlturaMinimaFechamentoMesa);
    resize(largura, kAlturaMinimaFechamentoMesa);
}

// Builds the controls, lays them out and connects them. It needs config to be read already. The
// controls are created without a parent and get one when their layout is installed, so a control
// left out of the layouts would have no owner.
void TfrmControleMesaFechamento::criaControles()
{
    const auto rotulo = [](const char* nome) { return fechamentoMesaNomeado(new QLabel, QString::fromLatin1(nome)); };
    // Counters end at 100. Couvert counts may be 0, but the number of people starts at 1.
    const auto contador = [](const char* nome, int minimo) {
        auto* s = fechamentoMesaNomeado(new QSpinBox, QString::fromLatin1(nome));
        s->setRange(minimo, 100);
        return s;
    };
    lbVenda = rotulo("lbVenda");
    lbDescricaoMesa = rotulo("lbDescricaoMesa");
    lbCliente = rotulo("lbCliente");
    lbSubtotal = rotulo("lbSubtotal");
    lbTaxaServico = rotulo("lbTaxaServico");
    lbCouvert = rotulo("lbCouvert");
    lbDesconto = rotulo("lbDesconto");
    lbTotalPagar = rotulo("lbTotalPagar");
    lbTotalPago = rotulo("lbTotalPago");
    lbRestante = rotulo("lbRestante");
    lbTroco = rotulo("lbTroco");
    lbValorPessoa = rotulo("lbValorPessoa");

    auto* venda = new QGroupBox(QStringLiteral("VENDA"));
    auto* lv = new QFormLayout(venda);
    lv->addRow(lbVenda, lbDescricaoMesa);
    lv->addRow(QStringLiteral("CLIENTE"), lbCliente);

    auto* totais = new QGroupBox;
    auto* lt = new QFormLayout(totais);
    lt->addRow(QStringLiteral("SUBTOTAL"), lbSubtotal);
    lt->addRow(QStringLiteral("TX. DE SERVIÇO (+)"), lbTaxaServico);
    lt->addRow(QStringLiteral("COUVERT (+)"), lbCouvert);
    lt->addRow(QStringLiteral("DESCONTO (-)"), lbDesconto);
    lt->addRow(QStringLiteral("TOTAL A PAGAR"), lbTotalPagar);
    lt->addRow(QStringLiteral("TOTAL PAGO"), lbTotalPago);
    lt->addRow(QStringLiteral("RESTANTE"), lbRestante);
    lt->addRow(QStringLiteral("TROCO"), lbTroco);

    edDescontoValor = campoNumero("edDescontoValor", 2, nullptr);
    edDescontoValor->setPrefix(QStringLiteral("R$ "));
    edDescontoPercent = campoNumero("edDescontoPercent", 2, nullptr);
    edDescontoPercent->setRange(0, 100);
    edDescontoValor->setNomeCampo(QStringLiteral("Desconto R$"));
    edDescontoPercent->setNomeCampo(QStringLiteral("Desconto %"));
    edNroCouvertFem = contador("edNroCouvertFem", 0);
    edNroCouvertMasc = contador("edNroCouvertMasc", 0);
    edvalorcouverfem = campoNumero("edvalorcouverfem", 2, nullptr);
    edvalorcouvermasc = campoNumero("edvalorcouvermasc", 2, nullptr);
    // The couvert prices can be typed over only where the configuration allows it; the counts
    // beside them stay editable.
    edvalorcouverfem->setEnabled(config.altera_valor_couvert);
    edvalorcouvermasc->setEnabled(config.altera_valor_couvert);
    edNroPessoas = contador("edNroPessoas", 1);
    ckNaoCobrarTaxa = fechamentoMesaNomeado(new QCheckBox(QStringLiteral("Não cobrar taxa 10% do garçom")),
                                            QStringLiteral("ckNaoCobrarTaxa"));
    const bool descontoLiberado = config.permite_desconto;
    edDescontoValor->setEnabled(descontoLiberado);
    edDescontoPercent->setEnabled(descontoLiberado);

    auto* ajuste = new QGroupBox;
    auto* la = new QGridLayout(ajuste);
    la->addWidget(new QLabel(QStringLiteral("Desconto na venda:")), 0, 0);
    la->addWidget(edDescontoValor, 0, 1);
    la->addWidget(edDescontoPercent, 0, 2);
    la->addWidget(new QLabel(QStringLiteral("%")), 0, 3);
    la->addWidget(new QLabel(QStringLiteral("Couvert:")), 1, 0);
    la->addWidget(new QLabel(QStringLiteral("Nro.")), 1, 1);
    la->addWidget(new QLabel(QStringLiteral("Fem.")), 2, 0);
    la->addWidget(edNroCouvertFem, 2, 1);
    la->addWidget(new QLabel(QStringLiteral("x")), 2, 2);
    la->addWidget(edvalorcouverfem, 2, 3);
    la->addWidget(new QLabel(QStringLiteral("Masc.")), 3, 0);
    la->addWidget(edNroCouvertMasc, 3, 1);
    la->addWidget(new QLabel(QStringLiteral("x")), 3, 2);
    la->addWidget(edvalorcouvermasc, 3, 3);
    la->addWidget(new QLabel(QStringLiteral("Valor por pessoa:")), 4, 0);
    la->addWidget(lbValorPessoa, 4, 1);
    la->addWidget(edNroPessoas, 4, 3);
    la->addWidget(ckNaoCobrarTaxa, 5, 0, 1, 4);

    edValorPagamento = campoNumero("edValorPagamento", 2, nullptr);
    edValorPagamento->setPrefix(QStringLiteral("R$ "));
    edValorPagamento->setNomeCampo(QStringLiteral("Valor do pagamento"));
    edvalorcouverfem->setNomeCampo(QStringLiteral("Couvert feminino"));
    edvalorcouvermasc->setNomeCampo(QStringLiteral("Couvert masculino"));
    edNroAutorizacao = fechamentoMesaNomeado(new QLineEdit, QStringLiteral("edNroAutorizacao"));
    edNroAutorizacao->setMaxLength(20);
    edCPFCliente = fechamentoMesaNomeado(new QLineEdit, QStringLiteral("edCPFCliente"));
    edNomeCliente = fechamentoMesaNomeado(new QLineEdit, QStringLiteral("edNomeCliente"));
    edNomeCliente->setMaxLength(80);
    // Payment buttons start disabled, and carregaPagamentosBotoes enables those that have a form
    // behind them. With auto-default off, Enter in a text field of the dialog does not press one
    // of them by accident.
    const auto botao = [](const QString& texto, const char* nome) {
        auto* b = fechamentoMesaNomeado(new QPushButton(texto), QString::fromLatin1(nome));
        b->setEnabled(false);
        b->setAutoDefault(false);
        return b;
    };
    btDinheiro = botao(QStringLiteral("Dinheiro"), "btDinheiro");
    btDebito = botao(QStringLiteral("Débito"), "btDebito");
    btCredito = botao(QStringLiteral("Crédito"), "btCredito");
    btCheque = botao(QStringLiteral("Cheque"), "btCheque");
    btOutra = botao(QStringLiteral("Outra"), "btOutra");
    btFiado = botao(QStringLiteral("Fiado"), "btFiado");
    mnCredito = new QMenu(this);
    mnDebito = new QMenu(this);
    mnOutra = new QMenu(this);
    // The order of these four entries is a contract with carregaPagamentosBotoes, which finds an
    // entry by the position of its letter in "MVAO". Reordering or inserting an entry here without
    // changing that string would tie a form to the wrong brand.
    for (QMenu* m : {mnCredito, mnDebito})
        for (const QString& marca : {QStringLiteral("Master Card"), QStringLiteral("Visa"),
                                     QStringLiteral("American Express"), QStringLiteral("Outro")})
            m->addAction(marca);

    auto* pagamento = new QGroupBox;
    auto* lp = new QGridLayout(pagamento);
    lp->addWidget(new QLabel(QStringLiteral("Valor do pagamento")), 0, 0);
    lp->addWidget(edValorPagamento, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Nro. autorização")), 1, 0);
    lp->addWidget(edNroAutorizacao, 1, 1);
    lp->addWidget(new QLabel(QStringLiteral("CPF/CNPJ Cliente")), 2, 0);
    lp->addWidget(edCPFCliente, 2, 1);
    lp->addWidget(new QLabel(QStringLiteral("Nome Cliente")), 3, 0);
    lp->addWidget(edNomeCliente, 3, 1);
    auto* lb = new QGridLayout;
    const QList<QPushButton*> botoes{btDinheiro, btDebito, btCredito, btCheque, btOutra, btFiado};
    // Fills rows of three: index 3, the cheque button, goes to row 1, column 0.
    for (int i = 0; i < botoes.size(); ++i)
        lb->addWidget(botoes[i], i / 3, i % 3);
    lp->addLayout(lb, 4, 0, 1, 2);

    gridPagamentos = fechamentoMesaNomeado(new QTableWidget(0, 3), QStringLiteral("gridPagamentos"));
    gridPagamentos->setHorizontalHeaderLabels({QStringLiteral("Pagamento"), QStringLiteral("Valor"), QString()});
    gridPagamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridPagamentos->verticalHeader()->hide();
    gridPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPagamentos->setMaximumHeight(120);

    // Creates pnTeclado, which the layout code below places, so it cannot be moved further down.
    criaTeclado();

    btConfirma = fechamentoMesaNomeado(new QPushButton(QStringLiteral("Confirma")), QStringLiteral("btConfirma"));
    btCancelar = fechamentoMesaNomeado(new QPushButton(QStringLiteral("Cancelar")), QStringLiteral("btCancelar"));
    btCliente = fechamentoMesaNomeado(new QPushButton(QStringLiteral("Cliente")), QStringLiteral("btCliente"));
    for (QPushButton* b : {btConfirma, btCancelar, btCliente})
        b->setAutoDefault(false);
    FechaComEsc(btCancelar);
    ckImprimirCupom =
        fechamentoMesaNomeado(new QCheckBox(QStringLiteral("Imprimir cupom")), QStringLiteral("ckImprimirCupom"));
    mnCliente = new QMenu(this);
    acAlterar = mnCliente->addAction(QStringLiteral("Alterar"));
    acRemover = mnCliente->addAction(QStringLiteral("Remover"));

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(venda);
    esquerda->addWidget(totais);
    auto* direita = new QVBoxLayout;
    direita->addWidget(ajuste);
    direita->addWidget(pagamento);
    auto* meio = new QHBoxLayout;
    meio->addLayout(esquerda);
    meio->addLayout(direita);
    meio->addWidget(pnTeclado);
    auto* barra = new QHBoxLayout;
    barra->addWidget(btConfirma);
    barra->addWidget(btCancelar);
    barra->addWidget(btCliente);
    barra->addWidget(ckImprimirCupom);
    barra->addStretch(1);
    // the keys' hints on a line of their own under the buttons, whole at 1024 px
    auto* dica = new QLabel(QStringLiteral("[F6]-Finaliza venda a Dinheiro C/ Impressão   "
                                           "[F7]-Finaliza venda a Dinheiro S/ Impressão"));
    dica->setObjectName(QStringLiteral("lbTeclasDinheiro"));
    dica->setWordWrap(true);
    // Relies on the base form having a QVBoxLayout as its layout; the result of the cast is used
    // without a test.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(meio);
    layout->addWidget(gridPagamentos);
    layout->addLayout(barra);
    layout->addWidget(dica);

    // Enter in the payment amount goes to "Dinheiro" or "Confirma", not to the next control
    SetIgnoraEnter({QStringLiteral("edValorPagamento")});
    edValorPagamento->installEventFilter(this);
    // These fields are watched so that a tap selects their text in touch mode. The payment amount
    // is listed again without harm: Qt moves a filter that is already installed and does not call
    // it twice.
    for (QWidget* w : {static_cast<QWidget*>(edDescontoValor), static_cast<QWidget*>(edDescontoPercent),
                       static_cast<QWidget*>(edValorPagamento), static_cast<QWidget*>(edNroAutorizacao),
                       static_cast<QWidget*>(edCPFCliente), static_cast<QWidget*>(edNomeCliente)})
        w->installEventFilter(this);

    // a refused text changes nothing here: "Confirma" and the payment buttons refuse it by name
    connect(edDescontoPercent, &CampoNumero::editingFinished, this, [this] {
        const std::optional<double> percentual = edDescontoPercent->valor();
        // editingFinished also comes when the field is merely left. Without this comparison, each
        // pass through the field would start a recount, which clears the authorization number and
        // puts the remaining value back into the payment amount.
        if (!percentual || *percentual == cdsVendaMesa.desconto_percent)
            return;
        cdsVendaMesa.desconto_percent = *percentual;
        // Here the percentage is the input and the figures are brought in line with it; the next
        // handler does the same starting from the amount.
        AplicaDescontoPercentual(cdsVendaMesa);
        CalculaValorPago(true);
    });
    connect(edDescontoValor, &CampoNumero::editingFinished, this, [this] {
        const std::optional<double> desconto = edDescontoValor->valor();
        if (!desconto || *desconto == cdsVendaMesa.desconto)
            return;
        cdsVendaMesa.desconto = *desconto;
        AplicaDescontoValor(cdsVendaMesa);
        CalculaValorPago(true);
    });
    // One handler for four fields: whichever changed, both counts and both prices are taken
    // together. The carregando_ test breaks a loop, because mostraValores sets the counters, which
    // emit valueChanged, which would recount and call mostraValores again.
    const auto couvert = [this] {
        const std::optional<double> feminino = edvalorcouverfem->valor();
        const std::optional<double> masculino = edvalorcouvermasc->valor();
        if (carregando_ || !feminino || !masculino)
            return;
        cdsVendaMesa.nro_couvert_f = edNroCouvertFem->value();
        cdsVendaMesa.nro_couvert_m = edNroCouvertMasc->value();
        cdsVendaMesa.couvert_f = *feminino;
        cdsVendaMesa.couvert_m = *masculino;
        CalculaValorPago(true);
    };
    connect(edNroCouvertFem, &QSpinBox::valueChanged, this, couvert);
    connect(edNroCouvertMasc, &QSpinBox::valueChanged, this, couvert);
    connect(edvalorcouverfem, &CampoNumero::editingFinished, this, couvert);
    connect(edvalorcouvermasc, &CampoNumero::editingFinished, this, couvert);
    // The head count changes only the value per person, not what is due. So there is a redraw
    // without a recount, and a payment amount being typed is left alone.
    connect(edNroPessoas, &QSpinBox::valueChanged, this, [this](int n) {
        if (carregando_)
            return;
        cdsVendaMesa.nro_pessoas = n;
        cdsVendaMesaCalcFields();
    });
    // clicked comes from the user's click and not from setChecked. The fee is worked out anew from
    // the sale value and the discount at the time of the click.
    connect(ckNaoCobrarTaxa, &QCheckBox::clicked, this, [this] {
        cdsVendaMesa.valor_tx = TaxaServicoAlternada(cdsVendaMesa.valor_venda, cdsVendaMesa.desconto,
                                                     config.b_taxa_adicional, ckNaoCobrarTaxa->isChecked());
        CalculaValorPago(false);
    });
    connect(edCPFCliente, &QLineEdit::editingFinished, this, [this] {
        const QString cpf = edCPFCliente->text().trimmed();
        // An unchanged document returns here, so an invalid one is reported once and not each time
        // the field is left.
        if (cpf == registro.cpf_cliente)
            return;
        // Stored before the check, since this is only a warning: the typed text stays, and
        // confirma tests the field again before it records. An empty document is accepted.
        registro.cpf_cliente = cpf;
        if (!cpf.isEmpty() && !Valida_CPF(cpf) && !Valida_CNPJ(cpf))
            informar(QStringLiteral("CPF/CNPJ inválido"));
    });
    connect(edNomeCliente, &QLineEdit::editingFinished, this,
            [this] { registro.nome_cliente = edNomeCliente->text().trimmed(); });

    // Read at the moment of the click, not when the handler is connected. value() stops on a
    // refused text, which is why the payment handlers call it inside ComNumerosDigitados.
    const auto valor = [this] { return edValorPagamento->value(); };
    connect(btDinheiro, &QPushButton::clicked, this, [this, valor] {
        ComNumerosDigitados([&] {
            // The first flag marks the line as cash. The cheque, store-credit and menu handlers
            // pass false there.
            insereParcela(formaDinheiro_, QStringLiteral("Dinheiro"), valor(), edNroAutorizacao->text(), true, false,
                          false);
        });
    });
    connect(btCheque, &QPushButton::clicked, this, [this, valor] {
        ComNumerosDigitados([&] {
            insereParcela(formaCheque_, QStringLiteral("Cheque"), valor(), edNroAutorizacao->text(), false, false,
                          false);
        });
    });
    connect(btFiado, &QPushButton::clicked, this, [this, valor] {
        ComNumerosDigitados([&] {
            // A store-credit line also carries the account of its form, looked up by the id that
            // the button stands for. It stays 0 if the list has no such form.
            int conta = 0;
            for (const FormaPagamentoMesa& f : formas_)
                if (f.for_001 == formaFiado_)
                    conta = f.id_conta;
            insereParcela(formaFiado_, QStringLiteral("Fiado"), valor(), edNroAutorizacao->text(), false, false, true,
                          conta);
        });
    });
    // Opens the menu at the button's lower left corner. popup returns at once; the payment itself
    // is made by the triggered handlers below.
    const auto abreMenu = [](QPushButton* b, QMenu* m) { m->popup(b->mapToGlobal(QPoint(0, b->height()))); };
    connect(btCredito, &QPushButton::clicked, this, [this, abreMenu] { abreMenu(btCredito, mnCredito); });
    connect(btDebito, &QPushButton::clicked, this, [this, abreMenu] { abreMenu(btDebito, mnDebito); });
    connect(btOutra, &QPushButton::clicked, this, [this, abreMenu] { abreMenu(btOutra, mnOutra); });
    // The card menus put the kind of card before the brand in the payment's description. The
    // "Outra" menu needs no prefix, because its entries already are the forms' names.
    connect(mnCredito, &QMenu::triggered, this, [this](QAction* a) { pagaMenu(a, QStringLiteral("Crédito ")); });
    connect(mnDebito, &QMenu::triggered, this, [this](QAction* a) { pagaMenu(a, QStringLiteral("Débito ")); });
    connect(mnOutra, &QMenu::triggered, this, [this](QAction* a) { pagaMenu(a, QString()); });

    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleMesaFechamento::btConfirmaClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleMesaFechamento::btCancelarClick);
    connect(btCliente, &QPushButton::clicked, this, &TfrmControleMesaFechamento::btClienteClick);
    connect(acAlterar, &QAction::triggered, this, &TfrmControleMesaFechamento::Alterar1Click);
    connect(acRemover, &QAction::triggered, this, &TfrmControleMesaFechamento::Remover1Click);
    // Ctrl+G opens the cash drawer by hand, and does nothing on a terminal configured without one.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] {
        if (config.utiliza_gaveta)
            AbrirGaveta(false);
    });
}

// An on-screen keypad that types by sending key events to the field with the focus. It works for
// whichever field that is, so it needs no link to the individual controls.
void TfrmControleMesaFechamento::criaTeclado()
{
    pnTeclado = fechamentoMesaNomeado(new QWidget, QStringLiteral("pnTeclado"));
    auto* g = new QGridLayout(pnTeclado);
    const QStringList teclas{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("4"),
                             QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3"), QStringLiteral("0"), QStringLiteral(","), QStringLiteral("Del")};
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas[i]);
        b->setObjectName(QStringLiteral("btTecla") + (teclas[i] == QLatin1String(",") ? QStringLiteral("Virgula")
                                                                                      : teclas[i]));
        // Essential to the keypad: a key that took the focus would become the target itself, and
        // the digit would not reach the field.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(56, 48);
        g->addWidget(b, i / 3, i % 3);
        const QString tecla = teclas[i];
        connect(b, &QPushButton::clicked, this, [this, tecla] {
            QWidget* alvo = focusWidget();
            if (!alvo)
                return;
            const bool apaga = tecla == QLatin1String("Del");
            // Qt's key codes for the digits and the comma equal their character codes, so "7"
            // becomes Qt::Key_7 with the text "7". "Del" is sent as Backspace without text and
            // erases the character before the cursor.
            QKeyEvent press(QEvent::KeyPress, apaga ? Qt::Key_Backspace : Qt::Key(tecla.at(0).unicode()),
                            Qt::NoModifier, apaga ? QString() : tecla);
            QCoreApplication::sendEvent(alvo, &press);
        });
    }
}

// Loads the sale's active advance payments as payment lines marked as advances, which
// ExcluiParcela refuses to remove. The ids collected in antecipados_ go to GravaFechamentoMesa
// with the closing. It does not clear the payment lines, so a second call would add the advances
// again; the constructor calls it once.
void TfrmControleMesaFechamento::carregaAntecipados()
{
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select p.id_formapgto, f.for_002, p.valor, coalesce(f.sfi_codigo, 0) = 1, f.b_fiado, "
                       "  coalesce(f.id_conta, 0), p.id_venda_pag_antecipado "
                       "from venda_pag_antecipado p "
                       "join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 = p.id_empresa "
                       "where p.id_venda = :venda and p.id_empresa = :emp and p.id_situacao = :ativo "
                       "order by p.id_venda_pag_antecipado"),
        {{QStringLiteral("venda"), registro.id_venda},
         {QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("ativo"), situacao::kAtivo}});
    antecipados_.clear();
    for (int i = 0; i < r.rowCount(); ++i) {
        insereParcela(r.value(i, 0).toInt(), r.text(i, 1) + QStringLiteral(" (ANTECIPADO)"), r.value(i, 2).toDouble(),
                      {}, r.value(i, 3).toBool(), true, r.value(i, 4).toBool(), r.value(i, 5).toInt());
        antecipados_.append(r.value(i, 6).toInt());
    }
}

// Relights the payment buttons and menus from formas_ and sets the form id behind each. It runs at
// opening and after each recount that leaves something to pay, so it has to give the same result
// when repeated.
void TfrmControleMesaFechamento::carregaPagamentosBotoes()
{
    // every button goes dark first and is lit from the list alone: a button lit from the
    // forms as they were would keep a form's old kind, or one no longer there
    mnOutra->clear();
    // The brand entries are permanent and are only disabled, while the entries of "Outra" are
    // rebuilt below and so were cleared above.
    for (QMenu* m : {mnCredito, mnDebito})
        for (QAction* a : m->actions())
            a->setEnabled(false);
    for (QPushButton* b : {btDinheiro, btDebito, btCredito, btCheque, btOutra, btFiado})
        b->setEnabled(false);
    formaDinheiro_ = formaCheque_ = formaFiado_ = 0;
    // The forms are read once, when the screen opens; every later recount lights the buttons
    // from the same list.
    if (!formasLidas_) {
        // This snapshot is kept beside the list because confereFormasParcelas later compares the
        // forms with it to see what changed since they were read.
        estadoFormas_ = fechamento::EstadoFormasPagamento();
        formas_.clear();
        for (const fechamento::EstadoForma& e : fechamento::FormasAtivasEmOrdem(estadoFormas_)) {
            // no return forms, and store credit only with its account
            if (e.devolucao || (e.fiado && !e.comConta))
                continue;
            FormaPagamentoMesa f;
            f.for_001 = e.for_001;
            f.for_002 = e.descricao;
            // a store-credit form is paid as store credit whatever fiscal kind it kept (a
            // cheque form turned store credit): under "Fiado" alone, its line recorded as such
            f.fiado = e.fiado;
            // Store credit rules out the four kinds, so a form with code 3 and fiado set appears
            // only under "Fiado". A code other than 1 to 4 leaves the kinds false, and the form
            // goes to "Outra".
            f.dinheiro = !e.fiado && e.sfi_codigo == 1;
            f.cheque = !e.fiado && e.sfi_codigo == 2;
            f.credito = !e.fiado && e.sfi_codigo == 3;
            f.debito = !e.fiado && e.sfi_codigo == 4;
            // Only the first letter of the brand counts, in upper case and without outer blanks. A
            // form without a brand gets a null QChar, which marca does not find.
            const QString bandeira = e.bandeira.trimmed().toUpper();
            f.bandeira = bandeira.isEmpty() ? QChar() : bandeira.at(0);
            f.id_conta = e.id_conta;
            formas_.append(f);
        }
        formasLidas_ = true;
    }
    // Turns a brand letter into its menu entry: 'A' is at position 2 of "MVAO" and gives the third
    // entry. Another letter gives nullptr, and then no entry is enabled.
    const auto marca = [](QMenu* m, QChar bandeira) -> QAction* {
        static const QString marcas = QStringLiteral("MVAO");
        const int i = marcas.indexOf(bandeira);
        return i >= 0 ? m->actions().value(i) : nullptr;
    };
    for (const FormaPagamentoMesa& f : formas_) {
        // The first form of a kind wins. Once the button is enabled, a second cash form changes
        // neither the button nor its id, so the order of formas_ decides.
        const auto liga = [](QPushButton* b, int& tag, int id) {
            if (!b->isEnabled()) {
                b->setEnabled(true);
                tag = id;
            }
        };
        if (f.dinheiro)
            liga(btDinheiro, formaDinheiro_, f.for_001);
        if (f.cheque)
            liga(btCheque, formaCheque_, f.for_001);
        if (f.fiado)
            liga(btFiado, formaFiado_, f.for_001);
        if (f.credito || f.debito) {
            (f.credito ? btCredito : btDebito)->setEnabled(true);
            // Cards differ from the single-form buttons: setData overwrites, so with two forms of
            // the same kind and brand the later one is used.
            if (QAction* a = marca(f.credito ? mnCredito : mnDebito, f.bandeira)) {
                a->setEnabled(true);
                a->setData(f.for_001);
            }
        }
        // Forms that fit none of the kinds get one entry each here, under their own name and with
        // their id as data.
        if (!f.dinheiro && !f.cheque && !f.credito && !f.debito && !f.fiado) {
            btOutra->setEnabled(true);
            mnOutra->addAction(f.for_002)->setData(f.for_001);
        }
    }
}

// Records a payment chosen from one of the menus; the entry's data holds the form id that
// carregaPagamentosBotoes stored. The first '&' in the entry's text is taken out, since in a menu
// it marks the shortcut letter and would otherwise show in the payment line.
void TfrmControleMesaFechamento::pagaMenu(QAction* item, const QString& prefixo)
{
    QString legenda = item->text();
    const int e = legenda.indexOf(QLatin1Char('&'));
    if (e >= 0)
        legenda.remove(e, 1);
    ComNumerosDigitados([&] {
        insereParcela(item->data().toInt(), (prefixo + legenda).trimmed(), edValorPagamento->value(),
                      edNroAutorizacao->text(), false, false, false);
    });
}

// Adds a payment through the list, which may refuse it, and updates the screen only if something
// changed. The account is passed on only for store credit. The handlers, the menus and the loading
// of the advances all come through here.
void TfrmControleMesaFechamento::insereParcela(int id_formapgto, const QString& desc_formapgto, double valor,
                                               const QString& nro_autorizacao, bool flag_dinheiro,
                                               bool flag_antecipado, bool flag_fiado, int id_conta)
{
    const int antes = cdsParcelasPagamentos.linhas().size();
    const double total = cdsParcelasPagamentos.total_pagamento();
    cdsParcelasPagamentos.insereParcela(id_formapgto, desc_formapgto, valor, nro_autorizacao, flag_dinheiro,
                                        flag_antecipado, flag_fiado, flag_fiado ? id_conta : 0);
    // The list is judged by its effect: a new line or a changed total means that the payment was
    // taken. If both are as before, nothing is redrawn and the typed amount stays in the field.
    if (cdsParcelasPagamentos.linhas().size() == antes && cdsParcelasPagamentos.total_pagamento() == total)
        return;  // refused
    mostraParcelas();
    // While the dialog is being built, the constructor makes a single recount after the advances
    // are in.
    if (!carregando_)
        CalculaValorPago(false);
}

// Takes out one payment line after asking, with "no" as the default answer. An advance stays,
// because it is already recorded for the sale. The row is checked against the list first, since it
// comes from a button that holds a fixed number.
void TfrmControleMesaFechamento::ExcluiParcela(int linha)
{
    if (linha < 0 || linha >= cdsParcelasPagamentos.linhas().size())
        return;
    if (cdsParcelasPagamentos.linhas().at(linha).antecipado) {
        informar(QStringLiteral("Não é possível excluir um pagamento antecipado!"));
        return;
    }
    if (prompt().ask(QStringLiteral("Deseja exluir o registro?"), kTituloAtencao, PromptButtons::SimNao,
                     PromptAnswer::Nao, PromptIcon::Pergunta) != PromptAnswer::Sim)
        return;
    cdsParcelasPagamentos.removeParcela(linha);
    mostraParcelas();
    CalculaValorPago(false);
}

// Rebuilds the rows from the list. Each "Excluir" button holds its row number, so the grid has to
// be rebuilt after each change: when row 0 goes, the former row 1 needs a button that says 0. The
// table owns the items and buttons and disposes of those it replaces.
void TfrmControleMesaFechamento::mostraParcelas()
{
    const QList<ParcelaPagamento>& l = cdsParcelasPagamentos.linhas();
    gridPagamentos->setRowCount(l.size());
    for (int i = 0; i < l.size(); ++i) {
        gridPagamentos->setItem(i, 0, new QTableWidgetItem(l[i].desc_formapag));
        auto* v = new QTableWidgetItem(fechamentoMesaDinheiro(l[i].valor));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridPagamentos->setItem(i, 1, v);
        auto* excluir = new QPushButton(QStringLiteral("Excluir"));
        excluir->setObjectName(QStringLiteral("btExcluirParcela%1").arg(i));
        excluir->setAutoDefault(false);
        connect(excluir, &QPushButton::clicked, this, [this, i] { ExcluiParcela(i); });
        gridPagamentos->setCellWidget(i, 2, excluir);
    }
}

// The totals are computed by cdsVendaMesa when they are asked for, so bringing them up to date is
// only a redraw.
void TfrmControleMesaFechamento::cdsVendaMesaCalcFields() { mostraValores(); }

// Copies the record and the figures to the labels and fields, in that direction only; it changes
// no figure.
void TfrmControleMesaFechamento::mostraValores()
{
    const ValoresFechamentoMesa& v = cdsVendaMesa;
    lbVenda->setText(QString::number(registro.nro_venda));
    lbDescricaoMesa->setText(registro.descricao_mesa);
    lbSubtotal->setText(fechamentoMesaDinheiro(v.valor_venda));
    lbTaxaServico->setText(fechamentoMesaDinheiro(v.valor_tx));
    lbCouvert->setText(fechamentoMesaDinheiro(v.total_couvert()));
    lbDesconto->setText(fechamentoMesaDinheiro(v.desconto));
    lbTotalPagar->setText(fechamentoMesaDinheiro(v.valor_total_venda()));
    lbTotalPago->setText(fechamentoMesaDinheiro(v.total_pago));
    lbRestante->setText(fechamentoMesaDinheiro(v.valor_restante));
    lbTroco->setText(fechamentoMesaDinheiro(v.valor_troco));
    lbValorPessoa->setText(fechamentoMesaDinheiro(v.valor_pessoa()));
    // The earlier state is put back at the end, not simply false, because the constructor also
    // calls this while it is still loading.
    const bool antes = carregando_;
    carregando_ = true;  // showing the record is no change of it
    edDescontoValor->setValue(v.desconto);
    edDescontoPercent->setValue(v.desconto_percent);
    edNroCouvertFem->setValue(v.nro_couvert_f);
    edNroCouvertMasc->setValue(v.nro_couvert_m);
    edvalorcouverfem->setValue(v.couvert_f);
    edvalorcouvermasc->setValue(v.couvert_m);
    // A sale with no head count shows 1, the lowest value of the field. Thanks to the guard this
    // does not write 1 into the record.
    edNroPessoas->setValue(std::max(1, v.nro_pessoas));
    carregando_ = antes;
}

// Recounts paid, remaining and change through the function of the same name in the namespace; the
// qualifier is needed because the method hides it. While something remains, the buttons are lit,
// otherwise they go off, so a fully paid sale takes no further payment. flag_outros true means
// that the change came from elsewhere and the focus stays where it is.
void TfrmControleMesaFechamento::CalculaValorPago(bool flag_outros)
{
    const bool resta = restaurante::CalculaValorPago(cdsVendaMesa, cdsParcelasPagamentos);
    if (resta)
        carregaPagamentosBotoes();
    else
        for (QPushButton* b : {btDinheiro, btDebito, btCredito, btCheque, btOutra, btFiado})
            b->setEnabled(false);
    // The authorization number belongs to one payment and must not pass to the next. The amount
    // then offers what is left: with 64.00 remaining, one click on a form pays the rest.
    edNroAutorizacao->clear();
    edValorPagamento->setValue(cdsVendaMesa.valor_restante);
    mostraValores();
    // The focus moves only on a visible window, so the calls made during construction do not touch
    // it.
    if (!flag_outros && isVisible()) {
        edValorPagamento->setFocus();
        edValorPagamento->selectAll();
    }
}

// Sets the sale's customer; 0 or a negative id means none. A name given by the caller is used as
// it is, and only without one is the register asked. The name for the receipt is filled in only
// while it is empty, so a typed name is kept, also when the customer is changed or removed.
void TfrmControleMesaFechamento::defineCliente(int id_cliente, const std::optional<QString>& nomeCadastro)
{
    registro.cli_001 = std::max(0, id_cliente);
    const QString nome =
        registro.cli_001 <= 0 ? QString() : nomeCadastro ? *nomeCadastro : fechamento::NomeCliente(registro.cli_001);
    lbCliente->setText(nome);
    if (registro.cli_001 > 0 && registro.nome_cliente.isEmpty()) {
        registro.nome_cliente = nome;
        edNomeCliente->setText(nome);
    }
}

// Without a customer there is nothing to change or remove, so the search opens at once. Otherwise
// the menu opens above the button: its own height plus 10 pixels higher.
void TfrmControleMesaFechamento::btClienteClick()
{
    if (registro.cli_001 <= 0) {
        Alterar1Click();
        return;
    }
    mnCliente->popup(btCliente->mapToGlobal(QPoint(0, -10 - mnCliente->sizeHint().height())));
}

// A search that ends without a choice gives no id above 0 and leaves the present customer in
// place.
void TfrmControleMesaFechamento::Alterar1Click()
{
    if (const int id = fechamento::BuscaClienteFechamento(this, modo_touch_); id > 0)
        defineCliente(id);
}

void TfrmControleMesaFechamento::Remover1Click() { defineCliente(0); }

// tag_ has to be set before the dialog ends, since the caller reads it to learn whether the sale
// was closed.
void TfrmControleMesaFechamento::btCancelarClick()
{
    tag_ = 0;
    reject();
}

// The first focus is set here because CalculaValorPago skips it while the window is not visible.
void TfrmControleMesaFechamento::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    edValorPagamento->setFocus();
    edValorPagamento->selectAll();
}

// Handles two things for the watched fields: where Enter goes from the payment amount, and the
// selection on a tap. Other events go on to the base form's filter.
bool TfrmControleMesaFechamento::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edValorPagamento && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Takes over the typed text before the focus leaves the field. Enter then leads to
            // "Dinheiro" while something is still due and cash is available, otherwise to
            // "Confirma"; returning true keeps the key from being handled a second time.
            edValorPagamento->interpretText();
            (cdsVendaMesa.valor_restante != 0 && btDinheiro->isEnabled() ? static_cast<QWidget*>(btDinheiro)
                                                                         : btConfirma)
                ->setFocus();
            return true;
        }
    }
    // With the whole text selected, the next keypad digit replaces the old value and is not added
    // to it. The event is not consumed, so the field still handles its own release.
    if (modo_touch_ && event->type() == QEvent::MouseButtonRelease) {
        if (auto* c = qobject_cast<CampoNumero*>(watched))
            c->selectAll();
        else if (auto* e = qobject_cast<QLineEdit*>(watched))
            e->selectAll();
    }
    return TfrmPadrao::eventFilter(watched, event);
}

// F6 and F7 work only without a modifier, which leaves combinations such as Alt+F6 to the base
// form.
void TfrmControleMesaFechamento::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_F6 || event->key() == Qt::Key_F7)) {
        event->accept();
        finalizaDinheiro(event->key() == Qt::Key_F6);
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && pnTeclado->isVisible()) {
        // the first Esc puts the keypad away, the next one cancels
        event->accept();
        pnTeclado->hide();
        return;
    }
    TfrmPadrao::keyPressEvent(event);
}

// Pays the rest in cash and confirms in one step, by clicking the same buttons the cashier would.
// So the checks of both buttons apply here as well.
void TfrmControleMesaFechamento::finalizaDinheiro(bool imprimir)
{
    // A function key does not take the focus from the field, so the typed text has to be read
    // explicitly. A refused text ends the action before any payment line is added.
    edValorPagamento->interpretText();
    if (!edValorPagamento->valor()) {
        avisar(edValorPagamento->motivoRecusa());
        return;
    }
    // click does nothing on a disabled button. If the sale is already paid in full, no line is
    // added and the closing goes straight to the confirmation.
    btDinheiro->click();
    // Has to come before the click on "Confirma", which reads the box as its first step.
    ckImprimirCupom->setChecked(imprimir);
    btConfirma->click();
}

// Compares the forms used in the payments with their present state and returns true when nothing
// changed. Otherwise it drops the affected lines, reloads the forms, tells the user and returns
// false. btConfirmaClick calls it before recording, and again with a text when the recording
// itself finds a changed form; with a text it reports even if no difference shows here.
bool TfrmControleMesaFechamento::confereFormasParcelas(const QString& textoPadrao)
{
    const QHash<int, fechamento::EstadoForma> agora = fechamento::EstadoFormasPagamento();
    QList<int> ids;
    // Advances are left out: they were paid earlier and are not entered again on this screen.
    for (const fechamento::ParcelaPagamento& p : cdsParcelasPagamentos.linhas())
        if (!p.antecipado)
            ids << p.id_formapgto;
    const QStringList frases = fechamento::MudancasFormas(estadoFormas_, agora, ids);
    if (frases.isEmpty() && textoPadrao.isEmpty())
        return true;
    // the lines of a changed form go (they hold its old kind), and the buttons offer the
    // forms as they now are: the next "Confirmar" records what the cashier enters again
    for (int i = int(cdsParcelasPagamentos.linhas().size()) - 1; i >= 0; --i) {
        const fechamento::ParcelaPagamento& p = cdsParcelasPagamentos.linhas()[i];
        if (!p.antecipado && estadoFormas_.contains(p.id_formapgto) &&
            !fechamento::MudancaForma(estadoFormas_.value(p.id_formapgto), agora).isEmpty())
            cdsParcelasPagamentos.removeParcela(i);
    }
    // Forces carregaPagamentosBotoes to read the forms again, which also replaces estadoFormas_.
    // It has to follow the loop, which still needs the old state, and it makes the new state the
    // basis for the next comparison.
    formasLidas_ = false;
    carregaPagamentosBotoes();
    mostraParcelas();
    CalculaValorPago(false);
    informar(frases.isEmpty() ? textoPadrao
                              : frases.join(QLatin1Char('\n')) +
                                    QStringLiteral("\nNada foi gravado: o pagamento nessa forma foi retirado; "
                                                   "informe-o novamente e confirme."));
    return false;
}

// Wraps confirma and turns each known failure into a message. Except where the handling itself
// drops changed payments, the screen stays as it was, so the cashier can correct and try again.
// After a success the dialog is already accepted and the button stays disabled.
void TfrmControleMesaFechamento::btConfirmaClick()
{
    // Read once, so the choice at the moment of the click holds for the whole closing.
    const bool imprimir = ckImprimirCupom->isChecked();
    // confirma opens further dialogs and may take a while; a disabled button keeps a second click
    // from starting the same closing again. Each path that leaves the screen open enables it
    // again.
    btConfirma->setEnabled(false);
    if (!confereFormasParcelas()) {
        btConfirma->setEnabled(true);
        return;
    }
    try {
        if (confirma(imprimir))
            return;
    } catch (const fechamento::VendaJaEncerrada& e) {
        informar(QString::fromUtf8(e.what()));
    } catch (const fechamento::ItensAlteradosNoFechamento& e) {
        informar(QString::fromUtf8(e.what()));
    } catch (const RecusaNumero& r) {
        avisar(r.mensagem());
    } catch (const fechamento::AntecipadosAlteradosNoFechamento& e) {
        informar(QString::fromUtf8(e.what()));
    } catch (const fechamento::VendaEmFinalizacao& e) {
        informar(QString::fromUtf8(e.what()));
    } catch (const fechamento::CaixaFechadoNoFechamento& e) {
        informar(QString::fromUtf8(e.what()));
        // The register loaded at opening is no longer open, so the user's register is read again
        // into RecProj.
        carregaCaixaUsuario();
    } catch (const fechamento::LimiteFiadoExcedido& e) {
        informar(QString::fromUtf8(e.what()));
    } catch (const fechamento::TrocoSemDinheiroNoCaixa& e) {
        avisar(QString::fromUtf8(e.what()));
    } catch (const fechamento::FormaPagamentoAlteradaNoFechamento& e) {
        // The form changed between the check above and the recording. The same routine now removes
        // the affected lines, with this message as the text if it finds no difference.
        confereFormasParcelas(QString::fromUtf8(e.what()));
    } catch (const fechamento::DocumentoConsumidorInvalido& e) {
        avisar(QString::fromUtf8(e.what()));
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Não foi possível gravar o fechamento da venda. Detalhes do erro:\r\n") +
                    TextoDoErro(e));
    }
    btConfirma->setEnabled(true);
}

// Takes the closing from the checks to the recording. Up to GravaFechamentoMesa, each refusal or
// cancelled dialog returns false with the sale not yet recorded. True means that the dialog has
// been accepted.
bool TfrmControleMesaFechamento::confirma(bool imprimir)
{
    // the closing is an act of its own: the rights as the user's row is now, whatever the
    // screen that opened it read (another terminal may have taken them meanwhile)
    if (!AcessoNoAto(DireitosDaVenda(registro.tipo_venda, modo_touch_)))
        return false;
    // a document that fails its check digits would be refused by the authority: nothing recorded
    if (const QString recusa = fechamento::RecusaDocumentoConsumidor(edCPFCliente->text()); !recusa.isEmpty()) {
        avisar(recusa);
        edCPFCliente->setFocus();
        return false;
    }
    // a discount or couvert refused as typed ends the closing here, naming its field
    for (const CampoNumero* campo : {edDescontoValor, edDescontoPercent, edvalorcouverfem, edvalorcouvermasc})
        campo->value();
    cdsVendaMesaCalcFields();
    // A copy, so the verification, the store-credit sum and the recording work on the same lines
    // even though dialogs open in between.
    const QList<ParcelaPagamento> parcelas = cdsParcelasPagamentos.linhas();
    const VerificacaoPagamentoMesa verificacao =
        VerificaPagamentoMesa(cdsVendaMesa, parcelas, b_permite_troco_todas_formas);
    if (verificacao.recusa) {
        informar(*verificacao.recusa);
        return false;
    }

    // Two store-credit lines of 30.00 and 20.00 are handled as one debt of 50.00: one customer
    // check and one instalment plan.
    double valorFiado = 0;
    for (const ParcelaPagamento& p : parcelas)
        if (p.fiado)
            valorFiado += p.valor;
    int idCliente = registro.cli_001;
    QList<fechamento::ParcelaFiado> plano;
    if (valorFiado > 0) {
        static const fechamento::RecusasSituacaoCliente recusas{
            QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está em observação!"),
            QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está inativo!"),
            QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está no SPC!"),
            QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está Bloqueado!")};
        const bool ok =
            fechamento::VerificaClienteFiado(this, idCliente, round2(valorFiado), b_utiliza_controle_cliente, recusas,
                                             [this] { return fechamento::BuscaClienteFechamento(this, modo_touch_); });
        // A customer picked during the check is kept on the sale even if the check then fails, so
        // the next attempt starts with that customer.
        if (idCliente > 0 && idCliente != registro.cli_001)
            defineCliente(idCliente);
        if (!ok) {
            edValorPagamento->setFocus();
            return false;
        }
        fechamento::TfrmVendaFiadoCrediario fiado(this, registro.id_venda, idCliente, round2(valorFiado));
        executarModal(fiado);
        if (fiado.Tag() != 1)
            return false;
        // The instalment dialog has the last word on the customer, so the id is taken from it
        // again and shown on this screen too.
        idCliente = fiado.id_cliente();
        plano = fiado.cdsParcelasFiado();
        defineCliente(idCliente);
    }

    // Without fiscal issuing, the closing keeps the non-fiscal route and the user is not asked.
    // Leaving the choice of route cancels the confirmation.
    QString rota = kRotaNaoFiscal;
    if (config.emite_fiscal) {
        const std::optional<QString> escolhida = EscolheRotaFiscal(this);
        if (!escolhida)
            return false;
        rota = *escolhida;
    }
    const bool fiscal = rota != kRotaNaoFiscal;
    // Tested before the recording, so that a sale is not closed on a route that has no issuer.
    if (fiscal && !CriaEmissorFiscal(rota)) {
        informar(QStringLiteral("A emissão de %1 não está disponível nesta versão do sistema!")
                     .arg(fechamento::nomeDocumento(rota)));
        return false;
    }
    // The number of copies is asked only when a receipt is to be printed and the configuration
    // allows several; otherwise it is 1.
    const int vias = config.imprime_varias_vias_cupom && imprimir ? fechamento::PerguntaNumeroVias() : 1;

    // Collects what the recording needs from the screen: the figures, the payments and the item
    // and advance data as they were at opening, by which a sale changed meanwhile can be told.
    FechamentoMesa f;
    f.id_venda = registro.id_venda;
    f.nro_venda = registro.nro_venda;
    f.tipo_venda = registro.tipo_venda;
    f.id_caixa = registro.id_caixa;
    f.id_cliente = idCliente;
    f.cpf = edCPFCliente->text().trimmed();
    f.nome_cliente = edNomeCliente->text().trimmed();
    f.valores = cdsVendaMesa;
    f.itens = {registro.nro_itens, registro.total_itens};
    f.antecipados = antecipados_;
    f.parcelas = parcelas;
    f.permiteTrocoTodasFormas = b_permite_troco_todas_formas;
    f.aguardaLiberacao = config.b_aguarda_liberacao;
    f.parcelasFiado = plano;
    f.rota = rota;
    // The issuing is handed over as a function, so GravaFechamentoMesa decides when the document
    // is made. The window only adds the sale and the contingency settings.
    const ResultadoFechamentoMesa r = GravaFechamentoMesa(f, [this](EmissorFiscal& emissor, const QString& rota) {
        return EmiteDocumentoMesa(emissor, rota, registro.id_venda, config.nfce_contingencia,
                                  config.sugerir_nfce_contingencia);
    });
    // Shown before the outcome is looked at, because a notice may come with a success as well as
    // with a failure.
    if (!r.aviso.isEmpty())
        informar(r.aviso);
    switch (r.desfecho) {
    case DesfechoFechamentoMesa::Falhou:
    case DesfechoFechamentoMesa::Mantida:
        return false;
    case DesfechoFechamentoMesa::EncerradaAntes:
        // an earlier attempt's document stood: that closing is the sale's, and what was
        // typed now was not recorded; its receipt is a reprint's
        tag_ = 1;
        accept();
        return true;
    case DesfechoFechamentoMesa::Encerrada:
        break;
    }
    // Has to be set before concluiConfirmacao, since both ways of printing take the number from
    // registro.
    registro.numero_cupom = r.numero_cupom;
    concluiConfirmacao(fiscal, valorFiado > 0, vias, imprimir);
    return true;
}

// Does what follows a recorded closing: password slip, receipt, change for the waiter, drawer and
// preference, then ends the dialog. Counter sales print through the PDV form, tables and tabs
// through ImprimeCupom.
void TfrmControleMesaFechamento::concluiConfirmacao(bool fiscal, bool fiado, int vias, bool imprimir)
{
    const bool balcao = registro.tipo_venda != QLatin1Char('M') && registro.tipo_venda != QLatin1Char('C');
    std::unique_ptr<fechamento::TfrmPDVFechamento> pdv;
    // The PDV form is created only for a counter sale that needs a slip or a receipt; in the other
    // cases the pointer stays null, and the code below tests it.
    if (balcao && (config.utiliza_painel_senha || imprimir))
        pdv.reset(fechamento::TfrmPDVFechamento::Cria(this, registro.id_venda, false, 0, 0, false, true));
    if (pdv && config.utiliza_painel_senha)
        pdv->ImprimePainelSenha();
    if (imprimir && (!fiscal || vias > 1 || fiado)) {
        // A fiscal document counts as one of the copies. Three copies without it print 3 receipts,
        // with it 2. A fiscal sale on store credit with a single copy still prints 1, while one
        // without store credit does not get here.
        const int copias = !fiscal ? vias : (fiado && vias == 1 ? 1 : vias - 1);
        if (balcao && pdv) {
            // The payments, the receipt number and the change are copied from this screen so that
            // the PDV form prints the closing just made.
            for (const ParcelaPagamento& p : cdsParcelasPagamentos.linhas())
                pdv->insereParcela(p.id_formapgto, p.desc_formapag, p.valor, {}, false, false, false);
            pdv->cdsVenda.numero_cupom = registro.numero_cupom;
            pdv->cdsVenda.valor_troco = cdsVendaMesa.valor_troco;
            pdv->ImprimeCupom(false, copias);
        } else if (!balcao) {
            ImprimeCupom(copias);
        }
    }
    pdv.reset();
    cedeTroco();
    if (config.utiliza_gaveta)
        AbrirGaveta(false);
    // Stored only after a completed closing, so a cancelled one does not change the terminal's
    // preference. F6 and F7 also set it, because they go through the same box.
    GravaPreferenciaConfig(kChaveImprimirCupomMesa, imprimir, settings::caminhoConfiguracaoTerminal());
    tag_ = 1;
    accept();
}

// Offers to leave the change to a waiter. It does so only if the configuration allows it and the
// user agrees; leaving the search without a choice records nothing.
void TfrmControleMesaFechamento::cedeTroco()
{
    // Rounded to cents first, so a residue such as 0.004 counts as 0.00 and does not raise the
    // question.
    const double troco = round2(cdsVendaMesa.valor_troco);
    if (!config.cede_troco_garcom || troco <= 0)
        return;
    if (!perguntarSimNao(QStringLiteral("Deseja ceder o troco de RS %1 ao garçom?")
                             .arg(br::formatFloat(QStringLiteral("0.00"), troco))))
        return;
    TfrmBuscaRegistro busca(this, QStringLiteral(" select usu_001, usu_002 from usuarios "), {1},
                            {QStringLiteral("Garçom")}, 0, 1, QStringLiteral(" sit_001=4 and b_funcao_garcom"), 600,
                            550, modo_touch_);
    executarModal(busca);
    if (busca.Tag() == 1 && busca.valor_retorno.toInt() > 0)
        CedeTrocoGarcom(registro.id_caixa, busca.valor_retorno.toInt(), registro.id_venda, troco);
}

// Advances are included, with the "(ANTECIPADO)" that carregaAntecipados added to their names.
QList<CupomPOSPagamento> TfrmControleMesaFechamento::pagamentosCupom() const
{
    QList<CupomPOSPagamento> l;
    for (const ParcelaPagamento& p : cdsParcelasPagamentos.linhas())
        l.append({p.desc_formapag, p.valor});
    return l;
}

// Prints the receipt of a table or tab from the values held by the screen, without reading the
// sale again, so the paper shows the figures that were confirmed.
void TfrmControleMesaFechamento::ImprimeCupom(int vias)
{
    FechamentoContaMesa v;
    v.id_venda = registro.id_venda;
    v.cli_001 = registro.cli_001;
    v.tipo_venda = QString(registro.tipo_venda);
    v.descricao_mesa = registro.descricao_mesa;
    v.obs_mesa = registro.obs_mesa;
    v.nro_venda = registro.nro_venda;
    v.numero_cupom = registro.numero_cupom;
    v.data_abertura = registro.data_abertura;
    // The closing time printed is the clock of this terminal at the moment of printing.
    v.data_fechamento = QDateTime::currentDateTime();
    v.valor_venda = cdsVendaMesa.valor_venda;
    // The discounts given on items and the one given on the whole sale go separately; the first
    // comes from the sale as it was loaded, the second from this screen.
    v.valor_desconto_itens = registro.valor_desconto_itens;
    v.desconto = cdsVendaMesa.desconto;
    v.valor_tx = cdsVendaMesa.valor_tx;
    v.total_couvert = cdsVendaMesa.total_couvert();
    v.valor_total_venda = cdsVendaMesa.valor_total_venda();
    v.nro_itens = int(registro.nro_itens);
    v.nro_pessoas = cdsVendaMesa.nro_pessoas;
    v.valor_pessoa = cdsVendaMesa.valor_pessoa();  // what each still pays after the advances
    v.valor_troco = cdsVendaMesa.valor_troco;
    OpcoesCupomContaMesa o;
    o.agrupa_itens_cupom = config.agrupa_itens_cupom;
    o.taxa_adicional = config.b_taxa_adicional;
    o.nao_cobrar_taxa = ckNaoCobrarTaxa->isChecked();
    o.mensagem_couvert = config.sMensagemCouvert;
    o.mensagem_taxa = config.sMensagemTxServico;
    o.impressora_modo_pos = config.impressora_modo_pos;
    o.impressora_caixa = config.sCamImpCaixa;
    // The namespace function does the printing; the qualifier is needed because the method of the
    // same name hides it.
    restaurante::ImprimeCupom(v, pagamentosCupom(), o, vias, imprimeRelatorio);
}

}  // namespace qvx::restaurante
