// Recording a table or tab closing and issuing its document: the rows it writes, the change
// and the advances, a failed document that leaves nothing, the contingency offer, an item
// added meanwhile, a sale closed twice, and an attempt left pending finished by the next one.
#include <QCoreApplication>

#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/rec_proj.h"
#include "support/emissor_falso.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using fechamento::test::EmissorRegistrado;
using fechamento::test::RegistroEmissor;
using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// Keys of the formapgto rows inserted in SetUp; the tests' expected strings spell them out as 11,
// 12 and 13.
constexpr int kDinheiro = 11, kCheque = 12, kCartao = 13;
constexpr int kVenda = 60;

// Records closings of sale 60 by calling GravaFechamentoMesa directly, without the screen. The
// tests fill a FechamentoMesa by hand, add payments with paga, submit it with fecha and compare
// the rows left in the tables.
class FechamentoMesaTest : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        execSql(QStringLiteral(
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, id_conta) values "
            "  (11, 1, 'DINHEIRO', 1, false, false, null), (12, 1, 'CHEQUE', 2, false, false, null),"
            "  (13, 1, 'CARTAO', 3, false, false, null);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
        RecProj.iIDCaixa = 1;
        // The sale row comes before its items, and its total is updated after both are in.
        venda(kVenda, QStringLiteral("M"));
        // 2 x 30.00 + 2 x 20.00 = 100.00
        for (const auto& [produto, preco] : {std::pair{1, 30.0}, std::pair{2, 20.0}}) {
            NovoItemVenda n;
            n.id_venda = kVenda;
            n.mat_001 = produto;
            n.quantidade = 2;
            n.valor_unitario = preco;
            n.valor_total = 2 * preco;
            InsereItemVenda(n);
        }
        AtualizaTotalVenda(kVenda);
    }

    // The screen's closing of the sale: items 100.00, the fee and a discount as given.
    FechamentoMesa fechamentoDe(double taxa, double desconto, const QString& rota = {})
    {
        FechamentoMesa f;
        f.id_venda = kVenda;
        f.nro_venda = 12;
        f.tipo_venda = QLatin1Char('M');
        f.id_caixa = 1;
        f.valores.valor_venda = 100;
        f.valores.valor_tx = taxa;
        f.valores.desconto = desconto;
        // Two item lines worth 100.00, as the screen saw them. A line added later by another
        // connection no longer agrees with this, and the recording then throws
        // ItensAlteradosNoFechamento.
        f.itens = {2, 100};
        f.rota = rota;
        return f;
    }

    // Adds one payment line to the plan. The lines already in f are copied into a fresh
    // ParcelasPagamentos, the new one goes last, and the paid amount and change are worked out
    // again over all of them. Paying 30.00 and then 75.00 on 100.00 leaves two lines and a change
    // of 5.00. The fee and discount must be set before the call, since the change depends on them.
    static void paga(FechamentoMesa& f, int forma, double valor, bool dinheiro, bool antecipado = false)
    {
        fechamento::ParcelasPagamentos p;
        for (const fechamento::ParcelaPagamento& l : f.parcelas)
            p.insereParcela(l.id_formapgto, l.desc_formapag, l.valor, l.nro_autorizacao, l.dinheiro, l.antecipado,
                            l.fiado, l.id_conta);
        p.insereParcela(forma, QStringLiteral("F%1").arg(forma), valor, {}, dinheiro, antecipado, false);
        f.parcelas = p.linhas();
        CalculaValorPago(f.valores, p);
    }

    // Submits the closing with an emission callback fixed to sale 60. f is taken by const
    // reference, so a test can submit the same closing again, as a retry or a second terminal
    // would. sugerir makes a refused document end in the contingency question.
    ResultadoFechamentoMesa fecha(const FechamentoMesa& f, bool contingencia = false, bool sugerir = false)
    {
        return GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
            return EmiteDocumentoMesa(e, rota, kVenda, contingencia, sugerir);
        });
    }

    // Returns "item:form:value:change" for the payments of the sale's closing, in item order, or
    // an empty string when no closing is recorded.
    static QString pagamentos()
    {
        return texto(QStringLiteral(
            "select coalesce(string_agg(concat_ws(':', i.ite_001, i.id_formapgto, i.ite_003, i.troco_dinheiro), ' ' "
            "  order by i.ite_001), '') from encerravendaitem i join encerravenda e "
            "  on e.enc_001 = i.enc_001 and e.emp_001 = i.emp_001 where e.ven_001 = 60"));
    }

    // "kind:form:value:linked item:advance" of the sale's cash lines
    static QString caixa()
    {
        return texto(QStringLiteral(
            "select coalesce(string_agg(concat_ws(':', tipo_movimento, id_formapgto, valor, "
            "  coalesce(item_encerravenda::text, '-'), antecipado), ' ' order by item), '') "
            "from caixaitem where id_venda = 60"));
    }

    // State, total, fee, discount and ven_015 of the sale, joined by colons. In these tests an
    // open table starts with 8 and a closed one with 1.
    static QString venda60()
    {
        return texto(QStringLiteral("select concat_ws(':', sit_001, ven_009, ven_008, ven_007, ven_015) "
                                    "from venda where ven_001 = 60"));
    }
};

TEST_F(FechamentoMesaTest, CashWithChangeOnTheNonFiscalRoute)
{
    // the fee toggled twice after a 10 % discount: 8.90, total 97.90
    FechamentoMesa f = fechamentoDe(8.90, 11.00);
    f.aguardaLiberacao = true;
    paga(f, kDinheiro, 100, true);
    ASSERT_FALSE(VerificaPagamentoMesa(f.valores, f.parcelas, false).recusa);
    const ResultadoFechamentoMesa r = fecha(f);
    EXPECT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_GT(r.numero_cupom, 0);
    // The payment is recorded net of change: 100.00 received becomes 97.90 with 2.10 beside it,
    // and the cash line carries the same 97.90, so the register adds up to the sale.
    EXPECT_EQ(pagamentos(), QStringLiteral("1:11:97.90:2.10"));
    EXPECT_EQ(caixa(), QStringLiteral("E:11:97.90:1:f"));
    EXPECT_EQ(venda60(), QStringLiteral("1:97.90:8.90:11.00:1"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', enc_003, enc_006, enc_007, cli_001) from encerravenda")),
              QStringLiteral("97.90:8.90:11.00:0"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 60 and ite_012 = 'S'")), 2);
    // the change given up to a waiter once
    EXPECT_TRUE(CedeTrocoGarcom(1, 8, kVenda, f.valores.valor_troco));
    // The second call returns false and adds no row; a second row would show up in the joined
    // string below.
    EXPECT_FALSE(CedeTrocoGarcom(1, 8, kVenda, f.valores.valor_troco));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', id_usuario, valor), ' ') from trocogarcom")),
              QStringLiteral("8:2.10"));

    // a second terminal confirming the same table finds it closed
    try {
        fecha(f);
        // Reached when the second closing does not throw, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "fechou duas vezes";
    } catch (const fechamento::VendaJaEncerrada& e) {
        EXPECT_STREQ(e.what(), "Esta venda já foi encerrada!");
    }
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 1);
}

TEST_F(FechamentoMesaTest, ChangeOnACheque)
{
    FechamentoMesa f = fechamentoDe(0, 0);
    paga(f, kCheque, 120, false);
    EXPECT_EQ(VerificaPagamentoMesa(f.valores, f.parcelas, false).recusa,
              QStringLiteral("O valor recebido é superior ao valor da venda!"));
    // The check receives the permission as its own argument because it is not given f, while the
    // recording reads it from the field. Both have to be set for 120.00 by cheque to pass on a
    // total of 100.00.
    f.permiteTrocoTodasFormas = true;
    ASSERT_FALSE(VerificaPagamentoMesa(f.valores, f.parcelas, true).recusa);
    fecha(f);
    EXPECT_EQ(pagamentos(), QStringLiteral("1:12:100.00:20.00"));
    EXPECT_EQ(caixa(), QStringLiteral("E:12:100.00:1:f"));

    // Too little is refused even with change allowed on all forms: 90.00 does not cover 100.00.
    FechamentoMesa pouco = fechamentoDe(0, 0);
    paga(pouco, kCartao, 90, false);
    EXPECT_EQ(VerificaPagamentoMesa(pouco.valores, pouco.parcelas, true).recusa,
              QStringLiteral("O valor recebido é inferior ao valor da venda!"));
}

TEST_F(FechamentoMesaTest, AnAdvanceIsLinkedUnlinkedAfterAFailureAndKept)
{
    // 30.00 paid in cash in advance, its cash line posted then; 75.00 cash now on 100.00
    execSql(QStringLiteral(
        "insert into caixaitem (id_caixa, id_empresa, item, id_formapgto, valor, tipo_movimento, id_venda, antecipado, "
        "  classificacao, data) values (1, 1, 1, 11, 30, 'E', 60, true, 'V', now())"));
    RegistroEmissor registro;
    // Registers the fake issuer for the NFC-e route. It works on registro, which is declared first
    // so that it is destroyed last.
    const EmissorRegistrado nfce(kRotaNfce, registro);
    FechamentoMesa f = fechamentoDe(0, 0, kRotaNfce);
    paga(f, kDinheiro, 30, true, true);
    paga(f, kDinheiro, 75, true);
    ASSERT_EQ(f.parcelas.size(), 2);
    EXPECT_DOUBLE_EQ(f.valores.valor_troco, 5);

    registro.resposta = RegistroEmissor::Resposta::Recusa;
    // Runs while the document is being authorised and shows that the rows are already written by
    // then: the advance is linked to payment item 1, and the new cash line holds 75.00 - 5.00 =
    // 70.00 on item 2.
    registro.aoAutorizar = [&] { EXPECT_EQ(caixa(), QStringLiteral("E:11:30.00:1:t E:11:70.00:2:f")); };
    EXPECT_EQ(fecha(f).desfecho, DesfechoFechamentoMesa::Falhou);
    EXPECT_EQ(mensagens(), QStringList{"Código erro NFCe: 539\r\nRejeição: Duplicidade de NF-e"});
    // The refusal removes the closing and the cash line it added, but the advance was real money
    // received earlier, so its line stays and only loses its link.
    EXPECT_EQ(caixa(), QStringLiteral("E:11:30.00:-:t"));
    EXPECT_EQ(pagamentos(), QString());
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 60")), 8);

    // The issuer's states are kept by sale, so the refused one is cleared before the same sale is
    // submitted again.
    registro.estados.clear();
    registro.resposta = RegistroEmissor::Resposta::Autoriza;
    registro.aoAutorizar = {};
    EXPECT_EQ(fecha(f).desfecho, DesfechoFechamentoMesa::Encerrada);
    // the change comes off the cash taken now; the cash lines add up to 105.00 less 5.00
    EXPECT_EQ(pagamentos(), QStringLiteral("1:11:30.00:0.00 2:11:70.00:5.00"));
    EXPECT_EQ(caixa(), QStringLiteral("E:11:30.00:1:t E:11:70.00:2:f"));
    EXPECT_EQ(venda60().left(1), QStringLiteral("1"));
}

// With no cash taken now there is no new line to reduce, and the advance's line of 110.00 was
// posted earlier and stays as it is. The change therefore leaves the register on an outgoing line:
// 110.00 - 10.00 = 100.00, the sale's total.
TEST_F(FechamentoMesaTest, AdvanceCashAloneGivesTheChangeBackOnAnOutgoingLine)
{
    execSql(QStringLiteral(
        "insert into caixaitem (id_caixa, id_empresa, item, id_formapgto, valor, tipo_movimento, id_venda, antecipado, "
        "  classificacao, data) values (1, 1, 1, 11, 110, 'E', 60, true, 'V', now())"));
    FechamentoMesa f = fechamentoDe(0, 0);
    paga(f, kDinheiro, 110, true, true);
    fecha(f);
    EXPECT_EQ(pagamentos(), QStringLiteral("1:11:100.00:10.00"));
    EXPECT_EQ(caixa(), QStringLiteral("E:11:110.00:1:t S:11:10.00:1:f"));
}

TEST_F(FechamentoMesaTest, ARefusedNfceWithTheContingencyOffer)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    FechamentoMesa f = fechamentoDe(10, 0, kRotaNfce);
    paga(f, kDinheiro, 110, true);

    registro.resposta = RegistroEmissor::Resposta::Recusa;
    prompt_->answer(PromptAnswer::Nao);
    EXPECT_EQ(fecha(f, false, true).desfecho, DesfechoFechamentoMesa::Falhou);
    const QStringList textos = mensagens();
    // One message: the refusal and the offer are shown together in a single question, not one
    // after the other.
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].startsWith("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?"));
    EXPECT_TRUE(textos[0].contains("Rejeição: Duplicidade de NF-e\r\n\r\nEmitir em contingência?"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    EXPECT_EQ(caixa(), QString());
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 60")), 8);

    // accepted: a second call, in contingency, issues it offline
    registro.estados.clear();
    registro.contingencias.clear();
    int chamada = 0;
    registro.aoAutorizar = [&] {
        // The first, online call is still refused and the second is authorised, so closing depends
        // on the contingency call being made.
        if (++chamada == 2)
            registro.resposta = RegistroEmissor::Resposta::Autoriza;
    };
    prompt_->answer(PromptAnswer::Sim);
    EXPECT_EQ(fecha(f, false, true).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_EQ(registro.contingencias, (QList<bool>{false, true}));
    EXPECT_EQ(registro.estados.value(kVenda), EstadoEmissao::Offline);
    EXPECT_EQ(venda60(), QStringLiteral("1:110.00:10.00:0.00:0"));
}

TEST_F(FechamentoMesaTest, AnItemAddedAfterTheScreenOpenedIsNotLeftUnpaid)
{
    FechamentoMesa f = fechamentoDe(0, 0);
    paga(f, kDinheiro, 100, true);
    {
        db::Connection outro;
        outro.open(test::testDatabaseSettings());
        // The sale now has three lines worth 103.33 while f still describes two worth 100.00.
        // Closing it would leave 3.33 unpaid.
        outro.exec(QStringLiteral(
            "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
            "values (60, 1, 99, 4, 1, 3.33, 3.33, 4)"));
    }
    EXPECT_THROW(fecha(f), fechamento::ItensAlteradosNoFechamento);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    EXPECT_EQ(caixa(), QString());
    EXPECT_EQ(venda60().left(1), QStringLiteral("8"));
}

TEST_F(FechamentoMesaTest, APendingAttemptIsResentByTheSameKeyByTheNextClosing)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    FechamentoMesa f = fechamentoDe(10, 0, kRotaNfce);
    paga(f, kDinheiro, 110, true);

    registro.resposta = RegistroEmissor::Resposta::SemResposta;
    // No answer is not a refusal: the document may exist, so the recording is kept and the sale
    // stays in state 8 until the outcome is known.
    EXPECT_EQ(fecha(f).desfecho, DesfechoFechamentoMesa::Mantida);
    mensagens();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 1);  // kept: it may be authorised
    EXPECT_EQ(venda60().left(1), QStringLiteral("8"));

    registro.resposta = RegistroEmissor::Resposta::Autoriza;
    // The second call finishes the earlier attempt instead of recording its own: the result says
    // so, and there is still one document, one closing and one cash line.
    EXPECT_EQ(fecha(f).desfecho, DesfechoFechamentoMesa::EncerradaAntes);
    EXPECT_EQ(registro.documentos, 1);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 1);
    EXPECT_EQ(venda60(), QStringLiteral("1:110.00:10.00:0.00:0"));
    EXPECT_EQ(caixa(), QStringLiteral("E:11:110.00:1:f"));
}

TEST_F(FechamentoMesaTest, AClosingCutAfterItsRecordingAndFinishedByTheRecoveryKeepsTheServiceFee)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    FechamentoMesa f = fechamentoDe(10, 0, kRotaNfce);
    paga(f, kDinheiro, 110, true);
    registro.resposta = RegistroEmissor::Resposta::SemResposta;
    ASSERT_EQ(fecha(f).desfecho, DesfechoFechamentoMesa::Mantida);  // cut after its recording
    mensagens();

    // the recovery finishes it, as any screen that meets the pending closing does
    registro.resposta = RegistroEmissor::Resposta::Autoriza;
    // The recovery is given the sale number and an emission callback, not f, so the 10.00 fee has
    // to come from what the first attempt recorded.
    const fechamento::RetomadaFechamento r = fechamento::retomaFechamentoPendente(
        kVenda, [&](EmissorFiscal& e, const QString& rota) { return EmiteDocumentoMesa(e, rota, kVenda, false, false); });
    EXPECT_EQ(r.desfecho, fechamento::DesfechoRetomada::Concluida);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', sit_001, ven_009, ven_008, ven_031) from venda "
                                   "where ven_001 = 60")),
              QStringLiteral("1:110.00:10.00:10.00"));
}

TEST_F(FechamentoMesaTest, ACardTurnedStoreCreditOnAnotherTerminalIsNotRecordedAsACard)
{
    FechamentoMesa f = fechamentoDe(0, 0);
    paga(f, kCartao, 100, false);
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    // The plan in f still holds the form as an ordinary card. Recorded that way, the sale would
    // count as paid by card although the form now means store credit.
    outro.exec(QStringLiteral("update formapgto set b_fiado = true where for_001 = 13 and emp_001 = 1"));
    try {
        fecha(f);
        ADD_FAILURE() << "recorded as a card";
    } catch (const fechamento::FormaPagamentoAlteradaNoFechamento& e) {
        // The message names the form as the table does, CARTAO, not by the plan line's own
        // description, which paga set to F13.
        EXPECT_STREQ(e.what(), "A forma de pagamento CARTAO foi alterada em outro terminal. Nada foi gravado: "
                               "confira os pagamentos e confirme novamente.");
    }
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    EXPECT_EQ(caixa(), QString());
    EXPECT_EQ(venda60().left(2), QStringLiteral("8:")) << "the table stays open";
}

}  // namespace
}  // namespace qvx::teste
