/*
 * Splits a customer's note into instalments and records them in two steps. Gerar checks the fields
 * and fills the grid without recording anything; Confirma reads the grid back through Parcelas(),
 * verifies it, runs the credit checks and inserts. The customer and account ids are set when their
 * code fields finish editing and stay zero until then. After a successful insert the public result
 * members tell the caller which customer and period to show.
 */
#include "backoffice/contas/frm_contas_receber_inclusao.h"

#include <QComboBox>
#include <QDateTimeEdit>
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
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/funcao_db.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"

namespace qvx::backoffice {
namespace {

// Both name queries are bound to the company, so a code that belongs to another company finds no
// name here.
const QString kSqlNomeCliente =
    QStringLiteral("select cli_002 from clientes where cli_001 = :id and emp_001 = :emp and sit_001 = 4");
// The b_receber condition keeps accounts not marked for receivables from being chosen.
const QString kSqlNomeContaReceber = QStringLiteral(
    "select descricao from conta where b_receber and id_situacao = 4 and id_conta = :id and id_empresa = :emp");
// The position in this list is what gets recorded as conta.especie: Boleto 0, Local 1, Cheque 2,
// Crediário 3. Add new kinds at the end; reordering would change the meaning of the numbers sent
// from here.
const QStringList kEspeciesReceber{QStringLiteral("Boleto"), QStringLiteral("Local"), QStringLiteral("Cheque"),
                            QStringLiteral("Crediário")};

}  // namespace

TfrmContasareceberinclusao::TfrmContasareceberinclusao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmContasareceberinclusao"));
    setWindowTitle(QStringLiteral("INCLUSÃO CONTAS A RECEBER"));
    id_usuario = RecProj.iUsuario;
    edCliente = campoCodigo("edCliente");
    lbCliente = nomeado(new QLabel, "lbCliente");
    edConta = campoCodigo("edConta");
    lbConta = nomeado(new QLabel, "lbConta");
    edNota = campoCodigo("edNota");
    edValorNota = campoValor("edValorNota");
    edParcelas = nomeado(new QSpinBox, "edParcelas");
    // Zero can be entered and is refused by gera() with its own message.
    edParcelas->setRange(0, 360);
    edParcelas->setValue(1);
    cbEspecie = nomeado(new QComboBox, "cbEspecie");
    cbEspecie->addItems(kEspeciesReceber);
    edHistorico = nomeado(new QLineEdit, "edHistorico");
    edHistorico->setMaxLength(150);
    edData = nomeado(new QDateTimeEdit(DataServer()), "edData");
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    edData->setCalendarPopup(true);
    btGerar = nomeado(new QPushButton(QStringLiteral("Gerar")), "btGerar");
    grParcelas = nomeado(new QTableWidget, "grParcelas");
    preparaGradeParcelas(*grParcelas);
    btConfirma = nomeado(new QPushButton(QStringLiteral("Confirma")), "btConfirma");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar (Esc)")), "btCancelar");
    // Keeps Enter from pressing a button while the user goes through the fields; keyPressEvent
    // uses that key to move on.
    for (QPushButton* b : {btGerar, btConfirma, btCancelar})
        b->setAutoDefault(false);

    const auto comNome = [](QLineEdit* codigo, QLabel* nome) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(codigo);
        linha->addWidget(nome, 1);
        return linha;
    };
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cliente"), comNome(edCliente, lbCliente));
    campos->addRow(QStringLiteral("Conta"), comNome(edConta, lbConta));
    campos->addRow(QStringLiteral("Nota"), edNota);
    campos->addRow(QStringLiteral("Valor da nota"), edValorNota);
    campos->addRow(QStringLiteral("Parcelas"), edParcelas);
    campos->addRow(QStringLiteral("Espécie"), cbEspecie);
    campos->addRow(QStringLiteral("Histórico"), edHistorico);
    campos->addRow(QStringLiteral("Data do documento"), edData);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(btGerar, 0, Qt::AlignLeft);
    layout->addWidget(grParcelas, 1);
    layout->addLayout(botoes);
    resize(760, 600);

    // The id changes when editing of the code finishes, not at each key, and it is the id, not the
    // text, that gera() and confirma() use.
    connect(edCliente, &QLineEdit::editingFinished, this,
            [this] { id_cliente_ = buscaCodigo(edCliente, lbCliente, kSqlNomeCliente, QStringLiteral("Clientes")); });
    connect(edConta, &QLineEdit::editingFinished, this,
            [this] { id_conta_ = buscaCodigo(edConta, lbConta, kSqlNomeContaReceber, QStringLiteral("Conta")); });
    connect(btGerar, &QPushButton::clicked, this, &TfrmContasareceberinclusao::Gerar);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmContasareceberinclusao::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmContasareceberinclusao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edCliente->setFocus();
}

// Makes Enter act like Tab. Returning without calling the base class matters, since QDialog would
// otherwise look for a default button to press. While the grid itself has the focus, the key goes
// to the base class as usual.
void TfrmContasareceberinclusao::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != grParcelas) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmContasareceberinclusao::Gerar()
{
    ComNumerosDigitados([this] { gera(); });
}

// Tests the fields one by one and stops at the first that fails, with the grid untouched. Customer
// and account are tested by id, so a code that was typed but not resolved to an id is refused too.
void TfrmContasareceberinclusao::gera()
{
    if (id_cliente_ == 0) {
        avisar(QStringLiteral("NÃO FOI INFORMADO O CLIENTE!"));
        return;
    }
    if (id_conta_ == 0) {
        avisar(QStringLiteral("O CAMPO CONTA É OBRIGATÓRIO, POR FAVOR PREENCHA O CAMPO CONTA!"));
        return;
    }
    if (edNota->text().trimmed().isEmpty()) {
        avisar(QStringLiteral("O CAMPO NOTA É OBRIGATÓRIO, POR FAVOR PREENCHA O CAMPO NOTA!"));
        return;
    }
    if (edValorNota->value() <= 0) {
        avisar(QStringLiteral("O CAMPO VALOR DA NOTA NÃO PODE SER VAZIO"), QStringLiteral("ALERTA"));
        return;
    }
    if (edParcelas->value() <= 0) {
        avisar(QStringLiteral("QUANTIDADE DE PARCELAS INVÁLIDA!, POR FAVOR INFORME UM VALOR VÁLIDO"),
               QStringLiteral("ALERTA"));
        return;
    }
    // Only the date part of the document date is used to work out the due dates; the time of day
    // is kept for the record made in confirma().
    mostraParcelas(*grParcelas,
                   GeraParcelasConta(edValorNota->value(), edParcelas->value(), edData->date(), edNota->text()),
                   cbEspecie->currentIndex(), cbEspecie->currentText(), edHistorico->text());
}

// Builds the list from the cells, not from what GeraParcelasConta returned, so changes made in the
// grid are the ones recorded. The first member comes from the UserRole data of the due date cell,
// which is separate from its displayed text. An empty grid gives an empty list.
QList<ParcelaConta> TfrmContasareceberinclusao::Parcelas() const
{
    QList<ParcelaConta> parcelas;
    for (int l = 0; l < grParcelas->rowCount(); ++l)
        parcelas.append({grParcelas->item(l, kColVencimento)->data(Qt::UserRole).toInt(),
                         vencimentoParcela(*grParcelas, l), grParcelas->item(l, kColDocumento)->text(),
                         valorParcela(*grParcelas, l)});
    return parcelas;
}

// Returns true only when the credit state and the overdue check let the note through; each refusal
// is shown or answered here, so the caller just stops.
bool TfrmContasareceberinclusao::autorizaCliente()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.id_situacao_spc, e.b_utiliza_controle_cliente from clientes c "
                       "join empresas e on e.emp_001 = c.emp_001 where c.cli_001 = :cliente and c.emp_001 = :emp"),
        {{QStringLiteral("cliente"), id_cliente_}, {QStringLiteral("emp"), RecProj.iEmp}});
    // The inner join also gives no row when the customer's company is not found, and that case
    // ends with the same message.
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("Clientes não encontrada(o)!"));
        return false;
    }
    if (const auto recusa = RecusaSituacaoCredito(r.value(0, 0).toInt())) {
        avisar(*recusa);
        return false;
    }
    // The search for overdue instalments runs only if the company has the customer control
    // switched on. With overdue ones, two things are needed in turn: a yes to the question, then a
    // password confirmation for the named permission. Either one missing stops the inclusion.
    if (r.value(0, 1).toBool() && ClientePossuiContasAtraso(id_cliente_)) {
        if (!perguntarSimNao(kPerguntaContasAtraso))
            return false;
        int liberou = 0;
        if (!ConfirmacaoSenha(QStringLiteral("b_libera_venda_conta_atraso"), liberou, this))
            return false;
    }
    return true;
}

void TfrmContasareceberinclusao::Confirma()
{
    ComNumerosDigitados([this] { confirma(); });
}

// The note's own data comes from the fields and the instalments from the grid. Nothing is written
// until the number, the instalments and the customer's credit have all passed.
void TfrmContasareceberinclusao::confirma()
{
    ContaReceberNova conta;
    conta.id_cliente = id_cliente_;
    conta.id_conta = id_conta_;
    conta.data = edData->dateTime();
    // Only a note that is filled in but not a number is refused here. An empty one becomes 0 below
    // through value_or and goes on to VerificaInclusaoContasReceber.
    if (!edNota->text().trimmed().isEmpty() && !NumeroNota(edNota->text())) {
        avisar(QStringLiteral("O número da nota \"%1\" não é um número inteiro válido!").arg(edNota->text().trimmed()));
        edNota->setFocus();
        return;
    }
    conta.nota = static_cast<int>(NumeroNota(edNota->text()).value_or(0));
    conta.valor_nota = edValorNota->value();
    conta.especie = cbEspecie->currentIndex();
    conta.descricao = edHistorico->text();
    conta.id_usuario = id_usuario;
    // Read once, so the list that is verified is the very list that is inserted.
    const QList<ParcelaConta> parcelas = Parcelas();
    if (const auto recusa = VerificaInclusaoContasReceber(conta, parcelas)) {
        avisar(*recusa);
        return;
    }
    // Comes after the plain checks so that nobody is asked for a release password for an inclusion
    // that would be refused anyway.
    if (!autorizaCliente())
        return;
    try {
        InsereContasReceber(conta, parcelas);
    } catch (const db::DbError& e) {
        mostrarErro(MensagemFalhaGravacao(QStringLiteral("Não foi possível lançar as parcelas. Nada foi gravado."), e,
                                          QStringLiteral("creceber"),
                                          {{QStringLiteral("id_cliente"), QStringLiteral("Cliente"), {}},
                                           {QStringLiteral("id_conta"), QStringLiteral("Conta"), {}}}));
        // Stays open with the grid filled, so the same instalments can be confirmed again once the
        // cause is removed.
        return;
    }
    // Reached only after the insert, so a failed attempt leaves the result of the last successful
    // one in place.
    id_cliente_incluido = id_cliente_;
    incluidas = {conta.data.isValid() ? conta.data.date() : DataServer().date(), {}, {}};
    // Finds the earliest and latest due date without relying on the grid's order: due dates of
    // 10/02, 10/01 and 10/03 give 10/01 and 10/03. An invalid date means none taken yet, so the
    // first instalment sets both ends.
    for (const ParcelaConta& p : parcelas) {
        if (!incluidas.primeiro_vencimento.isValid() || p.vencimento < incluidas.primeiro_vencimento)
            incluidas.primeiro_vencimento = p.vencimento;
        if (!incluidas.ultimo_vencimento.isValid() || p.vencimento > incluidas.ultimo_vencimento)
            incluidas.ultimo_vencimento = p.vencimento;
    }
    informar(QStringLiteral("PARCELAS INSERIDAS COM SUCESSO"), QStringLiteral("ALERTA"));
    // With no rows left, Parcelas() returns an empty list, so the recorded instalments are not
    // picked up again from this dialog.
    grParcelas->setRowCount(0);
    accept();
}

}  // namespace qvx::backoffice
