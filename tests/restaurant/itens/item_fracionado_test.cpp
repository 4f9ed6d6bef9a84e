// Fractional items: the three pricing rules, the one size of a composition, the checks
// of adding a part, and the dialog reached through the sales' entry.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "restaurant/itens/frm_venda_item_fracionado.h"
#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurant/restaurante_fixture.h"
#include "restaurant/servicos.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "shell/forms/grade_model.h"

namespace qvx {
namespace {

using restaurante::RegrasItemFracionado;
using restaurante::TfrmVendaItemFracionado;

struct Parte {
    double preco;
    int categoria;
};

struct CasoPreco {
    const char* nome;
    QList<Parte> partes;
    RegrasItemFracionado regras;
    double valor;
    QList<double> unitarios;
    QList<double> cotas;
    bool setenta;
};

TEST(PrecoItemFracionado, TheThreeRules)
{
    const double terco = 10.0 / 3.0;
    const QList<CasoPreco> casos{
        {"maior valor", {{30, 1}, {20, 1}}, {true, false}, 30, {30, 30}, {15, 15}, false},
        {"maior valor, a parte de 30 removida", {{20, 1}}, {true, false}, 20, {20}, {20}, false},
        {"media", {{30, 1}, {20, 1}}, {false, false}, 25, {30, 20}, {15, 10}, false},
        {"media de tres", {{10, 1}, {10, 1}, {11, 1}}, {false, false}, 10.33, {10, 10, 11}, {terco, terco, 11.0 / 3.0},
         false},
        {"70% entre categorias", {{30, 1}, {20, 2}}, {false, true}, 35, {42, 28}, {21, 14}, true},
        {"70% entre categorias com maior valor", {{30, 1}, {20, 2}}, {true, true}, 35, {42, 28}, {17.5, 17.5}, true},
        {"70% numa categoria", {{30, 1}, {20, 1}}, {false, true}, 25, {30, 20}, {15, 10}, false},
        {"70% numa categoria com maior valor", {{30, 1}, {20, 1}}, {true, true}, 25, {30, 20}, {12.5, 12.5}, false},
    };
    for (const CasoPreco& c : casos) {
        QList<ParteItemFracionado> partes;
        for (const Parte& p : c.partes) {
            ParteItemFracionado parte;
            parte.valor_unit_ref = p.preco;
            parte.id_categoria = p.categoria;
            parte.nro_item = 9;
            partes << parte;
        }
        const double valor =
            restaurante::RecalculaItemFracionado(partes, QStringLiteral("G"), QStringLiteral("Grande"), c.regras);
        EXPECT_NEAR(valor, c.valor, 1e-9) << c.nome;
        for (int k = 0; k < partes.size(); ++k) {
            const ParteItemFracionado& p = partes[k];
            EXPECT_EQ(p.nro_item, k + 1) << c.nome;
            EXPECT_NEAR(p.quantidade, 1.0 / partes.size(), 1e-12) << c.nome;
            EXPECT_NEAR(p.valor_unit, c.unitarios[k], 1e-9) << c.nome << " part " << k;
            EXPECT_NEAR(p.valor_fracionado, c.cotas[k], 1e-9) << c.nome << " part " << k;
            EXPECT_EQ(p.b_70pc_valor_unit, c.setenta) << c.nome;
            EXPECT_EQ(p.tamanho, QStringLiteral("G")) << c.nome;
        }
    }
}

class ItemFracionado : public teste::Restaurante {
protected:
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
    EXPECT_FALSE(TfrmVendaSelecaoTamanho::Create(nullptr, 5));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Nenhum tamanho deste produto possui preço!")});
    EXPECT_FALSE(TfrmVendaSelecaoTamanho::Create(nullptr, 999));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Produto não encontrado!")});
}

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
    EXPECT_EQ(d.lbValorItem->text(), QStringLiteral("R$ 24,00"));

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
    d.edValor->setText(QStringLiteral("32,50"));
    d.InserirItem();
    EXPECT_EQ(partes(d), QStringList{"1 CALABRESA 32.5 "}) << "the typed price";
    d.Confirmar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("É necessário informar pelo menos dois itens!")});

    insere(d, QStringLiteral("101"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Item já informado!")});
    for (const char* codigo : {"102", "107", "201"})
        insere(d, QString::fromLatin1(codigo));
    EXPECT_EQ(d.cdsItens.size(), 4);
    insere(d, QStringLiteral("106"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não é possível informar mais itens!")});
    EXPECT_EQ(d.cdsItens.size(), 4);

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
    EXPECT_DOUBLE_EQ(partes->at(0).valor_fracionado, 15.0);
    EXPECT_DOUBLE_EQ(partes->at(1).valor_unit, 30.0);
    EXPECT_EQ(partes->at(1).cod_impressora, 2);
    std::swap(servicosRestaurante(), vazio);
}

}  // namespace
}  // namespace qvx
