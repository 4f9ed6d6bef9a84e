// The size picker and the picker of the sales on hold.

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "sales/seletores/frm_pesquisavendabalcao1.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/seletores/venda_em_espera.h"
#include "seletores.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_model.h"

namespace qvx {
namespace {

using test::execSql;
using test::texto;

// Four products, one per case: 1 has every size priced and G as default, 2 has no usable price
// (zeros and one null), 3 has prices but a null default, and 4 belongs to company 2 while the
// login is on company 1.
class SelecaoTamanho : public teste::Seletores {
protected:
    void SetUp() override
    {
        // The base set-up goes first: it connects and resets the companies that the rows below
        // refer to by number.
        Seletores::SetUp();
        execSql(QStringLiteral(
            "insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, "
            "  tamanho_extra) values (1, 'Pequena', 'Média', 'Grande', 'Gigante', 'Família'),"
            "  (2, 'P2', 'M2', 'G2', 'GG2', 'E2');"
            "insert into materiais (mat_001, emp_001, mat_003, b_venda_tamanho, tamanho_padrao, valor_tam_p, "
            "  valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra) values "
            "  (1, 1, 'PIZZA', true, 'G', 30, 40, 50, 60, 70),"
            "  (2, 1, 'PIZZA SEM PREÇO', true, 'M', 0, 0, 0, 0, null),"
            "  (3, 1, 'SEM PADRAO', true, null, 1, 2, 3, 4, 5),"
            "  (4, 2, 'DA OUTRA EMPRESA', true, 'M', 1, 1, 1, 1, 1)"));
    }

    // Flattens the grid to one "code|name|price" string per row, so that a single comparison
    // covers which sizes are listed, their order and their format. The code is taken with valor(),
    // the other two with data(), the text the view displays: a stored 30 comes out as
    // "P|Pequena|R$ 30,00".
    static QStringList linhas(TfrmVendaSelecaoTamanho& d)
    {
        QStringList l;
        for (int r = 0; r < d.dsGrade->rowCount(); ++r)
            l << d.dsGrade->valor(r, 2).toString() + "|" + d.dsGrade->data(d.dsGrade->index(r, 3)).toString() + "|"
                     + d.dsGrade->data(d.dsGrade->index(r, 4)).toString();
        return l;
    }
};

TEST_F(SelecaoTamanho, TheDefaultSizeIsCurrentAndEnterReturnsIt)
{
    std::unique_ptr<TfrmVendaSelecaoTamanho> d(TfrmVendaSelecaoTamanho::Create(nullptr, 1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lbDescricao->text(), QStringLiteral("PIZZA"));
    EXPECT_EQ(linhas(*d), (QStringList{"P|Pequena|R$ 30,00", "M|Média|R$ 40,00", "G|Grande|R$ 50,00",
                                       "GG|Gigante|R$ 60,00", "E|Família|R$ 70,00"}));
    d->show();
    // The rows run P, M, G, GG, E, so the default G is row 2.
    EXPECT_EQ(d->cxGrid1->currentIndex().row(), 2);
    // Without an active window Qt may report no focus widget at all, as on a headless run; only
    // focus on some other widget counts as a failure.
    EXPECT_TRUE(d->cxGrid1->hasFocus() || !QApplication::focusWidget()) << "the grid takes the focus";
    QTest::keyClick(d->cxGrid1, Qt::Key_Return);
    EXPECT_EQ(d->Tag(), 1);
    // The result is the size's code, not the name "Grande" shown beside it.
    EXPECT_EQ(d->tamanho, QStringLiteral("G"));
}

TEST_F(SelecaoTamanho, OnlyTheSizesWithAPriceAreOffered)
{
    // a size priced 0,00 would be sold for nothing: it is not offered, nor is a product
    // without any priced size
    EXPECT_EQ(TfrmVendaSelecaoTamanho::Create(nullptr, 2), nullptr);
    // Product 2 holds 0 in four sizes and null in the fifth, so this one message covers both ways
    // of having no price.
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Nenhum tamanho deste produto possui preço!")});
    // One price is enough to make the product selectable. The default stays M, still at 0, so the
    // dialog has to fall back to the first row it lists.
    execSql(QStringLiteral("update materiais set valor_tam_gg = 65 where mat_001 = 2"));
    std::unique_ptr<TfrmVendaSelecaoTamanho> d(TfrmVendaSelecaoTamanho::Create(nullptr, 2));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(linhas(*d), QStringList{"GG|Gigante|R$ 65,00"});
    EXPECT_EQ(d->cxGrid1->currentIndex().row(), 0);  // the default size has no price
    // The signal is emitted directly, which exercises the double-click handler without depending
    // on where the row is painted.
    Q_EMIT d->cxGrid1->doubleClicked(d->dsGrade->index(0, 0));
    EXPECT_EQ(d->Tag(), 1);
    EXPECT_EQ(d->tamanho, QStringLiteral("GG"));
}

TEST_F(SelecaoTamanho, WithoutADefaultTheFirstRowIsCurrentAndCancelReturnsNothing)
{
    std::unique_ptr<TfrmVendaSelecaoTamanho> d(TfrmVendaSelecaoTamanho::Create(nullptr, 3));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cxGrid1->currentIndex().row(), 0);
    d->btCancelar->click();
    EXPECT_EQ(d->Tag(), 0);
    // A row was current when the dialog was cancelled, yet tamanho stays empty: the choice is
    // handed over only on confirmation.
    EXPECT_EQ(d->tamanho, QString());
}

TEST_F(SelecaoTamanho, AProductTheCompanyLacksOpensNoDialog)
{
    // Product 4 exists in company 2 and 99 exists nowhere; both must give the same answer.
    for (const int produto : {4, 99}) {
        EXPECT_EQ(TfrmVendaSelecaoTamanho::Create(nullptr, produto), nullptr);
        ASSERT_EQ(prompt_->calls().size(), 1);
        EXPECT_EQ(prompt_->calls()[0].text, QStringLiteral("Produto não encontrado!"));
        EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
        EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Informacao);
        // Without this the second pass would find two recorded calls and fail the size check
        // above.
        prompt_->clear();
    }
}

// Five sales of which just 1 and 3 qualify: they are in company 1 with sit_001 at 21, the value
// these tests treat as on hold. Sale 2 (state 0), sale 5 (state 1) and sale 4 (company 2) must
// stay out of reach.
class VendaEmEspera : public teste::Seletores {
protected:
    void SetUp() override
    {
        Seletores::SetUp();
        execSql(QStringLiteral(
            "insert into venda (ven_001, emp_001, ven_024, sit_001, nome_cliente, ven_009, terminal_abertura) values "
            "  (1, 1, 'B', 21, 'BALCÃO ANTIGO', 10, 'CAIXA01'),"
            "  (2, 1, 'B', 0, 'EM DIGITAÇÃO', 20, 'CAIXA01'),"
            "  (3, 1, 'M', 21, 'MESA 4', 30.5, 'GARCOM02'),"
            "  (4, 2, 'B', 21, 'OUTRA EMPRESA', 40, 'CAIXA09'),"
            "  (5, 1, 'B', 1, 'FECHADA', 50, 'CAIXA01')"));
    }

    // Puts the whole table into one string, "sale:company:state:terminal" per row, so that a
    // change to the wrong sale shows up as well as a missing change. Rows are ordered by company
    // first, which is why sale 4 comes after sale 5.
    static QString situacoes()
    {
        return texto(QStringLiteral("select string_agg(concat_ws(':', ven_001, emp_001, sit_001, terminal_abertura), "
                                    "' ' order by emp_001, ven_001) from venda"));
    }
    // What situacoes() gives right after SetUp; a test that must leave the sales alone compares
    // against it.
    static inline const QString kInicio =
        QStringLiteral("1:1:21:CAIXA01 2:1:0:CAIXA01 3:1:21:GARCOM02 5:1:1:CAIXA01 4:2:21:CAIXA09");
};

TEST_F(VendaEmEspera, AHeldTableSaleIsListedLastAndResumedFromTheCounter)
{
    TfrmPesquisavendabalcao1 d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pesquisa Vendas Balcão"));
    EXPECT_EQ(d.btConfirma->text(), QStringLiteral("Finalizar Venda"));
    d.show();
    QStringList listadas;
    for (int r = 0; r < d.dsGrade->rowCount(); ++r)
        listadas << d.dsGrade->valor(r, d.dsGrade->columnIndex("ven_001")).toString() + "|"
                        + d.dsGrade->valor(r, d.dsGrade->columnIndex("nome_cliente")).toString();
    EXPECT_EQ(listadas, (QStringList{"1|BALCÃO ANTIGO", "3|MESA 4"}));
    for (const char* coluna : {"ven_001", "nome_cliente", "ven_009"})
        EXPECT_FALSE(d.cxGrid1->isColumnHidden(d.dsGrade->columnIndex(coluna))) << coluna;
    EXPECT_TRUE(d.cxGrid1->isColumnHidden(d.dsGrade->columnIndex("terminal_abertura")));
    EXPECT_EQ(d.cxGrid1->currentIndex().row(), 1) << "the newest held sale";

    // The answer is queued before the click because the question is asked, and answered, inside
    // the click handler.
    prompt_->answer(PromptAnswer::Sim);
    d.btConfirma->click();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Deseja realmente retornar a essa venda?")});
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(d.ven_001(), 3);
    EXPECT_EQ(d.emp_001(), 1);
    // Compared with kInicio, only sale 3 differs: its state goes from 21 to 0.
    EXPECT_EQ(situacoes(),
              QStringLiteral("1:1:21:CAIXA01 2:1:0:CAIXA01 3:1:0:GARCOM02 5:1:1:CAIXA01 4:2:21:CAIXA09"))
        << "state 0, the terminal unchanged";
}

TEST_F(VendaEmEspera, CancellingChangesNothing)
{
    {
        TfrmPesquisavendabalcao1 d(nullptr);
        d.show();
        d.btCancelar->click();
        EXPECT_EQ(d.Tag(), 0);
    }
    {
        TfrmPesquisavendabalcao1 d(nullptr);
        d.show();
        prompt_->answer(PromptAnswer::Nao);
        d.btConfirma->click();
        // Answering no does not return to the list: the dialog closes with the same Tag as a
        // cancel.
        EXPECT_EQ(d.Tag(), 0);
        EXPECT_FALSE(d.isVisible());
    }
    // Checked once after both dialogs, so a write by either way out would be seen here.
    EXPECT_EQ(situacoes(), kInicio);
}

TEST_F(VendaEmEspera, WithoutHeldSalesTheDialogSaysSoAndCloses)
{
    // Sale 4 of company 2 is still on hold, so the empty list also shows that the dialog filters
    // by company.
    execSql(QStringLiteral("update venda set sit_001 = 1 where emp_001 = 1"));
    TfrmPesquisavendabalcao1 d(nullptr);
    d.show();
    EXPECT_EQ(d.dsGrade->rowCount(), 0);
    d.btConfirma->click();
    // Exactly one call: with nothing listed, the question about resuming the sale is not asked.
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(prompt_->calls()[0].text, QStringLiteral("Não existe vendas a serem fechadas! "));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Pergunta);
    EXPECT_EQ(d.Tag(), 0);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(VendaEmEspera, OfTwoTerminalsResumingOneSaleExactlyOneGetsIt)
{
    // A second connection stands for the other terminal; the calls without a connection argument
    // use the program's own. The two attempts run one after the other, so what is tested is that
    // the second sees the state already changed from 21 to 0.
    db::Connection outroTerminal;
    outroTerminal.open(test::testDatabaseSettings());
    const bool primeiro = RetomaVendaEmEspera(1, 1, outroTerminal);
    const bool segundo = RetomaVendaEmEspera(1, 1);
    EXPECT_TRUE(primeiro);
    EXPECT_FALSE(segundo);
    EXPECT_FALSE(RetomaVendaEmEspera(2, 1)) << "a sale that is not on hold";
    EXPECT_FALSE(RetomaVendaEmEspera(4, 1)) << "another company's sale";
    // Sale 1 is the only one changed; the three refused calls left no trace.
    EXPECT_EQ(situacoes(),
              QStringLiteral("1:1:0:CAIXA01 2:1:0:CAIXA01 3:1:21:GARCOM02 5:1:1:CAIXA01 4:2:21:CAIXA09"));
}

TEST_F(VendaEmEspera, TheTerminalThatCameSecondIsToldAndGetsNothing)
{
    TfrmPesquisavendabalcao1 d(nullptr);
    d.show();  // lists 1 and 3, on 3
    db::Connection outroTerminal;
    outroTerminal.open(test::testDatabaseSettings());
    // The sale is taken after the dialog has loaded its list, so the row on screen still shows it
    // as held.
    ASSERT_TRUE(RetomaVendaEmEspera(3, 1, outroTerminal));

    prompt_->answer(PromptAnswer::Sim);
    d.btConfirma->click();
    // The question still comes, since the list is out of date; the loss is found only when the
    // sale is actually claimed, after the yes.
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Deseja realmente retornar a essa venda?"),
                                        QStringLiteral("A venda 3 já foi retomada em outro terminal.")}));
    EXPECT_EQ(d.Tag(), 0);
}

}  // namespace
}  // namespace qvx
