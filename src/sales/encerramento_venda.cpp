#include "sales/encerramento_venda.h"

#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx {

int InsereEncerramentoVenda(const EncerramentoVenda& e)
{
    Connection& c = db::mainConnection();
    QList<PagamentoEncerramento> comValor;
    for (const PagamentoEncerramento& p : e.pagamentos)
        if (p.valor > 0)
            comValor.append(p);

    // The closing and its payment lines are one unit, the key's own: a transaction of their
    // own when called alone, one savepoint inside the caller's, never two.
    const int id = InsereComNovoId(
        QStringLiteral("encerravenda"), QStringLiteral("enc_001"), RecProj.iEmp, QStringLiteral("emp_001"),
        [&](int novo) {
            c.execPrepared(QStringLiteral("insert into encerravenda (enc_001, emp_001, ven_001, cli_001, enc_002, enc_003, "
                                  "  for_001, sit_001, enc_006, enc_007, ven_cpfconsum) "
                                  "values (:id, :emp, :venda, 0, localtimestamp, :valor, :forma, :fechado, "
                                  "  :acrescimos, :descontos, :cpf)"),
                   {{QStringLiteral("id"), novo},
                    {QStringLiteral("emp"), RecProj.iEmp},
                    {QStringLiteral("venda"), e.id_venda},
                    {QStringLiteral("valor"), e.valor},
                    {QStringLiteral("forma"), comValor.isEmpty() ? QVariant() : QVariant(comValor.first().id_formapgto)},
                    {QStringLiteral("fechado"), situacao::kFechado},
                    {QStringLiteral("acrescimos"), e.acrescimos},
                    {QStringLiteral("descontos"), e.descontos},
                    {QStringLiteral("cpf"), e.cpf_consumidor.isEmpty() ? QVariant() : QVariant(e.cpf_consumidor)}});
            for (int i = 0; i < comValor.size(); ++i) {
                const PagamentoEncerramento& p = comValor[i];
                c.execPrepared(QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, ite_002, "
                                      "  id_formapgto, ite_003, troco_dinheiro, ite_005) "
                                      "values (:emp, :enc, :linha, :linha, localtimestamp, :forma, :valor, :troco, 0)"),
                       {{QStringLiteral("emp"), RecProj.iEmp},
                        {QStringLiteral("enc"), novo},
                        {QStringLiteral("linha"), i + 1},
                        {QStringLiteral("forma"), p.id_formapgto},
                        {QStringLiteral("valor"), roundCents(p.valor - p.troco)},
                        {QStringLiteral("troco"), p.troco}});
            }
        });
    return id;
}

}  // namespace qvx
