/*
 * Loads the tables and tabs of the login company as one list and searches that list in memory. The
 * statement joins two halves: tables with their live sale, and tabs, which have a sale but no
 * table row. CarregaMapa turns the result into LinhaMapa rows and FiltraMapa narrows them to one
 * sale type, which the number search also needs because a table and a tab may share a number. An
 * index from either search belongs to the vector passed in, so one found in a filtered list does
 * not fit the full map.
 */
#include "restaurant/mesas/mapa_mesas.h"

#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

// The live sale states of the map (open and pre-closed) and the closed sale awaiting
// cleaning; a reserved table shows with or without a sale.
const QString kSqlMapaMesas = QStringLiteral(R"(
select t.*, case when t.status = 4 then 'LIVRE' else fn_situacoes(t.status) end as desc_status
from (
  select m.mes_003 as nro_mesa, m.mes_001 as id_mesa, v.ven_001 as id_venda,
    case when m.sit_001 = 19
      then left(coalesce(m.mes_002, '') || ' ' || coalesce(to_char(m.hora_reserva, 'HH24:MI'), ''), 40)
      else m.mes_002 end as descricao_mesa,
    case when v.ven_001 is null then m.sit_001
      when v.sit_001 = 1 and v.ven_015 = 1 then 15 else v.sit_001 end as status,
    coalesce(v.ven_029, -1) as cod_venda,
    case when m.sit_001 = 19 then m.mes_003 || ' ' || coalesce(m.nome_reserva, '')
      else left(trim(m.mes_003 || ' ' || coalesce(v.ven_027, '')), 100) end as nro_nome_mesa,
    v.ven_027 as obs_mesa, m.nome_reserva, m.telefone_reserva,
    to_char(m.data_reserva, 'DD/MM/YYYY') as data_reserva, to_char(m.hora_reserva, 'HH24:MI') as hora_reserva,
    v.dat_001_1 as data_abertura, v.nro_pessoas, v.nro_couvert_m, v.nro_couvert_f, v.cpf_cliente,
    coalesce(v.ven_009, 0) as valor_venda, coalesce(p.valor, 0) as valor_antecipado,
    coalesce(v.ven_024, 'M') as tipo_venda
  from mesa m
  left join venda v on v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 and v.ven_024 = 'M'
    and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1))
  left join lateral (select sum(a.valor) as valor from venda_pag_antecipado a
    where a.id_venda = v.ven_001 and a.id_empresa = v.emp_001 and a.id_situacao = 4) p on true
  where m.emp_001 = :emp and ((m.sit_001 = 4 and v.ven_001 is not null) or m.sit_001 = 19)
  union all
  select v.ven_026, null, v.ven_001, 'COMANDA ' || v.ven_026,
    case when v.sit_001 = 1 and v.ven_015 = 1 then 15 else v.sit_001 end,
    coalesce(v.ven_029, -1), left(trim(v.ven_026 || ' ' || coalesce(v.ven_027, '')), 100),
    v.ven_027, null, null, null, null,
    v.dat_001_1, v.nro_pessoas, v.nro_couvert_m, v.nro_couvert_f, v.cpf_cliente,
    coalesce(v.ven_009, 0), coalesce(p.valor, 0), v.ven_024
  from venda v
  left join lateral (select sum(a.valor) as valor from venda_pag_antecipado a
    where a.id_venda = v.ven_001 and a.id_empresa = v.emp_001 and a.id_situacao = 4) p on true
  where v.emp_001 = :emp and v.ven_024 = 'C' and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1))
) t
order by t.nro_mesa, t.id_mesa nulls last
)");

}  // namespace

// The status is chosen in the statement. A table without a sale keeps its own state, which can
// only be 19 because the where clause drops the other sale-less tables; a sale in state 1 with
// ven_015 = 1 becomes 15; any other keeps its 8 or 21. So a table in state 19 with a sale in state
// 8 reads as 8, yet its titles still show the reservation. A table with two live sales yields two
// rows.
std::vector<LinhaMapa> CarregaMapa(db::Connection& conexao)
{
    const db::Result r = conexao.execPrepared(kSqlMapaMesas, {{QStringLiteral("emp"), RecProj.iEmp}});
    std::vector<LinhaMapa> linhas;
    linhas.reserve(size_t(r.rowCount()));
    // Column positions are looked up once, before the loop. In a union the names come from the
    // first select, so an alias renamed there must be renamed here, while the second select has to
    // match by position.
    const auto col = [&](const char* nome) { return r.columnIndex(QString::fromLatin1(nome)); };
    const int cNro = col("nro_mesa"), cMesa = col("id_mesa"), cVenda = col("id_venda"), cDesc = col("descricao_mesa"),
              cStatus = col("status"), cDescStatus = col("desc_status"), cCod = col("cod_venda"),
              cNome = col("nro_nome_mesa"), cObs = col("obs_mesa"), cReserva = col("nome_reserva"),
              cTel = col("telefone_reserva"), cData = col("data_reserva"), cHora = col("hora_reserva"),
              cAbertura = col("data_abertura"), cPessoas = col("nro_pessoas"), cCouvM = col("nro_couvert_m"),
              cCouvF = col("nro_couvert_f"), cCpf = col("cpf_cliente"), cValor = col("valor_venda"),
              cAntecipado = col("valor_antecipado"), cTipo = col("tipo_venda");
    for (int i = 0; i < r.rowCount(); ++i) {
        LinhaMapa l;
        l.nro_mesa = r.value(i, cNro).toInt();
        l.id_mesa = r.value(i, cMesa).toInt();
        l.id_venda = r.value(i, cVenda).toInt();
        l.descricao_mesa = r.text(i, cDesc);
        l.status = r.value(i, cStatus).toInt();
        l.desc_status = r.text(i, cDescStatus);
        l.cod_venda = r.value(i, cCod).toInt();
        l.nro_nome_mesa = r.text(i, cNome);
        l.obs_mesa = r.text(i, cObs);
        l.nome_reserva = r.text(i, cReserva);
        l.telefone_reserva = r.text(i, cTel);
        l.data_reserva = r.text(i, cData);
        l.hora_reserva = r.text(i, cHora);
        l.data_abertura = r.value(i, cAbertura).toDateTime();
        l.nro_pessoas = r.value(i, cPessoas).toInt();
        l.nro_couvert_m = r.value(i, cCouvM).toInt();
        l.nro_couvert_f = r.value(i, cCouvF).toInt();
        l.cpf_cliente = r.text(i, cCpf);
        l.valor_venda = r.value(i, cValor).toDouble();
        l.valor_antecipado = r.value(i, cAntecipado).toDouble();
        // Computed here, not in the statement, and not rounded: 120.00 with 50.00 in advance
        // leaves 70.00. It falls below zero when the active advances exceed the sale's value.
        l.valor_pendente = l.valor_venda - l.valor_antecipado;
        l.tipo_venda = r.text(i, cTipo);
        linhas.push_back(std::move(l));
    }
    return linhas;
}

std::vector<LinhaMapa> FiltraMapa(const std::vector<LinhaMapa>& mapa, const QString& tipoVenda)
{
    std::vector<LinhaMapa> filtradas;
    for (const LinhaMapa& l : mapa)
        if (l.tipo_venda == tipoVenda)
            filtradas.push_back(l);
    return filtradas;
}

std::optional<size_t> LocalizaLinhaMapa(const std::vector<LinhaMapa>& linhas, int nroMesa, const QString& tipoVenda)
{
    // The first match wins, which matters for a table with two live sales: the second is reached
    // through LocalizaVendaMapa.
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].nro_mesa == nroMesa && linhas[i].tipo_venda == tipoVenda)
            return i;
    return std::nullopt;
}

std::optional<size_t> LocalizaVendaMapa(const std::vector<LinhaMapa>& linhas, int idVenda)
{
    // Without the idVenda > 0 test, a search for 0 would hit the first reserved table that has no
    // sale.
    for (size_t i = 0; i < linhas.size(); ++i)
        if (idVenda > 0 && linhas[i].id_venda == idVenda)
            return i;
    return std::nullopt;
}

IntervaloComandas LeIntervaloComandas(db::Connection& conexao)
{
    const db::Result r =
        conexao.exec(QStringLiteral("select numero_comanda_inicio, numero_comanda_fim from empresas where emp_001 = :emp"),
                     {{QStringLiteral("emp"), RecProj.iEmp}});
    // A company row not found gives the same 0 to 0 as one whose numbers are not set.
    if (r.rowCount() == 0)
        return {};
    return {r.value(0, 0).toInt(), r.value(0, 1).toInt()};
}

std::optional<int> MesaAtivaPorNumero(int numero, db::Connection& conexao)
{
    // Asks the database because the map leaves out a table in state 4 with no live sale. A
    // reserved one, in state 19, is not found here, and if a number is used twice the lowest id is
    // taken.
    const db::Result r = conexao.exec(
        QStringLiteral("select mes_001 from mesa where mes_003 = :numero and emp_001 = :emp and sit_001 = 4 "
                       "order by mes_001 limit 1"),
        {{QStringLiteral("numero"), numero}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.value(0, 0).toInt();
}

}  // namespace qvx::restaurante
