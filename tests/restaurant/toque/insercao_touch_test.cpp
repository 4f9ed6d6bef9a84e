// The touch insertion screen: its keypads, the code entry (labels, "qty*code", exact codes),
// the quantity buttons with the 70 % rule, the add-ons and promotions, the fractional item's
// parts and the observation. The screen writes nothing; its entries are checked as the
// batch writer receives them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "restaurant/restaurante_fixture.h"
#include "restaurant/toque/frm_observacao_touch.h"
#include "restaurant/toque/frm_venda_touch_insercao.h"
#include "restaurant/toque/insercao_touch.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/kit_touch.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;

TEST(TecladoNumericoTouch, CaretAndCommaOfBothKeypads)
{
    using R = RegraDigitoTouch;
    // The caret and the selection are given as positions in the text, the selection as start and
    // length. The last two fields count only when the key is accepted.
    struct Caso {
        R regra;
        const char* texto;
        int cursor, selInicio, selTam;
        char tecla;
        bool aceita;
        const char* resultado;
        int cursorFinal;
    };
    // The two rules differ in what a digit replaces. With the first digit of "25,500" selected,
    // '3' gives "35,500" under SubstituiSelecao, while SubstituiAteOFim drops everything from the
    // selection on and fills the decimals with zeros, "3,000".
    const Caso casos[] = {
        // The whole text selected: the digit is the new quantity.
        {R::SubstituiSelecao, "1,000", 5, 0, 5, '2', true, "2,000", 1},
        {R::SubstituiAteOFim, "1,000", 5, 0, 5, '2', true, "2,000", 1},
        // At the caret, nothing selected.
        {R::SubstituiSelecao, "2,000", 1, 0, 0, '5', true, "25,000", 2},
        // One digit selected: the ordering screens replace it alone, the counter all after it.
        {R::SubstituiSelecao, "25,500", 0, 0, 1, '3', true, "35,500", 1},
        {R::SubstituiAteOFim, "25,500", 0, 0, 1, '3', true, "3,000", 1},
        {R::SubstituiAteOFim, "25,500", 3, 3, 1, '7', true, "25,700", 4},
        // The comma: before it, past it (ordering) or one place right (counter); after it, nothing.
        {R::SubstituiSelecao, "25,000", 0, 0, 0, ',', true, "25,000", 3},
        {R::SubstituiAteOFim, "25,000", 0, 0, 0, ',', true, "25,000", 1},
        {R::SubstituiAteOFim, "25,000", 2, 0, 0, ',', true, "25,000", 3},
        {R::SubstituiSelecao, "25,000", 4, 0, 0, ',', false, "", 0},
        {R::SubstituiSelecao, "25,000", 2, 0, 0, 'x', false, "", 0},
    };
    for (const Caso& c : casos) {
        const TeclaTouch r = TeclaNumericaTouch({QString::fromUtf8(c.texto), c.cursor, c.selInicio, c.selTam},
                                                QChar::fromLatin1(c.tecla), c.regra, 3);
        // All rows share the same checks, so the key, text, caret and selection go into the
        // failure message to tell which row failed.
        const QString id = QStringLiteral("%1 %2 @%3 [%4+%5]").arg(c.tecla).arg(c.texto).arg(c.cursor).arg(c.selInicio).arg(c.selTam);
        EXPECT_EQ(r.aceita, c.aceita) << qPrintable(id);
        // A refused key has no result to compare; the empty text and the 0 in those rows only fill
        // the table.
        if (!c.aceita)
            continue;
        EXPECT_EQ(r.texto, QString::fromUtf8(c.resultado)) << qPrintable(id);
        EXPECT_EQ(r.cursor, c.cursorFinal) << qPrintable(id);
    }
}

TEST(EntradaTouch, QuantityAndPriceLimits)
{
    struct Caso {
        double quantidade, preco;
        const char* erro;
    };
    // Each limit is tried on both sides: 0.001 and 999999 pass as quantities while 0.0009 and
    // 1000000 do not, and a price of 99999999 passes while 0 and 100000000 do not. An empty
    // message means the entry is valid.
    const Caso casos[] = {{0.001, 1, ""},
                          {999999, 1, ""},
                          {0.0009, 1, "Quantidade inválida!"},
                          {1000000, 1, "Quantidade inválida!"},
                          {1, 0, "Valor unitário inválido!"},
                          {1, 99999999, ""},
                          {1, 100000000, "Valor unitário inválido!"}};
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaEntradaTouch(c.quantidade, c.preco), QString::fromUtf8(c.erro)) << c.quantidade << " " << c.preco;
}

TEST(EntradaTouch, RemovingAPartRemovesItsGroupAndEveryAddOn)
{
    EntradasTouch e;
    EntradaTouch inteiro;
    inteiro.id_material = 4;
    inteiro.valor_total = 3.33;
    // An ordinary entry with an add-on of its own goes in first as number 1. It must survive the
    // removal of the composition that follows it.
    EXPECT_EQ(e.adiciona(inteiro, {{0, QStringLiteral("GELO"), 9}}), 1);
    const QList<ParteItemFracionado> partes = {
        {1, 1, 1.0 / 3, QStringLiteral("CALABRESA"), 30, 30, 10, {}, {}, 2, {}, {}, 1, false},
        {2, 2, 1.0 / 3, QStringLiteral("MUSSARELA"), 30, 20, 10, {}, {}, 2, {}, {}, 1, false},
        {3, 9, 1.0 / 3, QStringLiteral("QUATRO QUEIJOS"), 30, 28, 10, {}, {}, 2, {}, {}, 1, false}};
    // The 6.00 of add-ons is the total for the composition and is split over its three parts, 2.00
    // each. The add-ons themselves are not split: both are recorded under every part.
    AdicionaFracionadoTouch(e, partes, 6.0,
                            {{1, QStringLiteral("BACON"), 4.0}, {3, QStringLiteral("CHEDDAR"), 2.0}}, {});
    ASSERT_EQ(e.itens().size(), 4);
    // The composition takes numbers 2 to 4, since 1 is in use. Each part's total is its 10.00
    // share plus 2.00.
    for (int item = 2; item <= 4; ++item) {
        const EntradaTouch* p = e.entrada(item);
        EXPECT_EQ(p->item_fracionado, 1);
        EXPECT_DOUBLE_EQ(p->valor_acrescimo, 2.0);
        EXPECT_DOUBLE_EQ(p->valor_total, 12.0);  // its share of the composition plus its share of the add-ons
        EXPECT_EQ(e.opcionaisDe(item).size(), 2);
    }
    // A second composition is a group of its own.
    AdicionaFracionadoTouch(e, partes.mid(0, 2), 0, {}, {});
    // The group number tells compositions apart, so removing a part of the first must not touch
    // these two parts, which are entries 5 and 6.
    EXPECT_EQ(e.itens().last().item_fracionado, 2);

    // Entry 3 belongs to group 1, so entries 2, 3 and 4 all go, with their six add-on rows. Only
    // GELO of entry 1 is left.
    e.remove(3);  // one part of the first composition
    QList<int> restantes;
    for (const EntradaTouch& x : e.itens())
        restantes << x.item;
    // The entries that stay keep their numbers, so their add-ons still match them, and the next
    // entry is numbered 7 rather than filling the gap.
    EXPECT_EQ(restantes, (QList<int>{1, 5, 6}));
    EXPECT_EQ(e.opcionais().size(), 1);
    EXPECT_EQ(e.item_atual(), 7);
    // Removing 5 takes 6 with it, as they are one group. After entry 1 goes too the list is empty
    // and numbering starts again at 1.
    e.remove(5);
    e.remove(1);
    EXPECT_TRUE(e.opcionais().isEmpty());
    EXPECT_EQ(e.item_atual(), 1);
    // A new entry that takes a freed number starts without add-ons.
    EXPECT_EQ(e.adiciona(inteiro, {}), 1);
    EXPECT_TRUE(e.opcionaisDe(1).isEmpty());
}

// The fractional-item screen as its caller sees it.
class FracionadoSubstituto : public QDialog, public FracionadoTouch {
public:
    // The overrides hand back the public fields below, so a test can fill them with any parts, sum
    // and add-ons without working the real screen.
    QList<ParteItemFracionado> partesFracionado() const override { return partes; }
    double SomaOpcionais() const override { return soma; }
    QList<OpcionalEscolhidoTouch> opcionaisFracionado() const override { return opcionais; }
    QList<ParteItemFracionado> partes;
    double soma = 0;
    QList<OpcionalEscolhidoTouch> opcionais;
};

// Table 5 open as sale 10; PASTEL (code 123, 10.00, UN, 70 % flag) and KIBE (code 1234,
// 8.00) in LANCHES, PASTEL with BACON and CATUPIRY... and CHEDDAR.
class InsercaoTouch : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // PASTEL is linked to three add-ons, one of them inactive, so that the pad can be seen to
        // leave it out. KIBE has none and is sold by the kilo, while PASTEL is sold by the piece.
        execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), "
            "  (2, 1, 'QUILO', 'KG');"
            "update materiais set uni_001 = 1 where emp_001 = 1;"
            "insert into categoria (cat_001, emp_001, cat_002) values (3, 1, 'LANCHES');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, mat_021, sit_001, uni_001, "
            "  b_exige_70pc_valor_unit) values (20, 1, 'PASTEL', '123', 10, 3, 1, 4, 1, true),"
            "  (21, 1, 'KIBE', '1234', 8, 3, 1, 4, 2, false);"
            "insert into opicional_produto (cod, produto, opcional, empresa) values (1, 20, 1, 1), (2, 20, 3, 1), "
            "  (3, 20, 4, 1);"
            "update opcional set valor = 2.00 where id_opcional = 3;"));
        // The sale must exist before the screen is created for it by its number, 10.
        venda(10, QStringLiteral("M"));
        RecProj.iIDCaixa = 1;
        tela.reset(TfrmVendaTouchInsercao::Create(nullptr, 10, 7));
        // A failed assertion here ends the set-up, and GoogleTest then skips the test body, so the
        // tests can use the screen without checking it again.
        ASSERT_TRUE(tela);
        tela->etiqueta = pdv::ConfigEtiqueta{12, 2, 5, {}};
    }
    // The registry is shared by the whole program, so a substitute left in it would be opened by
    // later tests in place of the real screen.
    void TearDown() override { ScreenRegistry::instance().unregister(QStringLiteral("TfrmVendaItemFracionadoTouch")); }

    void busca(const QString& codigo)
    {
        tela->edCodigo->setText(codigo);
        tela->Buscar();
    }
    void focaQuantidade()
    {
        // The keypad's keys do not say which field they are for, so the screen has to be told by a
        // focus event. It is sent directly because the window is never shown, and it is handled
        // before sendEvent returns.
        QFocusEvent e(QEvent::FocusIn);
        QCoreApplication::sendEvent(tela->edQuantidade, &e);
    }
    int indiceCategoria(const QString& nome)
    {
        for (int i = 0; i < tela->categorias().size(); ++i)
            if (tela->categorias()[i].descricao == nome)
                return i;
        return -1;
    }

    std::unique_ptr<TfrmVendaTouchInsercao> tela;
};

TEST_F(InsercaoTouch, CategoriesByTheirProductCountAndProductsOfTheTouchedOne)
{
    QStringList nomes;
    for (const CategoriaTouch& c : tela->categorias())
        nomes << QStringLiteral("%1:%2").arg(c.descricao).arg(c.nro_produtos);
    // PIZZAS leads with six products; ESFIHAS and LANCHES are level with two.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("PIZZAS:6"), QStringLiteral("ESFIHAS:2"), QStringLiteral("LANCHES:2")}));
    tela->TocaCategoria(indiceCategoria(QStringLiteral("LANCHES")));
    ASSERT_EQ(tela->produtos().size(), 2);
    EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lbProdutosLocalizados"))->text(),
              QStringLiteral("PRODUTOS LOCALIZADOS (2)"));
    // The first product is touched at once, with its active add-ons of this company.
    ASSERT_TRUE(tela->produto());
    // KIBE comes before PASTEL although it was inserted after it, so the list is not in order of
    // insertion. Other tests rely on this when they touch index 1 for PASTEL.
    EXPECT_EQ(tela->produto()->descricao, QStringLiteral("KIBE"));
}

TEST_F(InsercaoTouch, CodeEntry)
{
    // The twelve digits split as 2, 00123, 01500 and 9. A label adds its entry at once, without
    // AdicionarProduto(): three entries are counted below, and only one of them is added by that
    // call.
    busca(QStringLiteral("200123015009"));  // a label: product 00123, 1,500 thousandths, check digit
    busca(QStringLiteral("200123000039"));  // 3 thousandths of a product in "UN" are 3 pieces
    busca(QStringLiteral("1%"));            // a code is matched whole, its "%" is no wildcard
    // Codes 123 and 1234 both begin with 12, but the beginning of a code is not enough to find a
    // product.
    busca(QStringLiteral("12"));
    // The part before the asterisk is not a number, so the message is given and nothing is added,
    // although product 123 exists.
    busca(QStringLiteral("x*123"));
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Produto não encontrado!"),
                                        QStringLiteral("Produto não encontrado!"),
                                        QStringLiteral("O campo \"Quantidade\" aceita só números, como 1.234,56.")}));
    // Unlike a label, a typed code only selects the product, here with quantity 2. The entry is
    // made by AdicionarProduto(), with a total of 2 x 8.00 = 16.00.
    busca(QStringLiteral("2*1234"));
    ASSERT_TRUE(tela->produto());
    EXPECT_EQ(tela->produto()->descricao, QStringLiteral("KIBE"));
    EXPECT_DOUBLE_EQ(tela->produto()->quantidade, 2);
    tela->AdicionarProduto();
    const QList<ItemInserido> itens = tela->cdsItensInseridos();
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0].id_material, 20);
    EXPECT_DOUBLE_EQ(itens[0].quantidade, 1.5);
    EXPECT_DOUBLE_EQ(itens[1].quantidade, 3);
    EXPECT_DOUBLE_EQ(itens[2].quantidade, 2);
    EXPECT_DOUBLE_EQ(itens[2].valor_total, 16);
    EXPECT_EQ((QList<int>{itens[0].nro_item, itens[1].nro_item, itens[2].nro_item}), (QList<int>{1, 2, 3}));
}

TEST_F(InsercaoTouch, QuantityButtonsKeypadAndTheSeventyPercentRule)
{
    // The screen from the set-up was opened before this setting was turned on, so a new one is
    // created with it in force. The new screen does not get the label settings, which this test
    // does not use.
    configura(QStringLiteral("CKEXIGIR70PCVALORUNITMESA"), true);
    tela.reset(TfrmVendaTouchInsercao::Create(nullptr, 10, 7));
    busca(QStringLiteral("123"));
    // a third as the item's quantity column keeps it, and the 70 % price in cents reckoned on
    // it: 10,00 x 0,7 / 0,333 = 21,02, whose line 0,333 x 21,02 is the 7,00 of 70 %
    tela->Quantidade(TfrmVendaTouchInsercao::BotaoQuantidade::Terco);
    // The comparison is exact on purpose: the quantity must be 0.333 itself and not 1/3, because
    // the price below is worked out from the rounded value.
    EXPECT_EQ(tela->produto()->quantidade, 0.333);
    EXPECT_DOUBLE_EQ(tela->produto()->valor_unit, 21.02);
    EXPECT_DOUBLE_EQ(tela->valor_total(), 7.0);
    tela->Quantidade(TfrmVendaTouchInsercao::BotaoQuantidade::Meio);
    // Half a unit is priced at 10.00 x 0.7 / 0.5 = 14.00, so the line is again 7.00, the 70 % of
    // the full price.
    EXPECT_DOUBLE_EQ(tela->produto()->valor_unit, 14.0);
    EXPECT_DOUBLE_EQ(tela->valor_total(), 7.0);
    // The button adds a whole unit to what is there, 0.5 to 1.5; it does not go to the next whole
    // number.
    tela->Quantidade(TfrmVendaTouchInsercao::BotaoQuantidade::Mais);
    EXPECT_DOUBLE_EQ(tela->produto()->quantidade, 1.5);
    EXPECT_DOUBLE_EQ(tela->produto()->valor_unit, 14.0);  // not set back by a larger quantity
    tela->Quantidade(TfrmVendaTouchInsercao::BotaoQuantidade::Menos);
    tela->Quantidade(TfrmVendaTouchInsercao::BotaoQuantidade::Menos);  // would reach 0
    // The first touch goes from 1.5 to 0.5. The second would take off another whole unit, so it is
    // ignored and the quantity stays.
    EXPECT_DOUBLE_EQ(tela->produto()->quantidade, 0.5);

    // The keypad types into the quantity field by its caret.
    focaQuantidade();
    // With everything selected, '2' replaces the old quantity and gives "2,000". The comma then
    // only moves the caret past the one already there, and '5' lands on the first decimal,
    // "2,500".
    tela->edQuantidade->selectAll();
    tela->TeclaNumerica(QLatin1Char('2'));
    tela->TeclaNumerica(QLatin1Char(','));
    tela->TeclaNumerica(QLatin1Char('5'));
    EXPECT_DOUBLE_EQ(tela->produto()->quantidade, 2.5);
    EXPECT_EQ(tela->edQuantidade->lineEdit()->text(), QStringLiteral("2,500"));

    // Another product touched: the price is the product's own again.
    tela->TocaCategoria(indiceCategoria(QStringLiteral("LANCHES")));
    // Index 1 is PASTEL, the same product as before. Its price must be 10.00 again and not the
    // 14.00 left by the half, and the quantity goes back to 1.
    tela->TocaProduto(1);
    EXPECT_DOUBLE_EQ(tela->produto()->valor_unit, 10.0);
    EXPECT_DOUBLE_EQ(tela->produto()->quantidade, 1.0);
}

TEST_F(InsercaoTouch, AddOnsStandBesideThePromotionsDiscount)
{
    busca(QStringLiteral("123"));
    ASSERT_EQ(tela->opcionaisProduto().size(), 2);  // the inactive one is left out
    tela->TocaOpcional(0);                          // BACON 3.00
    tela->TocaOpcional(1);                          // CHEDDAR 2.00
    tela->Quantidade(TfrmVendaTouchInsercao::BotaoQuantidade::Mais);
    // The add-ons count once per unit: (3.00 + 2.00) x 2 = 10.00. With 2 x 10.00 for the product
    // the line is 30.00.
    EXPECT_DOUBLE_EQ(tela->valor_acrescimo(), 10.0);
    EXPECT_DOUBLE_EQ(tela->valor_total(), 30.0);
    tela->AdicionarProduto();

    // The promotion is created between the two entries, so the same choices can be compared
    // without and with it. Every weekday is set, so the result does not depend on the day the test
    // runs.
    execSql(QStringLiteral("insert into promocao (id_empresa, id_categoria, desconto, dia_seg, dia_ter, dia_qua, "
                           "dia_qui, dia_sex, dia_sab, dia_dom, tipo_mesa) values "
                           "(1, 3, 10, true, true, true, true, true, true, true, true)"));
    busca(QStringLiteral("123"));
    EXPECT_FALSE(tela->opcionaisProduto()[0].flag_selecionado);  // the choice went with the entry
    tela->TocaOpcional(0);
    tela->TocaOpcional(1);
    tela->Quantidade(TfrmVendaTouchInsercao::BotaoQuantidade::Mais);
    tela->AdicionarProduto();
    const QList<ItemInserido> itens = tela->cdsItensInseridos();
    ASSERT_EQ(itens.size(), 2);
    EXPECT_DOUBLE_EQ(itens[0].acrescimo, 10.0);
    // The first entry was made before the promotion existed and is not worked out again.
    EXPECT_DOUBLE_EQ(itens[0].desconto, 0);
    EXPECT_DOUBLE_EQ(itens[0].valor_total, 30.0);
    EXPECT_DOUBLE_EQ(itens[1].acrescimo, 10.0);
    // The 10 % is taken from the product's 20.00 only. Taken from the 30.00 with add-ons it would
    // be 3.00.
    EXPECT_DOUBLE_EQ(itens[1].desconto, 2.0);
    EXPECT_DOUBLE_EQ(itens[1].valor_total, 28.0);  // 20.00 less 10 %, then the add-ons at their price
    EXPECT_EQ(tela->cdsOpcionaisInseridos().size(), 4);
}

TEST_F(InsercaoTouch, TheObservationIsUpperCasedAndKeptToTheItemsWidth)
{
    busca(QStringLiteral("123"));
    tela->edObservacao->setPlainText(QStringLiteral("sem cebola, bem passado"));
    EXPECT_EQ(tela->edObservacao->toPlainText(), QStringLiteral("SEM CEBOLA, BEM PASSADO"));
    // A text of 250 letters is cut to its first 200, and the rest is dropped without a message.
    tela->edObservacao->setPlainText(QString(250, QLatin1Char('a')));
    EXPECT_EQ(tela->edObservacao->toPlainText(), QString(200, QLatin1Char('A')));
    // The letter keyboard types at the caret without replacing a selection.
    tela->edObservacao->setPlainText(QStringLiteral("SEM SAL"));
    // Qt returns a copy of the text cursor, so moving it has no effect on the field until it is
    // set back.
    QTextCursor c = tela->edObservacao->textCursor();
    c.setPosition(3);
    tela->edObservacao->setTextCursor(c);
    InsereNoCursorTouch(tela->edObservacao, QStringLiteral("!"));
    EXPECT_EQ(tela->edObservacao->toPlainText(), QStringLiteral("SEM! SAL"));
    tela->AdicionarProduto();
    EXPECT_EQ(tela->cdsItensInseridos().first().observacao, QStringLiteral("SEM! SAL"));
    // Adding the product takes the observation along and empties the field, so the next item does
    // not inherit it.
    EXPECT_TRUE(tela->edObservacao->toPlainText().isEmpty());
}

TEST_F(InsercaoTouch, AFractionalItemThroughItsScreen)
{
    // The substitute is registered under the name by which the insertion screen looks up the
    // fractional screen, so Fracionado() opens it without knowing the difference.
    ScreenRegistry::instance().registerScreen(QStringLiteral("TfrmVendaItemFracionadoTouch"),
                                              [](QWidget*, const ScreenArgs&) -> QDialog* {
                                                  auto* d = new FracionadoSubstituto;
                                                  d->partes = {{1, 1, 0.5, QStringLiteral("CALABRESA"), 30, 30, 15,
                                                                QStringLiteral("G"), {}, 2, {}, {}, 1, false},
                                                               {2, 2, 0.5, QStringLiteral("MUSSARELA"), 30, 20, 15,
                                                                QStringLiteral("G"), {}, 2, {}, {}, 1, false}};
                                                  // The sum and the add-ons agree, 5.00 + 3.00 = 8.00.
                                                  // The insertion screen gives each half 4.00, which
                                                  // with its 15.00 share makes 19.00.
                                                  d->soma = 8;
                                                  d->opcionais = {{1, QStringLiteral("BACON"), 5},
                                                                  {3, QStringLiteral("CHEDDAR"), 3}};
                                                  return d;
                                              });
    modal_.answer([](QDialog&) { return int(QDialog::Accepted); });
    tela->Fracionado();
    ASSERT_EQ(tela->cdsItensInseridos().size(), 2);
    for (const ItemInserido& i : tela->cdsItensInseridos()) {
        EXPECT_EQ(i.item_fracionado, 1);
        EXPECT_DOUBLE_EQ(i.acrescimo, 4.0);
        EXPECT_DOUBLE_EQ(i.valor_total, 19.0);
        EXPECT_EQ(i.tamanho, QStringLiteral("G"));
        EXPECT_TRUE(i.b_venda_tamanho);
    }
    EXPECT_EQ(tela->cdsOpcionaisInseridos().size(), 4);

    // The answer has to be ready before the removal, which asks first when the entry belongs to a
    // composition. With yes, both halves and their four add-on rows go, though only entry 2 was
    // named.
    prompt_->answer(PromptAnswer::Sim);
    tela->RemoverEntrada(2);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Este item faz parte de uma composição (item fracionado), "
                                                      "todos os itens serão removidos. Deseja continuar?")});
    EXPECT_TRUE(tela->cdsItensInseridos().isEmpty());
    EXPECT_TRUE(tela->cdsOpcionaisInseridos().isEmpty());
    tela->Confirmar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Nenhum item foi selecionado!")});
    // Confirming an empty list gives the message and does not accept the dialog. Rejected is also
    // the result a QDialog has before it is closed, so this only shows that it was not accepted.
    EXPECT_EQ(tela->result(), QDialog::Rejected);
}

TEST_F(InsercaoTouch, TheNextItemsObservationAndComplementDialogs)
{
    TfrmObservacaoTouch obs(nullptr, QStringLiteral("sem sal"));
    EXPECT_EQ(obs.observacao(), QStringLiteral("SEM SAL"));
    // The text goes in at the caret, which stands after the initial text when the dialog opens,
    // and is upper-cased like the text passed in.
    obs.edObservacao->insertPlainText(QStringLiteral(" e gelo"));
    EXPECT_EQ(obs.observacao(), QStringLiteral("SEM SAL E GELO"));

    const QList<OpcionalEscolhidoTouch> escolhidos = {{1, QStringLiteral("BACON"), 3}, {3, QStringLiteral("CHEDDAR"), 2}};
    TfrmVendaComplementoTouch d(nullptr, escolhidos);
    QStringList oferecidos;
    for (const OpcionalPadTouch& o : d.qrOpcional())
        oferecidos << o.descricao;
    // The company's active complements, whatever the product.
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("BACON"), QStringLiteral("CATUPIRY"), QStringLiteral("CHEDDAR")}));
    EXPECT_EQ(d.cdsOpcionaisSelecionados().size(), 2);
    // Index 2 on the pad is CHEDDAR, which the dialog was opened with, so it is refused rather
    // than listed twice.
    d.TocaOpcional(2);
    d.AdicionarComplemento();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Opcional já adicionado!")});
    d.TocaOpcional(1);
    d.AdicionarComplemento();
    // BACON 3.00, CHEDDAR 2.00 and the newly added CATUPIRY 2.50 make 7.50. The refused CHEDDAR
    // adds nothing.
    EXPECT_DOUBLE_EQ(d.total_opcionais(), 7.5);
    // The index here is a position in the chosen list, not on the pad. BACON goes, and the others
    // keep the order in which they were chosen.
    d.RemoverComplemento(0);
    ASSERT_EQ(d.cdsOpcionaisSelecionados().size(), 2);
    EXPECT_EQ(d.cdsOpcionaisSelecionados()[0].descricao, QStringLiteral("CHEDDAR"));
    EXPECT_EQ(d.cdsOpcionaisSelecionados()[1].descricao, QStringLiteral("CATUPIRY"));
}

}  // namespace
}  // namespace qvx::teste
