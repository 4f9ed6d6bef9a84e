/*
 * Shows clients with their balances in an upper grid and the instalments of the current client in
 * a lower one, and starts entry, receipt and the payments report. Filtro turns the controls into a
 * filter, Filtrar loads qrClientes with it, and MostraParcelas loads qrParcelas for the current
 * client. Ticked grid rows are used as row indexes into qrParcelas, so grid and result must stay
 * in the same order. Incluir and Pagamento open a modal form and then run Filtrar again, so that
 * the grids show what was changed.
 */
#include "backoffice/contas/frm_controle_contas_receber_fiado.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/frm_contas_receber_fiado_pagamento.h"
#include "backoffice/contas/frm_contas_receber_inclusao.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/report/report_job.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {
namespace {

// Column names and titles are paired by position, here and in the instalment lists below: the
// third name, limite_credito, goes with the third title. A column added to or moved in one list
// needs the same change in the other.
const QStringList kCamposClientes{QStringLiteral("cli_001"), QStringLiteral("cli_002"),
                                  QStringLiteral("limite_credito"), QStringLiteral("saldo_atual"),
                                  QStringLiteral("situacao_saldo")};
const QStringList kTitulosClientes{QStringLiteral("Código"), QStringLiteral("Cliente"),
                                   QStringLiteral("Limite de crédito"), QStringLiteral("Saldo"),
                                   QStringLiteral("Situação")};
const QStringList kCamposParcelas{QStringLiteral("situacao"),   QStringLiteral("documento"),
                                  QStringLiteral("data"),       QStringLiteral("data_vencimento"),
                                  QStringLiteral("id_venda"),   QStringLiteral("tipo_venda"),
                                  QStringLiteral("valor_nota"), QStringLiteral("valor"),
                                  QStringLiteral("valor_pago"), QStringLiteral("valor_desconto"),
                                  QStringLiteral("valor_acrescimo"), QStringLiteral("valor_juros"),
                                  QStringLiteral("data_pagamento"), QStringLiteral("descricao")};
const QStringList kTitulosParcelas{QStringLiteral("Situação"),   QStringLiteral("Documento"),
                                   QStringLiteral("Lançamento"), QStringLiteral("Vencimento"),
                                   QStringLiteral("Venda"),      QStringLiteral("Tipo"),
                                   QStringLiteral("Valor Nota"), QStringLiteral("Valor"),
                                   QStringLiteral("Valor Pago"), QStringLiteral("Desconto"),
                                   QStringLiteral("Acréscimo"),  QStringLiteral("Juros"),
                                   QStringLiteral("Pagamento"),  QStringLiteral("Descrição")};

}  // namespace

TfrmControleContasReceberFiado::TfrmControleContasReceberFiado(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmControleContasReceberFiado"));
    setWindowTitle(QStringLiteral("Contas a Receber - Fiado"));
    cbSituacaoConta = nomeado(new QComboBox, "cbSituacaoConta");
    // Each entry carries its filter code as item data, and Filtro reads that data instead of the
    // index, so entries can be reordered. The 0 here stands for no particular status.
    cbSituacaoConta->addItem(QStringLiteral("Todos"), 0);
    cbSituacaoConta->addItem(QStringLiteral("Pendente"), situacao_conta::kAberta);
    cbSituacaoConta->addItem(QStringLiteral("Pago"), situacao_conta::kPaga);
    cbSituacaoConta->addItem(QStringLiteral("Cancelado"), situacao_conta::kCancelada);
    cbTipoData = nomeado(new QComboBox, "cbTipoData");
    cbTipoData->addItem(QStringLiteral("Lançamento"), int(FiltroContasReceber::Data::Lancamento));
    cbTipoData->addItem(QStringLiteral("Vencimento"), int(FiltroContasReceber::Data::Vencimento));
    cbTipoData->addItem(QStringLiteral("Pagamento"), int(FiltroContasReceber::Data::Pagamento));
    // Starts on the due date, the second entry. This is a position, so it must follow any
    // reordering of the entries above.
    cbTipoData->setCurrentIndex(1);
    cbSituacaoSaldo = nomeado(new QComboBox, "cbSituacaoSaldo");
    cbSituacaoSaldo->addItem(QStringLiteral("Todos"), int(FiltroContasReceber::Saldo::Todos));
    cbSituacaoSaldo->addItem(QStringLiteral("Em débito"), int(FiltroContasReceber::Saldo::EmDebito));
    cbSituacaoSaldo->addItem(QStringLiteral("Com crédito"), int(FiltroContasReceber::Saldo::ComCredito));
    edInicio = campoData("edInicio", InicioFiltroContasReceber());
    edFim = campoData("edFim", DataServer().date());
    edNome = nomeado(new QLineEdit, "edNome");
    btFiltrar = nomeado(new QPushButton(QStringLiteral("Filtrar")), "btFiltrar");
    grClientes = nomeado(new QTableWidget, "grClientes");
    grClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grParcelas = nomeado(new QTableWidget, "grParcelas");
    grParcelas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbTotalSelecionado = nomeado(new QLabel, "lbTotalSelecionado");
    btIncluir = nomeado(new QPushButton(QStringLiteral("Incluir")), "btIncluir");
    btPagamento = nomeado(new QPushButton(QStringLiteral("Pagamento")), "btPagamento");
    btRelatorio = nomeado(new QPushButton(QStringLiteral("Relatório de Pagamentos")), "btRelatorio");
    btSair = nomeado(new QPushButton(QStringLiteral("Sair (Esc)")), "btSair");

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Situação da conta")), 0, 0);
    filtros->addWidget(cbSituacaoConta, 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Data")), 0, 2);
    filtros->addWidget(cbTipoData, 0, 3);
    filtros->addWidget(edInicio, 0, 4);
    filtros->addWidget(new QLabel(QStringLiteral("a")), 0, 5);
    filtros->addWidget(edFim, 0, 6);
    filtros->addWidget(new QLabel(QStringLiteral("Saldo")), 1, 0);
    filtros->addWidget(cbSituacaoSaldo, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Nome")), 1, 2);
    filtros->addWidget(edNome, 1, 3, 1, 4);
    filtros->addWidget(btFiltrar, 1, 7);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbTotalSelecionado);
    botoes->addStretch();
    // In a QDialog, push buttons are auto-default, and Enter would click one of them. Turning this
    // off leaves Enter free for moving the focus and for filtering from the name edit.
    for (QPushButton* b : {btFiltrar, btIncluir, btPagamento, btRelatorio, btSair})
        b->setAutoDefault(false);
    botoes->addWidget(btIncluir);
    botoes->addWidget(btPagamento);
    botoes->addWidget(btRelatorio);
    botoes->addWidget(btSair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(grClientes, 1);
    layout->addWidget(grParcelas, 2);
    layout->addLayout(botoes);
    resize(1000, 680);

    connect(btFiltrar, &QPushButton::clicked, this, &TfrmControleContasReceberFiado::Filtrar);
    connect(edNome, &QLineEdit::returnPressed, this, &TfrmControleContasReceberFiado::Filtrar);
    connect(btIncluir, &QPushButton::clicked, this, &TfrmControleContasReceberFiado::Incluir);
    connect(btPagamento, &QPushButton::clicked, this, &TfrmControleContasReceberFiado::Pagamento);
    connect(btRelatorio, &QPushButton::clicked, this, &TfrmControleContasReceberFiado::RelatorioPagamentos);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // Moving to another client reloads the lower grid, and ticking an instalment updates the
    // total. The filter controls have no such connection: a changed combo or date does not reload
    // the client list until "Filtrar" is clicked or Enter is pressed in the name edit.
    connect(grClientes, &QTableWidget::currentCellChanged, this, [this] { MostraParcelas(); });
    connect(grParcelas, &QTableWidget::itemChanged, this, [this] { atualizaTotalSelecionado(); });
    Filtrar();
}

void TfrmControleContasReceberFiado::keyPressEvent(QKeyEvent* event)
{
    // Enter acts like Tab, except in the name edit, where returnPressed already runs the filter
    // and the focus should stay. Other keys go to QDialog, which closes the form on Esc.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != edNome) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

FiltroContasReceber TfrmControleContasReceberFiado::Filtro() const
{
    FiltroContasReceber f;
    f.saldo = FiltroContasReceber::Saldo(cbSituacaoSaldo->currentData().toInt());
    f.situacao = cbSituacaoConta->currentData().toInt();
    f.data = FiltroContasReceber::Data(cbTipoData->currentData().toInt());
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    f.nome = edNome->text();
    return f;
}

// The reverse of Filtro: it writes a filter back into the controls but runs no query, so Filtrar
// must be called afterwards.
void TfrmControleContasReceberFiado::MostraFiltro(const FiltroContasReceber& f)
{
    cbSituacaoSaldo->setCurrentIndex(cbSituacaoSaldo->findData(int(f.saldo)));
    cbSituacaoConta->setCurrentIndex(std::max(0, cbSituacaoConta->findData(f.situacao)));
    cbTipoData->setCurrentIndex(cbTipoData->findData(int(f.data)));
    edInicio->setDate(f.inicio);
    edFim->setDate(f.fim);
    edNome->setText(f.nome);
}

void TfrmControleContasReceberFiado::Filtrar()
{
    qrClientes = ConsultaClientesReceber(Filtro());
    preencheGrade(*grClientes, qrClientes, kCamposClientes, kTitulosClientes, false);
    if (qrClientes.rowCount())
        grClientes->setCurrentCell(0, 1);
    // Selecting a cell loads the instalments through currentCellChanged, but no signal comes when
    // the list is empty or the current cell stays the same. This call covers those cases, so the
    // lower grid does not keep rows from the previous filter.
    MostraParcelas();
}

void TfrmControleContasReceberFiado::MostraParcelas()
{
    const int l = grClientes->currentRow();
    // qrClientes is replaced before its grid is refilled, so the current row can briefly lie
    // beyond the new result. With row 4 current and only 2 clients read, the test fails and id 0
    // is used, as it is when no row is current (-1).
    qrParcelas = ConsultaParcelasCliente(Filtro(), l >= 0 && l < qrClientes.rowCount() ? qrClientes.value(l, 0).toInt() : 0);
    // Filling the grid would emit itemChanged cell by cell and add up a total while the grid and
    // the new qrParcelas do not match yet. Signals stay blocked, and the total is worked out once
    // at the end.
    const QSignalBlocker bloqueio(grParcelas);
    preencheGrade(*grParcelas, qrParcelas, kCamposParcelas, kTitulosParcelas, true);
    atualizaTotalSelecionado();
}

void TfrmControleContasReceberFiado::atualizaTotalSelecionado()
{
    double total = 0;
    const int valor = qrParcelas.columnIndex(QStringLiteral("valor"));
    // Adds the "valor" column of the ticked rows, without regard to discount, surcharge, interest
    // or the amount already paid. Ticked rows of 50.00 and 30.50 give 80.50, and no tick gives 0.
    for (int l : linhasMarcadas(*grParcelas))
        total += qrParcelas.value(l, valor).toDouble();
    lbTotalSelecionado->setText(QStringLiteral("Total selecionado: ") + br::money(total));
}

void TfrmControleContasReceberFiado::Incluir()
{
    TfrmContasareceberinclusao inclusao(this);
    executarModal(inclusao);
    // The id stays 0 when nothing was entered, and then the filter is left as the user set it.
    // Otherwise FiltroAposInclusao adjusts it from the new instalments before the list is read
    // again.
    if (inclusao.id_cliente_incluido != 0)
        MostraFiltro(FiltroAposInclusao(Filtro(), inclusao.incluidas));
    Filtrar();
    // Filtrar goes back to the first client, so the one just given an entry is searched for by id
    // and made current, which also loads its instalments. If the filter does not list that client,
    // the first one stays current.
    for (int l = 0; l < qrClientes.rowCount(); ++l)
        if (inclusao.id_cliente_incluido != 0 && qrClientes.value(l, 0).toInt() == inclusao.id_cliente_incluido) {
            grClientes->setCurrentCell(l, 1);
            break;
        }
}

void TfrmControleContasReceberFiado::Pagamento()
{
    const int situacao = qrParcelas.columnIndex(QStringLiteral("id_situacao"));
    const QList<int> linhas = linhasMarcadas(*grParcelas);
    // The status comes from qrParcelas because id_situacao is not among the grid columns. All
    // ticked rows are tested for paid before any is tested for cancelled, so a mixed selection
    // gets the message about paid accounts. One such row stops the whole receipt.
    for (int l : linhas)
        if (qrParcelas.value(l, situacao).toInt() == situacao_conta::kPaga) {
            avisar(QStringLiteral("Não é possivel efetuar o recebimento pois uma conta já paga foi selecionada!"));
            return;
        }
    for (int l : linhas)
        if (qrParcelas.value(l, situacao).toInt() == situacao_conta::kCancelada) {
            avisar(QStringLiteral("Não é possivel efetuar o recebimento pois uma conta cancelada foi selecionada!"));
            return;
        }
    if (linhas.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    // Cria may return null, in which case no form is opened. The unique_ptr owns the form and
    // destroys it when this method ends. The list is read again in either case.
    const std::unique_ptr<TfrmContasReceberFiadoPagamento> recebimento(
        TfrmContasReceberFiadoPagamento::Cria(this, idsMarcados(*grParcelas)));
    if (recebimento)
        executarModal(*recebimento);
    Filtrar();
}

std::optional<report::Document> TfrmControleContasReceberFiado::DocumentoRelatorio()
{
    if (qrClientes.rowCount() == 0) {
        avisar(QStringLiteral("Sem dados para exibir no relatório!"));
        return std::nullopt;
    }
    // The listed clients only decide whether there is anything to report. The document itself is
    // built from the filter as the controls stand now, not from the grid rows or their ticks.
    return DocumentoPagamentosReceber(Filtro());
}

void TfrmControleContasReceberFiado::RelatorioPagamentos()
{
    const std::optional<report::Document> doc = DocumentoRelatorio();
    // The user has already been warned by DocumentoRelatorio, so nothing more is shown here.
    if (!doc)
        return;
    report::ReportJob job(QStringLiteral("RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS"));
    job.add(*doc);
    job.preview(this);
}

}  // namespace qvx::backoffice
