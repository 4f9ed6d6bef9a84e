/*
 * Decides what the table screen allows and accepts, working only from the values it is given.
 * RegrasAcoesMapa turns a map row's state into action flags, and the other functions check or
 * price what was typed. PrecoRegra70 gives the raised unit price and MarcaRegra70 the flag that
 * goes with it, so both must keep the same 0.7 limit.
 */
#include "restaurant/mesas/regras_mesa.h"

#include <cmath>

#include "restaurant/itens/preco_item_fracionado.h"
#include "sales/balcao/regras_balcao.h"
#include "shell/situacao_restaurante.h"
#include "shell/situacao_venda.h"

namespace qvx::restaurante {

AcoesMapa RegrasAcoesMapa(const EstadoLinhaMapa& linha)
{
    AcoesMapa a;
    if (linha.mapaVazio)
        return a;
    const int s = linha.situacao;
    // Table and sale states share one integer, so both enums are compared with the same value.
    const bool reservada = s == CodigoSituacao(SituacaoMesa::Reservada);
    const bool aberta = s == CodigoSituacao(SituacaoVenda::Aberta);
    const bool preFechada = s == CodigoSituacao(SituacaoVenda::PreFechada);
    a.abrir = reservada;
    a.preFechar = a.fechar = reservada || aberta || preFechada;
    a.enviarProducao = a.pagamentoAntecipado = a.juntar = aberta;
    a.reabrir = preFechada;
    a.cancelarVenda = aberta || preFechada;
    a.inserirItem = aberta;
    a.reservar = reservada || aberta;
    a.titulo = aberta || preFechada;
    a.clientes = aberta;
    a.liberar = s == kSituacaoAguardandoLimpeza;
    a.acoesItem = aberta && linha.itensPresentes;
    a.transferirItem = aberta && linha.itensPresentes && !linha.lancamentoPendente && linha.mesa;
    a.transferirMesa = aberta && linha.mesa;
    return a;
}

bool ComandaNoIntervalo(int numero, int inicio, int fim) { return numero >= inicio && numero <= fim; }

QString ValidaQuantidadePreco(double quantidade, double valorUnitario)
{
    // Compared in thousandths so that 0.001 typed is not lost to binary rounding.
    const qlonglong milesimos = qRound64(quantidade * 1000.0);
    // The first test catches what rounding would let through: 0.0006 rounds to 1 thousandth but is
    // still under 0.001. The 1e-9 margin keeps a typed 0.001 valid.
    if (quantidade < 0.001 - 1e-9 || milesimos < 1 || milesimos > 999999000LL)
        return QStringLiteral("Quantidade inválida!");
    if (!(valorUnitario > 0) || valorUnitario > 99999999.0)
        return QStringLiteral("Valor unitário inválido!");
    return {};
}

std::optional<double> PrecoRegra70(double quantidade, double valorBase)
{
    if (!(quantidade > 0 && quantidade < 0.7))
        return std::nullopt;
    // on the quantity as the item's column keeps it (thousandths), a price in cents
    const long long milesimos = std::llround(quantidade * 1000);
    // A quantity such as 0.0004 passes the test above yet rounds to 0 thousandths, which would be
    // a zero divisor in the price.
    if (milesimos <= 0)
        return std::nullopt;
    // For 0.5 at a base of 10.00 the unit price is 14.00, so the line costs 7.00.
    return PrecoSetentaPorCento(valorBase, milesimos, 1000);
}

bool MarcaRegra70(bool regraTipo, bool regraProduto, double quantidade)
{
    return regraTipo && regraProduto && quantidade < 0.7;
}

pdv::Interpretacao InterpretaCodigoMesa(const QString& texto, const pdv::ConfigEtiqueta& config)
{
    const QString codigo = texto.trimmed();
    if (codigo.isEmpty())
        return {};
    if (pdv::EhEtiquetaPesavel(codigo, config))
        return balcao::InterpretaCodigoBalcao(codigo, config);
    pdv::CodigoDigitado d;
    d.codigo = codigo;
    return {d, {}};
}

}  // namespace qvx::restaurante
