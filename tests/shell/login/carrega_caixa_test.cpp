// The cash session of this terminal, or of the company when its terminals share one.

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "usuarios_fixture.h"

namespace qvx {
namespace {

using test::execSql;

// Inserts rows into caixa, calls carregaCaixaUsuario() and checks the session id, user name and
// opening date and time it leaves in the global RecProj. SetUp fixes company 1 and terminal
// CAIXA01, so a test changes a row, the company or the terminal name and loads again to see the
// effect. RecProj keeps its values between two loads, which lets a test tell a field that is
// cleared from one that is left alone.
class CarregaCaixa : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::limpaBase();
        test::insereUsuario({.id = 1, .nome = "Ana", .login = "ana", .senha = "a"});
        test::insereUsuario({.id = 2, .nome = "Bruno", .login = "bruno", .senha = "b"});
        environment::setComputerName("CAIXA01");
        RecProj.iEmp = 1;
    }
    void TearDown() override { environment::resetComputerName(); }

    // Situation 4, the default, is what the loader takes as open; the tests pass or set 1 for a
    // session it must skip. The values are bound, so a terminal name holding a quote is stored as
    // it stands.
    static void abreCaixa(int id, int empresa, const char* terminal, const char* data, const char* hora, int usuario,
                          int situacao = 4)
    {
        test::testConnection().exec(
            "insert into caixa (id_caixa, id_empresa, terminal, data_abertura, hora_abertura, id_usuario, id_situacao) "
            "values (:id, :emp, :terminal, :data, :hora, :usuario, :sit)",
            {{"id", id}, {"emp", empresa}, {"terminal", terminal}, {"data", data}, {"hora", hora},
             {"usuario", usuario}, {"sit", situacao}});
    }
};

TEST_F(CarregaCaixa, ThisTerminalsOpenSessionOnly)
{
    abreCaixa(1, 1, "CAIXA02", "2026-03-10", "08:00:00", 2);           // another terminal
    abreCaixa(2, 2, "CAIXA01", "2026-03-10", "08:00:00", 2);           // another company
    abreCaixa(3, 1, "CAIXA01", "2026-03-09", "08:00:00", 1, 1);        // closed
    abreCaixa(4, 1, "CAIXA01'; --", "2026-03-10", "08:00:00", 1);      // a name is bound, never spliced
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 0);
    EXPECT_EQ(RecProj.sUsuarioCaixa, "");

    abreCaixa(5, 1, "CAIXA01", "2026-03-10", "07:30:00", 1);
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 5);
    EXPECT_EQ(RecProj.sUsuarioCaixa, "Ana");
    EXPECT_EQ(RecProj.dCaixaDataAbertura.date(), QDate(2026, 3, 10));
    EXPECT_EQ(RecProj.dCaixaHoraAbertura.time(), QTime(7, 30));

    environment::setComputerName("CAIXA01'; --");
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 4);
}

TEST_F(CarregaCaixa, TwoOpenSessionsGiveTheNewest)
{
    // The date decides first and then the hour: row 2 beats the later hour of row 1 by its date,
    // and beats row 3 by one second although row 3 has the higher id.
    abreCaixa(1, 1, "CAIXA01", "2026-03-10", "18:00:00", 1);
    abreCaixa(2, 1, "CAIXA01", "2026-03-11", "07:00:00", 2);
    abreCaixa(3, 1, "CAIXA01", "2026-03-11", "06:59:59", 1);
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 2);
    EXPECT_EQ(RecProj.sUsuarioCaixa, "Bruno");
}

TEST_F(CarregaCaixa, SharedCashFindsAnotherTerminalsSession)
{
    abreCaixa(7, 1, "CAIXA02", "2026-03-10", "08:00:00", 2);
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 0);

    execSql("update empresas set b_pdv_coletivo = true where emp_001 = 1");
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 7);
    EXPECT_EQ(RecProj.sUsuarioCaixa, "Bruno");

    RecProj.iEmp = 2;  // the switch of another company is its own
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 0);
}

TEST_F(CarregaCaixa, NoSessionKeepsTheOpeningDates)
{
    abreCaixa(1, 1, "CAIXA01", "2026-03-10", "08:15:00", 1);
    carregaCaixaUsuario();
    ASSERT_EQ(RecProj.iIDCaixa, 1);
    // The second load clears the id and the name but leaves the date and time of the first, so
    // only iIDCaixa tells whether a session is open.
    execSql("update caixa set id_situacao = 1");
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 0);
    EXPECT_EQ(RecProj.sUsuarioCaixa, "");
    EXPECT_EQ(RecProj.dCaixaDataAbertura.date(), QDate(2026, 3, 10));
    EXPECT_EQ(RecProj.dCaixaHoraAbertura.time(), QTime(8, 15));
}

TEST_F(CarregaCaixa, ASessionOfARemovedUserStillCounts)
{
    // No user 55 exists, and the missing name must not drop the session.
    abreCaixa(1, 1, "CAIXA01", "2026-03-10", "08:00:00", 55);
    carregaCaixaUsuario();
    EXPECT_EQ(RecProj.iIDCaixa, 1);
    EXPECT_EQ(RecProj.sUsuarioCaixa, "");
}

}  // namespace
}  // namespace qvx
