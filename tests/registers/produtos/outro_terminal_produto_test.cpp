// A product open on this terminal while another terminal (a second real connection) changes
// it: the save writes only what was changed here, and a column changed on both is written
// only after the user saw the other terminal's value.
#include "registers/produtos/cadastro_produto.h"
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/reajuste_preco.h"
#include <utility>

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/registro_cadastro.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::texto;

// Puts one product in a known state and gives the tests a second session on the same database.
// What is done through the fixture's SQL helpers or the register is this terminal; what goes
// through noOutroTerminal is the other one.
class ProdutoOutroTerminal : public test::CadastrosProduto {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the insert relies on the data it prepares. Price 10,
        // cost 5 and margin 100 agree with each other, so a changed figure in a later comparison
        // comes from the test's own steps.
        CadastrosProduto::SetUp();
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        execSql("insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001, id_setor, mat_006, "
                "  mat_008, mat_012, mat_018, valor_ifood, b_ignora_porcent, sit_001) "
                "values (1, 1, 'P1', 'PIZZA CALABRSA', 1, 1, 1, 0, 10, 5, 100, 10, true, 4)");
        outro_.open(test::testDatabaseSettings());
    }

    // Each call outside a transaction commits at once, so this terminal's next read already sees
    // the change.
    void noOutroTerminal(const QString& sql) { outro_.exec(sql); }

    // The casts fix two decimals, so the text does not depend on how the columns store their
    // scale. concat_ws skips nulls: a column that became null would shorten the line instead of
    // leaving a gap.
    static QString linha()
    {
        return texto("select concat_ws('|', mat_003, mat_012::numeric(15, 2), mat_008::numeric(15, 2), sit_001) "
                     "from materiais "
                     "where mat_001 = 1 and emp_001 = 1");
    }

    // A separate PostgreSQL session, with its own transactions and locks. Statements sent through
    // this terminal's connection could neither wait on its locks nor see it from outside.
    db::Connection outro_;
};

TEST_F(ProdutoOutroTerminal, ADescriptionFixedHereKeepsWhatTheOtherTerminalWrote)
{
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    c.registro().setValor("mat_003", "PIZZA CALABRESA");
    // meanwhile: the back office's new price, an incoming invoice's cost and price, a deactivation
    noOutroTerminal("update materiais set mat_008 = 25 where mat_001 = 1");
    // The price moves 10, 25, 15 behind the open record, which still holds 10. Writing the whole
    // record back would restore 10, the cost of 5 and status 4; only the description may be
    // written.
    noOutroTerminal("update materiais set mat_012 = 7.5, mat_008 = 15 where mat_001 = 1");
    noOutroTerminal("update materiais set sit_001 = 3 where mat_001 = 1");

    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    // No question is asked, because no column was changed on both sides.
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(linha(), "PIZZA CALABRESA|7.50|15.00|3");
    EXPECT_EQ(c.registro().numero("mat_008"), 15) << "the record is read again after the save";
}

TEST_F(ProdutoOutroTerminal, TheSameColumnChangedOnBothIsWrittenOnlyAfterTheWarning)
{
    // One answer to the question, with the save result and the database row it has to lead to.
    struct Caso {
        PromptAnswer resposta;
        CadastroProduto::ResultadoSalva resultado;
        QString linha;
    };
    for (const Caso& caso : {Caso{PromptAnswer::Nao, CadastroProduto::ResultadoSalva::Recusado,
                                  "PIZZA CALABRSA|5.00|25.00|4"},
                             Caso{PromptAnswer::Sim, CadastroProduto::ResultadoSalva::Gravado,
                                  "PIZZA CALABRESA|5.00|12.00|4"}}) {
        // Each round starts from the same row, because the previous one left a price of 25 or 12
        // behind. The recorded prompts are cleared too, so that exactly one question is counted
        // per round.
        execSql("update materiais set mat_003 = 'PIZZA CALABRSA', mat_008 = 10 where mat_001 = 1");
        prompt_->clear();
        CadastroProduto c;
        c.abre(1);
        c.Editar();
        // The description changes only here, so the question does not mention it, yet its fate
        // follows the answer: No writes neither column, Yes writes both.
        c.registro().setValor("mat_003", "PIZZA CALABRESA");
        c.registro().setValor("mat_008", 12);
        noOutroTerminal("update materiais set mat_008 = 25 where mat_001 = 1");
        prompt_->answer(caso.resposta);

        EXPECT_EQ(c.Salva(), caso.resultado);
        ASSERT_EQ(prompt_->calls().size(), 1);
        EXPECT_EQ(prompt_->calls()[0].text,
                  "Este registro foi alterado em outro terminal depois de aberto aqui:\n"
                  "Preço de venda: no outro terminal 25, aqui 12\n\n"
                  "Deseja gravar os valores informados aqui no lugar dos do outro terminal?");
        // The default is No, so confirming without choosing does not overwrite the other
        // terminal's value.
        EXPECT_EQ(prompt_->calls()[0].defaultAnswer, PromptAnswer::Nao);
        EXPECT_EQ(linha(), caso.linha);
        if (caso.resposta == PromptAnswer::Nao) {
            EXPECT_TRUE(c.registro().emEdicao()) << "nothing written: the typing is not lost";
        }
    }
}

TEST_F(ProdutoOutroTerminal, ThePriceAdjustmentMovesOnlyItsFiguresAndWarnsOfANewerPrice)
{
    FiltroReajuste filtro;
    filtro.tipo = TipoReajuste::PrecoVenda;
    filtro.percentual = 10;
    // Inactive products have to be included: the other terminal sets status 3 below, and the
    // second query must still find the product.
    filtro.somenteAtivos = false;
    std::vector<LinhaReajuste> linhas = consultaReajuste(filtro);
    ASSERT_EQ(linhas.size(), 1u);
    noOutroTerminal("update materiais set mat_012 = 7.5, sit_001 = 3 where mat_001 = 1");
    // The adjusted price, 10 + 10% = 11, was worked out before the other terminal's change. Only
    // the price is written, so the cost of 7.5 and status 3 survive without a question.
    gravaReajuste(linhas);
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(linha(), "PIZZA CALABRSA|7.50|11.00|3") << "the cost the invoice brought stays";

    // The list is queried again so that it starts from the stored 11 and proposes 12,10. The price
    // of 30 then arrives after the query, which makes this a conflict; the answer No leaves 30 in
    // place.
    linhas = consultaReajuste(filtro);
    noOutroTerminal("update materiais set mat_008 = 30 where mat_001 = 1");
    prompt_->answer(PromptAnswer::Nao);
    gravaReajuste(linhas);
    EXPECT_EQ(prompt_->texts(),
              QStringList{"Este registro foi alterado em outro terminal depois de aberto aqui:\n"
                          "PIZZA CALABRSA - preço de venda: no outro terminal 30, aqui 12,10\n\n"
                          "Deseja gravar os valores informados aqui no lugar dos do outro terminal?"});
    EXPECT_EQ(linha(), "PIZZA CALABRSA|7.50|30.00|3");
}

// Answers the price adjustment's question as the scripted prompt would, after running what
// another terminal does while the question is on screen.
class PerguntaComOutroTerminal final : public Prompt {
public:
    // Keeps only a reference to the scripted prompt, which must outlive this object. The callback
    // is owned and runs on the first ask; show and input just pass through.
    PerguntaComOutroTerminal(Prompt& roteiro, std::function<void()> enquantoPergunta)
        : roteiro_(roteiro), enquantoPergunta_(std::move(enquantoPergunta))
    {
    }
    void show(const QString& text, const QString& title, PromptIcon icon) override { roteiro_.show(text, title, icon); }
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons, PromptAnswer defaultAnswer,
                     PromptIcon icon) override
    {
        // The callback is taken out of the member before it is called, so it runs for the first
        // question only. Run again at the second one, it would insert the same sale item twice.
        if (enquantoPergunta_)
            std::exchange(enquantoPergunta_, {})();
        return roteiro_.ask(text, title, buttons, defaultAnswer, icon);
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool secret) override
    {
        return roteiro_.input(title, label, initial, secret);
    }

private:
    Prompt& roteiro_;
    std::function<void()> enquantoPergunta_;
};

TEST_F(ProdutoOutroTerminal, ThePriceAdjustmentAsksWithNothingLockedAndChecksAgainBeforeWriting)
{
    // The sale exists beforehand, so that the other terminal only has to add an item to it while
    // the question is open.
    execSql("insert into venda (ven_001, emp_001, ven_024, sit_001) values (50, 1, 'M', 8)");
    FiltroReajuste filtro;
    filtro.tipo = TipoReajuste::PrecoVenda;
    filtro.percentual = 10;
    filtro.somenteAtivos = false;
    const std::vector<LinhaReajuste> linhas = consultaReajuste(filtro);
    ASSERT_EQ(linhas.size(), 1u);
    // This first change, made after the query, is what causes the first question: the list was
    // built on 10 and the row now holds 30.
    noOutroTerminal("update materiais set mat_008 = 30 where mat_001 = 1");

    // while the question is on screen the other terminal sells the product (its item's foreign
    // key shares the product's row) and changes its price again
    QString itemErro;
    QStringList estadosNaPergunta;  // this terminal's session, as the server sees it, while it asks
    // The process number is taken now, on this terminal's own connection; the callback runs on the
    // other one and needs it to find this session in pg_stat_activity.
    const int estaSessao = db::mainConnection().serverProcess();
    auto pergunta = std::make_unique<PerguntaComOutroTerminal>(*prompt_, [&] {
        estadosNaPergunta << outro_.exec(QStringLiteral("select state from pg_stat_activity where pid = :p"),
                                         {{QStringLiteral("p"), estaSessao}})
                                 .text(0, 0);
        // A lock time-out is kept as text instead of being thrown through the save that is asking
        // the question; the check after the save reports it.
        try {
            noOutroTerminal("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                            "  sit_001) values (1, 50, 1, 1, 1, 30, 30, 4)");
            noOutroTerminal("update materiais set mat_008 = 31 where mat_001 = 1");
        } catch (const db::DbError& e) {
            itemErro = e.message();
        }
    });
    // setPrompt hands back the prompt it replaces. It is held here while the wrapper is installed
    // and is put back after the save.
    std::unique_ptr<Prompt> roteiro = setPrompt(std::move(pergunta));
    // One answer for each expected question: the price of 30 found first, then the 31 written
    // while that question was open. Agreeing to replace 30 is no consent to replace 31.
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    gravaReajuste(linhas);
    // The wrapper's callback refers to variables of this test, so it must not stay installed once
    // the test ends.
    setPrompt(std::move(roteiro));

    // a transaction open across the question would hold the product's row: the other terminal
    // would wait on it and end with the lock's time-out
    EXPECT_TRUE(itemErro.isEmpty()) << itemErro.toStdString();
    EXPECT_EQ(estadosNaPergunta, QStringList{QStringLiteral("idle")}) << "the question asked with no transaction open";
    // asked again for the price changed while the first question was on screen
    EXPECT_EQ(prompt_->texts(),
              (QStringList{"Este registro foi alterado em outro terminal depois de aberto aqui:\n"
                           "PIZZA CALABRSA - preço de venda: no outro terminal 30, aqui 11\n\n"
                           "Deseja gravar os valores informados aqui no lugar dos do outro terminal?",
                           "Este registro foi alterado em outro terminal depois de aberto aqui:\n"
                           "PIZZA CALABRSA - preço de venda: no outro terminal 31, aqui 11\n\n"
                           "Deseja gravar os valores informados aqui no lugar dos do outro terminal?"}));
    // After the second Yes the price is 11, from the original 10 + 10%, not a figure recalculated
    // from 30 or 31.
    EXPECT_EQ(linha(), "PIZZA CALABRSA|5.00|11.00|4");
    EXPECT_EQ(texto("select count(*) from vendaitem where ven_001 = 50"), "1");
}

TEST_F(ProdutoOutroTerminal, TheSharedRegisterEngineKeepsTheOtherColumnsAndWarnsOfTheSameOne)
{
    // Sets up a record directly on the shared engine: table and key columns, query, the caption
    // the warning shows for the column, and only then open and edit.
    const auto abreCategoria = [](RegistroCadastro& r) {
        r.setTabela(QStringLiteral("categoria"), {QStringLiteral("cat_001"), QStringLiteral("emp_001")});
        r.setSql(QStringLiteral("select cat_001, emp_001, cat_002, sit_001, cat_003 from categoria "
                                "where cat_001 = 1 and emp_001 = 1"));
        r.setLegenda(QStringLiteral("cat_002"), QStringLiteral("Descrição"));
        r.abrir();
        r.editar();
    };
    const auto categoria = [] {
        return texto("select concat_ws('|', cat_002, sit_001, cat_003) from categoria where cat_001 = 1 and emp_001 = 1");
    };
    RegistroCadastro aqui;
    abreCategoria(aqui);
    aqui.setValor(QStringLiteral("cat_003"), 2);
    noOutroTerminal("update categoria set cat_002 = 'REFRIGERANTES', sit_001 = 3 where cat_001 = 1 and emp_001 = 1");
    // Three columns changed, none of them on both sides: the row ends with two from the other
    // terminal and one from here.
    ASSERT_TRUE(aqui.salvar());
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(categoria(), "REFRIGERANTES|3|2");

    // A fresh record reads the merged row, so REFRIGERANTES is the opening value the save compares
    // with. The other terminal's SUCOS differs from it, and so does the text typed here, hence the
    // question.
    RegistroCadastro outraVez;
    abreCategoria(outraVez);
    outraVez.setValor(QStringLiteral("cat_002"), QStringLiteral("BEBIDAS GELADAS"));
    noOutroTerminal("update categoria set cat_002 = 'SUCOS' where cat_001 = 1 and emp_001 = 1");
    prompt_->answer(PromptAnswer::Nao);
    EXPECT_FALSE(outraVez.salvar());
    EXPECT_EQ(prompt_->texts(),
              QStringList{"Este registro foi alterado em outro terminal depois de aberto aqui:\n"
                          "Descrição: no outro terminal SUCOS, aqui BEBIDAS GELADAS\n\n"
                          "Deseja gravar os valores informados aqui no lugar dos do outro terminal?"});
    EXPECT_EQ(categoria(), "SUCOS|3|2");
    // Refusing the overwrite makes salvar return false but keeps the record in edit, so the typed
    // text can still be saved or changed.
    EXPECT_TRUE(outraVez.emEdicao());
}

}  // namespace
}  // namespace qvx::cadastros
