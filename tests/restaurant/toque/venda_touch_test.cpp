// The touch ordering screen with stand-ins for the dialogs it opens: the modes and the
// user's access, calling tables and tabs by number, the actions by state, and the launch of
// a batch through the batch writer with its print pass.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "restaurant/toque/frm_venda_touch.h"
#include "restaurant/toque/venda_touch.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Runs the touch ordering screen against a test database, with the dialogs and questions it opens
// answered by the fixture. A test queues answers in prompt_ or modal_, drives the screen by method
// calls, then compares the messages, the rows listed, the permitted actions and the database. The
// item entry is replaced through ScreenRegistry by a dialog that returns whatever entries the test
// has put in the fixture. Answers have to be queued before the call that triggers the question. A
// change made straight in SQL after the screen is open stands for another terminal.
const QString kCaption = QStringLiteral("SISTEMA DE GERENCIAMENTO DE MESA");

// Takes the place of the item entry: a plain QDialog to whoever opens it, with the entries read
// through its ItensInseridos side.
class InsercaoTouchSubstituta : public QDialog, public ItensInseridos {
public:
    QList<ItemInserido> cdsItensInseridos() const override { return itens; }
    QList<OpcionalInserido> cdsOpcionaisInseridos() const override { return opcionais; }
    QList<ItemInserido> itens;
    QList<OpcionalInserido> opcionais;
};

// Builds one entry as the item dialog would return it. nro is its number within the batch, which
// add-ons refer to, and grupo ties the parts of a fractioned item together, 0 meaning none.
ItemInserido item(int nro, int produto, double quantidade, double unitario, double desconto = 0,
                  const QString& tamanho = {}, int grupo = 0)
{
    ItemInserido i;
    i.nro_item = nro;
    i.id_material = produto;
    i.quantidade = quantidade;
    i.valor_unitario = unitario;
    i.desconto = desconto;
    // The discount is an amount off the whole line, not per unit: 1 at 20 with discount 2 gives
    // 18.
    i.valor_total = quantidade * unitario - desconto;
    i.tamanho = tamanho;
    // Derived from the size so the two cannot disagree: only an entry with a size text is sold by
    // size.
    i.b_venda_tamanho = !tamanho.isEmpty();
    i.item_fracionado = grupo;
    i.cod_impressora = 2;
    return i;
}

// Tables 5 (free), 6 (reserved) and 7; tabs 1 to 50; the logged user 7 with every access.
class VendaTouch : public Restaurante {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the statements below update company 1 and user 7,
        // which are not inserted here.
        Restaurante::SetUp();
        execSql(QStringLiteral(
            "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (6, 1, 'MESA 06', 6, 19),"
            "  (7, 1, 'MESA 07', 7, 4);"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 50 where emp_001 = 1;"
            "update usuarios set b_acesso_venda_touch = true, b_acesso_venda_mesa = true, "
            "  b_acesso_venda_comanda = true, b_cancelamento_mesa = true, b_reabrir_mesa_comanda = true "
            "where usu_001 = 7;"));
        RecProj.iIDCaixa = 1;
        // The hook captures the fixture, so it must be dropped in TearDown before the fixture is
        // destroyed. Counting replaces the real print pass.
        PasseFilaTouch() = [this] { ++passes; };
        // The factory runs when the entry is opened, not here, so a test may fill inseridos and
        // opcionaisInseridos after SetUp. It also keeps the arguments received, for the test to
        // inspect.
        ScreenRegistry::instance().registerScreen(QStringLiteral("TfrmVendaTouchInsercao"),
                                                  [this](QWidget*, const ScreenArgs& args) -> QDialog* {
                                                      argsInsercao = args;
                                                      auto* d = new InsercaoTouchSubstituta;
                                                      d->itens = inseridos;
                                                      d->opcionais = opcionaisInseridos;
                                                      return d;
                                                  });
    }
    void TearDown() override
    {
        ScreenRegistry::instance().unregister(QStringLiteral("TfrmVendaTouchInsercao"));
        PasseFilaTouch() = {};
    }

    std::unique_ptr<TfrmVendaTouch> abre()
    {
        std::unique_ptr<TfrmVendaTouch> t(TfrmVendaTouch::Create(nullptr));
        // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function
        // that returns a value. Create gives null when the user's access is refused.
        EXPECT_TRUE(t);
        return t;
    }
    // TocaPad and DuploToquePad take a position in linhas(), not a table number: with all three
    // tables listed, table 5 is at 0. The result is -1 when the table is not on the map.
    static int indice(const TfrmVendaTouch& t, int nro)
    {
        for (size_t i = 0; i < t.linhas().size(); ++i)
            if (t.linhas()[i].nro_mesa == nro)
                return int(i);
        return -1;
    }
    static QString linhas(int venda)
    {
        return texto(QStringLiteral(
                         "select string_agg(concat_ws(':', ite_001, mat_001, ite_002, ite_003, desconto, "
                         "  coalesce(tamanho, ''), coalesce(item_fracionado, 0), ite_011, ite_008, quantidade_impressao), "
                         "  ' ' order by ite_001) from vendaitem where ven_001 = %1")
                         .arg(venda));
    }

    int passes = 0;
    ScreenArgs argsInsercao;
    QList<ItemInserido> inseridos;
    QList<OpcionalInserido> opcionaisInseridos;
};

TEST_F(VendaTouch, AccessDecidesTheScreenAndItsModes)
{
    // With tables denied, the screen has to start in the tab mode by itself.
    execSql(QStringLiteral("update usuarios set b_acesso_venda_mesa = false where usu_001 = 7"));
    venda(10, QStringLiteral("C"));  // tab 40
    std::unique_ptr<TfrmVendaTouch> t = abre();
    EXPECT_EQ(t->tipoVendaSelecionada, QStringLiteral("C"));
    ASSERT_EQ(t->linhas().size(), 1u);
    EXPECT_EQ(t->linhas()[0].nro_mesa, 40);
    t->ExibirMesas();  // no table access: nothing
    EXPECT_EQ(t->tipoVendaSelecionada, QStringLiteral("C"));
    EXPECT_EQ(t->linhas().size(), 1u);

    execSql(QStringLiteral("update usuarios set b_acesso_venda_comanda = false where usu_001 = 7"));
    // The touch access alone is not enough: with neither tables nor tabs allowed there is no mode
    // to show.
    EXPECT_FALSE(TfrmVendaTouch::Create(nullptr));
    execSql(QStringLiteral("update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_touch = false "
                           "where usu_001 = 7"));
    EXPECT_FALSE(TfrmVendaTouch::Create(nullptr));
    // Two prompts for two refused creations, so the ignored ExibirMesas above said nothing.
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_TRUE(prompt_->calls()[0].text.startsWith(QStringLiteral("Acesso negado para o usuário ")));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Aviso);
}

TEST_F(VendaTouch, TablesAreListedFreeOrNotAndTabsCalledByTheirRange)
{
    std::unique_ptr<TfrmVendaTouch> t = abre();
    ASSERT_EQ(t->linhas().size(), 3u);
    EXPECT_EQ(t->linhas()[0].status, 4);
    EXPECT_EQ(t->linhas()[1].status, 19);
    EXPECT_TRUE(t->acoes().abrir);

    t->ExibirComandas();
    // Tabs are listed only when they have a sale, unlike tables, which appear free as well.
    EXPECT_TRUE(t->linhas().empty());
    EXPECT_EQ(t->acoes(), AcoesTouch{});
    // One answer is enough: tab 50 is the last of the range 1 to 50 and asks whether to open it,
    // while 51 falls outside and gets only a notice.
    prompt_->answer(PromptAnswer::Nao);
    t->edNumero->setText(QStringLiteral("50"));
    t->OK();
    t->edNumero->setText(QStringLiteral("51"));
    t->OK();
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[0].text, QStringLiteral("A comanda ainda não foi aberta, gostaria de abri-la?"));
    EXPECT_EQ(prompt_->calls()[1].text, QStringLiteral("Comanda inexistente!"));
    for (const auto& c : prompt_->calls())
        EXPECT_EQ(c.title, kCaption);
    EXPECT_TRUE(t->edNumero->text().isEmpty());
}

TEST_F(VendaTouch, AReservedTableTouchedAsksTwiceBeforeTheDialog)
{
    std::unique_ptr<TfrmVendaTouch> t = abre();
    // The answers are used in order: yes to the question of the touch, no to the second one.
    // Stopping there must leave no dialog opened and no sale created.
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Nao);
    t->TocaPad(indice(*t, 6));
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?"),
                                        QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")}));
    EXPECT_TRUE(modal_.opened().isEmpty());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda")), 0);
}

TEST_F(VendaTouch, ActionsByState)
{
    struct Caso {
        int status;
        bool mesa, itens;
        AcoesTouch acoes;
    };
    // The values are positional and follow the declaration order of AcoesTouch, so moving or
    // inserting a field there changes what this line means.
    AcoesTouch aberta{false, true, true, true, true, true, true, true, false, true, true, false};
    AcoesTouch abertaComanda = aberta;
    // A tab is no table: it can neither move to another table nor pass items on.
    abertaComanda.transferirMesa = abertaComanda.transferirItem = false;
    AcoesTouch abertaSemItens = aberta;
    // Without items there is nothing to cancel or transfer, but the other actions of an open sale
    // remain.
    abertaSemItens.cancelarItem = abertaSemItens.transferirItem = false;
    AcoesTouch livre;
    livre.abrir = true;
    AcoesTouch fechada;
    fechada.fechar = fechada.reabrir = fechada.cancelarVenda = fechada.titulo = true;
    AcoesTouch limpeza;
    limpeza.liberar = true;
    const Caso casos[] = {{4, true, false, livre},           {19, true, false, livre},
                          {8, true, true, aberta},           {8, false, true, abertaComanda},
                          {8, true, false, abertaSemItens},  {21, true, true, fechada},
                          {15, true, true, limpeza},         {1, true, true, AcoesTouch{}}};
    for (const Caso& c : casos)
        EXPECT_EQ(RegrasAcoesTouch(false, c.status, c.mesa, c.itens), c.acoes) << c.status << c.mesa << c.itens;
    // A true first argument overrides the state: the same open table with items that allows most
    // actions above now allows none.
    EXPECT_EQ(RegrasAcoesTouch(true, 8, true, true), AcoesTouch{});

    // Touching a pre-closed table offers reopening; one awaiting cleaning says nothing until
    // it is double-touched.
    venda(10, QStringLiteral("M"));
    // Sale 11 is closed (1) but has ven_015 = 1 on table 7. Status 1 permits no action in the
    // cases above, so the liberar expected below shows that the map does not use sit_001 alone.
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 10;"
                           "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_015, ven_025) values "
                           "  (11, 1, 'M', 1, 1, 7)"));
    std::unique_ptr<TfrmVendaTouch> t = abre();
    // Only table 5's question consumes an answer; the single touch on table 7 must ask nothing.
    prompt_->answer(PromptAnswer::Nao);
    t->TocaPad(indice(*t, 5));
    t->TocaPad(indice(*t, 7));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("A mesa encontra-se fechada, deseja reabrir a mesa selecionada?")});
    EXPECT_TRUE(t->acoes().liberar);
    prompt_->answer(PromptAnswer::Sim);
    t->DuploToquePad(indice(*t, 7));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Deseja liberar esta mesa?")});
    EXPECT_EQ(texto(QStringLiteral("select ven_015 from venda where ven_001 = 11")), QStringLiteral("0"));
    // The guard turns a table missing from the map into a failed comparison, 0 against 4, instead
    // of an access out of range.
    EXPECT_EQ(indice(*t, 7) >= 0 ? t->linhas()[size_t(indice(*t, 7))].status : 0, 4);
}

TEST_F(VendaTouch, TheLaunchGroupsOnlyIntoEarlierPlainLinesAndQueuesThem)
{
    configura(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true);
    venda(10, QStringLiteral("M"));
    execSql(QStringLiteral(
        "update venda set id_garcom_abertura = 8 where ven_001 = 10;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, desconto, ite_005, sit_001, "
        "  ite_008, ite_011, quantidade_impressao, tamanho, item_fracionado, numero_pedido) values "
        "  (1, 10, 1, 1, 1, 30, 0, 30, 4, 'S', 'N', 0, null, null, 1),"
        "  (1, 10, 2, 2, 1, 20, 2, 18, 4, 'S', 'N', 0, null, null, 1),"
        "  (1, 10, 3, 5, 1, 45, 0, 45, 4, 'S', 'N', 0, 'G', null, 1),"
        "  (1, 10, 4, 1, 0.5, 30, 0, 15, 4, 'S', 'N', 0, null, 1, 1),"
        "  (1, 10, 5, 2, 0.5, 20, 0, 10, 4, 'S', 'N', 0, null, 1, 1)"));
    ItemInserido comObs = item(5, 1, 1, 30);
    comObs.observacao = QStringLiteral("SEM CEBOLA");
    inseridos = {item(1, 1, 1, 30),              // grows line 1
                 item(2, 2, 1, 20),              // line 2 has a discount: a new line
                 item(3, 5, 1, 45, 0, "M"),      // another size than line 3
                 item(4, 1, 1, 32),              // another price
                 comObs,                         // an observation keeps its own line
                 item(6, 1, 1, 30),              // an add-on keeps its own line
                 item(7, 9, 1, 28),              // two equal entries, no earlier line: two lines
                 item(8, 9, 1, 28),
                 item(9, 1, 0.5, 30, 0, {}, 1),  // the batch's half-and-half: a group after the sale's 1
                 item(10, 2, 0.5, 20, 0, {}, 1)};
    opcionaisInseridos = {{6, 1}};
    modal_.answer([](QDialog&) { return int(QDialog::Accepted); });
    // With 0 as the last argument, the waiter handed to the entry comes from the sale's
    // id_garcom_abertura.
    EXPECT_TRUE(LancaItensTouch(nullptr, 10, QStringLiteral("M"), 0));
    EXPECT_EQ(argsInsercao.value(QStringLiteral("id_garcom")).toInt(), 8);  // the opening's waiter
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(linhas(10),
              QStringLiteral("1:1:2.000:30.00:0.00::0:S:N:1.000 2:2:1.000:20.00:2.00::0:N:S:0.000 "
                             "3:5:1.000:45.00:0.00:G:0:N:S:0.000 4:1:0.500:30.00:0.00::1:N:S:0.000 "
                             "5:2:0.500:20.00:0.00::1:N:S:0.000 6:2:1.000:20.00:0.00::0:S:N:1.000 "
                             "7:5:1.000:45.00:0.00:M:0:S:N:1.000 8:1:1.000:32.00:0.00::0:S:N:1.000 "
                             "9:1:1.000:30.00:0.00::0:S:N:1.000 10:1:1.000:30.00:0.00::0:S:N:1.000 "
                             "11:9:1.000:28.00:0.00::0:S:N:1.000 12:9:1.000:28.00:0.00::0:S:N:1.000 "
                             "13:1:0.500:30.00:0.00::2:S:N:0.500 14:2:0.500:20.00:0.00::2:S:N:0.500"));
    EXPECT_EQ(opcionais(), QStringLiteral("10:1"));
    // The new lines, 6 to 14, share a single order number.
    EXPECT_EQ(inteiro(QStringLiteral("select count(distinct numero_pedido) from vendaitem where ven_001 = 10 "
                                     "and ite_001 > 5")),
              1);

    // A cancelled insertion writes nothing and still runs the print pass.
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(LancaItensTouch(nullptr, 10, QStringLiteral("M"), 8));
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 10")), 14);
}

TEST_F(VendaTouch, AnAdvanceBlocksCancellingAndASaleClosedElsewhereIsNotReopened)
{
    venda(10, QStringLiteral("M"));
    // The advance of 10 is recorded as a cash movement marked antecipado and linked to the sale by
    // venda_pag_antecipado.
    execSql(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        "  (1, 10, 1, 1, 1, 30, 30, 4);"
        "insert into caixa (id_caixa, id_empresa) values (1, 1);"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda, antecipado) values "
        "  (1, 1, 1, 'E', 10, 10, true);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_caixa, id_caixaitem) values "
        "  (10, 1, 10, 1, 1);"));
    std::unique_ptr<TfrmVendaTouch> t = abre();
    t->TocaPad(indice(*t, 5));
    // The advance does not disable the action; the refusal comes when it is used, before any
    // confirmation is asked.
    ASSERT_TRUE(t->acoes().cancelarVenda);
    t->CancelaMesa();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("A venda não pode ser cancelada pois já recebeu pagamento antecipado de R$ 10,00! "
                                       "Estorne o pagamento antecipado em \"Pagamento parcial [F10]\" e cancele "
                                       "a venda novamente.")});
    EXPECT_EQ(texto(QStringLiteral("select sit_001 from venda where ven_001 = 10")), QStringLiteral("8"));

    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 10"));
    // The map is reloaded so that the screen knows the sale as pre-closed and offers reopening.
    // The next update is deliberately not followed by a reload, leaving the screen with the old
    // state 21.
    t->AtualizaMapa();
    ASSERT_TRUE(t->acoes().reabrir);
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 10"));  // closed on another terminal
    prompt_->answer(PromptAnswer::Sim);
    t->ReabrirMesa();
    // The question still appears, from the state on the map; after the yes the sale's current
    // state decides, and the sale stays closed.
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("A mesa encontra-se fechada, deseja reabrir a mesa selecionada?"),
                                        kSituacaoVendaMudou}));
    EXPECT_EQ(texto(QStringLiteral("select sit_001 from venda where ven_001 = 10")), QStringLiteral("1"));
}

}  // namespace
}  // namespace qvx::teste
