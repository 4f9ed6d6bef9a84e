#include "backoffice/comum/recusa_banco.h"

#include <QRegularExpression>
#include <cmath>

#include "shell/forms/frm_modelo_cadastro_simples.h"

namespace qvx::backoffice {
namespace {

QString rbEntreAspas(const QString& texto, const QString& antes)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(antes) + QStringLiteral(" \"([^\"]+)\"")).match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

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
    for (const CampoGravado& c : campos)
        if (restricao == tabela + QLatin1Char('_') + c.coluna + QStringLiteral("_check"))
            return &c;
    for (const CampoGravado& c : campos)
        if (restricao.contains(QLatin1Char('_') + c.coluna + QLatin1Char('_')))
            return &c;
    return nullptr;
}

// The first value that does not fit its column: digits before the point for a number, the
// length for a text.
const CampoGravado* rbForaDoTamanho(db::Connection& conexao, const QString& tabela, const QList<CampoGravado>& campos)
{
    const db::Result colunas = conexao.exec(
        QStringLiteral("select column_name, numeric_precision, numeric_scale, character_maximum_length "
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
                const int inteiros = colunas.value(l, 1).toInt() - colunas.value(l, 2).toInt();
                const double limite = std::pow(10.0, inteiros);
                const double escala = std::pow(10.0, colunas.value(l, 2).toInt());
                if (std::abs(std::round(c.valor.toDouble() * escala) / escala) >= limite)
                    return &c;
            }
        }
    }
    return nullptr;
}

}  // namespace

QString MensagemRecusaBanco(db::Connection& conexao, const db::DbError& erro, const QString& tabela,
                            const QList<CampoGravado>& campos)
{
    const QString estado = erro.sqlstate();
    const CampoGravado* campo = nullptr;
    QString motivo;
    if (estado == QLatin1String("23514")) {
        campo = rbDaRestricao(campos, tabela, rbEntreAspas(erro.message(), QStringLiteral("constraint")));
        motivo = QStringLiteral("O valor do campo \"%1\" não é permitido.");
    } else if (estado == QLatin1String("23502")) {
        campo = rbPorColuna(campos, rbEntreAspas(erro.message(), QStringLiteral("column")));
        motivo = QStringLiteral("O campo \"%1\" é obrigatório.");
    } else if (estado == QLatin1String("22003") || estado == QLatin1String("22001")) {
        try {
            campo = rbForaDoTamanho(conexao, tabela, campos);
        } catch (const db::DbError&) {
            campo = nullptr;  // the refusal is told all the same, without the field
        }
        motivo = QStringLiteral("O valor do campo \"%1\" excede o tamanho permitido.");
    }
    const QString primeira = campo ? motivo.arg(campo->rotulo)
                                   : QStringLiteral("O banco de dados recusou a gravação dos dados informados.");
    QString detalhe = erro.message();
    if (!erro.detail().isEmpty())
        detalhe += QStringLiteral("\r\n") + erro.detail();
    return primeira + QStringLiteral("\r\nDetalhes do erro:\r\n") + detalhe;
}

void RelancaRecusaBanco(db::Connection& conexao, const db::DbError& erro, const QString& tabela,
                        const QList<CampoGravado>& campos)
{
    throw db::DbError(erro.sqlstate(), MensagemRecusaBanco(conexao, erro, tabela, campos), erro.detail());
}

QString MensagemRecusaCadastro(const TfrmModeloCadastroSimples& tela, const db::DbError& erro)
{
    QList<CampoGravado> campos;
    for (const auto& [coluna, rotulo] : tela.camposRotulados())
        campos.append({coluna, rotulo, tela.qrCadastro.valor(coluna)});
    return MensagemRecusaBanco(db::mainConnection(), erro, tela.qrCadastro.tabela(), campos);
}

}  // namespace qvx::backoffice
