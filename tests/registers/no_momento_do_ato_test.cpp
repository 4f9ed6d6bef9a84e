// The registers on two real connections: a right removed, the user deactivated or dismissed
// on the other one while a register stays open is refused at the act with nothing written;
// the instalments and the environments changed on both terminals are never lost silently;
// the platform price follows the company's percentage as it is at the save.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "registers/clientes/frm_detalhe_cliente.h"
#include "registers/clientes/frm_detalhe_cliente_movimento_conta.h"
#include "registers/estoque/estoque_fixture.h"
#include "registers/estoque/frm_movimento_estoque.h"
#include "registers/mesas/mesas.h"
#include "registers/pagamento/condicao_pagamento.h"
#include "registers/produtos/cadastro_produto.h"
#include "shell/db/connection.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Holds a second connection beside the one the screens write through, so a test can change rows
// between the opening of a screen and the act on it, as another terminal would.
class RegistrosNoMomentoDoAto : public teste::Estoque {
protected:
    void SetUp() override
    {
        // The base set-up goes first because an update of a missing row changes nothing and raises
        // no error, so user 7 has to be there before the rights are granted.
        Estoque::SetUp();
        execSql(QStringLiteral(
            "update usuarios set b_acesso_produtos = true, b_acesso_clientes = true where usu_001 = 7;"
            "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'MARIA');"));
        outro_.open(test::testDatabaseSettings());
    }

public:
    // The acts get the fixture as a RegistrosNoMomentoDoAto&, and C++ does not let a test class
    // derived from it reach a protected member through such a reference. This public accessor
    // gives them the scope.
    test::ModalScope& modal() { return modal_; }

protected:
    db::Connection outro_;
};

// How the user loses what the act needs on the other terminal.
struct Perda {
    const char* nome;
    // Only the first row of kPerdas has the %1. For the others QString::arg finds no marker and
    // returns the text as it is, so the same call serves all the rows.
    const char* sql;  // %1: the act's right
};
// Each row breaks one condition and leaves the other two intact, so an act that checks only the
// right would pass the first row and fail the next two. A column added here must also be restored
// at the top of the loop that uses the table.
const Perda kPerdas[] = {
    {"the right removed", "update usuarios set %1 = false where usu_001 = 7"},
    {"the user deactivated", "update usuarios set sit_001 = 3 where usu_001 = 7"},
    {"the user dismissed", "update usuarios set dat_001_3 = current_date where usu_001 = 7"},
};

using Perde = std::function<void()>;
// One guarded act: `prepara` opens its screen while the user may act and returns the act,
// which calls `perde` (the other terminal's change) just before the click that acts;
// `estado` is what the act would change.
struct AtoGuardado {
    const char* nome;
    // A column of usuarios, put into the %1 of Perda::sql; it must be the right this act depends
    // on, or the first loss would take away something the act never looks at.
    const char* direito;
    // Works in two stages: the outer call runs while the user still has the right, and the
    // function it returns runs the loss and the act. A screen that checked only on opening would
    // therefore let the act through.
    std::function<std::function<void()>(RegistrosNoMomentoDoAto&, Perde)> prepara;
    // A query with a single text result, read before and after the act. It has to cover what the
    // act would write, otherwise a write could go unnoticed.
    const char* estado;
};

// Crosses the 3 losses with the 6 acts, 18 rounds in all. Each round restores the user, reads the
// state, opens the screen, loses the right and acts, then expects one refusal and the same state.
TEST_F(RegistrosNoMomentoDoAto, EachGuardedActReadsTheUsersRowAtTheAct)
{
    const AtoGuardado atos[] = {
        {"product save", "b_acesso_produtos",
         [](RegistrosNoMomentoDoAto&, Perde perde) -> std::function<void()> {
             // Shared ownership keeps the screen alive after the preparing lambda returns. A
             // unique_ptr would not do, since std::function needs a copyable closure.
             auto c = std::make_shared<CadastroProduto>();
             c->abre(1);
             c->Editar();
             // Gives the save something to write: if it went through, mat_008 would become 1 and
             // the state query would show it.
             c->registro().setValor(QStringLiteral("mat_008"), 1.0);
             return [c, perde] {
                 perde();
                 EXPECT_EQ(c->Salva(), CadastroProduto::ResultadoSalva::Recusado);
             };
         },
         "select mat_008 || '|' || sit_001 from materiais where mat_001 = 1"},
        {"product delete", "b_acesso_produtos",
         [](RegistrosNoMomentoDoAto&, Perde perde) -> std::function<void()> {
             auto c = std::make_shared<CadastroProduto>();
             c->abre(1);
             return [c, perde] {
                 perde();
                 // No result is checked at this call; a deletion that got through shows in the
                 // state. The query joins the count with sit_001, so a product merely set inactive
                 // instead of deleted is noticed too.
                 c->Excluir();
             };
         },
         "select count(*) || '|' || min(sit_001) from materiais where mat_001 = 1"},
        {"recipe insert", "b_acesso_produtos",
         [](RegistrosNoMomentoDoAto&, Perde perde) -> std::function<void()> {
             auto c = std::make_shared<CadastroProduto>();
             c->abre(1);
             c->Editar();
             return [c, perde] {
                 perde();
                 // The ingredient is looked up after the loss, so the refusal is expected from the
                 // insertion, which reports it by returning false.
                 EXPECT_FALSE(c->InsereItemReceita(c->BuscaIngrediente(QStringLiteral("1")), 2));
             };
         },
         "select count(*) from materiais_composicao where id_material = 1"},
        {"customer save", "b_acesso_clientes",
         [](RegistrosNoMomentoDoAto&, Perde perde) -> std::function<void()> {
             std::shared_ptr<TfrmDetalheCliente> f(TfrmDetalheCliente::Create(nullptr, 1));
             f->btEditar->click();
             f->edNome->setText(QStringLiteral("MARIA DA SILVA"));
             // QLineEdit does not emit editingFinished for a setText made in code, only when a
             // user ends the typing, so the test emits it itself.
             Q_EMIT f->edNome->editingFinished();
             return [f, perde] {
                 perde();
                 f->btSalvar->click();
                 EXPECT_TRUE(f->qrCadastro.emEdicao()) << "the typing is kept";
             };
         },
         "select cli_002 from clientes where cli_001 = 1"},
        {"customer account movement", "b_acesso_clientes",
         [](RegistrosNoMomentoDoAto& t, Perde perde) -> std::function<void()> {
             std::shared_ptr<TfrmDetalheCliente> f(TfrmDetalheCliente::Create(nullptr, 1));
             return [f, &t, perde] {
                 // the dialog opened while the right held: its "Confirma" reads the row again
                 t.modal().answerAs<TfrmDetalheClienteMovimentoConta>([perde](TfrmDetalheClienteMovimentoConta& d) {
                     // The loss happens with the dialog already open. Done any earlier, the button
                     // that opens the dialog could refuse and its confirmation would never be
                     // tried.
                     perde();
                     d.edValor->setValue(5000);
                     d.edObservacao->setText(QStringLiteral("limite"));
                     d.btConfirma->click();
                 });
                 // The scripted answer has to be registered before this click, because the dialog
                 // it fills in is opened by the click itself.
                 f->btLancarCreditoCC->click();
             };
         },
         "select count(*) from movimentocontacliente"},
        {"stock movement", "b_alteracao_estoque",
         [](RegistrosNoMomentoDoAto&, Perde perde) -> std::function<void()> {
             std::shared_ptr<TfrmMovimentoEstoque> f(TfrmMovimentoEstoque::Create(nullptr, 2, QStringLiteral("M")));
             f->edQuantidade->setValue(3);
             return [f, perde] {
                 perde();
                 f->btnConfirma->click();
             };
         },
         "select count(*) from movimentoestoque"},
    };
    for (const Perda& perda : kPerdas)
        for (const AtoGuardado& ato : atos) {
            SCOPED_TRACE(std::string(ato.nome) + ", " + perda.nome);
            // Puts back every column that a row of kPerdas can change, since the loss of the
            // previous round is still stored. It also grants b_alteracao_estoque, which SetUp
            // leaves alone.
            execSql(QStringLiteral("update usuarios set b_acesso_produtos = true, b_acesso_clientes = true, "
                                   "  b_alteracao_estoque = true, sit_001 = 4, dat_001_3 = null where usu_001 = 7"));
            // Read after the restore and before the screen opens, so a write made by merely
            // opening it would count as a difference too.
            const QString antes = texto(QString::fromLatin1(ato.estado));
            const std::function<void()> age = ato.prepara(*this, [&] {
                // Clearing here, at the moment of the loss, leaves only the messages of the act
                // itself for the comparison below. The reference captures hold because the act
                // runs within the same round.
                prompt_->clear();
                outro_.exec(QString::fromLatin1(perda.sql).arg(QString::fromLatin1(ato.direito)));
            });
            // An empty std::function would throw when called. The assertion ends the whole test,
            // so the remaining rounds are not run either.
            ASSERT_TRUE(age);
            age();
            // Comparing the whole list demands exactly one message, with the same wording for the
            // three kinds of loss.
            EXPECT_EQ(prompt_->texts(), QStringList{"Acesso negado para o usuário CAIXA!"});
            EXPECT_EQ(texto(QString::fromLatin1(ato.estado)), antes) << "nothing written";
        }
}

// A condition of 3 instalments read here while another terminal makes it 2.
TEST_F(RegistrosNoMomentoDoAto, InstalmentsChangedOnBothTerminalsAreNeverLostSilently)
{
    execSql(QStringLiteral(
        "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas, periodicidade, "
        "  periodicidade_inicio, possui_entrada, id_situacao) values (1, 1, '30/60/90', 3, 30, 0, false, 4);"
        "insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo) "
        "  values (1, 1, 1, 30), (1, 1, 2, 60), (1, 1, 3, 90)"));
    // The header as this terminal read it on opening. The save needs it to tell a value changed
    // here from one changed elsewhere, so it must stay as it was before the other terminal wrote.
    const auto lida = [] {
        QVariantMap m;
        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"id_condicaopagamento", 1}, {"id_empresa", 1}, {"descricao", "30/60/90"}, {"numero_parcelas", 3},
                 {"periodicidade", 30}, {"periodicidade_inicio", 0}, {"possui_entrada", false}, {"id_situacao", 4}})
            m.insert(QString::fromLatin1(k), v);
        return m;
    }();
    // Loaded before the other terminal acts. It serves twice: as the list read on opening and, in
    // condicaoDaqui, as the list this form still holds unchanged.
    const QList<ParcelaCondicao> lidas = carregaParcelas(1, 1);
    const auto parcelas = [] {
        return texto("select string_agg(nro_parcela || ':' || dias_prazo, ',' order by nro_parcela) "
                     "from condicaopagamentoparcela where id_condicaopagamento = 1");
    };
    const auto cabecalho = [] {
        return texto("select descricao || '|' || numero_parcelas from condicaopagamento where id_condicaopagamento = 1");
    };
    // Changes the count and the rows together, from 3 to 2, so what the other terminal leaves
    // behind is consistent in itself.
    const auto outroFazDuas = [this] {
        outro_.exec(QStringLiteral("update condicaopagamento set numero_parcelas = 2 where id_condicaopagamento = 1"));
        outro_.exec(QStringLiteral("delete from condicaopagamentoparcela where id_condicaopagamento = 1 and nro_parcela = 3"));
    };
    const auto condicaoDaqui = [&](const QString& descricao) {
        CondicaoPagamento c;
        c.id_condicaopagamento = 1;
        c.id_empresa = 1;
        c.descricao = descricao;
        c.numero_parcelas = 3;
        c.periodicidade = 30;
        c.parcelas = lidas;
        return c;
    };

    // only the description changed here: the other terminal's instalments and count stay
    outroFazDuas();
    CondicaoPagamento so = condicaoDaqui(QStringLiteral("PRAZO"));
    // The form still carries 3 instalments, but 3 is also what was read, so it is no change of
    // this terminal and the stored 2 stays. Only the description differs from the reading. A
    // result that tests false means there was nothing to report.
    EXPECT_FALSE(salvaCondicaoPagamento(so, false, lida, lidas));
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(parcelas(), "1:30,2:60");
    EXPECT_EQ(cabecalho(), "PRAZO|2");

    // instalments changed here too (4 every 15 days): the other's list is shown beside this one
    execSql(QStringLiteral("update condicaopagamento set numero_parcelas = 3 where id_condicaopagamento = 1;"
                           "insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo) values (1, 1, 3, 90)"));
    outroFazDuas();
    // The stored description is already PRAZO from the save above while the reading says 30/60/90.
    // Both sides now hold the same value, so the question expected below does not list it.
    CondicaoPagamento aqui = condicaoDaqui(QStringLiteral("PRAZO"));
    aqui.numero_parcelas = 4;
    aqui.periodicidade = 15;
    // Generates 4 instalments, 15 days apart, with no down payment: 15, 30, 45, 60. Without this
    // call the list would still be the 3 read and would not match the new number.
    geraParcelas(aqui);
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    EXPECT_FALSE(salvaCondicaoPagamento(aqui, false, lida, lidas));
    // Asserted rather than expected, because the next line reads the first call and there must be
    // one.
    ASSERT_EQ(prompt_->calls().size(), 1);
    // Only values changed on both sides are listed. The period went from 30 to 15 here, but the
    // other terminal left it alone, so it raises no question.
    EXPECT_EQ(prompt_->calls()[0].text,
              "Este registro foi alterado em outro terminal depois de aberto aqui:\n"
              "Número de parcelas: no outro terminal 2, aqui 4\n"
              "Parcelas: no outro terminal 2 parcela(s) com 30, 60 dias, aqui 4 parcela(s) com 15, 30, 45, 60 dias\n\n"
              "Deseja gravar os valores informados aqui no lugar dos do outro terminal?");
    // After the yes, the list of this form replaces the stored one entirely; none of the other
    // terminal's 30 and 60 days rows survive beside it.
    EXPECT_EQ(parcelas(), "1:15,2:30,3:45,4:60");
    EXPECT_EQ(cabecalho(), "PRAZO|4") << "header and instalments agree";
}

// The save weighs three versions: what was read, what is stored now and what the form holds. A
// name or range changed on one side is kept, and only one changed on both sides is asked about.
TEST_F(RegistrosNoMomentoDoAto, EnvironmentsChangedOnBothTerminalsAreNeverLostSilently)
{
    criaMesas(QStringLiteral("MESA"), {1, 10}, 0);
    execSql(QStringLiteral("insert into ambiente (id_empresa, ambiente1, ambiente2) values (1, 'SALAO', 'VARANDA');"
                           "update mesa set ambiente = 1 where mes_003 <= 5; update mesa set ambiente = 2 where mes_003 > 5"));
    const AmbientesEmpresa lidos = leAmbientes();
    const auto nomes = [] { return texto("select concat_ws('|', ambiente1, ambiente2, ambiente3) from ambiente"); };
    const auto ambientes = [] {
        // One digit for each table in number order, so a move shows by its position; this reads
        // well only while the environment numbers have a single digit.
        return texto("select string_agg(ambiente::text, '' order by mes_003) from mesa where emp_001 = 1");
    };
    ASSERT_EQ(ambientes(), "1111122222");

    // another terminal renames environment 2 and moves tables 9-10 to environment 3; this one
    // renames environment 1 only: both kept
    outro_.exec(QStringLiteral("update ambiente set ambiente2 = 'TERRACO', ambiente3 = 'BAR'"));
    outro_.exec(QStringLiteral("update mesa set ambiente = 3 where mes_003 >= 9"));
    // Works on a copy, since the names as read must still be passed to the save for comparison.
    QStringList meus = lidos.nomes;
    meus[0] = QStringLiteral("SALAO PRINCIPAL");
    // The ranges go back exactly as read, so the move of tables 9 and 10 by the other terminal is
    // no conflict and has to remain.
    EXPECT_TRUE(gravaAmbientes(lidos, meus, lidos.faixas));
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(nomes(), "SALAO PRINCIPAL|TERRACO|BAR");
    EXPECT_EQ(ambientes(), "1111122233");

    // both change environment 2: asked with both values, "Não" writes nothing of this form
    const AmbientesEmpresa lidos2 = leAmbientes();
    outro_.exec(QStringLiteral("update ambiente set ambiente2 = 'JARDIM'"));
    QStringList meus2 = lidos2.nomes;
    meus2[1] = QStringLiteral("DECK");
    // Environment 1 is changed only here and would be saved without a question. It is included to
    // show that a no drops this change as well, not just the disputed name.
    meus2[0] = QStringLiteral("SALAO");
    prompt_->answer(PromptAnswer::Nao);
    EXPECT_FALSE(gravaAmbientes(lidos2, meus2, lidos2.faixas));
    // Tables 9 and 10 left environment 2 in the first part, hence 6 to 8 on both sides.
    // Environment 1 is absent from the text, as the other terminal did not touch it.
    EXPECT_EQ(prompt_->texts(),
              QStringList{"Este registro foi alterado em outro terminal depois de aberto aqui:\n"
                          "Ambiente 2: no outro terminal JARDIM (mesas 6 a 8), aqui DECK (mesas 6 a 8)\n\n"
                          "Deseja gravar os valores informados aqui no lugar dos do outro terminal?"});
    EXPECT_EQ(nomes(), "SALAO PRINCIPAL|JARDIM|BAR");
}

TEST_F(RegistrosNoMomentoDoAto, ThePlatformPriceFollowsTheCompanysPercentageAsItIsAtTheSave)
{
    execSql(QStringLiteral("update empresas set porcentagem_ifood = 10 where emp_001 = 1;"
                           "update materiais set mat_008 = 10, valor_ifood = 11 where mat_001 = 1"));
    // The copy in memory stays at 10 while the company's row goes to 20, so the two sources give
    // different prices and the test can tell which one was used.
    RecProj.dPorcentagemIfood = 10;  // as the login read it
    outro_.exec(QStringLiteral("update empresas set porcentagem_ifood = 20 where emp_001 = 1"));
    // The cast to float8 drops trailing zeros of the stored decimal, so the text compared is 12
    // and not 12.00.
    const auto platforma = [] { return texto("select valor_ifood::float8 from materiais where mat_001 = 1"); };

    // a description fixed: the platform price is not touched, nor asked about
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    // Written after this register was opened, so the 11 it read is out of date; the save must
    // leave the stored 12 alone.
    outro_.exec(QStringLiteral("update materiais set valor_ifood = 12 where mat_001 = 1"));
    c.registro().setValor(QStringLiteral("mat_003"), QStringLiteral("REFRIGERANTE LATA"));
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(platforma(), "12");

    // a new price: derived from the 20 % the company holds now, not the login's 10 %
    c.Editar();
    // The price makes the difference visible: 20 plus 20 % is 24, while the percentage of the
    // login would give 22.
    c.registro().setValor(QStringLiteral("mat_008"), 20.0);
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(platforma(), "24");
}

}  // namespace
}  // namespace qvx::cadastros
