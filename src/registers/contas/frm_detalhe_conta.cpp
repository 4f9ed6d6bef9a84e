/*
 * Builds the account window on TfrmCadastroCodigo: it makes the controls, ties them to columns of
 * conta, then starts the record. New values come from valoresNovaConta, and OrigemChave::Banco
 * makes the base clear the proposed number before an insert.
 */
#include "registers/contas/frm_detalhe_conta.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

#include "registers/comum/campos_cadastro.h"
#include "registers/contas/conta.h"

namespace qvx::cadastros {

TfrmDetalheConta::TfrmDetalheConta(QWidget* sender, int id_conta)
    : TfrmCadastroCodigo(sender, QStringLiteral("id_conta"), QStringLiteral("id_situacao"), id_conta, valoresNovaConta,
                         OrigemChave::Banco)
{
    setObjectName(QStringLiteral("frmDetalheConta"));
    setWindowTitle(QStringLiteral("Cadastro de Contas"));

    edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), pnPrincipal);
    edDescricao->setMaxLength(100);
    ckPagar = criaMarca(QStringLiteral("ckPagar"), QStringLiteral("Utiliza em contas a Pagar"), pnPrincipal);
    ckReceber = criaMarca(QStringLiteral("ckReceber"), QStringLiteral("Utiliza em contas a Receber"), pnPrincipal);
    auto* campos = new QFormLayout(pnPrincipal);
    // edCodigo was made by the base constructor and is only placed here, with no binding: the base
    // fills it.
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("descricao"));
    campos->addRow(QString(), ckPagar);
    campos->addRow(QString(), ckReceber);

    // The number and the company together identify the row, the same pair the select filters by.
    qrCadastro.setTabela(QStringLiteral("conta"), {QStringLiteral("id_conta"), QStringLiteral("id_empresa")});
    qrCadastro.setSql(QStringLiteral("select id_conta, id_empresa, descricao, b_pagar, b_receber, id_situacao from conta "
                                     "where id_conta = :id_conta and id_empresa = :id_empresa"));
    // The boxes were laid out by hand with an empty label, as they carry their own text, so they
    // are bound separately.
    vincula(ckPagar, QStringLiteral("b_pagar"), QStringLiteral("Utiliza em contas a Pagar"));
    vincula(ckReceber, QStringLiteral("b_receber"), QStringLiteral("Utiliza em contas a Receber"));
    campoObrigatorio(QStringLiteral("descricao"));
    // Comes last, once the table, query, bindings and required column are set.
    iniciaCadastro();
}

}  // namespace qvx::cadastros
