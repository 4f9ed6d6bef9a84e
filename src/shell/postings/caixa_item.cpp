/*
 * Writes cash lines, guards the drawer against paying out more than it holds, and reverses posted
 * lines. Inserts pass through insereLinhaCaixaAberto, which turns the database's closed-session
 * error into CaixaNaoAberto; inserirLinha adds a savepoint around it when a transaction is already
 * open. A withdrawal locks the session row, compares the cash and inserts in one transaction,
 * while work whose cash effect is known only afterwards calls TravaDinheiroCaixa before it and
 * ConfereSaidaDinheiroCaixa after it. In the lock order the session row comes before the line
 * queue.
 */
#include "shell/postings/caixa_item.h"
#include "platform/mutacoes.h"

#include <cmath>

#include "shell/funcao_db.h"
#include "shell/postings/valores_sql.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx {
namespace {

using postings::idOuNulo;

// Inserts into one session queue here, so terminals sharing a session never compute
// the same line number; held until the surrounding transaction ends.
void travarSessao(Connection& c, int empresa, int idCaixa)
{
    // The first key hashes a prefix with the company, the second is the session number. Two
    // companies whose hashes collide would only wait for each other needlessly.
    c.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('caixaitem:' || :emp::text), :caixa)"),
           {{QStringLiteral("emp"), empresa}, {QStringLiteral("caixa"), idCaixa}});
}

// One statement: the session's row lock and open check, then the queue lock and the next line
// number, come from fn_proximo_item_caixa_aberto (db/0775), each read after its lock.
int insereLinhaNumerada(Connection& c, int empresa, const CaixaItem& l, int itemEstornado, int caixaEstornado)
{
    // Every line of the day names who posted it: the one given, else the logged-in user.
    const int usuario = l.id_usuario > 0 ? l.id_usuario : RecProj.iUsuario;
    // The line number is produced inside the insert, so "returning item" is how the caller learns
    // it.
    const db::Result r = c.execPrepared(
        QStringLiteral(
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, hora, observacao, "
            "  id_formapgto, id_venda, item_encerravenda, id_encerravenda, classificacao, antecipado, "
            "  id_cpagar, id_creceber, item_estornado, caixa_estornado, id_usuario) "
            "values (:caixa, :emp, fn_proximo_item_caixa_aberto(:emp, :caixa), "
            "  :tipo, :valor, localtimestamp, localtime, :obs, :forma, :venda, :item_encerra, :encerra, "
            "  :classificacao, :antecipado, :cpagar, :creceber, :estornado, :caixa_estornado, :usuario) "
            "returning item"),
        {{QStringLiteral("caixa"), l.id_caixa},
         {QStringLiteral("emp"), empresa},
         {QStringLiteral("tipo"), l.tipo_mov.toUpper()},
         {QStringLiteral("valor"), l.valor},
         {QStringLiteral("obs"), l.obs},
         {QStringLiteral("forma"), l.id_formapgto ? QVariant(*l.id_formapgto) : QVariant()},
         {QStringLiteral("venda"), idOuNulo(l.id_venda)},
         {QStringLiteral("item_encerra"), idOuNulo(l.item_encerravenda)},
         {QStringLiteral("encerra"), idOuNulo(l.id_encerravenda)},
         {QStringLiteral("classificacao"), l.classificacao_mov},
         {QStringLiteral("antecipado"), l.antecipado},
         {QStringLiteral("cpagar"), idOuNulo(l.id_cpagar)},
         {QStringLiteral("creceber"), idOuNulo(l.id_creceber)},
         {QStringLiteral("estornado"), idOuNulo(itemEstornado)},
         {QStringLiteral("caixa_estornado"), idOuNulo(caixaEstornado)},
         {QStringLiteral("usuario"), idOuNulo(usuario)}});
    return r.value(0, 0).toInt();
}

// Raised by fn_proximo_item_caixa_aberto for a session no longer open.
constexpr const char* kSqlStateCaixaNaoAberto = "QC001";

int insereLinhaCaixaAberto(Connection& c, int empresa, const CaixaItem& l, int itemEstornado, int caixaEstornado)
{
    try {
        return insereLinhaNumerada(c, empresa, l, itemEstornado, caixaEstornado);
    } catch (const db::DbError& e) {
        // Only this SQLSTATE means a closed session; any other database error goes on unchanged,
        // with its own type and details.
        if (e.sqlstate() == QLatin1String(kSqlStateCaixaNaoAberto))
            throw CaixaNaoAberto();
        throw;
    }
}

// A unit of its own: alone the one statement is its own transaction; inside a caller's a
// savepoint, so a caller that catches the failure keeps its own work usable.
int inserirLinha(Connection& c, int empresa, const CaixaItem& l, int itemEstornado, int caixaEstornado = 0)
{
    if (c.transactionDepth() == 0)
        return insereLinhaCaixaAberto(c, empresa, l, itemEstornado, caixaEstornado);
    db::Transaction transacao(c);
    const int item = insereLinhaCaixaAberto(c, empresa, l, itemEstornado, caixaEstornado);
    transacao.commit();
    return item;
}

}  // namespace

bool TravaCaixaAberto(Connection& c, int id_empresa, int id_caixa)
{
    // A session number of 0 or less stands for no session and is answered without a query.
    if (id_caixa <= 0)
        return false;
    // Several line writers can hold the share lock at once, while a transaction wanting the row
    // for update waits for all of them.
    return c.execPrepared(QStringLiteral("select 1 from caixa where id_caixa = :caixa and id_empresa = :emp "
                                         "  and id_situacao = :aberto for share"),
                          {{QStringLiteral("caixa"), id_caixa},
                           {QStringLiteral("emp"), id_empresa},
                           {QStringLiteral("aberto"), situacao::kAtivo}})
               .rowCount() > 0;
}

std::optional<double> TravaDinheiroCaixa(Connection& c, int id_empresa, int id_caixa)
{
    // The lock in one statement, the figure in the next: under read committed a statement that
    // waited for the lock still reads the drawer as it was when it began, before the outflow it
    // waited for committed.
#ifdef QVX_MUTACOES
    if (mutacao_ativa("retirada_sem_trava"))
        return DinheiroCaixa(c, id_empresa, id_caixa);
#endif
    // The update lock also conflicts with the share lock of TravaCaixaAberto, so writers that take
    // that lock in other transactions wait and the figure read next holds until the caller ends.
    if (c.exec(QStringLiteral("select 1 from caixa where id_caixa = :caixa and id_empresa = :emp "
                              "  and id_situacao = :aberto for update"),
               {{QStringLiteral("caixa"), id_caixa},
                {QStringLiteral("emp"), id_empresa},
                {QStringLiteral("aberto"), situacao::kAtivo}})
            .rowCount() == 0)
        return std::nullopt;
    return DinheiroCaixa(c, id_empresa, id_caixa);
}

double DinheiroCaixa(Connection& c, int id_empresa, int id_caixa)
{
    // No lock is taken here: the figure stays valid after the call only while the caller holds the
    // session row.
    return c.exec(QStringLiteral("select fn_dinheiro_caixa(:caixa, :emp)"),
                  {{QStringLiteral("caixa"), id_caixa}, {QStringLiteral("emp"), id_empresa}})
        .value(0, 0)
        .toDouble();
}

double ExigeDinheiroCaixa(Connection& c, int id_empresa, int id_caixa, double valor)
{
    // Needs an open transaction around it; otherwise the row lock would end with its own statement
    // and the cash could change before the outflow is written.
    const std::optional<double> dinheiro = TravaDinheiroCaixa(c, id_empresa, id_caixa);
    if (!dinheiro)
        throw CaixaNaoAberto();
#ifdef QVX_MUTACOES
    if (mutacao_ativa("retirada_sem_conferir_gaveta"))
        return *dinheiro;
    if (mutacao_ativa("recusa_em_ingles") && std::llround(valor * 100) > std::llround(*dinheiro * 100))
        throw std::runtime_error("Not enough cash in the drawer");
#endif
    // Whole cents are compared so that binary fractions do not refuse an exact match: 0.1 + 0.2
    // asked of 0.3 is 30 against 30 and passes. Emptying the drawer to zero is allowed.
    if (std::llround(valor * 100) > std::llround(*dinheiro * 100))
        throw DinheiroInsuficiente(*dinheiro, valor);
    return *dinheiro;
}

double ConfereSaidaDinheiroCaixa(Connection& c, int id_empresa, int id_caixa, double antes)
{
    const double depois = DinheiroCaixa(c, id_empresa, id_caixa);
    const long long diferenca = std::llround(depois * 100) - std::llround(antes * 100);
#ifdef QVX_MUTACOES
    if (mutacao_ativa("cancelamento_sem_conferir_gaveta"))
        return double(diferenca) / 100;
#endif
    // Both conditions are needed: a drawer already below zero does not block work that takes
    // nothing out, and an outflow that leaves zero or more passes. From 50.00 to -20.00 the change
    // is -7000 cents, refused as 70.00 asked of 50.00; from 50.00 to 0.00 it returns -50.00.
    if (diferenca < 0 && std::llround(depois * 100) < 0)
        throw DinheiroInsuficiente(antes, double(-diferenca) / 100);
    return double(diferenca) / 100;
}

int InserirSaidaDinheiroCaixa(const CaixaItem& linha)
{
    Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    // The check shares the insert's transaction, so the lock on the drawer lasts until the line is
    // committed and a second withdrawal then reads the reduced cash.
    ExigeDinheiroCaixa(c, RecProj.iEmp, linha.id_caixa, linha.valor);
    const int item = inserirLinha(c, RecProj.iEmp, linha, 0);
    transacao.commit();
    return item;
}

int InserirCaixaItem(const CaixaItem& linha)
{
    return inserirLinha(db::mainConnection(), RecProj.iEmp, linha, 0);
}

int InserirCaixaItemNaUnidade(const CaixaItem& linha)
{
    return insereLinhaCaixaAberto(db::mainConnection(), RecProj.iEmp, linha, 0, 0);
}

bool EstornoCaixaItem(int id_caixa, int caixaitem, int id_empresa, int id_usuario, int id_caixa_estorno,
                      const QString& observacao)
{
    // Without a separate receiving session, the reversal goes into the session of the original
    // line.
    const int destino = id_caixa_estorno > 0 ? id_caixa_estorno : id_caixa;
    Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    // the session's row before its queue, in the order of every line insert
    if (!TravaCaixaAberto(c, id_empresa, destino))
        return false;
    // Held before the query below, so two reversals into the same session take turns and the
    // second finds the first one's line in its "not exists" test.
    travarSessao(c, id_empresa, destino);
    Query q(c);
    // Item numbers restart in each session, so a reversal is matched by session and item together.
    // One posted in the line's own session has no caixa_estornado, and coalesce then falls back to
    // the session it sits in.
    q.setSql(QStringLiteral(
        "select ci.id_formapgto, ci.valor, ci.id_cpagar, ci.id_creceber, ci.item_encerravenda, "
        "       ci.id_encerravenda, ci.antecipado, ci.tipo_movimento, ci.id_venda, ci.classificacao "
        "  from caixaitem ci "
        "  join caixa cx on cx.id_caixa = :destino and cx.id_empresa = ci.id_empresa "
        " where ci.id_caixa = :caixa and ci.item = :item and ci.id_empresa = :emp "
        "   and cx.id_situacao = :aberto "
        "   and ci.item_estornado is null "
        "   and not exists (select 1 from caixaitem e "
        "                    where coalesce(e.caixa_estornado, e.id_caixa) = ci.id_caixa "
        "                      and e.id_empresa = ci.id_empresa and e.item_estornado = ci.item)"));
    q.param(QStringLiteral("caixa"), id_caixa)
        .param(QStringLiteral("destino"), destino)
        .param(QStringLiteral("item"), caixaitem)
        .param(QStringLiteral("emp"), id_empresa)
        .param(QStringLiteral("aberto"), situacao::kAtivo);
    q.open();
    // A missing line, one already reversed and one that is itself a reversal all end here alike,
    // before anything is written.
    if (q.isEmpty())
        return false;

    CaixaItem estorno;
    estorno.id_caixa = destino;
    estorno.id_usuario = id_usuario;
    // An empty form must stay empty: it is stored as NULL, which counts as drawer cash, whereas 0
    // would be stored as a form number.
    if (!q.fieldByName(QStringLiteral("id_formapgto")).isNull())
        estorno.id_formapgto = q.fieldByName(QStringLiteral("id_formapgto")).asInteger();
    // The amount is copied with its sign unchanged; the opposite tipo_mov set below is what
    // reverses it.
    estorno.valor = q.fieldByName(QStringLiteral("valor")).asFloat();
    estorno.id_venda = q.fieldByName(QStringLiteral("id_venda")).asInteger();
    estorno.id_encerravenda = q.fieldByName(QStringLiteral("id_encerravenda")).asInteger();
    estorno.item_encerravenda = q.fieldByName(QStringLiteral("item_encerravenda")).asInteger();
    estorno.antecipado = q.fieldByName(QStringLiteral("antecipado")).asBoolean();
    estorno.id_cpagar = q.fieldByName(QStringLiteral("id_cpagar")).asInteger();
    estorno.id_creceber = q.fieldByName(QStringLiteral("id_creceber")).asInteger();
    estorno.obs = QStringLiteral("Estorno do movimento %1").arg(caixaitem);
    if (destino != id_caixa)
        estorno.obs += QStringLiteral(" do caixa %1").arg(id_caixa);
    // The caller's text replaces the whole standard one, including the part naming the other
    // session.
    if (!observacao.isEmpty())
        estorno.obs = observacao;
    // Money that went out comes back as another credit whatever its classification was, a
    // withdrawal included.
    if (q.fieldByName(QStringLiteral("tipo_movimento")).asString() == QLatin1String("S")) {
        estorno.tipo_mov = QStringLiteral("E");
        estorno.classificacao_mov = classificacao_caixa::kOutroCredito;
    } else {
        estorno.tipo_mov = QStringLiteral("S");
        // Here "E" is the classification of a sale reversal, not the direction "E": a sale line
        // "E"/"V" of 30.00 is answered by "S"/"E" of 30.00.
        estorno.classificacao_mov = q.fieldByName(QStringLiteral("classificacao")).asString() == classificacao_caixa::kVenda
                                        ? classificacao_caixa::kEstornoVenda
                                        : classificacao_caixa::kOutroDebito;
    }
    inserirLinha(c, id_empresa, estorno, caixaitem, destino != id_caixa ? id_caixa : 0);
#ifdef QVX_MUTACOES
    if (mutacao_ativa("estorno_em_dobro"))
        inserirLinha(c, id_empresa, estorno, 0, 0);
#endif
    transacao.commit();
    return true;
}

}  // namespace qvx
