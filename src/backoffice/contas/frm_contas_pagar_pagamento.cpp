/*
 * Pays a set of chosen supplier instalments in one go, through a bank account or the cash
 * register. carrega reads the instalments into linhas_, where the row index is the grid row, and
 * the grid only displays that list: an edit goes through AlteraCelula into linhas_ and the row is
 * then written back from it. The flag preenchendo_ tells cells written by code from cells typed by
 * the operator. EscolheRota keeps one route active with the total as its amount, and confirma
 * compares that amount with the rows before handing everything to PagaContasPagar.
 */
#include "backoffice/contas/frm_contas_pagar_pagamento.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/comum/recusa_banco.h"
#include "backoffice/contas/grade_parcelas.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/postings/caixa_item.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"

namespace qvx::backoffice {
namespace {

QString valorTexto(double v) { return br::formatFloat(QStringLiteral("#,##0.00"), v); }

// Builds the PostgreSQL array literal for the :ids parameter: 3 and 7 become {3,7}. An empty list
// becomes {}, and "= any" of an empty array matches no row. Integers need no quoting inside the
// braces.
QString listaIdsPagamento(const QList<int>& ids)
{
    QStringList partes;
    for (int id : ids)
        partes << QString::number(id);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

// The order at the end matters. The rows are loaded before a route is chosen, because EscolheRota
// copies their total into the amount field. The itemChanged connection already exists when they
// load, so carrega has to raise preenchendo_ while it fills the cells.
TfrmContasPagarPagamento::TfrmContasPagarPagamento(QWidget* sender, int id_usuario_pagamento,
                                                   const QList<int>& ItensSelecionados)
    : QDialog(sender), id_usuario_(id_usuario_pagamento)
{
    setObjectName(QStringLiteral("frmContasPagarPagamento"));
    setWindowTitle(QStringLiteral("Contas a Pagar - Pagamento"));
    grContas = nomeado(new QTableWidget, "grContas");
    grContas->setColumnCount(13);
    grContas->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Vencimento"), QStringLiteral("Data Pagamento"), QStringLiteral("Nota"),
         QStringLiteral("Fornecedor"), QStringLiteral("Documento"), QStringLiteral("Valor"), QStringLiteral("Desconto"),
         QStringLiteral("Acréscimo"), QStringLiteral("Valor Pago"), QStringLiteral("Conta"), QStringLiteral("Nome Conta"),
         QStringLiteral("Histórico")});
    // mostraLinha stores doubles, not formatted text, in these four columns, so they get a value
    // delegate of their own.
    for (int c : {kColValor, kColDesconto, kColAcrescimo, kColValorPago})
        grContas->setItemDelegateForColumn(c, new DelegadoValor(grContas));
    rbContaBancaria = nomeado(new QRadioButton(QStringLiteral("Conta bancária")), "rbContaBancaria");
    rbCaixa = nomeado(new QRadioButton(QStringLiteral("Caixa")), "rbCaixa");
    // the two routes sit in boxes of their own but are one choice
    auto* rota = new QButtonGroup(this);
    rota->setExclusive(true);
    rota->addButton(rbContaBancaria);
    rota->addButton(rbCaixa);
    edContaCorrente = campoCodigo("edContaCorrente");
    lbContaCorrente = nomeado(new QLabel, "lbContaCorrente");
    edValorBanco = campoValor("edValorBanco");
    cbFormaPagamento = nomeado(new QComboBox, "cbFormaPagamento");
    edValorCaixa = campoValor("edValorCaixa");
    edObservacao = nomeado(new QLineEdit, "edObservacao");
    lbTotais = nomeado(new QLabel, "lbTotais");
    btConfirma = nomeado(new QPushButton(QStringLiteral("Confirma")), "btConfirma");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar (Esc)")), "btCancelar");
    // Keeps Enter in a field from pressing one of the buttons as the dialog's default.
    for (QPushButton* b : {btConfirma, btCancelar})
        b->setAutoDefault(false);

    auto* banco = new QGroupBox;
    auto* bancoCampos = new QFormLayout(banco);
    bancoCampos->addRow(rbContaBancaria);
    auto* linhaConta = new QHBoxLayout;
    linhaConta->addWidget(edContaCorrente);
    linhaConta->addWidget(lbContaCorrente, 1);
    bancoCampos->addRow(QStringLiteral("Conta corrente"), linhaConta);
    bancoCampos->addRow(QStringLiteral("Valor"), edValorBanco);
    auto* caixa = new QGroupBox;
    auto* caixaCampos = new QFormLayout(caixa);
    caixaCampos->addRow(rbCaixa);
    caixaCampos->addRow(QStringLiteral("Forma de pagamento"), cbFormaPagamento);
    caixaCampos->addRow(QStringLiteral("Valor"), edValorCaixa);
    auto* rotas = new QHBoxLayout;
    rotas->addWidget(banco);
    rotas->addWidget(caixa);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbTotais);
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grContas, 1);
    layout->addLayout(rotas);
    auto* obs = new QFormLayout;
    obs->addRow(QStringLiteral("Observação"), edObservacao);
    layout->addLayout(obs);
    layout->addLayout(botoes);
    resize(1000, 600);

    // The signal is clicked, not toggled: setChecked does not emit it, so EscolheRota can check
    // the button itself without being called a second time.
    connect(rbContaBancaria, &QRadioButton::clicked, this, [this] { EscolheRota(RotaPagamento::ContaBancaria); });
    connect(rbCaixa, &QRadioButton::clicked, this, [this] { EscolheRota(RotaPagamento::Caixa); });
    connect(edContaCorrente, &QLineEdit::editingFinished, this, [this] {
        id_contacorrente_ =
            buscaCodigo(edContaCorrente, lbContaCorrente, kSqlNomeContaCorrente, QStringLiteral("Conta corrente"));
    });
    connect(btConfirma, &QPushButton::clicked, this, &TfrmContasPagarPagamento::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The edit role carries the typed value: a double in the amount columns, text in the others.
    // Without the flag, each cell written by code would come back here as if the operator had
    // changed it.
    connect(grContas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (preenchendo_)
            return;
        AlteraCelula(item->row(), item->column(), item->data(Qt::EditRole));
    });
    edValorBanco->installEventFilter(this);
    edValorCaixa->installEventFilter(this);

    // for_002 is the text shown and for_001 the item data that confirma reads back. If no row
    // matches, the combo box stays empty and that reading gives 0.
    const db::Result formas = db::mainConnection().exec(
        QStringLiteral("select for_001, for_002, emp_001 from formapgto where emp_001 = :emp and sit_001 = 4 "
                       "order by for_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    for (int l = 0; l < formas.rowCount(); ++l)
        cbFormaPagamento->addItem(formas.text(l, 1), formas.value(l, 0).toInt());
    carrega(ItensSelecionados);
    rbContaBancaria->setChecked(true);
    EscolheRota(RotaPagamento::ContaBancaria);
}

// Meant to run once, from the constructor: it appends to linhas_ without clearing it, and a second
// call would break the match between list index and grid row.
void TfrmContasPagarPagamento::carrega(const QList<int>& ids)
{
    // An instalment with nothing paid is proposed at its net amount: 100.00 less 5.00 discount
    // plus 2.00 surcharge gives 97.00. If some payment is already stored, the proposal is 0. A
    // missing payment date becomes the server's current time, cut to whole seconds. The inner
    // joins leave out an instalment whose supplier or account is not found in the same company.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral(
            "select cp.id_cpagar, cp.data_vencimento, coalesce(cp.data_pagamento, now()::timestamp(0)), cp.nota, "
            "  f.nome_fantasia, cp.documento, cp.valor, coalesce(cp.valor_desconto, 0), coalesce(cp.valor_acrescimo, 0), "
            "  case when coalesce(cp.valor_pago, 0) = 0 "
            "       then cp.valor - coalesce(cp.valor_desconto, 0) + coalesce(cp.valor_acrescimo, 0) else 0 end, "
            "  cp.id_conta, c.descricao, coalesce(cp.descricao, '') "
            "from cpagar cp "
            "join fornecedor f on f.id_fornecedor = cp.id_fornecedor and f.id_empresa = cp.id_empresa "
            "join conta c on c.id_conta = cp.id_conta and c.id_empresa = cp.id_empresa "
            "where cp.id_empresa = :emp and cp.id_cpagar = any(:ids::int[]) order by cp.data_vencimento, cp.id_cpagar"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("ids"), listaIdsPagamento(ids)}});
    preenchendo_ = true;
    grContas->setRowCount(r.rowCount());
    for (int l = 0; l < r.rowCount(); ++l) {
        Linha linha;
        linha.pagamento.id_cpagar = r.value(l, 0).toInt();
        linha.pagamento.data_pagamento = r.value(l, 2).toDateTime();
        linha.regras = {r.value(l, 6).toDouble(), r.value(l, 7).toDouble(), r.value(l, 8).toDouble(),
                        r.value(l, 9).toDouble()};
        // Keeps the three amounts as they were read. Later edits change regras and not this copy,
        // so the payment carries both the opening figures and the edited ones.
        linha.pagamento.aberta = ValoresAbertura{linha.regras.valor, linha.regras.desconto, linha.regras.acrescimo};
        linha.pagamento.id_conta = r.value(l, 10).toInt();
        linha.pagamento.descricao = r.text(l, 12);
        linhas_ << linha;
        // For the columns the operator may look at and select but not edit; leaving out
        // ItemIsEditable is what blocks the editor.
        const auto fixo = [&](int coluna, const QString& texto) {
            auto* item = new QTableWidgetItem(texto);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grContas->setItem(l, coluna, item);
        };
        fixo(kColId, r.text(l, 0));
        fixo(kColVencimento, br::date(r.value(l, 1).toDate()));
        grContas->setItem(l, kColPagamento, new QTableWidgetItem(br::date(linha.pagamento.data_pagamento.date())));
        fixo(kColNota, r.text(l, 3));
        fixo(kColFornecedor, r.text(l, 4));
        fixo(kColDocumento, r.text(l, 5));
        fixo(kColNomeConta, r.text(l, 11));
        grContas->setItem(l, kColConta, new QTableWidgetItem(r.text(l, 10)));
        grContas->setItem(l, kColHistorico, new QTableWidgetItem(linha.pagamento.descricao));
        // The items are created empty because mostraLinha writes into existing ones; it must be
        // called after this loop.
        for (int c : {kColValor, kColDesconto, kColAcrescimo, kColValorPago})
            grContas->setItem(l, c, new QTableWidgetItem);
        // The instalment's own amount is read-only, while discount, surcharge and amount paid keep
        // the default editable flags.
        grContas->item(l, kColValor)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mostraLinha(l);
    }
    preenchendo_ = false;
    alargaAosTitulos(*grContas);
    mostraTotais();
}

// Writes the row's amounts from linhas_ into the grid. The previous state of preenchendo_ is
// restored instead of set to false, because carrega calls this in the middle of its own filling
// and still needs the flag raised for the rows that follow.
void TfrmContasPagarPagamento::mostraLinha(int l)
{
    const bool antes = preenchendo_;
    preenchendo_ = true;
    const LinhaPagamento& r = linhas_[l].regras;
    grContas->item(l, kColValor)->setData(Qt::EditRole, r.valor);
    grContas->item(l, kColDesconto)->setData(Qt::EditRole, r.desconto);
    grContas->item(l, kColAcrescimo)->setData(Qt::EditRole, r.acrescimo);
    grContas->item(l, kColValorPago)->setData(Qt::EditRole, r.valor_pago);
    preenchendo_ = antes;
}

void TfrmContasPagarPagamento::mostraTotais()
{
    double valor = 0, desconto = 0, acrescimo = 0, pago = 0;
    for (const Linha& l : linhas_) {
        valor += l.regras.valor;
        desconto += l.regras.desconto;
        acrescimo += l.regras.acrescimo;
        pago += l.regras.valor_pago;
    }
    lbTotais->setText(QStringLiteral("Valor: %1   Desconto: %2   Acréscimo: %3   Valor Pago: %4")
                          .arg(valorTexto(valor), valorTexto(desconto), valorTexto(acrescimo), valorTexto(pago)));
}

// The amount the payment must add up to. The sum is rounded once at the end, so binary remainders
// from many rows do not reach the amount fields.
double TfrmContasPagarPagamento::TotalPago() const
{
    double total = 0;
    for (const Linha& l : linhas_)
        total += l.regras.valor_pago;
    return roundCents(total);
}

// Applies one edit to linhas_ and shows the result. When a rule returns a refusal, its text is
// displayed and false is returned; false also comes back for a row outside the list or an account
// that was not found. A column without a case changes nothing and returns true.
bool TfrmContasPagarPagamento::AlteraCelula(int linha, int coluna, const QVariant& valor)
{
    if (linha < 0 || linha >= linhas_.size())
        return false;
    Linha& l = linhas_[linha];
    std::optional<QString> recusa;
    switch (coluna) {
    case kColDesconto: recusa = AlteraDesconto(l.regras, valor.toDouble()); break;
    case kColAcrescimo: recusa = AlteraAcrescimo(l.regras, valor.toDouble()); break;
    case kColValorPago: recusa = AlteraValorPago(l.regras, valor.toDouble()); break;
    case kColHistorico: l.pagamento.descricao = valor.toString(); break;
    // Only the day is replaced and the stored time of day is kept: 14:30 on the 5th, edited to the
    // 8th, becomes 14:30 on the 8th. Text that cannot be parsed leaves the stored date alone.
    case kColPagamento: {
        const std::optional<QDate> data = br::parseDate(valor.toString());
        if (!data)
            recusa = QStringLiteral("Data de pagamento inválida!");
        else
            l.pagamento.data_pagamento = QDateTime(*data, l.pagamento.data_pagamento.time());
        break;
    }
    case kColConta: {
        const QString texto = valor.toString().trimmed();
        if (texto.isEmpty()) {
            recusa = QStringLiteral("É necessário informar uma conta!");
            break;
        }
        // buscaCodigo works on a line edit and a label, which a grid cell does not have, so a
        // temporary pair stands in for them and the name found is read from the label.
        auto* codigo = new QLineEdit(texto);
        QLabel nome;
        const int id = buscaCodigo(codigo, &nome, kSqlNomeConta, QStringLiteral("Conta"));
        delete codigo;
        // No account was found: the cell gets the stored id back and the method leaves early, as
        // neither the amounts nor the totals have changed.
        if (id == 0) {
            preenchendo_ = true;
            grContas->item(linha, kColConta)->setText(QString::number(l.pagamento.id_conta));
            preenchendo_ = false;
            return false;
        }
        l.pagamento.id_conta = id;
        preenchendo_ = true;
        grContas->item(linha, kColNomeConta)->setText(nome.text());
        preenchendo_ = false;
        break;
    }
    default: break;
    }
    if (recusa)
        avisar(*recusa);
    // The cells are rewritten even after a refusal, so the grid shows what linhas_ holds and not
    // what was typed. This also displays any other amount of the row that a rule may have
    // adjusted.
    mostraLinha(linha);
    // mostraLinha covers only the amounts, so these two text cells are restored here. An accepted
    // date appears in the standard format, and a refused date or an empty account goes back to the
    // stored one.
    if (coluna == kColPagamento || coluna == kColConta) {
        preenchendo_ = true;
        grContas->item(linha, kColPagamento)->setText(br::date(l.pagamento.data_pagamento.date()));
        grContas->item(linha, kColConta)->setText(QString::number(l.pagamento.id_conta));
        preenchendo_ = false;
    }
    mostraTotais();
    return !recusa;
}

// Makes one route active: its field receives the total of the rows, the other is set to 0, and
// only the active route's inputs stay enabled.
void TfrmContasPagarPagamento::EscolheRota(RotaPagamento rota)
{
    const bool banco = rota == RotaPagamento::ContaBancaria;
    (banco ? rbContaBancaria : rbCaixa)->setChecked(true);
    (banco ? edValorBanco : edValorCaixa)->setValue(TotalPago());
    (banco ? edValorCaixa : edValorBanco)->setValue(0);
    edValorBanco->setEnabled(banco);
    edContaCorrente->setEnabled(banco);
    edValorCaixa->setEnabled(!banco);
    cbFormaPagamento->setEnabled(!banco);
    // Leaving the bank route forgets the account as well as its text. Going back to it therefore
    // requires the code to be entered again, since confirma refuses an id of 0.
    if (!banco) {
        edContaCorrente->clear();
        lbContaCorrente->clear();
        id_contacorrente_ = 0;
    }
}

// Grid edits change the total without touching the amount field, so either field is refilled with
// the current total when it receives the focus. The event is still passed on, so the field handles
// its focus as usual. The cast depends on the comparison with the two value fields before it.
bool TfrmContasPagarPagamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn && (objeto == edValorBanco || objeto == edValorCaixa))
        static_cast<CampoNumero*>(objeto)->setValue(TotalPago());
    return QDialog::eventFilter(objeto, evento);
}

void TfrmContasPagarPagamento::Confirma()
{
    ComNumerosDigitados([this] { confirma(); });
}

// The checks run from the route's own requirements to the amount, and the operator is asked only
// once they have all passed. Each early return leaves the window open with the edits in place.
void TfrmContasPagarPagamento::confirma()
{
    const bool caixa = rbCaixa->isChecked();
    const double total = TotalPago();
    const double valor = roundCents((caixa ? edValorCaixa : edValorBanco)->value());
    if (caixa && !VerificaCaixaAberto())
        return;
    if (!caixa && id_contacorrente_ == 0) {
        avisar(QStringLiteral("Não foi informada a conta corrente!"));
        return;
    }
    // Compares whole cents instead of doubles: 150.30 counts as 15030 on both sides, so a binary
    // remainder cannot make equal amounts look different. A single cent of difference is refused.
    if (std::llround(total * 100) != std::llround(valor * 100)) {
        avisar(QStringLiteral(
            "O valor informado para pagamento é diferente do total informado nas contas a pagar!"));
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Confirma o pagamento das contas?")))
        return;
    PagamentoContas p;
    // The register and payment form are filled in for either route, and rota tells which one
    // applies. On the cash route the bank account id is 0, because EscolheRota cleared it.
    p.rota = caixa ? RotaPagamento::Caixa : RotaPagamento::ContaBancaria;
    p.id_contacorrente = id_contacorrente_;
    p.id_caixa = RecProj.iIDCaixa;
    p.id_formapgto = cbFormaPagamento->currentData().toInt();
    p.observacao = edObservacao->text();
    p.id_usuario = id_usuario_;
    // The edited amounts live in regras, while the date, account and history are edited directly
    // in pagamento; the two halves are joined here on a copy. Rows paying 0 are passed along too.
    for (const Linha& l : linhas_) {
        PagamentoContaPagar linha = l.pagamento;
        linha.desconto = l.regras.desconto;
        linha.acrescimo = l.regras.acrescimo;
        linha.valor_pago = l.regras.valor_pago;
        p.linhas << linha;
    }
    try {
        PagaContasPagar(p);
    } catch (const ErroContas& e) {
        avisar(e.mensagem());
        return;
    } catch (const CaixaNaoAberto& e) {
        // The register was found not open while recording, although the check above had passed.
        // The user's register data is loaded again before returning, so a new attempt does not
        // start from the old state.
        avisar(QString::fromUtf8(e.what()));
        carregaCaixaUsuario();
        return;
    } catch (const db::DbError& e) {
        // The two column names are paired with the labels the operator knows from this screen, for
        // use in the error message.
        mostrarErro(
            MensagemFalhaGravacao(QStringLiteral("Não foi possível efetuar o pagamento. Nada foi gravado."), e, {},
                                  {{QStringLiteral("id_contacorrente"), QStringLiteral("Conta bancária"), {}},
                                   {QStringLiteral("id_formapgto"), QStringLiteral("Forma de pagamento"), {}}}));
        return;
    }
    // Reached only when PagaContasPagar returned without throwing, so a refusal or a database
    // error leaves Tag as it was.
    Tag = 1;
    accept();
}

}  // namespace qvx::backoffice
