/*
 * Closes a sale at the till: the cashier spreads the total over up to three payment lines, and
 * confirming records them, issues a fiscal document if one was chosen, and prints. Cria loads the
 * sale and the constructor fills the screen; after that cdsVendaCalcFields recalculates the totals
 * in cdsVenda as the fields change. Confirma first settles a closing left pending and otherwise
 * runs confirmaPagamento, which checks, asks, locks the sale, writes and ends in
 * concluiConfirmacao. The lists, the kinds used for recording and the comparison with other
 * terminals rest on formas_ and estadoFormas_, which have to be renewed with care for each other.
 */
#include "sales/fechamento/frm_pdv_fechamento.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "platform/rounding.h"
#include "sales/emissao/emissor_fiscal.h"
#include "sales/fechamento/cliente_fechamento.h"
#include "sales/fechamento/cupom_fechamento.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/frm_chama_fiscal.h"
#include "shell/db/db_error.h"
#include "shell/db/repeticao_transacao.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"
#include "shell/postings/conta_cliente.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/situacoes.h"
#include "shell/users/permissoes.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::fechamento {

namespace {

// Hands back the same pointer, so a widget can be created, named and stored in its member in one
// expression.
template <class W>
W* nomeado(W* w, const QString& nome)
{
    w->setObjectName(nome);
    return w;
}

QString dinheiroFechamento(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }

QString configTexto(const char* chave) { return LerStringConfig(QLatin1String(chave), settings::caminhoConfiguracaoTerminal(), {}); }
bool configLogico(const char* chave) { return LerBooleanConfig(QLatin1String(chave), settings::caminhoConfiguracaoTerminal(), false); }

const QString kChaveImprimirCupom = QStringLiteral("PRE_FECHAMENTOPDVCKIMPCUPOM");
const QString kLugarCaixa = QStringLiteral("CAIXA");

void erroFiscal(const QString& texto) { mostrarErro(texto); }

}  // namespace

// Returns null, after telling the cashier why, when the user has no open till or the sale cannot
// be closed, so the caller has to test the result. Reprint mode passes both tests: it needs no
// till, and a sale that does not load still gives a window.
TfrmPDVFechamento* TfrmPDVFechamento::Cria(QWidget* owner, int id_venda, bool modo_devolucao_pdv,
                                           double valor_devolucao, double valor_desconto_atacado,
                                           bool bAtingiuQtdeAtacado, bool bReemprimirCupom)
{
    carregaCaixaUsuario();
    if (RecProj.iIDCaixa <= 0 && !bReemprimirCupom) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + RecProj.sUsuario + QStringLiteral("!"));
        return nullptr;
    }
    std::optional<VendaFechamento> venda = CarregaVendaFechamento(id_venda, RecProj.iIDCaixa, !bReemprimirCupom);
    if (!venda) {
        if (!bReemprimirCupom) {
            informar(QStringLiteral("Não é possível encerrar esta venda!"));
            return nullptr;
        }
        // A stand-alone id is enough for a reprint, because ReimpressaoCupom tries to load the
        // sale again before it prints.
        venda = VendaFechamento{};
        venda->id_venda = id_venda;
    }
    return new TfrmPDVFechamento(owner, *venda, modo_devolucao_pdv, valor_devolucao, valor_desconto_atacado,
                                 bAtingiuQtdeAtacado);
}

TfrmPDVFechamento::TfrmPDVFechamento(QWidget* owner, const VendaFechamento& venda, bool modo_devolucao_pdv,
                                     double valor_devolucao, double valor_desconto_atacado, bool bAtingiuQtdeAtacado)
    : TfrmPadrao(owner), cdsVenda(venda), devolucao_(modo_devolucao_pdv), descontoAtacado_(valor_desconto_atacado),
      atingiuAtacado_(bAtingiuQtdeAtacado)
{
    setObjectName(QStringLiteral("frmPDVFechamento"));
    setWindowTitle(QStringLiteral("Venda - Fechamento"));
    // The order matters: the controls must exist before the lists are filled, and preparaValores
    // looks its forms up in those lists. leConfiguracao needs cdsVenda.tipo_venda, which the
    // initializer list has already set.
    criaControles();
    carregaFormas();
    leConfiguracao();
    preparaValores(valor_devolucao);
    defineCliente(cdsVenda.cli_001);
    ckImprimirCupom->setChecked(LerBooleanConfig(kChaveImprimirCupom, settings::caminhoConfiguracaoTerminal(), false));
}

void TfrmPDVFechamento::criaControles()
{
    lbValorTotal = nomeado(new QLabel, QStringLiteral("lbValorTotal"));
    lbValorPagar = nomeado(new QLabel, QStringLiteral("lbValorPagar"));
    lbTotalPago = nomeado(new QLabel, QStringLiteral("lbTotalPago"));
    lbTroco = nomeado(new QLabel, QStringLiteral("lbTroco"));
    lbDataAtual = nomeado(new QLabel, QStringLiteral("lbDataAtual"));
    lbCliente = nomeado(new QLabel, QStringLiteral("lbCliente"));
    cbTipoDesconto = nomeado(new QComboBox, QStringLiteral("cbTipoDesconto"));
    // The entries must keep the order of TipoDescontoAcrescimo, because cdsVendaCalcFields casts
    // the current index straight to that enum.
    cbTipoDesconto->addItems({QStringLiteral("Desconto - %"), QStringLiteral("Desconto - R$"),
                              QStringLiteral("Acréscimo - %"), QStringLiteral("Acréscimo - R$")});
    edDescontoAcrescimo = nomeado(new CampoNumero, QStringLiteral("edDescontoAcrescimo"));
    edDescontoAcrescimo->setDecimals(2);
    edDescontoAcrescimo->setRange(0, 99999999);
    edDescontoAcrescimo->setNomeCampo(QStringLiteral("Desconto/Acréscimo"));
    auto* grade = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        cbFormaPag[i] = nomeado(new QComboBox, QStringLiteral("cbFormaPag%1").arg(i + 1));
        edValorPag[i] = nomeado(new CampoNumero, QStringLiteral("edValorPag%1").arg(i + 1));
        edValorPag[i]->setDecimals(2);
        edValorPag[i]->setRange(0, 99999999);
        edValorPag[i]->setNomeCampo(QStringLiteral("Valor do pagamento %1").arg(i + 1));
        // The filter brings the focus events of these fields to eventFilter, which suggests the
        // amount still due or opens the list.
        edValorPag[i]->installEventFilter(this);
        cbFormaPag[i]->installEventFilter(this);
        grade->addWidget(cbFormaPag[i], i, 0);
        grade->addWidget(edValorPag[i], i, 1);
        // Connected only after the decimals and range are set: a recalculation reads all three
        // amount fields, and on the first pass of this loop the other two do not exist yet.
        connect(edValorPag[i], &CampoNumero::valueChanged, this, [this] { cdsVendaCalcFields(); });
        // The totals follow each change of value, but which lines are open and where the focus
        // goes is decided only when the cashier finishes the field.
        connect(edValorPag[i], &CampoNumero::editingFinished, this, [this, i] { ValorPagamentoSaida(i); });
    }
    ckImprimirCupom = nomeado(new QCheckBox(QStringLiteral("IMPRIMIR CUPOM")), QStringLiteral("ckImprimirCupom"));
    btConfirma = nomeado(new QPushButton(QStringLiteral("Confirma")), QStringLiteral("btConfirma"));
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar")), QStringLiteral("btCancelar"));
    FechaComEsc(btCancelar);
    btCliente = nomeado(new QPushButton(QStringLiteral("Cliente")), QStringLiteral("btCliente"));
    menuCliente_ = new QMenu(this);
    acAlterarCliente = menuCliente_->addAction(QStringLiteral("Alterar"));
    acRemoverCliente = menuCliente_->addAction(QStringLiteral("Remover"));

    auto* totais = new QFormLayout;
    totais->addRow(QStringLiteral("VALOR TOTAL:"), lbValorTotal);
    totais->addRow(QStringLiteral("VALOR A PAGAR"), lbValorPagar);
    totais->addRow(QStringLiteral("TOTAL PAGO"), lbTotalPago);
    totais->addRow(QStringLiteral("TROCO"), lbTroco);
    auto* desconto = new QHBoxLayout;
    desconto->addWidget(cbTipoDesconto);
    desconto->addWidget(edDescontoAcrescimo);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btCliente);
    botoes->addWidget(lbCliente, 1);
    botoes->addWidget(ckImprimirCupom);
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    // The rows are appended to the layout of the base form, which has to be a QVBoxLayout by now;
    // for any other kind the cast gives null.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(lbDataAtual);
    layout->addLayout(totais);
    layout->addLayout(desconto);
    layout->addLayout(grade);
    layout->addLayout(botoes);

    // These two are connected last because the recalculation also writes to the labels and reads
    // the payment fields. Filling the list of discount types earlier therefore triggers nothing.
    connect(cbTipoDesconto, &QComboBox::currentIndexChanged, this, [this] { cdsVendaCalcFields(); });
    connect(edDescontoAcrescimo, &CampoNumero::valueChanged, this, [this] { cdsVendaCalcFields(); });
    connect(btConfirma, &QPushButton::clicked, this, &TfrmPDVFechamento::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmPDVFechamento::Cancelar);
    connect(btCliente, &QPushButton::clicked, this, &TfrmPDVFechamento::btClienteClick);
    connect(acAlterarCliente, &QAction::triggered, this, &TfrmPDVFechamento::AlterarCliente);
    connect(acRemoverCliente, &QAction::triggered, this, &TfrmPDVFechamento::RemoverCliente);
    // The setting is tested at each key press, not here, since leConfiguracao runs only after the
    // controls are created.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] {
        if (cfg_.utilizaGaveta)
            AbrirGaveta(false);
    });
}

// The company's active forms of `estado`, with their kinds, as the lists offer them.
QList<FormaPagamento> TfrmPDVFechamento::formasDe(const QHash<int, EstadoForma>& estado)
{
    QList<FormaPagamento> formas;
    // A form counts as cash when its sfi_codigo is 1; carregaPagamentosGravados applies the same
    // test in its query, and the two have to stay alike.
    for (const EstadoForma& f : FormasAtivasEmOrdem(estado))
        formas.append({f.for_001, f.descricao, f.devolucao, f.fiado, f.sfi_codigo == 1, f.id_conta});
    return formas;
}

// Renews the snapshot, formas_ and the three lists from one read, so they agree with each other.
// It only appends to the lists; a caller that runs it again has to clear them first, as
// recarregaFormas does.
void TfrmPDVFechamento::carregaFormas()
{
    estadoFormas_ = EstadoFormasPagamento();
    formas_ = formasDe(estadoFormas_);
    for (int linha = 0; linha < 3; ++linha) {
        // The blank entry with id 0 sits at index 0 in each list. That is why other methods take
        // an index above 0 as a real form, and why forma finds nothing for a blank line.
        cbFormaPag[linha]->addItem(QString(), 0);
        for (const FormaPagamento& f : formas_)
            if (linha == 0 ? f.b_devolucao == devolucao_ : !f.b_devolucao)
                cbFormaPag[linha]->addItem(f.for_002, f.for_001);
    }
}

// Rebuilds the lists from the database while keeping the cashier's choices. The lists' signals are
// blocked meanwhile, so the passing states of clearing and refilling reach no listener.
void TfrmPDVFechamento::recarregaFormas()
{
    std::array<int, 3> escolhidas{};
    for (int linha = 0; linha < 3; ++linha) {
        // The choice is kept by id because positions shift: if the form at index 2 is gone, the
        // one chosen at index 3 is found again at index 2.
        escolhidas[linha] = cbFormaPag[linha]->currentData().toInt();
        cbFormaPag[linha]->blockSignals(true);
        cbFormaPag[linha]->clear();
    }
    // Fills all three lists in one call, so all of them have to be cleared before it, and the
    // choices can be restored only after it.
    carregaFormas();
    for (int linha = 0; linha < 3; ++linha) {
        // a form no longer offered leaves its line without a form
        cbFormaPag[linha]->setCurrentIndex(std::max(0, cbFormaPag[linha]->findData(escolhidas[linha])));
        cbFormaPag[linha]->blockSignals(false);
    }
}

// Gives three ids, one per line, with 0 for a blank line and repeats kept; MudancasFormas drops
// both. A form chosen on a line without an amount is included too.
QList<int> TfrmPDVFechamento::formasEscolhidas() const
{
    QList<int> ids;
    for (int linha = 0; linha < 3; ++linha)
        ids << cbFormaPag[linha]->currentData().toInt();
    return ids;
}

// Returns true when the closing may go on, also after a mere change of kind, and false when a
// chosen form can no longer be used. In that case the lists have been rebuilt and the cashier has
// to choose again.
bool TfrmPDVFechamento::confereFormasEscolhidas()
{
    const QHash<int, EstadoForma> agora = EstadoFormasPagamento();
    // the closing is recorded with the kinds of this read
    formas_ = formasDe(agora);
    // Compares with the snapshot the screen has been working from, so a change made at any moment
    // since that read is noticed.
    const QStringList frases = MudancasFormas(estadoFormas_, agora, formasEscolhidas());
    if (frases.isEmpty())
        return true;
    // One unusable form among the three is enough to stop the closing, even if the other changes
    // are only of kind.
    bool indisponivel = false;
    for (const int id : formasEscolhidas())
        if (estadoFormas_.contains(id) && FormaIndisponivel(estadoFormas_.value(id), agora))
            indisponivel = true;
    if (!indisponivel) {
        // another kind: the lines are recorded as the form now is, and the cashier is told so
        estadoFormas_ = agora;
        // As the snapshot has just been moved forward, confirming again does not repeat the same
        // notice.
        informar(frases.join(QLatin1Char('\n')) + QStringLiteral("\nA venda é fechada com a forma como ela é agora."));
        return true;
    }
    // The sentences were built before this call, which replaces the snapshot they compare against.
    recarregaFormas();
    informar(frases.join(QLatin1Char('\n')) +
             QStringLiteral("\nNada foi gravado: escolha outra forma de pagamento e confirme novamente."));
    return false;
}

void TfrmPDVFechamento::leConfiguracao()
{
    cfg_.modoImpCaixa = LerIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), 0);
    cfg_.impressoraCaixa = configTexto("CAMIMPCAIXA");
    cfg_.utilizaGaveta = configLogico("CKUTILIZAGAVETA");
    cfg_.nfceContingencia = configLogico("CKNFCEEMITIREMCONTINGENCIA");
    cfg_.nfceSugerirContingencia = configLogico("CKNFCESUGERIRCONTINGENCIA");
    // The sale type selects which set of keys applies. Type P turns the fiscal choice on without a
    // setting, while type B reads it from one; the password panel and the fixed two copies are
    // read for type B alone. For another type these fields of cfg_ keep their earlier values.
    if (cdsVenda.tipo_venda == QLatin1String("P")) {
        cfg_.permiteDesconto = configLogico("CKPERMITEDESCONTOFECHAMENTOPDV");
        cfg_.mensagemFinal = configTexto("EDMENSAGEMTXSERVICOPDV");
        cfg_.variasVias = configLogico("CKIMPRIMIRVARIASVIASCUPOMPDV");
        cfg_.emiteFiscal = true;
    } else if (cdsVenda.tipo_venda == QLatin1String("B")) {
        cfg_.permiteDesconto = configLogico("CKPERMITEDESCONTOFECHAMENTOBALCAO");
        cfg_.mensagemFinal = configTexto("EDMENSAGEMTXSERVICOBALCAO");
        cfg_.utilizaPainelSenha = configLogico("CKUTILIZAPAINELSENHABALCAO");
        cfg_.emiteFiscal = configLogico("CKEMITEFISCALBALCAO");
        cfg_.variasVias = configLogico("CKIMPRIMIRVARIASVIASCUPOMBALCAO");
        cfg_.duasVias = configLogico("CKIMPRIMIRDUASVIASCUPOMBALCAO");
    }
    // The two company flags may have come with the sale, which saves the query below.
    if (cdsVenda.empresa_lida) {
        cfg_.utilizaControleCliente = cdsVenda.utiliza_controle_cliente;
        cfg_.permiteTrocoTodasFormas = cdsVenda.permite_troco_todas_formas;
        return;
    }
    const db::Result e = db::mainConnection().execPrepared(
        QStringLiteral("select b_utiliza_controle_cliente, b_permite_troco_todas_formas from empresas "
                       "where emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    // Without a company row both flags keep the values cfg_ already had.
    if (e.rowCount()) {
        cfg_.utilizaControleCliente = e.value(0, 0).toBool();
        cfg_.permiteTrocoTodasFormas = e.value(0, 1).toBool();
    }
}

void TfrmPDVFechamento::preparaValores(double valor_devolucao)
{
    if (devolucao_) {
        cdsVendaCalcFields();
        // line 1 lists the return forms only when one exists
        int indice = -1;
        for (const FormaPagamento& f : formas_)
            if (f.b_devolucao && indice < 0)
                indice = cbFormaPag[0]->findData(f.for_001);
        // Index 0 is the blank entry, so only an index above 0 is a return form. Otherwise the
        // first real entry is taken, or the blank one when the list holds nothing else: with a
        // count of 1, min(1, 0) gives 0.
        cbFormaPag[0]->setCurrentIndex(indice > 0 ? indice : std::min(1, cbFormaPag[0]->count() - 1));
        edValorPag[0]->setValue(std::min(valor_devolucao, cdsVenda.valor_total_venda));
        // The amount is locked only if a return form was found. ValorPagamentoEntrada respects the
        // lock and does not fill a read-only field.
        edValorPag[0]->setReadOnly(indice > 0);
    } else {
        const int indice = cdsVenda.id_formapgto_orcamento > 0
                               ? cbFormaPag[0]->findData(cdsVenda.id_formapgto_orcamento)
                               : -1;
        cbFormaPag[0]->setCurrentIndex(indice > 0 ? indice : std::min(1, cbFormaPag[0]->count() - 1));
    }
    if (cdsVenda.desconto > 0) {
        cbTipoDesconto->setCurrentIndex(int(TipoDescontoAcrescimo::DescontoValor));
        edDescontoAcrescimo->setValue(cdsVenda.desconto);
    } else if (cdsVenda.acrescimo > 0) {
        cbTipoDesconto->setCurrentIndex(int(TipoDescontoAcrescimo::AcrescimoValor));
        edDescontoAcrescimo->setValue(cdsVenda.acrescimo);
    }
    cdsVendaCalcFields();
}

// Recalculates on show, which also renews the displayed date and time. The focus goes to the first
// enabled list, and if that list is blank eventFilter opens it.
void TfrmPDVFechamento::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    cdsVendaCalcFields();
    for (QComboBox* c : cbFormaPag)
        if (c->isEnabled()) {
            c->setFocus();
            break;
        }
}

// Reacts to focus only and passes the event on to the base class, so the fields still handle it
// themselves. A list with no form chosen opens by itself, which spares the cashier a key.
bool TfrmPDVFechamento::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < 3; ++i) {
            if (watched == edValorPag[i])
                ValorPagamentoEntrada(i);
            if (watched == cbFormaPag[i] && cbFormaPag[i]->currentIndex() <= 0 && cbFormaPag[i]->isVisible())
                cbFormaPag[i]->showPopup();
        }
    }
    return TfrmPadrao::eventFilter(watched, event);
}

// The single place where the screen's fields become totals. It overwrites the discount, surcharge,
// total, paid, remaining and change values of cdsVenda, so a value set there by other means lasts
// only until the next call.
void TfrmPDVFechamento::cdsVendaCalcFields()
{
    // Ignores a call that arrives while a calculation is still running, so a signal raised on the
    // way cannot start it again.
    if (calculando_)
        return;
    calculando_ = true;
    // Starts from total_itens and not from the total it writes back; otherwise each further call
    // would apply the discount once more.
    const TotaisFechamento t =
        CalculaTotais(cdsVenda.total_itens, TipoDescontoAcrescimo(cbTipoDesconto->currentIndex()),
                      ParcelaDoTotal(edDescontoAcrescimo),
                      {ParcelaDoTotal(edValorPag[0]), ParcelaDoTotal(edValorPag[1]), ParcelaDoTotal(edValorPag[2])});
    // The confirmation, the recorded data and the receipt take their figures from cdsVenda, not
    // from the labels.
    cdsVenda.desconto = t.desconto;
    cdsVenda.acrescimo = t.acrescimo;
    cdsVenda.valor_total_venda = t.valor_total_venda;
    cdsVenda.total_pago = t.total_pago;
    cdsVenda.valor_restante = t.valor_restante;
    cdsVenda.valor_troco = t.valor_troco;
    lbValorTotal->setText(dinheiroFechamento(t.valor_total_venda));
    lbValorPagar->setText(dinheiroFechamento(t.valor_restante));
    lbTotalPago->setText(dinheiroFechamento(t.total_pago));
    lbTroco->setText(dinheiroFechamento(t.valor_troco));
    lbDataAtual->setText(br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), QDateTime::currentDateTime()));
    calculando_ = false;
}

// Offers the amount still due when the cashier enters a payment field. If valor_restante is 40.00,
// an empty field receives 40.00, while an amount already typed is left as it is.
void TfrmPDVFechamento::ValorPagamentoEntrada(int linha)
{
    cdsVendaCalcFields();
    if (cdsVenda.valor_restante > 0 && edValorPag[linha]->valor() == 0.0 && !edValorPag[linha]->isReadOnly())
        edValorPag[linha]->setValue(cdsVenda.valor_restante);
}

void TfrmPDVFechamento::ValorPagamentoSaida(int linha)
{
    cdsVendaCalcFields();
    // Paying more than the total counts as settled too; the excess is change.
    const bool quitado = cdsVenda.valor_restante <= 0;
    const auto temValor = [this](int i) { return ParcelaDoTotal(edValorPag[i]) > 0; };
    const auto habilita = [this](int i, bool sim) {
        cbFormaPag[i]->setEnabled(sim);
        edValorPag[i]->setEnabled(sim);
    };
    if (linha == 0) {
        if (quitado) {
            habilita(1, temValor(1));
            habilita(2, temValor(1) && temValor(2));
            btConfirma->setFocus();
        } else {
            habilita(1, true);
            habilita(2, temValor(1));
            cbFormaPag[1]->setFocus();
        }
    } else if (linha == 1) {
        habilita(2, !quitado);
        (quitado ? static_cast<QWidget*>(btConfirma) : cbFormaPag[2])->setFocus();
    } else {
        (quitado ? static_cast<QWidget*>(btConfirma) : cbFormaPag[0])->setFocus();
    }
}

// Returns null for a blank line or for a form no longer in formas_. The pointer leads into formas_
// itself, so it must not be kept across carregaFormas or confereFormasEscolhidas, which replace
// that list.
const FormaPagamento* TfrmPDVFechamento::forma(int linha) const
{
    const int id = cbFormaPag[linha]->currentData().toInt();
    for (const FormaPagamento& f : formas_)
        if (f.for_001 == id)
            return &f;
    return nullptr;
}

// Takes the screen's lines as plain data for the checks and the recording. A line without a form
// has id 0 and is neither cash nor store credit, but keeps its amount.
LinhasPagamento TfrmPDVFechamento::linhas() const
{
    LinhasPagamento l;
    for (int i = 0; i < 3; ++i) {
        const FormaPagamento* f = forma(i);
        l[i] = {f ? f->for_001 : 0, edValorPag[i]->value(), f && f->dinheiro, f && f->b_fiado};
    }
    return l;
}

void TfrmPDVFechamento::defineCliente(int id_cliente)
{
    // Any id of zero or below is stored as 0, which stands for a sale without a customer; its name
    // is then empty.
    cdsVenda.cli_001 = std::max(0, id_cliente);
    cdsVenda.nome_cliente = cdsVenda.cli_001 > 0 ? NomeCliente(cdsVenda.cli_001) : QString();
    lbCliente->setText(cdsVenda.nome_cliente);
    // with a customer the button offers to change or remove him
    btCliente->setMenu(cdsVenda.cli_001 > 0 ? menuCliente_ : nullptr);
}

int TfrmPDVFechamento::buscaCliente() { return BuscaClienteFechamento(this, false); }

void TfrmPDVFechamento::btClienteClick()
{
    // With a customer set, the button's menu offers the choice, so the click itself starts the
    // search only while there is none.
    if (cdsVenda.cli_001 <= 0)
        AlterarCliente();
}

void TfrmPDVFechamento::AlterarCliente()
{
    // A search that returns no id leaves the present customer in place.
    if (const int id = buscaCliente(); id > 0)
        defineCliente(id);
}

void TfrmPDVFechamento::RemoverCliente() { defineCliente(0); }

void TfrmPDVFechamento::Cancelar()
{
    // The outcome is left in tag_ as well as in the dialog result: 0 here, 1 from
    // concluiConfirmacao.
    tag_ = 0;
    reject();
}

// The button is disabled for the whole run, so a second click cannot start another closing while a
// dialog or the fiscal issue is under way. Each path that leaves the window open has to enable it
// again, including any handler added here.
void TfrmPDVFechamento::Confirma()
{
    btConfirma->setEnabled(false);
    try {
        // The pending closing comes first: when it returns true the matter is dealt with, and a
        // new closing is not even attempted.
        if (!retomaFechamentoPendente() && !confirmaPagamento())
            btConfirma->setEnabled(true);
    } catch (const RecusaNumero& r) {
        avisar(r.mensagem());
        btConfirma->setEnabled(true);
    } catch (const VendaJaEncerrada& e) {
        informar(QString::fromUtf8(e.what()));
        btConfirma->setEnabled(true);
    } catch (const VendaEmFinalizacao& e) {
        informar(QString::fromUtf8(e.what()));
        btConfirma->setEnabled(true);
    } catch (const CaixaFechadoNoFechamento& e) {
        informar(QString::fromUtf8(e.what()));
        // The recording found the till closed, so the user's till is loaded again before another
        // attempt.
        carregaCaixaUsuario();
        btConfirma->setEnabled(true);
    } catch (const LimiteFiadoExcedido& e) {
        informar(QString::fromUtf8(e.what()));
        btConfirma->setEnabled(true);
    } catch (const TrocoSemDinheiroNoCaixa& e) {
        avisar(QString::fromUtf8(e.what()));
        btConfirma->setEnabled(true);
    } catch (const OrcamentoEmOutraVenda& e) {
        informar(QString::fromUtf8(e.what()));
        btConfirma->setEnabled(true);
    } catch (const FormaPagamentoAlteradaNoFechamento& e) {
        // changed between the confirmation and the recording: said which and how, and the
        // lists offer the forms as they now are
        const QHash<int, EstadoForma> agora = EstadoFormasPagamento();
        // The sentences must be built before recarregaFormas replaces estadoFormas_. Afterwards
        // both sides would show the present state and no change would be found; the exception's
        // own text is used when there is none to name.
        const QStringList frases = MudancasFormas(estadoFormas_, agora, formasEscolhidas());
        recarregaFormas();
        informar(frases.isEmpty() ? QString::fromUtf8(e.what())
                                  : frases.join(QLatin1Char('\n')) +
                                        QStringLiteral("\nNada foi gravado: confira os pagamentos e confirme novamente."));
        btConfirma->setEnabled(true);
    } catch (const db::DbError& e) {
        // The general database handler stands after the specific ones, so a refusal with a handler
        // of its own is told in its own words.
        mostrarErro(QStringLiteral("Não foi possível gravar o fechamento da venda. Detalhes do erro:\r\n") +
                    TextoDoErro(e));
        btConfirma->setEnabled(true);
    }
}

// A closing written before its fiscal document by an attempt that did not finish, here or
// on another terminal: the recovery of src/sales/fechamento completes or undoes it.
bool TfrmPDVFechamento::retomaFechamentoPendente()
{
    // The issue is passed in as a function, so a resumed closing goes through the same
    // emiteDocumento, with the same messages and offline rules, as a new one.
    const RetomadaFechamento r = fechamento::retomaFechamentoPendente(
        cdsVenda.id_venda, [this](EmissorFiscal& emissor, const QString& rota) { return emiteDocumento(emissor, rota); });
    switch (r.desfecho) {
    // Nothing is pending any more in these two cases, and false lets Confirma go on with an
    // ordinary closing.
    case DesfechoRetomada::SemPendencia:
    case DesfechoRetomada::Desfeita:
        return false;
    case DesfechoRetomada::Mantida:
        if (!r.aviso.isEmpty())
            informar(r.aviso);
        // the cashier tries again once the document can be issued
        btConfirma->setEnabled(true);
        return true;
    case DesfechoRetomada::Concluida:
        break;
    }
    cdsVenda.valor_total_venda = r.pendente.valor_venda;
    carregaPagamentosGravados();
    // With a fiscal document, no store credit and one copy, concluiConfirmacao works out 1 - 1 = 0
    // copies, so it prints no receipt here but still runs its other steps.
    concluiConfirmacao(true, false, 1);
    return true;
}

// Runs the same recovery for a caller outside the confirmation and hands it the outcome. It
// neither prints nor closes the window, and it shows no notice about the outcome itself.
fechamento::RetomadaFechamento TfrmPDVFechamento::RetomaPendente()
{
    return fechamento::retomaFechamentoPendente(
        cdsVenda.id_venda, [this](EmissorFiscal& emissor, const QString& rota) { return emiteDocumento(emissor, rota); });
}

// Returns true only after the sale is recorded and finished; each false leaves the window open
// with the reason told or a question declined. Failures of the recording itself leave as
// exceptions for Confirma. The questions about customer, instalments, route and copies come before
// the lock, so the sale is not held while the cashier answers them.
bool TfrmPDVFechamento::confirmaPagamento()
{
    // the kinds as they are now: a form changed on another terminal since the screen opened
    // (a card turned store credit) is closed as what it now is, and one deactivated is named
    if (!confereFormasEscolhidas())
        return false;
    // a refused number ends the closing here, naming its field, before anything is written
    for (const CampoNumero* campo : {edDescontoAcrescimo, edValorPag[0], edValorPag[1], edValorPag[2]})
        campo->value();
    // Renews the totals, so the checks below judge the amounts as they now stand in the fields.
    cdsVendaCalcFields();
    // a percent above 100 or an amount above the sale would close it at a negative total
    if (roundCents(cdsVenda.desconto - cdsVenda.total_itens) > 0.001) {
        informar(QStringLiteral("O desconto não pode ser maior que o valor da venda."));
        edDescontoAcrescimo->setFocus();
        return false;
    }
    // A sale discounted down to zero stops here too, since nothing is paid on it.
    if (cdsVenda.total_pago <= 0) {
        informar(QStringLiteral("O valor total está zerado. Favor informar o valor!"));
        return false;
    }
    // Reaching the wholesale quantity allows a discount even where the setting forbids it.
    if (!cfg_.permiteDesconto && cdsVenda.desconto > 0 && !atingiuAtacado_) {
        informar(QStringLiteral("Não é permitido desconto na venda!"));
        return false;
    }
    // The rounded difference is compared with a small margin, so noise in the doubles does not
    // refuse a full payment: 99.99 against 100.00 gives -0.01 and is refused, while a gap of
    // 0.0004 rounds to zero and passes.
    if (roundCents(cdsVenda.total_pago - cdsVenda.valor_total_venda) < -0.001) {
        informar(QStringLiteral("O valor recebido é inferior ao valor da venda!"));
        return false;
    }
    LinhasPagamento l = linhas();
    const EscolhaTroco troco = EscolheLinhaTroco(l, cdsVenda.valor_troco, cfg_.permiteTrocoTodasFormas);
    if (troco.recusa) {
        informar(troco.recusa->mensagem);
        return false;
    }
    if (const auto recusa = VerificaFormasPagamento(l)) {
        informar(recusa->mensagem);
        // A negative line means the refusal belongs to no single line, and the focus stays where
        // it is.
        if (recusa->linha >= 0)
            cbFormaPag[recusa->linha]->setFocus();
        return false;
    }

    double valorFiado = 0;
    int contaFiado = 0;
    QString nomeFormaFiado;  // in return mode line 1 is recorded, and printed, as the store-credit form
    if (devolucao_) {
        const db::Result f = db::mainConnection().execPrepared(
            QStringLiteral("select id_conta, for_001, for_002 from formapgto where b_fiado and emp_001 = :emp and sit_001 = :ativo "
                           "order by for_001 limit 1"),
            {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("ativo"), situacao::kAtivo}});
        if (!f.rowCount()) {
            informar(QStringLiteral("Não foi encontrada uma forma de pagamento do tipo Fiado/Crediário!"));
            return false;
        }
        contaFiado = f.value(0, 0).toInt();
        l[0].id_formapgto = f.value(0, 1).toInt();
        nomeFormaFiado = f.value(0, 2).toString();
        valorFiado = l[0].valor + (l[1].fiado ? l[1].valor : 0) + (l[2].fiado ? l[2].valor : 0);
    } else {
        // Takes the first store-credit line with an amount and stops, so the amount and the
        // account belong to the same line. forma(i) cannot be null here, because linhas marks a
        // line as store credit only after finding its form.
        for (int i = 0; i < 3; ++i)
            if (l[i].valor > 0 && l[i].fiado) {
                valorFiado = l[i].valor;
                contaFiado = forma(i)->id_conta;
                break;
            }
    }

    QList<ParcelaFiado> parcelas;
    // A local copy, since the check and the instalment dialog may settle on another customer. The
    // screen takes him over only after the dialog is confirmed, so giving up leaves the shown
    // customer unchanged.
    int idCliente = cdsVenda.cli_001;
    if (valorFiado > 0) {
        if (!verificaCliente(idCliente, valorFiado))
            return false;
        TfrmVendaFiadoCrediario fiado(this, cdsVenda.id_venda, idCliente, valorFiado);
        executarModal(fiado);
        // Anything but 1 means the instalments were not confirmed, and the closing ends before a
        // single write.
        if (fiado.Tag() != 1)
            return false;
        idCliente = fiado.id_cliente();
        parcelas = fiado.cdsParcelasFiado();
        defineCliente(idCliente);
    }

    // The customer's document is checked while nothing has been written, so a refusal needs no
    // undoing.
    if (const QString recusa = RecusaDocumentoConsumidor(cdsVenda.cpf_cliente); !recusa.isEmpty()) {
        avisar(recusa);
        return false;
    }
    // The route starts as non-fiscal and is asked for only where the settings allow a fiscal
    // document. An empty answer means the cashier backed out, which is not the same as choosing
    // the non-fiscal route.
    QString rota = kRotaNaoFiscal;
    if (cfg_.emiteFiscal) {
        const std::optional<QString> escolhida = EscolheRotaFiscal(this);
        if (!escolhida)
            return false;
        rota = *escolhida;
    }
    std::unique_ptr<EmissorFiscal> emissor;
    // The emitter stays null for a non-fiscal closing, and that null is what selects the way of
    // recording further down.
    if (rota != kRotaNaoFiscal) {
        emissor = CriaEmissorFiscal(rota);
        if (!emissor) {
            informar(QStringLiteral("A emissão de %1 não está disponível nesta versão do sistema!").arg(nomeDocumento(rota)));
            return false;
        }
    }
    // Settled now because it may ask the cashier; further down the sale is already locked.
    const int vias = numeroVias();

    // Gathers all that the recording needs in one value, so a repeated attempt after a conflict
    // starts from the same figures and asks nothing again.
    DadosFechamento d;
    d.id_venda = cdsVenda.id_venda;
    d.nro_venda = cdsVenda.nro_venda;
    d.id_caixa = cdsVenda.id_caixa;
    d.id_cliente = idCliente;
    d.cpf = cdsVenda.cpf_cliente;
    d.rota = rota;
    d.valor_venda = cdsVenda.valor_total_venda;
    d.acrescimos = cdsVenda.acrescimo;  // the couvert is not charged in this closing
    d.descontos = cdsVenda.desconto;
    d.linhas = l;
    d.linhaTroco = troco.linha;
    d.troco = cdsVenda.valor_troco;
    d.valor_fiado = valorFiado;
    d.id_conta_fiado = contaFiado;
    d.parcelasFiado = parcelas;
    // Carries the kind each used form had when it was checked, so the recording can be held
    // against it; Confirma handles the case of a form that changed in between. Lines without an
    // amount are left out.
    for (int i = 0; i < 3; ++i)
        if (l[i].valor > 0)
            // in return mode line 1 is recorded as the store-credit form read above
            d.formasConferidas.append(i == 0 && devolucao_ ? FormaConferida{l[0].id_formapgto, true, false}
                                                          : FormaConferida{l[i].id_formapgto, l[i].fiado, l[i].dinheiro});

    // one closing of the sale at a time, from its first write to its postings
    const TravaVenda trava(d.id_venda, RecProj.iEmp);
    // Without a document both steps share one transaction, so the closing and its postings are
    // stored together or not at all. After a conflict the whole block runs again, and the receipt
    // number is kept only once the commit has succeeded.
    if (!emissor) {
        db::RepeteEmConflito(db::mainConnection(), [&] {
            db::Transaction transacao(db::mainConnection());
            const FechamentoGravado g = GravaFechamento(d);
            ConcluiFechamento(d.id_venda, d.valor_venda, d.acrescimos, d.descontos);
            transacao.commit();
            cdsVenda.numero_cupom = g.numero_cupom;
        });
    } else {
        // With a document the work is split: the rows are written first, the document is issued
        // from them, and the postings follow only after approval. If the program stops in between,
        // the rows remain for retomaFechamentoPendente to find at the next confirmation.
        FechamentoGravado g;
        db::RepeteEmConflito(db::mainConnection(), [&] { g = GravaFechamento(d); });
        cdsVenda.numero_cupom = g.numero_cupom;
        if (!emiteDocumento(*emissor, rota)) {
            // a document that may exist keeps the rows it was made from for the next closing
            if (!documentoPodeExistir(emissor->Estado(d.id_venda, RecProj.iEmp)))
                DesfazFechamento(d.id_venda, g.enc_001);
            return false;
        }
        ConcluiFechamento(d.id_venda, d.valor_venda, d.acrescimos, d.descontos);
    }
    cdsParcelasPagamentos.clear();
    for (int i = 0; i < 3; ++i)
        if (l[i].valor > 0) {
            const FormaPagamento* f = forma(i);
            const QString nome = i == 0 && devolucao_ ? nomeFormaFiado : f ? f->for_002 : QString();
            insereParcela(l[i].id_formapgto, nome, l[i].valor, {}, l[i].dinheiro, false, l[i].fiado);
        }
    concluiConfirmacao(emissor != nullptr, valorFiado > 0, vias);
    return true;
}

// The customer id goes by reference, since the check is given buscaCliente and may come back with
// another customer. The caller has to go on with the id it finds there afterwards.
bool TfrmPDVFechamento::verificaCliente(int& idCliente, double valorFiado)
{
    static const RecusasSituacaoCliente recusas{
        QStringLiteral("Não foi possível fazer a venda! Cadastro em observação!"),
        QStringLiteral("Não foi possível fazer a venda! Cadastro está inativo!"),
        QStringLiteral("Não foi possível fazer a venda! Cadastro está no SPC!"),
        QStringLiteral("Não foi possível fazer a venda! Cadastro está no Bloqueado!")};
    return VerificaClienteFiado(this, idCliente, valorFiado, cfg_.utilizaControleCliente, recusas,
                                [this] { return buscaCliente(); });
}

// The answers are tried in order: no receipt wanted gives 1, the fixed two copies win over asking,
// and the question appears only if several copies are allowed. The 1 for an unticked box prints
// nothing, as concluiConfirmacao tests the box again.
int TfrmPDVFechamento::numeroVias()
{
    if (!ckImprimirCupom->isChecked())
        return 1;
    if (cfg_.duasVias)
        return 2;
    if (!cfg_.variasVias)
        return 1;
    return PerguntaNumeroVias();
}

// Returns true only if the emitter authorised the document. Failures are shown to the cashier
// here, and standard exceptions from the attempt become a message and false, so the callers can go
// straight on to keeping or undoing the closing. Any route other than SAT and ECF is treated as
// NFC-e.
bool TfrmPDVFechamento::emiteDocumento(EmissorFiscal& emissor, const QString& rota)
{
    const int venda = cdsVenda.id_venda;
    if (rota == kRotaSat) {
        try {
            if (emissor.Autorizar(venda, RecProj.iEmp, false))
                return true;
            // A refusal comes back as false with a code and a message, whereas a breakdown in
            // reaching the device arrives as an exception and is worded differently below.
            erroFiscal(QStringLiteral("Código erro SAT: %1\r\n%2").arg(emissor.codigoRet).arg(emissor.mensagem));
        } catch (const std::exception& e) {
            erroFiscal(QStringLiteral("Problema ao comunicar-se com o SAT. Detalhes do erro:\r\n") +
                       QString::fromUtf8(e.what()));
        }
        return false;
    }
    if (rota == kRotaEcf) {
        try {
            if (emissor.Autorizar(venda, RecProj.iEmp, false))
                return true;
            erroFiscal(emissor.mensagem);
        } catch (const std::exception& e) {
            erroFiscal(QStringLiteral("Problema ao gerar cupom fiscal. Detalhes do erro:\r\n") +
                       QString::fromUtf8(e.what()));
        }
        return false;
    }
    // NFC-e: after a failure the cashier may be offered an offline issue, unless the sale's
    // document was sent before and still waits for its answer
    QString detalhes, falha;
    // Set only when the attempt failed with a database exception; a refusal of the document itself
    // leaves it false.
    bool falhaDoBanco = false;
    // One attempt, online or offline, that records its failure for the code below. detalhes holds
    // the bare reason, which is placed inside the question, and falha the complete message shown
    // by itself; each further attempt overwrites both.
    const auto tenta = [&](bool contingencia) {
        try {
            if (emissor.Autorizar(venda, RecProj.iEmp, contingencia))
                return true;
            detalhes = QStringLiteral("Código erro NFCe: %1\r\n%2").arg(emissor.codigoRet).arg(emissor.mensagem);
            falha = detalhes;
        } catch (const std::exception& e) {
            // a database refusal (the numbering row held elsewhere, a silent server) is told
            // as such; the next try meets the same database, so no offline issue is offered
            detalhes = TextoDoErro(e);
            falha = QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\n") + detalhes;
            falhaDoBanco = dynamic_cast<const db::DbError*>(&e) != nullptr;
        }
        return false;
    };
    // an offline document the company's state refuses at every resend is never chosen; a
    // waiting attempt goes offline under its own number
    const bool contingencia = cfg_.nfceContingencia && emissor.AdmiteContingenciaOffline(RecProj.iEmp);
    if (tenta(contingencia))
        return true;
    // whether the attempt was pending before this try, as the try itself read it
    switch (passoAposFalhaNFCe(emissor, venda, emissor.pendenteAoIniciar, cfg_.nfceContingencia,
                               cfg_.nfceSugerirContingencia, falhaDoBanco)) {
    case PassoAposFalhaNFCe::Aguarda: erroFiscal(mensagemNFCeAguardaResposta(emissor)); return false;
    case PassoAposFalhaNFCe::MostraFalha: erroFiscal(falha); return false;
    case PassoAposFalhaNFCe::SemContingencia: erroFiscal(mensagemNFCeSemContingencia(emissor, venda, detalhes)); return false;
    case PassoAposFalhaNFCe::PerguntaContingencia: break;
    }
    // The question already contains the reason for the failure, so answering no ends the issue
    // without a second message.
    const QString pergunta =
        QStringLiteral("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?\r\n\r\nSe emitida em "
                       "contingência, a NFCe deve ser enviada a SEFAZ em até 24 horas, certifique se que este tipo de "
                       "erro não ocorrerá no envio definitivo. Detalhes do erro:\r\n\r\n") +
        detalhes + QStringLiteral("\r\n\r\n") + QStringLiteral("Emitir em contingência?");
    if (!perguntarSimNao(pergunta))
        return false;
    // The second attempt is offline regardless of the setting, because the cashier has just agreed
    // to it.
    if (tenta(true))
        return true;
    // Shows the reason of the offline attempt, as it has replaced that of the first one.
    erroFiscal(falha);
    return false;
}

// Runs only once the sale is recorded, so nothing here may turn the closing into a refusal. The
// receipt goes before the queue ticket, and the window closes last with tag_ already set for
// whoever opened it.
void TfrmPDVFechamento::concluiConfirmacao(bool fiscal, bool fiado, int vias)
{
    // Puts the wholesale discount into cdsVenda before printing, because the receipt is built from
    // it.
    if (atingiuAtacado_ && descontoAtacado_ > 0)
        cdsVenda.valor_desconto_itens = descontoAtacado_;
    if (ckImprimirCupom->isChecked()) {
        // A non-fiscal closing prints all the copies: 2 gives 2. A fiscal one prints one fewer, so
        // 2 gives 1 and 1 gives none, except that store credit with a single copy still gets its
        // 1.
        const int copias = !fiscal ? vias : (fiado && vias == 1 ? 1 : vias - 1);
        if (copias > 0)
            ImprimeCupom(false, copias);
    }
    if (cfg_.utilizaPainelSenha)
        ImprimePainelSenha();
    if (cfg_.utilizaGaveta)
        AbrirGaveta(false);
    // the sale is recorded: remembering the print box can only be skipped, never refuse it
    GravaPreferenciaConfig(kChaveImprimirCupom, ckImprimirCupom->isChecked(), settings::caminhoConfiguracaoTerminal());
    tag_ = 1;
    accept();
}

// Builds the receipt for the report printer. Copies are made by adding the same document several
// times to one job, and the second layout is added once whatever number is asked for.
report::ReportJob TfrmPDVFechamento::TrabalhoCupom(bool relatorio2, int numero_vias)
{
    const CupomPOS cupom = MontaCupomFechamento(cdsVenda, cdsParcelasPagamentos);
    VariaveisCupom v;
    v.sNomeOperador = RecProj.sUsuario;
    v.sMensagemTxServico = cfg_.mensagemFinal;
    // The order line appears only for type B sales with the password panel in use; ImprimeCupom
    // applies the same condition on its own path.
    if (cdsVenda.tipo_venda == QLatin1String("B") && cfg_.utilizaPainelSenha)
        v.sNroComanda = LinhaComanda(cdsVenda.nro_venda);
    v.acrescimo = cdsVenda.acrescimo;
    report::ReportJob job(QStringLiteral("Cupom da venda %1").arg(cdsVenda.nro_venda));
    const report::Document doc = RelatorioCupomFechamento(cupom, v, relatorio2);
    for (int i = 0; i < (relatorio2 ? 1 : numero_vias); ++i)
        job.add(doc);
    return job;
}

void TfrmPDVFechamento::ImprimeCupom(bool relatorio2, int numero_vias)
{
    // Mode 1 sends the receipt through the POS printing path and returns; any other mode uses the
    // report job below. A change to the receipt's content has to be made for both paths.
    if (cfg_.modoImpCaixa == 1) {
        OpcoesCupomPOS opcoes;
        opcoes.variacao_relatorio = relatorio2 ? 2 : 1;
        opcoes.mensagem_final = cfg_.mensagemFinal;
        if (cdsVenda.tipo_venda == QLatin1String("B") && cfg_.utilizaPainelSenha)
            opcoes.mensagem_comanda = LinhaComanda(cdsVenda.nro_venda);
        // named with what the reprint screen lists the sale by, not by the counter's number alone
        const CupomPOS cupom = MontaCupomFechamento(cdsVenda, cdsParcelasPagamentos);
        ImprimeCupomPOS(cupom, opcoes, kLugarCaixa, numero_vias, false,
                        NomeDoCupomPOS(cupom.venda, QStringLiteral("Cupom da venda %1").arg(cdsVenda.nro_venda)));
        return;
    }
    try {
        // Asks the printer for 1 copy, because the job already holds the document as many times as
        // needed; passing the number here too would multiply it.
        TrabalhoCupom(relatorio2, numero_vias).print({cfg_.impressoraCaixa, 1});
    } catch (const report::ReportError& e) {
        // A report failure is shown and goes no further, so the drawer and the end of the closing
        // still follow for a sale already recorded.
        mostrarErro(QStringLiteral("Não foi possível imprimir o cupom. Detalhes do erro:\r\n") +
                    QString::fromUtf8(e.what()));
    }
}

void TfrmPDVFechamento::ImprimePainelSenha()
{
    // Follows the same choice of printing path as the receipt, so ticket and receipt come out by
    // the same means.
    if (cfg_.modoImpCaixa == 1) {
        // at the cash printer's place, after the receipt handed before it
        EnviaTextoPOSAoLado(TextoPainelSenha(RecProj.sEmpFantasia, cdsVenda.nro_venda), kLugarCaixa, 1,
                            QStringLiteral("Senha da venda %1").arg(cdsVenda.nro_venda));
        return;
    }
    try {
        // A failure here is told like one of the receipt and does not stop the steps after it
        // either.
        report::ReportJob job(QStringLiteral("Senha da venda %1").arg(cdsVenda.nro_venda));
        job.add(RelatorioPainelSenha(RecProj.sEmpFantasia, cdsVenda.nro_venda));
        job.print({cfg_.impressoraCaixa, 1});
    } catch (const report::ReportError& e) {
        mostrarErro(QStringLiteral("Não foi possível imprimir a senha. Detalhes do erro:\r\n") +
                    QString::fromUtf8(e.what()));
    }
}

// Replaces the receipt's payments with those stored for the sale. The recorded value and its
// change are added back together to show what was handed over: 42.00 recorded with 8.00 of change
// is listed as 50.00.
void TfrmPDVFechamento::carregaPagamentosGravados()
{
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select i.id_formapgto, f.for_002, i.ite_003 + coalesce(i.troco_dinheiro, 0), "
                       "  coalesce(i.troco_dinheiro, 0), coalesce(f.sfi_codigo, 0) = 1, f.b_fiado "
                       "from encerravenda e "
                       "join encerravendaitem i on i.enc_001 = e.enc_001 and i.emp_001 = e.emp_001 "
                       "join formapgto f on f.for_001 = i.id_formapgto and f.emp_001 = i.emp_001 "
                       "where e.ven_001 = :venda and e.emp_001 = :emp order by e.enc_001, i.ite_001"),
        {{QStringLiteral("venda"), cdsVenda.id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // Emptied first, so a second call does not list the payments twice.
    cdsParcelasPagamentos.clear();
    double troco = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        insereParcela(r.value(i, 0).toInt(), r.text(i, 1), r.value(i, 2).toDouble(), {}, r.value(i, 4).toBool(), false,
                      r.value(i, 5).toBool());
        troco += r.value(i, 3).toDouble();
    }
    // The recalculation takes the change from the screen's fields and writes it to cdsVenda, so
    // the recorded change has to be put in after it; in the other order it would be lost.
    cdsVendaCalcFields();
    cdsVenda.valor_troco = roundCents(troco);
}

// Prints one copy of a closed sale from its recorded payments, not from the payment fields of the
// screen.
void TfrmPDVFechamento::ReimpressaoCupom(int id_venda)
{
    // The sale is read again if there is no open till, if the window holds another sale, or if the
    // one it holds has no items; otherwise the loaded one is used.
    if (RecProj.iIDCaixa <= 0 || cdsVenda.id_venda != id_venda || cdsVenda.nro_itens == 0) {
        if (const auto venda = CarregaVendaFechamento(id_venda, RecProj.iIDCaixa, false))
            cdsVenda = *venda;
        preparaValores(0);
    }
    carregaPagamentosGravados();
    ImprimeCupom(false, 1);
}

// Issues an NFC-e for the sale and returns whether it was authorised. It writes no closing, posts
// nothing and prints no receipt of its own.
bool TfrmPDVFechamento::ConverterNFCe(int id_venda)
{
    std::unique_ptr<EmissorFiscal> emissor = CriaEmissorFiscal(kRotaNfce);
    if (!emissor) {
        informar(QStringLiteral("A emissão de %1 não está disponível nesta versão do sistema!").arg(nomeDocumento(kRotaNfce)));
        return false;
    }
    // the same issue as a closing's: offline when so set, or offered offline after a failure
    cdsVenda.id_venda = id_venda;
    // emiteDocumento takes the sale from cdsVenda, so the id has to be in place before this call.
    // The offline settings it follows were read when the window was created.
    return emiteDocumento(*emissor, kRotaNfce);
}

}  // namespace qvx::fechamento
