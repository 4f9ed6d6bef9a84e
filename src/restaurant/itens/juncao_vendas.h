#pragma once
// The merge of open sales into one: every item, add-on and advance payment of the joined
// sales passes to the main sale and the joined sales are deleted, all of them or none.
// The tab joining screen and the table joining write their joins through here.

#include <QList>
#include <QString>
#include <QStringList>

#include "shell/db/connection.h"

namespace qvx::restaurante {

struct VendaJuncao {
    int id_venda = 0;
    QString descricao;  // as the messages name it: "COMANDA 15", "MESA 05"
};

struct ResultadoJuncao {
    bool gravada = false;
    QString mensagem;  // why nothing was written
};

// How items are copied from one sale into another: the tab joining copies every item with its
// state; the table join copies the live items only (state 4) and leaves the ordering flags to
// the database's defaults; the item transfer copies the live items with their ordering flags.
enum class ModoCopiaItem { Comandas, Juncao, Transferencia };

// The columns an item copy takes as they stand (the key, the sale, the fraction group and,
// in the tab joining, the paid flag are set by the copy), in the order they are written.
QStringList ColunasCopiadasItem(ModoCopiaItem modo);

// In one transaction: the main and the joined sales are locked in id order and each is
// checked to be still an open sale (8 or 21) of the type given ("C", "M"); then each joined
// sale's items, as the database holds them (one added elsewhere after the screen loaded
// them moves too), take the main sale's next item numbers, with their fraction groups
// renumbered above the main sale's highest and ite_012 'N'; their add-ons follow them and
// the old add-on rows go; advance payments and their cash lines pass to the main sale; the
// old items and sales are deleted and the main sale's total refreshed. A sale closed,
// cancelled or joined elsewhere meanwhile, or a database error, writes nothing; the
// message names the sale or the error. Nothing is shown: the caller tells the user.
// With ModoCopiaItem::Juncao only the live items pass and the cancelled ones go with
// their sale.
ResultadoJuncao JuntaVendas(const VendaJuncao& principal, const QList<VendaJuncao>& juntadas, const QString& tipo,
                            db::Connection& conexao = db::mainConnection(),
                            ModoCopiaItem modo = ModoCopiaItem::Comandas);

// The items `itens` (ite_001) of the open sale `origem` pass to the open sale `destino`, in
// one transaction: both locked in id order and re-checked open, every ticked item still live
// on the origin, the fraction groups completed (half a pizza takes its other half), and what
// stays on the origin at least its active advance payments; the items take the destination's
// next numbers and groups, their add-ons follow and the old rows go, each delete removing
// exactly its one row. Both totals refreshed. Anything changed meanwhile: the message, and
// nothing moved.
ResultadoJuncao TransfereItens(const VendaJuncao& origem, const VendaJuncao& destino, const QList<int>& itens,
                               db::Connection& conexao = db::mainConnection());

// The refusal of a transfer that would leave less than the advance payments received.
QString TextoTransferenciaAntecipado(double antecipado);

// The open table sale `id_venda` passes from table `mesa_origem` to the free table
// `mesa_destino` (its own state 4 and no live sale on it), in one transaction with
// the sale and the destination table locked. A table taken or the sale changed meanwhile:
// the message, nothing moved.
ResultadoJuncao MoveVendaMesa(int id_venda, int mesa_origem, int mesa_destino,
                              db::Connection& conexao = db::mainConnection());

}  // namespace qvx::restaurante
