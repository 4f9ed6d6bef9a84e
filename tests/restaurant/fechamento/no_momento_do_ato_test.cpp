// The table closing on two real connections: a payment form turned another kind or
// deactivated while the screen is open is named with how it changed, its payment taken
// off, and the buttons offer the forms as they now are: the next "Confirmar" closes.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "platform/report/report_job.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using test::execSql;
using test::inteiro;

// These tests run the table closing form on one connection while a second one, outro_, updates
// formapgto underneath it, so the form confirms with a payment list that is out of date. Each test
// enters a payment, changes the payment forms through outro_ and confirms, which must take the
// payment off the grid. It then pays the full 100 again through the refreshed buttons and expects
// exactly one encerravenda row. mensagens() hands over the collected messages and empties them, so
// it is called before a confirm to leave only what that confirm says.
class FechamentoMesaNoMomentoDoAto : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // sfi_codigo decides which button offers a form: code 1 is paid through btDinheiro, 3
        // through mnCredito and 10 through mnOutra. With one form per kind, changing a single row
        // is enough to darken a whole button.
        execSql(QStringLiteral(
            "update empresas set b_pdv_coletivo = true where emp_001 = 1;"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, bandeira_cartao) values "
            "  (11, 1, 'DINHEIRO', 1, false, false, 'O'), (13, 1, 'VISA', 3, false, false, 'V'),"
            "  (15, 1, 'PIX', 10, false, false, 'O');"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
        acessoAsVendas();
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
        venda(60, QStringLiteral("M"));
        // One item of 1 x 100 makes the sale worth 100, so a payment of 100 settles it and one of
        // 40 leaves 60 open.
        NovoItemVenda n;
        n.id_venda = 60;
        n.mat_001 = 1;
        n.quantidade = 1;
        n.valor_unitario = 100;
        n.valor_total = 100;
        InsereItemVenda(n);
        // Must follow the insert, since the tests rely on the sale's total already counting the
        // item.
        AtualizaTotalVenda(60);
        // A separate session plays the other terminal: its updates reach the table without the
        // form being told.
        outro_.open(test::testDatabaseSettings());
    }
    std::unique_ptr<TfrmControleMesaFechamento> abre()
    {
        std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, 60, false));
        // Printing is replaced by an empty function, so a successful closing sends no page to a
        // printer. A null form is passed on as it is, and the ASSERT_TRUE(f) in each test stops
        // there.
        if (f)
            f->imprimeRelatorio = [](const report::ReportJob&, const report::PrintSettings&) {};
        return f;
    }
    // Keeps the enabled actions alone, in menu order, so comparing with a list of one name also
    // proves that no other entry can be chosen.
    static QStringList habilitadas(QMenu* menu)
    {
        QStringList nomes;
        for (QAction* a : menu->actions())
            if (a->isEnabled())
                nomes << a->text();
        return nomes;
    }
    db::Connection outro_;
};

TEST_F(FechamentoMesaNoMomentoDoAto, AFormOfAnotherKindIsNamedAndOfferedAsItNowIs)
{
    auto f = abre();
    ASSERT_TRUE(f);
    f->edValorPagamento->setValue(100);
    // The index is the position in the menu, not for_001 (13 here). Visa sits at position 1 in the
    // debit menu too, where it is triggered further down.
    f->mnCredito->actions().at(1)->trigger();  // Visa
    ASSERT_EQ(f->gridPagamentos->rowCount(), 1);
    // The payment already in the grid was taken as credit (3); the row now says debit (4), and
    // only a fresh read at confirmation can tell.
    outro_.exec(QStringLiteral("update formapgto set sfi_codigo = 4 where for_001 = 13"));
    mensagens();
    f->btConfirmaClick();
    // Comparing whole lists demands exactly this one message, with both the old and the new kind
    // in it.
    EXPECT_EQ(mensagens(), QStringList{"A forma de pagamento VISA era Cartao de Crédito e agora é Cartao de Débito.\n"
                                       "Nada foi gravado: o pagamento nessa forma foi retirado; informe-o novamente e "
                                       "confirme."});
    EXPECT_EQ(inteiro("select count(*) from encerravenda"), 0);
    EXPECT_EQ(f->gridPagamentos->rowCount(), 0);
    // VISA was the one credit form, so nothing is left for this button to offer.
    EXPECT_FALSE(f->btCredito->isEnabled());
    EXPECT_EQ(habilitadas(f->mnDebito), QStringList{"Visa"});

    // entered again under its new kind: closed
    f->edValorPagamento->setValue(100);
    f->mnDebito->actions().at(1)->trigger();
    f->btConfirmaClick();
    // Tag() at 1 marks a closing that went through; if it did not, the messages streamed here give
    // the reason.
    EXPECT_EQ(f->Tag(), 1) << mensagens().join('|').toStdString();
    EXPECT_EQ(inteiro("select count(*) from encerravenda"), 1);
}

TEST_F(FechamentoMesaNoMomentoDoAto, ADeactivatedFormIsNamedAndNoLongerOffered)
{
    auto f = abre();
    ASSERT_TRUE(f);
    f->edValorPagamento->setValue(100);
    f->mnOutra->actions().at(0)->trigger();  // PIX
    ASSERT_EQ(f->gridPagamentos->rowCount(), 1);
    // The kind stays 10 and only the situation changes, so the message must speak of deactivation
    // and not of a change of kind.
    outro_.exec(QStringLiteral("update formapgto set sit_001 = 3 where for_001 = 15"));
    mensagens();
    f->btConfirmaClick();
    EXPECT_EQ(mensagens(), QStringList{"A forma de pagamento PIX foi desativada em outro terminal.\n"
                                       "Nada foi gravado: o pagamento nessa forma foi retirado; informe-o novamente e "
                                       "confirme."});
    EXPECT_EQ(inteiro("select count(*) from encerravenda"), 0);
    EXPECT_EQ(f->gridPagamentos->rowCount(), 0);
    EXPECT_FALSE(f->btOutra->isEnabled());

    f->edValorPagamento->setValue(100);
    // Cash has no menu to go through: the click itself enters the payment. The sale can still be
    // closed with a form that was not touched.
    f->btDinheiro->click();
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag(), 1) << mensagens().join('|').toStdString();
    EXPECT_EQ(inteiro("select count(*) from encerravenda"), 1);
}

// With part of the sale still to pay the buttons stay lit; a form changed meanwhile is then
// offered as it now is, by the fresh list alone: the cash button by the cash form that is
// left, the credit button dark once its one form turned debit.
TEST_F(FechamentoMesaNoMomentoDoAto, TheButtonsLitWhileSomethingIsLeftFollowTheFormsAsTheyNowAre)
{
    // Inserted before the form opens, so both cash forms are known to it from the start and one
    // can be lost without darkening the cash button.
    execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) "
                           "values (12, 1, 'DINHEIRO 2', 1, false, false)"));
    auto f = abre();
    ASSERT_TRUE(f);
    // Paying 40 of 100 leaves 60 open, which keeps the buttons enabled; the assertion on btCredito
    // below makes sure of that starting point.
    f->edValorPagamento->setValue(40);
    f->mnCredito->actions().at(1)->trigger();  // Visa
    ASSERT_EQ(f->gridPagamentos->rowCount(), 1);
    ASSERT_TRUE(f->btCredito->isEnabled());
    outro_.exec(QStringLiteral("update formapgto set sfi_codigo = 4 where for_001 = 13"));
    // No payment in the grid uses form 11, so this change shows that the refresh covers the forms
    // not yet paid with.
    outro_.exec(QStringLiteral("update formapgto set sit_001 = 3 where for_001 = 11"));
    mensagens();
    f->btConfirmaClick();
    EXPECT_EQ(f->gridPagamentos->rowCount(), 0);
    EXPECT_FALSE(f->btCredito->isEnabled());
    EXPECT_TRUE(f->btDebito->isEnabled());
    EXPECT_EQ(habilitadas(f->mnDebito), QStringList{"Visa"});
    mensagens();

    // the cash button pays into the cash form still active
    f->edValorPagamento->setValue(100);
    f->btDinheiro->click();
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag(), 1) << mensagens().join('|').toStdString();
    EXPECT_EQ(inteiro("select count(*) from encerravenda"), 1);
    // Joins the form ids of the stored payments: "12" alone proves one payment in the second cash
    // form, where the deactivated one would give "11".
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(i.id_formapgto::text, ' ') from encerravendaitem i "
                                         "join encerravenda e on e.enc_001 = i.enc_001 and e.emp_001 = i.emp_001 "
                                         "where e.ven_001 = 60")),
              QStringLiteral("12"));
}

}  // namespace
}  // namespace qvx::teste
