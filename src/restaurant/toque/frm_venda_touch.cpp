/*
 * Shows a touch map of tables or tabs and runs the steps of a sale on the chosen one: opening,
 * items, pre-bill, closing, reopening, transfer and cancelling. AtualizaMapa is the centre: it
 * reloads the rows, settles which one is current, draws the pads, loads that row's items and then
 * enables the actions, and the last step needs the item count from the one before. A pad, a typed
 * number or the pad menu moves atual_, and the steps work from the row it names. Rows are replaced
 * at each refresh, so a step copies what it needs before it opens a dialog, checks again after a
 * password where one may be asked, and refreshes the map when it ends.
 */
#include "restaurant/toque/frm_venda_touch.h"

#include <QPointer>
#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "restaurant/config_mesa.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/toque/frm_venda_touch_abertura.h"
#include "restaurant/toque/insercao_touch.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/flags_usuario.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/kit_touch.h"
#include "sales/direitos_venda.h"
#include "shell/situacoes.h"
#include "shell/users/acesso_no_ato.h"

namespace qvx::restaurante {
namespace {

const QString kVendaTouchCaption = QStringLiteral("SISTEMA DE GERENCIAMENTO DE MESA");

// The row chosen before a modal step (a password, a question, a screen) still names the
// table's or tab's open sale: the map may refresh while the step is open. Says so when not.
bool vendaTouchAindaDaLinha(const LinhaMapaTouch& l)
{
    // Callers hand over their own copy of the row, so the check is about the sale the user chose
    // and not about the row that is current by now.
    if (VendaAbertaDoDestino(l.id_venda, DestinoDaLinhaTouch(l)))
        return true;
    avisar(kVendaDestinoAlterada, kVendaTouchCaption);
    return false;
}
// The side of a pad's cell in pixels. desenhaMapa draws the picture two pixels smaller, 62 by 62,
// so it does not fill the cell to its edge.
constexpr int kVendaTouchCelula = 64;

// A pad's state as its picture shows it: the picture file under imagens/ when there is
// one, else the state's colour drawn here, with the pad's name over it.
struct EstadoPadTouch {
    // UTF-8 text written on the pad; it points to a literal, so copies of the struct need no
    // ownership.
    const char* nome;
    // A path relative to the program's base folder, resolved when the pad is drawn.
    const char* arquivo;
    QColor cor;
};

// Picks name, picture and colour from the status, and for 4 and 19 from the kind too: those count
// only for a row with a table. Status 8 shows "Ocupada" for tables and tabs alike, while status 4
// with id_mesa 0 falls through to "Fechada".
EstadoPadTouch estadoPadTouch(const LinhaMapaTouch& l)
{
    const bool mesa = l.id_mesa != 0;
    switch (l.status) {
    case 4:
        if (mesa)
            return {"Livre", "imagens/mesa_livre.png", QColor(76, 175, 80)};
        // Leaves the switch for the closed state at the end; without it a tab with status 4 would
        // run into the next case.
        break;
    case 19:
        if (mesa)
            return {"Reservada", "imagens/mesa_reservada.png", QColor(66, 133, 244)};
        break;
    case 8: return {"Ocupada", "imagens/mesa_ocupada.png", QColor(229, 57, 53)};
    case 15: return {"Ag. Limpeza", "imagens/mesa_limpeza.png", QColor(251, 192, 45)};
    default: break;
    }
    // The fallback for each status not returned above, among them 21, the one ReabrirMesa accepts.
    return {"Fechada", "imagens/mesa_fechada.png", QColor(117, 117, 117)};
}

// Paints in layers: a clear ground, the picture or a coloured box, the table's name, and the
// state's name at the foot. lado is the side in pixels and pontos the type size of the name alone.
QPixmap desenhoPadTouch(const LinhaMapaTouch& l, int lado, int pontos)
{
    const EstadoPadTouch e = estadoPadTouch(l);
    QPixmap p(lado, lado);
    // A new pixmap holds undefined pixels. Clearing it also leaves the corners outside the rounded
    // box see-through.
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    // A file that is absent or unreadable gives a null pixmap and no error, and that null decides
    // between picture and drawn box, and later the text colour.
    const QPixmap arquivo(environment::pathUnderBase(QString::fromLatin1(e.arquivo)));
    if (!arquivo.isNull()) {
        pintor.drawPixmap(p.rect(), arquivo);
    } else {
        pintor.setPen(e.cor.darker(140));
        pintor.setBrush(e.cor);
        // The half pixel puts the one-pixel outline on pixel centres; on the bare rectangle it
        // would be smeared over two pixels and cut at the edge.
        pintor.drawRoundedRect(QRectF(p.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    QFont nome;
    nome.setPointSize(pontos);
    nome.setBold(true);
    pintor.setFont(nome);
    // Black is for the drawn yellow box of status 15, where white would be hard to read. With a
    // picture file, or any other colour, the text is white.
    pintor.setPen(arquivo.isNull() && l.status == 15 ? Qt::black : Qt::white);
    // Keeps the lowest 14 pixels free for the state's name: of a 62 by 62 pad the name gets 58 by
    // 46, wrapped and centred.
    const QRect texto = p.rect().adjusted(2, 2, -2, -14);
    pintor.drawText(texto, Qt::AlignCenter | Qt::TextWordWrap, l.nro_nome_mesa);
    QFont estado;
    estado.setPointSize(6);
    pintor.setFont(estado);
    pintor.drawText(p.rect().adjusted(1, 0, -1, -2), Qt::AlignHCenter | Qt::AlignBottom, QString::fromUtf8(e.nome));
    return p;
}

// Reads a yes/no setting of this terminal. The key is looked up in upper case, and false is the
// default handed to the reader.
bool vendaTouchConfig(const QString& chave)
{
    return LerBooleanConfig(chave.toUpper(), settings::caminhoConfiguracaoTerminal(), false);
}

// Reads a right of the current user from the named column; a flag without a value counts as not
// granted.
bool vendaTouchFlag(const char* coluna)
{
    return flagDoUsuario(RecProj.iUsuario, QString::fromLatin1(coluna)).value_or(false);
}

}  // namespace

// Opens the screen for a user with the touch right and at least one of the table and tab rights,
// provided VerificaCaixaAberto agrees. It returns null otherwise, so the caller must test the
// result. Tables come first; a user with the tab right alone starts on the tabs.
TfrmVendaTouch* TfrmVendaTouch::Create(QWidget* owner)
{
    const bool touch = vendaTouchFlag("b_acesso_venda_touch");
    const bool mesa = vendaTouchFlag("b_acesso_venda_mesa");
    const bool comanda = vendaTouchFlag("b_acesso_venda_comanda");
    if (!VerificaPermissaoAcesso(touch && (mesa || comanda)) || !VerificaCaixaAberto())
        return nullptr;
    auto* t = new TfrmVendaTouch(owner);
    // The rights must be in place before the first view is asked for, since ExibirMesas and
    // ExibirComandas return at once without theirs.
    t->acesso_touch_usuario = touch;
    t->acesso_mesa_usuario = mesa;
    t->acesso_comanda_usuario = comanda;
    if (mesa)
        t->ExibirMesas();
    else
        t->ExibirComandas();
    return t;
}

TfrmVendaTouch::TfrmVendaTouch(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmVendaTouch"));
    setWindowTitle(kVendaTouchCaption);
    // The company's range of tab numbers, null read as 0. OK offers to open a new tab only within
    // it; with both ends 0, tab 5 is refused as nonexistent.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(numero_comanda_inicio, 0), coalesce(numero_comanda_fim, 0) from empresas "
                       "where emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount()) {
        iNroComandaInicio = r.value(0, 0).toInt();
        iNroComandaFim = r.value(0, 1).toInt();
    }
    // Kept as a member because imprimePreConta prints through it for as long as the screen lives.
    relatorios_ = std::make_unique<TfrmControleMesaRelatorios>();
    montaTela();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Defined here, where TfrmControleMesaRelatorios is a complete type, which the unique_ptr needs in
// order to delete it.
TfrmVendaTouch::~TfrmVendaTouch() = default;

// Finds an action by its object name. A name that matches nothing gives null, and the callers use
// the result unchecked, so names here and in montaTela must stay equal.
QAction* TfrmVendaTouch::acao(const char* nome) const { return findChild<QAction*>(QString::fromLatin1(nome)); }

// Builds the widgets by hand. The actions come first because the buttons and the pad menu look
// them up by name while they are being made.
void TfrmVendaTouch::montaTela()
{
    using tela_venda::NovaAcao;
    NovaAcao(this, "acAberturaDeMesa", QStringLiteral("Abertura [F1]"), Qt::Key_F1, &TfrmVendaTouch::AberturaDeMesa);
    NovaAcao(this, "acPesquisarItem", QStringLiteral("Inserir item"), {}, &TfrmVendaTouch::PesquisarItem);
    NovaAcao(this, "acCancelaItem", QStringLiteral("Cancelar item [F3]"), Qt::Key_F3, &TfrmVendaTouch::CancelaItem);
    NovaAcao(this, "acPreFechamentoImprimir", QStringLiteral("&Pré fechamento [F5]"), Qt::Key_F5,
             &TfrmVendaTouch::PreFechamento);
    NovaAcao(this, "acFecharMesa", QStringLiteral("&Fechar mesa [F6]"), Qt::Key_F6, &TfrmVendaTouch::FecharMesa);
    NovaAcao(this, "acTranferenciaMesa", QStringLiteral("Transferir mesa [F8]"), Qt::Key_F8,
             &TfrmVendaTouch::TransferenciaMesa);
    NovaAcao(this, "acTranferenciaItem", QStringLiteral("Tranferir itens [F9]"), Qt::Key_F9,
             &TfrmVendaTouch::TransferenciaItem);
    NovaAcao(this, "acPagamentoAntecipado", QStringLiteral("&Pagamento parcial [F10]"), Qt::Key_F10,
             &TfrmVendaTouch::PagamentoAntecipado);
    NovaAcao(this, "acReabrirMesa", QStringLiteral("Rea&brir mesa [Ctrl+A]"), QKeySequence(Qt::CTRL | Qt::Key_A),
             &TfrmVendaTouch::ReabrirMesa);
    NovaAcao(this, "acCancelaMesa", QStringLiteral("Cancelar venda [Ctrl+W]"), QKeySequence(Qt::CTRL | Qt::Key_W),
             &TfrmVendaTouch::CancelaMesa);
    NovaAcao(this, "acAlterarTituloMesa", QStringLiteral("Alterar nome da mesa"), {},
             &TfrmVendaTouch::AlterarTituloMesa);
    NovaAcao(this, "acLimparMesa", QStringLiteral("Liberar mesa"), {}, &TfrmVendaTouch::LimparMesa);

    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    auto* esquerda = new QVBoxLayout;
    lbModo_ = new QLabel(QStringLiteral("MESA"), this);
    lbModo_->setObjectName(QStringLiteral("lbModo"));
    QFont fm = lbModo_->font();
    fm.setPointSize(fm.pointSize() + 6);
    fm.setBold(true);
    lbModo_->setFont(fm);
    esquerda->addWidget(lbModo_);
    auto* linhaNumero = new QHBoxLayout;
    edNumero = new QLineEdit(this);
    edNumero->setObjectName(QStringLiteral("edNumero"));
    // Nine digits at most, so the largest number, 999999999, still fits an int when OK converts
    // it.
    edNumero->setMaxLength(9);
    edNumero->installEventFilter(this);
    auto* btLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    btLimpar->setObjectName(QStringLiteral("btLimpar"));
    auto* btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // The buttons take no focus, so the number box keeps it and Tecla can tell whether the user is
    // typing there. Without auto-default, Enter does not press one of them by accident.
    for (QPushButton* b : {btLimpar, btOK}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(btLimpar, &QPushButton::clicked, edNumero, &QLineEdit::clear);
    connect(btOK, &QPushButton::clicked, this, &TfrmVendaTouch::OK);
    linhaNumero->addWidget(edNumero, 1);
    linhaNumero->addWidget(btLimpar);
    linhaNumero->addWidget(btOK);
    esquerda->addLayout(linhaNumero);
    auto* teclado = new QGridLayout;
    const QStringList teclas = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("0"), QStringLiteral("Del")};
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas[i], this);
        b->setObjectName(QStringLiteral("btTecla_%1").arg(teclas[i]));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(48, 40);
        // The key's text is copied into the handler, since the list is local to this method and
        // gone when the key is touched.
        connect(b, &QPushButton::clicked, this, [this, t = teclas[i]] { Tecla(t); });
        // Three keys to a row: "0" has index 9 and lands in row 3, column 0, and "Del" with index
        // 10 in row 3, column 1.
        teclado->addWidget(b, i / 3, i % 3);
    }
    esquerda->addLayout(teclado);
    esquerda->addWidget(new QLabel(QStringLiteral("Livre · Ocupada · Fechada · Ag. Limpeza"), this));
    btExibirMesas_ = new QPushButton(QStringLiteral("Exibir Mesas"), this);
    btExibirMesas_->setObjectName(QStringLiteral("btExibirMesas"));
    btExibirComandas_ = new QPushButton(QStringLiteral("Exibir Comandas"), this);
    btExibirComandas_->setObjectName(QStringLiteral("btExibirComandas"));
    auto* btSair = new QPushButton(QStringLiteral("Sair [Esc]"), this);
    btSair->setObjectName(QStringLiteral("btSair"));
    connect(btExibirMesas_, &QPushButton::clicked, this, &TfrmVendaTouch::ExibirMesas);
    connect(btExibirComandas_, &QPushButton::clicked, this, &TfrmVendaTouch::ExibirComandas);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {btExibirMesas_, btExibirComandas_, btSair}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        esquerda->addWidget(b);
    }
    int proxima = 0;
    Q_UNUSED(proxima);
    auto* acoesEsquerda = new QGridLayout;
    auto* acoesDireita = new QGridLayout;
    // Makes a button that mirrors an action. Its object name swaps the two-letter prefix, so
    // "acFecharMesa" gives "btFecharMesa", and the ampersand is dropped from the button's text
    // while the action keeps its own.
    const auto botao = [this](QGridLayout* g, const char* nome, int linha, int coluna) {
        QAction* a = acao(nome);
        auto* b = new QPushButton(a->text().remove(QLatin1Char('&')), this);
        b->setObjectName(QStringLiteral("bt") + QString::fromLatin1(nome).mid(2));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
        // The changed signal reports later changes only, so the present state is copied once here.
        b->setEnabled(a->isEnabled());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // Keeps button and action alike, so aplicaAcoes and the view switches need to change only
        // the action. With the button as context the connection ends when it is destroyed.
        connect(a, &QAction::changed, b, [a, b] {
            b->setEnabled(a->isEnabled());
            b->setText(a->text().remove(QLatin1Char('&')));
        });
        g->addWidget(b, linha, coluna);
    };
    botao(acoesEsquerda, "acAberturaDeMesa", 0, 0);
    botao(acoesEsquerda, "acPesquisarItem", 0, 1);
    botao(acoesEsquerda, "acTranferenciaMesa", 1, 0);
    botao(acoesEsquerda, "acPagamentoAntecipado", 1, 1);
    botao(acoesEsquerda, "acTranferenciaItem", 2, 0);
    botao(acoesEsquerda, "acAlterarTituloMesa", 2, 1);
    botao(acoesEsquerda, "acLimparMesa", 3, 0);
    botao(acoesEsquerda, "acReabrirMesa", 3, 1);
    esquerda->addLayout(acoesEsquerda);
    esquerda->addStretch();
    raiz->addLayout(esquerda);

    grMapa_ = new GradePadsTouch("grMapa", kVendaTouchCelula, kVendaTouchCelula, this);
    grMapa_->setRecuoDesenho(6, 1);
    connect(grMapa_, &GradePadsTouch::tocado, this, &TfrmVendaTouch::TocaPad);
    // MenuPad makes the held pad current before the menu shows; for an index outside the map it
    // returns null and nothing opens. popup returns at once and does not wait for a choice.
    connect(grMapa_, &GradePadsTouch::menuPedido, this, [this](int indice, const QPoint& onde) {
        if (QMenu* menu = MenuPad(indice))
            menu->popup(onde);
    });
    // One menu serves all the pads. Its entries act on the current row, so it must not be shown
    // without MenuPad having chosen the pad.
    pmMapa_ = new QMenu(this);
    pmMapa_->setObjectName(QStringLiteral("pmMapa"));
    // These are the same action objects as behind the buttons, so the entries follow their enabled
    // state and their table or tab wording.
    for (const char* nome : {"acTranferenciaMesa", "acPagamentoAntecipado", "acAlterarTituloMesa", "acLimparMesa"})
        pmMapa_->addAction(acao(nome));
    connect(grMapa_, &GradePadsTouch::duploToque, this, &TfrmVendaTouch::DuploToquePad);
    raiz->addWidget(grMapa_, 3);

    auto* direita = new QVBoxLayout;
    grItens_ = new QTableWidget(0, 4, this);
    grItens_->setObjectName(QStringLiteral("grItens"));
    grItens_->setHorizontalHeaderLabels(
        {QStringLiteral("Produto"), QStringLiteral("Valor unit."), QStringLiteral("Qtde."), QStringLiteral("Total")});
    grItens_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Fixed columns stay as wide as carregaItens makes them, and the name column stretches over
    // the rest.
    for (int coluna = 1; coluna < 4; ++coluna)
        grItens_->horizontalHeader()->setSectionResizeMode(coluna, QHeaderView::Fixed);
    grItens_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grItens_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grItens_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItens_->setFocusPolicy(Qt::NoFocus);
    grItens_->verticalHeader()->hide();
    direita->addWidget(grItens_, 1);
    lbItem_ = new QLabel(this);
    lbItem_->setObjectName(QStringLiteral("lbItem"));
    lbItem_->setWordWrap(true);
    direita->addWidget(lbItem_);
    lbTotalVendas_ = new QLabel(this);
    lbTotalVendas_->setObjectName(QStringLiteral("lbTotalVendas"));
    lbTotais_ = new QLabel(this);
    lbTotais_->setObjectName(QStringLiteral("lbTotais"));
    direita->addWidget(lbTotalVendas_);
    direita->addWidget(lbTotais_);
    botao(acoesDireita, "acCancelaItem", 0, 0);
    botao(acoesDireita, "acCancelaMesa", 0, 1);
    botao(acoesDireita, "acPreFechamentoImprimir", 1, 0);
    botao(acoesDireita, "acFecharMesa", 1, 1);
    direita->addLayout(acoesDireita);
    raiz->addLayout(direita, 3);
    // Takes just the new row from the signal. It is -1 when the table is emptied, which clears the
    // detail; otherwise column 0 must already hold its item, as carregaItens ensures by filling
    // the rows before it selects one.
    connect(grItens_, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (linha < 0)
            lbItem_->clear();
        else
            lbItem_->setText(grItens_->item(linha, 0)->data(Qt::UserRole).toString());
    });
}

// Turns Return and the keypad's Enter in the number box into OK. Returning true stops the key
// there, so the dialog does not handle it a second time.
bool TfrmVendaTouch::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == edNumero && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            OK();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

// Gives the current row, or null when atual_ is -1 or past the end. The pointer leads into
// linhas_, so it is dead after AtualizaMapa: copy the row or its id before a refresh or a dialog.
const LinhaMapaTouch* TfrmVendaTouch::linhaAtual() const
{
    return atual_ >= 0 && atual_ < int(linhas_.size()) ? &linhas_[size_t(atual_)] : nullptr;
}

QString TfrmVendaTouch::nomeTipo() const { return ehMesa() ? QStringLiteral("mesa") : QStringLiteral("comanda"); }

// Switches the map to tables. The flag read when the screen opened is tested first and then the
// right as it stands now; if either fails, the present view stays untouched.
void TfrmVendaTouch::ExibirMesas()
{
    if (!acesso_mesa_usuario || !acessoNoAto(QStringLiteral("M")))
        return;
    tipoVendaSelecionada = QStringLiteral("M");
    btExibirMesas_->setEnabled(false);
    btExibirComandas_->setEnabled(true);
    lbModo_->setText(QStringLiteral("MESA"));
    acao("acFecharMesa")->setText(QStringLiteral("&Fechar mesa [F6]"));
    acao("acReabrirMesa")->setText(QStringLiteral("Rea&brir mesa [Ctrl+A]"));
    acao("acLimparMesa")->setText(QStringLiteral("Liberar mesa"));
    acao("acAlterarTituloMesa")->setText(QStringLiteral("Alterar nome da mesa"));
    // Both are reset because AtualizaMapa looks for the kept number again: coming from tab 12, the
    // refresh would otherwise select table 12.
    nroMesaSelecionada = 0;
    atual_ = -1;
    AtualizaMapa();
}

// The tab side of the switch. The actions themselves stay the same and only their wording changes,
// which the linked buttons and the menu pick up.
void TfrmVendaTouch::ExibirComandas()
{
    if (!acesso_comanda_usuario || !acessoNoAto(QStringLiteral("C")))
        return;
    tipoVendaSelecionada = QStringLiteral("C");
    btExibirMesas_->setEnabled(true);
    btExibirComandas_->setEnabled(false);
    lbModo_->setText(QStringLiteral("COMANDA"));
    acao("acFecharMesa")->setText(QStringLiteral("&Fechar comanda [F6]"));
    acao("acReabrirMesa")->setText(QStringLiteral("Rea&brir comanda [Ctrl+A]"));
    acao("acLimparMesa")->setText(QStringLiteral("Liberar comanda"));
    acao("acAlterarTituloMesa")->setText(QStringLiteral("Alterar nome da comanda"));
    nroMesaSelecionada = 0;
    atual_ = -1;
    AtualizaMapa();
}

// Ends with items, actions and pads matching the new rows, and makes earlier row pointers invalid.
// If the current row is gone another one becomes current, so a caller that goes on working must
// compare the sale's id.
void TfrmVendaTouch::AtualizaMapa()
{
    // The row with the kept number and kind is current again after the refresh.
    const LinhaMapaTouch* l = linhaAtual();
    // Taken before the rows are cleared, because l points into them. Without a current row the
    // last selected number is used.
    const int nro = l ? l->nro_mesa : nroMesaSelecionada;
    mapa_ = CarregaMapaTouch();
    linhas_.clear();
    // In the tab view a row without a table counts as a tab, whatever its tipo_venda says.
    for (const LinhaMapaTouch& m : mapa_)
        if (m.tipo_venda == tipoVendaSelecionada || (tipoVendaSelecionada == QLatin1String("C") && m.id_mesa == 0))
            linhas_.push_back(m);
    // Starts from the first row, or -1 for an empty map, and then looks for the number. With rows
    // 3, 7 and 9 and a kept 7, atual_ becomes 1; once 7 has left the map it stays 0. A kept 0
    // means nothing to look for.
    atual_ = linhas_.empty() ? -1 : 0;
    if (nro != 0)
        for (size_t i = 0; i < linhas_.size(); ++i)
            if (linhas_[i].nro_mesa == nro)
                atual_ = int(i);
    // The order matters: the items set itensVivos_ and may adjust the kind, and the action rules
    // read both.
    desenhaMapa();
    carregaItens();
    aplicaAcoes();
}

// Rebuilds the whole list of pads in the order of linhas_, so a pad's index is also the row's
// index, which TocaPad, DuploToquePad and MenuPad rely on.
void TfrmVendaTouch::desenhaMapa()
{
    QList<PadTouch> pads;
    for (const LinhaMapaTouch& l : linhas_) {
        // a titled table's longer label in smaller type
        const int pontos = l.obs_mesa.trimmed().isEmpty() ? 12 : 9;
        PadTouch pad{l.nro_nome_mesa + QLatin1Char('\n') + QString::fromUtf8(estadoPadTouch(l).nome), {}, false};
        pad.desenho = desenhoPadTouch(l, kVendaTouchCelula - 2, pontos);
        pad.pontos = pontos;
        pads << pad;
    }
    grMapa_->setPads(pads);
    if (atual_ >= 0)
        grMapa_->setAtual(atual_);
}

// Takes the sale, number and kind from the current row and fills the item table, the detail and
// the totals. It sets itensVivos_ but does not touch the actions, so aplicaAcoes must follow.
void TfrmVendaTouch::carregaItens()
{
    const LinhaMapaTouch* l = linhaAtual();
    vendaSelecionada = l ? l->id_venda : 0;
    // Without a row the last number is kept, so a later refresh can select it again if it comes
    // back.
    nroMesaSelecionada = l ? l->nro_mesa : nroMesaSelecionada;
    if (l)
        tipoVendaSelecionada = l->tipo_venda == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("C");
    // Emptying the table first also resets its current cell, so a row without items leaves no old
    // detail behind.
    grItens_->setRowCount(0);
    itensVivos_ = 0;
    // A row without an open sale, such as a free table, has nothing to query: the list stays empty
    // and the count 0.
    if (vendaSelecionada > 0) {
        // Items in situations 0 to 3 are left out, so the count below covers the remaining ones.
        // An item sold by size gets the size after its name: 'G' described as "Grande" shows "
        // (Grande)", and without a description " (G)". The left join keeps items of a company that
        // has no size descriptions.
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select i.ite_001, m.mat_004, m.mat_003 || case when coalesce(i.b_venda_tamanho, false) "
                           "    then ' (' || coalesce(case i.tamanho when 'P' then d.tamanho_p when 'M' then d.tamanho_m "
                           "      when 'G' then d.tamanho_g when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra "
                           "      end, i.tamanho, '') || ')' else '' end, "
                           "  i.ite_003, i.ite_002, i.ite_005, coalesce(i.ite_006, '') "
                           "from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                           "left join desc_tamanho_material d on d.id_empresa = i.emp_001 "
                           "where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3) "
                           "order by i.ite_001"),
            {{QStringLiteral("venda"), vendaSelecionada}, {QStringLiteral("emp"), RecProj.iEmp}});
        grItens_->setRowCount(r.rowCount());
        itensVivos_ = r.rowCount();
        for (int i = 0; i < r.rowCount(); ++i) {
            auto* nome = new QTableWidgetItem(r.text(i, 2));
            // The detail line is stored with the name cell and shown when its row becomes current.
            // All values go into one arg call, so a "%1" inside a product name or a note is not
            // taken for a placeholder.
            nome->setData(Qt::UserRole,
                          QStringLiteral("Item %1   Código %2   %3\nValor unit.: %4   Qtde.: %5   Total item: %6\nObs: %7")
                              .arg(r.text(i, 0), r.text(i, 1), r.text(i, 2), br::number(r.value(i, 3).toDouble()),
                                   br::number(r.value(i, 4).toDouble(), 3), br::number(r.value(i, 5).toDouble()),
                                   r.text(i, 6)));
            grItens_->setItem(i, 0, nome);
            grItens_->setItem(i, 1, new QTableWidgetItem(br::number(r.value(i, 3).toDouble())));
            grItens_->setItem(i, 2, new QTableWidgetItem(br::number(r.value(i, 4).toDouble(), 3)));
            grItens_->setItem(i, 3, new QTableWidgetItem(br::number(r.value(i, 5).toDouble())));
        }
        // Selects the item with the highest number, which also fires the signal that fills the
        // detail label.
        if (r.rowCount())
            grItens_->setCurrentCell(r.rowCount() - 1, 0);
    }
    // the numbers as wide as they need, the name the rest and never less than its characters
    alargaAosTitulos(*grItens_, {1, 2, 3});
    tela_venda::ReservaLarguraDescricao(*grItens_, *grItens_->horizontalHeader(), 0, kCaracteresNomeTouch);
    const bool ocultar = vendaTouchConfig(QStringLiteral("CKOCULTARVALORESMESA"));
    // The total comes from the map's row and is not added up from the items listed, so a step that
    // changes items has to update the sale's total before the map is read.
    const double total = l ? l->valor_venda : 0;
    lbTotalVendas_->setVisible(!ocultar);
    lbTotalVendas_->setText(QStringLiteral("TOTAL VENDAS: %1").arg(br::number(total)));
    lbTotais_->setText(QStringLiteral("Total Produtos: %1   Itens: %2   Itens cancelados: %3")
                           .arg(br::number(total))
                           .arg(l ? l->nro_itens : 0)
                           .arg(l ? l->nro_itens_cacelados : 0));
}

// Turns the row's state into enabled actions. The result is also kept in acoes_, because several
// steps test it themselves when they are called other than through their action.
void TfrmVendaTouch::aplicaAcoes()
{
    const LinhaMapaTouch* l = linhaAtual();
    // The first argument says that there is no row; the status is then passed as 0 and carries no
    // meaning.
    acoes_ = RegrasAcoesTouch(l == nullptr, l ? l->status : 0, ehMesa(), itensVivos_ > 0);
    acao("acAberturaDeMesa")->setEnabled(acoes_.abrir);
    acao("acPesquisarItem")->setEnabled(acoes_.inserirItem);
    acao("acCancelaItem")->setEnabled(acoes_.cancelarItem);
    acao("acPreFechamentoImprimir")->setEnabled(acoes_.preFechar);
    acao("acFecharMesa")->setEnabled(acoes_.fechar);
    acao("acTranferenciaMesa")->setEnabled(acoes_.transferirMesa);
    acao("acTranferenciaItem")->setEnabled(acoes_.transferirItem);
    acao("acPagamentoAntecipado")->setEnabled(acoes_.pagamentoAntecipado);
    acao("acReabrirMesa")->setEnabled(acoes_.reabrir);
    acao("acCancelaMesa")->setEnabled(acoes_.cancelarVenda);
    acao("acAlterarTituloMesa")->setEnabled(acoes_.titulo);
    acao("acLimparMesa")->setEnabled(acoes_.liberar);
}

// Looks for the number among the rows of the present view and makes the first match current. If
// none fits, it returns false and leaves the selection alone. It loads the items but not the
// actions, which the callers apply afterwards.
bool TfrmVendaTouch::selecionaLinha(int nro, const QString& tipo)
{
    for (size_t i = 0; i < linhas_.size(); ++i)
        if (linhas_[i].nro_mesa == nro && (linhas_[i].tipo_venda == tipo || (tipo != QLatin1String("M") &&
                                                                              linhas_[i].id_mesa == 0))) {
            atual_ = int(i);
            grMapa_->setAtual(atual_);
            carregaItens();
            return true;
        }
    return false;
}

void TfrmVendaTouch::esvaziaNumero()
{
    edNumero->clear();
    edNumero->setFocus();
}

// Selects the pad and then reacts to its state as if its number had been typed: a free or reserved
// table brings the question whether to open it.
void TfrmVendaTouch::TocaPad(int indice)
{
    if (indice < 0 || indice >= int(linhas_.size()))
        return;
    atual_ = indice;
    grMapa_->setAtual(indice);
    edNumero->setText(QString::number(linhas_[size_t(indice)].nro_mesa));
    // Has to come before chamaLinha, whose action rules use the item count of the new row.
    carregaItens();
    chamaLinha();
}

// Selects the pad without asking about its state, and releases it when the rules allow that; on
// other pads it goes no further.
void TfrmVendaTouch::DuploToquePad(int indice)
{
    if (indice < 0 || indice >= int(linhas_.size()))
        return;
    atual_ = indice;
    carregaItens();
    // acoes_ still describes the row selected before, so it is worked out again ahead of the test.
    aplicaAcoes();
    if (acoes_.liberar)
        LimparMesa();
}

void TfrmVendaTouch::Tecla(const QString& tecla)
{
    // With the focus elsewhere a digit goes after the number and "Del" only brings the
    // focus back: a stray touch deletes nothing the waiter cannot see being typed.
    if (!edNumero->hasFocus()) {
        edNumero->setFocus();
        // Moving the cursor also drops a selection, so a digit is added and does not replace the
        // number: "12" and a touch on 5 give "125".
        edNumero->setCursorPosition(int(edNumero->text().size()));
        if (tecla == QLatin1String("Del"))
            return;
    }
    if (tecla == QLatin1String("Del"))
        ApagaAntesDoCursorTouch(edNumero);
    else
        InsereNoCursorTouch(edNumero, tecla);
}

// Makes the held pad current and returns the shared menu with its entries enabled for that row.
// Unlike TocaPad it does not call chamaLinha, so holding a free table asks nothing.
QMenu* TfrmVendaTouch::MenuPad(int indice)
{
    if (indice < 0 || indice >= int(linhas_.size()))
        return nullptr;
    atual_ = indice;
    grMapa_->setAtual(indice);
    edNumero->setText(QString::number(linhas_[size_t(indice)].nro_mesa));
    carregaItens();
    aplicaAcoes();
    return pmMapa_;
}

// Acts on the typed number. A row of the present view is selected and handled by its state; an
// unknown tab within the range may be opened; an unknown table is refused, since tables must
// already be on the map.
void TfrmVendaTouch::OK()
{
    const QString texto = edNumero->text().trimmed();
    // An empty box opens nothing: it is filled with the current row's number, and a second OK then
    // acts on that row.
    if (texto.isEmpty()) {
        if (const LinhaMapaTouch* l = linhaAtual())
            edNumero->setText(QString::number(l->nro_mesa));
        aplicaAcoes();
        return;
    }
    // Text that is not a whole number, such as "12a", becomes 0 and is looked up like any other
    // number.
    const int numero = texto.toInt();
    if (selecionaLinha(numero, tipoVendaSelecionada)) {
        chamaLinha();
        return;
    }
    if (!ehMesa()) {
        // Both ends belong to the range: with 1 to 100, tab 100 can be opened and 101 cannot. A
        // tab already on the map was found above and does not reach this test.
        if (numero < iNroComandaInicio || numero > iNroComandaFim) {
            informar(QStringLiteral("Comanda inexistente!"), kVendaTouchCaption);
            esvaziaNumero();
        } else if (perguntarSimNao(QStringLiteral("A comanda ainda não foi aberta, gostaria de abri-la?"),
                                   kVendaTouchCaption)) {
            abre(QStringLiteral("C"), numero);
        } else {
            esvaziaNumero();
        }
    } else {
        esvaziaNumero();
        informar(QStringLiteral("Mesa inexistente!"), kVendaTouchCaption);
    }
    aplicaAcoes();
}

// Decides by status what follows a selection: an occupied row is simply shown, a free or reserved
// table may be opened, and the rest goes to ReabrirMesa. The items must already be loaded.
void TfrmVendaTouch::chamaLinha()
{
    // With the number selected, the next one typed at the keyboard replaces it.
    edNumero->selectAll();
    aplicaAcoes();
    const LinhaMapaTouch* l = linhaAtual();
    if (!l)
        return;
    switch (l->status) {
    case 8:
        return;
    case 4:
        if (perguntarSimNao(QStringLiteral("A mesa ainda não foi aberta, gostaria de abri-la?"), kVendaTouchCaption))
            AberturaDeMesa();
        else
            esvaziaNumero();
        return;
    case 19:
        if (perguntarSimNao(QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?"),
                            kVendaTouchCaption))
            AberturaDeMesa();
        else
            esvaziaNumero();
        return;
    // ReabrirMesa goes on only for status 21, so a table waiting to be cleaned, status 15, is just
    // selected.
    default:
        ReabrirMesa();
    }
}

// Opens a sale and goes straight on to its items. For "M" the current row is the table and comanda
// is ignored; for a tab no row is needed, because its number may not be on the map yet.
void TfrmVendaTouch::abre(const QString& tipoAbertura, int comanda)
{
    // A copy, since the refreshes below can rewrite tipoVendaSelecionada and a caller's reference
    // might name that member.
    const QString tipo = tipoAbertura;
    const LinhaMapaTouch* l = linhaAtual();
    const bool mesa = tipo == QLatin1String("M");
    if ((mesa && !l) || !acessoNoAto(tipo))
        return;
    // copies: the map's rows are replaced by a refresh while the dialogs are open
    const int id_mesa = mesa ? l->id_mesa : 0;
    const int nro = mesa ? l->nro_mesa : comanda;
    // No value means that no sale was opened. The map is refreshed before that is tested, so it is
    // current in both cases.
    const std::optional<AberturaTouch> a = AbreVendaTouch(this, tipo, comanda, id_mesa, mesa ? l->status : 0);
    AtualizaMapa();
    if (!a)
        return;
    // Selects the opened table or tab by number; a new tab was not on the map before, so the
    // refresh could not have kept it.
    selecionaLinha(nro, tipo);
    aplicaAcoes();
    // Either the table's id or the tab's number is filled and the other is 0: a table with id 7
    // gives "M", 7, 0 and tab 35 gives "C", 0, 35.
    const DestinoVenda destino{tipo, id_mesa, mesa ? 0 : comanda};
    // a table opened and left without an item (the insertion cancelled) would stay an empty
    // open sale holding the cash closing back
    if (!LancaItensTouch(this, a->id_venda, tipo, a->id_garcom, destino))
        DescartaVendaAbertaVazia(a->id_venda);
    AtualizaMapa();
}

// Accepts status 4 or 19 and silently ignores the rest. New tabs do not pass here; OK opens them
// by number.
void TfrmVendaTouch::AberturaDeMesa()
{
    const LinhaMapaTouch* l = linhaAtual();
    if (!l || !(l->status == 4 || l->status == 19))
        return;
    abre(QStringLiteral("M"), 0);
}

// Adds items to the current open sale, after a refresh that confirms it is still the same sale and
// still takes items.
void TfrmVendaTouch::PesquisarItem()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0 || !acoes_.inserirItem)
        return;
    // the table as it is now: a bill printed since the map was read (this screen's pre-bill
    // beside the window, or another terminal's) takes no item until the table is reopened
    const int venda = atual->id_venda;
    AtualizaMapa();
    atual = linhaAtual();
    // The id is compared because the refresh may have moved to another row, and items must not
    // land in that row's sale. The message is for a sale that is the same but pre-billed; in other
    // cases the step ends silently.
    if (!atual || atual->id_venda != venda || !acoes_.inserirItem) {
        if (atual && atual->id_venda == venda && atual->status == situacao::kPreFechada)
            informar(QStringLiteral("A conta desta %1 já foi impressa: reabra a %1 (Ctrl+A) para inserir itens.")
                         .arg(nomeTipo()),
                     kVendaTouchCaption);
        return;
    }
    const LinhaMapaTouch l = *atual;
    // The fourth argument is where abre passes the waiter chosen at opening; nobody was chosen
    // here, so it is 0.
    LancaItensTouch(this, l.id_venda, l.tipo_venda, 0, DestinoDaLinhaTouch(l));
    AtualizaMapa();
}

// "M" asks for the table right, and any other kind is treated as a tab.
bool TfrmVendaTouch::acessoNoAto(const QString& tipo)
{
    // the rights as they are now, not as the screen read them when it opened: another
    // terminal may have taken them, or deactivated or dismissed the user
    return AcessoNoAto(DireitosDaVenda(tipo == QLatin1String("M") ? QChar(QLatin1Char('M')) : QChar(QLatin1Char('C')), true));
}

// usuario goes in by reference, and CancelaItem and TransferenciaMesa hand on whatever it holds
// after the call.
bool TfrmVendaTouch::guarda(const QString& coluna, int& usuario) { return AutorizaTouch(coluna, usuario, this); }

// Prints the bill of a sale. aoImprimir may run after this has returned, so it must not hold
// references to a caller's local variables.
bool TfrmVendaTouch::imprimePreConta(int id_venda, std::function<void()> aoImprimir)
{
    return relatorios_->ImprimeVenda(id_venda, false, std::move(aoImprimir));
}

// Opens the item list of the current sale for cancelling. A password is asked for only if the
// settings for this kind of sale demand it.
void TfrmVendaTouch::CancelaItem()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0)
        return;
    if (itensVivos_ == 0) {
        informar(TextoVendaSemItens(atual->id_venda));
        return;
    }
    const LinhaMapaTouch l = *atual;
    // Starts as the current user, who is passed on when no password is required.
    int usuario = RecProj.iUsuario;
    if (LerConfigMesaBool(ConfigMesa::SenhaCancelamentoItens, l.tipo_venda) &&
        !guarda(QStringLiteral("b_cancelamento_mesa"), usuario))
        return;
    // Time may have passed at the password, so the row is checked before anything changes. The map
    // is refreshed either way, so a lost sale also disappears from it.
    if (vendaTouchAindaDaLinha(l)) {
        AbreItensAcoes(this, {l.id_venda, usuario, 3, true, false});
        // Run whatever the outcome of the item screen, and ahead of the refresh, which shows the
        // stored total.
        AtualizaTotalVenda(l.id_venda);
    }
    AtualizaMapa();
}

// Cancels the whole sale. The question and the authorisation are handed to CancelaVendaMesa, which
// therefore sets their order.
void TfrmVendaTouch::CancelaMesa()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0 || !acoes_.cancelarVenda)
        return;
    const int venda = atual->id_venda;
    const bool podeCancelar = vendaTouchFlag("b_cancelamento_mesa");
    // Tables and tabs have separate settings on the terminal, chosen by the present view.
    const bool chave = vendaTouchConfig(ehMesa() ? QStringLiteral("CKEXIGIRSENHACANCELARMESA")
                                                 : QStringLiteral("CKEXIGIRSENHACANCELAMENTOCOMANDA"));
    // The handler refers to local variables, so it must be called before CancelaVendaMesa returns.
    CancelaVendaMesa(
        venda,
        [&](int& usuario) {
            // The password is skipped only when the user has the right and the terminal does not
            // insist. With the setting on, even a user with the right goes through guarda; without
            // the right everybody does.
            if (!chave && podeCancelar)
                return true;
            return guarda(QStringLiteral("b_cancelamento_mesa"), usuario);
        },
        QStringLiteral("Deseja cancelar esta venda?"));
    AtualizaMapa();
}

// Prints the bill and lets the sale become pre-billed. An empty sale is turned away first, then
// come the confirmation and, if set, the password.
void TfrmVendaTouch::PreFechamento()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0 || !acoes_.preFechar)
        return;
    if (itensVivos_ == 0) {
        informar(TextoVendaSemItens(atual->id_venda));
        return;
    }
    const LinhaMapaTouch l = *atual;
    if (!perguntarSimNao(QStringLiteral("Confirma o encerramento da venda atual?")))
        return;
    // Nobody is passed on from here; only the yes or no of guarda counts.
    int usuario = 0;
    if (LerConfigMesaBool(ConfigMesa::SenhaPreFechamento, l.tipo_venda) &&
        !guarda(QStringLiteral("b_permite_prefechamento_mesa_comanda"), usuario))
        return;
    if (vendaTouchAindaDaLinha(l)) {
        // the table turns pre-billed once its printer confirmed the bill, beside the window:
        // the map shows it then, and guards it, without waiting for its next refresh
        const QPointer<TfrmVendaTouch> tela(this);
        // marca runs before the refresh so that the map reads the state it has just set. It may be
        // empty, hence the test, and it runs even if the screen is gone, since the sale must be
        // marked all the same.
        PreFechaVendaMesa(l.id_venda, [this, tela](int id, std::function<void()> marca) {
            return imprimePreConta(id, [tela, marca = std::move(marca)] {
                if (marca)
                    marca();
                if (tela)
                    tela->AtualizaMapa();
            });
        });
    }
    AtualizaMapa();
}

// Leads the current sale to the closing screen. The right to the kind of sale is asked for afresh,
// then the password if set, then whether the row still stands.
void TfrmVendaTouch::FecharMesa()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0 || !acoes_.fechar || !acessoNoAto(atual->tipo_venda))
        return;
    const LinhaMapaTouch l = *atual;
    int usuario = 0;
    if (LerConfigMesaBool(ConfigMesa::SenhaFechamento, l.tipo_venda) &&
        !guarda(QStringLiteral("b_permite_fechamento_mesa_comanda"), usuario))
        return;
    if (!vendaTouchAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    const int venda = l.id_venda;
    QPointer<TfrmVendaTouch> tela(this);
    // Holds copies of the guarded pointer and the id, because it may be called after this method
    // has returned. Without the screen it does nothing.
    const auto abre = [tela, venda] {
        if (!tela)
            return;
        ScreenRegistry::instance().open(QStringLiteral("TfrmControleMesaFechamento"), tela,
                                        {{QStringLiteral("id_venda"), venda}, {QStringLiteral("touch"), true}},
                                        QStringLiteral("Fechamento"));
        tela->AtualizaMapa();
    };
    // True means the closing can begin now. Otherwise the copy of abre handed over is what can
    // still open the screen, for instance after a pre-bill has been printed.
    if (PreparaFechamentoMesa(
            venda, LerConfigMesaBool(ConfigMesa::ExigePreFechamento, l.tipo_venda),
            [this](int id, std::function<void()> aoImprimir) { return imprimePreConta(id, std::move(aoImprimir)); },
            abre))
        abre();
    // Covers the path where abre did not run and so refreshed nothing.
    AtualizaMapa();
}

// Returns without a word unless the status is 21, which is what lets chamaLinha send the remaining
// states here.
void TfrmVendaTouch::ReabrirMesa()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->status != 21)
        return;
    const LinhaMapaTouch l = *atual;
    const bool podeReabrir = vendaTouchFlag("b_reabrir_mesa_comanda");
    const bool chave = LerConfigMesaBool(ConfigMesa::SenhaReabrir, l.tipo_venda);
    // The authorisation is passed as a function, so ReabreVendaMesa chooses when to ask for it. As
    // in CancelaMesa, a user with the right skips the password unless the setting demands it.
    ReabreVendaMesa(l.id_venda, l.tipo_venda, [&] {
        int usuario = 0;
        return (!chave && podeReabrir) || guarda(QStringLiteral("b_reabrir_mesa_comanda"), usuario);
    });
    AtualizaMapa();
}

// Releases a table or tab in status 15. It asks no question of its own, so a double touch goes
// straight to LiberaVendaMesa.
void TfrmVendaTouch::LimparMesa()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->status != 15)
        return;
    const LinhaMapaTouch l = *atual;
    LiberaVendaMesa(l.id_venda, l.tipo_venda);
    AtualizaMapa();
}

// Moves the current sale to another table and then follows it there. The user after the optional
// password goes to the transfer screen as id_usuario.
void TfrmVendaTouch::TransferenciaMesa()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || !acoes_.transferirMesa)
        return;
    const LinhaMapaTouch l = *atual;
    int usuario = RecProj.iUsuario;
    if (vendaTouchConfig(QStringLiteral("CKEXIGIRSENHATRANSFMESA")) &&
        !guarda(QStringLiteral("b_transferencia_mesa"), usuario))
        return;
    if (!vendaTouchAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    int destino = 0;
    // The chosen table is read from the dialog's property inside the callback, while the dialog is
    // at hand.
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmControleMesaJuntarTransferir"), this,
        {{QStringLiteral("id_venda"), l.id_venda}, {QStringLiteral("nro_mesa"), l.nro_mesa},
         {QStringLiteral("modo_tela"), 1}, {QStringLiteral("id_usuario"), usuario}},
        QStringLiteral("Transferir mesa"), [&](QDialog& d) { destino = d.property("id_mesa_destino").toInt(); });
    AtualizaMapa();
    // The dialog gives the table's id and not its number, so the row is found by id_mesa. Both an
    // accepted result and a positive id are needed; otherwise the selection stays where the
    // refresh left it.
    if (r && *r == QDialog::Accepted && destino > 0)
        for (size_t i = 0; i < linhas_.size(); ++i)
            if (linhas_[i].id_mesa == destino) {
                // This reloads the items but leaves linhas_ as it is, so the index i is still
                // valid on the next line.
                selecionaLinha(linhas_[i].nro_mesa, QStringLiteral("M"));
                edNumero->setText(QString::number(linhas_[i].nro_mesa));
                aplicaAcoes();
                break;
            }
}

// Moves items to another sale. Unlike the other steps, it goes through guarda each time, with no
// setting to turn that off.
void TfrmVendaTouch::TransferenciaItem()
{
    const LinhaMapaTouch* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0 || !acoes_.transferirItem)
        return;
    if (itensVivos_ == 0) {
        informar(TextoVendaSemItens(atual->id_venda));
        return;
    }
    const LinhaMapaTouch l = *atual;
    int usuario = 0;
    if (!guarda(QStringLiteral("b_permite_transferencia_item"), usuario))
        return;
    if (!vendaTouchAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    const int venda = l.id_venda;
    int destino = 0;
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmTransferenciaitem"), this, {{QStringLiteral("id_venda"), venda}},
        QStringLiteral("Transferir itens"), [&](QDialog& d) { destino = d.property("id_venda_destino").toInt(); });
    if (r && *r == QDialog::Accepted) {
        // Items left one sale and joined another, so both totals are updated, and before the
        // refresh that shows them. A destination of 0 means no second sale to update.
        AtualizaTotalVenda(venda);
        if (destino > 0)
            AtualizaTotalVenda(destino);
    }
    AtualizaMapa();
}

// Works on vendaSelecionada, which carregaItens sets to 0 when there is no row, so that case ends
// here too.
void TfrmVendaTouch::PagamentoAntecipado()
{
    if (vendaSelecionada <= 0 || !acoes_.pagamentoAntecipado)
        return;
    ScreenRegistry::instance().open(QStringLiteral("TfrmControleMesaPagamentoAntecipado"), this,
                                    {{QStringLiteral("id_venda"), vendaSelecionada}, {QStringLiteral("touch"), true}},
                                    QStringLiteral("Pagamento parcial"));
    AtualizaMapa();
}

// Renames the current sale's table or tab. The screen's result is not examined: after a cancelled
// change the refresh simply shows the old name again.
void TfrmVendaTouch::AlterarTituloMesa()
{
    if (vendaSelecionada <= 0 || !acoes_.titulo)
        return;
    ScreenRegistry::instance().open(QStringLiteral("TfrmControleMesaRenomear"), this,
                                    {{QStringLiteral("id_venda"), vendaSelecionada}}, QStringLiteral("Alterar nome"));
    AtualizaMapa();
}

}  // namespace qvx::restaurante
