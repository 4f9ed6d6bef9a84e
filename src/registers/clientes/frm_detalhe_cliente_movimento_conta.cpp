/*
 * Takes one manual movement on a customer's account from entry to database. The constructor fixes
 * the direction and builds the fields. Confirma then checks the amount, the reason, the user's
 * right and, for a debit, the limit, and the first refusal returns with the form still open and
 * the entries kept. Tag and accept() come last, so Tag 1 means the insert went through.
 */
#include "registers/clientes/frm_detalhe_cliente_movimento_conta.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/limites_colunas.h"
#include "shell/postings/conta_cliente.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {

// Only "D", after trimming and upper-casing, makes a debit: " d " gives a debit, while "C", an
// empty string or any other text gives a credit.
TfrmDetalheClienteMovimentoConta::TfrmDetalheClienteMovimentoConta(QWidget* sender, int id_cliente,
                                                                   const QString& tipo_movimento)
    : TfrmModelo(sender), idCliente_(id_cliente), debito_(tipo_movimento.trimmed().toUpper() == QLatin1String("D"))
{
    setObjectName(QStringLiteral("frmDetalheClienteMovimentoConta"));
    setWindowTitle(QStringLiteral("Cliente - Movimento de Conta"));
    auto* campos = new QFormLayout(pnPrincipal);
    auto* tipos = new QWidget(pnPrincipal);
    auto* linha = new QHBoxLayout(tipos);
    rbCredito = criaControle<QRadioButton>(QStringLiteral("rbCredito"), tipos);
    rbCredito->setText(QStringLiteral("Crédito"));
    rbDebito = criaControle<QRadioButton>(QStringLiteral("rbDebito"), tipos);
    rbDebito->setText(QStringLiteral("Débito"));
    linha->addWidget(rbCredito);
    linha->addWidget(rbDebito);
    (debito_ ? rbDebito : rbCredito)->setChecked(true);
    // Disabling the container disables both radio buttons, which only display the type. Confirma
    // reads debito_, not the buttons.
    tipos->setEnabled(false);
    campos->addRow(QString(), tipos);
    edValor = criaControle<CampoNumero>(QStringLiteral("edValor"), pnPrincipal);
    edValor->setNomeCampo(QStringLiteral("Valor"));
    // The entry limit follows the database column. Without a positive size for "valor" the field
    // keeps the limits it already has.
    if (const auto c = LimitesNumericosDaTabela(QStringLiteral("movimentocontacliente")).value(QStringLiteral("valor"));
        c.first > 0)
        edValor->limitaAColuna(c.first, c.second);
    campos->addRow(QStringLiteral("Valor"), edValor);
    edObservacao = criaControle<QLineEdit>(QStringLiteral("edObservacao"), pnPrincipal);
    campos->addRow(QStringLiteral("Motivo"), edObservacao);

    btConfirma = criaBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"), pnBotoes);
    btCancela = criaBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"), pnBotoes);
    pnBotoes->layout()->addWidget(btConfirma);
    pnBotoes->layout()->addWidget(btCancela);
    btConfirma->setDefault(true);  // Enter confirms, Escape rejects the dialog
    connect(btConfirma, &QPushButton::clicked, this, &TfrmDetalheClienteMovimentoConta::Confirma);
    // Escape does not pass through here, but Tag starts at 0, so both ways out look the same to
    // the caller.
    connect(btCancela, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });
}

void TfrmDetalheClienteMovimentoConta::Confirma()
{
    // Asked before value() is read, so an entry the field refuses is reported with its own reason.
    if (const QString motivo = edValor->motivoRecusa(); !motivo.isEmpty()) {
        avisar(motivo);
        edValor->setFocus();
        return;
    }
    const double valor = edValor->value();
    // The direction travels in tipo_movimento, so the amount must be above zero: 0 and -5 both
    // stop here.
    if (valor <= 0.0) {
        avisar(QStringLiteral("Valor inválido!"));
        edValor->setFocus();
        return;
    }
    if (edObservacao->text().trimmed().isEmpty()) {
        avisar(QStringLiteral("Informe o motivo do lançamento!"));
        edObservacao->setFocus();
        return;
    }
    // the customer right as the user's row is now: the register may have stayed open all day
    if (!VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_acesso_clientes"))))
        return;
    double saldo = 0.0;
    double limite = 0.0;
    // Captures by reference, so the message shows the figures as they stand when it is called, and
    // one text serves both limit checks.
    const auto recusaSaldo = [&] {
        avisar(QStringLiteral("O cliente não possui saldo suficente!\nSaldo: %1\nLimite: %2")
                   .arg(br::money(saldo), br::money(limite)));
    };
    // First look at the limit, before anything is written. A credit skips it.
    if (debito_ && !VerificaSaldoFiado(saldo, limite, idCliente_, RecProj.iEmp, valor)) {
        recusaSaldo();
        return;
    }
    MovimentoContaCliente movimento;
    movimento.id_empresa = RecProj.iEmp;
    movimento.id_cliente = idCliente_;
    movimento.id_usuario = RecProj.iUsuario;
    movimento.valor = valor;
    // The stored letters differ from the caller's: a "D" form writes "S" and a "C" form writes
    // "E".
    movimento.tipo_movimento = debito_ ? QStringLiteral("S") : QStringLiteral("E");
    movimento.observacao = edObservacao->text();
    movimento.lancamento_manual = true;  // at the server's time
    // Exactly one of the two inserts runs. A false result from the debit is a limit refusal, while
    // a database failure arrives as DbError; both leave Tag at 0 and the form open.
    try {
        // the limit again with the debit, under the customer's lock: another till may have
        // spent it since
        if (debito_ && !InserirDebitoContaClienteConferido(movimento, saldo, limite)) {
            recusaSaldo();
            return;
        }
        if (!debito_)
            InserirMovimentoContaCliente(movimento);
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível lançar o movimento. Nada foi gravado."),
                                              e, QStringLiteral("movimentocontacliente"),
                                              {{QStringLiteral("id_cliente"), QStringLiteral("Cliente"), {}}}));
        return;
    }
    Tag = 1;
    accept();
}

}  // namespace qvx::cadastros
