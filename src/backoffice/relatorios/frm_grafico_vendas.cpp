/*
 * Shows a pie chart of sales for a period and prints it. Showing the window or pressing "Abrir"
 * takes a snapshot of the controls, runs the query beside the window and hands the rows to
 * desenha(), which replaces the whole chart. linhasGrafico_ remembers how many rows the last
 * finished read gave, and printing depends on it. The positions of the items in the option groups
 * and the combo box carry meaning, because they are turned into sale type codes and chart kinds by
 * index.
 */
#include "backoffice/relatorios/frm_grafico_vendas.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "backoffice/relatorios/campos_relatorio.h"
#include "backoffice/relatorios/consulta_relatorio.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/modal_dialog.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {
namespace {

const char* const kTiposVendaGrafico[] = {"", "M", "D", "B", "C", "P"};

}  // namespace

TfrmGraficoVendas::TfrmGraficoVendas(QWidget* sender, int i_grafico) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmGraficoVendas"));
    setWindowTitle(QStringLiteral("Gráfico de Vendas"));
    montaTela();
    // An index outside the list falls back to the first chart. The combo box must already be
    // filled, since its count is the upper limit.
    cbRelatorio->setCurrentIndex(i_grafico >= 0 && i_grafico < cbRelatorio->count() ? i_grafico : 0);
    periodoDoMes(dtpDataInicial, dtpDataFinal);
}

void TfrmGraficoVendas::montaTela()
{
    cbRelatorio = new QComboBox(this);
    cbRelatorio->setObjectName(QStringLiteral("cbRelatorio"));
    cbRelatorio->addItems({QStringLiteral("Produtos mais vendidos"), QStringLiteral("Produtos menos vendidos"),
                           QStringLiteral("Clientes mais frequentes"), QStringLiteral("Lucro de produtos vendidos"),
                           QStringLiteral("Taxas e serviços")});
    // Connected after the items are added, because filling an empty combo box already changes its
    // current index. The handler uses rgFiltroTipo, which is still null at this point.
    connect(cbRelatorio, &QComboBox::currentIndexChanged, this, [this] { cbRelatorioChange(); });
    // The dates start out empty here; the constructor and showEvent() fill in the period.
    dtpDataInicial = campoData("dtpDataInicial", QDate());
    dtpDataFinal = campoData("dtpDataFinal", QDate());
    rgFiltro = new configuracao::GrupoOpcoes(
        QStringLiteral("Filtrar por"),
        {QStringLiteral("Todos"), QStringLiteral("Mesa"), QStringLiteral("Delivery"), QStringLiteral("Balcão"),
         QStringLiteral("Comanda"), QStringLiteral("PDV")},
        this);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    rgFiltro->setItemIndex(0);
    rgFiltroTipo = new configuracao::GrupoOpcoes(QStringLiteral("Analisar por"),
                                                 {QStringLiteral("Quantidade"), QStringLiteral("Valor")}, this);
    rgFiltroTipo->setObjectName(QStringLiteral("rgFiltroTipo"));
    rgFiltroTipo->setItemIndex(0);
    edNroRec = new QSpinBox(this);
    edNroRec->setObjectName(QStringLiteral("edNroRec"));
    // The lower limit of 1 means the filter cannot ask for zero rows.
    edNroRec->setRange(1, 9999);
    edNroRec->setValue(20);
    rgFiltroGraficoTipoValor = new configuracao::GrupoOpcoes(
        QStringLiteral("Exibir"), {QStringLiteral("Porcentagem"), QStringLiteral("Valor")}, this);
    rgFiltroGraficoTipoValor->setObjectName(QStringLiteral("rgFiltroGraficoTipoValor"));
    rgFiltroGraficoTipoValor->setItemIndex(0);
    ckMostraLegenda = new QCheckBox(QStringLiteral("Mostrar legenda"), this);
    ckMostraLegenda->setObjectName(QStringLiteral("ckMostraLegenda"));
    ckMostraLegenda->setChecked(true);
    btAbrir = botaoRelatorio("btAbrir", QStringLiteral("Abrir"), this);
    btImprimir = botaoRelatorio("btImprimir", QStringLiteral("Imprimir"), this);
    btSair = botaoRelatorio("btSair", QStringLiteral("Sair"), this);
    connect(btAbrir, &QPushButton::clicked, this, [this] { btAbrirClick(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });

    chGrafico = new QChartView(this);
    chGrafico->setObjectName(QStringLiteral("chGrafico"));
    chGrafico->setRenderHint(QPainter::Antialiasing);

    auto* controles = new QGridLayout;
    controles->addWidget(new QLabel(QStringLiteral("Gráfico"), this), 0, 0);
    controles->addWidget(cbRelatorio, 0, 1, 1, 3);
    controles->addWidget(new QLabel(QStringLiteral("Início"), this), 1, 0);
    controles->addWidget(dtpDataInicial, 1, 1);
    controles->addWidget(new QLabel(QStringLiteral("Fim"), this), 1, 2);
    controles->addWidget(dtpDataFinal, 1, 3);
    controles->addWidget(new QLabel(QStringLiteral("Número de registros"), this), 2, 0);
    controles->addWidget(edNroRec, 2, 1);
    controles->addWidget(ckMostraLegenda, 2, 2, 1, 2);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(rgFiltro);
    opcoes->addWidget(rgFiltroTipo);
    opcoes->addWidget(rgFiltroGraficoTipoValor);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btAbrir);
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btSair);
    CoolBar1->hide();
    // The base form must have installed a QVBoxLayout, as the cast does not check it. The this->
    // is needed because the new variable hides the method of the same name.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(controles);
    layout->addLayout(opcoes);
    layout->addWidget(chGrafico, 1);
    layout->addLayout(botoes);
    FechaComEsc(btSair);
    resize(900, 680);
}

// Each show event sets the period again, replacing dates chosen before. cbRelatorioChange() is
// called directly because selecting the index that is already current sends no signal, so the
// rules might not have been applied yet.
void TfrmGraficoVendas::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    periodoDoMes(dtpDataInicial, dtpDataFinal);
    cbRelatorioChange();
    btAbrirClick();
}

void TfrmGraficoVendas::cbRelatorioChange()
{
    // The combo position is compared with the enum's value, so the items must stay in the order of
    // GraficoVendas.
    const bool lucro = cbRelatorio->currentIndex() == int(GraficoVendas::Lucro);
    if (lucro)
        rgFiltroTipo->setItemIndex(1);
    // When another chart is chosen, the choice is unlocked but stays at "Valor" until the user
    // changes it.
    rgFiltroTipo->setEnabled(!lucro);
}

FiltroGraficoVendas TfrmGraficoVendas::filtro() const
{
    FiltroGraficoVendas f;
    f.inicio = dtpDataInicial->date();
    f.fim = dtpDataFinal->date();
    const int tipo = rgFiltro->itemIndex();
    f.tipoVenda = tipo > 0 && tipo < 6 ? QLatin1String(kTiposVendaGrafico[tipo]) : QString();
    f.porValor = rgFiltroTipo->itemIndex() == 1;
    f.limite = edNroRec->value();
    return f;
}

QPieSeries* TfrmGraficoVendas::serie() const
{
    QChart* grafico = chGrafico->chart();
    // A read without rows leaves a chart that has no series, so this returns null then as well.
    if (!grafico || grafico->series().isEmpty())
        return nullptr;
    return qobject_cast<QPieSeries*>(grafico->series().first());
}

void TfrmGraficoVendas::btAbrirClick(std::function<void(bool desenhou)> aoTerminar)
{
    // Filter, title and label style are taken before the read starts, so changes made in the
    // window meanwhile do not mix with the rows that arrive. Only the legend box is read when the
    // pie is drawn.
    const FiltroGraficoVendas f = filtro();
    const QString titulo = cbRelatorio->currentText();
    const bool porcentagem = rgFiltroGraficoTipoValor->itemIndex() == 0;
    // read beside the window; a cancel keeps the chart shown
    ConsultaRelatorioAoLado(SqlGraficoVendas(GraficoVendas(cbRelatorio->currentIndex()), f), *this,
                            [this, f, titulo, porcentagem, aoTerminar = std::move(aoTerminar)](
                                std::optional<db::Result> lidas) {
                                // Without a result desenha() is not called at all, so both the
                                // chart and linhasGrafico_ stay as they were.
                                const bool desenhou = lidas && desenha(f, titulo, porcentagem, *lidas);
                                if (aoTerminar)
                                    aoTerminar(desenhou);
                            });
}

bool TfrmGraficoVendas::desenha(const FiltroGraficoVendas& f, const QString& titulo, bool porcentagem,
                                const db::Result& linhas)
{
    // Stored before the test for no rows, so that an empty read also stops btImprimirClick() from
    // printing.
    linhasGrafico_ = linhas.rowCount();
    auto* grafico = new QChart();
    grafico->setTitle(titulo);
    // setChart() passes the new chart to the view and releases the old one to the caller. The old
    // pointer must therefore be fetched before the exchange and deleted after it.
    QChart* anterior = chGrafico->chart();
    chGrafico->setChart(grafico);
    delete anterior;
    if (linhas.rowCount() == 0) {
        informar(QStringLiteral("Sem dados para exibir com estes critérios de pesquisa!"));
        return false;
    }
    const int iDescricao = linhas.columnIndex(QStringLiteral("descricao"));
    const int iValor = linhas.columnIndex(QStringLiteral("qtdevenda"));
    // Percentages are shares of the rows read, not of all sales. Values of 60, -10 and 50 total
    // 100 and are labelled 60, -10 and 50, while the slices are sized 60, 0 and 50.
    double total = 0;
    for (int l = 0; l < linhas.rowCount(); ++l)
        total += linhas.value(l, iValor).toDouble();
    auto* serie = new QPieSeries();
    for (int l = 0; l < linhas.rowCount(); ++l) {
        const double valor = linhas.value(l, iValor).toDouble();
        QString texto;
        // The total is tested because it can be zero, with all values zero or with losses that
        // cancel gains; each label then shows 0.
        if (porcentagem)
            texto = br::formatFloat(QStringLiteral("0.###"), total != 0 ? valor / total * 100 : 0);
        else
            texto = f.porValor ? br::formatFloat(QStringLiteral("R$ #,##0.00"), valor)
                               : br::formatFloat(QStringLiteral("0.###"), valor);
        // A slice of a negative profit cannot be drawn: it shows as an empty slice.
        serie->append(linhas.text(l, iDescricao) + QStringLiteral(" ") + texto, std::max(valor, 0.0));
    }
    // The chart takes ownership of the series here.
    grafico->addSeries(serie);
    grafico->legend()->setVisible(ckMostraLegenda->isChecked());
    grafico->legend()->setAlignment(Qt::AlignRight);
    return true;
}

void TfrmGraficoVendas::btImprimirClick()
{
    // Nothing has been read yet, or the last read had no rows.
    if (linhasGrafico_ == 0)
        return;
    // Declared before the preview, which keeps a pointer to it, so that it is also destroyed after
    // the preview.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog previa(&impressora, this);
    // The preview asks for this again whenever it has to rebuild its pages. The painter lives only
    // inside the function, so painting has ended by the time the preview uses the result. The
    // chart is drawn as it stands on screen, with no new query.
    connect(&previa, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        QPainter pintor(p);
        chGrafico->render(&pintor);
    });
    executarModal(previa);
}

}  // namespace qvx::backoffice
