/*
 * Runs the operations on the selected row's sale and opens the dialogs and screens that act on it.
 * The usual path copies the row, asks the leaving-row question, checks right or password, hands
 * the sale to a function of estados_mesa.h or to a registered screen, and reads the map again. The
 * copy is essential, because the refresh timer can replace the rows while a question is open. The
 * transfer, joining and advance payment methods also call vendaAindaDaLinha as their last step
 * before the screen opens. Pre-bills finish later, through callbacks that can outlive the window.
 */
#include "restaurant/mesas/frm_controle_mesa.h"

#include <QPointer>
#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QPointer>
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
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {

// Checks that the copied row's sale still belongs to the same table or tab. Call it after the last
// question or password: another terminal may have moved or closed the sale while the user was
// typing. On false the message was already shown, and the caller has just to refresh the map.
bool vendaAindaDaLinha(const LinhaMapa& l)
{
    if (VendaAbertaDoDestino(l.id_venda, destinoDaLinha(l)))
        return true;
    avisar(kVendaDestinoAlterada);
    return false;
}

// ---- the state operations ----

void TfrmControleMesa::estadoAbrir()
{
    if (const LinhaMapa* atual = linhaAtual()) {
        // a copy: the opening may ask a question, inside which the map refreshes
        const LinhaMapa l = *atual;
        // The right is that of the row's own type, not of the mode the screen is in.
        if (!direitosNoAto(l.tipo_venda))
            return;
        // Items still in the launch list must not pass to the new sale. The list is emptied even
        // if the opening is then refused.
        lancamento_.limpa();
        const int aberta = AbreVendaMesa(l.tipo_venda, l.nro_mesa, l.id_mesa, l.status);
        // Must precede AlterarTitulo, which takes its sale from the current row; before this
        // refresh the row does not yet carry the new sale.
        AtualizaMapa();
        if (aberta > 0 && controleMesaConfig("CKEXIGIRNOMEMESA"))
            AlterarTitulo();
    }
}

// The dialog is given a type and a number, and the sale it returns, not the row's id_venda, is the
// one the callers go on with. An empty type counts as "M", since reading the first character of an
// empty string is not allowed.
int TfrmControleMesa::entradaFechamento(const LinhaMapa& l)
{
    // the people and couvert counts confirmed before any bill is printed
    TfrmFechamentoMesaComanda dialogo(this, l.tipo_venda.isEmpty() ? QChar(QLatin1Char('M')) : l.tipo_venda.at(0),
                                      l.nro_mesa);
    // The modal result is not looked at; venda_retorno alone tells whether a sale was confirmed.
    executarModal(dialogo);
    return dialogo.venda_retorno;
}

void TfrmControleMesa::estadoPreFechar()
{
    // The order counts: SaiDaLinha may ask a question during which the map refreshes, so
    // linhaAtual() is tested after it and the copy is taken last.
    if (vendaSelecionada() <= 0 || !SaiDaLinha() || !linhaAtual())
        return;
    const LinhaMapa l = *linhaAtual();
    if (!direitosNoAto(l.tipo_venda))
        return;
    int usuario = 0;
    // The password is asked when the setting for this type demands it. Just its yes or no matters
    // here; the confirming user is not passed on.
    if (LerConfigMesaBool(ConfigMesa::SenhaPreFechamento, l.tipo_venda) &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_prefechamento_mesa_comanda"), usuario, this))
        return;
    if (const int venda = entradaFechamento(l); venda > 0) {
        TfrmControleMesaRelatorios relatorios;
        relatorios.imprimeRelatorio = imprimePreConta;
        // the table turns pre-billed once its printer confirmed the bill (beside the window):
        // the map shows it, and guards it, from then on, not at its next refresh
        const QPointer<TfrmControleMesa> tela(this);
        // The outer lambda runs inside this call and may refer to local variables. The inner one
        // can run after the method has returned, so it owns `marca` and holds the window through a
        // QPointer.
        PreFechaVendaMesa(venda, [&](int id, std::function<void()> marca) {
            return relatorios.ImprimeVenda(id, false, [tela, marca = std::move(marca)] {
                // Marking comes before the refresh, so that the map reads the sale as already
                // pre-closed. The test is needed because calling an empty std::function throws.
                if (marca)
                    marca();
                // If the window was closed meanwhile the sale is still marked; just the refresh is
                // dropped.
                if (tela)
                    tela->AtualizaMapa();
            });
        });
    }
    AtualizaMapa();
}

// The closing screen opens by one of two ways. With no pre-bill to wait for, PreparaFechamentoMesa
// returns true and it opens here. Otherwise it returns false and the last callback opens it after
// printing. With the setting on, a sale in state 8 takes the second way, while one already in
// state 21 takes the first.
void TfrmControleMesa::estadoFechar()
{
    if (vendaSelecionada() <= 0 || !SaiDaLinha() || !linhaAtual())
        return;
    const LinhaMapa l = *linhaAtual();
    if (!direitosNoAto(l.tipo_venda))
        return;
    int usuario = 0;
    if (LerConfigMesaBool(ConfigMesa::SenhaFechamento, l.tipo_venda) &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_fechamento_mesa_comanda"), usuario, this))
        return;
    const int venda = entradaFechamento(l);
    if (venda <= 0) {
        AtualizaMapa();
        return;
    }
    TfrmControleMesaRelatorios relatorios;
    relatorios.imprimeRelatorio = imprimePreConta;
    QPointer<TfrmControleMesa> tela(this);
    if (PreparaFechamentoMesa(
            venda, LerConfigMesaBool(ConfigMesa::ExigePreFechamento, l.tipo_venda),
            [&](int id, std::function<void()> aoImprimir) {
                return relatorios.ImprimeVenda(id, false, std::move(aoImprimir));
            },
            [tela, venda] {  // once the required pre-bill printed
                // With the window gone there is no owner for the closing screen, so the sale stays
                // pre-closed and can be closed later from the map.
                if (!tela)
                    return;
                AbreFechamentoMesa(venda, tela);
                // A refresh of its own, since the one at the end of estadoFechar ran before the
                // bill was printed.
                tela->AtualizaMapa();
            }))
        AbreFechamentoMesa(venda, this);
    AtualizaMapa();
}

void TfrmControleMesa::estadoReabrir()
{
    // A free table has a row but no sale, so id_venda must be above 0.
    if (const LinhaMapa* atual = linhaAtual(); atual && atual->id_venda > 0) {
        const LinhaMapa l = *atual;  // the password is typed while the map refreshes
        // Two reasons lead to a password: the setting asks for it, or the logged user lacks the
        // right and someone who has it must confirm. With the setting off and the right present,
        // none is asked.
        const bool senha = LerConfigMesaBool(ConfigMesa::SenhaReabrir, l.tipo_venda) ||
                           !PermissaoUsuarioLogado(QStringLiteral("b_reabrir_mesa_comanda"));
        // Handed over as a callback so that ReabreVendaMesa chooses the moment of the password and
        // stops when it is refused.
        ReabreVendaMesa(l.id_venda, l.tipo_venda, [this, senha] {
            int usuario = 0;
            return !senha || ConfirmacaoSenha(QStringLiteral("b_reabrir_mesa_comanda"), usuario, this);
        });
    }
    AtualizaMapa();
}

void TfrmControleMesa::estadoCancelar()
{
    if (const LinhaMapa* atual = linhaAtual(); atual && atual->id_venda > 0) {
        const LinhaMapa l = *atual;  // the password is typed while the map refreshes
        // The setting for cancelling items also governs cancelling the whole sale.
        const bool exige = LerConfigMesaBool(ConfigMesa::SenhaCancelamentoItens, l.tipo_venda);
        // The launch list is cleared once the sale was cancelled; a refused or abandoned
        // cancellation keeps the pending items.
        if (CancelaVendaMesa(l.id_venda, [this, exige](int& usuario) {
                if (!exige && PermissaoUsuarioLogado(QStringLiteral("b_cancelamento_mesa"))) {
                    // The cancellation needs a confirming user even without a password, so the
                    // logged one is given; on the other path ConfirmacaoSenha fills it in.
                    usuario = RecProj.iUsuario;
                    return true;
                }
                return ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), usuario, this);
            }))
            lancamento_.limpa();
    }
    AtualizaMapa();
}

void TfrmControleMesa::estadoLiberar()
{
    if (const LinhaMapa* atual = linhaAtual(); atual && atual->id_venda > 0) {
        const LinhaMapa l = *atual;  // the question is answered while the map refreshes
        // The result is not needed: whether released or kept, the refresh below shows the sale's
        // present state.
        LiberaVendaMesa(l.id_venda, l.tipo_venda);
    }
    AtualizaMapa();
}

// ---- dialogs and screens ----

bool TfrmControleMesa::abreTela(const QString& nome, const QString& caption, const QVariantMap& args,
                                const std::function<void(QDialog&)>& aoFechar)
{
    // Screens are opened by registered name, so their classes need not be known here. `aoFechar`
    // receives the dialog itself, which is how callers read what was chosen from its properties.
    const std::optional<int> r = ScreenRegistry::instance().open(nome, this, args, caption, aoFechar);
    // An empty result, meaning no dialog result came back, counts as not confirmed.
    return r && *r == QDialog::Accepted;
}

void TfrmControleMesa::TransferirMesa()
{
    // a copy: the map's rows are replaced by a refresh while a modal step is open
    const LinhaMapa* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0)
        return;
    const LinhaMapa l = *atual;
    if (!SaiDaLinha())
        return;
    // Starts as the logged user and is replaced by the one who typed the password, if asked; the
    // screen receives it as id_usuario.
    int usuario = RecProj.iUsuario;
    if (controleMesaConfig("CKEXIGIRSENHATRANSFMESA") &&
        !ConfirmacaoSenha(QStringLiteral("b_transferencia_mesa"), usuario, this))
        return;
    if (!vendaAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    int destino = 0;
    const bool ok = abreTela(QStringLiteral("TfrmControleMesaJuntarTransferir"), QStringLiteral("Transferir mesa"),
                             {{QStringLiteral("id_venda"), l.id_venda},
                              {QStringLiteral("nro_mesa"), l.nro_mesa},
                              {QStringLiteral("modo_tela"), 1},
                              {QStringLiteral("id_usuario"), usuario}},
                             [&](QDialog& d) { destino = d.property("id_mesa_destino").toInt(); });
    // Read again before the selection, so that the destination's row can be found with the sale on
    // it.
    AtualizaMapa();
    if (ok && destino > 0) {
        int numero = 0;
        // The screen returns the table's key, while the map is searched by table number, hence the
        // lookup within the current company.
        BuscaCampo(numero, QStringLiteral("select mes_003 from mesa where mes_001 = :mesa and emp_001 = :emp"), {}, false,
                   {{QStringLiteral("mesa"), destino}, {QStringLiteral("emp"), RecProj.iEmp}});
        // The destination is a row of the table register, so its type is "M" whatever mode the
        // transfer started from.
        SelecionaLinha(numero, QStringLiteral("M"));
        edNumero->setText(QString::number(numero));
    }
}

void TfrmControleMesa::JuntarMesas()
{
    const LinhaMapa* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0)
        return;
    const LinhaMapa l = *atual;
    if (!SaiDaLinha())
        return;
    int usuario = 0;
    if (LerConfigMesaBool(ConfigMesa::SenhaJuntar, l.tipo_venda) &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_juntar_mesa_comanda"), usuario, this))
        return;
    if (!vendaAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    // The sale that stays selected receives the joined ones; its total is recomputed just when the
    // screen was confirmed.
    const int venda = l.id_venda;
    if (abreTela(QStringLiteral("TfrmControleMesaJuntar"), QStringLiteral("Juntar mesas"),
                 {{QStringLiteral("id_venda"), venda},
                  {QStringLiteral("tipo_venda"), l.tipo_venda},
                  {QStringLiteral("descricao"), l.descricao_mesa},
                  {QStringLiteral("valor"), l.valor_venda}}))
        AtualizaTotalVenda(venda);
    AtualizaMapa();
    // AtualizaMapa may skip its work, so the item grid is redrawn on its own.
    mostraItens();
}

void TfrmControleMesa::PagamentoAntecipado()
{
    const LinhaMapa* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0)
        return;
    const LinhaMapa l = *atual;
    // SaiDaLinha may ask a question, inside which the map refreshes
    if (!SaiDaLinha())
        return;
    if (!vendaAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    // The result is not used; the map is read again whether or not a payment was made.
    abreTela(QStringLiteral("TfrmControleMesaPagamentoAntecipado"), QStringLiteral("Pagamento parcial"),
             {{QStringLiteral("id_venda"), l.id_venda}, {QStringLiteral("touch"), false}});
    AtualizaMapa();
}

void TfrmControleMesa::TransferenciaItem()
{
    const LinhaMapa* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0)
        return;
    // Checked before the leaving question and the password, so a sale with nothing to transfer
    // costs the user neither.
    if (itensDaVenda_ <= 0) {
        informar(QStringLiteral("Esta venda não possui itens!"));
        return;
    }
    const LinhaMapa l = *atual;
    if (!SaiDaLinha())
        return;
    int usuario = 0;
    // Unlike joining or closing, this asks for the password with no setting consulted.
    if (!ConfirmacaoSenha(QStringLiteral("b_permite_transferencia_item"), usuario, this))
        return;
    if (!vendaAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    const int venda = l.id_venda;
    int destino = 0;
    if (abreTela(QStringLiteral("TfrmTransferenciaitem"), QStringLiteral("Transferência de Item"),
                 {{QStringLiteral("id_venda"), venda}},
                 [&](QDialog& d) { destino = d.property("id_venda_destino").toInt(); })) {
        // Items left one sale and entered another, so both totals are recomputed: moving an item
        // of 30.00 out of a sale of 100.00 leaves 70.00 and adds 30.00 to the other. A destination
        // of 0 is skipped.
        AtualizaTotalVenda(venda);
        if (destino > 0)
            AtualizaTotalVenda(destino);
    }
    AtualizaMapa();
}

void TfrmControleMesa::AlteraPessoas()
{
    // A plain number, so it stays valid if the map refreshes during the leaving question.
    const int venda = vendaSelecionada();
    if (venda <= 0 || !SaiDaLinha())
        return;
    TfrmControleMesaPessoas dialogo(this, venda, RecProj.iEmp);
    executarModal(dialogo);
    AtualizaMapa();
}

// Also called by estadoAbrir right after an opening, so it relies on the current row already being
// the new sale's.
void TfrmControleMesa::AlterarTitulo()
{
    const int venda = vendaSelecionada();
    if (venda <= 0)
        return;
    TfrmControleMesaRenomear dialogo(this, venda);
    executarModal(dialogo);
    AtualizaMapa();
}

void TfrmControleMesa::ReservarMesa()
{
    const LinhaMapa* l = linhaAtual();
    // A reservation needs no selected row; 0 is passed when there is none. The pointer is read
    // before the dialog runs and not used afterwards.
    TfrmControleMesaReservar dialogo(this, l ? l->nro_mesa : 0);
    executarModal(dialogo);
    AtualizaMapa();
}

void TfrmControleMesa::Utilitarios()
{
    // The unique_ptr deletes the dialog as soon as it closes; without it the dialog would stay in
    // memory as a child of this window until that closed. Create may return nothing, hence the
    // test.
    std::unique_ptr<TfrmControleMesaUtilitarios> u(TfrmControleMesaUtilitarios::Create(this));
    if (u)
        executarModal(*u);
}

void TfrmControleMesa::Balcao()
{
    if (controleMesaConfig("CKBALCAOMODOTOUCH"))
        abreTela(QStringLiteral("TfrmVendaBalcaoTouch"), QStringLiteral("Balcão"));
    else
        abreTela(QStringLiteral("TfrmVendaBalcao"), QStringLiteral("Balcão"));
}

void TfrmControleMesa::Delivery() { abreTela(QStringLiteral("TfrmControleDelivery"), QStringLiteral("Delivery")); }

void TfrmControleMesa::Pdv() { abreTela(QStringLiteral("TfrmPDV"), QStringLiteral("Pdv")); }

void TfrmControleMesa::AbrirGaveta()
{
    // With the setting off the key does nothing and shows no message. The qvx:: prefix is
    // required, as the bare name would find this method instead of the function.
    if (controleMesaConfig("CKUTILIZAGAVETA"))
        qvx::AbrirGaveta(false);
}

}  // namespace qvx::restaurante
