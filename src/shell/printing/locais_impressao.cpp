/*
 * Holds the fixed list of print places, finds a place by its sector, and derives a place's profile
 * path and column count. The place name is the key: uppercased, it picks the profile file from
 * which the columns are read.
 */
#include "shell/printing/locais_impressao.h"

#include <QFileInfo>

#include "platform/environment.h"
#include "shell/settings/config_routines.h"

namespace qvx {

const QList<LocalImpressao>& LocaisImpressao()
{
    static const QList<LocalImpressao> locais = {
        {QStringLiteral("BALCAO"), QStringLiteral("Balcão"), 1, QStringLiteral("CAMIMPBALCAO"),
         QStringLiteral("CXMODOIMPBALCAO")},
        {QStringLiteral("COZINHA"), QStringLiteral("Cozinha"), 2, QStringLiteral("CAMIMPCOZINHA"),
         QStringLiteral("CXMODOIMPCOZINHA")},
        {QStringLiteral("BAR"), QStringLiteral("Bar"), 3, QStringLiteral("CAMIMPBAR1"), QStringLiteral("CXMODOIMPBAR")},
        {QStringLiteral("SALAO"), QStringLiteral("Salão"), 4, QStringLiteral("CAMIMPCOZINHA2"),
         QStringLiteral("CXMODOIMPCOZINHA2")},
        {QStringLiteral("AMBIENTE"), QStringLiteral("Ambiente"), 5, QStringLiteral("CAMIMPBAR2"),
         QStringLiteral("CXMODOIMPBAR2")},
        {QStringLiteral("CAIXA"), QStringLiteral("Caixa"), 0, QStringLiteral("CAMIMPCAIXA"),
         QStringLiteral("CXMODOIMPCAIXA")},
        {QStringLiteral("DELIVERY"), QStringLiteral("Delivery"), 0, QStringLiteral("CAMIMPDELIVERY"),
         QStringLiteral("CXMODOIMPDELIVERY")},
    };
    return locais;
}

std::optional<LocalImpressao> LocalDoSetor(int setor)
{
    // CAIXA and DELIVERY carry sector 0, so without this test a 0 would answer CAIXA. Sector 2
    // gives COZINHA; 6 gives nothing.
    if (setor <= 0)
        return std::nullopt;
    for (const LocalImpressao& l : LocaisImpressao())
        if (l.setor == setor)
            return l;
    return std::nullopt;
}

QString CaminhoPerfilImpressora(const QString& impressora)
{
    // "caixa" and "CAIXA" both give CONF/IMP_CAIXA.xml under the base folder.
    return environment::pathUnderBase(QStringLiteral("CONF/IMP_") + impressora.toUpper() + QStringLiteral(".xml"));
}

int ColunasPerfilImpressora(const QString& impressora)
{
    const QString perfil = CaminhoPerfilImpressora(impressora);
    // No profile file gives 48; a profile without COLUNAS gives 0, so callers must be ready for 0.
    return QFileInfo::exists(perfil) ? LerIntegerConfig(QStringLiteral("COLUNAS"), perfil, 0) : 48;
}

}  // namespace qvx
