// A delivery's closing: the plan announced and loaded back, the payment checks and merges, the
// store-credit checks, the finishing on the closing recorder with its failures, retries and
// the change given up to the driver once.
#include <cstdio>

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include "restaurant/entrega_fixture.h"
#include "sales/devolucoes/devolucao.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "support/emissor_falso.h"
#include "support/fim_da_conexao.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using fechamento::ParcelasPagamentos;
using fechamento::RegraParcelas;
using fechamento::test::EmissorRegistrado;
using fechamento::test::RegistroEmissor;
using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// Takes a delivery order from its announced payments to its closing and reads the tables after
// each step. A payment list is built from the stored plan plus what is paid now and is counted
// against the order's totals. Announcing checks that list and stores it as the plan; finishing
// hands it to FinalizaEntrega with a route and a callback that issues the document. A scripted
// recorder stands in for the fiscal issuer, so tests can refuse, lose or authorise a document.
// Later tests cut the connection in the middle of a write and run the finishing in separate
// processes.
class EntregaFechamentoTest : public Entrega {
protected:
    // The form's list with the plan loaded, then the payments given, counted against the order.
    struct Pagamento {
        int forma;
        double valor;
    };
    static ParcelasPagamentos lista(std::initializer_list<Pagamento> pagamentos, ValoresFechamentoMesa& v)
    {
        // Starts from the stored plan, so after an announcement the payments passed in are extra
        // money. A test that finishes with the plan as it stands passes none.
        ParcelasPagamentos p = ParcelasDoPlano(kEntVenda);
        // Form kEntDinheiro is marked as cash and kEntFiado as store credit, the latter with
        // account 20. None is marked as coming from the plan, which lets the list decide whether
        // it joins a planned line.
        for (const Pagamento& g : pagamentos)
            p.insereParcela(g.forma, QStringLiteral("F%1").arg(g.forma), g.valor, {}, g.forma == kEntDinheiro, false,
                            g.forma == kEntFiado, g.forma == kEntFiado ? 20 : 0);
        // The totals are loaded afresh before the count, since CalculaValorPago works out the
        // amount paid and the change on top of them.
        v = resumo().valores();
        CalculaValorPago(v, p);
        return p;
    }

    // An ASSERT here leaves this helper and not the calling test, so a refused plan shows up as a
    // failure while the test carries on without it.
    static void anuncia(std::initializer_list<Pagamento> pagamentos)
    {
        ValoresFechamentoMesa v;
        const ParcelasPagamentos p = lista(pagamentos, v);
        ASSERT_FALSE(VerificaPagamentoEntrega(v, p.linhas()));
        GravaAnuncioEntrega({kEntVenda, v.desconto, v.valor_total_venda(), {}, p.linhas(), false});
    }

    // The last parameter goes to the issuing callback and lets a refused document lead to the
    // contingency question.
    ResultadoFechamentoMesa finaliza(const QString& rota, std::initializer_list<Pagamento> mais = {},
                                     QList<fechamento::ParcelaFiado> fiado = {}, bool sugerir = false)
    {
        FinalizacaoEntrega f;
        f.resumo = resumo();
        // Fills f.valores as well as returning the list, so the totals and the lines handed over
        // belong to the same count.
        const ParcelasPagamentos p = lista(mais, f.valores);
        f.parcelas = p.linhas();
        f.parcelasFiado = fiado;
        f.rota = rota;
        return FinalizaEntrega(f, [&](EmissorFiscal& e, const QString& r) {
            return EmiteDocumentoMesa(e, r, kEntVenda, false, sugerir);
        });
    }
};

TEST_F(EntregaFechamentoTest, AnnouncedCashWithChangeIsChargedOnceAtFinishing)
{
    // Both item marks are set to 'N' first, so the 'S' values found later must come from the
    // announcement and from the finishing.
    execSql(QStringLiteral("update vendaitem set ite_008 = 'N', ite_011 = 'N' where ven_001 = 70"));
    anuncia({{kEntDinheiro, 50}});
    // The plan keeps the 50.00 the customer will hand over, not the 42.00 due. The change is
    // worked out from it later.
    EXPECT_EQ(plano(), QStringLiteral("11:50.00:"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ven_007, ven_009) from venda where ven_001 = 70")),
              QStringLiteral("0.00:42.00"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 70 and ite_011 = 'S'")), 2);
    // announcing is no payment
    EXPECT_EQ(caixa(), QString());
    // The announcement alone does not put the order on the road; that takes the choice of a
    // driver.
    EXPECT_EQ(situacao(), 8);

    // the plan comes back as the starting payments, with the change it asks for
    ValoresFechamentoMesa v;
    const ParcelasPagamentos p = lista({}, v);
    ASSERT_EQ(p.linhas().size(), 1);
    EXPECT_TRUE(p.linhas()[0].antecipado);
    EXPECT_TRUE(p.linhas()[0].dinheiro);
    // 50.00 planned on 42.00 due gives 8.00.
    EXPECT_DOUBLE_EQ(v.valor_troco, 8.0);

    // the driver takes it, then it is finished on the non-fiscal route
    ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
    const ResultadoFechamentoMesa r = finaliza(kRotaNaoFiscal);
    EXPECT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada);
    // the payment line records what stays (50.00 less 8.00) and the change beside it
    EXPECT_EQ(pagamentos(), QStringLiteral("1:11:42.00:8.00"));
    // The cash line takes the 42.00 that stays in the drawer. Its last number is that of the
    // payment line it belongs to.
    EXPECT_EQ(caixa(), QStringLiteral("E:11:42.00:1"));
    EXPECT_EQ(situacao(), 1);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', enc_003, enc_006, enc_007) from encerravenda")),
              QStringLiteral("42.00:0.00:0.00"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 70 and ite_012 = 'S'")), 2);
    EXPECT_EQ(plano(), QStringLiteral("11:50.00:"));  // the plan stays as it was

    // the change given up to the driver once; a finishing retried finds the order closed
    EXPECT_TRUE(CedeTrocoGarcom(1, kEntEntregador, kEntVenda, v.valor_troco));
    // The retry is refused by an exception, before anything is written; the counts below confirm
    // that.
    EXPECT_THROW(finaliza(kRotaNaoFiscal), fechamento::VendaJaEncerrada);
    // The second call reports false and adds no row, so the 8.00 is not handed to the driver
    // twice.
    EXPECT_FALSE(CedeTrocoGarcom(1, kEntEntregador, kEntVenda, v.valor_troco));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', id_usuario, valor), ' ') from trocogarcom")),
              QStringLiteral("9:8.00"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 1);
    EXPECT_EQ(caixa(), QStringLiteral("E:11:42.00:1"));

    // nor is a closed order announced again
    EXPECT_THROW(GravaAnuncioEntrega({kEntVenda, 0, 42, {}, p.linhas(), false}), fechamento::VendaJaEncerrada);
}

TEST_F(EntregaFechamentoTest, PaymentChecksAndWhereCashJoins)
{
    // plano holds the rows stored beforehand and agora the payments typed at the closing. A null
    // recusa means that the payments are accepted.
    struct Caso {
        const char* nome;
        std::initializer_list<Pagamento> plano;
        std::initializer_list<Pagamento> agora;
        const char* linhas;  // "form:value:from plan" of the list
        const char* recusa;
    };
    // The due amount is 42.00 throughout. 41.99 is a cent short, and 50.00 on a card has no cash
    // to give change from. Cash joins a planned cash line (20 + 30 = 50), but without one each
    // payment stays on its own line. 5 and 49 in cash make 54, and the 12.00 of change does not
    // fit in the first cash line of 5.00, so they are refused.
    const Caso casos[] = {
        {"a menos", {}, {{kEntDinheiro, 41.99}}, "11:41.99:0", "O valor recebido é inferior ao valor da venda!"},
        {"troco no cartão", {}, {{kEntCredito, 50}}, "13:50.00:0", "O valor recebido é superior ao valor da venda!"},
        {"dinheiro junta ao plano", {{kEntDinheiro, 20}}, {{kEntDinheiro, 30}}, "11:50.00:1", nullptr},
        {"dinheiro sem plano faz linhas", {{kEntCredito, 20}}, {{kEntDinheiro, 10}, {kEntDinheiro, 20}},
         "13:20.00:1 11:10.00:0 11:20.00:0", nullptr},
        {"troco só da primeira linha de dinheiro", {}, {{kEntDinheiro, 5}, {kEntDinheiro, 49}},
         "11:5.00:0 11:49.00:0",
         "Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!"},
        {"fiado junta a qualquer linha", {{kEntFiado, 20}}, {{kEntFiado, 22}}, "14:42.00:1", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        execSql(QStringLiteral("delete from venda_pag_antecipado"));
        // The rows are written directly because anuncia insists on payments that pass the check,
        // and 20.00 on its own is short of 42.00.
        for (const Pagamento& g : c.plano)
            execSql(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto) "
                                   "values (70, 1, %1, %2)")
                        .arg(g.valor)
                        .arg(g.forma));
        ValoresFechamentoMesa v;
        const ParcelasPagamentos p = lista(c.agora, v);
        QStringList linhas;
        for (const fechamento::ParcelaPagamento& l : p.linhas())
            linhas << QStringLiteral("%1:%2:%3").arg(l.id_formapgto).arg(l.valor, 0, 'f', 2).arg(l.antecipado ? 1 : 0);
        EXPECT_EQ(linhas.join(' '), QString::fromUtf8(c.linhas));
        // No refusal gives an empty string on both sides: from value_or on the left, and from a
        // null text on the right.
        EXPECT_EQ(VerificaPagamentoEntrega(v, p.linhas()).value_or(QString()), QString::fromUtf8(c.recusa));
    }

    // the change comes off the first cash line: 10.00 and 40.00 on 42.00 give 8.00 from the 10.00
    execSql(QStringLiteral("delete from venda_pag_antecipado"));
    // The table above builds lists without closing anything, so the order is still open for this
    // real finishing.
    ASSERT_EQ(finaliza(kRotaNaoFiscal, {{kEntDinheiro, 10}, {kEntDinheiro, 40}}).desfecho,
              DesfechoFechamentoMesa::Encerrada);
    // The first line keeps 10.00 - 8.00 = 2.00 and carries the change; the second keeps its 40.00.
    // Together they make the 42.00 due.
    EXPECT_EQ(pagamentos(), QStringLiteral("1:11:2.00:8.00 2:11:40.00:0.00"));
    EXPECT_EQ(caixa(), QStringLiteral("E:11:2.00:1 E:11:40.00:2"));

    // a planned line may be deleted in the delivery's list; an advance of a table may not
    ParcelasPagamentos entrega(RegraParcelas::PlanoEntrega), mesa;
    // The same cash line, marked as coming from the plan, goes into both lists. What differs is
    // the rule each list was made with, and that alone decides whether the line may go.
    entrega.insereParcela(kEntDinheiro, {}, 10, {}, true, true, false);
    mesa.insereParcela(kEntDinheiro, {}, 10, {}, true, true, false);
    EXPECT_TRUE(entrega.removeParcela(0));
    EXPECT_FALSE(mesa.removeParcela(0));
}

TEST_F(EntregaFechamentoTest, StoreCreditChecks)
{
    // Indexed by the customer's situation less 2: situation 4 takes textos[2], the SPC text.
    const char* const textos[] = {
        "Não foi possível fazer a venda, cadastro do cliente está em observação!",
        "Não foi possível fazer a venda, cadastro do cliente está inativo!",
        "Não foi possível fazer a venda, cadastro do cliente está no SPC!",
        "Não foi possível fazer a venda, cadastro do cliente está Bloqueado!",
    };
    for (int estado = 2; estado <= 5; ++estado) {
        execSql(QStringLiteral("update clientes set id_situacao_spc = %1 where cli_001 = 1").arg(estado));
        EXPECT_FALSE(VerificaFiadoEntrega(1, 10));
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(textos[estado - 2])});
    }
    execSql(QStringLiteral("update clientes set id_situacao_spc = 1 where cli_001 = 1"));
    // The limit is 100.00, and an amount that reaches it exactly still passes.
    EXPECT_TRUE(VerificaFiadoEntrega(1, 100));
    EXPECT_TRUE(mensagens().isEmpty());

    // over the limit: the balance and the limit in the message
    execSql(QStringLiteral("update clientes set saldo_atual = -80 where cli_001 = 1"));
    // With a balance of -80.00 and a limit of 100.00 there is 20.00 left: 20.01 is refused, and
    // 20.00 passes below.
    EXPECT_FALSE(VerificaFiadoEntrega(1, 20.01));
    EXPECT_EQ(mensagens(), QStringList{"O cliente MARIA SILVA não possui saldo suficente!\r\nSaldo: -R$ 80,00\r\n"
                                       "Limite: R$ 100,00"});
    EXPECT_TRUE(VerificaFiadoEntrega(1, 20));

    // an overdue receivable with customer control: the question, then a user who may release it
    execSql(QStringLiteral(
        "update empresas set b_utiliza_controle_cliente = true where emp_001 = 1;"
        "insert into creceber (id_empresa, data, id_cliente, valor, valor_pago, data_vencimento, id_situacao) "
        "values (1, now(), 1, 10, 0, current_date - 3, 4)"));
    // The blanks at the end belong to the text, and the comparison is exact.
    const QString atraso =
        QStringLiteral("Cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ");
    prompt_->answer(PromptAnswer::Nao);
    // 80.00 owed plus 10.00 stays within the limit, so this refusal can come just from the overdue
    // receivable and the answer No.
    EXPECT_FALSE(VerificaFiadoEntrega(1, 10));
    EXPECT_EQ(mensagens(), QStringList{atraso});
    prompt_->answer(PromptAnswer::Sim);
    // The result is false both for No and for a cancelled password. This flag is what proves that
    // answering Yes led to the password dialog.
    bool pediuSenha = false;
    modal_.answerAs<TfrmConfirmacaoSenha>([&](TfrmConfirmacaoSenha& c) {
        pediuSenha = true;
        c.btCancelar->click();
    });
    EXPECT_FALSE(VerificaFiadoEntrega(1, 10));
    EXPECT_TRUE(pediuSenha);
    mensagens();
}

TEST_F(EntregaFechamentoTest, AFailedSatLeavesNothingAndFinishingAgainPostsOnce)
{
    RegistroEmissor registro;
    const EmissorRegistrado sat(kRotaSat, registro);
    // Starts the account at zero, so that the -20.00 at the end is this sale's alone.
    execSql(QStringLiteral("update clientes set saldo_atual = 0 where cli_001 = 1"));
    anuncia({{kEntFiado, 20}, {kEntDinheiro, 30}});
    ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
    // One instalment of 20.00, equal to the planned store credit, due in 30 days.
    const QList<fechamento::ParcelaFiado> fiado{{QStringLiteral("70/1"), QDate::currentDate().addDays(30), 20, false}};

    registro.resposta = RegistroEmissor::Resposta::Recusa;
    // Runs inside the issuing step, after the closing has written its rows and before the answer
    // counts. The cash line is already net of change: 30.00 - 8.00 = 22.00.
    registro.aoAutorizar = [&] {
        // the document is made from the closing's rows: the plan's lines are cash lines now
        EXPECT_EQ(caixa(), QStringLiteral("E:14:20.00:1 E:11:22.00:2"));
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from creceber where id_venda = 70")), 1);
    };
    EXPECT_EQ(finaliza(kRotaSat, {}, fiado).desfecho, DesfechoFechamentoMesa::Falhou);
    EXPECT_EQ(mensagens(), QStringList{"Código erro SAT: 539\r\nRejeição: Duplicidade de NF-e"});
    // From here on, each thing the closing wrote must be gone again, the customer's balance
    // included. The order stays on the road in state 6.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    EXPECT_EQ(pagamentos(), QString());
    EXPECT_EQ(caixa(), QString());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from creceber where id_venda = 70")), 0);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select saldo_atual from clientes where cli_001 = 1")), 0.0);
    EXPECT_EQ(situacao(), 6);
    // The plan must outlive the failure, because the retry below passes no payments and takes them
    // from it.
    EXPECT_EQ(plano(), QStringLiteral("14:20.00: 11:30.00:"));

    // Forgets the state recorded for the refused attempt, so the second finishing meets an issuer
    // that knows nothing of this sale.
    registro.estados.clear();
    registro.resposta = RegistroEmissor::Resposta::Autoriza;
    registro.aoAutorizar = {};
    EXPECT_EQ(finaliza(kRotaSat, {}, fiado).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_EQ(pagamentos(), QStringLiteral("1:14:20.00:0.00 2:11:22.00:8.00"));
    EXPECT_EQ(caixa(), QStringLiteral("E:14:20.00:1 E:11:22.00:2"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from creceber where id_venda = 70")), 1);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select saldo_atual from clientes where cli_001 = 1")), -20.0);
    EXPECT_EQ(situacao(), 1);
    // The refused attempt does not count as a document.
    EXPECT_EQ(registro.documentos, 1);
}

TEST_F(EntregaFechamentoTest, ARefusedNfceIssuedInContingencyClosesTheOrder)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    anuncia({{kEntCredito, 42}});
    registro.resposta = RegistroEmissor::Resposta::Recusa;
    int chamada = 0;
    // Called for every attempt, before the recorder gives its answer. The first attempt is
    // refused; on the second call the answer is switched in time for that same attempt.
    registro.aoAutorizar = [&] {
        if (++chamada == 2)
            registro.resposta = RegistroEmissor::Resposta::Autoriza;
    };
    // Queued in advance, since the contingency question comes up in the middle of finaliza.
    prompt_->answer(PromptAnswer::Sim);
    EXPECT_EQ(finaliza(kRotaNfce, {}, {}, true).desfecho, DesfechoFechamentoMesa::Encerrada);
    const QStringList textos = mensagens();
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].startsWith("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?"));
    // One normal attempt and then one in contingency, in that order.
    EXPECT_EQ(registro.contingencias, (QList<bool>{false, true}));
    EXPECT_EQ(registro.estados.value(kEntVenda), EstadoEmissao::Offline);
    EXPECT_EQ(situacao(), 1);
    EXPECT_EQ(caixa(), QStringLiteral("E:13:42.00:1"));
}

TEST_F(EntregaFechamentoTest, APendingAttemptIsResentByTheSameKeyOnTheNextFinishing)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    anuncia({{kEntDinheiro, 42}});
    ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));

    // No answer is not a refusal: the document may have been authorised. The closing is therefore
    // kept, while the order stays in state 6 until the matter is settled.
    registro.resposta = RegistroEmissor::Resposta::SemResposta;
    EXPECT_EQ(finaliza(kRotaNfce).desfecho, DesfechoFechamentoMesa::Mantida);
    mensagens();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 1);  // it may be authorised
    EXPECT_EQ(situacao(), 6);

    // the next finishing, whatever the route it is given, finishes the one waiting
    registro.resposta = RegistroEmissor::Resposta::Autoriza;
    // The finishing finds the closing that is waiting and completes it. It makes no second
    // closing, document or cash line, as the counts below show.
    EXPECT_EQ(finaliza(kRotaNfce).desfecho, DesfechoFechamentoMesa::EncerradaAntes);
    EXPECT_EQ(registro.documentos, 1);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 1);
    EXPECT_EQ(caixa(), QStringLiteral("E:11:42.00:1"));
    EXPECT_EQ(situacao(), 1);
}

TEST_F(EntregaFechamentoTest, AnOrderNoLongerOnItsWayIsNotFinished)
{
    for (const int estado : {1, 2, 3, 21}) {
        SCOPED_TRACE(estado);
        execSql(QStringLiteral("update venda set sit_001 = %1 where ven_001 = 70").arg(estado));
        // 42.00 in cash is exactly the amount due, so the payment gives no ground for refusal and
        // the order's state must be the cause.
        EXPECT_THROW(finaliza(kRotaNaoFiscal, {{kEntDinheiro, 42}}), fechamento::VendaJaEncerrada);
    }
    // Counted once after the loop: none of the four attempts may have left a closing.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    // a scheduled one is
    execSql(QStringLiteral("update venda set sit_001 = 19 where ven_001 = 70"));
    EXPECT_EQ(finaliza(kRotaNaoFiscal, {{kEntDinheiro, 42}}).desfecho, DesfechoFechamentoMesa::Encerrada);
}

TEST_F(EntregaFechamentoTest, AFinishingWhoseConnectionEndsAtAnyWriteIsWholeOrUntouched)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    // A table whose write is to be cut off, and whether the cut waits until the document is being
    // issued.
    struct Ponto {
        const char* tabela;
        bool depoisDoDocumento;  // the lock is taken while the document is issued
    };
    // Each point gets its own order, 101 onwards, because the round before ends with its order
    // closed.
    int venda = 100;
    for (const Ponto& ponto : {Ponto{"venda", false}, Ponto{"encerravenda", false}, Ponto{"encerravendaitem", false},
                               Ponto{"caixaitem", false}, Ponto{"creceber", false},
                               Ponto{"movimentocontacliente", false}, Ponto{"venda", true},
                               Ponto{"movimentoestoque", true}, Ponto{"vendaitem", true}}) {
        SCOPED_TRACE(std::string(ponto.tabela) + (ponto.depoisDoDocumento ? " (depois do documento)" : ""));
        ++venda;
        // an order on the road: 20.00 on store credit and 30.00 cash on 42.00
        execSql(QStringLiteral(
                    "update clientes set saldo_atual = 0 where cli_001 = 1;"
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, b_taxa_entrega) "
                    "values (%1, 1, 'D', 6, %1, 1, true);"
                    "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                    "values (%1, 1, 1, 1, 1, 30, 30, 4), (%1, 1, 2, 9, 1, 12, 12, 4);"
                    "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto) values "
                    "  (%1, 1, 20, 14), (%1, 1, 30, 11);")
                    .arg(venda));
        // Reads the order and its plan from the database on each call, so the same lambda serves
        // the finishing that is cut off and the one repeated on the new connection. Items of 30.00
        // and 12.00 against 20.00 on credit and 30.00 in cash give 8.00 of change.
        const auto finalizaVenda = [&] {
            FinalizacaoEntrega f;
            f.resumo = *CarregaResumoEntrega(venda, 1);
            const ParcelasPagamentos p = ParcelasDoPlano(venda);
            f.valores = f.resumo.valores();
            CalculaValorPago(f.valores, p);
            f.parcelas = p.linhas();
            f.parcelasFiado = {{QStringLiteral("D1"), QDate::currentDate().addDays(30), 20, false}};
            f.rota = kRotaNfce;
            return FinalizaEntrega(f, [&](EmissorFiscal& e, const QString& r) {
                return EmiteDocumentoMesa(e, r, venda, false, false);
            });
        };
        // "closings:payment lines:cash lines:receivables:closed"
        const auto rastro = [&] {
            return texto(QStringLiteral(
                             "select concat_ws('|', (select count(*) from encerravenda where ven_001 = %1), "
                             "  (select count(*) from encerravendaitem i join encerravenda e on e.enc_001 = i.enc_001 "
                             "   and e.emp_001 = i.emp_001 where e.ven_001 = %1), "
                             "  (select count(*) from caixaitem where id_venda = %1), "
                             "  (select count(*) from creceber where id_venda = %1), "
                             "  (select count(*) from venda where ven_001 = %1 and sit_001 = 1))")
                             .arg(venda));
        };
        // A fresh recorder drops the states, the document count and the hook of the round before.
        registro = RegistroEmissor{};
        // Read in every round and before the finishing, since the reconnection below gives the
        // main connection a new server process.
        const int pid = inteiro(QStringLiteral("select pg_backend_pid()"));
        std::unique_ptr<test::FimDaConexao> fim;
        if (ponto.depoisDoDocumento)
            registro.aoAutorizar = [&] {
                // Armed from within the issuing step, so that writes to the same table before the
                // document go through and a later one is hit. venda appears in both halves of the
                // list for this reason.
                fim = std::make_unique<test::FimDaConexao>(QString::fromLatin1(ponto.tabela), pid);
            };
        else
            fim = std::make_unique<test::FimDaConexao>(QString::fromLatin1(ponto.tabela), pid);
        // Where the break surfaces depends on the point, so the kind of exception is not checked.
        // What matters is the state it leaves.
        try {
            finalizaVenda();
        } catch (const std::exception&) {
            // the connection went away
        }
        // In the later points this is null if the issuing step was never reached, which would make
        // the round prove nothing.
        ASSERT_TRUE(fim);
        EXPECT_TRUE(fim->terminou());
        // Given up before reconnecting, so that no lock it holds on the table can stand in the way
        // of the second finishing.
        fim.reset();
        test::testConnection().close();
        test::testConnection().open(test::testDatabaseSettings());
        mensagens();

        // whole (the document may stand) or untouched, the account with it
        const QString agora = rastro();
        // Three outcomes are allowed: nothing written; the closing complete but the order not yet
        // closed, as after a cut that follows the document; or all done. Any other mix is half a
        // closing.
        EXPECT_TRUE(agora == "0|0|0|0|0" || agora == "1|2|2|1|0" || agora == "1|2|2|1|1") << agora.toStdString();
        EXPECT_DOUBLE_EQ(numero(QStringLiteral("select saldo_atual from clientes where cli_001 = 1")),
                         agora == "0|0|0|0|0" ? 0.0 : -20.0);

        // finished again: closed with the one document and one set of cash lines
        registro.aoAutorizar = {};
        // An order already closed is left alone, because finishing it again would throw
        // VendaJaEncerrada.
        if (agora != "1|2|2|1|1") {
            // Depending on where the cut fell, this is either a first closing or the completion of
            // a waiting one, so just failure is ruled out.
            EXPECT_NE(finalizaVenda().desfecho, DesfechoFechamentoMesa::Falhou);
        }
        EXPECT_TRUE(mensagens().isEmpty());
        EXPECT_EQ(rastro(), QStringLiteral("1|2|2|1|1"));
        EXPECT_EQ(registro.documentos, 1);
        EXPECT_DOUBLE_EQ(numero(QStringLiteral("select saldo_atual from clientes where cli_001 = 1")), -20.0);
        // the stock of the two items posted once
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque where id_venda = %1").arg(venda)), 2);
    }
}

// Another terminal: this binary run again on the parent's database, finishing the order in cash
// on the non-fiscal route; it prints how it ended.
TEST(FinalizacaoNoutroTerminal, FinalizaOPedidoDoAmbiente)
{
    const QByteArray venda = qgetenv("QVX_ENTREGA_VENDA");
    // In an ordinary run the variable is not set and the test steps aside. The parent test sets it
    // for the processes it starts.
    if (venda.isEmpty())
        GTEST_SKIP() << "só roda chamado por TwoTerminalsFinishingOneOrderMakeOneClosing";
    db::ConnectionSettings s;
    s.host = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGHOST"));
    s.port = qgetenv("QVX_TEST_PGPORT").toInt();
    s.user = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGUSER"));
    // The parent passes the name of its own database, so that both terminals work on the same
    // order.
    s.database = QString::fromLocal8Bit(qgetenv("QVX_ENTREGA_BANCO"));
    db::Connection c;
    c.open(s);
    db::setMainConnection(&c);
    // No login runs in this process, so the session values are set by hand before the finishing.
    RecProj.iEmp = 1;
    RecProj.iUsuario = 7;
    RecProj.iIDCaixa = 1;
    test::TempTerminal terminal;
    test::PromptScope prompt;
    FinalizacaoEntrega f;
    f.resumo = *CarregaResumoEntrega(venda.toInt(), 1);
    const ParcelasPagamentos p = ParcelasDoPlano(venda.toInt());
    f.valores = f.resumo.valores();
    CalculaValorPago(f.valores, p);
    f.parcelas = p.linhas();
    f.rota = kRotaNaoFiscal;
    try {
        // The issuing callback is empty, which suits the non-fiscal route: there is no document to
        // issue.
        const ResultadoFechamentoMesa r = FinalizaEntrega(f, {});
        // The parent looks for this marker in the output and compares what follows it. The two
        // expected refusals print a word in place of the number; any other exception fails the
        // test and so changes the exit code.
        std::printf("DESFECHO:%d\n", static_cast<int>(r.desfecho));
    } catch (const fechamento::VendaJaEncerrada&) {
        std::printf("DESFECHO:JA_ENCERRADA\n");
    } catch (const fechamento::VendaEmFinalizacao&) {
        std::printf("DESFECHO:EM_FINALIZACAO\n");
    }
    std::fflush(stdout);
    // The main connection points to a local object, so it is cleared before that object goes out
    // of scope.
    db::setMainConnection(nullptr);
}

// A card announced at dispatch and turned store credit, or cash, at another terminal (its own
// connection) before the driver comes back: the finishing names the form and writes nothing.
TEST_F(EntregaFechamentoTest, AFormThatChangedKindSinceTheAnnouncementIsNamedAtFinishing)
{
    struct Caso {
        const char* nome;
        // The SET part of the update made at the other terminal.
        const char* mudanca;
    };
    for (const Caso& c : {Caso{"virou fiado", "b_fiado = true, sfi_codigo = 5, id_conta = 20"},
                          Caso{"virou dinheiro", "sfi_codigo = 1"}}) {
        SCOPED_TRACE(c.nome);
        // Turns form 13 back into a card and drops the old plan, because the round before left the
        // form changed.
        execSql(QStringLiteral("update formapgto set b_fiado = false, sfi_codigo = 3, id_conta = null "
                               "where for_001 = 13; delete from venda_pag_antecipado where id_venda = 70"));
        anuncia({{kEntCredito, 42}});
        ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
        db::Connection outro;
        outro.open(test::testDatabaseSettings());
        outro.exec(QStringLiteral("update formapgto set %1 where for_001 = 13").arg(QLatin1String(c.mudanca)));
        try {
            finaliza(kRotaNaoFiscal);
            // Reached when the finishing goes through, which would book the money under a kind
            // nobody had confirmed.
            ADD_FAILURE() << "finalizado com a forma mudada";
        } catch (const fechamento::FormaPagamentoAlteradaNoFechamento& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("A forma de pagamento CARTAO VISA foi alterada em outro terminal. Nada foi "
                                     "gravado: confira os pagamentos e confirme novamente."));
        }
        EXPECT_EQ(caixa(), QString());
        // The order is still on the road and can be finished once the payments have been checked.
        EXPECT_EQ(situacao(), 6);
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from creceber")), 0);
    }
}

// A partial return of a delivery as its real finishing leaves it (42,00 of items and a fee of
// 10,00, the fee kept in the service-fee column as well): the 12,00 item gives back 12,00, the
// fee comes back with the last item.
TEST_F(EntregaFechamentoTest, APartialReturnOfAFinishedDeliveryLeavesTheFeeWithTheSale)
{
    execSql(QStringLiteral("update venda set ven_008 = 10 where ven_001 = 70"));
    // 42.00 of items and 10.00 of fee, paid exactly, so no change enters the sums.
    anuncia({{kEntDinheiro, 52}});
    ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
    ASSERT_EQ(finaliza(kRotaNaoFiscal).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ven_009, ven_008, ven_031) from venda where ven_001 = 70")),
              QStringLiteral("52.00:10.00:10.00"));
    // Returns one item, picked by its value: 0 takes the 12.00 item and any other number the 30.00
    // one. The items are read again on each call, so the second return starts from what the first
    // left.
    const auto devolve = [](int linha) {
        devolucoes::ListaDevolucao l;
        const db::Result itens = devolucoes::ItensVendaDevolucao(1, kEntVenda);
        for (int i = 0; i < itens.rowCount(); ++i)
            if (itens.value(i, itens.columnIndex(QStringLiteral("ite_005"))).toDouble() == (linha == 0 ? 12.0 : 30.0))
                l.seleciona(itens, i);
        devolucoes::Devolucao d;
        d.id_empresa = 1;
        d.id_venda = kEntVenda;
        d.id_usuario = 7;
        d.id_caixa = 1;
        d.credito_cliente = true;
        d.id_cliente = 1;
        d.linhas = l.linhas();
        d.valor_mostrado = l.total();
        return devolucoes::EfetuaDevolucao(d);
    };
    // The order of the two calls matters. The first gives back the bare item; the second, which
    // empties the sale, gives 30.00 + 10.00 of fee = 40.00. Together they return the 52.00 paid.
    EXPECT_DOUBLE_EQ(devolve(0), 12.00);
    EXPECT_DOUBLE_EQ(devolve(1), 40.00);
}

TEST_F(EntregaFechamentoTest, TwoTerminalsFinishingOneOrderMakeOneClosing)
{
    anuncia({{kEntDinheiro, 50}});
    // both finishings stop inside their writes until the cash lines are free
    db::Connection bloqueio;
    bloqueio.open(test::testDatabaseSettings());
    db::Transaction segura(bloqueio);
    // In PostgreSQL this mode blocks writers but lets plain reads through, so both processes can
    // load the order and then stop at the cash lines. The lock lasts as long as the transaction
    // segura.
    bloqueio.exec(QStringLiteral("lock table caixaitem in exclusive mode"));
    QList<std::shared_ptr<QProcess>> terminais;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_shared<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QVX_ENTREGA_VENDA"), QString::number(kEntVenda));
        env.insert(QStringLiteral("QVX_ENTREGA_BANCO"), test::testDatabaseSettings().database);
        p->setProcessEnvironment(env);
        // Error output is merged in, so a child that dies leaves its reason in the text that the
        // checks below print.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=FinalizacaoNoutroTerminal.FinalizaOPedidoDoAmbiente")});
        ASSERT_TRUE(p->waitForStarted());
        terminais << p;
    }
    // one holds the order and waits on the cash lines; the other waits for the order
    db::Connection observa;
    // A connection of its own with no open transaction, because PostgreSQL keeps one picture of
    // pg_stat_activity for the length of a transaction.
    observa.open(test::testDatabaseSettings());
    bool esperando = false;
    // Up to 1000 looks 20 ms apart, about 20 seconds, and it stops at the first session waiting
    // for a lock.
    for (int i = 0; i < 1000 && !esperando; ++i) {
        esperando = observa
                        .exec(QStringLiteral("select 1 from pg_stat_activity where datname = current_database() "
                                             "and wait_event_type = 'Lock' and pid <> pg_backend_pid()"))
                        .rowCount() > 0;
        if (!esperando)
            QThread::msleep(20);
    }
    EXPECT_TRUE(esperando);
    // The loop ends with one waiter. The pause gives the other process time to reach the order
    // too, though either timing leads to a result accepted below.
    QThread::msleep(500);
    segura.rollback();
    QStringList desfechos;
    for (const auto& p : terminais) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
        const QString saida = QString::fromLocal8Bit(p->readAll());
        const qsizetype k = saida.indexOf(QStringLiteral("DESFECHO:"));
        // 9 is the length of "DESFECHO:". The rest of that line is the outcome; without the marker
        // the whole output is kept, so that the failure shows it.
        desfechos << (k >= 0 ? saida.mid(k + 9).section(QLatin1Char('\n'), 0, 0).trimmed() : saida);
    }
    // Digits sort before letters, so the terminal that closed the order comes first whichever
    // process it was.
    desfechos.sort();
    // the second is told at once that the order is being finished, or finds it finished
    ASSERT_EQ(desfechos.size(), 2);
    EXPECT_EQ(desfechos[0], QString::number(int(DesfechoFechamentoMesa::Encerrada)));
    EXPECT_TRUE(desfechos[1] == QStringLiteral("JA_ENCERRADA") || desfechos[1] == QStringLiteral("EM_FINALIZACAO"))
        << desfechos[1].toStdString();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda where ven_001 = 70")), 1);
    // One cash line of 50.00 - 8.00 = 42.00; a second closing would have added another.
    EXPECT_EQ(caixa(), QStringLiteral("E:11:42.00:1"));
    EXPECT_EQ(situacao(), 1);
}

}  // namespace
}  // namespace qvx::teste
