#pragma once
// RepItemCancelado: the ticket of a cancelled item or fraction group, on the cash desk's
// printer (an 80 mm roll), so that the kitchen knows what not to make.

#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/report/document.h"
#include "restaurant/itens/itens_acoes.h"

namespace qvx::restaurante {

// `itens`: the cancelled item, or every part of the cancelled group. `sData` is the
// terminal's date and time, `sUsuario` the name of the user who cancelled.
report::Document RepItemCancelado(const QList<ItemVendaAcao>& itens, const QDateTime& sData, const QString& sUsuario);

}  // namespace qvx::restaurante
