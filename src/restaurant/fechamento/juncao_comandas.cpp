/*
 * Reads the items of open tabs and derives from them what the joining screen needs: visible lines,
 * sales involved, permitted actions, totals and the bill's text. Only the query reaches the
 * database; the other functions work on the buffer of lines they are given. Totals and bill both
 * go through the same filter for active items, so they cover the same lines. The list of sales and
 * the permitted actions look at the whole buffer, inactive items included.
 */
#include "restaurant/fechamento/juncao_comandas.h"

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "shell/db/connection.h"
#include "shell/printing/quebra_linha_item_cupom.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"

namespace qvx::restaurante {
namespace {

// Situation of an item, not of its sale: both tables have a sit_001, and the query filters the
// sale's while returning the item's.
constexpr int kSituacaoAtiva = 4;

// Only 3 selects three decimals, used for quantities; any other count gives two.
QString numero(double valor, int casas)
{
    return br::formatFloat(casas == 3 ? QStringLiteral("0.000") : QStringLiteral("0.00"), valor);
}
QString direita(const QString& texto, int largura) { return AcertaTexto(texto, QStringLiteral("D"), largura); }
QString esquerda(const QString& texto, int largura) { return AcertaTexto(texto, QStringLiteral("E"), largura); }
// The registers' text, once laid out: a "<" in it prints as typed.
QString juncaoValor(const QString& texto) { return escpos::escaparTexto(texto); }

}  // namespace

// Searches by the tab's number, not by the sale's id. Items of every situation are returned, and
// the visible ones are picked later in memory. The inner joins make an open tab without items look
// the same as an unknown number: an empty list. The left join keeps items that have no waiter.
// Ordering by sale and item keeps the lines of one sale together, which the bill's grouping relies
// on.
QList<LinhaComanda> qrConsultacomanda(int numero_comanda)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral(
            "select v.ven_001, v.ven_009, v.ven_024, v.ven_029, i.ite_001, i.mat_001, m.mat_003, i.ite_002, "
            "  i.ite_003, i.ite_005, i.desconto, i.acrescimo, coalesce(i.gar_001, 0), i.ite_013, i.sit_001, "
            "  coalesce(i.tamanho, ''), i.b_venda_tamanho, coalesce(i.item_fracionado, 0), i.quantidade_impressao, "
            "  m.mat_004, v.ven_026, coalesce(i.ite_006, ''), coalesce(u.usu_002, ''), i.b_70pc_valor_unit, "
            "  i.ite_008, i.ite_011, i.b_producao, i.b_entregue, coalesce(i.numero_pedido, 0), "
            "  coalesce(i.justificativa_cancelamento, '') "
            "from venda v "
            "join vendaitem i on i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 "
            "join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
            "left join usuarios u on u.usu_001 = i.gar_001 "
            "where v.emp_001 = :emp and v.sit_001 in (8, 21) and v.ven_024 = 'C' and v.ven_026 = :comanda "
            "order by v.ven_001, i.ite_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("comanda"), numero_comanda}});
    QList<LinhaComanda> linhas;
    for (int i = 0; i < r.rowCount(); ++i) {
        LinhaComanda l;
        // Columns are read by position, 0 to 29 in the order of the select, so one inserted in the
        // middle shifts all the indexes after it.
        l.id_venda = r.value(i, 0).toInt();
        l.valor_venda = r.value(i, 1).toDouble();
        l.tipo_venda = r.text(i, 2);
        l.numero_venda = r.value(i, 3).toInt();
        l.id_vendaitem = r.value(i, 4).toInt();
        l.id_material = r.value(i, 5).toInt();
        l.descricao_produto = r.text(i, 6);
        l.quantidade = r.value(i, 7).toDouble();
        l.valor_unitario = r.value(i, 8).toDouble();
        l.valor_total = r.value(i, 9).toDouble();
        l.desconto = r.value(i, 10).toDouble();
        l.acrescimo = r.value(i, 11).toDouble();
        l.id_garcom = r.value(i, 12).toInt();
        l.cod_impressora = r.value(i, 13).toInt();
        l.id_situacao = r.value(i, 14).toInt();
        l.tamanho = r.text(i, 15);
        l.b_venda_tamanho = r.value(i, 16).toBool();
        l.item_fracionado = r.value(i, 17).toInt();
        l.quantidade_impressao = r.value(i, 18).toDouble();
        l.codigo_material = r.text(i, 19);
        // This is ven_026, the number searched for; numero_venda above comes from ven_029.
        l.numero_comanda = r.value(i, 20).toInt();
        l.observacoes = r.text(i, 21);
        l.nome_garcom = r.text(i, 22);
        l.b_70pc_valor_unit = r.value(i, 23).toBool();
        l.item_impresso = r.text(i, 24);
        l.pendente_impressao = r.text(i, 25);
        l.b_producao = r.value(i, 26).toBool();
        l.b_entregue = r.value(i, 27).toBool();
        l.numero_pedido = r.value(i, 28).toInt();
        l.justificativa_cancelamento = r.text(i, 29);
        linhas.append(l);
    }
    return linhas;
}

// Returns copies in buffer order. A position in this list is not a position in the buffer once an
// inactive line has been skipped.
QList<LinhaComanda> LinhasVisiveis(const QList<LinhaComanda>& buffer)
{
    QList<LinhaComanda> visiveis;
    for (const LinhaComanda& l : buffer)
        if (l.id_situacao == kSituacaoAtiva)
            visiveis.append(l);
    return visiveis;
}

// Keeps the order of first appearance, so the tab loaded first stays first: lines of sales 10, 10,
// 12, 10 give 10, 12. A sale whose items are all inactive is still listed.
QList<int> VendasDoBuffer(const QList<LinhaComanda>& buffer)
{
    QList<int> vendas;
    for (const LinhaComanda& l : buffer)
        if (!vendas.contains(l.id_venda))
            vendas.append(l.id_venda);
    return vendas;
}

EstadoAcoesJuncao EstadoAcoes(int venda_principal, const QList<LinhaComanda>& buffer)
{
    if (venda_principal <= 0)
        return {};
    // One line of another sale is enough, even an inactive one. An empty buffer counts as not
    // joined.
    const bool juntadas = std::any_of(buffer.begin(), buffer.end(),
                                      [&](const LinhaComanda& l) { return l.id_venda != venda_principal; });
    EstadoAcoesJuncao e;
    // The two groups exclude each other: item changes and closing belong to a single tab, the
    // joint bill and the saving to joined ones.
    e.pesquisaProduto = e.excluirItem = e.transferencia = e.fecharConta = !juntadas;
    e.solicitacaoConta = e.gravarVenda = juntadas;
    return e;
}

// The optional service fee is 10% of the products. Discounts are summed for information and not
// taken off the total: lines of 50.00 and 30.00 with a discount of 5.00 give products 80.00, fee
// 8.00 and total 88.00.
TotaisJuncao TotaisComandas(const QList<LinhaComanda>& buffer, bool taxa_adicional)
{
    TotaisJuncao t;
    for (const LinhaComanda& l : LinhasVisiveis(buffer)) {
        t.produtos += l.valor_total;
        t.descontos += l.desconto;
    }
    t.servicos = taxa_adicional ? t.produtos * 0.1 : 0;
    t.total = t.produtos + t.servicos;
    return t;
}

// An unset or negative width becomes 48, and a positive one is raised to at least 26: 0 gives 48,
// 20 gives 26, 40 stays 40. At 26 the item description in TextoContaComandas still has one column
// (26 - 48 + 23); anything narrower would leave it none.
int ColunasConta(int colunas_perfil)
{
    if (colunas_perfil <= 0)
        return 48;
    return std::max(colunas_perfil, 26);
}

// Expects a width that has been through ColunasConta. With no visible items the tab sections are
// left out, but header, totals and footer are still produced.
QString TextoContaComandas(const QList<LinhaComanda>& buffer, const TotaisJuncao& totais,
                           const CupomPOSEmpresa& empresa, int colunas, const QString& mensagem_taxa,
                           const QString& versao)
{
    // The layout is designed for 48 columns, and c is the deviation from it, negative on narrower
    // paper. An item row takes c + 23 for the description plus 9, 7 and 9 for the figures, which
    // is exactly the full width: at 40 columns, 15 + 25.
    const int c = colunas - 48;
    QStringList l;
    l << QStringLiteral("</zera>") << QStringLiteral("</ce><n>*** CUPOM PARA SIMPLES CONFERENCIA ***")
      << QStringLiteral("</ce>*** NAO É DOCUMENTO FISCAL *** </n>") << QStringLiteral("</ae>") + juncaoValor(empresa.emp_003);
    l << juncaoValor(esquerda(empresa.cep_004, c + 40) + esquerda(empresa.emp_007, 8));
    l << juncaoValor(esquerda(empresa.cep_003, colunas));
    l << QStringLiteral("FONE: ") + juncaoValor(esquerda(empresa.emp_013, c + 40));
    l << QStringLiteral("</linha_simples>")
      << esquerda(QStringLiteral("Descrição do item"), c + 27) + QStringLiteral("Valor  Qtde.    Total")
      << QStringLiteral("</linha_simples>");

    const QList<LinhaComanda> linhas = LinhasVisiveis(buffer);
    double somaComanda = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaComanda& item = linhas[i];
        // A section starts when the tab number differs from the previous visible line, so lines of
        // one tab must be adjacent. Tabs 5, 5, 7 give headings before the first and third lines
        // and subtotals after the second and third.
        if (i == 0 || linhas[i - 1].numero_comanda != item.numero_comanda) {
            l << QStringLiteral("</ce><n>*** COMANDA %1 ***</n>").arg(item.numero_comanda) << QStringLiteral("</ae>");
            somaComanda = 0;
        }
        somaComanda += item.valor_total;
        l << escpos::escaparTextoLinhas(QuebraLinhaItemCupom(item.descricao_produto, c + 23, {},
                                              direita(numero(item.valor_unitario, 2), 9) +
                                                  direita(numero(item.quantidade, 3), 7) +
                                                  direita(numero(item.valor_total, 2), 9)));
        const bool ultimaDaComanda = i + 1 == linhas.size() || linhas[i + 1].numero_comanda != item.numero_comanda;
        if (ultimaDaComanda)
            l << QStringLiteral("Total comanda") + ReplicarCaracter(QStringLiteral("."), c + 26) +
                     direita(numero(somaComanda, 2), 9);
        if (i + 1 == linhas.size())
            l << QStringLiteral("</linha_simples>");
    }
    l << QStringLiteral("Sub total") + ReplicarCaracter(QStringLiteral("."), c + 30) + direita(numero(totais.produtos, 2), 9);
    l << QStringLiteral("    Desconto nos itens: ") + numero(totais.descontos, 2);
    const QString taxa = QStringLiteral("Taxa de serviço (+)");
    // The dots are counted from the label's length so the amount ends in the last column: 19
    // characters, c + 20 dots and 9 for the amount make c + 48.
    l << taxa + ReplicarCaracter(QStringLiteral("."), c + 39 - int(taxa.size())) + direita(numero(totais.servicos, 2), 9);
    l << direita(QStringLiteral("_______________"), c + 48);
    // This row does not scale with c: 12 letters and a 12-wide amount make 24 characters at every
    // paper width.
    l << QStringLiteral("<n><e>TOTAL PEDIDO") + direita(QStringLiteral("R$ ") + numero(totais.total, 2), 12) +
             QStringLiteral("</e></n>");
    // Counts printed lines, not units: one line with quantity 3 adds 1.
    l << QStringLiteral("</linha_simples>") << QStringLiteral("Qtde. de itens: ") + QString::number(linhas.size());
    if (!mensagem_taxa.trimmed().isEmpty())
        l << QStringLiteral("</linha_simples>") << QStringLiteral("</ce><n>") + escpos::escaparTextoLinhas(mensagem_taxa) +
                                                      QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>") << QStringLiteral("</ce>") << QStringLiteral("Versão ") + versao
      << QStringLiteral("</linha_simples>") << QString() << QStringLiteral("</corte_total>");
    return l.join(QStringLiteral("\r\n"));
}

}  // namespace qvx::restaurante
