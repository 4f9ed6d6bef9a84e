/*
 * Turns the taxes of a document's items into one set of parallel arrays and hands them to a server
 * function in a single statement. Each field of the item becomes one array parameter, and position
 * i in every array belongs to item i. The argument text and the parameter builder must agree on
 * names, and the text alone fixes the order the function receives. The write adds the sale and
 * company to those parameters and runs the call; another statement can reuse the same two pieces.
 */
#include "fiscal/issuing/impostos_itens_venda.h"

#include <QStringList>
#include <functional>

namespace qvx::issuing {

namespace {

// An array literal of the server's text form: every element quoted, a null as NULL, so that
// no value of a document ever reaches the statement's text.
QString arrayImpostosItens(const QList<ImpostosItemVenda>& itens, const std::function<QVariant(const ImpostosItemVenda&)>& campo)
{
    // Two items with csosn 102 and null give {"102",NULL}; an empty list gives {}. Nulls keep
    // their place, or later values would shift to the wrong item.
    QStringList elementos;
    for (const ImpostosItemVenda& item : itens) {
        const QVariant v = campo(item);
        if (v.isNull()) {
            elementos << QStringLiteral("NULL");
            continue;
        }
        QString texto = v.toString();
        // Backslashes are doubled before quotes are escaped; in the other order the backslash
        // added for a quote would itself be doubled and the quote would end the element early.
        texto.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        elementos << QLatin1Char('"') + texto + QLatin1Char('"');
    }
    return QLatin1Char('{') + elementos.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

const QString& ArgumentosImpostosItensVenda()
{
    // The arrays are bound as text, so each placeholder carries the cast to its type. Built once,
    // so the returned reference stays valid between calls.
    static const QString argumentos = QStringLiteral(
        ":origem::int[], :cst::int[], :csosn::int[], :picms::numeric[], :vicms::numeric[], :pis::int[], "
        ":ppis::numeric[], :vpis::numeric[], :cofins::int[], :pcofins::numeric[], :vcofins::numeric[], "
        ":cfop::varchar[], :redbc::numeric[], :redbcst::numeric[]");
    return argumentos;
}

db::Params ParamsImpostosItensVenda(const QList<ImpostosItemVenda>& itens)
{
    const auto array = [&itens](const std::function<QVariant(const ImpostosItemVenda&)>& campo) {
        return arrayImpostosItens(itens, campo);
    };
    // Keys are the placeholder names of ArgumentosImpostosItensVenda without the colon; a new
    // field needs both places and the server function.
    return {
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
}

void GravaImpostosItensVenda(db::Connection& conexao, int venda, int empresa, const QList<ImpostosItemVenda>& itens)
{
    // Without items no statement is sent.
    if (itens.isEmpty())
        return;
    db::Params p = ParamsImpostosItensVenda(itens);
    p.set(QStringLiteral("venda"), venda).set(QStringLiteral("empresa"), empresa);
    conexao.execPrepared(QStringLiteral("select fn_grava_impostos_itens_venda(:venda, :empresa, ") +
                             ArgumentosImpostosItensVenda() + QLatin1Char(')'),
                         p);
}

}  // namespace qvx::issuing
