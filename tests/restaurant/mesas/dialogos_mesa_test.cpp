// The dialogs and screens the table screen opens: their guards, the screens by name, and
// the small table dialogs (title, reservation, people, kitchen choice).

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "restaurant/controle_mesa_fixture.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "sales/venda.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Runs the table screen and its small dialogs against a real test database, checking what each one
// refuses, opens and writes. Tests of the screen queue the answers to coming dialogs first, then
// call the action and read the messages and the screens opened. Tests of a dialog build it
// directly, fill its fields, call its slots and compare the rows left in the database. State codes
// and fields are checked by SQL rather than through the dialog, so a value shown but not stored
// would fail.
class DialogosMesa : public ControleMesa {};

// Sale 10 starts with no items, so the transfer must stop at the message: an opened password
// dialog would show in modal_, an opened screen in abertas_. The second half repeats the call with
// one item and must get past that guard.
TEST_F(DialogosMesa, MovingAnItemOfAnEmptySaleIsRefusedBeforeAnyPassword)
{
    venda(10, QStringLiteral("M"));
    registraTela(QStringLiteral("TfrmTransferenciaitem"));
    auto t = tela();
    ASSERT_TRUE(t);
    t->TransferenciaItem();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Esta venda não possui itens!")});
    EXPECT_TRUE(modal_.opened().isEmpty());
    EXPECT_TRUE(abertas_.isEmpty());

    // with an item: the password first, then the screen by name
    execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                           "sit_001) values (1, 10, 1, 1, 1, 30, 30, 4)"));
    // The item went in by SQL behind an open screen, so the map is read again and table 5 selected
    // before the act.
    t->AtualizaMapa();
    t->SelecionaLinha(5, QStringLiteral("M"));
    // Both answers are queued before the call, in the order the dialogs come: the manager's
    // password, then the screen.
    confirmaGerente();
    respondeTela();
    t->TransferenciaItem();
    EXPECT_EQ(abertas_, QStringList{QStringLiteral("TfrmTransferenciaitem|")});
}

TEST_F(DialogosMesa, CtrlBOpensTheCounterSaleTheSettingNames)
{
    registraTela(QStringLiteral("TfrmVendaBalcao"));
    registraTela(QStringLiteral("TfrmVendaBalcaoTouch"));
    auto t = tela();
    ASSERT_TRUE(t);
    respondeTela();
    t->acao("acBalcao")->trigger();
    // The setting changes while the same screen stays open, so the second trigger passes only if
    // the setting is read at each act and not kept from the opening.
    configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
    respondeTela();
    t->acao("acBalcao")->trigger();
    EXPECT_EQ(abertas_, (QStringList{QStringLiteral("TfrmVendaBalcao|"), QStringLiteral("TfrmVendaBalcaoTouch|")}));
    // trigger() bypasses the keyboard, so the key binding needs its own check.
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_B), t->acao("acBalcao")->shortcut());
}

TEST_F(DialogosMesa, AScreenNotBuiltYetGivesTheRegistrysMessage)
{
    // The registry is shared through instance(), so the name is taken out explicitly rather than
    // assumed absent.
    ScreenRegistry::instance().unregister(QStringLiteral("TfrmControleDelivery"));
    auto t = tela();
    ASSERT_TRUE(t);
    t->Delivery();
    EXPECT_EQ(mensagens(), QStringList{textoTelaIndisponivel(QStringLiteral("Delivery"))});
}

TEST_F(DialogosMesa, ReservingOnAnEmptyMapOpensTheReservationWithEveryFreeTable)
{
    auto t = tela();
    ASSERT_TRUE(t);
    // With no sale the map has no row to select, yet table 5 must still be offered: the choice
    // cannot depend on a selected row.
    ASSERT_TRUE(t->linhas().empty());
    QStringList oferecidas;
    modal_.answerAs<TfrmControleMesaReservar>([&](TfrmControleMesaReservar& d) {
        for (const MesaReserva& m : d.mesas)
            oferecidas << m.descricao;
    });
    t->ReservarMesa();
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("MESA 05")});
}

TEST_F(DialogosMesa, ABlankTitleIsStoredEmpty)
{
    venda(10, QStringLiteral("M"));
    TfrmControleMesaRenomear d(nullptr, 10);
    d.edTitulo->setText(QStringLiteral("  ANIVERSARIO DA ANA  "));
    d.Salvar();
    EXPECT_EQ(texto(QStringLiteral("select ven_027 from venda where ven_001 = 10")), QStringLiteral("ANIVERSARIO DA ANA"));
    // This call skips the dialog, so the blanks must be trimmed by the write itself. In SQL a null
    // joined to text gives null, so "[]" proves an empty string was stored and not a null.
    GravaTituloVenda(10, QStringLiteral("    "));
    EXPECT_EQ(texto(QStringLiteral("select '[' || ven_027 || ']' from venda where ven_001 = 10")), QStringLiteral("[]"));
}

TEST_F(DialogosMesa, TablesWithALiveSaleAreNotOfferedForReservation)
{
    // Tables 6 and 7 have sales in states 8 and 21, and table 8 a sale in state 1 with ven_015
    // still 1: all three are held back. Table 11 is left out by its own state 3. Table 9, in state
    // 19, stays in the list, so a table already reserved can be opened again to change or clear
    // it.
    execSql(QStringLiteral(
        "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (6, 1, 'MESA 06', 6, 4), "
        "  (7, 1, 'MESA 07', 7, 4), (8, 1, 'MESA 08', 8, 4), (9, 1, 'MESA 09', 9, 19), (11, 1, 'MESA 11', 11, 3),"
        "  (12, 1, 'MESA 12', 12, 4);"
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_015) values "
        "  (20, 1, 'M', 8, 1, 6, 0), (21, 1, 'M', 21, 2, 7, 0), (22, 1, 'M', 1, 3, 8, 1),"
        "  (23, 1, 'M', 1, 4, 12, 0)"));  // 12: closed and released, free again
    QStringList oferecidas;
    for (const MesaReserva& m : MesasReservaveis())
        oferecidas << QString::number(m.nro_mesa);
    EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("12")}));

    // a table opened elsewhere after the list was read is not reserved
    MesaReserva m = MesasReservaveis().first();
    // Every field is filled, so the refusal below can come only from the sale opened on table 5
    // after m was read.
    m.nome_reserva = QStringLiteral("ANA");
    m.telefone_reserva = QStringLiteral("1199");
    m.data_reserva = QDate(2026, 12, 24);
    m.hora_reserva = QTime(20, 0);
    venda(10, QStringLiteral("M"));
    EXPECT_FALSE(GravaReserva(m, false));
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from mesa where mes_001 = 5")), 4);
}

TEST_F(DialogosMesa, AReservationNeedsEveryFieldAndClearsBack)
{
    TfrmControleMesaReservar d(nullptr, 0);
    ASSERT_EQ(d.cbMesa->count(), 1);
    EXPECT_FALSE(d.btSalvar->isEnabled());
    EXPECT_FALSE(d.btLimpar->isEnabled());
    d.edNome->setText(QStringLiteral("JOAO"));
    // Qt emits textEdited for typing and not for setText, so the signal is sent by hand to let the
    // dialog react.
    Q_EMIT d.edNome->textEdited(d.edNome->text());
    d.edData->setText(QStringLiteral("24/12/2026"));
    d.edHora->setText(QStringLiteral("20:30"));
    EXPECT_TRUE(d.btSalvar->isEnabled());
    // The button is enabled with the telephone still blank: being enabled does not mean complete,
    // and Salvar checks the fields itself.
    d.Salvar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Informe o telefone da reserva!")});
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from mesa where mes_001 = 5")), 4);
    d.edTelefone->setText(QStringLiteral("11 99999-0000"));
    d.Salvar();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, nome_reserva, telefone_reserva, data_reserva, "
                                   "to_char(hora_reserva, 'HH24:MI')) from mesa where mes_001 = 5")),
              QStringLiteral("19|JOAO|11 99999-0000|2026-12-24|20:30"));

    // A new dialog reads the table again, now in state 19, which is what enables the clear button.
    TfrmControleMesaReservar limpa(nullptr, 0);
    EXPECT_TRUE(limpa.btLimpar->isEnabled());
    prompt_->answer(PromptAnswer::Sim);
    limpa.Limpar();
    // concat_ws skips nulls, so a bare "4" shows the name and date went back to null; an empty
    // name would leave "4|".
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, nome_reserva, data_reserva) from mesa "
                                   "where mes_001 = 5")),
              QStringLiteral("4"));
}

TEST_F(DialogosMesa, TheCustomersCpfFillsAnEmptyCpf)
{
    execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cli_004, sit_001) values "
                           "  (3, 1, 'MARIA', '123.456.789-09', 4);"
                           "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, cli_001, "
                           "  nro_pessoas) values (10, 1, 'M', 8, 1, 5, 3, 2)"));
    // The sale has no CPF of its own, so the customer's is taken with its punctuation removed:
    // 123.456.789-09 becomes 12345678909.
    TfrmControleMesaPessoas d(nullptr, 10, 1);
    EXPECT_EQ(d.lbCliente->text(), QStringLiteral("MARIA"));
    EXPECT_EQ(d.edCpf->text(), QStringLiteral("12345678909"));
    EXPECT_TRUE(mensagens().isEmpty());
    d.edCliente->setText(QStringLiteral("99"));
    // setText moves no focus, so the exit handler is called directly. An unknown code is cleared
    // from the field, not left to be saved.
    d.ClienteExit();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Cliente não encontrada(o)!")});
    EXPECT_TRUE(d.edCliente->text().isEmpty());
    d.edCliente->setText(QStringLiteral("3"));
    d.ClienteExit();
    d.edCouvertM->setValue(2);
    d.Salvar();
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', nro_pessoas, nro_couvert_m, nro_couvert_f, cpf_cliente, "
                                   "cli_001) from venda where ven_001 = 10")),
              QStringLiteral("2|2|0|12345678909|3"));
}

// The people dialog writes into the sale as an item does: while another terminal holds the
// sale's closing, "Salvar" is refused aloud, nothing written and the dialog left open.
TEST_F(DialogosMesa, ThePeopleOfASaleAnotherTerminalIsClosingAreNotWritten)
{
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, nro_pessoas) "
                           "values (10, 1, 'M', 8, 1, 5, 2)"));
    // An advisory lock belongs to its database session, and a session may take its own lock again,
    // so the other terminal needs a separate connection.
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("select pg_advisory_lock(hashtext('fechamento:1'), 10)"));
    TfrmControleMesaPessoas d(nullptr, 10, 1);
    // Drops earlier messages so the comparison below sees those of Salvar alone.
    mensagens();
    d.edCouvertM->setValue(3);
    d.Salvar();
    EXPECT_EQ(mensagens(), QStringList{kVendaSendoEncerrada});
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Without coalesce a null count would vanish from concat_ws and give "2" instead of "2|0".
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', nro_pessoas, coalesce(nro_couvert_m, 0)) from venda "
                                   "where ven_001 = 10")),
              QStringLiteral("2|0"));
    outro.exec(QStringLiteral("select pg_advisory_unlock_all()"));
    // The same dialog, still holding the 3 typed before, saves once the lock is gone.
    d.Salvar();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', nro_pessoas, nro_couvert_m) from venda where ven_001 = 10")),
              QStringLiteral("2|3"));
}

TEST_F(DialogosMesa, APrintedItemTickedAgainIsQueuedAndTheNoneSectorNeverPrints)
{
    venda(10, QStringLiteral("M"));
    execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                           "  sit_001, ite_008, ite_011, ite_013, quantidade_impressao, b_producao, b_entregue) values "
                           "  (1, 10, 1, 1, 2, 30, 60, 4, 'S', 'S', 2, 0, false, true),"
                           "  (1, 10, 2, 2, 1, 20, 20, 4, 'N', 'N', 2, 1, false, false),"
                           "  (1, 10, 3, 3, 1, 20, 20, 4, 'S', 'S', 3, 1, false, true)"));  // delivered, untouched
    TfrmControleMesaImpressaoCozinha d(nullptr, 10, false, nullptr);
    ASSERT_EQ(d.grItens->rowCount(), 3);
    EXPECT_EQ(d.grItens->item(0, 6)->checkState(), Qt::Unchecked);  // printed
    EXPECT_EQ(d.grItens->item(1, 6)->checkState(), Qt::Checked);
    EXPECT_EQ(d.grItens->item(0, 4)->text(), QStringLiteral("2,000"));  // nothing left to print: the quantity
    d.grItens->item(0, 6)->setCheckState(Qt::Checked);
    // Index 0 stores sector 0, which the print pass must skip even though the item stays ticked.
    qobject_cast<QComboBox*>(d.grItens->cellWidget(1, 5))->setCurrentIndex(0);  // "(NENHUMA)"
    d.btSalvar->click();
    ASSERT_EQ(d.Tag(), 1);
    // The dialog only gathers the choices; this call writes them, once Tag 1 tells that it was
    // confirmed.
    GravaImpressaoCozinha(10, d.itens());
    // Item 1 goes back to unprinted: ite_008 from S to N, the quantity to print from 0 to 2,
    // production on and delivered off. Item 2 keeps its quantity of 1 but loses its sector. Item 3
    // keeps the values it was inserted with.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, ite_011, ite_008, ite_013, "
                                   "quantidade_impressao, b_producao, b_entregue), ' ' order by ite_001) from vendaitem")),
              QStringLiteral("1:S:N:2:2.000:t:f 2:S:N:0:1.000:t:f 3:S:S:3:1.000:f:t"));

    // the print pass takes item 1 and never item 2 of no sector
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCOZINHA"), 1, settings::caminhoConfiguracaoTerminal());
    // The printer port is a plain file, so the ticket can be read back as text. The profile must
    // be stored before the pass runs.
    const QString arquivo = terminal_.path(QStringLiteral("cozinha.prn"));
    PerfilImpressora perfil;
    perfil.MODELO = 0;
    perfil.PORTA = arquivo;
    perfil.COLUNAS = 40;
    perfil.CONTROLEPORTA = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), perfil);
    FilaCozinha fila;
    fila.ImprimePedidoProducao(LerConfigFilaCozinha());
    const QString ticket = QString::fromLatin1(test::readFile(arquivo));
    EXPECT_TRUE(ticket.contains(QStringLiteral("CALABRESA")));
    EXPECT_FALSE(ticket.contains(QStringLiteral("MUSSARELA")));
    // Printing turns item 1 from N to S; item 2, with no sector, stays N.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_001 || ite_008, ' ' order by ite_001) from vendaitem")),
              QStringLiteral("1S 2N 3S"));
}

}  // namespace
}  // namespace qvx::teste
