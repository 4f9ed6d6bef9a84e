/*
 * Lists the payables that match a set of filters and starts the operations on the marked rows:
 * include, pay, edit, cancel, reverse and report. Filtro() gathers the controls into one value,
 * and Filtrar() runs the query into qrContas and redraws the grid from it. The details and the row
 * checks read qrContas by grid row number, so the two must keep the same order. Operations check
 * the recorded situation of the rows first, hand the work to a dialog or a database routine, and
 * then search again so that the list shows the new state.
 */
#include "backoffice/contas/frm_controle_contas_pagar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/comum/recusa_banco.h"
#include "backoffice/comum/relatorio_contas.h"
#include "backoffice/contas/frm_contas_pagar_inclusao.h"
#include "backoffice/contas/frm_contas_pagar_pagamento.h"
#include "backoffice/contas/frm_controle_contas_pagar_editar.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/report/report_job.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {

namespace {

// Paired by position with kTitulos: a field added or moved here needs the same change there. The
// grid has one column before these, so status_pag, index 0 here, is grid column 1, the one
// Filtrar() rewrites.
const QStringList kCampos{QStringLiteral("status_pag"),  QStringLiteral("data"),       QStringLiteral("data_vencimento"),
                          QStringLiteral("nota"),        QStringLiteral("documento"),  QStringLiteral("fornecedor"),
                          QStringLiteral("conta"),       QStringLiteral("valor"),      QStringLiteral("valor_pago"),
                          QStringLiteral("especie_desc"), QStringLiteral("descricao")};
const QStringList kTitulos{QStringLiteral("Status"),    QStringLiteral("Lançamento"), QStringLiteral("Vencimento"),
                           QStringLiteral("Nota"),      QStringLiteral("Documento"),  QStringLiteral("Fornecedor"),
                           QStringLiteral("Conta"),     QStringLiteral("Valor"),      QStringLiteral("Valor Pago"),
                           QStringLiteral("Espécie"),   QStringLiteral("Histórico")};
// Indexed by cod_status_pag, so the order is fixed by the query's codes: 0 is PAGO, 1 VENCIDO, 2
// VENCE HOJE, 3 PENDENTE and 4 CANCELADO.
const QStringList kStatus{QStringLiteral("PAGO"), QStringLiteral("VENCIDO"), QStringLiteral("VENCE HOJE"),
                          QStringLiteral("PENDENTE"), QStringLiteral("CANCELADO")};

// Shared by cancelling and reversing. An ErroContas carries a message meant for the user and is
// shown as a notice; any other exception is shown as an error under a general text. The pointer
// form of dynamic_cast gives null on a mismatch, which selects the second branch.
void mostraFalha(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const ErroContas*>(&e))
        avisar(erro->mensagem());
    else
        mostrarErro(
            MensagemFalhaGravacao(QStringLiteral("Não foi possível concluir a operação. Nada foi gravado."), e));
}

}  // namespace

TfrmControleContasPagar::TfrmControleContasPagar(QWidget* sender) : TfrmListaBackoffice(sender)
{
    setObjectName(QStringLiteral("frmControleContasPagar"));
    setWindowTitle(QStringLiteral("Contas a Pagar"));
    // Has to come before Filtrar(), which reads the filter controls and writes to the grid created
    // here.
    criaControles();
    id_usuario = RecProj.iUsuario;
    Filtrar();
}

void TfrmControleContasPagar::criaControles()
{
    const QDate hoje = DataServer().date();
    rbTodasDatas = nomeado(new QRadioButton(QStringLiteral("Todas as datas")), "rbTodasDatas");
    rbIntervalo = nomeado(new QRadioButton(QStringLiteral("No intervalo de datas")), "rbIntervalo");
    rbTodasDatas->setChecked(true);
    cbTipoData = nomeado(new QComboBox, "cbTipoData");
    // The enum value travels as the item's data and Filtro() casts it back, so the display order
    // can change without affecting the search.
    for (auto d : {FiltroContasPagar::Data::Lancamento, FiltroContasPagar::Data::Vencimento,
                   FiltroContasPagar::Data::Pagamento, FiltroContasPagar::Data::Cancelamento})
        cbTipoData->addItem(TextoData(d), int(d));
    // The proposed period runs from the first day of the current month to today: on 17 May it is 1
    // May to 17 May.
    edInicio = campoData("edInicio", QDate(hoje.year(), hoje.month(), 1));
    edFim = campoData("edFim", hoje);
    // Disabled by hand because "all dates" is already checked and rbIntervalo has not toggled, so
    // the handler below has had no signal to act on.
    edInicio->setEnabled(false);
    edFim->setEnabled(false);
    // Listening to one radio button is enough: choosing the other unchecks this one, which also
    // emits toggled.
    connect(rbIntervalo, &QRadioButton::toggled, this, [this](bool intervalo) {
        edInicio->setEnabled(intervalo);
        edFim->setEnabled(intervalo);
    });
    cbTipoTexto = nomeado(new QComboBox, "cbTipoTexto");
    cbTipoTexto->addItem(QStringLiteral("Nota"), int(FiltroContasPagar::Texto::Nota));
    cbTipoTexto->addItem(QStringLiteral("Documento"), int(FiltroContasPagar::Texto::Documento));
    cbTipoTexto->addItem(QStringLiteral("Histórico"), int(FiltroContasPagar::Texto::Historico));
    edTexto = nomeado(new QLineEdit, "edTexto");
    cbSituacao = nomeado(new QComboBox, "cbSituacao");
    // The first item added becomes the current one, so the first search, made by the constructor,
    // lists the unpaid accounts.
    for (auto s : {FiltroContasPagar::Situacao::NaoPagas, FiltroContasPagar::Situacao::Vencidas,
                   FiltroContasPagar::Situacao::Pagas, FiltroContasPagar::Situacao::Canceladas,
                   FiltroContasPagar::Situacao::Todas})
        cbSituacao->addItem(TextoSituacao(s), int(s));
    edFornecedor = campoCodigo("edFornecedor");
    lbFornecedor = nomeado(new QLabel, "lbFornecedor");
    edConta = campoCodigo("edConta");
    lbConta = nomeado(new QLabel, "lbConta");
    // The filter works with the id found here, not with the typed text. It is updated when editing
    // of the code finishes, and the same holds for the account below.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] {
        id_fornecedor_ = buscaCodigo(edFornecedor, lbFornecedor, kSqlNomeFornecedor, QStringLiteral("Fornecedor"));
    });
    connect(edConta, &QLineEdit::editingFinished, this,
            [this] { id_conta_ = buscaCodigo(edConta, lbConta, kSqlNomeConta, QStringLiteral("Conta")); });
    btFiltrar = nomeado(new QPushButton(QStringLiteral("Filtrar")), "btFiltrar");
    grContas = nomeado(new QTableWidget, "grContas");
    grContas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbPagamento = nomeado(new QLabel, "lbPagamento");
    lbCancelamento = nomeado(new QLabel, "lbCancelamento");
    btIncluir = nomeado(new QPushButton(QStringLiteral("Incluir")), "btIncluir");
    btPagamento = nomeado(new QPushButton(QStringLiteral("Pagamento")), "btPagamento");
    btAlterar = nomeado(new QPushButton(QStringLiteral("Alterar")), "btAlterar");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar")), "btCancelar");
    btEstorno = nomeado(new QPushButton(QStringLiteral("Estono")), "btEstorno");
    btRelatorio = nomeado(new QPushButton(QStringLiteral("Relatório")), "btRelatorio");
    btSair = nomeado(new QPushButton(QStringLiteral("Sair (Esc)")), "btSair");

    auto* filtros = new QGridLayout;
    filtros->addWidget(rbTodasDatas, 0, 0);
    filtros->addWidget(rbIntervalo, 0, 1);
    filtros->addWidget(cbTipoData, 0, 2);
    filtros->addWidget(edInicio, 0, 3);
    filtros->addWidget(new QLabel(QStringLiteral("a")), 0, 4);
    filtros->addWidget(edFim, 0, 5);
    filtros->addWidget(new QLabel(QStringLiteral("Situação")), 0, 6);
    filtros->addWidget(cbSituacao, 0, 7);
    filtros->addWidget(cbTipoTexto, 1, 0);
    filtros->addWidget(edTexto, 1, 1, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor")), 1, 3);
    filtros->addWidget(edFornecedor, 1, 4);
    filtros->addWidget(lbFornecedor, 1, 5);
    filtros->addWidget(new QLabel(QStringLiteral("Conta")), 1, 6);
    filtros->addWidget(edConta, 1, 7);
    filtros->addWidget(lbConta, 1, 8);
    filtros->addWidget(btFiltrar, 0, 8);
    montaLista(filtros, grContas, {lbPagamento, lbCancelamento},
               {btIncluir, btPagamento, btAlterar, btCancelar, btEstorno, btRelatorio}, btSair);

    connect(btFiltrar, &QPushButton::clicked, this, &TfrmControleContasPagar::Filtrar);
    connect(btIncluir, &QPushButton::clicked, this, &TfrmControleContasPagar::Incluir);
    connect(btPagamento, &QPushButton::clicked, this, &TfrmControleContasPagar::Pagamento);
    connect(btAlterar, &QPushButton::clicked, this, &TfrmControleContasPagar::Alterar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleContasPagar::Cancelar);
    connect(btEstorno, &QPushButton::clicked, this, &TfrmControleContasPagar::Estorno);
    connect(btRelatorio, &QPushButton::clicked, this, &TfrmControleContasPagar::Relatorio);
    // The signal's row and column are dropped; mostraDetalhe() asks the grid for the current row
    // itself, so it can also be called directly after a search.
    connect(grContas, &QTableWidget::currentCellChanged, this, [this] { mostraDetalhe(); });
}

// Copies the controls as they stand, with no checks. The dates are filled in even when intervalo
// is false, so that flag, not an empty date, tells whether the period applies.
FiltroContasPagar TfrmControleContasPagar::Filtro() const
{
    FiltroContasPagar f;
    f.intervalo = rbIntervalo->isChecked();
    f.data = FiltroContasPagar::Data(cbTipoData->currentData().toInt());
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    f.tipo_texto = FiltroContasPagar::Texto(cbTipoTexto->currentData().toInt());
    f.texto = edTexto->text();
    f.situacao = FiltroContasPagar::Situacao(cbSituacao->currentData().toInt());
    f.id_fornecedor = id_fornecedor_;
    f.id_conta = id_conta_;
    return f;
}

void TfrmControleContasPagar::Filtrar()
{
    // Replaced before the grid is filled, so a currentCellChanged raised during the fill already
    // reads the new result.
    qrContas = ConsultaContasPagar(Filtro());
    preencheGrade(*grContas, qrContas, kCampos, kTitulos, true);
    const int status = qrContas.columnIndex(QStringLiteral("cod_status_pag"));
    // Swaps the code shown by the fill for its label, for example 2 for "VENCE HOJE". A code
    // outside the list gives an empty text, since QStringList::value returns a default instead of
    // failing.
    for (int l = 0; l < qrContas.rowCount(); ++l)
        grContas->item(l, 1)->setText(kStatus.value(qrContas.value(l, status).toInt()));
    // the grid was sized to the status codes: "PENDENTE" and "VENCE HOJE" shown whole
    alargaAosTitulos(*grContas, {1});
    // Called explicitly because a new search may leave the current cell where it was, with no
    // signal, while the row now holds another account.
    mostraDetalhe();
}

// Looks the column up by name in the current result, so it also reaches fields that are not shown
// in the grid, such as id_situacao and id_caixa. The row must be one of the present search.
int TfrmControleContasPagar::valor(int linha, const char* campo) const
{
    return qrContas.value(linha, qrContas.columnIndex(QLatin1String(campo))).toInt();
}

void TfrmControleContasPagar::mostraDetalhe()
{
    const int l = grContas->currentRow();
    // The current row is -1 when nothing is current, and during a refill it may lie beyond the new
    // result. Both cases clear the labels so that they do not keep the details of an account no
    // longer shown.
    if (l < 0 || l >= qrContas.rowCount()) {
        lbPagamento->clear();
        lbCancelamento->clear();
        return;
    }
    const auto campo = [&](const char* nome) { return qrContas.columnIndex(QLatin1String(nome)); };
    lbPagamento->setText(QStringLiteral("Pagamento: %1   Valor pago: %2   Usuário: %3")
                             .arg(TextoCampo(qrContas, l, campo("data_pagamento"), FormatoColuna::DataHora),
                                  TextoCampo(qrContas, l, campo("valor_pago"), FormatoColuna::Valor),
                                  qrContas.text(l, campo("usuario_pagamento"))));
    lbCancelamento->setText(QStringLiteral("Cancelamento: %1   Usuário: %2")
                                .arg(TextoCampo(qrContas, l, campo("data_cancelamento"), FormatoColuna::DataHora),
                                     qrContas.text(l, campo("usuario_cancelamento"))));
}

// Gives one entry per marked row, repeated values included, in the order of linhasMarcadas. No
// marked rows gives an empty list, which the callers have to deal with.
QList<int> TfrmControleContasPagar::situacoesMarcadas() const
{
    QList<int> situacoes;
    for (int l : linhasMarcadas(*grContas))
        situacoes << valor(l, "id_situacao");
    return situacoes;
}

void TfrmControleContasPagar::Incluir()
{
    TfrmContasPagarInclusao inclusao(this, id_usuario);
    executarModal(inclusao);
    // Searches again however the dialog was closed, with no test of its result.
    Filtrar();
}

// One paid or cancelled account among the marked rows blocks the whole payment, so the dialog is
// opened only with rows in neither state. An empty selection passes the first two tests, as it
// contains nothing, and is caught by the third.
void TfrmControleContasPagar::Pagamento()
{
    const QList<int> situacoes = situacoesMarcadas();
    if (situacoes.contains(situacao_conta::kPaga)) {
        avisar(QStringLiteral("Não é possivel efetuar o pagamento pois uma conta já paga foi selecionada!"));
        return;
    }
    if (situacoes.contains(situacao_conta::kCancelada)) {
        avisar(QStringLiteral("Não é possivel efetuar o pagamento pois uma conta cancelada foi selecionada!"));
        return;
    }
    if (situacoes.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    TfrmContasPagarPagamento pagamento(this, id_usuario, idsMarcados(*grContas));
    executarModal(pagamento);
    // Tag is 1 only after a payment. Closing without paying skips the search and leaves the grid
    // and its marked rows as they were.
    if (pagamento.Tag == 1)
        Filtrar();
}

// Editing takes exactly one marked row, so none and several are refused with the same message. The
// situation is then read from the search result to keep paid and cancelled accounts out of the
// editor.
void TfrmControleContasPagar::Alterar()
{
    const QList<int> linhas = linhasMarcadas(*grContas);
    if (linhas.size() != 1) {
        avisar(QStringLiteral("É necessário selecionar apenas um registro para editar!"));
        return;
    }
    const int situacao = valor(linhas.first(), "id_situacao");
    if (situacao == situacao_conta::kPaga) {
        avisar(QStringLiteral("Não é possivel editar conta paga!"));
        return;
    }
    if (situacao == situacao_conta::kCancelada) {
        avisar(QStringLiteral("Não é possivel editar uma conta cancelada!"));
        return;
    }
    TfrmControleContasPagarEditar editar(this, valor(linhas.first(), "id_cpagar"));
    // Called before the modal run, which does not return until the editor is closed.
    editar.Editar();
    executarModal(editar);
    Filtrar();
}

void TfrmControleContasPagar::Cancelar()
{
    // The rule is checked before the question, so the user is not asked to confirm something that
    // would be refused.
    if (const auto recusa = VerificaCancelamentoContasPagar(situacoesMarcadas())) {
        avisar(*recusa);
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Confirma o cancelamento da(s) conta(s) selecionada(s)?")))
        return;
    try {
        CancelaContasPagar(idsMarcados(*grContas), id_usuario);
    } catch (const std::exception& e) {
        mostraFalha(e);
    }
    // Runs after a failure too: the failure may mean that the accounts changed since the last
    // search, and the list should show their recorded state.
    Filtrar();
}

void TfrmControleContasPagar::Estorno()
{
    // Built from the same linhasMarcadas order as situacoesMarcadas(), so entry n of both lists
    // describes the same account. Keep the two loops alike, or an account would be checked against
    // the cash session of another.
    QList<int> caixas;
    for (int l : linhasMarcadas(*grContas))
        caixas << valor(l, "id_caixa");
    if (const auto recusa = VerificaEstornoContasPagar(situacoesMarcadas(), caixas, RecProj.iIDCaixa)) {
        avisar(*recusa);
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Confirma o estono da(s) conta(s) selecionada(s)?")))
        return;
    try {
        // Receives the same session id that was checked above. The success message stands inside
        // the try block, right after the call, so an exception skips it and only the failure is
        // shown.
        EstornaContasPagar(idsMarcados(*grContas), id_usuario, RecProj.iIDCaixa);
        informar(QStringLiteral("Conta(s) estornada(s) com sucesso!"));
    } catch (const std::exception& e) {
        mostraFalha(e);
    }
    Filtrar();
}

// Builds the report from the rows of the last search without querying again, so it lists what the
// grid shows. With no rows it tells the user and returns nothing. Being apart from Relatorio(), it
// gives the document without opening a preview.
std::optional<report::Document> TfrmControleContasPagar::DocumentoRelatorio()
{
    if (qrContas.rowCount() == 0) {
        avisar(QStringLiteral("Sem dados para exibir no relatório!"));
        return std::nullopt;
    }
    return DocumentoContasPagar(qrContas, DescricaoFiltroContasPagar(Filtro()));
}

void TfrmControleContasPagar::Relatorio()
{
    const std::optional<report::Document> doc = DocumentoRelatorio();
    // The notice has already been shown by DocumentoRelatorio(), so this just stops.
    if (!doc)
        return;
    report::ReportJob job(QStringLiteral("RELATÓRIO DE CONTAS A PAGAR"));
    job.add(*doc);
    job.preview(this);
}

}  // namespace qvx::backoffice
