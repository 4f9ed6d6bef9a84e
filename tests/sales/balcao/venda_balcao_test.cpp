// The counter sale: its numbers, code entry and labels, the scale, hold and resume, item
// numbering, leaving, fractional items, the item actions, the lock on the sale row and the
// closing with the production queue. Real database, offscreen, scripted answers.
#include <QAction>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QPalette>
#include <QTableView>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/dispositivos/modelo_balanca.h"
#include "platform/environment.h"
#include "sales/balcao/frm_venda_balcao.h"
#include "sales/tela_venda/grade_itens.h"
#include "shell/postings/preco_item.h"
#include "sales/seletores/frm_pesquisavendabalcao1.h"
#include "sales/servicos_restaurante.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "support/dados_negocio.h"
#include "support/fake_balanca.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::balcao::teste {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Runs the counter sale form against a seeded database, calling its handlers directly. Answers are
// queued in `modal_` and `prompt_` before the call that opens a dialog or question, because that
// call does not return until it is answered. Two collaborators are replaced in SetUp: the closing
// screen and the item actions dialog, which both write their outcome straight into the tables.
// Checks then read the tables through `itens()` and the messages through `mensagens()`.
class VendaBalcao : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        environment::setComputerName(QStringLiteral("BALCAO01"));
        RecProj.iIDCaixa = 1;
        // The tests lean on these codes, prices and units: 123 is cheese in KG at 40, 789 is bread
        // in UN at 2, 456 is screws in PC at 1. The units matter to the label test, where the same
        // digits mean grams for KG and pieces otherwise.
        execSql(QStringLiteral(
            "delete from usuarios;"
            "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_balcao) values (7, 'CAIXA', 'caixa', true);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'QUILO', 'KG'), (2, 1, 'UNIDADE', 'UN'),"
            "  (3, 1, 'PECA', 'PC');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL');"
            "insert into desc_tamanho_material (id_empresa) values (1);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, cat_001, sit_001, mat_021) values "
            "  (1, 1, 'QUEIJO', '123', 40, 1, 1, 4, 0),"
            "  (2, 1, 'PAO', '789', 2, 2, 1, 4, 1),"
            "  (3, 1, 'PARAFUSO', '456', 1, 3, 1, 4, 0),"
            "  (4, 1, 'PIZZA CALABRESA', '10', 30, 2, 1, 4, 1),"
            "  (5, 1, 'PIZZA QUEIJO', '11', 20, 2, 1, 4, 1);"));
        // The hash is computed from the password `g`, which `autorizaGerente()` types, so the two
        // must change together. User 8 holds the cancellation right that cashier 7 is not given,
        // which lets a test tell who authorised an action.
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_balcao) "
                           "values (8, 'GERENTE', 'gerente', :hash, true)"),
            {{"hash", geraHashSenha(QStringLiteral("g"), 1000)}});
        // The lambda keeps `this`, so TearDown has to unregister the screen before the fixture is
        // destroyed. `fechamentoConfirma_` is read when the screen is opened, so a test can change
        // the outcome between two closings.
        ScreenRegistry::instance().registerScreen(
            QStringLiteral("TfrmPDVFechamento"), [this](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                fechamento_ = args;
                // The closing records the payment; this one only what it was handed.
                if (fechamentoConfirma_)
                    test::testConnection().exec(QStringLiteral("update venda set sit_001 = 1 where ven_001 = :v"),
                                                {{"v", args.value("id_venda")}});
                auto* d = new QDialog(owner);
                // The outcome is stored in the dialog beforehand; the scripted answer in `fecha()`
                // reads it back with `result()`.
                d->setResult(fechamentoConfirma_ ? QDialog::Accepted : QDialog::Rejected);
                return d;
            });
        // Each request is logged as "mode:user", for example "3:8" for a cancellation authorised
        // by user 8. Mode 3 also marks the item cancelled, matching by item number alone, so it
        // would touch that number in every sale in the table.
        servicosRestaurante().itensAcoes = [this](QWidget*, const PedidoItensAcoes& p) {
            acoes_ << QStringLiteral("%1:%2").arg(p.modoTela).arg(p.id_usuario);
            if (p.modoTela == 3)
                execSql(QStringLiteral("update vendaitem set sit_001 = 2 where ite_001 = %1").arg(itemACancelar_));
            return ResultadoItensAcoes{1, 0};
        };
    }
    void TearDown() override
    {
        // Both replacements refer to this fixture object, so they are taken out before the next
        // test builds its own.
        ScreenRegistry::instance().unregister(QStringLiteral("TfrmPDVFechamento"));
        servicosRestaurante() = {};
        environment::resetComputerName();
    }

    static void liga(const char* chave)
    {
        // Writes to the terminal's settings file. Nothing here switches a key back off, so a test
        // that needs both states must check the off state first.
        GravaBooelanConfig(QString::fromLatin1(chave), true, settings::caminhoConfiguracaoTerminal());
    }
    static void numeroConfig(const char* chave, int valor)
    {
        GravaIntegerConfig(QString::fromLatin1(chave), valor, settings::caminhoConfiguracaoTerminal());
    }
    std::unique_ptr<TfrmVendaBalcao> abre()
    {
        std::unique_ptr<TfrmVendaBalcao> f(TfrmVendaBalcao::Create(nullptr));
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Types the code and, when the screen waits for the quantity, confirms the entry.
    static void digita(TfrmVendaBalcao& f, const QString& codigo)
    {
        f.edCodigo->setText(codigo);
        // Calls the lookup directly in place of a focus change. When the product needs no
        // confirmation, as with a scale label, the item is already inserted when this returns.
        f.SaiCodigo();
    }
    static void lanca(TfrmVendaBalcao& f, const QString& codigo)
    {
        digita(f, codigo);
        // Confirms with whatever quantity the lookup left in the field. Use `digita()` alone for
        // entries that go in at once.
        f.InsereVendaItem();
    }
    // The sale's items as "number:product:quantity[:state]", in item order.
    static QString itens(int venda)
    {
        // The cast to float8 drops trailing zeros, so a stored quantity of 1 reads "1" and 2.5
        // reads "2.5". Cancelled items are listed too, with state 2 where a live one has 4.
        return texto("select string_agg(concat_ws(':', ite_001, mat_001, ite_002::float8, sit_001), ' ' "
                     "order by ite_001) from vendaitem where ven_001 = :v",
                     {{"v", venda}});
    }
    QStringList mensagens()
    {
        // Taking the texts also clears them, so a check sees just the messages shown since the
        // previous call.
        const QStringList t = prompt_->texts();
        prompt_->clear();
        return t;
    }
    // The closing screen opens modally and answers as it was set up to.
    void fecha(TfrmVendaBalcao& f)
    {
        // The answer is queued first because FecharVenda opens the closing modally and waits for
        // it.
        modal_.answer([](QDialog& d) { return d.result(); });
        f.FecharVenda();
    }
    void autorizaGerente()
    {
        // Queue this before the action that asks for the password. The script fills in the real
        // confirmation form and presses its button, so the stored hash is really checked.
        modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(QStringLiteral("gerente"));
            c.edSenha->setText(QStringLiteral("g"));
            c.btConfirmaClick();
        });
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    ScreenArgs fechamento_;
    bool fechamentoConfirma_ = true;
    QStringList acoes_;
    // Set this before cancelling. Item numbers start at 1, so the default 0 matches no row.
    int itemACancelar_ = 0;
};

// Each way of ending a sale must use up its number. The expected rows read number:type:state, with
// 21 held, 2 cancelled, 1 closed and 0 open.
TEST_F(VendaBalcao, CounterNumbersKeepCountingOverHeldCancelledAndClosedSales)
{
    auto f = abre();
    lanca(*f, QStringLiteral("789"));
    EXPECT_EQ(f->lbSenha->text(), "1");
    prompt_->answer(PromptAnswer::Sim);
    f->SalvarVenda();  // held: the next sale starts
    lanca(*f, QStringLiteral("789"));
    // Cancelling needs two answers, the manager's password and a typed reason, and both must be
    // waiting before the call.
    autorizaGerente();
    prompt_->type(QStringLiteral("DESISTIU"));
    f->CancelarVenda();  // cancelled: the next sale starts
    lanca(*f, QStringLiteral("789"));
    fecha(*f);  // closed: the next sale starts
    // Sale 4 appears although nothing was entered after the closing: the form opens the next sale
    // by itself, and its label already shows that number.
    EXPECT_EQ(texto("select string_agg(concat_ws(':', ven_029, ven_024, sit_001), ' ' order by ven_001) from venda"),
              "1:B:21 2:B:2 3:B:1 4:B:0");
    EXPECT_EQ(f->lbSenha->text(), "4");
}

TEST_F(VendaBalcao, TwoConnectionsStartingSalesAtOnceTakeDistinctNumbers)
{
    constexpr int kVendasPorTerminal = 10;
    auto inicia = [] {
        // Each thread opens its own connection, so the two compete for numbers as two terminals
        // would.
        db::Connection c;
        c.open(test::testDatabaseSettings());
        NovaVenda v;
        v.tipo = TipoVenda::Balcao;
        v.numero_balcao = true;
        for (int i = 0; i < kVendasPorTerminal; ++i)
            InsereVenda(v, c);
    };
    std::thread a(inicia), b(inicia);
    a.join();
    b.join();
    // The two checks work together. Twenty distinct numbers rule out duplicates, and a highest
    // number of 20 rules out gaps, since 20 different numbers counted from 1 must then be exactly
    // 1 to 20.
    EXPECT_EQ(inteiro("select count(distinct ven_029) from venda where ven_024 = 'B'"), 2 * kVendasPorTerminal);
    EXPECT_EQ(inteiro("select max(ven_029) from venda where ven_024 = 'B'"), 2 * kVendasPorTerminal);
}

TEST_F(VendaBalcao, QuantityBeforeTheStarIsReadWithTheDecimalComma)
{
    auto f = abre();
    // The text splits at the star into quantity 2.5 and code 789. The lookup just fills in the
    // form; the item is written by the confirmation that follows.
    digita(*f, QStringLiteral("2,5*789"));
    EXPECT_EQ(f->lbDescricao->text(), "PAO");
    f->InsereVendaItem();
    // A quantity that is not a number refuses the whole entry and empties the code field, so the
    // sale keeps its one item.
    digita(*f, QStringLiteral("abc*789"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O campo \"Quantidade\" aceita só números, como 1.234,56.")});
    EXPECT_TRUE(f->edCodigo->text().isEmpty());
    EXPECT_EQ(itens(f->id_venda()), "1:2:2.5:4");
}

TEST_F(VendaBalcao, WeighedItemLabelsAreSplitByTheCountersRule)
{
    // With these widths, 2001230012507 splits into the leading 2, product 00123, amount 001250 and
    // a last digit that is not part of the amount. The product matches code 123 despite its
    // leading zeros. Being in KG, 1250 becomes 1.25, while the amount 000150 stays 150 for PC and
    // UN.
    numeroConfig("EDBALANCALARGURACODIGOBARRAS", 13);
    numeroConfig("EDBALANCACODIGOBARRASDIGITOINICIAL", 2);
    numeroConfig("EDBALANCALARGURACODIGOPRODUTO", 5);
    struct Caso {
        const char* etiqueta;
        const char* item;
    } casos[] = {
        {"2001230012507", "1:1.25"},   // 1.250 kg of the cheese, inserted at once
        {"2001230001507", "1:0.15"},   // 150 g
        {"2004560001507", "3:150"},    // a product in "PC": 150 pieces
        {"2007890001507", "2:150"},    // in "UN"
    };
    auto f = abre();
    QStringList esperado;
    int n = 0;
    for (const Caso& c : casos) {
        // No confirmation follows, so the item count also proves that a label inserts its item by
        // itself.
        digita(*f, QString::fromLatin1(c.etiqueta));
        esperado << QStringLiteral("%1:%2:4").arg(++n).arg(QString::fromLatin1(c.item));
    }
    EXPECT_EQ(itens(f->id_venda()), esperado.join(' '));
    EXPECT_TRUE(mensagens().isEmpty());
    // It has a label's length and first digit but letters where the product code belongs. It must
    // be refused with a message and leave the four items as they were.
    digita(*f, QStringLiteral("2ABCDE0012507"));
    EXPECT_EQ(mensagens(), QStringList{"Informações inválidas!"});
    EXPECT_EQ(inteiro("select count(*) from vendaitem"), 4);
}

TEST_F(VendaBalcao, AWeighedProductWithoutTheScaleComesWithOne)
{
    // The product is marked as weighed, but this test does not switch the scale on. The quantity
    // then falls back to 1 and the field stays open for typing.
    execSql(QStringLiteral("update materiais set b_peso_balanca = true where mat_001 = 1"));
    auto f = abre();
    digita(*f, QStringLiteral("123"));
    EXPECT_EQ(f->edQuantidade->value(), 1.0);
    EXPECT_TRUE(f->edQuantidade->isEnabled());
    f->InsereVendaItem();
    EXPECT_EQ(itens(f->id_venda()), "1:1:1:4");
}

class BalancaNoBalcao : public VendaBalcao {
protected:
    void SetUp() override
    {
        // The base must run first: it inserts the cheese that the update below marks as weighed.
        VendaBalcao::SetUp();
        liga("CKUTILIZABALANCA");
        numeroConfig("CBBALANCAMODELO", int(dispositivos::ModeloBalanca::balFilizola));
        numeroConfig("EDBALANCATIMEOUT", 300);
        // The port comes from the fake scale, so the form reads the weight through its normal
        // serial settings.
        GravaStringConfig(QStringLiteral("CBBALANCAPORTASERIAL"), QString::fromStdString(balanca_.porta()),
                          settings::caminhoConfiguracaoTerminal());
        // The tare is in kilograms, while the fake scale is given its weights in grams.
        execSql(QStringLiteral("update materiais set b_peso_balanca = true, tara_balanca = 0.1 where mat_001 = 1"));
    }
    test::FakeBalanca balanca_;
};

TEST_F(BalancaNoBalcao, TheTareComesOffAWeightThatReachesIt)
{
    auto f = abre();
    // The reading has to be prepared before the code is entered, because the lookup itself asks
    // the scale for the weight.
    balanca_.responder(test::FakeBalanca::peso(350));
    digita(*f, QStringLiteral("123"));  // the quantity field is off and the price is fixed: in at once
    balanca_.responder(test::FakeBalanca::peso(50));
    digita(*f, QStringLiteral("123"));
    // 350 g is 0.35 kg, and less the 0.1 kg tare leaves 0.25. 50 g is below the tare, so it is
    // kept whole as 0.05 and does not turn negative.
    EXPECT_EQ(itens(f->id_venda()), "1:1:0.25:4 2:1:0.05:4");
    // This frame is reported as an unstable weight. The entry must stop with the message and
    // insert nothing, not fall back to a quantity of 1.
    balanca_.responder(test::FakeBalanca::quadro("IIIII"));
    digita(*f, QStringLiteral("123"));
    EXPECT_EQ(mensagens(), QStringList{"Não foi possível obter o peso da balança. Detalhes:\r\nPeso instável. Faça outra leitura"});
    EXPECT_EQ(inteiro("select count(*) from vendaitem"), 2);
}

TEST_F(VendaBalcao, HoldNeedsLiveItemsAndResumeWaitsForAnEmptySale)
{
    auto f = abre();
    f->AberturaVenda();
    prompt_->answer(PromptAnswer::Sim);
    f->SalvarVenda();
    // The confirmation comes before the check for items, so an empty sale shows both texts and
    // stays open in state 0.
    EXPECT_EQ(mensagens(), (QStringList{"Deseja realmente colocar esta venda em espera?",
                                        "Não existe venda para ser fechada!, Por favor inicie uma venda"}));
    EXPECT_EQ(inteiro("select sit_001 from venda"), 0);

    lanca(*f, QStringLiteral("789"));
    // The current sale has a live item, so resuming must not even open the picker; otherwise the
    // sale in progress would be replaced.
    f->BuscarVenda();
    EXPECT_TRUE(modal_.opened().isEmpty());

    // held, then taken up again from the picker
    const int espera = f->id_venda();
    prompt_->answer(PromptAnswer::Sim);
    f->SalvarVenda();
    mensagens();
    prompt_->answer(PromptAnswer::Sim);
    // The held sale is the one the picker can offer, so confirming without choosing a row takes
    // it. Resuming returns it to state 0 under the same id.
    modal_.answerAs<TfrmPesquisavendabalcao1>([](TfrmPesquisavendabalcao1& d) {
        d.show();
        d.btConfirmaClick();
    });
    f->BuscarVenda();
    EXPECT_EQ(f->id_venda(), espera);
    EXPECT_EQ(inteiro("select sit_001 from venda where ven_001 = :v", {{"v", espera}}), 0);
}

TEST_F(VendaBalcao, ANewItemAfterACancelledOneTakesTheNextNumber)
{
    auto f = abre();
    for (int i = 0; i < 3; ++i)
        lanca(*f, QStringLiteral("789"));
    itemACancelar_ = 2;
    f->CancelaItem();
    // The cancelled item leaves the grid but stays in the table. Numbering by grid rows would give
    // the new item 3, which is taken; it must follow the highest stored number and get 4.
    EXPECT_EQ(f->qrVendaItem->rowCount(), 2);
    lanca(*f, QStringLiteral("123"));
    EXPECT_EQ(itens(f->id_venda()), "1:2:1:4 2:2:1:2 3:2:1:4 4:1:1:4");
}

TEST_F(VendaBalcao, LeavingAsksWhenTheOnlyItemRowIsCancelled)
{
    auto f = abre();
    lanca(*f, QStringLiteral("789"));
    itemACancelar_ = 1;
    f->CancelaItem();
    // -1 is neither Accepted nor Rejected, so finding it unchanged afterwards proves that
    // answering no kept the form from closing.
    f->setResult(-1);
    prompt_->answer(PromptAnswer::Nao);
    f->reject();
    // The grid is empty here, yet the question must appear, because the cancelled row still
    // belongs to the sale.
    EXPECT_EQ(mensagens(), QStringList{"A venda atual está em aberto, gostaria de cancelar?"});
    EXPECT_EQ(f->result(), -1);
    EXPECT_EQ(inteiro("select count(*) from venda"), 1);

    // an empty sale is deleted without a question
    auto g = abre();
    // A second form takes up the sale that is still open instead of starting another. Once its
    // rows are deleted, leaving removes the sale too.
    EXPECT_EQ(g->id_venda(), f->id_venda());
    execSql(QStringLiteral("delete from vendaitem; "));
    g->reject();
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(inteiro("select count(*) from venda"), 0);
}

TEST_F(VendaBalcao, FractionalPartsAreNumberedFromTheBaseInTheNextGroup)
{
    QList<ParteItemFracionado> partes;
    auto parte = [](int nro, int material, double unitario) {
        ParteItemFracionado p;
        p.nro_item = nro;
        p.id_material = material;
        p.quantidade = 0.5;
        p.valor_unit = unitario;
        p.valor_fracionado = unitario / 2;
        p.tamanho = QStringLiteral("G");
        p.cod_impressora = 1;
        return p;
    };
    // The list is captured by reference, so assigning `partes` again changes what the next call
    // returns without installing the service again.
    servicosRestaurante().itemFracionado = [&](QWidget*, bool, bool maiorValor, bool setenta) {
        EXPECT_FALSE(maiorValor);
        EXPECT_FALSE(setenta);
        return std::optional(partes);
    };
    auto f = abre();
    lanca(*f, QStringLiteral("789"));
    // Gives the existing item group 4, so the new parts must form group 5. Their numbers continue
    // from that item: 1+1 and 1+2.
    execSql(QStringLiteral("update vendaitem set item_fracionado = 4"));
    partes = {parte(1, 4, 30), parte(2, 5, 20)};
    f->InsereProdutoFracionado();
    EXPECT_EQ(texto("select string_agg(concat_ws(':', ite_001, mat_001, ite_005::float8, item_fracionado, tamanho, "
                    "b_venda_tamanho, ite_013, quantidade_impressao::float8), ' ' order by ite_001) "
                    "from vendaitem where item_fracionado = 5"),
              "2:4:15:5:G:t:1:0.5 3:5:10:5:G:t:1:0.5");
    // The bread at 2 plus the halves 30/2 and 20/2 gives 2 + 15 + 10 = 27.
    EXPECT_EQ(texto("select ven_009::text from venda"), "27.00");

    partes = {parte(1, 4, 30), parte(2, 5, 0)};  // the second part has no price
    f->InsereProdutoFracionado();
    EXPECT_EQ(mensagens(), QStringList{"Valor unitário inválido!"});
    // One part without a price rejects the whole product. The first part is valid, yet it must not
    // be left in the sale alone.
    EXPECT_EQ(inteiro("select count(*) from vendaitem"), 3);
}

TEST_F(VendaBalcao, FractionalPartsTakeTheirCategorysPromotion)
{
    // The promotion covers all seven weekdays, so the result does not depend on the day the test
    // runs.
    execSql(QStringLiteral(
        "insert into categoria (cat_001, emp_001, cat_002) values (2, 1, 'PIZZAS');"
        "insert into promocao (id_empresa, id_categoria, desconto, tipo_balcao, dia_seg, dia_ter, dia_qua, dia_qui, "
        "  dia_sex, dia_sab, dia_dom) values (1, 2, 10, true, true, true, true, true, true, true, true);"));
    auto parte = [](int nro, int material, int categoria, double unitario) {
        ParteItemFracionado p;
        p.nro_item = nro;
        p.id_material = material;
        p.id_categoria = categoria;
        p.quantidade = 0.5;
        p.valor_unit = unitario;
        p.valor_fracionado = unitario / 2;
        return p;
    };
    // Product 4 is seeded in category 1, but its part says 2. The discount follows the category
    // given in the part.
    const QList<ParteItemFracionado> partes{parte(1, 4, 2, 30), parte(2, 5, 1, 20)};
    servicosRestaurante().itemFracionado = [&](QWidget*, bool, bool, bool) { return std::optional(partes); };
    auto f = abre();
    f->InsereProdutoFracionado();
    double desconto = 0, total = 0;
    // The expected discount and total come from the program's own price routine, so the check is
    // that the part is priced by it, not a second copy of its arithmetic.
    CalculaDescontoItem(10, 0.5, 30, 0, desconto, total);
    // the pizzas' part is discounted, the other category's keeps its share
    EXPECT_EQ(texto("select string_agg(concat_ws(':', mat_001, desconto::float8, ite_005::float8), ' ' order by ite_001) "
                    "from vendaitem"),
              QStringLiteral("4:%1:%2 5:0:10").arg(desconto).arg(total));
}

// The grid draws an item's observation and add-ons as lines under it and an item with a
// discount in the discount style; there is no column of details.
TEST_F(VendaBalcao, TheGridShowsDetailsUnderTheItemAndDiscountsInTheirStyle)
{
    auto f = abre();
    lanca(*f, QStringLiteral("789"));
    lanca(*f, QStringLiteral("123"));
    const int venda = inteiro("select max(ven_001) from venda");
    // The add-ons are inserted with 2 before 1 but expected as BORDA, then BACON, so the grid must
    // not depend on insertion order.
    execSql(QStringLiteral(
        "insert into opcional (id_opcional, descricao, valor, id_empresa) values (1, 'BORDA', 5, 1), (2, 'BACON', 3, 1);"
        "update vendaitem set ite_006 = 'SEM CEBOLA', desconto = 1.50 where ite_001 = 2;"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
        "  (%1, 1, 2, 2), (%1, 1, 2, 1);")
                .arg(venda));
    // The changes above went straight to the database, and the form does not see them until
    // another item makes it reload.
    lanca(*f, QStringLiteral("456"));  // the grid is read again
    QAbstractItemModel* linhas = f->grItens->model();
    ASSERT_EQ(linhas->rowCount(), 3);
    int descricao = -1;
    for (int c = 0; c < linhas->columnCount(); ++c) {
        EXPECT_TRUE(f->grItens->isColumnHidden(c) || linhas->headerData(c, Qt::Horizontal).toString() != "Detalhes");
        if (f->qrVendaItem->columnName(c) == QLatin1String("descricao"))
            descricao = c;
        if (f->qrVendaItem->columnName(c) == QLatin1String("detalhes")) {
            EXPECT_TRUE(f->grItens->isColumnHidden(c));
        }
    }
    // Stops the test here if the column was not found, since the checks below build their indexes
    // from it.
    ASSERT_GE(descricao, 0);
    EXPECT_EQ(linhas->data(linhas->index(0, descricao)).toString(), "PAO");
    EXPECT_EQ(linhas->data(linhas->index(1, descricao)).toString(),
              QStringLiteral("QUEIJO\nObservações: SEM CEBOLA\nOpcional: BORDA 5,00\nOpcional: BACON 3,00"));
    EXPECT_GT(f->grItens->rowHeight(1), f->grItens->rowHeight(0));
    // An item without a discount returns no brush at all, which leaves the background to the
    // grid's normal style.
    EXPECT_FALSE(linhas->data(linhas->index(0, descricao), Qt::BackgroundRole).isValid());
    EXPECT_EQ(linhas->data(linhas->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
              tela_venda::GradeItens::corFundoDesconto());
    EXPECT_EQ(linhas->data(linhas->index(1, descricao), Qt::ForegroundRole).value<QBrush>().color(),
              tela_venda::GradeItens::corTextoDesconto());
}

TEST_F(VendaBalcao, TheSalePictureIsTheGridsBackgroundWhenItExists)
{
    {
        // This form is closed before the picture is created, so the second one has to find the
        // file when it opens.
        auto f = abre();
        EXPECT_NE(f->grItens->palette().brush(QPalette::Base).style(), Qt::TexturePattern);
    }
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(QColor(10, 20, 30));
    ASSERT_TRUE(QDir().mkpath(environment::pathUnderBase(QStringLiteral("imagens"))));
    ASSERT_TRUE(imagem.save(environment::pathUnderBase(QStringLiteral("imagens/fundoVenda1.png"))));
    auto f = abre();
    const QBrush fundo = f->grItens->palette().brush(QPalette::Base);
    EXPECT_EQ(fundo.style(), Qt::TexturePattern);
    // PNG keeps colours exactly, so one pixel of the plain image is enough to show that this
    // picture is in use.
    EXPECT_EQ(fundo.texture().toImage().pixelColor(3, 3), QColor(10, 20, 30));
    QFile::remove(environment::pathUnderBase(QStringLiteral("imagens/fundoVenda1.png")));
}

// Leaving the code field for another field looks the code up, once; a message box taking
// the focus does not.
TEST_F(VendaBalcao, LeavingTheCodeFieldLooksTheCodeUp)
{
    auto f = abre();
    // `sendEvent` delivers at once and does not take ownership, so the event can live on the
    // stack.
    const auto sai = [&f](Qt::FocusReason motivo) {
        QFocusEvent saida(QEvent::FocusOut, motivo);
        QCoreApplication::sendEvent(f->edCodigo, &saida);
    };
    f->edCodigo->setText(QStringLiteral("3*123"));
    // This is the reason Qt gives when the window loses activation, as happens with a message box.
    // The empty description shows that no lookup ran.
    sai(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(f->lbDescricao->text(), QString());
    sai(Qt::TabFocusReason);
    EXPECT_EQ(f->lbDescricao->text(), "QUEIJO");
    EXPECT_DOUBLE_EQ(f->edQuantidade->value(), 3);
    f->edQuantidade->setValue(2);
    // The field still reads 3*123, so a second lookup would put the quantity back to 3 over the 2
    // just set.
    sai(Qt::MouseFocusReason);  // the same code: no second lookup resets the quantity
    EXPECT_DOUBLE_EQ(f->edQuantidade->value(), 2);
    f->edCodigo->setText(QStringLiteral("999"));
    sai(Qt::TabFocusReason);
    EXPECT_EQ(mensagens(), QStringList{"Produto não encontrado!"});
    EXPECT_EQ(f->edCodigo->text(), QString());
}

TEST_F(VendaBalcao, ItemActionsReachTheDialogWithTheirModeAndUser)
{
    liga("CKPERMITEDESCONTOITEMBALCAO");
    liga("CKEXIGIRSENHACANCELAMENTOITENSBALCAO");
    auto f = abre();
    // With no items yet, this neither shows a message nor reaches the dialog; the complete lists
    // checked below have no trace of it.
    f->CancelaItem();
    lanca(*f, QStringLiteral("789"));
    f->ObservacaoItem();
    f->DescontoItem();
    f->OpcionaisItem();
    itemACancelar_ = 1;
    autorizaGerente();
    f->CancelaItem();
    // The first three carry the cashier, 7. Cancelling requires a password here, so it carries the
    // user who gave it, 8.
    EXPECT_EQ(acoes_, (QStringList{"1:7", "2:7", "4:7", "3:8"}));
    EXPECT_EQ(f->qrVendaItem->rowCount(), 0);
    // The sale still has its cancelled row in the table, but for a discount it counts as having no
    // items.
    f->DescontoItem();
    EXPECT_EQ(mensagens(), QStringList{"Esta venda não possui itens!"});
}

TEST_F(VendaBalcao, AnItemIsNotLostWhileAnotherTerminalHoldsTheSale)
{
    auto f = abre();
    lanca(*f, QStringLiteral("789"));
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    db::Transaction t(outro);
    // Locks the sale row from another connection until the rollback, as a second terminal would.
    // The insert must come back with a message and not wait for the lock.
    outro.exec(QStringLiteral("select 1 from venda where ven_001 = :v for update"), {{"v", f->id_venda()}});
    lanca(*f, QStringLiteral("123"));
    EXPECT_EQ(mensagens(), QStringList{kVendaEmUsoOutroTerminal});
    EXPECT_EQ(f->lbDescricao->text(), "QUEIJO");  // the entry stays for another try
    t.rollback();
    // Confirms again without retyping the code. The item gets number 2, so the failed try left no
    // row and used up no number.
    f->InsereVendaItem();
    EXPECT_EQ(itens(f->id_venda()), "1:2:1:4 2:1:1:4");
}

TEST_F(VendaBalcao, TheClosingQueuesTheItemsForTheKitchenUnlessTheTerminalSaysNo)
{
    // The order of the two turns matters: the setting is switched on in the second and stays on.
    for (const bool naoImprime : {false, true}) {
        SCOPED_TRACE(naoImprime);
        if (naoImprime)
            liga("CKNAOIMPRIMIRCOZINHABALCAO");
        // Both turns share one database, so the first turn's rows are removed to keep the item
        // numbers and the unfiltered check below valid.
        execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        auto f = abre();
        lanca(*f, QStringLiteral("789"));
        lanca(*f, QStringLiteral("123"));
        const int venda = f->id_venda();
        execSql(QStringLiteral("update vendaitem set ite_008 = 'S' where ite_001 = 2"));  // already printed
        fechamentoConfirma_ = false;
        fecha(*f);
        EXPECT_EQ(f->id_venda(), venda);  // abandoned: the sale stays
        fechamentoConfirma_ = true;
        fecha(*f);
        EXPECT_EQ(fechamento_.value("id_venda").toInt(), venda);
        // SN means the first item was queued and the one already printed was not. With the setting
        // on, neither is queued.
        EXPECT_EQ(texto("select string_agg(ite_011, '' order by ite_001) from vendaitem"), naoImprime ? "NN" : "SN");
        EXPECT_NE(f->id_venda(), venda);
        // Leaving deletes the new empty sale without a question, so no scripted answer is needed.
        f->reject();
    }
}

TEST_F(VendaBalcao, AScanF6AndACashPaymentLeaveAClosedSaleAndANewEmptyOne)
{
    auto f = abre();
    f->show();
    f->edCodigo->setText(QStringLiteral("789"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return moves the entry from code to quantity to observation, and the last one confirms it.
    // The sale's total of 2.00 below shows that exactly one bread went in.
    QCoreApplication::sendEvent(f->edCodigo, &enter);
    QCoreApplication::sendEvent(f->edQuantidade, &enter);
    QCoreApplication::sendEvent(f->edObservacaoItem, &enter);
    const int venda = f->id_venda();
    modal_.answer([](QDialog& d) { return d.result(); });
    // Triggers the same action as the shortcut. The modal answer must already be queued, because
    // the closing runs inside this call.
    f->acFecharVenda->trigger();
    EXPECT_EQ(texto("select concat_ws(':', ven_024, sit_001, ven_009) from venda where ven_001 = :v", {{"v", venda}}),
              "B:1:2.00");
    EXPECT_NE(f->id_venda(), venda);
    EXPECT_EQ(f->qrVendaItem->rowCount(), 0);
    EXPECT_EQ(inteiro("select sit_001 from venda where ven_001 = :v", {{"v", f->id_venda()}}), 0);
}

}  // namespace
}  // namespace qvx::balcao::teste
