/*
 * Builds an invoice from a quote in two passes over the same items held in memory. The quote's
 * rows, joined with the product register, are loaded into a vector and checked before the header
 * is inserted. The first pass writes each item with the quote's own discount and surcharge; the
 * invoice total is then refreshed and read back from the table. If it differs from the quote's by
 * a cent or more after rounding, the second pass rewrites the same items with a correction. Both
 * passes go through ionGravaItem, which has ionLinha compute the totals and taxes, so the header
 * must exist first and the total must be refreshed after each pass.
 */
#include "backoffice/nota_saida/importacao_orcamento_nfe.h"

#include <cmath>

#include "backoffice/notas/imposto_item.h"
#include "backoffice/nota_saida/item_nota_saida.h"
#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "platform/rounding.h"
#include "shell/db/connection.h"

namespace qvx::backoffice {
namespace {

struct ItemOrcamentoNota {
    int id_material = 0;
    double quantidade = 0, valor_unitario = 0, desconto = 0, acrescimo = 0;
    // Kept as QVariant so that a null code in the register stays distinct from code 0;
    // ionVerificaItem depends on this to refuse the item.
    QVariant cst, csosn, cst_pis, cst_cofins;
    QString ncm, unidade, cest, cfop;
    double pis_aliq = 0, cofins_aliq = 0;
};

// The item's columns computed by the tax engine, as the item editor would store them.
db::Params ionLinha(const ItemOrcamentoNota& i, int regime)
{
    // toInt turns a null code into 0 without complaint, so ionVerificaItem has to run on the item
    // before it gets here. The quote's surcharge enters the calculation as valor_despesas, the
    // column it is also stored in.
    CalculoItemNota c;
    c.quantidade = Amount::fromDouble(i.quantidade);
    c.valor_unitario = Amount::fromDouble(i.valor_unitario);
    c.valor_desconto = Amount::fromDouble(i.desconto);
    c.valor_despesas = Amount::fromDouble(i.acrescimo);
    c.cst = i.cst.toInt();
    c.csosn = i.csosn.toInt();
    c.cst_pis = i.cst_pis.toInt();
    c.cst_cofins = i.cst_cofins.toInt();
    c.cfop = i.cfop;
    c.pis_aliq = Amount::fromDouble(i.pis_aliq);
    c.cofins_aliq = Amount::fromDouble(i.cofins_aliq);
    const CalculoItemNota r = CalculaItemNota(c, regime);
    db::Params p;
    // Discount and surcharge are stored as given, the other values as computed. PIS and COFINS
    // share one base, hence a single base_pis parameter for both.
    p.set(QStringLiteral("desconto"), i.desconto)
        .set(QStringLiteral("despesas"), i.acrescimo)
        .set(QStringLiteral("total"), r.valor_total.toDouble())
        .set(QStringLiteral("base_icms"), r.valor_base_icms.toDouble())
        .set(QStringLiteral("icms"), r.valor_icms.toDouble())
        .set(QStringLiteral("base_pis"), r.valor_base_pis_cofins.toDouble())
        .set(QStringLiteral("pis"), r.valor_pis.toDouble())
        .set(QStringLiteral("cofins"), r.valor_cofins.toDouble());
    return p;
}

// The item editor's own checks on save, naming the item.
void ionVerificaItem(int item, const ItemOrcamentoNota& i)
{
    // Throws, so the first failing check ends the import and only that one is reported.
    const auto recusa = [item](const QString& texto) {
        throw ErroNotaSaida(QStringLiteral("Item %1 do orçamento: %2").arg(item).arg(texto));
    };
    // Only the first pair spells out its type; the list's type is deduced from it, which lets the
    // others be bare braces. Keep a typed pair in front when reordering.
    for (const auto& [vazio, rotulo] :
         {std::pair<bool, const char*>{i.cst.isNull(), "CST"}, {i.csosn.isNull(), "CSOSN"},
          {i.cst_pis.isNull(), "CST PIS"}, {i.cst_cofins.isNull(), "CST COFINS"},
          {i.ncm.trimmed().isEmpty(), "NCM"}, {i.unidade.trimmed().isEmpty(), "Unidade"}})
        if (vazio)
            recusa(QStringLiteral("O campo obrigatório %1 não foi preenchido!").arg(QString::fromUtf8(rotulo)));
    if (i.desconto > 0 && i.acrescimo > 0)
        recusa(QStringLiteral("Não é possível informar desconto e acréscimo simultâneamente no item!"));
}

// Inserts the item, or updates it when the invoice already has that item number, so the correction
// pass can call it again with the same key.
void ionGravaItem(db::Connection& conexao, int id_nota, int id_empresa, int item, const ItemOrcamentoNota& i,
                  int regime)
{
    // ionLinha supplies the amounts and this function adds the keys, codes and rates; together
    // they must bind each placeholder of the statement below.
    db::Params p = ionLinha(i, regime);
    p.set(QStringLiteral("nota"), id_nota)
        .set(QStringLiteral("empresa"), id_empresa)
        .set(QStringLiteral("item"), item)
        .set(QStringLiteral("material"), i.id_material)
        .set(QStringLiteral("cst"), i.cst)
        .set(QStringLiteral("csosn"), i.csosn)
        .set(QStringLiteral("cfop"), i.cfop)
        .set(QStringLiteral("quantidade"), i.quantidade)
        .set(QStringLiteral("unitario"), i.valor_unitario)
        .set(QStringLiteral("ncm"), i.ncm)
        .set(QStringLiteral("unidade"), i.unidade)
        .set(QStringLiteral("cest"), i.cest.isEmpty() ? QVariant() : QVariant(i.cest))
        .set(QStringLiteral("pis_aliq"), i.pis_aliq)
        .set(QStringLiteral("cofins_aliq"), i.cofins_aliq)
        .set(QStringLiteral("cst_pis"), i.cst_pis)
        .set(QStringLiteral("cst_cofins"), i.cst_cofins);
    // On conflict only the amounts that depend on discount and surcharge are replaced; product,
    // quantity, price, codes and rates stay as first inserted. A new column derived from those
    // amounts has to be added to the update list too, or it would keep its first-pass value.
    conexao.exec(
        QStringLiteral(
            "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn, cfop, quantidade,"
            " valor_unitario, valor_desconto, valor_despesas, valor_total, valor_base_icms, valor_icms, ncm, cest,"
            " unidade, pis_aliq, cofins_aliq, cst_pis, cst_cofins, valor_base_pis_cofins, valor_pis, valor_cofins,"
            " b_icms_retido, tipo_ipi, id_situacao)"
            " values (:nota, :empresa, :item, :material, :cst, :csosn, :cfop, :quantidade, :unitario, :desconto,"
            " :despesas, :total, :base_icms, :icms, :ncm, :cest, :unidade, :pis_aliq, :cofins_aliq, :cst_pis,"
            " :cst_cofins, :base_pis, :pis, :cofins, false, 0, 4)"
            " on conflict (id_nota_saida, id_empresa, item) do update set valor_desconto = excluded.valor_desconto,"
            " valor_despesas = excluded.valor_despesas, valor_total = excluded.valor_total,"
            " valor_base_icms = excluded.valor_base_icms, valor_icms = excluded.valor_icms,"
            " valor_base_pis_cofins = excluded.valor_base_pis_cofins, valor_pis = excluded.valor_pis,"
            " valor_cofins = excluded.valor_cofins"),
        p);
}

}  // namespace

// The result carries no sign: the caller decides whether it is a discount or a surcharge. For 3
// units at 10.00, an invoice total of 100.00 and a quote total of 95.00, the share is 30 / 100 of
// 5.00, so 1.50.
double CorrecaoItemOrcamento(double valor_unitario, double quantidade, double total_nota, double total_orcamento)
{
    // Also keeps the division below away from zero.
    if (total_nota <= 0)
        return 0;
    return roundCents(valor_unitario * quantidade / total_nota * std::abs(total_nota - total_orcamento));
}

NotaImportadaOrcamento ImportaOrcamentoNotaSaida(db::Connection& conexao, int id_orcamento, int id_empresa,
                                                 int id_usuario, QString cfop_padrao)
{
    cfop_padrao = cfop_padrao.trimmed();
    if (cfop_padrao.isEmpty())
        cfop_padrao = QStringLiteral("5102");
    const db::Params chave{{QStringLiteral("orcamento"), id_orcamento}, {QStringLiteral("empresa"), id_empresa}};

    db::Transaction t(conexao);
    // the quote locked: a second terminal waits here and then finds the invoice made
    const db::Result orc = conexao.exec(
        QStringLiteral("select id_situacao, id_cliente, valor_total from orcamento"
                       " where id_orcamento = :orcamento and id_empresa = :empresa for update"),
        chave);
    // A quote that does not exist for this company gets the same refusal as one in another state.
    if (orc.rowCount() == 0 || orc.value(0, 0).toInt() != 11)
        throw ErroNotaSaida(QStringLiteral("O orçamento selecionado não está mais fechado para nota fiscal!"));
    // Must come after the lock above; read earlier, it could miss an invoice that another terminal
    // is still committing.
    const db::Result feita = conexao.exec(
        QStringLiteral("select numero from nota_saida where id_orcamento = :orcamento and id_empresa = :empresa"
                       " order by id_nota_saida limit 1"),
        chave);
    if (feita.rowCount() > 0)
        throw ErroNotaSaida(QStringLiteral("Já foi gerada a nota %1 para o orçamento selecionado!")
                                .arg(feita.value(0, 0).toInt()));

    // Rates default to 0 when null, but the tax codes are selected as they are, so that a missing
    // one reaches ionVerificaItem as null. The order by oi.item decides the numbering of the
    // invoice's items.
    const db::Result r = conexao.exec(
        QStringLiteral("select oi.id_material, oi.quantidade, oi.valor_unitario, oi.valor_desconto, oi.valor_acrescimo,"
                       " m.ncm, u.uni_003, m.cst_consumidor, trim(coalesce(m.cfop_consumidor, '')), m.cso_codigo,"
                       " m.cest, coalesce(m.pis, 0.0), coalesce(m.cofins, 0.0), m.pis_codigo_saida, m.cof_codigo_saida"
                       " from orcamento_item oi"
                       " join materiais m on oi.id_material = m.mat_001 and m.emp_001 = oi.id_empresa"
                       " join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
                       " where oi.id_orcamento = :orcamento and oi.id_empresa = :empresa order by oi.item"),
        chave);
    // Leaves before anything is written; the default result has id_nota_saida 0.
    if (r.rowCount() == 0)
        return {};
    std::vector<ItemOrcamentoNota> itens;
    for (int l = 0; l < r.rowCount(); ++l) {
        ItemOrcamentoNota i;
        i.id_material = r.value(l, 0).toInt();
        i.quantidade = r.value(l, 1).toDouble();
        i.valor_unitario = r.value(l, 2).toDouble();
        i.desconto = r.value(l, 3).toDouble();
        i.acrescimo = r.value(l, 4).toDouble();
        i.ncm = r.value(l, 5).toString();
        i.unidade = r.value(l, 6).toString();
        i.cst = r.value(l, 7);
        // The product's own CFOP wins; the default fills in only when it is blank. The header
        // further down takes the default in either case.
        i.cfop = r.value(l, 8).toString().isEmpty() ? cfop_padrao : r.value(l, 8).toString();
        i.csosn = r.value(l, 9);
        i.cest = r.value(l, 10).toString();
        i.pis_aliq = r.value(l, 11).toDouble();
        i.cofins_aliq = r.value(l, 12).toDouble();
        i.cst_pis = r.value(l, 13);
        i.cst_cofins = r.value(l, 14);
        // The number is the row's position, counted from 1, and matches the item number written
        // later, because each row that passes is appended in order.
        ionVerificaItem(l + 1, i);
        itens.push_back(i);
    }

    const db::Result serie = conexao.exec(
        QStringLiteral("select coalesce(serie_nfe, 1) from empresas where emp_001 = :empresa"), chave);
    // The header insert is handed over as a callback because the number is known only inside the
    // numbering routine; the callback returns the new key.
    const NotaSaidaNumerada nota =
        InsereNotaSaidaNumerada(conexao, id_empresa, serie.value(0, 0).toInt(), [&](int numero) {
            // Starts from a copy of chave, so the header also stores id_orcamento, the column the
            // check for an existing invoice searches.
            db::Params p = chave;
            p.set(QStringLiteral("cliente"), orc.value(0, 1))
                .set(QStringLiteral("usuario"), id_usuario)
                .set(QStringLiteral("numero"), numero)
                .set(QStringLiteral("cfop"), cfop_padrao)
                .set(QStringLiteral("serie"), serie.value(0, 0).toInt());
            return conexao
                .exec(QStringLiteral(
                          "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, modelo_especie,"
                          " data_emissao, cfop, serie, finalidade, tipo_pagamento, transp_peso_liquido,"
                          " transp_peso_bruto, transp_modalidade, id_orcamento)"
                          " values (:empresa, :cliente, :usuario, :numero, 6, current_date, :cfop, :serie, 0, 0, 0, 0,"
                          " 0, :orcamento) returning id_nota_saida"),
                      p)
                .value(0, 0)
                .toInt();
        });
    // Read by the new invoice's key, so it has to follow the header insert. Without a context the
    // items are computed with regime 0.
    const std::optional<ContextoNotaItem> contexto = LeContextoNotaItem(conexao, nota.id_nota_saida, id_empresa);
    const int regime = contexto ? contexto->regime_empresa : 0;
    for (std::size_t k = 0; k < itens.size(); ++k)
        ionGravaItem(conexao, nota.id_nota_saida, id_empresa, int(k) + 1, itens[k], regime);
    // Needed before the total is read back below, since the items have only just been written.
    AtualizaTotalNota(conexao, nota.id_nota_saida, id_empresa);

    // the invoice's total brought to the quote's, each item by its share of the gross value
    const double total_orcamento = orc.value(0, 2).toDouble();
    const double total_nota =
        conexao
            .exec(QStringLiteral("select valor_total from nota_saida where id_nota_saida = :id"),
                  {{QStringLiteral("id"), nota.id_nota_saida}})
            .value(0, 0)
            .toDouble();
    // Compared in rounded cents, so that floating-point noise such as 99.999999 against 100.00
    // does not trigger a correction.
    if (roundCents(total_nota) != roundCents(total_orcamento)) {
        for (std::size_t k = 0; k < itens.size(); ++k) {
            // Works on a copy, with total_nota fixed before the loop, so each item's share is
            // taken from the same total whatever was already rewritten.
            ItemOrcamentoNota i = itens[k];
            const double correcao = CorrecaoItemOrcamento(i.valor_unitario, i.quantidade, total_nota, total_orcamento);
            // An invoice above the quote gets a discount, one below it a surcharge. The other
            // field is set to 0, so an item never carries both, in keeping with the rule in
            // ionVerificaItem.
            i.desconto = total_nota > total_orcamento ? correcao : 0;
            i.acrescimo = total_nota > total_orcamento ? 0 : correcao;
            ionGravaItem(conexao, nota.id_nota_saida, id_empresa, int(k) + 1, i, regime);
        }
        // The rewritten items changed the sums, so the header is refreshed again before the
        // commit.
        AtualizaTotalNota(conexao, nota.id_nota_saida, id_empresa);
    }
    // The quote's row lock is held until here, so another terminal waiting on it resumes only once
    // the finished invoice can be seen.
    t.commit();
    return {nota.id_nota_saida, nota.numero};
}

}  // namespace qvx::backoffice
