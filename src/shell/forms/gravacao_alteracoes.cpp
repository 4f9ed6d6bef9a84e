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

}  // namespace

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
    if (numerico(a) != numerico(b))  // a number typed as text
        return a.toString().trimmed() == b.toString().trimmed();
    return a == b;
}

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

GravacaoLinha gravaAlteracoes(db::Connection& conexao, const LinhaEditada& editada,
                              const std::function<void(db::Connection&)>& antes)
{
    conexao.requireTable(editada.tabela);
    for (const QString& coluna : editada.colunas + editada.chaves.keys())
        conexao.requireColumn(editada.tabela, coluna);
    QVariantMap base = editada.lidos;  // a conflict the user settled moves the base on
    for (;;) {
        LinhaEditada linha = editada;
        linha.lidos = base;
        const QStringList alteradas = colunasAlteradas(linha);
        if (alteradas.isEmpty() && !antes)
            return {ResultadoGravacao::SemAlteracoes, editada.chaves};
        db::Transaction transacao(conexao);
        if (antes)
            antes(conexao);
        if (alteradas.isEmpty()) {
            transacao.commit();
            return {ResultadoGravacao::SemAlteracoes, editada.chaves};
        }
        db::Params params;
        const QString onde = condicaoChaves(editada.chaves, params);
        const db::Result atual = conexao.exec(QStringLiteral("select %1 from %2 where %3 for update")
                                                  .arg(alteradas.join(QStringLiteral(", ")), editada.tabela, onde),
                                              params);
        if (atual.rowCount() == 0)
            registroNaoEncontrado();
        QList<ConflitoColuna> conflitos;
        for (int c = 0; c < alteradas.size(); ++c) {
            const QVariant outro = atual.value(0, c);
            const QString& coluna = alteradas[c];
            if (!mesmoValor(outro, base.value(coluna), editada.nuloComoZero) &&
                !mesmoValor(outro, editada.atuais.value(coluna), editada.nuloComoZero))
                conflitos.append({coluna, outro, editada.atuais.value(coluna)});
        }
        if (!conflitos.isEmpty()) {
            transacao.rollback();
            if (prompt().ask(textoConflitos(conflitos, editada.legendas), kTituloAtencao, PromptButtons::SimNao,
                             PromptAnswer::Nao, PromptIcon::Aviso) != PromptAnswer::Sim)
                return {ResultadoGravacao::Desistiu, editada.chaves};
            for (const ConflitoColuna& c : conflitos)
                base.insert(c.coluna, c.outroTerminal);
            continue;  // checked again: a third change meanwhile is shown too
        }
        QStringList atribuicoes;
        for (int c = 0; c < alteradas.size(); ++c) {
            const QString nome = QStringLiteral("v%1").arg(c);
            atribuicoes << QStringLiteral("%1 = :%2").arg(alteradas[c], nome);
            params.set(nome, editada.atuais.value(alteradas[c]));
        }
        if (!editada.atribuicoesExtras.isEmpty())
            atribuicoes << editada.atribuicoesExtras;
        params.setAll(editada.paramsExtras);
        const db::Result salvo =
            conexao.exec(QStringLiteral("update %1 set %2 where %3 returning %4")
                             .arg(editada.tabela, atribuicoes.join(QStringLiteral(", ")), onde,
                                  editada.chaves.keys().join(QStringLiteral(", "))),
                         params);
        if (salvo.rowCount() == 0)
            registroNaoEncontrado();
        transacao.commit();
        GravacaoLinha g{ResultadoGravacao::Gravada, {}};
        for (int c = 0; c < salvo.columnCount(); ++c)
            g.chaves.insert(salvo.columnName(c), salvo.value(0, c));
        return g;
    }
}

}  // namespace qvx
