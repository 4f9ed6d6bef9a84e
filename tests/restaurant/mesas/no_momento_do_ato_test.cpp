// The table screen, open all night, on two real connections: the unit-price right is read
// when the price field opens and again when a typed price is recorded, and the tables or
// tabs right at each switch.
#include <QRadioButton>
#include <gtest/gtest.h>

#include "restaurant/controle_mesa_fixture.h"
#include "shell/db/connection.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"

namespace qvx::teste {
namespace {

using test::execSql;

class MesaNoMomentoDoAto : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        configura(QStringLiteral("CKHABILITARALTERARVALORUNITARIO"), true);
        outro_.open(test::testDatabaseSettings());
    }
    static void restaura()
    {
        // the table's open sale as the screen left it (an empty one goes with the screen)
        execSql(QStringLiteral("delete from venda where ven_001 = 10 and not exists "
                               "(select 1 from vendaitem where ven_001 = 10)"));
        if (test::inteiro(QStringLiteral("select count(*) from venda where ven_001 = 10")) == 0)
            venda(10, QStringLiteral("M"));
        execSql(QStringLiteral("update usuarios set b_alteracao_precou_venda = true, b_acesso_venda_mesa = true, "
                               "  b_acesso_venda_comanda = true, sit_001 = 4, dat_001_3 = null where usu_001 = 7"));
    }
    db::Connection outro_;
};

struct PerdaMesa {
    const char* nome;
    const char* sql;  // %1: the act's right
};
const PerdaMesa kPerdasMesa[] = {
    {"the right removed", "update usuarios set %1 = false where usu_001 = 7"},
    {"the user deactivated", "update usuarios set sit_001 = 3 where usu_001 = 7"},
    {"the user dismissed", "update usuarios set dat_001_3 = current_date where usu_001 = 7"},
};

TEST_F(MesaNoMomentoDoAto, ATypedPriceIsRecordedOnlyWhileTheUserMayStillTypeIt)
{
    const QString negado = QStringLiteral("Acesso negado para o usuário %1!").arg(RecProj.sUsuario);
    for (const PerdaMesa& perda : kPerdasMesa) {
        SCOPED_TRACE(perda.nome);
        restaura();
        auto t = tela();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->vendaSelecionada(), 10);
        const QString antes = itens();
        t->entrada.edCodigo->setText(QStringLiteral("101"));
        t->ProdutoExit();
        ASSERT_TRUE(t->entrada.edValorUnitario->isEnabled());
        t->entrada.edValorUnitario->setValue(1);
        outro_.exec(QString::fromLatin1(perda.sql).arg(QStringLiteral("b_alteracao_precou_venda")));
        mensagens();
        t->Inserir();
        EXPECT_EQ(mensagens(), QStringList{negado});
        EXPECT_EQ(itens(), antes) << "no item at 1,00";

        // the next lookup does not open the field
        t->entrada.edCodigo->setText(QStringLiteral("101"));
        t->ProdutoExit();
        EXPECT_FALSE(t->entrada.edValorUnitario->isEnabled());
    }
}

TEST_F(MesaNoMomentoDoAto, SwitchingToTabsReadsTheRightAtTheSwitch)
{
    const QString negado = QStringLiteral("Acesso negado para o usuário %1!").arg(RecProj.sUsuario);
    for (const PerdaMesa& perda : kPerdasMesa) {
        SCOPED_TRACE(perda.nome);
        restaura();
        auto t = tela();
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->rbComanda->isEnabled());
        outro_.exec(QString::fromLatin1(perda.sql).arg(QStringLiteral("b_acesso_venda_comanda")));
        mensagens();
        EXPECT_FALSE(t->MudaModo(QStringLiteral("C")));
        EXPECT_EQ(mensagens(), QStringList{negado});
        EXPECT_EQ(t->modo(), QStringLiteral("M"));
        EXPECT_TRUE(t->rbMesa->isChecked());
    }
}

}  // namespace
}  // namespace qvx::teste
