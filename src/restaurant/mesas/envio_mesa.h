#pragma once
// What the table screen does with its items after they were entered, without the window:
// the item actions' results applied to the launch list of waiter mode, who may cancel an
// item, and the sending, which writes a launch whole and queues the sale's unprinted items
// for the production printers.

#include <QList>
#include <QString>
#include <QStringList>

#include "restaurant/itens/itens_acoes.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "shell/db/connection.h"

namespace qvx::restaurante {

// The launch list's live rows as the item actions dialog edits them.
QList<ItemVendaAcao> ItensAcaoDoLancamento(const LancamentoMesa& lancamento, int id_venda, const QString& tipoVenda);
QList<OpcionalItemVenda> OpcionaisAcaoDoLancamento(const LancamentoMesa& lancamento, int id_venda);

// What a confirmed item actions dialog in temporary mode hands back.
struct RetornoItensAcoes {
    bool confirmado = false;
    QList<ItemVendaAcao> itens;           // its list, changed rows among them
    QList<OpcionalItemVenda> opcionais;   // add-on mode: the add-ons of every item
    int item_exclusao = 0;                // cancel: the item, or the fraction group
    bool flag_exclusao_fracionado = false;
};

// Copies the dialog's result of `modo` (1 observation ... 5 quantity) into the launch list:
// quantity and discount copied by item number; an observation replaces the item's (a
// blank one removes its "Obs: " row); the add-ons replace the list's; a cancel marks the
// item, or every part of the fraction group, cancelled. After quantity, discount and
// add-ons every live row's totals are taken again, even when the dialog was cancelled.
void AplicaItensAcoesLancamento(LancamentoMesa& lancamento, int modo, const RetornoItensAcoes& retorno);

// Who may cancel an item of a table or tab.
enum class GuardaCancelamento {
    Permitido,      // the current user cancels
    Recusado,       // "Você não tem permissão para cancelar o item!"
    ConfirmaSenha,  // a holder of "b_cancelamento_mesa" confirms first and cancels
};
inline const QString kSemPermissaoCancelarItem = QStringLiteral("Você não tem permissão para cancelar o item!");
// The master user and administrators always cancel. With the sale type's cancel-password
// key set, a waiter is refused and any other user needs a holder's confirmation; without
// the key the current user cancels.
GuardaCancelamento GuardaCancelamentoItem(bool master, bool administrador, bool garcom, bool chaveSenha);

// The outcome of a sending.
struct ResultadoEnvioMesa {
    bool gravado = false;   // false: nothing written, the launch stays pending
    QString erro;           // why, in Portuguese
    bool erroMostrado = false;  // a refusal under the sale's lock, shown by the writer already
    QStringList avisos;     // rows changed elsewhere meanwhile, left as they are
    int enfileirados = 0;   // items queued for the production printers
};

// Writes the launch list of waiter mode into the open sale (8) in one transaction under
// the sale's lock: new rows numbered after the sale's highest item at that moment and new
// fraction groups after its highest group (two waiters' launches never collide), each
// group's add-ons following its renumbered items; changed rows updated only while still
// live (a row cancelled or removed elsewhere is named in `avisos` and left alone); when the
// list's add-ons were replaced, the stored add-ons of the list's items only are replaced.
// With `enfileirar` the sale's unprinted items are queued in the same transaction. The
// total of the sale is taken again. Any failure writes nothing; with `destino` a sale no
// longer that table's or tab's open sale is refused (RecusaLancamentoMesa).
ResultadoEnvioMesa GravaLancamentoMesa(int id_venda, const LancamentoMesa& lancamento, bool enfileirar,
                                       db::Connection& conexao = db::mainConnection(),
                                       const std::optional<DestinoVenda>& destino = std::nullopt);

// Outside waiter mode, "Sim": the sale's unprinted items queued, under the sale's lock.
ResultadoEnvioMesa EnfileiraPendentesMesa(int id_venda, db::Connection& conexao = db::mainConnection());

inline const QString kPerguntaEnvioCozinha =
    QStringLiteral("Deseja enviar apenas os itens pendentes à cozinha?\r\nPara selecionaor os itens a enviar ou "
                   "reimprimir pressione \"Não\".");

}  // namespace qvx::restaurante
