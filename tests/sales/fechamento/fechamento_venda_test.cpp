// The sale closing: its amounts and checks, the rows a closing writes and leaves after a
// fiscal failure, an interrupted closing finished by the next one, and closings at once.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "sales/fechamento/calculo_fechamento_venda.h"
#include "support/emissor_falso.h"
#include "support/fim_da_conexao.h"
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/telas_fechamento.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/orcamentos/consulta_orcamento.h"
#include "sales/seletores/frm_chama_fiscal.h"
#include "shell/screens/screen_registry.h"
#include "shell/situacoes.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "shell/widgets/campo_numero.h"
#include "support/sessoes_servidor.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::execSql;
using qvx::test::inteiro;
using qvx::test::numero;
using qvx::test::texto;

// The base is 200 with nothing paid. A percentage is taken on that base: 10% gives a discount of
// 20 and a total of 180, 2.5% gives a surcharge of 5 and a total of 205.
TEST(CalculoFechamento, DiscountsAndSurchargesOnTheItemsTotal)
{
    struct Caso {
        TipoDescontoAcrescimo tipo;
        double valor, desconto, acrescimo, total;
    };
    for (const Caso& c : {Caso{TipoDescontoAcrescimo::DescontoPercentual, 10, 20, 0, 180},
                          Caso{TipoDescontoAcrescimo::DescontoValor, 15.5, 15.5, 0, 184.5},
                          Caso{TipoDescontoAcrescimo::AcrescimoPercentual, 2.5, 0, 5, 205},
                          Caso{TipoDescontoAcrescimo::AcrescimoValor, 3.33, 0, 3.33, 203.33}}) {
        // The three zeros are the payment lines, so the whole total is still due and
        // valor_restante must equal it.
        const TotaisFechamento t = CalculaTotais(200, c.tipo, c.valor, {0, 0, 0});
        EXPECT_DOUBLE_EQ(t.desconto, c.desconto) << c.valor;
        EXPECT_DOUBLE_EQ(t.acrescimo, c.acrescimo) << c.valor;
        EXPECT_DOUBLE_EQ(t.valor_total_venda, c.total) << c.valor;
        EXPECT_DOUBLE_EQ(t.valor_restante, c.total);
    }
    // Paying 50 on 42.30 leaves 7.70 of change and nothing due, while paying 30 leaves 12.30 due
    // and no change. The side that doesn't apply is zero, not negative.
    const TotaisFechamento troco = CalculaTotais(42.30, TipoDescontoAcrescimo::DescontoValor, 0, {50, 0, 0});
    EXPECT_DOUBLE_EQ(troco.valor_troco, 7.70);
    EXPECT_DOUBLE_EQ(troco.valor_restante, 0);
    const TotaisFechamento falta = CalculaTotais(42.30, TipoDescontoAcrescimo::DescontoValor, 0, {30, 0, 0});
    EXPECT_DOUBLE_EQ(falta.valor_restante, 12.30);
    EXPECT_DOUBLE_EQ(falta.valor_troco, 0);
}

TEST(CalculoFechamento, TheLineThatGivesTheChange)
{
    const LinhaPagamento cartao60{kCartao, 60, false, false};
    const LinhaPagamento dinheiro50{kDinheiro, 50, true, false};
    const LinhaPagamento dinheiro5{kDinheiro, 5, true, false};
    const LinhaPagamento pix50{kPix, 50, false, false};
    const LinhaPagamento vazia{};
    struct Caso {
        LinhasPagamento linhas;
        double troco;
        bool todasFormas;
        int linha;
        // Empty where no refusal is expected. A linha of -1 does not mean refusal by itself: the
        // last case has no change to give, so it has neither a line nor a message.
        QString recusa;
    };
    const QString superior = QStringLiteral("O valor recebido é superior ao valor da venda!");
    const QString insuficiente =
        QStringLiteral("Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!");
    const QString nenhuma = QStringLiteral("Não é possivel devolver troco em nenhuma forma de pagamento informada!");
    // The pix case has change equal to the whole 50 paid, and is refused even with every form
    // allowed, unlike the card that keeps 50 of its 60.
    for (const Caso& c : {
             Caso{{dinheiro50, vazia, vazia}, 7.70, false, 0, {}},
             Caso{{cartao60, dinheiro50, vazia}, 10, false, 1, {}},
             Caso{{cartao60, vazia, vazia}, 10, false, -1, superior},
             Caso{{cartao60, vazia, vazia}, 10, true, 0, {}},
             Caso{{cartao60, dinheiro5, vazia}, 10, false, -1, insuficiente},
             Caso{{cartao60, dinheiro5, vazia}, 10, true, 0, {}},
             Caso{{pix50, vazia, vazia}, 50, true, -1, nenhuma},
             Caso{{dinheiro50, vazia, vazia}, 0, false, -1, {}},
         }) {
        const EscolhaTroco e = EscolheLinhaTroco(c.linhas, c.troco, c.todasFormas);
        EXPECT_EQ(e.linha, c.linha) << c.troco << " " << c.todasFormas;
        EXPECT_EQ(e.recusa ? e.recusa->mensagem : QString(), c.recusa);
    }
    // The last two arguments are the index of the line that gives the change and its amount, so
    // the card keeps 0 and the cash line carries the 10.
    const QList<PagamentoEncerramento> p = PagamentosEncerramento({cartao60, dinheiro50, vazia}, 1, 10);
    EXPECT_DOUBLE_EQ(p[0].troco, 0);
    EXPECT_DOUBLE_EQ(p[1].troco, 10);
}

// The line reported with a refusal counts from zero and is the later one of a repeated pair: cash,
// card, cash is refused at 2, not at 0.
TEST(CalculoFechamento, RepeatedAndMissingForms)
{
    const QString repetida = QStringLiteral("Forma de pagamento informada mais de uma vez!");
    struct Caso {
        std::array<int, 3> formas;
        std::array<double, 3> valores;
        QString recusa;
        int linha;
    };
    for (const Caso& c : {
             // Two unused lines at the end both have form 0 and are still accepted. Form 0 counts
             // as repeated when the first line has it too, as the cases further down show. A value
             // with no form, like the 5 in the last case, gets its own message.
             Caso{{kDinheiro, 0, 0}, {10, 0, 0}, {}, -1},
             Caso{{kDinheiro, kDinheiro, 0}, {10, 5, 0}, repetida, 1},
             Caso{{kDinheiro, kCartao, kDinheiro}, {10, 5, 1}, repetida, 2},
             Caso{{kDinheiro, kCartao, kCartao}, {10, 5, 1}, repetida, 2},
             // an emptied line 1 beside an empty line 2 or 3
             Caso{{0, 0, kCartao}, {0, 0, 10}, repetida, 1},
             Caso{{0, kCartao, 0}, {0, 10, 0}, repetida, 2},
             Caso{{kDinheiro, 0, kCartao}, {10, 5, 1}, QStringLiteral("Forma de pagamento não informada!"), 1},
         }) {
        LinhasPagamento l;
        for (int i = 0; i < 3; ++i)
            l[i] = {c.formas[i], c.valores[i], false, false};
        const auto r = VerificaFormasPagamento(l);
        EXPECT_EQ(r ? r->mensagem : QString(), c.recusa) << c.formas[0] << c.formas[1] << c.formas[2];
        EXPECT_EQ(r ? r->linha : -1, c.linha);
    }
}

// Reads the rows of a closing back as short strings, so one comparison covers several tables and a
// failure prints the whole state. The helpers take the sale's code and query the database, not the
// window.
class FechamentoVendaTest : public FechamentoFixture {
protected:
    // rows the closing of a sale left behind
    static QString rastro(int venda)
    {
        // The fields are closings, payment lines, cash lines, receivables and the sale's state. An
        // untouched sale reads "0|0|0|0|0" and one closed with a single cash payment "1|1|1|0|1".
        // concat_ws leaves out a null, so a sale with a null state would give four fields.
        return texto("select concat_ws('|', "
                     " (select count(*) from encerravenda where ven_001 = :v),"
                     " (select count(*) from encerravendaitem i join encerravenda e using (enc_001, emp_001) "
                     "   where e.ven_001 = :v),"
                     " (select count(*) from caixaitem where id_venda = :v),"
                     " (select count(*) from creceber where id_venda = :v),"
                     " (select sit_001 from venda where ven_001 = :v))",
                     {{"v", venda}});
    }
    static QString linhasPagas(int venda)
    {
        // Each line reads form, amount kept, change, in the order the lines were recorded and not
        // by form code: "2:60.00:0.00 1:40.00:10.00" is a card line followed by a cash line.
        return texto("select string_agg(concat_ws(':', i.id_formapgto, i.ite_003, i.troco_dinheiro), ' ' "
                     "  order by i.ite_001) from encerravendaitem i join encerravenda e using (enc_001, emp_001) "
                     "where e.ven_001 = :v",
                     {{"v", venda}});
    }
    static QString caixa(int venda)
    {
        // The last number of each group is the payment line the cash line belongs to, so a test
        // can see that the two tables match one to one.
        return texto("select string_agg(concat_ws(':', id_formapgto, valor, tipo_movimento, classificacao, "
                     "  item_encerravenda), ' ' order by item) from caixaitem where id_venda = :v",
                     {{"v", venda}});
    }
    // the store-credit dialog: instalments of the first condition, confirmed
    void parcelasConfirmadas()
    {
        // This only queues the answer: the dialog opens inside Confirma, so the call must come
        // before it. Where another dialog opens first, its answer has to be queued earlier.
        modal_.answerAs<TfrmVendaFiadoCrediario>([](TfrmVendaFiadoCrediario& d) {
            d.btGeraParcelasClick();
            d.btConfirmaClick();
        });
    }
};

// Two items at 21.15 make 42.30, so 50 in cash gives 7.70 back.
TEST_F(FechamentoVendaTest, CashAboveTheTotalGivesChangeOnTheCashLine)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{1, 2, 21.15}});
    auto f = abre(venda);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Venda - Fechamento");
    // Cash is already selected on the first line before the test fills anything in.
    EXPECT_EQ(f->cbFormaPag[0]->currentData().toInt(), kDinheiro);
    pagamento(*f, 0, kDinheiro, 50);
    f->Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(f->Tag(), 1);
    // What is recorded is the amount kept, 50 - 7.70, with the change beside it. The cash line
    // below has the same 42.30, so the drawer is not credited with the 50 handed over.
    EXPECT_EQ(linhasPagas(venda), "1:42.30:7.70");
    EXPECT_EQ(caixa(venda), "1:42.30:E:V:1");
    EXPECT_EQ(texto("select concat_ws('|', sit_001, ven_009, numero_cupom) from venda where ven_001 = :v", {{"v", venda}}),
              "1|42.30|1");
    // string_agg joins the flag of each item, so with one item the result is a single "S".
    EXPECT_EQ(texto("select string_agg(ite_012, '') from vendaitem where ven_001 = :v", {{"v", venda}}), "S");
    // The stock movement is compared by quantity, 2 units, and not by number of rows.
    EXPECT_EQ(numero("select sum(quantidade) from movimentoestoque where id_venda = :v", {{"v", venda}}), 2);
}

// The payment typed key by key into its field and "Confirma": the sale closed on what was
// typed, or refused naming the field with nothing of the closing written.
TEST_F(FechamentoVendaTest, ATypedPaymentClosesAsTypedOrIsRefusedByName)
{
    const QString nome = QStringLiteral("O campo \"Valor do pagamento 1\" ");
    const struct {
        const char* teclas;
        // One field serves both outcomes. The loop tells them apart by the prefix, since a refusal
        // begins with the field's name and the paid lines begin with a form code.
        QString esperado;  // the paid lines, or the refusal
    } casos[] = {
        {"2.50", nome + QStringLiteral("não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os "
                                       "milhares (1.234,56).")},
        {"1.5", nome + QStringLiteral("não aceita \"1.5\": a vírgula separa os decimais (2,50) e o ponto só os "
                                      "milhares (1.234,56).")},
        {"1e3", nome + QStringLiteral("aceita só números, como 1.234,56.")},
        {"abc", nome + QStringLiteral("aceita só números, como 1.234,56.")},
        {"-5", nome + QStringLiteral("não aceita números negativos.")},
        {"12345678901234", nome + QStringLiteral("comporta no máximo 99.999.999,00.")},
        {"50,00", QStringLiteral("1:42.30:7.70")},
    };
    // The cases share this sale, which works because a refusal leaves it open. The accepted
    // "50,00" closes it and so must stay last.
    const int venda = novaVenda(TipoVenda::Balcao, {{1, 2, 21.15}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        auto f = abre(venda);
        ASSERT_TRUE(f);
        f->cbFormaPag[0]->setCurrentIndex(f->cbFormaPag[0]->findData(kDinheiro));
        // Selecting the text first makes the keys replace what the field shows instead of being
        // inserted into it. Real key events are needed because setValue would not go through the
        // typed text at all.
        f->edValorPag[0]->lineEdit()->selectAll();
        QTest::keyClicks(f->edValorPag[0], QString::fromUtf8(c.teclas));
        f->Confirma();
        if (c.esperado.startsWith(QStringLiteral("O campo"))) {
            EXPECT_EQ(prompt_->texts(), QStringList{c.esperado});
            EXPECT_EQ(f->Tag(), 0);
            // Checked after each refusal, so a case that wrote something is reported under its own
            // keys.
            EXPECT_EQ(rastro(venda), "0|0|0|0|0");
        } else {
            EXPECT_EQ(prompt_->texts(), QStringList{});
            EXPECT_EQ(f->Tag(), 1);
            EXPECT_EQ(linhasPagas(venda), c.esperado);
        }
    }
}

// The payments add up to 110 for a sale of 100. The surplus of 10 comes off the cash line, which
// is recorded as 40 with 10 of change, and the card stays at 60.
TEST_F(FechamentoVendaTest, CardAndCashKeepTheCardWholeAndTheChangeOnCash)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    auto f = abre(venda);
    pagamento(*f, 0, kCartao, 60);
    pagamento(*f, 1, kDinheiro, 50);
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(linhasPagas(venda), "2:60.00:0.00 1:40.00:10.00");
    // The trailing 1 and 2 tie each cash line to its payment line, in the order they were typed.
    EXPECT_EQ(caixa(venda), "2:60.00:E:V:1 1:40.00:E:V:2");
}

// The same 110 on card is tried twice on one sale, first refused and then accepted once the
// company allows change on every form. The first attempt must leave the sale open for the second
// to work.
TEST_F(FechamentoVendaTest, ChangeOnACardLineOnlyWithTheCompanySwitch)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    auto f = abre(venda);
    pagamento(*f, 0, kCartao, 110);
    f->Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{"O valor recebido é superior ao valor da venda!"});
    EXPECT_EQ(rastro(venda), "0|0|0|0|0");
    // The button has to come back after a refusal, or the cashier could not correct the payment in
    // the same window.
    EXPECT_TRUE(f->btConfirma->isEnabled());

    execSql(QStringLiteral("update empresas set b_permite_troco_todas_formas = true where emp_001 = 1"));
    auto g = abre(venda);
    pagamento(*g, 0, kCartao, 110);
    g->Confirma();
    EXPECT_EQ(g->Tag(), 1);
    // With the switch on, the card line is treated as cash would be: 100 kept and 10 given back.
    EXPECT_EQ(linhasPagas(venda), "2:100.00:10.00");
}

TEST_F(FechamentoVendaTest, RefusalsWriteNothing)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{1, 2, 21.15}});
    struct Caso {
        // Fills in one wrong closing on a fresh window, so nothing typed in an earlier case
        // carries over.
        std::function<void(TfrmPDVFechamento&)> preenche;
        QString mensagem;
    };
    for (const Caso& c : {
             // The total is 42.30, so 30 falls short. The next case types nothing and gets the
             // message about a zero amount instead of the one about a shortfall.
             Caso{[](TfrmPDVFechamento& f) { pagamento(f, 0, kDinheiro, 30); },
                  QStringLiteral("O valor recebido é inferior ao valor da venda!")},
             Caso{[](TfrmPDVFechamento&) {}, QStringLiteral("O valor total está zerado. Favor informar o valor!")},
             Caso{[](TfrmPDVFechamento& f) {
                      // 42.30 - 2.30 is exactly the 40 paid, so the amounts agree and the discount
                      // itself is what gets refused.
                      f.edDescontoAcrescimo->setValue(2.30);
                      pagamento(f, 0, kDinheiro, 40);
                  },
                  QStringLiteral("Não é permitido desconto na venda!")},
             Caso{[](TfrmPDVFechamento& f) {
                      // 20 + 22.30 covers the 42.30 exactly, which leaves the repeated form as the
                      // one thing wrong.
                      pagamento(f, 0, kDinheiro, 20);
                      pagamento(f, 1, kDinheiro, 22.30);
                  },
                  QStringLiteral("Forma de pagamento informada mais de uma vez!")},
         }) {
        prompt_->clear();
        auto f = abre(venda);
        c.preenche(*f);
        f->Confirma();
        EXPECT_EQ(prompt_->texts(), QStringList{c.mensagem});
        EXPECT_EQ(f->Tag(), 0);
        EXPECT_TRUE(f->btConfirma->isEnabled());
    }
    // One check after the loop is enough because the cases share the sale: rows left by any of
    // them would still be here.
    EXPECT_EQ(rastro(venda), "0|0|0|0|0");
    // The receipt number must not be drawn by a refused closing either, and rastro does not show
    // it.
    EXPECT_TRUE(qvx::test::nulo("select numero_cupom from venda where ven_001 = :v", {{"v", venda}}));
}

TEST_F(FechamentoVendaTest, ADiscountByPercentWhereTheSaleTypeAllowsIt)
{
    // Without this setting a discount on a counter sale is refused, as RefusalsWriteNothing shows.
    configura("CKPERMITEDESCONTOFECHAMENTOBALCAO", true);
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 2, 100}});
    auto f = abre(venda);
    f->cbTipoDesconto->setCurrentIndex(int(TipoDescontoAcrescimo::DescontoPercentual));
    f->edDescontoAcrescimo->setValue(10);
    // The window recalculates as soon as the discount is set, before Confirma: 10% of 200 is 20,
    // leaving 180.
    EXPECT_DOUBLE_EQ(f->cdsVenda.desconto, 20);
    EXPECT_DOUBLE_EQ(f->cdsVenda.valor_total_venda, 180);
    pagamento(*f, 0, kDinheiro, 180);
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(texto("select concat_ws('|', ven_009, ven_007, ven_008) from venda where ven_001 = :v", {{"v", venda}}),
              "180.00|20.00|0.00");
    // The sale and its closing each keep the total and the discount, so both tables are compared.
    EXPECT_EQ(texto("select concat_ws('|', enc_003, enc_007) from encerravenda where ven_001 = :v", {{"v", venda}}),
              "180.00|20.00");
}

// A discount beyond the sale, by percent or by amount, is refused by name at "Confirma" with
// the sale untouched, never closed at a negative total nor taken for a cash shortfall.
TEST_F(FechamentoVendaTest, ADiscountAboveTheSaleIsRefusedAndWritesNothing)
{
    configura("CKPERMITEDESCONTOFECHAMENTOBALCAO", true);
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 2, 100}});
    // Each kind is tried far above the limit and just past it: 100.01% of 200 is 200.02, and
    // 200.01 is a single cent too much.
    const struct {
        TipoDescontoAcrescimo tipo;
        double valor;
    } casos[] = {{TipoDescontoAcrescimo::DescontoPercentual, 150},
                 {TipoDescontoAcrescimo::DescontoPercentual, 100.01},
                 {TipoDescontoAcrescimo::DescontoValor, 250},
                 {TipoDescontoAcrescimo::DescontoValor, 200.01}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        prompt_->clear();
        auto f = abre(venda);
        f->cbTipoDesconto->setCurrentIndex(int(c.tipo));
        f->edDescontoAcrescimo->setValue(c.valor);
        // An amount is typed so that the refusal can't be the one for a zero payment.
        pagamento(*f, 0, kDinheiro, 10);
        f->Confirma();
        EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O desconto não pode ser maior que o valor da venda.")});
        EXPECT_EQ(f->Tag(), 0);
    }
    EXPECT_EQ(rastro(venda), "0|0|0|0|0");
    // the whole sale given away is still a discount the sale holds
    prompt_->clear();
    auto f = abre(venda);
    f->cbTipoDesconto->setCurrentIndex(int(TipoDescontoAcrescimo::DescontoPercentual));
    // Exactly 100% passes the discount check and brings the total to 0, so the refusal comes from
    // the zero-amount rule instead. This marks the limit as "greater than", not "greater than or
    // equal".
    f->edDescontoAcrescimo->setValue(100);
    f->Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O valor total está zerado. Favor informar o valor!")});
}

TEST_F(FechamentoVendaTest, StoreCreditRefusals)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    // Each of these customer states blocks store credit with its own message. State 1, set after
    // the loop, lets the closing go on to the balance check.
    for (int spc : {2, 3, 4, 5}) {
        execSql(QStringLiteral("update clientes set id_situacao_spc = %1 where cli_001 = 1").arg(spc));
        prompt_->clear();
        auto f = abre(venda);
        pagamento(*f, 0, kFiado, 100);
        f->Confirma();
        // Indexed by the state itself, so the two empty strings just fill positions 0 and 1, which
        // the loop doesn't reach.
        const char* textos[] = {"", "", "Não foi possível fazer a venda! Cadastro em observação!",
                                "Não foi possível fazer a venda! Cadastro está inativo!",
                                "Não foi possível fazer a venda! Cadastro está no SPC!",
                                "Não foi possível fazer a venda! Cadastro está no Bloqueado!"};
        EXPECT_EQ(prompt_->texts(), QStringList{QString::fromUtf8(textos[spc])});
    }
    // A debt is a negative balance. With -450 against a limit of 500 the customer has 50 left, too
    // little for a sale of 100.
    execSql(QStringLiteral("update clientes set id_situacao_spc = 1, saldo_atual = -450 where cli_001 = 1"));
    prompt_->clear();
    {
        auto f = abre(venda);
        pagamento(*f, 0, kFiado, 100);
        f->Confirma();
        EXPECT_EQ(prompt_->texts(),
                  QStringList{"O cliente MARIA SILVA não possui saldo suficente!\r\nSaldo: -R$ 450,00\r\nLimite: R$ 500,00"});
    }
    // overdue instalments: the cashier's yes still needs a user allowed to release the sale
    execSql(QStringLiteral("update clientes set saldo_atual = 0 where cli_001 = 1;"
                           "update empresas set b_utiliza_controle_cliente = true where emp_001 = 1;"
                           "insert into creceber (id_empresa, id_cliente, id_venda, valor, data_vencimento, id_situacao) "
                           "values (1, 1, null, 10, current_date - 5, 4)"));
    // The trailing spaces are part of the text the window shows, and the comparison is exact.
    const QString atraso = QStringLiteral(
        "O cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ");
    prompt_->clear();
    // Answering no ends the attempt at the question: no further message follows and no user is
    // asked for.
    prompt_->answer(PromptAnswer::Nao);
    {
        auto f = abre(venda);
        pagamento(*f, 0, kFiado, 100);
        f->Confirma();
        EXPECT_EQ(prompt_->texts(), QStringList{atraso});
    }
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });  // nobody identified himself
    {
        auto f = abre(venda);
        pagamento(*f, 0, kFiado, 100);
        f->Confirma();
        EXPECT_EQ(prompt_->texts(), QStringList{atraso});
        // Shows that the dialog asking for a user did open and took the queued answer. Without
        // this check the test would also pass if the sale had been stopped before it.
        EXPECT_EQ(modal_.pending(), 0);
    }
    // The overdue instalment was inserted without a sale, so it doesn't count among this sale's
    // receivables.
    EXPECT_EQ(rastro(venda), "0|0|0|0|0");
}

TEST_F(FechamentoVendaTest, OverdueInstalmentsReleasedByAnAllowedUser)
{
    // The password hash is computed at run time, so it is passed as a parameter instead of being
    // written into the statement. The last column is the permission that lets this user release
    // the sale.
    qvx::test::testConnection().exec(
        QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_libera_venda_conta_atraso) "
                       "values (9, 'GERENTE', 'gerente', :hash, 4, true)"),
        {{"hash", geraHashSenha("g", 1000)}});
    execSql(QStringLiteral("update empresas set b_utiliza_controle_cliente = true where emp_001 = 1;"
                           "insert into creceber (id_empresa, id_cliente, valor, data_vencimento, id_situacao) "
                           "values (1, 1, 10, current_date - 5, 4)"));
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    prompt_->answer(PromptAnswer::Sim);
    // Dialogs are answered in the order they open: the user's identification first, then the
    // instalments queued below. Swapping the two would hand each dialog the wrong answer.
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText("gerente");
        c.edSenha->setText("g");
        c.btConfirmaClick();
    });
    parcelasConfirmadas();
    auto f = abre(venda);
    pagamento(*f, 0, kFiado, 100);
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    // The three receivables are the new instalments at 30, 60 and 90 days. The overdue one is left
    // out because it names no sale.
    EXPECT_EQ(rastro(venda), "1|1|1|3|1");
}

TEST_F(FechamentoVendaTest, StoreCreditWritesItsReceivablesAndDebitsTheAccount)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    auto f = abre(venda);
    pagamento(*f, 0, kFiado, 100);
    parcelasConfirmadas();
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    // 100 in three parts gives 33.33 twice and 33.34 last, so the final instalment takes the odd
    // cent and the sum stays exact. The 20 is the account set on the store-credit form, and the
    // last number is the days until it falls due.
    EXPECT_EQ(texto("select string_agg(concat_ws(':', documento, valor, valor_nota, id_conta, descricao, nota, "
                    "  id_situacao, data_vencimento - current_date), ' ' order by data_vencimento) "
                    "from creceber where id_venda = :v",
                    {{"v", venda}}),
              QStringLiteral("%1-1:33.33:100.00:20:Venda %1:%1:4:30 %1-2:33.33:100.00:20:Venda %1:%1:4:60 "
                             "%1-3:33.34:100.00:20:Venda %1:%1:4:90")
                  .arg(venda));
    // The balance goes down by the full 100 at closing, not instalment by instalment, and a
    // matching movement of type S is kept.
    EXPECT_EQ(numero("select saldo_atual from clientes where cli_001 = 1"), -100);
    EXPECT_EQ(texto("select concat_ws(':', tipo_movimento, valor) from movimentocontacliente where id_venda = :v",
                    {{"v", venda}}),
              "S:100.00");
}

// A return's credit is taken as store credit: its line is recorded, and named on the receipt,
// as the store-credit form, not as the return form it was typed on.
TEST_F(FechamentoVendaTest, AReturnCreditIsRecordedAndPrintedAsTheStoreCreditForm)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    // Opens the window in return mode with a credit of 30, which fills the first line by itself.
    // The test only has to pay the remaining 70 on the second line.
    auto f = abre(venda, true, 30);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cbFormaPag[0]->currentData().toInt(), kCreditoDevolucao);
    pagamento(*f, 1, kDinheiro, 70);
    // Needed although nobody chose store credit: the return's 30 is handled as such and opens the
    // instalments dialog.
    parcelasConfirmadas();
    f->Confirma();
    ASSERT_EQ(f->Tag(), 1);
    // Form 9 was shown on the line, yet form 3 is what gets recorded.
    EXPECT_EQ(linhasPagas(venda), "3:30.00:0.00 1:70.00:0.00");
    QStringList recibo;
    // The receipt's payments are read from the window's own data after Confirma, so the window
    // must still be alive here.
    for (const ParcelaPagamento& p : f->cdsParcelasPagamentos.linhas())
        recibo << QStringLiteral("%1 %2 %3").arg(p.id_formapgto).arg(p.desc_formapag).arg(p.valor);
    EXPECT_EQ(recibo, (QStringList{"3 FIADO 30", "1 DINHEIRO 70"}));
}

// Adds a fake fiscal issuer to the closing tests. A test sets the reply it wants in emissor_ and
// reads back how many documents were issued and which attempts were made offline.
class FechamentoFiscalTest : public FechamentoVendaTest {
protected:
    void SetUp() override
    {
        // The store is loaded before the document mode is chosen, keeping the base setup in place
        // under it.
        FechamentoVendaTest::SetUp();
        RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;  // the route chooser decides NFC-e
    }
    // Declared before registrado_, which is built from it: members are constructed in declaration
    // order and destroyed in reverse.
    RegistroEmissor emissor_;
    EmissorRegistrado registrado_{kRotaNfce, emissor_};
};

TEST_F(FechamentoFiscalTest, ARefusedOrFailedDocumentLeavesNothingOfTheClosing)
{
    const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}}, 1);
    struct Caso {
        RegistroEmissor::Resposta resposta;
        QString mensagem;
    };
    // The issuer fails in two ways, by refusing the document and by throwing. Each has its own
    // message, and both must end with the closing undone.
    for (const Caso& c :
         {Caso{RegistroEmissor::Resposta::Recusa, QStringLiteral("Código erro NFCe: 539\r\nRejeição: Duplicidade de NF-e")},
          Caso{RegistroEmissor::Resposta::Lanca,
               QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\nTempo esgotado na comunicação com a SEFAZ")}}) {
        emissor_.resposta = c.resposta;
        // Both cases use the same sale, so what the issuer remembers of it is cleared between
        // them.
        emissor_.estados.clear();
        prompt_->clear();
        auto f = abre(venda);
        // Mixing store credit and cash makes the closing touch receivables, the customer's balance
        // and the cash lines, so the undo is tested on all of them.
        pagamento(*f, 0, kFiado, 60);
        pagamento(*f, 1, kDinheiro, 40);
        parcelasConfirmadas();
        f->Confirma();
        ASSERT_EQ(prompt_->calls().size(), 1);
        EXPECT_EQ(prompt_->calls()[0].text, c.mensagem);
        EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
        EXPECT_EQ(f->Tag(), 0);
        EXPECT_TRUE(f->btConfirma->isEnabled());
        EXPECT_EQ(rastro(venda), "0|0|0|0|0");
        // the store-credit debit was given back
        EXPECT_EQ(numero("select saldo_atual from clientes where cli_001 = 1"), 0);
    }
    // No document may count as issued after either failure, otherwise a later closing could rely
    // on one that doesn't exist.
    EXPECT_EQ(emissor_.documentos, 0);
}

TEST_F(FechamentoFiscalTest, AfterAFailureTheCashierMayIssueOffline)
{
    configura("CKNFCESUGERIRCONTINGENCIA", true);
    const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
    emissor_.resposta = RegistroEmissor::Resposta::Recusa;
    // Runs while a document is being authorised. The first call keeps the refusal and the second,
    // made after the cashier's yes, is let through.
    emissor_.aoAutorizar = [this] {
        if (emissor_.chamadas == 2)
            emissor_.resposta = RegistroEmissor::Resposta::Autoriza;
    };
    prompt_->answer(PromptAnswer::Sim);
    auto f = abre(venda);
    pagamento(*f, 0, kDinheiro, 100);
    f->Confirma();
    ASSERT_EQ(prompt_->calls().size(), 1);
    // The beginning and the end of the message are compared separately, leaving the text between
    // them free. The end must carry the issuer's reason so the cashier can decide on it.
    EXPECT_TRUE(prompt_->calls()[0].text.startsWith("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?"));
    EXPECT_TRUE(prompt_->calls()[0].text.endsWith(
        "Código erro NFCe: 539\r\nRejeição: Duplicidade de NF-e\r\n\r\nEmitir em contingência?"));
    // One entry per attempt: the first is normal and the second offline. A single entry would mean
    // that the retry never happened.
    EXPECT_EQ(emissor_.contingencias, (QList<bool>{false, true}));
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(texto("select concat_ws('|', sit_001, tipofiscal) from venda where ven_001 = :v", {{"v", venda}}), "1|NFCE");
}

TEST_F(FechamentoFiscalTest, AnAuthorisedQuoteSaleLeavesTheOrdersToImport)
{
    execSql(QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao, "
                           "  tipo_fechamento, data, data_validade, valor_total, id_formapgto) "
                           "values (50, 1, 1, 7, 11, 'P', localtimestamp, current_date + 10, 100, 2)"));
    // Built by hand because novaVenda has no way to link a sale to a quote.
    NovaVenda v;
    v.id_orcamento = 50;
    v.id_caixa = 1;
    const int venda = InsereVenda(v);
    NovoItemVenda item;
    item.id_venda = venda;
    item.mat_001 = 4;
    item.quantidade = 1;
    item.valor_unitario = item.valor_total = 100;
    InsereItemVenda(item);
    // Runs the search again at each call, so it can be compared before and after the closing.
    const auto importaveis = [] {
        return orcamentos::ListaOrcamentos(orcamentos::ModoFechadosPdv(), 1, orcamentos::CampoBuscaOrcamento::Codigo, {})
            .rowCount();
    };
    // The quote is still offered for import although a sale already refers to it. It leaves the
    // list when that sale is closed, not when it is created.
    ASSERT_EQ(importaveis(), 1);
    auto f = abre(venda);
    // The quote was saved with form 2, which takes the place of the cash preselected on an
    // ordinary sale.
    EXPECT_EQ(f->cbFormaPag[0]->currentData().toInt(), kCartao);  // the quote's form
    pagamento(*f, 0, kCartao, 100);
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(emissor_.documentos, 1);
    // The quote goes from state 11 to 1 along with the sale, which is what removes it from the
    // list below.
    EXPECT_EQ(inteiro("select id_situacao from orcamento where id_orcamento = 50"), 1);
    EXPECT_EQ(importaveis(), 0);
    EXPECT_EQ(texto("select string_agg(ite_012, '') from vendaitem where ven_001 = :v", {{"v", venda}}), "S");
}

TEST_F(FechamentoFiscalTest, ARouteWithoutIssuerStopsBeforeAnyWrite)
{
    RecProj.iCupomNotaFiscal = kModoPerguntaDocumento;
    const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
    // Picks NFC-e in the chooser that this mode opens, so the closing has a route by the time it
    // looks for an issuer.
    modal_.answerAs<TfrmChamaFiscal>([](TfrmChamaFiscal& c) { c.imgNFCe->click(); });
    // An empty issuer replaces the one the fixture registered for this route.
    RegistraEmissorFiscal(kRotaNfce, {});
    auto f = abre(venda);
    pagamento(*f, 0, kDinheiro, 100);
    f->Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{"A emissão de NFC-e não está disponível nesta versão do sistema!"});
    EXPECT_EQ(rastro(venda), "0|0|0|0|0");
    // Not even a receipt number is drawn: the route is checked before the closing begins to write.
    EXPECT_TRUE(qvx::test::nulo("select numero_cupom from venda where ven_001 = :v", {{"v", venda}}));
}

TEST_F(FechamentoFiscalTest, AClosingInterruptedBeforeItsDocumentIsFinishedOrUndoneNextTime)
{
    // Leaves a sale as a terminal would if it stopped between writing the closing and issuing the
    // document. It calls the write step directly and never reaches the issuer, so the rows exist
    // while the sale is still open.
    const auto interrompido = [](int venda) {
        DadosFechamento d;
        d.id_venda = venda;
        d.id_caixa = 1;
        d.rota = kRotaNfce;
        d.valor_venda = 100;
        // There are three payment lines in a closing, so the unused two are passed empty.
        d.linhas = {LinhaPagamento{kDinheiro, 100, true, false}, LinhaPagamento{}, LinhaPagamento{}};
        GravaFechamento(d);
    };
    // the issuer authorised it before the terminal went down: completed, no second document
    const int autorizada = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
    interrompido(autorizada);
    // The issuer's answer is what decides the outcome. Here it reports the sale as authorised, so
    // the rows already written are kept.
    emissor_.estados[autorizada] = EstadoEmissao::Autorizada;
    auto f = abre(autorizada);
    // No payment is typed, because the interrupted closing already holds it.
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(emissor_.documentos, 0);
    EXPECT_EQ(rastro(autorizada), "1|1|1|0|1");

    // nothing was sent: the old rows go and this closing is written afresh
    const int nenhuma = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
    // This time the issuer has no record of the sale, so its rows may be discarded.
    interrompido(nenhuma);
    auto g = abre(nenhuma);
    // Paid by card where the interrupted closing had cash. The paid lines checked at the end
    // therefore show that the old rows were replaced, not reused.
    pagamento(*g, 0, kCartao, 100);
    g->Confirma();
    EXPECT_EQ(g->Tag(), 1);
    EXPECT_EQ(emissor_.documentos, 1);
    EXPECT_EQ(rastro(nenhuma), "1|1|1|0|1");
    EXPECT_EQ(linhasPagas(nenhuma), "2:100.00:0.00");
}

TEST_F(FechamentoVendaTest, ASaleClosedMeanwhileIsNotClosedAgain)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    // Both windows open while the sale is still open, so the second one can't know of the closing
    // from what it loaded. It has to look again at Confirma.
    auto primeira = abre(venda);
    auto segunda = abre(venda);
    pagamento(*primeira, 0, kDinheiro, 100);
    pagamento(*segunda, 0, kDinheiro, 100);
    primeira->Confirma();
    segunda->Confirma();
    // The list has one message for the two attempts, which also shows that the first closing ended
    // without any.
    EXPECT_EQ(prompt_->texts(), QStringList{"Esta venda já foi encerrada!"});
    EXPECT_EQ(segunda->Tag(), 0);
    EXPECT_EQ(rastro(venda), "1|1|1|0|1");
}

TEST_F(FechamentoVendaTest, ARefusedWriteUndoesTheClosingWithTheNumbersItDrew)
{
    // the receipt number, the closing with its payment lines and the cash lines are drawn in
    // one transaction with no savepoints of their own: a refusal at any of them leaves none
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    // The two tables stop the closing at different depths: the first at its payment lines, the
    // second after those have been written.
    for (const char* tabela : {"encerravendaitem", "caixaitem"}) {
        SCOPED_TRACE(tabela);
        // The trigger makes the database itself refuse the insert, so the failure arises inside
        // the real write and not in a check made before it.
        execSql(QStringLiteral(
                    "create function fn_teste_recusa() returns trigger language plpgsql as "
                    "$$ begin raise exception 'linha recusada'; end $$;"
                    "create trigger tr_teste_recusa before insert on %1 for each row execute function fn_teste_recusa();")
                    .arg(QLatin1String(tabela)));
        auto f = abre(venda);
        ASSERT_TRUE(f);
        pagamento(*f, 0, kDinheiro, 100);
        prompt_->clear();
        f->Confirma();
        EXPECT_EQ(f->Tag(), 0);
        ASSERT_EQ(prompt_->texts().size(), 1);
        EXPECT_TRUE(prompt_->texts()[0].startsWith(QStringLiteral("Não foi possível gravar o fechamento da venda.")));
        EXPECT_TRUE(prompt_->texts()[0].contains(QStringLiteral("linha recusada")));
        EXPECT_EQ(rastro(venda), "0|0|0|0|0");
        EXPECT_EQ(texto("select coalesce(numero_cupom::text, 'null') from venda where ven_001 = :v", {{"v", venda}}),
                  "null");
        // cascade also drops the trigger that uses the function. Without this the refusal would
        // stay in force and the next round could not create the function again.
        execSql(QStringLiteral("drop function fn_teste_recusa() cascade"));
    }
    // the next closing takes the numbers the refused ones would have had
    const int cupom = inteiro("select coalesce(max(numero_cupom), 0) + 1 from venda where emp_001 = 1");
    const int chave = inteiro("select coalesce(max(enc_001), 0) + 1 from encerravenda where emp_001 = 1");
    const int linha = inteiro("select coalesce(max(item), 0) + 1 from caixaitem where id_caixa = 1 and id_empresa = 1");
    auto f = abre(venda);
    pagamento(*f, 0, kDinheiro, 100);
    prompt_->clear();
    f->Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(rastro(venda), "1|1|1|0|1");
    EXPECT_EQ(inteiro("select numero_cupom from venda where ven_001 = :v", {{"v", venda}}), cupom);
    EXPECT_EQ(inteiro("select enc_001 from encerravenda where ven_001 = :v", {{"v", venda}}), chave);
    EXPECT_EQ(inteiro("select item from caixaitem where id_venda = :v", {{"v", venda}}), linha);
    // The closing also records the route it took, IMP for this counter sale.
    EXPECT_EQ(texto("select rota_fiscal from encerravenda where ven_001 = :v", {{"v", venda}}), "IMP");
}

// The lock belongs to a database session, so taking it again within the same terminal needs no
// request, but that shortcut holds only while the session lives. The test counts round trips for
// the first part and replaces the session for the second.
TEST_F(FechamentoVendaTest, TheSaleLockTakenAgainInsideAsksTheServerOnce)
{
    // another terminal tries the same sale's lock on its own session
    db::Connection outro;
    outro.open(qvx::test::testDatabaseSettings());
    // Tries the lock without waiting and gives it back at once if it got it, so asking doesn't
    // change the answer to the next question. The key must match the one TravaVenda uses for
    // company 1 and sale 77.
    const auto outroConsegue = [&outro] {
        const bool tomou = outro.exec(QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:1'), 77)"))
                               .value(0, 0)
                               .toBool();
        if (tomou)
            outro.exec(QStringLiteral("select pg_advisory_unlock(hashtext('fechamento:1'), 77)"));
        return tomou;
    };
    db::Connection& c = db::mainConnection();
    {
        // The sale doesn't have to exist, since an advisory lock is taken on numbers and not on a
        // row.
        const TravaVenda fora(77, 1);
        const quint64 antes = c.roundTrips();
        {
            const TravaVenda dentro(77, 1);
            EXPECT_EQ(c.roundTrips(), antes);
        }
        // Leaving the inner scope sends nothing either. If it released the lock there, the rest of
        // the outer scope would run unprotected.
        EXPECT_EQ(c.roundTrips(), antes);
        EXPECT_FALSE(outroConsegue());  // still held by the outer one
    }
    EXPECT_TRUE(outroConsegue());

    // a session that was reset underneath lost its lock: the inner one asks the new session
    {
        const TravaVenda fora(77, 1);
        // The server process is noted before closing, because it is how the test later recognises
        // the end of the old session.
        const int sessaoVelha = c.serverProcess();
        c.close();
        c.open(qvx::test::testDatabaseSettings());
        // the old session's lock goes when the server ends that session, a moment after
        // the client closed it
        ASSERT_TRUE(qvx::test::semSessao(sessaoVelha));
        // The outer object still exists here, yet the sale is free: its lock went away with the
        // old session.
        EXPECT_TRUE(outroConsegue());
        {
            // Has to take the lock anew on the new session instead of trusting that the outer one
            // still holds it.
            const TravaVenda dentro(77, 1);
            EXPECT_FALSE(outroConsegue());
        }
        // This time the inner object took the lock itself, so it gives it back at the end of its
        // own scope, while the outer one is still alive.
        EXPECT_TRUE(outroConsegue());
    }
    EXPECT_TRUE(outroConsegue());
}

TEST_F(FechamentoVendaTest, CreationChecksAndTheRegisteredScreen)
{
    // A sale without items is refused when the window is created, so abre gives null and no window
    // is left to close.
    const int vazia = InsereVenda(NovaVenda{});
    EXPECT_FALSE(abre(vazia));
    EXPECT_EQ(prompt_->texts(), QStringList{"Não é possível encerrar esta venda!"});
    prompt_->clear();
    // With the cash session in state 1 the sale can't be closed even though it has items. The
    // state is put back to 4 below for the last part.
    execSql(QStringLiteral("update caixa set id_situacao = 1"));
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    EXPECT_FALSE(abre(venda));
    EXPECT_EQ(prompt_->texts(), QStringList{"Não existe caixa aberto para o usuário CAIXA!"});
    execSql(QStringLiteral("update caixa set id_situacao = 4"));

    registrarTelas(ScreenRegistry::instance());
    // Looks at the window from inside its modal run and then closes it without confirming. The
    // cast relies on the closing window being the one dialog opened here.
    modal_.answer([](QDialog& d) {
        auto& f = static_cast<TfrmPDVFechamento&>(d);
        EXPECT_TRUE(f.edValorPag[0]->isReadOnly());  // the return credit's line
        EXPECT_EQ(f.cbFormaPag[0]->currentData().toInt(), kCreditoDevolucao);
        EXPECT_DOUBLE_EQ(f.edValorPag[0]->value(), 30);
        return int(QDialog::Rejected);
    });
    // The screen is opened by name with named parameters, which have to reach the same creation
    // step as the direct calls in the other tests.
    ScreenRegistry::instance().open(QStringLiteral("TfrmPDVFechamento"), nullptr,
                                    {{QStringLiteral("id_venda"), venda},
                                     {QStringLiteral("modo_devolucao_pdv"), true},
                                     {QStringLiteral("valor_devolucao"), 30.0},
                                     {QStringLiteral("valor_desconto_atacado"), 0.0},
                                     {QStringLiteral("bAtingiuQtdeAtacado"), false}});
    // The checks above sit inside the queued answer, so if the window never opened they would be
    // skipped silently. This confirms that they ran.
    EXPECT_EQ(modal_.pending(), 0);
}

}  // namespace
}  // namespace qvx::fechamento::test

namespace qvx::fechamento::test {
namespace {

// No answer is different from a refusal: the document may have been accepted, so the rows can't be
// undone. The sale stays open, with state 0 at the end of the trace, until a reply settles it.
TEST_F(FechamentoFiscalTest, ADocumentSentWithoutAnswerKeepsItsRowsAndIsResentNextTime)
{
    const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
    emissor_.resposta = RegistroEmissor::Resposta::SemResposta;
    auto f = abre(venda);
    pagamento(*f, 0, kDinheiro, 100);
    f->Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{"A NFC-e desta venda foi enviada e aguarda a resposta da SEFAZ; tente novamente."});
    EXPECT_EQ(rastro(venda), "1|1|1|0|0");
    emissor_.resposta = RegistroEmissor::Resposta::Autoriza;
    // The same window is confirmed again without retyping the payment. The rows are carried on to
    // the end, not duplicated, and one document is counted.
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(emissor_.documentos, 1);
    EXPECT_EQ(rastro(venda), "1|1|1|0|1");
}

// Another terminal: this binary run again on the parent's database, closing one sale in cash.
TEST(FechamentoNoutroTerminal, FechaAVendaDoAmbiente)
{
    // Set by the parent test alone, so an ordinary run skips this one.
    const QByteArray venda = qgetenv("QVX_FECHAMENTO_VENDA");
    if (venda.isEmpty())
        GTEST_SKIP() << "só roda chamado por ClosingsAtOnceTakeDistinctNumbers";
    db::ConnectionSettings s;
    s.host = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGHOST"));
    s.port = qgetenv("QVX_TEST_PGPORT").toInt();
    s.user = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGUSER"));
    s.database = QString::fromLocal8Bit(qgetenv("QVX_FECHAMENTO_BANCO"));
    db::Connection c;
    c.open(s);
    // The connection is local to this test, so the global pointer to it is taken back at the end.
    db::setMainConnection(&c);
    // The fixture isn't used here, as loading the store would wipe the sales the parent is waiting
    // on. The company and user therefore have to be named by hand, matching the parent's rows.
    RecProj.iEmp = 1;
    RecProj.iUsuario = 7;
    RecProj.sUsuario = QStringLiteral("CAIXA");
    qvx::test::TempTerminal terminal;
    qvx::test::PromptScope prompt;
    std::unique_ptr<TfrmPDVFechamento> f(TfrmPDVFechamento::Cria(nullptr, venda.toInt(), false, 0, 0, false, false));
    ASSERT_TRUE(f);
    pagamento(*f, 0, kDinheiro, 100);
    f->Confirma();
    EXPECT_EQ(prompt->texts(), QStringList{});
    EXPECT_EQ(f->Tag(), 1);
    db::setMainConnection(nullptr);
}

using qvx::test::esperando;

TEST_F(FechamentoVendaTest, ClosingsAtOnceTakeDistinctNumbers)
{
    const int a = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    const int b = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    // both closings stop inside their writes until the cash lines are free
    db::Connection bloqueio;
    bloqueio.open(qvx::test::testDatabaseSettings());
    // Holds the table lock below until the rollback. It needs a connection of its own so that it
    // stands apart from the sessions being tested.
    db::Transaction segura(bloqueio);
    // This mode blocks inserts and lets plain reads through, so both terminals get well into their
    // writes before they stop.
    bloqueio.exec(QStringLiteral("lock table caixaitem in exclusive mode"));

    QList<std::shared_ptr<QProcess>> terminais;
    for (int venda : {a, b}) {
        auto p = std::make_shared<QProcess>();
        // Starts from the parent's environment so the server's host, port and user reach the child
        // along with the two values added here.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QVX_FECHAMENTO_VENDA"), QString::number(venda));
        env.insert(QStringLiteral("QVX_FECHAMENTO_BANCO"), qvx::test::testDatabaseSettings().database);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same test program, filtered down to the single test that plays the other
        // terminal.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=FechamentoNoutroTerminal.FechaAVendaDoAmbiente")});
        ASSERT_TRUE(p->waitForStarted());
        terminais << p;
    }
    db::Connection observa;
    observa.open(qvx::test::testDatabaseSettings());
    // The lock is released only once two sessions are waiting. Otherwise one closing could finish
    // before the other began, and the test would prove nothing about simultaneous ones.
    EXPECT_TRUE(qvx::test::sessoesEsperandoTrava(2, observa)) << "os dois fechamentos não chegaram a esperar juntos";
    segura.rollback();
    for (const auto& p : terminais) {
        ASSERT_TRUE(p->waitForFinished(60000));
        // A failed check in the child gives a non-zero exit code, and its output is added to the
        // message here.
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    // Two distinct closings, two rows and two distinct receipt numbers. A shared number would
    // lower the first or the last count to 1.
    EXPECT_EQ(texto("select concat_ws('|', count(distinct e.enc_001), count(*), count(distinct v.numero_cupom)) "
                    "from encerravenda e join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001 "
                    "where e.ven_001 in (:a, :b) and v.sit_001 = 1",
                    {{"a", a}, {"b", b}}),
              "2|2|2");
    EXPECT_EQ(texto("select string_agg(distinct item_encerravenda::text || ':' || id_encerravenda, ' ') "
                    "from caixaitem where id_venda in (:a, :b)",
                    {{"a", a}, {"b", b}}),
              "1:1 1:2");
}

using qvx::test::FimDaConexao;

// Cuts the database session at one table after another and then closes the sale again. A cut may
// leave the complete closing or none of it, and the second attempt must reach the same final rows
// from either.
TEST_F(FechamentoFiscalTest, AClosingWhoseConnectionEndsAtAnyWriteIsWholeOrAbsent)
{
    struct Ponto {
        const char* tabela;
        bool depoisDoDocumento;  // the lock is taken while the document is issued
    };
    // The tables before the document are those of the closing itself. The last three cases come
    // after it, when stock, items and the sale's state are written.
    for (const Ponto& ponto : {Ponto{"venda", false}, Ponto{"encerravenda", false}, Ponto{"encerravendaitem", false},
                               Ponto{"caixaitem", false}, Ponto{"creceber", false}, Ponto{"clientes", false},
                               Ponto{"movimentocontacliente", false}, Ponto{"venda", true},
                               Ponto{"movimentoestoque", true}, Ponto{"vendaitem", true}}) {
        SCOPED_TRACE(std::string(ponto.tabela) + (ponto.depoisDoDocumento ? " (depois do documento)" : ""));
        // The rounds share one customer, so the balance starts from 0 each time and the -60
        // checked below belongs to this round alone.
        execSql(QStringLiteral("update clientes set saldo_atual = 0 where cli_001 = 1"));
        const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}}, 1);
        // A fresh record clears the documents, the states and the hook of the previous round, so
        // the count of one document further down holds for each round.
        emissor_ = RegistroEmissor{};
        // Identifies the server session to be ended, and must be read before the closing starts to
        // use it.
        const int pid = numero("select pg_backend_pid()");
        std::unique_ptr<FimDaConexao> fim;
        // The sale's table is written both before and after the document. Waiting for the issuer
        // to be called is what places the cut in the later write.
        if (ponto.depoisDoDocumento)
            emissor_.aoAutorizar = [&] { fim = std::make_unique<FimDaConexao>(QString::fromLatin1(ponto.tabela), pid); };
        else
            fim = std::make_unique<FimDaConexao>(QString::fromLatin1(ponto.tabela), pid);
        {
            auto f = abre(venda);
            ASSERT_TRUE(f);
            pagamento(*f, 0, kFiado, 60);
            pagamento(*f, 1, kDinheiro, 40);
            parcelasConfirmadas();
            prompt_->clear();
            f->Confirma();
            // In the later cases the object is created by the hook, so null here would mean that
            // the issuer was never reached.
            ASSERT_TRUE(fim);
            EXPECT_TRUE(fim->terminou());
            EXPECT_EQ(f->Tag(), 0);
            ASSERT_EQ(prompt_->calls().size(), 1);
            EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
        }
        fim.reset();
        // The session was ended on the server, so the checks below need a new one.
        qvx::test::testConnection().close();
        qvx::test::testConnection().open(qvx::test::testDatabaseSettings());

        // whole or absent: a closing with its two payments and their cash lines, three receivables
        // and the customer's debit, or nothing of it; stock and state together
        const QString rastroAgora = rastro(venda);
        // Two payments, two cash lines and three receivables, or nothing. The state is 0 in both,
        // even after an authorised document, because it is saved together with the stock that the
        // cut prevented.
        EXPECT_TRUE(rastroAgora == "0|0|0|0|0" || rastroAgora == "1|2|2|3|0") << rastroAgora.toStdString();
        // The debit has to agree with the rows: -60 when the closing is there, 0 when it isn't.
        // Any other pairing would mean that the two were saved apart.
        EXPECT_EQ(numero("select saldo_atual from clientes where cli_001 = 1"), rastroAgora == "0|0|0|0|0" ? 0 : -60);
        EXPECT_EQ(numero("select count(*) from movimentoestoque where id_venda = :v", {{"v", venda}}), 0);

        // the next closing finishes it with the one document, or closes it afresh
        emissor_.aoAutorizar = nullptr;
        // The hook was removed first, since it would cut the connection a second time during this
        // attempt.
        auto g = abre(venda);
        ASSERT_TRUE(g);
        // Payments are typed again only if nothing was saved. A closing that survived brings its
        // own and doesn't open the instalments dialog.
        if (rastroAgora == "0|0|0|0|0") {
            pagamento(*g, 0, kFiado, 60);
            pagamento(*g, 1, kDinheiro, 40);
            parcelasConfirmadas();
        }
        prompt_->clear();
        g->Confirma();
        EXPECT_EQ(prompt_->texts(), QStringList{});
        EXPECT_EQ(g->Tag(), 1);
        // Counts both attempts together. Where the document was authorised before the cut, the
        // second attempt has to find it and not issue another.
        EXPECT_EQ(emissor_.documentos, 1);
        EXPECT_EQ(rastro(venda), "1|2|2|3|1");
        EXPECT_EQ(numero("select count(*) from movimentoestoque where id_venda = :v", {{"v", venda}}), 1);
        // Still -60 and not -120: finishing a saved closing must not charge the customer twice.
        EXPECT_EQ(numero("select saldo_atual from clientes where cli_001 = 1"), -60);
    }
}

}  // namespace
}  // namespace qvx::fechamento::test
