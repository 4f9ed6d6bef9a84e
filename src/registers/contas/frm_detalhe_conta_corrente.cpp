#include "registers/contas/frm_detalhe_conta_corrente.h"

#include <QFormLayout>
#include <QLineEdit>

#include "registers/comum/campos_cadastro.h"
#include "registers/contas/conta.h"

namespace qvx::cadastros {

TfrmDetalheContaCorrente::TfrmDetalheContaCorrente(QWidget* sender, int id_contacorrente)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("id_contacorrente"), QStringLiteral("id_situacao"),
                                id_contacorrente, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalheContaCorrente"));
    setWindowTitle(QStringLiteral("Cadastro de Conta Corrente"));

    edCodigo = criaEditCodigo(pnPrincipal);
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
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campos->addRow(QStringLiteral("Agência"), edAgencia);
    campos->addRow(QStringLiteral("Conta"), edConta);
    campos->addRow(QStringLiteral("Banco"), edBanco);
    campos->addRow(QStringLiteral("Saldo"), edSaldo);
    campos->addRow(QStringLiteral("Observação"), edObservacao);

    qrCadastro.setTabela(QStringLiteral("contacorrente"),
                         {QStringLiteral("id_contacorrente"), QStringLiteral("id_empresa")});
    qrCadastro.setSql(QStringLiteral("select id_contacorrente, id_empresa, agencia, conta, banco, saldo, observacao, "
                                     "  id_situacao from contacorrente "
                                     "where id_contacorrente = :id_contacorrente and id_empresa = :id_empresa"));
    vincula(edAgencia, QStringLiteral("agencia"), QStringLiteral("Agência"));
    vincula(edConta, QStringLiteral("conta"), QStringLiteral("Conta"));
    vincula(edBanco, QStringLiteral("banco"), QStringLiteral("Banco"));
    vincula(edSaldo, QStringLiteral("saldo"), QStringLiteral("Saldo"));
    vincula(edObservacao, QStringLiteral("observacao"), QStringLiteral("Observação"));
    for (const QString& campo : {QStringLiteral("agencia"), QStringLiteral("conta"), QStringLiteral("banco")})
        campoObrigatorio(campo);

    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this,
            [this] { edCodigo->setText(qrCadastro.valor(QStringLiteral("id_contacorrente")).toString()); });
    iniciaCadastro();
}

void TfrmDetalheContaCorrente::novoRegistro()
{
    aplicaValores(qrCadastro, valoresNovaContaCorrente());
    edCodigo->setText(qrCadastro.valor(QStringLiteral("id_contacorrente")).toString());
}

bool TfrmDetalheContaCorrente::validaCadastro()
{
    // The proposal is only shown: the insert leaves the key to the database.
    if (qrCadastro.estado() == RegistroCadastro::Estado::Inserindo)
        qrCadastro.setValor(QStringLiteral("id_contacorrente"), QVariant());
    return true;
}

}  // namespace qvx::cadastros
