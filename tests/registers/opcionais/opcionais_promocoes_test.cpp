/*
 * Drives the promotion and the optional windows through their own widgets and checks the messages
 * shown, the rows stored and what a sale would then find. A promotion window opens only after a
 * scripted password dialog, answered with the manager that the set-up inserts; what it saves is
 * read back through BuscaPromocao. The optional tests link products to an optional, which may
 * first be stored by the linking itself, and then remove links or the whole optional. Dialog and
 * prompt answers must be queued before the click or call that asks for them.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "registers/opcionais/frm_detalhe_opcional.h"
#include "registers/produtos/cadastros_fixture.h"
#include "registers/promocoes/frm_detalhe_promocao.h"
#include "shell/postings/preco_item.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "support/scripted_modal.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

class OpcionaisPromocoes : public test::CadastrosProduto {
protected:
    void SetUp() override
    {
        CadastrosProduto::SetUp();
        // The password hashed here has to be the one typed by promocao(), and the row needs both
        // the active situation and the promotion right for the window to open.
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_acesso_promocao) "
                           "values (8, 'GERENTE', 'gerente', :hash, 4, true)"),
            {{"hash", geraHashSenha("g", 1000)}});
    }

    // A promotion window opened by the manager.
    std::unique_ptr<TfrmDetalhePromocao> promocao(int id)
    {
        // Queued before Create, which asks for the password before it hands over a window. The
        // caller owns the window through the unique_ptr.
        modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText("gerente");
            c.edSenha->setText("g");
            c.btConfirmaClick();
        });
        return std::unique_ptr<TfrmDetalhePromocao>(TfrmDetalhePromocao::Create(nullptr, id));
    }

    // Finds the box by its object name, so the text must match that name exactly; findChild gives
    // null for an unknown one.
    static void marca(QWidget& f, const char* nome) { f.findChild<QCheckBox*>(nome)->setChecked(true); }

    test::ModalScope modal_;
};

// Takes the day from the database server, not from the machine running the test. The ISO day runs
// from 1 for Monday to 7 for Sunday, hence the minus 1: Friday is 5 and picks dias[4], ckSexta.
const char* diaDoServidor()
{
    static const char* const dias[] = {"ckSegunda", "ckTerca", "ckQuarta", "ckQuinta",
                                       "ckSexta",   "ckSabado", "ckDomingo"};
    return dias[inteiro("select extract(isodow from now())::int") - 1];
}

TEST_F(OpcionaisPromocoes, APromotionAppliesOnItsDayAndKindOfSaleOnly)
{
    auto f = promocao(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lbStatus->text(), "ATIVA");
    EXPECT_EQ(f->btAtivar->text(), "Desativar promoção");
    f->edDescricao->setText("PIZZA NA SEXTA");
    f->edCategoria->setText("2");
    marca(*f, diaDoServidor());  // on a Friday of the server, "Sexta"
    marca(*f, "ckDelivery");
    // Everything else is filled in, so the zero discount is the only reason left for the refusal.
    f->edDesconto->setText("0");
    f->btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Informe o desconto da promoção!"});
    EXPECT_EQ(inteiro("select count(*) from promocao"), 0);

    f->edDesconto->setText("10");
    // The same window is saved again after the correction, which shows that the refused save left
    // its values in place.
    f->btSalvar->click();
    EXPECT_EQ(f->edNomeCategoria->text(), "LANCHES");
    const int id = f->edCodigo->text().toInt();
    EXPECT_EQ(texto("select concat_ws('|', descricao, id_categoria, desconto, id_situacao, tipo_mesa) from promocao "
                    " where id_promocao = :id",
                    {{"id", id}}),
              "PIZZA NA SEXTA|2|10.00|4|f");

    double desconto = 0;
    // The discount comes back through the last argument. The checks below change one thing at a
    // time, first the kind of sale and then the category, and each must find nothing.
    EXPECT_TRUE(BuscaPromocao("D", 2, desconto));
    EXPECT_DOUBLE_EQ(desconto, 10);
    EXPECT_FALSE(BuscaPromocao("M", 2, desconto));
    EXPECT_FALSE(BuscaPromocao("D", 1, desconto));

    // a second one of the same category, day and kind: the lower number still applies
    auto outra = promocao(0);
    outra->edDescricao->setText("DELIVERY TOTAL");
    outra->edCategoria->setText("2");
    // Marking the seven days makes the second promotion valid today whatever the day is, so it
    // really competes with the first.
    for (const char* c : {"ckSegunda", "ckTerca", "ckQuarta", "ckQuinta", "ckSexta", "ckSabado", "ckDomingo",
                          "ckDelivery"})
        marca(*outra, c);
    outra->edDesconto->setText("100");
    outra->btSalvar->click();
    // The next check relies on this order: the first promotion wins by its lower number, giving 10
    // and not the larger discount of 100.
    EXPECT_GT(outra->edCodigo->text().toInt(), id);
    EXPECT_TRUE(BuscaPromocao("D", 2, desconto));
    EXPECT_DOUBLE_EQ(desconto, 10);

    // deactivated with the button and saved, the other one takes over
    f->btEditar->click();
    f->btAtivar->click();
    // The label changes as soon as the button is clicked, before anything is stored; after the
    // save it reads differently, INATIVO without the suffix.
    EXPECT_EQ(f->lbStatus->text(), "INATIVO(A)");
    EXPECT_EQ(f->btAtivar->text(), "Ativar promoção");
    f->btSalvar->click();
    EXPECT_EQ(f->lbStatus->text(), "INATIVO");
    EXPECT_TRUE(BuscaPromocao("D", 2, desconto));
    EXPECT_DOUBLE_EQ(desconto, 100);
}

TEST_F(OpcionaisPromocoes, ThePromotionWindowNeedsAnAuthorisedUserAndACategoryOfTheCompany)
{
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.reject(); });
    // A cancelled password dialog yields no window at all, so a caller has to test the pointer
    // before using it.
    EXPECT_EQ(TfrmDetalhePromocao::Create(nullptr, 0), nullptr);

    auto f = promocao(0);
    f->edDesconto->setText("150");
    // setText does not apply the validator, so 150 does get into the field; the test therefore
    // asks whether the field accepts its content.
    EXPECT_FALSE(f->edDesconto->hasAcceptableInput());
    f->edDescricao->setText("X");
    // An unknown number leaves the category name blank, and the save treats the category as not
    // filled in.
    f->edCategoria->setText("9");  // not a category of the company
    f->edDesconto->setText("5");
    f->btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"O campo obrigatório Categoria não foi preenchido!"});
    EXPECT_EQ(f->edNomeCategoria->text(), "");
    EXPECT_EQ(inteiro("select count(*) from promocao"), 0);
}

class Opcionais : public test::CadastrosProduto {
protected:
    void SetUp() override
    {
        CadastrosProduto::SetUp();
        // The two pizzas differ after the 50 so that a percent sign taken as a wildcard in the
        // search would match both of them.
        produto(1, "P1", "PIZZA 50%");
        produto(2, "P2", "PIZZA 50 CM");
        produto(3, "C1", "COCA");
    }

    static QStringList produtosListados(TfrmDetalheOpcional& f)
    {
        QStringList r;
        for (int i = 0; i < f.lbProdutos->count(); ++i)
            r << f.lbProdutos->item(i)->text();
        return r;
    }

    // Needs the full text of a product in the list as currently filtered; with no match value(0)
    // is null and no product is selected.
    static void associa(TfrmDetalheOpcional& f, const QString& produto)
    {
        f.lbProdutos->setCurrentItem(f.lbProdutos->findItems(produto, Qt::MatchExactly).value(0));
        f.btAssociar->click();
    }
};

TEST_F(Opcionais, ANewOptionalIsLinkedUnderTheKeyTheDatabaseGaveIt)
{
    // another company's optional moves the database's key away from the company's next number
    execSql("insert into opcional (descricao, valor, id_empresa) values ('OUTRA', 1, 2)");
    TfrmDetalheOpcional f(nullptr, 0);
    // A proposal only: the next number within the company. The row inserted above has already used
    // up the key 1, so the stored key must differ from it.
    EXPECT_EQ(f.edCodigo->text(), "1");
    f.edDescricao->setText("BORDA RECHEADA");
    f.edValor->setText("4,50");
    f.edLocalizarProduto->setText("50%");
    EXPECT_EQ(produtosListados(f), QStringList{"PIZZA 50%"});
    f.ckRodizio->setChecked(true);
    // Linking stores the new optional first, without a click on save, because the link needs the
    // key that the database gives.
    associa(f, "PIZZA 50%");
    const int stored = inteiro("select id_opcional from opcional where id_empresa = 1");
    EXPECT_EQ(f.edCodigo->text().toInt(), stored);
    EXPECT_NE(stored, 1);
    // The link carries the stored key, not the 1 proposed, and its own cod starts at 0; the COCA
    // link further down gets 1.
    EXPECT_EQ(texto("select concat_ws('|', cod, produto, opcional, rodizio, sabores, empresa) from opicional_produto"),
              QStringLiteral("0|1|%1|1|0|1").arg(stored));
    EXPECT_EQ(inteiro("select id_situacao from opcional where id_opcional = :id", {{"id", stored}}), 4);
    // The search is emptied after a link, so the whole list is back and COCA can be found below.
    EXPECT_EQ(f.edLocalizarProduto->text(), "");
    EXPECT_EQ(f.gdAssociados->rowCount(), 1);
    EXPECT_EQ(f.gdAssociados->item(0, 1)->text(), "PIZZA 50%");

    associa(f, "PIZZA 50%");
    EXPECT_EQ(prompt_->texts(), QStringList{"Produto ja associado para esse opcional!"});
    EXPECT_EQ(prompt_->calls()[0].title, "OPCIONAL");
    EXPECT_EQ(inteiro("select count(*) from opicional_produto"), 1);

    associa(f, "COCA");
    EXPECT_EQ(inteiro("select max(cod) from opicional_produto"), 1);

    TfrmDetalheOpcional outro(nullptr, 0);
    outro.edDescricao->setText("CATUPIRY");
    outro.edValor->setText("3");
    outro.btSalvar->click();
    associa(outro, "PIZZA 50%");
    // The duplicate check goes by optional and product together, so the same pizza may be linked
    // to both optionals.
    EXPECT_EQ(inteiro("select count(*) from opicional_produto where produto = 1"), 2);

    f.gdAssociados->setCurrentCell(0, 0);
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    f.btDesassociar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Deseja Excluir este Produto?!"});
    EXPECT_EQ(f.gdAssociados->rowCount(), 1);
    EXPECT_EQ(inteiro("select count(*) from opicional_produto where opcional = :id", {{"id", stored}}), 1);
}

TEST_F(Opcionais, DeletingAUsedOptionalRemovesItsLinksAndOffersToInactivateIt)
{
    // The foreign key of item_opcional makes the server refuse to delete optional 5, while 6 has
    // links but no use and can go.
    execSql("insert into opcional (id_opcional, descricao, valor, id_empresa) values (5, 'BACON', 2, 1), "
            "  (6, 'OVO', 1, 1);"
            "insert into opicional_produto values (0, 1, 5, '0', '0', 1), (1, 2, 5, '0', '0', 1), (2, 1, 6, '0', '0', 1);"
            "create table item_opcional (id_opcional integer references opcional (id_opcional));"
            "insert into item_opcional values (5)");
    TfrmDetalheOpcional f(nullptr, 5);
    EXPECT_EQ(f.gdAssociados->rowCount(), 2);
    // Two answers are needed, one to confirm the deletion and one to accept the inactivation
    // offered once the deletion is refused.
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    f.btExcluir->click();
    EXPECT_EQ(inteiro("select count(*) from opicional_produto where opcional = 5"), 0);
    EXPECT_EQ(inteiro("select count(*) from opicional_produto where opcional = 6"), 1);
    // The optional stays as inactive, yet its links are gone: their removal is not undone when the
    // deletion itself fails.
    EXPECT_EQ(inteiro("select id_situacao from opcional where id_opcional = 5"), 3);

    TfrmDetalheOpcional livre(nullptr, 6);
    prompt_->answer(PromptAnswer::Sim);
    livre.btExcluir->click();
    EXPECT_EQ(inteiro("select count(*) from opcional where id_opcional = 6"), 0);
    // The test created this table itself; left behind, it would make the create table of a later
    // run on the same database fail.
    execSql("drop table item_opcional");
}

}  // namespace
}  // namespace qvx::cadastros
