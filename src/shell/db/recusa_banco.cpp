/*
 * Turns a failed write into the text the user reads. MensagemFalhaGravacao sorts the exception by
 * its type and passes a refusal to MensagemRecusaBanco, which sorts it by SQLSTATE. That code
 * decides how the field is found: from a constraint or column name in the server's message, from
 * the key in its detail, or by querying the column sizes. The label comes from the caller's list
 * of written fields; when no field matches, a general sentence or the table's name takes its
 * place.
 */
#include "shell/db/recusa_banco.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

#include "shell/protecao.h"

namespace qvx::db {
namespace {

// Returns the quoted name that follows antes and one space, or an empty string. With antes as
// constraint, the message violates check constraint "venda_total_check" gives venda_total_check.
// The callers look for English words, so the field is found only when the server writes its
// messages in English.
QString rbEntreAspas(const QString& texto, const QString& antes)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(antes) + QStringLiteral(" \"([^\"]+)\"")).match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The match is exact, case included. The pointer returned aims into the caller's list and is valid
// only while that list lives unchanged.
const CampoGravado* rbPorColuna(const QList<CampoGravado>& campos, const QString& coluna)
{
    for (const CampoGravado& c : campos)
        if (c.coluna == coluna)
            return &c;
    return nullptr;
}

// The column a check constraint guards: named "<table>_<column>_check" unless given a name.
const CampoGravado* rbDaRestricao(const QList<CampoGravado>& campos, const QString& tabela, const QString& restricao)
{
    // The full default name is tried on the whole list first, so an exact match wins over the
    // looser search below, whatever the order of the fields.
    for (const CampoGravado& c : campos)
        if (restricao == tabela + QLatin1Char('_') + c.coluna + QStringLiteral("_check"))
            return &c;
    // A constraint with a name of its own still matches when it holds the column between
    // underscores, as ck_total_positivo does for total; the first such field in the list wins.
    for (const CampoGravado& c : campos)
        if (restricao.contains(QLatin1Char('_') + c.coluna + QLatin1Char('_')))
            return &c;
    return nullptr;
}

// The first value that does not fit its column: digits before the point for a number, the
// length for a text.
const CampoGravado* rbForaDoTamanho(Connection& conexao, const QString& tabela, const QList<CampoGravado>& campos)
{
    // The result is read by position below: 0 is the column's name, 1 its precision, 2 its scale
    // and 3 its greatest length. A size that does not apply to the column's type is null, and its
    // test is skipped.
    const Result colunas =
        conexao.exec(QStringLiteral("select column_name, numeric_precision, numeric_scale, character_maximum_length "
                                    "from information_schema.columns where table_name = :tabela"),
                     {{QStringLiteral("tabela"), tabela}});
    for (const CampoGravado& c : campos) {
        if (c.valor.isNull())
            continue;
        for (int l = 0; l < colunas.rowCount(); ++l) {
            if (colunas.text(l, 0) != c.coluna)
                continue;
            if (!colunas.isNull(l, 3) && c.valor.toString().size() > colunas.value(l, 3).toInt())
                return &c;
            if (!colunas.isNull(l, 1) && !colunas.isNull(l, 2)) {
                // For numeric(10,2), 10 - 2 leaves 8 digits before the point, so the value must
                // stay below 100000000.
                const int inteiros = colunas.value(l, 1).toInt() - colunas.value(l, 2).toInt();
                const double limite = std::pow(10.0, inteiros);
                const double escala = std::pow(10.0, colunas.value(l, 2).toInt());
                // The value is rounded to the column's scale before the test, as the server does:
                // in numeric(4,2), 99.996 becomes 100.00 and reaches the limit of 100, while 99.99
                // fits. The absolute value makes the test hold for negative numbers too.
                if (std::abs(std::round(c.valor.toDouble() * escala) / escala) >= limite)
                    return &c;
            }
        }
    }
    return nullptr;
}

// What a table's row is, as the screens name it, for a refusal that names no field.
QString rbNomeTabela(const QString& tabela)
{
    // Built once, on first use. A table missing from the map, or an empty name, is told as "outro
    // cadastro".
    static const QHash<QString, QString> nomes{
        {QStringLiteral("fornecedor"), QStringLiteral("Fornecedor")},
        {QStringLiteral("clientes"), QStringLiteral("Cliente")},
        {QStringLiteral("materiais"), QStringLiteral("Produto")},
        {QStringLiteral("composicao"), QStringLiteral("Matéria-prima")},
        {QStringLiteral("conta"), QStringLiteral("Conta")},
        {QStringLiteral("contacorrente"), QStringLiteral("Conta bancária")},
        {QStringLiteral("movimentocontacorrente"), QStringLiteral("Movimento da conta bancária")},
        {QStringLiteral("caixa"), QStringLiteral("Caixa")},
        {QStringLiteral("caixaitem"), QStringLiteral("Lançamento do caixa")},
        {QStringLiteral("formapgto"), QStringLiteral("Forma de pagamento")},
        {QStringLiteral("condicaopagamento"), QStringLiteral("Condição de pagamento")},
        {QStringLiteral("cfop"), QStringLiteral("CFOP")},
        {QStringLiteral("usuarios"), QStringLiteral("Usuário")},
        {QStringLiteral("cpagar"), QStringLiteral("Contas a pagar")},
        {QStringLiteral("creceber"), QStringLiteral("Contas a receber")},
        {QStringLiteral("creceber_parcela"), QStringLiteral("Recebimento de conta")},
        {QStringLiteral("movimentocontacliente"), QStringLiteral("Movimento da conta do cliente")},
        {QStringLiteral("nota_entrada"), QStringLiteral("Nota fiscal de entrada")},
        {QStringLiteral("nota_entrada_item"), QStringLiteral("Item da nota fiscal de entrada")},
        {QStringLiteral("nota_saida"), QStringLiteral("Nota fiscal de saída")},
        {QStringLiteral("nota_saida_item"), QStringLiteral("Item da nota fiscal de saída")},
        {QStringLiteral("movimentoestoque"), QStringLiteral("Movimento de estoque")},
        {QStringLiteral("setor_estoque"), QStringLiteral("Setor de estoque")},
        {QStringLiteral("unidades"), QStringLiteral("Unidade")},
        {QStringLiteral("categoria"), QStringLiteral("Categoria")},
        {QStringLiteral("cidades"), QStringLiteral("Cidade")},
        {QStringLiteral("venda"), QStringLiteral("Venda")},
        {QStringLiteral("vendaitem"), QStringLiteral("Item de venda")},
        {QStringLiteral("empresas"), QStringLiteral("Empresa")}};
    return nomes.value(tabela, QStringLiteral("outro cadastro"));
}

// A foreign key's refusal, whole in Portuguese. The server's detail names the key's columns,
// "Key (a, b)=(...)", and the other table, its last quoted name; a delete is refused while
// that table still uses the row, a write while the row it points at is missing.
QString rbChaveEstrangeira(const DbError& erro, const QList<CampoGravado>& campos)
{
    const QString detalhe = erro.detail();
    // Captures the column list before the equals sign: Key (a, b)=(1, 2) gives "a, b".
    static const QRegularExpression reColunas(QStringLiteral("\\(([^)]*)\\)="));
    // Anchored at the end with no further quote allowed, so it takes the last quoted name of the
    // detail.
    static const QRegularExpression reTabela(QStringLiteral("\"([^\"]+)\"[^\"]*$"));
    const QRegularExpressionMatch outra = reTabela.match(detalhe);
    const QString tabela = outra.hasMatch() ? outra.captured(1) : QString();
    // With the detail Key (id)=(5) is still referenced from table "venda", the message says the
    // row is still used in "Venda".
    if (detalhe.contains(QLatin1String("still referenced"))
        || erro.message().startsWith(QLatin1String("update or delete")))
        return QStringLiteral("O registro não pode ser excluído porque ainda é usado em \"%1\".")
            .arg(rbNomeTabela(tabela));
    QString rotulo;
    const QRegularExpressionMatch colunas = reColunas.match(detalhe);
    // A key may span several columns; the first one found among the written fields gives the
    // label. The trim drops the blank that follows each comma.
    for (const QString& coluna : colunas.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const CampoGravado* c = rbPorColuna(campos, coluna.trimmed()); c && rotulo.isEmpty())
            rotulo = c->rotulo;
    // Without a label the other table names the row: Key (cidade_id)=(7) is not present in table
    // "cidades" is told as "Cidade".
    return QStringLiteral("O registro de \"%1\" informado não existe mais: foi excluído em outro terminal.")
        .arg(rotulo.isEmpty() ? rbNomeTabela(tabela) : rotulo);
}

}  // namespace

QString MensagemRecusaBanco(Connection& conexao, const DbError& erro, const QString& tabela,
                            const QList<CampoGravado>& campos)
{
    // a statement the server stopped refused nothing the user typed
    if (const QString interrupcao = TextoDaInterrupcao(erro); !interrupcao.isEmpty())
        return interrupcao;
    if (erro.isForeignKeyViolation())
        return rbChaveEstrangeira(erro, campos);
    const QString estado = erro.sqlstate();
    // Stays null when the SQLSTATE is not one of those below or no written field matches; the
    // first line is then the general sentence.
    const CampoGravado* campo = nullptr;
    QString motivo;
    // In PostgreSQL 23514 is a failed check, 23502 a null in a required column, 22003 a number out
    // of range and 22001 a text too long.
    if (estado == QLatin1String("23514")) {
        campo = rbDaRestricao(campos, tabela, rbEntreAspas(erro.message(), QStringLiteral("constraint")));
        motivo = QStringLiteral("O valor do campo \"%1\" não é permitido.");
    } else if (estado == QLatin1String("23502")) {
        campo = rbPorColuna(campos, rbEntreAspas(erro.message(), QStringLiteral("column")));
        motivo = QStringLiteral("O campo \"%1\" é obrigatório.");
    } else if (estado == QLatin1String("22003") || estado == QLatin1String("22001")) {
        try {
            // This sends a query of its own. PostgreSQL refuses queries in an aborted transaction,
            // so before the rollback the field could not be named.
            campo = rbForaDoTamanho(conexao, tabela, campos);
        } catch (const DbError&) {
            campo = nullptr;  // the refusal is told all the same, without the field
        }
        motivo = QStringLiteral("O valor do campo \"%1\" excede o tamanho permitido.");
    }
    const QString primeira =
        campo ? motivo.arg(campo->rotulo) : QStringLiteral("O banco de dados recusou a gravação dos dados informados.");
    QString detalhe = erro.message();
    if (!erro.detail().isEmpty())
        detalhe += QStringLiteral("\r\n") + erro.detail();
    return primeira + QStringLiteral("\r\nDetalhes do erro:\r\n") + detalhe;
}

void RelancaRecusaBanco(Connection& conexao, const DbError& erro, const QString& tabela,
                        const QList<CampoGravado>& campos)
{
    // SQLSTATE and detail are carried over, so callers further up can still use tests such as
    // isUniqueViolation(). The exception thrown is a plain DbError, whatever derived class came
    // in.
    throw DbError(erro.sqlstate(), MensagemRecusaBanco(conexao, erro, tabela, campos), erro.detail());
}

QString MensagemFalhaGravacao(const QString& inicio, const std::exception& e, const QString& tabela,
                              const QList<CampoGravado>& campos)
{
    // Tested before DbError because ConexaoPerdida derives from it; in the other order a lost
    // connection would be told as a refusal of the data.
    if (const auto* perdida = dynamic_cast<const ConexaoPerdida*>(&e))
        return inicio + QStringLiteral("\r\n") + perdida->message();
    if (const auto* recusa = dynamic_cast<const DbError*>(&e))
        return inicio + QStringLiteral("\r\n") + MensagemRecusaBanco(mainConnection(), *recusa, tabela, campos);
    return inicio + QStringLiteral(" Detalhes do erro:\r\n") + QString::fromUtf8(e.what());
}

}  // namespace qvx::db
