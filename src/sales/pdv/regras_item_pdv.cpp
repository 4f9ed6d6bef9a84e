/*
 * Decides whether an item may be sold, at what unit price and for what line total, and words the
 * failures of a scale reading. The functions keep no state and read no database: the product's
 * stock, wholesale terms and quantity already in the sale come in a ProdutoPdv read beforehand, so
 * the answers are as current as that reading.
 */
#include "sales/pdv/regras_item_pdv.h"

#include "platform/dispositivos/protocolo_balanca.h"
#include "platform/rounding.h"
#include "platform/valor_produto.h"
#include "shell/postings/preco_item.h"

namespace qvx::pdv {
namespace {

// Quantities and prices carry at most three decimals; the noise of the double is dropped.
double exato(double valor) { return roundDecimal(valor, 6); }

}  // namespace

bool QuantidadeValida(double quantidade)
{
    // A quantity of 0.0009999999 left by arithmetic becomes 0.001 and passes the minimum.
    const double q = exato(quantidade);
    return q >= kQuantidadeMinima && q <= kQuantidadeMaxima;
}

bool ValorUnitarioValido(double valor) { return valor > 0 && exato(valor) <= kValorUnitarioMaximo; }

bool EstoquePermite(const ProdutoPdv& produto, double quantidade)
{
    return !produto.proibe_estoque_negativo || exato(produto.estoque - quantidade) > 0;
}

double QuantidadeLiquidaBalanca(double peso, double tara)
{
    // With a tare of 0.200 a reading of 1.250 gives 1.050, and a reading equal to the tare gives
    // 0. A reading of 0.150 is below the tare and comes back unchanged rather than negative.
    if (tara != 0 && exato(peso) >= exato(tara))
        return roundDecimal(peso - tara, 3);
    return peso;
}

bool AtingeAtacado(const ProdutoPdv& produto, double quantidade)
{
    // The two parts are rounded separately: 2.4 in the sale and 2.4 now count as 2 + 2 = 4.
    return produto.b_venda_atacado &&
           roundDecimal(produto.quantidade_na_venda, 0) + roundDecimal(quantidade, 0) >= produto.quantidade_atacado;
}

double PrecoUnitario(const ProdutoPdv& produto, double precoEscolhido, double quantidade)
{
    return AtingeAtacado(produto, quantidade) ? produto.valor_atacado : precoEscolhido;
}

ValoresItem ValoresDoItem(double quantidade, double valor_unit, double desconto,
                          std::optional<double> desconto_promocao)
{
    ValoresItem v;
    // The test is for presence, not value, so a promotion of 0 percent also takes this path and
    // `desconto` is ignored.
    if (desconto_promocao) {
        CalculaDescontoItem(*desconto_promocao, quantidade, valor_unit, 0, v.desconto, v.total);
        return v;
    }
    // For 3 units at 2.50 with a discount of 0.50 the total is 7.00.
    v.desconto = desconto;
    // the line is what the document states: vProd rounded once, less its own discount
    v.total = roundCents(ValorProduto(quantidade, valor_unit) - desconto);
    return v;
}

QString TextoSemPesoBalanca(double codigo)
{
    using namespace dispositivos;
    QString motivo;
    // The codes are compared exactly, so the reading must arrive here unrounded and without the
    // tare taken off.
    if (codigo == kSemPeso)
        motivo = QStringLiteral("Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)");
    else if (codigo == kPesoInstavel)
        motivo = QStringLiteral("Peso instável. Faça outra leitura");
    else if (codigo == kPesoNegativo)
        motivo = QStringLiteral("Peso negativo");
    else if (codigo == kErroComunicacao)
        motivo = QStringLiteral("Erro de comunicação! Verifique se a balança está ligada e conectada ao computador e "
                                "se as configurações estão corretas.");
    else if (codigo == kSobrepeso)
        motivo = QStringLiteral("Sobrepeso");
    else
        motivo = QStringLiteral("Erro não identificado! Verifique se a balança está ligada e conectada ao computador "
                                "e se as configurações estão corretas.");
    return QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\r\n") + motivo;
}

}  // namespace qvx::pdv
