/*
 * Puts a delivery order on the road with a driver and later finishes it. The first dialog stores
 * the chosen driver on the order and can print his ticket. The second keeps one closing form for
 * its whole life: it reads the payment figures from it, opens it to change the payment, and at the
 * end switches it to finish mode and runs it without showing it. Edits on the screen are stored
 * before the payment form opens, because the order is read again afterwards. In both dialogs Tag
 * becomes 1 just before the dialog accepts and stays 0 after a refusal or a cancel.
 */
#include "restaurant/entrega/frm_controle_delivery_entregador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"
#include "shell/db/connection.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/modal_dialog.h"
#include "shell/postings/valores_sql.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {

// Loads the drivers once. Row i of the grid shows entregadores_[i], and Confirma relies on that
// match, so sorting the grid would make it pick the wrong driver.
TfrmControleDeliverySelecaoEntregador::TfrmControleDeliverySelecaoEntregador(QWidget* owner, int id_venda)
    : QDialog(owner), idVenda_(id_venda)
{
    setWindowTitle(QStringLiteral("Delivery - Seleção de Entregador"));
    setObjectName(QStringLiteral("TfrmControleDeliverySelecaoEntregador"));
    resize(460, 400);
    auto* principal = new QVBoxLayout(this);
    entregadores_ = CarregaEntregadores();
    grEntregadores = new QTableWidget(int(entregadores_.size()), 2, this);
    grEntregadores->setObjectName(QStringLiteral("grEntregadores"));
    grEntregadores->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
    grEntregadores->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grEntregadores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grEntregadores->setSelectionBehavior(QAbstractItemView::SelectRows);
    grEntregadores->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < entregadores_.size(); ++i) {
        grEntregadores->setItem(i, 0, new QTableWidgetItem(QString::number(entregadores_[i].id_usuario)));
        grEntregadores->setItem(i, 1, new QTableWidgetItem(entregadores_[i].nome));
    }
    // With a row already selected, the operator can confirm at once. An empty list leaves the
    // current row at -1, which Confirma refuses.
    if (!entregadores_.isEmpty())
        grEntregadores->selectRow(0);
    principal->addWidget(grEntregadores, 1);
    ckImprimirRecibo = new QCheckBox(QStringLiteral("Imprimir recibo de entrega"), this);
    ckImprimirRecibo->setObjectName(QStringLiteral("ckImprimirRecibo"));
    principal->addWidget(ckImprimirRecibo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar (Esc)"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    principal->addLayout(botoes);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleDeliverySelecaoEntregador::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The signal carries a row and a column that Confirma does not take. It reads the current row
    // instead, so button and double click share one path.
    connect(grEntregadores, &QTableWidget::cellDoubleClicked, this, &TfrmControleDeliverySelecaoEntregador::Confirma);
}

void TfrmControleDeliverySelecaoEntregador::Confirma()
{
    const int linha = grEntregadores->currentRow();
    if (entregadores_.isEmpty() || linha < 0 || linha >= entregadores_.size()) {
        informar(kEntregadorNaoSelecionado);
        return;
    }
    const Entregador& e = entregadores_[linha];
    // False means the order could not take the driver. The dialog then stays open with Tag still
    // 0, and no ticket is printed.
    if (!SelecionaEntregador(idVenda_, e.id_usuario)) {
        informar(kEntregaEncerrada);
        return;
    }
    // The ticket comes after the driver is stored. The closing form is built here just for its
    // printing and is not shown. The print result is not looked at, so the assignment stands
    // whether or not a ticket came out.
    if (ckImprimirRecibo->isChecked()) {
        TfrmControleDeliveryFechamento cupom(this, idVenda_, false);
        cupom.nome_entregador = e.nome;
        cupom.imprimeRelatorio = imprimeRelatorio;
        cupom.ImprimirRelatorio(true, 1);
    }
    tag_ = 1;
    accept();
}

// Builds the window first and then runs the opening checks. Each check that fails returns early
// with podeAbrir_ still false. Until the closing form is created fechamento_ is null, so
// fechamento() may be used only when podeAbrir() is true.
TfrmControleDeliveryFinaliza::TfrmControleDeliveryFinaliza(QWidget* owner, int id_venda)
    : QDialog(owner), idVenda_(id_venda)
{
    setWindowTitle(QStringLiteral("Controle Delivery - Finalizar"));
    setObjectName(QStringLiteral("TfrmControleDeliveryFinaliza"));
    resize(560, 420);
    auto* principal = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    lbEntregador = new QLabel(this);
    cbEntregador = new QComboBox(this);
    cbEntregador->setObjectName(QStringLiteral("cbEntregador"));
    // Lets eventFilter see the keys of the combo box before the box itself does.
    cbEntregador->installEventFilter(this);
    lbDataSaida = new QLabel(this);
    lbHoraSaida = new QLabel(this);
    lbSubtotal = new QLabel(this);
    lbDesconto = new QLabel(this);
    lbTroco = new QLabel(this);
    lbTroco->setObjectName(QStringLiteral("lbTroco"));
    lbTotalReceber = new QLabel(this);
    lbTotalReceber->setObjectName(QStringLiteral("lbTotalReceber"));
    edObservacao = new QLineEdit(this);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaxLength(500);
    campos->addRow(QStringLiteral("Entregador:"), lbEntregador);
    campos->addRow(QStringLiteral("Alterar entregador:"), cbEntregador);
    campos->addRow(QStringLiteral("Data Saída:"), lbDataSaida);
    campos->addRow(QStringLiteral("Hora Saída:"), lbHoraSaida);
    campos->addRow(QStringLiteral("Subtotal:"), lbSubtotal);
    campos->addRow(QStringLiteral("Desconto:"), lbDesconto);
    campos->addRow(QStringLiteral("Troco:"), lbTroco);
    campos->addRow(QStringLiteral("Total a Receber:"), lbTotalReceber);
    campos->addRow(QStringLiteral("Observações"), edObservacao);
    principal->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    btAlterarPagamento = new QPushButton(QStringLiteral("Alterar forma de pagamento"), this);
    btAlterarPagamento->setObjectName(QStringLiteral("btAlterarPagamento"));
    btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar (Esc)"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Without autoDefault, QDialog does not adopt one of these as its default button. Enter is
    // meant to walk through the fields, as keyPressEvent does.
    for (QPushButton* b : {btAlterarPagamento, btConfirma, btCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    principal->addLayout(botoes);
    connect(btAlterarPagamento, &QPushButton::clicked, this, &TfrmControleDeliveryFinaliza::AlterarFormaPagamento);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleDeliveryFinaliza::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Has to come before the register test below. The closing form created further down also loads
    // its summary with RecProj.iIDCaixa.
    carregaCaixaUsuario();
    if (RecProj.iIDCaixa <= 0) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + RecProj.sUsuario + QStringLiteral("!"));
        return;
    }
    if (id_venda < 1) {
        informar(QStringLiteral("Não foi informada a venda!"));
        return;
    }
    // Index 0 with value 0 stands for "no driver". carregaVenda falls back to it and the Delete
    // key returns to it, so it must stay the first entry.
    cbEntregador->addItem(QString(), 0);
    for (const Entregador& e : CarregaEntregadores())
        cbEntregador->addItem(e.nome, e.id_usuario);
    // Opened in announce mode (false). The form has this dialog as Qt parent as well as the
    // unique_ptr, but the member is destroyed before QDialog deletes its children, so it is freed
    // once.
    fechamento_ = std::make_unique<TfrmControleDeliveryFechamento>(this, id_venda, false);
    if (!fechamento_->carregada()) {
        informar(QStringLiteral("Não foi informada a venda!"));
        return;
    }
    // Needs the combo box already filled, because it looks up the order's driver there.
    // mostraPagamento in turn needs the closing form.
    carregaVenda();
    mostraPagamento();
    podeAbrir_ = true;
}

// Defaulted here and not in the header, where the closing form is only forward declared:
// unique_ptr needs the complete type to delete it.
TfrmControleDeliveryFinaliza::~TfrmControleDeliveryFinaliza() = default;

// Fills the fields from the stored order, overwriting what was typed in the observation and picked
// as driver. When no row is found the fields keep what they have.
void TfrmControleDeliveryFinaliza::carregaVenda()
{
    // The left join keeps an order without a driver in the result. Nulls count as 0 in the sums:
    // ven_009 of 100.00 with ven_007 of 10.00 shows 90.00 as subtotal and 10.00 as discount.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(v.id_entregador, 0), u.usu_002, v.data_saida, "
                       "  coalesce(v.ven_009, 0) - coalesce(v.ven_007, 0), coalesce(v.ven_007, 0), v.ven_027, "
                       "  v.b_taxa_entrega from venda v left join usuarios u on u.usu_001 = v.id_entregador "
                       "where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), idVenda_}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (!r.rowCount())
        return;
    const int entregador = r.value(0, 0).toInt();
    // findData gives -1 for a driver who is not in the loaded list. The combo box then shows the
    // empty entry, while the label still carries his name from the join.
    const int indice = cbEntregador->findData(entregador);
    cbEntregador->setCurrentIndex(indice >= 0 ? indice : 0);
    lbEntregador->setText(r.text(0, 1));
    // A null departure gives an invalid date, and both labels stay blank.
    const QDateTime saida = r.value(0, 2).toDateTime();
    lbDataSaida->setText(saida.isValid() ? br::formatDateTime(QStringLiteral("dd/mm/yyyy"), saida) : QString());
    lbHoraSaida->setText(saida.isValid() ? br::formatDateTime(QStringLiteral("hh:nn"), saida) : QString());
    lbSubtotal->setText(br::money(r.value(0, 3).toDouble()));
    lbDesconto->setText(br::money(r.value(0, 4).toDouble()));
    edObservacao->setText(r.text(0, 5));
    b_taxa_entrega_ = r.value(0, 6).toBool();
}

// Takes the figures from the closing form's memory, not from the database. After a change of the
// plan, RecarregaPlano has to run first.
void TfrmControleDeliveryFinaliza::mostraPagamento()
{
    lbTroco->setText(br::money(fechamento_->valores().valor_troco));
    lbTotalReceber->setText(br::money(fechamento_->valores().total_pago));
}

int TfrmControleDeliveryFinaliza::entregadorEscolhido() const { return cbEntregador->currentData().toInt(); }

// Stores the observation and the driver before the payment form opens. carregaVenda reads both
// back at the end, so without this write the operator's edits would be replaced by the old values.
void TfrmControleDeliveryFinaliza::AlterarFormaPagamento()
{
    db::mainConnection().exec(
        QStringLiteral("update venda set ven_027 = :obs, id_entregador = :entregador "
                       "where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("obs"), edObservacao->text().isEmpty() ? QVariant() : QVariant(edObservacao->text())},
         {QStringLiteral("entregador"), postings::idOuNulo(entregadorEscolhido())},
         {QStringLiteral("venda"), idVenda_},
         {QStringLiteral("emp"), RecProj.iEmp}});
    // Keeps the closing form in announce mode, so that its own "Confirma" records the payment plan
    // and does not finish the order.
    fechamento_->venda_concluida = false;
    executarModal(*fechamento_);
    // recorded or cancelled, what the driver collects is the plan the order holds now
    fechamento_->RecarregaPlano();
    mostraPagamento();
    carregaVenda();
}

// Checks the driver against the order's b_taxa_entrega, asks, runs the closing form in finish mode
// and then writes the delivery data.
void TfrmControleDeliveryFinaliza::Confirma()
{
    const int entregador = entregadorEscolhido();
    if (const std::optional<QString> recusa = VerificaEntregadorFinalizacao(b_taxa_entrega_, entregador)) {
        informar(*recusa);
        cbEntregador->setFocus();
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Confirmar a finalização da venda?")))
        return;
    // The dialog may have been open for a while, so the finish works on the plan stored now and
    // not on the one loaded earlier.
    fechamento_->RecarregaPlano();
    // Mode, driver and name must be set before the call below: the closing form reads them when it
    // picks its branch and when it offers the change to the driver.
    fechamento_->venda_concluida = true;
    fechamento_->id_entregador = entregador;
    fechamento_->nome_entregador = entregador > 0 ? cbEntregador->currentText() : QString();
    fechamento_->Confirma();
    // Parou is a stop the operator can correct, so the closing form goes back to announce mode and
    // this dialog stays open. Other outcomes go on to the write below.
    if (fechamento_->desfecho() == DesfechoConfirmaEntrega::Parou) {
        fechamento_->venda_concluida = false;
        return;
    }
    GravaFinalizacaoEntrega(idVenda_, edObservacao->text(), entregador);
    tag_ = 1;
    accept();
}

// Delete on the combo box picks the empty entry. Returning true keeps the key from the box itself.
bool TfrmControleDeliveryFinaliza::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbEntregador && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cbEntregador->setCurrentIndex(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter moves to the next field and does not confirm. Other keys go to QDialog, which closes the
// dialog on Esc.
void TfrmControleDeliveryFinaliza::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qvx::restaurante
