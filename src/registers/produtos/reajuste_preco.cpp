#include "registers/produtos/reajuste_preco.h"

#include "shell/db/connection.h"
#include "shell/forms/gravacao_alteracoes.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

QStringList tiposReajuste()
{
    return {QStringLiteral("Preço de venda"),
            QStringLiteral("Preço de venda a prazo"),
            QStringLiteral("Preço de custo"),
            QStringLiteral("Preço de venda com base no preço de custo"),
            QStringLiteral("Preço de venda a prazo com base no preço de custo"),
            QStringLiteral("Preço de custo mantendo margem para venda")};
}

std::vector<LinhaReajuste> consultaReajuste(const FiltroReajuste& filtro)
{
    // The proposals are the database's numeric arithmetic, without rounding.
    QString sql = QStringLiteral(
        "select mat_001, mat_003, mat_004, custo, venda, prazo, margem, "
        "  case when :tipo in (2, 5) then custo * fator else custo end, "
        "  case :tipo when 0 then venda * fator "
        "    when 3 then case when custo <= 0 then venda else custo * fator end "
        "    when 5 then case when custo <= 0 then venda else custo * fator * (margem * 0.01 + 1) end "
        "    else venda end, "
        "  case :tipo when 1 then prazo * fator "
        "    when 4 then case when custo <= 0 then prazo else custo * fator end "
        "    when 5 then case when custo <= 0 then prazo else prazo * fator end "
        "    else prazo end "
        "from (select mat_001, mat_003, mat_004, coalesce(mat_012, 0.00) as custo, coalesce(mat_008, 0.00) as venda, "
        "        coalesce(valor_tabela2, 0.00) as prazo, coalesce(mat_018, 0.00) as margem, "
        "        1 + cast(:percentual as numeric) / 100 as fator "
        "      from materiais where emp_001 = :emp");
    db::Params params{{QStringLiteral("tipo"), int(filtro.tipo)},
                      {QStringLiteral("percentual"), filtro.percentual},
                      {QStringLiteral("emp"), RecProj.iEmp}};
    if (!filtro.codigo.trimmed().isEmpty()) {
        sql += QStringLiteral(" and mat_004 = :codigo");
        params.set(QStringLiteral("codigo"), filtro.codigo.trimmed());
    }
    if (filtro.categoria) {
        sql += QStringLiteral(" and cat_001 = :categoria");
        params.set(QStringLiteral("categoria"), *filtro.categoria);
    }
    if (filtro.somenteAtivos)
        sql += QStringLiteral(" and sit_001 = 4");
    sql += QStringLiteral(") p order by mat_003, mat_001");
    const db::Result r = db::mainConnection().exec(sql, params);
    std::vector<LinhaReajuste> linhas;
    for (int i = 0; i < r.rowCount(); ++i) {
        LinhaReajuste l;
        l.mat_001 = r.value(i, 0).toInt();
        l.descricao = r.value(i, 1).toString();
        l.cod_ref = r.value(i, 2).toString();
        l.valor_custo = r.value(i, 3).toDouble();
        l.valor_venda = r.value(i, 4).toDouble();
        l.valor_venda2 = r.value(i, 5).toDouble();
        l.margem = r.value(i, 6).toDouble();
        l.margem_lida = l.margem;
        l.valor_custo_reajustado = r.value(i, 7).toDouble();
        l.valor_venda_reajustado = r.value(i, 8).toDouble();
        l.valor_prazo_reajustado = r.value(i, 9).toDouble();
        linhas.push_back(l);
    }
    return linhas;
}

std::optional<QString> recusaReajuste(const std::vector<LinhaReajuste>& linhas, TipoReajuste tipo)
{
    const bool mexeNoPrazo = tipo != TipoReajuste::PrecoVenda && tipo != TipoReajuste::VendaPeloCusto;
    bool algum = false;
    for (const LinhaReajuste& l : linhas) {
        if (!l.marcado)
            continue;
        algum = true;
        if (l.valor_venda_reajustado < 0.01)
            return QStringLiteral("Não é possível atualizar os valores. Valor de venda zerado para o item:\n") +
                   l.descricao;
        if (mexeNoPrazo && l.valor_prazo_reajustado < 0.01)
            return QStringLiteral("Não é possível atualizar os valores. Valor de venda a prazo zerado para o item:\n") +
                   l.descricao;
    }
    if (!algum)
        return QStringLiteral("Não foi selecionado nenhum registro!");
    return std::nullopt;
}

void gravaReajuste(const std::vector<LinhaReajuste>& linhas)
{
    // asked about first, with nothing held; then every row locked, checked again and
    // written in one transaction
    QList<LinhaEditada> editadas;
    for (const LinhaReajuste& l : linhas) {
        if (!l.marcado)
            continue;
        // only the figures the adjustment moves; a price or cost another terminal (or an
        // incoming invoice) wrote since the list was read is shown before it is replaced
        LinhaEditada linha;
        linha.tabela = QStringLiteral("materiais");
        linha.chaves = {{QStringLiteral("mat_001"), l.mat_001}, {QStringLiteral("emp_001"), RecProj.iEmp}};
        linha.colunas = {QStringLiteral("mat_008"), QStringLiteral("mat_012"), QStringLiteral("valor_tabela2"),
                         QStringLiteral("mat_018")};
        linha.lidos = {{QStringLiteral("mat_008"), l.valor_venda},
                       {QStringLiteral("mat_012"), l.valor_custo},
                       {QStringLiteral("valor_tabela2"), l.valor_venda2},
                       {QStringLiteral("mat_018"), l.margem_lida}};
        linha.atuais = {{QStringLiteral("mat_008"), l.valor_venda_reajustado},
                        {QStringLiteral("mat_012"), l.valor_custo_reajustado},
                        {QStringLiteral("valor_tabela2"), l.valor_prazo_reajustado},
                        {QStringLiteral("mat_018"), l.margem}};
        linha.legendas = {{QStringLiteral("mat_008"), QStringLiteral("%1 - preço de venda").arg(l.descricao)},
                          {QStringLiteral("mat_012"), QStringLiteral("%1 - preço de custo").arg(l.descricao)},
                          {QStringLiteral("valor_tabela2"), QStringLiteral("%1 - preço a prazo").arg(l.descricao)},
                          {QStringLiteral("mat_018"), QStringLiteral("%1 - margem").arg(l.descricao)}};
        linha.nuloComoZero = true;
        editadas << linha;
    }
    gravaAlteracoesEmLote(db::mainConnection(), editadas);
}

}  // namespace qvx::cadastros
