/*
 * Walks the table item by item under a server-wide lock, asks whether the item's NCM already has a
 * row, and then updates or inserts. Both statements take their parameters from one helper, and
 * their affected rows add up in the returned count. The lock is taken before the first write and
 * released on every way out.
 */
#include "shell/configuracao/importacao_ibpt.h"

#include "platform/scope_guard.h"
#include "shell/db/connection.h"

namespace qvx::configuracao {
namespace {

// The key of the advisory lock that keeps two imports apart ("IBPT").
constexpr qint64 kTravaImportacao = 0x49425054;
constexpr int kTamanhoDescricao = 255;

db::Params parametros(const ItemIBPT& item, const QString& descricao)
{
    // The callers strip leading blanks before the cut, so those take up none of the 255 characters
    // kept.
    return {{QStringLiteral("ncm"), item.codigo},
            {QStringLiteral("descricao"), descricao.left(kTamanhoDescricao).toUpper()},
            {QStringLiteral("ex"), item.ex},
            {QStringLiteral("tabela"), item.tipo},
            {QStringLiteral("nacional"), item.nacionalFederal},
            {QStringLiteral("importado"), item.importadosFederal},
            {QStringLiteral("estadual"), item.estadual},
            {QStringLiteral("municipal"), item.municipal}};
}

QString semBrancosIniciais(const QString& texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    return texto.mid(i);
}

}  // namespace

ContagemIBPT ImportaTabelaIBPT(const TabelaIBPT& tabela, const std::function<void(int)>& progresso)
{
    db::Connection& conexao = db::mainConnection();
    const db::Result trava =
        conexao.exec(QStringLiteral("select pg_try_advisory_lock(:chave)"), {{QStringLiteral("chave"), kTravaImportacao}});
    if (trava.text(0, 0) != QLatin1String("t"))
        throw ErroTabelaIBPT(QStringLiteral("Outra importação da tabela IBPT está em andamento. Aguarde o seu término."));
    // Set up only once the lock is held, so a refused import releases nothing. The lock belongs to
    // the database session, so it must be released on the same connection; an exception from a bad
    // item or from the server also passes through here.
    const ScopeExit liberaTrava([&conexao] {
        try {
            conexao.exec(QStringLiteral("select pg_advisory_unlock(:chave)"), {{QStringLiteral("chave"), kTravaImportacao}});
        } catch (...) {
            // a lost connection lets go of the lock by itself
        }
    });

    ContagemIBPT contagem;
    for (int i = 0; i < tabela.count(); ++i) {
        const ItemIBPT item = tabela.item(i);
        // Asked afresh for each item, so an NCM listed twice is inserted by its first item and
        // updated by its second, adding one to each count.
        const db::Result existe = conexao.exec(QStringLiteral("select 1 from ibpt where ncm = :ncm limit 1"),
                                               {{QStringLiteral("ncm"), item.codigo}});
        if (existe.rowCount() > 0) {
            contagem.atualizados +=
                conexao
                    .exec(QStringLiteral("update ibpt set descricao = :descricao, ex = :ex, tabela = :tabela, "
                                         "aliqfednacional = :nacional, aliqfedimportado = :importado, "
                                         "aliqestadual = :estadual, aliqmunicipal = :municipal where ncm = :ncm"),
                          parametros(item, item.descricao.trimmed()))
                    .rowsAffected();
        } else {
            contagem.inseridos +=
                conexao
                    .exec(QStringLiteral("insert into ibpt (ncm, descricao, ex, tabela, aliqfednacional, "
                                         "aliqfedimportado, aliqestadual, aliqmunicipal) values (:ncm, :descricao, "
                                         ":ex, :tabela, :nacional, :importado, :estadual, :municipal)"),
                          parametros(item, semBrancosIniciais(item.descricao)))
                    .rowsAffected();
        }
        // Called after the item's statement has succeeded, so the last call gets the table's full
        // count.
        if (progresso)
            progresso(i + 1);
    }
    return contagem;
}

}  // namespace qvx::configuracao
