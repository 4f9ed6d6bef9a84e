/*
 * Lists a period's sales with their totals and prints them as a report. btFiltrarClick() reads
 * beside the window and passes the result to mostraHistorico(), which keeps the sales and items,
 * fills the grid and the totals, and lets mostraItensDaVenda() load the items of the selected
 * sale. Printing goes through the same search first, so the report is made from rows that were
 * just read. vendas_ must match what the grid shows, because the grid's row number is used to look
 * up the sale in it.
 */
#include "backoffice/relatorios/frm_relatorio_historico_vendas_cliente.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/relatorios/campos_relatorio.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/saida_relatorio.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_model.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {
namespace {

const char* const kTiposVendaHistorico[] = {"", "M", "D", "B", "C", "P"};

// Columns the grid hides for the sums per customer, which have none of them.
const char* const kColunasSomatoria[] = {"nro_venda", "nome_usuario", "tipo_venda", "data_venda", "nome_vendedor"};

}  // namespace

TfrmRelatorioHistoricoVendasCliente::TfrmRelatorioHistoricoVendasCliente(QWidget* sender) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmRelatorioHistoricoVendasCliente"));
    setWindowTitle(QStringLiteral("Histórico  de Vendas"));
    montaTela();
    // Zero stands for no customer chosen, the same number filtro() gets from an empty field.
    edCodCliente->setText(QStringLiteral("0"));
    cbRelatorio->setCurrentIndex(0);
    periodoDoMes(dtpDataInicial, dtpDataFinal);
}

void TfrmRelatorioHistoricoVendasCliente::montaTela()
{
    rgTipoVenda = new configuracao::GrupoOpcoes(
        QStringLiteral("Tipo de Venda"),
        {QStringLiteral("Todos"), QStringLiteral("Mesa"), QStringLiteral("Delivery"), QStringLiteral("Balcão"),
         QStringLiteral("Comanda"), QStringLiteral("PDV")},
        this);
    rgTipoVenda->setObjectName(QStringLiteral("rgTipoVenda"));
    rgTipoVenda->setItemIndex(0);
    // The position is cast to SituacaoHistorico in filtro(), so the options must stay in the
    // enum's order.
    rgSituacao = new configuracao::GrupoOpcoes(
        QStringLiteral("Situação"), {QStringLiteral("Todas"), QStringLiteral("Em aberto"), QStringLiteral("Encerradas")},
        this);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    rgSituacao->setItemIndex(0);
    dtpDataInicial = campoData("dtpDataInicial", QDate());
    dtpDataFinal = campoData("dtpDataFinal", QDate());
    auto* btHoje = botaoRelatorio("btHoje", QStringLiteral("Hoje"), this);
    auto* btOntem = botaoRelatorio("btOntem", QStringLiteral("Ontem"), this);
    auto* btMesAtual = botaoRelatorio("btMesAtual", QStringLiteral("Mês atual"), this);
    auto* btMesAnterior = botaoRelatorio("btMesAnterior", QStringLiteral("Mês anterior"), this);
    // The date is taken at the click, so a window left open past midnight uses the new day. These
    // four buttons only set the dates; the search still waits for "Filtrar".
    connect(btHoje, &QPushButton::clicked, this, [this] { aplicaPeriodo(PeriodoHoje(environment::now().date())); });
    connect(btOntem, &QPushButton::clicked, this, [this] { aplicaPeriodo(PeriodoOntem(environment::now().date())); });
    connect(btMesAtual, &QPushButton::clicked, this,
            [this] { aplicaPeriodo(PeriodoMesAtual(environment::now().date())); });
    connect(btMesAnterior, &QPushButton::clicked, this,
            [this] { aplicaPeriodo(PeriodoMesAnterior(environment::now().date())); });

    edCodCliente = campoCodigoCliente(this);
    auto* btCliente = botaoRelatorio("btPesquisaCliente", QStringLiteral("..."), this);
    btCliente->setFixedWidth(30);
    lbCliente = new QLabel(this);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    connect(edCodCliente, &QLineEdit::editingFinished, this,
            [this] { lbCliente->setText(nomeClienteEmpresa(edCodCliente->text().toInt())); });
    connect(btCliente, &QPushButton::clicked, this, [this] {
        // An id of zero or less means nothing was chosen and keeps the current customer. The name
        // is set here because changing the text from code does not emit editingFinished.
        if (const int id = pesquisaCliente(this); id > 0) {
            edCodCliente->setText(QString::number(id));
            lbCliente->setText(nomeClienteEmpresa(id));
        }
    });
    cbRelatorio = new QComboBox(this);
    cbRelatorio->setObjectName(QStringLiteral("cbRelatorio"));
    // The position is cast to TipoHistorico, so the order of these items matters.
    cbRelatorio->addItems({QStringLiteral("Resumido"), QStringLiteral("Detalhado"), QStringLiteral("Somatória de vendas")});

    dsVendas = new GradeModel(this);
    grVendas = gradeRelatorio("grVendas", dsVendas, this);
    dsItens = new GradeModel(this);
    grItens = gradeRelatorio("grItens", dsItens, this);
    // The selection model exists only once the grid has its model, so the connection comes after
    // gradeRelatorio(). Giving the grid another model would create a new selection model and lose
    // this connection.
    connect(grVendas->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostraItensDaVenda(); });

    // Creates a label without text; mostraHistorico() writes the totals into it.
    const auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    lbValorTotal = rotulo("lbValorTotal");
    lbTotalAcrescimo = rotulo("lbTotalAcrescimo");
    lbTotalDesconto = rotulo("lbTotalDesconto");
    lbNroVendas = rotulo("lbNroVendas");
    btFiltrar = botaoRelatorio("btFiltrar", QStringLiteral("Filtrar"), this);
    btImprimir = botaoRelatorio("btImprimir", QStringLiteral("Imprimir"), this);
    btSair = botaoRelatorio("btSair", QStringLiteral("Sair"), this);
    connect(btFiltrar, &QPushButton::clicked, this, [this] { btFiltrarClick(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Início"), this), 0, 0);
    filtros->addWidget(dtpDataInicial, 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Fim"), this), 0, 2);
    filtros->addWidget(dtpDataFinal, 0, 3);
    auto* datas = new QHBoxLayout;
    for (QPushButton* b : {btHoje, btOntem, btMesAtual, btMesAnterior})
        datas->addWidget(b);
    filtros->addLayout(datas, 1, 0, 1, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Cliente"), this), 2, 0);
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(edCodCliente);
    cliente->addWidget(btCliente);
    cliente->addWidget(lbCliente, 1);
    filtros->addLayout(cliente, 2, 1, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Relatório"), this), 3, 0);
    filtros->addWidget(cbRelatorio, 3, 1, 1, 3);
    auto* topo = new QHBoxLayout;
    topo->addLayout(filtros, 1);
    topo->addWidget(rgTipoVenda);
    topo->addWidget(rgSituacao);
    auto* totais = new QHBoxLayout;
    for (QLabel* l : {lbValorTotal, lbTotalAcrescimo, lbTotalDesconto, lbNroVendas})
        totais->addWidget(l);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btFiltrar);
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btSair);
    CoolBar1->hide();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(topo);
    // Spare height is shared three to two between the sales and the items.
    layout->addWidget(grVendas, 3);
    layout->addWidget(grItens, 2);
    layout->addLayout(totais);
    layout->addLayout(botoes);
    FechaComEsc(btSair);
    resize(1000, 700);
}

// Each show event returns the dates to the period set by periodoDoMes(). No search is started
// here, so the grids wait for the user.
void TfrmRelatorioHistoricoVendasCliente::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    periodoDoMes(dtpDataInicial, dtpDataFinal);
}

void TfrmRelatorioHistoricoVendasCliente::aplicaPeriodo(const PeriodoDatas& periodo)
{
    dtpDataInicial->setDate(periodo.inicio);
    dtpDataFinal->setDate(periodo.fim);
}

FiltroHistoricoVendas TfrmRelatorioHistoricoVendasCliente::filtro() const
{
    FiltroHistoricoVendas f;
    f.inicio = dtpDataInicial->date();
    f.fim = dtpDataFinal->date();
    const int tipo = rgTipoVenda->itemIndex();
    // The bounds keep the index inside the six-entry table.
    f.tipoVenda = tipo > 0 && tipo < 6 ? QLatin1String(kTiposVendaHistorico[tipo]) : QString();
    // No selection is -1, which the maximum turns into the first option; the report type below is
    // handled the same way.
    f.situacao = SituacaoHistorico(std::max(0, rgSituacao->itemIndex()));
    // Text that is not a number, or is empty, gives 0.
    f.cliente = edCodCliente->text().trimmed().toInt();
    f.tipo = TipoHistorico(std::max(0, cbRelatorio->currentIndex()));
    return f;
}

// Starts a search and returns before it ends. The callback receives true whenever a result was
// read, even one without rows, and false when there is none.
void TfrmRelatorioHistoricoVendasCliente::btFiltrarClick(std::function<void(bool mostrou)> aoFiltrar)
{
    // The same snapshot goes to the query and to mostraHistorico(), so the columns shown fit the
    // rows even if the controls change during the read.
    const FiltroHistoricoVendas f = filtro();
    // a year of sales takes a while: read beside the window, which the user may cancel
    ConsultaHistoricoVendasAoLado(f, *this,
                                  [this, f, aoFiltrar = std::move(aoFiltrar)](std::optional<HistoricoVendas> lido) {
                                      // The rows are shown before the caller is told, because
                                      // btImprimirClick() uses vendas_ and itens_ in its callback.
                                      // Without a result the previous rows stay.
                                      if (lido)
                                          mostraHistorico(f, std::move(*lido));
                                      if (aoFiltrar)
                                          aoFiltrar(lido.has_value());
                                  });
}

void TfrmRelatorioHistoricoVendasCliente::mostraHistorico(const FiltroHistoricoVendas& f, HistoricoVendas lido)
{
    // Stored before the grid shows them, since mostraItensDaVenda() looks the selected row up in
    // vendas_. The parameter is this method's own copy, so its parts can be moved out.
    vendas_ = std::move(lido.vendas);
    itens_ = std::move(lido.itens);
    dsVendas->mostra(vendas_);
    const bool somatoria = f.tipo == TipoHistorico::Somatoria;
    // The flag is set both ways, so columns hidden for the sums come back with the next ordinary
    // list. Names the result lacks are skipped.
    for (const char* nome : kColunasSomatoria) {
        const int coluna = dsVendas->columnIndex(QLatin1String(nome));
        if (coluna >= 0)
            grVendas->setColumnHidden(coluna, somatoria);
    }
    // Only the sales and the items were moved out, so the totals are still held by the parameter.
    const db::Result& totais = lido.totais;
    const auto valor = [&totais](const char* campo) {
        return br::formatFloat(QStringLiteral("#,##0.00"),
                               totais.value(0, totais.columnIndex(QLatin1String(campo))).toDouble());
    };
    lbValorTotal->setText(QStringLiteral("Valor Total: ") + valor("total"));
    lbTotalAcrescimo->setText(QStringLiteral("Total Acréscimo: ") + valor("total_acrescimo"));
    lbTotalDesconto->setText(QStringLiteral("Total Desconto: ") + valor("total_desconto"));
    lbNroVendas->setText(QStringLiteral("Nro. vendas: ") + QString::number(vendas_.rowCount()));
    if (vendas_.rowCount() > 0)
        grVendas->selectRow(0);
    // Called directly as well, because no signal comes when the list is empty or the current row
    // stays the same; the items of the previous search would otherwise remain.
    mostraItensDaVenda();
}

// The grid of items shows the current sale's, when the items are shown ("Detalhado").
void TfrmRelatorioHistoricoVendasCliente::mostraItensDaVenda()
{
    // Without a current row this is -1, and the sale number then becomes -1 too.
    const int linha = grVendas->currentIndex().row();
    const int cVenda = vendas_.columnIndex(QStringLiteral("ven_001"));
    // Taken from the controls as they are now, not from the filter of the last search.
    const FiltroHistoricoVendas f = filtro();
    const int venda = linha >= 0 && cVenda >= 0 ? vendas_.value(linha, cVenda).toInt() : -1;
    // The flag is true only for "Detalhado" with a valid sale number. The grid gets its items from
    // this query; itens_ serves the printed report.
    dsItens->mostra(ConsultaItensHistorico(f, f.tipo == TipoHistorico::Detalhado && venda > 0, venda));
}

// Searches again, generates the pages beside the window and shows them. Each way out of the
// callbacks reports through avisa: false for a failed or cancelled read, for no rows and for no
// job, true once the report has been passed to ExibeRelatorio().
void TfrmRelatorioHistoricoVendasCliente::btImprimirClick(std::function<void(bool exibido)> aoTerminar)
{
    // Holds its own copy of the callback, because it runs after this method has returned.
    const auto avisa = [aoTerminar](bool exibido) {
        if (aoTerminar)
            aoTerminar(exibido);
    };
    // Read immediately before btFiltrarClick() takes its own filter, so the report's heading and
    // its rows come from the same choices.
    const FiltroHistoricoVendas f = filtro();
    btFiltrarClick([this, f, avisa](bool mostrou) {
        // The message is only for a search that worked and found nothing; a cancelled one ends
        // without it.
        if (mostrou && vendas_.rowCount() == 0)
            informar(QStringLiteral("Sem dados para exibir no relatório!"));
        if (!mostrou || vendas_.rowCount() == 0)
            return avisa(false);
        GeraPaginasRelatorio(QStringLiteral("Histórico de Vendas"), DocumentoHistoricoVendas(f, vendas_, itens_), *this,
                             [this, avisa](report::ReportJob* job) {
                                 // A null job means no pages were made, so there is nothing to
                                 // show.
                                 if (job)
                                     ExibeRelatorio(*job, {}, this);
                                 avisa(job != nullptr);
                             });
    });
}

}  // namespace qvx::backoffice
