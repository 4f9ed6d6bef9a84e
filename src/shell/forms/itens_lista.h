#pragma once
// The entries of a choice list bound to a column: the code stored and the text shown.

#include <QList>
#include <QString>
#include <QVariant>

namespace qvx {

struct ItemLista {
    QVariant codigo;  // null for "(Nenhum)"
    QString texto;
};
using Lista = QList<ItemLista>;

}  // namespace qvx
