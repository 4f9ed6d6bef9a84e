/*
 * Runs the screen where the user picks a sales report, its period and its filters, and hands those
 * choices to ImprimeRelatorioVendas. The constructor builds the widgets, loads the categories,
 * sets the period and selects the report asked for. Changing the report goes through
 * cbRelatorioChange, which enables filters by report index. Each code field can be typed or filled
 * from a search window, and both ways end in the same Exit method, which looks up the name shown
 * beside it. Printing gathers the fields through filtro(). Queries are limited to the company in
 * RecProj.iEmp, except those on the cfop table.
 */
#include "backoffice/relatorios/frm_relatorio_vendas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/environment.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {
namespace {

// The union adds a "(TODAS)" row with a null code and ord 0, while real categories carry ord 1, so
// it sorts ahead of them whatever their names. Its null code is what filtro() passes on as "no
// category chosen".
const QString kSqlCategoriasHub = QStringLiteral(
    "select * from ( select cat_001, cat_002, 1 as ord from categoria where emp_001 = :id_empresa"
    " union select null, cast('(TODAS)' as varchar(40)), 0 as ord ) qr order by ord, cat_002");

// "Todos", "Mesa", "Delivery", "Balcão", "Comanda", "PDV" as venda.ven_024.
const char* const kTiposVendaHub[] = {"", "M", "D", "B", "C", "P"};

QPushButton* botaoPesquisaHub(const char* nome, QWidget* pai)
{
    auto* b = new QPushButton(QStringLiteral("..."), pai);
    b->setObjectName(QLatin1String(nome));
    b->setFixedWidth(30);
    return b;
}

}  // namespace

// The order matters: montaTela creates the widgets that the later steps fill. The period starts as
// the first of the current month up to today, so on 17 May it reads 1 May to 17 May.
TfrmRelatorioVendas::TfrmRelatorioVendas(QWidget* sender, int i_relatorio) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmRelatorioVendas"));
    setWindowTitle(QStringLiteral("Relatórios"));
    montaTela();
    carregaCategorias();
    const QDate hoje = environment::now().date();
    dtpDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtpDataFinal->setDate(hoje);
    // An index outside the list, such as -1 or kQuantidadeRelatoriosVendas itself, opens the first
    // report instead of leaving the combo without a selection.
    cbRelatorio->setCurrentIndex(i_relatorio >= 0 && i_relatorio < kQuantidadeRelatoriosVendas ? i_relatorio : 0);
    // Called by hand because selecting index 0 changes nothing: the combo already moved to 0 when
    // its first item was added, so currentIndexChanged stays silent and the filters would keep
    // their initial enabled state.
    cbRelatorioChange();
}

void TfrmRelatorioVendas::montaTela()
{
    cbRelatorio = new QComboBox(this);
    cbRelatorio->setObjectName(QStringLiteral("cbRelatorio"));
    for (int i = 0; i < kQuantidadeRelatoriosVendas; ++i)
        cbRelatorio->addItem(NomeRelatorioVendas(i));
    // Connected after the items are added: the first addItem moves the index from -1 to 0, and
    // cbRelatorioChange would then reach rgFiltro and the other filters while they are still null.
    connect(cbRelatorio, &QComboBox::currentIndexChanged, this, [this] { cbRelatorioChange(); });

    lbCategoria = new QLabel(QStringLiteral("Categoria"), this);
    lbCategoria->setObjectName(QStringLiteral("lbCategoria"));
    cbFiltroCategoria = new QComboBox(this);
    cbFiltroCategoria->setObjectName(QStringLiteral("cbFiltroCategoria"));

    dtpDataInicial = campoData("dtpDataInicial", QDate());
    dtpDataFinal = campoData("dtpDataFinal", QDate());

    // The order of these options must match kTiposVendaHub, which filtro() indexes with the chosen
    // position.
    rgFiltro = new configuracao::GrupoOpcoes(
        QStringLiteral("Filtrar por"),
        {QStringLiteral("Todos"), QStringLiteral("Mesa"), QStringLiteral("Delivery"), QStringLiteral("Balcão"),
         QStringLiteral("Comanda"), QStringLiteral("PDV")},
        this);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    rgFiltro->setItemIndex(0);
    rgImpressora = new configuracao::GrupoOpcoes(
        QStringLiteral("Impressora"), {QStringLiteral("Gráfica A4"), QStringLiteral("Térmica (bobina)")}, this);
    rgImpressora->setObjectName(QStringLiteral("rgImpressora"));
    rgImpressora->setItemIndex(0);

    gbFiltroNFe = new QGroupBox(QStringLiteral("Filtros da NFe"), this);
    gbFiltroNFe->setObjectName(QStringLiteral("gbFiltroNFe"));
    edCodCliente = new QLineEdit(gbFiltroNFe);
    edCodCliente->setObjectName(QStringLiteral("edCodCliente"));
    edCodCliente->setMaxLength(10);
    // Digits only, and an empty field is also accepted, which filtro() turns into client 0.
    edCodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), edCodCliente));
    lbCliente = new QLabel(gbFiltroNFe);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    edCFOP = new QLineEdit(gbFiltroNFe);
    edCFOP->setObjectName(QStringLiteral("edCFOP"));
    edCFOP->setMaxLength(4);
    edCFOP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edCFOP));
    lbCFOP = new QLabel(gbFiltroNFe);
    lbCFOP->setObjectName(QStringLiteral("lbCFOP"));
    auto* btCliente = botaoPesquisaHub("btPesquisaCliente", gbFiltroNFe);
    auto* btCFOP = botaoPesquisaHub("btPesquisaCFOP", gbFiltroNFe);
    auto* gradeNFe = new QGridLayout(gbFiltroNFe);
    gradeNFe->addWidget(new QLabel(QStringLiteral("Cliente"), gbFiltroNFe), 0, 0);
    gradeNFe->addWidget(edCodCliente, 0, 1);
    gradeNFe->addWidget(btCliente, 0, 2);
    gradeNFe->addWidget(lbCliente, 0, 3);
    gradeNFe->addWidget(new QLabel(QStringLiteral("CFOP"), gbFiltroNFe), 1, 0);
    gradeNFe->addWidget(edCFOP, 1, 1);
    gradeNFe->addWidget(btCFOP, 1, 2);
    gradeNFe->addWidget(lbCFOP, 1, 3);
    gradeNFe->setColumnStretch(3, 1);

    // This field has no digit validator, unlike the client and CFOP ones, so
    // edCodigofornecedorExit checks for itself that the text is a number.
    edCodigofornecedor = new QLineEdit(this);
    edCodigofornecedor->setObjectName(QStringLiteral("edCodigofornecedor"));
    edCodigofornecedor->setMaxLength(10);
    lblFornecedor = new QLabel(this);
    lblFornecedor->setObjectName(QStringLiteral("lblFornecedor"));
    auto* btFornecedor = botaoPesquisaHub("btPesquisaFornecedor", this);

    btImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btCancelar = new QPushButton(QStringLiteral("Sair"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    // editingFinished comes from Enter or from losing focus, not from setText, so the search
    // methods call the Exit methods themselves after filling a field.
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { edCodClienteExit(); });
    connect(edCFOP, &QLineEdit::editingFinished, this, [this] { edCFOPExit(); });
    connect(edCodigofornecedor, &QLineEdit::editingFinished, this, [this] { edCodigofornecedorExit(); });
    connect(btCliente, &QPushButton::clicked, this, [this] { PesquisaCliente(); });
    connect(btCFOP, &QPushButton::clicked, this, [this] { PesquisaCFOP(); });
    connect(btFornecedor, &QPushButton::clicked, this, [this] { PesquisaFornecedor(); });
    // The lambda drops the bool that clicked carries and calls btImprimirClick with its empty
    // default callback.
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Relatório"), this), 0, 0);
    grade->addWidget(cbRelatorio, 0, 1, 1, 3);
    grade->addWidget(lbCategoria, 1, 0);
    grade->addWidget(cbFiltroCategoria, 1, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Início"), this), 2, 0);
    grade->addWidget(dtpDataInicial, 2, 1);
    grade->addWidget(new QLabel(QStringLiteral("Fim"), this), 2, 2);
    grade->addWidget(dtpDataFinal, 2, 3);
    grade->addWidget(new QLabel(QStringLiteral("Fornecedor"), this), 3, 0);
    auto* linhaFornecedor = new QHBoxLayout;
    linhaFornecedor->addWidget(edCodigofornecedor);
    linhaFornecedor->addWidget(btFornecedor);
    linhaFornecedor->addWidget(lblFornecedor, 1);
    grade->addLayout(linhaFornecedor, 3, 1, 1, 3);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(rgFiltro);
    opcoes->addWidget(rgImpressora);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btCancelar);
    CoolBar1->hide();
    // The cast relies on the base form having installed a QVBoxLayout; with another layout type
    // the calls below would be undefined behaviour.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(grade);
    layout->addLayout(opcoes);
    layout->addWidget(gbFiltroNFe);
    layout->addStretch();
    layout->addLayout(botoes);
    FechaComEsc(btCancelar);
    resize(640, 460);
}

void TfrmRelatorioVendas::carregaCategorias()
{
    // Column 0 is the category code, kept as item data for filtro(), and column 1 is the name
    // shown.
    const db::Result r = db::mainConnection().exec(kSqlCategoriasHub, {{QStringLiteral("id_empresa"), RecProj.iEmp}});
    cbFiltroCategoria->clear();
    for (int l = 0; l < r.rowCount(); ++l)
        cbFiltroCategoria->addItem(r.text(l, 1), r.value(l, 0));
    // Row 0 is "(TODAS)", so the form starts without a category filter.
    cbFiltroCategoria->setCurrentIndex(0);
}

// Enables the filters by position in the report list, so reordering or inserting reports means
// revising these numbers. Report 1 gets the sale type and the category, 3 the sale type and the
// supplier, 15 only the NFe box, and 20 only the category. Disabling a field does not clear it:
// filtro() still reads its value, so a supplier typed for report 3 also travels with report 5.
void TfrmRelatorioVendas::cbRelatorioChange()
{
    const int i = cbRelatorio->currentIndex();
    rgFiltro->setEnabled(i >= 0 && i <= 4);
    gbFiltroNFe->setEnabled(i == 15 || i == 16);
    const bool categoria = (i >= 0 && i <= 2) || i == 20;
    lbCategoria->setEnabled(categoria);
    cbFiltroCategoria->setEnabled(categoria);
    edCodigofornecedor->setEnabled(i == 3);
}

FiltroRelatorioVendas TfrmRelatorioVendas::filtro() const
{
    FiltroRelatorioVendas f;
    f.inicio = dtpDataInicial->date();
    f.fim = dtpDataFinal->date();
    const int tipo = rgFiltro->itemIndex();
    f.tipoVenda = tipo > 0 && tipo < 6 ? QLatin1String(kTiposVendaHub[tipo]) : QString();
    f.categoria = cbFiltroCategoria->currentData();
    f.fornecedor = edCodigofornecedor->text();
    // Empty text converts to 0, so 0 stands for no client given.
    f.cliente = edCodCliente->text().trimmed().toInt();
    // An empty CFOP travels as the text "0", not as an empty string.
    f.cfop = edCFOP->text().trimmed().isEmpty() ? QStringLiteral("0") : edCFOP->text().trimmed();
    return f;
}

void TfrmRelatorioVendas::btImprimirClick(std::function<void(bool exibido)> aoTerminar)
{
    // Option 1 is the roll printer. Only then is the printer path read from the terminal's
    // settings; for A4 it stays empty. The path is read at each print, so a changed setting
    // applies without reopening the form.
    const bool termica = rgImpressora->itemIndex() == 1;
    const QString impressora =
        termica ? LerStringConfig(QStringLiteral("CAMIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), QString())
                : QString();
    ImprimeRelatorioVendas(cbRelatorio->currentIndex(), filtro(), termica, impressora, *this, std::move(aoTerminar));
}

void TfrmRelatorioVendas::btCancelarClick() { reject(); }

// Shows the name of the typed client. Empty text looks up code 0, and a code without a row in this
// company blanks the label but leaves the field as typed.
void TfrmRelatorioVendas::edCodClienteExit()
{
    const int id = edCodCliente->text().trimmed().toInt();
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cli_002 from clientes where cli_001 = :id and emp_001 = :id_empresa"),
        {{QStringLiteral("id"), id}, {QStringLiteral("id_empresa"), RecProj.iEmp}});
    lbCliente->setText(r.rowCount() > 0 ? r.text(0, 0) : QString());
}

// The code is compared as text and without a company condition. An unknown or empty code blanks
// the description.
void TfrmRelatorioVendas::edCFOPExit()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"),
        {{QStringLiteral("cfop"), edCFOP->text().trimmed()}});
    lbCFOP->setText(r.rowCount() > 0 ? r.text(0, 0) : QString());
}

void TfrmRelatorioVendas::edCodigofornecedorExit()
{
    bool ok = false;
    const int id = edCodigofornecedor->text().trimmed().toInt(&ok);
    // Without a valid number there is nothing to look up, so the name is cleared and no query
    // runs. The field keeps its text, and filtro() passes that text on unconverted.
    if (!ok) {
        lblFornecedor->clear();
        return;
    }
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social from fornecedor"
                       " where id_fornecedor = :id_fornecedor and id_empresa = :id_empresa"),
        {{QStringLiteral("id_fornecedor"), id}, {QStringLiteral("id_empresa"), RecProj.iEmp}});
    // Column 1 is nome_fantasia, the name shown; razao_social is selected but not displayed.
    lblFornecedor->setText(r.rowCount() > 0 ? r.text(0, 1) : QString());
}

// Lets the user find a client of this company. The condition goes in as a text fragment with
// :id_empresa, whose value is bound through the last argument, so the two must keep the same name.
void TfrmRelatorioVendas::PesquisaCliente()
{
    TfrmBuscaRegistro busca(this, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                             QStringLiteral("Telefone 2"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" emp_001 = :id_empresa"), 0, 0, false, {},
                            {{QStringLiteral("id_empresa"), RecProj.iEmp}});
    executarModal(busca);
    // Only Tag() 1 takes the value; any other outcome leaves the code and the name as they were.
    if (busca.Tag() != 1)
        return;
    edCodCliente->setText(busca.valor_retorno.toString());
    edCodClienteExit();
}

void TfrmRelatorioVendas::PesquisaCFOP()
{
    // The condition is empty and no parameter is bound, since the lookup in edCFOPExit is not tied
    // to a company either.
    TfrmBuscaRegistro busca(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                            {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, 1, QString());
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    edCFOP->setText(busca.valor_retorno.toString());
    edCFOPExit();
}

// Works like PesquisaCliente, with the supplier's own company column, id_empresa instead of
// emp_001.
void TfrmRelatorioVendas::PesquisaFornecedor()
{
    TfrmBuscaRegistro busca(this, QStringLiteral(" select id_fornecedor, nome_fantasia,razao_social from fornecedor  "),
                            {0, 1, 2},
                            {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão Social")},
                            0, 1, QStringLiteral(" id_empresa = :id_empresa"), 0, 0, false, {},
                            {{QStringLiteral("id_empresa"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    edCodigofornecedor->setText(busca.valor_retorno.toString());
    // setText emits no editingFinished, so the name beside the field is refreshed here.
    edCodigofornecedorExit();
}

}  // namespace qvx::backoffice
