/*
 * Turns one supplier invoice into an editable grid of instalments and records them. Gerar checks
 * the quantity and the value, has the list calculated and shows it; from then on the grid is the
 * working copy, edited by the operator and read back through Parcelas when Confirma runs. The
 * supplier and account ids live in members filled when their code fields finish editing. Rows in
 * the grid count as unsaved work: reject asks before dropping them, and a successful recording
 * empties the grid before closing.
 */
#include "backoffice/contas/frm_contas_pagar_inclusao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/comum/recusa_banco.h"
#include "backoffice/contas/grade_parcelas.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {

TfrmContasPagarInclusao::TfrmContasPagarInclusao(QWidget* sender, int id_usuario)
    : QDialog(sender), id_usuario_(id_usuario)
{
    setObjectName(QStringLiteral("frmContasPagarInclusao"));
    setWindowTitle(QStringLiteral("Contas a Pagar - Inclusão"));
    // The issue date starts from the server's date, so the terminal's own clock does not decide
    // it.
    edData = campoData("edData", DataServer().date());
    edFornecedor = campoCodigo("edFornecedor");
    lbFornecedor = nomeado(new QLabel, "lbFornecedor");
    edConta = campoCodigo("edConta");
    lbConta = nomeado(new QLabel, "lbConta");
    edNota = nomeado(new QLineEdit, "edNota");
    edHistorico = nomeado(new QLineEdit, "edHistorico");
    edHistorico->setMaxLength(150);
    edValor = campoValor("edValor");
    edParcelas = nomeado(new QSpinBox, "edParcelas");
    // Zero can be typed here; gera refuses it with its own message.
    edParcelas->setRange(0, 360);
    edParcelas->setValue(1);
    cbEspecie = nomeado(new QComboBox, "cbEspecie");
    cbEspecie->addItems(EspeciesContasPagar());
    btGerar = nomeado(new QPushButton(QStringLiteral("Gerar")), "btGerar");
    grParcelas = nomeado(new QTableWidget, "grParcelas");
    preparaGradeParcelas(*grParcelas);
    lbTotal = nomeado(new QLabel, "lbTotal");
    btConfirma = nomeado(new QPushButton(QStringLiteral("Confirma")), "btConfirma");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar (Esc)")), "btCancelar");
    // In a QDialog, Enter would press an auto-default button. Here the key has to move between the
    // fields, as keyPressEvent makes it do.
    for (QPushButton* b : {btGerar, btConfirma, btCancelar})
        b->setAutoDefault(false);

    const auto comNome = [](QLineEdit* codigo, QLabel* nome) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(codigo);
        linha->addWidget(nome, 1);
        return linha;
    };
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data de Emissão"), edData);
    campos->addRow(QStringLiteral("Fornecedor"), comNome(edFornecedor, lbFornecedor));
    campos->addRow(QStringLiteral("Conta"), comNome(edConta, lbConta));
    campos->addRow(QStringLiteral("Nota"), edNota);
    campos->addRow(QStringLiteral("Histórico"), edHistorico);
    campos->addRow(QStringLiteral("Valor"), edValor);
    campos->addRow(QStringLiteral("Parcelas"), edParcelas);
    campos->addRow(QStringLiteral("Espécie"), cbEspecie);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbTotal);
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(btGerar, 0, Qt::AlignLeft);
    layout->addWidget(grParcelas, 1);
    layout->addLayout(botoes);
    resize(760, 600);

    // The member is overwritten each time the field finishes editing, so it follows the last code
    // looked up. confirma hands over this id and does not read the code field again.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] {
        id_fornecedor_ = buscaCodigo(edFornecedor, lbFornecedor, kSqlNomeFornecedor, QStringLiteral("Fornecedor"));
    });
    connect(edConta, &QLineEdit::editingFinished, this,
            [this] { id_conta_ = buscaCodigo(edConta, lbConta, kSqlNomeConta, QStringLiteral("Conta")); });
    connect(btGerar, &QPushButton::clicked, this, &TfrmContasPagarInclusao::Gerar);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmContasPagarInclusao::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmContasPagarInclusao::reject);
    // Cells written by code raise itemChanged just like typed ones, so the total follows both.
    connect(grParcelas, &QTableWidget::itemChanged, this, [this] { atualizaTotal(); });
    atualizaTotal();
}

void TfrmContasPagarInclusao::keyPressEvent(QKeyEvent* event)
{
    // Both Enter keys act like Tab in the fields; while the grid has the focus they go on to the
    // base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != grParcelas) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sums the grid rows rather than the invoice value, so the operator sees what the edits did to the
// total. Rounding comes after the sum: 0.10 + 0.20 gives 0.30000000000000004 in binary and is
// shown as 0.30.
void TfrmContasPagarInclusao::atualizaTotal()
{
    double total = 0;
    for (int l = 0; l < grParcelas->rowCount(); ++l)
        total += valorParcela(*grParcelas, l);
    lbTotal->setText(QStringLiteral("Valor Total: ") + br::formatFloat(QStringLiteral("#,##0.00"), roundCents(total)));
}

void TfrmContasPagarInclusao::Gerar()
{
    ComNumerosDigitados([this] { gera(); });
}

// A refusal leaves the grid as it was and puts the focus on the field to correct.
void TfrmContasPagarInclusao::gera()
{
    if (edParcelas->value() <= 0) {
        avisar(QStringLiteral("Quantidade de parcelas inválida!"));
        edParcelas->setFocus();
        return;
    }
    if (edValor->value() <= 0) {
        avisar(QStringLiteral("Valor inválido!"));
        edValor->setFocus();
        return;
    }
    // The fields are read at this moment. Changing the date, note, kind or history afterwards does
    // not touch the rows already shown until Gerar runs again.
    const QList<ParcelaConta> parcelas =
        GeraParcelasConta(edValor->value(), edParcelas->value(), edData->date(), edNota->text());
    mostraParcelas(*grParcelas, parcelas, cbEspecie->currentIndex(), cbEspecie->currentText(), edHistorico->text());
    atualizaTotal();
}

// The instalment number and the kind's code are not taken from the visible text: they travel as
// UserRole data in the due date and kind cells. Whatever fills the grid must set both, or toInt
// gives 0, and must create an item in each column read here, because the items are dereferenced
// directly.
QList<ParcelaContaPagar> TfrmContasPagarInclusao::Parcelas() const
{
    QList<ParcelaContaPagar> parcelas;
    for (int l = 0; l < grParcelas->rowCount(); ++l) {
        ParcelaContaPagar p;
        p.numero = grParcelas->item(l, kColVencimento)->data(Qt::UserRole).toInt();
        p.vencimento = vencimentoParcela(*grParcelas, l);
        p.documento = grParcelas->item(l, kColDocumento)->text();
        p.especie = grParcelas->item(l, kColEspecie)->data(Qt::UserRole).toInt();
        p.valor = valorParcela(*grParcelas, l);
        p.descricao = grParcelas->item(l, kColHistorico)->text();
        parcelas << p;
    }
    return parcelas;
}

void TfrmContasPagarInclusao::Confirma()
{
    ComNumerosDigitados([this] { confirma(); });
}

void TfrmContasPagarInclusao::confirma()
{
    // The heading is read now, not as it stood at Gerar, so the check below gets the current
    // invoice value next to the instalments in the grid.
    ContaPagarNova conta;
    conta.id_fornecedor = id_fornecedor_;
    conta.id_conta = id_conta_;
    conta.data = edData->date();
    conta.valor_nota = edValor->value();
    conta.id_usuario = id_usuario_;
    const QList<ParcelaContaPagar> parcelas = Parcelas();
    if (const auto recusa = VerificaInclusaoContasPagar(conta, edNota->text(), parcelas)) {
        avisar(*recusa);
        return;
    }
    // Must stay after the check: the dereference relies on a note text that yields no number
    // having been refused there.
    conta.nota = *NumeroNota(edNota->text());
    try {
        InsereContasPagar(conta, parcelas);
    } catch (const db::DbError& e) {
        // The window stays open with its rows, so the operator can try again without generating
        // them anew.
        mostrarErro(MensagemFalhaGravacao(QStringLiteral("Não foi possível lançar as parcelas. Nada foi gravado."), e));
        return;
    }
    grParcelas->setRowCount(0);
    accept();
}

// Esc, the cancel button and closing the window all arrive here. An empty grid closes without a
// question; answering no keeps the window and its rows.
void TfrmContasPagarInclusao::reject()
{
    if (grParcelas->rowCount() > 0 &&
        !perguntarSimNao(
            QStringLiteral("As informações geradas ainda não foram lançadas. Gostaria de sair sem salvar?")))
        return;
    QDialog::reject();
}

}  // namespace qvx::backoffice
