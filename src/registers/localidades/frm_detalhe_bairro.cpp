/*
 * Edits one district, with its name and fee, on the record that preparaRegistroBairro sets up. On
 * saving, the record is turned into a Bairro, checked, written back in its normal form and passed
 * on to the base's checks.
 */
#include "registers/localidades/frm_detalhe_bairro.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "registers/comum/campos_cadastro.h"
#include "registers/localidades/bairro.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {

TfrmDetalheBairro::TfrmDetalheBairro(QWidget* sender, int id_bairro)
    : TfrmCadastroCodigo(sender, QStringLiteral("bai_001"), QStringLiteral("sit_001"), id_bairro,
                         [] { return valoresBairro(novoBairro()); })
{
    setObjectName(QStringLiteral("frmDetalheBairro"));
    setWindowTitle(QStringLiteral("Cadastro de Bairros"));

    edBairro = criaControle<QLineEdit>(QStringLiteral("edBairro"), pnPrincipal);
    editorMaiusculas(edBairro, 60);
    edTaxa = criaControle<CampoNumero>(QStringLiteral("edTaxa"), pnPrincipal);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Bairro"), edBairro, QStringLiteral("bai_002"));
    campoValor(*campos, QStringLiteral("Taxa"), edTaxa, QStringLiteral("bai_003"));

    // The table and SQL must be set before iniciaCadastro starts the record.
    preparaRegistroBairro(qrCadastro);
    // The base's slot is taken off the button first; with both connected, one click would run the
    // base's deletion twice.
    disconnect(btExcluir, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Excluir);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalheBairro::Excluir);
    iniciaCadastro();
    // Number 0 stands for a new district, so typing can begin at the name.
    if (id_bairro == 0)
        edBairro->setFocus();
}

bool TfrmDetalheBairro::validaCadastro()
{
    const Bairro digitado = bairroDoRegistro(qrCadastro.registro());
    if (const Verificacao recusa = verificaBairro(digitado)) {
        mostraRecusa(*recusa);
        (recusa->campo == edTaxa->objectName() ? static_cast<QWidget*>(edTaxa) : edBairro)->setFocus();
        return false;
    }
    // Writes back the trimmed name and the fee rounded to cents, so the base checks and saves
    // those instead of the raw input.
    aplicaValores(qrCadastro, valoresBairro(digitado));
    return TfrmCadastroCodigo::validaCadastro();
}

void TfrmDetalheBairro::Excluir()
{
    // A disabled button sends no clicks, but a direct call could still arrive here.
    if (!btExcluir->isEnabled())
        return;
    TfrmModeloCadastroSimples::Excluir();
    qrCadastro.fechar();
}

}  // namespace qvx::cadastros
