#pragma once
// A terminal "CAIXA01" of company 1 with no session open, its users and payment forms, the
// receipt printer of the "CAIXA" place on a fake port (printouts as text), a scripted prompt
// and scripted dialogs.
//
//   users  7 CAIXA (logged in, password "c"), 8 MARIA (password "m"), both allowed to open,
//          close and move the cash; 9 PEDRO (password "p") allowed nothing
//   forms  1 DINHEIRO (cash), 2 CARTAO CREDITO, 3 CARTAO DEBITO, 4 CHEQUE, 5 FIADO (store
//          credit), 6 VALE (meal voucher), 7 DINHEIRO ANTIGO (cash, inactive)

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "support/dados_negocio.h"
#include "support/fake_printer_port.h"
#include "support/impressoes_ao_lado.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::caixa::test {

class SessaoCaixaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvx::test::testConnection();
        qvx::test::empresasLimpas();
        qvx::test::execSql(QStringLiteral("delete from usuarios"));
        qvx::test::testConnection().exec(
            QStringLiteral(
                "insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_acesso_abertura_caixa, "
                "  b_acesso_mov_caixa, b_acesso_caixa) values "
                "  (7, 'CAIXA', 'caixa', :c, true, true, true), (8, 'MARIA', 'maria', :m, true, true, true),"
                "  (9, 'PEDRO', 'pedro', :p, false, false, false)"),
            {{QStringLiteral("c"), geraHashSenha(QStringLiteral("c"), 1000)},
             {QStringLiteral("m"), geraHashSenha(QStringLiteral("m"), 1000)},
             {QStringLiteral("p"), geraHashSenha(QStringLiteral("p"), 1000)}});
        qvx::test::execSql(QStringLiteral(
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, sit_001) values "
            "  (1, 1, 'DINHEIRO', 1, false, 4), (2, 1, 'CARTAO CREDITO', 3, false, 4),"
            "  (3, 1, 'CARTAO DEBITO', 4, false, 4), (4, 1, 'CHEQUE', 2, false, 4), (5, 1, 'FIADO', 5, true, 4),"
            "  (6, 1, 'VALE', 6, false, 4), (7, 1, 'DINHEIRO ANTIGO', 1, false, 3)"));
        qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
        RecProj.sLoginUsuario = QStringLiteral("caixa");
        environment::setComputerName(QStringLiteral("CAIXA01"));
        relogio(QTime(9, 0));
        configura("CAMIMPCAIXA", QStringLiteral("CAIXA"));
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
        PerfilImpressora perfil;
        perfil.MODELO = 1;
        perfil.PORTA = QStringLiteral("COM1");
        perfil.COLUNAS = 42;
        perfil.PAGINADECODIGO = 2;
        perfil.TRADUZIRTAGS = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
        QvxPosPrinter1().Desativar();
        impressora = qvx::test::useFakePort(QvxPosPrinter1());
    }
    void TearDown() override
    {
        EXPECT_TRUE(AguardaImpressoesAoLado()) << "what a test printed ends within it";
        QvxPosPrinter1().Desativar();
        environment::resetClock();
        environment::resetComputerName();
    }

    static void relogio(const QTime& hora, const QDate& dia = QDate(2026, 3, 10))
    {
        environment::setClock([dia, hora] { return QDateTime(dia, hora); });
    }
    static void configura(const char* chave, const QString& valor)
    {
        GravaStringConfig(QLatin1String(chave), valor, settings::caminhoConfiguracaoTerminal());
    }
    // The next identify dialog answered by that user.
    void identifica(const QString& login, const QString& senha)
    {
        modal.answerAs<TfrmConfirmacaoSenha>([login, senha](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(login);
            c.edSenha->setText(senha);
            c.btConfirmaClick();
        });
    }
    // The logged user (not an administrator) is PEDRO.
    static void entraPedro()
    {
        RecProj.isUsuarioAdmin = false;
        RecProj.iUsuario = 9;
        RecProj.sUsuario = QStringLiteral("PEDRO");
        RecProj.sLoginUsuario = QStringLiteral("pedro");
    }

    qvx::test::TempTerminal terminal;
    qvx::test::PromptScope prompt;
    qvx::test::ModalScope modal;
    std::shared_ptr<qvx::test::FakePrinterLog> impressora;
};

}  // namespace qvx::caixa::test
