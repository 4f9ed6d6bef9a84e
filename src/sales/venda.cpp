/*
 * Creates, numbers, guards and removes rows of the sale table for the company of the login state,
 * RecProj.iEmp. A write into an existing sale goes through GravaComVendaTravadaOuRecusa, which
 * locks the sale row, asks RecusaEscritaVenda whether a closing stands in the way, and only then
 * runs the caller's writes and commits. The wrappers around it differ in how they report a
 * refusal: a text, an exception or a message with false. Locks are requested without waiting, so a
 * busy sale gives an immediate answer. The connection passed in must be the one the writes use, or
 * they fall outside the transaction.
 */
#include "sales/venda.h"

#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/funcao_db.h"
#include "shell/postings/valores_sql.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"

namespace qvx {

using postings::idOuNulo;

namespace {

// The column order is shared by both insert forms of InsereVenda, so a column added here needs its
// value at the same position in both values lists.
const QString& colunasInsereVenda()
{
    static const QString colunas = QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_029, ven_004, dat_001_1, usu_001_1, "
        "  ven_024, sit_001, ven_002, ven_023, cli_001, id_vendedor, "
        "  id_caixa_abertura, terminal_abertura, b_taxa_entrega, id_orcamento, ven_008, "
        "  ven_025, ven_026, nro_pessoas, id_garcom_abertura) ");
    return colunas;
}

}  // namespace

// Takes one of two paths: a single statement that draws its own key when no transaction is open,
// or InsereComNovoId when one is open or the number must be counted from other sales. Zero ids for
// customer, seller, quote, table, tab, people and waiter are stored as NULL through idOuNulo.
int InsereVenda(const NovaVenda& v, db::Connection& c)
{
    const QString terminal = v.terminal.isEmpty() ? NomeDoTerminal() : v.terminal;
    // Resolved once because the delivery number must be counted in the same cash session that is
    // stored on the row.
    const int caixa = v.id_caixa > 0 ? v.id_caixa : RecProj.iIDCaixa;
    const Params valores{{QStringLiteral("emp"), RecProj.iEmp},
                         {QStringLiteral("taxa"), v.b_taxa_entrega},
                         {QStringLiteral("usuario"), v.id_usuario > 0 ? v.id_usuario : RecProj.iUsuario},
                         {QStringLiteral("tipo"), CodigoTipoVenda(v.tipo)},
                         {QStringLiteral("situacao"), CodigoSituacao(v.situacao)},
                         {QStringLiteral("cliente"), idOuNulo(v.cli_001)},
                         {QStringLiteral("vendedor"), idOuNulo(v.id_vendedor)},
                         {QStringLiteral("caixa"), caixa},
                         {QStringLiteral("terminal"), terminal},
                         {QStringLiteral("orcamento"), idOuNulo(v.id_orcamento)},
                         {QStringLiteral("mesa"), idOuNulo(v.id_mesa)},
                         {QStringLiteral("comanda"), idOuNulo(v.comanda)},
                         {QStringLiteral("pessoas"), idOuNulo(v.nro_pessoas)},
                         {QStringLiteral("garcom"), idOuNulo(v.id_garcom)}};
    const bool numeroProprio = !v.numero_balcao && !v.numero_entrega_caixa;
    // Inside a caller's transaction a failed statement would abort the caller's earlier work as
    // well, so the single statement is used only at depth 0.
    if (numeroProprio && c.transactionDepth() == 0) {
        // The point of sale's new sale in one statement: the key drawn inside it under the
        // lock that queues the terminals (fn_novo_id_travado, db/0700), the sale's number
        // the one given or the key. Alone, a failed statement leaves nothing: a key stored
        // meanwhile by a path that does not queue is taken again, as below.
        Params p = valores;
        // A null here makes the coalesce fall back to the key: with key 57, nro_venda 0 stores 57
        // and nro_venda 120 stores 120.
        p.set(QStringLiteral("numero"), v.nro_venda > 0 ? QVariant(v.nro_venda) : QVariant());
        const QString sql = QStringLiteral("with chave as (select fn_novo_id_travado('venda', 'ven_001', 'emp_001', :emp) as id) ") +
                            colunasInsereVenda() +
                            QStringLiteral("values ((select id from chave), :emp, coalesce(:numero::int, (select id from chave)), "
                                           "  localtimestamp, localtimestamp(0), :usuario, :tipo, :situacao, 0, 'N', :cliente, "
                                           "  :vendedor, :caixa, :terminal, :taxa, :orcamento, 0, :mesa, :comanda, :pessoas, "
                                           "  :garcom) returning ven_001");
        return InsereComChaveNoComando(sql, p, c);
    }
    return InsereComNovoId(QStringLiteral("venda"), QStringLiteral("ven_001"), RecProj.iEmp, QStringLiteral("emp_001"),
                           [&](int id) {
                               Params p = valores;
                               // The number is worked out inside the callback, once the id is
                               // drawn, so it is read afresh whenever the callback runs. The first
                               // match wins: counter number, delivery number, given number, then
                               // the id itself.
                               p.set(QStringLiteral("id"), id)
                                   .set(QStringLiteral("numero"), v.numero_balcao          ? NovoNumeroVenda(c)
                                                                  : v.numero_entrega_caixa ? NovoNumeroEntregaCaixa(caixa, c)
                                                                  : v.nro_venda > 0        ? v.nro_venda
                                                                                           : id);
                               c.exec(colunasInsereVenda() +
                                          QStringLiteral(
                                              "values (:id, :emp, :numero, localtimestamp, localtimestamp(0), :usuario, "
                                              "  :tipo, :situacao, 0, 'N', :cliente, :vendedor, "
                                              "  :caixa, :terminal, :taxa, :orcamento, 0, "
                                              "  :mesa, :comanda, :pessoas, :garcom)"),
                                      p);
                           },
                           {}, {}, c);
}

// Follows the newest counter sale and not the highest number: if an older sale has 40 and the
// newest has 12, the answer is 13. That lets the sequence continue from a lower number once one
// has been stored. A newest sale with a null number gives 1.
int NovoNumeroVenda(db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select coalesce(ven_029, 0) + 1 from venda "
                                               "where emp_001 = :emp and ven_024 = :tipo "
                                               "order by ven_001 desc limit 1"),
                                {{QStringLiteral("emp"), RecProj.iEmp},
                                 {QStringLiteral("tipo"), CodigoTipoVenda(TipoVenda::Balcao)}});
    return r.rowCount() == 0 ? 1 : r.value(0, 0).toInt();
}

// The aggregate returns one row even when no delivery matches, so the value can be read without a
// row check: no deliveries give 0 + 1 = 1, numbers 3 and 7 give 8. No state is filtered, so
// cancelled deliveries keep their numbers counted.
int NovoNumeroEntregaCaixa(int id_caixa, db::Connection& c)
{
    return c
        .exec(QStringLiteral("select coalesce(max(ven_029), 0) + 1 from venda "
                             "where emp_001 = :emp and ven_024 = :tipo and id_caixa_abertura = :caixa"),
              {{QStringLiteral("emp"), RecProj.iEmp},
               {QStringLiteral("tipo"), CodigoTipoVenda(TipoVenda::Delivery)},
               {QStringLiteral("caixa"), id_caixa}})
        .value(0, 0)
        .toInt();
}

// The server function both takes the hold and returns the code, so this is more than a query: call
// it in the transaction that will do the writing. The sale and connection are passed on because
// some codes need a further lookup for their text.
std::optional<QString> RecusaEscritaVenda(int id_venda, Connection& c)
{
    return TextoRecusaEscritaVenda(c.execPrepared(QStringLiteral("select fn_recusa_escrita_venda(:venda, :emp)"),
                                                  {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}})
                                       .value(0, 0)
                                       .toInt(),
                                   id_venda, c);
}

std::optional<QString> TextoRecusaEscritaVenda(int codigo, int id_venda, Connection& c)
{
    switch (codigo) {
    case 0: return std::nullopt;
    case 1: return kVendaSendoEncerrada;
    case 3:
    // These codes mean a recorded closing, and the text depends on the sale, so it is fetched on
    // the same connection instead of coming from a constant here.
    case 4: return *RecusaVendaComFechamentoPendente(id_venda, c, true);
    // Any other code refuses too, so a code unknown to this switch blocks the write instead of
    // letting it through.
    default: return kVendaNaoAberta;
    }
}

bool TravaEscritaVenda(int id_venda, Connection& c) { return !RecusaEscritaVenda(id_venda, c); }

// Turns the refusal text back into an exception type by comparing it with the constants, so
// TextoRecusaEscritaVenda must keep returning those same constants. A handler for
// EscritaVendaRecusada catches all three types.
void ExigeEscritaVenda(int id_venda, Connection& c)
{
    if (const std::optional<QString> recusa = RecusaEscritaVenda(id_venda, c)) {
        if (*recusa == kVendaSendoEncerrada)
            throw VendaSendoEncerrada();
        if (*recusa == kVendaNaoAberta)
            throw VendaNaoAberta();
        throw EscritaVendaRecusada(*recusa);
    }
}

bool VendaAbertaDoDestino(int id_venda, const DestinoVenda& destino, Connection& c)
{
    // Everything except "C" counts as a table. The choice decides both the sale type and the
    // column compared, while both ids are passed each time.
    const bool mesa = destino.tipo != QLatin1String("C");
    return c
               .exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp "
                                    "  and sit_001 in (8, 21) and ven_024 = :tipo and ") +
                         (mesa ? QStringLiteral("ven_025 = :mesa") : QStringLiteral("ven_026 = :comanda")),
                     {{QStringLiteral("venda"), id_venda},
                      {QStringLiteral("emp"), RecProj.iEmp},
                      {QStringLiteral("tipo"), mesa ? QStringLiteral("M") : QStringLiteral("C")},
                      {QStringLiteral("mesa"), destino.id_mesa},
                      {QStringLiteral("comanda"), destino.comanda}})
               .rowCount() > 0;
}

// The order matters: the row lock comes first, then the hold against a closing, then the writes.
// An exception from gravar skips the commit and reaches the caller.
std::optional<QString> GravaComVendaTravadaOuRecusa(int id_venda, const std::function<void()>& gravar, Connection& c)
{
    db::Transaction t(c);
    try {
        // A sale that does not exist locks no row and raises no error here; the refusal check that
        // follows answers for it.
        c.exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp for update nowait"),
               {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    } catch (const db::DbError& e) {
        // Only a lock held elsewhere becomes a refusal text; other database errors go on to the
        // caller.
        if (!e.isLockNotAvailable())
            throw;
        // The failed statement has aborted the transaction, so it is ended before returning.
        t.rollback();
        return kVendaEmUsoOutroTerminal;
    }
    if (const std::optional<QString> recusa = RecusaEscritaVenda(id_venda, c)) {
        t.rollback();
        return recusa;
    }
    gravar();
    t.commit();
    return std::nullopt;
}

void GravaNaVendaOuRecusa(int id_venda, const std::function<void()>& gravar, Connection& c)
{
    // Each refusal is thrown as the base type, even for a closed or closing sale, so handlers for
    // VendaSendoEncerrada or VendaNaoAberta do not match here, unlike with ExigeEscritaVenda.
    if (const std::optional<QString> recusa = GravaComVendaTravadaOuRecusa(id_venda, gravar, c))
        throw EscritaVendaRecusada(*recusa);
}

bool GravaComVendaTravada(int id_venda, const std::function<void()>& gravar, Connection& c)
{
    if (const std::optional<QString> recusa = GravaComVendaTravadaOuRecusa(id_venda, gravar, c)) {
        // Shown after the inner call has ended its transaction, so the message does not keep the
        // sale locked while the user reads it.
        avisar(*recusa);
        return false;
    }
    return true;
}

std::optional<int> VendaDoOrcamento(int id_orcamento, Connection& c)
{
    // States 2 and 3 release the quote. A sale without its own number is named by its id, and the
    // lowest id wins if several match.
    const db::Result r = c.exec(QStringLiteral("select coalesce(ven_029, ven_001) from venda "
                                               "where emp_001 = :emp and id_orcamento = :orcamento "
                                               "  and sit_001 not in (2, 3) order by ven_001 limit 1"),
                                {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("orcamento"), id_orcamento}});
    if (!r.rowCount())
        return std::nullopt;
    return r.value(0, 0).toInt();
}

QString TextoOrcamentoEmOutraVenda(int nro_venda, bool plataforma)
{
    return (plataforma ? QStringLiteral("Este pedido já está na venda %1 e não pode ser importado em outra venda.")
                       : QStringLiteral("Este orçamento já está na venda %1 e não pode ser importado em outra venda."))
        .arg(nro_venda);
}

// Matches the terminal name stored at creation, so a sale inserted with an explicit NovaVenda
// terminal is found under that name and not under the computer's.
std::optional<int> VendaAbertaDoTerminal(const QString& terminal)
{
    int id = 0;
    if (!BuscaCampo(id, QStringLiteral("select ven_001 from venda "
                                       "where sit_001 = :situacao and emp_001 = :emp and terminal_abertura = :terminal "
                                       "order by ven_001 limit 1"),
                    {}, false,
                    {{QStringLiteral("situacao"), CodigoSituacao(SituacaoVenda::EmDigitacao)},
                     {QStringLiteral("emp"), RecProj.iEmp},
                     {QStringLiteral("terminal"), terminal}}))
        return std::nullopt;
    return id;
}

double AtualizaTotalVenda(int id_venda, Connection& c)
{
    // Although written as a select, the function stores the new total, so run it on the connection
    // and in the transaction that changed the items.
    const db::Result r = c.exec(QStringLiteral("select fn_calcula_total_venda(:venda, :emp)"),
                                {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    return r.rowCount() == 0 ? 0.0 : r.value(0, 0).toDouble();
}

// The base is the total after the discount: items of 50 less 5 give ven_009 = 45 and 5 / 45 * 100
// = 11.11, not 10. The zero test avoids a division by zero.
double PercentualDescontoVenda(double ven_007, double ven_009)
{
    return ven_009 == 0.0 ? 0.0 : ven_007 / ven_009 * 100.0;
}

// The update does not look for an existing number, so calling it again for the same sale replaces
// the stored one.
int NovoNumeroCupom(int id_venda)
{
    // The number drawn inside the update under the lock that queues the terminals numbering
    // the company's sales (fn_novo_id_travado, db/0700): one statement, no savepoint. No
    // unique key guards the receipt number, so no stored number can refuse it.
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("update venda set numero_cupom = fn_novo_id_travado('venda', 'numero_cupom', 'emp_001', :emp) "
                       "where ven_001 = :venda and emp_001 = :emp returning numero_cupom"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount())
        return r.value(0, 0).toInt();
    // no such sale: the number it would have had, as before, and nothing written
    return NovoId(QStringLiteral("venda"), QStringLiteral("numero_cupom"), RecProj.iEmp, QStringLiteral("emp_001"));
}

bool ExcluiVendaSemItens(int id_venda, const QString& condicao, Connection& c)
{
    const Params p{{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
    try {
        db::Transaction t(c);
        // an inserting terminal holds the row (its writer's lock, or a new item's key share)
        c.exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp for update nowait"), p);
        // The check for items and the delete are one statement. `condicao` is appended as raw SQL
        // without parentheses, so one containing "or" must bring its own, and it can use only the
        // :venda and :emp parameters.
        const int removidas =
            c.exec(QStringLiteral("delete from venda v where v.ven_001 = :venda and v.emp_001 = :emp "
                                  "and not exists (select 1 from vendaitem i "
                                  "                 where i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001)") +
                       (condicao.isEmpty() ? QString() : QStringLiteral(" and ") + condicao),
                   p)
                .rowsAffected();
        t.commit();
        return removidas > 0;
    } catch (const db::DbError& e) {
        // Both errors mean that someone else is using the sale, so it stays. The transaction
        // object belongs to the try block and is already destroyed when this runs.
        if (e.isLockNotAvailable() || e.isForeignKeyViolation())
            return false;
        throw;
    }
}

}  // namespace qvx
