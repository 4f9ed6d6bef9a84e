/*
 * Computes the amounts of a closing on one shared record, ValoresFechamentoMesa, and reads the
 * settings that govern them. AplicaAbertura starts the record from its valor_venda and the
 * settings; the discount functions then keep money and percent in step, and CalculaValorPago sets
 * the payments against the total. Totals and shares are worked out on request, but fee, discount,
 * rest and change are stored. After an input changes, the functions that depend on it must
 * therefore be called again.
 */
#include "restaurant/fechamento/valores_fechamento_mesa.h"

#include <cmath>

#include "platform/rounding.h"
#include "shell/settings/config_routines.h"

namespace qvx::restaurante {

// An exact half goes to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38. The service fee
// takes its tenth by another rule, in restauranteDezPorCento.
double round2(double valor) { return roundDecimal(valor, 2, RoundingMode::HalfEven); }
double round3(double valor) { return roundDecimal(valor, 3, RoundingMode::HalfEven); }

double ValoresFechamentoMesa::total_couvert() const
{
    // Two at 5.00 and one at 4.00 give 14.00.
    return round2(nro_couvert_m * couvert_m + nro_couvert_f * couvert_f);
}

double ValoresFechamentoMesa::valor_total_venda() const
{
    // Items 100.00, couvert 14.00, fee 10.00 and discount 5.00 give 119.00.
    return round2(valor_venda + total_couvert() + valor_tx - desconto);
}

double ValoresFechamentoMesa::valor_pessoa() const
{
    // Relies on total_pago_antecipado, which CalculaValorPago fills in. A total of 119.00 with
    // 19.00 in advance leaves 100.00, or 25.00 each for four people.
    const double resta = valor_total_venda() - total_pago_antecipado;
    return round2(nro_pessoas != 0 ? resta / nro_pessoas : resta);
}

double ValoresFechamentoMesa::valor_pessoa_total() const
{
    // Shares are rounded one by one and need not add up to the bill: 100.00 among three is 33.33
    // each, 99.99 together.
    return round2(nro_pessoas != 0 ? valor_total_venda() / nro_pessoas : valor_total_venda());
}

namespace {

// A tenth of an amount in cents, in whole cents: 1.15 x 0.1 is 0.115 to the database, and
// 0.12, while the double product lies just below the half.
double restauranteDezPorCento(double valor)
{
    // Whole cents first: 1.15 * 100.0 falls just under 115 as a double, and llround brings it back
    // to 115.
    const long long centavos = std::llround(valor * 100.0);
    // Adding 5 before the integer division rounds halves up: 115 gives 120 / 10 = 12, while 114
    // gives 119 / 10 = 11. Division truncates toward zero, so a negative amount is turned positive
    // first to round the same way.
    const long long taxa = centavos >= 0 ? (centavos + 5) / 10 : -((-centavos + 5) / 10);
    return static_cast<double>(taxa) / 100.0;
}

}  // namespace

double TaxaServicoAbertura(double ven_009, bool taxaLigada)
{
    // nothing to charge a fee on gives no fee, never one below zero
    return taxaLigada && ven_009 > 0 ? restauranteDezPorCento(ven_009) : 0.0;
}

double TaxaServicoAlternada(double valor_venda, double desconto, bool b_taxa_adicional, bool naoCobrar)
{
    // a discount above the items leaves nothing to charge a fee on
    if (!b_taxa_adicional || naoCobrar || valor_venda - desconto <= 0)
        return 0.0;
    // The difference is brought to cents before the tenth is taken: 50.25 less 0.50 is 49.75,
    // whose tenth 4.975 becomes 4.98.
    return restauranteDezPorCento(round2(valor_venda - desconto));
}

void AplicaDescontoPercentual(ValoresFechamentoMesa& v)
{
    // The base includes fee and couvert, not just the items: 5 % of 124.00 is 6.20. The rest and
    // the change stay as they were until CalculaValorPago runs.
    v.desconto = round2(v.base_desconto() * v.desconto_percent / 100.0);
}

void AplicaDescontoValor(ValoresFechamentoMesa& v)
{
    const double base = v.base_desconto();
    // The percent is left unrounded, so that applying it again leads back to the same money: 10.00
    // on 124.00 is kept as 8.0645...
    v.desconto_percent = base != 0 ? v.desconto / base * 100.0 : 0.0;
}

bool CalculaValorPago(ValoresFechamentoMesa& v, const fechamento::ParcelasPagamentos& parcelas)
{
    v.total_pago = parcelas.total_pagamento();
    v.total_pago_antecipado = parcelas.total_antecipado();
    // total_pago already contains the advance payments, so they are not subtracted a second time.
    // A total of 119.00 with 130.00 paid gives d = -11.00: change 11.00, rest 0. Paid exactly,
    // both are 0 and the result is false.
    const double d = v.valor_total_venda() - v.total_pago;
    if (d < 0) {
        v.valor_troco = round3(-d);
        v.valor_restante = 0;
    } else {
        v.valor_restante = round3(d);
        v.valor_troco = 0;
    }
    return d > 0;
}

ConfigFechamentoMesa LeConfigFechamentoMesa(QChar tipo_venda, const QString& arquivo)
{
    // Fields that a branch below does not read keep the struct's defaults: a table or tab keeps
    // emite_fiscal and permite_desconto true, and a counter sale keeps fee and couvert off.
    ConfigFechamentoMesa c;
    const bool mesa = tipo_venda == QLatin1Char('M');
    const bool comanda = tipo_venda == QLatin1Char('C');
    const auto b = [&](const char* chave) { return LerBooleanConfig(QString::fromLatin1(chave), arquivo, false); };
    const auto f = [&](const char* chave) { return LerFloatConfig(QString::fromLatin1(chave), arquivo, 0); };
    const auto s = [&](const char* chave) { return LerStringConfig(QString::fromLatin1(chave), arquivo, {}); };
    if (mesa || comanda) {
        // Picks the table's or the tab's key for one setting; a new setting of these kinds needs
        // both names.
        const auto k = [&](const char* m, const char* t) { return mesa ? m : t; };
        c.b_taxa_adicional = b(k("TAXAADICIONAL", "TAXAADICIONALCOMANDA"));
        c.b_couvert = b(k("CKCOUVERTMESA", "CKCOUVERTCOMANDA"));
        c.valor_couvert_masc = f(k("EDVALORCOUVERTMASC", "EDVALORCOUVERTMASCCOMANDA"));
        c.valor_couvert_fem = f(k("EDVALORCOUVERTFEM", "EDVALORCOUVERTFEMCOMANDA"));
        c.sMensagemTxServico = s(k("EDMENSAGEMTXSERVICO", "EDMENSAGEMTXSERVICOCOMANDA"));
        c.sMensagemCouvert = s(k("EDMENSAGEMCOUVERTMESA", "EDMENSAGEMCOUVERTCOMANDA"));
        c.b_aguarda_liberacao = b(k("CKLIBERACAOPOSFECHAMENTOMESA", "CKLIBERACAOPOSFECHAMENTOCOMANDA"));
        c.cede_troco_garcom = b(k("CKCEDERTROCOGARCOMMESA", "CKCEDERTROCOGARCOMCOMANDA"));
        c.imprime_varias_vias_cupom = b(k("CKIMPRIMIRVARIASVIASCUPOMMESA", "CKIMPRIMIRVARIASVIASCUPOMCOMANDA"));
        c.altera_valor_couvert =
            b(k("CKHABILITARALTERARVALORUNITARIOCOUVERTMESA", "CKHABILITARALTERARVALORUNITARIOCOUVERTCOMANDA"));
        c.agrupa_itens_cupom = b(k("CKAGRUPARITENSIGUAISIMPRESSAOMESA", "CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA"));
    } else {
        c.imprime_varias_vias_cupom = b("CKIMPRIMIRVARIASVIASCUPOMBALCAO");
        c.emite_fiscal = b("CKEMITEFISCALBALCAO");
        c.permite_desconto = b("CKPERMITEDESCONTOFECHAMENTOBALCAO");
        c.utiliza_painel_senha = b("CKUTILIZAPAINELSENHABALCAO");
    }
    // Placed after the branches so that a counter sale, which reads no label, gets the default
    // too.
    if (c.sMensagemCouvert.trimmed().isEmpty())
        c.sMensagemCouvert = QStringLiteral("Couvert (+):");
    c.sCamImpCaixa = s("CAMIMPCAIXA");
    c.utiliza_gaveta = b("CKUTILIZAGAVETA");
    c.imprimir_cupom = b("PRE_FECHAMENTOMESACKIMPCUPOM");
    c.impressora_modo_pos = LerIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), arquivo, 0) == 1;
    c.nfce_contingencia = b("CKNFCEEMITIREMCONTINGENCIA");
    c.sugerir_nfce_contingencia = b("CKNFCESUGERIRCONTINGENCIA");
    return c;
}

void AplicaAbertura(ValoresFechamentoMesa& v, const ConfigFechamentoMesa& c, bool naoCobrarTaxa)
{
    // valor_venda must be set before this call, since the fee is taken from it.
    v.valor_tx = TaxaServicoAbertura(v.valor_venda, c.b_taxa_adicional && !naoCobrarTaxa);
    // With the couvert off the prices become 0, so total_couvert gives 0 whatever the head counts
    // hold.
    v.couvert_m = c.b_couvert ? c.valor_couvert_masc : 0.0;
    v.couvert_f = c.b_couvert ? c.valor_couvert_fem : 0.0;
    v.desconto = 0;
    v.desconto_percent = 0;
}

}  // namespace qvx::restaurante
