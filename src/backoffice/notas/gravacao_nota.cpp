/*
 * Builds the SQL both invoice directions share: table and column names come from a TabelasNota and
 * are pasted into the text, while values travel as bound parameters. A header write goes in two
 * steps, first the form's map turned into column lists and parameters, then the insert or update
 * that consumes them. Removing a row, renumbering and deleting an invoice open a transaction of
 * their own; the lock, the header writes and the freight spread open none and rely on the
 * caller's. Direction-specific refusals and totals arrive as callbacks, which must throw to stop a
 * write, since their result is not examined.
 */
#include "backoffice/notas/gravacao_nota.h"

#include <stdexcept>

#include "platform/rounding.h"
#include "shell/db/connection.h"
#include "shell/db/result.h"

namespace qvx::backoffice {
namespace {

// Every table of a direction is named after its header.
TabelasNota gnTabelas(const QString& nota, const QString& sentido)
{
    // The values follow the declaration order of TabelasNota, so a field moved there must move
    // here too. For "nota_saida" this gives "id_nota_saida", "nota_saida_item",
    // "nota_saida_doc_referenciado" and "nota_saida_duplicata".
    return {nota,
            QStringLiteral("id_") + nota,
            nota + QStringLiteral("_item"),
            nota + QStringLiteral("_doc_referenciado"),
            nota + QStringLiteral("_duplicata"),
            sentido};
}

// The leading comma lets the list follow a column that is already written: "a" and "b" give ", a,
// b", and an empty list adds nothing, which keeps the insert valid.
QString gnListaApos(const QStringList& lista)
{
    return lista.isEmpty() ? QString() : QStringLiteral(", ") + lista.join(QStringLiteral(", "));
}

}  // namespace

const TabelasNota& TabelasNotaEntrada()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TabelasNota tabelas = gnTabelas(QStringLiteral("nota_entrada"), QStringLiteral("entrada"));
    return tabelas;
}

const TabelasNota& TabelasNotaSaida()
{
    static const TabelasNota tabelas = gnTabelas(QStringLiteral("nota_saida"), QStringLiteral("saída"));
    return tabelas;
}

db::Params ChaveNota(int id_nota, int id_empresa)
{
    return {{QStringLiteral("id"), id_nota}, {QStringLiteral("empresa"), id_empresa}};
}

void ExigeTabelaFilhaNota(const TabelasNota& tabelas, const QString& tabela)
{
    // The header table is refused as well: renumbering or deleting by `item` makes sense only on
    // the children.
    if (tabela != tabelas.itens && tabela != tabelas.docs && tabela != tabelas.duplicatas)
        throw std::invalid_argument(
            QStringLiteral("tabela filha da nota de %1 desconhecida").arg(tabelas.sentido).toStdString());
}

std::optional<int> TravaSituacaoNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota,
                                     int id_empresa)
{
    // The row lock taken by "for update" lasts until the surrounding transaction ends, so the
    // state read here cannot change before the caller's write. Without an open transaction the
    // lock would be gone as soon as the statement finished.
    const db::Result r =
        conexao.exec(QStringLiteral("select id_situacao from %1 where %2 = :id and id_empresa = :empresa for update")
                         .arg(tabelas.nota, tabelas.coluna_nota),
                     ChaveNota(id_nota, id_empresa));
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.value(0, 0).toInt();
}

ColunasCabecalhoNota ColunasCabecalho(db::Connection& conexao, const TabelasNota& tabelas, const QVariantMap& campos,
                                      int id_nota, int id_empresa)
{
    // Each key enters the SQL as plain text, so the whole map goes through the schema check before
    // any of it is used.
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        conexao.requireColumn(tabelas.nota, it.key());
    ColunasCabecalhoNota c;
    c.params = ChaveNota(id_nota, id_empresa);
    int n = 0;
    // The three lists grow together and must stay in step, because the insert pairs `colunas` with
    // `valores` by position. A QVariantMap iterates in key order: a map with "serie" and "numero"
    // gives "numero = :v0" and "serie = :v1".
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        const QString nome = QStringLiteral("v%1").arg(n++);
        c.colunas << it.key();
        c.valores << QLatin1Char(':') + nome;
        c.atribuicoes << it.key() + QStringLiteral(" = :") + nome;
        c.params.set(nome, it.value());
    }
    return c;
}

// The company comes from the key, so the form's map must not contain id_empresa, or the insert
// would name that column twice. With no other columns the statement still inserts a row holding
// just the company.
int InsereCabecalhoNota(db::Connection& conexao, const TabelasNota& tabelas, const ColunasCabecalhoNota& colunas)
{
    return conexao
        .exec(QStringLiteral("insert into %1 (id_empresa%2) values (:empresa%3) returning %4")
                  .arg(tabelas.nota, gnListaApos(colunas.colunas), gnListaApos(colunas.valores), tabelas.coluna_nota),
              colunas.params)
        .value(0, 0)
        .toInt();
}

void AtualizaCabecalhoNota(db::Connection& conexao, const TabelasNota& tabelas, const ColunasCabecalhoNota& colunas)
{
    // An update with an empty "set" list would be a syntax error.
    if (colunas.atribuicoes.isEmpty())
        return;
    conexao.exec(QStringLiteral("update %1 set %2 where %3 = :id and id_empresa = :empresa")
                     .arg(tabelas.nota, colunas.atribuicoes.join(QStringLiteral(", ")), tabelas.coluna_nota),
                 colunas.params);
}

FreteSeguroNota RateiaFreteSeguroNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota, int id_empresa,
                                      Rateio modo)
{
    // Expects an existing invoice, as the header's row is read without counting rows.
    const db::Params chave = ChaveNota(id_nota, id_empresa);
    const db::Result cab = conexao.exec(QStringLiteral("select coalesce(valor_frete, 0), coalesce(valor_seguro, 0)"
                                                       " from %1 where %2 = :id and id_empresa = :empresa")
                                            .arg(tabelas.nota, tabelas.coluna_nota),
                                        chave);
    const FreteSeguroNota cabecalho{cab.value(0, 0).toDouble(), cab.value(0, 1).toDouble()};
    // The weight handed to the spread is the line's, unit gross weight times quantity. Items in
    // another state are neither read nor updated, so they keep the shares they already had.
    const db::Result vivos = conexao.exec(
        QStringLiteral("select item, coalesce(peso_unitario_bruto, 0) * quantidade, coalesce(valor_total, 0) from %1"
                       " where %2 = :id and id_empresa = :empresa and id_situacao = 4 order by item")
            .arg(tabelas.itens, tabelas.coluna_nota),
        chave);
    std::vector<ItemRateio> rateio;
    double total = 0;
    for (int r = 0; r < vivos.rowCount(); ++r) {
        rateio.push_back({vivos.value(r, 0).toInt(), vivos.value(r, 1).toDouble(), vivos.value(r, 2).toDouble()});
        total += rateio.back().valor_total;
    }
    // shares in cents are taken over the total in cents, so that they add up to it
    if (modo == Rateio::Centavos)
        total = roundCents(total);
    // The total is summed from the rows just read, not taken from the header, so it matches the
    // items sharing the amounts. Each share is written back by its item number.
    for (const CotaRateio& c : RateiaFreteSeguro(rateio, cabecalho.frete, cabecalho.seguro, total, modo)) {
        db::Params p = chave;
        p.set(QStringLiteral("item"), c.item).set(QStringLiteral("frete"), c.frete).set(QStringLiteral("seguro"), c.seguro);
        conexao.exec(QStringLiteral("update %1 set valor_frete = :frete, valor_seguro = :seguro"
                                    " where %2 = :id and id_empresa = :empresa and item = :item")
                         .arg(tabelas.itens, tabelas.coluna_nota),
                     p);
    }
    // These are the header's own amounts as read, not a sum of the shares written.
    return cabecalho;
}

void ReordenaFilhaNota(db::Connection& conexao, const TabelasNota& tabelas, const QString& tabela, int id_nota,
                       int id_empresa)
{
    ExigeTabelaFilhaNota(tabelas, tabela);
    // Items 1, 3 and 4 become 10001, 10003 and 10004, then 1, 2 and 3. The shift keeps the two
    // ranges apart only while item numbers stay below 10000.
    db::Transaction t(conexao);
    const db::Params chave = ChaveNota(id_nota, id_empresa);
    // out of the way first: the key (invoice, company, item) holds at every step
    conexao.exec(QStringLiteral("update %1 set item = item + 10000 where %2 = :id and id_empresa = :empresa")
                     .arg(tabela, tabelas.coluna_nota),
                 chave);
    // Read after the shift, so `antigo` below holds the shifted number.
    const db::Result itens =
        conexao.exec(QStringLiteral("select item from %1 where %2 = :id and id_empresa = :empresa order by item")
                         .arg(tabela, tabelas.coluna_nota),
                     chave);
    for (int r = 0; r < itens.rowCount(); ++r) {
        db::Params p = chave;
        p.set(QStringLiteral("novo"), r + 1).set(QStringLiteral("antigo"), itens.value(r, 0).toInt());
        conexao.exec(QStringLiteral("update %1 set item = :novo where item = :antigo and %2 = :id"
                                    " and id_empresa = :empresa")
                         .arg(tabela, tabelas.coluna_nota),
                     p);
    }
    t.commit();
}

void RemoveLinhaNota(db::Connection& conexao, const TabelasNota& tabelas, const QString& tabela, int id_nota,
                     int id_empresa, int item, const PassoNota& exige, const PassoNota& atualiza_total)
{
    ExigeTabelaFilhaNota(tabelas, tabela);
    db::Transaction t(conexao);
    // Runs before the delete, so that a refusal thrown here leaves the rows untouched and the
    // invoice is locked while they are renumbered.
    exige(conexao, id_nota, id_empresa);
    db::Params p = ChaveNota(id_nota, id_empresa);
    p.set(QStringLiteral("item"), item);
    conexao.exec(QStringLiteral("delete from %1 where %2 = :id and item = :item and id_empresa = :empresa")
                     .arg(tabela, tabelas.coluna_nota),
                 p);
    // Removing item 2 of 3 turns the old item 3 into item 2, so item numbers a caller read earlier
    // are stale afterwards.
    ReordenaFilhaNota(conexao, tabelas, tabela, id_nota, id_empresa);
    // Runs after the delete, so the total is computed without the removed item. Documents and
    // instalments do not trigger it.
    if (tabela == tabelas.itens)
        atualiza_total(conexao, id_nota, id_empresa);
    t.commit();
}

double RestanteDuplicatasNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota, int id_empresa)
{
    // The inner coalesce covers an invoice without instalments, whose sum is null. A total of
    // 100.00 with two instalments of 33.33 leaves 33.34; the result is negative when the
    // instalments exceed the total.
    const db::Result r = conexao.exec(
        QStringLiteral("select coalesce(n.valor_total, 0) - coalesce((select sum(valor) from %2 d"
                       "   where d.%3 = n.%3 and d.id_empresa = n.id_empresa), 0)"
                       " from %1 n where n.%3 = :id and n.id_empresa = :empresa")
            .arg(tabelas.nota, tabelas.duplicatas, tabelas.coluna_nota),
        ChaveNota(id_nota, id_empresa));
    return r.rowCount() ? roundCents(r.value(0, 0).toDouble()) : 0.0;
}

void ExcluiNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota, int id_empresa,
                const PassoNota& exige)
{
    db::Transaction t(conexao);
    // Must come first: once the deletes start there is no further check of the invoice's state.
    // The header's table has the same key column as its children, so one statement text serves all
    // four.
    exige(conexao, id_nota, id_empresa);
    // the children before the header they refer to
    for (const QString& tabela : {tabelas.duplicatas, tabelas.itens, tabelas.docs, tabelas.nota})
        conexao.exec(QStringLiteral("delete from %1 where %2 = :id and id_empresa = :empresa")
                         .arg(tabela, tabelas.coluna_nota),
                     ChaveNota(id_nota, id_empresa));
    t.commit();
}

QString CondicoesListaNota(const ListaNota& lista, int id_empresa, const QDate& de, const QDate& ate, int parte,
                           int situacao, const QString& cfop, db::Params& params)
{
    const QString a = lista.alias + QLatin1Char('.');
    // The upper bound is the following day, compared with "<": for an `ate` of 31 January the
    // limit is 1 February, which keeps rows stamped at any hour of the 31st.
    params.set(QStringLiteral("empresa"), id_empresa)
        .set(QStringLiteral("de"), de)
        .set(QStringLiteral("ate"), ate.addDays(1));
    QString where = QStringLiteral("%1id_empresa = :empresa and %1%2 >= :de and %1%2 < :ate").arg(a, lista.coluna_data);
    // Each optional filter adds its condition and its parameter together, so the text never holds
    // a placeholder without a value.
    if (parte != 0) {
        where += QStringLiteral(" and %1%2 = :parte").arg(a, lista.coluna_parte);
        params.set(QStringLiteral("parte"), parte);
    }
    // Zero is a state that can be filtered by, unlike the party, where zero means no filter.
    if (situacao >= 0) {
        where += QStringLiteral(" and %1id_situacao = :situacao").arg(a);
        params.set(QStringLiteral("situacao"), situacao);
    }
    if (!cfop.trimmed().isEmpty()) {
        where += QStringLiteral(" and %1cfop = :cfop").arg(a);
        params.set(QStringLiteral("cfop"), cfop.trimmed());
    }
    return where;
}

}  // namespace qvx::backoffice
