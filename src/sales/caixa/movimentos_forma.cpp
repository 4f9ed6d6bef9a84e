#include "sales/caixa/movimentos_forma.h"

#include <algorithm>

namespace qvx::caixa {

QVector<MovimentoForma> CarregaMovimentosForma(db::Connection& c, int flag_mostrar_pagamentos, int id_caixa,
                                               int id_empresa)
{
    // Every line of the session, in less out, as the drawer's bookkeeping counts it
    // (fn_dinheiro_caixa for the cash rows): a sale cancelled at another terminal, or on
    // another day, leaves its line here and its reversal in the session that paid it back,
    // so leaving out a cancelled sale's lines would take out money this drawer holds.
    const db::Result r = c.exec(
        QStringLiteral(
            "with linhas as ( "
            "  select ci.id_formapgto, case when ci.tipo_movimento = 'E' then ci.valor else -ci.valor end as valor "
            "    from caixaitem ci "
            "   where ci.id_caixa = :caixa and ci.id_empresa = :emp "
            ") "
            // a refund form's money is the drawer's cash (fn_dinheiro_caixa): its row counts as cash
            "select f.for_002, case when coalesce(f.b_devolucao, false) then 1 else coalesce(f.sfi_codigo, 0) end, "
            "       sum(l.valor) * :flag, sum(l.valor), cx.valor_inicial, "
            "       f.for_002 is null "
            "  from linhas l "
            "  cross join caixa cx "
            "  left join formapgto f on f.for_001 = l.id_formapgto and f.emp_001 = :emp "
            " where cx.id_caixa = :caixa and cx.id_empresa = :emp "
            " group by f.for_002, f.sfi_codigo, f.b_devolucao, cx.valor_inicial "
            " order by f.for_002"),
        {{QStringLiteral("caixa"), id_caixa},
         {QStringLiteral("emp"), id_empresa},
         {QStringLiteral("flag"), flag_mostrar_pagamentos}});
    QVector<MovimentoForma> lista;
    for (int l = 0; l < r.rowCount(); ++l)
        lista.push_back({r.text(l, 0), r.value(l, 1).toInt(), r.value(l, 2).toDouble(), r.value(l, 3).toDouble(),
                         r.value(l, 4).toDouble(), id_caixa, id_empresa, r.value(l, 5).toBool()});
    return lista;
}

double ValorInicialDaLista(const QVector<MovimentoForma>& lista)
{
    return lista.isEmpty() ? 0.0 : lista.front().valor_inicial;
}

void PoeValorInicial(QVector<MovimentoForma>& lista)
{
    const double valor = ValorInicialDaLista(lista);
    MovimentoForma inicial = lista.isEmpty() ? MovimentoForma{} : lista.front();
    lista.erase(std::remove_if(lista.begin(), lista.end(), [](const MovimentoForma& m) { return m.sem_forma; }),
                lista.end());
    inicial.desc_forma = kValorInicial;
    inicial.sfi_codigo = 0;
    inicial.total_forma = valor;
    inicial.total_forma_db = valor;
    inicial.sem_forma = false;
    lista.push_back(inicial);
}

ValoresInformados SomaPorGrupo(const QVector<MovimentoForma>& lista)
{
    ValoresInformados v;
    for (const MovimentoForma& m : lista) {
        switch (m.sfi_codigo) {
        case 1: v.dinheiro += m.total_forma; break;
        case 2: v.cheque += m.total_forma; break;
        case 3:
        case 4: v.cartao += m.total_forma; break;
        case 5: v.fiado += m.total_forma; break;
        default:
            if (m.sfi_codigo >= 6 && m.sfi_codigo <= 10)
                v.outros += m.total_forma;
        }
    }
    return v;
}

}  // namespace qvx::caixa
