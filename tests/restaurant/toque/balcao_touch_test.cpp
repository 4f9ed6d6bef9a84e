// The touch counter sale on a real database: its call numbers, the sale this terminal left
// open, quick removal, hold and cancel, the queue after the closing, and the item entry
// (pads, labels, "qty*code", weighed products, stock, promotions with add-ons).

#include <gtest/gtest.h>

#include <thread>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>

#include "platform/dispositivos/modelo_balanca.h"
#include "restaurant/restaurante_fixture.h"
#include "restaurant/toque/balcao_touch.h"
#include "restaurant/toque/frm_observacao_touch.h"
#include "restaurant/toque/frm_venda_balcao_touch.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/ufuncoes.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/kit_touch.h"
#include "support/fake_balanca.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Expected when a sale holds nothing but cancelled items: those do not count as items.
const QString kSemItens = QStringLiteral("Esta venda não possui itens!");

// PASTEL (code 789, 10.00, UN), QUEIJO (code 12, 40.00 a kilo, KG) and SALADA (code 13,
// weighed, tare 0,020) in LANCHES; the pads are on and the user may cancel at the counter.
class BalcaoTouch : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // The general update of uni_001 comes before the new products are inserted, so QUEIJO and
        // SALADA keep KG. The unit matters in CodeEntry, where the same barcode digits mean kilos
        // or pieces.
        execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), "
            "  (2, 1, 'QUILO', 'KG');"
            "update materiais set uni_001 = 1 where emp_001 = 1;"
            "insert into categoria (cat_001, emp_001, cat_002) values (3, 1, 'LANCHES');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, mat_021, sit_001, uni_001, "
            "  b_peso_balanca, tara_balanca) values (20, 1, 'PASTEL', '789', 10, 3, 1, 4, 1, false, null),"
            "  (21, 1, 'QUEIJO', '12', 40, 3, 1, 4, 2, false, null), (22, 1, 'SALADA', '13', 39.9, 3, 1, 4, 2, true, 0.02);"
            "update usuarios set b_acesso_venda_balcao = true, b_cancelamento_balcao = true where usu_001 = 7;"));
        RecProj.iIDCaixa = 1;
        configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
    }
    // The registry outlives the test, and the factory set by fechamento captures this fixture;
    // left registered, it could be called after the fixture is gone.
    void TearDown() override { ScreenRegistry::instance().unregister(QStringLiteral("TfrmControleMesaFechamento")); }

    std::unique_ptr<TfrmVendaBalcaoTouch> abre()
    {
        std::unique_ptr<TfrmVendaBalcaoTouch> t(TfrmVendaBalcaoTouch::Create(nullptr));
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded here and the check below keeps show() off a null pointer.
        EXPECT_TRUE(t);
        if (t)
            t->show();  // the key fields take the focus as on the terminal
        return t;
    }
    // The closing screen stand-in: confirmed, it closes the sale as the real one would.
    void fechamento(bool confirma)
    {
        // A test may call fechamento again to change the outcome, as the closing test does with
        // false and then true.
        ScreenRegistry::instance().registerScreen(
            QStringLiteral("TfrmControleMesaFechamento"), [this, confirma](QWidget*, const ScreenArgs& args) -> QDialog* {
                // Keeps the arguments of the latest closing for the test to look at afterwards.
                argsFechamento = args;
                // The sale is closed while the screen is being created, before the queued answer
                // ends the dialog, so it is already in state 1 when FecharVenda gets its result. A
                // refused closing leaves the row alone.
                if (confirma)
                    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = %1")
                                .arg(args.value(QStringLiteral("id_venda")).toInt()));
                return new QDialog;
            });
        modal_.answer([confirma](QDialog&) { return confirma ? int(QDialog::Accepted) : int(QDialog::Rejected); });
    }
    // Gives one group per item, in number order: number, product, state, quantity, price,
    // discount, surcharge, total, note and ite_011, the kitchen mark. One PASTEL reads
    // 1:20:4:1.000:10.00:0.00:0.00:10.00::N. The coalesce on the note holds its place, since
    // concat_ws would drop a NULL, and a sale without items gives an empty text.
    static QString itensDe(int venda)
    {
        return texto(QStringLiteral("select coalesce(string_agg(concat_ws(':', ite_001, mat_001, sit_001, ite_002, "
                                    "ite_003, desconto, acrescimo, round(ite_005, 2), coalesce(ite_006, ''), ite_011), ' ' "
                                    "order by ite_001), '') from vendaitem where ven_001 = %1")
                         .arg(venda));
    }
    // Inserts one PASTEL at 10.00 straight into the table, past the screen, so an open screen has
    // to be refreshed to see it. State 4 is a live item and 2 a cancelled one; grupo 0 stores
    // NULL, an item outside any group.
    static void item(int venda, int numero, int situacao, int grupo = 0)
    {
        execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "  sit_001, item_fracionado) values (1, %1, %2, 20, 1, 10, 10, %3, %4)")
                    .arg(venda)
                    .arg(numero)
                    .arg(situacao)
                    .arg(grupo ? QString::number(grupo) : QStringLiteral("null")));
    }
    // Finds a pad's position by name, so the tests do not depend on the order of the categories;
    // -1 when there is none.
    static int indice(const QList<CategoriaTouch>& c, const QString& nome)
    {
        for (int i = 0; i < c.size(); ++i)
            if (c[i].descricao == nome)
                return i;
        return -1;
    }

    ScreenArgs argsFechamento;
};

TEST_F(BalcaoTouch, CallNumbersRunOnOverEveryCounterSale)
{
    // With no earlier counter sale the call number starts at 1. The terminal's name is stored too,
    // and the resuming test below relies on it.
    const int primeira = IniciaVendaBalcaoTouch(0);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', ven_024, sit_001, ven_029, terminal_abertura) from venda "
                                   "where ven_001 = %1").arg(primeira)),
              QStringLiteral("B|0|1|") + NomeDoTerminal());
    // Yesterday's newest counter sale, whatever its state: numbering does not restart by day.
    execSql(QStringLiteral("update venda set ven_029 = 41, sit_001 = 1, ven_004 = ven_004 - interval '1 day'"));
    // The newest number is 41, on a closed sale dated yesterday, and the next one is still 42.
    EXPECT_EQ(texto(QStringLiteral("select ven_029 from venda where ven_001 = %1").arg(IniciaVendaBalcaoTouch(0))),
              QStringLiteral("42"));

    // Repeated because a clash depends on timing. Unlike two openings of one table, both must
    // succeed here, with different ids and different call numbers.
    for (int rodada = 0; rodada < 3; ++rodada) {
        int a = 0, b = 0;
        // One connection per thread, so only the database can keep the two numbers apart.
        const auto inicia = [](int& id) {
            db::Connection c;
            c.open(test::testDatabaseSettings());
            id = IniciaVendaBalcaoTouch(0, c);
        };
        std::thread t1(inicia, std::ref(a));
        std::thread t2(inicia, std::ref(b));
        t1.join();
        t2.join();
        ASSERT_TRUE(a > 0 && b > 0);
        EXPECT_NE(a, b);
        EXPECT_NE(texto(QStringLiteral("select ven_029 from venda where ven_001 = %1").arg(a)),
                  texto(QStringLiteral("select ven_029 from venda where ven_001 = %1").arg(b)));
    }
}

TEST_F(BalcaoTouch, TheTerminalsOpenSaleIsResumedAndAnEmptyOneDeletedOnLeaving)
{
    // The row is of type M, yet the counter must take it up: it is open (0) and carries this
    // terminal's name.
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, terminal_abertura) values "
                           "(30, 1, 'M', 0, 7, '%1')").arg(NomeDoTerminal()));
    item(30, 1, 4);
    {
        std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
        EXPECT_EQ(t->id_venda(), 30);
        // edSenha shows the call number, ven_029, not a password.
        EXPECT_EQ(t->edSenha->text(), QStringLiteral("7"));
        // The action is disabled, and calling the method directly is refused as well, so a second
        // sale cannot start over the open one.
        EXPECT_FALSE(t->acAberturaVenda->isEnabled());
        t->AberturaVenda();
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Venda já encontra-se aberta!")});
        // Answering No keeps both the sale and the window. The row is then closed behind the
        // screen's back, so that the next screen finds nothing to resume.
        prompt_->answer(PromptAnswer::Nao);  // "A venda atual está em aberto, gostaria de cancelar?"
        t->reject();
        EXPECT_TRUE(t->isVisible());
        execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 30"));
    }
    std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
    // Without a sale to resume the screen starts at 0, and AberturaVenda creates the row.
    EXPECT_EQ(t->id_venda(), 0);
    t->AberturaVenda();
    const int nova = t->id_venda();
    // Proves that there was a row to delete; with id 0 the count at the end would be zero anyway.
    ASSERT_GT(nova, 0);
    t->reject();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 = %1").arg(nova)), 0);
}

TEST_F(BalcaoTouch, RemovingOnePartCancelsItsGroup)
{
    std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
    t->AberturaVenda();
    const int v = t->id_venda();
    // Item 1 stands alone, while 2 and 3 share group 1, the two parts of one fractioned product.
    item(v, 1, 4);
    item(v, 2, 4, 1);
    item(v, 3, 4, 1);
    // The rows went in past the screen; without this refresh the list would have no button for
    // item 3.
    t->AtualizaTotalVenda();
    // The button's object name ends in the item number, not in the row's position.
    auto* remover = t->findChild<QPushButton*>(QStringLiteral("btRemover_3"));
    ASSERT_TRUE(remover);  // the row's own button
    prompt_->answer(PromptAnswer::Sim);
    remover->click();
    // Runs the events that the click may have queued, so the rows are read once the removal is
    // complete.
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Este item faz parte de uma composição (item fracionado), "
                                                      "todos os itens serão removidos. Deseja continuar?")});
    // The touched part 3 takes part 2 with it, both with the note and user 7, while item 1 stays
    // live.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, sit_001, coalesce(ite_006, ''), "
                                   "coalesce(id_usuario_cancelamento, 0)), ' ' order by ite_001) from vendaitem "
                                   "where ven_001 = %1").arg(v)),
              QStringLiteral("1:4::0 2:2:Cancelamento item  - Balcão Touch:7 3:2:Cancelamento item  - Balcão Touch:7"));
    // Three items of 10.00 less the two cancelled parts leave 10.00.
    EXPECT_EQ(texto(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(v)), QStringLiteral("10.00"));
    // An item outside a group gets the plain question, and No leaves it in state 4.
    prompt_->answer(PromptAnswer::Nao);
    t->RemoverItem(1);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Deseja exluir o registro?")});
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from vendaitem where ven_001 = %1 and ite_001 = 1").arg(v)), 4);
}

TEST_F(BalcaoTouch, ASaleOfCancelledItemsIsCancelledNotDeletedAndCannotBeHeldOrClosed)
{
    std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
    t->AberturaVenda();
    const int v = t->id_venda();
    // The sale's only item is cancelled: the sale has a row in vendaitem but nothing to charge.
    item(v, 1, 2);
    prompt_->answer(PromptAnswer::Sim);  // "Deseja realmente colocar esta venda em espera?"
    // The queued Yes is not enough to put the sale on hold: it stays on the screen, and
    // CancelarVenda below still acts on it.
    t->SalvarVenda();
    t->FecharVenda();
    t->DescontoItem();
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Deseja realmente colocar esta venda em espera?"),
                                        QStringLiteral("Não existe venda para ser fechada!, Por favor inicie uma venda"),
                                        kSemItens, kSemItens}));
    t->CancelarVenda();
    // The row remains in state 2, whereas a sale that never had an item is deleted on leaving.
    // That keeps the record of the cancelled item.
    EXPECT_EQ(texto(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(v)), QStringLiteral("2"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Venda cancelada com sucesso!")});
    EXPECT_GT(t->id_venda(), v);  // a new sale on screen
}

TEST_F(BalcaoTouch, ItemsReachTheKitchenOnlyAfterTheClosing)
{
    std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
    t->TocaCategoria(indice(t->categorias(), QStringLiteral("LANCHES")));
    EXPECT_EQ(t->lbProdutosLocalizados->text(), QStringLiteral("Total de 3 produtos localizados"));
    // The touch starts the sale and loads the product; the item is written by GravarProduto.
    t->TocaProduto(0);  // PASTEL: the first touch starts the sale
    const int v = t->id_venda();
    ASSERT_GT(v, 0);
    t->GravarProduto();
    EXPECT_EQ(itensDe(v), QStringLiteral("1:20:4:1.000:10.00:0.00:0.00:10.00::N"));
    EXPECT_EQ(t->produtos().size(), 3);  // the chosen category's pads stay for the next product

    // With a live item present the discount is refused for another reason than a sale without
    // items.
    t->DescontoItem();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Ação não permitida!")});

    // A closing that is given up changes nothing: same sale on screen, and the kitchen mark is
    // still N.
    fechamento(false);
    t->FecharVenda();
    EXPECT_EQ(t->id_venda(), v);
    EXPECT_EQ(itensDe(v), QStringLiteral("1:20:4:1.000:10.00:0.00:0.00:10.00::N"));

    fechamento(true);
    t->FecharVenda();
    EXPECT_TRUE(argsFechamento.value(QStringLiteral("touch")).toBool());
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', ven_024, sit_001) from venda where ven_001 = %1").arg(v)),
              QStringLiteral("B|1"));
    // The mark goes from N to S only now, after the confirmed closing; the other columns are
    // unchanged.
    EXPECT_EQ(itensDe(v), QStringLiteral("1:20:4:1.000:10.00:0.00:0.00:10.00::S"));
    EXPECT_GT(t->id_venda(), v);

    // With the counter's kitchen switch off nothing is queued.
    configura(QStringLiteral("CKNAOIMPRIMIRCOZINHABALCAO"), true);
    // The old screen is destroyed without passing through reject(), which would delete its empty
    // sale. The new screen resumes that sale, so w is above 0 with no call to AberturaVenda.
    t.reset();
    t = abre();
    const int w = t->id_venda();
    ASSERT_GT(w, 0);
    ASSERT_TRUE(t->ValidaInsercaoProduto(QStringLiteral("789")));
    t->GravarProduto();
    fechamento(true);
    t->FecharVenda();
    // The sale was closed as before, but the mark stays N.
    EXPECT_EQ(itensDe(w), QStringLiteral("1:20:4:1.000:10.00:0.00:0.00:10.00::N"));
}

TEST_F(BalcaoTouch, CodeEntry)
{
    configura(QStringLiteral("CKEXIBECODPRODUTOBALCAOTOUCH"), true);
    // The barcode layout goes into the terminal's settings file before the screen is created.
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), 13, arquivo);
    GravaIntegerConfig(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), 2, arquivo);
    GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), 5, arquivo);
    std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
    // After the leading 2 come five digits of product, 00012, then 001500 thousandths: 1.500 kg x
    // 40.00 = 60.00. A scale label is recorded at once, without GravarProduto, and starts the sale
    // if none is open.
    EXPECT_TRUE(t->ValidaInsercaoProduto(QStringLiteral("2000120015009")));  // QUEIJO 1,500 kg, at once
    const int v = t->id_venda();
    // Product 00789 with 000050: the unit is UN, so the figure counts pieces, and 50 x 10.00 =
    // 500.00.
    EXPECT_TRUE(t->ValidaInsercaoProduto(QStringLiteral("2007890000509")));  // 50 thousandths of a "UN": 50 pieces
    // A quantity and code typed by hand only load the product, with 3 as its quantity; the item is
    // written by the next call.
    EXPECT_TRUE(t->ValidaInsercaoProduto(QStringLiteral("3*789")));
    EXPECT_DOUBLE_EQ(t->produto()->quantidade, 3);
    t->GravarProduto();
    // The code is accepted, but a weighed product arrives without a quantity, and recording it
    // must add no item.
    EXPECT_TRUE(t->ValidaInsercaoProduto(QStringLiteral("13")));  // weighed, by code: no quantity
    t->GravarProduto();
    EXPECT_FALSE(t->ValidaInsercaoProduto(QStringLiteral("x*789")));
    // The percent sign is taken literally. As a pattern, 78% would match code 789 and pick up
    // PASTEL.
    EXPECT_FALSE(t->ValidaInsercaoProduto(QStringLiteral("78%")));
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Quantidade inválida!"),
                                        QStringLiteral("O campo \"Quantidade\" aceita só números, como 1.234,56."),
                                        QStringLiteral("Produto não encontrado!")}));
    // The refused entries left no row and used up no number: the next label becomes item 4.
    EXPECT_EQ(itensDe(v), QStringLiteral("1:21:4:1.500:40.00:0.00:0.00:60.00::N 2:20:4:50.000:10.00:0.00:0.00:500.00::N "
                                         "3:20:4:3.000:10.00:0.00:0.00:30.00::N"));
    EXPECT_TRUE(t->ValidaInsercaoProduto(QStringLiteral("2000120000509")));  // 0,050 kg
    EXPECT_EQ(texto(QStringLiteral("select ite_002 from vendaitem where ven_001 = %1 and ite_001 = 4").arg(v)),
              QStringLiteral("0.050"));

    // The same entry typed on the on-screen keyboard and its "ENTER".
    QFocusEvent foco(QEvent::FocusIn);
    // Sends the focus event directly, so the keyboard takes edCodigo as its target even if the
    // window system gives the window no focus.
    QCoreApplication::sendEvent(t->edCodigo, &foco);
    auto* teclado = t->findChild<TecladoLetrasTouch*>(QStringLiteral("tecladoLetras"));
    ASSERT_TRUE(teclado);
    // The comma is the decimal mark: with the text inserted next the entry reads 2,5*789, and
    // ENTER loads PASTEL with 2.5.
    for (const QString& tecla : {QStringLiteral("2"), QStringLiteral(","), QStringLiteral("5")})
        teclado->tecla(tecla);
    t->edCodigo->insert(QStringLiteral("*789"));
    teclado->tecla(QStringLiteral("ENTER"));
    ASSERT_TRUE(t->produto());
    EXPECT_DOUBLE_EQ(t->produto()->quantidade, 2.5);
}

TEST_F(BalcaoTouch, NumbersStockPromotionAndWhatARefusalKeeps)
{
    std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
    t->AberturaVenda();
    const int v = t->id_venda();
    // The next item must therefore get number 2; reusing 1 would clash with the cancelled row.
    item(v, 1, 2);  // a cancelled item keeps its number
    // Two PASTEL are in stock: recording 2 is refused and recording 1 passes. The promotion takes
    // 10 % off category 3 on all seven weekdays, so the result does not depend on the day of the
    // run.
    execSql(QStringLiteral(
        "update empresas set config_vende_estoque_negativo = true where emp_001 = 1;"
        "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'LOJA') on conflict do nothing;"
        "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (20, 1, 1, 2);"
        "insert into promocao (id_empresa, id_categoria, desconto, dia_seg, dia_ter, dia_qua, dia_qui, dia_sex, "
        "  dia_sab, dia_dom, tipo_balcao) values (1, 3, 10, true, true, true, true, true, true, true, true)"));
    // Each add-on is touched and then added on its own, and accept() hands both over: 3.00 + 2.00
    // = 5.00 of surcharge.
    modal_.answerAs<TfrmVendaComplementoTouch>([](TfrmVendaComplementoTouch& d) {
        d.TocaOpcional(0);  // BACON 3.00
        d.AdicionarComplemento();
        d.TocaOpcional(2);  // CHEDDAR 2.00
        d.AdicionarComplemento();
        d.accept();
    });
    // Add-ons and note are chosen before any product and wait for the next one recorded.
    t->Opcionais();
    modal_.answerAs<TfrmObservacaoTouch>([](TfrmObservacaoTouch& d) {
        d.edObservacao->setPlainText(QStringLiteral("sem sal"));
        d.accept();
    });
    t->Observacao();
    // Reading the code succeeds even for too many units; the stock refusal comes with
    // GravarProduto.
    ASSERT_TRUE(t->ValidaInsercaoProduto(QStringLiteral("2*789")));  // the last two units
    t->GravarProduto();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Produto com estoque negativo, verifique...")});
    // A refusal keeps the note, already in capitals, and both add-ons, so the operator only has to
    // lower the quantity.
    EXPECT_EQ(t->observacaoProximo(), QStringLiteral("SEM SAL"));
    EXPECT_EQ(t->opcionaisProximo().size(), 2);
    t->edQuantidade->setValue(1);
    t->GravarProduto();
    // 10.00 less 10 %, then the add-ons at their price as the surcharge.
    EXPECT_EQ(itensDe(v), QStringLiteral("1:20:2:1.000:10.00:0.00:0.00:10.00::N "
                                         "2:20:4:1.000:10.00:1.00:5.00:14.00:SEM SAL:N"));
    // Both add-ons hang on item 2, the one just recorded.
    EXPECT_EQ(opcionais(), QStringLiteral("2:1 2:3"));
    // Once the item is written the pending choices are emptied; otherwise the next product would
    // inherit them.
    EXPECT_TRUE(t->opcionaisProximo().isEmpty());
    EXPECT_TRUE(t->observacaoProximo().isEmpty());
    // 10.00 - 1.00 + 5.00 = 14.00; the cancelled item's 10.00 is not counted.
    EXPECT_EQ(texto(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(v)), QStringLiteral("14.00"));
}

// A scale on a pseudo-terminal: the weight less the tare, a weight equal to it dropped, one
// below it taken whole, and the reason of every reading that gave no weight.
class BalancaBalcaoTouch : public BalcaoTouch {
protected:
    // These settings must be in place before a test creates the screen. The scale is a member,
    // built before SetUp runs, so its port is already known here.
    void SetUp() override
    {
        BalcaoTouch::SetUp();
        const QString arquivo = settings::caminhoConfiguracaoTerminal();
        configura(QStringLiteral("CKUTILIZABALANCA"), true);
        GravaIntegerConfig(QStringLiteral("CBBALANCAMODELO"), int(dispositivos::ModeloBalanca::balFilizola), arquivo);
        GravaIntegerConfig(QStringLiteral("EDBALANCATIMEOUT"), 300, arquivo);
        GravaStringConfig(QStringLiteral("CBBALANCAPORTASERIAL"), QString::fromStdString(balanca_.porta()), arquivo);
    }
    // Touches SALADA on the LANCHES pad and records it when the scale gave a weight.
    void pesa(TfrmVendaBalcaoTouch& t, const std::string& resposta)
    {
        // The reply is prepared before the touch, because touching a weighed product reads the
        // scale.
        balanca_.responder(resposta);
        t.TocaCategoria(indice(t.categorias(), QStringLiteral("LANCHES")));
        t.TocaProduto(2);
        // Without a weight nothing is recorded: GravarProduto would add a complaint of its own and
        // upset the count of messages in the tests.
        if (t.produto() && t.produto()->quantidade > 0)
            t.GravarProduto();
    }
    test::FakeBalanca balanca_;
};

TEST_F(BalancaBalcaoTouch, WeightsAndTheReasonsOfNone)
{
    // A line setting that is not a number keeps the screen closed, saying which.
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    // Create reads the line settings, so a bad one gives null here, with a message that names the
    // key; valid values follow before the screen is opened.
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("oito"), arquivo);
    EXPECT_FALSE(TfrmVendaBalcaoTouch::Create(nullptr));
    ASSERT_FALSE(prompt_->texts().isEmpty());
    EXPECT_TRUE(prompt_->texts().join(QLatin1Char(' ')).contains(QStringLiteral("CBBALANCADATABITS")));
    prompt_->clear();
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), arquivo);
    GravaStringConfig(QStringLiteral("CBBALANCABAUD"), QStringLiteral("9600"), arquivo);

    std::unique_ptr<TfrmVendaBalcaoTouch> t = abre();
    ASSERT_TRUE(t);
    // 0.350 less the tare of 0.020 is 0.330 kg, and 0.330 x 39.90 = 13.167, charged as 13.17.
    pesa(*t, test::FakeBalanca::peso(350));
    const int v = t->id_venda();
    pesa(*t, test::FakeBalanca::peso(20));  // the tare itself: nothing to sell
    // Subtracting the tare would go below zero, so 0.010 kg is kept: 0.010 x 39.90 = 0.399,
    // charged as 0.40. The reading equal to the tare before it left no item and no message.
    pesa(*t, test::FakeBalanca::peso(10));  // below the tare: the weight as read
    EXPECT_EQ(itensDe(v), QStringLiteral("1:22:4:0.330:39.90:0.00:0.00:13.17::N 2:22:4:0.010:39.90:0.00:0.00:0.40::N"));
    EXPECT_TRUE(mensagens().isEmpty());

    const QString lead = QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\r\n");
    struct Caso {
        std::string resposta;
        QString texto;
    };
    const Caso casos[] = {
        {{}, QStringLiteral("Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)")},
        {test::FakeBalanca::quadro("IIIII"), QStringLiteral("Peso instável. Faça outra leitura")},
        {test::FakeBalanca::quadro("NNNNN"), QStringLiteral("Peso negativo")},
        {test::FakeBalanca::quadro("SSSSS"), QStringLiteral("Sobrepeso")},
    };
    for (const Caso& c : casos) {
        pesa(*t, c.resposta);
        // Exactly one message per failed reading; the record is cleared at the end of each round
        // so that the next count starts from zero.
        ASSERT_EQ(prompt_->calls().size(), 1) << qPrintable(c.texto);
        EXPECT_EQ(prompt_->calls().first().text, lead + c.texto);
        EXPECT_EQ(prompt_->calls().first().icon, PromptIcon::Aviso);
        prompt_->clear();
    }
    // Still the two items from the good readings: a failed one records nothing.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(v)), 2);
}

}  // namespace
}  // namespace qvx::teste
