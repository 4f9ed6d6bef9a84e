#include "fiscal/issuing/impostos_itens_venda.h"

#include <QStringList>
#include <functional>

namespace qvx::issuing {

namespace {

// An array literal of the server's text form: every element quoted, a null as NULL, so that
// no value of a document ever reaches the statement's text.
QString arrayImpostosItens(const QList<ImpostosItemVenda>& itens, const std::function<QVariant(const ImpostosItemVenda&)>& campo)
{
    QStringList elementos;
    for (const ImpostosItemVenda& item : itens) {
        const QVariant v = campo(item);
        if (v.isNull()) {
            elementos << QStringLiteral("NULL");
            continue;
        }
        QString texto = v.toString();
        texto.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        elementos << QLatin1Char('"') + texto + QLatin1Char('"');
    }
    return QLatin1Char('{') + elementos.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

void GravaImpostosItensVenda(db::Connection& conexao, int venda, int empresa, const QList<ImpostosItemVenda>& itens)
{
    if (itens.isEmpty())
        return;
    const auto array = [&itens](const std::function<QVariant(const ImpostosItemVenda&)>& campo) {
        return arrayImpostosItens(itens, campo);
    };
    const db::Params p{
        {QStringLiteral("venda"), venda},
        {QStringLiteral("empresa"), empresa},
        {QStringLiteral("origem"), array([](const ImpostosItemVenda& i) { return i.origem; })},
        {QStringLiteral("cst"), array([](const ImpostosItemVenda& i) { return i.cst; })},
        {QStringLiteral("csosn"), array([](const ImpostosItemVenda& i) { return i.csosn; })},
        {QStringLiteral("picms"), array([](const ImpostosItemVenda& i) { return QVariant(i.picms); })},
        {QStringLiteral("vicms"), array([](const ImpostosItemVenda& i) { return QVariant(i.vicms); })},
        {QStringLiteral("pis"), array([](const ImpostosItemVenda& i) { return QVariant(i.pis); })},
        {QStringLiteral("ppis"), array([](const ImpostosItemVenda& i) { return QVariant(i.ppis); })},
        {QStringLiteral("vpis"), array([](const ImpostosItemVenda& i) { return QVariant(i.vpis); })},
        {QStringLiteral("cofins"), array([](const ImpostosItemVenda& i) { return QVariant(i.cofins); })},
        {QStringLiteral("pcofins"), array([](const ImpostosItemVenda& i) { return QVariant(i.pcofins); })},
        {QStringLiteral("vcofins"), array([](const ImpostosItemVenda& i) { return QVariant(i.vcofins); })},
        {QStringLiteral("cfop"), array([](const ImpostosItemVenda& i) { return QVariant(i.cfop); })},
        {QStringLiteral("redbc"), array([](const ImpostosItemVenda& i) { return i.redbc; })},
        {QStringLiteral("redbcst"), array([](const ImpostosItemVenda& i) { return i.redbcst; })},
    };
    conexao.execPrepared(
        QStringLiteral(
            "update vendaitem i set orm_codigo = t.origem, cst_consumidor = t.cst, cso_codigo = t.csosn,"
            " icms_perc = t.picms, icms_valor = t.vicms, pis_codigo_saida = t.pis, pis_perc = t.ppis,"
            " pis_valor = t.vpis, cof_codigo_saida = t.cofins, cofins_perc = t.pcofins, cofins_valor = t.vcofins,"
            " mod_codigo = 0, cfop_consumidor = t.cfop,"
            " redbasecalcicms = case when t.redbc is null then m.redbasecalcicms else t.redbc end,"
            " redbasecalcst = case when t.redbcst is null then m.redbasecalcst else t.redbcst end"
            " from unnest(:origem::int[], :cst::int[], :csosn::int[], :picms::numeric[], :vicms::numeric[],"
            "             :pis::int[], :ppis::numeric[], :vpis::numeric[], :cofins::int[], :pcofins::numeric[],"
            "             :vcofins::numeric[], :cfop::varchar[], :redbc::numeric[], :redbcst::numeric[])"
            "      with ordinality as t(origem, cst, csosn, picms, vicms, pis, ppis, vpis, cofins, pcofins, vcofins,"
            "                           cfop, redbc, redbcst, n),"
            "      (select ite_001, row_number() over (order by ite_001) as n from vendaitem"
            "        where ven_001 = :venda and emp_001 = :empresa and sit_001 not in (0, 1, 2, 3)) k,"
            "      materiais m"
            " where k.n = t.n and i.ven_001 = :venda and i.emp_001 = :empresa and i.ite_001 = k.ite_001"
            "   and m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"),
        p);
}

}  // namespace qvx::issuing
