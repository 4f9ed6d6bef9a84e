/*
 * Fills in tax classification at two levels. aplicaConfiguracaoFiscal changes only the fields of
 * the record in memory, while AtualizaTributosPorCategoria updates materiais directly for a whole
 * category, limited to the columns given by colunasTributosCategoria.
 */
#include "registers/produtos/tributos_produto.h"

#include "shell/forms/registro.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

void aplicaConfiguracaoFiscal(Registro& registro, ConfiguracaoFiscal configuracao)
{
    struct Valores {
        const char* cfop;
        int cst;
        int csosn;
    };
    // The last branch takes whatever is neither Isento nor Tributado, so a new enum value would
    // get the 5405, 60, 500 set until it has its own case.
    const Valores v = configuracao == ConfiguracaoFiscal::Isento      ? Valores{"5102", 40, 400}
                      : configuracao == ConfiguracaoFiscal::Tributado ? Valores{"5102", 0, 102}
                                                                      : Valores{"5405", 60, 500};
    registro.setValor(QStringLiteral("orm_codigo"), 0);
    registro.setValor(QStringLiteral("cfop_consumidor"), QString::fromLatin1(v.cfop));
    registro.setValor(QStringLiteral("cst_consumidor"), v.cst);
    registro.setValor(QStringLiteral("cso_codigo"), v.csosn);
    registro.setValor(QStringLiteral("pis_codigo_saida"), 49);
    registro.setValor(QStringLiteral("cof_codigo_saida"), 49);
}

const QStringList& colunasTributosCategoria()
{
    // Built once on first use, so the returned reference stays valid for later callers.
    static const QStringList colunas{
        QStringLiteral("orm_codigo"),       QStringLiteral("cst_consumidor"),
        QStringLiteral("cso_codigo"),       QStringLiteral("pis_codigo_saida"),
        QStringLiteral("cof_codigo_saida"), QStringLiteral("icms"),
        QStringLiteral("pis"),              QStringLiteral("cofins"),
        QStringLiteral("cfop_consumidor"),  QStringLiteral("cfop_venda_outra_uf"),
        QStringLiteral("cfop_devolucao"),   QStringLiteral("cfop_devolucao_outra_uf"),
        QStringLiteral("cfop_garantia"),    QStringLiteral("cfop_garantia_outra_uf"),
        QStringLiteral("codigo_anp")};
    return colunas;
}

int AtualizaTributosPorCategoria(int categoria, const QVariantMap& valores)
{
    if (categoria <= 0)
        return 0;
    QStringList atribuicoes;
    db::Params params{{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("categoria"), categoria}};
    // Walking the fixed list rather than `valores` means unknown keys are ignored. A 0 counts as a
    // chosen value, since its text is not empty; this matters because 0 is a real CST here.
    for (const QString& coluna : colunasTributosCategoria()) {
        const QVariant valor = valores.value(coluna);
        if (valor.isNull() || valor.toString().trimmed().isEmpty())
            continue;
        // The names come from the fixed list above, never from the caller.
        atribuicoes.append(QStringLiteral("%1 = :%1").arg(coluna));
        // The column name doubles as the parameter name, so a listed column must not be called
        // `emp` or `categoria`.
        params.set(coluna, valor);
    }
    // Without this exit the statement would have an empty set list.
    if (atribuicoes.isEmpty())
        return 0;
    return db::mainConnection()
        .exec(QStringLiteral("update materiais set ") + atribuicoes.join(QStringLiteral(", ")) +
                  QStringLiteral(" where emp_001 = :emp and cat_001 = :categoria"),
              params)
        .rowsAffected();
}

}  // namespace qvx::cadastros
