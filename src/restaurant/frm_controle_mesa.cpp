/*
 * Runs the map window of tables or tabs: a grid with one button per row of linhas_, a number field
 * and the buttons that act on the selected row. AtualizaMapa reloads the rows, restores the
 * selection in atual_, then redraws and works out which actions are enabled. It runs at opening,
 * on a timer and after an action, but holds back while lancamento_ is pending. Function keys and
 * the number field go through the same buttons, so the rules from RegrasAcoesMapa bind them as
 * well.
 */
#include "restaurant/frm_controle_mesa.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/config_mesa.h"
#include "restaurant/estados_mesa.h"
#include "restaurant/frm_controle_mesa_relatorios.h"
#include "sales/pdv/balanca_pdv.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {
namespace {

// Size of one grid cell; the button in it is 8 smaller each way, 120 by 104.
constexpr int kControleMesaLarguraPainel = 128;
constexpr int kControleMesaAlturaPainel = 112;
constexpr int kControleMesaRefreshMs = 20000;

}  // namespace

TfrmControleMesa* TfrmControleMesa::Create(QWidget* owner, const QString& tipo)
{
    // Either of the two rights is enough. The cash register check runs only once access is
    // granted, and a refusal by either returns null, which the caller has to expect.
    const bool mesa = PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_mesa"));
    const bool comanda = PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_comanda"));
    if (!VerificaPermissaoAcesso(mesa || comanda) || !VerificaCaixaAberto())
        return nullptr;
    return new TfrmControleMesa(owner, tipo);
}

// Anything but "M" becomes "C", so the tests on modo_ have just these two values to deal with.
TfrmControleMesa::TfrmControleMesa(QWidget* owner, const QString& tipo)
    : QDialog(owner), modo_(tipo == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("C"))
{
    setWindowTitle(QStringLiteral("Controle de Mesas / Comandas"));
    const IntervaloComandas intervalo = LeIntervaloComandas();
    iNroComandaInicio = intervalo.inicio;
    iNroComandaFim = intervalo.fim;
    // balanca_ stays null when the setting is off.
    if (LerBooleanConfig(QStringLiteral("CKUTILIZABALANCA"), settings::caminhoConfiguracaoTerminal(), false)) {
        // The screen opens on a line setting it had to guess, after saying which.
        balanca_ = std::make_unique<pdv::BalancaPdv>();
        for (const QString& aviso : balanca_->avisosConfiguracao())
            avisar(aviso);
    }
    // Builds the widgets that AtualizaMapa writes to, so it has to come before the first refresh.
    montaTela();
    timer_ = new QTimer(this);
    timer_->setInterval(kControleMesaRefreshMs);
    connect(timer_, &QTimer::timeout, this, [this] { AtualizaMapa(); });
    timer_->start();
    // The timer first fires after a full interval; this call fills the map at once.
    AtualizaMapa();
}

// Defaulted here, where balanca_pdv.h is included, because destroying what balanca_ owns needs the
// complete type.
TfrmControleMesa::~TfrmControleMesa() = default;

void TfrmControleMesa::montaTela()
{
    resize(1000, 700);
    auto* raiz = new QVBoxLayout(this);
    lbMesa_ = new QLabel(this);
    QFont f = lbMesa_->font();
    f.setPointSize(f.pointSize() + 8);
    lbMesa_->setFont(f);
    raiz->addWidget(lbMesa_);
    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);
    auto* botoes = new QVBoxLayout;
    corpo->addLayout(botoes);
    const bool m = modo_ == QLatin1String("M");
    // The buttons take no focus, so clicking one leaves the keyboard where it was. The keys named
    // in the captions are plain text here; keyPressEvent handles them.
    const auto botao = [&](const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
        return b;
    };
    btAbrir_ = botao(QStringLiteral("Abertura [F1]"));
    btPreFechar_ = botao(QStringLiteral("Pré fechamento [F5]"));
    btFechar_ = botao(m ? QStringLiteral("Fechar mesa [F6]") : QStringLiteral("Fechar comanda [F6]"));
    btReabrir_ = botao(m ? QStringLiteral("Reabrir mesa [Ctrl+A]") : QStringLiteral("Reabrir comanda [Ctrl+A]"));
    btCancelar_ = botao(m ? QStringLiteral("Cancelar mesa [Ctrl+W]") : QStringLiteral("Cancelar comanda [Ctrl+W]"));
    btLiberar_ = botao(m ? QStringLiteral("Liberar mesa") : QStringLiteral("Liberar comanda"));
    botoes->addStretch();
    edNumero_ = new QLineEdit(this);
    edNumero_->setPlaceholderText(m ? QStringLiteral("Mesa") : QStringLiteral("Comanda"));
    // Created after the buttons but inserted at index 0, which puts the field above them.
    botoes->insertWidget(0, edNumero_);
    connect(edNumero_, &QLineEdit::returnPressed, this, &TfrmControleMesa::entradaNumero);

    grade_ = new QWidget(this);
    // A plain QWidget paints its palette's window colour only with this on; without it the white
    // set below may not show.
    grade_->setAutoFillBackground(true);
    QPalette p = grade_->palette();
    p.setColor(QPalette::Window, Qt::white);
    grade_->setPalette(p);
    gradeLayout_ = new QGridLayout(grade_);
    corpo->addWidget(grade_, 1);
    lbTotais_ = new QLabel(this);
    corpo->addWidget(lbTotais_);

    // Looks the row up at the time of the click, since both selection and list change after the
    // window is built.
    const auto atual = [this]() -> const LinhaMapa* { return linhaAtual(); };
    connect(btAbrir_, &QPushButton::clicked, this, [this, atual] {
        // Opening is the one action that accepts a row without a sale; the others require id_venda
        // above 0.
        if (const LinhaMapa* l = atual())
            AbreVendaMesa(l->tipo_venda, l->nro_mesa, l->id_mesa, l->status);
        AtualizaMapa();
    });
    connect(btPreFechar_, &QPushButton::clicked, this, [this, atual] {
        if (const LinhaMapa* l = atual(); l && l->id_venda > 0) {
            // The callback holds relatorios by reference, so it must have finished by the time
            // this block ends.
            TfrmControleMesaRelatorios relatorios;
            PreFechaVendaMesa(l->id_venda, [&](int id) { relatorios.ImprimeVenda(id, false); });
        }
        AtualizaMapa();
    });
    connect(btFechar_, &QPushButton::clicked, this, [this, atual] {
        if (const LinhaMapa* l = atual(); l && l->id_venda > 0) {
            TfrmControleMesaRelatorios relatorios;
            // The closing screen opens only if the preparation returns true; the setting passed in
            // tells it whether a pre-closing is demanded for this kind.
            if (PreparaFechamentoMesa(l->id_venda, LerConfigMesaBool(ConfigMesa::ExigePreFechamento, l->tipo_venda),
                                      [&](int id) { relatorios.ImprimeVenda(id, false); }))
                AbreFechamentoMesa(l->id_venda, this);
        }
        AtualizaMapa();
    });
    connect(btReabrir_, &QPushButton::clicked, this, [this, atual] {
        if (const LinhaMapa* l = atual(); l && l->id_venda > 0) {
            // The password is asked for when the setting demands it or when the logged user lacks
            // the right; otherwise the callback below agrees straight away.
            const bool senha = LerConfigMesaBool(ConfigMesa::SenhaReabrir, l->tipo_venda) ||
                               !PermissaoUsuarioLogado(QStringLiteral("b_reabrir_mesa_comanda"));
            ReabreVendaMesa(l->id_venda, l->tipo_venda, [senha] {
                int usuario = 0;
                return !senha || ConfirmacaoSenha(QStringLiteral("b_reabrir_mesa_comanda"), usuario);
            });
        }
        AtualizaMapa();
    });
    connect(btCancelar_, &QPushButton::clicked, this, [this, atual] {
        if (const LinhaMapa* l = atual(); l && l->id_venda > 0) {
            const bool exige = LerConfigMesaBool(ConfigMesa::SenhaCancelamentoItens, l->tipo_venda);
            // The callback reports through usuario who answers for the cancellation: the logged
            // user if no password is demanded and the right is there, otherwise the user handled
            // by ConfirmacaoSenha.
            if (CancelaVendaMesa(l->id_venda, [exige](int& usuario) {
                    if (!exige && PermissaoUsuarioLogado(QStringLiteral("b_cancelamento_mesa"))) {
                        usuario = RecProj.iUsuario;
                        return true;
                    }
                    return ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), usuario);
                }))
                lancamento_.limpa();
        }
        AtualizaMapa();
    });
    connect(btLiberar_, &QPushButton::clicked, this, [this, atual] {
        if (const LinhaMapa* l = atual(); l && l->id_venda > 0)
            LiberaVendaMesa(l->id_venda, l->tipo_venda);
        AtualizaMapa();
    });
}

const LinhaMapa* TfrmControleMesa::linhaAtual() const
{
    // Null when nothing is selected or the index no longer fits. The pointer leads into linhas_,
    // so it must not be used after AtualizaMapa has replaced that list.
    return atual_ >= 0 && atual_ < int(linhas_.size()) ? &linhas_[size_t(atual_)] : nullptr;
}

bool TfrmControleMesa::AtualizaMapa()
{
    // A pending entry belongs to the selected row; a reload could move the selection under it, so
    // the map is left as it is and the caller gets false.
    if (lancamento_.pendente())
        return false;
    const LinhaMapa* l = linhaAtual();
    // Number and kind are copied before the reload, as l points into the list about to be
    // replaced.
    const int nro = l ? l->nro_mesa : 0;
    const QString tipo = l ? l->tipo_venda : modo_;
    mapa_ = CarregaMapa();
    linhas_ = FiltraMapa(mapa_, modo_);
    // The row is found again by number and kind, not by index: a table at index 2 may come back at
    // index 3 once another has opened. If it is gone the first row is taken, and an empty map
    // gives -1.
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nro, tipo);
    atual_ = i ? int(*i) : (linhas_.empty() ? -1 : 0);
    desenhaMapa();
    aplicaAcoes();
    return true;
}

bool TfrmControleMesa::SelecionaLinha(int nroMesa, const QString& tipo)
{
    // Searches the rows already loaded and does not refresh them; when nothing matches, the
    // selection stays as it was.
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nroMesa, tipo);
    if (!i)
        return false;
    atual_ = int(*i);
    desenhaMapa();
    aplicaAcoes();
    return true;
}

void TfrmControleMesa::desenhaMapa()
{
    // takeAt hands over the layout item without deleting it or its widget, so both are deleted
    // here; otherwise old buttons would stay in the grid under the new ones.
    while (QLayoutItem* item = gradeLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // At least one column, since the count is a divisor below. A width of 1000 gives 7 columns,
    // and index 9 then lands in row 1, column 2.
    const int colunas = std::max(1, grade_->width() / kControleMesaLarguraPainel);
    for (size_t i = 0; i < linhas_.size(); ++i) {
        const LinhaMapa& l = linhas_[i];
        // The four texts go into one arg call, which replaces all markers in a single pass, so a
        // percent sign in a description is not taken for a marker.
        auto* b = new QPushButton(QStringLiteral("%1\n%2\n%3\n%4")
                                      .arg(l.nro_nome_mesa, l.descricao_mesa, l.desc_status, br::number(l.valor_venda)),
                                  grade_);
        b->setFixedSize(kControleMesaLarguraPainel - 8, kControleMesaAlturaPainel - 8);
        b->setFocusPolicy(Qt::NoFocus);
        if (int(i) == atual_)
            b->setStyleSheet(QStringLiteral("background-color: rgb(240, 251, 255); font-weight: bold;"));
        // The index is captured by value and fits the list the button was drawn from, as
        // AtualizaMapa redraws whenever it replaces linhas_.
        connect(b, &QPushButton::clicked, this, [this, i] {
            atual_ = int(i);
            edNumero_->setText(QString::number(linhas_[i].nro_mesa));
            desenhaMapa();
            aplicaAcoes();
        });
        gradeLayout_->addWidget(b, int(i) / colunas, int(i) % colunas);
    }
    const LinhaMapa* l = linhaAtual();
    lbMesa_->setText(l ? l->descricao_mesa : QString());
    if (!l || LerConfigMesaBool(ConfigMesa::OcultarValores, modo_))
        lbTotais_->clear();
    else
        lbTotais_->setText(QStringLiteral("Total da venda: %1\nValor Antecipado: %2\nA Pagar: %3\nQtde.Pessoas: %4")
                               .arg(br::number(l->valor_venda), br::number(l->valor_antecipado),
                                    br::number(l->valor_pendente))
                               .arg(l->nro_pessoas));
}

void TfrmControleMesa::aplicaAcoes()
{
    const LinhaMapa* l = linhaAtual();
    EstadoLinhaMapa e;
    // An empty map is passed on as such, with state 0, so that the rules need no row to decide.
    e.mapaVazio = l == nullptr;
    e.situacao = l ? l->status : 0;
    e.mesa = modo_ == QLatin1String("M");
    // This and itensPresentes come from the same test, so here they are either both on or both
    // off.
    e.lancamentoPendente = lancamento_.pendente();
    e.itensPresentes = lancamento_.pendente();
    acoes_ = RegrasAcoesMapa(e);
    btAbrir_->setEnabled(acoes_.abrir);
    btPreFechar_->setEnabled(acoes_.preFechar);
    btFechar_->setEnabled(acoes_.fechar);
    btReabrir_->setEnabled(acoes_.reabrir);
    btCancelar_->setEnabled(acoes_.cancelarVenda);
    btLiberar_->setEnabled(acoes_.liberar);
}

void TfrmControleMesa::entradaNumero()
{
    bool ok = false;
    // Text that is not a whole number is ignored without a message, and the field keeps it.
    const int numero = edNumero_->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    // SelecionaLinha has already set the buttons for this row, and click() does nothing on a
    // disabled one. State 19 goes on to opening and 21 to reopening; any other state just leaves
    // the row selected.
    if (SelecionaLinha(numero, modo_)) {
        const int s = linhaAtual()->status;
        if (s == 19)
            btAbrir_->click();
        else if (s == 21)
            btReabrir_->click();
        return;
    }
    // From here on the number is not among the loaded rows, and the user is asked whether to open
    // it.
    edNumero_->clear();
    if (modo_ == QLatin1String("M")) {
        const std::optional<int> mesa = MesaAtivaPorNumero(numero);
        if (!mesa) {
            informar(QStringLiteral("Mesa inexistente!"));
            return;
        }
        if (!perguntarSimNao(QStringLiteral("A mesa ainda não foi aberta, gostaria de abri-la?")))
            return;
        lancamento_.limpa();
        // A table is opened by its id, with 0 as number, and the tab below by its number, with 0
        // as id.
        AbreVendaMesa(modo_, 0, *mesa, 4);
    } else {
        // The range was read once in the constructor, so a changed setting counts from the next
        // time the window is opened.
        if (!ComandaNoIntervalo(numero, iNroComandaInicio, iNroComandaFim)) {
            informar(QStringLiteral("Comanda inexistente!"));
            return;
        }
        if (!perguntarSimNao(QStringLiteral("A comanda ainda não foi aberta, gostaria de abri-la?")))
            return;
        lancamento_.limpa();
        AbreVendaMesa(modo_, numero, 0, 0);
    }
    AtualizaMapa();
    // The refresh goes back to the previous row, so the new one is selected afterwards; if it was
    // not opened, no row matches and the selection remains.
    SelecionaLinha(numero, modo_);
}

void TfrmControleMesa::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The number of columns depends on the width, so the buttons are placed again from the rows in
    // memory, without a reload.
    desenhaMapa();
}

void TfrmControleMesa::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    QPushButton* b = nullptr;
    switch (e->key()) {
    case Qt::Key_F1: b = btAbrir_; break;
    case Qt::Key_F5: b = btPreFechar_; break;
    case Qt::Key_F6: b = btFechar_; break;
    // Without Ctrl the letter picks no button and goes on to QDialog like any other key.
    case Qt::Key_A: b = ctrl ? btReabrir_ : nullptr; break;
    case Qt::Key_W: b = ctrl ? btCancelar_ : nullptr; break;
    default: break;
    }
    if (b) {
        // The key of a disabled action is swallowed here rather than passed on.
        if (b->isEnabled())
            b->click();
        return;
    }
    QDialog::keyPressEvent(e);  // Esc closes
}

}  // namespace qvx::restaurante
