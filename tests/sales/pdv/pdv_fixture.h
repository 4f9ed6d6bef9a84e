/*
 * Builds the database rows, terminal name and cash session a point-of-sale test starts from, then
 * drives a TfrmPDV and reads back what it wrote. A test sets its switches, opens the screen, types
 * product codes into it and compares the stored items and the prompt texts. RecProj and the
 * computer name are global state, so a derived SetUp calls this one first and adds its own rows
 * after it.
 */
#pragma once
// A clean company with a cashier holding the point of sale's right and an open cash
// session, a manager who authorises cancellations, a unit, categories, the size captions
// and a few products; a terminal of the test's own, scripted prompts and dialogs.

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

#include "platform/environment.h"
#include "sales/pdv/frm_pdv.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/senha_hash.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::pdv::teste {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class PdvFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        environment::setComputerName(QStringLiteral("CAIXA01"));
        RecProj.iIDCaixa = 1;
        // Codes and states differ on purpose: FEIJAO is stored as 0005678 and is found by typing
        // 5678. VINHO starts in sit_001 3, the state in which an import refuses a product as
        // inactive.
        execSql(QStringLiteral(
            "delete from usuarios;"
            "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_pdv, b_funcao_vendedor) values "
            "  (7, 'CAIXA', 'caixa', true, true);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL'), (2, 1, 'BEBIDAS');"
            "insert into desc_tamanho_material (id_empresa) values (1);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, cat_001, sit_001, id_setor) values "
            "  (1, 1, 'ARROZ', '1234', 10, 1, 1, 4, 1),"
            "  (2, 1, 'FEIJAO', '0005678', 8, 1, 1, 4, 1),"
            "  (3, 1, 'VINHO', '900', 50, 1, 2, 3, 1),"
            "  (4, 1, 'CAFE EM FALTA', '901', 12, 1, 1, 2, 1);"));
        testConnection().exec(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_pdv) "
                                             "values (8, 'GERENTE', 'gerente', :hash, true)"),
                              {{"hash", geraHashSenha(QStringLiteral("g"), 1000)}});
    }
    // Undoes the name given in SetUp, so that it does not outlast the test.
    void TearDown() override { environment::resetComputerName(); }

    static db::Connection& testConnection() { return test::testConnection(); }
    static void liga(const char* chave, bool valor = true)
    {
        GravaBooelanConfig(QString::fromLatin1(chave), valor, settings::caminhoConfiguracaoTerminal());
    }
    static void numeroConfig(const char* chave, int valor)
    {
        GravaIntegerConfig(QString::fromLatin1(chave), valor, settings::caminhoConfiguracaoTerminal());
    }

    // Null when Create refuses to open the screen. There is no parent widget, so the pointer
    // returned is the only owner.
    std::unique_ptr<TfrmPDV> abre() { return std::unique_ptr<TfrmPDV>(TfrmPDV::Create(nullptr)); }
    // Calls the entry handler directly, without key events. With no sale open, a valid code starts
    // one.
    static void digita(TfrmPDV& f, const QString& codigo)
    {
        f.edCodigo->setText(codigo);
        f.EntraCodigo();
    }
    // The live items of the sale as "product:quantity:unit:total", in item order.
    static QString itens(int venda)
    {
        // The float8 casts drop trailing zeros, so 10.00 reads as 10, and two items come out as
        // "1:2:10:20 2:1:5:0". No live item gives an empty string.
        return texto("select string_agg(concat_ws(':', mat_001, ite_002::float8, ite_003::float8, ite_005::float8), ' ' "
                     "order by ite_001) from vendaitem where ven_001 = :v and emp_001 = 1 and sit_001 = 4",
                     {{"v", venda}});
    }
    // Reading also empties the list, so each call returns just the texts since the one before.
    QStringList mensagens()
    {
        const QStringList t = prompt_->texts();
        prompt_->clear();
        return t;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
};

}  // namespace qvx::pdv::teste
