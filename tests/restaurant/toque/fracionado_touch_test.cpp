// The touch fractional item: found on pads or by code, one size per composition asked
// before its first part, the add-ons of the whole composition with their totals, and the
// parts as the insertion screen receives them.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "restaurant/restaurante_fixture.h"
#include "restaurant/telas_restaurante.h"
#include "restaurant/toque/frm_venda_item_fracionado_touch.h"
#include "restaurant/toque/frm_venda_touch_insercao.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;

// BACON 5.00, CATUPIRY 2.50 and CHEDDAR 3.00 for the whole company; ESPECIAL (108) at 50.00.
class FracionadoTouch : public Restaurante {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the statements below update rows it has already put
        // in place. The unit is inserted before the products that refer to it by its number.
        Restaurante::SetUp();
        execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "update materiais set uni_001 = 1 where emp_001 = 1;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, mat_021, sit_001, uni_001) "
            "  values (30, 1, 'ESPECIAL', '108', 50, 1, 2, 4, 1);"
            "update opcional set valor = 5 where id_opcional = 1;"
            "update opcional set valor = 3 where id_opcional = 3;"));
        RecProj.iIDCaixa = 1;
        // The screen is built last, after the products, the add-on prices and the cash register
        // number are in place.
        tela = std::make_unique<TfrmVendaItemFracionadoTouch>(nullptr, false, false);
    }

    void busca(const QString& codigo)
    {
        // The text is set and the search called directly, so no key press or button is involved.
        // The result stays in the product list until the next search or a cancelled size choice.
        tela->edCodigo->setText(codigo);
        tela->Buscar();
    }
    // Finds the code, touches its product and adds it.
    void adiciona(const QString& codigo)
    {
        // Product 0 is touched without a look at the list, so the code must find something. If the
        // touch will ask for a size, the answer has to be prepared before this call.
        busca(codigo);
        tela->TocaProduto(0);
        tela->AdicionarProduto();
    }
    int opcional(const QString& nome) const
    {
        // The pad's index is looked up by name, so the tests do not depend on the order of the
        // add-ons. A name that is not there gives -1.
        for (int i = 0; i < tela->cdsOpcional().size(); ++i)
            if (tela->cdsOpcional()[i].descricao == nome)
                return i;
        return -1;
    }
    void escolheTamanho(const QString& t)
    {
        // The answer runs later, when a touch opens the size dialog, so the size is captured by
        // value. Call this before the touch.
        modal_.answerAs<TfrmVendaSelecaoTamanho>([t](TfrmVendaSelecaoTamanho& d) {
            d.tamanho = t;
            d.accept();
        });
    }

    std::unique_ptr<TfrmVendaItemFracionadoTouch> tela;
};

TEST_F(FracionadoTouch, AMissedSearchSaysSoAndEmptiesThePad)
{
    busca(QStringLiteral("101"));
    ASSERT_EQ(tela->produtos().size(), 1);
    // Codes beginning with 10 exist, yet "10%" finds none of them: the percent sign is not a
    // wildcard. The product found by the search before must also leave the list.
    busca(QStringLiteral("10%"));
    EXPECT_TRUE(tela->produtos().isEmpty());
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Produto não encontrado!")});
    // With no product touched, adding only gives the message. Each call of mensagens() returns
    // what was said since the one before, so the search's message does not appear again.
    tela->AdicionarProduto();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não foi informado nenhum item a adicionar!")});
}

TEST_F(FracionadoTouch, TheSizeIsAskedBeforeTheFirstPartEvenAfterAnEarlierChoice)
{
    escolheTamanho(QStringLiteral("G"));
    busca(QStringLiteral("103"));  // PORTUGUESA, touched but not added
    tela->TocaProduto(0);
    // The size is stored by the touch itself, before anything is added. That is why the next touch
    // has to ask again: G belongs to a product that never became a part.
    EXPECT_EQ(tela->tamanho, QStringLiteral("G"));
    escolheTamanho(QStringLiteral("M"));
    adiciona(QStringLiteral("104"));  // FRANGO: asked again, the composition's size is M
    // The count runs over the whole test: one dialog for the touch of 103 and one for 104. It must
    // still be 2 after the second part is added.
    EXPECT_EQ(modal_.opened().size(), 2);
    ASSERT_EQ(tela->cdsItens.size(), 1);
    EXPECT_DOUBLE_EQ(tela->cdsItens[0].valor_unit, 32);
    EXPECT_EQ(tela->cdsItens[0].tamanho_desc, QStringLiteral("Média"));
    adiciona(QStringLiteral("103"));  // no question now: M at its M price
    EXPECT_EQ(modal_.opened().size(), 2);
    ASSERT_EQ(tela->cdsItens.size(), 2);
    EXPECT_EQ(tela->cdsItens[1].tamanho, QStringLiteral("M"));
    EXPECT_DOUBLE_EQ(tela->cdsItens[1].valor_unit_ref, 35);
    // 104 is already a part, so this second try is refused with the message instead of being added
    // twice.
    adiciona(QStringLiteral("104"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Item já informado!")});

    // A cancelled choice closes the product list.
    tela->RemoverParte(1);
    // The parts are removed from the last to the first, so index 0 is still valid here. Once no
    // part is left the size is cleared, and the next touch asks for it again.
    tela->RemoverParte(0);
    EXPECT_TRUE(tela->tamanho.isEmpty());
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    busca(QStringLiteral("103"));
    tela->TocaProduto(0);
    EXPECT_TRUE(tela->produtos().isEmpty());
    EXPECT_FALSE(tela->produto());
}

TEST_F(FracionadoTouch, AddOnsOfTheCompositionAndItsTotal)
{
    adiciona(QStringLiteral("101"));
    adiciona(QStringLiteral("108"));
    tela->TocaOpcional(opcional(QStringLiteral("BACON")));
    tela->TocaOpcional(opcional(QStringLiteral("CHEDDAR")));
    // BACON 5.00 and CHEDDAR 3.00 make 8.00. The two halves make 40.00, so the whole item is
    // 48.00.
    EXPECT_EQ(tela->lbComplementos->text(), QStringLiteral("Complementos: R$ 8,00"));
    EXPECT_EQ(tela->lbValorTotal->text(), QStringLiteral("Valor total do item: R$ 48,00"));
    // A second touch takes the add-on off again: 8.00 less 3.00 leaves 5.00, and the item falls to
    // 45.00.
    tela->TocaOpcional(opcional(QStringLiteral("CHEDDAR")));
    EXPECT_EQ(tela->lbComplementos->text(), QStringLiteral("Complementos: R$ 5,00"));
    EXPECT_EQ(tela->lbValorTotal->text(), QStringLiteral("Valor total do item: R$ 45,00"));
    tela->TocaOpcional(opcional(QStringLiteral("CHEDDAR")));

    // Removing every part resets the size and the total, not the add-ons.
    tela->RemoverParte(1);
    tela->RemoverParte(0);
    EXPECT_EQ(tela->lbValorTotal->text(), QStringLiteral("Valor total do item: R$ 0,00"));
    EXPECT_EQ(tela->lbComplementos->text(), QStringLiteral("Complementos: R$ 8,00"));
    EXPECT_DOUBLE_EQ(tela->SomaOpcionais(), 8);
}

TEST_F(FracionadoTouch, ThroughTheInsertionScreenEachHalfCarriesHalfTheAddOns)
{
    // The insertion screen opens the fractional screen through the registry, so the real screens
    // have to be registered before Fracionado() is called.
    restaurante::registrarTelas(ScreenRegistry::instance());
    venda(10, QStringLiteral("M"));
    std::unique_ptr<TfrmVendaTouchInsercao> insercao(TfrmVendaTouchInsercao::Create(nullptr, 10, 7));
    ASSERT_TRUE(insercao);
    // This handler works the real fractional screen while Fracionado() has it open, so it is set
    // before that call.
    modal_.answerAs<TfrmVendaItemFracionadoTouch>([](TfrmVendaItemFracionadoTouch& d) {
        for (const QString& codigo : {QStringLiteral("101"), QStringLiteral("108")}) {
            d.edCodigo->setText(codigo);
            d.Buscar();
            d.TocaProduto(0);
            // The observation is typed after the touch and before the add, and only for 101. The
            // second half must then come out with none, which shows that adding a part clears the
            // field.
            if (codigo == QLatin1String("101"))
                d.edObservacao->setPlainText(QStringLiteral("BEM ASSADA"));
            d.AdicionarProduto();
        }
        // Leaving out CATUPIRY selects BACON and CHEDDAR, 5.00 + 3.00 = 8.00, of which each half
        // carries 4.00.
        for (int i = 0; i < d.cdsOpcional().size(); ++i)
            if (d.cdsOpcional()[i].descricao != QLatin1String("CATUPIRY"))
                d.TocaOpcional(i);
        d.Confirmar();
    });
    insercao->Fracionado();
    const QList<ItemInserido> itens = insercao->cdsItensInseridos();
    ASSERT_EQ(itens.size(), 2);
    for (const ItemInserido& i : itens) {
        EXPECT_EQ(i.item_fracionado, 1);
        EXPECT_DOUBLE_EQ(i.acrescimo, 4.0);
    }
    // Each half's share of the 40.00 composition, plus half of the add-ons.
    EXPECT_DOUBLE_EQ(itens[0].valor_total, 19.0);
    // The shares are 15.00 and 25.00, which add up to 40.00. With 4.00 of add-ons each, the lines
    // are 19.00 and 29.00.
    EXPECT_DOUBLE_EQ(itens[1].valor_total, 29.0);
    EXPECT_EQ(itens[0].observacao, QStringLiteral("BEM ASSADA"));
    EXPECT_TRUE(itens[1].observacao.isEmpty());
    // Both add-ons are recorded under each half, so two add-ons on two parts give four rows.
    EXPECT_EQ(insercao->cdsOpcionaisInseridos().size(), 4);
}

}  // namespace
}  // namespace qvx::teste
