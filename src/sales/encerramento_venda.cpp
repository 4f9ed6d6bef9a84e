/*
 * Writes a sale's closing together with its payment lines and returns the new closing's key. The
 * payments are split into three parallel arrays, which the statement unpacks again into one row
 * per payment, so the whole closing takes a single command.
 */
#include "sales/encerramento_venda.h"

#include <QStringList>

#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx {

namespace {

// The server's text form of an array of numbers, built from their parameter texts.
QString arrayNumerosEncerramento(const QVariantList& valores)
{
    // Elements are joined without quotes or escapes, so this suits numbers only: 10 and 5.5 become
    // {10,5.5}. An empty list becomes {}, which unnest turns into no rows.
    QStringList elementos;
    for (const QVariant& v : valores)
        elementos << QString::fromLatin1(db::parameterText(v));
    return QLatin1Char('{') + elementos.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

int InsereEncerramentoVenda(const EncerramentoVenda& e)
{
    Connection& c = db::mainConnection();
    QVariantList formas, valores, trocos;
    for (const PagamentoEncerramento& p : e.pagamentos) {
        // The payment is skipped before any list grows, so position n in all three arrays stays
        // the same payment.
        if (p.valor <= 0)
            continue;
        formas << p.id_formapgto;
        // The line keeps the amount net of change: 50.00 handed over with 3.50 change stores 46.50
        // as the value and 3.50 as the change.
        valores << roundCents(p.valor - p.troco);
        trocos << p.troco;
    }
    // The closing's own payment form is the first one kept, or null when no payment has a value.
    // An empty consumer number becomes null, while the route becomes null only when the string
    // itself is null.
    const Params params{{QStringLiteral("emp"), RecProj.iEmp},
                        {QStringLiteral("venda"), e.id_venda},
                        {QStringLiteral("valor"), e.valor},
                        {QStringLiteral("forma"), formas.isEmpty() ? QVariant() : formas.first()},
                        {QStringLiteral("fechado"), situacao::kFechado},
                        {QStringLiteral("acrescimos"), e.acrescimos},
                        {QStringLiteral("descontos"), e.descontos},
                        {QStringLiteral("cpf"), e.cpf_consumidor.isEmpty() ? QVariant() : QVariant(e.cpf_consumidor)},
                        {QStringLiteral("rota"), e.rota_fiscal.isNull() ? QVariant() : QVariant(e.rota_fiscal)},
                        {QStringLiteral("formas"), arrayNumerosEncerramento(formas)},
                        {QStringLiteral("valores"), arrayNumerosEncerramento(valores)},
                        {QStringLiteral("trocos"), arrayNumerosEncerramento(trocos)}};
    // The closing and its payment lines in one statement, so they stand or fall together
    // with no savepoint of their own; the key is the company's next, drawn inside it under
    // the lock that queues the terminals (fn_novo_id_travado, db/0700).
    const QString sql = QStringLiteral(
        "with enc as (insert into encerravenda (enc_001, emp_001, ven_001, cli_001, enc_002, enc_003, for_001, "
        "               sit_001, enc_006, enc_007, ven_cpfconsum, rota_fiscal) "
        "             values (fn_novo_id_travado('encerravenda', 'enc_001', 'emp_001', :emp), :emp, :venda, 0, "
        "               localtimestamp, :valor, :forma, :fechado, :acrescimos, :descontos, :cpf, :rota) "
        "             returning enc_001, emp_001), "
        "     linhas as (insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, ite_002, id_formapgto, "
        "               ite_003, troco_dinheiro, ite_005) "
        "             select enc.emp_001, enc.enc_001, t.n, t.n, localtimestamp, t.forma, t.valor, t.troco, 0 "
        "               from enc, unnest(:formas::int[], :valores::numeric[], :trocos::numeric[]) "
        "                    with ordinality as t(forma, valor, troco, n)) "
        "select enc_001 from enc");
    // Ordinality numbers the lines from 1 in the order of the arrays. With no payments the closing
    // is still inserted and its key returned, because the final select reads enc and not the
    // lines.
    return InsereComChaveNoComando(sql, params, c);
}

}  // namespace qvx
