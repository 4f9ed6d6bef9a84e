/*
 * Lists a company's cash sessions for a range of dates, shows the figures of the selected one, and
 * opens its reports and printouts. FiltraCaixaData runs the query and keeps the result in
 * qrCaixa_; the grid displays that result, and moving to another row refills the edits from it
 * without a new query. The field tables below drive both the building of the edits and their
 * filling, joined by column name through the campos map. Reports and printouts check the cash
 * right again, turn the selected row into a StatusCaixa and work from that.
 */
#include "sales/caixa/frm_caixa_status.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "sales/caixa/formulario_caixa.h"
#include "sales/caixa/relatorio_tabela.h"
#include "sales/caixa/texto_caixa_detalhado.h"
#include "sales/caixa/texto_resumo_caixa.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/modal_dialog.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/printing/locais_impressao.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_data.h"
#include "shell/widgets/legenda_quebrada.h"
#include "shell/users/acesso_no_ato.h"

namespace qvx::caixa {
namespace {

// The widest line of a report button's caption, in pixels.
constexpr int kLarguraLegendaRelatorio = 160;

// Selects the text format in textoCampo; Valor and Contagem also make the edit right-aligned.
enum class Tipo { Data, Hora, Valor, Contagem, Texto };

// coluna does three jobs: result column, key in campos and, after "ed", the edit's object name. It
// is read as Latin-1, while rotulo is read as UTF-8 and may carry accents.
struct Campo {
    const char* rotulo;
    const char* coluna;
    Tipo tipo;
};

// The order here is the order on screen, four to a line. Each column has to exist in the result of
// CaixasDoPeriodo, and a name must not be repeated in these three tables: campos would then lead
// to one edit only and the other would stay blank.
const Campo kFiguras[] = {
    {"DATA DE ABERTURA", "data_abertura", Tipo::Data},
    {"DATA DE FECHAMENTO", "data_fechamento", Tipo::Data},
    {"HORA DE ABERTURA", "hora_abertura", Tipo::Hora},
    {"HORA DE FECHAMENTO", "hora_fechamento", Tipo::Hora},
    {"CAIXA INICIAL", "valor_inicial", Tipo::Valor},
    {"VENDAS MESA", "total_mesa", Tipo::Valor},
    {"VENDAS DELIVERY", "total_delivery", Tipo::Valor},
    {"VENDAS BALCAO", "total_balcao", Tipo::Valor},
    {"VENDAS COMANDA", "total_comanda", Tipo::Valor},
    {"VENDAS PDV", "total_pdv", Tipo::Valor},
    {"SUPRIMENTO (+)", "total_suprimento", Tipo::Valor},
    {"RETIRADA (-)", "total_retirada", Tipo::Valor},
    {"OUTROS DÉBITOS   (-)", "total_outros_debitos", Tipo::Valor},
    {"OUTROS CRÉDITOS (+)", "total_outros_creditos", Tipo::Valor},
    {"TX. SERVIÇO / ENTREGA", "acrescimo_venda", Tipo::Valor},
    {"COUVERT", "valor_couvert", Tipo::Valor},
    {"DESCONTOS", "total_descontos", Tipo::Valor},
    {"ESTORNO DE VENDAS (-)", "total_estorno", Tipo::Valor},
    {"DINHEIRO", "total_pagamento_dinheiro", Tipo::Valor},
    {"CHEQUE", "total_pagamento_cheque", Tipo::Valor},
    {"CARTAO CRÉDITO", "total_pagamento_credito", Tipo::Valor},
    {"CARTAO DÉBITO", "total_pagamento_debito", Tipo::Valor},
    {"OUTRA FORMA", "total_pagamento_outra", Tipo::Valor},
    {"FIADO / CREDIÁRIO", "total_pagamento_fiado", Tipo::Valor},
    {"SALDO ATUAL", "saldo", Tipo::Valor},
    {"SALDO INFORMADO", "total_informado", Tipo::Valor},
    {"DIFERENÇA", "diferenca", Tipo::Valor},
};
// Shown five to a line, so these fill exactly one; a sixth entry would start a second line.
const Campo kQuantidades[] = {
    {"MESA", "qtde_vendas_mesa", Tipo::Contagem},
    {"DELIVERY", "qtde_vendas_delivery", Tipo::Contagem},
    {"BALCAO", "qtde_vendas_balcao", Tipo::Contagem},
    {"COMANDA", "qtde_vendas_comanda", Tipo::Contagem},
    {"PDV", "qtde_vendas_pdv", Tipo::Contagem},
};
// Shown four to a line, so the observation falls alone on the second line.
const Campo kSessao[] = {
    {"STATUS", "desc_status", Tipo::Texto},
    {"USUÁRIO", "nome_usuario", Tipo::Texto},
    {"TERMINAL", "terminal", Tipo::Texto},
    {"USUÁRIO FECH.", "nome_usuario_fechamento", Tipo::Texto},
    {"OBSERVAÇÃO", "observacao", Tipo::Texto},
};

// Formats one column of one row by its kind. A null count converts to 0 and shows as "0", a null
// amount is formatted as 0.0, and a null text gives an empty string. The caller must pass a valid
// row.
QString textoCampo(const db::Result& r, int linha, const Campo& campo)
{
    const QVariant v = r.value(linha, r.columnIndex(QLatin1String(campo.coluna)));
    switch (campo.tipo) {
    case Tipo::Data: return TextoData(v.toDateTime());
    case Tipo::Hora: return TextoHora(v.toTime());
    case Tipo::Valor: return TextoValor(v.toDouble());
    case Tipo::Contagem: return QString::number(v.toInt());
    case Tipo::Texto: break;
    }
    return v.toString();
}

// The list shows the two dates, and for the support user and administrators the two users.
const QStringList kColunasLista{QStringLiteral("data_abertura"), QStringLiteral("data_fechamento")};
// FiltraCaixaData hides these two until the window is visible; showEvent then reveals them to the
// roles that may see them.
const QStringList kColunasUsuario{QStringLiteral("nome_usuario"), QStringLiteral("nome_usuario_fechamento")};

}  // namespace

// The right is checked before construction because the constructor already runs the query and
// loads the sessions. Null means it was refused.
std::unique_ptr<TfrmCaixaStatus> TfrmCaixaStatus::Cria(QWidget* sender)
{
    if (!VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_acesso_caixa"))))
        return nullptr;
    return std::unique_ptr<TfrmCaixaStatus>(new TfrmCaixaStatus(sender));
}

TfrmCaixaStatus::TfrmCaixaStatus(QWidget* sender) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmCaixaStatus"));
    setWindowTitle(QStringLiteral("Caixa - Status"));
    setSufix(QStringLiteral("CONFIGURACAO"));
    // The width, in characters, that ImprimirResumido lays its text out to.
    numero_colunas_impressora = ColunasPerfilImpressora(QStringLiteral("CAIXA"));
    montaTela();
    const QDate hoje = environment::now().date();
    {
        // montaTela has already connected dateChanged to FiltraCaixaData. Without the blockers,
        // setting each date could run the query, the first time with only half of the range in
        // place; the single call after this block does it once.
        const QSignalBlocker b1(edData1), b2(edData2);
        // The range starts as the current month up to today: opened on 17 May, it covers 1 to 17
        // May.
        edData1->setDate(QDate(hoje.year(), hoje.month(), 1));
        edData2->setDate(hoje);
    }
    FiltraCaixaData();
    sCamImpCaixa = LeImpressoraCaixa();
}

// Builds the list, the figures and the report buttons, and connects them. It loads nothing itself:
// the constructor sets the dates and runs the first query afterwards.
void TfrmCaixaStatus::montaTela()
{
    auto* titulo = new QLabel(QStringLiteral("RESUMO DE CAIXA"));
    titulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont fonteTitulo = titulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(fonteTitulo.pointSize() + 4);
    titulo->setFont(fonteTitulo);

    edData1 = campoData("edData1", QDate());
    edData2 = campoData("edData2", QDate());
    dsCaixa = new GradeModel(this);
    grCaixa = new QTableView;
    grCaixa->setObjectName(QStringLiteral("grCaixa"));
    grCaixa->setModel(dsCaixa);
    // Whole rows, one at a time and read-only, so the current index always stands for one session.
    grCaixa->setSelectionBehavior(QAbstractItemView::SelectRows);
    grCaixa->setSelectionMode(QAbstractItemView::SingleSelection);
    grCaixa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would be tied to the old one.
    connect(grCaixa->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostraFiguras(); });
    // the range's dates one over the other, the list as narrow as they are
    auto* datas = new QGridLayout;
    datas->addWidget(edData1, 0, 1);
    datas->addWidget(new QLabel(QStringLiteral("até")), 1, 0);
    datas->addWidget(edData2, 1, 1);
    auto* lista = new QVBoxLayout;
    lista->addLayout(datas);
    lista->addWidget(grCaixa, 1);

    // Generic in lista so that it accepts the three tables, whose arrays differ in length. Each
    // edit is registered in campos, where mostraFiguras finds it.
    const auto grupoCampos = [this](const QString& nome, const auto& lista, int colunas) {
        auto* grupo = new QGroupBox(nome);
        auto* grade = new QGridLayout(grupo);
        int k = 0;
        for (const Campo& c : lista) {
            auto* ed = new QLineEdit;
            ed->setObjectName(QStringLiteral("ed") + QLatin1String(c.coluna));
            ed->setReadOnly(true);
            if (c.tipo == Tipo::Valor || c.tipo == Tipo::Contagem)
                ed->setAlignment(Qt::AlignRight);
            campos.insert(QLatin1String(c.coluna), ed);
            // Each field takes two grid rows, caption above edit. With four columns, the sixth
            // entry (k = 5) has its caption at row 2, column 1 and its edit at row 3, column 1.
            grade->addWidget(new QLabel(QString::fromUtf8(c.rotulo)), (k / colunas) * 2, k % colunas);
            grade->addWidget(ed, (k / colunas) * 2 + 1, k % colunas);
            ++k;
        }
        return grupo;
    };
    auto* btRetiradas = new QPushButton(QStringLiteral("Retiradas / Sangrias"));
    btRetiradas->setObjectName(QStringLiteral("btRetiradas"));
    auto* figuras = new QVBoxLayout;
    figuras->addWidget(grupoCampos(QString(), kFiguras, 4));
    figuras->addWidget(btRetiradas, 0, Qt::AlignLeft);
    figuras->addWidget(grupoCampos(QStringLiteral("Quantidade de Vendas"), kQuantidades, 5));
    figuras->addWidget(grupoCampos(QString(), kSessao, 4));

    // With a report, the click opens it. With nullopt the button is left unconnected, for the
    // caller to attach a menu or leave as it is.
    const auto botao = [this](const char* nome, const QString& texto, std::optional<RelatorioCaixa> relatorio) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(nome));
        // a long caption on two lines: the column of reports leaves the figures their room at 1024 px
        b->setText(QuebraEmLinhas(b->fontMetrics(), texto, kLarguraLegendaRelatorio));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The report is copied into the handler, since the parameter no longer exists when the
        // click comes.
        if (relatorio)
            connect(b, &QToolButton::clicked, this, [this, r = *relatorio] { AbreRelatorio(r); });
        return b;
    };
    const auto menu = [this](QToolButton* b, const QList<std::pair<QString, std::function<void()>>>& itens) {
        // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
        auto* m = new QMenu(b);
        for (const auto& [texto, acao] : itens)
            connect(m->addAction(texto), &QAction::triggered, this, acao);
        b->setMenu(m);
        // The menu opens on the press itself; the button has no action of its own to trigger.
        b->setPopupMode(QToolButton::InstantPopup);
    };
    // The buttons are stacked in the order of the list, and the layout gives them the group as
    // parent.
    const auto grupoBotoes = [](const QString& nome, const QList<QToolButton*>& botoes) {
        auto* grupo = new QGroupBox(nome);
        auto* coluna = new QVBoxLayout(grupo);
        for (QToolButton* b : botoes)
            coluna->addWidget(b);
        return grupo;
    };
    using R = RelatorioCaixa;
    QToolButton* btDescontoVendas = botao("btDescontoVendas", QStringLiteral("Desconto de Vendas"), std::nullopt);
    // Two separate reports behind one button; the choice of printing the client's name is made by
    // which one is opened.
    menu(btDescontoVendas, {{QStringLiteral("Imprime nome do Cliente"), [this] { AbreRelatorio(R::DescontoVendasComCliente); }},
                            {QStringLiteral("Não Imprime nome do Cliente"), [this] { AbreRelatorio(R::DescontoVendasSemCliente); }}});
    QToolButton* btDetalheVendas = botao("btDetalhamentoVendas", QStringLiteral("Detalhamento de vendas"), std::nullopt);
    menu(btDetalheVendas, {{QStringLiteral("Delivery"), [this] { AbreRelatorio(R::DetalheVendasDelivery); }},
                           {QStringLiteral("Delivery (retirada balcão)"), [this] { AbreRelatorio(R::DetalheVendasRetirada); }}});
    // kept as they were: the operator's closing does nothing and the credits stay hidden
    QToolButton* btFechamentoOperador =
        botao("btFechamentoOperador", QStringLiteral("Fechamento de vendas por operador"), std::nullopt);
    QToolButton* btCreditos1 = botao("btCreditosInseridos1", QStringLiteral("CREDITOS INSERIDOS"), std::nullopt);
    QToolButton* btCreditos2 = botao("btCreditosInseridos2", QStringLiteral("CREDITOS INSERIDOS"), std::nullopt);
    // An explicit hide survives the showing of the window. Both buttons still go into the group
    // below, which gives them an owner.
    btCreditos1->setVisible(false);
    btCreditos2->setVisible(false);

    auto* relatorios = new QVBoxLayout;
    relatorios->addWidget(grupoBotoes(
        QStringLiteral(" Controle Pessoal"),
        {btDescontoVendas, botao("btDescontoItens", QStringLiteral("Desconto nos Itens"), R::DescontoItens),
         btFechamentoOperador,
         botao("btDetalhamentoEntregas", QStringLiteral("Detalhamento entregas Delivery e taxa de serviço"),
               R::AcrescimosVendasPorUsuario),
         btCreditos1, btCreditos2}));
    relatorios->addWidget(grupoBotoes(
        QStringLiteral("Movimentação de Produtos"),
        {botao("btProdutosVendidos", QStringLiteral("Produtos Vendidos"), R::ProdutosVendidos),
         botao("btLucroVenda", QStringLiteral("Lucro de Venda"), R::LucroVenda),
         botao("btProdutosDevolvidos", QStringLiteral("Produtos Devolvidos"), R::ProdutosDevolvidos),
         botao("btCancelamentosProdutos", QStringLiteral("Cancelamentos de Produtos"), R::ProdutosCancelados),
         btDetalheVendas}));
    relatorios->addWidget(grupoBotoes(
        QStringLiteral("Movimentação de Financeira"),
        {botao("btSangria", QStringLiteral(" Sangria (-)"), R::Retiradas),
         botao("btSuprimentos", QStringLiteral("Suprimentos (+)"), R::Suprimentos),
         botao("btTotalizadorFormaPag", QStringLiteral("Totalizador p/Forma de Pagamento"), R::TotalizadorFormaPagamento),
         botao("btResumoDelivery", QStringLiteral("Resumo de delivery e taxa de serviço"), R::AcrescimosVendas),
         botao("btTaxaCouvert", QStringLiteral("Taxa de Couvert"), R::TaxaCouvert),
         botao("btCFe", QStringLiteral("CFE (Cupom Fiscal)"), R::VendasCFe),
         botao("btVendasFiado", QStringLiteral("Vendas Fiado"), R::VendasFiado)}));
    btImprimir = botao("btImprimir", QStringLiteral("Imprimir"), std::nullopt);
    menu(btImprimir, {{QStringLiteral("Detalhado"), [this] { ImprimirDetalhado(); }},
                      {QStringLiteral("Resumido"), [this] { ImprimirResumido(); }}});
    relatorios->addWidget(btImprimir);
    relatorios->addStretch();
    // The same report as "Sangria (-)" in the financial group, within reach of the figures.
    connect(btRetiradas, &QPushButton::clicked, this, [this] { AbreRelatorio(RelatorioCaixa::Retiradas); });

    // The figures and the reports scroll inside the window, which fits a 1024x768 screen.
    auto* quadro = new QWidget;
    auto* corpo = new QHBoxLayout(quadro);
    // The figures get three of the five shares of the width, the list and the reports one each.
    corpo->addLayout(lista, 1);
    corpo->addLayout(figuras, 3);
    corpo->addLayout(relatorios, 1);
    auto* rolagem = new QScrollArea;
    rolagem->setObjectName(QStringLiteral("sbCaixaStatus"));
    // Lets the content grow with the window; scroll bars appear only when the window is smaller
    // than the content needs.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidget(quadro);
    btFechar = new QPushButton(QStringLiteral("Fechar"));
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setAutoDefault(false);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    FechaComEsc(btFechar);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(btFechar);
    // the base form's column, under its toolbar
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(titulo, 0, Qt::AlignHCenter);
    // Only the scroll area stretches, so the title and the "Fechar" row stay in view at any
    // height.
    layout->addWidget(rolagem, 1);
    layout->addLayout(rodape);
    resize(1010, 700);

    // Connected last, so nothing done to the date fields while the screen is being built starts a
    // query. From here on, a change to either date reloads the list, with the two dates passed on
    // as they stand.
    connect(edData1, &QDateEdit::dateChanged, this, [this] { FiltraCaixaData(); });
    connect(edData2, &QDateEdit::dateChanged, this, [this] { FiltraCaixaData(); });
}

// The constructor's query runs before the window is visible, so it leaves the user columns hidden.
// They are revealed here for a user with one of the roles; later queries find the window visible
// and keep them shown by themselves.
void TfrmCaixaStatus::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    if (!PapelUsuarioLogado().algum())
        return;
    for (const QString& coluna : kColunasUsuario)
        grCaixa->setColumnHidden(dsCaixa->columnIndex(coluna), false);
    // The widths are worked out again because two more columns have just appeared.
    alargaAosTitulos(*grCaixa);
}

// Reloads the sessions and then brings the grid back in line with them: captions, hidden columns,
// widths and selection. The captions and the hiding go by column name, so they do not depend on
// the order of the query's columns.
void TfrmCaixaStatus::FiltraCaixaData()
{
    qrCaixa_ = CaixasDoPeriodo(RecProj.iEmp, edData1->date(), edData2->date());
    // AbreRelatorio does nothing until this is set.
    carregado_ = true;
    dsCaixa->mostra(qrCaixa_);
    QStringList captions;
    // One caption per column, in the result's order, because the model takes them by position.
    // Columns without a title of their own keep their name; they are hidden below.
    for (int c = 0; c < qrCaixa_.columnCount(); ++c) {
        const QString nome = qrCaixa_.columnName(c);
        captions << (nome == QLatin1String("data_abertura")             ? QStringLiteral("Abertura")
                     : nome == QLatin1String("data_fechamento")         ? QStringLiteral("Fechamento")
                     : nome == QLatin1String("nome_usuario")            ? QStringLiteral("Usuário")
                     : nome == QLatin1String("nome_usuario_fechamento") ? QStringLiteral("Usuário Fechamento")
                                                                        : nome);
    }
    dsCaixa->setCaptions(captions);
    // False during the constructor's call, whatever the role; showEvent makes up for it.
    const bool comUsuarios = isVisible() && PapelUsuarioLogado().algum();
    for (int c = 0; c < qrCaixa_.columnCount(); ++c) {
        const QString nome = qrCaixa_.columnName(c);
        grCaixa->setColumnHidden(c, !kColunasLista.contains(nome) && !(comUsuarios && kColunasUsuario.contains(nome)));
    }
    // the opening's date and time shown whole
    alargaAosTitulos(*grCaixa);
    // Selects the last row: with 12 sessions, row 11. With none it passes -1, which selects
    // nothing and blanks the figures.
    SetLinhaAtual(qrCaixa_.rowCount() - 1);
}

// Gives -1 when no row is current. The upper bound matters because FiltraCaixaData replaces
// qrCaixa_ before the grid is told: a current row left from a longer list could lie past the end
// of the new result.
int TfrmCaixaStatus::linhaAtual() const
{
    const int linha = grCaixa->currentIndex().row();
    return linha >= 0 && linha < qrCaixa_.rowCount() ? linha : -1;
}

void TfrmCaixaStatus::SetLinhaAtual(int linha)
{
    // The index is placed on the opening date, a column that is never hidden.
    if (linha >= 0)
        grCaixa->setCurrentIndex(dsCaixa->index(linha, dsCaixa->columnIndex(kColunasLista.front())));
    // Called directly too, because a negative row changes no selection and so sends no signal, and
    // the edits would keep the figures of the previous list. When the signal does come, the second
    // fill only writes the same text.
    mostraFiguras();
}

// Writes the current row into the edits, or blanks them all when there is none. Every column
// looked up was registered by montaTela from these same tables; a table added here but not built
// there would yield a null edit and crash.
void TfrmCaixaStatus::mostraFiguras()
{
    const int linha = linhaAtual();
    const auto mostra = [&](const auto& lista) {
        for (const Campo& c : lista)
            campos.value(QLatin1String(c.coluna))->setText(linha < 0 ? QString() : textoCampo(qrCaixa_, linha, c));
    };
    mostra(kFiguras);
    mostra(kQuantidades);
    mostra(kSessao);
}

// Gives the selected session as a value of its own, or nullopt after showing the caller's message,
// so callers just return without another warning.
std::optional<StatusCaixa> TfrmCaixaStatus::caixaSelecionado(const QString& mensagemVazio) const
{
    const int linha = linhaAtual();
    if (qrCaixa_.rowCount() == 0 || linha < 0) {
        informar(mensagemVazio);
        return std::nullopt;
    }
    return StatusCaixa::daLinha(qrCaixa_, linha);
}

// The steps run from cheap to costly: right, selection, query, and only then the document. Each
// refusal ends the call before the next step starts.
void TfrmCaixaStatus::AbreRelatorio(RelatorioCaixa relatorio)
{
    // the cash right as it is now at each report, not as it was when the form opened
    if (!carregado_ || !AcessoNoAto({QStringLiteral("b_acesso_caixa")}))
        return;
    const auto caixa = caixaSelecionado(QStringLiteral("Não existe caixa selecionado para consultar!"));
    if (!caixa)
        return;
    // The rows are fetched now, for this session and company, while the session's own data comes
    // from the list as it was last loaded.
    const db::Result linhas = AbreConsultaCaixa(ConsultaDoRelatorio(relatorio), caixa->id_caixa, caixa->id_empresa);
    // An empty report is announced and never reaches the preview.
    if (linhas.rowCount() == 0) {
        informar(QStringLiteral("Não existem dados para exibir neste relatório!"));
        return;
    }
    try {
        report::ReportJob job(TituloRelatorio(relatorio));
        job.add(DocumentoRelatorioCaixa(relatorio, *caixa, linhas));
        const auto previa = job.createPreview(this, {sCamImpCaixa, 1});
        // Modal, so the job and the preview, both local to this block, stay alive until the user
        // closes it.
        executarModal(*previa);
    } catch (const report::ReportError& e) {
        mostrarErro(e.message());
    }
}

// The summary is composed from the selected row alone, with no further query here, so it shows the
// figures as the list last loaded them.
void TfrmCaixaStatus::ImprimirResumido()
{
    if (!AcessoNoAto({QStringLiteral("b_acesso_caixa")}))
        return;
    const auto caixa = caixaSelecionado(QStringLiteral("Não existe caixa selecionado para imprimir!"));
    if (!caixa)
        return;
    TfrmVisualizaRelatorioTexto visualizacao(this, QStringLiteral("CAIXA"), TextoResumoCaixa(*caixa, numero_colunas_impressora));
    executarModal(visualizacao);
}

// Unlike the summary, this loads the session's details at the moment of printing, and the text is
// built from them without the printer's column count being passed.
void TfrmCaixaStatus::ImprimirDetalhado()
{
    if (!AcessoNoAto({QStringLiteral("b_acesso_caixa")}))
        return;
    const auto caixa = caixaSelecionado(QStringLiteral("Não existe caixa selecionado para imprimir!"));
    if (!caixa)
        return;
    TfrmVisualizaRelatorioTexto visualizacao(this, QStringLiteral("CAIXA"), TextoCaixaDetalhado(CarregaCaixaDetalhado(*caixa)));
    executarModal(visualizacao);
}

}  // namespace qvx::caixa
