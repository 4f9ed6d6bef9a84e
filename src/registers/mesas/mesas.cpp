#include "registers/mesas/mesas.h"

#include "shell/db/connection.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {
namespace {

db::Connection& conexao() { return db::mainConnection(); }

}  // namespace

std::optional<int> mesaLivreNaFaixa(const FaixaMesas& faixa)
{
    const db::Result r = conexao().exec(
        QStringLiteral("select mes_003 from mesa where emp_001=:emp_001 and sit_001=4 and mes_003>=:inicial and "
                       "mes_003<=:final"),
        {{QStringLiteral("emp_001"), RecProj.iEmp},
         {QStringLiteral("inicial"), faixa.inicial},
         {QStringLiteral("final"), faixa.final}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.value(0, 0).toInt();
}

void criaMesas(const QString& prefixo, const FaixaMesas& faixa, int idAmbiente)
{
    db::Transaction transacao(conexao());
    const QDateTime agora = DataServer(conexao());
    for (int n = faixa.inicial; n <= faixa.final; ++n) {
        InsereComNovoId(QStringLiteral("mesa"), QStringLiteral("mes_001"), RecProj.iEmp, QStringLiteral("emp_001"),
                        [&](int id) {
                            ExecutaComandoSQL(
                                QStringLiteral("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001, "
                                               "  usu_001_1, dat_001_1, ambiente) "
                                               "values (:id, :emp, :nome, :numero, :livre, :usuario, :agora, "
                                               "  :ambiente)"),
                                Params{{QStringLiteral("id"), id},
                                       {QStringLiteral("emp"), RecProj.iEmp},
                                       {QStringLiteral("nome"), (prefixo + QLatin1Char(' ') + QString::number(n)).trimmed()},
                                       {QStringLiteral("numero"), n},
                                       {QStringLiteral("livre"), situacao::kAtivo},
                                       {QStringLiteral("usuario"), RecProj.iUsuario},
                                       {QStringLiteral("agora"), agora},
                                       {QStringLiteral("ambiente"), idAmbiente}});
                        });
    }
    transacao.commit();
}

int excluiMesasLivres()
{
    return ExecutaComandoSQL(QStringLiteral("delete from mesa where emp_001=:emp_001 and sit_001=4"),
                             Params{{QStringLiteral("emp_001"), RecProj.iEmp}});
}

std::optional<RecusaFaixas> validaFaixas(const FaixasAmbientes& faixas)
{
    for (int i = 0; i < 4; ++i)
        if (faixas[i].final < faixas[i].inicial)
            return RecusaFaixas{QStringLiteral("Faixa de mesa inválida para o ambiente %1!").arg(i + 1), i};
    for (int m = 1; m < 4; ++m) {
        if (faixas[m].inicial == 0)
            continue;
        for (int n = 0; n < m; ++n)
            if (faixas[n].final >= faixas[m].inicial)
                return RecusaFaixas{QStringLiteral("Faixas de mesas inválidas! O número da mesa não deve repetir em "
                                                   "outro ambiente, verifique se não houve sobreposição!"),
                                    m};
    }
    return std::nullopt;
}

AmbientesEmpresa leAmbientes()
{
    AmbientesEmpresa a;
    const db::Params empresa{{QStringLiteral("emp"), RecProj.iEmp}};
    const db::Result nomes = conexao().exec(
        QStringLiteral("select ambiente1, ambiente2, ambiente3, ambiente4 from ambiente "
                       " where id_empresa = :emp and id_ambiente is null"),
        empresa);
    a.existe = nomes.rowCount() > 0;
    for (int i = 0; a.existe && i < 4; ++i)
        a.nomes[i] = nomes.value(0, i).toString();
    const db::Result faixas = conexao().exec(
        QStringLiteral("select  ambiente ,min(mes_003) as numeroinicial,max(mes_003) as numerofinal from mesa "
                       " where sit_001=4 and emp_001=:emp GROUP BY ambiente order by ambiente"),
        empresa);
    for (int r = 0; r < faixas.rowCount(); ++r) {
        const int ambiente = faixas.value(r, 0).toInt();
        if (ambiente >= 1 && ambiente <= 4)
            a.faixas[ambiente - 1] = {faixas.value(r, 1).toInt(), faixas.value(r, 2).toInt()};
    }
    return a;
}

void gravaAmbientes(const QStringList& nomes, const FaixasAmbientes& faixas)
{
    db::Transaction transacao(conexao());
    Params params{{QStringLiteral("emp"), RecProj.iEmp}};
    for (int i = 0; i < 4; ++i)
        params.set(QStringLiteral("nome%1").arg(i + 1), nomes.value(i));
    const int alteradas = ExecutaComandoSQL(
        QStringLiteral("update ambiente set ambiente1 = :nome1, ambiente2 = :nome2, ambiente3 = :nome3, "
                       "  ambiente4 = :nome4 where id_empresa = :emp and id_ambiente is null"),
        params);
    if (alteradas == 0)
        ExecutaComandoSQL(QStringLiteral("insert into ambiente (id_empresa, ambiente1, ambiente2, ambiente3, ambiente4) "
                                         "values (:emp, :nome1, :nome2, :nome3, :nome4)"),
                          params);
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && faixas[i].inicial <= 0)
            continue;
        ExecutaComandoSQL(QStringLiteral("update mesa set ambiente =:ambiente where mes_003 >=:mesainicial and "
                                         "mes_003 <=:mesafinal and emp_001=:id_empresa"),
                          Params{{QStringLiteral("ambiente"), i + 1},
                                 {QStringLiteral("mesainicial"), faixas[i].inicial},
                                 {QStringLiteral("mesafinal"), faixas[i].final},
                                 {QStringLiteral("id_empresa"), RecProj.iEmp}});
    }
    transacao.commit();
}

}  // namespace qvx::cadastros
