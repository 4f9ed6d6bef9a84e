/*
 * Turns an incoming invoice's typed values into the ones to be stored and decides whether an item
 * or a header may be saved. No invoice data is kept between calls: the calculation takes a line by
 * value and hands back a filled copy, and the checks answer the first refusal as text, empty when
 * there is none. The calculation runs downwards, subtotal, then total, then the taxes on that
 * total, so each step needs the one before it.
 */
#include "backoffice/nota_entrada/regras_nota_entrada.h"

#include <QStringList>

#include "backoffice/notas/regras_nota_saida.h"

namespace qvx::backoffice {

namespace {

// Halves go to the even cent: 10.125 becomes 10.12 and 10.135 becomes 10.14. The subtotal rounds
// halves up instead, so the two roundings are not interchangeable.
Amount notaEntradaCentavos(Amount valor)
{
    return valor.rounded(2, RoundingMode::HalfEven);
}

}  // namespace

QString TextoSituacaoNotaEntrada(int situacao)
{
    // State 1 alone reads as launched; whatever else is stored reads as still being typed.
    return situacao == kNotaEntradaLancada ? QStringLiteral("LANÇADA") : QStringLiteral("EM DIGITAÇÃO");
}

const issuing::CodigosICMS& CodigosICMSNotaEntrada()
{
    static const issuing::CodigosICMS codigos{
        {QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("90"), QStringLiteral("101")},
        {QStringLiteral("20"), QStringLiteral("90")}};
    return codigos;
}

CalculoItemNota CalculaItemNotaEntrada(CalculoItemNota linha, int regime, bool calcula_bases)
{
    // quantity × price rounded once to cents, halves up, as the supplier's document and the
    // authority reckon the item's vProd
    const Amount subtotal = issuing::ValorProduto(linha.quantidade, linha.valor_unitario);
    linha.valor_subtotal = subtotal;
    const Amount bruto = subtotal + linha.valor_despesas;
    const Amount cem = Amount::fromRaw(100 * Amount::kEscala);
    // Discount over subtotal plus expenses: 5.00 off a gross of 200.00 gives 2.5. A gross of zero
    // or less skips the division and gives 100.
    linha.valor_desconto_perc =
        bruto > Amount() ? issuing::Proporcao(linha.valor_desconto, bruto, cem, Amount::kCasas) : cem;
    const Amount total = notaEntradaCentavos(subtotal - linha.valor_desconto + linha.valor_despesas);
    linha.valor_total = total;

    const QString codigo = CodigoICMSItem(regime, linha.cst, linha.csosn);
    const issuing::ImpostoICMS icms =
        issuing::CalcularICMS(CodigosICMSNotaEntrada(), codigo, linha.icms_aliq, total, linha.icms_aliq_reducao);
    // The codes are numbers here and have lost their leading zero; 1 must reach the PIS and COFINS
    // rules as "01".
    const auto doisDigitos = [](int cst) { return QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0')); };
    linha.valor_icms = icms.valor;
    linha.valor_pis = issuing::CalcularPIS(doisDigitos(linha.cst_pis), linha.pis_aliq, total).valor;
    linha.valor_cofins = issuing::CalcularCOFINS(doisDigitos(linha.cst_cofins), linha.cofins_aliq, total).valor;
    // The taxes above were reckoned on the total either way, so a base kept as typed does not
    // change them.
    if (calcula_bases) {
        linha.valor_base_icms = total;
        linha.valor_base_pis_cofins = total;
    }
    return linha;
}

QString RecusaItemNotaEntrada(const ItemNotaEntradaChecado& item)
{
    // Equal weights pass, so an item with both left at 0 is accepted.
    if (item.peso_liquido > item.peso_bruto)
        return QStringLiteral("O peso líquido informado deve ser menor que o peso bruto!");
    if (item.valor_desconto > 0 && item.valor_despesas > 0)
        return QStringLiteral("Não é possível informar desconto e acréscimo simultaneamente no item!");
    if (item.tipo_item == QLatin1String("C")) {
        if (item.id_composicao <= 0)
            return QStringLiteral("Não foi informado a matéria prima!");
    } else if (item.id_material <= 0) {
        return QStringLiteral("Não foi informado o material!");
    }
    return {};
}

QString RecusaCabecalhoNotaEntrada(const QVariantMap& campos)
{
    static const std::pair<const char*, const char*> obrigatorios[] = {
        {"id_empresa", "ID Empresa"},       {"id_fornecedor", "ID Fornecedor"}, {"id_usuario", "ID Usuário"},
        {"id_situacao", "Status"},          {"numero", "Número"},               {"data_emissao", "Data Emissão"},
        {"cfop", "CFOP"},                   {"tipo_pagamento", "tipo_pagamento"},
        {"transp_modalidade", "transp_modalidade"}};
    // a key or number of 0 names nothing, as an empty field
    static const QStringList semZero = {QStringLiteral("id_empresa"), QStringLiteral("id_fornecedor"),
                                        QStringLiteral("id_usuario"), QStringLiteral("numero")};
    for (const auto& [coluna, rotulo] : obrigatorios) {
        const QString nome = QString::fromLatin1(coluna);
        const QVariant v = campos.value(nome);
        // A column absent from the map counts as blank. An id_situacao or transp_modalidade of 0
        // passes, because 0 refuses only the columns in semZero.
        const bool vazio = !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()
                           || (semZero.contains(nome) && v.toLongLong() <= 0);
        if (vazio)
            return QStringLiteral("O campo obrigatório %1 não foi preenchido!").arg(QString::fromUtf8(rotulo));
    }
    if (!UfPlacaValida(campos.value(QStringLiteral("transp_placa_uf")).toString()))
        return kUfPlacaInvalida;
    return {};
}

}  // namespace qvx::backoffice
