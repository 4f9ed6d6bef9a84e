/*
 * Builds and runs the query behind the list of fiscal sales and turns its rows into VendaFiscal
 * values. The statement is kept as a list of lines; MontaConsultaVendasFiscais copies it, puts the
 * chosen conditions and the ordering in place of one line and binds the values.
 * ConsultaVendasFiscais runs the result and reads the columns by position, so the select list and
 * the reading order must change together. The caller passes the index of the filter line, which
 * must be that of kLinhaFiltro in the list.
 */
#include "fiscal/issuing/consulta_vendas_fiscais.h"

#include "shell/db/connection.h"
#include "shell/db/like_pattern.h"
#include "shell/db/result.h"

namespace qvx::issuing {

// A null status is read from the row as 0, which matches no case and so shows as empty text.
QString TextoStatusEnvio(int status)
{
    switch (status) {
    case kNaoSeAplica: return QStringLiteral("NÃO SE APLICA");
    case kEnviada: return QStringLiteral("ENVIADA");
    case kNaoEnviada: return QStringLiteral("NÃO ENVIADA");
    case kPrazoVencido: return QStringLiteral("PRAZO VENCIDO");
    case kCancelada: return QStringLiteral("CANCELADA");
    default: return {};
    }
}

const QStringList& SqlVendasFiscais()
{
    // The join with caixaitem can match a sale more than once; distinct folds the rows that are
    // equal in each column. Counting from 0, the filter line has index 17, and a line added or
    // removed above it shifts that index.
    static const QStringList linhas{
        QStringLiteral("select distinct v.ven_001 as id_venda, v.emp_001 as id_empresa,"),
        QStringLiteral("  v.ven_037 as data_emissao, v.ven_037 as hora_emissao, v.numero_cupom as nro_cupom,"),
        QStringLiteral("  v.ven_009 as valor, (v.ven_034 is not null or v.sit_001 = 2) as sat_cancelado,"),
        QStringLiteral("  case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda'"),
        QStringLiteral("    when 'D' then 'Delivery' else 'Outro' end as tipo_venda,"),
        QStringLiteral("  c.cli_002 as nome_cliente, v.ven_038 as chave_acesso, v.ven_034 as chave_cancelamento,"),
        QStringLiteral("  v.ven_024, cx.id_situacao as situacao_caixa, v.tipofiscal,"),
        QStringLiteral("  fn_status_envio_sefaz(v.sit_001, v.tipofiscal, v.nfce_contingencia,"),
        QStringLiteral("    v.nfce_contingencia_enviada, v.ven_037) as status_envio_sefaz,"),
        QStringLiteral("  v.nfce_contingencia, v.nfce_contingencia_enviada"),
        QStringLiteral("from venda v"),
        QStringLiteral("join caixaitem ci on ci.id_venda = v.ven_001 and ci.id_empresa = v.emp_001"),
        QStringLiteral("join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa"),
        QStringLiteral("left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"),
        QStringLiteral("where v.ven_038 is not null"),
        QStringLiteral("and v.ven_037 between :data1 and :data2"),
        QStringLiteral("and v.emp_001 = :id_empresa"),
        kLinhaFiltro,
    };
    return linhas;
}

ConsultaMontada MontaConsultaVendasFiscais(const FiltroVendasFiscais& filtro, int id_empresa, int linhaFiltro)
{
    ConsultaMontada consulta;
    QStringList condicoes;
    db::Params& p = consulta.params;
    // The optional tells "no filter" from a number: a cupom of 0 still filters.
    if (filtro.cupom) {
        condicoes << QStringLiteral("and v.numero_cupom = :cupom");
        p.set(QStringLiteral("cupom"), *filtro.cupom);
    }
    // A name of blanks only does not filter. With a name given, sales without a customer drop out,
    // since their cli_002 is null after the left join.
    if (const QString cliente = filtro.cliente.trimmed(); !cliente.isEmpty()) {
        condicoes << QStringLiteral("and c.cli_002 like :cliente");
        p.set(QStringLiteral("cliente"), db::likePattern(cliente, db::LikeMatch::Contains));
    }
    switch (filtro.situacao) {
    case SituacaoNota::Todas: break;
    case SituacaoNota::Emitidas: condicoes << QStringLiteral("and coalesce(v.ven_034, '') = ''"); break;
    case SituacaoNota::Canceladas: condicoes << QStringLiteral("and v.sit_001 = 2"); break;
    case SituacaoNota::EmContingencia: condicoes << QStringLiteral("and v.nfce_contingencia"); break;
    }
    static const char* const kTiposVenda[] = {nullptr, "M", "D", "B", "C", "P"};
    if (const char* tipo = kTiposVenda[static_cast<int>(filtro.tipoVenda)]) {
        condicoes << QStringLiteral("and v.ven_024 = :tipo_venda");
        p.set(QStringLiteral("tipo_venda"), QString::fromLatin1(tipo));
    }
    // Indexed by TipoFiscalNota in the same way, but without a null entry: the list is for one
    // fiscal type at a time.
    static const char* const kTiposFiscais[] = {"SAT", "NFCE", "ECF", "MFE"};
    condicoes << QStringLiteral("and v.tipofiscal = :tipofiscal");
    p.set(QStringLiteral("tipofiscal"), QString::fromLatin1(kTiposFiscais[static_cast<int>(filtro.tipoFiscal)]));
    condicoes << QStringLiteral("order by data_emissao");

    // A copy, so the shared static list keeps its filter line for the next call.
    QStringList linhas = SqlVendasFiscais();
    linhas.replace(linhaFiltro, condicoes.join(QLatin1Char('\n')));
    consulta.sql = linhas.join(QLatin1Char('\n'));
    p.set(QStringLiteral("data1"), filtro.dataInicial.startOfDay());
    // Midnight after the last day: a dataFinal on the 10th binds the 11th at 00:00, so a sale at
    // 23:50 on the 10th is found.
    p.set(QStringLiteral("data2"), filtro.dataFinal.addDays(1).startOfDay());
    p.set(QStringLiteral("id_empresa"), id_empresa);
    return consulta;
}

QVector<VendaFiscal> ConsultaVendasFiscais(db::Connection& c, const FiltroVendasFiscais& filtro, int id_empresa,
                                           int linhaFiltro)
{
    const ConsultaMontada consulta = MontaConsultaVendasFiscais(filtro, id_empresa, linhaFiltro);
    const db::Result r = c.exec(consulta.sql, consulta.params);
    QVector<VendaFiscal> vendas;
    vendas.reserve(r.rowCount());
    for (int l = 0; l < r.rowCount(); ++l) {
        // k follows the select list column by column; a column that is not wanted must still
        // advance it, or the fields after it would take their neighbour's value.
        int k = 0;
        VendaFiscal v;
        v.id_venda = r.value(l, k++).toInt();
        v.id_empresa = r.value(l, k++).toInt();
        v.emissao = r.value(l, k++).toDateTime();
        ++k;  // hora_emissao: the same moment
        v.nro_cupom = r.value(l, k++).toInt();
        v.valor = r.value(l, k++).toDouble();
        v.sat_cancelado = r.value(l, k++).toBool();
        v.tipo_venda = r.text(l, k++);
        v.nome_cliente = r.text(l, k++);
        v.chave_acesso = r.text(l, k++);
        v.chave_cancelamento = r.text(l, k++);
        v.ven_024 = r.text(l, k++);
        v.situacao_caixa = r.value(l, k++).toInt();
        v.tipofiscal = r.text(l, k++);
        v.status_envio_sefaz = r.value(l, k++).toInt();
        v.nfce_contingencia = r.value(l, k++).toBool();
        v.nfce_contingencia_enviada = r.value(l, k++).toBool();
        vendas.push_back(v);
    }
    return vendas;
}

}  // namespace qvx::issuing
