// An import leaves the price of a product bought at the cost it has as it was: its margin is
// kept with two decimals, so the cost times the margin is seldom the price set (6,50 at
// 84,62 % is 12,0003, not 12,00). A product whose cost changed takes the price its margin
// gives. Through the import screen on the real database, with the company storing the cost
// with or without the taxes per unit.

#include "fornecedor_documentos.h"

namespace qvx::test {
namespace {

class PrecoIntocado : public FornecedorConfiavel {};

TEST_F(PrecoIntocado, AProductWhoseCostDidNotChangeKeepsItsPriceAndOneWhoseCostChangedFollowsItsMargin)
{
    cadastros();
    // the invoice: 10 coffees at 5,00 with 0,25 of IPI each, 2 sugars at 50,00 without taxes
    struct Caso {
        const char* nome;
        bool custosImpostos;
        double custoCafe, margemCafe, precoCafe;     // the coffee's cost as stored before
        double custoAcucar, margemAcucar, precoAcucar;
        const char* precos;  // the two prices after the import, and the items' sale values (coffee first)
    };
    const Caso casos[] = {
        {"custo sem impostos, o café ao mesmo custo", false, 5.00, 33.33, 6.67, 40.00, 25, 50.00,
         "6.6700;62.5000|6.6700;62.5000"},
        {"custo com os impostos, o café ao mesmo custo", true, 5.25, 33.33, 7.00, 50.00, 20, 60.00,
         "7.0000;60.0000|7.0000;60.0000"},
        // stored as 5,00 before, 5,25 with the IPI now: the margin over the unit value gives the price
        {"custo com os impostos, o café mais caro", true, 5.00, 33.33, 6.67, 50.00, 20, 60.00,
         "6.6665;60.0000|6.6665;60.0000"},
    };
    int numero = 300;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        testConnection().exec(
            QStringLiteral("update empresas set inserir_custos_impostos_importacao_nfe = :custos where emp_001 = 1"),
            {{QStringLiteral("custos"), caso.custosImpostos}});
        // the products the registers' import created from the invoice: the coffee 1, the sugar 2
        const auto produto = [](int id, double custo, double margem, double preco) {
            testConnection().exec(QStringLiteral("update materiais set mat_012 = :custo, mat_018 = :margem, mat_008 = :preco"
                                   " where emp_001 = 1 and mat_001 = :id"),
                    {{QStringLiteral("custo"), custo},
                     {QStringLiteral("margem"), margem},
                     {QStringLiteral("preco"), preco},
                     {QStringLiteral("id"), id}});
        };
        produto(1, caso.custoCafe, caso.margemCafe, caso.precoCafe);
        produto(2, caso.custoAcucar, caso.margemAcucar, caso.precoAcucar);
        int tag = 0;
        importaNaTela(arquivo({.numero = ++numero}), {PromptAnswer::Sim, PromptAnswer::Sim}, &tag);
        ASSERT_EQ(tag, 1);
        // the price is kept (6,67, not 6,6665; 7,00, not 6,9998) where the cost is the same,
        // and the item the invoice stored says what the product got
        EXPECT_EQ(texto(QStringLiteral(
                      "select (select string_agg(mat_008::numeric(15,4)::text, ';' order by mat_001)"
                      " from materiais where emp_001 = 1 and mat_001 in (1, 2)) || '|' ||"
                      " (select string_agg(valor_venda::numeric(15,4)::text, ';' order by item)"
                      " from nota_entrada_item)")),
                  QString::fromUtf8(caso.precos));
        apagaImportadas();
    }
}

}  // namespace
}  // namespace qvx::test
