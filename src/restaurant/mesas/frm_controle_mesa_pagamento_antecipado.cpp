/*
 * Two dialogs handle money taken against a sale before it is closed: a list with its totals, and
 * an entry form opened from that list. The list is created through Cria, which asks for a password
 * and keeps the confirmed user's id, so additions and deletions carry that user. Carrega reads
 * rows and totals again after each visit to the entry form and each deletion attempt, and those
 * totals give the ceiling for the next entry. The entry form checks the amount, saves it once and
 * only then offers the receipt, so a printing failure does not undo a saved payment.
 */
#include "restaurant/mesas/frm_controle_mesa_pagamento_antecipado.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "platform/report/report_error.h"
#include "restaurant/mesas/rep_pag_antecipado.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/situacoes.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/teclado_touch.h"

namespace qvx::restaurante {

namespace {

// Used by the header totals and the deletion question; the grid's value column is formatted with
// br::money instead.
QString antecipadoReais(double valor) { return QStringLiteral("R$ ") + br::number(valor, 2); }

}  // namespace

// valor_maximo is the ceiling as the caller knew it when the form was opened. It is kept in
// maximo_ and compared only on saving.
TfrmControleMesaPagamentoAntecipadoNovo::TfrmControleMesaPagamentoAntecipadoNovo(QWidget* owner, int id_venda,
                                                                                 int id_usuario, double valor_maximo,
                                                                                 bool modo_touch)
    : TfrmPadrao(owner), venda_(id_venda), usuario_(id_usuario), maximo_(valor_maximo)
{
    setObjectName(QStringLiteral("frmControleMesaPagamentoAntecipadoNovo"));
    setWindowTitle(QStringLiteral("Controle de mesa - Pagamento antecipado"));
    auto* titulo = new QLabel(QStringLiteral("PAGAMENTO ANTECIPADO"));
    // Only the description is taken from these totals; the ceiling comes from the valor_maximo
    // argument.
    lbDescricao = new QLabel(TotaisAntecipados(id_venda).descricao);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    edValor = campoNumero("edValor", 2, nullptr);
    // The field's range is wider than what may be paid: an amount above maximo_ can be typed and
    // is judged in salva().
    edValor->setRange(0, 99999999);
    edValor->setNomeCampo(QStringLiteral("Valor"));
    cbFormaPagamento = new QComboBox;
    cbFormaPagamento->setObjectName(QStringLiteral("cbFormaPagamento"));
    // Active payment methods of the current company, without those marked b_fiado or b_devolucao.
    // The coalesce matters: "not null" is null in SQL, so a method whose flag was never filled in
    // would otherwise drop out of the list.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = :ativo "
                       "and not coalesce(b_fiado, false) and not coalesce(b_devolucao, false)"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("ativo"), situacao::kAtivo}});
    // The method's id travels as the item's data, so salva() reads the id and does not depend on
    // the position in the list.
    for (int i = 0; i < r.rowCount(); ++i)
        cbFormaPagamento->addItem(r.text(i, 1), r.value(i, 0).toInt());
    edObservacao = new QLineEdit;
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaxLength(1000);
    btSalvar = new QPushButton(QStringLiteral("Salvar"));
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // A push button in a Qt dialog is an auto-default one, so Enter in a field could click Salvar.
    // Turning that off makes saving a deliberate act.
    for (QPushButton* b : {btSalvar, btCancelar})
        b->setAutoDefault(false);
    FechaComEsc(btCancelar);

    auto* campos = new QFormLayout;
    campos->addRow(titulo);
    campos->addRow(lbDescricao);
    campos->addRow(QStringLiteral("Valor"), edValor);
    campos->addRow(QStringLiteral("Forma de pagamento"), cbFormaPagamento);
    campos->addRow(QStringLiteral("Observação"), edObservacao);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(campos, 1);
    // The on-screen keypad exists only in touch mode; otherwise teclado stays null. It types into
    // the line edit inside edValor, not into the number field itself.
    if (modo_touch) {
        teclado = new TecladoTouch;
        teclado->setObjectName(QStringLiteral("teclado"));
        teclado->setAlvo(edValor->lineEdit());
        corpo->addWidget(teclado);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btSalvar);
    botoes->addWidget(btCancelar);
    // The base form must already own a QVBoxLayout; the rows built above are appended to it.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(corpo);
    layout->addLayout(botoes);
    const int largura = modo_touch ? 545 : 378;
    setMinimumWidth(largura);
    // The height comes from sizeHint(), so this has to run after the layouts are in place.
    resize(largura, sizeHint().height());
    connect(btSalvar, &QPushButton::clicked, this, &TfrmControleMesaPagamentoAntecipadoNovo::btSalvarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleMesaPagamentoAntecipadoNovo::btCancelarClick);
}

// On each show the method goes back to the first in the list and the focus to the amount. With no
// methods loaded the index stays at -1, which salva() passes on as method 0.
void TfrmControleMesaPagamentoAntecipadoNovo::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    if (cbFormaPagamento->count())
        cbFormaPagamento->setCurrentIndex(0);
    edValor->setFocus();
}

void TfrmControleMesaPagamentoAntecipadoNovo::btSalvarClick()
{
    ComNumerosDigitados([this] { salva(); });
}

// The order is check, write, receipt, close. A refusal or a failed write returns with the form
// open and the typed data intact; once the write succeeds, printing as text, printing as a report
// and declining the receipt all end in accept().
void TfrmControleMesaPagamentoAntecipadoNovo::salva()
{
    // A non-zero id means the payment is stored. Without this test a second call, for instance
    // while the receipt question is open, would store it again.
    if (id_gravado)
        return;
    // Makes the field read the text still being typed; otherwise value() could return the amount
    // from before the edit.
    edValor->interpretText();
    // a sign, a dot that groups no thousands or a letter is refused by name, never read as another amount
    const double valor = roundCents(edValor->value());
    // 0 stands for no method chosen and is left for VerificaPagamentoAntecipado to judge.
    const int forma = cbFormaPagamento->currentIndex() >= 0 ? cbFormaPagamento->currentData().toInt() : 0;
    // An empty result means the payment may go on; otherwise it holds the message to show. Only an
    // amount of zero or less sends the focus back to the value field.
    if (const auto recusa = VerificaPagamentoAntecipado(valor, maximo_, forma)) {
        informar(*recusa);
        if (valor <= 0)
            edValor->setFocus();
        return;
    }
    NovoPagamentoAntecipado p;
    p.id_venda = venda_;
    p.id_formapgto = forma;
    p.valor = valor;
    p.observacao = edObservacao->text();
    p.id_usuario = usuario_;
    p.id_caixa = RecProj.iIDCaixa;
    try {
        // If this throws, id_gravado keeps its 0, so after either message the user can correct the
        // entry and press Salvar again.
        id_gravado = GravaPagamentoAntecipado(p);
    } catch (const RecusaPagamentoAntecipado& e) {
        informar(e.mensagem());
        return;
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Não foi possível gravar o pagamento.\r\n") + TextoDoErro(e));
        return;
    }
    if (perguntarSimNao(QStringLiteral("Deseja imprimir o recibo do pagamento?"))) {
        const ReciboPagamentoAntecipado recibo = DadosReciboAntecipado(venda_, cbFormaPagamento->currentText(), valor);
        // where the terminal's other cash receipts go: its cash printer's profile when it prints them as text
        if (LerIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), 0) == 1) {
            // beside the window: a printer that stops holds no screen
            EnviaTextoPOSAoLado(TextoPagAntecipado(recibo), QStringLiteral("CAIXA"), 1,
                                QStringLiteral("Recibo do pagamento antecipado da venda %1").arg(venda_));
            accept();
            return;
        }
        try {
            report::ReportJob job(QStringLiteral("Recibo de pagamento antecipado"));
            job.add(RepPagAntecipado(recibo));
            report::PrintSettings destino;
            destino.printerName =
                LerStringConfig(QStringLiteral("CAMIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), {});
            // A function set in mostraRecibo receives the finished job in place of the preview
            // window.
            if (mostraRecibo)
                mostraRecibo(job, destino);
            else
                job.preview(this, destino);
        } catch (const report::ReportError& e) {
            // The payment is already stored here, so the failure is only reported and the form
            // still closes as accepted.
            mostrarErro(QStringLiteral("Não foi possível imprimir o recibo. Detalhes do erro:\r\n") + e.message());
        }
    }
    accept();
}

void TfrmControleMesaPagamentoAntecipadoNovo::btCancelarClick() { reject(); }

// The constructor is private, so the list cannot be opened without this password step.
// ConfirmacaoSenha fills usuario, and both its true result and a positive id are required. The
// caller must test for null before showing the form.
TfrmControleMesaPagamentoAntecipado* TfrmControleMesaPagamentoAntecipado::Cria(QWidget* owner, int id_venda,
                                                                               bool modo_touch)
{
    int usuario = 0;
    if (!ConfirmacaoSenha(QStringLiteral("b_permite_pag_antecipado_mesa_comanda"), usuario, owner) || usuario <= 0)
        return nullptr;
    return new TfrmControleMesaPagamentoAntecipado(owner, id_venda, usuario, modo_touch);
}

TfrmControleMesaPagamentoAntecipado::TfrmControleMesaPagamentoAntecipado(QWidget* owner, int id_venda, int id_usuario,
                                                                         bool modo_touch)
    : TfrmPadrao(owner), venda_(id_venda), usuario_(id_usuario), touch_(modo_touch)
{
    setObjectName(QStringLiteral("frmControleMesaPagamentoAntecipado"));
    setWindowTitle(QStringLiteral("Controle Mesa - Pagamento Antecipado"));
    lbDescricao = new QLabel;
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbValorVenda = new QLabel;
    lbValorVenda->setObjectName(QStringLiteral("lbValorVenda"));
    lbTotalAntecipado = new QLabel;
    lbTotalAntecipado->setObjectName(QStringLiteral("lbTotalAntecipado"));
    grid = new QTableWidget(0, 5);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Forma de Pagamento"), QStringLiteral("Valor"),
                                     QStringLiteral("Data / Hora"), QStringLiteral("Observação"),
                                     QStringLiteral("Responsável")});
    // each column as wide as its title and values, the observation the rest
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all columns, which would set this one back to the width of its
    // contents.
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btNovo = new QPushButton(QStringLiteral("Novo Pagamento"));
    btNovo->setObjectName(QStringLiteral("btNovo"));
    btExcluir = new QPushButton(QStringLiteral("Excluir"));
    btExcluir->setObjectName(QStringLiteral("btExcluir"));
    btSair = new QPushButton(QStringLiteral("Sair"));
    btSair->setObjectName(QStringLiteral("btSair"));
    for (QPushButton* b : {btNovo, btExcluir, btSair})
        b->setAutoDefault(false);
    FechaComEsc(btSair);
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(lbDescricao, 1);
    cabecalho->addWidget(lbValorVenda);
    cabecalho->addWidget(lbTotalAntecipado);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btNovo);
    botoes->addWidget(btExcluir);
    botoes->addStretch();
    botoes->addWidget(btSair);
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(cabecalho);
    layout->addWidget(grid);
    layout->addLayout(botoes);
    resize(760, 420);
    connect(btNovo, &QPushButton::clicked, this, &TfrmControleMesaPagamentoAntecipado::btNovoClick);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmControleMesaPagamentoAntecipado::btExcluirClick);
    connect(btSair, &QPushButton::clicked, this, &QDialog::accept);
    // Last, because it writes to the labels and the grid created above.
    Carrega();
}

// Grid row i shows pagamentos[i], and btExcluirClick relies on that to find the payment to delete.
// Sorting the grid alone would break the match.
void TfrmControleMesaPagamentoAntecipado::Carrega()
{
    pagamentos = PagamentosAntecipados(venda_);
    totais = TotaisAntecipados(venda_);
    lbDescricao->setText(totais.descricao);
    lbValorVenda->setText(QStringLiteral("Valor Venda: ") + antecipadoReais(totais.valor_venda));
    lbTotalAntecipado->setText(QStringLiteral("Total Antecipado: ") + antecipadoReais(totais.total_antecipado));
    grid->setRowCount(pagamentos.size());
    for (int i = 0; i < pagamentos.size(); ++i) {
        const PagamentoAntecipado& p = pagamentos[i];
        // The table owns the items it is given and deletes the old one when a reload replaces it.
        grid->setItem(i, 0, new QTableWidgetItem(p.for_002));
        grid->setItem(i, 1, new QTableWidgetItem(br::money(p.valor)));
        grid->setItem(i, 2, new QTableWidgetItem(br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), p.data_hora)));
        // The entry form accepts up to 1000 characters, but the grid shows the first 100; the full
        // text stays in pagamentos.
        grid->setItem(i, 3, new QTableWidgetItem(p.observacao.left(100)));
        grid->setItem(i, 4, new QTableWidgetItem(p.responsavel));
    }
    // Picks the first row only when none is current, so a reload does not pull the user away from
    // the row in use.
    if (!pagamentos.isEmpty() && grid->currentRow() < 0)
        grid->selectRow(0);
}

void TfrmControleMesaPagamentoAntecipado::btNovoClick()
{
    // The ceiling comes from the totals of the last Carrega, not from a fresh read.
    TfrmControleMesaPagamentoAntecipadoNovo novo(this, venda_, usuario_, totais.valor_maximo(), touch_);
    executarModal(novo);
    // Runs even when the entry was cancelled, so changes made elsewhere in the meantime also
    // appear.
    Carrega();
}

void TfrmControleMesaPagamentoAntecipado::btExcluirClick()
{
    if (pagamentos.isEmpty()) {
        informar(QStringLiteral("Não existe pagamento a excluir!"));
        return;
    }
    // currentRow() is -1 when no row is current; the first payment is then taken, and the question
    // below shows its value before anything is deleted.
    const int linha = std::max(0, grid->currentRow());
    // A copy, so the id deleted is the one the question named, whatever happens to the list while
    // the question is open.
    const PagamentoAntecipado p = pagamentos.value(linha);
    if (perguntarSimNao(QStringLiteral("Confirma a exclusão do pagamento de valor %1?").arg(antecipadoReais(p.valor)))) {
        try {
            // A refusal arrives in two ways: false, answered by the fixed message here, or a
            // RecusaPagamentoAntecipado that brings its own.
            if (!ExcluiPagamentoAntecipado(p.id, usuario_, RecProj.iIDCaixa))
                informar(QStringLiteral("Este pagamento não pode mais ser excluído: já foi excluído, a venda foi encerrada ou o "
                                        "caixa não está aberto!"));
        } catch (const RecusaPagamentoAntecipado& e) {
            informar(e.mensagem());
        } catch (const db::DbError& e) {
            mostrarErro(QStringLiteral("Não foi possível excluir o pagamento. Detalhes do erro:\r\n") +
                        TextoDoErro(e));
        }
    }
    // Reloads after a refusal or a "no" as well, so a payment already deleted elsewhere leaves the
    // list.
    Carrega();
}

}  // namespace qvx::restaurante
