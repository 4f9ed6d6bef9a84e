/*
 * Builds the window of one city. The constructor creates the fields, ties them to the columns of
 * cidades, gives the record its table and query, and only then starts it through iniciaCadastro.
 * Excluir takes the place of the inherited delete on the button and closes the record once the row
 * is gone. Everything else about the record is left to the base class.
 */
#include "registers/localidades/frm_detalhe_cidade.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "registers/comum/campos_cadastro.h"
#include "shell/forms/exclusao.h"
#include "platform/prompt.h"
#include "registers/localidades/cidade.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"

namespace qvx::cadastros {

TfrmDetalheCidade::TfrmDetalheCidade(QWidget* sender, int id_cidade)
    : TfrmCadastroCodigo(sender, QStringLiteral("cid_001"), QString(), id_cidade, valoresNovaCidade)
{
    setObjectName(QStringLiteral("frmDetalheCidade"));
    setWindowTitle(QStringLiteral("Cadastro de Cidade"));

    edCidade = criaControle<QLineEdit>(QStringLiteral("edCidade"), pnPrincipal);
    edCidade->setMaxLength(75);
    edCodigoIBGE = criaControle<QLineEdit>(QStringLiteral("edCodigoIBGE"), pnPrincipal);
    edCodigoIBGE->setMaxLength(10);
    cbUF = criaControle<QComboBox>(QStringLiteral("cbUF"), pnPrincipal);
    for (const Estado& estado : estadosPorSigla())
        cbUF->addItem(estado.uf, estado.id_estado);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Cidade"), edCidade, QStringLiteral("cid_002"));
    campo(*campos, QStringLiteral("Código IBGE"), edCodigoIBGE, QStringLiteral("cid_003"));
    campo(*campos, QStringLiteral("UF"), cbUF, QStringLiteral("est_001"));

    qrCadastro.setTabela(QStringLiteral("cidades"), {QStringLiteral("cid_001")});
    qrCadastro.setSql(
        QStringLiteral("select cid_001, cid_002, cid_003, est_001 from cidades where cid_001 = :cid_001"));
    campoObrigatorio(QStringLiteral("cid_002"));
    campoObrigatorio(QStringLiteral("est_001"));

    // One click would run both deletes if the inherited connection stayed.
    disconnect(btExcluir, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Excluir);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalheCidade::Excluir);
    // Comes last: the record starts with the query, the bound fields and the required columns set
    // above.
    iniciaCadastro();
}

void TfrmDetalheCidade::Excluir()
{
    // Excluir is public, so a call from code obeys the button's state just as a click does.
    if (!btExcluir->isEnabled() || btExcluir->isHidden())
        return;
    const QVariant cidade = qrCadastro.valor(QStringLiteral("cid_001"));
    try {
        // Any result other than Excluido leaves the record open on the city.
        if (excluiOuInativa([&] { return excluiRegistro(QStringLiteral("cidades"), {{QStringLiteral("cid_001"), cidade}}); })
            == ResultadoExclusao::Excluido)
            qrCadastro.fechar();
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Erro ao excluir o registro."), e));
    }
}

}  // namespace qvx::cadastros
