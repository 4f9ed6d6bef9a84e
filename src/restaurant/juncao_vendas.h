#pragma once
// The merge of open sales into one: every item, add-on and advance payment of the joined
// sales passes to the main sale and the joined sales are deleted, all of them or none.
// The tab joining screen and the table joining write their joins through here.

#include <QList>
#include <QString>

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

// In one transaction: the main and the joined sales are locked in id order and each is
// checked to be still an open sale (8 or 21) of the type given ("C", "M"); then each joined
// sale's items, as the database holds them (one added elsewhere after the screen loaded
// them moves too), take the main sale's next item numbers, with their fraction groups
// renumbered above the main sale's highest and ite_012 'N'; their add-ons follow them and
// the old add-on rows go; advance payments and their cash lines pass to the main sale; the
// old items and sales are deleted and the main sale's total refreshed. A sale closed,
// cancelled or joined elsewhere meanwhile, or a database error, writes nothing; the
// message names the sale or the error. Nothing is shown: the caller tells the user.
ResultadoJuncao JuntaVendas(const VendaJuncao& principal, const QList<VendaJuncao>& juntadas, const QString& tipo,
                            db::Connection& conexao = db::mainConnection());

}  // namespace qvx::restaurante
