/*
 * Builds the bank account window on TfrmCadastroCodigo: it makes the edits, ties them to columns
 * of contacorrente, then starts the record. New values come from valoresNovaContaCorrente, and
 * OrigemChave::Banco makes the base clear the proposed number before an insert.
 */
#include "registers/contas/frm_detalhe_conta_corrente.h"

#include <QFormLayout>
#include <QLineEdit>

#include "registers/comum/campos_cadastro.h"
#include "registers/contas/conta.h"

namespace qvx::cadastros {

TfrmDetalheContaCorrente::TfrmDetalheContaCorrente(QWidget* sender, int id_contacorrente)
    : TfrmCadastroCodigo(sender, QStringLiteral("id_contacorrente"), QStringLiteral("id_situacao"), id_contacorrente,
                         valoresNovaContaCorrente, OrigemChave::Banco)
{
    setObjectName(QStringLiteral("frmDetalheContaCorrente"));
    setWindowTitle(QStringLiteral("Cadastro de Conta Corrente"));

    edAgencia = criaControle<QLineEdit>(QStringLiteral("edAgencia"), pnPrincipal);
    edAgencia->setMaxLength(20);
    edConta = criaControle<QLineEdit>(QStringLiteral("edConta"), pnPrincipal);
    edConta->setMaxLength(30);
    edBanco = criaControle<QLineEdit>(QStringLiteral("edBanco"), pnPrincipal);
    edBanco->setMaxLength(100);
    edSaldo = criaControle<QLineEdit>(QStringLiteral("edSaldo"), pnPrincipal);
    edObservacao = criaControle<QLineEdit>(QStringLiteral("edObservacao"), pnPrincipal);
    edObservacao->setMaxLength(100);
    auto* campos = new QFormLayout(pnPrincipal);
    // The number is placed without a binding because the base fills it; the other edits are each
    // given their column.
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Agência"), edAgencia, QStringLiteral("agencia"));
    campo(*campos, QStringLiteral("Conta"), edConta, QStringLiteral("conta"));
    campo(*campos, QStringLiteral("Banco"), edBanco, QStringLiteral("banco"));
    campo(*campos, QStringLiteral("Saldo"), edSaldo, QStringLiteral("saldo"));
    campo(*campos, QStringLiteral("Observação"), edObservacao, QStringLiteral("observacao"));

    // The number and the company together identify the row, the same pair the select filters by.
    qrCadastro.setTabela(QStringLiteral("contacorrente"),
                         {QStringLiteral("id_contacorrente"), QStringLiteral("id_empresa")});
    qrCadastro.setSql(QStringLiteral("select id_contacorrente, id_empresa, agencia, conta, banco, saldo, observacao, "
                                     "  id_situacao from contacorrente "
                                     "where id_contacorrente = :id_contacorrente and id_empresa = :id_empresa"));
    // The same three texts that verificaContaCorrente requires, in the same order; balance and
    // note are not marked. Inside the loop the variable campo hides the method campo used above.
    for (const QString& campo : {QStringLiteral("agencia"), QStringLiteral("conta"), QStringLiteral("banco")})
        campoObrigatorio(campo);

    // Comes last, once the table, query, bindings and required columns are set.
    iniciaCadastro();
}

}  // namespace qvx::cadastros
