#include "registers/localidades/frm_detalhe_bairro.h"

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "shell/forms/exclusao.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

TfrmDetalheBairro::TfrmDetalheBairro(QWidget* sender, int id_bairro) : TfrmModelo(sender), BotoesCadastro(criaBotoesCadastro(pnBotoes))
{
    setObjectName(QStringLiteral("frmDetalheBairro"));
    setWindowTitle(QStringLiteral("Cadastro de Bairros"));

    edCodigo = criaEditCodigo(pnPrincipal);
    edBairro = criaControle<QLineEdit>(QStringLiteral("edBairro"), pnPrincipal);
    editorMaiusculas(edBairro, 60);
    edTaxa = criaControle<QLineEdit>(QStringLiteral("edTaxa"), pnPrincipal);
    editorValorPositivo(edTaxa);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campos->addRow(QStringLiteral("Bairro"), edBairro);
    campos->addRow(QStringLiteral("Taxa"), edTaxa);

    connect(btNovo, &QPushButton::clicked, this, &TfrmDetalheBairro::Novo);
    connect(btEditar, &QPushButton::clicked, this, &TfrmDetalheBairro::Editar);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalheBairro::Excluir);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalheBairro::Salvar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmDetalheBairro::Cancelar);

    if (id_bairro == 0) {
        setEstado(Estado::Navegando);
        Novo();
    } else {
        abre(id_bairro);
    }
}

void TfrmDetalheBairro::abre(int id)
{
    idAberto_ = id;
    bairro_ = id > 0 ? carregaBairro(id, RecProj.iEmp) : std::nullopt;
    setEstado(Estado::Navegando);
}

void TfrmDetalheBairro::setEstado(Estado estado)
{
    estado_ = estado;
    const bool edicao = estado == Estado::Editando || estado == Estado::Inserindo;
    const bool comRegistro = estado == Estado::Navegando && bairro_.has_value();
    btNovo->setEnabled(!edicao);
    btEditar->setEnabled(comRegistro);
    btExcluir->setEnabled(comRegistro);
    btSalvar->setEnabled(edicao);
    btCancelar->setEnabled(edicao);
    edBairro->setReadOnly(!edicao);
    edTaxa->setReadOnly(!edicao);
    mostraBairro();
}

void TfrmDetalheBairro::mostraBairro()
{
    const bool comBairro = estado_ != Estado::Fechado && bairro_.has_value();
    edCodigo->setText(comBairro ? QString::number(bairro_->bai_001) : QString());
    edBairro->setText(comBairro ? bairro_->bai_002 : QString());
    edTaxa->setText(comBairro && bairro_->bai_003 ? br::number(*bairro_->bai_003) : QString());
}

void TfrmDetalheBairro::Novo()
{
    if (!btNovo->isEnabled())
        return;
    bairro_ = novoBairro();
    setEstado(Estado::Inserindo);
    edBairro->setFocus();
}

void TfrmDetalheBairro::Editar()
{
    if (!btEditar->isEnabled())
        return;
    setEstado(Estado::Editando);
    edBairro->setFocus();
}

void TfrmDetalheBairro::Salvar()
{
    if (!btSalvar->isEnabled())
        return;
    btSalvar->setFocus();
    Bairro digitado = *bairro_;
    digitado.bai_002 = edBairro->text().trimmed();
    digitado.bai_003 = br::parseNumber(edTaxa->text());
    if (const Verificacao recusa = verificaBairro(digitado)) {
        mostraRecusa(*recusa);
        if (recusa->campo == edTaxa->objectName())
            edTaxa->setFocus();
        else
            edBairro->setFocus();
        return;
    }
    try {
        int numero = digitado.bai_001;
        if (estado_ == Estado::Inserindo)
            numero = insereBairro(digitado);
        else
            atualizaBairro(digitado);
        abre(numero);
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Não foi possível salvar o registro: %1").arg(e.message()));
    }
}

void TfrmDetalheBairro::Cancelar()
{
    if (!btCancelar->isEnabled())
        return;
    btCancelar->setFocus();
    abre(idAberto_);
}

void TfrmDetalheBairro::Excluir()
{
    if (!btExcluir->isEnabled())
        return;
    const ChaveRegistro chave{{QStringLiteral("bai_001"), bairro_->bai_001}, {QStringLiteral("emp_001"), bairro_->emp_001}};
    try {
        excluiOuInativa([&] { return excluiRegistro(QStringLiteral("bairro"), chave); },
                        [&] { inativaRegistro(QStringLiteral("bairro"), QStringLiteral("sit_001"), chave); });
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Erro ao excluir o registro: %1").arg(e.message()));
    }
    // the form holds no district afterwards, whatever the answers
    bairro_.reset();
    setEstado(Estado::Fechado);
}

}  // namespace qvx::cadastros
