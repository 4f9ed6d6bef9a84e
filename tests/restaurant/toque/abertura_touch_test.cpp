// The touch identification dialog and the opening of a table or tab through it, on a real
// database: couverts, the password checked by the user store, the permission mode, the
// reservation cleared and two terminals opening one table.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <thread>

#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "restaurant/toque/frm_venda_touch_abertura.h"
#include "restaurant/toque/venda_touch.h"
#include "shell/rec_proj.h"
#include "shell/users/autenticacao_usuario.h"
#include "shell/users/senha_hash.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// One text covers both a wrong password and a user who has no stored one, so the dialog does not
// tell the two apart.
const QString kSenhaInvalida = QStringLiteral("Senha inválida!");

// Waiters 20 (ANA, 1234) and 21 (BETO, 99, who may cancel), 22 inactive (CARLA, 55), 23
// without a stored password (DAVI), 24 a cashier who is no waiter (EVA, 77).
class AberturaTouch : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // An empty senha binds NULL instead of the hash of an empty string; that is how DAVI ends
        // up without a password. The name fills both usu_002 and usu_003.
        const auto usuario = [](int id, const char* nome, const QString& senha, int sit, bool garcom, bool cancela) {
            test::testConnection().exec(
                QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_funcao_garcom, "
                               "  b_cancelamento_mesa) values (:id, :nome, :nome, :hash, :sit, :garcom, :cancela)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("nome"), QString::fromUtf8(nome)},
                 {QStringLiteral("hash"), senha.isEmpty() ? QVariant() : QVariant(geraHashSenha(senha, 1000))},
                 {QStringLiteral("sit"), sit},
                 {QStringLiteral("garcom"), garcom},
                 {QStringLiteral("cancela"), cancela}});
        };
        // The tests compare against these fixed ids, so rows already holding them go first;
        // otherwise the inserts could clash with them.
        execSql(QStringLiteral("delete from usuarios where usu_001 between 20 and 24"));
        usuario(20, "ANA", QStringLiteral("1234"), 4, true, false);
        usuario(21, "BETO", QStringLiteral("99"), 4, true, true);
        usuario(22, "CARLA", QStringLiteral("55"), 3, true, true);
        usuario(23, "DAVI", {}, 4, true, true);
        usuario(24, "EVA", QStringLiteral("77"), 4, false, false);
        // Table 5 starts reserved (19), with name, telephone, date and time filled, so the opening
        // test can see the reservation cleared.
        execSql(QStringLiteral("update mesa set sit_001 = 19, nome_reserva = 'JOAO', telefone_reserva = '1199', "
                               "  data_reserva = current_date, hora_reserva = '20:00' where mes_001 = 5"));
        RecProj.iIDCaixa = 1;
    }

    // Picks the user by name, types the password and the couverts, and confirms.
    static void preenche(TfrmVendaTouchAbertura& d, const QString& nome, const QString& senha,
                         const QString& masculino = QStringLiteral("0"), const QString& feminino = QStringLiteral("0"))
    {
        // A name missing from the list selects nobody and reports nothing: the dialog keeps the
        // choice it had. Pass a name that the mode under test lists.
        for (int i = 0; i < d.usuarios().size(); ++i)
            if (d.usuarios()[i].nome == nome)
                d.SelecionaGarcom(i);
        // The fields are found by object name, so those names must survive changes to the dialog.
        // edSenha exists even while hidden, which lets the tests without a password share this
        // helper.
        d.findChild<QLineEdit*>(QStringLiteral("edSenha"))->setText(senha);
        d.findChild<QLineEdit*>(QStringLiteral("edMasculino"))->setText(masculino);
        d.findChild<QLineEdit*>(QStringLiteral("edFeminino"))->setText(feminino);
        d.Confirma();
    }

    // Keeps the dialog's own order, so comparing the whole list also checks the order in which
    // users are offered.
    static QStringList nomes(const TfrmVendaTouchAbertura& d)
    {
        QStringList n;
        for (const auto& u : d.usuarios())
            n << u.nome;
        return n;
    }
};

TEST_F(AberturaTouch, CouvertsAsTyped)
{
    // The texts follow the argument order of LeCouvertsAbertura, women first; preenche takes the
    // men first.
    struct Caso {
        const char* feminino;
        const char* masculino;
        int f, m, pessoas;
    };
    // An empty field counts as zero, and zero couverts still make one person. One unusable field
    // voids both: "x" with "3" gives 0, 0 and one person, not three, and " 1 " with "-2" ends the
    // same way.
    const Caso casos[] = {{"", "", 0, 0, 1},   {"0", "0", 0, 0, 1}, {"2", "", 2, 0, 2},
                          {"2", "3", 2, 3, 5}, {"x", "3", 0, 0, 1}, {" 1 ", "-2", 0, 0, 1}};
    for (const Caso& c : casos) {
        const CouvertsAbertura r = LeCouvertsAbertura(QString::fromUtf8(c.feminino), QString::fromUtf8(c.masculino));
        EXPECT_EQ(r.qtd_couvert_f, c.f) << c.feminino << "/" << c.masculino;
        EXPECT_EQ(r.qtd_couvert_m, c.m) << c.feminino << "/" << c.masculino;
        EXPECT_EQ(r.qtd_pessoas, c.pessoas) << c.feminino << "/" << c.masculino;
    }
}

TEST_F(AberturaTouch, RequiredCouvertsRefuseNoneAndNonNumbers)
{
    // Here false leaves the password out and true demands couverts, as the hidden edSenha and the
    // two refusals below show.
    std::unique_ptr<TfrmVendaTouchAbertura> d(TfrmVendaTouchAbertura::Create(nullptr, false, true, 1));
    ASSERT_TRUE(d);
    // DAVI is listed although he has no stored password; CARLA is inactive and EVA no waiter. The
    // exact comparison also needs base data without another active waiter.
    EXPECT_EQ(nomes(*d), (QStringList{QStringLiteral("ANA"), QStringLiteral("BETO"), QStringLiteral("DAVI")}));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Abertura de Venda"));
    EXPECT_FALSE(d->findChild<QLineEdit*>(QStringLiteral("edSenha"))->isVisibleTo(d.get()));
    // An empty field and a zero make no couvert at all; in the next call "x" voids the 2 beside
    // it. Both confirmations are therefore refused with the same text.
    preenche(*d, QStringLiteral("ANA"), {}, QStringLiteral(""), QStringLiteral("0"));
    preenche(*d, QStringLiteral("ANA"), {}, QStringLiteral("x"), QStringLiteral("2"));
    // Reading mensagens() also empties it: the last check of this test finds no message only
    // because these two are gone by then.
    EXPECT_EQ(mensagens(), QStringList(2, QStringLiteral("Quantidade de couvert informada é inválida!")));
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // Without the password key any chosen waiter is taken as he is.
    preenche(*d, QStringLiteral("DAVI"), {}, QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->id_garcom, 23);
    EXPECT_EQ(d->qtd_pessoas, 3);
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(AberturaTouch, ThePasswordIsTheUserStoresHash)
{
    struct Caso {
        int usuario;
        const char* senha;
        bool aceita;
    };
    // Beyond the plain mismatch: 1234 is ANA's password and does not serve BETO, CARLA is refused
    // with her right one for being inactive, DAVI's missing hash must not match an empty text, and
    // the unknown id 999 gives false.
    const Caso casos[] = {{20, "1234", true}, {20, "123", false}, {20, "", false},  {21, "1234", false},
                          {22, "55", false},  {23, "", false},    {999, "1", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(VerificaSenhaUsuario(c.usuario, QString::fromUtf8(c.senha)), c.aceita) << c.usuario << " " << c.senha;

    // The dialog keeps the waiter list to active waiters and says nothing more than that the
    // password is wrong.
    std::unique_ptr<TfrmVendaTouchAbertura> d(TfrmVendaTouchAbertura::Create(nullptr, true, false, 2));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Informe o usuário"));
    // ANA comes with BETO's password and DAVI with none. He is on the list, but once a password is
    // asked for he cannot pass, unlike in the mode without one.
    preenche(*d, QStringLiteral("ANA"), QStringLiteral("99"));
    preenche(*d, QStringLiteral("DAVI"), {});
    EXPECT_EQ(mensagens(), QStringList(2, kSenhaInvalida));
    // id_garcom stays 0 until a confirmation succeeds, so a refused user is not left in the
    // result. The same dialog then accepts the right password.
    EXPECT_EQ(d->id_garcom, 0);
    preenche(*d, QStringLiteral("ANA"), QStringLiteral("1234"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->id_garcom, 20);
}

TEST_F(AberturaTouch, PermissionModeListsEveryActiveUserAndRefusesOneWithoutTheFlag)
{
    // The last argument names the usuarios column holding the permission, here one that BETO has
    // and ANA lacks.
    std::unique_ptr<TfrmVendaTouchAbertura> d(
        TfrmVendaTouchAbertura::Create(nullptr, true, false, 3, QStringLiteral("b_cancelamento_mesa")));
    ASSERT_TRUE(d);
    // The waiter flag plays no part in this mode, so EVA is listed; CARLA holds the permission but
    // is inactive and stays out.
    EXPECT_TRUE(nomes(*d).contains(QStringLiteral("EVA")));
    EXPECT_FALSE(nomes(*d).contains(QStringLiteral("CARLA")));
    // Her password is right, so this refusal comes from the permission alone. calls() is read to
    // check the icon as well, and the record is then cleared by hand.
    preenche(*d, QStringLiteral("ANA"), QStringLiteral("1234"));
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(prompt_->calls().first().text, QStringLiteral("Usuário ANA não possui esta permissão!"));
    EXPECT_EQ(prompt_->calls().first().icon, PromptIcon::Aviso);
    prompt_->clear();
    // The permission does not replace the password: BETO holds the flag but is refused with ANA's
    // 1234.
    preenche(*d, QStringLiteral("BETO"), QStringLiteral("1234"));
    EXPECT_EQ(mensagens(), QStringList{kSenhaInvalida});
    preenche(*d, QStringLiteral("BETO"), QStringLiteral("99"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->id_garcom, 21);

    // A column that is not a user flag never reaches the statement.
    EXPECT_FALSE(TfrmVendaTouchAbertura::Create(nullptr, true, false, 3, QStringLiteral("usu_004")));
}

TEST_F(AberturaTouch, WithoutAnActiveWaiterNothingOpens)
{
    // Modes 1 and 2 need a waiter and return null with a message, with or without the password.
    // Mode 3 does not filter by this flag and still opens on the same data.
    execSql(QStringLiteral("update usuarios set b_funcao_garcom = false"));
    EXPECT_FALSE(TfrmVendaTouchAbertura::Create(nullptr, false, false, 1));
    EXPECT_FALSE(TfrmVendaTouchAbertura::Create(nullptr, true, false, 2));
    EXPECT_EQ(mensagens(), QStringList(2, QStringLiteral("Não foi encontrado nenhum garçom!")));
    std::unique_ptr<TfrmVendaTouchAbertura> d(
        TfrmVendaTouchAbertura::Create(nullptr, true, false, 3, QStringLiteral("b_cancelamento_mesa")));
    EXPECT_TRUE(d);
}

TEST_F(AberturaTouch, OpeningARecordsThePeopleAndClearsTheReservation)
{
    configura(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true);
    prompt_->answer(PromptAnswer::Sim);  // "A mesa está reservada, ..."
    // The answers are queued before the call, because AbreVendaTouch goes through the question and
    // the dialog before it returns.
    modal_.answerAs<TfrmVendaTouchAbertura>([](TfrmVendaTouchAbertura& d) {
        EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("edSenha"))->isVisibleTo(&d));
        preenche(d, QStringLiteral("BETO"), QStringLiteral("99"), QStringLiteral("2"), QStringLiteral("1"));
    });
    // The type is qualified because inside this test AberturaTouch alone means the fixture class,
    // which hides the result type of the same name.
    const std::optional<restaurante::AberturaTouch> a = AbreVendaTouch(nullptr, QStringLiteral("M"), 0, 5, 19);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id_garcom, 21);
    // concat_ws skips NULLs, so an unfilled column shortens the text and fails the comparison. Two
    // men and one woman make the 3 people, and ven_029 repeats the sale's own id.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', ven_024, sit_001, ven_025, ven_026 is null, nro_pessoas, "
                                   "nro_couvert_m, nro_couvert_f, id_garcom_abertura, ven_029 = ven_001) from venda "
                                   "where ven_001 = %1").arg(a->id_venda)),
              QStringLiteral("M|8|5|t|3|2|1|21|t"));
    // The table goes from 19 to 4. The name needs coalesce, since a NULL would vanish from the
    // joined text instead of showing as cleared.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, coalesce(nome_reserva, '-'), data_reserva is null) "
                                   "from mesa where mes_001 = 5")),
              QStringLiteral("4|-|t"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")});

    // Cancelled: no row.
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(AbreVendaTouch(nullptr, QStringLiteral("C"), 30, 0, 0));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda")), 1);
}

TEST_F(AberturaTouch, TwoTerminalsOpeningOneTableGetOneSale)
{
    // SetUp left the table reserved; it is freed here so that the question about the reservation
    // does not come up in the threads.
    execSql(QStringLiteral("update mesa set sit_001 = 4, nome_reserva = null where mes_001 = 5"));
    for (int rodada = 0; rodada < 4; ++rodada) {
        int a = 0, b = 0;
        // Each thread opens its own connection, as two terminals would, so they meet only in the
        // database.
        const auto abre = [&](int& id) {
            db::Connection c;
            c.open(test::testDatabaseSettings());
            id = AbreVendaMesa(QStringLiteral("M"), 0, 5, 4, c, PessoasAbertura{2, 1, 1, 20});
        };
        // std::thread copies its arguments; std::ref lets the thread write the id into the local
        // variable, which is read only after both joins.
        std::thread t1(abre, std::ref(a));
        std::thread t2(abre, std::ref(b));
        t1.join();
        t2.join();
        // Exactly one side may win: both positive would mean two sales on one table, neither would
        // mean that the table stayed shut.
        EXPECT_TRUE((a > 0) != (b > 0)) << a << " " << b;
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_025 = 5 and sit_001 = 8")), 1);
        // Takes the winner's sale out of state 8, so the next round again starts without an active
        // sale on table 5.
        execSql(QStringLiteral("update venda set sit_001 = 1, ven_015 = 0 where ven_025 = 5"));
    }
    // Four rounds with one loser each give four messages; the winner says nothing.
    EXPECT_EQ(prompt_->texts(), QStringList(4, kVendaJaAtiva));
}

}  // namespace
}  // namespace qvx::teste
