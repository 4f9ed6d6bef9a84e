/*
 * Checks the lookup of quotes and platform orders at two levels: the ListaOrcamentos query by
 * itself, and the TfrmConsultaorcamento dialog that shows its rows and lets one be chosen or
 * cancelled. The fixture inserts a small set of rows, several of which differ from a listed one in
 * a single respect, so a dropped filter shows up as an extra id. The dialog tests call its actions
 * directly and read the outcome from Tag, the returned id and the recorded prompts.
 */
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include "sales/orcamentos/consulta_orcamento.h"
#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "sales/orcamentos/orcamento.h"
#include "sales/orcamentos/orcamentos_fixture.h"
#include "shell/forms/grade_model.h"
#include "support/scripted_prompt.h"

namespace qvx::orcamentos {
namespace {

using test::execSql;

class ConsultaOrcamentoTest : public test::OrcamentosFixture {
protected:
    void SetUp() override
    {
        OrcamentosFixture::SetUp();
        // platform orders: 1 listed, 2 of another company, 3 of a missing customer, 4 cancelled
        orcamento(1, 1, 1, 100, 11, nullptr, nullptr);
        // Orders 2 to 4 each differ from order 1 in one argument: the company, a customer that has
        // no record, or the final "I".
        orcamento(2, 2, 1, 100, 11, nullptr, nullptr);
        orcamento(3, 1, 99, 100, 11, nullptr, nullptr);
        orcamento(4, 1, 1, 100, 11, nullptr, nullptr, "I");
        // quotes: pending and expired, closed for the point of sale, closed for an invoice, typed
        orcamento(10, 1, 2, 7, 4, "P", "2026-01-01");
        // Quotes 11 and 12 share situation 11 with order 1; the 7 in place of 100 keeps them out
        // of the platform list, and "P" or "N" decides which closed list they fall in.
        orcamento(11, 1, 3, 7, 11, "P", "2999-01-01");
        orcamento(12, 1, 1, 7, 11, "N", nullptr);
        orcamento(13, 1, 1, 7, 0, nullptr, nullptr);
        // Of these four items the second has quantity 0 and the third total 0, so the dialog
        // should keep the first and the fourth.
        execSql(QStringLiteral("insert into orcamento_item (id_orcamento, id_empresa, item, id_material, quantidade, "
                               "valor_unitario, valor_total) values (1, 1, 1, 1, 2, 5, 10), (1, 1, 2, 2, 0, 5, 0), "
                               "(1, 1, 3, 2, 1, 0, 0), (1, 1, 4, 2, 1, 3, 3)"));
    }

    // Joins the first column in the order the query returns it, so a comparison checks the order
    // of the rows as well as which ones are listed.
    static QString ids(const ModoConsultaOrcamento& modo, CampoBuscaOrcamento campo = CampoBuscaOrcamento::Codigo,
                       const QString& texto = {})
    {
        const db::Result r = ListaOrcamentos(modo, 1, campo, texto);
        QStringList l;
        for (int i = 0; i < r.rowCount(); ++i)
            l << r.text(i, 0);
        return l.join(',');
    }

    test::PromptScope prompt_;
};

TEST_F(ConsultaOrcamentoTest, EachModeListsItsRows)
{
    // Quote 13, with situation 0, appears in none of the four lists.
    EXPECT_EQ(ids(ModoPedidosPlataforma()), "1");
    EXPECT_EQ(ids(ModoPendentes()), "10");
    EXPECT_EQ(ids(ModoFechadosPdv()), "11");
    EXPECT_EQ(ids(ModoFechadosNotaFiscal()), "12");
}

TEST_F(ConsultaOrcamentoTest, SearchByNumberAndByNameAsTyped)
{
    using C = CampoBuscaOrcamento;
    EXPECT_EQ(ids(ModoFechadosPdv(), C::Codigo, "11"), "11");
    EXPECT_EQ(ids(ModoFechadosPdv(), C::Codigo, "onze"), "");
    // The apostrophe must reach the query as data; pasted into the SQL text it would end the
    // literal early.
    EXPECT_EQ(ids(ModoPendentes(), C::Nome, "d'avila"), "10");
    EXPECT_EQ(ids(ModoPendentes(), C::Nome, "100%"), "10");
    EXPECT_EQ(ids(ModoPendentes(), C::Nome, "10_"), "");    // "_" is no wildcard
    EXPECT_EQ(ids(ModoFechadosPdv(), C::Nome, "a_b"), "11");
    // As a wildcard, a lone % would match every name and bring back quote 11.
    EXPECT_EQ(ids(ModoFechadosPdv(), C::Nome, "%"), "");
    EXPECT_EQ(ids(ModoPedidosPlataforma(), C::Nome, "ria si"), "1");
}

TEST_F(ConsultaOrcamentoTest, PlatformDialogTextsItemsAndCancel)
{
    // The last argument selects the platform's orders: with 0 in its place, the same first
    // arguments open the concluded quotes, as the last test does.
    TfrmConsultaorcamento c(nullptr, kFechadoComoVenda, kParaPdv, 100);
    EXPECT_EQ(c.windowTitle(), "Consulta de Pedidos");
    EXPECT_EQ(c.lbCabecalho->text(), "PEDIDOS IFOOD");
    EXPECT_EQ(c.btAlterar->text(), "SELECIONAR (F2)");
    EXPECT_FALSE(c.lbF2->isVisibleTo(&c));
    EXPECT_EQ(c.dsOrcamentos->headerData(0, Qt::Horizontal).toString(), "Pedido");
    EXPECT_TRUE(c.grOrcamentos->isColumnHidden(3));
    // items with quantity or total 0 left out
    ASSERT_EQ(c.dsItens->rowCount(), 2);
    // The second row shown is item 4, whose material is 2.
    EXPECT_EQ(c.dsItens->valor(1, 0).toInt(), 2);

    // Scripted before the action, since the confirmation is asked while acCancelarPedidoExecute
    // runs.
    prompt_->answer(PromptAnswer::Sim);
    c.acCancelarPedidoExecute();
    EXPECT_EQ(prompt_->texts(), (QStringList{"Deseja realmente cancelar o pedido?", "Pedido cancelado com sucesso!"}));
    EXPECT_EQ(prompt_->calls().at(1).title, "ALERTA");
    EXPECT_EQ(c.dsOrcamentos->rowCount(), 0);
    // A cancelled order must not resurface under another mode. The list is split first because a
    // plain text search for "1" would also match "10".
    for (const auto& modo : {ModoPedidosPlataforma(), ModoPendentes(), ModoFechadosPdv(), ModoFechadosNotaFiscal()})
        EXPECT_FALSE(ids(modo).split(',').contains("1"));

    prompt_->clear();
    // The cancel left the grid empty, so choosing must warn and leave Tag at 0 instead of
    // returning a row.
    c.acAlterarExecute();
    EXPECT_EQ(prompt_->texts(), QStringList{"Não existe orçamento para ser alterado"});
    EXPECT_EQ(c.Tag(), 0);
}

TEST_F(ConsultaOrcamentoTest, ExpiredQuotesAreChosenPendingButRefusedClosed)
{
    {
        TfrmConsultaorcamento c(nullptr, kPendente, kParaPdv, 0);
        EXPECT_EQ(c.lbCabecalho->text(), "ORÇAMENTOS PENDENTES");
        EXPECT_EQ(c.lbF2->text(), "F2| ALTERAR ORÇAMENTO");
        EXPECT_EQ(c.btAlterar->text(), "ALTERAR (F2)");
        c.acAlterarExecute();
        EXPECT_EQ(c.Tag(), 1);
        EXPECT_EQ(c.id_orcamentoretorno, 10);
    }
    // Moving quote 10 from situation 4 to 11 puts it in the concluded list with its past date
    // unchanged.
    execSql(QStringLiteral("update orcamento set id_situacao = 11 where id_orcamento = 10"));
    TfrmConsultaorcamento c(nullptr, kFechadoComoVenda, kParaPdv, 0);
    EXPECT_EQ(c.lbCabecalho->text(), "ORÇAMENTOS CONCLUÍDOS");
    EXPECT_EQ(c.lbF2->text(), "F2| SELECIONAR ORÇAMENTO");
    c.cbCampo->setCurrentIndex(0);
    // Quote 11 is in this list too and is valid until 2999; narrowing to 10 makes sure the expired
    // one is the row chosen.
    c.edBusca->setText(QStringLiteral("10"));
    c.Pesquisar();
    c.acAlterarExecute();
    // The prompts were not cleared since the start of the test, so this single text also shows
    // that choosing the expired quote while pending raised no warning.
    EXPECT_EQ(prompt_->texts(), QStringList{"Este orçamento já está vencido!"});
    EXPECT_EQ(c.Tag(), 0);
}

}  // namespace
}  // namespace qvx::orcamentos
