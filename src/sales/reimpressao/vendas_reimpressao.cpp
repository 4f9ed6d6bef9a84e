/*
 * Runs the queries behind the reprint and cancel screen and returns their answers without changing
 * any data. The list query is put together from fixed SQL and a generated case expression, with
 * one parameter set shared by both, so the expression has to be built before the query runs. The
 * conversion check is separate: it goes through the reasons against an NFC-e in a fixed order and
 * returns the text of the first that applies.
 */
#include "sales/reimpressao/vendas_reimpressao.h"

#include "platform/brformat.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/tipo_venda.h"

namespace qvx::reimpressao {
namespace {

// The types that get their own branch in the generated case. A sale of a type left out here is
// still listed, but under the text of TipoVenda::Outro.
constexpr TipoVenda kTipos[] = {TipoVenda::Mesa, TipoVenda::Balcao, TipoVenda::Comanda, TipoVenda::Delivery,
                                TipoVenda::Pdv};

// The type's text as the other lists show it, the texts bound.
QString textoTipoVenda(db::Params& params)
{
    // The type code is written into the SQL both as the literal compared and as the end of the
    // parameter name, while the text shown is bound. A code of M gives " when 'M' then
    // :texto_M::text" and binds texto_M. The cast gives the bound value a definite type inside the
    // case.
    QString sql = QStringLiteral("case v.ven_024");
    for (TipoVenda tipo : kTipos) {
        const QString codigo = CodigoTipoVenda(tipo);
        sql += QStringLiteral(" when '%1' then :texto_%1::text").arg(codigo);
        params.set(QStringLiteral("texto_") + codigo, TextoTipoVenda(tipo));
    }
    // The else branch also takes a null ven_024, since a null matches no when.
    params.set(QStringLiteral("texto_outro"), TextoTipoVenda(TipoVenda::Outro));
    return sql + QStringLiteral(" else :texto_outro::text end");
}

}  // namespace

db::Result VendasReimpressao(const FiltroVendas& filtro)
{
    // The day added to fim makes the range cover the whole last day; a bare date would end it at
    // that day's 00:00. With Todas the value bound to situacao has no effect, because
    // todas_situacoes already makes that condition true.
    db::Params params{{QStringLiteral("emp"), RecProj.iEmp},
                      {QStringLiteral("inicio"), filtro.inicio},
                      {QStringLiteral("fim"), filtro.fim.addDays(1)},
                      {QStringLiteral("cancelada"), situacao::kCancelado},
                      {QStringLiteral("todas_situacoes"), filtro.situacao == SituacaoFiltro::Todas},
                      {QStringLiteral("situacao"), filtro.situacao == SituacaoFiltro::Canceladas
                                                       ? situacao::kCancelado
                                                       : situacao::kFechado},
                      {QStringLiteral("tipo"), filtro.tipo_venda}};
    // This call also adds the texto_ parameters to params, so it must come before params is handed
    // to exec.
    const QString tipo = textoTipoVenda(params);
    // The joins to caixaitem, caixa and encerravenda drop a sale that has no row there, while a
    // missing customer or table leaves the sale listed. Distinct merges the repeats caused by
    // several caixaitem rows: three rows in sessions of one state give one line, and sessions in
    // two states give two. The range tests ven_004 but the date shown is enc_002, so a sale
    // created at 23:50 on the 10th and closed at 00:20 on the 11th is found under the 10th and
    // shows the 11th.
    return db::mainConnection().exec(
        QStringLiteral(
            "select distinct v.ven_001 as id_venda, v.emp_001 as id_empresa, e.enc_002::date as data_emissao, "
            "  to_char(e.enc_002, 'HH24:MI') as hora_emissao, v.numero_cupom, v.ven_009 as valor, "
            "  v.sit_001 = :cancelada as venda_cancelada, ") +
            tipo +
            QStringLiteral(
                " as tipo_venda, c.cli_002 as nome_cliente, v.ven_038 as chave_acesso, "
                "  v.ven_034 as chave_cancelamento, v.ven_024, cx.id_situacao as situacao_caixa, v.tipofiscal, "
                "  left(case v.ven_024 when 'M' then coalesce(m.mes_002, '') "
                "                      when 'C' then 'COMANDA ' || coalesce(v.ven_026::text, '') "
                "                      else '' end, 40) as descricao_mesa_comanda "
                "from venda v "
                "join caixaitem ci on ci.id_venda = v.ven_001 and ci.id_empresa = v.emp_001 "
                "join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa "
                "join encerravenda e on e.ven_001 = v.ven_001 and e.emp_001 = v.emp_001 "
                "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                "left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
                "where v.emp_001 = :emp and v.ven_004 between :inicio and :fim "
                "  and (:todas_situacoes or v.sit_001 = :situacao) "
                "  and (:tipo = '' or v.ven_024 = :tipo) "
                "order by id_venda, situacao_caixa"),
        params);
}

QString RecusaConversaoNFCe(int id_venda, int id_empresa)
{
    // The left join keeps the sale's row when it has no nfce_emissao row, and coalesce turns the
    // missing state and key into empty texts. No row at all therefore means that the sale itself
    // was not found.
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select upper(coalesce(v.tipofiscal, '')), coalesce(trim(v.ven_038), ''), v.numero_cupom,"
                       "  coalesce(n.estado, ''), coalesce(n.chave, ''), n.numero"
                       " from venda v left join nfce_emissao n on n.id_venda = v.ven_001 and n.id_empresa = v.emp_001"
                       " where v.ven_001 = :venda and v.emp_001 = :empresa"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("empresa"), id_empresa}});
    // Goods given back are tested before the documents, so a sale with both gets the message about
    // the return.
    if (r.rowCount() == 0)
        return QStringLiteral("Venda %1 não encontrada.").arg(id_venda);
    // the document would carry the quantities sold, the goods given back included
    const db::Result devolucao = db::mainConnection().execPrepared(
        QStringLiteral("select min(data)::date, count(distinct id_vendaitem) from devolucaoitem "
                       "where id_venda = :venda and id_empresa = :empresa and quantidade > 0 having count(*) > 0"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("empresa"), id_empresa}});
    // An aggregate without group by would give a row even with nothing returned; the having clause
    // removes it, so the row count is the test. The date is that of the first return, and a sale
    // line returned in two parts counts as one item.
    if (devolucao.rowCount())
        return QStringLiteral("Esta venda teve itens devolvidos (devolução de %1, %2 item(ns)): a NFC-e sairia com as "
                              "quantidades vendidas antes da devolução e não é emitida.")
            .arg(br::date(devolucao.value(0, 0).toDate()))
            .arg(devolucao.value(0, 1).toInt());
    // The query has already put tipofiscal in upper case, so the comparisons below need just one
    // spelling.
    const QString tipo = r.text(0, 0);
    const QString chave = r.text(0, 1);
    const QString numero = r.value(0, 2).isNull() ? QString() : r.value(0, 2).toString();
    // Leaves out the number or the key when it is empty. For "a NFC-e" with number 12 and no key
    // the text starts "Esta venda já tem a NFC-e nº 12: não é emitido".
    const auto recusa = [&](const QString& documento, const QString& n, const QString& k) {
        QString texto = QStringLiteral("Esta venda já tem %1").arg(documento);
        if (!n.isEmpty())
            texto += QStringLiteral(" nº %1").arg(n);
        if (!k.isEmpty())
            texto += QStringLiteral(" (chave %1)").arg(k);
        return texto + QStringLiteral(": não é emitido outro documento fiscal para ela.");
    };
    // A key on the sale is proof enough of a document whatever the type, while for ECF the coupon
    // number alone also counts. For other types a number without a key does not refuse here. A key
    // with a type not named below is reported as an NFC-e.
    if (!chave.isEmpty() || (tipo == QLatin1String("ECF") && !numero.isEmpty())) {
        if (tipo == QLatin1String("SAT"))
            return recusa(QStringLiteral("o CF-e SAT"), numero, chave);
        if (tipo == QLatin1String("MFE"))
            return recusa(QStringLiteral("o CF-e MF-e"), numero, chave);
        if (tipo == QLatin1String("ECF"))
            return recusa(QStringLiteral("o cupom fiscal ECF"), numero, chave);
        return recusa(QStringLiteral("a NFC-e"), numero, chave);
    }
    // Reached when the sale's own columns show no document. An attempt authorised or issued
    // offline refuses here, with the number and key taken from the attempt's row; any other state,
    // or no attempt, goes through.
    const QString estado = r.text(0, 3);
    if (estado == QLatin1String("autorizada") || estado == QLatin1String("offline"))
        return recusa(estado == QLatin1String("offline") ? QStringLiteral("a NFC-e emitida em contingência")
                                                         : QStringLiteral("a NFC-e"),
                      r.value(0, 5).toString(), r.text(0, 4));
    return {};
}

}  // namespace qvx::reimpressao
