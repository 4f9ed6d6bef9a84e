// The dining room's money on a real database, offscreen, with a second connection as the
// other terminal: advances taken or cancelled while a table's closing is open, a recording
// broken off by another session and run again, the closing entry dialog before the bills of
// the table screen, a pre-bill that cannot print, a table awaiting cleaning typed, the
// receipt's share per person, the receipt number on a fiscal route, the delivery finishing
// after a cancelled change of payment, the cash closing's open sales with money received
// and the add-ons of a fractional item's parts.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <atomic>
#include <cmath>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/scope_guard.h"
#include "controle_mesa_fixture.h"
#include "entrega_fixture.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "restaurant/entrega/frm_controle_delivery_entregador.h"
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"
#include "restaurant/fechamento/valores_fechamento_mesa.h"
#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurant/mesas/pagamento_antecipado.h"
#include "restaurant/toque/insercao_touch.h"
#include "sales/caixa/sessao_caixa.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/connection.h"
#include "shell/widgets/campo_numero.h"
#include "support/emissor_falso.h"
#include "support/sessoes_servidor.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using fechamento::test::EmissorRegistrado;
using fechamento::test::RegistroEmissor;
using test::execSql;
using test::inteiro;
using test::texto;
using caixa::RecusaVendasEmAberto;
using caixa::VendaEmAberto;
using caixa::VendasEmAberto;

const QString kAntecipadosAlterados = QStringLiteral(
    "Os pagamentos antecipados desta venda foram alterados depois de aberto o fechamento! Feche esta tela e abra o "
    "fechamento novamente.");

// Runs `passo` as another terminal would: on a connection of its own.
void emOutroTerminal(const std::function<void()>& passo)
{
    db::Connection outra;
    outra.open(test::testDatabaseSettings());
    db::setMainConnection(&outra);
    try {
        passo();
    } catch (...) {
        db::setMainConnection(&test::testConnection());
        throw;
    }
    db::setMainConnection(&test::testConnection());
}

// Table 5 with sale 60 of 100.00 (2 x 30.00 + 2 x 20.00), a cash and a card form, an open
// cash register, and the table screen of the fixture.
class SalaoSemPerdas : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        execSql(QStringLiteral(
            "update empresas set b_pdv_coletivo = true where emp_001 = 1;"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, id_conta, "
            "  bandeira_cartao) values (11, 1, 'DINHEIRO', 1, false, false, null, 'O'),"
            "  (13, 1, 'VISA CREDITO', 3, false, false, null, 'V');"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
        venda(60, QStringLiteral("M"));
        for (const auto& [produto, preco] : {std::pair{1, 30.0}, std::pair{2, 20.0}}) {
            NovoItemVenda n;
            n.id_venda = 60;
            n.mat_001 = produto;
            n.quantidade = 2;
            n.valor_unitario = preco;
            n.valor_total = 2 * preco;
            InsereItemVenda(n);
        }
        AtualizaTotalVenda(60);
    }

    std::unique_ptr<TfrmControleMesaFechamento> abre()
    {
        std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, 60, false));
        if (f)
            f->imprimeRelatorio = [this](const report::ReportJob& job, const report::PrintSettings&) {
                for (const report::Page& p : job.pages())
                    cupom_ += report::testing::allText(p);
            };
        return f;
    }

    // Pays what remains in cash and confirms.
    static void fechaDinheiro(TfrmControleMesaFechamento& f)
    {
        f.edValorPagamento->setValue(f.cdsVendaMesa.valor_restante);
        f.btDinheiro->click();
        f.btConfirma->click();
    }

    static int adiantamento(int forma, double valor)
    {
        return GravaPagamentoAntecipado({60, forma, valor, {}, 7, 1});
    }

    // What the cash register holds: money in less money out.
    static double gaveta()
    {
        return test::numero(QStringLiteral(
            "select coalesce(sum(case tipo_movimento when 'E' then valor else -valor end), 0) from caixaitem "
            "where id_caixa = 1"));
    }

    // "state|people" of the sale
    static QString estado()
    {
        return texto(QStringLiteral("select sit_001 || '|' || coalesce(nro_pessoas, 0) from venda where ven_001 = 60"));
    }
    static int fechamentos() { return inteiro(QStringLiteral("select count(*) from encerravenda where ven_001 = 60")); }

    QString cupom_;
};

TEST_F(SalaoSemPerdas, AdvancesChangedOnAnotherTerminalStopTheOpenClosing)
{
    adiantamento(11, 30);
    const double antes = gaveta();
    int segundo = 0;
    const struct {
        const char* nome;
        std::function<void()> outroTerminal;
    } casos[] = {
        {"um adiantamento recebido", [&] { segundo = adiantamento(13, 20); }},
        {"um adiantamento cancelado", [&] { ASSERT_TRUE(ExcluiPagamentoAntecipado(segundo, 7, 1)); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::unique_ptr<TfrmControleMesaFechamento> f = abre();
        ASSERT_TRUE(f);
        const double gavetaAntes = gaveta();
        emOutroTerminal(c.outroTerminal);
        const double gavetaOutro = gaveta();
        EXPECT_NE(gavetaOutro, gavetaAntes);
        fechaDinheiro(*f);
        EXPECT_EQ(mensagens(), QStringList{kAntecipadosAlterados});
        EXPECT_EQ(f->Tag(), 0);
        // nothing of the closing: no closing row, no cash line, the sale still open
        EXPECT_EQ(fechamentos(), 0);
        EXPECT_EQ(gaveta(), gavetaOutro);
        EXPECT_EQ(estado(), QStringLiteral("8|0"));
        EXPECT_TRUE(f->btConfirma->isEnabled());
    }
    EXPECT_EQ(gaveta(), antes);  // the second advance came and went

    // opened again, it lists the one advance left and the drawer ends with the sale's total
    const std::unique_ptr<TfrmControleMesaFechamento> f = abre();
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->cdsVendaMesa.valor_restante, 70);
    fechaDinheiro(*f);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(fechamentos(), 1);
    EXPECT_EQ(estado().section('|', 0, 0), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(gaveta(), 100);
}

TEST_F(SalaoSemPerdas, ARecordingBrokenOffByAnotherSessionRunsAgainOnce)
{
    const std::unique_ptr<TfrmControleMesaFechamento> f = abre();
    ASSERT_TRUE(f);
    const int principal = inteiro(QStringLiteral("select pg_backend_pid()"));
    std::atomic<int> vista{-1};
    std::atomic<bool> segura{false};
    std::string erro;
    // The other session holds the sale's items, waits until the closing waits for them, then
    // asks for the sale's row the closing holds: the server breaks off the session that looks
    // for a deadlock, each once, a deadlock_timeout after its wait began. The closing must be
    // the one: the other session never looks (a minute), and the closing looks after three
    // seconds instead of one, so the other's request, sent once it saw the closing wait, is
    // there by then on a busy machine too (under the closing's lock_timeout of four).
    test::execSql(QStringLiteral("set deadlock_timeout = '3s'"));
    const ScopeExit repoe([] { test::execSql(QStringLiteral("reset deadlock_timeout")); });
    std::thread outro([&] {
        try {
            db::Connection c;
            c.open(test::testDatabaseSettings());
            c.exec(QStringLiteral("set deadlock_timeout = '1min'"));
            db::Transaction t(c);
            c.exec(QStringLiteral("select 1 from vendaitem where ven_001 = 60 and emp_001 = 1 for update"));
            segura = true;
            // inside a transaction the sessions' view is taken once: taken afresh each time
            const bool esperando = test::ateQue([&] {
                c.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
                return c.exec(QStringLiteral("select count(*) from pg_stat_activity "
                                             "where pid = :pid and wait_event_type = 'Lock'"),
                              {{QStringLiteral("pid"), principal}})
                           .value(0, 0)
                           .toInt() > 0;
            });
            if (!esperando)
                throw std::runtime_error("o fechamento não chegou a esperar pelos itens");
            vista = c.exec(QStringLiteral("select sit_001 from venda where ven_001 = 60 and emp_001 = 1 for update"))
                        .value(0, 0)
                        .toInt();
            t.commit();
        } catch (const std::exception& e) {
            erro = e.what();
            segura = true;
        }
    });
    while (!segura)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fechaDinheiro(*f);
    outro.join();
    ASSERT_EQ(erro, std::string());
    // the other session got the sale while it was still open: the first recording was undone
    EXPECT_EQ(vista.load(), 8);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(fechamentos(), 1);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravendaitem")), 1);
    EXPECT_DOUBLE_EQ(gaveta(), 100);
    EXPECT_EQ(estado().section('|', 0, 0), QStringLiteral("1"));
}

TEST_F(SalaoSemPerdas, TheTableScreenConfirmsTheSaleBeforeItsBills)
{
    registraTela(QStringLiteral("TfrmControleMesaFechamento"));
    const std::unique_ptr<TfrmControleMesa> t = tela();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->SelecionaLinha(5, QStringLiteral("M")));
    int paginas = 0;
    t->imprimePreConta = [&](const report::ReportJob&, const report::PrintSettings&) { ++paginas; };

    // F5: the people typed in the dialog are the sale's before its pre-bill
    modal_.answerAs<TfrmFechamentoMesaComanda>([](TfrmFechamentoMesaComanda& d) {
        d.edPessoas->setText(QStringLiteral("3"));
        d.Confirma();
    });
    t->acao("acPreFechamentoImprimir")->trigger();
    EXPECT_EQ(modal_.opened().count(QStringLiteral("TfrmFechamentoMesaComanda")), 1);
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(estado(), QStringLiteral("21|3"));
    EXPECT_EQ(mensagens(), QStringList{});

    // F6: the dialog, then the closing screen by name
    modal_.answerAs<TfrmFechamentoMesaComanda>([](TfrmFechamentoMesaComanda& d) { d.Confirma(); });
    respondeTela();
    t->acao("acFecharMesa")->trigger();
    EXPECT_EQ(abertas_, QStringList{QStringLiteral("TfrmControleMesaFechamento|")});
    EXPECT_EQ(paginas, 1);  // pre-closed already: no second pre-bill

    // a table whose items are all cancelled is refused in the dialog; nothing opens
    execSql(QStringLiteral("update venda set sit_001 = 8 where ven_001 = 60;"
                           "update vendaitem set sit_001 = 2 where ven_001 = 60"));
    t->AtualizaMapa();
    ASSERT_TRUE(t->SelecionaLinha(5, QStringLiteral("M")));
    for (const char* acao : {"acFecharMesa", "acPreFechamentoImprimir"}) {
        SCOPED_TRACE(acao);
        modal_.answerAs<TfrmFechamentoMesaComanda>([](TfrmFechamentoMesaComanda& d) {
            d.Confirma();
            EXPECT_EQ(d.venda_retorno, 0);
            d.Cancela();
        });
        t->acao(acao)->trigger();
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Esta venda não possui itens!")});
        EXPECT_EQ(abertas_.size(), 1);
        EXPECT_EQ(paginas, 1);
        EXPECT_EQ(estado(), QStringLiteral("8|3"));
    }
}

TEST_F(SalaoSemPerdas, APreBillWithNoPrinterLeavesTheTableOpen)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "este computador tem uma impressora padrão";
    const std::unique_ptr<TfrmControleMesa> t = tela();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->SelecionaLinha(5, QStringLiteral("M")));
    modal_.answerAs<TfrmFechamentoMesaComanda>([](TfrmFechamentoMesaComanda& d) { d.Confirma(); });
    t->acao("acPreFechamentoImprimir")->trigger();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não foi possível imprimir o cupom. Detalhes do erro:\r\n"
                                                      "Nenhuma impressora padrão configurada neste computador.")});
    EXPECT_EQ(estado(), QStringLiteral("8|1"));
    EXPECT_TRUE(t->acao("acPreFechamentoImprimir")->isEnabled());
}

TEST_F(SalaoSemPerdas, ATableAwaitingCleaningTypedAsksNothing)
{
    execSql(QStringLiteral("update venda set sit_001 = 1, ven_015 = 1 where ven_001 = 60"));
    const std::unique_ptr<TfrmControleMesa> t = tela();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->SelecionaLinha(5, QStringLiteral("M")));
    ASSERT_EQ(t->linhaAtual()->status, 15);
    t->edNumero->setText(QStringLiteral("5"));
    t->NumeroExit();
    EXPECT_EQ(mensagens(), QStringList{});  // neither the reopening question nor its guard
    EXPECT_EQ(texto(QStringLiteral("select sit_001 || '|' || ven_015 from venda where ven_001 = 60")),
              QStringLiteral("1|1"));
}

TEST(TaxaServicoMesa, NeverBelowZero)
{
    const struct {
        double itens, desconto, taxa;
    } casos[] = {{100, 11, 8.90}, {100, 100, 0}, {100, 105, 0}, {100, 250, 0}};
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TaxaServicoAlternada(c.itens, c.desconto, true, false), c.taxa) << c.desconto;
}

TEST_F(SalaoSemPerdas, TheFeeBoxToggledTwiceAfterADiscountAboveTheItems)
{
    configura(QStringLiteral("TAXAADICIONAL"), true);
    const std::unique_ptr<TfrmControleMesaFechamento> f = abre();
    ASSERT_TRUE(f);
    f->edDescontoValor->setValue(105);
    Q_EMIT f->edDescontoValor->editingFinished();
    ASSERT_DOUBLE_EQ(f->cdsVendaMesa.desconto, 105);
    f->ckNaoCobrarTaxa->click();
    f->ckNaoCobrarTaxa->click();
    EXPECT_DOUBLE_EQ(f->cdsVendaMesa.valor_tx, 0);
    EXPECT_EQ(f->lbTaxaServico->text(), QStringLiteral("0,00"));
}

TEST_F(SalaoSemPerdas, TheReceiptSharesWhatIsLeftAfterTheAdvancesPerPerson)
{
    adiantamento(11, 20);
    execSql(QStringLiteral("update venda set nro_pessoas = 3 where ven_001 = 60"));
    const std::unique_ptr<TfrmControleMesaFechamento> f = abre();
    ASSERT_TRUE(f);
    f->ckImprimirCupom->setChecked(true);
    fechaDinheiro(*f);
    ASSERT_EQ(f->Tag(), 1) << mensagens().join('|').toStdString();
    // (100.00 - 20.00) / 3, not 100.00 / 3
    ASSERT_TRUE(cupom_.contains(QStringLiteral("Total por pessoa:"))) << cupom_.toStdString();
    EXPECT_TRUE(cupom_.contains(QStringLiteral("26,67"))) << cupom_.toStdString();
    EXPECT_FALSE(cupom_.contains(QStringLiteral("33,33"))) << cupom_.toStdString();
}

TEST_F(SalaoSemPerdas, AFiscalRouteDrawsTheReceiptNumber)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, numero_cupom) "
                           "values (59, 1, 'B', 1, 41)"));
    const std::unique_ptr<TfrmControleMesaFechamento> f = abre();
    ASSERT_TRUE(f);
    fechaDinheiro(*f);
    ASSERT_EQ(f->Tag(), 1) << mensagens().join('|').toStdString();
    EXPECT_EQ(registro.chamadas, 1);
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 60")), 42);
    EXPECT_EQ(f->registro.numero_cupom, 42);
}

TEST_F(SalaoSemPerdas, TheCashClosingCountsOnlyMoneyReceived)
{
    adiantamento(11, 20);  // sale 60, a table: its advance was received
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (71, 1, 'D', 8, 42), "
        "  (72, 1, 'D', 6, 42);"
        // both deliveries announced a plan; 72's closing was recorded, its document still pending
        "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto) values "
        "  (71, 1, 50, 11), (72, 1, 42, 11);"
        "insert into encerravenda (enc_001, emp_001, ven_001, enc_003) values (1, 1, 72, 42)"));
    QStringList recebido;
    for (const VendaEmAberto& v : VendasEmAberto(test::testConnection(), 1))
        recebido << QStringLiteral("%1:%2").arg(v.id_venda).arg(v.pago_antecipado);
    EXPECT_EQ(recebido, (QStringList{"60:20", "71:0", "72:42"}));

    // an announced plan alone does not block a closing that allows open sales
    execSql(QStringLiteral("delete from venda_pag_antecipado where id_venda <> 71; delete from encerravenda"));
    EXPECT_FALSE(RecusaVendasEmAberto(VendasEmAberto(test::testConnection(), 1), true, false).has_value());
}

TEST(ParteFracionadaTouch, TheAddOnsSharedToTheCentAddUpToWhatWasChosen)
{
    EntradasTouch e;
    const QList<ParteItemFracionado> partes = {
        {1, 1, 1.0 / 3, QStringLiteral("CALABRESA"), 30, 30, 10, {}, {}, 2, {}, {}, 1, false},
        {2, 2, 1.0 / 3, QStringLiteral("MUSSARELA"), 30, 20, 10, {}, {}, 2, {}, {}, 1, false},
        {3, 9, 1.0 / 3, QStringLiteral("QUATRO QUEIJOS"), 30, 28, 10, {}, {}, 2, {}, {}, 1, false}};
    AdicionaFracionadoTouch(e, partes, 5.0, {{1, QStringLiteral("BACON"), 3.0}, {3, QStringLiteral("CHEDDAR"), 2.0}},
                            {});
    QStringList acrescimos;
    double soma = 0;
    for (const EntradaTouch& p : e.itens()) {
        acrescimos << QString::number(p.valor_acrescimo, 'f', 2);
        soma += p.valor_acrescimo;
        EXPECT_DOUBLE_EQ(p.valor_total, 10 + p.valor_acrescimo);
    }
    EXPECT_EQ(acrescimos, (QStringList{"1.67", "1.67", "1.66"}));
    EXPECT_NEAR(soma, 5.0, 1e-9);
}

TEST(ParteFracionadaTouch, EachPartsTotalIsItsOwnLineAsTheDocumentStatesIt)
{
    // 40,00 in three shares as the composition gives them: each part is a line of its stored
    // share, 0,333 / 0,333 / 0,334 × 40,00 = 13,32 / 13,32 / 13,36 on the document, so it is
    // stored so plus its add-ons (never a running rounding, nor the unstored 0,3333 × 40,00 =
    // 13,33, the document then needing a surcharge nobody chose)
    EntradasTouch e;
    QList<ParteItemFracionado> partes = {
        {1, 1, 1, QStringLiteral("CALABRESA"), 0, 40, 0, {}, {}, 2, {}, {}, 1, false},
        {2, 2, 1, QStringLiteral("MUSSARELA"), 0, 40, 0, {}, {}, 2, {}, {}, 1, false},
        {3, 9, 1, QStringLiteral("QUATRO QUEIJOS"), 0, 40, 0, {}, {}, 2, {}, {}, 1, false}};
    EXPECT_DOUBLE_EQ(RecalculaItemFracionado(partes, {}, {}, {}), 40.0);
    AdicionaFracionadoTouch(e, partes, 5.0, {{1, QStringLiteral("BACON"), 5.0}}, {});
    QStringList totais;
    for (const EntradaTouch& p : e.itens()) {
        EXPECT_DOUBLE_EQ(p.valor_total, ValorProduto(p.quantidade, p.valor_unitario) + p.valor_acrescimo);
        totais << QString::number(p.valor_total, 'f', 2);
    }
    EXPECT_EQ(totais, (QStringList{"14.99", "14.99", "15.02"}));
}

// The delivery order 70 of 42.00 with a cash plan of 50.00, to be finished by driver 9.
class EntregaSemPerdas : public Entrega {
protected:
    void SetUp() override
    {
        Entrega::SetUp();
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
        TfrmControleDeliveryFechamento anuncio(nullptr, kEntVenda, false);
        anuncio.edValor->setValue(50);
        anuncio.pagaDinheiro();
        anuncio.Confirma();
        ASSERT_EQ(anuncio.Tag(), 1);
    }
};

TEST_F(EntregaSemPerdas, AFinishingAfterACancelledChangeOfPaymentChargesTheStoredPlan)
{
    configura(QStringLiteral("CKCEDERTROCOENTREGADORDELIVERY"), true);
    TfrmControleDeliveryFinaliza d(nullptr, kEntVenda);
    ASSERT_TRUE(d.podeAbrir());
    // 50.00 more in cash typed, then the change of payment cancelled
    modal_.answerAs<TfrmControleDeliveryFechamento>([](TfrmControleDeliveryFechamento& f) {
        f.edValor->setValue(50);
        f.pagaDinheiro();
        EXPECT_TRUE(f.lbTroco->text().contains(QStringLiteral("58,00")));
        f.btCancelar->click();
    });
    d.AlterarFormaPagamento();
    EXPECT_EQ(plano(), QStringLiteral("11:50.00:"));
    EXPECT_TRUE(d.lbTroco->text().contains(QStringLiteral("8,00"))) << d.lbTroco->text().toStdString();
    EXPECT_FALSE(d.lbTroco->text().contains(QStringLiteral("58"))) << d.lbTroco->text().toStdString();
    EXPECT_TRUE(d.lbTotalReceber->text().contains(QStringLiteral("50,00"))) << d.lbTotalReceber->text().toStdString();

    d.cbEntregador->setCurrentIndex(d.cbEntregador->findData(kEntEntregador));
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    d.Confirma();
    EXPECT_EQ(mensagens(), (QStringList{"Confirmar a finalização da venda?",
                                        "Deseja ceder o troco de RS 8,00 ao entregador ZECA MOTO?"}));
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(pagamentos(), QStringLiteral("1:11:42.00:8.00"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', id_usuario, valor), ' ') from trocogarcom")),
              QStringLiteral("9:8.00"));
}

}  // namespace
}  // namespace qvx::teste
