/*
 * Saves an edited row by comparing three values: the one read, the one stored now and the one the
 * user holds. Outside a caller's transaction, gravaAlteracoes first compares without a lock and
 * asks about conflicts; then it opens a transaction, locks the row, compares again and writes. A
 * settled conflict makes the other terminal's value the new base in a local copy and the loop
 * starts over, so the comparison that allows a write is made under the lock. Child lists take the
 * same path as columns, but are read and written by their own functions.
 */
#include "shell/forms/gravacao_alteracoes.h"

#include <cmath>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"

namespace qvx {
namespace {

bool vazio(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool numerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString textoValor(const QVariant& v)
{
    if (vazio(v))
        return QStringLiteral("(vazio)");
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    // A whole number gets no decimals, one exact to the cent gets two, a finer one four: 12 has
    // none, 12.5 has two (1250 is whole), 0.125 has four (12.5 is not). The 1e-6 margin absorbs
    // binary rounding in n * 100.
    if (numerico(v)) {
        const double n = v.toDouble();
        const bool centavos = std::abs(n * 100 - std::round(n * 100)) < 1e-6;
        return br::number(n, n == std::round(n) ? 0 : centavos ? 2 : 4);
    }
    if (v.typeId() == QMetaType::QDateTime)
        return br::dateTime(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return br::date(v.toDate());
    return v.toString();
}

// Builds the key test and binds its values as chave_0, chave_1 and so on, in the map's sorted
// order: keys empresa and id give "empresa = :chave_0 and id = :chave_1". The prefix keeps these
// names apart from the v0, v1 that escreve puts in the same Params.
QString condicaoChaves(const QVariantMap& chaves, db::Params& params)
{
    QStringList partes;
    int i = 0;
    for (auto it = chaves.cbegin(); it != chaves.cend(); ++it, ++i) {
        const QString nome = QStringLiteral("chave_%1").arg(i);
        partes << QStringLiteral("%1 = :%2").arg(it.key(), nome);
        params.set(nome, it.value());
    }
    return partes.join(QStringLiteral(" and "));
}

[[noreturn]] void registroNaoEncontrado()
{
    throw db::DbError(QStringLiteral("02000"),
                      QStringLiteral("O registro não foi encontrado: ele pode ter sido excluído em outro computador."));
}

// The lists of `linha` whose form holds other rows than were read.
QList<const ListaFilha*> listasAlteradas(const LinhaEditada& linha)
{
    QList<const ListaFilha*> alteradas;
    for (const ListaFilha& lista : linha.listas)
        if (!mesmoValor(lista.atual, lista.lida))
            alteradas << &lista;
    return alteradas;
}

bool algoAlterado(const LinhaEditada& linha)
{
    return !colunasAlteradas(linha).isEmpty() || !listasAlteradas(linha).isEmpty();
}

// The row's changed columns and lists as stored now, compared with what was read and what
// the user holds; `trava` locks the row first (its lists are written only under this lock,
// so it guards them too).
QList<ConflitoColuna> leConflitos(db::Connection& conexao, const LinhaEditada& linha, bool trava)
{
    const QStringList alteradas = colunasAlteradas(linha);
    db::Params params;
    const QString onde = condicaoChaves(linha.chaves, params);
    // With only lists changed there is no column to compare, but the row must still be read to
    // learn that it exists and, with `trava`, to lock it; its keys are selected instead.
    const QStringList lidas = alteradas.isEmpty() ? linha.chaves.keys() : alteradas;
    // The lock makes other updates of the row wait, yet lets other transactions insert rows that
    // refer to it by foreign key.
    const db::Result atual =
        conexao.exec(QStringLiteral("select %1 from %2 where %3%4")
                         .arg(lidas.join(QStringLiteral(", ")), linha.tabela, onde,
                              trava ? QStringLiteral(" for no key update") : QString()),
                     params);
    if (atual.rowCount() == 0)
        registroNaoEncontrado();
    QList<ConflitoColuna> conflitos;
    for (int c = 0; c < alteradas.size(); ++c) {
        const QVariant outro = atual.value(0, c);
        const QString& coluna = alteradas[c];
        // A conflict needs the stored value to differ from both others. Read 10 and typed 15:
        // stored 12 is a conflict, stored 10 means nobody else changed it, stored 15 means both
        // chose the same value.
        if (!mesmoValor(outro, linha.lidos.value(coluna), linha.nuloComoZero) &&
            !mesmoValor(outro, linha.atuais.value(coluna), linha.nuloComoZero))
            conflitos.append({coluna, outro, linha.atuais.value(coluna)});
    }
    for (const ListaFilha* lista : listasAlteradas(linha)) {
        const QVariant outra = lista->le(conexao);
        if (!mesmoValor(outra, lista->lida) && !mesmoValor(outra, lista->atual))
            conflitos.append({lista->nome, outra, lista->atual});
    }
    return conflitos;
}

QHash<QString, QString> legendasComListas(const LinhaEditada& linha)
{
    QHash<QString, QString> legendas = linha.legendas;
    for (const ListaFilha& lista : linha.listas)
        legendas.insert(lista.nome, lista.legenda.isEmpty() ? lista.nome : lista.legenda);
    return legendas;
}

[[noreturn]] void recusaSemPergunta(const LinhaEditada& linha, const QList<ConflitoColuna>& conflitos)
{
    QString texto = textoConflitos(conflitos, legendasComListas(linha));
    // Cuts the closing question, which textoConflitos puts after its last blank line; that layout
    // must stay, or the wrong part is cut here.
    texto.truncate(texto.lastIndexOf(QStringLiteral("\n\n")));
    throw AlteradaEmOutroTerminal(conflitos, texto + QStringLiteral("\n\nNada foi gravado: confira os valores e "
                                                                    "grave novamente."));
}

// The changed columns (with the audit assignments) and lists, the row already locked.
QVariantMap escreve(db::Connection& conexao, const LinhaEditada& linha)
{
    const QStringList alteradas = colunasAlteradas(linha);
    const QList<const ListaFilha*> listas = listasAlteradas(linha);
    QVariantMap chaves = linha.chaves;
    // The update also runs when only a list changed, provided there are extra assignments, so
    // those are stored for list changes too.
    if (!alteradas.isEmpty() || !linha.atribuicoesExtras.isEmpty()) {
        db::Params params;
        const QString onde = condicaoChaves(linha.chaves, params);
        QStringList atribuicoes;
        for (int c = 0; c < alteradas.size(); ++c) {
            const QString nome = QStringLiteral("v%1").arg(c);
            atribuicoes << QStringLiteral("%1 = :%2").arg(alteradas[c], nome);
            params.set(nome, linha.atuais.value(alteradas[c]));
        }
        if (!linha.atribuicoesExtras.isEmpty())
            atribuicoes << linha.atribuicoesExtras;
        // These join the same Params, so their names must not repeat chave_N or vN.
        params.setAll(linha.paramsExtras);
        const db::Result salvo =
            conexao.exec(QStringLiteral("update %1 set %2 where %3 returning %4")
                             .arg(linha.tabela, atribuicoes.join(QStringLiteral(", ")), onde,
                                  linha.chaves.keys().join(QStringLiteral(", "))),
                         params);
        if (salvo.rowCount() == 0)
            registroNaoEncontrado();
        // The keys are taken from the returned row because a key column may itself be among the
        // changed ones, while the where clause used the old values.
        chaves.clear();
        for (int c = 0; c < salvo.columnCount(); ++c)
            chaves.insert(salvo.columnName(c), salvo.value(0, c));
    }
    for (const ListaFilha* lista : listas)
        lista->grava(conexao);
    return chaves;
}

// Table and column names go into the SQL as text, since they cannot be bound as parameters; hence
// this check before a statement is built from them.
void confereEsquema(db::Connection& conexao, const LinhaEditada& linha)
{
    conexao.requireTable(linha.tabela);
    for (const QString& coluna : linha.colunas + linha.chaves.keys())
        conexao.requireColumn(linha.tabela, coluna);
}

}  // namespace

// The order of the tests matters: emptiness is settled before the numbers and booleans because a
// null converts to 0 or false and would otherwise equal them. With nuloComoZero an empty side
// facing a number becomes 0.0 first, so null and 0 match; two empty values fall through to the
// next test.
bool mesmoValor(const QVariant& a, const QVariant& b, bool nuloComoZero)
{
    if (nuloComoZero && (numerico(a) || numerico(b)))
        return mesmoValor(vazio(a) ? QVariant(0.0) : a, vazio(b) ? QVariant(0.0) : b);
    if (vazio(a) || vazio(b))
        return vazio(a) && vazio(b);
    if (numerico(a) && numerico(b))
        return std::abs(a.toDouble() - b.toDouble()) < 1e-9;
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    // Compared as text, so 10 equals "10" but not "10.0".
    if (numerico(a) != numerico(b))  // a number typed as text
        return a.toString().trimmed() == b.toString().trimmed();
    return a == b;
}

// A column absent from `atuais` is skipped as untouched; one absent from `lidos` counts as read
// empty, so a value in it is a change.
QStringList colunasAlteradas(const LinhaEditada& linha)
{
    QStringList alteradas;
    for (const QString& coluna : linha.colunas)
        if (linha.atuais.contains(coluna) &&
            !mesmoValor(linha.atuais.value(coluna), linha.lidos.value(coluna), linha.nuloComoZero))
            alteradas << coluna;
    return alteradas;
}

QString textoConflitos(const QList<ConflitoColuna>& conflitos, const QHash<QString, QString>& legendas)
{
    QStringList linhas;
    for (const ConflitoColuna& c : conflitos)
        linhas << QStringLiteral("%1: no outro terminal %2, aqui %3")
                      .arg(legendas.value(c.coluna, c.coluna), textoValor(c.outroTerminal), textoValor(c.aqui));
    return QStringLiteral("Este registro foi alterado em outro terminal depois de aberto aqui:\n") +
           linhas.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nDeseja gravar os valores informados aqui no lugar dos do outro terminal?");
}

QList<ConflitoColuna> conflitosAgora(db::Connection& conexao, const LinhaEditada& linha)
{
    confereEsquema(conexao, linha);
    if (!algoAlterado(linha))
        return {};
    return leConflitos(conexao, linha, false);
}

bool perguntaConflitos(LinhaEditada& linha, const QList<ConflitoColuna>& conflitos)
{
    if (prompt().ask(textoConflitos(conflitos, legendasComListas(linha)), kTituloAtencao, PromptButtons::SimNao,
                     PromptAnswer::Nao, PromptIcon::Aviso) != PromptAnswer::Sim)
        return false;
    // Read 10, stored 12, typed 15: the base becomes 12, so 15 still counts as changed and the
    // stored 12 no longer conflicts. A different value stored later would conflict again.
    for (const ConflitoColuna& c : conflitos) {
        bool lista = false;
        for (ListaFilha& l : linha.listas)
            if (l.nome == c.coluna) {
                l.lida = c.outroTerminal;
                lista = true;
            }
        if (!lista)
            linha.lidos.insert(c.coluna, c.outroTerminal);
    }
    return true;
}

GravacaoLinha gravaAlteracoes(db::Connection& conexao, const LinhaEditada& editada,
                              const std::function<void(db::Connection&)>& antes)
{
    confereEsquema(conexao, editada);
    LinhaEditada linha = editada;  // a conflict the user settled moves the base on
    for (;;) {
        const bool alterada = algoAlterado(linha);
        if (!alterada && !antes)
            return {ResultadoGravacao::SemAlteracoes, editada.chaves};
        // Read before this function opens its own transaction, so it tells only whether the caller
        // had one.
        const bool dentro = conexao.transactionDepth() > 0;
        if (alterada && !dentro) {
            // asked with nothing held: another terminal's sale or save goes on meanwhile
            const QList<ConflitoColuna> conflitos = leConflitos(conexao, linha, false);
            if (!conflitos.isEmpty()) {
                if (!perguntaConflitos(linha, conflitos))
                    return {ResultadoGravacao::Desistiu, editada.chaves};
                continue;
            }
        }
        db::Transaction transacao(conexao);
        // Runs again on each pass that gets this far, so `antes` must bear being repeated; what it
        // wrote through this connection in an abandoned pass goes with the rollback.
        if (antes)
            antes(conexao);
        if (!alterada) {
            transacao.commit();
            return {ResultadoGravacao::SemAlteracoes, editada.chaves};
        }
        const QList<ConflitoColuna> conflitos = leConflitos(conexao, linha, true);
        if (!conflitos.isEmpty()) {
            if (dentro)
                recusaSemPergunta(linha, conflitos);
            transacao.rollback();
            continue;  // changed while the question was on screen: asked again, with nothing held
        }
        const QVariantMap chaves = escreve(conexao, linha);
        transacao.commit();
        return {ResultadoGravacao::Gravada, chaves};
    }
}

}  // namespace qvx
