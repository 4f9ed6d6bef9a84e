// The tab joining screen on a real database, with stand-ins for the windows it opens by
// name: loading and joining with their refusals, the action states, the bill of the joined
// tabs, the batch of new items with grouping, and the join itself, whole or not at all,
// also against other connections.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "restaurant/fechamento/frm_juncaoefechamentocomanda.h"
#include "restaurant/itens/juncao_vendas.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/restaurante_fixture.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/screens/screen_registry.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// What the insertion window hands back, set by the test.
class InsercaoSubstituta : public QDialog, public ItensInseridos {
public:
    // The registry hands out a plain QDialog pointer, so the lists are offered through the second
    // base class. They are returned by value.
    QList<ItemInserido> cdsItensInseridos() const override { return itens; }
    QList<OpcionalInserido> cdsOpcionaisInseridos() const override { return opcionais; }
    QList<ItemInserido> itens;
    QList<OpcionalInserido> opcionais;
};

// Fixture for the tests below. The base provides the prompt and modal answers and mensagens(),
// which returns the texts shown since its last call and empties the list. A test that leaves
// messages unread will find them in its next check.
class Juncao : public teste::Restaurante {
protected:
    // Tab 12 (sale 10): a CALABRESA already printed, two sodas, a cancelled esfiha and the
    // halves of pizza group 1. Tab 15 (sale 11): two esfihas with BACON, the halves of its
    // group 1 in size G, a cancelled soda, and an advance of 10.00 with its cash line.
    // Tab 20 (sale 12): one MUSSARELA.
    void SetUp() override
    {
        // The base goes first: the sales below name products, an optional and waiters by number
        // that are not inserted here.
        Restaurante::SetUp();
        // Active items of sale 10 add up to 30.00 + 6.66 + 10.00 + 15.00 = 61.66 and those of sale
        // 11 to 13.00 + 22.50 + 21.00 = 56.50. Cancelled items have state 2 and stay out of the
        // totals. Tab numbers differ from sale numbers: tab 20 is sale 12, while tab 12 is sale
        // 10. The totals are calculated last, once the items exist.
        execSql(QStringLiteral(
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_026) values "
            "  (10, 1, 'C', 8, 10, 12), (11, 1, 'C', 21, 11, 15), (12, 1, 'C', 8, 12, 20);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, acrescimo, ite_005, sit_001, "
            "  item_fracionado, ite_008, ite_011, quantidade_impressao, tamanho, b_venda_tamanho, numero_pedido, "
            "  gar_001) values "
            "  (1, 10, 1, 1, 1, 30, 0, 30, 4, null, 'S', 'N', 0, null, false, 1, 8),"
            "  (1, 10, 2, 4, 2, 3.33, 0, 6.66, 4, null, 'S', 'N', 0, null, false, 1, 8),"
            "  (1, 10, 3, 3, 1, 5, 0, 5, 2, null, 'N', 'N', 0, null, false, 1, 8),"
            "  (1, 10, 4, 2, 0.5, 20, 0, 10, 4, 1, 'S', 'N', 0, null, false, 2, 8),"
            "  (1, 10, 5, 1, 0.5, 30, 0, 15, 4, 1, 'S', 'N', 0, null, false, 2, 8),"
            "  (1, 11, 1, 3, 2, 5, 3, 13, 4, null, 'S', 'N', 0, null, false, 1, 7),"
            "  (1, 11, 2, 5, 0.5, 45, 0, 22.5, 4, 1, 'N', 'S', 0.5, 'G', true, 1, 7),"
            "  (1, 11, 3, 6, 0.5, 42, 0, 21, 4, 1, 'N', 'S', 0.5, 'G', true, 1, 7),"
            "  (1, 11, 4, 4, 1, 3.33, 0, 3.33, 2, null, 'N', 'N', 0, null, false, 1, 7),"
            "  (1, 12, 1, 2, 1, 20, 0, 20, 4, null, 'N', 'N', 0, null, false, 1, 7);"
            "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (11, 1, 1, 1);"
            "insert into caixa (id_caixa, id_empresa) values (1, 1);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda, antecipado) values "
            "  (1, 1, 1, 'E', 10, 11, true);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_caixa, id_caixaitem) values "
            "  (11, 1, 10, 1, 1);"
            "select fn_calcula_total_venda(v, 1) from unnest(array[10, 11, 12]) v;"));
        // Takes the place of the insertion window under the name the screen opens it by. The lists
        // are read when the window is opened, so a test may fill them after SetUp but must do so
        // before it presses F2.
        ScreenRegistry::instance().registerScreen(QStringLiteral("TfrmVendaTouchInsercao"),
                                                  [this](QWidget*, const ScreenArgs& args) -> QDialog* {
                                                      argsInsercao = args;
                                                      auto* d = new InsercaoSubstituta;
                                                      d->itens = inseridos;
                                                      d->opcionais = opcionaisInseridos;
                                                      return d;
                                                  });
    }
    // The registered function holds the address of this fixture and the registry lives on after
    // it, so the entry has to go before the fixture does.
    void TearDown() override { ScreenRegistry::instance().unregister(QStringLiteral("TfrmVendaTouchInsercao")); }

    static void digitaEnter(QLineEdit* edicao, int numero)
    {
        // Setting the text alone loads nothing; the Enter key starts the load or the join.
        edicao->setText(QString::number(numero));
        QTest::keyClick(edicao, Qt::Key_Return);
    }

    // The screen with tab 12 loaded and, when asked, tab 15 joined.
    std::unique_ptr<TfrmJuncaoefechamentocomanda> tela(bool juntar15, ConfigJuncao cfg = {})
    {
        // The main tab must be loaded first, because a join without one is refused.
        auto d = std::make_unique<TfrmJuncaoefechamentocomanda>(nullptr, cfg);
        digitaEnter(d->edComanda, 12);
        if (juntar15)
            digitaEnter(d->edComandaJuntar, 15);
        return d;
    }

    static QString acoes(const TfrmJuncaoefechamentocomanda& d)
    {
        // One digit per button, in the same order as the values of EstadoAcoesJuncao, so "111010"
        // reads as {true, true, true, false, true, false}.
        QString s;
        for (const QPushButton* b : {d.btPesquisaproduto, d.btExcluiritem, d.btTransferenciaproduto,
                                     d.btSolicitacaoconta, d.btFecharconta, d.btGravarVenda})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    // Every item of the sales, "sale:item:product:state:group:ite_011:ite_008" by sale and item.
    static QString linhas()
    {
        // concat_ws skips null arguments, so the group is coalesced to 0 to keep the fields in
        // place. Tests also take this text before an action and compare it afterwards, to show
        // that no item changed.
        return texto(QStringLiteral(
            "select string_agg(concat_ws(':', ven_001, ite_001, mat_001, sit_001, coalesce(item_fracionado, 0), "
            "  ite_011, ite_008), ' ' order by ven_001, ite_001) from vendaitem"));
    }

    static void confereGolden(const QString& nome, const QString& t)
    {
        QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/") + nome);
        // The assertion leaves this helper but not the calling test. The failure prints the text
        // produced, which can then be compared with the expected file or used to create it.
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << nome.toStdString() << ":\n" << t.toStdString();
        EXPECT_EQ(t, QString::fromUtf8(golden.readAll())) << t.toStdString();
    }

    // What the screen passed when it opened the insertion window.
    ScreenArgs argsInsercao;
    QList<ItemInserido> inseridos;
    QList<OpcionalInserido> opcionaisInseridos;
};

TEST_F(Juncao, ActionStatesFollowWhatTheBufferHolds)
{
    // The states depend on whether a row belongs to a sale other than the main one. With the main
    // sale alone, items can be edited and the account closed. With a second sale present, that
    // gives way to printing the joint bill and saving the join.
    LinhaComanda principal, outra;
    principal.id_venda = 10;
    outra.id_venda = 11;
    outra.id_situacao = 2;  // rows of every state count
    EXPECT_EQ(EstadoAcoes(0, {}), EstadoAcoesJuncao{});
    EXPECT_EQ(EstadoAcoes(10, {principal}), (EstadoAcoesJuncao{true, true, true, false, true, false}));
    EXPECT_EQ(EstadoAcoes(10, {principal, outra}), (EstadoAcoesJuncao{false, false, false, true, false, true}));

    TfrmJuncaoefechamentocomanda d(nullptr, {});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("JUNÇÃO DE COMANDAS"));
    EXPECT_EQ(acoes(d), QStringLiteral("000000"));
    digitaEnter(d.edComanda, 12);
    EXPECT_EQ(acoes(d), QStringLiteral("111010"));
    // The cancelled esfiha of 5.00 is left out: 30.00 + 6.66 + 10.00 + 15.00.
    EXPECT_EQ(d.lbProdutos->text(), QStringLiteral("R$ 61,66"));
    digitaEnter(d.edComandaJuntar, 15);
    EXPECT_EQ(acoes(d), QStringLiteral("000101"));  // F6 off until the join is saved
    // 61.66 + 56.50. The cancelled soda is left out, and the advance of 10.00 is not taken off
    // this product total.
    EXPECT_EQ(d.lbProdutos->text(), QStringLiteral("R$ 118,16"));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(Juncao, LoadingAndJoiningRefuseWhatTheyCannotTake)
{
    TfrmJuncaoefechamentocomanda d(nullptr, {});
    // No main tab is loaded yet, so there is nothing to join tab 15 to.
    digitaEnter(d.edComandaJuntar, 15);
    EXPECT_EQ(mensagens(), QStringList{"POR FAVOR INFORME A COMANDA ANTES DE JUNTAR ,"});
    digitaEnter(d.edComanda, 99);
    EXPECT_EQ(mensagens(), QStringList{"Essa comanda não possui consumo!"});
    EXPECT_TRUE(d.edComanda->text().isEmpty());
    digitaEnter(d.edComanda, 12);
    // Typing the main tab again is answered with a notice and not with the question about
    // replacing it, which comes further down for a different tab.
    digitaEnter(d.edComanda, 12);
    EXPECT_EQ(mensagens(), QStringList{"Comanda já informada!"});
    digitaEnter(d.edComandaJuntar, 12);  // the main tab itself
    EXPECT_EQ(mensagens(), QStringList{"COMANDA JÁ SELECIONADA"});
    EXPECT_TRUE(d.edComandaJuntar->text().isEmpty());
    digitaEnter(d.edComandaJuntar, 15);
    EXPECT_TRUE(mensagens().isEmpty());
    digitaEnter(d.edComandaJuntar, 15);
    EXPECT_EQ(mensagens(), QStringList{"COMANDA JÁ SELECIONADA"});
    // Five rows of tab 12 and four of tab 15, cancelled ones included. The refused second join
    // added none.
    EXPECT_EQ(d.cdsVendaitem.size(), 9);
    digitaEnter(d.edComandaJuntar, 98);
    EXPECT_EQ(mensagens(), QStringList{"ESSA COMANDA NÃO POSSUI CONSUMO!"});

    // Another main tab would throw away the loaded rows, so the screen asks. "Nao" keeps sale 10;
    // "Sim" replaces the whole buffer with the single row of tab 20.
    prompt_->answer(PromptAnswer::Nao);
    digitaEnter(d.edComanda, 20);
    EXPECT_EQ(d.venda_principal, 10);
    prompt_->answer(PromptAnswer::Sim);
    digitaEnter(d.edComanda, 20);
    EXPECT_EQ(d.venda_principal, 12);
    EXPECT_EQ(d.cdsVendaitem.size(), 1);
    EXPECT_EQ(mensagens().size(), 2);

    // Leaving asks as well. The answer is queued before the click because the question appears
    // during it.
    prompt_->answer(PromptAnswer::Nao);
    d.btSair->click();
    EXPECT_EQ(mensagens(), QStringList{"Deseja mesmo sair? Todas as alterações não salvas serão perdidas!"});
}

TEST_F(Juncao, TheBillHasABlockPerTabAndOneTotal)
{
    ConfigJuncao cfg;
    cfg.b_taxa_adicional_comanda = true;
    cfg.mensagem_taxa_cupom = QStringLiteral("TAXA DE SERVIÇO OPCIONAL");
    auto d = tela(true, cfg);
    confereGolden(QStringLiteral("conta_comandas_48.txt"), d->TextoConta());
    // The width is read from the configuration at the time of the call, so the same screen can lay
    // the bill out again at 42 columns without reloading the tabs.
    d->config.numero_colunas_impressora = 42;
    confereGolden(QStringLiteral("conta_comandas_42.txt"), d->TextoConta());

    QString mostrado, lugar;
    // The answer must be in place before F5, since the viewer is modal. Its printer place and text
    // are copied out here, while the window still exists.
    modal_.answerAs<TfrmVisualizaRelatorioTexto>([&](TfrmVisualizaRelatorioTexto& v) {
        lugar = v.Impressora();
        mostrado = v.findChild<QPlainTextEdit*>(QStringLiteral("mmVisualizacao"))->toPlainText();
    });
    QTest::keyClick(d.get(), Qt::Key_F5);
    EXPECT_EQ(lugar, QStringLiteral("CAIXA"));
    EXPECT_TRUE(mostrado.contains(QStringLiteral("*** COMANDA 15 ***"))) << mostrado.toStdString();
}

TEST_F(Juncao, TheBillsWidthComesFromTheCashDeskProfile)
{
    EXPECT_EQ(ConfigJuncao::doTerminal().numero_colunas_impressora, 48);  // no profile
    struct Caso {
        int colunas, largura;
    };
    // A width of 0 falls back to 48 and one below 26 is raised to 26, so 20 gives 26. Values such
    // as 42 and 56 pass unchanged.
    for (const Caso& c : {Caso{42, 42}, Caso{0, 48}, Caso{20, 26}, Caso{56, 56}}) {
        PerfilImpressora p;
        p.COLUNAS = c.colunas;
        // The profile is written again for each case, and doTerminal has to see the new value each
        // time.
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), p);
        EXPECT_EQ(ConfigJuncao::doTerminal().numero_colunas_impressora, c.largura) << c.colunas;
    }
    // The same rule called directly: 25 lies just below the minimum and still becomes 26.
    EXPECT_EQ(ColunasConta(0), 48);
    EXPECT_EQ(ColunasConta(25), 26);
}

TEST_F(Juncao, SavingTheJoinMovesEverythingOfTab15IntoTab12)
{
    auto d = tela(true);
    // The answer to the question that F7 brings up.
    prompt_->answer(PromptAnswer::Sim);
    QTest::keyClick(d.get(), Qt::Key_F7);
    EXPECT_EQ(mensagens(), QStringList{"Deseja gravar esta venda?"});
    // The joined sale itself is deleted, not left behind empty.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 = 11")), 0);
    // items after 12's highest (5), the group above 12's highest (1), every state, unpaid
    EXPECT_EQ(linhas(), QStringLiteral("10:1:1:4:0:N:S 10:2:4:4:0:N:S 10:3:3:2:0:N:N 10:4:2:4:1:N:S 10:5:1:4:1:N:S "
                                       "10:6:3:4:0:N:S 10:7:5:4:2:S:N 10:8:6:4:2:S:N 10:9:4:2:0:N:N "
                                       "12:1:2:4:0:N:N"));
    // Quantity, price, addition, size, pending print amount and waiter must survive the move. The
    // esfiha has no size, and concat_ws drops the null, so its line is one field shorter than the
    // pizza half's.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_002, ite_003, acrescimo, round(ite_005, 2), "
                                   "  tamanho, b_venda_tamanho, quantidade_impressao, gar_001, ite_012), ' ' "
                                   "  order by ite_001) from vendaitem where ven_001 = 10 and ite_001 in (6, 7)")),
              QStringLiteral("2.000:5.00:3.00:13.00:f:0.000:7:N 0.500:45.00:0.00:22.50:G:t:0.500:7:N"));
    // The BACON was on item 1 of sale 11. It has to follow that item to its new number, 6.
    EXPECT_EQ(opcionais(), QStringLiteral("6:1"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitemopcional where id_venda = 11")), 0);
    // The advance and its cash line both point to the sale. If one kept the old number, the
    // payment and the cash desk would disagree, so both must read 10.
    EXPECT_EQ(texto(QStringLiteral("select id_venda || ':' || (select id_venda from caixaitem) "
                                   "from venda_pag_antecipado")),
              QStringLiteral("10:10"));
    // The stored total is calculated again after the move: 61.66 + 56.50.
    EXPECT_DOUBLE_EQ(test::numero(QStringLiteral("select ven_009 from venda where ven_001 = 10")), 118.16);
    // back to the main tab alone, now with every item: closing is possible
    EXPECT_EQ(acoes(*d), QStringLiteral("111010"));
    EXPECT_EQ(d->lbProdutos->text(), QStringLiteral("R$ 118,16"));
}

TEST_F(Juncao, AFailureInsideTheJoinChangesNoTab)
{
    const QString antes = linhas();
    // The trigger makes the deletion of the joined sale fail, so whatever the join wrote before
    // that point has to be undone. The function lives in the session's temporary schema, but the
    // trigger sits on the real table and must be dropped by hand.
    execSql(QStringLiteral(
        "create function pg_temp.recusa() returns trigger language plpgsql as "
        "$$ begin raise exception 'exclusão recusada'; end $$;"
        "create trigger recusa_exclusao before delete on venda for each row execute function pg_temp.recusa();"));
    auto d = tela(true);
    prompt_->answer(PromptAnswer::Sim);
    d->GravarVenda();
    execSql(QStringLiteral("drop trigger recusa_exclusao on venda"));
    const QStringList m = mensagens();
    // The question and the failure text. This is an ASSERT because the next line reads the second
    // entry.
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].startsWith(QStringLiteral("Não foi possível juntar as vendas. Nada foi gravado."))) << m[1].toStdString();
    // Items, optionals and the advance must be as they were, not just the sale that could not be
    // deleted.
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(opcionais(), QStringLiteral("1:1"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(id_venda::text, ' ') from venda_pag_antecipado")),
              QStringLiteral("11"));
    EXPECT_EQ(acoes(*d), QStringLiteral("111010"));  // reloaded: tab 12 alone
}

TEST_F(Juncao, WhatHappensToTab15AfterLoadingDecidesTheJoin)
{
    {  // an item added elsewhere moves with the others
        // The new row is in the database but not in the screen's buffer, so the join has to take
        // its items from the database. Item 5 of sale 11 becomes 5 + 5 = 10.
        auto d = tela(true);
        execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005) "
                               "values (1, 11, 5, 9, 1, 28, 28)"));
        prompt_->answer(PromptAnswer::Sim);
        d->GravarVenda();
        EXPECT_EQ(inteiro(QStringLiteral("select ite_001 from vendaitem where ven_001 = 10 and mat_001 = 9")), 10);
        // Empties the message list so that the exact comparison in the next block sees its own
        // texts alone.
        mensagens();
    }
    {  // tab 20 closed after loading: nothing written, the message names it
        auto d = std::make_unique<TfrmJuncaoefechamentocomanda>(nullptr, ConfigJuncao{});
        digitaEnter(d->edComanda, 12);
        digitaEnter(d->edComandaJuntar, 20);
        // State 1 is a closed sale, and 12 is the sale behind tab 20. The screen still shows it as
        // open, so the join must check the state again when saving.
        execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 12"));
        const QString antes = linhas();
        prompt_->answer(PromptAnswer::Sim);
        d->GravarVenda();
        EXPECT_EQ(mensagens(), (QStringList{"Deseja gravar esta venda?",
                                            "COMANDA 20 não está mais aberta: foi fechada, cancelada ou juntada a "
                                            "outra venda depois de carregada. Nada foi gravado."}));
        EXPECT_EQ(linhas(), antes);
        EXPECT_EQ(acoes(*d), QStringLiteral("111010"));
        // Tab 12 is back alone with ten rows: its own five, four from tab 15 and the one added in
        // the first block.
        EXPECT_EQ(d->cdsVendaitem.size(), 10);
    }
}

TEST_F(Juncao, TwoConnectionsJoiningOneTabIntoDifferentMainsOneWins)
{
    ResultadoJuncao a, b;
    // Each thread opens its own connection, so the two joins compete as two terminals would. The
    // results come back by reference and are read once both threads have ended.
    const auto junta = [](int principal, int comanda, ResultadoJuncao& r) {
        db::Connection c;
        c.open(test::testDatabaseSettings());
        r = JuntaVendas({principal, QStringLiteral("COMANDA %1").arg(comanda)}, {{11, QStringLiteral("COMANDA 15")}},
                        QStringLiteral("C"), c);
    };
    // Both want sale 11: one for sale 10, the other for sale 12. Either may win, so the checks
    // below first find out which one did.
    std::thread t1(junta, 10, 12, std::ref(a));
    std::thread t2(junta, 12, 20, std::ref(b));
    t1.join();
    t2.join();
    // Exactly one join may be saved. Two would move the items twice, and none would mean they
    // blocked each other.
    EXPECT_NE(a.gravada, b.gravada) << a.mensagem.toStdString() << " / " << b.mensagem.toStdString();
    const ResultadoJuncao& perdedor = a.gravada ? b : a;
    EXPECT_TRUE(perdedor.mensagem.startsWith(QStringLiteral("COMANDA 15 não está mais aberta")))
        << perdedor.mensagem.toStdString();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 11")), 0);
    // The winner holds its own items plus the four of sale 11: 5 + 4 = 9 for sale 10, or 1 + 4 = 5
    // for sale 12.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(a.gravada ? 10 : 12)),
              a.gravada ? 9 : 5);
}

TEST_F(Juncao, F2WritesTheBatchGrowingEqualLinesAndQueueingThem)
{
    ConfigJuncao cfg;
    cfg.b_agrupar_itens_iguais = true;
    auto d = tela(false, cfg);
    ItemInserido calabresa;
    // Same product and price as item 1 of the sale and no note, so it adds to that line: 1 + 2 = 3
    // at 90.00. Just the 2 new ones wait for printing, and the line keeps its order number and
    // waiter.
    calabresa.nro_item = 1;
    calabresa.id_material = 1;
    calabresa.quantidade = 2;
    calabresa.valor_unitario = 30;
    calabresa.valor_total = 60;
    calabresa.cod_impressora = 2;
    ItemInserido comObservacao = calabresa;
    comObservacao.nro_item = 2;
    comObservacao.quantidade = 1;
    comObservacao.valor_total = 30;
    comObservacao.observacao = QStringLiteral("SEM CEBOLA");
    ItemInserido esfiha;
    esfiha.nro_item = 3;
    esfiha.id_material = 3;
    esfiha.quantidade = 1;
    esfiha.valor_unitario = 5;
    esfiha.acrescimo = 2;
    esfiha.valor_total = 7;
    esfiha.cod_impressora = 3;
    ItemInserido metade1 = calabresa, metade2 = calabresa;
    metade1.nro_item = 4;
    metade2.nro_item = 5;
    metade2.id_material = 2;
    // The loop goes over pointers, since a list of values would change copies. The halves share
    // group 1 within the batch and must come out as group 2, because the sale already has a group
    // 1. They are not merged into whole pizzas.
    for (ItemInserido* m : {&metade1, &metade2}) {
        m->quantidade = 0.5;
        m->valor_unitario = 30;
        m->valor_total = 15;
        m->item_fracionado = 1;
    }
    inseridos = {calabresa, comObservacao, esfiha, metade1, metade2};
    opcionaisInseridos = {{3, 3}};
    modal_.answer([](QDialog&) { return int(QDialog::Accepted); });
    QTest::keyClick(d.get(), Qt::Key_F2);
    // The window is given the sale number, 10, and not the tab number, 12.
    EXPECT_EQ(argsInsercao.value(QStringLiteral("id_venda")).toInt(), 10);
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(concat_ws(':', ite_001, mat_001, ite_002, round(ite_005, 2), acrescimo, "
                  "  coalesce(item_fracionado, 0), ite_011, ite_008, quantidade_impressao, coalesce(ite_006, ''), "
                  "  coalesce(numero_pedido, 0), coalesce(gar_001, 0)), ' ' order by ite_001) "
                  "from vendaitem where ven_001 = 10 and ite_001 not in (2, 3, 4, 5)")),
              QStringLiteral("1:1:3.000:90.00:0.00:0:S:N:2.000::1:8 "
                             "6:1:1.000:30.00:0.00:0:S:N:1.000:SEM CEBOLA:3:7 "
                             "7:3:1.000:7.00:2.00:0:S:N:1.000::3:7 "
                             "8:1:0.500:15.00:0.00:2:S:N:0.500::3:7 "
                             "9:2:0.500:15.00:0.00:2:S:N:0.500::3:7"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(id_vendaitem || ':' || id_opcional, ' ') from vendaitemopcional "
                                   "where id_venda = 10")),
              QStringLiteral("7:3"));
    // 61.66 + 60.00 + 30.00 + 7.00 + 15.00 + 15.00.
    EXPECT_DOUBLE_EQ(test::numero(QStringLiteral("select ven_009 from venda where ven_001 = 10")), 188.66);
    EXPECT_EQ(d->lbProdutos->text(), QStringLiteral("R$ 188,66"));

    // the sale closed on another terminal meanwhile: nothing written
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 10"));
    // Taken after the sale was closed, so a difference could come from the batch alone.
    const QString antes = linhas();
    modal_.answer([](QDialog&) { return int(QDialog::Accepted); });
    d->PesquisaProduto();
    // value(0) gives an empty text when no message was shown, so the check fails cleanly instead
    // of reading past the list.
    EXPECT_EQ(mensagens().value(0), kVendaNaoAberta);
    EXPECT_EQ(linhas(), antes);
}

}  // namespace
}  // namespace qvx
