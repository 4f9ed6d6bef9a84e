// The touch ordering's pre-bill (F5) printed beside the window, then an item: the table shows
// and guards "conta impressa" as soon as its printer confirmed the bill, so "Inserir item" no
// longer puts an item into the billed sale; a table billed by another terminal since the map
// was read is refused at the act, saying how to go on.

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "restaurant/restaurante_fixture.h"
#include "restaurant/toque/frm_venda_touch.h"
#include "restaurant/toque/venda_touch.h"
#include "shell/db/connection.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/situacoes.h"
#include "support/impressoes_ao_lado.h"
#include "support/impressora_status.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;

class PreContaEItemTouch : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        execSql(QStringLiteral(
            "update usuarios set b_acesso_venda_touch = true, b_acesso_venda_mesa = true, "
            "  b_acesso_venda_comanda = true, sit_001 = 4 where usu_001 = 7;"));
        RecProj.iIDCaixa = 1;
        // the cash printer served beside the window, answering each job
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
        PerfilImpressora p;
        p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
        p.PORTA = QString::fromStdString(impressora_.nomePorta());
        p.COLUNAS = 48;
        p.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), p);
        venda(1, QStringLiteral("M"));
        execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, "
                               "  ite_005, sit_001) values (1, 1, 1, 1, 1, 30, 30, 4);"
                               "update venda set ven_009 = 30 where ven_001 = 1"));
        PasseFilaTouch() = [] {};
        // the item entry: opened means an item would go into the sale
        ScreenRegistry::instance().registerScreen(QStringLiteral("TfrmVendaTouchInsercao"),
                                                  [this](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                                      ++insercoes_;
                                                      return new QDialog(owner);
                                                  });
        outro_.open(test::testDatabaseSettings());
    }
    void TearDown() override
    {
        ScreenRegistry::instance().unregister(QStringLiteral("TfrmVendaTouchInsercao"));
        PasseFilaTouch() = {};
    }

    std::unique_ptr<TfrmVendaTouch> abre()
    {
        std::unique_ptr<TfrmVendaTouch> t(TfrmVendaTouch::Create(nullptr));
        if (!t)
            return t;
        t->show();
        t->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(t.get()));
        for (size_t i = 0; i < t->linhas().size(); ++i)
            if (t->linhas()[i].nro_mesa == 5)
                t->TocaPad(int(i));
        return t;
    }
    static int situacao() { return inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 1")); }

    test::ImpressoraStatus impressora_;
    db::Connection outro_;
    int insercoes_ = 0;
};

TEST_F(PreContaEItemTouch, AfterThePreBillPrintedTheTableTakesNoItem)
{
    auto t = abre();
    ASSERT_TRUE(t);
    auto* inserir = t->findChild<QPushButton*>(QStringLiteral("btPesquisarItem"));
    ASSERT_TRUE(inserir);
    ASSERT_TRUE(inserir->isEnabled());
    prompt_->answer(PromptAnswer::Sim);  // "Confirma o encerramento da venda atual?"
    QTest::keyClick(t.get(), Qt::Key_F5);
    ASSERT_TRUE(AguardaImpressoesAoLado());
    QCoreApplication::processEvents();  // what the printing posted back to the window
    EXPECT_EQ(situacao(), situacao::kPreFechada);
    ASSERT_TRUE(t->linhaAtual());
    EXPECT_EQ(t->linhaAtual()->status, situacao::kPreFechada) << "shown billed without waiting for the refresh";
    EXPECT_FALSE(inserir->isEnabled());
    QTest::mouseClick(inserir, Qt::LeftButton);
    EXPECT_EQ(insercoes_, 0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 1")), 1);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Confirma o encerramento da venda atual?")});
    t->close();
}

TEST_F(PreContaEItemTouch, ATableBilledOnAnotherTerminalIsRefusedAtTheAct)
{
    auto t = abre();
    ASSERT_TRUE(t);
    auto* inserir = t->findChild<QPushButton*>(QStringLiteral("btPesquisarItem"));
    ASSERT_TRUE(inserir && inserir->isEnabled());
    // another terminal prints the bill: its pre-closing sets the state the map has not read
    outro_.exec(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 1"));
    mensagens();
    QTest::mouseClick(inserir, Qt::LeftButton);
    EXPECT_EQ(insercoes_, 0) << "no item entry on a billed table";
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("A conta desta mesa já foi impressa: reabra a mesa (Ctrl+A) para "
                                                      "inserir itens.")});
    EXPECT_EQ(t->linhaAtual()->status, situacao::kPreFechada);
    EXPECT_FALSE(inserir->isEnabled());
    t->close();
}

}  // namespace
}  // namespace qvx::teste
