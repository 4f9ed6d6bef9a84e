/*
 * Builds a date field without a parent, so the caller must place it in one or delete it.
 */
#include "shell/widgets/campo_data.h"

#include <QDateEdit>

namespace qvx {

QDateEdit* campoData(const char* nome, const QDate& valor)
{
    auto* e = new QDateEdit(valor);
    e->setObjectName(QLatin1String(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

}  // namespace qvx
