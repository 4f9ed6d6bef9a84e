// The night's description as a night draws it: a uniform night takes every act family and
// fault of descricao_noite.h at its weight; a swarm night draws from a stream of its own of the
// seed which are on and at what weight (a seed that turns most things off reaches states a
// uniform mix never does), so the night's other draws stay where they were.

#include "noite/noite_interna.h"

namespace qvx::noite {

void Noite::descreveNoite()
{
    Gerador enxame(p_.semente ^ 0x2545f4914f6cdd1dULL);
    const auto sorteiaPeso = [&](int peso) {
        if (!p_.enxame)
            return peso;
        // off half the time; on, at a quarter to four times its weight
        return enxame.chance(500) ? 0 : std::max(1, peso * enxame.entre(1, 16) / 4);
    };
#define QVX_NOITE_ATO(rotina, nome, peso) {QString::fromUtf8(nome), &Noite::rotina, peso},
    const std::vector<TipoAto> atos = {QVX_NOITE_ATOS(QVX_NOITE_ATO)};
    const std::vector<TipoFalha> falhas = {QVX_NOITE_FALHAS(QVX_NOITE_ATO)};
#undef QVX_NOITE_ATO
    for (TipoAto a : atos) {
        if (p_.semAtos.contains(a.nome))
            continue;
        a.peso = sorteiaPeso(a.peso);
        if (a.peso == 0) {
            r_.descricao << QStringLiteral("sem %1").arg(a.nome);
            continue;
        }
        if (p_.enxame)
            r_.descricao << QStringLiteral("%1 peso %2").arg(a.nome).arg(a.peso);
        pesoAtos_ += a.peso;
        atos_.push_back(a);
    }
    // a swarm night with no family left keeps the sale, so it still does something
    if (atos_.empty() && !atos.empty()) {
        atos_.push_back(atos.front());
        pesoAtos_ = atos.front().peso;
    }
    for (TipoFalha f : falhas) {
        f.peso = sorteiaPeso(f.peso);
        if (f.peso == 0) {
            r_.descricao << QStringLiteral("sem a falha %1").arg(f.nome);
            continue;
        }
        pesoFalhas_ += f.peso;
        falhas_.push_back(f);
    }
}

}  // namespace qvx::noite
