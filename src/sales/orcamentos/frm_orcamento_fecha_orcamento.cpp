/*
 * Builds the dialog that closes one quote and writes the result. The constructor reads the stored
 * quote and the sum of its lines into calculo_, which then carries the money while the form is
 * open: the percentage fields feed it, mostraValores shows it and confirma copies it into a
 * FechamentoOrcamento. Editing a field changes only calculo_ and the screen. The database is
 * written once, on confirmation, just before accept. The closing type given at construction
 * decides which widgets show and which situation is stored.
 */
#include "sales/orcamentos/frm_orcamento_fecha_orcamento.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/orcamentos/orcamento.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::orcamentos {

namespace {

// Hands back the same pointer with its concrete type, so a widget can be created, named and
// assigned to its member in one expression without a cast.
template <class W>
W* nomeadoFechaOrcamento(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

CampoNumero* campoPercentual(const char* nome)
{
    auto* e = new CampoNumero(nome, 2, nullptr);
    e->setRange(0, 100);
    return e;
}

QLineEdit* campoSomenteLeitura(const char* nome)
{
    // Read-only rather than disabled, so the amounts can still be selected and copied.
    auto* e = nomeadoFechaOrcamento(new QLineEdit, nome);
    e->setReadOnly(true);
    return e;
}

bool configuracaoFechaOrcamento(const char* chave)
{
    return LerBooleanConfig(QLatin1String(chave), settings::caminhoConfiguracaoTerminal(), false);
}

}  // namespace

// Signals are connected last, after the stored values are in place, so loading a quote does not
// run the Atualiza slots. Nothing is written here.
TfrmOrcamentofechaorcamento::TfrmOrcamentofechaorcamento(QWidget* sender, int id_orcamento, QChar tipo_fechamento)
    : TfrmPadrao(sender), idOrcamento_(id_orcamento), tipo_(tipo_fechamento)
{
    setObjectName(QStringLiteral("frmOrcamentofechaorcamento"));
    setWindowTitle(QStringLiteral("FECHAMENTO - ATENDIMENTO"));

    lbOrcamento = nomeadoFechaOrcamento(new QLabel, "lbOrcamento");
    lbCliente = nomeadoFechaOrcamento(new QLabel, "lbCliente");
    edValorTotal = campoSomenteLeitura("edValorTotal");
    edPercDesconto = campoPercentual("edPercDesconto");
    edPercDesconto->setNomeCampo(QStringLiteral("Desconto %"));
    edValorDesconto = campoSomenteLeitura("edValorDesconto");
    edPercAcrescimo = campoPercentual("edPercAcrescimo");
    edPercAcrescimo->setNomeCampo(QStringLiteral("Acréscimo %"));
    edValorAcrescimo = campoSomenteLeitura("edValorAcrescimo");
    edParcelas = nomeadoFechaOrcamento(new QSpinBox, "edParcelas");
    // The lower bound of 1 keeps a zero count away from textoParcela and from the stored parcelas.
    edParcelas->setRange(1, 99);
    lbValorParcela = nomeadoFechaOrcamento(new QLabel, "lbValorParcela");
    cbFormaPagamento = nomeadoFechaOrcamento(new QComboBox, "cbFormaPagamento");
    rbVendaPdv = nomeadoFechaOrcamento(new QRadioButton(QStringLiteral("Venda (PDV)")), "rbVendaPdv");
    rbNotaFiscal = nomeadoFechaOrcamento(new QRadioButton(QStringLiteral("Nota Fiscal")), "rbNotaFiscal");
    btConfirma = nomeadoFechaOrcamento(new QPushButton(QStringLiteral("Confirma")), "btConfirma");
    btCancelar = nomeadoFechaOrcamento(new QPushButton(QStringLiteral("Cancelar")), "btCancelar");

    auto* form = new QFormLayout;
    form->addRow(lbOrcamento, lbCliente);
    form->addRow(QStringLiteral("Valor Total: R$"), edValorTotal);
    auto* desconto = new QHBoxLayout;
    desconto->addWidget(edPercDesconto);
    desconto->addWidget(edValorDesconto);
    form->addRow(QStringLiteral("F3 -Desconto"), desconto);
    auto* acrescimo = new QHBoxLayout;
    acrescimo->addWidget(edPercAcrescimo);
    acrescimo->addWidget(edValorAcrescimo);
    form->addRow(QStringLiteral("F4 -Acréscimo"), acrescimo);
    form->addRow(QStringLiteral("Parcelas:"), edParcelas);
    form->addRow(lbValorParcela);
    auto* rotuloForma = new QLabel(QStringLiteral("Formas de pagamento:"));
    form->addRow(rotuloForma, cbFormaPagamento);
    auto* destino = new QHBoxLayout;
    destino->addWidget(rbVendaPdv);
    destino->addWidget(rbNotaFiscal);
    auto* rotuloDestino = new QLabel(QStringLiteral("Finalizar como:"));
    form->addRow(rotuloDestino, destino);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    // the base form's column, under its toolbar
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    // The cast above gives null for any other layout class, so the base form has to keep a
    // QVBoxLayout as its top layout.
    layout->addLayout(form);
    layout->addLayout(botoes);

    // Payment form and destination are hidden, not removed, when the quote closes as pending. They
    // still hold values, and confirma reads them in both modes.
    const bool venda = tipo_ == kFecharComoVenda;
    // The casts give the braced list a single element type; without them the mixed widget classes
    // would not deduce.
    for (QWidget* w : {static_cast<QWidget*>(rotuloForma), static_cast<QWidget*>(cbFormaPagamento),
                       static_cast<QWidget*>(rotuloDestino), static_cast<QWidget*>(rbVendaPdv),
                       static_cast<QWidget*>(rbNotaFiscal)})
        w->setVisible(venda);

    db::Connection& c = db::mainConnection();
    // The left join keeps a quote whose customer is not found, with an empty name. The coalesce
    // gives 0 for a quote without lines. Results are read by position below, so the select order
    // matters: total_itens is column 5.
    const db::Result o = c.exec(
        QStringLiteral("select o.valor_desconto, o.valor_acrescimo, o.parcelas, o.tipo_fechamento, c.cli_002, "
                       "(select coalesce(sum(i.valor_total), 0) from orcamento_item i where i.id_orcamento = "
                       "o.id_orcamento and i.id_empresa = o.id_empresa) as total_itens "
                       "from orcamento o left join clientes c on c.cli_001 = o.id_cliente and c.emp_001 = o.id_empresa "
                       "where o.id_orcamento = :id and o.id_empresa = :empresa"),
        {{QStringLiteral("id"), idOrcamento_}, {QStringLiteral("empresa"), RecProj.iEmp}});
    lbOrcamento->setText(QStringLiteral("Orçamento: ") + QString::number(idOrcamento_));
    if (o.rowCount()) {
        // The total comes from the lines as they are now, not from the valor_total stored in the
        // quote, while discount and surcharge are the stored amounts.
        calculo_ = CalculoFechamento(o.value(0, 5).toDouble(), o.value(0, 0).toDouble(), o.value(0, 1).toDouble());
        // A quote that was never closed may have no parcelas, which reads as 0 and is shown as 1.
        edParcelas->setValue(qMax(1, o.value(0, 2).toInt()));
        (o.text(0, 3) == kParaPdv ? rbVendaPdv : rbNotaFiscal)->setChecked(true);
        lbCliente->setText(o.text(0, 4));
    } else {
        // No such quote for this company: calculo_ stays at zero and only the destination gets a
        // default.
        rbNotaFiscal->setChecked(true);
    }
    const db::Result formas = c.exec(
        QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :empresa and sit_001 = 4 order by for_001"),
        {{QStringLiteral("empresa"), RecProj.iEmp}});
    // The id travels as item data, so confirma can take it from currentData whatever text is
    // shown.
    for (int i = 0; i < formas.rowCount(); ++i)
        cbFormaPagamento->addItem(formas.text(i, 1), formas.value(i, 0));

    // Each rate can be typed only if the terminal's settings allow it. A disabled field still
    // shows the stored rate.
    edPercDesconto->setEnabled(configuracaoFechaOrcamento("CKPERMITEDESCONTOFECHAMENTOORCAMENTO"));
    edPercAcrescimo->setEnabled(configuracaoFechaOrcamento("CKPERMITEACRESCIMOFECHAMENTOORCAMENTO"));
    edPercDesconto->setValue(calculo_.percentualDesconto());
    edPercAcrescimo->setValue(calculo_.percentualAcrescimo());
    // Runs after the rates and parcelas are set, because the instalment text depends on both
    // calculo_ and edParcelas.
    mostraValores();

    connect(edPercDesconto, &CampoNumero::editingFinished, this, &TfrmOrcamentofechaorcamento::AtualizaDesconto);
    connect(edPercAcrescimo, &CampoNumero::editingFinished, this, &TfrmOrcamentofechaorcamento::AtualizaAcrescimo);
    connect(edParcelas, &QSpinBox::valueChanged, this, &TfrmOrcamentofechaorcamento::AtualizaParcelas);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmOrcamentofechaorcamento::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmOrcamentofechaorcamento::Cancelar);
    new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { edPercDesconto->setFocus(); });
    new QShortcut(QKeySequence(Qt::Key_F4), this, [this] { edPercAcrescimo->setFocus(); });
}

// Redraws every derived amount from calculo_. Call it after each change to calculo_ or to the
// instalment count, since nothing else refreshes these fields.
void TfrmOrcamentofechaorcamento::mostraValores()
{
    const QString dinheiro = QStringLiteral("0.00");
    edValorTotal->setText(br::formatFloat(dinheiro, calculo_.total()));
    edValorDesconto->setText(br::formatFloat(dinheiro, calculo_.desconto()));
    edValorAcrescimo->setText(br::formatFloat(dinheiro, calculo_.acrescimo()));
    lbValorParcela->setText(calculo_.textoParcela(edParcelas->value()));
}

void TfrmOrcamentofechaorcamento::AtualizaDesconto()
{
    // a refused rate changes nothing: "Confirma" refuses it by name
    if (const std::optional<double> percentual = edPercDesconto->valor()) {
        calculo_.setPercentualDesconto(*percentual);
        mostraValores();
    }
}

void TfrmOrcamentofechaorcamento::AtualizaAcrescimo()
{
    // An empty optional leaves both the surcharge and the displayed amounts at their last accepted
    // values.
    if (const std::optional<double> percentual = edPercAcrescimo->valor()) {
        calculo_.setPercentualAcrescimo(*percentual);
        mostraValores();
    }
}

// The count is not kept in calculo_; mostraValores reads it from the spin box each time.
void TfrmOrcamentofechaorcamento::AtualizaParcelas() { mostraValores(); }

void TfrmOrcamentofechaorcamento::Confirma()
{
    // The work runs inside ComNumerosDigitados because confirma reads the fields with value(),
    // where a refused number has to stop the closing.
    ComNumerosDigitados([this] { confirma(); });
}

void TfrmOrcamentofechaorcamento::confirma()
{
    // the rates as they stand in their fields, a refused one ending the closing here
    if (edPercDesconto->isEnabled())
        calculo_.setPercentualDesconto(edPercDesconto->value());
    // A disabled field is skipped, so the amount loaded from the quote is kept as it was instead
    // of being worked out again from the displayed rate.
    if (edPercAcrescimo->isEnabled())
        calculo_.setPercentualAcrescimo(edPercAcrescimo->value());
    mostraValores();
    // Discount and surcharge exclude each other. This is checked after both rates are applied, so
    // it also catches one stored in the quote combined with one typed now. The dialog stays open
    // and nothing is written.
    if (calculo_.descontoEAcrescimo()) {
        prompt().show(QStringLiteral("Não é possível aplicar desconto e acréscimo simultaneamente!"), kTituloAtencao,
                      PromptIcon::Informacao);
        edPercDesconto->setFocus();
        return;
    }
    FechamentoOrcamento f;
    f.id_orcamento = idOrcamento_;
    f.id_empresa = RecProj.iEmp;
    f.valor_total = calculo_.total();
    f.valor_desconto = calculo_.desconto();
    f.valor_acrescimo = calculo_.acrescimo();
    // Only the sale type closes the quote; any other type leaves it kPendente.
    f.id_situacao = tipo_ == kFecharComoVenda ? kFechadoComoVenda : kPendente;
    // With no payment form in the list, currentData is invalid and this becomes 0.
    f.id_formapgto = cbFormaPagamento->currentData().toInt();
    f.parcelas = edParcelas->value();
    f.tipo_fechamento = rbVendaPdv->isChecked() ? kParaPdv : kParaNotaFiscal;
    GravaFechamentoOrcamento(f);
    // Reached only once the write has returned, so Tag gives 1 only for a closing that was
    // written.
    accept();
}

void TfrmOrcamentofechaorcamento::Cancelar() { reject(); }

}  // namespace qvx::orcamentos
