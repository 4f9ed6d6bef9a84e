// The amounts of a table or tab closing: the fee, the discount, the couvert, the share per
// person, the payment list and the line that gives the change.
#include <gtest/gtest.h>

#include "restaurant/fechamento/valores_fechamento_mesa.h"
#include "sales/fechamento/calculo_fechamento_venda.h"
#include "shell/settings/config_routines.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::restaurante::test {
namespace {

using fechamento::DeducaoTroco;
using fechamento::ParcelaPagamento;
using fechamento::ParcelasPagamentos;

// These ids identify a form of payment but don't say what it is: cash, advance and account rows
// are marked by separate flags in the calls below.
constexpr int kDinheiro = 1, kCheque = 2, kCartao = 3, kFiado = 4;

// Items of 100.00 on a table that charges the fee.
ValoresFechamentoMesa mesaDeCem()
{
    ValoresFechamentoMesa v;
    v.valor_venda = 100;
    ConfigFechamentoMesa c;
    c.b_taxa_adicional = true;
    // The last argument is the box that waives the fee. Unchecked, with the fee switched on in the
    // settings, it opens the table with 10 % of 100.00.
    AplicaAbertura(v, c, false);
    return v;
}

TEST(FechamentoValores, FeeDiscountAndTheFeeToggledTwice)
{
    ValoresFechamentoMesa v = mesaDeCem();
    EXPECT_DOUBLE_EQ(v.valor_tx, 10.00);
    EXPECT_DOUBLE_EQ(v.valor_total_venda(), 110.00);

    // The percentage is taken on items plus fee, not on the items alone: 10 % of 110.00 is 11.00,
    // which leaves 99.00.
    v.desconto_percent = 10;
    AplicaDescontoPercentual(v);
    EXPECT_DOUBLE_EQ(v.desconto, 11.00);
    EXPECT_DOUBLE_EQ(v.valor_tx, 10.00);  // a discount does not recompute the fee
    EXPECT_DOUBLE_EQ(v.valor_total_venda(), 99.00);

    // The arguments are item amount, discount, whether this kind charges the fee, and whether the
    // fee is to be waived. Switching it back on does not restore the old 10.00: the base is now
    // the items less the discount, so 100.00 - 11.00 gives 8.90 and a total of 97.90.
    v.valor_tx = TaxaServicoAlternada(v.valor_venda, v.desconto, true, true);
    EXPECT_DOUBLE_EQ(v.valor_tx, 0);
    EXPECT_DOUBLE_EQ(v.valor_total_venda(), 89.00);
    v.valor_tx = TaxaServicoAlternada(v.valor_venda, v.desconto, true, false);
    EXPECT_DOUBLE_EQ(v.valor_tx, 8.90);
    EXPECT_DOUBLE_EQ(v.valor_total_venda(), 97.90);

    // a kind without the fee never charges it, whatever the box says
    EXPECT_DOUBLE_EQ(TaxaServicoAlternada(100, 0, false, false), 0);

    // the value edit gives the percent back; a zero base gives 0 %
    v.desconto = 21.80;
    // The base is the total before the discount, 100.00 + 8.90 = 108.90, so 21.80 comes back as
    // about 20.02 %. The percentage is kept unrounded, hence the narrow tolerance.
    AplicaDescontoValor(v);
    EXPECT_NEAR(v.desconto_percent, 21.80 / 108.90 * 100, 1e-9);
    // With no items, fee or couvert the base is zero, and the division by it has to be avoided
    // even though a discount was typed.
    ValoresFechamentoMesa vazia;
    vazia.desconto = 5;
    AplicaDescontoValor(vazia);
    EXPECT_DOUBLE_EQ(vazia.desconto_percent, 0);
}

TEST(FechamentoValores, TheFeeRoundsToCentsAsTheDatabaseDoes)
{
    struct Caso {
        double base, taxa;
    };
    // halves away from zero, on the decimal amount and not its binary neighbour; never below zero
    for (const Caso& c : {Caso{100, 10}, Caso{1.15, 0.12}, Caso{0.05, 0.01}, Caso{123.45, 12.35}, Caso{0.04, 0},
                          Caso{-1.15, 0}, Caso{89.99, 9.00}}) {
        // Opening and toggling must agree to the cent on the same base, otherwise unchecking and
        // checking the box would change the bill. For example 123.45 gives 12.345, and both return
        // 12.35.
        EXPECT_DOUBLE_EQ(TaxaServicoAbertura(c.base, true), c.taxa) << c.base;
        EXPECT_DOUBLE_EQ(TaxaServicoAlternada(c.base, 0, true, false), c.taxa) << c.base;
    }
    EXPECT_DOUBLE_EQ(TaxaServicoAbertura(100, false), 0);
    // the toggled fee is cents too: 97.95 less no discount gives 9.80, not 9.795
    EXPECT_DOUBLE_EQ(TaxaServicoAlternada(100, 2.05, true, false), 9.80);
}

TEST(FechamentoValores, RoundingOfTheCalculatedFields)
{
    // Ties go to the even digit here, unlike the fee, where halves go away from zero: 0.125 gives
    // 0.12 but 0.375 gives 0.38. Don't replace one rounding with the other.
    EXPECT_DOUBLE_EQ(round2(0.125), 0.12);
    EXPECT_DOUBLE_EQ(round2(0.375), 0.38);
    // 0.0125 has no exact binary form and must still count as a tie, so it gives 0.012 and not
    // 0.013.
    EXPECT_DOUBLE_EQ(round3(0.0125), 0.012);
    EXPECT_DOUBLE_EQ(round3(0.0135), 0.014);
}

TEST(FechamentoValores, CouvertAndTheShareOfEachPerson)
{
    ValoresFechamentoMesa v;
    v.nro_couvert_m = 2;
    v.couvert_m = 5;
    v.nro_couvert_f = 1;
    v.couvert_f = 3;
    // 2 x 5.00 + 1 x 3.00. The couvert enters the total by itself, even when the sale has no
    // items.
    EXPECT_DOUBLE_EQ(v.total_couvert(), 13.00);
    EXPECT_DOUBLE_EQ(v.valor_total_venda(), 13.00);

    ValoresFechamentoMesa p;
    p.valor_venda = 97.90;
    // The advance lowers what a person still has to pay but not that person's share of the whole
    // bill: 77.90 / 3 is 25.97, while 97.90 / 3 is 32.63.
    p.total_pago_antecipado = 20;
    struct Caso {
        int pessoas;
        double pessoa, pessoa_total;
    };
    // Zero people counts as one, which avoids a division by zero. Shares are rounded one by one,
    // so they need not add up to the bill: 3 x 25.97 is 77.91.
    for (const Caso& c : {Caso{3, 25.97, 32.63}, Caso{0, 77.90, 97.90}, Caso{1, 77.90, 97.90}}) {
        p.nro_pessoas = c.pessoas;
        EXPECT_DOUBLE_EQ(p.valor_pessoa(), c.pessoa) << c.pessoas;
        EXPECT_DOUBLE_EQ(p.valor_pessoa_total(), c.pessoa_total) << c.pessoas;
    }
}

TEST(FechamentoValores, CashTwiceIsOneRowAndTheChangeTurnsTheButtonsOff)
{
    qvx::test::PromptScope prompt;
    ValoresFechamentoMesa v;
    v.valor_venda = 97.90;
    ParcelasPagamentos p;
    p.insereParcela(kDinheiro, "Dinheiro", 50, {}, true, false, false);
    // The result tells whether something is still owed, which keeps the payment buttons on. The
    // call also writes the paid, remaining and change amounts into the closing.
    EXPECT_TRUE(CalculaValorPago(v, p));
    EXPECT_DOUBLE_EQ(v.valor_restante, 47.90);
    // The same form again adds to its row: 50.00 + 50.00 covers 97.90 and leaves 2.10 of change.
    // The remaining amount stops at zero and does not go negative.
    p.insereParcela(kDinheiro, "Dinheiro", 50, {}, true, false, false);
    EXPECT_FALSE(CalculaValorPago(v, p));
    ASSERT_EQ(p.linhas().size(), 1);
    EXPECT_DOUBLE_EQ(p.linhas()[0].valor, 100.00);
    EXPECT_DOUBLE_EQ(v.total_pago, 100.00);
    EXPECT_DOUBLE_EQ(v.valor_restante, 0);
    EXPECT_DOUBLE_EQ(v.valor_troco, 2.10);

    // exactly paid: nothing left, nothing back, the buttons off
    ParcelasPagamentos exato;
    exato.insereParcela(kCartao, "Crédito Visa", 97.90, "123", false, false, false);
    // The same closing is used again with another list: the amounts are worked out anew from the
    // rows passed in, so the earlier change of 2.10 does not linger.
    EXPECT_FALSE(CalculaValorPago(v, exato));
    EXPECT_DOUBLE_EQ(v.valor_troco, 0);

    // a non-positive amount adds nothing
    p.insereParcela(kDinheiro, "Dinheiro", 0.004, {}, true, false, false);
    p.insereParcela(kCheque, "Cheque", -5, {}, false, false, false);
    // Both calls were refused, 0.004 included although it is above zero, and the cash row from
    // before is still the sole row.
    EXPECT_EQ(p.linhas().size(), 1);
    EXPECT_EQ(prompt->texts(), (QStringList{"Valor inválido!", "Valor inválido!"}));
}

TEST(FechamentoValores, WhichRowsMerge)
{
    // Cash taken now stays apart from the cash advance, and cheques with different numbers stay
    // apart too. Entries on the same account 31 do merge, although one is an advance and the other
    // is not.
    ParcelasPagamentos p;
    p.insereParcela(kDinheiro, "Dinheiro (ANTECIPADO)", 20, {}, true, true, false);
    p.insereParcela(kCheque, "Cheque", 60, "1", false, false, false);
    p.insereParcela(kCheque, "Cheque", 60, "2", false, false, false);
    p.insereParcela(kDinheiro, "Dinheiro", 10, {}, true, false, false);
    p.insereParcela(kDinheiro, "Dinheiro", 5.555, {}, true, false, false);
    p.insereParcela(kFiado, "Fiado (ANTECIPADO)", 7, {}, false, true, true, 31);
    p.insereParcela(kFiado, "Fiado", 3, {}, false, false, true, 31);
    QStringList linhas;
    for (const ParcelaPagamento& l : p.linhas())
        linhas << QStringLiteral("%1 %2 %3 %4").arg(l.desc_formapag).arg(l.valor, 0, 'f', 2).arg(l.nro_autorizacao).arg(l.id_conta);
    // The merged row keeps the description it was first given, and 10.00 + 5.555 is held as 15.56.
    // Rows without an authorisation number show two blanks in a row.
    EXPECT_EQ(linhas, (QStringList{"Dinheiro (ANTECIPADO) 20.00  0", "Cheque 60.00 1 0", "Cheque 60.00 2 0",
                                   "Dinheiro 15.56  0", "Fiado (ANTECIPADO) 10.00  31"}));
    // The merged account row counts whole as an advance, 7.00 + 3.00, next to the 20.00 in cash.
    EXPECT_DOUBLE_EQ(p.total_antecipado(), 30.00);
    EXPECT_DOUBLE_EQ(p.total_pagamento(), 165.56);
    EXPECT_FALSE(p.removeParcela(0));  // an advance stays
    EXPECT_TRUE(p.removeParcela(1));
    EXPECT_EQ(p.linhas().size(), 4);
}

// Builds a row directly, past insereParcela and its merging, so a case can hold rows in whatever
// combination it needs.
ParcelaPagamento linha(int forma, double valor, bool dinheiro, bool antecipado = false)
{
    ParcelaPagamento p;
    p.id_formapgto = forma;
    p.valor = valor;
    p.dinheiro = dinheiro;
    p.antecipado = antecipado;
    return p;
}

TEST(FechamentoValores, TheChangeIsGivenBackOnce)
{
    // troco is the change due and todasFormas lets it come from a form other than cash. The rest
    // is expected: forma is the index of the row that names the change form, deducao the row it is
    // taken from, devolucao the amount of a separate outgoing cash line. An index of -1 means no
    // row.
    struct Caso {
        const char* nome;
        QList<ParcelaPagamento> linhas;
        double troco;
        bool todasFormas;
        int forma, deducao;
        double devolucao;
        QString recusa;
    };
    const ParcelaPagamento antecipadoDinheiro = linha(kDinheiro, 100, true, true);
    const QList<Caso> casos = {
        {"cash covers", {linha(kDinheiro, 100, true)}, 2.10, false, 0, 0, 0, {}},
        {"cheque with change on every form", {linha(kCheque, 120, false)}, 20, true, 0, 0, 0, {}},
        {"cheque without", {linha(kCheque, 120, false)}, 20, false, -1, -1, 0,
         "O valor recebido é superior ao valor da venda!"},
        {"cash short", {linha(kCartao, 50, false), linha(kDinheiro, 5, true)}, 10, false, -1, -1, 0,
         "Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!"},
        {"cash short, another form", {linha(kCartao, 50, false), linha(kDinheiro, 5, true)}, 10, true, 0, 0, 0, {}},
        {"nothing covers", {linha(kCartao, 5, false), linha(kCheque, 5, false)}, 5, true, -1, -1, 0,
         "Não é possivel devolver troco em nenhuma forma de pagamento informada!"},
        // the advance cash row names the form; the cash taken now carries the change
        {"advance and cash now", {antecipadoDinheiro, linha(kDinheiro, 20, true)}, 15, false, 0, 1, 0, {}},
        // an advance smaller than the change: the cash taken now covers it and carries it
        {"small advance and cash now", {linha(kDinheiro, 5.67, true, true), linha(kDinheiro, 10, true)}, 6.67, false, 1,
         1, 0, {}},
        // the cash taken now is short: one outgoing cash line gives the change back
        {"advance and little cash", {antecipadoDinheiro, linha(kDinheiro, 5, true)}, 15, false, 0, -1, 15, {}},
        // two cheques of the change form: only the first that covers it
        {"two cheques", {linha(kCheque, 10, false), linha(kCheque, 60, false), linha(kCheque, 60, false)}, 20, true, 1, 1, 0, {}},
    };
    for (const Caso& c : casos) {
        const DeducaoTroco d = fechamento::DeduzTroco(c.linhas, c.troco, c.todasFormas);
        EXPECT_EQ(d.linhaForma, c.forma) << c.nome;
        EXPECT_EQ(d.linhaDeducao, c.deducao) << c.nome;
        EXPECT_DOUBLE_EQ(d.devolucaoCaixa, c.devolucao) << c.nome;
        EXPECT_EQ(d.recusa ? d.recusa->mensagem : QString(), c.recusa) << c.nome;
        // A refused case has -1 here, which must not be used to index the list.
        if (c.forma >= 0) {
            EXPECT_EQ(d.id_forma_troco, c.linhas[c.forma].id_formapgto) << c.nome;
        }
    }

    // the whole path: 97.90 paid with 100.00 cash
    ValoresFechamentoMesa v;
    v.valor_venda = 97.90;
    ParcelasPagamentos p;
    p.insereParcela(kDinheiro, "Dinheiro", 100, {}, true, false, false);
    CalculaValorPago(v, p);
    const DeducaoTroco d = fechamento::DeduzTroco(p.linhas(), v.valor_troco, false);
    EXPECT_EQ(d.linhaDeducao, 0);
    // DeduzTroco points at the row but leaves its amount at 100.00. Taking the change off that row
    // gives back the sale amount.
    EXPECT_DOUBLE_EQ(p.linhas()[0].valor - v.valor_troco, 97.90);
}

TEST(FechamentoValores, SettingsByKindAndACounterSaleWithoutFeeOrCouvert)
{
    qvx::test::TempTerminal terminal;
    // The settings go to a file in a temporary terminal folder, so the test neither reads nor
    // changes real ones.
    const QString arquivo = terminal.path(QStringLiteral("CONF/CONFIGURACAO.XML"));
    for (const char* chave : {"TAXAADICIONAL", "TAXAADICIONALCOMANDA", "CKCOUVERTMESA", "CKCOUVERTCOMANDA",
                              "CKCEDERTROCOGARCOMCOMANDA", "CKEMITEFISCALBALCAO"})
        GravaBooelanConfig(QString::fromLatin1(chave), true, arquivo);
    GravaIntegerConfig(QStringLiteral("EDVALORCOUVERTMASC"), 5, arquivo);
    GravaIntegerConfig(QStringLiteral("EDVALORCOUVERTMASCCOMANDA"), 7, arquivo);
    GravaStringConfig(QStringLiteral("EDMENSAGEMCOUVERTCOMANDA"), QStringLiteral("Música (+):"), arquivo);
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, arquivo);

    // The letter picks the keys: 'M' reads the couvert price 5 and 'C' the one ending in COMANDA,
    // 7. No couvert text was written for tables, so the default text is expected there.
    const ConfigFechamentoMesa mesa = LeConfigFechamentoMesa(QLatin1Char('M'), arquivo);
    EXPECT_TRUE(mesa.b_taxa_adicional && mesa.b_couvert && mesa.emite_fiscal && mesa.impressora_modo_pos);
    EXPECT_DOUBLE_EQ(mesa.valor_couvert_masc, 5);
    EXPECT_FALSE(mesa.cede_troco_garcom);
    EXPECT_EQ(mesa.sMensagemCouvert, QStringLiteral("Couvert (+):"));
    const ConfigFechamentoMesa comanda = LeConfigFechamentoMesa(QLatin1Char('C'), arquivo);
    EXPECT_DOUBLE_EQ(comanda.valor_couvert_masc, 7);
    EXPECT_TRUE(comanda.cede_troco_garcom);
    EXPECT_EQ(comanda.sMensagemCouvert, QStringLiteral("Música (+):"));

    // The switches above are on, yet a counter sale keeps fee, couvert and the waiter's change
    // off.
    const ConfigFechamentoMesa balcao = LeConfigFechamentoMesa(QLatin1Char('B'), arquivo);
    EXPECT_FALSE(balcao.b_taxa_adicional || balcao.b_couvert || balcao.cede_troco_garcom);
    EXPECT_TRUE(balcao.emite_fiscal);
    EXPECT_FALSE(balcao.permite_desconto);
    ValoresFechamentoMesa v;
    v.valor_venda = 50;
    v.nro_couvert_m = 2;
    // Two couverts are already counted, but the counter settings make them worth nothing.
    AplicaAbertura(v, balcao, false);
    EXPECT_DOUBLE_EQ(v.valor_tx, 0);
    EXPECT_DOUBLE_EQ(v.total_couvert(), 0);
    EXPECT_DOUBLE_EQ(v.valor_total_venda(), 50);
    // Opening again with table settings keeps that count: 50.00 + 5.00 of fee + 2 x 5.00 of
    // couvert is 65.00.
    AplicaAbertura(v, mesa, false);
    EXPECT_DOUBLE_EQ(v.valor_total_venda(), 65);
    AplicaAbertura(v, mesa, true);  // the box checked: no fee
    EXPECT_DOUBLE_EQ(v.valor_tx, 0);
}

}  // namespace
}  // namespace qvx::restaurante::test
