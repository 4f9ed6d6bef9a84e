#pragma once
// The table screen on the restaurant fixture: user 7 may use tables and tabs on an open
// cash session, user 8 ("gerente", password "g") is a waiter who confirms, and screens the
// table screen opens by name are recorded instead of shown.

#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <memory>

#include "restaurant/mesas/frm_controle_mesa.h"
#include "restaurante_fixture.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"

namespace qvx::teste {

class ControleMesa : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        test::execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "update materiais set uni_001 = 1 where emp_001 = 1;"
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true, sit_001 = 4 "
            "  where usu_001 = 7;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 100 where emp_001 = 1;"));
        test::testConnection().exec(
            QStringLiteral("update usuarios set usu_003 = 'gerente', usu_004 = :hash, b_funcao_garcom = true, "
                           "  sit_001 = 4, b_cancelamento_mesa = true, b_permite_transferencia_item = true "
                           "where usu_001 = 8"),
            {{QStringLiteral("hash"), geraHashSenha(QStringLiteral("g"), 1000)}});
        RecProj.iIDCaixa = 1;
        RecProj.isUsuarioMaster = false;
        RecProj.isUsuarioAdmin = false;
    }
    void TearDown() override
    {
        for (const QString& nome : registradas_)
            ScreenRegistry::instance().unregister(nome);
        RecProj.iIDCaixa = 0;
    }

    std::unique_ptr<restaurante::TfrmControleMesa> tela(const QString& tipo = QStringLiteral("M"))
    {
        std::unique_ptr<restaurante::TfrmControleMesa> t(restaurante::TfrmControleMesa::Create(nullptr, tipo));
        if (t)
            t->passoImpressao = [this] { ++passosImpressao_; };
        return t;
    }

    // The next identify dialog confirmed by user 8.
    void confirmaGerente()
    {
        modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(QStringLiteral("gerente"));
            c.edSenha->setText(QStringLiteral("g"));
            c.btConfirmaClick();
        });
    }

    // A screen of the name that records how it was opened ("name|modo") and closes at once.
    void registraTela(const QString& nome)
    {
        registradas_ << nome;
        ScreenRegistry::instance().registerScreen(nome, [this, nome](QWidget* owner, const ScreenArgs& args) -> QDialog* {
            abertas_ << nome + QStringLiteral("|") + args.value(QStringLiteral("modo")).toString();
            return new QDialog(owner);
        });
        modalParaTela_ = true;
    }
    void respondeTela() { modal_.answer([](QDialog&) { return int(QDialog::Rejected); }); }

    QStringList registradas_;
    QStringList abertas_;
    int passosImpressao_ = 0;
    bool modalParaTela_ = false;
};

}  // namespace qvx::teste
