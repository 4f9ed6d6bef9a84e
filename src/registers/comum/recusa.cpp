#include "registers/comum/recusa.h"

namespace qvx::cadastros {

QString textoCampoObrigatorio(const QString& rotulo)
{
    return QStringLiteral("O campo obrigatório ") + rotulo + QStringLiteral(" não foi preenchido!");
}

Recusa campoObrigatorio(const QString& rotulo, const QString& campo)
{
    return Recusa{textoCampoObrigatorio(rotulo), campo};
}

void mostraRecusa(const Recusa& recusa) { prompt().show(recusa.mensagem, recusa.titulo, recusa.icone); }

}  // namespace qvx::cadastros
