// The dining room through a night on two real connections: an item action or a half-and-half
// confirmed after another terminal closed the table writes nothing; an action with a dialog
// on the table or touch screen works on the row chosen before the dialog, while the map
// refreshes inside it, or refuses; an empty table left at once never gives its sale number
// to the next table, and a batch still meant for it is refused; leaving an empty table that
// another terminal is filling never waits and shows nothing.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "restaurant/controle_mesa_fixture.h"
#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/frm_venda_item_fracionado.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "restaurant/servicos.h"
#include "restaurant/toque/frm_venda_touch.h"
#include "restaurant/toque/frm_venda_touch_abertura.h"
#include "restaurant/toque/venda_touch.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda_item.h"
#include "shell/settings/config_routines.h"
#include "support/sessoes_servidor.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// SetUp opens this sale on table 5. Many SQL strings below spell the number out as 10, so changing
// the constant alone would leave the resets and checks on another sale.
constexpr int kVenda = 10;

// What a closed bill holds: its items and add-ons, its money, the stock it took out and its
// cash lines.
QString conta(int venda)
{
    // Five parts joined by '|': section 0 the items in ite_001 order, 1 the add-on count, 2 status
    // and total, 3 stock movements, 4 cash lines. Ordering the items keeps two readings of an
    // unchanged bill identical. concat_ws skips nulls, so a sale without items loses section 0 and
    // the rest shift down by one; a caller that picks a section by index needs a sale with items.
    return texto(QStringLiteral(
                     "select concat_ws('|', (select string_agg(concat_ws(':', ite_001, sit_001, ite_002, desconto, "
                     "    acrescimo, ite_005, coalesce(ite_006, '')), ' ' order by ite_001) from vendaitem "
                     "    where ven_001 = %1), "
                     "  (select count(*) from vendaitemopcional where id_venda = %1), "
                     "  (select concat_ws(':', sit_001, ven_009) from venda where ven_001 = %1), "
                     "  (select count(*) || ':' || coalesce(sum(quantidade), 0) from movimentoestoque "
                     "    where id_venda = %1), "
                     "  (select count(*) || ':' || coalesce(sum(valor), 0) from caixaitem where id_venda = %1))")
                     .arg(venda));
}

// nro_item is fixed at 1, which suits the one-item batches built here; a batch of several would
// need distinct numbers set by the caller.
ItemInserido itemDoLote(int produto, double quantidade, double preco)
{
    ItemInserido i;
    i.nro_item = 1;
    i.id_material = produto;
    i.quantidade = quantidade;
    i.valor_unitario = preco;
    i.valor_total = quantidade * preco;
    return i;
}

// The same figures for the direct launch instead of the batch. The total is the plain product,
// unrounded, so callers choose prices that multiply cleanly, such as 1 x 3.33.
ItemPedidoMesa itemDaMesa(int produto, double quantidade, double preco)
{
    ItemPedidoMesa i;
    i.id_material = produto;
    i.quantidade = quantidade;
    i.valor_unit = preco;
    i.valor_total = quantidade * preco;
    return i;
}

// Every test starts with sale 10 open on table 5 and two sessions on the same database: the
// program's main connection and outro_. What happens "elsewhere" therefore goes through a real
// second session, with its own transactions and locks.
class NoiteInteira : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        // Payment form 11 and cash register 1 are the ones outroFechaAMesa pays into. Tables 3, 6
        // and 9 give the tests somewhere to open or move a sale, and users 7 and 8 both get the
        // rights so that a refusal comes from the state of the sale and not from a missing
        // permission.
        execSql(QStringLiteral(
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (11, 1, 'DINHEIRO', 1);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (3, 1, 'MESA 03', 3), (6, 1, 'MESA 06', 6), "
            "  (9, 1, 'MESA 09', 9);"
            "update usuarios set b_permite_quantidade_mesa_comanda = true, b_permite_desconto_item_mesa_comanda = true, "
            "  b_transferencia_mesa = true, b_permite_prefechamento_mesa_comanda = true, "
            "  b_permite_fechamento_mesa_comanda = true, b_acesso_venda_touch = true where usu_001 in (7, 8);"));
        registrarServicos();
        // The two items add up to 19.99, the amount outroFechaAMesa pays and the first test
        // expects on the closed bill. Changing an item here means changing those figures too.
        venda(kVenda, QStringLiteral("M"));  // on table 5
        item(kVenda, 4, 3, 3.33);            // 9.99
        item(kVenda, 3, 2, 5.00);            // 10.00
        outro_.open(test::testDatabaseSettings());
    }

    // Goes through the program's own insert and then recalculates the sale's total, so ven_009
    // agrees with the items after each call.
    static void item(int venda, int produto, double quantidade, double preco)
    {
        NovoItemVenda n;
        n.id_venda = venda;
        n.mat_001 = produto;
        n.quantidade = quantidade;
        n.valor_unitario = preco;
        n.valor_total = quantidade * preco;
        InsereItemVenda(n);
        AtualizaTotalVenda(venda);
    }

    // Runs `f` as the other terminal: its own connection is the program's for the while.
    void noOutroTerminal(const std::function<void()>& f) { comoOutroTerminal(outro_, f); }

    // The other terminal closes the table's bill, paid in cash, on the non-fiscal route.
    void outroFechaAMesa()
    {
        // The body runs with outro_ in place of the program's connection. An ASSERT in this lambda
        // leaves only the lambda, and one in the helper leaves only the helper, so a failed
        // closing is recorded but the calling test carries on.
        noOutroTerminal([] {
            FechamentoMesa f;
            f.id_venda = kVenda;
            f.nro_venda = 12;
            f.tipo_venda = QLatin1Char('M');
            f.id_caixa = 1;
            f.valores.valor_venda = 19.99;
            // Two item rows and their sum, matching what SetUp put on the sale.
            f.itens = {2, 19.99};
            f.rota = kRotaNaoFiscal;
            fechamento::ParcelasPagamentos p;
            // One cash instalment covers the whole bill. It has to be in p before linhas() copies
            // the rows out and before CalculaValorPago works out the amounts paid from p.
            p.insereParcela(11, QStringLiteral("DINHEIRO"), 19.99, {}, true, false, false);
            f.parcelas = p.linhas();
            CalculaValorPago(f.valores, p);
            ASSERT_EQ(GravaFechamentoMesa(f, {}).desfecho, DesfechoFechamentoMesa::Encerrada);
        });
        // Checked again after the connection is switched back: status 1 is the closed sale,
        // against the 8 of an open one.
        ASSERT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 10")), 1);
    }

    // setText clears a line edit's modified flag, as for a value set by the program. Setting the
    // flag afterwards makes the text count as typed; in the other order it would be lost.
    static void digita(QLineEdit* editor, const QString& texto)
    {
        editor->setText(texto);
        editor->setModified(true);
    }

    db::Connection outro_;
};

// Each window is opened and edited while the bill is still open, and the closing falls between the
// edit and the confirmation. The state read on opening is thus out of date when btConfirma is
// clicked, and only a check made at the moment of writing can refuse it.
TEST_F(NoiteInteira, AnItemActionConfirmedAfterAnotherTerminalClosedTheTableWritesNothing)
{
    // edita makes the change that the confirmation would write, so a refusal is not just a window
    // with nothing to save. The cancellation needs no edit, since the selected row is enough.
    struct Caso {
        const char* nome;
        int modo;
        std::function<void(TfrmControleMesaItensAcoes&)> edita;
    };
    const Caso casos[] = {
        {"observação", kModoObservacao,
         [](TfrmControleMesaItensAcoes& d) { d.edObservacao->setPlainText(QStringLiteral("SEM GELO")); }},
        {"desconto", kModoDesconto, [](TfrmControleMesaItensAcoes& d) { digita(d.edDescontoValor, QStringLiteral("2,00")); }},
        {"quantidade", kModoQuantidade, [](TfrmControleMesaItensAcoes& d) { digita(d.edQuantidade, QStringLiteral("1")); }},
        {"opcional", kModoOpcionais, [](TfrmControleMesaItensAcoes& d) { d.Adicionar(); }},
        {"cancelamento", kModoCancelamento, [](TfrmControleMesaItensAcoes&) {}},
    };
    bool fechada = false;
    QString depois;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts the status back to 8 and removes the rows the closing wrote, so the next window
        // opens on an open bill and the next closing starts afresh. The items are left alone: a
        // refused action must not have touched them, and the next closing still counts on 19.99.
        if (fechada)  // the table taken back to open for the next window
            execSql(QStringLiteral("update venda set sit_001 = 8 where ven_001 = 10; delete from encerravendaitem; "
                                   "delete from caixaitem; delete from encerravenda; delete from movimentoestoque"));
        TfrmControleMesaItensAcoes d(nullptr, kVenda, 8, c.modo, false, false);
        // The first item is made current before the edit, so the action has a row to work on.
        d.grItens->setCurrentCell(0, 1);
        c.edita(d);
        outroFechaAMesa();
        fechada = true;
        // Taken after the closing and before the click, so any difference found later can only
        // come from the confirmation.
        depois = conta(kVenda);
        // Discards the messages gathered so far, leaving only those of the click to compare.
        mensagens();
        d.btConfirma->click();
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("A venda não está aberta!")});
        EXPECT_NE(d.Tag(), 1);
        EXPECT_EQ(conta(kVenda), depois) << "the closed bill as the closing left it";
    }
    // Section 2 is status and total. It shows that the closing really took place with its full
    // amount, so the equal snapshots above do not merely compare two open bills.
    EXPECT_EQ(depois.section(QLatin1Char('|'), 2, 2), QStringLiteral("1:19.99"));
}

// The dialog's answer is scripted first and runs inside InsereProdutoFracionado, after the screen
// has fixed its table. In that window the bill is closed and the map's rows change position, so
// neither the old row index nor the old status can be relied on.
TEST_F(NoiteInteira, AHalfAndHalfConfirmedAfterTheTableClosedElsewhereIsRefused)
{
    auto t = tela();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->SelecionaLinha(5, QStringLiteral("M")));
    TfrmControleMesa* p = t.get();
    QString depois;
    // The lambda runs later, while the dialog is open, and writes to depois by reference; both
    // must still exist when InsereProdutoFracionado is called.
    modal_.answerAs<TfrmVendaItemFracionado>([&, p](TfrmVendaItemFracionado& d) {
        for (const char* codigo : {"101", "102"}) {
            d.edProduto->setText(QString::fromLatin1(codigo));
            d.ProdutoExit();
            d.InserirItem();
        }
        outroFechaAMesa();
        // and table 3 opened: the map's rows rebuilt under the dialog, table 5's moved down
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                               "values (20, 1, 'M', 8, 20, 3)"));
        p->AtualizaMapa();
        // Read once the closing is done but before btConfirmar, so the comparison covers the
        // confirmation alone.
        depois = conta(kVenda);
        d.btConfirmar->click();
    });
    mensagens();
    t->InsereProdutoFracionado();
    EXPECT_EQ(mensagens(), QStringList{kVendaDestinoAlterada});
    EXPECT_EQ(conta(kVenda), depois);
    // Sale 20 is the one that shifted table 5's row. A screen that took the row by its old
    // position could have put the halves there, which the check on sale 10 alone would not show.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 20")), 0);
}

// The table screen's actions with a password: the map refreshes while it is typed.
struct AcaoMesa {
    const char* nome;
    const char* chave;  // the setting that asks for the password (empty: always asked)
    std::function<void(TfrmControleMesa&)> executa;
};

const AcaoMesa kAcoesMesa[] = {
    {"desconto", "", [](TfrmControleMesa& t) { t.AcaoItem(kModoDesconto); }},
    {"quantidade", "", [](TfrmControleMesa& t) { t.AcaoItem(kModoQuantidade); }},
    {"cancelamento", "CKEXIGIRSENHACANCELAMENTOITENS", [](TfrmControleMesa& t) { t.AcaoItem(kModoCancelamento); }},
};

// Six runs: each of the three actions with the table kept and with it moved. When kept, a new sale
// on table 3 shifts the rows and the action must still reach sale 10; when moved, sale 10 is no
// longer on the chosen table and the action must stop.
TEST_F(NoiteInteira, TableScreenItemActionsWorkOnTheRowChosenBeforeThePasswordOrRefuse)
{
    // Makes the cancellation ask for the password as well, so the scripted password dialog is used
    // up in all three actions.
    configura(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENS"), true);
    for (const bool mudou : {false, true}) {
        for (const AcaoMesa& a : kAcoesMesa) {
            SCOPED_TRACE(std::string(a.nome) + (mudou ? " moved" : " kept"));
            // Undoes either variant of the previous run: sale 10 returns to table 5 and sale 20
            // disappears.
            execSql(QStringLiteral("update venda set ven_025 = 5 where ven_001 = 10; delete from venda where ven_001 = 20"));
            auto t = tela();
            ASSERT_TRUE(t);
            ASSERT_TRUE(t->SelecionaLinha(5, QStringLiteral("M")));
            TfrmControleMesa* p = t.get();
            // Change and refresh both happen before the password is confirmed, which puts them
            // between the choice of the row and its use.
            modal_.answerAs<TfrmConfirmacaoSenha>([&, p](TfrmConfirmacaoSenha& c) {
                // another table opened before table 5, or table 5's bill moved to table 9
                execSql(mudou ? QStringLiteral("update venda set ven_025 = 9 where ven_001 = 10")
                              : QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                                               "values (20, 1, 'M', 8, 20, 3)"));
                p->AtualizaMapa();  // what the 20-second timer runs while the dialog is open
                c.edUsuario->setText(QStringLiteral("gerente"));
                c.edSenha->setText(QStringLiteral("g"));
                c.btConfirmaClick();
            });
            QList<int> vendas;
            // Only the kept case scripts the items window. In the moved case the refusal must come
            // before that window opens, so an answer for it would stay pending.
            if (!mudou)
                modal_.answerAs<TfrmControleMesaItensAcoes>([&](TfrmControleMesaItensAcoes& d) {
                    for (const ItemVendaAcao& i : d.cdsVendaItem)
                        vendas << i.id_venda;
                    // Rejected so nothing is written, and the sale keeps its two items for the
                    // next action.
                    d.reject();
                });
            mensagens();
            a.executa(*t);
            EXPECT_EQ(modal_.pending(), 0);
            if (mudou) {
                EXPECT_EQ(mensagens(), QStringList{kVendaDestinoAlterada});
            } else {
                // Sale 10 has two items, so the window must list its number twice. Sale 20 has
                // none, so opening the window on it would give an empty list.
                EXPECT_EQ(vendas, (QList<int>{kVenda, kVenda}));
                EXPECT_EQ(mensagens(), QStringList());
            }
        }
    }
}

// The touch screen's actions with a password or a question: the map refreshes inside it.
struct AcaoTouch {
    const char* nome;
    const char* chave;      // the setting that asks for the password
    bool pergunta;          // a yes/no before the password
    const char* tela;       // the screen it opens by name on the sale (empty: none)
    void (TfrmVendaTouch::*executa)();
};

// The first action opens no screen by name but the item actions window, which the test answers
// separately. An empty setting does not mean that no dialog appears: the test expects one before
// each of the four actions.
const AcaoTouch kAcoesTouch[] = {
    {"cancelamento de item", "CKEXIGIRSENHACANCELAMENTOITENS", false, "", &TfrmVendaTouch::CancelaItem},
    {"transferência de item", "", false, "TfrmTransferenciaitem", &TfrmVendaTouch::TransferenciaItem},
    {"transferência de mesa", "CKEXIGIRSENHATRANSFMESA", false, "TfrmControleMesaJuntarTransferir",
     &TfrmVendaTouch::TransferenciaMesa},
    {"fechamento", "CKEXIGIRSENHAFECHAMENTOMESA", false, "TfrmControleMesaFechamento", &TfrmVendaTouch::FecharMesa},
};

// The same two cases as on the table screen, kept and moved, for the touch screen. Here three of
// the actions open their next screen through the registry, so the test registers its own factories
// and checks which sale number each one receives.
TEST_F(NoiteInteira, TouchScreenActionsWorkOnTheRowChosenBeforeTheirDialogOrRefuse)
{
    for (const AcaoTouch& a : kAcoesTouch)
        if (*a.chave)
            configura(QString::fromLatin1(a.chave), true);
    QStringList abertas;
    for (const AcaoTouch& a : kAcoesTouch)
        if (*a.tela) {
            registradas_ << QString::fromLatin1(a.tela);
            // The factory notes the screen and its sale, for example
            // "TfrmControleMesaFechamento|10", and returns an empty dialog. It holds abertas by
            // reference, so it must not be called once this test has ended; a is copied because
            // the loop variable goes away.
            ScreenRegistry::instance().registerScreen(
                QString::fromLatin1(a.tela), [&abertas, a](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                    abertas << QString::fromLatin1(a.tela) + QStringLiteral("|") +
                                   args.value(QStringLiteral("id_venda")).toString();
                    return new QDialog(owner);
                });
        }
    for (const bool mudou : {false, true}) {
        for (const AcaoTouch& a : kAcoesTouch) {
            SCOPED_TRACE(std::string(a.nome) + (mudou ? " moved" : " kept"));
            execSql(QStringLiteral("update venda set ven_025 = 5 where ven_001 = 10; delete from venda where ven_001 = 20"));
            abertas.clear();
            std::unique_ptr<TfrmVendaTouch> t(TfrmVendaTouch::Create(nullptr));
            ASSERT_TRUE(t);
            // Typing the number and pressing OK selects the open table. The assertion fixes the
            // starting point: sale 10 is the chosen one before any dialog appears.
            t->edNumero->setText(QStringLiteral("5"));
            t->OK();
            ASSERT_EQ(t->vendaSelecionada, kVenda);
            TfrmVendaTouch* p = t.get();
            // Answers whichever dialog the action shows first, without running it. The cast is
            // unchecked, so this holds only while that first dialog is a TfrmVendaTouchAbertura in
            // all four actions.
            modal_.answer([&, p](QDialog& d) {
                execSql(mudou ? QStringLiteral("update venda set ven_025 = 9 where ven_001 = 10")
                              : QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                                               "values (20, 1, 'M', 8, 20, 6)"));
                p->AtualizaMapa();
                static_cast<TfrmVendaTouchAbertura&>(d).id_garcom = 8;
                return int(QDialog::Accepted);
            });
            QList<int> vendas;
            // A moved sale must be refused before any further screen, so only the kept case
            // scripts a second answer: respondeTela for a registered screen, or the items window
            // for the cancellation.
            if (!mudou) {
                if (*a.tela)
                    respondeTela();
                else
                    modal_.answerAs<TfrmControleMesaItensAcoes>([&](TfrmControleMesaItensAcoes& d) {
                        for (const ItemVendaAcao& i : d.cdsVendaItem)
                            vendas << i.id_venda;
                        d.reject();
                    });
            }
            mensagens();
            (t.get()->*a.executa)();
            // Zero means every scripted dialog was really shown; an action that skipped its first
            // dialog would leave an answer behind.
            EXPECT_EQ(modal_.pending(), 0);
            if (mudou) {
                EXPECT_EQ(mensagens(), QStringList{kVendaDestinoAlterada});
                EXPECT_TRUE(abertas.isEmpty());
            } else if (*a.tela) {
                // The whole list is compared, so the screen must open exactly once and with sale
                // 10, although the map was refreshed in between.
                EXPECT_EQ(abertas, QStringList{QString::fromLatin1(a.tela) + QStringLiteral("|10")});
            } else {
                EXPECT_EQ(vendas, (QList<int>{kVenda, kVenda}));
            }
        }
    }
}

// A sale number held by another terminal can go stale in two ways: the sale is deleted, or it
// moves to another table. The first is refused because the number leads to no open sale, the
// second because the destination sent along no longer matches.
TEST_F(NoiteInteira, AnEmptySaleLeftNeverGivesItsNumberAndItsBatchIsRefused)
{
    // table 6 opened and left at once, its sale deleted; table 9 opened next
    const int primeira = AbreVendaMesa(QStringLiteral("M"), 0, 6, 4);
    ASSERT_GT(primeira, kVenda);
    ASSERT_TRUE(DescartaVendaAbertaVazia(primeira));
    const int segunda = AbreVendaMesa(QStringLiteral("M"), 0, 9, 4);
    // If numbers came from the highest existing one plus one, sale 11 deleted as empty would be
    // followed by another 11, and items still meant for table 6 would land on table 9's bill.
    EXPECT_GT(segunda, primeira) << "a sale number is never handed out twice";
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 = %1").arg(primeira)), 0);

    // the other terminal's batch and launch for table 6, sent with the number it had
    mensagens();
    QStringList recusas;
    noOutroTerminal([&] {
        LoteItens lote;
        lote.id_venda = primeira;
        lote.id_garcom = 8;
        lote.destino = DestinoVenda{QStringLiteral("M"), 6, 0};
        lote.itens = {itemDoLote(2, 2, 20)};  // 2 x MUSSARELA
        EXPECT_FALSE(GravaLoteItens(lote));
        EXPECT_FALSE(GravaItemMesa(primeira, itemDaMesa(3, 1, 20), false, outro_));
    });
    // One message from the batch and one from the single launch, each refused in its own right.
    EXPECT_EQ(mensagens(), (QStringList{kVendaNaoAberta, kVendaNaoAberta}));
    // Both numbers are counted: the deleted one, and the one of table 9, where the items would
    // turn up if the number had been reused.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 in (%1, %2)").arg(primeira).arg(segunda)),
              0);

    // a batch for table 9 sent after its sale moved to table 6 is refused as well
    execSql(QStringLiteral("update venda set ven_025 = 6 where ven_001 = %1").arg(segunda));
    LoteItens lote;
    lote.id_venda = segunda;
    // The sale is open and its number valid, but this names table 9, where it was before the
    // update. Only the destination can cause the refusal. It must be set before the two calls
    // below, which dereference it.
    lote.destino = DestinoVenda{QStringLiteral("M"), 9, 0};
    lote.itens = {itemDoLote(2, 1, 20)};
    EXPECT_FALSE(GravaLoteItens(lote));
    const ItemPedidoMesa cafe = itemDaMesa(4, 1, 3.33);
    EXPECT_FALSE(GravaItemMesa(segunda, cafe, false, db::mainConnection(), *lote.destino));
    EXPECT_FALSE(GravaFracionadoMesa(segunda, {cafe, cafe}, db::mainConnection(), *lote.destino));
    // Batch, single item and half-and-half each make the check themselves, hence three messages.
    EXPECT_EQ(mensagens(), (QStringList{kVendaDestinoAlterada, kVendaDestinoAlterada, kVendaDestinoAlterada}));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(segunda)), 0);
    // The counter-proof: the same batch with nothing changed but the table is accepted, so the
    // refusals came from the destination.
    lote.destino = DestinoVenda{QStringLiteral("M"), 6, 0};
    EXPECT_TRUE(GravaLoteItens(lote));
}

// One OK on a table without a sale runs the whole chain: the question, the identification, then
// the insertion screen. The answers are queued before that call, and cancelling the last step must
// take back the sale opened on the way.
TEST_F(NoiteInteira, ATouchTableWhoseInsertionWasCancelledLeavesNoSale)
{
    registradas_ << QStringLiteral("TfrmVendaTouchInsercao");
    ScreenRegistry::instance().registerScreen(QStringLiteral("TfrmVendaTouchInsercao"),
                                              [](QWidget* owner, const ScreenArgs&) -> QDialog* { return new QDialog(owner); });
    // PasseFilaTouch() hands out a shared function. It does nothing during this test and is
    // emptied again after OK, so that later tests do not inherit it.
    PasseFilaTouch() = [] {};
    std::unique_ptr<TfrmVendaTouch> t(TfrmVendaTouch::Create(nullptr));
    ASSERT_TRUE(t);
    // Taken before the table is opened. With 10 as the highest number, the discarded sale has at
    // least 11, so the final check asks for more than 11.
    const int antes = inteiro(QStringLiteral("select max(ven_001) from venda"));
    t->edNumero->setText(QStringLiteral("6"));
    prompt_->answer(PromptAnswer::Sim);  // "A mesa ainda não foi aberta, gostaria de abri-la?"
    modal_.answer([](QDialog& d) {      // the identification: one person
        auto& a = static_cast<TfrmVendaTouchAbertura&>(d);
        a.qtd_pessoas = 1;
        a.id_garcom = 8;
        return int(QDialog::Accepted);
    });
    respondeTela();  // the insertion screen cancelled
    t->OK();
    PasseFilaTouch() = {};
    EXPECT_EQ(modal_.pending(), 0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_025 = 6")), 0);
    // The screen's own row is checked as well as the database, since the map could still show the
    // table as taken after the sale is gone.
    EXPECT_EQ(t->linhaAtual()->status, 4);

    // the next table gets a number the deleted sale never had
    const int nova = AbreVendaMesa(QStringLiteral("M"), 0, 9, 4);
    EXPECT_GT(nova, antes + 1);
}

// Both connections are driven by this one thread, and the lock is released only by the commit
// further down. If leaving table 6 waited for that lock, the commit could not be reached while it
// waited, so the step has to give up on the busy sale at once.
TEST_F(NoiteInteira, LeavingAnEmptyTableAnotherTerminalFillsNeitherWaitsNorSpeaks)
{
    auto t = tela();
    ASSERT_TRUE(t);
    prompt_->answer(PromptAnswer::Sim);  // "A mesa ainda não foi aberta, gostaria de abri-la?"
    t->edNumero->setText(QStringLiteral("6"));
    t->NumeroExit();
    const int venda = t->vendaSelecionada();
    ASSERT_GT(venda, 0);

    // the other terminal is writing its first item, its lock held
    db::Transaction escrita(outro_);
    // The row lock lasts until escrita commits, so for the whole time this screen is leaving the
    // table.
    outro_.exec(QStringLiteral("select 1 from venda where ven_001 = :v for update"), {{QStringLiteral("v"), venda}});
    // Not yet committed, so the main connection cannot see the item and the sale still looks empty
    // to it. Counting items is therefore not enough to decide that the sale may be deleted; the
    // lock has to be respected too.
    outro_.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "sit_001) values (1, :v, 1, 2, 1, 20, 20, 4)"),
                {{QStringLiteral("v"), venda}});
    mensagens();
    QElapsedTimer relogio;
    {
        // Limited to the block, so the setting on the main connection covers only the step being
        // timed.
        const test::EsperaDeTravaLonga travaLonga(db::mainConnection());
        relogio.start();
        t->edNumero->setText(QStringLiteral("5"));
        t->NumeroExit();  // this screen leaves table 6
    }
    EXPECT_LT(relogio.elapsed(), test::kSemEsperaMs) << "no wait on the other terminal's lock";
    // Not being able to discard the sale is no error for the waiter who leaves, so no message may
    // appear.
    EXPECT_EQ(mensagens(), QStringList());
    escrita.commit();
    // After the commit the other terminal's item is there and its sale still has status 8: leaving
    // the table neither deleted the sale nor changed its status.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(venda)), 1);
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)), 8);
}

}  // namespace
}  // namespace qvx::teste
