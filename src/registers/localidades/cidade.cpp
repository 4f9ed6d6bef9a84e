/*
 * Reads the states for the city form and prepares the starting values of a new city, whose state
 * comes from the login company's own city.
 */
#include "registers/localidades/cidade.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// The query sorts, and the list keeps that order.
QList<Estado> estadosPorSigla()
{
    const db::Result r =
        db::mainConnection().exec(QStringLiteral("select est_001 as id_estado, est_003 as uf from estados order by est_003"));
    QList<Estado> estados;
    for (int i = 0; i < r.rowCount(); ++i)
        estados.append(Estado{r.value(i, 0).toInt(), r.text(i, 1)});
    return estados;
}

int estadoPadraoNovaCidade(int idEmpresa)
{
    // Holds the fallback before the search: a company without a city gives no row in the inner
    // join, and the state then stays 26.
    int estado = kEstadoPadraoCidade;
    BuscaCampo(estado,
               QStringLiteral("select c.est_001 from empresas e join cidades c on c.cid_001 = e.cid_001 "
                              "where e.emp_001 = :emp_001"),
               {}, false, {{QStringLiteral("emp_001"), idEmpresa}});
    return estado;
}

QVariantMap valoresNovaCidade()
{
    // Cities are global: NovoId compares a literal company column with company 0.
    return {{QStringLiteral("cid_001"), NovoId(QStringLiteral("cidades"), QStringLiteral("cid_001"), 0, QStringLiteral("0"))},
            {QStringLiteral("est_001"), estadoPadraoNovaCidade(RecProj.iEmp)}};
}

}  // namespace qvx::cadastros
