/*
 * Computes an outgoing invoice's shares and totals and decides which input and actions are
 * acceptable. Everything works on its arguments alone, with no state kept between calls beyond
 * constant lookup lists. The checks named Recusa share one convention: an empty string means
 * accepted, and any other text is the message for the user. Amounts are doubles, so the order in
 * which they are summed and rounded matters to the last cent.
 */
#include "backoffice/notas/regras_nota_saida.h"

#include <QStringList>
#include <numeric>

#include "platform/rounding.h"

namespace qvx::backoffice {

// Works in two passes: each item first gets its own share, then one item absorbs the difference to
// the header amount. Freight of 10.00 over three items of equal weight gives 3.33 each, 9.99 in
// all, and the missing 0.01 makes item 1 carry 3.34.
std::vector<CotaRateio> RateiaFreteSeguro(const std::vector<ItemRateio>& itens, double frete, double seguro,
                                          double valor_produtos, Rateio modo)
{
    const auto arredonda = [modo](double v) { return modo == Rateio::Centavos ? roundCents(v) : v; };
    std::vector<CotaRateio> cotas;
    if (itens.empty())
        return cotas;
    // Keeps the division defined. If the items' totals are zero as well, every share by value is 0
    // and the whole amount reaches one item through the correction at the end.
    const double produtos = valor_produtos == 0 ? 0.01 : valor_produtos;
    const double peso = std::accumulate(itens.begin(), itens.end(), 0.0,
                                        [](double s, const ItemRateio& i) { return s + i.peso_bruto; });
    double somaFrete = 0, somaSeguro = 0;
    std::size_t primeiro = 0;
    for (std::size_t k = 0; k < itens.size(); ++k) {
        const ItemRateio& i = itens[k];
        CotaRateio c;
        c.item = i.item;
        // The choice is made once for the whole list, by the total weight: as soon as something
        // weighs, an item of weight 0 gets no freight from this line, whatever its value.
        c.frete = arredonda(peso > 0 ? frete * i.peso_bruto / peso : frete * i.valor_total / produtos);
        c.seguro = arredonda(seguro * i.valor_total / produtos);
        somaFrete += c.frete;
        somaSeguro += c.seguro;
        // Remembers a position, not an item number, since the items may come in any order. It
        // stays 0 when no item is numbered 1.
        if (i.item == 1)
            primeiro = k;
        cotas.push_back(c);
    }
    // The inner rounding removes binary noise from the difference (10 - 9.99 is not exactly 0.01)
    // and the outer one does the same for the sum. Under SemArredondar neither rounds, and the
    // correction is just what the plain division left over.
    cotas[primeiro].frete = arredonda(cotas[primeiro].frete + arredonda(frete - somaFrete));
    cotas[primeiro].seguro = arredonda(cotas[primeiro].seguro + arredonda(seguro - somaSeguro));
    return cotas;
}

// For one item with a total of 105, expenses of 10 and a discount of 5, the products are 105 - 10
// + 5 = 100. With freight 10, insurance 2, ICMS-ST 3 and IPI 4, the invoice total is 10 + 105 + 2
// + 3 + 4 = 124. Without items, only freight and insurance remain in the total.
TotaisNotaSaida AtualizaTotalNota(const std::vector<ItemTotal>& itens, double frete, double seguro)
{
    TotaisNotaSaida t;
    double somaItens = 0;
    for (const ItemTotal& i : itens) {
        t.valor_icms += i.valor_icms;
        t.valor_base_icms += i.valor_base_icms;
        t.valor_icms_sub += i.valor_icms_sub;
        t.valor_base_icms_sub += i.valor_base_icms_sub;
        t.valor_ipi += i.valor_ipi;
        t.valor_despesas += i.valor_despesas;
        t.valor_desconto += i.valor_desconto;
        t.valor_pis += i.valor_pis;
        t.valor_cofins += i.valor_cofins;
        // the item's vProd as its document states it (quantity × price rounded once, halves up)
        t.valor_produtos += i.valor_total - i.valor_despesas + i.valor_desconto;
        somaItens += i.valor_total;
    }
    // Rounding comes after the loop, so fractions of a cent add up across items before being cut.
    // A new summed field must be added to this list too, or it would stay unrounded.
    for (double* v : {&t.valor_icms, &t.valor_base_icms, &t.valor_icms_sub, &t.valor_base_icms_sub, &t.valor_ipi,
                      &t.valor_despesas, &t.valor_desconto, &t.valor_pis, &t.valor_cofins, &t.valor_produtos})
        *v = roundCents(*v);
    t.valor_icms_retido = 0;
    // ICMS-ST and IPI enter already rounded, so the total agrees with the header fields, while the
    // items' sum is still unrounded.
    t.valor_total = roundCents(frete + somaItens + seguro + t.valor_icms_sub + t.valor_ipi);
    return t;
}

bool FinalidadeSaida(int finalidade)
{
    return finalidade == 0 || finalidade == 3 || finalidade == 9;
}

// With purpose 0, "5102" passes and "1202" is refused; with purpose 4 both pass. An empty CFOP is
// refused for the exit purposes, since it starts with neither digit.
QString RecusaCfopFinalidade(const QString& cfop, int finalidade)
{
    if (FinalidadeSaida(finalidade) && !cfop.startsWith(QLatin1Char('5')) && !cfop.startsWith(QLatin1Char('6')))
        return QStringLiteral("O CFOP informado não é de saída!");
    return {};
}

bool CfopExigeDocReferenciado(const QString& cfop)
{
    // The whole code must match after trimming, not a prefix: "5202" is in the list and "5102" is
    // not.
    static const QStringList exigem = {
        QStringLiteral("5201"), QStringLiteral("5202"), QStringLiteral("5410"), QStringLiteral("5411"),
        QStringLiteral("5412"), QStringLiteral("5413"), QStringLiteral("5555"), QStringLiteral("5556"),
        QStringLiteral("6201"), QStringLiteral("6202"), QStringLiteral("6410"), QStringLiteral("6412"),
        QStringLiteral("6413"), QStringLiteral("6555"), QStringLiteral("6556")};
    return exigem.contains(cfop.trimmed());
}

QString MensagemCfopExigeDocReferenciado(const QString& cfop)
{
    return QStringLiteral("O CFOP %1 exige que seja informadas as chaves dos documentos fiscais referenciados!")
        .arg(cfop.trimmed());
}

bool UfPlacaValida(const QString& uf)
{
    // The literals are joined before the split, so the space that ends the first one is what keeps
    // SE and SP apart.
    static const QStringList ufs = QStringLiteral(
                                       "AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE "
                                       "SP TO EX")
                                       .split(QLatin1Char(' '));
    return uf.isEmpty() || ufs.contains(uf);
}

QString InfoComplementarNota(int regime, const QString& digitada)
{
    if (regime == 3)
        return digitada;
    // The typed text is dropped here, not appended. The lines are separated by a bare carriage
    // return.
    return QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES\r"
                          "NACIONAL, NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS,\r"
                          "DE ISS E DE IPI");
}

// An "NFE" document is judged by the length of its key alone, so 43 characters are refused and 44
// pass, and the two numbers are ignored. Any other type ignores the key and needs both numbers
// positive; the ECF is checked first, so its message wins when both are missing.
QString RecusaDocReferenciado(const QString& tipo_doc, const QString& chave, int numero_ecf, int numero_cupom)
{
    if (tipo_doc == QLatin1String("NFE"))
        return chave.trimmed().size() < 44 ? QStringLiteral("A chave da NFe/SAT é inválida!") : QString();
    if (numero_ecf <= 0)
        return QStringLiteral("Informe o número do ECF!");
    if (numero_cupom <= 0)
        return QStringLiteral("Informe o número do cupom!");
    return {};
}

QString RecusaDuplicata(double valor)
{
    // Zero and negative values are refused, and so is NaN, for which the comparison is false.
    return valor > 0 ? QString() : QStringLiteral("Valor inválido");
}

QString TextoSituacaoNotaSaida(int situacao)
{
    switch (situacao) {
    case kNotaEmDigitacao: return QStringLiteral("EM DIGITAÇÃO");
    case kNotaAutorizada: return QStringLiteral("AUTORIZADA");
    case kNotaCancelada: return QStringLiteral("CANCELADA");
    }
    // A state without a text of its own gives an empty string.
    return {};
}

// Deleting, saving and sending need the typing state, while e-mail needs the authorised one.
// Cancelling and correcting also need it, but tell an invoice already cancelled from one not yet
// sent. Printing alone accepts two states, authorised and cancelled. The switch has no default, so
// compilers can warn when a new action is left out.
QString RecusaAcaoNotaSaida(AcaoNotaSaida acao, int situacao)
{
    switch (acao) {
    case AcaoNotaSaida::Excluir:
        return situacao == kNotaEmDigitacao
                   ? QString()
                   : QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!");
    case AcaoNotaSaida::Salvar:
        return situacao == kNotaEmDigitacao
                   ? QString()
                   : QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível sua alteração!");
    case AcaoNotaSaida::Enviar:
        return situacao == kNotaEmDigitacao
                   ? QString()
                   : QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível refazer o envio!");
    case AcaoNotaSaida::Cancelar:
        if (situacao == kNotaAutorizada)
            return {};
        return situacao == kNotaCancelada
                   ? QStringLiteral("Esta nota já foi cancelada!")
                   : QStringLiteral("Não é possível cancelar esta nota pois a mesma ainda não foi enviada à SEFAZ!");
    case AcaoNotaSaida::CartaCorrecao:
        if (situacao == kNotaAutorizada)
            return {};
        return situacao == kNotaCancelada
                   ? QStringLiteral("Esta nota já foi cancelada!")
                   : QStringLiteral("Não é possível emitir carta de correção para esta nota pois a mesma ainda "
                                    "não foi enviada à SEFAZ!");
    case AcaoNotaSaida::Imprimir:
        return situacao == kNotaAutorizada || situacao == kNotaCancelada
                   ? QString()
                   : QStringLiteral("Não é possível imprimir esta nota pois a mesma não foi enviada à SEFAZ!");
    case AcaoNotaSaida::EnviarEmail:
        return situacao == kNotaAutorizada
                   ? QString()
                   : QStringLiteral("Essa nota não foi autorizada, não será possível o envio!");
    }
    return {};
}

QString RecusaJustificativa(AcaoNotaSaida acao, const QString& texto)
{
    // Only the ends are trimmed, so inner spaces count towards the 15: 14 characters are refused
    // and 15 pass. Every action but CartaCorrecao gets the cancellation wording.
    if (texto.trimmed().size() >= 15)
        return {};
    return acao == AcaoNotaSaida::CartaCorrecao ? QStringLiteral("É necessário uma correção com  mais 15 caracteres!")
                                                : QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!");
}

}  // namespace qvx::backoffice
