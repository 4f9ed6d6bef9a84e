/*
 * Adds NCM codes one by one and can delete the last one saved. The record moves between closed,
 * inserting and browsing, and habilitaBotoes sets buttons and fields from that state. Salvar
 * relies on the base class to store and then remembers the code in ncmGravado_, which outlives the
 * record. Excluir works from that copy, because its button is enabled only once Cancelar has
 * closed the record.
 */
#include "registers/ncm/frm_detalhe_ncm.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "registers/ncm/ncm.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/exclusao.h"
#include "shell/forms/grade_consulta.h"

namespace qvx::cadastros {

TfrmDetalhencm::TfrmDetalhencm(QWidget* sender)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("ncm_codigo"), QString(), 0, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalhencm"));
    setWindowTitle(QStringLiteral("CADASTRO DE NCM"));

    edCodigo = criaControle<QLineEdit>(QStringLiteral("edCodigo"), pnPrincipal);
    editorDigitos(edCodigo, kTamanhoCodigoNcm);
    edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), pnPrincipal);
    edDescricao->setMaxLength(500);
    auto* campos = new QFormLayout(pnPrincipal);
    campo(*campos, QStringLiteral("CÓDIGO"), edCodigo, QStringLiteral("ncm_codigo"));
    campo(*campos, QStringLiteral("DESCRIÇÃO"), edDescricao, QStringLiteral("ncm_descricao"));

    preparaRegistroNcm(qrCadastro);
    // These methods are declared here without override, so each button is cut from this window's
    // earlier handlers and tied to the version above. Novo keeps its inherited connection.
    for (auto [botao, acao] : {std::pair{btEditar, &TfrmDetalhencm::Editar}, std::pair{btExcluir, &TfrmDetalhencm::Excluir},
                               std::pair{btSalvar, &TfrmDetalhencm::Salvar}, std::pair{btCancelar, &TfrmDetalhencm::Cancelar}}) {
        disconnect(botao, &QPushButton::clicked, this, nullptr);
        connect(botao, &QPushButton::clicked, this, acao);
    }
    // the window opens on no code, not on a new one
    qrCadastro.params().set(QStringLiteral("ncm_codigo"), QString());
    // Opening with an empty code leaves the fields without values until Novo.
    qrCadastro.abrir();
}

void TfrmDetalhencm::habilitaBotoes()
{
    // Browsing is neither editing nor closed: it leaves Novo and Cancelar on, and the fields
    // locked.
    const bool edicao = qrCadastro.emEdicao();
    const bool fechado = qrCadastro.estado() == EstadoRegistro::Fechado;
    btNovo->setEnabled(!edicao);
    btEditar->setEnabled(fechado);
    btExcluir->setEnabled(fechado);
    btSalvar->setEnabled(edicao);
    btCancelar->setEnabled(!fechado);
    edCodigo->setEnabled(edicao);
    edDescricao->setEnabled(edicao);
}

void TfrmDetalhencm::Editar()
{
    // a stored code is never edited: Editar starts a new one
    if (!btEditar->isEnabled())
        return;
    Novo();
}

bool TfrmDetalhencm::validaCadastro()
{
    const QString codigo = qrCadastro.valor(QStringLiteral("ncm_codigo")).toString();
    // A value in the result is a refusal. It carries the name of the control at fault, and any
    // name other than edDescricao sends the focus to the code.
    if (const Verificacao recusa = verificaNovoNcm(codigo, qrCadastro.valor(QStringLiteral("ncm_descricao")).toString())) {
        mostraRecusa(*recusa);
        (recusa->campo == edDescricao->objectName() ? edDescricao : edCodigo)->setFocus();
        return false;
    }
    // Stored without outer spaces, so the code Salvar remembers for Excluir is the trimmed one.
    qrCadastro.setValor(QStringLiteral("ncm_codigo"), codigo.trimmed());
    return true;
}

void TfrmDetalhencm::Salvar()
{
    if (!btSalvar->isEnabled())
        return;
    TfrmModeloCadastroSimples::Salvar();
    // The base Salvar returns nothing, so the state tells the outcome: a record still in editing
    // was not stored, and neither the message nor ncmGravado_ may follow.
    if (qrCadastro.emEdicao())
        return;
    ncmGravado_ = qrCadastro.valor(QStringLiteral("ncm_codigo")).toString();
    informar(QStringLiteral("NCM CADASTRADO COM SUCESSO"), kTituloAlertaNcm);
}

void TfrmDetalhencm::Cancelar()
{
    if (!btCancelar->isEnabled())
        return;
    // Takes the focus off the field being typed in before the record closes.
    btCancelar->setFocus();
    qrCadastro.fechar();
}

void TfrmDetalhencm::Excluir()
{
    // Without a code saved in this window, or after it was deleted, there is nothing to delete and
    // the call ends silently.
    if (!btExcluir->isEnabled() || ncmGravado_.isEmpty())
        return;
    if (!perguntarSimNao(QStringLiteral("DESEJA REALMENTE EXCLUIR"), kTituloAlertaNcm))
        return;
    try {
        if (excluiRegistro(QStringLiteral("ncm"), {{QStringLiteral("ncm_codigo"), ncmGravado_}}) == Exclusao::EmUso) {
            mostrarErro(kErroExclusaoEmUso, kTituloAlertaNcm);
            return;
        }
        // Cleared only on success: a code in use or a database error keeps it, so the delete can
        // be tried again.
        ncmGravado_.clear();
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Erro ao excluir o registro."), e), kTituloAlertaNcm);
    }
}

}  // namespace qvx::cadastros
