/*
 * Proposes new cost, sale and term prices for a filtered list of products and writes the ticked
 * ones back without silently replacing another terminal's change. consultaReajuste has the
 * database compute the proposals, recusaReajuste checks the ticked rows, and gravaReajuste turns
 * them into LinhaGravada records holding the values read, the values wanted and a base for
 * comparison. The write alternates an unlocked read, on which the user settles conflicts, with a
 * locked read that must agree before the updates run. gravaReajuste does not call recusaReajuste,
 * so the caller has to run that check beforehand.
 */
#include "registers/produtos/reajuste_preco.h"

#include <algorithm>

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/gravacao_alteracoes.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// Each label stands at the position of its TipoReajuste value, so the two lists have to change
// together.
QStringList tiposReajuste()
{
    return {QStringLiteral("Preço de venda"),
            QStringLiteral("Preço de venda a prazo"),
            QStringLiteral("Preço de custo"),
            QStringLiteral("Preço de venda com base no preço de custo"),
            QStringLiteral("Preço de venda a prazo com base no preço de custo"),
            QStringLiteral("Preço de custo mantendo margem para venda")};
}

// The inner query turns nulls into 0 and works out `fator` once; the outer one picks the formulas
// by kind. With cost 10, margin 50 and 10 percent, kind 5 has a factor of 1.1 and proposes cost 11
// and sale price 10 * 1.1 * 1.5 = 16.5, while the term price grows by the same 10 percent. Kinds
// 3, 4 and 5 keep the old price when the cost is 0 or less, so a product without a cost is not
// repriced to nothing.
std::vector<LinhaReajuste> consultaReajuste(const FiltroReajuste& filtro)
{
    // The proposals are the database's numeric arithmetic, without rounding.
    QString sql = QStringLiteral(
        "select mat_001, mat_003, mat_004, custo, venda, prazo, margem, "
        "  case when :tipo in (2, 5) then custo * fator else custo end, "
        "  case :tipo when 0 then venda * fator "
        "    when 3 then case when custo <= 0 then venda else custo * fator end "
        "    when 5 then case when custo <= 0 then venda else custo * fator * (margem * 0.01 + 1) end "
        "    else venda end, "
        "  case :tipo when 1 then prazo * fator "
        "    when 4 then case when custo <= 0 then prazo else custo * fator end "
        "    when 5 then case when custo <= 0 then prazo else prazo * fator end "
        "    else prazo end "
        "from (select mat_001, mat_003, mat_004, coalesce(mat_012, 0.00) as custo, coalesce(mat_008, 0.00) as venda, "
        "        coalesce(valor_tabela2, 0.00) as prazo, coalesce(mat_018, 0.00) as margem, "
        "        1 + cast(:percentual as numeric) / 100 as fator "
        "      from materiais where emp_001 = :emp");
    // The SQL compares the enum's number with 0 to 5, so reordering TipoReajuste would change
    // which formula runs.
    db::Params params{{QStringLiteral("tipo"), int(filtro.tipo)},
                      {QStringLiteral("percentual"), filtro.percentual},
                      {QStringLiteral("emp"), RecProj.iEmp}};
    // A code made only of blanks counts as no filter; otherwise the match is exact, after
    // trimming.
    if (!filtro.codigo.trimmed().isEmpty()) {
        sql += QStringLiteral(" and mat_004 = :codigo");
        params.set(QStringLiteral("codigo"), filtro.codigo.trimmed());
    }
    if (filtro.categoria) {
        sql += QStringLiteral(" and cat_001 = :categoria");
        params.set(QStringLiteral("categoria"), *filtro.categoria);
    }
    if (filtro.somenteAtivos)
        sql += QStringLiteral(" and sit_001 = 4");
    // The filters above belong to the inner query, so its parenthesis closes only here. mat_001
    // breaks ties between equal descriptions and keeps the order of the list repeatable.
    sql += QStringLiteral(") p order by mat_003, mat_001");
    const db::Result r = db::mainConnection().exec(sql, params);
    std::vector<LinhaReajuste> linhas;
    for (int i = 0; i < r.rowCount(); ++i) {
        LinhaReajuste l;
        l.mat_001 = r.value(i, 0).toInt();
        l.descricao = r.value(i, 1).toString();
        l.cod_ref = r.value(i, 2).toString();
        l.valor_custo = r.value(i, 3).toDouble();
        l.valor_venda = r.value(i, 4).toDouble();
        l.valor_venda2 = r.value(i, 5).toDouble();
        l.margem = r.value(i, 6).toDouble();
        // Both margins start equal, so mat_018 counts as changed only if `margem` is edited
        // afterwards.
        l.margem_lida = l.margem;
        l.valor_custo_reajustado = r.value(i, 7).toDouble();
        l.valor_venda_reajustado = r.value(i, 8).toDouble();
        l.valor_prazo_reajustado = r.value(i, 9).toDouble();
        linhas.push_back(l);
    }
    return linhas;
}

std::optional<QString> recusaReajuste(const std::vector<LinhaReajuste>& linhas, TipoReajuste tipo)
{
    // The sale price is checked for every kind, but a product without a term price may still pass
    // when only the sale price is being adjusted.
    const bool mexeNoPrazo = tipo != TipoReajuste::PrecoVenda && tipo != TipoReajuste::VendaPeloCusto;
    bool algum = false;
    for (const LinhaReajuste& l : linhas) {
        if (!l.marcado)
            continue;
        algum = true;
        if (l.valor_venda_reajustado < 0.01)
            return QStringLiteral("Não é possível atualizar os valores. Valor de venda zerado para o item:\n") +
                   l.descricao;
        if (mexeNoPrazo && l.valor_prazo_reajustado < 0.01)
            return QStringLiteral("Não é possível atualizar os valores. Valor de venda a prazo zerado para o item:\n") +
                   l.descricao;
    }
    // Reached only when no ticked row failed, so an empty list also ends in this message.
    if (!algum)
        return QStringLiteral("Não foi selecionado nenhum registro!");
    return std::nullopt;
}

namespace {

// valoresAtuais builds its select list from this order and reads the results back by the same
// positions.
const QStringList kColunasReajuste{QStringLiteral("mat_008"), QStringLiteral("mat_012"),
                                   QStringLiteral("valor_tabela2"), QStringLiteral("mat_018")};

// One ticked row on its way to the table: what was read, what it becomes, and the base a
// conflict the user settled moved on.
struct LinhaGravada {
    int mat_001 = 0;
    LinhaEditada editada;
    // Starts as the values read; an accepted conflict replaces single columns with the other
    // terminal's value.
    QVariantMap base;
    // Set when the user declines to overwrite: the whole row is then left out, not just the
    // conflicting column.
    bool desistiu = false;
};

LinhaGravada linhaGravada(const LinhaReajuste& l)
{
    LinhaGravada g;
    g.mat_001 = l.mat_001;
    LinhaEditada& e = g.editada;
    e.tabela = QStringLiteral("materiais");
    e.colunas = kColunasReajuste;
    e.lidos = {{QStringLiteral("mat_008"), l.valor_venda},
               {QStringLiteral("mat_012"), l.valor_custo},
               {QStringLiteral("valor_tabela2"), l.valor_venda2},
               {QStringLiteral("mat_018"), l.margem_lida}};
    e.atuais = {{QStringLiteral("mat_008"), l.valor_venda_reajustado},
                {QStringLiteral("mat_012"), l.valor_custo_reajustado},
                {QStringLiteral("valor_tabela2"), l.valor_prazo_reajustado},
                {QStringLiteral("mat_018"), l.margem}};
    e.legendas = {{QStringLiteral("mat_008"), QStringLiteral("%1 - preço de venda").arg(l.descricao)},
                  {QStringLiteral("mat_012"), QStringLiteral("%1 - preço de custo").arg(l.descricao)},
                  {QStringLiteral("valor_tabela2"), QStringLiteral("%1 - preço a prazo").arg(l.descricao)},
                  {QStringLiteral("mat_018"), QStringLiteral("%1 - margem").arg(l.descricao)}};
    // The list was read through coalesce, so a null column arrived as 0, whereas valoresAtuais
    // reads it raw. Null and 0 must compare as equal, or untouched products would look changed.
    e.nuloComoZero = true;
    g.base = e.lidos;
    return g;
}

// The columns this row moves, from its base.
QStringList alteradasDesde(const LinhaGravada& g)
{
    // Works on a copy, so `g.editada` keeps the values first read. Example: read 10, wanted 12,
    // another terminal wrote 11 and the user accepted; the base is now 11 and the column still
    // counts as moved, from 11 to 12.
    LinhaEditada e = g.editada;
    e.lidos = g.base;
    return colunasAlteradas(e);
}

// What the rows hold now, by product; `trava` locks them for the write (the rows are only
// updated, so the sale items' foreign keys of another terminal are not held up).
QHash<int, QVariantMap> valoresAtuais(db::Connection& conexao, const std::vector<LinhaGravada>& linhas, bool trava)
{
    QStringList ids;
    for (const LinhaGravada& g : linhas)
        if (!g.desistiu)
            ids << QString::number(g.mat_001);
    QHash<int, QVariantMap> atuais;
    if (ids.isEmpty())
        return atuais;
    // The ids travel as one array text such as {3,7,12}. Locking in mat_001 order makes two
    // terminals that adjust the same products wait for each other instead of deadlocking.
    const db::Result r = conexao.exec(
        QStringLiteral("select mat_001, %1 from materiais where emp_001 = :emp and mat_001 = any (:ids::int[]) "
                       "order by mat_001%2")
            .arg(kColunasReajuste.join(QStringLiteral(", ")),
                 trava ? QStringLiteral(" for no key update") : QString()),
        {{QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("ids"), QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')}});
    for (int i = 0; i < r.rowCount(); ++i) {
        QVariantMap v;
        for (int c = 0; c < kColunasReajuste.size(); ++c)
            v.insert(kColunasReajuste[c], r.value(i, c + 1));
        atuais.insert(r.value(i, 0).toInt(), v);
    }
    // A product deleted meanwhile ends the operation with an exception. This happens before the
    // first update, so no other row has been written either.
    for (const LinhaGravada& g : linhas)
        if (!g.desistiu && !atuais.contains(g.mat_001))
            throw db::DbError(QStringLiteral("02000"),
                              QStringLiteral("O registro não foi encontrado: ele pode ter sido excluído em outro "
                                             "computador."));
    return atuais;
}

// The columns of one row that another terminal moved to a value other than ours.
QList<ConflitoColuna> conflitosDe(const LinhaGravada& g, const QVariantMap& atual)
{
    QList<ConflitoColuna> conflitos;
    // Columns this row does not move are skipped: they are not written, so a change made to them
    // elsewhere survives without a question.
    for (const QString& coluna : alteradasDesde(g)) {
        const QVariant outro = atual.value(coluna);
        // With base 10 and wanted 12, a current value of 10 or 12 is no conflict, while 11 is.
        if (!mesmoValor(outro, g.base.value(coluna), true) &&
            !mesmoValor(outro, g.editada.atuais.value(coluna), true))
            conflitos.append({coluna, outro, g.editada.atuais.value(coluna)});
    }
    return conflitos;
}

}  // namespace

void gravaReajuste(const std::vector<LinhaReajuste>& linhas)
{
    db::Connection& conexao = db::mainConnection();
    std::vector<LinhaGravada> gravadas;
    for (const LinhaReajuste& l : linhas)
        if (l.marcado)
            gravadas.push_back(linhaGravada(l));
    // Only the figures the adjustment moves are written; a price or cost another terminal (or
    // an incoming invoice) wrote since the list was read is shown before it is replaced. The
    // question is asked with nothing locked; the rows are then locked and checked again, and
    // a change made while the question was on screen is asked about in turn.
    for (;;) {
        // Rows already given up are not read again; if none remain, both reads return empty and
        // the loop ends with nothing updated.
        const QHash<int, QVariantMap> lidos = valoresAtuais(conexao, gravadas, false);
        for (LinhaGravada& g : gravadas) {
            if (g.desistiu)
                continue;
            const QList<ConflitoColuna> conflitos = conflitosDe(g, lidos.value(g.mat_001));
            if (conflitos.isEmpty())
                continue;
            if (prompt().ask(textoConflitos(conflitos, g.editada.legendas), kTituloAtencao, PromptButtons::SimNao,
                             PromptAnswer::Nao, PromptIcon::Aviso) != PromptAnswer::Sim) {
                g.desistiu = true;
                continue;
            }
            // The value the user has just seen becomes the new base, so the locked check below
            // stays quiet unless the column moves once more.
            for (const ConflitoColuna& c : conflitos)
                g.base.insert(c.coluna, c.outroTerminal);
        }
        db::Transaction transacao(conexao);
        const QHash<int, QVariantMap> travados = valoresAtuais(conexao, gravadas, true);
        // Same test as above, now on locked rows that nobody else can update before the commit.
        const bool mudou = std::any_of(gravadas.begin(), gravadas.end(), [&](const LinhaGravada& g) {
            return !g.desistiu && !conflitosDe(g, travados.value(g.mat_001)).isEmpty();
        });
        if (mudou)
            continue;  // rolled back: asked again outside the lock
        for (const LinhaGravada& g : gravadas) {
            // Compared with the base rather than the first reading, and a row whose figures
            // already match needs no update.
            const QStringList alteradas = alteradasDesde(g);
            if (g.desistiu || alteradas.isEmpty())
                continue;
            db::Params params{{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("mat"), g.mat_001}};
            QStringList atribuicoes;
            // Placeholders are numbered by position, giving for example "mat_008 = :v0, mat_018 =
            // :v1".
            for (int c = 0; c < alteradas.size(); ++c) {
                const QString nome = QStringLiteral("v%1").arg(c);
                atribuicoes << QStringLiteral("%1 = :%2").arg(alteradas[c], nome);
                params.set(nome, g.editada.atuais.value(alteradas[c]));
            }
            conexao.exec(QStringLiteral("update materiais set %1 where emp_001 = :emp and mat_001 = :mat")
                             .arg(atribuicoes.join(QStringLiteral(", "))),
                         params);
        }
        transacao.commit();
        return;
    }
}

}  // namespace qvx::cadastros
