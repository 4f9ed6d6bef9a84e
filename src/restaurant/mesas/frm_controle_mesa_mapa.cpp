/*
 * Keeps the map of tables or tabs on screen and governs how the user moves between its rows. mapa_
 * holds all loaded rows, linhas_ those of the current modo_, and atual_ is the index of the
 * selected one, or -1 when there is none. Leaving a row goes through SaiDaLinha, which settles a
 * pending launch, and then descartaAbertaVazia, before the selection changes. Arriving redraws
 * panels, items, totals and actions in chegaNaLinha. Both steps of leaving can reload linhas_, so
 * indexes and pointers taken earlier must be looked up again.
 */
#include "restaurant/mesas/frm_controle_mesa.h"

#include <algorithm>

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/config_mesa.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "restaurant/mesas/envio_mesa.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/mesas/frm_controle_mesa_interno.h"
#include "restaurant/mesas/frm_controle_mesa_utilitarios.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/printing/impressora_pos.h"
#include "sales/direitos_venda.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/acesso_no_ato.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {
namespace {

// Size of one grid cell. The button inside is 8 pixels smaller each way, 120 by 104, and the width
// also decides how many columns fit.
constexpr int kControleMesaLarguraPainel = 128;
constexpr int kControleMesaAlturaPainel = 112;

// The panel's picture: the state's colour with a table (a round top on a leg) or a tab
// (a slip with lines) drawn on it; the legend shows the same pictures.
QPixmap controleMesaFigura(int status, bool mesa)
{
    // The fallback colours differ: a table in a state not named here is grey, 15 included, while a
    // tab falls back to blue and needs 15 named to be grey. A change of cases must be repeated in
    // controleMesaChaveFigura, or panels will keep an outdated picture.
    QColor cor;
    if (mesa)
        cor = status == 19 ? QColor(255, 200, 60) : status == 8 ? QColor(220, 60, 60)
              : status == 21                       ? QColor(70, 120, 220)
                                                   : QColor(150, 150, 150);
    else
        cor = status == 8 ? QColor(220, 60, 60) : status == 15 ? QColor(150, 150, 150) : QColor(70, 120, 220);
    QPixmap p(40, 32);
    // A new QPixmap has undefined contents, so it is cleared before the shape is drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(cor.darker(150));
    g.setBrush(cor);
    if (mesa) {
        g.drawEllipse(QRectF(4, 4, 32, 12));
        g.drawRect(QRectF(18, 14, 4, 14));
        g.drawRect(QRectF(10, 27, 20, 3));
    } else {
        g.drawRoundedRect(QRectF(10, 2, 20, 28), 3, 3);
        g.setPen(Qt::white);
        for (int y = 9; y < 28; y += 6)
            g.drawLine(14, y, 26, y);
    }
    return p;
}

// Which of the panel pictures a state shows, so that a refresh draws a picture only when it changes.
int controleMesaChaveFigura(int status, bool mesa)
{
    // Branches exactly as controleMesaFigura does. Tables use 1 to 4 and tabs 5 to 7, so state 8
    // gives 2 for a table and 5 for a tab, and a panel reused after a mode change gets its new
    // shape although the state is equal.
    if (mesa)
        return status == 19 ? 1 : status == 8 ? 2 : status == 21 ? 3 : 4;
    return status == 8 ? 5 : status == 15 ? 6 : 7;
}

QString controleMesaLegenda(bool mesa)
{
    // tables: bill asked, reserved, occupied, awaiting cleaning; tabs without the reservation
    return mesa ? QStringLiteral("Ped.Conta  Reserva  Ocupada  Ag. Limpeza") : QStringLiteral("Ped.Conta  Ocupada  Ag. Limpeza");
}

}  // namespace

const LinhaMapa* TfrmControleMesa::linhaAtual() const
{
    // The pointer leads into linhas_ and is not to be used after recarregaMapa or MudaModo has
    // replaced that list. Null stands for an empty map or an index outside it.
    return atual_ >= 0 && atual_ < int(linhas_.size()) ? &linhas_[size_t(atual_)] : nullptr;
}

int TfrmControleMesa::vendaSelecionada() const
{
    const LinhaMapa* l = linhaAtual();
    return l ? l->id_venda : 0;
}

QString TfrmControleMesa::tipoAtual() const
{
    // With no row selected the screen's mode stands in, so settings kept per type can still be
    // read on an empty map.
    const LinhaMapa* l = linhaAtual();
    return l ? l->tipo_venda : modo_;
}

bool TfrmControleMesa::modoGarcom() const { return LerConfigMesaBool(ConfigMesa::GarcomLancaItem, tipoAtual()); }

bool TfrmControleMesa::itensPresentes() const
{
    // Counts the items of the sale, or, in waiter mode, a pending launch that still has live
    // items. A pending launch whose items were all removed does not count.
    return itensDaVenda_ > 0 || (modoGarcom() && lancamento_.pendente() && !lancamento_.itensVivos().empty());
}

bool TfrmControleMesa::AtualizaMapa()
{
    // Refuses to refresh while a launch is pending or a product is open. recarregaMapa has no such
    // guard and is for callers that have already settled both.
    if (lancamento_.pendente() || produto_)
        return false;
    recarregaMapa();
    return true;
}

void TfrmControleMesa::recarregaMapa()
{
    // The row's number, type and sale are copied out first, because l points into the list
    // replaced below.
    const LinhaMapa* l = linhaAtual();
    const int nro = l ? l->nro_mesa : 0;
    const QString tipo = l ? l->tipo_venda : modo_;
    const int vendaAntes = l ? l->id_venda : 0;
    mapa_ = CarregaMapa();
    linhas_ = FiltraMapa(mapa_, modo_);
    // Rows may have been added or removed, so the old index proves nothing: the selection follows
    // number and type. If that row is gone, the first one is taken, or -1 when the list is empty.
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nro, tipo);
    atual_ = i ? int(*i) : (linhas_.empty() ? -1 : 0);
    desenhaMapa();
    // The items are shown again only if the selected sale changed or itensAbertos_ is set; the
    // same table may now carry another sale, which is why sales are compared and not numbers.
    if (vendaSelecionada() != vendaAntes || itensAbertos_)
        mostraItens();
    mostraTotais();
    aplicaAcoes();
}

bool TfrmControleMesa::SelecionaLinha(int nroMesa, const QString& tipo)
{
    // Selects without asking about a pending launch or discarding an empty sale. A caller that is
    // leaving another row has to do both beforehand, as NumeroExit does. When nothing matches, the
    // selection stays as it was.
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nroMesa, tipo);
    if (!i)
        return false;
    atual_ = int(*i);
    chegaNaLinha();
    return true;
}

bool TfrmControleMesa::MudaLinha(int indice)
{
    // Choosing the current row again succeeds with nothing redrawn; an index outside the list
    // fails.
    if (indice == atual_ || indice < 0 || indice >= int(linhas_.size()))
        return indice == atual_;
    // Sending the pending launch first refreshes the map: the row is found again by its
    // number and type.
    const int nro = linhas_[size_t(indice)].nro_mesa;
    const QString tipo = linhas_[size_t(indice)].tipo_venda;
    if (!SaiDaLinha())
        return false;
    // Runs while atual_ still marks the row being left, since it acts on the selected sale. It may
    // reload the map, which is one more reason for the lookup that follows.
    descartaAbertaVazia();
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nro, tipo);
    if (!i)
        return false;
    atual_ = int(*i);
    chegaNaLinha();
    return true;
}

bool TfrmControleMesa::SaiDaLinha()
{
    // The open product is closed first in all cases, even if the user then cancels and stays on
    // the row.
    fechaProduto();
    // Outside waiter mode, or without a pending launch, there is nothing to ask.
    if (!modoGarcom() || !lancamento_.pendente())
        return true;
    switch (perguntarSimNaoCancelar(
        QStringLiteral("Os itens adicionados ainda não foram lançados, gostaria de lançá-los agora?"),
        kControleMesaTitulo)) {
    case PromptAnswer::Sim:
        EnviarCozinha(true);
        return !lancamento_.pendente();  // a refused sending keeps the row and its launch
    case PromptAnswer::Nao:
        // Answering no calls carrega for the sale still selected and lets the user leave, with
        // nothing sent.
        lancamento_.carrega(vendaSelecionada());
        return true;
    default:
        // Cancelling returns false, and callers must then leave row, mode and number as they are.
        return false;
    }
}

void TfrmControleMesa::chegaNaLinha()
{
    // Both values are set again on arrival, so that a waiter picked on one row does not carry over
    // to the next.
    bInsereItem1 = true;
    id_garcom_selecionado = 0;
    desenhaMapa();
    mostraItens();
    mostraTotais();
    aplicaAcoes();
}

void TfrmControleMesa::desenhaMapa()
{
    // Panel i always shows row i: a refresh sets only what changed on a panel (text, picture,
    // selection), adds panels at the end or drops the surplus, and places panels again only
    // when the number of columns changed. A panel's own click may land here: a dropped panel
    // goes once its signal is over.
    while (paineis_.size() > linhas_.size()) {
        QPushButton* b = paineis_.back().botao;
        gradeLayout_->removeWidget(b);
        b->hide();
        b->deleteLater();
        paineis_.pop_back();
    }
    // A width of 900 gives 900 / 128 = 7 columns, so panel 9 lands in row 1, column 2. A grid
    // narrower than one cell would give 0, and max keeps the divisions below from dividing by
    // zero.
    const int colunas = std::max(1, grade_->width() / kControleMesaLarguraPainel);
    const bool mesa = modo_ == QLatin1String("M");
    for (size_t i = 0; i < linhas_.size(); ++i) {
        const LinhaMapa& l = linhas_[i];
        if (i == paineis_.size()) {
            auto* b = new QPushButton(grade_);
            b->setObjectName(QStringLiteral("pnMesa%1").arg(i));
            b->setIconSize(QSize(40, 32));
            b->setFixedSize(kControleMesaLarguraPainel - 8, kControleMesaAlturaPainel - 8);
            // A click leaves the keyboard focus where it was; the handler then places it in the
            // product code field itself.
            b->setFocusPolicy(Qt::NoFocus);
            // The handler captures the index, not the row, because a panel is reused for whatever
            // row holds its position. The bounds test covers a list that has become shorter.
            connect(b, &QPushButton::clicked, this, [this, i] {
                if (i >= linhas_.size())
                    return;
                // A copy, because MudaLinha may replace linhas_ and a reference would dangle
                // before the number is written.
                const LinhaMapa linha = linhas_[i];
                if (!MudaLinha(int(i)))
                    return;
                edNumero->setText(QString::number(linha.nro_mesa));
                entrada.edCodigo->clear();
                entrada.edCodigo->setFocus();
            });
            b->installEventFilter(this);
            PainelMapa novo;
            novo.botao = b;
            paineis_.push_back(novo);
        }
        // Taken after the push_back above, which may move the vector's elements and would
        // invalidate an earlier reference.
        PainelMapa& p = paineis_[i];
        const QString texto =
            QStringLiteral("%1\n%2\n%3").arg(l.nro_nome_mesa, l.descricao_mesa, br::number(l.valor_venda, 2));
        if (texto != p.texto) {
            p.botao->setText(texto);
            p.texto = texto;
        }
        // The key is compared first because drawing the picture costs more than working out a
        // number, and a refresh goes through all rows.
        const int figura = controleMesaChaveFigura(l.status, mesa);
        if (figura != p.figura) {
            p.botao->setIcon(controleMesaFigura(l.status, mesa));
            p.figura = figura;
        }
        const bool selecionado = int(i) == atual_;
        if (selecionado != p.selecionado) {
            p.botao->setStyleSheet(selecionado
                                       ? QStringLiteral("background-color: rgb(240, 251, 255); font-weight: bold;")
                                       : QString());
            p.selecionado = selecionado;
        }
        if (p.colunas != colunas) {
            // Removed before it is added again, so the layout does not hold the button at both its
            // old and its new place.
            gradeLayout_->removeWidget(p.botao);
            gradeLayout_->addWidget(p.botao, int(i) / colunas, int(i) % colunas);
            p.colunas = colunas;
        }
    }
}

void TfrmControleMesa::aplicaAcoes()
{
    const LinhaMapa* l = linhaAtual();
    // Only collects facts; which actions are allowed is decided by RegrasAcoesMapa. With no row
    // the state is 0 and mapaVazio is set. Since a pending launch and present items count as well
    // as the state, this must run again after a change to any of them.
    EstadoLinhaMapa e;
    e.mapaVazio = l == nullptr;
    e.situacao = l ? l->status : 0;
    e.mesa = modo_ == QLatin1String("M");
    e.lancamentoPendente = lancamento_.pendente();
    e.itensPresentes = itensPresentes();
    acoes_ = RegrasAcoesMapa(e);
    // An action that acao does not find is skipped, so one absent name does not stop the rest from
    // being set.
    const auto liga = [this](const char* nome, bool sim) {
        if (QAction* a = acao(nome))
            a->setEnabled(sim);
    };
    liga("acAberturaDeMesa", acoes_.abrir);
    liga("acPreFechamentoImprimir", acoes_.preFechar);
    liga("acFecharMesa", acoes_.fechar);
    liga("acEnviarCozinha", acoes_.enviarProducao);
    liga("acPagamentoAntecipado", acoes_.pagamentoAntecipado);
    liga("acJuntarMesas", acoes_.juntar);
    liga("acReabrirMesa", acoes_.reabrir);
    liga("acCancelaMesa", acoes_.cancelarVenda);
    liga("acInsereProdutoFracionado", acoes_.inserirItem);
    liga("acReservarMesa", acoes_.reservar);
    liga("acAlterarTituloMesa", acoes_.titulo);
    liga("acAlteraPessoas", acoes_.clientes);
    liga("acLimparMesa", acoes_.liberar);
    // These five act on an item of the sale and share one flag; transferring an item has a flag of
    // its own.
    for (const char* nome : {"acCancelaItem", "acDescontoItem", "acObservacaoItem", "acOpcionaisItem",
                             "acAlterarQuantidadeItem"})
        liga(nome, acoes_.acoesItem);
    liga("acTransferenciaItem", acoes_.transferirItem);
    liga("acTranferenciaMesa", acoes_.transferirMesa);
    btInserir->setEnabled(acoes_.inserirItem);
    // The waiter field is open for typing only outside waiter mode, which depends on the type of
    // the selected row.
    edGarcom->setEnabled(!modoGarcom());
}

void TfrmControleMesa::aplicaModo()
{
    const bool m = modo_ == QLatin1String("M");
    const auto texto = [this](const char* nome, const QString& t) {
        if (QAction* a = acao(nome))
            a->setText(t);
    };
    texto("acFecharMesa", m ? QStringLiteral("&Fechar mesa [F6]") : QStringLiteral("&Fechar comanda [F6]"));
    texto("acJuntarMesas", m ? QStringLiteral("&Juntar mesas [F9]") : QStringLiteral("&Juntar comandas [F9]"));
    texto("acReabrirMesa", m ? QStringLiteral("Rea&brir mesa [Ctrl+A]") : QStringLiteral("Rea&brir comanda [Ctrl+A]"));
    texto("acCancelaMesa", m ? QStringLiteral("Cancelar mesa [Ctrl+W]") : QStringLiteral("Cancelar comanda [Ctrl+W]"));
    texto("acAlterarTituloMesa", m ? QStringLiteral("Alterar nome da mesa") : QStringLiteral("Alterar nome da comanda"));
    texto("acLimparMesa", m ? QStringLiteral("Liberar mesa") : QStringLiteral("Liberar comanda"));
    lbLegenda_->setText(controleMesaLegenda(m));
    // The setting is read per type, so the three totals may be hidden for tables and shown for
    // tabs; it is therefore applied at each change of mode.
    const bool oculta = LerConfigMesaBool(ConfigMesa::OcultarValores, modo_);
    lbTotalVenda->setVisible(!oculta);
    lbValorAntecipado->setVisible(!oculta);
    lbAPagar->setVisible(!oculta);
}

bool TfrmControleMesa::MudaModo(const QString& tipo)
{
    // Any text other than M means tabs, an empty one included.
    const QString novo = tipo == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("C");
    edNumero->clear();
    // Checked before the comparison with the current mode, so picking the same mode again still
    // refreshes which radio buttons are enabled. On refusal the radio button goes back to modo_,
    // which has not changed yet.
    if (!direitosNoAto(novo)) {
        (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
        return false;
    }
    if (novo == modo_)
        return true;
    // The user may cancel here because of a pending launch; the mode then stays and the radio
    // button is put back.
    if (!SaiDaLinha()) {
        (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
        return false;
    }
    // Comes before modo_ changes: the sale to discard belongs to the old mode, and a reload inside
    // filters by modo_.
    descartaAbertaVazia();
    modo_ = novo;
    (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
    // Filters the rows already in memory, with no new load. The selection starts at the first row,
    // as the old index belongs to the other list.
    linhas_ = FiltraMapa(mapa_, modo_);
    atual_ = linhas_.empty() ? -1 : 0;
    aplicaModo();
    chegaNaLinha();
    if (isVisible())
        edNumero->setFocus();
    return true;
}

bool TfrmControleMesa::direitosNoAto(const QString& tipo)
{
    // the rights as the user's row is now, not as the screen read them when it opened:
    // another terminal may have taken one, deactivated or dismissed the user, or given one
    const bool mesa = flagsDoUsuario(RecProj.iUsuario, DireitosDaVenda(QChar(QLatin1Char('M')))).value_or(false);
    const bool comanda = flagsDoUsuario(RecProj.iUsuario, DireitosDaVenda(QChar(QLatin1Char('C')))).value_or(false);
    rbMesa->setEnabled(mesa);
    rbComanda->setEnabled(comanda);
    // An empty type asks about the current mode.
    const QString kind = tipo.isEmpty() ? modo_ : tipo;
    return VerificaPermissaoAcesso(kind == QLatin1String("M") ? mesa : comanda);
}

void TfrmControleMesa::NumeroExit()
{
    const QString texto = edNumero->text().trimmed();
    const LinhaMapa* atual = linhaAtual();
    // Leaving the field empty means no new choice, so the current row's number is put back.
    if (texto.isEmpty()) {
        if (atual)
            edNumero->setText(QString::number(atual->nro_mesa));
        return;
    }
    bool ok = false;
    // Fails on text that is not a whole number and on one too large for an int; the field is then
    // cleared and the selection kept.
    const int numero = texto.toInt(&ok);
    if (!ok) {
        edNumero->clear();
        return;
    }
    // A number already on the map only changes the selection; the rest of the method is for
    // opening a new sale. The state is read after MudaLinha, as the map may have been reloaded on
    // the way.
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, numero, modo_);
    if (i) {
        if (!MudaLinha(int(*i)) || !linhaAtual())
            return;
        const int s = linhaAtual()->status;
        if (s == 19)
            abreNaTela();
        else if (s == 21)  // a table awaiting cleaning (15) is only released, never reopened
            estadoReabrir();
        entrada.edCodigo->setFocus();
        return;
    }
    edNumero->clear();
    // From here the old row is being left for good, so a pending launch is settled and an empty
    // sale discarded before the rights are checked and anything is opened.
    if (!SaiDaLinha())
        return;
    descartaAbertaVazia();
    if (!direitosNoAto(modo_))
        return;
    int aberta = 0;
    if (modo_ == QLatin1String("M")) {
        const std::optional<int> mesa = MesaAtivaPorNumero(numero);
        if (!mesa) {
            informar(QStringLiteral("Mesa inexistente!"));
            return;
        }
        if (!perguntarSimNao(QStringLiteral("A mesa ainda não foi aberta, gostaria de abri-la?"), kControleMesaTitulo))
            return;
        // Cleared after the user agrees and before opening; a launch still pending would make the
        // AtualizaMapa below refuse, and the new row would not be found.
        lancamento_.limpa();
        aberta = AbreVendaMesa(modo_, 0, *mesa, 4);
    } else {
        // Tabs have no table record to look up, so a number is valid when it lies within the
        // configured range. The sale is then opened with the tab number and table 0, the reverse
        // of the call for a table.
        if (!ComandaNoIntervalo(numero, iNroComandaInicio, iNroComandaFim)) {
            informar(QStringLiteral("Comanda inexistente!"));
            return;
        }
        if (!perguntarSimNao(QStringLiteral("A comanda ainda não foi aberta, gostaria de abri-la?"),
                             kControleMesaTitulo))
            return;
        lancamento_.limpa();
        aberta = AbreVendaMesa(modo_, numero, 0, 0);
    }
    // Remembered so that descartaAbertaVazia can take the sale back if the user leaves it without
    // items.
    if (aberta > 0)
        abertasNaTela_.push_back(aberta);
    // The new sale gets its row from this reload, so the selection has to come after it. If
    // opening failed, the row may not exist and the selection stays where the reload left it.
    AtualizaMapa();
    SelecionaLinha(numero, modo_);
    if (aberta > 0 && controleMesaConfig("CKEXIGIRNOMEMESA"))
        AlterarTitulo();
    // the table just opened takes its items: the code typed next goes to the product
    if (aberta > 0)
        entrada.edCodigo->setFocus();
}

void TfrmControleMesa::abreNaTela()
{
    // Opening is recognised by its effect: a sale of 0 before and 57 after puts 57 in the list. If
    // the user gives up and the sale is unchanged, nothing is recorded.
    const int antes = vendaSelecionada();
    estadoAbrir();
    const int depois = vendaSelecionada();
    if (depois > 0 && depois != antes)
        abertasNaTela_.push_back(depois);
}

void TfrmControleMesa::descartaAbertaVazia()
{
    const int venda = vendaSelecionada();
    const auto aberta = std::find(abertasNaTela_.begin(), abertasNaTela_.end(), venda);
    // Only sales opened on this screen are candidates; an empty sale opened elsewhere is left
    // alone.
    if (venda <= 0 || aberta == abertasNaTela_.end())
        return;
    // Removed from the list whatever the outcome, so a sale that is kept is not tried again on
    // later moves.
    abertasNaTela_.erase(aberta);
    // Left without an item (a launch still pending was sent or given up by then). One that
    // got an item or an advance meanwhile, or that another terminal is filling, stays.
    if (DescartaVendaAbertaVazia(venda))
        recarregaMapa();
}

}  // namespace qvx::restaurante
