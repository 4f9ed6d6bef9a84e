#pragma once
// What the touch counter sale writes without its window: a new counter sale with its call
// number, an item with the add-ons chosen for it, the quick removal of an item or of its
// whole fraction group, the hold and the resume, and the queueing after a closing.

#include <QList>
#include <QString>

#include "restaurant/toque/insercao_touch.h"
#include "shell/db/connection.h"

namespace qvx::restaurante {

inline const QString kObservacaoCancelamentoBalcaoTouch = QStringLiteral("Cancelamento item  - Balcão Touch");
inline const QString kJustificativaCancelamentoBalcaoTouch = QStringLiteral("Cancelamento - Balcão Touch");

// A counter sale ("B", state 0) of this terminal, numbered for the call panel under the
// lock the counter sale takes, one numbering over every counter sale. Returns ven_001.
int IniciaVendaBalcaoTouch(int id_vendedor, db::Connection& conexao = db::mainConnection());

// An item of the touch counter sale as "Gravar Produto" gives it.
struct ItemBalcaoTouch {
    int id_material = 0;
    double quantidade = 0;
    double valor_unit = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
    QString observacao;
    int cod_impressora = 0;
    int id_categoria = 0;
    QList<OpcionalEscolhidoTouch> opcionais;
};

// The quantity (0.001 to 999999) and price (above 0 up to 99999999) checked, the counter's
// promotion on quantity × price, the add-ons' surcharge (quantity × their sum) beside it;
// the item, its add-ons and the sale's total in one transaction under the sale's lock, the
// item taking the sale's next number. Returns ite_001, 0 after the message when refused.
int GravaItemBalcaoTouch(int id_venda, const ItemBalcaoTouch& item);

// Cancels the item, or every item of its fraction group, for `id_usuario`, and recomputes
// the total. False when nothing was cancelled.
bool RemoveItemBalcaoTouch(int id_venda, int ite_001, int id_usuario);

// How many live items the sale has.
int ItensVivosBalcaoTouch(int id_venda);

// A sale being typed (0) put on hold (21), and a held sale taken up again (0). False when
// the sale was no longer in that state.
bool PoeEmEsperaBalcaoTouch(int id_venda);
bool RetomaEsperaBalcaoTouch(int id_venda);

}  // namespace qvx::restaurante
