/*
 * Settles a customer's chosen instalments in one dialog: Cria loads them into dados_, the grid
 * shows them row by row, and confirma() records them in the cash session and prints a receipt.
 * dados_.parcelas is the single source of the amounts; the cells are a view that mostraLinha
 * writes from it. An edit travels from itemChanged to AlteraCelula, into the instalment, and back
 * to the row and the total field. preenchendo_ marks writes made by the program, so they are not
 * taken for edits.
 */
#include "backoffice/contas/frm_contas_receber_fiado_pagamento.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/comum/recusa_banco.h"
#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/grade_parcelas.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "platform/rounding.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/postings/caixa_item.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"

namespace qvx::backoffice {

// The private constructor is reached only through here, because it reads parcelas.first() and so
// needs at least one instalment. The list is tested twice: once for no ids at all, and once more
// after loading, since ids that load nothing would also leave the dialog without a row.
std::unique_ptr<TfrmContasReceberFiadoPagamento> TfrmContasReceberFiadoPagamento::Cria(QWidget* owner,
                                                                                       const QList<int>& ids)
{
    if (ids.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return nullptr;
    }
    DadosRecebimento dados = CarregaParcelasRecebimento(ids);
    if (dados.parcelas.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return nullptr;
    }
    return std::unique_ptr<TfrmContasReceberFiadoPagamento>(new TfrmContasReceberFiadoPagamento(owner, std::move(dados)));
}

TfrmContasReceberFiadoPagamento::TfrmContasReceberFiadoPagamento(QWidget* owner, DadosRecebimento dados)
    : QDialog(owner), dados_(std::move(dados))
{
    setObjectName(QStringLiteral("frmContasReceberFiadoPagamento"));
    setWindowTitle(QStringLiteral("Contas a Receber - Fiado - Pagamento"));
    // Read once when the dialog is built: the value 1 selects the ESC/POS receipt in
    // ImprimeRecibo, and a missing setting falls back to 0, the page report.
    modo_escpos = LerIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), 0) == 1;
    grParcelas = nomeado(new QTableWidget, "grParcelas");
    grParcelas->setColumnCount(12);
    grParcelas->setHorizontalHeaderLabels(
        {QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Já pago"),
         QStringLiteral("Dias"), QStringLiteral("Desconto"), QStringLiteral("Acréscimo"), QStringLiteral("Taxa juros"),
         QStringLiteral("Juros"), QStringLiteral("Restante"), QStringLiteral("Pagamento"), QStringLiteral("Observação")});
    for (int c : {kColValor, kColJaPago, kColDesconto, kColAcrescimo, kColTaxa, kColJuros, kColRestante, kColPagamento})
        grParcelas->setItemDelegateForColumn(c, new DelegadoValor(grParcelas));
    edValorPagamento = campoValor("edValorPagamento");
    edValorPagamento->installEventFilter(this);
    cbFormaPagamento = nomeado(new QComboBox, "cbFormaPagamento");
    lbCliente = nomeado(new QLabel, "lbCliente");
    btConfirma = nomeado(new QPushButton(QStringLiteral("Confirma")), "btConfirma");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar (Esc)")), "btCancelar");
    // Push buttons in a QDialog are auto-default, so without this Enter in a field could press
    // "Confirma" and record the receipt before the values are finished.
    for (QPushButton* b : {btConfirma, btCancelar})
        b->setAutoDefault(false);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cliente"), lbCliente);
    campos->addRow(QStringLiteral("Forma de pagamento"), cbFormaPagamento);
    campos->addRow(QStringLiteral("Valor do pagamento"), edValorPagamento);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grParcelas, 1);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    resize(1000, 560);

    // Null flags count as false through coalesce, so a payment form with neither flag filled in is
    // still offered. The code goes into the item's data, which is what confirma() sends; the text
    // is used for the receipt.
    const db::Result formas = db::mainConnection().exec(
        QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = 4 "
                       "  and not coalesce(b_fiado, false) and not coalesce(b_devolucao, false) order by for_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    for (int l = 0; l < formas.rowCount(); ++l)
        cbFormaPagamento->addItem(formas.text(l, 1), formas.value(l, 0).toInt());
    const DadosRecibo recibo = CarregaDadosRecibo(dados_.parcelas.first().id_cliente, QString());
    lbCliente->setText(recibo.cliente);

    preenchendo_ = true;
    grParcelas->setRowCount(int(dados_.parcelas.size()));
    for (int l = 0; l < dados_.parcelas.size(); ++l) {
        for (int c = 0; c < 12; ++c) {
            auto* item = new QTableWidgetItem;
            // These five columns are the same ones AlteraCelula accepts. A column made editable
            // here also needs a case there, or the typed value stays in the cell without reaching
            // the instalment.
            const bool editavel = c == kColDesconto || c == kColAcrescimo || c == kColTaxa || c == kColPagamento ||
                                  c == kColObservacao;
            if (!editavel)
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The item has to be in the grid before mostraLinha(l) runs, because that method uses
            // grParcelas->item() without testing for null.
            grParcelas->setItem(l, c, item);
        }
        mostraLinha(l);
    }
    preenchendo_ = false;
    alargaAosTitulos(*grParcelas);
    edValorPagamento->setValue(SomaPagamentos());
    // Connected after the first fill. The signal comes for program writes as well as for the
    // user's, hence the test of preenchendo_.
    connect(grParcelas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!preenchendo_)
            AlteraCelula(item->row(), item->column(), item->data(Qt::EditRole));
    });
    connect(edValorPagamento, &CampoNumero::editingFinished, this, [this] {
        // with one instalment the total typed is its payment
        // a refused total changes nothing: "Confirma" refuses it by name
        const std::optional<double> total = edValorPagamento->valor();
        // Compared in whole cents, so a difference below one cent does not count as an edit:
        // 10.004 and 10.00 both give 1000. With several instalments the typed total is not spread
        // over the rows; it goes to VerificaRecebimento as typed.
        if (total && dados_.parcelas.size() == 1 && std::llround(*total * 100) != std::llround(SomaPagamentos() * 100))
            AlteraCelula(0, kColPagamento, *total);
    });
    connect(btConfirma, &QPushButton::clicked, this, &TfrmContasReceberFiadoPagamento::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmContasReceberFiadoPagamento::mostraLinha(int l)
{
    // The former value is restored instead of plain false, so a call made while a wider fill is
    // running does not end that fill's protection. Without the flag, each setData below would come
    // back through itemChanged to AlteraCelula.
    const bool antes = preenchendo_;
    preenchendo_ = true;
    const ParcelaRecebimento& p = dados_.parcelas[l];
    grParcelas->item(l, kColDocumento)->setText(p.documento);
    grParcelas->item(l, kColVencimento)->setText(br::date(p.vencimento));
    grParcelas->item(l, kColValor)->setData(Qt::EditRole, p.valor);
    grParcelas->item(l, kColJaPago)->setData(Qt::EditRole, p.ja_pago);
    grParcelas->item(l, kColDias)->setText(QString::number(p.dias_atraso));
    grParcelas->item(l, kColDesconto)->setData(Qt::EditRole, p.desconto);
    grParcelas->item(l, kColAcrescimo)->setData(Qt::EditRole, p.acrescimo);
    grParcelas->item(l, kColTaxa)->setData(Qt::EditRole, p.taxa);
    grParcelas->item(l, kColJuros)->setData(Qt::EditRole, p.juros);
    grParcelas->item(l, kColRestante)->setData(Qt::EditRole, p.restante);
    grParcelas->item(l, kColPagamento)->setData(Qt::EditRole, p.pagamento);
    grParcelas->item(l, kColObservacao)->setText(p.observacao);
    preenchendo_ = antes;
}

// Rounds each payment before adding, so the total equals the sum of the cents seen per row: two
// payments of 10.004 give 10.00 + 10.00 = 20.00, whereas rounding only the sum 20.008 would give
// 20.01.
double TfrmContasReceberFiadoPagamento::SomaPagamentos() const
{
    double soma = 0;
    for (const ParcelaRecebimento& p : dados_.parcelas)
        soma += roundCents(p.pagamento);
    return roundCents(soma);
}

void TfrmContasReceberFiadoPagamento::AlteraCelula(int linha, int coluna, const QVariant& valor)
{
    if (linha < 0 || linha >= dados_.parcelas.size())
        return;
    ParcelaRecebimento& p = dados_.parcelas[linha];
    // An emptied cell counts as zero, and so does text that cannot be converted to a number.
    const double numero = valor.isNull() ? 0.0 : valor.toDouble();
    switch (coluna) {
    case kColDesconto: p.desconto = numero; break;
    case kColAcrescimo: p.acrescimo = numero; break;
    case kColTaxa: p.taxa = numero; break;
    case kColPagamento: p.pagamento = numero; break;
    case kColObservacao: p.observacao = valor.toString(); break;
    default: return;
    }
    // Discount, surcharge and rate are inputs of the interest calculation, so they recompute the
    // row. A typed payment or note is kept as entered and leaves interest and remaining amount as
    // they were.
    if (coluna != kColPagamento && coluna != kColObservacao)
        RecalculaParcela(p, dados_.tipo_calculo_juros);
    mostraLinha(linha);
    edValorPagamento->setValue(SomaPagamentos());
}

// Refills a total of zero with the sum of the rows when the field gets the focus. Text that yields
// no number gives an empty optional, which is not equal to 0.0, so it stays for the user to
// correct. The event still goes on to the base class.
bool TfrmContasReceberFiadoPagamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edValorPagamento && evento->type() == QEvent::FocusIn && edValorPagamento->valor() == 0.0)
        edValorPagamento->setValue(SomaPagamentos());
    return QDialog::eventFilter(objeto, evento);
}

void TfrmContasReceberFiadoPagamento::Confirma()
{
    ComNumerosDigitados([this] { confirma(); });
}

// Checks first, then records, then prints. Each refusal or failure up to the recording returns
// with the dialog open and the edited rows intact, so the user can correct and confirm again.
void TfrmContasReceberFiadoPagamento::confirma()
{
    if (!VerificaCaixaAberto())
        return;
    if (const auto recusa = VerificaRecebimento(dados_.parcelas, edValorPagamento->value())) {
        avisar(*recusa);
        return;
    }
    int recebidas = 0;
    try {
        recebidas = RecebeParcelas(dados_.parcelas, RecProj.iIDCaixa, cbFormaPagamento->currentData().toInt());
    } catch (const ErroContas& e) {
        avisar(e.mensagem());
        // Leaves before Tag and accept(), so the caller does not take the refused receipt for a
        // recorded one.
        return;
    } catch (const CaixaNaoAberto& e) {
        // The check at the top does not rule this out: the recording can still find the cash
        // session not open. The user's session is loaded again after the notice.
        avisar(QString::fromUtf8(e.what()));
        carregaCaixaUsuario();
        return;
    } catch (const db::DbError& e) {
        mostrarErro(
            MensagemFalhaGravacao(QStringLiteral("Não foi possível registrar o recebimento. Nada foi gravado."), e, {},
                                  {{QStringLiteral("id_formapgto"), QStringLiteral("Forma de pagamento"), {}}}));
        return;
    }
    // The receipt is recorded: a printer that fails is reported and the screen still closes
    // as done.
    if (recebidas > 0)
        ImprimeRecibo(dados_.parcelas);
    // Set before accept(), which ends the modal run, so that the caller finds it when control
    // returns.
    Tag = 1;
    accept();
}

// Loads the receipt data again because the constructor asked for it with an empty payment form and
// kept only the customer's name; here the chosen form's text goes in. The report error is caught
// here so that confirma() goes on to close the dialog.
void TfrmContasReceberFiadoPagamento::ImprimeRecibo(const QList<ParcelaRecebimento>& parcelas)
{
    const DadosRecibo dados = CarregaDadosRecibo(dados_.parcelas.first().id_cliente, cbFormaPagamento->currentText());
    if (modo_escpos) {
        // beside the window: a printer that stops holds no screen
        EnviaTextoPOSAoLado(TextoReciboPagamento(dados, parcelas), QStringLiteral("CAIXA"), 1,
                            QStringLiteral("Recibo de pagamento"));
        return;
    }
    try {
        report::ReportJob job(QStringLiteral("RECIBO DE PAGAMENTO"));
        job.add(DocumentoReciboPagamento(dados, parcelas));
        job.preview(this);
    } catch (const report::ReportError& e) {
        mostrarErro(QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + e.message());
    }
}

}  // namespace qvx::backoffice
