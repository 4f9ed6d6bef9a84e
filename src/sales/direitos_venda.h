#pragma once
// The rights a selling act needs, read at the act (AcessoNoAto): the kind's access and, on a
// touch screen, the touch screens' own. One list for every screen that opens, fills or
// closes a sale of the dining room, so that none of them reads fewer than another.

#include <QChar>
#include <QString>
#include <QStringList>

namespace qvx {

// The flags for a sale of `tipo` ('M' table, 'C' tab, 'D' delivery, any other the counter);
// a table or tab on the touch ordering needs the touch screens' access too (the touch
// counter is the counter's).
inline QStringList DireitosDaVenda(QChar tipo, bool touch = false)
{
    switch (tipo.toUpper().unicode()) {
    case 'M':
        return touch ? QStringList{QStringLiteral("b_acesso_venda_touch"), QStringLiteral("b_acesso_venda_mesa")}
                     : QStringList{QStringLiteral("b_acesso_venda_mesa")};
    case 'C':
        return touch ? QStringList{QStringLiteral("b_acesso_venda_touch"), QStringLiteral("b_acesso_venda_comanda")}
                     : QStringList{QStringLiteral("b_acesso_venda_comanda")};
    case 'D': return {QStringLiteral("b_acesso_venda_delivery")};
    case 'P': return {QStringLiteral("b_acesso_venda_pdv")};
    default: return {QStringLiteral("b_acesso_venda_balcao")};
    }
}

inline QStringList DireitosDaVenda(const QString& tipo, bool touch = false)
{
    return DireitosDaVenda(tipo.isEmpty() ? QChar(QLatin1Char('B')) : tipo.at(0), touch);
}

}  // namespace qvx
