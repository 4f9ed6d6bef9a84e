/*
 * Edits one setor_estoque row of the company on the base register window. The constructor gives
 * qrCadastro its table, two-part key and select, ties "Descrição" to its column and then starts
 * the register. A new record gets its keys from novoRegistro(), and the delete button goes through
 * ExcluirSetor() before the base's Excluir().
 */
#include "registers/produtos/frm_detalhe_setor.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "registers/produtos/regras_cadastros.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

TfrmDetalheSetor::TfrmDetalheSetor(QWidget* sender, int id_setor)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("id_setor"), QStringLiteral("id_situacao"), id_setor, true, true,
                                true)
{
    setObjectName(QStringLiteral("frmDetalheSetor"));
    setWindowTitle(QStringLiteral("Setor"));
    qrCadastro.setTabela(QStringLiteral("setor_estoque"), {QStringLiteral("id_setor"), QStringLiteral("id_empresa")});
    qrCadastro.setSql(
        QStringLiteral("select * from setor_estoque where id_setor = :id_setor and id_empresa = :id_empresa"));

    edCodigo = new QLineEdit(pnPrincipal);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setFocusPolicy(Qt::NoFocus);
    edDescricao = new QLineEdit(pnPrincipal);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setMaxLength(50);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("descricao"));
    campoObrigatorio(QStringLiteral("descricao"));

    // The reserved sector is checked before the register's own delete.
    disconnect(btExcluir, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Excluir);
    // With the base's connection still in place, the same click would also reach Excluir() without
    // passing the check.
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalheSetor::ExcluirSetor);
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, [this] {
        edCodigo->setText(qrCadastro.valor(QStringLiteral("id_setor")).toString());
        edCodigo->setReadOnly(true);
    });
    // Started last, so that the field bindings and the estadoMudou handler are in place when the
    // register first changes state.
    iniciaCadastro();
    edCodigo->setReadOnly(true);
}

void TfrmDetalheSetor::ExcluirSetor()
{
    // ExcluirSetor() is public, so the button's state is tested here too; an empty register has no
    // id_setor to check.
    if (!btExcluir->isEnabled() || qrCadastro.isEmpty())
        return;
    if (!PodeExcluirSetor(qrCadastro.valor(QStringLiteral("id_setor")).toInt()))
        return;
    Excluir();
}

void TfrmDetalheSetor::novoRegistro()
{
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    // The number is asked for within RecProj.iEmp because the key is id_setor together with
    // id_empresa.
    qrCadastro.setValor(QStringLiteral("id_setor"), NovoId(QStringLiteral("setor_estoque"), QStringLiteral("id_setor"),
                                                           RecProj.iEmp, QStringLiteral("id_empresa")));
    qrCadastro.setValor(QStringLiteral("id_situacao"), situacao::kAtivo);
    edCodigo->setText(qrCadastro.valor(QStringLiteral("id_setor")).toString());
}

}  // namespace qvx::cadastros
