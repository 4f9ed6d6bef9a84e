/*
 * Edits one row of unidades, keyed by uni_001 and emp_001, on the base register window. The
 * constructor binds the two text boxes to uni_002 and uni_003, makes both required and starts the
 * register; novoRegistro() fills the columns the user does not type. An event filter on those two
 * boxes turns Enter into a move of the focus.
 */
#include "registers/produtos/frm_detalhe_unidade.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/environment.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

TfrmDetalheUnidade::TfrmDetalheUnidade(QWidget* sender, int id_unidade)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("uni_001"), QStringLiteral("sit_001"), id_unidade, true, true,
                                true)
{
    setObjectName(QStringLiteral("frmDetalheUnidade"));
    setWindowTitle(QStringLiteral("Cadastro de Unidade"));
    qrCadastro.setTabela(QStringLiteral("unidades"), {QStringLiteral("uni_001"), QStringLiteral("emp_001")});
    qrCadastro.setSql(QStringLiteral("select * from unidades where uni_001 = :uni_001 and emp_001 = :id_empresa"));

    edCodigo = new QLineEdit(pnPrincipal);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setFocusPolicy(Qt::NoFocus);
    edUnidade = new QLineEdit(pnPrincipal);
    edUnidade->setObjectName(QStringLiteral("edUnidade"));
    edUnidade->setMaxLength(15);
    edSigla = new QLineEdit(pnPrincipal);
    edSigla->setObjectName(QStringLiteral("edSigla"));
    edSigla->setMaxLength(3);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Unidade"), edUnidade, QStringLiteral("uni_002"));
    campo(*campos, QStringLiteral("Sigla"), edSigla, QStringLiteral("uni_003"));
    for (QLineEdit* e : {edUnidade, edSigla})
        e->installEventFilter(this);
    campoObrigatorio(QStringLiteral("uni_002"));
    campoObrigatorio(QStringLiteral("uni_003"));
    // edCodigo is not bound through campo(), so the number is copied from the record at each
    // change of state.
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, [this] {
        edCodigo->setText(qrCadastro.valor(QStringLiteral("uni_001")).toString());
        edCodigo->setReadOnly(true);
    });
    iniciaCadastro();
    edCodigo->setReadOnly(true);
}

void TfrmDetalheUnidade::novoRegistro()
{
    qrCadastro.setValor(QStringLiteral("uni_001"),
                        NovoId(QStringLiteral("unidades"), QStringLiteral("uni_001"), RecProj.iEmp, QStringLiteral("emp_001")));
    qrCadastro.setValor(QStringLiteral("emp_001"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("usu_001_1"), RecProj.iUsuario);
    qrCadastro.setValor(QStringLiteral("dat_001_1"), environment::now());
    qrCadastro.setValor(QStringLiteral("sit_001"), situacao::kAtivo);
    edCodigo->setText(qrCadastro.valor(QStringLiteral("uni_001")).toString());
}

void TfrmDetalheUnidade::showEvent(QShowEvent* event)
{
    // The focus is set after the base has handled the event, so nothing the base does there can
    // move it away again.
    TfrmModeloCadastroSimples::showEvent(event);
    edUnidade->setFocus();
}

// Enter on the main keys and on the keypad is consumed by returning true, so neither the line edit
// nor the window acts on it as well. From edSigla the focus goes to btSalvar, which saves nothing
// by itself; any other watched object sends it to edSigla, so a further field would need its own
// branch. Other events go to the base.
bool TfrmDetalheUnidade::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edSigla)
                btSalvar->setFocus();
            else
                edSigla->setFocus();
            return true;
        }
    }
    return TfrmModeloCadastroSimples::eventFilter(watched, event);
}

}  // namespace qvx::cadastros
