/*
 * Takes a snapshot of the login company's payment forms, keyed by id, and puts into words how a
 * form differs between two such snapshots. MudancasFormas walks the given ids and asks
 * MudancaForma for each sentence, while FormaIndisponivel tells only whether a form can still be
 * used. The comparisons work on their arguments alone, so the caller has to keep the earlier
 * snapshot itself.
 */
#include "sales/fechamento/formas_alteradas.h"

#include <algorithm>

#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::fechamento {

QHash<int, EstadoForma> EstadoFormasPagamento()
{
    // The left join keeps forms that have no fiscal kind. As coalesce turns a null id_conta into
    // 0, the account's presence is read in a column of its own.
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select f.for_001, f.for_002, f.sit_001 = :ativo, coalesce(f.b_fiado, false), "
                       "  coalesce(f.sfi_codigo, 0), coalesce(t.sfi_descricao, ''), coalesce(f.b_devolucao, false), "
                       "  coalesce(f.id_conta, 0), f.id_conta is not null, coalesce(f.bandeira_cartao, '') "
                       "from formapgto f left join formapgto_fiscal t on t.sfi_codigo = f.sfi_codigo "
                       "where f.emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("ativo"), situacao::kAtivo}});
    QHash<int, EstadoForma> formas;
    for (int i = 0; i < r.rowCount(); ++i) {
        EstadoForma f;
        f.for_001 = r.value(i, 0).toInt();
        f.descricao = r.text(i, 1);
        f.nome = f.descricao.trimmed();
        f.ativa = r.value(i, 2).toBool();
        f.fiado = r.value(i, 3).toBool();
        f.sfi_codigo = r.value(i, 4).toInt();
        // Store credit wins over the fiscal description, and a form with neither is named "sem
        // tipo".
        f.tipo = f.fiado ? QStringLiteral("Fiado/Crediário")
                         : (r.text(i, 5).isEmpty() ? QStringLiteral("sem tipo") : r.text(i, 5));
        f.devolucao = r.value(i, 6).toBool();
        f.id_conta = r.value(i, 7).toInt();
        f.comConta = r.value(i, 8).toBool();
        f.bandeira = r.text(i, 9);
        formas.insert(f.for_001, f);
    }
    return formas;
}

QList<EstadoForma> FormasAtivasEmOrdem(const QHash<int, EstadoForma>& formas)
{
    QList<EstadoForma> ativas;
    for (const EstadoForma& f : formas)
        if (f.ativa)
            ativas.append(f);
    // QHash has no fixed order, so without the sort the lists could change order between runs.
    std::sort(ativas.begin(), ativas.end(), [](const EstadoForma& a, const EstadoForma& b) { return a.for_001 < b.for_001; });
    return ativas;
}

bool FormaIndisponivel(const EstadoForma& antes, const QHash<int, EstadoForma>& agora)
{
    const auto it = agora.constFind(antes.for_001);
    return it == agora.cend() || !it->ativa;
}

QString MudancaForma(const EstadoForma& antes, const QHash<int, EstadoForma>& agora)
{
    const QString forma = QStringLiteral("A forma de pagamento %1 ").arg(antes.nome);
    const auto it = agora.constFind(antes.for_001);
    if (it == agora.cend())
        return forma + QStringLiteral("foi excluída em outro terminal.");
    // A form already inactive in the earlier snapshot is not reported as deactivated.
    if (antes.ativa && !it->ativa)
        return forma + QStringLiteral("foi desativada em outro terminal.");
    if (antes.fiado != it->fiado || antes.sfi_codigo != it->sfi_codigo)
        return forma + QStringLiteral("era %1 e agora é %2.").arg(antes.tipo, it->tipo);
    return {};
}

QStringList MudancasFormas(const QHash<int, EstadoForma>& lidas, const QHash<int, EstadoForma>& agora,
                           const QList<int>& ids)
{
    QStringList frases;
    QList<int> vistos;
    for (const int id : ids) {
        // Skips the 0 of a blank line, repeated ids, and ids without an earlier state to compare.
        if (id <= 0 || vistos.contains(id) || !lidas.contains(id))
            continue;
        vistos << id;
        if (const QString frase = MudancaForma(lidas.value(id), agora); !frase.isEmpty())
            frases << frase;
    }
    return frases;
}

}  // namespace qvx::fechamento
