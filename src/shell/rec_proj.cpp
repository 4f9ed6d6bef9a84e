#include "shell/rec_proj.h"

namespace qvx {

Projeto RecProj;

QString bannerSistema(const QString& enderecoWeb)
{
    return QStringLiteral("Quorvix \r\n") + enderecoWeb;
}

}  // namespace qvx
