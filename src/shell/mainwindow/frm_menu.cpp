#include "shell/mainwindow/frm_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "shell/db/db_error.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/chaves_configuracao.h"
#include "shell/settings/terminal_settings.h"
#include "shell/startup/abre_database.h"
#include "shell/ufuncoes.h"
#include "shell/widgets/clickable_panel.h"

namespace qvx {

TfrmMenu* frmMenu = nullptr;

namespace {

constexpr int kIntervaloStatus = 30000;
constexpr int kIntervaloFilaImpressao = 15000;
const QString kUndefinedTable = QStringLiteral("42P01");
const QString kUndefinedColumn = QStringLiteral("42703");

// Control names of the ribbon's drop-down buttons, by caption.
QString nomeMenu(const QString& caption)
{
    if (caption == QLatin1String("Mais relatórios"))
        return QStringLiteral("btMaisRelatorios");
    if (caption == QLatin1String("Exportação para balanças"))
        return QStringLiteral("btExportacaoBalancas");
    return {};
}

// A caption of more than one word on two lines, broken where the longer line is shortest:
// a button then takes about half the width its caption would on one line, so a tab fits a
// 1024 px screen with its captions whole instead of scrolling sideways.
QString legendaEmDuasLinhas(const QString& caption, const QFontMetrics& metricas)
{
    const QStringList palavras = caption.simplified().split(QLatin1Char(' '));
    if (palavras.size() < 2)
        return caption.trimmed();
    QString melhor;
    int menorLargura = std::numeric_limits<int>::max();
    for (qsizetype corte = 1; corte < palavras.size(); ++corte) {
        const QString primeira = palavras.mid(0, corte).join(QLatin1Char(' '));
        const QString segunda = palavras.mid(corte).join(QLatin1Char(' '));
        const int largura = std::max(metricas.horizontalAdvance(primeira), metricas.horizontalAdvance(segunda));
        if (largura < menorLargura) {
            menorLargura = largura;
            melhor = primeira + QLatin1Char('\n') + segunda;
        }
    }
    return melhor;
}

QToolButton* botaoRibbon(const QString& name, const QString& caption, QWidget* parent)
{
    auto* botao = new QToolButton(parent);
    botao->setObjectName(name);
    botao->setText(legendaEmDuasLinhas(caption, botao->fontMetrics()));
    botao->setAccessibleName(caption.trimmed());
    botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
    botao->setAutoRaise(true);
    // Never narrower than its caption.
    botao->setMinimumSize(std::max(56, botao->sizeHint().width()), botao->sizeHint().height());
    return botao;
}

// A group's buttons stand in two rows, filled column by column: with the captions on two
// lines this halves a row's width again, so the widest tab (the registers') fits 1024 px.
void poeNaFaixa(QGridLayout& botoes, QToolButton* botao)
{
    const int posicao = botoes.count();
    botoes.addWidget(botao, posicao % 2, posicao / 2);
}

// The number of products that pass `filtro`; 0 while the product table (or its state
// column) is not in the schema yet.
int contaProdutos(db::Connection& conexao, const QString& filtro)
{
    db::Query q(conexao);
    q.setSql(QStringLiteral("Select count(mat_001) as qtde from materiais") + filtro);
    try {
        q.open();
    } catch (const db::DbError& e) {
        if (e.sqlstate() == kUndefinedTable || e.sqlstate() == kUndefinedColumn)
            return 0;
        throw;
    }
    return q.fieldByName(QStringLiteral("qtde")).asInteger();
}

}  // namespace

TfrmMenu::TfrmMenu(QWidget* parent) : QMainWindow(parent), qrEmpresa(conexao)
{
    frmMenu = this;
    try {
        conexaoAnterior_ = &db::mainConnection();
    } catch (const db::DbError&) {
        conexaoAnterior_ = nullptr;
    }

    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("ERP - Quorvix"));
    setWindowState(Qt::WindowMaximized);

    auto* centro = new QWidget(this);
    auto* coluna = new QVBoxLayout(centro);
    criaRibbon();
    coluna->addWidget(dxRibbon1);

    tpCaixaStatus = new ClickablePanel(centro);
    tpCaixaStatus->setObjectName(QStringLiteral("tpCaixaStatus"));
    tpCaixaStatus->setMinimumSize(420, 160);
    connect(tpCaixaStatus, &ClickablePanel::clicked, this,
            [this] { ExecutaProtegido([this] { tpCaixaStatusClick(); }); });

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(tpCaixaStatus, 0, Qt::AlignTop);
    corpo->addStretch();
    corpo->addWidget(criaPainelProdutos(), 0, Qt::AlignTop);
    coluna->addLayout(corpo);
    coluna->addStretch();
    coluna->addWidget(criaRodape());
    setCentralWidget(centro);

    tmStatus = new QTimer(this);
    tmStatus->setObjectName(QStringLiteral("tmStatus"));
    tmStatus->setInterval(kIntervaloStatus);
    // The timers' handlers show what they raise; the next tick comes as usual.
    connect(tmStatus, &QTimer::timeout, this, [this] { ExecutaProtegido([this] { tmStatusTimer(); }); });
    tmStatus->start();

    TmImpMobile = new QTimer(this);
    TmImpMobile->setObjectName(QStringLiteral("TmImpMobile"));
    TmImpMobile->setInterval(kIntervaloFilaImpressao);
    connect(TmImpMobile, &QTimer::timeout, this, [this] { ExecutaProtegido([this] { TmImpMobileTimer(); }); });

    tmStatusTimer();
}

TfrmMenu::~TfrmMenu()
{
    cdsConexao.fechar();
    try {
        if (&db::mainConnection() == &conexao)
            db::setMainConnection(conexaoAnterior_);
    } catch (const db::DbError&) {
        // no main connection: nothing to hand back
    }
    if (frmMenu == this)
        frmMenu = nullptr;
}

void TfrmMenu::closeEvent(QCloseEvent* event)
{
    // Every other window is closed first, so each asks its own questions; one that refuses
    // keeps the program, and its main window, running. Then every event loop ends, the
    // loops of the modal screens too: a window left open (or one that never had a parent)
    // would keep the program alive without its main window.
    QList<QPointer<QWidget>> janelas;  // a window closed may take others with it
    for (QWidget* janela : QApplication::topLevelWidgets())
        janelas << janela;
    for (const QPointer<QWidget>& janela : janelas) {
        if (!janela || janela == this || !janela->isVisible())
            continue;
        if (!janela->close()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();  // a no-op outside the program's own event loop
}

void TfrmMenu::criaRibbon()
{
    dxRibbon1 = new QTabWidget(this);
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    dxRibbon1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    for (const RibbonTab& aba : ribbonTabs()) {
        // A tab wider than the screen (a larger font than the usual) scrolls instead of
        // widening the window.
        auto* rolagem = new QScrollArea(dxRibbon1);
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setWidgetResizable(true);
        rolagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* pagina = new QWidget(rolagem);
        pagina->setObjectName(aba.name);
        rolagem->setWidget(pagina);
        auto* linha = new QHBoxLayout(pagina);
        linha->setContentsMargins(4, 2, 4, 2);
        QHash<QString, QGroupBox*> grupos;
        QHash<QString, QGridLayout*> botoesDoGrupo;
        QHash<QString, QMenu*> menus;
        for (const RibbonCommand& comando : ribbonCommands()) {
            if (comando.tab != aba.caption)
                continue;
            QGroupBox*& grupo = grupos[comando.group];
            if (!grupo) {
                grupo = new QGroupBox(comando.group, pagina);
                // The style draws a group's title in bold, wider than the box measures it: a
                // strut of that width under the buttons' row keeps the title whole. A minimum
                // width set on the box instead would override its layout's, and a tab short of
                // room would lay the buttons over each other, a caption over the next button.
                QFont negrito = grupo->font();
                negrito.setBold(true);
                auto* coluna = new QVBoxLayout(grupo);
                coluna->setSpacing(0);
                coluna->setContentsMargins(2, 2, 2, 2);
                coluna->addSpacerItem(new QSpacerItem(
                    QFontMetrics(negrito).horizontalAdvance(comando.group + QStringLiteral("   ")) +
                        2 * grupo->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, grupo),
                    0, QSizePolicy::Minimum, QSizePolicy::Fixed));
                auto* botoes = new QGridLayout;
                botoes->setSpacing(0);
                coluna->addLayout(botoes);
                botoesDoGrupo.insert(comando.group, botoes);
                linha->addWidget(grupo);
            }
            QGridLayout* botoes = botoesDoGrupo.value(comando.group);
            const RibbonCommand* alvo = &comando;
            if (comando.menu.isEmpty()) {
                QToolButton* botao = botaoRibbon(comando.name, comando.caption, grupo);
                poeNaFaixa(*botoes, botao);
                connect(botao, &QToolButton::clicked, this,
                        [this, alvo] { ExecutaProtegido([this, alvo] { executaComando(*alvo); }); });
                continue;
            }
            QMenu*& menu = menus[comando.menu];
            if (!menu) {
                QToolButton* botao = botaoRibbon(nomeMenu(comando.menu), comando.menu, grupo);
                botao->setPopupMode(QToolButton::InstantPopup);
                menu = new QMenu(botao);
                botao->setMenu(menu);
                poeNaFaixa(*botoes, botao);
            }
            QAction* acao = menu->addAction(comando.caption);
            acao->setObjectName(comando.name);
            connect(acao, &QAction::triggered, this,
                    [this, alvo] { ExecutaProtegido([this, alvo] { executaComando(*alvo); }); });
        }
        linha->addStretch();
        rolagem->setMinimumHeight(pagina->sizeHint().height() + rolagem->horizontalScrollBar()->sizeHint().height());
        dxRibbon1->addTab(rolagem, aba.caption);
    }
    setAbaVisivel(kAbaGraficos, false);
}

QWidget* TfrmMenu::criaPainelProdutos()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(Panel1);
    auto* titulo = new QLabel(QStringLiteral("PRODUTOS EM ESTOQUE"), Panel1);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    lblQtdeProdutoEstoque = new QLabel(QStringLiteral("0"), Panel1);
    lblQtdeProdutoEstoque->setObjectName(QStringLiteral("lblQtdeProdutoEstoque"));
    QFont grande = negrito;
    grande.setPointSize(negrito.pointSize() * 2);
    lblQtdeProdutoEstoque->setFont(grande);
    lblQtdeProdutoAtivo = new QLabel(Panel1);
    lblQtdeProdutoAtivo->setObjectName(QStringLiteral("lblQtdeProdutoAtivo"));
    lblQtdeProdutoInativo = new QLabel(Panel1);
    lblQtdeProdutoInativo->setObjectName(QStringLiteral("lblQtdeProdutoInativo"));
    layout->addWidget(titulo);
    layout->addWidget(lblQtdeProdutoEstoque);
    layout->addWidget(lblQtdeProdutoAtivo);
    layout->addWidget(lblQtdeProdutoInativo);
    Panel1->hide();
    return Panel1;
}

// The footer tells when the main connection's server stops answering and when it is back.
// The main connection runs on the window's thread only, so the label is set right there.
void TfrmMenu::acompanhaServidor(QLabel* rotulo)
{
    const QPointer<QLabel> alvo(rotulo);
    db::Connection::addReachHook([alvo](db::Connection& c, bool alcancavel) {
        if (!alvo || &c != &db::mainConnection())
            return;
        alvo->setText(alcancavel ? kServidorDeVolta : kServidorSemResposta);
        alvo->setStyleSheet(alcancavel ? QString() : QStringLiteral("color: #b00000; font-weight: bold;"));
    });
}

QWidget* TfrmMenu::criaRodape()
{
    auto* rodape = new QFrame(this);
    rodape->setObjectName(QStringLiteral("pnRodape"));
    rodape->setFrameShape(QFrame::StyledPanel);
    auto* linha = new QHBoxLayout(rodape);
    lbVersao = new QLabel(rodape);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));
    lblUsuario = new QLabel(rodape);
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    lbServidor = new QLabel(rodape);
    lbServidor->setObjectName(QStringLiteral("lbServidor"));
    acompanhaServidor(lbServidor);
    imgLogoRodape = new QPushButton(kNomeSoftwareHouse, rodape);
    imgLogoRodape->setObjectName(QStringLiteral("imgLogoRodape"));
    imgLogoRodape->setFlat(true);
    imgLogoRodape->setCursor(Qt::PointingHandCursor);
    QFont logo = imgLogoRodape->font();
    logo.setBold(true);
    logo.setItalic(true);
    imgLogoRodape->setFont(logo);
    connect(imgLogoRodape, &QPushButton::clicked, this, &TfrmMenu::abreSiteFabricante);
    linha->addWidget(lbVersao);
    linha->addStretch();
    linha->addWidget(lblUsuario);
    linha->addStretch();
    linha->addWidget(lbServidor);
    linha->addStretch();
    linha->addWidget(imgLogoRodape);
    return rodape;
}

int TfrmMenu::indiceAba(const QString& caption) const
{
    for (int i = 0; i < dxRibbon1->count(); ++i)
        if (dxRibbon1->tabText(i) == caption)
            return i;
    return -1;
}

void TfrmMenu::setAbaVisivel(const QString& caption, bool visivel)
{
    const int i = indiceAba(caption);
    if (i >= 0)
        dxRibbon1->setTabVisible(i, visivel);
}

bool TfrmMenu::FormCreate()
{
    lbVersao->setText(QStringLiteral("Versão ") + GetFileVersion(QCoreApplication::applicationFilePath()));
    TmImpMobile->stop();
    // Dates are written day, month, year throughout the program by brformat.h.
    if (!AbreDATABASE())
        return false;
    RecProj.iVendedorIfood = 100;
    AbreXMLCFG();
    setAbaVisivel(kAbaRelatorios, false);
    return true;
}

bool TfrmMenu::FormShow()
{
    if (!conexao.isOpen() || !Chama_Login())
        return false;
    BackupAutomatico();
    abreEmpresa();
    if (!qrEmpresa.isEmpty()) {
        RecProj.sEmpFantasia = qrEmpresa.fieldByName(QStringLiteral("emp_003")).asString();
        RecProj.iCupomNotaFiscal = qrEmpresa.fieldByName(QStringLiteral("cupom_nota_fiscal")).asInteger();
        RecProj.dPorcentagemIfood = qrEmpresa.fieldByName(QStringLiteral("porcentagem_ifood")).asFloat();
        RecProj.sCnpjContabil = qrEmpresa.fieldByName(QStringLiteral("cnpj_contabil")).asString();
    }
    carregaCaixaUsuario();
    dxRibbon1->setCurrentIndex(indiceAba(kAbaVendas));
    tmStatusTimer();
    AlternaLojaRestaurante();
    TmImpMobile->start();
    if (RecProj.isUsuarioMaster || RecProj.isUsuarioAdmin) {
        ExibirEstoqueProduto();
        Panel1->show();
        setAbaVisivel(kAbaRelatorios, true);
    }
    if (servicosMenu().criaFormsRestaurante)
        servicosMenu().criaFormsRestaurante(*this);
    return true;
}

bool TfrmMenu::AbreDATABASE()
{
    if (!qvx::AbreDATABASE(conexao, cdsConexao, this))
        return false;
    db::setMainConnection(&conexao);
    return true;
}

void TfrmMenu::AbreXMLCFG() { settings::prepararConfiguracaoTerminal(cdsCFG); }

bool TfrmMenu::Chama_Login()
{
    const auto& login = servicosMenu().chamaLogin;
    return login && login(*this);
}

void TfrmMenu::BackupAutomatico()
{
    if (servicosMenu().backupAutomatico)
        servicosMenu().backupAutomatico(*this);
}

void TfrmMenu::carregaCaixaUsuario()
{
    if (servicosMenu().carregaCaixaUsuario)
        servicosMenu().carregaCaixaUsuario(*this);
}

void TfrmMenu::abreEmpresa()
{
    qrEmpresa.close();
    qrEmpresa.setSql(kSqlEmpresa);
    qrEmpresa.param(QStringLiteral("EMP"), RecProj.iEmp);
    qrEmpresa.open();
}

void TfrmMenu::tmStatusTimer()
{
    const bool aberto = RecProj.iIDCaixa != 0;
    tpCaixaStatus->setText(aberto ? QStringLiteral("CAIXA ABERTO") : QStringLiteral("CAIXA FECHADO"));
    tpCaixaStatus->setColor(aberto ? kCorCaixaAberto : kCorCaixaFechado);
    lblUsuario->setText(QStringLiteral("Usuário: ") + RecProj.sUsuario);
}

void TfrmMenu::TmImpMobileTimer()
{
    if (servicosMenu().filaImpressao)
        servicosMenu().filaImpressao(*this);
}

void TfrmMenu::AlternaLojaRestaurante()
{
    const bool restaurante = !qrEmpresa.isActive() || qrEmpresa.isEmpty()
                             || qrEmpresa.fieldByName(QStringLiteral("ramo_atividade")).asInteger() == 0;
    for (const QString& nome : {QStringLiteral("btVendaMesas"), QStringLiteral("btVendaComanda"),
                                QStringLiteral("btVendaBalcao"), QStringLiteral("btVendaTouch"),
                                QStringLiteral("btVendaMonitorPreparo"), QStringLiteral("btVendaMonitorEntrega"),
                                QStringLiteral("btCadMesas")})
        if (auto* botao = dxRibbon1->findChild<QToolButton*>(nome))
            botao->setVisible(restaurante);
    if (auto* nfe = dxRibbon1->findChild<QToolButton*>(QStringLiteral("btVendaNFe")))
        nfe->setVisible(true);
}

void TfrmMenu::ExibirEstoqueProduto()
{
    lblQtdeProdutoEstoque->setText(QString::number(contaProdutos(conexao, {})));
    lblQtdeProdutoAtivo->setText(QStringLiteral("Produtos ativos: ")
                                 + QString::number(contaProdutos(conexao, QStringLiteral(" where sit_001 = 4"))));
    lblQtdeProdutoInativo->setText(QStringLiteral("Produtos inativos: ")
                                   + QString::number(contaProdutos(conexao, QStringLiteral(" where sit_001 = 3"))));
}

// Before AbreXMLCFG there is no settings file to read: the defaults hold.
QString TfrmMenu::LerString(const QString& sNome, const QString& Default)
{
    return cdsCFG.fileName().isEmpty() ? Default : cdsCFG.readString(sNome, Default);
}

bool TfrmMenu::LerBoolean(const QString& sNome, bool Default)
{
    return cdsCFG.fileName().isEmpty() ? Default : cdsCFG.readBoolean(sNome, Default);
}

void TfrmMenu::executaComando(const RibbonCommand& comando)
{
    abreTelaDoComando(comando);
    // A screen may have opened or closed the cash session, or created products: the panels
    // follow at once instead of at the timer's next tick or the next showing.
    tmStatusTimer();
    if (!Panel1->isHidden())
        ExibirEstoqueProduto();
}

void TfrmMenu::abreTelaDoComando(const RibbonCommand& comando)
{
    ScreenRegistry& telas = ScreenRegistry::instance();
    switch (comando.kind) {
    case RibbonCommand::Kind::Exit:
        close();
        return;
    case RibbonCommand::Kind::CounterSale: {
        const QString tela = LerBoolean(QStringLiteral("CKBALCAOMODOTOUCH"), false) ? kTelaVendaBalcaoTouch
                                                                                      : kTelaVendaBalcao;
        telas.open(tela, this, comando.args, comando.caption);
        return;
    }
    case RibbonCommand::Kind::Settings:
        if (telas.open(comando.screen, this, comando.args, comando.caption)) {
            abreEmpresa();
            AlternaLojaRestaurante();
        }
        return;
    case RibbonCommand::Kind::Screen:
        telas.open(comando.screen, this, comando.args, comando.caption);
        return;
    }
}

void TfrmMenu::tpCaixaStatusClick()
{
    const QString nome = RecProj.iIDCaixa == 0 ? QStringLiteral("btAberturaCaixa") : QStringLiteral("btCaixaAtual");
    for (const RibbonCommand& comando : ribbonCommands())
        if (comando.name == nome)
            return executaComando(comando);
}

void TfrmMenu::abreSiteFabricante()
{
    const QString site = LerString(kChaveSiteFabricante, QString()).trimmed();
    if (site.isEmpty())
        return;
    const QUrl url = QUrl::fromUserInput(site);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

void TfrmMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    case Qt::Key_Escape: focusPreviousChild(); return;
    default: QMainWindow::keyPressEvent(event);
    }
}

}  // namespace qvx
