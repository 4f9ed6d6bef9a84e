// The weight typed from a stand-alone scale at the touch counter: the net weight and the
// amount in cents as the item's line charges it, and the three refusals in their order.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "restaurant/restaurante_fixture.h"
#include "restaurant/toque/frm_vendabalcaotouchbalanca.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;

const QString kPeso = QStringLiteral("VALOR DO PESO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PESO!");
const QString kProduto =
    QStringLiteral("VALOR DO PRODUTO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PRODUTO!");
const QString kTotal = QStringLiteral("VALOR DO TOTAL NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO TOTAL, "
                                      "VERIFIQUE SE O VALOR DO PESO É MAIOR QUE O DA TARA!");

TEST(PesoBalancaTouch, AmountsAndChecksInOrder)
{
    // 0.5 less the tare of 0.02 is 0.48, and 0.48 x 39.90 = 19.152, charged as 19.15. The quantity
    // is compared with a tolerance because the subtraction is not exact in binary.
    const PesoBalancaTouch p = CalculaPesoBalancaTouch(0.5, 0.02, 39.90);
    EXPECT_NEAR(p.quantidade, 0.48, 1e-12);
    EXPECT_DOUBLE_EQ(p.resultado, 19.15);
    EXPECT_DOUBLE_EQ(CalculaPesoBalancaTouch(0.450, 0, 49.90).resultado, 22.46);  // 22,455 rounds as the line does
    EXPECT_DOUBLE_EQ(CalculaPesoBalancaTouch(0.75, 0, 20).quantidade, 0.75);

    struct Caso {
        double peso, valor, resultado;
        const QString* erro;
    };
    const QString nada;
    // The first row fails all three checks and reports just the weight, which fixes the order:
    // weight, product value, total. A negative total is refused like a zero one, and an empty text
    // means accepted.
    const Caso casos[] = {{0, 0, 0, &kPeso},       {0.5, 0, 0, &kProduto}, {0.5, 10, 0, &kTotal},
                          {0.5, 10, -0.1, &kTotal}, {0.5, 10, 4.8, &nada}};
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaPesoBalancaTouch(c.peso, c.valor, c.resultado), *c.erro) << c.peso << " " << c.valor;
}

class BalancaTouch : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // SALADA carries a tare of 0.020 and FRUTAS a NULL one, which must count as no tare.
        execSql(QStringLiteral("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, sit_001, "
                               "  b_peso_balanca, tara_balanca) values (40, 1, 'SALADA', '400', 39.90, 2, 4, true, 0.020),"
                               "  (41, 1, 'FRUTAS', '401', 12, 2, 4, true, null)"));
    }
    // Types through the on-screen keys one by one. The field is cleared first because a refused
    // dialog stays open with the former weight, and new digits would join it.
    static void digita(TfrmVendabalcaotouchbalanca& d, const QString& texto)
    {
        d.edPeso->lineEdit()->clear();
        for (QChar c : texto)
            d.Tecla(QString(c));
    }
};

TEST_F(BalancaTouch, TheNetWeightBecomesTheQuantity)
{
    TfrmVendabalcaotouchbalanca d(nullptr, 40);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("SISTEMA PARA RESURARANTE PESO BALANÇA"));
    digita(d, QStringLiteral("0.500"));
    // Enter already shows the total, with a decimal comma although the weight was typed with a
    // point; Tag turns 1 only with the confirmation.
    d.Tecla(QStringLiteral("Enter"));
    EXPECT_EQ(d.edValortotalpagar->lineEdit()->text(), QStringLiteral("19,15"));
    d.Confirma();
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_NEAR(d.quantidade, 0.48, 1e-12);
    EXPECT_DOUBLE_EQ(d.resultado, 19.15);

    TfrmVendabalcaotouchbalanca semTara(nullptr, 41);
    digita(semTara, QStringLiteral("1.25"));
    // Confirmed without Enter: Confirma works the amounts out itself, so the full 1.25 arrives.
    semTara.Confirma();
    EXPECT_DOUBLE_EQ(semTara.quantidade, 1.25);
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

TEST_F(BalancaTouch, RefusalsKeepTheDialogOpen)
{
    TfrmVendabalcaotouchbalanca d(nullptr, 40);
    // Nothing typed yet, so the weight check answers. The next two weights pass it and fail on the
    // total: 0.020 leaves a net of 0, and 0.01 leaves -0.01, a negative amount.
    d.Confirma();
    digita(d, QStringLiteral("0.020"));  // the tare itself
    d.Confirma();
    digita(d, QStringLiteral("0.01"));   // below the tare
    d.Confirma();
    EXPECT_EQ(d.Tag(), 0);
    EXPECT_EQ(prompt_->texts(), (QStringList{kPeso, kTotal, kTotal}));
    for (const auto& c : prompt_->calls()) {
        EXPECT_EQ(c.title, QStringLiteral("Alerta"));
        EXPECT_EQ(c.icon, PromptIcon::Pergunta);
    }
    prompt_->clear();
    // For an inactive product the dialog still opens but has no price to charge, so a good weight
    // of 0.5 ends in the refusal about the product's value.
    execSql(QStringLiteral("update materiais set sit_001 = 3 where mat_001 = 40"));
    TfrmVendabalcaotouchbalanca inativo(nullptr, 40);
    digita(inativo, QStringLiteral("0.5"));
    inativo.Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{kProduto});
}

}  // namespace
}  // namespace qvx::teste
