#pragma once
// The write of a confirmed fractional item: every part becomes one live item of the sale,
// all parts sharing one fraction group. The sale screens that compose fractional items
// (counter, tables, delivery) write them through here.

#include <QList>
#include <QString>
#include <functional>

#include "sales/servicos_restaurante.h"
#include "sales/venda.h"
#include "sales/venda_item.h"

namespace qvx {

inline const QString kObservacaoItemLonga =
    QStringLiteral("A observação do item pode ter no máximo 200 caracteres!");

// Each part is checked first, by `verifica` (its message, empty for a good part) and for
// an observation that fits the item's; one refused part writes none and shows its message.
// Under the sale's lock, the group is the sale's highest item_fracionado plus one and each
// item number the sale's highest ite_001 plus the part's nro_item; all parts are written in
// one transaction. `ajusta`, when given, changes each part's row before it is written (the
// counter's promotion). Returns the group, 0 when nothing was written. A sale no longer open
// is refused with `textoNaoAberta` (the screen's own wording), another terminal's hold with its
// message.
int InsereItemFracionado(int id_venda, const QList<ParteItemFracionado>& partes,
                         const std::function<QString(const ParteItemFracionado&)>& verifica,
                         const std::function<void(const ParteItemFracionado&, NovoItemVenda&)>& ajusta = {},
                         const QString& textoNaoAberta = kVendaNaoAberta);

}  // namespace qvx
