/*
 * A transfer is built row by row in memory and reaches the database only on confirmation.
 * itensDoSetor loads the origin's items, and verificaInsercaoTransferencia checks a new row
 * against them and returns it ready for the list. confirmaTransferencia then locks the balances,
 * tests every origin and posts two movements per row in one transaction. Products and ingredients
 * live in different tables, so most queries are templates that comTabelas fills from one of two
 * constant sets. The history finds a transfer again through the time its movements share and the
 * destination that only the exits carry.
 */
#include "registers/estoque/transferencia_estoque.h"

#include <algorithm>

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "registers/estoque/itens_estoque.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"

namespace qvx::cadastros {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The tables of one item kind; program constants.
struct TabelasTransferencia {
    const char* movimento;
    // Names the item in both the movement table and the balance table, so it serves {movimento}
    // and {saldo} alike.
    const char* coluna;
    // Balance per item and sector: the rows travaSaldos locks and origemComporta reads.
    const char* saldo;
    const char* itens;
    // Key in the item table itself. For products it differs from `coluna` (mat_001 against
    // id_material), so the two are not interchangeable in a join.
    const char* chave;
    const char* empresa;
    const char* codigo;
    const char* descricao;
    const char* custo;
};
constexpr TabelasTransferencia kProdutos{"movimentoestoque", "id_material", "setor_estoque_material",
                                         "materiais", "mat_001", "emp_001", "mat_004", "mat_003", "mat_012"};
constexpr TabelasTransferencia kIngredientes{"movimento_estoque_composicao", "id_composicao", "setor_estoque_composicao",
                                             "composicao", "id_composicao", "id_empresa", "codigo_ref", "descricao",
                                             "valor_custo"};

// Any kind other than kItemProduto, an empty one included, falls to the ingredient tables.
const TabelasTransferencia& tabelas(const QString& tipo) { return tipo == kItemProduto ? kProdutos : kIngredientes; }

// Table and column names cannot be bound as parameters, so they are spliced into the text. They
// come from the constants above, while values stay bound. A placeholder absent from `sql` is
// simply skipped, so a template uses just the ones it needs.
QString comTabelas(QString sql, const TabelasTransferencia& t)
{
    return sql.replace(QLatin1String("{movimento}"), QLatin1String(t.movimento))
        .replace(QLatin1String("{coluna}"), QLatin1String(t.coluna))
        .replace(QLatin1String("{saldo}"), QLatin1String(t.saldo))
        .replace(QLatin1String("{itens}"), QLatin1String(t.itens))
        .replace(QLatin1String("{chave}"), QLatin1String(t.chave))
        .replace(QLatin1String("{empresa}"), QLatin1String(t.empresa))
        .replace(QLatin1String("{codigo}"), QLatin1String(t.codigo))
        .replace(QLatin1String("{descricao}"), QLatin1String(t.descricao))
        .replace(QLatin1String("{custo}"), QLatin1String(t.custo));
}

// Fills what the exit and the entry of a row have in common. The caller must still set tipo_mov
// and the sectors; the prices stay at the defaults of MovimentoProduto.
MovimentoProduto perna(const LinhaTransferencia& l, int idUsuario, const QDateTime& momento)
{
    MovimentoProduto m;
    m.id_produto = l.id_produto;
    m.quantidade = l.qtd_estoque_transferido;
    m.id_usuario = idUsuario;
    m.tipo_item_mov = l.tipo_material;
    m.data_movimento = momento;
    return m;
}

// Locks every balance row the transfer moves, in one order for all terminals, so that two
// transfers over the same rows wait for each other instead of crossing.
void travaSaldos(db::Connection& c, const QList<LinhaTransferencia>& lista)
{
    // The defaulted comparison follows the declaration order, so the order of these members is the
    // lock order: ingredients before products (false sorts before true), then item, then sector.
    // Every terminal has to use the same order.
    struct Saldo {
        bool produto;
        int item;
        int setor;
        auto operator<=>(const Saldo&) const = default;
    };
    QList<Saldo> saldos;
    for (const LinhaTransferencia& l : lista) {
        const bool produto = l.tipo_material == kItemProduto;
        saldos.append({produto, l.id_produto, l.id_estoque_origem});
        saldos.append({produto, l.id_produto, l.id_estoque_destino});
    }
    // If one terminal moves item 7 from sector 1 to 2 and another from 2 to 1, both now lock (7,
    // 1) first and then (7, 2). In list order each could hold the row the other waits for, a
    // deadlock.
    std::sort(saldos.begin(), saldos.end());
    // A pair that appears twice does no harm, as the transaction already holds that row. The locks
    // last until the transaction ends, which is why `c` must already be inside one.
    for (const Saldo& s : saldos)
        c.exec(comTabelas(QStringLiteral("select 1 from {saldo} where {coluna} = :item and id_setor = :setor "
                                         "and id_empresa = :emp for update"),
                          s.produto ? kProdutos : kIngredientes),
               {{QStringLiteral("item"), s.item}, {QStringLiteral("setor"), s.setor}, {QStringLiteral("emp"), RecProj.iEmp}});
}

// Reads the balance as it is now, not as it was when the window loaded it. The answer holds until
// the posting only if travaSaldos has locked the row first.
bool origemComporta(db::Connection& c, const LinhaTransferencia& l)
{
    const db::Result r = c.exec(
        comTabelas(QStringLiteral("select coalesce(quantidade, 0) >= :quantidade::numeric from {saldo} "
                                  "where {coluna} = :item and id_setor = :setor and id_empresa = :emp"),
                   tabelas(l.tipo_material)),
        {{QStringLiteral("quantidade"), l.qtd_estoque_transferido},
         {QStringLiteral("item"), l.id_produto},
         {QStringLiteral("setor"), l.id_estoque_origem},
         {QStringLiteral("emp"), RecProj.iEmp}});
    // No balance row in the origin counts as not enough, and a null quantity was already read as
    // 0.
    return r.rowCount() > 0 && r.value(0, 0).toBool();
}

}  // namespace

QList<ItemOrigem> itensDoSetor(const QString& tipo, int idSetor)
{
    // Both selects give the same five columns in the same order, because the loop below reads them
    // by position. The inner join drops items with no balance row in the sector but keeps those
    // whose balance is 0.
    const QString sql =
        tipo == kItemProduto
            ? QStringLiteral("select m.mat_001, m.mat_003, m.mat_004, s.quantidade, m.mat_012 "
                             "  from materiais m "
                             "  join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001 "
                             " where m.emp_001 = :emp and s.id_setor = :setor order by m.mat_003")
            : QStringLiteral("select c.id_composicao, c.descricao, c.codigo_ref, s.quantidade, c.valor_custo "
                             "  from composicao c "
                             "  join setor_estoque_composicao s on s.id_composicao = c.id_composicao "
                             "   and s.id_empresa = c.id_empresa "
                             " where c.id_empresa = :emp and c.id_situacao = 4 and s.id_setor = :setor "
                             " order by c.descricao");
    // Read without a lock, so the quantities can be out of date by the time the transfer is
    // confirmed; the confirmation tests them again.
    const db::Result r =
        db::mainConnection().exec(sql, {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("setor"), idSetor}});
    QList<ItemOrigem> itens;
    for (int i = 0; i < r.rowCount(); ++i)
        itens.append({r.value(i, 0).toInt(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                      r.value(i, 3).toDouble(), r.value(i, 4).toDouble(), tipo});
    return itens;
}

// Works on its arguments alone, with no query. The checks stop at the first failure, so their
// order decides which message the user sees and which control gets the focus.
ResultadoInsercao verificaInsercaoTransferencia(const QList<LinhaTransferencia>& lista,
                                                const QList<ItemOrigem>& itensOrigem,
                                                const InsercaoTransferencia& e)
{
    // A refusal carries an empty row, so callers must look at `recusa` before using `linha`.
    const auto recusa = [](const char* mensagem, const char* campo) {
        return ResultadoInsercao{Recusa{QString::fromUtf8(mensagem), QString::fromLatin1(campo), kTituloAlerta}, {}};
    };
    if (e.tipo.isEmpty())
        return recusa("CAMPO PRODUTO OU INGREDIENTE NÃO PODE SER VAZIO", "rgTipoEstoque");
    if (e.idOrigem == 0)
        return recusa("POR FAVOR PREENCHER O CAMPO SETOR ORIGEM!", "cbEstoqueOrigem");
    if (e.idDestino == 0)
        return recusa("POR FAVOR PREENCHER O CAMPO SETOR DESTINO!", "cbEstoqueDestino");
    // Written as a negation so that NaN is refused too, along with 0 and negative quantities.
    if (!(e.quantidade > 0))
        return recusa("QUANTIDADE INVÁLIDA!", "edQuantidade");
    if (e.codigo.trimmed().isEmpty())
        return recusa("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO!", "edCodigo");
    if (e.idOrigem == e.idDestino)
        return recusa("O SETOR ORIGEM NÃO PODE SER O MESMO DO SETOR DESTINO, POR FAVOR VERIFIQUE OS SETORES",
                      "cbEstoqueDestino");
    // The code must match exactly, case included, once the blanks around the typed text are
    // removed.
    const auto item = std::find_if(itensOrigem.cbegin(), itensOrigem.cend(),
                                   [&](const ItemOrigem& i) { return i.codigo_material == e.codigo.trimmed(); });
    if (item == itensOrigem.cend())
        return recusa("PRODUTO NÃO ENCONTRADO!", "edCodigo");
    // Moving the whole balance is allowed: with 5 in stock, 5 passes and 5.001 is refused.
    if (e.quantidade > item->quantidade)
        return {Recusa{kQuantidadeMaiorQueEstoque, QStringLiteral("edQuantidade"), kTituloAlerta}, {}};
    // The two list checks below need only the id and kind of each row already inserted.
    QList<ItemDaLista> itens;
    for (const LinhaTransferencia& l : lista)
        itens.append({l.id_produto, l.tipo_material});
    const QString codigo = QStringLiteral("edCodigo");
    if (auto r = verificaTipoDaLista(itens, e.linhaAtual, item->tipo, codigo))
        return {r, {}};
    if (auto r = verificaItemRepetido(itens, {item->id_material, item->tipo}, codigo))
        return {r, {}};
    // Filled by position, so it must follow the field order of LinhaTransferencia. The total is
    // quantity times cost: 3 units at 2.50 give 7.50.
    return {std::nullopt,
            {item->codigo_material, item->descricao_material, e.idOrigem, e.origem, e.idDestino, e.destino, e.quantidade,
             e.quantidade * item->preco, item->id_material, item->tipo}};
}

void confirmaTransferencia(const QList<LinhaTransferencia>& lista, int idUsuario, const QDateTime& momento,
                           db::Connection& c)
{
    // Opened before the locks, since they live as long as the transaction. An exception below
    // leaves this scope without reaching the commit, so no row is posted.
    db::Transaction transacao(c);
    travaSaldos(c, lista);
    // All rows are tested before the first is posted, and the message names the first one that
    // fails.
    for (const LinhaTransferencia& l : lista)
        if (!origemComporta(c, l))
            throw TransferenciaRecusada(kQuantidadeMaiorQueEstoque + kCrLf + l.descricao);
    for (const LinhaTransferencia& l : lista) {
        MovimentoProduto saida = perna(l, idUsuario, momento);
        saida.tipo_mov = QStringLiteral("S");
        saida.id_setor_movimento = l.id_estoque_origem;
        // Only the exit names a destination. The history queries select on that column being
        // filled, so a destination on the entry as well would list the item twice.
        saida.id_setor_destino = l.id_estoque_destino;
        InserirMovimentoProduto(saida, c);
        // Uses the same `momento` as the exit and as the other rows; itensTransferidos relies on
        // this to gather the items of one transfer.
        MovimentoProduto entrada = perna(l, idUsuario, momento);
        entrada.tipo_mov = QStringLiteral("E");
        entrada.id_setor_movimento = l.id_estoque_destino;
        InserirMovimentoProduto(entrada, c);
    }
    transacao.commit();
}

QString textoTransferencia(const QList<LinhaTransferencia>& lista, int linhaAtual, const QString& responsavel,
                           const QDateTime& momento, int colunas)
{
    // An index of -1 or past the end falls back to the first row; an empty list has no row 0, so
    // the next line uses a blank row instead.
    const int linha = linhaAtual >= 0 && linhaAtual < lista.size() ? linhaAtual : 0;
    const LinhaTransferencia atual = lista.isEmpty() ? LinhaTransferencia{} : lista[linha];
    // Names go through escaparTexto so that their characters are not taken for printer tags. The
    // heading gap is colunas - 14 because "ITEM" and "QUANTIDADE" take 4 + 10 characters: 34
    // blanks on 48 columns.
    QString t = QStringLiteral("</zera></linha_simples>") + kCrLf + QStringLiteral("</ce>TRANSFERÊNCIA DE ESTOQUE") +
                kCrLf + QStringLiteral("</linha_simples>") + kCrLf + QStringLiteral("</ae>ORIGEM: ") +
                escpos::escaparTexto(atual.estoque_origem) + kCrLf + QStringLiteral("DESTINO: ") +
                escpos::escaparTexto(atual.estoque_destino) + kCrLf + QStringLiteral("RESPONSÁVEL: ") +
                escpos::escaparTexto(responsavel) + kCrLf + QStringLiteral("DATA: ") +
                br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), momento) + kCrLf +
                QStringLiteral("</linha_simples>") + kCrLf + QStringLiteral("ITEM") +
                ReplicarCaracter(QStringLiteral(" "), colunas - 14) + QStringLiteral("QUANTIDADE") + kCrLf +
                QStringLiteral("</linha_simples>") + kCrLf;
    for (const LinhaTransferencia& l : lista) {
        // Three decimals with a comma, so 1.5 prints as "1,500".
        const QString quantidade = QString::number(l.qtd_estoque_transferido, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
        // The two fields share the line, 37 + 11 on 48 columns. The description is fitted before
        // it is escaped, so that characters added by the escaping do not count towards its width.
        t += escpos::escaparTexto(AcertaTexto(l.descricao, QStringLiteral("E"), colunas - 11)) +
             AcertaTexto(quantidade, QStringLiteral("D"), 11) + kCrLf;
    }
    // The six line breaks leave blank paper for signing above the rule.
    return t + kCrLf.repeated(6) + QStringLiteral("</linha_simples>") + QStringLiteral("                 ASSINATURA ") +
           QStringLiteral("</corte_total>");
}

QList<TransferenciaHistorico> historicoTransferencias(const QString& tipo, int idOrigem, const QDate& dia)
{
    // The grouping folds the exits of one transfer into a line, so three items sent together to
    // one sector show once. The left joins keep a transfer whose sector or user record is gone,
    // with that name empty. The day runs from midnight up to, but not including, the next
    // midnight, so its last fraction of a second is covered.
    const db::Result r = db::mainConnection().exec(
        comTabelas(QStringLiteral(
                       "select m.data, o.descricao, d.descricao, u.usu_002 "
                       "  from {movimento} m "
                       "  left join setor_estoque o on o.id_setor = m.id_setor and o.id_empresa = m.id_empresa "
                       "  left join setor_estoque d on d.id_setor = m.id_setor_destino and d.id_empresa = m.id_empresa "
                       "  left join usuarios u on u.usu_001 = m.id_usuario "
                       " where m.id_empresa = :emp and m.id_setor_destino is not null and m.id_setor = :origem "
                       "   and m.data >= :dia::timestamp and m.data < :dia::timestamp + interval '1 day' "
                       " group by m.data, o.descricao, d.descricao, u.usu_002 "
                       " order by m.data"),
                   tabelas(tipo)),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("origem"), idOrigem}, {QStringLiteral("dia"), dia}});
    QList<TransferenciaHistorico> linhas;
    for (int i = 0; i < r.rowCount(); ++i)
        linhas.append({r.value(i, 0).toDateTime(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                       r.value(i, 3).toString()});
    return linhas;
}

QList<ItemTransferido> itensTransferidos(const QString& tipo, const QDateTime& momento)
{
    // The time is compared for equality, so `momento` should be the value a history line returned,
    // not one rounded to the minute for display. The inner join leaves out a movement whose item
    // no longer exists, and a null cost counts as 0.
    const db::Result r = db::mainConnection().exec(
        comTabelas(QStringLiteral("select i.{codigo}, i.{descricao}, m.quantidade, m.quantidade * coalesce(i.{custo}, 0) "
                                  "  from {movimento} m "
                                  "  join {itens} i on i.{chave} = m.{coluna} and i.{empresa} = m.id_empresa "
                                  " where m.id_empresa = :emp and m.id_setor_destino is not null and m.data = :momento "
                                  " order by m.id_movimento"),
                   tabelas(tipo)),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("momento"), momento}});
    QList<ItemTransferido> itens;
    for (int i = 0; i < r.rowCount(); ++i)
        itens.append({r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toDouble(),
                      r.value(i, 3).toDouble()});
    return itens;
}

}  // namespace qvx::cadastros
