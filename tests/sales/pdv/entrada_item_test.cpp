// The item side of the point of sale: the code syntax, the lookup by the code without its
// leading zeros, the checks in their order, the prices (wholesale, promotion) and the
// scale and weighed labels, on a real database and a scale on a pseudo-terminal.
#include <QDoubleSpinBox>

#include "platform/ean13_check_digit.h"
#include "platform/dispositivos/modelo_balanca.h"
#include "sales/pdv/codigo_pdv.h"
#include "sales/pdv/regras_item_pdv.h"
#include "sales/seletores/frm_venda_selecao_preco.h"
#include "shell/forms/grade_model.h"
#include "shell/postings/preco_item.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "support/fake_balanca.h"
#include "pdv_fixture.h"

namespace qvx::pdv::teste {
namespace {

using Tipo = CodigoDigitado::Tipo;

TEST(CodigoPdv, TextsBecomeQuantityAndCode)
{
    // Thirteen digits in all, starting with 2, with a product code four digits wide; the empty
    // mask means it is built from those widths.
    const ConfigEtiqueta etiqueta{13, 2, 4, {}};
    // A quantity typed before the asterisk wins over the one from F12: "2,5*12" with 7 pending
    // gives 2.5. A plain code takes the F12 quantity, or 1 when that is 0, and loses its
    // surrounding blanks. A label comes back with quantity 0 because its weight is not read at
    // this stage; it must have both the right first digit and the right length.
    struct Caso {
        const char* texto;
        int f12;
        Tipo tipo;
        double quantidade;
        const char* codigo;
    } casos[] = {
        {"1234", 0, Tipo::Simples, 1, "1234"},
        {" 1234 ", 4, Tipo::Simples, 4, "1234"},
        {"3*0001234", 0, Tipo::Multiplicado, 3, "0001234"},
        {"2,5*12", 7, Tipo::Multiplicado, 2.5, "12"},
        {"2001234012505", 0, Tipo::Etiqueta, 0, "2001234012505"},
        {"7001234012505", 0, Tipo::Simples, 1, "7001234012505"},  // not the label's first digit
        {"200123401250", 0, Tipo::Simples, 1, "200123401250"},    // not the label's length
    };
    for (const Caso& c : casos) {
        const Interpretacao i = InterpretaCodigo(QString::fromLatin1(c.texto), etiqueta, c.f12);
        // The checks below dereference the optional, so the test has to stop here when the text
        // was refused.
        ASSERT_TRUE(i.codigo) << c.texto;
        EXPECT_EQ(i.codigo->tipo, c.tipo) << c.texto;
        EXPECT_DOUBLE_EQ(i.codigo->quantidade, c.quantidade) << c.texto;
        EXPECT_EQ(i.codigo->codigo, QString::fromLatin1(c.codigo)) << c.texto;
    }
    // Blank input is neither a code nor an error: both parts of the result are empty, so the
    // caller has nothing to enter and nothing to report.
    EXPECT_FALSE(InterpretaCodigo(QStringLiteral("   "), etiqueta, 0).codigo);
    EXPECT_TRUE(InterpretaCodigo(QStringLiteral("   "), etiqueta, 0).erro.isEmpty());
    // the quantity before "*" is read as the quantity field reads it, and refused naming it
    const QString soNumeros = QStringLiteral("O campo \"Quantidade\" aceita só números, como 1.234,56.");
    const auto virgula = [](const char* t) {
        return QStringLiteral("O campo \"Quantidade\" não aceita \"%1\": a vírgula separa os decimais (2,50) e o ponto "
                              "só os milhares (1.234,56).")
            .arg(QString::fromLatin1(t));
    };
    // Only the part before the asterisk is judged here, and each kind of fault has its own text:
    // not a number, empty, point used as decimal separator, negative, or more than three decimals.
    const struct {
        const char* texto;
        QString erro;
    } recusas[] = {
        {"x*12", soNumeros},
        {"*12", QStringLiteral("Preencha o campo \"Quantidade\" com um número, como 1.234,56.")},
        {"1,2,3*12", soNumeros},
        {"0.500*12", virgula("0.500")},
        {"2.50*12", virgula("2.50")},
        {"1.5*12", virgula("1.5")},
        {"-2*12", QStringLiteral("O campo \"Quantidade\" não aceita números negativos.")},
        {"0,0005*12", QStringLiteral("O campo \"Quantidade\" aceita no máximo 3 casas decimais.")},
    };
    for (const auto& r : recusas) {
        const Interpretacao i = InterpretaCodigo(QString::fromLatin1(r.texto), etiqueta, 0);
        EXPECT_FALSE(i.codigo) << r.texto;
        EXPECT_EQ(i.erro, r.erro) << r.texto;
    }
    // The counterpart of the refusals above: a point followed by exactly three digits after a
    // leading 1 is valid grouping, while "0.500" is not.
    const Interpretacao milhar = InterpretaCodigo(QStringLiteral("1.000*12"), etiqueta, 0);
    ASSERT_TRUE(milhar.codigo);
    EXPECT_DOUBLE_EQ(milhar.codigo->quantidade, 1000.0);  // a thousand, written the Brazilian way
    // Stripping removes every leading zero, so a code made only of zeros becomes empty instead of
    // "0".
    EXPECT_EQ(CodigoSemZeros(QStringLiteral("0001234")), "1234");
    EXPECT_EQ(CodigoSemZeros(QStringLiteral("0000")), "");
}

TEST(CodigoPdv, LabelMaskComesFromTheWidthsWhenNotSet)
{
    // The mask is the first digit, the product code as C, P for what is left, and the check digit
    // V. With a code of 4 that is 1 + 4 + 7 + 1 = 13; with 6 it is 1 + 6 + 5 + 1 = 13. A mask that
    // is set is returned as it stands, even when its five C disagree with the configured width of
    // 4.
    EXPECT_EQ(MascaraEtiqueta({13, 2, 4, {}}), "2CCCCPPPPPPPV");
    EXPECT_EQ(MascaraEtiqueta({13, 2, 6, {}}), "2CCCCCCPPPPPV");
    EXPECT_EQ(MascaraEtiqueta({13, 2, 4, QStringLiteral("2CCCCCTTTTTTV")}), "2CCCCCTTTTTTV");
}

TEST(RegrasItemPdv, LimitsTareAndWholesale)
{
    // Both ends are accepted: 0.001 and 999999. Zero fails as well, which matters for a weight
    // equal to its tare, since the net quantity is then 0.
    for (auto [q, valida] : {std::pair{0.0005, false}, {0.001, true}, {999999.0, true}, {1000000.0, false}, {0.0, false}})
        EXPECT_EQ(QuantidadeValida(q), valida) << q;
    for (auto [v, valido] : {std::pair{0.0, false}, {-1.0, false}, {0.01, true}, {99999999.0, true}, {100000000.0, false}})
        EXPECT_EQ(ValorUnitarioValido(v), valido) << v;
    // net of the tare only when the weight reaches it
    EXPECT_DOUBLE_EQ(QuantidadeLiquidaBalanca(1.250, 0.050), 1.2);
    // A reading below the tare is returned unchanged instead of going negative: 0.040 stays 0.040.
    // At exactly the tare the subtraction applies and gives 0.
    EXPECT_DOUBLE_EQ(QuantidadeLiquidaBalanca(0.040, 0.050), 0.040);
    EXPECT_DOUBLE_EQ(QuantidadeLiquidaBalanca(0.050, 0.050), 0.0);
    EXPECT_DOUBLE_EQ(QuantidadeLiquidaBalanca(1.250, 0), 1.250);

    ProdutoPdv p;
    p.estoque = 2;
    // Without the prohibition the balance is not looked at. With it, something has to remain: 2 -
    // 2 leaves 0 and is refused, 2 - 1.999 leaves 0.001 and passes.
    EXPECT_TRUE(EstoquePermite(p, 2));
    p.proibe_estoque_negativo = true;
    EXPECT_FALSE(EstoquePermite(p, 2));  // reaching exactly zero is refused too
    EXPECT_TRUE(EstoquePermite(p, 1.999));

    p.b_venda_atacado = true;
    p.quantidade_atacado = 10;
    p.valor_atacado = 7;
    p.quantidade_na_venda = 5.6;  // rounds to 6
    // What the sale already holds counts towards the wholesale quantity: 6 + 4 reaches 10 and
    // gives the price 7, while 6 + 3 = 9 stays at the list price 10. Unrounded, 5.6 + 4 would fall
    // short. With the product's wholesale flag off, even 40 units keep the list price.
    EXPECT_DOUBLE_EQ(PrecoUnitario(p, 10, 4), 7);
    EXPECT_DOUBLE_EQ(PrecoUnitario(p, 10, 3), 10);
    p.b_venda_atacado = false;
    EXPECT_DOUBLE_EQ(PrecoUnitario(p, 10, 40), 10);
}

class EntradaItem : public PdvFixture {
protected:
    std::unique_ptr<TfrmPDV> pdv()
    {
        auto f = abre();
        // An EXPECT, because gtest's ASSERT macros return without a value and so compile only in
        // functions returning void.
        EXPECT_NE(f, nullptr);
        return f;
    }
};

TEST_F(EntradaItem, CodeMatchesWithoutLeadingZerosAndTotalsFollow)
{
    // The typed code has leading zeros in both rounds while the stored one has them only in the
    // second, so the zeros must be disregarded on both sides of the comparison.
    for (const char* guardado : {"1234", "0001234"}) {
        testConnection().exec(QStringLiteral("update materiais set mat_004 = :c where mat_001 = 1"),
                              {{"c", QString::fromLatin1(guardado)}});
        auto f = pdv();
        digita(*f, QStringLiteral("3*0001234"));
        // The text holds product, quantity, unit price and total for each item. Here 3 x 10 = 30;
        // with the second product at 8 the sale comes to 38.
        EXPECT_EQ(itens(f->id_venda()), "1:3:10:30") << guardado;
        EXPECT_TRUE(f->edCodigo->text().isEmpty());
        digita(*f, QStringLiteral("5678"));
        EXPECT_EQ(itens(f->id_venda()), "1:3:10:30 2:1:8:8") << guardado;
        EXPECT_DOUBLE_EQ(numero("select ven_009 from venda where ven_001 = :v", {{"v", f->id_venda()}}), 38);
        EXPECT_EQ(f->qrVendaItem->rowCount(), 2);
        EXPECT_EQ(f->lbTotalVenda->text(), "R$ 38,00");
        EXPECT_TRUE(mensagens().isEmpty());
        execSql(QStringLiteral("update venda set sit_001 = 1"));  // closed: the terminal is free again
    }
}

// The quantity field shows the typed quantity whole: a fractional one with three decimals (a
// weighed cheese typed as "0,450*"), a whole count with two.
TEST_F(EntradaItem, TheQuantityShownIsTheQuantityTyped)
{
    // Each row gives the typed text, the text expected in the field and the stored item. The
    // decimals follow the value: 1,5 is shown as 1,500 but 2 as 2,00. The smallest quantity still
    // makes a cent: 0,001 x 10 = 0,01.
    const struct {
        const char* digitado;
        const char* mostrado;
        const char* item;
    } casos[] = {{"0,450*1234", "0,450", "1:0.45:10:4.5"}, {"2*1234", "2,00", "1:2:10:20"},
                 {"1,5*1234", "1,500", "1:1.5:10:15"},     {"0,001*1234", "0,001", "1:0.001:10:0.01"}};
    for (const auto& c : casos) {
        auto f = pdv();
        digita(*f, QString::fromLatin1(c.digitado));
        EXPECT_EQ(f->edQuantidade->text(), QString::fromLatin1(c.mostrado)) << c.digitado;
        EXPECT_EQ(itens(f->id_venda()), c.item) << c.digitado;
        // Closes the sale so that the form opened in the next round starts without an open one.
        execSql(QStringLiteral("update venda set sit_001 = 1"));
    }
}

TEST_F(EntradaItem, F12QuantityIsUsedOnceForThePlainCode)
{
    auto f = pdv();
    // The 4 applies to the first code only. The second entry is back to one unit and becomes an
    // item of its own rather than adding to the first.
    f->QuantidadePrimeiro();
    f->edQuantidade->setValue(4);
    digita(*f, QStringLiteral("1234"));
    digita(*f, QStringLiteral("1234"));
    EXPECT_EQ(itens(f->id_venda()), "1:4:10:40 1:1:10:10");
}

TEST_F(EntradaItem, AnOpenPriceFieldWaitsForEnterUnlessTheCodeHadAQuantity)
{
    // Two permissions are needed to open the price field, the terminal's setting and the user's
    // right. Both are stored before the form is built.
    liga("CKALTERARVALORUNITARIOPDV");
    execSql(QStringLiteral("update usuarios set b_alteracao_precou_venda = true where usu_001 = 7"));
    auto f = pdv();
    EXPECT_TRUE(f->edValorUnitario->isEnabled());
    digita(*f, QStringLiteral("1234"));
    // The product is found and its description shown, but no item exists until EntraValorUnitario
    // confirms the price. A code typed with a quantity skips this wait and goes in at the list
    // price of 10.
    EXPECT_EQ(itens(f->id_venda()), "");
    EXPECT_EQ(f->lbDescricao->text(), "ARROZ");
    f->edValorUnitario->setValue(12.5);
    f->EntraValorUnitario();
    digita(*f, QStringLiteral("2*1234"));
    EXPECT_EQ(itens(f->id_venda()), "1:1:12.5:12.5 1:2:10:20");

    // without the user's right only a product that demands it opens the field
    execSql(QStringLiteral("update usuarios set b_alteracao_precou_venda = false where usu_001 = 7;"
                           "update materiais set b_exige_alterar_preco_venda = true where mat_001 = 2"));
    execSql(QStringLiteral("update venda set sit_001 = 1"));
    auto g = pdv();
    EXPECT_FALSE(g->edValorUnitario->isEnabled());
    digita(*g, QStringLiteral("1234"));
    digita(*g, QStringLiteral("5678"));
    EXPECT_EQ(itens(g->id_venda()), "1:1:10:10");
    // A price of 0 is refused without dropping the pending product: the next confirmation, at 9.9,
    // inserts it without the code being typed again.
    g->edValorUnitario->setValue(0);
    g->EntraValorUnitario();
    EXPECT_EQ(mensagens(), QStringList{"Valor unitário inválido!"});
    g->edValorUnitario->setValue(9.9);
    g->EntraValorUnitario();
    EXPECT_EQ(itens(g->id_venda()), "1:1:10:10 2:1:9.9:9.9");
}

TEST_F(EntradaItem, TermPriceIsOfferedWhenItDiffersFromTheListPrice)
{
    liga("CKUTILIZAPRECOAPRAZOPDV");
    // Product 1 has a list price of 10 and a term price of 12, so there is a choice; product 2 has
    // 8 in both. Just one dialog may open for the two codes.
    execSql(QStringLiteral("update materiais set valor_tabela2 = 12 where mat_001 = 1;"
                           "update materiais set valor_tabela2 = 8 where mat_001 = 2"));
    auto f = pdv();
    // Queued before the code is typed, because the choice opens while digita is running. Row 1 of
    // the grid is the term price, giving 2 x 12 = 24.
    modal_.answerAs<TfrmVendaSelecaoPreco>([](TfrmVendaSelecaoPreco& d) {
        d.cxGrid1->setCurrentIndex(d.dsGrade->index(1, 0));  // "A prazo"
        d.Confirma();
    });
    digita(*f, QStringLiteral("2*1234"));
    digita(*f, QStringLiteral("5678"));  // the same price twice: nothing to choose
    EXPECT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(itens(f->id_venda()), "1:2:12:24 2:1:8:8");
}

TEST_F(EntradaItem, ProductsThatCannotBeSoldAreRefused)
{
    auto f = pdv();
    // The cases run in order on the same database and their preparations add up. The last one
    // first gives the unit back to product 1 and then empties the size table, so that the missing
    // size alone is what hides the product.
    struct Caso {
        const char* preparo;
        const char* codigo;
        const char* mensagem;
    } casos[] = {
        {"", "900", "Não foi possível fazer a venda desse produto, pois se encontra inativo!"},
        {"", "901", "Produto não encontrado!"},  // state 2
        {"", "4711", "Produto não encontrado!"},
        {"update materiais set uni_001 = null where mat_001 = 1", "1234", "Produto não encontrado!"},
        {"update materiais set uni_001 = 1 where mat_001 = 1; delete from desc_tamanho_material",
         "1234", "Produto não encontrado!"},
    };
    for (const Caso& c : casos) {
        if (*c.preparo)
            execSql(QString::fromLatin1(c.preparo));
        digita(*f, QString::fromLatin1(c.codigo));
        // mensagens hands over what was shown since it was last called, so each round sees one
        // message of its own.
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(c.mensagem)}) << c.codigo;
    }
    // Counted over the whole table, so an item written and then cancelled would show up too.
    EXPECT_EQ(inteiro("select count(*) from vendaitem"), 0);
}

TEST_F(EntradaItem, QuantityPriceAndStockLimits)
{
    // BRINDE has a price of 0, below the lowest accepted, and JOIA has exactly the highest
    // accepted. Product 2 receives a stock of 2 for the check at the end.
    execSql(QStringLiteral("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, sit_001) values "
                           "  (5, 1, 'BRINDE', '50', 0, 1, 4), (6, 1, 'JOIA', '60', 99999999, 1, 4);"
                           "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
                           "  values (2, 1, 1, 2);"));
    auto f = pdv();
    digita(*f, QStringLiteral("0,0005*1234"));
    digita(*f, QStringLiteral("1000000*1234"));
    digita(*f, QStringLiteral("50"));
    // a fourth decimal is refused as the quantity field refuses it, naming the field
    EXPECT_EQ(mensagens(), (QStringList{"O campo \"Quantidade\" aceita no máximo 3 casas decimais.", "Quantidade inválida!",
                                        "Valor unitário inválido!"}));
    digita(*f, QStringLiteral("60"));
    digita(*f, QStringLiteral("0,001*1234"));
    EXPECT_EQ(itens(f->id_venda()), "6:1:99999999:99999999 1:0.001:10:0.01");

    // negative stock forbidden: the balance of 2 may not reach 0
    execSql(QStringLiteral("update empresas set config_vende_estoque_negativo = true where emp_001 = 1"));
    digita(*f, QStringLiteral("2*5678"));
    EXPECT_EQ(mensagens(), QStringList{"Produto com estoque negativo, verifique..."});
    // One unit leaves a balance of 1 and is accepted, right after two units were refused for
    // leaving 0.
    digita(*f, QStringLiteral("5678"));
    EXPECT_EQ(itens(f->id_venda()), "6:1:99999999:99999999 1:0.001:10:0.01 2:1:8:8");
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(EntradaItem, WholesaleRepricesTheSaleAndCancellingFallsBack)
{
    execSql(QStringLiteral("update materiais set b_venda_atacado = true, quantidade_atacado = 10, valor_atacado = 7 "
                           "where mat_001 = 1"));
    auto f = pdv();
    digita(*f, QStringLiteral("6*1234"));
    digita(*f, QStringLiteral("5678"));
    EXPECT_EQ(itens(f->id_venda()), "1:6:10:60 2:1:8:8");
    // Six units were below the wholesale quantity of 10; four more reach it. Both lines of the
    // product change to 7, although another product stands between them: 42 + 8 + 28 = 78.
    digita(*f, QStringLiteral("4*1234"));
    EXPECT_EQ(itens(f->id_venda()), "1:6:7:42 2:1:8:8 1:4:7:28");
    EXPECT_DOUBLE_EQ(numero("select ven_009 from venda where ven_001 = :v", {{"v", f->id_venda()}}), 78);

    // the cursor stands on the last item, the second entry of the wholesale product
    prompt_->answer(PromptAnswer::Sim);
    // Cancelling the line of four leaves six, below 10, so the remaining line must go back to 10:
    // 60 + 8 = 68.
    f->CancelaItem();
    EXPECT_EQ(mensagens(), QStringList{"Confirma a exclusão do item?"});
    EXPECT_EQ(itens(f->id_venda()), "1:6:10:60 2:1:8:8");
    // A cancelled item is not deleted: its row stays with state 2 and the user who cancelled it,
    // here the cashier, 7. The item list and the form's grid leave it out.
    EXPECT_EQ(inteiro("select id_usuario_cancelamento from vendaitem where sit_001 = 2"), 7);
    EXPECT_DOUBLE_EQ(numero("select ven_009 from venda where ven_001 = :v", {{"v", f->id_venda()}}), 68);
    EXPECT_EQ(f->qrVendaItem->rowCount(), 2);
}

TEST_F(EntradaItem, ItemCancelAsksTheManagerWhenRequired)
{
    liga("CKEXIGIRSENHACANCELAMENTOITENSPDV");
    auto f = pdv();
    // With a sale that has no items the refusal comes first: no identification dialog is queued
    // here, so none may open.
    f->NovaVenda();
    f->CancelaItem();
    EXPECT_EQ(mensagens(), QStringList{"Esta venda não possui itens!"});
    digita(*f, QStringLiteral("1234"));
    // Closing the identification dialog without confirming leaves the item in the sale.
    modal_.answer([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    f->CancelaItem();
    EXPECT_EQ(itens(f->id_venda()), "1:1:10:10");
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText(QStringLiteral("gerente"));
        c.edSenha->setText(QStringLiteral("g"));
        c.btConfirmaClick();
    });
    // A confirmed identification does not replace the usual question, so both answers are queued
    // before CancelaItem runs.
    prompt_->answer(PromptAnswer::Sim);
    f->CancelaItem();
    EXPECT_EQ(itens(f->id_venda()), "");
    // The item records user 8, who identified himself, and not the cashier who has the till open.
    EXPECT_EQ(inteiro("select id_usuario_cancelamento from vendaitem"), 8);
}

TEST_F(EntradaItem, PromotionIsPricedThroughTheItemDiscount)
{
    // Every weekday is switched on so that the promotion applies on whichever day the test runs.
    // It covers category 2, which is SUCO's.
    execSql(QStringLiteral("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, cat_001, sit_001) "
                           "values (7, 1, 'SUCO', '70', 3.33, 1, 2, 4);"
                           "insert into promocao (id_empresa, id_categoria, desconto, tipo_pdv, dia_seg, dia_ter, dia_qua, "
                           "  dia_qui, dia_sex, dia_sab, dia_dom) values (1, 2, 12.5, true, true, true, true, true, true, "
                           "  true, true);"));
    double desconto = 0, total = 0;
    // The expected values come from the shared calculation instead of literals, because 12.5% of 3
    // x 3.33 = 9.99 is 1.24875 and has to be rounded. The stored item must round in the same way.
    CalculaDescontoItem(12.5, 3, 3.33, 0, desconto, total);
    auto f = pdv();
    digita(*f, QStringLiteral("3*70"));
    digita(*f, QStringLiteral("1234"));  // another category: no promotion
    EXPECT_DOUBLE_EQ(numero("select desconto from vendaitem where mat_001 = 7"), desconto);
    EXPECT_DOUBLE_EQ(numero("select ite_005 from vendaitem where mat_001 = 7"), total);
    EXPECT_DOUBLE_EQ(numero("select desconto from vendaitem where mat_001 = 1"), 0);
    EXPECT_DOUBLE_EQ(numero("select ven_009 from venda where ven_001 = :v", {{"v", f->id_venda()}}), total + 10);
}

TEST_F(EntradaItem, WeighedLabelIsSplitAndInsertedAtOnce)
{
    numeroConfig("EDBALANCALARGURACODIGOBARRAS", 13);
    numeroConfig("EDBALANCACODIGOBARRASDIGITOINICIAL", 2);
    numeroConfig("EDBALANCALARGURACODIGOPRODUTO", 4);
    liga("CKALTERARVALORUNITARIOPDV");  // the price field would otherwise wait for Enter
    // The product is marked as weighed and given a tare of 0.05 on purpose: if the label went
    // through the tare, the quantity would be 1.2 instead of 1.25.
    execSql(QStringLiteral("update usuarios set b_alteracao_precou_venda = true where usu_001 = 7;"
                           "update materiais set b_peso_balanca = true, tara_balanca = 0.05 where mat_001 = 1"));
    // Split by the configured widths this is 2, the code 1234 and 0001250, a weight in
    // thousandths: 1.250 x 10 = 12.50. The thirteenth digit is computed and appended on the next
    // line.
    const QString doze = QStringLiteral("212340001250");
    const QString etiqueta = doze + QString::number(ean13CheckDigit(doze));
    auto f = pdv();
    digita(*f, etiqueta);
    // the label's weight as printed: no tare, no scale
    EXPECT_EQ(itens(f->id_venda()), "1:1.25:10:12.5");
    EXPECT_EQ(f->edQuantidade->decimals(), 3);
    EXPECT_EQ(f->edQuantidade->text(), "1,250");
    // Adding one modulo 10 gives a single digit that is sure to differ from the right one, so only
    // the check digit is wrong.
    digita(*f, doze + QString::number((ean13CheckDigit(doze) + 1) % 10));
    EXPECT_EQ(mensagens(), QStringList{"Digito verificador do código EAN13 inválido!"});
}

// Puts a simulated scale behind the point of sale. The settings name its port, so they are written
// before a test opens the form; the member is built before SetUp and its port is already known
// there.
class BalancaNoPdv : public EntradaItem {
protected:
    void SetUp() override
    {
        EntradaItem::SetUp();
        liga("CKUTILIZABALANCA");
        // The model is stored as the number of its enum value, so renumbering ModeloBalanca would
        // change what this setting means.
        numeroConfig("CBBALANCAMODELO", int(dispositivos::ModeloBalanca::balFilizola));
        numeroConfig("EDBALANCATIMEOUT", 300);
        GravaStringConfig(QStringLiteral("CBBALANCAPORTASERIAL"), QString::fromStdString(balanca_.porta()),
                          settings::caminhoConfiguracaoTerminal());
        execSql(QStringLiteral("update materiais set b_peso_balanca = true, tara_balanca = 0.05 where mat_001 = 1"));
    }
    test::FakeBalanca balanca_;
};

TEST_F(BalancaNoPdv, WeightLessTheTareIsTheQuantity)
{
    auto f = pdv();
    // The reply is prepared before the code is typed, since the weight is read during the entry.
    // 1250 becomes 1.250, less the tare of 0.050 gives 1.2, and x 10 is 12.00.
    balanca_.responder(test::FakeBalanca::peso(1250));
    digita(*f, QStringLiteral("1234"));
    // A reading of 0.040 is kept whole and sold as 0.04 x 10 = 0.40.
    balanca_.responder(test::FakeBalanca::peso(40));  // below the tare: as read
    digita(*f, QStringLiteral("1234"));
    EXPECT_EQ(itens(f->id_venda()), "1:1.2:10:12 1:0.04:10:0.4");
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(BalancaNoPdv, EachReadingCodeGivesItsText)
{
    const QString lead = QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\r\n");
    // Each reply is paired with the reason expected after the common lead. A weight of zero and no
    // reply at all share one text, while bytes that form no valid frame count as a communication
    // error.
    const std::pair<std::string, QString> casos[] = {
        {test::FakeBalanca::quadro("IIIII"), "Peso instável. Faça outra leitura"},
        {test::FakeBalanca::quadro("NNNNN"), "Peso negativo"},
        {test::FakeBalanca::quadro("SSSSS"), "Sobrepeso"},
        {test::FakeBalanca::peso(0), "Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)"},
        {"", "Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)"},
        {"\x7f\x13@@@@@@", "Erro de comunicação! Verifique se a balança está ligada e conectada ao computador e se as "
                           "configurações estão corretas."},
    };
    auto f = pdv();
    // One form serves all the replies, so a failed reading must leave it ready for the next code:
    // the field is emptied and no item is written.
    for (const auto& [resposta, motivo] : casos) {
        balanca_.responder(resposta);
        digita(*f, QStringLiteral("1234"));
        EXPECT_EQ(mensagens(), QStringList{lead + motivo});
        EXPECT_TRUE(f->edCodigo->text().isEmpty());
    }
    EXPECT_EQ(itens(f->id_venda()), "");
    // A code outside the known readings is given to the function directly, to check that it falls
    // back to the general text instead of an empty reason.
    EXPECT_EQ(TextoSemPesoBalanca(-5), lead + "Erro não identificado! Verifique se a balança está ligada e conectada "
                                              "ao computador e se as configurações estão corretas.");
}

TEST_F(BalancaNoPdv, AFailingPortIsReportedWithTheScaleError)
{
    // Replaces the port written by SetUp with a path that does not exist, before the form is
    // opened.
    GravaStringConfig(QStringLiteral("CBBALANCAPORTASERIAL"), terminal_.path(QStringLiteral("nao-existe")),
                      settings::caminhoConfiguracaoTerminal());
    auto f = pdv();
    digita(*f, QStringLiteral("1234"));
    const QStringList t = mensagens();
    ASSERT_EQ(t.size(), 1);
    // Only the beginning and the end of the message are compared; the detail between them is left
    // open. The end has to name the error class, and the product must not be entered without a
    // weight.
    EXPECT_TRUE(t[0].startsWith("Erro ao obter o peso da balança! Verifique se a balança está ligada e conectada ao "
                                "computador e se as configurações estão corretas.\r\n"))
        << t[0].toStdString();
    EXPECT_TRUE(t[0].endsWith("(EDispositivoErro)")) << t[0].toStdString();
    EXPECT_EQ(itens(f->id_venda()), "");
}

}  // namespace
}  // namespace qvx::pdv::teste
