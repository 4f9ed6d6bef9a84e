// The table screen and its closing left open while another terminal changes the cashier's
// row: his table access taken away, the user deactivated, dismissed, or made a waiter with
// no access. The next act, by its keys, is refused with "Acesso negado ..." and leaves the
// books as they were; a right given on the other terminal lights its button at the next act.

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

#include "restaurant/controle_mesa_fixture.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/db/connection.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;

class DireitosMesaNoAto : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        outro_.open(test::testDatabaseSettings());
        execSql(QStringLiteral(
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (6, 1, 'MESA 06', 6);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, bandeira_cartao) "
            "  values (11, 1, 'DINHEIRO', 1, false, false, 'O');"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "update empresas set b_pdv_coletivo = true where emp_001 = 1;"));
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
    }

    // Table 5 holds sale 10 with one item of 30,00; table 6 is free; the cashier holds every
    // right of the dining room.
    static void restaura()
    {
        execSql(QStringLiteral("delete from vendaitem; delete from venda;"
                               "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true, "
                               "  b_funcao_garcom = false, sit_001 = 4, dat_001_3 = null where usu_001 = 7;"));
        venda(10, QStringLiteral("M"));
        execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "  sit_001) values (1, 10, 1, 1, 1, 30, 30, 4);"
                               "update venda set ven_009 = 30 where ven_001 = 10"));
    }

    // The sales, their states and items, and the closings: what a refused act leaves alone.
    static QString livros()
    {
        return test::texto(QStringLiteral(
                   "select concat_ws('|', (select string_agg(ven_001 || ':' || sit_001 || ':' || coalesce(ven_025, 0), "
                   "  ' ' order by ven_001) from venda), (select count(*) from encerravenda), "
                   "  (select count(*) from caixaitem))")) +
               QStringLiteral("|") + itens();
    }

    db::Connection outro_;
};

struct PerdaDireito {
    const char* nome;
    const char* sql;
};
const PerdaDireito kPerdasDireito[] = {
    {"acesso às mesas retirado", "update usuarios set b_acesso_venda_mesa = false where usu_001 = 7"},
    {"usuário inativado", "update usuarios set sit_001 = 3 where usu_001 = 7"},
    {"usuário demitido", "update usuarios set dat_001_3 = current_date where usu_001 = 7"},
    {"usuário feito garçom sem acesso",
     "update usuarios set b_funcao_garcom = true, b_acesso_venda_mesa = false, b_acesso_venda_comanda = false "
     "where usu_001 = 7"},
};

// The screen open with every right; the act, by its keys, after the right was lost.
struct AtoMesa {
    const char* nome;
    std::function<void(TfrmControleMesa&)> age;
};

TEST_F(DireitosMesaNoAto, EachActOfTheOpenTableScreenReadsTheRightsAgain)
{
    const QString negado = QStringLiteral("Acesso negado para o usuário %1!").arg(RecProj.sUsuario);
    const AtoMesa atos[] = {
        {"abertura da mesa 6 pelo número",
         [](TfrmControleMesa& t) {
             t.edNumero->setFocus();
             QTest::keyClicks(t.edNumero, QStringLiteral("6"));
             QTest::keyClick(t.edNumero, Qt::Key_Return);
         }},
        {"item lançado pelo código",
         [](TfrmControleMesa& t) {
             QTest::keyClicks(t.entrada.edCodigo, QStringLiteral("101"));
             QTest::keyClick(t.entrada.edCodigo, Qt::Key_Return);
             QTest::mouseClick(t.btInserir, Qt::LeftButton);
         }},
        {"fechamento (F6)", [](TfrmControleMesa& t) { QTest::keyClick(&t, Qt::Key_F6); }},
        {"pré-fechamento (F5)", [](TfrmControleMesa& t) { QTest::keyClick(&t, Qt::Key_F5); }},
    };
    for (const AtoMesa& ato : atos) {
        for (const PerdaDireito& perda : kPerdasDireito) {
            SCOPED_TRACE(std::string(ato.nome) + " / " + perda.nome);
            restaura();
            auto t = tela();
            ASSERT_TRUE(t) << mensagens().join(QLatin1Char('|')).toStdString();
            t->show();
            t->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));  // its shortcuts take the keys
            ASSERT_EQ(t->vendaSelecionada(), 10);
            const QString antes = livros();
            mensagens();
            outro_.exec(QString::fromLatin1(perda.sql));
            ato.age(*t);
            EXPECT_EQ(mensagens(), QStringList{negado});
            EXPECT_EQ(modal_.pending(), 0);
            EXPECT_EQ(livros(), antes);
            if (t->produto())
                prompt_->answer(PromptAnswer::Sim);  // "O item informado ainda não foi inserido..."
            t->close();
        }
    }
}

TEST_F(DireitosMesaNoAto, TheClosingScreenReadsTheRightsAtItsConfirmation)
{
    const QString negado = QStringLiteral("Acesso negado para o usuário %1!").arg(RecProj.sUsuario);
    for (const PerdaDireito& perda : kPerdasDireito) {
        SCOPED_TRACE(perda.nome);
        restaura();
        std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, 10, false));
        ASSERT_TRUE(f) << mensagens().join(QLatin1Char('|')).toStdString();
        f->show();
        f->edValorPagamento->setValue(30);
        QTest::mouseClick(f->btDinheiro, Qt::LeftButton);
        const QString antes = livros();
        mensagens();
        outro_.exec(QString::fromLatin1(perda.sql));
        QTest::mouseClick(f->btConfirma, Qt::LeftButton);
        EXPECT_EQ(mensagens(), QStringList{negado});
        EXPECT_EQ(f->Tag(), 0);
        EXPECT_EQ(livros(), antes) << "the table not closed, no cash line";
        EXPECT_TRUE(f->btConfirma->isEnabled()) << "confirmed again once the right is back";
        f->close();
    }
    // the right given back on the other terminal: the same screen closes the table
    restaura();
    std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, 10, false));
    ASSERT_TRUE(f);
    f->show();
    f->edValorPagamento->setValue(30);
    QTest::mouseClick(f->btDinheiro, Qt::LeftButton);
    outro_.exec(QString::fromLatin1(kPerdasDireito[0].sql));
    QTest::mouseClick(f->btConfirma, Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{negado});
    outro_.exec(QStringLiteral("update usuarios set b_acesso_venda_mesa = true where usu_001 = 7"));
    QTest::mouseClick(f->btConfirma, Qt::LeftButton);
    EXPECT_EQ(f->Tag(), 1) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 10")), 1);
}

TEST_F(DireitosMesaNoAto, ARightGivenOnAnotherTerminalLightsItsButtonAtTheNextAct)
{
    restaura();
    execSql(QStringLiteral("update usuarios set b_acesso_venda_comanda = false where usu_001 = 7"));
    auto t = tela();
    ASSERT_TRUE(t);
    t->show();
    EXPECT_FALSE(t->rbComanda->isEnabled());
    outro_.exec(QStringLiteral("update usuarios set b_acesso_venda_comanda = true where usu_001 = 7"));
    // an item on table 5, by its keys: the act reads the row, and the button follows it
    QTest::keyClicks(t->entrada.edCodigo, QStringLiteral("101"));
    QTest::keyClick(t->entrada.edCodigo, Qt::Key_Return);
    QTest::mouseClick(t->btInserir, Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 10 and sit_001 = 4")), 2);
    EXPECT_TRUE(t->rbComanda->isEnabled());
    QTest::mouseClick(t->rbComanda, Qt::LeftButton);
    EXPECT_EQ(t->modo(), QStringLiteral("C"));
    t->close();
}

}  // namespace
}  // namespace qvx::teste
