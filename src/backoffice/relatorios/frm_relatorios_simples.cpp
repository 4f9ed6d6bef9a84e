/*
 * Builds four report screens: customer account movements, birthdays, and the ABC curves of
 * products and of payment forms. Each reads its rows through ConsultaRelatorioAoLado, whose
 * callback gets an optional result, and prints through imprimeLista, which generates the pages and
 * shows them. The first two read only when printing. The ABC screens also have a grid, and their
 * printing runs btFiltrarClick first, so grid and paper come from the same reading. An optional
 * callback reports the end of a print: false without a result, rows or a generated job, true once
 * the report was shown.
 */
#include "backoffice/relatorios/frm_relatorios_simples.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/relatorios/campos_relatorio.h"
#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/saida_relatorio.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/forms/grade_model.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {
namespace {

const QString kSemDadosABC = QStringLiteral("Sem dados no período selecionado!");

// The period's row of a form, under the form's other fields.
QHBoxLayout* linhaPeriodo(QWidget* pai, QDateEdit* inicio, QDateEdit* fim)
{
    // Created without a parent; the caller's addLayout takes ownership.
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Início"), pai));
    linha->addWidget(inicio);
    linha->addWidget(new QLabel(QStringLiteral("Fim"), pai));
    linha->addWidget(fim);
    linha->addStretch();
    return linha;
}

// The stretch between the two groups pushes the first to the left edge and the second to the
// right. With an empty left list, as the forms without a filter button pass, the buttons simply
// sit at the right.
QHBoxLayout* linhaBotoes(std::initializer_list<QPushButton*> esquerda, std::initializer_list<QPushButton*> direita)
{
    auto* linha = new QHBoxLayout;
    for (QPushButton* b : esquerda)
        linha->addWidget(b);
    linha->addStretch();
    for (QPushButton* b : direita)
        linha->addWidget(b);
    return linha;
}

using AoTerminar = std::function<void(bool exibido)>;

// Calling an empty std::function throws std::bad_function_call, and the button clicks pass none,
// so each ending goes through this check.
void avisa(const AoTerminar& aoTerminar, bool exibido)
{
    if (aoTerminar)
        aoTerminar(exibido);
}

// Turns rows already read into pages and shows them. The owner is kept as a pointer inside the
// callback, so the window has to be alive when the pages are ready.
void imprimeLista(const QString& titulo, const DesenhoLista& desenho, const db::Result& linhas, QWidget& owner,
                  AoTerminar aoTerminar)
{
    GeraPaginasRelatorio(titulo, DocumentoLista(desenho, linhas), owner,
                         [dono = &owner, aoTerminar = std::move(aoTerminar)](report::ReportJob* job) {
                             // A null job means no pages were produced: nothing is shown and the
                             // caller is told false. Otherwise the caller hears true only after
                             // ExibeRelatorio has returned.
                             if (job)
                                 ExibeRelatorio(*job, {}, dono);
                             avisa(aoTerminar, job != nullptr);
                         });
}

// An ABC list prints what its filter read; a period without rows says so.
template <class TelaABC>
void imprimeFiltrado(TelaABC& tela, DesenhoLista desenho, AoTerminar aoTerminar)
{
    // Reads again on each print instead of using the rows in the grid, so dates changed since the
    // last "Filtrar" are respected and the grid is refreshed too. The closure holds the form by
    // reference, so the form must outlive the reading.
    tela.btFiltrarClick([&tela, desenho = std::move(desenho), aoTerminar = std::move(aoTerminar)](const db::Result* linhas) {
        // Three outcomes: a null pointer means no result and ends without a message, zero rows
        // shows the message, and both report false; one or more rows go on to print.
        if (linhas && linhas->rowCount() == 0)
            informar(kSemDadosABC);
        if (!linhas || linhas->rowCount() == 0)
            return avisa(aoTerminar, false);
        imprimeLista(tela.windowTitle(), desenho, *linhas, tela, aoTerminar);
    });
}

}  // namespace

// ---- Customer account movements ----------------------------------------------------------

TfrmRelatorioMovimentoContaCliente::TfrmRelatorioMovimentoContaCliente(QWidget* sender) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmRelatorioMovimentoContaCliente"));
    setWindowTitle(QStringLiteral("Relatório de movimento de conta cliente"));
    dtpDataInicial = campoData("dtpDataInicial", QDate());
    dtpDataFinal = campoData("dtpDataFinal", QDate());
    // Has to follow the two campoData calls, as it works on the fields they create.
    periodoDoMes(dtpDataInicial, dtpDataFinal);
    edCodCliente = campoCodigoCliente(this);
    auto* btCliente = botaoRelatorio("btPesquisaCliente", QStringLiteral("..."), this);
    btCliente->setFixedWidth(30);
    lbCliente = new QLabel(this);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    // Empty text converts to 0, which is then looked up like any other code.
    connect(edCodCliente, &QLineEdit::editingFinished, this,
            [this] { lbCliente->setText(nomeClienteEmpresa(edCodCliente->text().toInt())); });
    connect(btCliente, &QPushButton::clicked, this, [this] {
        // Only a positive id counts as a choice; otherwise the code and the name stay as they
        // were. setText does not emit editingFinished, so the name is set here as well.
        if (const int id = pesquisaCliente(this); id > 0) {
            edCodCliente->setText(QString::number(id));
            lbCliente->setText(nomeClienteEmpresa(id));
        }
    });
    btImprimir = botaoRelatorio("btImprimir", QStringLiteral("Imprimir"), this);
    btSair = botaoRelatorio("btSair", QStringLiteral("Sair"), this);
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    cliente->addWidget(edCodCliente);
    cliente->addWidget(btCliente);
    cliente->addWidget(lbCliente, 1);
    CoolBar1->hide();
    // The cast holds only while the base form installs a QVBoxLayout; the other forms here rely on
    // the same.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(cliente);
    layout->addLayout(linhaPeriodo(this, dtpDataInicial, dtpDataFinal));
    layout->addStretch();
    layout->addLayout(linhaBotoes({}, {btImprimir, btSair}));
    FechaComEsc(btSair);
    resize(560, 200);
}

void TfrmRelatorioMovimentoContaCliente::btImprimirClick(std::function<void(bool exibido)> aoTerminar)
{
    // The dates are copied before the reading starts, so the printed period matches the rows even
    // if the fields are changed meanwhile.
    const QDate inicio = dtpDataInicial->date();
    const QDate fim = dtpDataFinal->date();
    // An empty client field gives 0 as the client argument of the query.
    ConsultaRelatorioAoLado(
        SqlMovimentoContaCliente(inicio, fim, edCodCliente->text().trimmed().toInt()), *this,
        [this, inicio, fim, aoTerminar = std::move(aoTerminar)](std::optional<db::Result> lidas) {
            // The message is only for a reading that succeeded and found nothing. Without a result
            // the print ends silently, and both cases report false.
            if (lidas && lidas->rowCount() == 0)
                informar(QStringLiteral("Sem dados para exibir!"));
            if (!lidas || lidas->rowCount() == 0)
                return avisa(aoTerminar, false);
            imprimeLista(windowTitle(), DesenhoMovimentoContaCliente(inicio, fim), *lidas, *this, aoTerminar);
        });
}

// ---- Birthdays ---------------------------------------------------------------------------

TfrmRelatorioAniversariantes::TfrmRelatorioAniversariantes(QWidget* sender) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmRelatorioAniversariantes"));
    setWindowTitle(QStringLiteral("Relatório de Aniversariantes"));
    cbMes = new QComboBox(this);
    cbMes->setObjectName(QStringLiteral("cbMes"));
    // Months are added in calendar order from 1 to 12, so the position is the month minus one;
    // btImprimirClick depends on this.
    for (int m = 1; m <= 12; ++m)
        cbMes->addItem(NomeMes(m));
    // In March, month 3 selects position 2.
    cbMes->setCurrentIndex(environment::now().date().month() - 1);
    btImprimir = botaoRelatorio("btImprimir", QStringLiteral("Imprimir"), this);
    btSair = botaoRelatorio("btSair", QStringLiteral("Sair"), this);
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    auto* mes = new QHBoxLayout;
    mes->addWidget(new QLabel(QStringLiteral("Mês"), this));
    mes->addWidget(cbMes, 1);
    CoolBar1->hide();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(mes);
    layout->addStretch();
    layout->addLayout(linhaBotoes({}, {btImprimir, btSair}));
    FechaComEsc(btSair);
    resize(400, 150);
}

void TfrmRelatorioAniversariantes::btImprimirClick(std::function<void(bool exibido)> aoTerminar)
{
    // Turns the position back into the month: position 2 is March, 3. The value is captured, so
    // the query and the printout's design use the same month even if the combo changes during the
    // reading.
    const int mes = cbMes->currentIndex() + 1;
    ConsultaRelatorioAoLado(SqlAniversariantes(mes), *this,
                            [this, mes, aoTerminar = std::move(aoTerminar)](std::optional<db::Result> lidas) {
                                if (lidas && lidas->rowCount() == 0)
                                    informar(QStringLiteral("Nenhum registro encontrado!"));
                                // Covers both a missing result and an empty month; only the empty
                                // month has shown the message above.
                                if (!lidas || lidas->rowCount() == 0)
                                    return avisa(aoTerminar, false);
                                imprimeLista(windowTitle(), DesenhoAniversariantes(mes), *lidas, *this, aoTerminar);
                            });
}

// ---- ABC of products ---------------------------------------------------------------------

TfrmRelatorioABC::TfrmRelatorioABC(QWidget* sender) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmRelatorioABC"));
    setWindowTitle(QStringLiteral("Relatório Curva ABC"));
    dtpDataInicial = campoData("dtpDataInicial", QDate());
    dtpDataFinal = campoData("dtpDataFinal", QDate());
    periodoDoMes(dtpDataInicial, dtpDataFinal);
    // The option order is part of the logic: btFiltrarClick and btImprimirClick cast the position
    // straight to AnaliseABC, so the options and the enum must be changed together.
    rgAnalise = new configuracao::GrupoOpcoes(
        QStringLiteral("Análise por"),
        {QStringLiteral("Quantidade"), QStringLiteral("Lucro"), QStringLiteral("Valor de venda")}, this);
    rgAnalise->setObjectName(QStringLiteral("rgAnalise"));
    rgAnalise->setItemIndex(0);
    // The position is cast to AgrupamentoABC in the same way.
    rgAgrupar = new configuracao::GrupoOpcoes(QStringLiteral("Agrupar"),
                                              {QStringLiteral("Produto"), QStringLiteral("Categoria")}, this);
    rgAgrupar->setObjectName(QStringLiteral("rgAgrupar"));
    rgAgrupar->setItemIndex(0);
    // The model is created first because the grid is built on it.
    dsRelatorioProdutos = new GradeModel(this);
    grRelatorio = gradeRelatorio("grRelatorio", dsRelatorioProdutos, this);
    btFiltrar = botaoRelatorio("btFiltrar", QStringLiteral("Filtrar"), this);
    btImprimir = botaoRelatorio("btImprimir", QStringLiteral("Imprimir"), this);
    btSair = botaoRelatorio("btSair", QStringLiteral("Sair"), this);
    connect(btFiltrar, &QPushButton::clicked, this, [this] { btFiltrarClick(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(rgAnalise);
    opcoes->addWidget(rgAgrupar);
    CoolBar1->hide();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(linhaPeriodo(this, dtpDataInicial, dtpDataFinal));
    layout->addLayout(opcoes);
    layout->addWidget(grRelatorio, 1);
    layout->addLayout(linhaBotoes({btFiltrar}, {btImprimir, btSair}));
    FechaComEsc(btSair);
    resize(900, 600);
}

// Reads the product curve, shows it in the grid and then calls aoFiltrar, with the rows or with
// null when there is no result. The choices are captured by value, so the columns shown belong to
// the query that ran and not to what the controls say when it ends.
void TfrmRelatorioABC::btFiltrarClick(std::function<void(const db::Result* linhas)> aoFiltrar)
{
    const QDate inicio = dtpDataInicial->date();
    const QDate fim = dtpDataFinal->date();
    // A group with nothing selected would give -1; std::max turns it into 0, the first option, so
    // the cast never gets a negative value.
    const AnaliseABC analise = AnaliseABC(std::max(0, rgAnalise->itemIndex()));
    const AgrupamentoABC grupo = AgrupamentoABC(std::max(0, rgAgrupar->itemIndex()));
    ConsultaRelatorioAoLado(
        SqlABCProdutos(inicio, fim, analise, grupo), *this,
        [this, inicio, fim, analise, grupo, aoFiltrar = std::move(aoFiltrar)](std::optional<db::Result> lidas) {
            if (lidas)  // cancelled: the grid keeps what it showed
                mostraLinhas(*lidas, DesenhoABCProdutos(inicio, fim, analise, grupo));
            // The grid is updated before the callback runs. The pointer refers to this lambda's
            // own parameter, so it is valid only during the call; a callback that needs the rows
            // later must copy them.
            if (aoFiltrar)
                aoFiltrar(lidas ? &*lidas : nullptr);
        });
}

// The grid shows the printout's columns under its headings; the keys behind them are hidden.
void TfrmRelatorioABC::mostraLinhas(const db::Result& linhas, const DesenhoLista& desenho)
{
    QStringList titulos;
    QList<bool> impressas;
    // Matches each result column to a printed one by field name. For example, with columns A, B
    // and C where only B and C are in the design, titulos becomes "", B's title, C's title and
    // impressas becomes false, true, true, so A is hidden. A design column with an empty title
    // would be hidden too.
    for (int c = 0; c < linhas.columnCount(); ++c) {
        QString titulo;
        for (const ColunaLista& coluna : desenho.colunas)
            if (coluna.campo == linhas.columnName(c))
                titulo = coluna.titulo;
        titulos << titulo;
        impressas << !titulo.isEmpty();
    }
    dsRelatorioProdutos->setCaptions(titulos);
    dsRelatorioProdutos->mostra(linhas);
    // Sets every column both ways, not just the hidden ones, because the same grid serves both
    // groupings: a column hidden by the previous filter has to reappear when the new design prints
    // it.
    for (int c = 0; c < impressas.size(); ++c)
        grRelatorio->setColumnHidden(c, !impressas[c]);
}

// The design is built from the controls before the reading starts, and btFiltrarClick reads the
// same controls within the same call, so the printed headings and the rows describe the same
// choices. The clamping must stay equal in both places.
void TfrmRelatorioABC::btImprimirClick(std::function<void(bool exibido)> aoTerminar)
{
    imprimeFiltrado(*this,
                    DesenhoABCProdutos(dtpDataInicial->date(), dtpDataFinal->date(),
                                       AnaliseABC(std::max(0, rgAnalise->itemIndex())),
                                       AgrupamentoABC(std::max(0, rgAgrupar->itemIndex()))),
                    std::move(aoTerminar));
}

// ---- ABC of payment forms ----------------------------------------------------------------

TfrmRelatorioABCPagamentos::TfrmRelatorioABCPagamentos(QWidget* sender) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmRelatorioABCPagamentos"));
    setWindowTitle(QStringLiteral("Relatório Curva ABC de Pagamentos"));
    dtpDataInicial = campoData("dtpDataInicial", QDate());
    dtpDataFinal = campoData("dtpDataFinal", QDate());
    periodoDoMes(dtpDataInicial, dtpDataFinal);
    // Unlike the product form, this one sets no captions and hides no columns here; the rows go
    // straight to the model.
    dsRelatorio = new GradeModel(this);
    grRelatorio = gradeRelatorio("grRelatorio", dsRelatorio, this);
    btFiltrar = botaoRelatorio("btFiltrar", QStringLiteral("Filtrar"), this);
    btImprimir = botaoRelatorio("btImprimir", QStringLiteral("Imprimir"), this);
    btSair = botaoRelatorio("btSair", QStringLiteral("Sair"), this);
    connect(btFiltrar, &QPushButton::clicked, this, [this] { btFiltrarClick(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    CoolBar1->hide();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(linhaPeriodo(this, dtpDataInicial, dtpDataFinal));
    layout->addWidget(grRelatorio, 1);
    layout->addLayout(linhaBotoes({btFiltrar}, {btImprimir, btSair}));
    FechaComEsc(btSair);
    resize(700, 500);
}

void TfrmRelatorioABCPagamentos::btFiltrarClick(std::function<void(const db::Result* linhas)> aoFiltrar)
{
    ConsultaRelatorioAoLado(SqlABCPagamentos(dtpDataInicial->date(), dtpDataFinal->date()), *this,
                            [this, aoFiltrar = std::move(aoFiltrar)](std::optional<db::Result> lidas) {
                                // Without a result the grid keeps its previous rows.
                                if (lidas)
                                    dsRelatorio->mostra(*lidas);
                                // As in the product form, the rows are lent only for the duration
                                // of the call, and null tells imprimeFiltrado to end without a
                                // message.
                                if (aoFiltrar)
                                    aoFiltrar(lidas ? &*lidas : nullptr);
                            });
}

void TfrmRelatorioABCPagamentos::btImprimirClick(std::function<void(bool exibido)> aoTerminar)
{
    // The design takes its dates at the click, the same moment btFiltrarClick builds its query
    // from them.
    imprimeFiltrado(*this, DesenhoABCPagamentos(dtpDataInicial->date(), dtpDataFinal->date()), std::move(aoTerminar));
}

}  // namespace qvx::backoffice
