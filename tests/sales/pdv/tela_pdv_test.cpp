// The point-of-sale screen: the terminal's open sale, the new sale and its number, leaving
// and cancelling a sale, the returns handed to the closing, the quote and platform imports,
// and which actions each state offers. Real database, offscreen, scripted answers.
#include <QAction>
#include <QLabel>
#include <atomic>
#include <thread>

#include "sales/devolucoes/frm_controle_devolucao_consulta_venda.h"
#include "sales/devolucoes/telas_devolucoes.h"
#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "sales/orcamentos/telas_orcamentos.h"
#include "shell/funcao_db.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "pdv_fixture.h"

namespace qvx::pdv::teste {
namespace {

// Adds customers and the quote and return screens to the base fixture. The closing screen stays
// unregistered until a test calls registraFechamento, which lets one test check what happens
// without it.
class TelaPdv : public PdvFixture {
protected:
    void SetUp() override
    {
        PdvFixture::SetUp();
        // The manager, user 8, gets the return right and the cashier does not, so a return needs
        // the manager's password. Row 8 comes from the base SetUp, which has to run first.
        execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cli_003) values "
                               "  (1, 1, 'MARIA SILVA', 'MARIA SILVA'), (2, 1, 'JOSE', 'JOSE');"
                               "update usuarios set b_acesso_devolucao = true where usu_001 = 8;"));
        orcamentos::registrarTelas(ScreenRegistry::instance());
        devolucoes::registrarTelas(ScreenRegistry::instance());
    }
    void TearDown() override
    {
        // The registry outlives the test, and the factory put there by registraFechamento captures
        // this fixture. Left registered, it would point at a destroyed object and would also make
        // the closing available to later tests.
        ScreenRegistry::instance().unregister(QStringLiteral("TfrmPDVFechamento"));
        PdvFixture::TearDown();
    }

    // A sale another program left in state 0 on `terminal`, with `itens` live items of product 1.
    static int vendaAberta(int id, const char* terminal, int itens)
    {
        testConnection().exec(QStringLiteral("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, terminal_abertura) "
                                             "values (:id, 1, :id, 'P', 0, :terminal)"),
                              {{"id", id}, {"terminal", QString::fromLatin1(terminal)}});
        // Item numbers start at 1 and every row is one unit at 10. Passing 0 for `itens` leaves a
        // sale without item rows.
        for (int i = 1; i <= itens; ++i)
            testConnection().exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005) "
                                                 "values (1, :id, :item, 1, 1, 10, 10)"),
                                  {{"id", id}, {"item", i}});
        return id;
    }
    // Queues the answer to the password dialog, so call it before the action that opens the
    // dialog. It fills the fields and presses confirm, which puts the typed password through the
    // dialog's own check.
    void autorizaGerente()
    {
        modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(QStringLiteral("gerente"));
            c.edSenha->setText(QStringLiteral("g"));
            c.btConfirmaClick();
        });
    }
    // The closing records what it was handed and answers `confirma`.
    QVariantMap registraFechamento(bool confirma)
    {
        ScreenRegistry::instance().registerScreen(
            QStringLiteral("TfrmPDVFechamento"), [this, confirma](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                fechamento_ = args;
                auto* d = new QDialog(owner);
                // The result set here is read back by the modal answer below; that is how
                // `confirma` reaches the code that opened the closing.
                d->setResult(confirma ? QDialog::Accepted : QDialog::Rejected);
                return d;
            });
        modal_.answer([](QDialog& d) { return d.result(); });
        return {};
    }
    // Filled when the closing is created, so it is meaningful only after Fechamento() has run.
    QVariantMap fechamento_;
};

TEST_F(TelaPdv, CreationNeedsTheRightAndAnOpenCashSession)
{
    RecProj.iIDCaixa = 0;
    EXPECT_EQ(abre(), nullptr);
    // The session is restored before the right is removed, so each refusal has a single cause and
    // the two messages come in that order.
    RecProj.iIDCaixa = 1;
    execSql(QStringLiteral("update usuarios set b_acesso_venda_pdv = false where usu_001 = 7"));
    EXPECT_EQ(abre(), nullptr);
    EXPECT_EQ(mensagens(), (QStringList{"Não existe caixa aberto para o usuário CAIXA!",
                                        "Acesso negado para o usuário CAIXA!"}));
}

TEST_F(TelaPdv, ThisTerminalsOpenSaleIsResumedAndAnotherTerminalsIsNot)
{
    environment::setComputerName(QStringLiteral("CAIXA 'A'"));  // bound, not spliced
    // Sale 5 has the lower number and one item, sale 6 has two. Resuming the wrong terminal's sale
    // would show in both the id and the row count below.
    vendaAberta(5, "CAIXA02", 1);
    vendaAberta(6, "CAIXA 'A'", 2);
    auto f = abre();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "SISTEMA DE GERENCIAMENTO ");
    EXPECT_EQ(f->id_venda(), 6);
    EXPECT_EQ(f->qrVendaItem->rowCount(), 2);
    // Rows count from 0, so row 1 is the last of the two items.
    EXPECT_EQ(f->grItens->currentIndex().row(), 1);
    EXPECT_EQ(f->lbStatus->text(), "CAIXA OCUPADO");
    digita(*f, QStringLiteral("5678"));
    EXPECT_EQ(inteiro("select count(*) from vendaitem where ven_001 = 6"), 3);
    EXPECT_EQ(inteiro("select count(*) from vendaitem where ven_001 = 5"), 1);
    EXPECT_EQ(inteiro("select sit_001 from venda where ven_001 = 5"), 0);
}

TEST_F(TelaPdv, LeavingAnEmptySaleDeletesItWithoutAQuestion)
{
    auto f = abre();
    f->NovaVenda();
    // Proves that a sale row existed, otherwise the zero count after leaving would say nothing.
    ASSERT_GT(f->id_venda(), 0);
    f->reject();
    EXPECT_EQ(inteiro("select count(*) from venda"), 0);
    EXPECT_TRUE(prompt_->calls().isEmpty());
    EXPECT_EQ(f->result(), QDialog::Rejected);
}

TEST_F(TelaPdv, LeavingASaleWithItemsAsksAndNoKeepsIt)
{
    auto f = abre();
    digita(*f, QStringLiteral("1234"));
    // -1 is neither Accepted nor Rejected, so finding it unchanged after reject() shows that the
    // dialog was not finished.
    f->setResult(-1);
    prompt_->answer(PromptAnswer::Nao);
    f->reject();
    EXPECT_EQ(mensagens(), QStringList{"A venda atual está em aberto, gostaria de cancelar?"});
    EXPECT_EQ(f->result(), -1);  // the screen stays
    EXPECT_GT(f->id_venda(), 0);
    EXPECT_EQ(inteiro("select sit_001 from venda"), 0);
}

TEST_F(TelaPdv, F8DeletesASaleWithoutItemRowsAndCancelsOneWithItems)
{
    auto f = abre();
    f->NovaVenda();
    // The answer is queued first because the question is asked inside the call. No password is
    // scripted: a sale without item rows is deleted even though the cashier lacks the cancellation
    // right.
    prompt_->answer(PromptAnswer::Sim);
    f->CancelaVendaAtual();
    EXPECT_EQ(mensagens(), (QStringList{"Confirma o cancelamento da venda atual?", "Venda cancelada com sucesso!"}));
    EXPECT_EQ(inteiro("select count(*) from venda"), 0);
    EXPECT_EQ(f->id_venda(), 0);

    // with items: the cashier lacks the right, so a manager authorises it
    digita(*f, QStringLiteral("1234"));
    // Kept in a variable because id_venda() falls back to 0 once the sale is cancelled.
    const int venda = f->id_venda();
    prompt_->answer(PromptAnswer::Sim);
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.reject(); });
    f->CancelaVendaAtual();
    EXPECT_EQ(f->id_venda(), venda);  // refused: the sale stays open
    EXPECT_EQ(inteiro("select sit_001 from venda where ven_001 = :v", {{"v", venda}}), 0);
    // Drops the texts of the refused attempt, so the next comparison sees only those of the
    // authorised one.
    mensagens();

    prompt_->answer(PromptAnswer::Sim);
    autorizaGerente();
    f->CancelaVendaAtual();
    EXPECT_EQ(mensagens(), (QStringList{"Confirma o cancelamento da venda atual?", "Venda cancelada com sucesso!"}));
    // Unlike the empty sale, this row stays, in state 2, with the reason and the user who
    // authorised it: 8, the manager, not 7, the cashier.
    EXPECT_EQ(texto("select concat_ws('|', sit_001, ven_027, usu_001_3) from venda where ven_001 = :v", {{"v", venda}}),
              "2|CANCELAMENTO PDV|8");
    EXPECT_EQ(f->id_venda(), 0);
    EXPECT_TRUE(f->b_flag_venda_cancelada);
}

TEST_F(TelaPdv, SaleCancelAsksThePasswordWhenTheTerminalRequiresIt)
{
    // With the right granted to the cashier, only the terminal setting can be the reason for the
    // password dialog.
    execSql(QStringLiteral("update usuarios set b_cancelamento_pdv = true where usu_001 = 7"));
    liga("CKEXIGIRSENHACANCELAMENTOVENDAPDV");
    auto f = abre();
    digita(*f, QStringLiteral("1234"));
    prompt_->answer(PromptAnswer::Sim);
    autorizaGerente();
    f->CancelaVendaAtual();
    EXPECT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(inteiro("select usu_001_3 from venda"), 8);
}

TEST_F(TelaPdv, TwoReturnsHandTheirSumToTheClosing)
{
    // Queues two dialogs in the order Devolucao() opens them: the manager's password, then the
    // return screen. The inner lambda runs after this one has returned, so it captures the value
    // and the customer by copy.
    auto devolve = [this](double valor, int cliente) {
        autorizaGerente();
        modal_.answerAs<devolucoes::TfrmControleDevolucaoConsultaVenda>(
            [valor, cliente](devolucoes::TfrmControleDevolucaoConsultaVenda& d) {
                d.valor_devolucao_cliente = valor;
                d.id_cliente_devolucao = cliente;
                d.done(QDialog::Accepted);
            });
    };
    auto f = abre();
    digita(*f, QStringLiteral("1234"));
    devolve(12.5, 2);
    f->Devolucao();
    devolve(7.25, 2);
    f->Devolucao();
    EXPECT_TRUE(f->possui_devolucao_pdv);
    EXPECT_EQ(inteiro("select cli_001 from venda where ven_001 = :v", {{"v", f->id_venda()}}), 2);

    registraFechamento(true);
    f->Fechamento();
    // 12.5 + 7.25 = 19.75, and all three are exact in binary, so a plain equality holds. Handing
    // over only the last return would give 7.25.
    EXPECT_EQ(fechamento_.value("valor_devolucao").toDouble(), 19.75);
    EXPECT_TRUE(fechamento_.value("modo_devolucao_pdv").toBool());
    EXPECT_EQ(fechamento_.value("bReemprimirCupom").toBool(), false);
    // An accepted closing clears the return state as well as the sale, so the next sale does not
    // inherit the 19.75.
    EXPECT_EQ(f->id_venda(), 0);
    EXPECT_FALSE(f->possui_devolucao_pdv);
    EXPECT_EQ(f->valor_ultima_devolucao, 0);
}

TEST_F(TelaPdv, ScreensOfOtherLibrariesSayTheyAreNotAvailable)
{
    auto f = abre();
    digita(*f, QStringLiteral("1234"));
    const int venda = f->id_venda();
    // Nothing is registered under the closing's name in this test, so the call only reports it and
    // the sale stays open.
    f->Fechamento();
    f->CancelaCupomNaoFiscal();
    EXPECT_EQ(mensagens(), (QStringList{textoTelaIndisponivel(QStringLiteral("Finalizar Venda")),
                                        textoTelaIndisponivel(QStringLiteral("Cancela Cupom não fiscal"))}));
    EXPECT_EQ(f->id_venda(), venda);
    EXPECT_EQ(f->lbStatus->text(), "CAIXA OCUPADO");
}

TEST_F(TelaPdv, QuoteImportKeepsZeroItemsAndThePlatformImportSkipsThem)
{
    RecProj.iVendedorIfood = 100;  // as the login sets it
    // The first pass imports a quote of the cashier, the second one of the platform's user.
    // `usuario` goes into the quote and is expected back as the sale's seller.
    for (auto [plataforma, usuario] : {std::pair{false, 7}, std::pair{true, 100}}) {
        // Both passes use quote number 40, so the rows of the pass before have to go first, items
        // ahead of their sale or quote.
        execSql(QStringLiteral("delete from vendaitem; delete from venda; delete from orcamento_item; delete from orcamento;"));
        testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002) values (100, 'IFOOD') on conflict do nothing;"));
        // The header agrees with the items below: 20 + 0 + 0 = 20, less 3 discount, plus 1.5
        // surcharge, gives 18.5.
        testConnection().exec(
            QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao, "
                           "  tipo_fechamento, valor_desconto, valor_acrescimo, valor_total, data) "
                           "values (40, 1, 1, :usuario, 11, 'P', 3, 1.5, 18.5, localtimestamp)"),
            {{"usuario", usuario}});
        // Item 2 is worth nothing through its discount, 1 x 5 - 5 = 0, while item 3 has quantity
        // 0. The ordinary import keeps item 2 and reports item 3 as an invalid quantity; the
        // platform import leaves out both without a message.
        execSql(QStringLiteral("insert into orcamento_item (id_orcamento, id_empresa, item, id_material, quantidade, "
                               "  valor_unitario, valor_desconto, valor_total) values "
                               "  (40, 1, 1, 1, 2, 10, 0, 20), (40, 1, 2, 2, 1, 5, 5, 0), (40, 1, 3, 2, 0, 8, 0, 0)"));
        auto f = abre();
        modal_.answerAs<orcamentos::TfrmConsultaorcamento>([](orcamentos::TfrmConsultaorcamento& lista) {
            lista.SetLinhaAtual(0);
            lista.acAlterarExecute();
        });
        plataforma ? f->ImportaIfood() : f->ImportaOrcamento();
        ASSERT_GT(f->id_venda(), 0) << plataforma;
        EXPECT_EQ(mensagens(), plataforma ? QStringList{} : QStringList{"Quantidade inválida!"});
        EXPECT_EQ(itens(f->id_venda()), plataforma ? "1:2:10:20" : "1:2:10:20 2:1:5:0") << plataforma;
        EXPECT_EQ(texto("select concat_ws('|', ven_007, ven_008, ven_009, cli_001, id_vendedor, id_orcamento) "
                        "from venda where ven_001 = :v",
                        {{"v", f->id_venda()}}),
                  QStringLiteral("3.00|1.50|18.50|1|%1|40").arg(usuario));
        EXPECT_EQ(inteiro("select id_situacao from orcamento where id_orcamento = 40"), 11);  // used only on closing
        execSql(QStringLiteral("update venda set sit_001 = 1"));
    }
}

TEST_F(TelaPdv, NewSaleRulesAndTheSellerPicker)
{
    auto f = abre();
    f->NovaVenda();
    f->NovaVenda();
    EXPECT_EQ(mensagens(), QStringList{"Venda já encontra-se aberta!"});
    EXPECT_EQ(texto("select concat_ws('|', ven_001, ven_029, ven_024, sit_001, usu_001_1, id_caixa_abertura, "
                    "terminal_abertura, ven_002, ven_008) from venda"),
              "1|1|P|0|7|1|CAIXA01|0|0.00");
    // Takes sale 1 out of state 0, otherwise `g`, opened on the same terminal, would resume it and
    // never need a new sale.
    execSql(QStringLiteral("update venda set sit_001 = 1"));

    liga("CKEXIGEVENDEDORPDV");
    auto g = abre();
    // Dismisses the seller picker. Without a seller the typed code starts no sale, so the count
    // stays at the one created above.
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    digita(*g, QStringLiteral("1234"));
    EXPECT_EQ(mensagens(), QStringList{"Para iniciar uma nova venda, é necessário informar o vendedor!"});
    EXPECT_EQ(inteiro("select count(*) from venda"), 1);
    EXPECT_EQ(g->id_venda(), 0);
}

TEST_F(TelaPdv, TwoConnectionsStartingSalesAtOnceGetDistinctNumbers)
{
    db::Connection outra;
    outra.open(test::testDatabaseSettings());
    // Atomic because the second thread sets it while this one polls it.
    std::atomic<bool> dentro{false};
    int numeroOutra = 0;
    std::thread terminal2([&] {
        numeroOutra = InsereComNovoId(QStringLiteral("venda"), QStringLiteral("ven_001"), 1, QStringLiteral("emp_001"),
                                      [&](int id) {
                                          outra.exec(QStringLiteral("insert into venda (ven_001, emp_001, ven_029, ven_024, "
                                                                    "sit_001, terminal_abertura) values (:id, 1, :id, 'P', 0, 'CAIXA02')"),
                                                     {{"id", id}});
                                          // Raised after the insert but before InsereComNovoId
                                          // returns, so the other sale already has its number
                                          // while the operation is still unfinished.
                                          dentro = true;
                                          // Holds the operation open long enough for NovaVenda()
                                          // below to start in the middle of it.
                                          std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                      },
                                      {}, {}, outra);
    });
    // Without this wait the screen could take number 1 first, and the expected 1 and 2 would
    // depend on thread timing.
    while (!dentro)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto f = abre();
    f->NovaVenda();
    // numeroOutra is a plain int written by the thread, so it may be read only after the join.
    terminal2.join();
    EXPECT_EQ(numeroOutra, 1);
    EXPECT_EQ(f->id_venda(), 2);
    EXPECT_EQ(inteiro("select ven_029 from venda where terminal_abertura = 'CAIXA01'"), 2);
}

TEST_F(TelaPdv, ActionsFollowTheSaleState)
{
    auto f = abre();
    // One row per action with its expected state when no sale is open and when one is. Product
    // search and returns are available in both; the others switch over.
    struct Caso {
        QAction* acao;
        bool livre;
        bool ocupado;
    } casos[] = {
        {f->acNovaVenda, true, false},     {f->acFechamento, false, true},  {f->acCancelaVenda, false, true},
        {f->acCancelaItem, false, true},   {f->acDescontoItem, false, true}, {f->acCliente, false, true},
        {f->acPesquisaProduto, true, true}, {f->acDevolucao, true, true},
    };
    EXPECT_EQ(f->lbStatus->text(), "CAIXA LIVRE");
    for (const Caso& c : casos)
        EXPECT_EQ(c.acao->isEnabled(), c.livre) << c.acao->objectName().toStdString();
    f->NovaVenda();
    EXPECT_EQ(f->lbStatus->text(), "CAIXA OCUPADO");
    for (const Caso& c : casos)
        EXPECT_EQ(c.acao->isEnabled(), c.ocupado) << c.acao->objectName().toStdString();
    EXPECT_EQ(f->acFechamento->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(f->acImportaIfood->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

    // item discount: refused without items and without the terminal's permission
    f->DescontoItem();
    digita(*f, QStringLiteral("1234"));
    f->DescontoItem();
    EXPECT_EQ(mensagens(), (QStringList{"Esta venda não possui itens!", "Ação não permitida!"}));

    // Each call queues one modal answer for the Fechamento() that follows it. The second
    // registration replaces the first under the same name, so the same sale meets a cancelled
    // closing and then an accepted one.
    registraFechamento(false);
    f->Fechamento();
    EXPECT_EQ(f->lbStatus->text(), "CAIXA OCUPADO");  // a cancelled closing keeps the sale
    registraFechamento(true);
    f->Fechamento();
    EXPECT_EQ(f->lbStatus->text(), "CAIXA LIVRE");
    // Checks the whole table again, since the actions must also go back to the free state after a
    // sale, not just start in it.
    for (const Caso& c : casos)
        EXPECT_EQ(c.acao->isEnabled(), c.livre) << c.acao->objectName().toStdString();
}

}  // namespace
}  // namespace qvx::pdv::teste
