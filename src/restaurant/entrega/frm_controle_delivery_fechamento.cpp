/*
 * Takes the payments of a delivery order and either records them as a plan or closes the sale with
 * them. The order summary and its stored plan are loaded into memory, the payment buttons add
 * lines to that plan, and after each change the totals, the grid and the buttons are rebuilt from
 * it. Nothing reaches the order until Confirma, which runs the checks and then follows
 * venda_concluida: false records the plan and can print the ticket, true asks for a fiscal route
 * and finishes the sale. Callers may switch that flag between calls, and read the outcome through
 * desfecho and Tag.
 */
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/frm_chama_fiscal.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/modal_dialog.h"
#include "shell/printing/impressora_pos.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/ufuncoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::restaurante {

using namespace fechamento;

namespace {

// The key under which Confirma saves the print check box. The constructor reads the same key as a
// literal, so the two texts must stay equal.
const QString kPreImprimirCupomDelivery = QStringLiteral("PRE_FECHAMENTODELIVERYCKIMPCUPOM");

// Joins the flag letter of a card method to its menu caption. The "&" marks the menu shortcut, and
// pagaCartao strips it before the caption goes into the plan.
struct BandeiraMenu {
    QChar letra;
    const char* legenda;
};
// "O" also collects card methods without a flag, since FormasPagamentoEntrega gives them that
// letter. A new letter needs a line here before the card menus offer it.
const BandeiraMenu kEntregaBandeiras[] = {
    {QLatin1Char('M'), "&Master Card"}, {QLatin1Char('V'), "&Visa"}, {QLatin1Char('A'), "&American Express"},
    {QLatin1Char('O'), "&Outro"}};

QLabel* entregaValor(QWidget* pai, const char* nome)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

}  // namespace

// Loads the payment methods the form may offer, leaving out returns and credit methods without an
// account. The order by for_001 matters: the buttons take the first match, so of two cash methods
// numbered 3 and 8 the cash button uses 3.
QList<FormaEntrega> FormasPagamentoEntrega()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select for_001, for_002, coalesce(sfi_codigo, 0), b_fiado, bandeira_cartao, "
                       "  coalesce(id_conta, 0) from formapgto "
                       "where emp_001 = :emp and sit_001 = 4 and not b_devolucao "
                       "  and (not b_fiado or id_conta is not null) order by for_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    QList<FormaEntrega> formas;
    for (int i = 0; i < r.rowCount(); ++i) {
        // Just the first character of the flag is kept: "VISA" becomes "V", and an empty flag
        // becomes "O".
        const QString bandeira = r.text(i, 4);
        formas.append({r.value(i, 0).toInt(), r.text(i, 1), r.value(i, 2).toInt(), r.value(i, 3).toBool(),
                       bandeira.isEmpty() ? QLatin1Char('O') : bandeira.at(0), r.value(i, 5).toInt()});
    }
    return formas;
}

// Builds the window, reads the terminal settings and loads the plan. `concluir_venda` is the
// starting mode; TfrmControleDeliveryFinaliza changes venda_concluida later on the same form.
TfrmControleDeliveryFechamento::TfrmControleDeliveryFechamento(QWidget* owner, int id_venda, bool concluir_venda)
    : QDialog(owner), venda_concluida(concluir_venda)
{
    setWindowTitle(QStringLiteral("Delivery - Fechamento"));
    setObjectName(QStringLiteral("TfrmControleDeliveryFechamento"));
    resize(760, 600);

    auto* principal = new QVBoxLayout(this);
    lbCliente = new QLabel(this);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    lbCliente->setWordWrap(true);
    principal->addWidget(lbCliente);

    auto* valores = new QGridLayout;
    lbTotalItens = entregaValor(this, "lbTotalItens");
    lbTaxa = entregaValor(this, "lbTaxa");
    lbTotalPagar = entregaValor(this, "lbTotalPagar");
    lbTotalPago = entregaValor(this, "lbTotalPago");
    lbRestante = entregaValor(this, "lbRestante");
    lbTroco = entregaValor(this, "lbTroco");
    edDescontoPercent = new CampoNumero("edDescontoPercent", 2, this);
    edDesconto = new CampoNumero("edDesconto", 2, this);
    // The discount is shown but not typed here. Both fields are filled from the order in
    // RecarregaPlano.
    edDescontoPercent->setReadOnly(true);
    edDesconto->setReadOnly(true);
    const QList<std::pair<QString, QWidget*>> campos{
        {QStringLiteral("TOTAL DOS ITENS"), lbTotalItens}, {QStringLiteral("TX. DE SERVIÇO (+)"), lbTaxa},
        {QStringLiteral("DESCONTO (%)"), edDescontoPercent}, {QStringLiteral("DESCONTO (-)"), edDesconto},
        {QStringLiteral("TOTAL A PAGAR"), lbTotalPagar},    {QStringLiteral("TOTAL PAGO"), lbTotalPago},
        {QStringLiteral("RESTANTE"), lbRestante},           {QStringLiteral("TROCO"), lbTroco}};
    // Four fields to a line, each with its label in the grid row above its value. For i = 5, i / 4
    // * 2 is 2, so the label goes to row 2 and the value to row 3, in column 1.
    for (int i = 0; i < campos.size(); ++i) {
        valores->addWidget(new QLabel(campos[i].first, this), i / 4 * 2, i % 4);
        valores->addWidget(campos[i].second, i / 4 * 2 + 1, i % 4);
    }
    principal->addLayout(valores);

    auto* entrada = new QFormLayout;
    edValor = new CampoNumero("edValor", 2, this);
    edAutorizacao = new QLineEdit(this);
    edAutorizacao->setObjectName(QStringLiteral("edAutorizacao"));
    edAutorizacao->setMaxLength(200);
    edCpf = new QLineEdit(this);
    edCpf->setObjectName(QStringLiteral("edCpf"));
    // 18 characters hold a CNPJ with its punctuation, which this field accepts as well as a CPF.
    edCpf->setMaxLength(18);
    entrada->addRow(QStringLiteral("Valor do pagamento"), edValor);
    entrada->addRow(QStringLiteral("Nro. autorização"), edAutorizacao);
    entrada->addRow(QStringLiteral("CPF Cliente"), edCpf);
    principal->addLayout(entrada);
    connect(edCpf, &QLineEdit::editingFinished, this, &TfrmControleDeliveryFechamento::verificaCpf);

    auto* botoes = new QHBoxLayout;
    const auto botao = [&](const char* nome, const QString& legenda) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(legenda);
        b->setMinimumSize(90, 40);
        // Matters for the buttons that get a menu in montaBotoes: a click opens it at once. Those
        // without a menu still emit clicked, which the connections below use.
        b->setPopupMode(QToolButton::InstantPopup);
        botoes->addWidget(b);
        return b;
    };
    btDinheiro = botao("btDinheiro", QStringLiteral("Dinheiro"));
    btCredito = botao("btCredito", QStringLiteral("Crédito"));
    btDebito = botao("btDebito", QStringLiteral("Débito"));
    btCheque = botao("btCheque", QStringLiteral("Cheque"));
    btFiado = botao("btFiado", QStringLiteral("Fiado"));
    btOutra = botao("btOutra", QStringLiteral("Outra"));
    principal->addLayout(botoes);
    connect(btDinheiro, &QToolButton::clicked, this, &TfrmControleDeliveryFechamento::pagaDinheiro);
    connect(btCheque, &QToolButton::clicked, this, &TfrmControleDeliveryFechamento::pagaCheque);
    connect(btFiado, &QToolButton::clicked, this, &TfrmControleDeliveryFechamento::pagaFiado);

    grParcelas = new QTableWidget(0, 3, this);
    grParcelas->setObjectName(QStringLiteral("grParcelas"));
    grParcelas->setHorizontalHeaderLabels({QStringLiteral("Forma de pagamento"), QStringLiteral("Valor"), QString()});
    grParcelas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grParcelas->setSelectionBehavior(QAbstractItemView::SelectRows);
    principal->addWidget(grParcelas, 1);

    auto* rodape = new QHBoxLayout;
    ckImprimirCupom = new QCheckBox(QStringLiteral("Imprimir cupom"), this);
    ckImprimirCupom->setObjectName(QStringLiteral("ckImprimirCupom"));
    rodape->addWidget(ckImprimirCupom);
    rodape->addStretch();
    btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar (Esc)"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Keeps QDialog from making one of them the default button, since Enter is handled in
    // keyPressEvent.
    btConfirma->setAutoDefault(false);
    btCancelar->setAutoDefault(false);
    rodape->addWidget(btConfirma);
    rodape->addWidget(btCancelar);
    principal->addLayout(rodape);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleDeliveryFechamento::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The order number and the methods must be in place before RecarregaPlano: it loads by the
    // one, and montaBotoes enables the buttons by the other.
    idVenda_ = id_venda;
    formas_ = FormasPagamentoEntrega();

    // The settings are read at construction, so a change in the terminal's file does not reach a
    // form that is already open.
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    cupom_ = LeConfigCupomEntrega();
    const auto b = [&](const char* chave) { return LerBooleanConfig(QString::fromLatin1(chave), arquivo, false); };
    ckImprimirCupom->setChecked(b("PRE_FECHAMENTODELIVERYCKIMPCUPOM"));
    imprimirAposFinalizar_ = b("CKIMPRIMIRCUPOMFECHAMENTODELIVERY");
    utilizaGaveta_ = b("CKUTILIZAGAVETA");
    cedeTroco_ = b("CKCEDERTROCOENTREGADORDELIVERY");
    semCozinha_ = b("CKNAOIMPRIMIRCOZINHADELIVERY");
    nfceContingencia_ = b("CKNFCEEMITIREMCONTINGENCIA");
    sugerirContingencia_ = b("CKNFCESUGERIRCONTINGENCIA");
    // The check box governs the ticket of the announce mode. After a finish, printing depends on
    // CKIMPRIMIRCUPOMFECHAMENTODELIVERY instead.
    ckImprimirCupom->setVisible(!concluir_venda);

    RecarregaPlano();
    edValor->setFocus();
}

// Throws away what is in memory and starts again from the stored order and plan. Payments added
// but not confirmed are lost, and so is a CPF typed in the field. An order that is not found
// leaves an empty summary, which confirma then refuses.
void TfrmControleDeliveryFechamento::RecarregaPlano()
{
    const std::optional<ResumoEntrega> r = CarregaResumoEntrega(idVenda_, RecProj.iIDCaixa);
    resumo_ = r.value_or(ResumoEntrega{});
    valores_ = resumo_.valores();
    // Without the clear, a second load would add the stored plan to the lines already there.
    parcelas_.clear();
    // The sixth argument is true for lines read from the stored plan, while insereParcela passes
    // false for the ones entered here.
    for (const ParcelaPagamento& p : PlanoPagamentoEntrega(idVenda_))
        parcelas_.insereParcela(p.id_formapgto, p.desc_formapag, p.valor, p.nro_autorizacao, p.dinheiro, true,
                                p.fiado, p.id_conta);
    // The texts go in through one arg call with several values, which replaces them in a single
    // pass. A "%1" inside a name or an address is therefore not taken for a placeholder.
    lbCliente->setText(QStringLiteral("Pedido %1 - %2\n%3, %4 - %5")
                           .arg(resumo_.nro_venda)
                           .arg(resumo_.nome_cliente, resumo_.endereco, resumo_.endereco_numero, resumo_.bairro));
    edCpf->setText(resumo_.cpf_cliente);
    lbTotalItens->setText(br::money(resumo_.valor_venda));
    lbTaxa->setText(br::money(resumo_.valor_tx));
    edDesconto->setValue(valores_.desconto);
    edDescontoPercent->setValue(valores_.desconto_percent);
    atualizaTotais();
}

// First method with that code that is not a credit one, or null. The pointer leads into formas_,
// so it is good only while that list is unchanged.
const FormaEntrega* TfrmControleDeliveryFechamento::primeira(int sfi_codigo) const
{
    for (const FormaEntrega& f : formas_)
        if (!f.fiado && f.sfi_codigo == sfi_codigo)
            return &f;
    return nullptr;
}

// Enables each button only while something remains to be paid and a method for it exists, and
// rebuilds the menus. In sfi_codigo, 1 is cash, 2 cheque, 3 credit card and 4 debit card.
void TfrmControleDeliveryFechamento::montaBotoes()
{
    const bool resta = valores_.valor_restante > 0;
    const auto menuCartao = [&](QToolButton* botao, bool credito) {
        auto* menu = new QMenu(botao);
        bool algum = false;
        for (const BandeiraMenu& m : kEntregaBandeiras) {
            QAction* a = menu->addAction(QString::fromUtf8(m.legenda));
            bool existe = false;
            // A flag is enabled when at least one method has both the card code and its letter.
            // The card button itself needs one enabled flag.
            for (const FormaEntrega& f : formas_)
                existe = existe || (!f.fiado && f.sfi_codigo == (credito ? 3 : 4) && f.bandeira == m.letra);
            a->setEnabled(existe);
            algum = algum || existe;
            const QChar letra = m.letra;
            connect(a, &QAction::triggered, this, [this, credito, letra] { pagaCartao(credito, letra); });
        }
        delete botao->menu();
        botao->setMenu(menu);
        botao->setEnabled(resta && algum);
    };
    menuCartao(btCredito, true);
    menuCartao(btDebito, false);
    btDinheiro->setEnabled(resta && primeira(1));
    btCheque->setEnabled(resta && primeira(2));
    bool fiado = false;
    auto* outras = new QMenu(btOutra);
    for (const FormaEntrega& f : formas_) {
        fiado = fiado || f.fiado;
        // "Outra" takes the codes outside 1 to 4, among them the 0 given to a method without a
        // code. Credit methods are left out because they have their own button.
        if (f.fiado || (f.sfi_codigo >= 1 && f.sfi_codigo <= 4))
            continue;
        // The action keeps the id, not a pointer, and pagaOutra looks the method up again when it
        // is picked.
        const int id = f.id_formapgto;
        connect(outras->addAction(f.descricao), &QAction::triggered, this, [this, id] { pagaOutra(id); });
    }
    btFiado->setEnabled(resta && fiado);
    btOutra->setEnabled(resta && !outras->isEmpty());
    delete btOutra->menu();
    btOutra->setMenu(outras);
}

// Must follow each change of parcelas_: it recomputes valores_ first, and everything shown after
// that reads the result.
void TfrmControleDeliveryFechamento::atualizaTotais()
{
    CalculaValorPago(valores_, parcelas_);
    lbTotalPagar->setText(br::money(valores_.valor_total_venda()));
    lbTotalPago->setText(br::money(valores_.total_pago));
    lbRestante->setText(br::money(valores_.valor_restante));
    lbTroco->setText(br::money(valores_.valor_troco));
    // Proposes the rest as the next payment: with 80.00 to pay and 50.00 in the plan, the field
    // shows 30.00. An amount typed but not yet added is overwritten.
    edValor->setValue(valores_.valor_restante);
    edAutorizacao->clear();
    mostraParcelas();
    montaBotoes();
}

// Rebuilds the rows from the plan. Each "Excluir" button holds its line's index, which stays right
// because all rows are made anew after an insertion or a removal.
void TfrmControleDeliveryFechamento::mostraParcelas()
{
    const QList<ParcelaPagamento>& l = parcelas_.linhas();
    grParcelas->setRowCount(int(l.size()));
    for (int i = 0; i < l.size(); ++i) {
        grParcelas->setItem(i, 0, new QTableWidgetItem(l[i].desc_formapag));
        auto* valor = new QTableWidgetItem(br::money(l[i].valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grParcelas->setItem(i, 1, valor);
        auto* excluir = new QPushButton(QStringLiteral("Excluir"), grParcelas);
        excluir->setAutoDefault(false);
        connect(excluir, &QPushButton::clicked, this, [this, i] { excluiParcela(i); });
        grParcelas->setCellWidget(i, 2, excluir);
    }
}

// Adds the amount in edValor, which may be less than the rest, so an order can be paid in several
// methods. The line counts as cash only for code 1 outside credit. It stays in memory until
// Confirma.
void TfrmControleDeliveryFechamento::insereParcela(const FormaEntrega& forma, const QString& descricao)
{
    ComNumerosDigitados([&] {
        parcelas_.insereParcela(forma.id_formapgto, descricao, edValor->value(), edAutorizacao->text().trimmed(),
                                forma.sfi_codigo == 1 && !forma.fiado, false, forma.fiado, forma.id_conta);
        atualizaTotais();
    });
}

// The plan gets the fixed text "DINHEIRO" and not the method's registered description. With no
// cash method nothing happens.
void TfrmControleDeliveryFechamento::pagaDinheiro()
{
    if (const FormaEntrega* f = primeira(1))
        insereParcela(*f, QStringLiteral("DINHEIRO"));
}

void TfrmControleDeliveryFechamento::pagaCheque()
{
    if (const FormaEntrega* f = primeira(2))
        insereParcela(*f, QStringLiteral("Cheque"));
}

// Uses the first credit method in the list. The customer is not asked for here; confirma checks
// him once the whole plan is known.
void TfrmControleDeliveryFechamento::pagaFiado()
{
    for (const FormaEntrega& f : formas_)
        if (f.fiado) {
            insereParcela(f, QStringLiteral("FIADO"));
            return;
        }
}

// Adds a card payment by kind and flag. Credit with "V" takes the first method with code 3 and
// that letter, and the line reads "Crédito Visa".
void TfrmControleDeliveryFechamento::pagaCartao(bool credito, QChar bandeira)
{
    for (const FormaEntrega& f : formas_)
        if (!f.fiado && f.sfi_codigo == (credito ? 3 : 4) && f.bandeira == bandeira) {
            QString legenda;
            for (const BandeiraMenu& m : kEntregaBandeiras)
                if (m.letra == bandeira)
                    legenda = QString::fromUtf8(m.legenda).remove(QLatin1Char('&'));
            insereParcela(f, (credito ? QStringLiteral("Crédito ") : QStringLiteral("Débito ")) + legenda);
            return;
        }
}

void TfrmControleDeliveryFechamento::pagaOutra(int id_formapgto)
{
    for (const FormaEntrega& f : formas_)
        if (f.id_formapgto == id_formapgto) {
            insereParcela(f, f.descricao);
            return;
        }
}

// Takes one line out of the plan in memory after asking. The stored plan keeps it until the change
// is confirmed, so a cancel leaves the order as it was.
void TfrmControleDeliveryFechamento::excluiParcela(int linha)
{
    if (linha < 0 || linha >= parcelas_.linhas().size())
        return;
    if (!perguntarSimNao(QStringLiteral("Deseja excluir o registro?")))
        return;
    parcelas_.removeParcela(linha);
    atualizaTotais();
}

// Only warns when the field is left, and does not hold the focus. An empty field passes. The check
// that can stop the closing is RecusaDocumentoConsumidor in confirma.
void TfrmControleDeliveryFechamento::verificaCpf()
{
    const QString texto = edCpf->text();
    if (texto.trimmed().isEmpty() || Valida_CPF(texto) || Valida_CNPJ(texto))
        return;
    avisar(QStringLiteral("CPF/CNPJ inválido"));
}

// Prints from a freshly read summary, but with the totals and payments held in the form. If the
// new read finds nothing, the loaded summary serves. A name set in nome_entregador goes before the
// one on the order. False when no order is loaded.
bool TfrmControleDeliveryFechamento::ImprimirRelatorio(bool com_entregador, int numero_vias)
{
    if (!carregada())
        return false;
    // the ticket names the driver the order carries now
    const std::optional<ResumoEntrega> atual = CarregaResumoEntrega(resumo_.id_venda, resumo_.id_caixa);
    ResumoEntrega s = atual.value_or(resumo_);
    const QString entregador = nome_entregador.isEmpty() ? s.nome_entregador : nome_entregador;
    const CupomPOS cupom = MontaCupomEntrega(s, valores_, parcelas_.linhas(), cupom_.taxa_adicional);
    return ImprimeCupomEntrega(cupom, cupom_, entregador, com_entregador, numero_vias, imprimeRelatorio);
}

void TfrmControleDeliveryFechamento::Confirma()
{
    // confirma can open further dialogs that keep events running, so the button is off meanwhile
    // and a second click cannot start another closing.
    btConfirma->setEnabled(false);
    desfecho_ = confirma();
    btConfirma->setEnabled(true);
    // a check that stopped, or the route chooser closed without a choice: nothing more happens
    if (desfecho_ == DesfechoConfirmaEntrega::Parou || desfecho_ == DesfechoConfirmaEntrega::SemRota)
        return;
    // Reached by Falhou as well as by the successful outcomes: the form then closes with Tag 1,
    // and the caller tells them apart by desfecho.
    GravaPreferenciaConfig(kPreImprimirCupomDelivery, ckImprimirCupom->isChecked(),
                           settings::caminhoConfiguracaoTerminal());
    tag_ = 1;
    accept();
}

// Runs the checks in order and then takes the branch of the mode. Parou means that the form stays
// open with its plan for another try.
DesfechoConfirmaEntrega TfrmControleDeliveryFechamento::confirma()
{
    if (!carregada()) {
        informar(QStringLiteral("Não foi informada a venda!"));
        return DesfechoConfirmaEntrega::Parou;
    }
    // Computes the totals from the plan once more, so the check below does not depend on earlier
    // figures.
    atualizaTotais();
    if (const std::optional<QString> recusa = VerificaPagamentoEntrega(valores_, parcelas_.linhas())) {
        informar(*recusa);
        return DesfechoConfirmaEntrega::Parou;
    }
    double valor_fiado = 0;
    for (const ParcelaPagamento& p : parcelas_.linhas())
        if (p.fiado)
            valor_fiado += p.valor;
    // Clears the binary remainder of the sum: 0.10 + 0.20 adds up to slightly more than 0.30 and
    // is brought back to 0.30.
    valor_fiado = round2(valor_fiado);
    int id_cliente = resumo_.id_cliente;
    QList<ParcelaFiado> planoFiado;
    // A credit sale needs a customer on the order, and VerificaFiadoEntrega has to accept him in
    // both modes. The instalments are asked for only in finish mode, the one that uses them.
    if (valor_fiado > 0) {
        if (id_cliente <= 0) {
            informar(QStringLiteral("Informe o cliente para a venda no fiado!"));
            return DesfechoConfirmaEntrega::Parou;
        }
        if (!VerificaFiadoEntrega(id_cliente, valor_fiado, this))
            return DesfechoConfirmaEntrega::Parou;
        if (venda_concluida) {
            TfrmVendaFiadoCrediario fiado(this, resumo_.id_venda, id_cliente, valor_fiado);
            // The customer is locked because the credit check above was made for him.
            fiado.edCliente->setEnabled(false);
            fiado.btBuscaCliente->setEnabled(false);
            executarModal(fiado);
            if (fiado.Tag() != 1)
                return DesfechoConfirmaEntrega::Parou;
            id_cliente = fiado.id_cliente();
            planoFiado = fiado.cdsParcelasFiado();
        }
    }
    // Unlike the warning on leaving the field, a refusal here stops the confirmation.
    if (const QString recusa = RecusaDocumentoConsumidor(edCpf->text()); !recusa.isEmpty()) {
        avisar(recusa);
        return DesfechoConfirmaEntrega::Parou;
    }
    if (venda_concluida)
        return finaliza(id_cliente, planoFiado, valor_fiado);

    // Announce mode: records the plan, the discount, the total and the CPF without finishing the
    // sale. Each failure caught here shows its message and returns Parou, so the payments entered
    // are still on the screen.
    try {
        GravaAnuncioEntrega({resumo_.id_venda, valores_.desconto, valores_.valor_total_venda(), edCpf->text().trimmed(),
                             parcelas_.linhas(), semCozinha_});
    } catch (const VendaJaEncerrada& e) {
        informar(QString::fromUtf8(e.what()));
        return DesfechoConfirmaEntrega::Parou;
    } catch (const EscritaVendaRecusada& e) {
        informar(QString::fromUtf8(e.what()));
        return DesfechoConfirmaEntrega::Parou;
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Não foi possível gravar o pagamento da venda. Detalhes do erro:\r\n") +
                    TextoDoErro(e));
        return DesfechoConfirmaEntrega::Parou;
    }
    // Printed only once the plan is recorded. The print result does not change the outcome.
    if (ckImprimirCupom->isChecked())
        ImprimirRelatorio(false, 1);
    return DesfechoConfirmaEntrega::Anunciada;
}

// Finish mode: picks the route, closes the sale and then does what depends on the closing: ticket,
// change for the driver, cash drawer.
DesfechoConfirmaEntrega TfrmControleDeliveryFechamento::finaliza(int id_cliente, const QList<ParcelaFiado>& fiado,
                                                                 double valor_fiado)
{
    // Asked before FinalizaEntrega is called, so closing the chooser leaves without starting the
    // finish.
    const std::optional<QString> rota = EscolheRotaFiscal(this);
    if (!rota)
        return DesfechoConfirmaEntrega::SemRota;
    // Gathers what the form holds now. The CPF in the field replaces the one loaded with the
    // order, and the customer may come from the instalment dialog.
    FinalizacaoEntrega f;
    f.resumo = resumo_;
    f.resumo.cpf_cliente = edCpf->text().trimmed();
    f.valores = valores_;
    f.parcelas = parcelas_.linhas();
    f.id_cliente = id_cliente;
    f.parcelasFiado = fiado;
    f.rota = *rota;
    ResultadoFechamentoMesa r;
    try {
        // FinalizaEntrega calls this back to issue the document, so the form only supplies the
        // order and the two contingency settings.
        r = FinalizaEntrega(f, [this](EmissorFiscal& e, const QString& rotaEmitida) {
            return EmiteDocumentoMesa(e, rotaEmitida, resumo_.id_venda, nfceContingencia_, sugerirContingencia_);
        });
    } catch (const std::exception& e) {
        // closed meanwhile, items changed, held by another terminal, or the database failed
        informar(QString::fromUtf8(e.what()));
        return DesfechoConfirmaEntrega::Parou;
    }
    // Shown before the outcome is judged, so a notice appears after a success as well as after a
    // failure.
    if (!r.aviso.isEmpty())
        informar(r.aviso);
    // EncerradaAntes goes on like Encerrada, with the ticket, the change and the drawer below.
    if (r.desfecho != DesfechoFechamentoMesa::Encerrada && r.desfecho != DesfechoFechamentoMesa::EncerradaAntes)
        return DesfechoConfirmaEntrega::Falhou;

    // With the setting on, the ticket is printed for the non-fiscal route, or on any route when
    // part of the sale is on credit.
    if (imprimirAposFinalizar_ && (*rota == kRotaNaoFiscal || valor_fiado > 0))
        ImprimirRelatorio(false, 1);
    // Asked only when the setting is on, there is change and a driver was set by the caller. A
    // plan of 100.00 for a total of 88.50 would offer 11.50 to him.
    if (cedeTroco_ && valores_.valor_troco > 0 && id_entregador > 0 &&
        perguntarSimNao(QStringLiteral("Deseja ceder o troco de RS %1 ao entregador %2?")
                            .arg(br::formatFloat(QStringLiteral("0.00"), valores_.valor_troco), nome_entregador)))
        CedeTrocoGarcom(resumo_.id_caixa, id_entregador, resumo_.id_venda, round2(valores_.valor_troco));
    if (utilizaGaveta_)
        AbrirGaveta(false);
    return DesfechoConfirmaEntrega::Encerrada;
}

// Ctrl+G opens the drawer if the terminal uses one, and the key is consumed either way. Enter
// moves the focus, and the remaining keys go to QDialog.
void TfrmControleDeliveryFechamento::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_G && (event->modifiers() & Qt::ControlModifier)) {
        if (utilizaGaveta_)
            AbrirGaveta(false);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The focus may be on the number field or on the line edit inside it, so both are tested.
        // Enter then leads to "Dinheiro" while something remains and cash is available, otherwise
        // to "Confirma"; it moves the focus without pressing the button.
        if (edValor->hasFocus() || edValor->lineEdit()->hasFocus()) {
            (valores_.valor_restante > 0 && btDinheiro->isEnabled() ? static_cast<QWidget*>(btDinheiro)
                                                                    : static_cast<QWidget*>(btConfirma))
                ->setFocus();
        } else {
            focusNextChild();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qvx::restaurante
