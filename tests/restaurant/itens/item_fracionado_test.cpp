// Fractional items: the three pricing rules, the one size of a composition, the checks
// of adding a part, and the dialog reached through the sales' entry.

#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "restaurant/itens/frm_venda_item_fracionado.h"
#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurant/restaurante_fixture.h"
#include "restaurant/servicos.h"
#include "sales/cota_fracionado.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "shell/forms/grade_model.h"

namespace qvx {
namespace {

using restaurante::RegrasItemFracionado;
using restaurante::TfrmVendaItemFracionado;

// Checks fractional items first as plain arithmetic and then through their dialog. The pricing
// tests hand lists of parts to RecalculaItemFracionado, which fills each part in place and returns
// the price, or read shares back as text. The dialog tests type a code, let ProdutoExit look it up
// and InserirItem add the part, then read cdsItens, the labels and mensagens(), which hands over
// the messages given since it was last called. A sized product needs the size picker's answer
// queued before its lookup.
struct Parte {
    double preco;
    int categoria;
};

// unitarios and linhas are read by the part's position, so both need one entry per part, in the
// same order.
struct CasoPreco {
    const char* nome;
    QList<Parte> partes;
    // The first flag prices the parts at the highest price among them, the second at 70 % when
    // their categories differ. With both set the highest price is not used at all: 30 and 20 in
    // one category stay 30 and 20.
    RegrasItemFracionado regras;
    QList<double> unitarios;  // in cents, as stored
    QList<double> linhas;     // each part's line as its document states it
    double valor;             // the composition price: what the lines add up to
    bool setenta;
};

// Rounds before comparing, since a product in binary can fall just under the cent: 0.29 * 100
// gives 28.999999999999996, which a plain cast would cut to 28.
long long emCentavos(double v) { return std::llround(v * 100); }

// Each part's quantity is its stored share (thousandths adding up to one item, the last part
// taking the odd ones), its unit price is in cents, its line is ValorProduto(share, price),
// and the composition costs the sum of its lines: nothing for a document to add or take off.
TEST(PrecoItemFracionado, TheThreeRulesPriceStoredSharesInCents)
{
    // Keyed by the number of parts. A case with more than four needs its row here first: a const
    // QMap answers a missing key with an empty list, and indexing that is out of range.
    const QMap<int, QList<double>> cotas{{1, {1.0}}, {2, {0.5, 0.5}}, {3, {0.333, 0.333, 0.334}},
                                         {4, {0.25, 0.25, 0.25, 0.25}}};
    // A 70 % row worked through: 30 x 0,7 x 2 = 42 and 20 x 0,7 x 2 = 28, and half of each, 21 +
    // 14, makes 35. The factor is the number of parts, so it cancels the share. In quarters it is
    // 4: 39,99 x 0,7 x 4 = 111,972, kept as 111,97.
    const QList<CasoPreco> casos{
        {"maior valor", {{30, 1}, {20, 1}}, {true, false}, {30, 30}, {15, 15}, 30, false},
        {"maior valor, a parte de 30 removida", {{20, 1}}, {true, false}, {20}, {20}, 20, false},
        // each half of 39,99 is a line of 19,995: 20,00 on its document
        {"maior valor, meias de 39,99", {{39.99, 1}, {20, 1}}, {true, false}, {39.99, 39.99}, {20, 20}, 40, false},
        {"maior valor em terços", {{10, 1}, {9, 1}, {8, 1}}, {true, false}, {10, 10, 10}, {3.33, 3.33, 3.34}, 10, false},
        {"media", {{30, 1}, {20, 1}}, {false, false}, {30, 20}, {15, 10}, 25, false},
        {"media, meias de 39,99 e 40,01", {{39.99, 1}, {40.01, 1}}, {false, false}, {39.99, 40.01}, {20, 20.01}, 40.01,
         false},
        // a third is stored 0,333: 0,333 x 40,00 = 13,32, never 13,33 against a document of 13,32
        {"media, terços de 40,00", {{40, 1}, {40, 1}, {40, 1}}, {false, false}, {40, 40, 40}, {13.32, 13.32, 13.36}, 40,
         false},
        {"media de tres", {{10, 1}, {10, 1}, {11, 1}}, {false, false}, {10, 10, 11}, {3.33, 3.33, 3.67}, 10.33, false},
        {"media de quatro", {{30, 1}, {20, 1}, {28, 1}, {41, 1}}, {false, false}, {30, 20, 28, 41}, {7.5, 5, 7, 10.25},
         29.75, false},
        {"70% entre categorias", {{30, 1}, {20, 2}}, {false, true}, {42, 28}, {21, 14}, 35, true},
        // 39,99 x 0,7 x 2 = 55,986: the unit price is 55,99 and the half is reckoned on it
        {"70% entre categorias, 39,99", {{39.99, 1}, {40, 2}}, {false, true}, {55.99, 56}, {28, 28}, 56, true},
        // 10,05 x 0,7 x 3 = 21,105: half to the even cent
        {"70% em terços", {{10.05, 1}, {20, 2}, {30, 1}}, {false, true}, {21.10, 42, 63}, {7.03, 13.99, 21.04}, 42.06,
         true},
        {"70% em quartos", {{39.99, 1}, {40, 2}, {30, 1}, {20, 1}}, {false, true}, {111.97, 112, 84, 56},
         {27.99, 28, 21, 14}, 90.99, true},
        // the parts keep their 70 % prices: each part's line is its own
        {"70% entre categorias com maior valor", {{30, 1}, {20, 2}}, {true, true}, {42, 28}, {21, 14}, 35, true},
        {"70% numa categoria", {{30, 1}, {20, 1}}, {false, true}, {30, 20}, {15, 10}, 25, false},
        {"70% numa categoria com maior valor", {{30, 1}, {20, 1}}, {true, true}, {30, 20}, {15, 10}, 25, false},
    };
    for (const CasoPreco& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<ParteItemFracionado> partes;
        for (const Parte& p : c.partes) {
            ParteItemFracionado parte;
            parte.valor_unit_ref = p.preco;
            parte.id_categoria = p.categoria;
            // 9 is no position in these short lists and 1 is the wrong share for a part of
            // several, so the checks below need the function to renumber the parts and set their
            // shares itself.
            parte.nro_item = 9;
            parte.quantidade = 1;
            partes << parte;
        }
        const double valor =
            restaurante::RecalculaItemFracionado(partes, QStringLiteral("G"), QStringLiteral("Grande"), c.regras);
        EXPECT_EQ(emCentavos(valor), emCentavos(c.valor));
        long long milesimos = 0, somaLinhas = 0;
        for (int k = 0; k < partes.size(); ++k) {
            SCOPED_TRACE("part " + std::to_string(k + 1));
            const ParteItemFracionado& p = partes[k];
            EXPECT_EQ(p.nro_item, k + 1);
            // No tolerance here: a share left at 1.0 / 3 would differ from 0.333 and fail.
            EXPECT_EQ(p.quantidade, cotas[partes.size()][k]) << "the share exactly as the item's column keeps it";
            EXPECT_EQ(p.valor_unit, c.unitarios[k]) << "a unit price in cents, exactly";
            EXPECT_EQ(emCentavos(p.valor_fracionado), emCentavos(c.linhas[k]));
            // The line must come from the rounded price. For 39,99 at 70 % in two parts, half of
            // 55,986 would be 27,99, while half of the stored 55,99 is the expected 28,00.
            EXPECT_EQ(p.valor_fracionado, ValorProduto(p.quantidade, p.valor_unit)) << "the part's own line";
            EXPECT_EQ(p.b_70pc_valor_unit, c.setenta);
            EXPECT_EQ(p.tamanho, QStringLiteral("G"));
            milesimos += std::llround(p.quantidade * 1000);
            somaLinhas += emCentavos(p.valor_fracionado);
        }
        EXPECT_EQ(milesimos, 1000) << "the shares make one item";
        EXPECT_EQ(somaLinhas, emCentavos(valor)) << "the price shown is what the lines add up to";
    }
}

// The text has to undo the rounding of the shares: 0.333 and 0.334 are both parts of three and
// both read 1/3.
TEST(PrecoItemFracionado, EveryShareReadsAsItsFraction)
{
    for (int n = 2; n <= restaurante::kMaximoPartesFracionado; ++n)
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(TextoFracao(CotaParteFracionado(k, n)), QStringLiteral("1/%1").arg(n)) << k << " of " << n;
    EXPECT_EQ(TextoFracao(0.3333), QStringLiteral("1/3")) << "a share stored before the shares were thousandths";
    // A whole item and near misses read as nothing. 0.335 is one thousandth above the largest
    // stored third and 0.251 one above a quarter, so the tolerance has to stay narrower than that.
    for (double q : {1.0, 0.335, 0.3, 0.2, 0.251})
        EXPECT_EQ(TextoFracao(q), QString()) << q;
}

class ItemFracionado : public teste::Restaurante {
protected:
    // setText does not leave the field, so the exit handler that does the lookup is called by
    // hand.
    static void produto(TfrmVendaItemFracionado& d, const QString& codigo)
    {
        d.edProduto->setText(codigo);
        d.ProdutoExit();
    }
    static void insere(TfrmVendaItemFracionado& d, const QString& codigo)
    {
        produto(d, codigo);
        d.InserirItem();
    }
    // The size picker answered with the row of `codigo`.
    void escolheTamanho(const QString& codigo)
    {
        // codigo is captured by value because the answer runs later, when the picker opens. A code
        // that matches no row leaves the grid's current row in place, and the button is pressed
        // all the same.
        modal_.answerAs<TfrmVendaSelecaoTamanho>([codigo](TfrmVendaSelecaoTamanho& s) {
            for (int r = 0; r < s.dsGrade->rowCount(); ++r)
                if (s.dsGrade->valor(r, 2).toString() == codigo)
                    s.cxGrid1->setCurrentIndex(s.dsGrade->index(r, 3));
            s.btConfirma->click();
        });
    }
    static QStringList partes(const TfrmVendaItemFracionado& d)
    {
        QStringList l;
        for (const ParteItemFracionado& p : d.cdsItens)
            l << QStringLiteral("%1 %2 %3 %4").arg(p.nro_item).arg(p.descricao).arg(p.valor_unit).arg(p.tamanho);
        return l;
    }
};

// "10" begins codes such as 101 and 106, so a search by prefix would find something; the lookup
// must report nothing found and clear the field.
TEST_F(ItemFracionado, TheCodeIsLookedUpExactlyInAnyState)
{
    TfrmVendaItemFracionado d(nullptr, false, false, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Inserir Item Fracionado"));
    produto(d, QStringLiteral("10"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Produto não encontrado!")});
    EXPECT_FALSE(d.produtoCarregado());
    EXPECT_EQ(d.edProduto->text(), QString());

    produto(d, QStringLiteral("106"));
    EXPECT_TRUE(d.produtoCarregado()) << "an inactive product is found by its code";
    EXPECT_EQ(d.lbProduto->text(), QStringLiteral("SABOR ANTIGO"));
    EXPECT_FALSE(d.edValor->isEnabled()) << "the price is the caller's to open";
}

// Return and the keypad's Enter are separate keys in Qt, so both are sent beside Tab, each to a
// fresh dialog.
TEST_F(ItemFracionado, EnterInTheProductFieldLooksTheCodeUpAsTabDoes)
{
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        TfrmVendaItemFracionado d(nullptr, false, false, false);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.edProduto->setFocus();
        QTest::keyClicks(d.edProduto, QStringLiteral("101"));
        QTest::keyClick(d.focusWidget(), tecla);
        EXPECT_TRUE(d.produtoCarregado()) << tecla;
        EXPECT_EQ(d.lbProduto->text(), QStringLiteral("CALABRESA")) << tecla;
        EXPECT_EQ(d.edProduto->text(), QStringLiteral("101")) << tecla;
        EXPECT_NE(d.focusWidget(), d.edProduto) << tecla;
        EXPECT_EQ(mensagens(), QStringList()) << tecla;
    }
}

TEST_F(ItemFracionado, ASizeWithoutAPriceIsNotOffered)
{
    // PORTUGUESA has prices for three sizes of five
    std::unique_ptr<TfrmVendaSelecaoTamanho> s(TfrmVendaSelecaoTamanho::Create(nullptr, 5));
    ASSERT_TRUE(s);
    QStringList oferecidos;
    for (int r = 0; r < s->dsGrade->rowCount(); ++r)
        oferecidos << s->dsGrade->valor(r, 3).toString() + QLatin1Char(' ') + QString::number(s->dsGrade->valor(r, 4).toDouble());
    EXPECT_EQ(oferecidos, (QStringList{"Broto 25", "Média 35", "Grande 45"}));
    // a zero price is no price; a product with no priced size says so and opens nothing
    test::execSql(QStringLiteral("update materiais set valor_tam_p = 0, valor_tam_m = null, valor_tam_g = 0 "
                                        "where mat_001 = 5"));
    // Zero and null both count as no price, and the product's other two sizes had none already, so
    // Create has nothing to offer and gives back null.
    EXPECT_FALSE(TfrmVendaSelecaoTamanho::Create(nullptr, 5));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Nenhum tamanho deste produto possui preço!")});
    EXPECT_FALSE(TfrmVendaSelecaoTamanho::Create(nullptr, 999));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Produto não encontrado!")});
}

// The first sized product fixes the size of the composition. The next two take M with no picker,
// which opened() shows by holding a single entry.
TEST_F(ItemFracionado, TheSizeIsAskedOnceAndAgainAfterTheListEmpties)
{
    TfrmVendaItemFracionado d(nullptr, false, false, false);
    escolheTamanho(QStringLiteral("M"));
    insere(d, QStringLiteral("103"));
    insere(d, QStringLiteral("104"));
    insere(d, QStringLiteral("105"));
    EXPECT_EQ(modal_.opened(), QStringList{QStringLiteral("frmVendaSelecaoTamanho")});
    EXPECT_EQ(partes(d), (QStringList{"1 PORTUGUESA 35 M", "2 FRANGO 32 M", "3 BORDA RECHEADA 5 M"}));
    EXPECT_EQ(d.tamanho_desc, QStringLiteral("Média"));
    // 0,333 x 35 + 0,333 x 32 + 0,334 x 5: 11,66 + 10,66 + 1,67
    EXPECT_EQ(d.lbValorItem->text(), QStringLiteral("R$ 23,99"));

    // Index 0 is right each time because the rows move up. The last removal also clears tamanho,
    // which makes the next product ask for a size again.
    for (int k = 0; k < 3; ++k)
        d.RemoverItem(0);
    EXPECT_EQ(d.tamanho, QString());
    EXPECT_EQ(d.lbValorItem->text(), QStringLiteral("R$ 0,00"));

    escolheTamanho(QStringLiteral("G"));
    insere(d, QStringLiteral("104"));
    EXPECT_EQ(modal_.opened().size(), 2);
    EXPECT_EQ(partes(d), QStringList{"1 FRANGO 42 G"});

    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    TfrmVendaItemFracionado outro(nullptr, false, false, false);
    produto(outro, QStringLiteral("103"));
    EXPECT_FALSE(outro.produtoCarregado()) << "no size, no product";
    EXPECT_EQ(outro.tamanho, QString());
}

// A refused price keeps the product loaded: the same dialog later takes 32,50 with no new lookup.
TEST_F(ItemFracionado, APartIsCheckedBeforeItIsAdded)
{
    TfrmVendaItemFracionado d(nullptr, true, false, false);
    d.Confirmar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("É necessário informar pelo menos dois itens!")});

    produto(d, QStringLiteral("101"));
    EXPECT_TRUE(d.edValor->isEnabled());
    d.edValor->setText(QStringLiteral("0"));
    d.InserirItem();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Valor unitário inválido!")});
    // a decimal point is no thousands dot: refused by name, no part added
    d.edValor->setText(QStringLiteral("0.500"));
    d.InserirItem();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O campo \"Valor unitário\" não aceita \"0.500\": a vírgula separa os "
                                                      "decimais (2,50) e o ponto só os milhares (1.234,56).")});
    d.edValor->setText(QStringLiteral("32,50"));
    d.InserirItem();
    EXPECT_EQ(partes(d), QStringList{"1 CALABRESA 32.5 "}) << "the typed price";
    d.Confirmar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("É necessário informar pelo menos dois itens!")});

    insere(d, QStringLiteral("101"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Item já informado!")});
    // With CALABRESA already in, these make four parts, the most a composition takes, so 106 is
    // refused for the count alone.
    for (const char* codigo : {"102", "107", "201"})
        insere(d, QString::fromLatin1(codigo));
    EXPECT_EQ(d.cdsItens.size(), 4);
    insere(d, QStringLiteral("106"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não é possível informar mais itens!")});
    EXPECT_EQ(d.cdsItens.size(), 4);

    // The observation goes to the part of the grid's current row, so row 1 is made current first.
    d.grItens->setCurrentCell(1, 1);
    d.edObservacao->setPlainText(QString(250, QLatin1Char('O')));
    EXPECT_EQ(d.cdsItens[1].observacao.size(), 200) << "what the item's observation holds";
    EXPECT_EQ(d.cdsItens[0].observacao, QString());
    d.Confirmar();
    EXPECT_EQ(d.Tag(), 1);
}

TEST_F(ItemFracionado, TheSalesReachTheDialogThroughTheirEntry)
{
    ServicosRestaurante vazio;
    // Puts an empty table of services in place and keeps the previous one in vazio; the swap at
    // the end brings it back, so the registration made here does not reach later tests.
    std::swap(servicosRestaurante(), vazio);
    EXPECT_FALSE(AbreItemFracionado(nullptr, false, true, false).has_value()) << "nobody set the entry";
    EXPECT_EQ(AbreItensAcoes(nullptr, {1, 7, 3, false, false}).Tag, 0);

    restaurante::registrarServicos();
    modal_.answerAs<TfrmVendaItemFracionado>([](TfrmVendaItemFracionado& d) {
        for (const char* codigo : {"101", "102"}) {
            d.edProduto->setText(QString::fromLatin1(codigo));
            d.ProdutoExit();
            d.InserirItem();
        }
        d.btConfirmar->click();
    });
    const std::optional<QList<ParteItemFracionado>> partes = AbreItemFracionado(nullptr, false, true, false);
    ASSERT_TRUE(partes.has_value());
    ASSERT_EQ(partes->size(), 2);
    // Each part is a half, so a unit price of 30,00 gives a line of 15,00.
    EXPECT_DOUBLE_EQ(partes->at(0).valor_fracionado, 15.0);
    EXPECT_DOUBLE_EQ(partes->at(1).valor_unit, 30.0);
    EXPECT_EQ(partes->at(1).cod_impressora, 2);
    std::swap(servicosRestaurante(), vazio);
}

}  // namespace
}  // namespace qvx
