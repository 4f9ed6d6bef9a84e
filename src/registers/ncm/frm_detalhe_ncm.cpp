#include "registers/ncm/frm_detalhe_ncm.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "shell/forms/exclusao.h"
#include "registers/ncm/ncm.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"

namespace qvx::cadastros {

TfrmDetalhencm::TfrmDetalhencm(QWidget* sender) : TfrmModelo(sender), BotoesCadastro(criaBotoesCadastro(pnBotoes))
{
    setObjectName(QStringLiteral("frmDetalhencm"));
    setWindowTitle(QStringLiteral("CADASTRO DE NCM"));

    edCodigo = criaControle<QLineEdit>(QStringLiteral("edCodigo"), pnPrincipal);
    editorDigitos(edCodigo, kTamanhoCodigoNcm);
    edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), pnPrincipal);
    edDescricao->setMaxLength(500);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("CÓDIGO"), edCodigo);
    campos->addRow(QStringLiteral("DESCRIÇÃO"), edDescricao);

    connect(btNovo, &QPushButton::clicked, this, &TfrmDetalhencm::Novo);
    connect(btEditar, &QPushButton::clicked, this, &TfrmDetalhencm::Novo);  // there is nothing else to edit
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalhencm::Excluir);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalhencm::Salvar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmDetalhencm::Cancelar);

    habilita(true, false, false, false, true, false);
}

void TfrmDetalhencm::habilita(bool novo, bool editar, bool excluir, bool salvar, bool cancelar, bool campos)
{
    btNovo->setEnabled(novo);
    btEditar->setEnabled(editar);
    btExcluir->setEnabled(excluir);
    btSalvar->setEnabled(salvar);
    btCancelar->setEnabled(cancelar);
    edCodigo->setEnabled(campos);
    edDescricao->setEnabled(campos);
}

void TfrmDetalhencm::Novo()
{
    edCodigo->clear();
    edDescricao->clear();
    habilita(false, false, false, true, true, true);
    edCodigo->setFocus();
}

void TfrmDetalhencm::Salvar()
{
    if (!btSalvar->isEnabled())
        return;
    if (const Verificacao recusa = cadastraNcm(edCodigo->text(), edDescricao->text())) {
        mostraRecusa(*recusa);
        (recusa->campo == edDescricao->objectName() ? edDescricao : edCodigo)->setFocus();
        return;
    }
    ncmGravado_ = edCodigo->text().trimmed();
    informar(QStringLiteral("NCM CADASTRADO COM SUCESSO"), kTituloAlertaNcm);
    habilita(true, false, false, false, true, false);
}

void TfrmDetalhencm::Cancelar()
{
    if (!btCancelar->isEnabled())
        return;
    edCodigo->clear();
    edDescricao->clear();
    habilita(true, true, true, false, false, false);
}

void TfrmDetalhencm::Excluir()
{
    if (!btExcluir->isEnabled() || ncmGravado_.isEmpty())
        return;
    if (!perguntarSimNao(QStringLiteral("DESEJA REALMENTE EXCLUIR"), kTituloAlertaNcm))
        return;
    try {
        if (excluiRegistro(QStringLiteral("ncm"), {{QStringLiteral("ncm_codigo"), ncmGravado_}}) == Exclusao::EmUso) {
            mostrarErro(kErroExclusaoEmUso, kTituloAlertaNcm);
            return;
        }
        ncmGravado_.clear();
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Erro ao excluir o registro: %1").arg(e.message()), kTituloAlertaNcm);
    }
}

}  // namespace qvx::cadastros
