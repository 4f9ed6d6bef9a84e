#include "registers/localidades/cidade.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

// Cities are global: NovoId compares a literal company column with company 0.
const QString kTabela = QStringLiteral("cidades");
const QString kChave = QStringLiteral("cid_001");
const QString kSemEmpresa = QStringLiteral("0");

db::Params parametros(const Cidade& c, int numero)
{
    return {{QStringLiteral("cid_001"), numero},
            {QStringLiteral("cid_002"), c.cid_002},
            {QStringLiteral("cid_003"), c.cid_003.trimmed().isEmpty() ? QVariant() : QVariant(c.cid_003.trimmed())},
            {QStringLiteral("est_001"), c.est_001 ? QVariant(*c.est_001) : QVariant()}};
}

}  // namespace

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
    int estado = kEstadoPadraoCidade;
    BuscaCampo(estado,
               QStringLiteral("select c.est_001 from empresas e join cidades c on c.cid_001 = e.cid_001 "
                              "where e.emp_001 = :emp_001"),
               {}, false, {{QStringLiteral("emp_001"), idEmpresa}});
    return estado;
}

Cidade novaCidade()
{
    Cidade c;
    c.cid_001 = NovoId(kTabela, kChave, 0, kSemEmpresa);
    c.est_001 = estadoPadraoNovaCidade(RecProj.iEmp);
    return c;
}

Verificacao verificaCidade(const Cidade& cidade)
{
    if (cidade.cid_002.trimmed().isEmpty())
        return campoObrigatorio(QStringLiteral("Cidade"), QStringLiteral("edCidade"));
    if (!cidade.est_001)
        return campoObrigatorio(QStringLiteral("UF"), QStringLiteral("cbUF"));
    return std::nullopt;
}

std::optional<Cidade> carregaCidade(int idCidade)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cid_001, cid_002, cid_003, est_001 from cidades where cid_001 = :cid_001"),
        {{QStringLiteral("cid_001"), idCidade}});
    if (r.rowCount() == 0)
        return std::nullopt;
    Cidade c;
    c.cid_001 = r.value(0, 0).toInt();
    c.cid_002 = r.text(0, 1);
    c.cid_003 = r.text(0, 2);
    if (!r.isNull(0, 3))
        c.est_001 = r.value(0, 3).toInt();
    return c;
}

int insereCidade(const Cidade& cidade)
{
    return InsereComNovoId(kTabela, kChave, 0, kSemEmpresa, [&](int numero) {
        db::mainConnection().exec(QStringLiteral("insert into cidades (cid_001, cid_002, cid_003, est_001) "
                                                 "values (:cid_001, :cid_002, :cid_003, :est_001)"),
                                  parametros(cidade, numero));
    });
}

void atualizaCidade(const Cidade& cidade)
{
    db::mainConnection().exec(QStringLiteral("update cidades set cid_002 = :cid_002, cid_003 = :cid_003, "
                                             "  est_001 = :est_001 where cid_001 = :cid_001"),
                              parametros(cidade, cidade.cid_001));
}

}  // namespace qvx::cadastros
