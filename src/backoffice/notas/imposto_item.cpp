/*
 * Computes an invoice item's amounts and taxes and picks its CFOP, with no state beyond a constant
 * table of codes. The calculation works on its own copy of the row: subtotal, discount percentage
 * and total come first, because the taxes are then reckoned on that total. One test of the regime
 * decides between CST and CSOSN both for the code taxed and for the group it belongs to, so the
 * two cannot disagree.
 */
#include "backoffice/notas/imposto_item.h"

namespace qvx::backoffice {

namespace {

// Ties go to the even cent: 0.1250 becomes 0.12 and 0.1350 becomes 0.14.
Amount impostoItemCentavos(Amount valor)
{
    return valor.rounded(2, RoundingMode::HalfEven);
}

// Above the Simples sub-limit (2) the company issues with the normal regime's (3) CST.
bool porCst(int regime)
{
    return regime == 3 || regime == 2;
}

}  // namespace

const issuing::CodigosICMS& CodigosICMSNotaSaida()
{
    // CST and CSOSN can share a list because their lengths differ: "90" and "900" stay distinct.
    static const issuing::CodigosICMS codigos{
        {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("70"), QStringLiteral("90"),
         QStringLiteral("900")},
        {QStringLiteral("20"), QStringLiteral("70"), QStringLiteral("90"), QStringLiteral("900")}};
    return codigos;
}

QString CodigoICMSItem(int regime, int cst, int csosn)
{
    // The padding matters because codes are compared as text: CST 0 must become "00" to be found
    // among the taxed codes.
    if (porCst(regime))
        return QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(csosn, 3, 10, QLatin1Char('0'));
}

bool CfopSemICMS(const QString& cfop)
{
    return cfop == QLatin1String("1917") || cfop == QLatin1String("2917");
}

GrupoICMS GrupoICMSItem(int regime, int cst, int csosn)
{
    // Every branch of this switch returns, so a CSOSN regime never falls through to the CST table
    // below.
    if (!porCst(regime)) {
        switch (csosn) {
        case 201:
        case 202:
        case 203: return {false, true};
        case 900: return {true, true};
        default: return {};
        }
    }
    switch (cst) {
    case 0:
    case 20:
    case 51: return {true, false};
    case 10:
    case 70:
    case 90: return {true, true};
    case 30: return {false, true};
    default: return {};
    }
}

AcrescimosBaseICMS AcrescimosBaseICMSItem(int transp_modalidade, bool consumidor_final, Amount frete, Amount seguro,
                                          Amount ipi)
{
    return {transp_modalidade == 0 ? frete + seguro : Amount(), consumidor_final ? ipi : Amount()};
}

Amount BaseOperacaoICMS(Amount valor_total, const AcrescimosBaseICMS& acrescimos)
{
    return valor_total + acrescimos.frete_base + acrescimos.ipi_base;
}

CalculoItemNota CalculaItemNota(CalculoItemNota linha, int regime)
{
    const Amount subtotal = issuing::ValorProduto(linha.quantidade, linha.valor_unitario);
    linha.valor_subtotal = subtotal;

    const Amount bruto = subtotal + linha.valor_despesas;
    const Amount cem = Amount::fromRaw(100 * Amount::kEscala);
    // A subtotal of 100.00 with expenses of 10.00 and a discount of 11.00 gives 10 percent and a
    // total of 99.00. A gross value of zero or less takes 100 percent, which avoids dividing by
    // zero.
    linha.valor_desconto_perc =
        bruto > Amount() ? issuing::Proporcao(linha.valor_desconto, bruto, cem, Amount::kCasas) : cem;
    linha.valor_total = impostoItemCentavos(subtotal - linha.valor_desconto + linha.valor_despesas);

    // The subtotal, percentage and total are already refreshed here; just the tax columns keep
    // their previous values.
    if (!linha.efetuar_calculos)
        return linha;

    const QString codigo = CodigoICMSItem(regime, linha.cst, linha.csosn);
    const issuing::ImpostoICMS icms =
        issuing::CalcularICMS(CodigosICMSNotaSaida(), codigo, linha.icms_aliq,
                              BaseOperacaoICMS(linha.valor_total, {linha.frete_base, linha.ipi_base}),
                              linha.icms_aliq_reducao);
    const auto doisDigitos = [](int cst) { return QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0')); };
    const issuing::ImpostoPisCofins pis =
        issuing::CalcularPIS(doisDigitos(linha.cst_pis), linha.pis_aliq, linha.valor_total);
    const issuing::ImpostoPisCofins cofins =
        issuing::CalcularCOFINS(doisDigitos(linha.cst_cofins), linha.cofins_aliq, linha.valor_total);

    linha.valor_base_icms = impostoItemCentavos(icms.vBC);
    linha.valor_icms = icms.valor;
    // PIS and COFINS share one base column. It is filled from the COFINS result, and both
    // calculations receive the same item total, without freight or IPI.
    linha.valor_base_pis_cofins = cofins.vBC;
    linha.valor_pis = pis.valor;
    linha.valor_cofins = cofins.valor;
    // an untaxed code's whole base would be a figure its document does not carry
    if (CfopSemICMS(linha.cfop) || !GrupoICMSItem(regime, linha.cst, linha.csosn).proprio) {
        // Only the ICMS pair is cleared, and PIS and COFINS stand. CST 30, which carries just the
        // ST, stores zero in both.
        linha.valor_base_icms = Amount();
        linha.valor_icms = Amount();
    }
    return linha;
}

QString CfopItemNota(const ContextoNotaItem& contexto, const CfopsProduto& produto, const QString& atual)
{
    const bool mesma = contexto.mesma_uf_cliente;
    QString cfop = atual;
    switch (contexto.finalidade_nota) {
    case 0:
        cfop = mesma ? produto.consumidor : produto.venda_outra_uf;
        break;
    case 3:
        cfop = mesma ? produto.devolucao : produto.devolucao_outra_uf;
        break;
    case 9:
        cfop = mesma ? produto.garantia : produto.garantia_outra_uf;
        break;
    default:
        break;
    }
    // A blank product CFOP goes straight to the invoice's: a devolution to another state does not
    // try the same-state code first.
    if (cfop.trimmed().isEmpty())
        cfop = contexto.cfop_nota;
    return cfop.trimmed();
}

}  // namespace qvx::backoffice
