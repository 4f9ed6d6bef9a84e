/*
 * Shows the company's four environments as rows of name, first and last table number, and stores
 * what the user changes. The constructor reads them through leAmbientes and keeps that reading in
 * ambientesLidos_; Salvar collects the rows, has validaFaixas check them and passes both the old
 * reading and the new values to gravaAmbientes. The window closes only when that call succeeds.
 */
#include "registers/mesas/frm_vinculacao_mesa_ambiente.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/prompt.h"
#include "registers/mesas/mesas.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"

namespace qvx::cadastros {

TfrmVinculacaomesaeambiente::TfrmVinculacaomesaeambiente(QWidget* sender) : TfrmModelo(sender), enterComoTab_(this)
{
    setObjectName(QStringLiteral("frmVinculacaomesaeambiente"));
    setWindowTitle(QStringLiteral("Vinculação mesa e ambiente"));
    // Kept unchanged while the form is open: it is the baseline that tells the user's edits from
    // those of another terminal.
    ambientesLidos_ = leAmbientes();
    const AmbientesEmpresa& ambientes = ambientesLidos_;

    auto* grade = new QGridLayout(pnPrincipal);
    // Row i stands for environment i + 1, in the control names and labels as in the arrays.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        edAmbiente[i] = criaControle<QLineEdit>(QStringLiteral("edAmbiente") + n, pnPrincipal);
        edAmbiente[i]->setMaxLength(50);
        edAmbiente[i]->setText(ambientes.nomes[i]);
        edDe[i] = criaControle<QSpinBox>(QStringLiteral("edDe") + n, pnPrincipal);
        edA[i] = criaControle<QSpinBox>(QStringLiteral("edA") + n, pnPrincipal);
        // The range must be set before the values: under the default maximum of 99, a stored table
        // 150 would be shown as 99.
        for (QSpinBox* numero : {edDe[i], edA[i]})
            numero->setRange(0, 99999);
        edDe[i]->setValue(ambientes.faixas[i].inicial);
        edA[i]->setValue(ambientes.faixas[i].final);
        grade->addWidget(new QLabel(QStringLiteral("Ambiente ") + n, pnPrincipal), i, 0);
        grade->addWidget(edAmbiente[i], i, 1);
        grade->addWidget(new QLabel(QStringLiteral("De"), pnPrincipal), i, 2);
        grade->addWidget(edDe[i], i, 3);
        grade->addWidget(new QLabel(QStringLiteral("a"), pnPrincipal), i, 4);
        grade->addWidget(edA[i], i, 5);
        // The first row gets no button, so btNaoUtilizar[0] stays null.
        if (i == 0)
            continue;
        btNaoUtilizar[i] = criaBotao(QStringLiteral("btNaoUtilizar") + n, QStringLiteral("Não Utilizar"), pnPrincipal);
        grade->addWidget(btNaoUtilizar[i], i, 6);
        // Only empties the row to 0 to 0; nothing is stored until Salvar. The index is captured by
        // value because the loop variable is gone when the click comes.
        connect(btNaoUtilizar[i], &QPushButton::clicked, this, [this, i] {
            edDe[i]->setValue(0);
            edA[i]->setValue(0);
        });
    }
    btSalvar = criaBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"), pnBotoes);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), pnBotoes);
    pnBotoes->layout()->addWidget(btSalvar);
    pnBotoes->layout()->addWidget(btCancelar);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmVinculacaomesaeambiente::Salvar);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    enterComoTab_.observaControles();
}

void TfrmVinculacaomesaeambiente::Salvar()
{
    FaixasAmbientes faixas;
    QStringList nomes;
    for (int i = 0; i < 4; ++i) {
        faixas[i] = {edDe[i]->value(), edA[i]->value()};
        nomes << edAmbiente[i]->text();
    }
    // The refusal names the row by index, so the focus lands on the first number of the
    // environment at fault.
    if (const auto recusa = validaFaixas(faixas)) {
        prompt().show(recusa->mensagem, kTituloAtencao, PromptIcon::Aviso);
        edDe[recusa->ambiente]->setFocus();
        return;
    }
    try {
        if (!gravaAmbientes(ambientesLidos_, nomes, faixas))
            return;  // the user kept what another terminal wrote: the form stays with his typing
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível vincular as mesas aos ambientes."), e));
        return;
    }
    accept();
}

}  // namespace qvx::cadastros
