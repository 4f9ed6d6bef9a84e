#include "registers/localidades/bairro.h"

#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

Bairro novoBairro()
{
    Bairro b;
    b.emp_001 = RecProj.iEmp;
    b.bai_001 = NovoId(QStringLiteral("bairro"), QStringLiteral("bai_001"), b.emp_001, QStringLiteral("emp_001"));
    b.usu_001_1 = RecProj.iUsuario;
    b.dat_001_1 = DataServer();
    return b;
}

Verificacao verificaBairro(const Bairro& bairro)
{
    if (bairro.bai_002.trimmed().isEmpty())
        return Recusa{QStringLiteral("Descrição não informada!"), QStringLiteral("edBairro")};
    if (!bairro.bai_003)
        return Recusa{QStringLiteral("Taxa não informada!"), QStringLiteral("edTaxa")};
    return std::nullopt;
}

std::optional<Bairro> carregaBairro(int idBairro, int idEmpresa)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select bai_001, emp_001, bai_002, bai_003, sit_001, usu_001_1, dat_001_1 from bairro "
                       "where bai_001 = :bai_001 and emp_001 = :emp_001"),
        {{QStringLiteral("bai_001"), idBairro}, {QStringLiteral("emp_001"), idEmpresa}});
    if (r.rowCount() == 0)
        return std::nullopt;
    Bairro b;
    b.bai_001 = r.value(0, 0).toInt();
    b.emp_001 = r.value(0, 1).toInt();
    b.bai_002 = r.text(0, 2);
    b.bai_003 = r.value(0, 3).toDouble();
    b.sit_001 = r.value(0, 4).toInt();
    b.usu_001_1 = r.value(0, 5).toInt();
    b.dat_001_1 = r.value(0, 6).toDateTime();
    return b;
}

int insereBairro(const Bairro& bairro)
{
    return InsereComNovoId(QStringLiteral("bairro"), QStringLiteral("bai_001"), bairro.emp_001,
                           QStringLiteral("emp_001"), [&](int numero) {
                               db::mainConnection().exec(
                                   QStringLiteral("insert into bairro (bai_001, emp_001, bai_002, bai_003, sit_001, "
                                                  "  usu_001_1, dat_001_1) "
                                                  "values (:bai_001, :emp_001, :bai_002, :bai_003, :ativo, "
                                                  "  :usu_001_1, coalesce(:dat_001_1::timestamp, localtimestamp(0)))"),
                                   {{QStringLiteral("bai_001"), numero},
                                    {QStringLiteral("emp_001"), bairro.emp_001},
                                    {QStringLiteral("bai_002"), bairro.bai_002},
                                    {QStringLiteral("bai_003"), roundCents(bairro.bai_003.value_or(0.0))},
                                    {QStringLiteral("ativo"), situacao::kAtivo},
                                    {QStringLiteral("usu_001_1"), bairro.usu_001_1},
                                    {QStringLiteral("dat_001_1"),
                                     bairro.dat_001_1.isValid() ? QVariant(bairro.dat_001_1) : QVariant()}});
                           });
}

void atualizaBairro(const Bairro& bairro)
{
    db::mainConnection().exec(QStringLiteral("update bairro set bai_002 = :bai_002, bai_003 = :bai_003 "
                                             "where bai_001 = :bai_001 and emp_001 = :emp_001"),
                              {{QStringLiteral("bai_001"), bairro.bai_001},
                               {QStringLiteral("emp_001"), bairro.emp_001},
                               {QStringLiteral("bai_002"), bairro.bai_002},
                               {QStringLiteral("bai_003"), roundCents(bairro.bai_003.value_or(0.0))}});
}

}  // namespace qvx::cadastros
