/*
 * Computes every figure of a fiscal document from a stored sale, using integer arithmetic on the
 * raw units of Amount. CalculaVenda checks the sale, sets the closing's discount against its
 * surcharge, prices each line, and records the gap to the stored total as the line's own discount
 * or surcharge. It then shares the closing among the lines, if asked, and only afterwards computes
 * the taxes, because their base is the line's final net value. Percentages and proportions go
 * through Divide, which rounds once, at the end.
 */
#include "fiscal/issuing/aritmetica_venda.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "fiscal/issuing/textos_emissao.h"
#include "platform/valor_produto.h"

namespace qvx::issuing {
namespace {

// The product of two 64-bit raw values can need up to 128 bits. __extension__ keeps pedantic
// builds from warning about the type.
__extension__ typedef __int128 Largo;

constexpr Largo kEscala = Amount::kEscala;

Largo potencia10(int n)
{
    Largo p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// numerador ÷ denominador in raw units of Amount, rounded to `casas` decimals by `modo`.
Amount Divide(Largo numerador, Largo denominador, int casas, RoundingMode modo)
{
    // Reached through Proporcao when the whole is zero; the other callers divide by a constant.
    if (denominador == 0)
        throw std::domain_error("divisão por zero");
    if (denominador < 0) {
        numerador = -numerador;
        denominador = -denominador;
    }
    // The raw step between two results of `casas` decimals. With kCasas 4 and casas 2 it is 100,
    // so a raw 12345 (1.2345) gives quotient 123 and remainder 45, and HalfUp returns 1.23.
    const Largo passo = potencia10(Amount::kCasas - casas);
    const Largo unidade = denominador * passo;
    const bool negativo = numerador < 0;
    // Rounding works on the magnitude and the sign returns at the end, so Up and HalfUp move away
    // from zero: -0.125 to two decimals by HalfUp is -0.13.
    const Largo magnitude = negativo ? -numerador : numerador;
    Largo quociente = magnitude / unidade;
    const Largo resto = magnitude % unidade;
    bool sobe = false;
    switch (modo) {
    case RoundingMode::Truncate: break;
    case RoundingMode::Up: sobe = resto > 0; break;
    case RoundingMode::HalfUp: sobe = resto * 2 >= unidade; break;
    // On an exact half only an odd quotient goes up: 0.125 stays at 0.12 and 0.135 becomes 0.14.
    case RoundingMode::HalfEven: sobe = resto * 2 > unidade || (resto * 2 == unidade && quociente % 2 == 1); break;
    }
    if (sobe)
        ++quociente;
    const Largo bruto = quociente * passo;
    // Checked while the value still has 128 bits; after the cast an overflow could no longer be
    // seen.
    if (bruto > std::numeric_limits<std::int64_t>::max())
        throw std::overflow_error("Valor fora do intervalo do tipo monetário");
    return Amount::fromRaw(static_cast<std::int64_t>(negativo ? -bruto : bruto));
}

Amount centavos(Amount valor, RoundingMode modo) { return valor.rounded(2, modo); }

// Pads to two digits, "1" to "01". An empty or non-numeric code converts to 0 and gives "00".
QString doisDigitos(const QString& codigo) { return QStringLiteral("%1").arg(codigo.toInt(), 2, 10, QLatin1Char('0')); }

QString completaComPontos(const QString& texto)
{
    // The last argument cuts longer texts, so a column is 16 characters wide whatever it holds.
    return texto.leftJustified(16, QLatin1Char('.'), true);
}


// What an item's document line finally carries: vProd less vDesc plus vOutro.
Amount liquidoDaLinha(const LinhaProduto& p) { return p.total_item - p.descto + p.outros; }

// Whether the line can take `resto` (cents, either sign) on its discount or surcharge: a
// discount never beyond the line's net, a share of the closing never below zero.
bool cabeNaLinha(const LinhaProduto& p, Amount parte, bool desconto, Amount resto)
{
    // A negative remainder arises when the rounded shares add up to more than the closing; a line
    // can only give back what its share holds.
    if (resto < Amount() && parte + resto < Amount())
        return false;
    const Amount liquido = desconto ? liquidoDaLinha(p) - resto : liquidoDaLinha(p) + resto;
    return liquido >= Amount();
}

// The remainder of apportioning the closing's discount (or surcharge) goes to the line of the
// largest net value, the first of equals, when it can take it whole; else to the next largest
// that can, and when none can, a cent at a time down the lines in that order.
void distribuiResto(QVector<LinhaProduto>& linhas, QVector<Amount>& partes, bool desconto, Amount resto)
{
    if (resto.isZero())
        return;
    // Positions are sorted, not the lines, because `linhas` and `partes` match by index. The order
    // is fixed here and not redone as cents move the net values.
    QVector<int> ordem(linhas.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return liquidoDaLinha(linhas[a]) > liquidoDaLinha(linhas[b]); });
    // Share and line change together, so the next cabeNaLinha test sees both up to date.
    const auto aplica = [&](int i, Amount valor) {
        partes[i] += valor;
        (desconto ? linhas[i].descto : linhas[i].outros) += valor;
    };
    for (const int i : ordem)
        if (cabeNaLinha(linhas[i], partes[i], desconto, resto)) {
            aplica(i, resto);
            return;
        }
    // One cent with the sign of the remainder, so each subtraction brings it closer to zero. The
    // remainder must be a whole number of cents, or the loop would step over zero; CalculaVenda
    // rounds it before the call.
    const Amount centavo = Amount::fromRaw(resto > Amount() ? Amount::kEscala / 100 : -Amount::kEscala / 100);
    while (!resto.isZero()) {
        bool deu = false;
        for (const int i : ordem) {
            if (resto.isZero())
                break;
            if (cabeNaLinha(linhas[i], partes[i], desconto, centavo)) {
                aplica(i, centavo);
                resto -= centavo;
                deu = true;
            }
        }
        // A whole pass in which no line took a cent would repeat for ever, so the sale is refused.
        if (!deu)
            throw std::runtime_error(desconto ? "O desconto do fechamento é maior que o valor dos itens da venda: "
                                                "corrija o desconto antes de emitir o documento fiscal."
                                              : "O acréscimo do fechamento não pode ser repartido entre os itens "
                                                "da venda: corrija o acréscimo antes de emitir o documento fiscal.");
    }
}

// The first of the largest values, the one that can take a rounding difference.
int maiorValor(const QVector<Amount>& valores)
{
    // An empty list also gives 0, so the caller must have at least one value; confereItens ensures
    // it for CalculaVenda.
    int alvo = 0;
    for (int i = 1; i < valores.size(); ++i)
        if (valores[i] > valores[alvo])
            alvo = i;
    return alvo;
}

// Later steps count on these checks: maiorValor needs an item, and the total above zero is the
// fallback divisor when the closing is shared out.
void confereItens(const DadosVenda& dados)
{
    if (dados.produtos.isEmpty())
        throw std::runtime_error("A venda não tem itens ativos: não há documento fiscal a emitir.");
    for (const ItemVenda& item : dados.produtos)
        if (item.Quant.isZero())
            throw std::runtime_error(QStringLiteral("O item %1 (%2) da venda está com quantidade zero: "
                                                    "corrija o item antes de emitir o documento fiscal.")
                                         .arg(item.nItem)
                                         .arg(item.descricao)
                                         .toStdString());
    if (dados.cabecalho.total_venda <= Amount())
        throw std::runtime_error("O total dos itens da venda é zero: não há documento fiscal a emitir.");
}

}  // namespace

Amount Multiplica(Amount a, Amount b, RoundingMode modo)
{
    // Both raw values carry the scale, so their product carries it twice and one division removes
    // the excess: at scale 10000, 2 x 1.5 is 20000 x 15000 / 10000 = 30000, or 3.
    return Divide(Largo(a.raw()) * b.raw(), kEscala, Amount::kCasas, modo);
}

Amount ValorProduto(Amount quantidade, Amount unitario)
{
    // the one rule the sale's stored items follow too
    return Amount::fromRaw(ProdutoEmCentavos(quantidade.raw(), unitario.raw()) * (Amount::kEscala / 100));
}

Amount Percentual(Amount percentual, Amount base, int casas, RoundingMode modo)
{
    // The extra 100 turns the percentage into a fraction: 18% of 50.00 gives 9.00.
    return Divide(Largo(percentual.raw()) * base.raw(), 100 * kEscala, casas, modo);
}

Amount Proporcao(Amount parte, Amount todo, Amount valor, int casas, RoundingMode modo)
{
    // The scales of part and whole cancel out, leaving the result in raw units. Multiplying first
    // means a single rounding: 30 of 100 applied to 10.00 is 3.00.
    return Divide(Largo(parte.raw()) * valor.raw(), todo.raw(), casas, modo);
}

const CodigosICMS& CodigosICMSNFCe()
{
    // "20" and "90" stand in both lists, so they are taxed, and on a reduced base.
    static const CodigosICMS codigos{
        {QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("90"), QStringLiteral("0"), QStringLiteral("101")},
        {QStringLiteral("20"), QStringLiteral("90")}};
    return codigos;
}

ImpostoICMS CalcularICMS(const CodigosICMS& codigos, const QString& cst, Amount aliquota, Amount base, Amount redBc,
                         RoundingMode modo)
{
    // An untaxed code keeps the full base but has no reduction and no tax.
    if (!codigos.tributados.contains(cst))
        return {base, {}, {}};
    const bool reduzida = codigos.reduzidos.contains(cst);
    const Amount cem = Amount::fromRaw(100 * Amount::kEscala);
    // What remains after the reduction is taxed: a base of 200.00 with a reduction of 30% gives
    // 140.00.
    const Amount tributada = reduzida ? Divide(Largo(base.raw()) * (cem - redBc).raw(), 100 * kEscala, Amount::kCasas, modo) : base;
    Amount valor = Percentual(aliquota, tributada, Amount::kCasas, modo);
    const Amount umCentavo = Amount::fromRaw(Amount::kEscala / 100);
    // A tax above zero but under a cent becomes one cent instead of possibly rounding to nothing:
    // 7% of 0.05 is 0.0035 and is charged as 0.01. A zero rate stays zero.
    if (valor > Amount() && valor < umCentavo)
        valor = umCentavo;
    // The tax was taken from the base before its rounding to cents, so recomputing it from the
    // returned base can differ slightly.
    return {centavos(tributada, modo), reduzida ? redBc : Amount(), centavos(valor, modo)};
}

ImpostoICMS CalcularICMS(const QString& cst, Amount aliquota, Amount base, Amount redBc, RoundingMode modo)
{
    return CalcularICMS(CodigosICMSNFCe(), cst, aliquota, base, redBc, modo);
}

// The code has no part in the result; the full base is taxed at the given rate, and a rate of zero
// gives zero.
ImpostoPisCofins CalcularPIS(const QString&, Amount aliquota, Amount base, RoundingMode modo)
{
    return {base, Percentual(aliquota, base, 2, modo)};
}

ImpostoPisCofins CalcularCOFINS(const QString& cst, Amount aliquota, Amount base, RoundingMode modo)
{
    return CalcularPIS(cst, aliquota, base, modo);
}

Amount VendaCalculada::TotalProdutos() const
{
    Amount total;
    for (const LinhaProduto& p : produtos)
        total += p.total_item;
    return total;
}

DescontoAcrescimo CompensaDescontoAcrescimo(Amount desconto, Amount acrescimo)
{
    // With one side zero or negative there is nothing to set off, and both return unchanged.
    // Otherwise only the difference survives: 10.00 against 4.00 leaves a discount of 6.00, and
    // equal values leave two zeros.
    if (desconto <= Amount() || acrescimo <= Amount())
        return {desconto, acrescimo};
    if (desconto < acrescimo)
        return {Amount(), acrescimo - desconto};
    return {desconto - acrescimo, Amount()};
}

QString TextoRecebiveis(const QVector<ReceberVenda>& creceber)
{
    // Without receivables not even the heading is written, so the additional information starts
    // with the taxes.
    if (creceber.isEmpty())
        return {};
    QString texto = QStringLiteral("Documento    Vencimento    Valor;");
    for (const ReceberVenda& r : creceber)
        texto += completaComPontos(r.documento) + completaComPontos(r.data_vencimento.toString(QStringLiteral("dd/MM/yyyy")))
                 + QStringLiteral("R$ ") + reais(r.valor) + QLatin1Char(';');
    return texto + QStringLiteral(" ;");
}

QString TextoTributos(Amount federal, Amount estadual, Amount municipal)
{
    return QStringLiteral(" Federal R$ ") + reais(federal) + QStringLiteral(" ;Estadual R$ ") + reais(estadual)
           + QStringLiteral(" ;Municipal R$ ") + reais(municipal);
}

VendaCalculada CalculaVenda(const DadosVenda& dados, RoundingMode modo, bool rateiaFechamento,
                            bool cstAcimaDoSublimite)
{
    confereItens(dados);
    const CabecalhoVenda& cab = dados.cabecalho;
    // From here on D and A are not both above zero, so at most one of them is shared among the
    // lines.
    const auto [D, A] = CompensaDescontoAcrescimo(cab.Descto, cab.Acresc);
    const Amount T = cab.total_venda;

    // Every figure of an item is the authority's: vProd is quantity x vUnCom as written, what
    // the sale charged apart from that is the item's vDesc or vOutro, so that the items add up
    // to exactly what the sale stored.
    VendaCalculada v;
    bool totaisGravados = true;
    Amount somaLiquidos;
    QVector<Amount> liquidos;
    for (const ItemVenda& item : dados.produtos) {
        LinhaProduto p;
        p.nItem = item.nItem;
        p.codigo = item.codigo;
        p.EAN = item.EAN;
        p.descricao = item.descricao;
        p.NCM = item.NCM;
        p.CFOP = item.CFOP;
        p.CEST = item.CEST;
        p.unidade = item.Unidade;
        p.quantidade = item.Quant;
        // the price charged when the sale stored both it and the total; else the total over
        // the quantity the query gives
        const bool comPreco = item.Total && item.Preco > Amount();
        p.unitario = centavos(comPreco ? item.Preco : item.Unitario, modo);
        p.total_item = ValorProduto(item.Quant, p.unitario);
        const Amount liquido = item.Total ? centavos(*item.Total, modo) : p.total_item;
        // One item without a stored total turns this off for the whole sale: the cents correction
        // is skipped, and T becomes the basis of the shares and of totalNota.
        totaisGravados = totaisGravados && item.Total.has_value();
        liquidos << liquido;
        somaLiquidos += liquido;

        p.ICMS_Origem = item.ICMS_Origem;
        // Regime 3, or regime 2 when the caller sets cstAcimaDoSublimite, uses the two-digit CST;
        // otherwise the CSOSN goes in as stored. CalcularICMS later looks up this same code.
        const bool porCST = cab.Regime == 3 || (cstAcimaDoSublimite && cab.Regime == 2);
        p.ICMS_CSTCSOSN = porCST ? doisDigitos(item.ICMS_CST) : item.ICMS_CSOSN;
        p.ICMS_Perc = centavos(item.ICMS_Perc, modo);
        p.PIS_CST = doisDigitos(item.PIS_CST);
        p.PIS_Perc = centavos(item.PIS_Perc, modo);
        p.COFINS_CST = doisDigitos(item.COFINS_CST);
        p.COFINS_Perc = centavos(item.COFINS_Perc, modo);
        p.RedBc = item.RedBc;
        p.RedBcSt = item.RedBcSt;
        p.codigo_anp = item.codigo_anp;
        v.produtos << p;
    }
    // items stored with more than two decimals: their total in cents is the sale's, the
    // largest item takes the difference of rounding each one
    const Amount totalItens = cab.total_itens.isZero() ? T : cab.total_itens;
    // Two items stored at 1.005 become 1.01 each by HalfUp, 2.02 in all; if the sale stored 2.01,
    // the first of them takes the -0.01.
    if (totaisGravados && !totalItens.isZero())
        liquidos[maiorValor(liquidos)] += totalItens - somaLiquidos;
    for (int i = 0; i < v.produtos.size(); ++i) {
        LinhaProduto& p = v.produtos[i];
        // Three units at 3.33 make 9.99; with a stored total of 10.00 the line gets a surcharge of
        // 0.01. The net value thus equals liquidos[i] before any share of the closing.
        const Amount diferenca = p.total_item - liquidos[i];
        if (diferenca > Amount())
            p.descItem = diferenca;
        else
            p.acrescItem = Amount() - diferenca;
    }

    // Not zero in either case, since confereItens demanded T above zero and totalItens falls back
    // to T, so Proporcao can divide by it.
    const Amount baseRateio = totaisGravados ? totalItens : T;
    Amount somaD, somaA;
    QVector<Amount> partesD(v.produtos.size()), partesA(v.produtos.size());
    for (int i = 0; i < v.produtos.size(); ++i) {
        LinhaProduto& p = v.produtos[i];
        // Lines keep only their own differences here; the closing then appears just in the
        // subtotals and in totalNota.
        if (!rateiaFechamento) {
            p.descto = p.descItem;
            p.outros = p.acrescItem;
            continue;
        }
        if (D > Amount())
            partesD[i] = Proporcao(liquidos[i], baseRateio, D, 2, modo);
        if (A > Amount())
            partesA[i] = Proporcao(liquidos[i], baseRateio, A, 2, modo);
        somaD += partesD[i];
        somaA += partesA[i];
        p.descto = p.descItem + partesD[i];
        p.outros = p.acrescItem + partesA[i];
    }
    if (rateiaFechamento) {
        // Rounded shares rarely add up exactly: 1.00 over three lines of 10.00 gives 0.33 each by
        // HalfUp, and the missing 0.01 goes to the first line.
        distribuiResto(v.produtos, partesD, true, centavos(D - somaD, modo));
        distribuiResto(v.produtos, partesA, false, centavos(A - somaA, modo));
    }

    // Runs after distribuiResto because the base needs each line's final discount and surcharge.
    // Lines and stored items were added in the same order, so one index serves both.
    for (int i = 0; i < v.produtos.size(); ++i) {
        LinhaProduto& p = v.produtos[i];
        const ItemVenda& item = dados.produtos[i];
        // what the item finally costs: an unconditional discount leaves the base, a
        // surcharge enters it
        const Amount base = p.total_item - p.descto + p.outros;

        // Each level is rounded to cents by itself, so the three sale totals add up to vLei12741
        // exactly.
        const Amount estadual = Percentual(item.ALIQESTADUAL, base, 2, modo);
        const Amount municipal = Percentual(item.ALIQMUNICIPAL, base, 2, modo);
        const Amount federal = Percentual(item.ALIQFEDERAL, base, 2, modo);
        v.vTribEst += estadual;
        v.vTribMun += municipal;
        v.vTribFed += federal;
        p.vTrib12741 = centavos(estadual + municipal + federal, modo);
        v.vLei12741 += p.vTrib12741;

        const ImpostoICMS icms = CalcularICMS(p.ICMS_CSTCSOSN, p.ICMS_Perc, base, centavos(item.RedBc, modo), modo);
        p.ICMS_vBC = icms.vBC;
        p.ICMS_pRedBC = icms.pRedBC;
        p.ICMS_Valor = icms.valor;

        const ImpostoPisCofins pis = CalcularPIS(p.PIS_CST, p.PIS_Perc, base, modo);
        p.PIS_vBC = pis.vBC;
        p.PIS_Valor = pis.valor;
        const ImpostoPisCofins cofins = CalcularCOFINS(p.COFINS_CST, p.COFINS_Perc, base, modo);
        p.COFINS_vBC = cofins.vBC;
        p.COFINS_vBCProd = cofins.vBC;
        p.COFINS_Valor = cofins.valor;
    }

    v.descSubtotal = D;
    v.acrescSubtotal = A;
    v.totalVenda = T;
    // The closing enters whether or not it was shared among the lines, so the total does not
    // depend on rateiaFechamento.
    v.totalNota = (totaisGravados ? totalItens : T) + A - D;
    v.infAdicCFe = TextoRecebiveis(dados.creceber) + TextoTributos(v.vTribFed, v.vTribEst, v.vTribMun);

    for (const PagamentoVenda& pg : dados.pagtos) {
        v.pagamentos << LinhaPagamento{pg.formaPagto, pg.Valor, pg.admCartao, pg.nPagto, pg.descricao};
        v.totalTroco += pg.troco;
    }
    return v;
}

}  // namespace qvx::issuing
