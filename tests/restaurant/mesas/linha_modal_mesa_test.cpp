// The table screen's row kept across a password dialog: the map refreshes while the dialog
// is open (its 20-second timer, forced here), and the action then works on the sale chosen
// before it, or refuses when that table's sale changed meanwhile.

#include <gtest/gtest.h>

#include "restaurant/controle_mesa_fixture.h"
#include "shell/settings/config_routines.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;

const QString kVendaAlterada = QStringLiteral("A venda desta mesa foi alterada em outro terminal. Nada foi alterado.");

struct Acao {
    const char* tela;
    const char* senha;  // the setting that asks for the password (empty: always asked)
    void (TfrmControleMesa::*executa)();
};

const Acao kAcoes[] = {
    {"TfrmTransferenciaitem", "", &TfrmControleMesa::TransferenciaItem},
    {"TfrmControleMesaJuntar", "CKEXIGIRSENHAJUNTARMESA", &TfrmControleMesa::JuntarMesas},
    {"TfrmControleMesaJuntarTransferir", "CKEXIGIRSENHATRANSFMESA", &TfrmControleMesa::TransferirMesa},
};

class LinhaModalMesa : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        execSql(QStringLiteral(
            "update usuarios set b_permite_juntar_mesa_comanda = true, b_transferencia_mesa = true where usu_001 = 8;"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (9, 1, 'MESA 09', 9);"));
        venda(10, QStringLiteral("M"));
        execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "sit_001) values (1, 10, 1, 1, 1, 30, 30, 4)"));
    }

    // The screen of the action records the sale it was opened on.
    void registraVenda(const QString& nome)
    {
        registradas_ << nome;
        ScreenRegistry::instance().registerScreen(nome, [this, nome](QWidget* owner, const ScreenArgs& args) -> QDialog* {
            abertas_ << nome + QStringLiteral("|") + args.value(QStringLiteral("id_venda")).toString();
            return new QDialog(owner);
        });
    }

    // Runs the action with the password dialog held open over a map refresh; `enquanto` is
    // what another terminal does before the refresh; `abre`: the action's screen is expected.
    void executa(const Acao& a, const std::function<void()>& enquanto, bool abre = true)
    {
        if (*a.senha)
            GravaBooelanConfig(QString::fromLatin1(a.senha), true, settings::caminhoConfiguracaoTerminal());
        registraVenda(QString::fromLatin1(a.tela));
        auto t = tela();
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->SelecionaLinha(5, QStringLiteral("M")));
        TfrmControleMesa* p = t.get();
        modal_.answerAs<TfrmConfirmacaoSenha>([&, p](TfrmConfirmacaoSenha& c) {
            enquanto();
            p->AtualizaMapa();  // what the timer runs while the dialog is open
            c.edUsuario->setText(QStringLiteral("gerente"));
            c.edSenha->setText(QStringLiteral("g"));
            c.btConfirmaClick();
        });
        if (abre)
            respondeTela();
        (p->*a.executa)();
    }
};

TEST_F(LinhaModalMesa, TheActionWorksOnTheSaleChosenBeforeThePassword)
{
    for (const Acao& a : kAcoes) {
        SCOPED_TRACE(a.tela);
        abertas_.clear();
        // another table opened meanwhile: the refresh rebuilds every row of the map
        executa(a, [] {
            execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                                   "values (20, 1, 'M', 8, 20, 9) on conflict do nothing"));
        });
        EXPECT_EQ(abertas_, QStringList{QString::fromLatin1(a.tela) + QStringLiteral("|10")});
        EXPECT_EQ(mensagens(), QStringList());
    }
}

TEST_F(LinhaModalMesa, ASaleThatChangedDuringThePasswordIsRefused)
{
    for (const Acao& a : kAcoes) {
        SCOPED_TRACE(a.tela);
        abertas_.clear();
        execSql(QStringLiteral("update venda set ven_025 = 5 where ven_001 = 10"));
        // the sale moved to table 9 on another terminal while the password was typed
        executa(a, [] { execSql(QStringLiteral("update venda set ven_025 = 9 where ven_001 = 10")); }, false);
        EXPECT_TRUE(abertas_.isEmpty());
        EXPECT_EQ(mensagens(), QStringList{kVendaAlterada});
    }
}

}  // namespace
}  // namespace qvx::teste
