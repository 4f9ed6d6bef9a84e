/*
 * Describes the cash reports as data and turns a session with its query rows into a printable
 * document. For a given report, one switch names the query to run, another the title, and a third
 * the columns, groups and totals; the three must agree, because the layouts address the query's
 * columns by name. The caller runs the query first and passes its rows in with the session, and
 * the table builder does the drawing. The session summary is separate: it needs no rows and is
 * drawn here field by field.
 */
#include "sales/caixa/relatorios_caixa.h"

#include "platform/report/report_fonts.h"
#include "sales/caixa/relatorio_tabela.h"

namespace qvx::caixa {
namespace {

using F = FormatoColuna;

// Goes under the sold, returned and cancelled product reports, whose item sums can therefore
// exceed what the sales brought in. The profit report leaves it out.
const QString kNotaDescontos =
    QStringLiteral("* Os valores dos itens neste relatório não incluem os descontos cedidos no fechamento da venda.");

// Looks the column up by name, so a query may reorder its columns freely, but renaming one has to
// be followed here.
QString campo(const db::Result& r, int linha, const char* nome)
{
    return r.text(linha, r.columnIndex(QLatin1String(nome)));
}

// Captions are decoded as UTF-8 because they carry accents, as in "DESCRIÇÃO"; field names are
// plain ASCII. The default width 0 makes the column take the room the others leave, so a report
// may have only one text column without a width.
ColunaRelatorio texto(const char* titulo, const char* nome, double largura = 0)
{
    return {QString::fromUtf8(titulo), QLatin1String(nome), largura, F::Texto};
}
// Amounts print with two decimals and aligned right; 16 mm unless the report needs another width.
ColunaRelatorio valor(const char* titulo, const char* nome, double largura = 16)
{
    return {QString::fromUtf8(titulo), QLatin1String(nome), largura, F::Valor};
}
// Prints up to three decimals, and a sum under such a column keeps that format instead of turning
// into an amount.
ColunaRelatorio quantidade(const char* titulo, const char* nome, double largura = 12)
{
    return {QString::fromUtf8(titulo), QLatin1String(nome), largura, F::Quantidade};
}
// An empty label is allowed: the line then shows just its rule and sums.
LinhaTotais totais(const char* rotulo, QStringList campos) { return {QString::fromUtf8(rotulo), std::move(campos)}; }

// These lines stand under the title of each table report. The note is added only when there is
// one, since the title band grows by one line for each entry and an empty one would leave a gap.
QStringList cabecalhoCaixa(const StatusCaixa& c)
{
    QStringList linhas{
        QStringLiteral("DATA DE ABERTURA: ") + TextoData(c.data_abertura) + QLatin1Char(' ') + TextoHora(c.hora_abertura),
        QStringLiteral("DATA DE FECHAMENTO: ") + TextoData(c.data_fechamento) + QLatin1Char(' ') +
            TextoHora(c.hora_fechamento),
        QStringLiteral("USUÁRIO: ") + c.nome_usuario, QStringLiteral("STATUS: ") + c.desc_status};
    if (!c.observacao.isEmpty())
        linhas << c.observacao;
    return linhas;
}

// The braces fill DefinicaoRelatorio by position: title, columns, extra line, group, totals, note.
// An empty pair means "none", so a field inserted in the middle of the struct would shift the
// values here and in the other reports written this way.
DefinicaoRelatorio linhasDeCaixa(const QString& titulo)
{
    return {titulo, {texto("DESCRIÇÃO", "observacao"), valor("VALOR", "valor", 18)}, {}, {}, {totais("TOTAL", {"valor"})}, {}};
}

// Sales and profit per product share one layout, and the flag picks the title, the value column,
// the total's label and the note. Rows are grouped by category, so the query must return each
// category's products together, or the same category prints several headers and subtotals.
DefinicaoRelatorio produtos(bool lucro)
{
    DefinicaoRelatorio d;
    d.titulo = TituloRelatorio(lucro ? RelatorioCaixa::LucroVenda : RelatorioCaixa::ProdutosVendidos);
    // One name serves the column, the group's sum and the grand total, which keeps both sums under
    // the column they add up.
    const char* campoValor = lucro ? "total_lucro_item" : "valor_total_item";
    d.colunas = {texto("PRODUTO", "descricao_produto"), quantidade("QTDE", "qtde_item"),
                 valor(lucro ? "LUCRO" : "VL.TOTAL", campoValor)};
    d.grupo = GrupoRelatorio{{QStringLiteral("descricao_categoria")},
                             [](const db::Result& r, int l) {
                                 return QStringLiteral("CATEGORIA: ") + campo(r, l, "descricao_categoria");
                             },
                             totais("", {campoValor})};
    d.totais = {totais(lucro ? "LUCRO TOTAL" : "TOTAL GERAL", {campoValor})};
    if (!lucro)
        d.nota = kNotaDescontos;
    return d;
}

// Chooses the layout of a report. The switch has no default, so a compiler can warn when a new
// report is added to the enum and not handled here.
DefinicaoRelatorio definicao(RelatorioCaixa relatorio)
{
    const QString titulo = TituloRelatorio(relatorio);
    switch (relatorio) {
    case RelatorioCaixa::Retiradas:
    case RelatorioCaixa::Suprimentos: return linhasDeCaixa(titulo);
    // Both variants read the same query and differ only in the customer line printed under each
    // row.
    case RelatorioCaixa::DescontoVendasComCliente:
    case RelatorioCaixa::DescontoVendasSemCliente: {
        // valor_sem_desconto is summed without being a column, so its total falls under the last
        // one. The columns are 0 local_venda, 1 valor_venda and 2 valor_desconto; both totals end
        // up under column 2, one line below the other.
        DefinicaoRelatorio d{titulo,
                             {texto("TIPO VENDA", "local_venda"), valor("VL. VENDA", "valor_venda"),
                              valor("VL. DESC.", "valor_desconto")},
                             {},
                             {},
                             {totais("TOTAL DESCONTOS", {"valor_desconto"}),
                              totais("TOTAL SEM DESCONTOS", {"valor_sem_desconto"})},
                             {}};
        // Setting the extra line also doubles the height of each row; left unset, the rows stay
        // one line high.
        if (relatorio == RelatorioCaixa::DescontoVendasComCliente)
            d.linhaExtra = [](const db::Result& r, int l) {
                return QStringLiteral("Cliente: ") + campo(r, l, "cli_001") + QStringLiteral(" - ") +
                       campo(r, l, "nome_cliente");
            };
        return d;
    }
    case RelatorioCaixa::DescontoItens:
        // Only the discounts are summed; unit prices are shown for reference and have no total.
        return {titulo,
                {texto("PRODUTO", "produto"), valor("VL. UNIT.", "valor_unitario"), valor("VL. DESC.", "valor_desconto")},
                {},
                {},
                {totais("TOTAL", {"valor_desconto"})},
                {}};
    case RelatorioCaixa::ProdutosVendidos: return produtos(false);
    case RelatorioCaixa::LucroVenda: return produtos(true);
    case RelatorioCaixa::ProdutosDevolvidos:
    // Returned and cancelled items share columns, grouping and totals. A cancelled item has its
    // reason under the row, while a return names the person responsible in the header of the sale.
    case RelatorioCaixa::ProdutosCancelados: {
        const bool cancelados = relatorio == RelatorioCaixa::ProdutosCancelados;
        DefinicaoRelatorio d;
        d.titulo = titulo;
        d.colunas = {texto("PRODUTO", "descricao_produto"), quantidade("QTDE", "qtde_item"),
                     valor("VL.TOTAL", "valor_total_item")};
        // Both fields form the key, so a change in either the sale or its place starts a new
        // group. The header is read from the group's first row, which is enough for values that
        // are the same throughout the sale.
        d.grupo = GrupoRelatorio{{QStringLiteral("id_venda"), QStringLiteral("local_venda")},
                                 [cancelados](const db::Result& r, int l) {
                                     // The flag is captured by value because this text is produced
                                     // after definicao has returned.
                                     QString t = QStringLiteral("VENDA: ") + campo(r, l, "numero_venda") +
                                                 QStringLiteral(" - ") + campo(r, l, "local_venda") +
                                                 QStringLiteral("   CUPOM: ") + campo(r, l, "numero_cupom");
                                     if (!cancelados)
                                         t += QStringLiteral("   RESPONSÁVEL: ") + campo(r, l, "responsavel");
                                     return t;
                                 },
                                 totais("SUB TOTAL", {"valor_total_item"})};
        if (cancelados)
            d.linhaExtra = [](const db::Result& r, int l) { return QStringLiteral("Motivo: ") + campo(r, l, "motivo"); };
        d.totais = {totais("TOTAL", {"valor_total_item"})};
        d.nota = kNotaDescontos;
        return d;
    }
    // Uses the same query as the totals table of the closing slip, so a change to its column names
    // affects both printouts.
    case RelatorioCaixa::TotalizadorFormaPagamento: {
        DefinicaoRelatorio d;
        d.titulo = titulo;
        d.colunas = {texto("FORMA", "descricao_forma"), texto("E/S", "tipo_movimento", 7),
                     texto("T. VENDA", "tipo_venda", 16), valor("VALOR", "valor_total")};
        // Grouped by direction of movement, each with its own total. There is no grand total, so
        // entries and exits are never added into one figure; rows of one direction must come
        // together.
        d.grupo = GrupoRelatorio{{QStringLiteral("tipo_movimento")},
                                 [](const db::Result& r, int l) {
                                     return QStringLiteral("MOVIMENTO: ") + campo(r, l, "tipo_movimento");
                                 },
                                 totais("TOTAL", {"valor_total"})};
        return d;
    }
    // A plain list: neither groups nor totals, just the rows under the session's header.
    case RelatorioCaixa::AcrescimosVendas:
        return {titulo, {texto("TIPO VENDA", "tipo_venda"), valor("TAXA", "valor_acrescimo"), valor("TOTAL", "valor_venda")},
                {}, {}, {}, {}};
    case RelatorioCaixa::AcrescimosVendasPorUsuario: {
        DefinicaoRelatorio d;
        d.titulo = titulo;
        d.colunas = {texto("TIPO VENDA", "tipo_venda"), quantidade("QTD. ", "qtde_vendas", 10),
                     valor("TAXA", "valor_acrescimo"), valor("Tot. VENDA", "valor_venda")};
        // One group per entregador, with the count, the fees and the sales summed under their own
        // columns. The count keeps the quantity format, so 12 deliveries total "12" and not
        // "12,00". The same three fields are summed again for the whole report.
        d.grupo = GrupoRelatorio{{QStringLiteral("entregador")},
                                 [](const db::Result& r, int l) {
                                     return QStringLiteral("ENTREGADOR: ") + campo(r, l, "entregador");
                                 },
                                 totais("", {"qtde_vendas", "valor_acrescimo", "valor_venda"})};
        d.totais = {totais("TOTAL", {"qtde_vendas", "valor_acrescimo", "valor_venda"})};
        return d;
    }
    case RelatorioCaixa::TaxaCouvert:
        return {titulo, {texto("TIPO VENDA", "tipo_venda"), valor("COUVERT", "valor_couvert"), valor("TOTAL", "valor_venda")},
                {}, {}, {}, {}};
    // The receipt number is a text column of fixed width, so it prints as the query gives it,
    // without thousands separators.
    case RelatorioCaixa::VendasCFe:
        return {titulo,
                {texto("VENDA", "tipo_venda"), texto("Nº CUPOM", "numero_cupom", 18), valor("VL. VENDA", "valor_venda")},
                {},
                {},
                {totais("TOTAL", {"valor_venda"})},
                {}};
    // The customer's name takes the free width; the sale's text and the amount have fixed ones.
    case RelatorioCaixa::VendasFiado:
        return {titulo,
                {texto("CLIENTE", "nome_cliente"), texto("T.VENDA", "venda", 22), valor("VALOR", "valor")},
                {},
                {},
                {totais("TOTAL", {"valor"})},
                {}};
    // Delivery and pick-up details have the same layout and title; the query chosen in
    // ConsultaDoRelatorio is what tells them apart.
    case RelatorioCaixa::DetalheVendasDelivery:
    case RelatorioCaixa::DetalheVendasRetirada: {
        DefinicaoRelatorio d;
        d.titulo = titulo;
        d.colunas = {texto("Código", "codigo", 12), texto("Produto", "descricao_produto"),
                     quantidade("Quantidade", "qtde_item", 13), valor("Valor Unitário", "valor_unitario", 15),
                     valor("Valor Total", "valor_total_item", 14)};
        // Keyed by the sale's id, so the customer's data prints once above the items. Each item
        // row must repeat the customer's columns, because the header reads them from the first row
        // of the group.
        d.grupo = GrupoRelatorio{
            {QStringLiteral("id_venda")},
            [](const db::Result& r, int l) {
                // A single column holds date and time; it is read once and split into its two
                // texts.
                const QDateTime momento = r.value(l, r.columnIndex(QStringLiteral("data_venda"))).toDateTime();
                // Gives five lines: sale, customer, phones, address and pick-up. The master band
                // is created for a single line, and the header field is set to grow to hold the
                // rest.
                return QStringLiteral("Venda: %1   %2 %3\nCliente: %4\nTelefones: %5 / %6\n%7, %8 %9 - %10 - %11\n"
                                      "Retirada no Balcão: %12")
                    .arg(campo(r, l, "numero_venda"), TextoData(momento), TextoHora(momento.time()),
                         campo(r, l, "nome_cliente"), campo(r, l, "telefone1"), campo(r, l, "telefone2"),
                         campo(r, l, "cep_004"), campo(r, l, "cli_008"), campo(r, l, "cli_009"),
                         campo(r, l, "cep_003"), campo(r, l, "cidade_desc"))
                    .arg(campo(r, l, "retirada_balcao"));
            },
            totais("Total Venda", {"valor_total_item"})};
        d.totais = {totais("TOTAL DAS VENDAS", {"valor_total_item"})};
        return d;
    }
    }
    // Reached only by a value that is not one of the enum's names; the result is a definition
    // without title, columns or totals.
    return {};
}

}  // namespace

// Run this query for the report and hand its rows to DocumentoRelatorioCaixa with the same enum
// value: the layout asks for this query's columns. Two reports may share a query, as the discount
// reports with and without customer do, and then differ in layout alone.
ConsultaCaixa ConsultaDoRelatorio(RelatorioCaixa relatorio)
{
    switch (relatorio) {
    case RelatorioCaixa::Retiradas: return ConsultaCaixa::Retiradas;
    case RelatorioCaixa::Suprimentos: return ConsultaCaixa::Suprimentos;
    case RelatorioCaixa::DescontoVendasComCliente:
    case RelatorioCaixa::DescontoVendasSemCliente: return ConsultaCaixa::DescontoVendas;
    case RelatorioCaixa::DescontoItens: return ConsultaCaixa::DescontoItens;
    case RelatorioCaixa::ProdutosVendidos: return ConsultaCaixa::ProdutosVendidos;
    case RelatorioCaixa::LucroVenda: return ConsultaCaixa::ProdutosVendidosLucro;
    case RelatorioCaixa::ProdutosDevolvidos: return ConsultaCaixa::ProdutosDevolvidos;
    case RelatorioCaixa::ProdutosCancelados: return ConsultaCaixa::ProdutosCancelados;
    case RelatorioCaixa::TotalizadorFormaPagamento: return ConsultaCaixa::MovimentoFormaPag;
    case RelatorioCaixa::AcrescimosVendas: return ConsultaCaixa::AcrescimosVendas;
    case RelatorioCaixa::AcrescimosVendasPorUsuario: return ConsultaCaixa::AcrescimosVendasPorUsuario;
    case RelatorioCaixa::TaxaCouvert: return ConsultaCaixa::AcrescimosVendasCouvert;
    case RelatorioCaixa::VendasCFe: return ConsultaCaixa::VendasCFe;
    case RelatorioCaixa::VendasFiado: return ConsultaCaixa::VendasFiado;
    case RelatorioCaixa::DetalheVendasDelivery: return ConsultaCaixa::DetalheVendasDelivery;
    case RelatorioCaixa::DetalheVendasRetirada: return ConsultaCaixa::DetalheVendasRetirada;
    }
    // The switch returns for each named report, so this line only satisfies the function's need
    // for a result.
    return ConsultaCaixa::Retiradas;
}

// Used for the printed title. Titles are not unique: the two discount reports share one, and so do
// the two sale details, so a title cannot serve to identify a report.
QString TituloRelatorio(RelatorioCaixa relatorio)
{
    switch (relatorio) {
    case RelatorioCaixa::Retiradas: return QStringLiteral("RELATÓRIO DE RETIRADAS");
    case RelatorioCaixa::Suprimentos: return QStringLiteral("RELATÓRIO DE SUPRIMENTOS");
    case RelatorioCaixa::DescontoVendasComCliente:
    case RelatorioCaixa::DescontoVendasSemCliente: return QStringLiteral("DESCONTO EM VENDAS");
    case RelatorioCaixa::DescontoItens: return QStringLiteral("DESCONTO NOS ITENS");
    case RelatorioCaixa::ProdutosVendidos: return QStringLiteral("PRODUTOS VENDIDOS");
    case RelatorioCaixa::LucroVenda: return QStringLiteral("LUCRO DOS PRODUTOS VENDIDOS");
    case RelatorioCaixa::ProdutosDevolvidos: return QStringLiteral("PRODUTOS DEVOLVIDOS");
    case RelatorioCaixa::ProdutosCancelados: return QStringLiteral("PRODUTOS CANCELADOS");
    case RelatorioCaixa::TotalizadorFormaPagamento: return QStringLiteral("TOTALIZADOR FORMA DE PAGAMENTO");
    case RelatorioCaixa::AcrescimosVendas: return QStringLiteral("ACRÉSCIMOS E TAXAS EM VENDAS");
    case RelatorioCaixa::AcrescimosVendasPorUsuario: return QStringLiteral("ACRÉSCIMOS E TAXAS POR ENTREGADOR");
    case RelatorioCaixa::TaxaCouvert: return QStringLiteral("TAXAS DE COUVERT");
    case RelatorioCaixa::VendasCFe: return QStringLiteral("CFE EMITIDOS");
    case RelatorioCaixa::VendasFiado: return QStringLiteral("VENDAS FIADO / CREDIÁRIO");
    case RelatorioCaixa::DetalheVendasDelivery:
    case RelatorioCaixa::DetalheVendasRetirada: return QStringLiteral("DETALHAMENTO DE VENDAS");
    }
    return {};
}

// The rows must come from ConsultaDoRelatorio(relatorio); nothing here checks that they do.
report::Document DocumentoRelatorioCaixa(RelatorioCaixa relatorio, const StatusCaixa& caixa, const db::Result& linhas)
{
    return MontaRelatorioTabela(definicao(relatorio), cabecalhoCaixa(caixa), linhas);
}

// Prints the session's figures as label and value pairs, all of them inside the title band. It
// bypasses the table builder because there are no query rows to list.
report::Document RepCaixa(const StatusCaixa& c)
{
    using report::font;
    const auto dinheiro = [](double v) { return TextoValor(v); };
    const auto numero = [](int n) { return QString::number(n); };
    // The order of this list is the order on paper. Values are turned into text right here, so the
    // document keeps no reference to the session; a new figure needs only a new pair, as the
    // band's height follows the list's size.
    const QList<std::pair<QString, QString>> campos{
        {QStringLiteral("DATA DE ABERTURA"), TextoData(c.data_abertura)},
        {QStringLiteral("DATA DE FECHAMENTO"), TextoData(c.data_fechamento)},
        {QStringLiteral("HORA DE ABERTURA"), TextoHora(c.hora_abertura)},
        {QStringLiteral("HORA DE FECHAMENTO"), TextoHora(c.hora_fechamento)},
        {QStringLiteral("CAIXA INICIAL"), dinheiro(c.valor_inicial)},
        {QStringLiteral("VENDAS MESA"), dinheiro(c.total_mesa)},
        {QStringLiteral("VENDAS DELIVERY"), dinheiro(c.total_delivery)},
        {QStringLiteral("VENDAS BALCAO"), dinheiro(c.total_balcao)},
        {QStringLiteral("VENDAS COMANDA"), dinheiro(c.total_comanda)},
        {QStringLiteral("VENDAS PDV"), dinheiro(c.total_pdv)},
        {QStringLiteral("DESCONTOS"), dinheiro(c.total_descontos)},
        {QStringLiteral("TX. SERVIÇO / ENTREGA"), dinheiro(c.acrescimo_venda)},
        {QStringLiteral("COUVERT ARTÍSTICO"), dinheiro(c.valor_couvert)},
        {QStringLiteral("DINHEIRO"), dinheiro(c.total_pagamento_dinheiro)},
        {QStringLiteral("CARTAO DÉBITO"), dinheiro(c.total_pagamento_debito)},
        {QStringLiteral("CARTÃO CRÉDITO"), dinheiro(c.total_pagamento_credito)},
        {QStringLiteral("CHEQUE"), dinheiro(c.total_pagamento_cheque)},
        {QStringLiteral("CREDIÁRIO"), dinheiro(c.total_pagamento_fiado)},
        {QStringLiteral("OUTRA FORMA"), dinheiro(c.total_pagamento_outra)},
        {QStringLiteral("RETIRADA"), dinheiro(c.total_retirada)},
        {QStringLiteral("SUPRIMENTO"), dinheiro(c.total_suprimento)},
        {QStringLiteral("OUTROS CRÉDITOS"), dinheiro(c.total_outros_creditos)},
        {QStringLiteral("OUTROS DÉBITOS"), dinheiro(c.total_outros_debitos)},
        {QStringLiteral("ESTORNO DE VENDAS"), dinheiro(c.total_estorno)},
        {QStringLiteral("SALDO ATUAL"), dinheiro(c.saldo)},
        {QStringLiteral("SALDO INFORMADO"), dinheiro(c.total_informado)},
        {QStringLiteral("DIFERENÇA"), dinheiro(c.diferenca)},
        {QStringLiteral("STATUS"), c.desc_status},
        {QStringLiteral("USUÁRIO"), c.nome_usuario},
        {QStringLiteral("USUÁRIO FECH."), c.nome_usuario_fechamento},
        {QStringLiteral("TERMINAL"), c.terminal},
        {QStringLiteral("OBSERVAÇÃO"), c.observacao},
        {QStringLiteral("QTD. VENDAS MESA"), numero(c.qtde_vendas_mesa)},
        {QStringLiteral("QTD. VENDAS DELIVERY"), numero(c.qtde_vendas_delivery)},
        {QStringLiteral("QTD. VENDAS BALCAO"), numero(c.qtde_vendas_balcao)},
        {QStringLiteral("QTD. VENDAS COMANDA"), numero(c.qtde_vendas_comanda)},
        {QStringLiteral("QTD. VENDAS PDV"), numero(c.qtde_vendas_pdv)}};
    constexpr double kLinha = 4;
    report::Document doc(report::PageFormat::roll(80));
    const double w = doc.contentWidth();
    // With the 37 pairs above the band is 8 + 4 × 37 = 156 mm high; the last pair starts at 7 + 4
    // × 36 = 151 and ends at 155.
    report::Band& titulo = doc.addTitle(8 + kLinha * campos.size());
    titulo.text(QRectF(0, 0, w, 6), QStringLiteral("RESUMO DE CAIXA")).font(font(10, true)).align(Qt::AlignCenter);
    for (int k = 0; k < campos.size(); ++k) {
        const double y = 7 + kLinha * k;
        // Labels get the first 40 mm and values the rest of the width, aligned right so that the
        // amounts line up at the edge.
        titulo.text(QRectF(0, y, 40, kLinha), campos[k].first).font(font(7.5, true));
        titulo.text(QRectF(40, y, w - 40, kLinha), campos[k].second).font(font(7.5)).align(Qt::AlignRight | Qt::AlignVCenter);
    }
    return doc;
}

}  // namespace qvx::caixa
