/*
 * Reads and writes one company row and runs the small queries that support its form, all on the
 * main connection. One column list feeds both the select and the update, so the two cannot drift
 * apart. A save takes the values as read, the values now and the key as read, packs them into a
 * LinhaEditada and hands that to gravaAlteracoes. The lookups return nullopt when no row matches,
 * so a caller can tell that from a row with blank fields.
 */
#include "shell/configuracao/empresa_configuracao.h"

#include "shell/db/connection.h"
#include "shell/ufuncoes.h"

namespace qvx::configuracao {
namespace {

// Builds the select from colunasEmpresa, each column prefixed with the alias e because joined
// tables carry some of the same names: cid_001 is in empresas and in cidades. usuarios is joined
// twice, once for usu_001_1 (inclusao) and once for usu_001_2 (edicao). The joins are left joins,
// so a company with no city or no user still comes back, with nulls in those names.
QString textoLeitura()
{
    QStringList colunas;
    for (const QString& c : colunasEmpresa())
        colunas << QStringLiteral("e.") + c;
    return QStringLiteral(
               "select %1,\n"
               "  ui.usu_002 as inclusao, ua.usu_002 as edicao, c.cid_002, c.cid_003 as cod_ibge, es.est_003, "
               "p.pai_002,\n"
               "  cast(fn_situacoes(e.sit_001) as varchar(100)) as situacao\n"
               "from empresas e\n"
               "left join usuarios ui on ui.usu_001 = e.usu_001_1\n"
               "left join usuarios ua on ua.usu_001 = e.usu_001_2\n"
               "left join cidades c on c.cid_001 = e.cid_001\n"
               "left join estados es on es.est_001 = c.est_001\n"
               "left join paises p on p.pai_001 = es.pai_001\n"
               "where e.emp_001 = :ID")
        .arg(colunas.join(QStringLiteral(", ")));
}

}  // namespace

// A column added here is both read by leEmpresa and offered to the update by linhaEmpresa, so it
// must be a real column of empresas. A joined or computed name would break the select, which puts
// e. before each entry.
const QStringList& colunasEmpresa()
{
    static const QStringList colunas = {
        QStringLiteral("emp_001"),
        QStringLiteral("emp_002"),
        QStringLiteral("emp_003"),
        QStringLiteral("emp_004"),
        QStringLiteral("emp_005"),
        QStringLiteral("emp_006"),
        QStringLiteral("emp_007"),
        QStringLiteral("emp_008"),
        QStringLiteral("cep_004"),
        QStringLiteral("cep_003"),
        QStringLiteral("cep_002"),
        QStringLiteral("cid_001"),
        QStringLiteral("emp_011"),
        QStringLiteral("emp_012"),
        QStringLiteral("emp_013"),
        QStringLiteral("emp_014"),
        QStringLiteral("crt_codigo"),
        QStringLiteral("aliquota_credito_sn"),
        QStringLiteral("usu_001_1"),
        QStringLiteral("usu_001_2"),
        QStringLiteral("dat_001_1"),
        QStringLiteral("dat_001_2"),
        QStringLiteral("taxadeliverypadrao"),
        QStringLiteral("b_pdv_coletivo"),
        QStringLiteral("b_permite_fechamento_caixa_venda_aberta"),
        QStringLiteral("b_permite_fechamento_caixa_outro_usuario"),
        QStringLiteral("b_permite_fechamento_caixa_venda_pag_antecipado"),
        QStringLiteral("b_permite_troco_todas_formas"),
        QStringLiteral("b_buscar_valores_fechamento_caixa"),
        QStringLiteral("b_micro_garcom"),
        QStringLiteral("b_utiliza_controle_cliente"),
        QStringLiteral("b_utiliza_margem_preco_prazo"),
        QStringLiteral("margem_preco_prazo"),
        QStringLiteral("b_atualiza_custo_material_composicao"),
        QStringLiteral("b_considera_rendimento_entrada_composicao"),
        QStringLiteral("config_vende_estoque_negativo"),
        QStringLiteral("numero_comanda_inicio"),
        QStringLiteral("numero_comanda_fim"),
        QStringLiteral("numero_nfce"),
        QStringLiteral("serie_nfce"),
        QStringLiteral("numero_nfe"),
        QStringLiteral("serie_nfe"),
        QStringLiteral("comissao_vendedor"),
        QStringLiteral("taxa_juros"),
        QStringLiteral("tipo_calculo_juros"),
        QStringLiteral("juros_mora_valor"),
        QStringLiteral("juros_mora_percent"),
        QStringLiteral("b_utiliza_controle_ambiente"),
        QStringLiteral("tempo_espera_delivery"),
        QStringLiteral("id_conta_padrao_cpagar_nfe"),
        QStringLiteral("inserir_custos_impostos_importacao_nfe"),
        QStringLiteral("cnpj_contabil"),
        QStringLiteral("ramo_atividade"),
        QStringLiteral("ramo_atividade_ifood"),
        QStringLiteral("cupom_nota_fiscal"),
        QStringLiteral("porcentagem_ifood"),
        QStringLiteral("campo_doc_cliente_cnoturna"),
    };
    return colunas;
}

db::Result leEmpresa(int idEmpresa)
{
    // The text is put together at the first call and reused; only the bound ID changes between
    // calls.
    static const QString sql = textoLeitura();
    return db::mainConnection().exec(sql, {{QStringLiteral("ID"), idEmpresa}});
}

// The key goes in chaves as it was read, apart from the values, because emp_001 is also among the
// columns written. If the form changed 3 to 4, chaves still says 3 while valores says 4, and the
// row is still found.
LinhaEditada linhaEmpresa(const QVariantMap& lidos, const QVariantMap& valores, int chaveAntiga,
                          const QHash<QString, QString>& legendas)
{
    LinhaEditada linha;
    linha.tabela = QStringLiteral("empresas");
    linha.chaves = {{QStringLiteral("emp_001"), chaveAntiga}};
    linha.colunas = colunasEmpresa();
    linha.lidos = lidos;
    linha.atuais = valores;
    linha.legendas = legendas;
    return linha;
}

ResultadoGravacao gravaEmpresa(const LinhaEditada& linha) { return gravaAlteracoes(db::mainConnection(), linha).resultado; }

ResultadoGravacao gravaEmpresa(const QVariantMap& lidos, const QVariantMap& valores, int chaveAntiga,
                               const QHash<QString, QString>& legendas)
{
    return gravaEmpresa(linhaEmpresa(lidos, valores, chaveAntiga, legendas));
}

// Punctuation is dropped on both sides before comparing, so a stored 12345-678 is found by
// 12345678 and the other way round. Several rows may share a code; the order by with limit 1 makes
// the lowest cep_001 win each time.
std::optional<EnderecoDoCep> enderecoDoCepEmpresa(const QString& cep)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.cid_001, d.cid_002, c.cep_004 from ceps c left join cidades d on d.cid_001 = c.cid_001 "
                       "where regexp_replace(c.cep_002, '[^0-9]', '', 'g') = :cep order by c.cep_001 limit 1"),
        {{QStringLiteral("cep"), ApenasNumero(cep)}});
    if (r.rowCount() == 0)
        return std::nullopt;
    // The city key is passed on as a QVariant so that a null stays a null instead of turning into
    // city 0.
    return EnderecoDoCep{r.value(0, 0), r.text(0, 1), r.text(0, 2)};
}

// The state and the country come through left joins, so a city without them is still found;
// nullopt means that the city itself does not exist.
std::optional<CidadeEmpresa> cidadeEmpresa(int idCidade)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.cid_002, e.est_003, p.pai_002, c.cid_003 from cidades c "
                       "left join estados e on e.est_001 = c.est_001 left join paises p on p.pai_001 = e.pai_001 "
                       "where c.cid_001 = :cidade"),
        {{QStringLiteral("cidade"), idCidade}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return CidadeEmpresa{r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3)};
}

// An account that exists but belongs to another company, or is not marked b_pagar, gives nullopt
// just like an unknown one.
std::optional<QString> contaAPagar(int idConta, int idEmpresa)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select descricao from conta where id_conta = :conta and id_empresa = :emp and b_pagar"),
        {{QStringLiteral("conta"), idConta}, {QStringLiteral("emp"), idEmpresa}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

// With mat_008 = 20 and porcentagem = 15 the new price is 20 * 15 / 100 + 20 = 23. It starts from
// mat_008 and not from the previous valor_ifood, so running it twice does not add the percentage
// twice. A product whose b_ignora_porcent is null is left out too, since "not null" is not true in
// SQL.
int recalculaPrecoIfood(int idEmpresa, double porcentagem)
{
    return db::mainConnection()
        .exec(QStringLiteral("update materiais set valor_ifood = mat_008 * cast(:porcentagem as numeric) / 100 + mat_008 "
                             "where emp_001 = :emp and not b_ignora_porcent"),
              {{QStringLiteral("porcentagem"), porcentagem}, {QStringLiteral("emp"), idEmpresa}})
        .rowsAffected();
}

}  // namespace qvx::configuracao
