/*
 * Works out how the credit amount of a sale is paid: one row for the customer's balance, then
 * instalments by the chosen payment condition, editable by hand when the operator asks for it. The
 * plan lives in plano_ and the grid is only its picture: mostraPlano writes the plan to the cells
 * and leGrade takes the edits back, with mostrando_ keeping the two from running into each other.
 * Choosing a customer or generating again restarts the plan from the balance row. Confirming reads
 * the grid, then checks customer, credit limit and plan, and accepts the dialog only when all of
 * them pass.
 */
#include "sales/fechamento/frm_venda_fiado_crediario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "sales/fechamento/venda_fechamento.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/postings/conta_cliente.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::fechamento {

namespace {

// Names a new widget and hands the same pointer back with its own type, so creation, naming and
// assignment to the member fit in one expression.
template <class W>
W* nomeadoFiado(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

QString dinheiroFiado(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }

}  // namespace

// The steps after the layout depend on their order: mostraCliente settles idCliente_ before the
// due day and the balance are looked up by it, and the signals are connected last. An invalid
// `hoje` is replaced by the date from DataServer, and that one date then serves the whole plan.
TfrmVendaFiadoCrediario::TfrmVendaFiadoCrediario(QWidget* sender, int id_venda, int id_cliente, double valor_fiado,
                                                 const QDate& hoje)
    : TfrmPadrao(sender), idVenda_(id_venda), valorFiado_(valor_fiado),
      hoje_(hoje.isValid() ? hoje : DataServer().date())
{
    setObjectName(QStringLiteral("frmVendaFiadoCrediario"));
    setWindowTitle(QStringLiteral("Controle de Fiado / Crediário"));
    edCliente = nomeadoFiado(new QLineEdit, "edCliente");
    edCliente->setInputMask(QStringLiteral("9999999999"));
    btBuscaCliente = nomeadoFiado(new QPushButton(QStringLiteral("...")), "btBuscaCliente");
    lbNomeCliente = nomeadoFiado(new QLabel, "lbNomeCliente");
    edLancamento = nomeadoFiado(new QLineEdit, "edLancamento");
    edLancamento->setReadOnly(true);
    edVenda = nomeadoFiado(new QLineEdit, "edVenda");
    edVenda->setReadOnly(true);
    edDocumento = nomeadoFiado(new QLineEdit, "edDocumento");
    edDocumento->setMaxLength(15);
    edValorCrediario = nomeadoFiado(new QLineEdit, "edValorCrediario");
    edValorCrediario->setReadOnly(true);
    cbCondicao = nomeadoFiado(new QComboBox, "cbCondicao");
    edDiaVencimento = nomeadoFiado(new QSpinBox, "edDiaVencimento");
    edDiaVencimento->setRange(0, 31);
    lbValorParcelas = nomeadoFiado(new QLabel, "lbValorParcelas");
    btGeraParcelas = nomeadoFiado(new QPushButton(QStringLiteral("Gerar Parcelas")), "btGeraParcelas");
    ckLancamentoAvulso = nomeadoFiado(new QCheckBox(QStringLiteral("Lançamento Avulso?")), "ckLancamentoAvulso");
    grParcelas = nomeadoFiado(new QTableWidget(0, 3), "grParcelas");
    VirgulaNoTecladoNumericoDaColuna(grParcelas, 2);  // the instalment's amount
    grParcelas->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    grParcelas->horizontalHeader()->setStretchLastSection(true);
    btIncluir = nomeadoFiado(new QPushButton(QStringLiteral("Incluir")), "btIncluir");
    btExcluir = nomeadoFiado(new QPushButton(QStringLiteral("Excluir")), "btExcluir");
    btSalvar = nomeadoFiado(new QPushButton(QStringLiteral("Salvar")), "btSalvar");
    btConfirmar = nomeadoFiado(new QPushButton(QStringLiteral("Confirmar")), "btConfirmar");
    btCancelar = nomeadoFiado(new QPushButton(QStringLiteral("Cancelar")), "btCancelar");

    auto* form = new QFormLayout;
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(edCliente);
    cliente->addWidget(btBuscaCliente);
    cliente->addWidget(lbNomeCliente, 1);
    form->addRow(QStringLiteral("Cliente"), cliente);
    form->addRow(QStringLiteral("Lançamento"), edLancamento);
    form->addRow(QStringLiteral("Venda"), edVenda);
    form->addRow(QStringLiteral("Documento"), edDocumento);
    form->addRow(QStringLiteral("Valor Crediário"), edValorCrediario);
    form->addRow(QStringLiteral("Condição de Pagamento"), cbCondicao);
    form->addRow(QStringLiteral("Dia de Vencimento"), edDiaVencimento);
    auto* geracao = new QHBoxLayout;
    geracao->addWidget(btGeraParcelas);
    geracao->addWidget(ckLancamentoAvulso);
    geracao->addStretch();
    geracao->addWidget(new QLabel(QStringLiteral("Valor das parcelas")));
    geracao->addWidget(lbValorParcelas);
    auto* edicao = new QHBoxLayout;
    edicao->addWidget(btIncluir);
    edicao->addWidget(btExcluir);
    edicao->addWidget(btSalvar);
    edicao->addStretch();
    edicao->addWidget(btConfirmar);
    edicao->addWidget(btCancelar);
    // Relies on the base form having installed a QVBoxLayout; with another kind the cast gives
    // null and the next line fails. Adding the layouts here also makes this dialog the parent, and
    // so the owner, of the widgets created without one.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(form);
    layout->addLayout(geracao);
    layout->addWidget(grParcelas);
    layout->addLayout(edicao);
    // Manual editing starts hidden; ckLancamentoAvulsoClick shows these three buttons while the
    // box is ticked.
    for (QPushButton* b : {btIncluir, btExcluir, btSalvar})
        b->setVisible(false);

    // the company's active conditions; their due day is edited here only, never saved
    const db::Result condicoes = db::mainConnection().exec(
        QStringLiteral("select id_condicaopagamento, descricao, periodicidade_inicio from condicaopagamento "
                       "where id_empresa = :emp and id_situacao = :ativo order by id_condicaopagamento"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("ativo"), situacao::kAtivo}});
    // Each item carries a pair, the condition's id and its due day. With no active condition the
    // combo is empty and its data becomes an empty list, which is why the readers test for size 2
    // before indexing.
    for (int i = 0; i < condicoes.rowCount(); ++i)
        cbCondicao->addItem(condicoes.text(i, 1), QVariantList{condicoes.value(i, 0),
                                                               DiaVencimentoValido(condicoes.value(i, 2).toInt())});
    int nroVenda = 0;
    BuscaCampo(nroVenda, QStringLiteral("select ven_029 from venda where ven_001 = :venda and emp_001 = :emp"), {},
               false, {{QStringLiteral("venda"), idVenda_}, {QStringLiteral("emp"), RecProj.iEmp}});
    edVenda->setText(QString::number(nroVenda));
    // The sale's number is only the starting value: the operator may change it, and the
    // instalments' documents are built from whatever the field holds at that moment.
    edDocumento->setText(QString::number(nroVenda));
    // A customer given by the caller is fixed; the field and the search open only when none was
    // given.
    edCliente->setEnabled(id_cliente <= 0);
    btBuscaCliente->setEnabled(id_cliente <= 0);
    edValorCrediario->setText(dinheiroFiado(valorFiado_));
    edLancamento->setText(br::date(hoje_));
    mostraCliente(id_cliente);
    selecionaCondicao();
    bool controleCliente = false;
    BuscaCampo(controleCliente, QStringLiteral("select b_utiliza_controle_cliente from empresas where emp_001 = :emp"),
               {}, false, {{QStringLiteral("emp"), RecProj.iEmp}});
    if (controleCliente && idCliente_ > 0) {
        int dia = 0;
        BuscaCampo(dia, QStringLiteral("select coalesce(dia_vencimento, 0) from clientes "
                                       "where cli_001 = :cliente and emp_001 = :emp"),
                   {}, false, {{QStringLiteral("cliente"), idCliente_}, {QStringLiteral("emp"), RecProj.iEmp}});
        // Kept in diaCliente_ so that a later change of condition does not replace the customer's
        // day. The field is set by hand on the next line because selecionaCondicao has already run
        // without it.
        diaCliente_ = DiaVencimentoValido(dia);
        edDiaVencimento->setValue(*diaCliente_);
    }
    geraParcelaSaldo();

    // Connected only now, as filling the combo above already changes its current index and would
    // have run the slot on a half-prepared form.
    connect(cbCondicao, &QComboBox::currentIndexChanged, this, [this] { selecionaCondicao(); });
    connect(edCliente, &QLineEdit::editingFinished, this, &TfrmVendaFiadoCrediario::edClienteExit);
    connect(btBuscaCliente, &QPushButton::clicked, this, &TfrmVendaFiadoCrediario::btBuscaClienteClick);
    connect(btGeraParcelas, &QPushButton::clicked, this, &TfrmVendaFiadoCrediario::btGeraParcelasClick);
    connect(ckLancamentoAvulso, &QCheckBox::clicked, this, &TfrmVendaFiadoCrediario::ckLancamentoAvulsoClick);
    connect(btIncluir, &QPushButton::clicked, this, &TfrmVendaFiadoCrediario::btIncluirClick);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmVendaFiadoCrediario::btExcluirClick);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmVendaFiadoCrediario::btSalvarClick);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmVendaFiadoCrediario::btConfirmaClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Each cell edit goes into plano_ at once. The refusal text is dropped here; btSalvarClick
    // reads the grid again and tells it.
    connect(grParcelas, &QTableWidget::itemChanged, this, [this] { leGrade(); });
}

// The customer's due day, once known, wins over the condition's: with 15 for the customer and 10
// for the condition the field shows 15. With neither, it shows 0.
void TfrmVendaFiadoCrediario::selecionaCondicao()
{
    const QVariantList c = cbCondicao->currentData().toList();
    edDiaVencimento->setValue(diaCliente_ ? *diaCliente_ : c.size() == 2 ? c[1].toInt() : 0);
}

// idCliente_ is nonzero only for a customer found in the current company, so the other methods
// need test only for a value above 0. A code belonging to another company counts as not found and
// empties the field.
void TfrmVendaFiadoCrediario::mostraCliente(int id)
{
    const QString nome = id > 0 ? NomeCliente(id) : QString();
    const bool existe = id > 0 && db::mainConnection()
                                      .exec(QStringLiteral("select 1 from clientes where cli_001 = :c and emp_001 = :e"),
                                            {{QStringLiteral("c"), id}, {QStringLiteral("e"), RecProj.iEmp}})
                                      .rowCount();
    idCliente_ = existe ? id : 0;
    edCliente->setText(existe ? QString::number(id) : QString());
    lbNomeCliente->setText(nome);
}

// Text that is not a number, or is too large for an int, converts to 0 and so clears the customer.
// The plan is rebuilt because its first row depends on the customer's balance; instalments already
// generated are dropped and must be generated again.
void TfrmVendaFiadoCrediario::edClienteExit()
{
    mostraCliente(edCliente->text().trimmed().toInt());
    geraParcelaSaldo();
}

void TfrmVendaFiadoCrediario::btBuscaClienteClick()
{
    TfrmBuscaRegistro busca(this, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                             QStringLiteral("Telefone 2"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" emp_001=:emp"), 0, 0, false, {},
                            {{QStringLiteral("emp"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() == 1) {
        edCliente->setText(busca.valor_retorno.toString());
        // Setting the text by code does not emit editingFinished, so the handler is called
        // directly.
        edClienteExit();
    }
}

// Includes the balance row. Rounding once, after the sum, removes the binary residue of adding
// doubles: 0.1 + 0.2 gives 0.30000000000000004 and comes out as 0.30.
double TfrmVendaFiadoCrediario::totalParcelas() const
{
    double total = 0;
    for (const ParcelaFiado& p : plano_)
        total += p.valor;
    return roundCents(total);
}

// Replaces the whole plan with the balance row alone and returns the amount left to be split into
// instalments.
double TfrmVendaFiadoCrediario::geraParcelaSaldo()
{
    // The row shows the balance even when the limit check refuses the amount: "Confirmar"
    // is where the refusal is told. No customer row: both count as 0.
    double saldo = 0, limite = 0;
    if (idCliente_ > 0)
        VerificaSaldoFiado(saldo, limite, idCliente_, RecProj.iEmp, valorFiado_);
    // This is the free function, which differs from the method only in its capital G; it computes
    // the row and the remainder without touching the form.
    const LinhaSaldo l = GeraParcelaSaldo(valorFiado_, saldo, hoje_);
    plano_ = {l.parcela};
    mostraPlano();
    return l.restante;
}

// Starting again from the balance row means a second click replaces the instalments instead of
// adding another set. When nothing remains to be split, the balance row is the whole plan.
void TfrmVendaFiadoCrediario::btGeraParcelasClick()
{
    if (idCliente_ <= 0) {
        informar(QStringLiteral("Cliente não informado!"));
        return;
    }
    const double restante = geraParcelaSaldo();
    const QVariantList c = cbCondicao->currentData().toList();
    if (c.size() != 2 || restante <= 0)
        return;
    const db::Result prazos = db::mainConnection().exec(
        QStringLiteral("select dias_prazo from condicaopagamentoparcela "
                       "where id_condicaopagamento = :condicao and id_empresa = :emp order by nro_parcela"),
        {{QStringLiteral("condicao"), c[0]}, {QStringLiteral("emp"), RecProj.iEmp}});
    // One term in days per instalment, in instalment order: rows of 30, 60 and 90 give a list of
    // three.
    QList<int> dias;
    for (int i = 0; i < prazos.rowCount(); ++i)
        dias << prazos.value(i, 0).toInt();
    // The due day comes from the field, not from the condition's pair, so what the operator typed
    // there counts.
    plano_ += GeraParcelas(restante, dias, DiaVencimentoValido(edDiaVencimento->value()), edDocumento->text(), hoje_);
    mostraPlano();
}

// Rebuilds the grid from plano_, row i being plano_[i]; the other methods rely on that match. Any
// edit not yet taken by leGrade is lost here.
void TfrmVendaFiadoCrediario::mostraPlano()
{
    // setItem emits itemChanged. Without this flag leGrade would run in the middle of a row,
    // reading cells that are still missing or that hold the previous plan's text back into plano_.
    mostrando_ = true;
    grParcelas->setRowCount(int(plano_.size()));
    for (int i = 0; i < plano_.size(); ++i) {
        const ParcelaFiado& p = plano_[i];
        // The amount is written without a thousands separator, unlike the labels, because leGrade
        // has to read this text back.
        const QStringList textos{p.documento, br::date(p.vencimento), br::formatFloat(QStringLiteral("0.00"), p.valor)};
        for (int k = 0; k < 3; ++k) {
            auto* celula = new QTableWidgetItem(textos[k]);
            // the balance row keeps its computed amount
            if (p.parcela_saldo_cliente || !ckLancamentoAvulso->isChecked())
                celula->setFlags(celula->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the cell and deletes the one it replaces.
            grParcelas->setItem(i, k, celula);
        }
    }
    lbValorParcelas->setText(dinheiroFiado(totalParcelas()));
    // Grid and plan now agree; leGrade enables the button again after an edit.
    btSalvar->setEnabled(false);
    mostrando_ = false;
}

// Copies the cells into plano_ and returns the first refused amount's message, or an empty text
// when all were accepted. Rows after a refused one are still read. A date that cannot be parsed
// leaves the instalment's due date as it was, with no message.
QString TfrmVendaFiadoCrediario::leGrade()
{
    if (mostrando_)
        return {};
    const RegraNumero regraValor(QStringLiteral("Valor"), 2);
    QString recusa;
    for (int i = 0; i < plano_.size() && i < grParcelas->rowCount(); ++i) {
        ParcelaFiado& p = plano_[i];
        if (p.parcela_saldo_cliente)
            continue;
        // The limit fits the documents made by btIncluirClick: at most 15 characters from the
        // field, a hyphen and up to four digits make 20.
        p.documento = grParcelas->item(i, 0)->text().left(20);
        if (const auto data = br::parseDate(grParcelas->item(i, 1)->text()))
            p.vencimento = *data;
        // a refused amount stays in its cell as typed, the instalment keeping its own
        const QString texto = grParcelas->item(i, 2)->text();
        if (const std::optional<double> valor = regraValor.valor(texto))
            p.valor = roundCents(*valor);
        else if (recusa.isEmpty())
            recusa = QStringLiteral("Parcela %1: ").arg(p.documento) + regraValor.motivo(texto);
    }
    btSalvar->setEnabled(true);
    return recusa;
}

void TfrmVendaFiadoCrediario::ckLancamentoAvulsoClick()
{
    const bool avulso = ckLancamentoAvulso->isChecked();
    for (QPushButton* b : {btIncluir, btExcluir, btSalvar})
        b->setVisible(avulso);
    edValorCrediario->setReadOnly(!avulso);
    if (avulso)
        informar(QStringLiteral("Dijite o Valor Total da parcela!!!"), QStringLiteral("Aviso Importante"));
    // Redrawn because the cells' editable flag is set when they are created. Unticking locks the
    // rows but keeps the amounts already changed.
    mostraPlano();
}

void TfrmVendaFiadoCrediario::btIncluirClick()
{
    // Pending edits must reach plano_ first, since the redraw below would overwrite them; a
    // refused amount stops the inclusion.
    if (!btSalvarClick())
        return;
    // The number counts the balance row too: with it and two instalments in the plan, document
    // 1234 gives 1234-4. The amount starts at zero and the cursor goes to its cell.
    plano_.append({QStringLiteral("%1-%2").arg(edDocumento->text()).arg(plano_.size() + 1), hoje_, 0.0, false});
    mostraPlano();
    grParcelas->setCurrentCell(int(plano_.size()) - 1, 2);
}

void TfrmVendaFiadoCrediario::btExcluirClick()
{
    const int linha = grParcelas->currentRow();
    // currentRow is -1 when no cell is current. The balance row cannot be removed.
    if (linha < 0 || linha >= plano_.size() || plano_[linha].parcela_saldo_cliente)
        return;
    if (!perguntarSimNao(QStringLiteral("Deseja exluir o registro?")))
        return;
    plano_.removeAt(linha);
    mostraPlano();
}

// Returns false after telling the refusal. The redraw is skipped in that case, so the refused text
// stays in its cell to be corrected instead of being replaced by the old amount.
bool TfrmVendaFiadoCrediario::btSalvarClick()
{
    if (const QString recusa = leGrade(); !recusa.isEmpty()) {
        avisar(recusa);
        return false;
    }
    mostraPlano();
    return true;
}

// Each failed check shows its message and leaves the dialog open. The grid is read first so that
// the plan being checked is the one on screen.
void TfrmVendaFiadoCrediario::btConfirmaClick()
{
    if (!btSalvarClick())
        return;
    if (idCliente_ <= 0) {
        informar(QStringLiteral("Cliente não informado!"));
        return;
    }
    double saldo = 0, limite = 0;
    // geraParcelaSaldo ignored this result when it drew the balance row; here it decides. The
    // balance and limit are obtained again and fill the message.
    if (!VerificaSaldoFiado(saldo, limite, idCliente_, RecProj.iEmp, valorFiado_)) {
        informar(MensagemSaldoFiadoInsuficiente(lbNomeCliente->text(), saldo, limite));
        return;
    }
    // Rows may have been edited, added or removed by hand, so the plan is checked against the
    // sale's credit amount just before it is accepted.
    if (const auto recusa = VerificaPlano(plano_, valorFiado_)) {
        informar(*recusa);
        return;
    }
    accept();
}

}  // namespace qvx::fechamento
