/*
 * Asks how a return is to be refunded, as customer credit or in cash, and takes the customer and
 * the notes. It records nothing: the item form reads credito, id_cliente and observacao after the
 * dialog is confirmed. Typed codes, the search window and the sale's own customer all pass through
 * mostraCliente, which keeps the id, the code field and the name in step. Confirma accepts only
 * when the chosen kind of refund has what it needs.
 */
#include "sales/devolucoes/frm_controle_devolucao_fechamento.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"

namespace qvx::devolucoes {

// valor_dev is only shown. id_cliente is the customer to start with; with 0 or less the field
// starts empty and one has to be given for a credit.
TfrmControleDevolucaoFechamento::TfrmControleDevolucaoFechamento(QWidget* sender, double valor_dev, int id_cliente)
    : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmControleDevolucaoFechamento"));
    setWindowTitle(QStringLiteral("Finalizar devolução"));
    lbValor = new QLabel(QStringLiteral("R$ ") + br::formatFloat(QStringLiteral("0.00"), valor_dev));
    lbValor->setObjectName(QStringLiteral("lbValor"));
    rbCredito = new QRadioButton(QStringLiteral("Crédito ao Cliente"));
    rbCredito->setObjectName(QStringLiteral("rbCredito"));
    rbCaixa = new QRadioButton(QStringLiteral("Caixa"));
    rbCaixa->setObjectName(QStringLiteral("rbCaixa"));
    rbCredito->setChecked(true);
    edCliente = new QLineEdit;
    edCliente->setObjectName(QStringLiteral("edCliente"));
    btCliente = new QPushButton(QStringLiteral("..."));
    btCliente->setObjectName(QStringLiteral("btCliente"));
    lbNomeCliente = new QLabel;
    lbNomeCliente->setObjectName(QStringLiteral("lbNomeCliente"));
    mmObservacao = new QPlainTextEdit;
    mmObservacao->setObjectName(QStringLiteral("mmObservacao"));
    btConfirma = new QPushButton(QStringLiteral("Confirma"));
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Valor:"), lbValor);
    auto* escolha = new QHBoxLayout;
    escolha->addWidget(rbCredito);
    escolha->addWidget(rbCaixa);
    form->addRow(escolha);
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(edCliente);
    cliente->addWidget(btCliente);
    cliente->addWidget(lbNomeCliente, 1);
    form->addRow(QStringLiteral("Cliente:"), cliente);
    form->addRow(QStringLiteral("Observações:"), mmObservacao);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    // the base form's column, under its toolbar
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(form);
    layout->addLayout(botoes);

    // The customer matters only for a credit, so the code field and its search button are open
    // only while that option is chosen.
    const auto habilitaCliente = [this] {
        edCliente->setEnabled(rbCredito->isChecked());
        btCliente->setEnabled(rbCredito->isChecked());
    };
    // The two radio buttons share a parent and exclude each other, so choosing rbCaixa also
    // toggles rbCredito, and one connection covers both.
    connect(rbCredito, &QRadioButton::toggled, this, habilitaCliente);
    // rbCredito was checked before the connection existed, so the starting state has to be applied
    // by hand.
    habilitaCliente();
    connect(edCliente, &QLineEdit::editingFinished, this, &TfrmControleDevolucaoFechamento::ClienteExit);
    connect(btCliente, &QPushButton::clicked, this, &TfrmControleDevolucaoFechamento::BuscaCliente);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleDevolucaoFechamento::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleDevolucaoFechamento::Cancelar);
    if (id_cliente > 0)
        mostraCliente(id_cliente);
}

// Looks the code up among the current company's customers. An unknown code clears the id, the
// field and the name together, so a mistyped code can't leave the previous customer selected.
void TfrmControleDevolucaoFechamento::mostraCliente(int id)
{
    const db::Result r =
        db::mainConnection().exec(QStringLiteral("select cli_002 from clientes where cli_001=:id and emp_001=:empresa"),
                                  {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), RecProj.iEmp}});
    idCliente_ = r.rowCount() ? id : 0;
    edCliente->setText(idCliente_ ? QString::number(idCliente_) : QString());
    lbNomeCliente->setText(r.rowCount() ? r.text(0, 0) : QString());
}

// Runs on Enter or when the field loses focus. Text that isn't a whole number becomes 0, which
// ends as no customer: "abc" clears the field, while " 12 " looks up 12.
void TfrmControleDevolucaoFechamento::ClienteExit() { mostraCliente(edCliente->text().trimmed().toInt()); }

void TfrmControleDevolucaoFechamento::BuscaCliente()
{
    // The search is limited to the current company, as the lookup in mostraCliente is; a customer
    // of another company would be cleared there.
    TfrmBuscaRegistro busca(this, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                             QStringLiteral("Telefone 2"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" emp_001=%1").arg(RecProj.iEmp));
    executarModal(busca);
    // Closing the search without a choice keeps the customer already set.
    if (busca.Tag() == 1)
        mostraCliente(busca.valor_retorno.toInt());
}

QString TfrmControleDevolucaoFechamento::observacao() const { return mmObservacao->toPlainText().trimmed(); }

bool TfrmControleDevolucaoFechamento::credito() const { return rbCredito->isChecked(); }

// Cash needs an open cash session, credit needs a customer found by mostraCliente. A customer may
// still be set when cash is chosen, since the field is only disabled, so callers must look at
// credito before using the id.
void TfrmControleDevolucaoFechamento::Confirma()
{
    if (!credito()) {
        if (!VerificaCaixaAberto())
            return;
    } else if (idCliente_ <= 0) {
        avisar(QStringLiteral("Cliente não informado!"));
        // Puts the cursor where the missing code goes; the field is enabled here, as credit is the
        // chosen option.
        edCliente->setFocus();
        return;
    }
    accept();
}

void TfrmControleDevolucaoFechamento::Cancelar() { reject(); }

}  // namespace qvx::devolucoes
