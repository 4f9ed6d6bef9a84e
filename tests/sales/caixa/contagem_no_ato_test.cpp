// The cash closing counted on a list that another terminal changed afterwards: a withdrawal,
// a cash sale, a cancellation or a refund written into the session after the list was
// loaded. "Confirmar" writes nothing, says so and loads the list again; the next one closes
// the session with the drawer's own figures, never a difference the drawer does not have.

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/caixa/sessao_caixa.h"
#include "sessao_fixture.h"
#include "shell/db/connection.h"
#include "shell/postings/caixa_item.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::caixa {
namespace {

using qvx::test::execSql;
using qvx::test::inteiro;
using qvx::test::numero;

class ContagemNoAto : public test::SessaoCaixaTest {
protected:
    void SetUp() override
    {
        SessaoCaixaTest::SetUp();
        outro_.open(qvx::test::testDatabaseSettings());
        execSql(QStringLiteral("update empresas set b_buscar_valores_fechamento_caixa = true where emp_001 = 1"));
    }

    // The session opened on this terminal with 100,00 and a cash sale of 50,00 in it.
    int abre()
    {
        auto f = TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("a"));
        EXPECT_TRUE(f);
        if (!f)
            return 0;
        f->edValorDinheiro->setValue(100);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        CaixaItem venda;
        venda.id_caixa = RecProj.iIDCaixa;
        venda.id_formapgto = 1;
        venda.valor = 50;
        venda.tipo_mov = QStringLiteral("E");
        venda.classificacao_mov = classificacao_caixa::kVenda;
        linhaVenda_ = InserirCaixaItem(venda);
        return RecProj.iIDCaixa;
    }

    // `f` run by another terminal: its own connection is the program's for the while.
    void noOutroTerminal(const std::function<void()>& f)
    {
        db::Connection& principal = db::mainConnection();
        db::setMainConnection(&outro_);
        try {
            f();
        } catch (...) {
            db::setMainConnection(&principal);
            throw;
        }
        db::setMainConnection(&principal);
    }

    static CaixaItem linha(int caixa, const QString& tipo, double valor, const QString& classificacao)
    {
        CaixaItem l;
        l.id_caixa = caixa;
        l.id_formapgto = 1;
        l.valor = valor;
        l.tipo_mov = tipo;
        l.classificacao_mov = classificacao;
        l.obs = QStringLiteral("OUTRO TERMINAL");
        return l;
    }

    db::Connection outro_;
    int linhaVenda_ = 0;
};

struct MovimentoOutroTerminal {
    const char* nome;
    double dinheiroDepois;  // the list's cash once it is written (the sale's 50,00 before)
    std::function<void(int caixa, int linhaVenda)> escreve;
};

TEST_F(ContagemNoAto, AMovementWrittenAfterTheListWasLoadedIsNeverClosedAsADifference)
{
    const MovimentoOutroTerminal movimentos[] = {
        {"retirada de 30,00", 20,
         [](int caixa, int) { InserirSaidaDinheiroCaixa(linha(caixa, "S", 30, classificacao_caixa::kRetirada)); }},
        {"venda em dinheiro de 30,00", 80,
         [](int caixa, int) { InserirCaixaItem(linha(caixa, "E", 30, classificacao_caixa::kVenda)); }},
        {"cancelamento da venda de 50,00", 0,
         [](int caixa, int venda) { ASSERT_TRUE(EstornoCaixaItem(caixa, venda, 1, 8)); }},
        {"devolução de 30,00 em dinheiro", 20,
         [](int caixa, int) { InserirSaidaDinheiroCaixa(linha(caixa, "S", 30, classificacao_caixa::kOutroDebito)); }},
    };
    for (const MovimentoOutroTerminal& m : movimentos) {
        SCOPED_TRACE(m.nome);
        execSql(QStringLiteral("delete from caixaitem; delete from caixa;"));
        RecProj.iIDCaixa = 0;
        const int caixa = abre();
        ASSERT_GT(caixa, 0);
        auto f = TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("F"));
        ASSERT_TRUE(f);
        f->show();
        ASSERT_EQ(f->edValorDinheiro->value(), 50);  // the count as the list was loaded
        prompt->clear();
        noOutroTerminal([&] { m.escreve(caixa, linhaVenda_); });

        QTest::mouseClick(f->btConfirma, Qt::LeftButton);
        EXPECT_EQ(prompt->texts(), QStringList{MovimentosAlteradosNoFechamento().texto()});
        EXPECT_EQ(inteiro(QStringLiteral("select id_situacao from caixa where id_caixa = %1").arg(caixa)), 4)
            << "not closed on the count made before the movement";
        EXPECT_EQ(f->Tag, 0);
        // the list as the session now is, and the count it shows
        EXPECT_EQ(f->edValorDinheiro->value(), m.dinheiroDepois);

        prompt->clear();
        QTest::mouseClick(f->btConfirma, Qt::LeftButton);
        EXPECT_EQ(f->Tag, 1) << prompt->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(numero(QStringLiteral("select valor_informado_dinheiro from caixa where id_caixa = %1").arg(caixa)),
                  m.dinheiroDepois)
            << "the count closed is the one on the list as the session now is";
        EXPECT_EQ(inteiro(QStringLiteral("select id_situacao from caixa where id_caixa = %1").arg(caixa)), 1);
        EXPECT_TRUE(AguardaImpressoesAoLado());
        RecProj.iIDCaixa = 0;
    }
}

TEST_F(ContagemNoAto, ACountOnAnUnchangedListClosesAtTheFirstConfirmation)
{
    const int caixa = abre();
    ASSERT_GT(caixa, 0);
    auto f = TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("F"));
    ASSERT_TRUE(f);
    f->show();
    prompt->clear();
    // a line of another session is not this one's
    execSql(QStringLiteral("insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
                           "values (99, 1, 0, 8, 4, 'CAIXA02')"));
    noOutroTerminal([] { InserirCaixaItem(linha(99, "E", 30, classificacao_caixa::kVenda)); });
    QTest::mouseClick(f->btConfirma, Qt::LeftButton);
    EXPECT_EQ(f->Tag, 1) << prompt->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(inteiro(QStringLiteral("select id_situacao from caixa where id_caixa = %1").arg(caixa)), 1);
}

}  // namespace
}  // namespace qvx::caixa
