// The item actions on a real database: discounts, quantities, cancellation with its reason
// and ticket, add-ons on fraction groups, temporary mode, a confirmation that fails, and items
// the kitchen's print station has in hand.

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/itens_acoes.h"
#include "restaurant/restaurante_fixture.h"
#include "support/sessoes_servidor.h"

namespace qvx {
namespace {

using restaurante::TfrmControleMesaItensAcoes;
using test::execSql;
using test::texto;

// Drives the item actions dialog, and the load and write functions under it, against a database
// holding one prepared sale. A typical test opens the dialog in one mode, moves the grid to a row,
// edits a field, clicks btConfirma and compares the stored rows through itens(), opcionais() or a
// query. Tag() 1 means the action was confirmed, while result() 0 is a dialog still open after a
// refusal. mensagens() hands over the messages given since it was last called, so each step checks
// its own. The last test adds a second connection that holds rows as a print station would.
class ItensAcoes : public teste::Restaurante {
protected:
    // Sale 1: item 1 three sodas at 3.33, item 2 two esfihas at 5.00 with 1.00 of add-ons,
    // items 3 and 4 the halves of pizza group 7, item 5 already cancelled.
    void SetUp() override
    {
        Restaurante::SetUp();
        venda(1, QStringLiteral("M"));
        // ite_002 is the quantity, ite_003 the unit price and ite_005 the line total: 3 x 3.33 =
        // 9.99, and 2 x 5.00 + 1.00 = 11.00. sit_001 is 4 for a live item and 2 for a cancelled
        // one. The tests reckon from these numbers, so a change here changes the values they
        // expect.
        execSql(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, acrescimo, ite_005, "
            "  sit_001, item_fracionado, ite_006, ite_008, ite_011) values "
            "  (1, 1, 1, 4, 3, 3.33, 0, 9.99, 4, null, null, 'S', 'N'),"
            "  (1, 1, 2, 3, 2, 5.00, 1.00, 11.00, 4, null, 'SEM CEBOLA', 'N', 'S'),"
            "  (1, 1, 3, 1, 0.5, 30, 0, 15, 4, 7, null, 'N', 'N'),"
            "  (1, 1, 4, 2, 0.5, 30, 0, 15, 4, 7, null, 'N', 'N'),"
            "  (1, 1, 5, 9, 1, 28, 0, 28, 2, null, null, 'N', 'N')"));
    }

    static void naLinha(TfrmControleMesaItensAcoes& d, int linha) { d.grItens->setCurrentCell(linha, 1); }

    // setText resets the editor's modified flag, which real typing sets, so the flag is put back
    // by hand for the value to count as typed and not as loaded.
    static void digita(QLineEdit* editor, const QString& texto)
    {
        editor->setText(texto);
        editor->setModified(true);
    }
};

// Item 5 is cancelled and stays out of the list. The live items are numbered 1 to 4, so a row is
// the item's number less one, and the other tests rely on that when they put the grid on row 3 for
// item 4.
TEST_F(ItensAcoes, TheListHoldsTheLiveItemsOfTheSale)
{
    // After the parent come the sale, the user, the mode, the touch flag and the temporary flag.
    // User 8 is the one the cancellation test finds in id_usuario_cancelamento.
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoObservacao, false, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("RESTAURANTE"));
    EXPECT_EQ(d.pnAcao->title(), QStringLiteral("Observações"));
    QStringList itens;
    for (const restaurante::ItemVendaAcao& i : d.cdsVendaItem)
        itens << QStringLiteral("%1 %2 %3 %4").arg(i.nro_item).arg(i.descricao_item, i.descricao_mesa, i.fracionado);
    EXPECT_EQ(itens, (QStringList{"1 REFRIGERANTE MESA 05 ", "2 ESFIHA DE CARNE MESA 05 ", "3 CALABRESA MESA 05 SIM",
                                  "4 MUSSARELA MESA 05 SIM"}));
    EXPECT_NEAR(d.cdsVendaItem[0].desconto_perc, 0.0, 1e-9);
}

// 10 % of 9.99 is 0.999. Rounded to the nearest cent that would be 1.00 and leave 8.99; the
// discount expected is 0.99, which leaves 9.00.
TEST_F(ItensAcoes, TenPercentOnThreeAt333GivesACentOffTheDiscount)
{
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoDesconto, false, false);
    naLinha(d, 0);
    d.edDescontoPerc->setValue(10);
    EXPECT_DOUBLE_EQ(d.cdsVendaItem[0].desconto, 0.99);
    EXPECT_DOUBLE_EQ(d.cdsVendaItem[0].valor_total_calc, 9.00);
    EXPECT_EQ(d.lbTotalItem->text(), QStringLiteral("R$ 9,00"));
    EXPECT_EQ(d.edDescontoValor->text(), QStringLiteral("0,99"));
    d.btConfirma->click();
    EXPECT_EQ(d.Tag(), 1);
    // The whole sale is compared, so a discount that reached another item would show here too.
    EXPECT_EQ(itens(), QStringLiteral("1:1:4:3.000:3.33:0.99:9.00: 1:2:4:2.000:5.00:0.00:11.00:SEM CEBOLA "
                                      "1:3:4:0.500:30.00:0.00:15.00: 1:4:4:0.500:30.00:0.00:15.00: "
                                      "1:5:2:1.000:28.00:0.00:28.00:"));
}

// A discount typed key by key: taken up to the item's gross, otherwise refused by name with
// the item as it was and nothing written at "Confirma" (never clamped, never 0).
TEST_F(ItensAcoes, AMoneyDiscountIsTakenUpToTheGrossOrRefusedByName)
{
    // desconto, percentual and total are what the item holds after "Confirma": 2,20 of 11,00 is 20
    // % and leaves 8,80. The limit includes the gross itself, taken as 100 %.
    struct Caso {
        const char* digitado;
        double desconto, percentual, total;
        const char* recusa;  // nullptr: taken
    };
    // item 2: 2 x 5.00 + 1.00 of add-ons = 11.00 gross
    const Caso casos[] = {
        {"2,20", 2.20, 20.0, 8.80, nullptr},
        {"11,00", 11.00, 100.0, 0.00, nullptr},
        {"", 0.0, 0.0, 11.00, nullptr},
        {"50,00", 0.0, 0.0, 11.00, "O campo \"Desconto (R$)\" comporta no máximo 11,00."},
        {"1800", 0.0, 0.0, 11.00, "O campo \"Desconto (R$)\" comporta no máximo 11,00."},
        {"-3,00", 0.0, 0.0, 11.00, "O campo \"Desconto (R$)\" não aceita números negativos."},
        {"2.50", 0.0, 0.0, 11.00,
         "O campo \"Desconto (R$)\" não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os "
         "milhares (1.234,56)."},
        {"abc", 0.0, 0.0, 11.00, "O campo \"Desconto (R$)\" aceita só números, como 1.234,56."},
    };
    // The cases share one stored row, so their order matters. The third, the empty entry, saves a
    // discount of zero over the 11,00 saved before it. The refused entries that follow expect 0.00
    // and 11.0000 in the database and would find the full discount there if the empty entry were
    // moved or removed.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoDesconto, false, false);
        naLinha(d, 1);
        d.edDescontoValor->selectAll();
        QTest::keyClicks(d.edDescontoValor, QString::fromUtf8(c.digitado));
        // keyClicks sends nothing for an empty text, so this case clears the field through digita,
        // which also marks it as typed.
        if (!*c.digitado)
            digita(d.edDescontoValor, QString());
        d.btConfirma->click();
        const restaurante::ItemVendaAcao& i = d.cdsVendaItem[1];
        // A refusal has to undo what the first keys did: the 5 of "50,00" is a valid discount by
        // itself, yet the item must end with none.
        EXPECT_DOUBLE_EQ(i.desconto, c.desconto);
        EXPECT_NEAR(i.desconto_perc, c.percentual, 1e-9);
        EXPECT_DOUBLE_EQ(i.valor_total_calc, c.total);
        const QString gravado = texto(QStringLiteral("select concat_ws(':', coalesce(desconto, 0)::numeric(15, 2), "
                                                     "ite_005) from vendaitem where ven_001 = 1 and ite_001 = 2"));
        if (c.recusa) {
            EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(c.recusa)});
            EXPECT_EQ(d.Tag(), 0);
            EXPECT_EQ(d.edDescontoValor->text(), QString::fromUtf8(c.digitado));  // kept as typed
            // the item's total column keeps four decimals (a fraction's unrounded share): read exactly
            EXPECT_EQ(gravado, QStringLiteral("0.00:11.0000"));
        } else {
            EXPECT_EQ(mensagens(), QStringList());
            EXPECT_EQ(d.Tag(), 1);
        }
    }
}

// A percent refused as typed ("1800") writes nothing, whatever its first keys made.
TEST_F(ItensAcoes, ARefusedPercentWritesNothing)
{
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoDesconto, false, false);
    naLinha(d, 1);
    // Selecting the text makes the first key replace it. On the way to 1800 the keys pass through
    // 1 and 18, both valid percents, which must leave nothing behind.
    d.edDescontoPerc->lineEdit()->selectAll();
    QTest::keyClicks(d.edDescontoPerc, QStringLiteral("1800"));
    d.btConfirma->click();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O campo \"Desconto (%)\" comporta no máximo 100,00.")});
    EXPECT_EQ(d.Tag(), 0);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', coalesce(desconto, 0)::numeric(15, 2), ite_005) from vendaitem "
                                   "where ven_001 = 1 and ite_001 = 2")),
              QStringLiteral("0.00:11.0000"));
}

TEST_F(ItensAcoes, ARefusedQuantityReturnsToTheLoadedOne)
{
    struct Caso {
        int linha;
        const char* digitado;
        const char* mensagem;  // nullptr: no message
    };
    // An empty field is no error: QuantidadeExit answers true, gives no message and puts the
    // loaded quantity back. The other entries answer false with their message. Row 2 is refused
    // for being half of a pizza, although 1 would be a good quantity for a whole item.
    for (const Caso& c :
         {Caso{0, "", nullptr}, Caso{0, "0", "Quantidade inválida!"}, Caso{0, "-1", "Quantidade inválida!"},
          Caso{0, "12345678901234", "O campo \"Quantidade\" comporta no máximo 999.999.999,990."},
          Caso{0, "1 000", "O campo \"Quantidade\" aceita só números, como 1.234,56."},
          Caso{0, "2,5000", "O campo \"Quantidade\" aceita no máximo 3 casas decimais."},
          Caso{2, "1", "Este item faz parte de uma composição (item fracionado), não é possível alterar sua "
                       "quantidade!"}}) {
        TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoQuantidade, false, false);
        naLinha(d, c.linha);
        const double carregada = d.cdsVendaItem[c.linha].qtdevenda;
        digita(d.edQuantidade, QString::fromUtf8(c.digitado));
        EXPECT_EQ(d.QuantidadeExit(), c.mensagem == nullptr) << c.digitado;
        EXPECT_EQ(mensagens(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{}) << c.digitado;
        EXPECT_DOUBLE_EQ(d.cdsVendaItem[c.linha].qtdevenda, carregada) << c.digitado;
        // Row 0 was loaded with three sodas and row 2 with half a pizza, so the field must read
        // 3,000 or 0,500 again.
        EXPECT_EQ(d.edQuantidade->text(), QStringLiteral("%1").arg(c.linha == 0 ? "3,000" : "0,500")) << c.digitado;
    }
}

TEST_F(ItensAcoes, ANewQuantityKeepsThePercentAndIsNotSentToTheKitchenAgain)
{
    // 0.99 off 9.99 is about 9.91 %. On six sodas, 19.98 gross, the same percent gives 1.98 and
    // leaves 18.00; keeping the amount instead would leave 18.99.
    execSql(QStringLiteral("update vendaitem set desconto = 0.99, ite_005 = 9.00 where ite_001 = 1"));
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoQuantidade, false, false);
    naLinha(d, 0);
    digita(d.edQuantidade, QStringLiteral("6"));
    d.btConfirma->click();  // the typed quantity is taken first
    EXPECT_EQ(d.Tag(), 1);
    // quantidade_impressao rises to 6 together with the quantity, and ite_008 and ite_011 keep the
    // values SetUp gave them. A change to one of these three would mean the added sodas are
    // treated differently by the kitchen printing.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ite_002, quantidade_impressao, desconto, round(ite_005, 2), "
                                   "ite_008, ite_011) from vendaitem where ite_001 = 1")),
              QStringLiteral("6.000:6.000:1.98:18.00:S:N"));
}

TEST_F(ItensAcoes, CancellingOneHalfCancelsTheGroupWithUserReasonAndTicket)
{
    configura(QStringLiteral("CKEXIGEJUSTIFICATIVACANCITEMMESA"), true);
    configura(QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA"), true);
    // The name stored here in the terminal's settings has to come back as the printerName of the
    // print call below.
    GravaStringConfig(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_TERMICA"),
                      settings::caminhoConfiguracaoTerminal());
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoCancelamento, false, false);
    QTemporaryDir pasta;
    const QString pdf = QDir(pasta.path()).filePath(QStringLiteral("cancelamento.pdf"));
    QStringList impressoras;
    // Takes the place of real printing: it notes the printer asked for and writes the job to a PDF
    // whose text can be read back. The file is deleted with pasta at the end of the test, so the
    // ticket is read before that.
    d.imprimeRelatorio = [&](const report::ReportJob& job, const report::PrintSettings& impressora) {
        impressoras << impressora.printerName;
        job.writePdf(pdf);
    };
    // Row 3 is item 4, the second half. Item 3 is not selected at any point, so its cancellation
    // can come only from the group.
    naLinha(d, 3);
    d.edJustificativa->setText(QStringLiteral("CLIENTE DESISTIU"));

    // The answer is queued before the click that raises the question. After Nao the count stays at
    // 1, which is the item SetUp had already cancelled.
    prompt_->answer(PromptAnswer::Nao);
    d.btConfirma->click();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Este item faz parte de uma composição (item fracionado), "
                                                      "todos os itens serão removidos. Deseja continuar?")});
    EXPECT_EQ(d.result(), 0) << "the dialog stays open";
    EXPECT_EQ(texto(QStringLiteral("select count(*) from vendaitem where sit_001 = 2")), QStringLiteral("1"));

    prompt_->answer(PromptAnswer::Sim);
    d.btConfirma->click();
    EXPECT_EQ(d.Tag(), 1);
    // A part hands back its group's number, 7, where a whole item hands back its own, as the 1
    // expected in the test of the sale types.
    EXPECT_EQ(d.item_exclusao, 7) << "the group";
    // concat_ws leaves out nulls, so a row without user and reason shows just its number and
    // state. 5:2 is the earlier cancellation, which must not receive the new user and reason.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, sit_001, id_usuario_cancelamento, "
                                   "justificativa_cancelamento), ' ' order by ite_001) from vendaitem")),
              QStringLiteral("1:4 2:4 3:2:8:CLIENTE DESISTIU 4:2:8:CLIENTE DESISTIU 5:2"));
    EXPECT_EQ(impressoras, QStringList{QStringLiteral("CAIXA_TERMICA")});
    const QString ticket = report::testing::pdfPageText(pdf, 1);
    for (const char* esperado : {"CANCELAMENTO DE ITEM", "MESA 05", "VENDA: 12", "USUÁRIO: GERENTE JOAO", "CALABRESA",
                                 "MUSSARELA", "0,500", "SIM"})
        EXPECT_TRUE(ticket.contains(QString::fromUtf8(esperado))) << esperado << "\n" << ticket.toStdString();
    // The ticket lists what was cancelled and not the rest of the sale.
    EXPECT_FALSE(ticket.contains(QStringLiteral("REFRIGERANTE")));
    EXPECT_EQ(d.cdsVendaItem.size(), 2) << "the list is loaded again";
}

TEST_F(ItensAcoes, TheReasonAndTheTicketFollowTheSaleType)
{
    // These options are on for the whole test, so what differs between the cases comes from the
    // sale type and the touch flag.
    for (const char* chave :
         {"CKEXIGEJUSTIFICATIVACANCITEMMESA", "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA", "CKEXIGEJUSTIFICATIVACANCITEMBALCAO",
          "CKEXIGEJUSTIFICATIVACANCITEMPDV", "CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA",
          "CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA"})
        configura(QString::fromLatin1(chave), true);
    struct Caso {
        const char* tipo;
        bool touch;
        bool pedeMotivo;
        bool imprime;
    };
    int venda = 10;
    // With touch on, the panel holding the reason is hidden, so none is asked for, but a table's
    // ticket still prints. B and P ask for a reason and print nothing, and D does neither.
    for (const Caso& c : {Caso{"M", false, true, true}, Caso{"M", true, false, true}, Caso{"C", false, true, true},
                          Caso{"B", false, true, false}, Caso{"P", false, true, false}, Caso{"D", false, false, false}}) {
        ++venda;
        // A table holds one live sale: the earlier table cases move off table 5.
        test::execSql(QStringLiteral("update venda set ven_025 = ven_001 where ven_024 = 'M'"));
        // The local number venda hides the fixture's method of the same name, so the call has to
        // name its class.
        Restaurante::venda(venda, QString::fromLatin1(c.tipo));
        test::testConnection().exec(
            QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005) "
                           "values (1, :venda, 1, 4, 1, 3.33, 3.33)"),
            {{QStringLiteral("venda"), venda}});
        TfrmControleMesaItensAcoes d(nullptr, venda, 8, restaurante::kModoCancelamento, c.touch, false);
        int impressos = 0;
        d.imprimeRelatorio = [&](const report::ReportJob&, const report::PrintSettings&) { ++impressos; };
        EXPECT_EQ(d.pnAcao->isHidden(), c.touch) << c.tipo;
        // Blanks are no reason: where one is required they must be refused like an empty field.
        if (!c.touch)
            d.edJustificativa->setText(QStringLiteral("   "));
        d.btConfirma->click();
        const QString situacao = QStringLiteral("select sit_001::text from vendaitem where ven_001 = :venda");
        const db::Params params{{QStringLiteral("venda"), venda}};
        // The first click must leave the item live and the dialog open. The second, with a real
        // reason, then meets the same checks as the cases that were not asked.
        if (c.pedeMotivo) {
            EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Informe o motivo do cancelamento para continuar!")})
                << c.tipo;
            EXPECT_EQ(d.result(), 0) << c.tipo;
            EXPECT_EQ(texto(situacao, params), QStringLiteral("4")) << c.tipo;
            d.edJustificativa->setText(QStringLiteral("ERRO DO GARÇOM"));
            d.btConfirma->click();
        }
        EXPECT_EQ(mensagens(), QStringList{}) << c.tipo;
        EXPECT_EQ(d.Tag(), 1) << c.tipo;
        EXPECT_EQ(d.item_exclusao, 1) << c.tipo;
        EXPECT_EQ(texto(situacao, params), QStringLiteral("2")) << c.tipo;
        // Where a reason was asked for, the button was clicked twice, and the refused click must
        // not have printed.
        EXPECT_EQ(impressos, c.imprime ? 1 : 0) << c.tipo << (c.touch ? " touch" : "");
    }
}

// In the cancel mode the cashier comes back to the items: after a refused "Confirma" and
// when leaving the button with Tab.
TEST_F(ItensAcoes, InTheCancelModeFocusReturnsToTheGridAfterConfirma)
{
    configura(QStringLiteral("CKEXIGEJUSTIFICATIVACANCITEMMESA"), true);
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoCancelamento, false, false);
    d.show();
    // hasFocus() is true only inside the active window, so the dialog is made active before focus
    // is checked.
    QApplication::setActiveWindow(&d);
    // Focus starts on the button, so that finding it on the grid afterwards proves it was moved
    // there.
    d.btConfirma->setFocus();
    d.btConfirma->click();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Informe o motivo do cancelamento para continuar!")});
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.grItens->hasFocus());

    d.btConfirma->setFocus();
    QTest::keyClick(d.btConfirma, Qt::Key_Tab);
    // Lets a focus change still waiting in the event queue happen before it is checked.
    QApplication::processEvents();
    EXPECT_TRUE(d.grItens->hasFocus());

    // other modes keep the ordinary tab order
    TfrmControleMesaItensAcoes o(nullptr, 1, 8, restaurante::kModoObservacao, false, false);
    o.show();
    QApplication::setActiveWindow(&o);
    o.btConfirma->setFocus();
    QTest::keyClick(o.btConfirma, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(o.grItens->hasFocus());
}

// The add-ons offered follow the current row: the product's own list where the register gave
// it one (its inactive add-on left out), every active add-on where it has none; the filter's
// text stays over the list read again, and an add-on chosen goes to the row's own item.
TEST_F(ItensAcoes, TheAddOnsOfferedFollowTheProductOfTheCurrentRow)
{
    execSql(QStringLiteral("insert into opicional_produto (cod, produto, opcional, empresa) values "
                           "(1, 3, 3, 1), (2, 3, 4, 1)"));  // the esfiha: cheddar and an inactive one
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoOpcionais, false, false);
    const auto oferecidos = [&] {
        QStringList t;
        for (int i = 0; i < d.lsOpcionais->count(); ++i)
            t << d.lsOpcionais->item(i)->text();
        return t;
    };
    // This is also the order of the list on screen. Tests that pick an add-on by position rely on
    // BACON at 0 and CATUPIRY at 1.
    const QStringList todos{QStringLiteral("BACON - R$ 3,00"), QStringLiteral("CATUPIRY - R$ 2,50"),
                            QStringLiteral("CHEDDAR - R$ 2,00")};
    const QStringList daEsfiha{QStringLiteral("CHEDDAR - R$ 2,00")};
    EXPECT_EQ(oferecidos(), todos) << "the soda, in the first row, has no list of its own";

    struct Passo {
        int linha;  // 0 the soda, 1 the esfiha, 2 a half of the pizza
        const char* filtro;
        QStringList esperados;
    };
    // One dialog goes through these steps in order, so each starts from the list the last one
    // left. Coming back to rows 0 and 1 shows that neither list sticks. With "bac" the esfiha must
    // show nothing, because bacon is outside its own list.
    const Passo passos[] = {
        {1, "", daEsfiha},
        {0, "", todos},
        {2, "", todos},
        {1, "", daEsfiha},
        {0, "bac", {QStringLiteral("BACON - R$ 3,00")}},
        {1, "bac", {}},
        {2, "bac", {QStringLiteral("BACON - R$ 3,00")}},
        {1, "ched", daEsfiha},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(testing::Message() << "row " << p.linha << " filter '" << p.filtro << "'");
        // Filtra is called only when the text changes. On rows 1 and 2 after "bac", the move to
        // the row must apply the standing filter by itself.
        if (d.edFiltro->text() != QString::fromUtf8(p.filtro)) {
            d.edFiltro->setText(QString::fromUtf8(p.filtro));
            d.Filtra();
        }
        naLinha(d, p.linha);
        EXPECT_EQ(oferecidos(), p.esperados);
    }

    // moved by the keyboard as a waiter does, the list follows too; the choice goes to the row's item
    d.edFiltro->clear();
    d.Filtra();
    naLinha(d, 0);
    d.show();
    d.grItens->setFocus();
    QTest::keyClick(d.grItens, Qt::Key_Down);
    ASSERT_EQ(d.grItens->currentRow(), 1);
    EXPECT_EQ(oferecidos(), daEsfiha);
    // No add-on is picked first, so the one the reloaded list stands on is added: cheddar, the
    // single entry.
    d.Adicionar();
    QTest::keyClick(d.grItens, Qt::Key_Up);
    ASSERT_EQ(d.grItens->currentRow(), 0);
    EXPECT_EQ(oferecidos(), todos);
    d.lsOpcionais->setCurrentRow(0);  // BACON
    d.Adicionar();
    d.btConfirma->click();
    EXPECT_EQ(d.Tag(), 1);
    // Each pair is an item and its add-on: bacon, 1, on the soda and cheddar, 3, on the esfiha,
    // each on the row that was current when it was added.
    EXPECT_EQ(opcionais(), QStringLiteral("1:1 2:3"));
}

TEST_F(ItensAcoes, AnAddOnGoesOnceOnEveryPartOfTheGroup)
{
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoOpcionais, false, false);
    EXPECT_EQ(d.lsOpcionais->count(), 3) << "the company's active add-ons";
    // Row 2 is item 3, a half of group 7. Item 4 is not selected here and still has to end with
    // the same add-on.
    naLinha(d, 2);
    d.edFiltro->setText(QStringLiteral("bac"));
    d.Filtra();
    ASSERT_EQ(d.lsOpcionais->count(), 1);
    EXPECT_EQ(d.lsOpcionais->item(0)->text(), QStringLiteral("BACON - R$ 3,00"));
    d.Adicionar();
    // A repeated add-on must change nothing: the total stays at R$ 3,00 and the count at 1.
    d.Adicionar();
    EXPECT_EQ(d.lbTotalOpcionais->text(), QStringLiteral("Total: R$ 3,00"));
    EXPECT_EQ(d.lbQtdOpcionais->text(), QStringLiteral("Itens: 1 "));
    EXPECT_EQ(d.grItens->currentRow(), 2) << "the current item stays";

    d.edFiltro->setText(QStringLiteral("' or descricao like '*"));
    d.Filtra();
    EXPECT_EQ(d.lsOpcionais->count(), 0) << "the typed text is only a text";
    // The full list has to be back before the pick by position below, since position 1 is CATUPIRY
    // only when nothing is filtered out.
    d.edFiltro->clear();
    d.Filtra();
    EXPECT_EQ(d.lsOpcionais->count(), 3);

    naLinha(d, 0);
    d.lsOpcionais->setCurrentRow(1);  // CATUPIRY
    d.Adicionar();
    d.btConfirma->click();
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(opcionais(), QStringLiteral("1:2 3:1 4:1"));
}

TEST_F(ItensAcoes, RemovingAnAddOnOfAPartRemovesItFromTheGroup)
{
    // Both halves carry bacon and cheddar, and the esfiha has a bacon of its own, which must
    // survive the removal because it is outside the group.
    execSql(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
                           "(1, 1, 3, 1), (1, 1, 4, 1), (1, 1, 3, 3), (1, 1, 4, 3), (1, 1, 2, 1)"));
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoOpcionais, false, false);
    naLinha(d, 3);
    // 3,00 + 2,00 counts the add-ons of one part. Adding up both halves would show R$ 10,00.
    EXPECT_EQ(d.lbTotalOpcionais->text(), QStringLiteral("Total: R$ 5,00"));
    d.lsOpcionaisItem->setCurrentRow(0);  // BACON
    d.Remover();
    EXPECT_EQ(d.lbQtdOpcionais->text(), QStringLiteral("Itens: 1 "));
    d.btConfirma->click();
    EXPECT_EQ(opcionais(), QStringLiteral("2:1 3:3 4:3"));
}

TEST_F(ItensAcoes, AFailureInTheMiddleOfTheAddOnsLeavesTheOldOnes)
{
    // The trigger refuses add-on 2 and lets the others in, so item 1's bacon may already be
    // inserted when item 2's catupiry fails. The write has to be undone as a whole, including any
    // removal of the cheddar stored beforehand.
    execSql(QStringLiteral(
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (1, 1, 1, 3);"
        "create function recusa_catupiry() returns trigger language plpgsql as $$ begin "
        "  if new.id_opcional = 2 then raise exception 'opcional recusado'; end if; return new; end $$;"
        "create trigger recusa_catupiry before insert on vendaitemopcional "
        "  for each row execute function recusa_catupiry()"));
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoOpcionais, false, false);
    naLinha(d, 0);
    d.lsOpcionais->setCurrentRow(0);  // BACON
    d.Adicionar();
    naLinha(d, 1);
    d.lsOpcionais->setCurrentRow(1);  // CATUPIRY, refused by the database
    d.Adicionar();
    d.btConfirma->click();
    // The prompt's record is read directly because the text also carries the server's own words,
    // so it is matched by its beginning and by a fragment, and because the icon is checked too.
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_TRUE(prompt_->calls()[0].text.startsWith(
        QStringLiteral("Não foi possível gravar os itens; nada foi alterado.\r\n")));
    EXPECT_TRUE(prompt_->calls()[0].text.contains(QStringLiteral("opcional recusado")));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
    prompt_->clear();
    EXPECT_EQ(d.result(), 0) << "the dialog stays open";
    EXPECT_EQ(opcionais(), QStringLiteral("1:3")) << "nothing deleted, nothing inserted";

    // With the cause gone, the same dialog is confirmed again and nothing is entered anew, so both
    // choices must have outlived the failed write.
    execSql(QStringLiteral("drop trigger recusa_catupiry on vendaitemopcional"));
    d.btConfirma->click();
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(opcionais(), QStringLiteral("1:1 1:3 2:2")) << "the values kept by the dialog";
}

TEST_F(ItensAcoes, TemporaryModeWritesNothingInAnyMode)
{
    execSql(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
                           "(1, 1, 1, 3)"));
    const QString antes = itens() + "|" + opcionais();
    // The loop counts through the mode constants. A mode added between these two would run here
    // with nothing edited and no result checked until both switches get a case for it.
    for (int modo = restaurante::kModoObservacao; modo <= restaurante::kModoQuantidade; ++modo) {
        TfrmControleMesaItensAcoes d(nullptr, 1, 8, modo, false, true);
        // The dialog is given the caller's list in place of the one it read: copies of the first
        // two items, the second with a number that no row of the sale has.
        QList<restaurante::ItemVendaAcao> lancamento = d.cdsVendaItem.mid(0, 2);
        lancamento[1].nro_item = 9;  // an item not written yet
        d.VinculaCDSVendaItem(lancamento);
        // The third value is the item and the fourth the add-on: cheddar, 3, on item 9. In the
        // add-on mode Adicionar puts one more beside it, hence the size of 2 expected below.
        d.PreencheOpcionais({{1, 1, 9, 3, 2.00, QStringLiteral("CHEDDAR")}});
        naLinha(d, 1);
        switch (modo) {
        case restaurante::kModoObservacao: d.edObservacao->setPlainText(QStringLiteral("BEM PASSADA")); break;
        case restaurante::kModoDesconto: d.edDescontoPerc->setValue(50); break;
        case restaurante::kModoCancelamento: d.edJustificativa->setText(QStringLiteral("ENGANO")); break;
        case restaurante::kModoOpcionais: d.Adicionar(); break;
        case restaurante::kModoQuantidade: digita(d.edQuantidade, QStringLiteral("4")); break;
        }
        d.btConfirma->click();
        EXPECT_EQ(d.Tag(), 1) << modo;
        EXPECT_EQ(itens() + "|" + opcionais(), antes) << modo;
        // With nothing written, the result stays in the dialog's own lists and in item_exclusao,
        // where a caller can pick it up. 50 % of the esfihas' 11.00 is the 5.50 expected.
        switch (modo) {
        case restaurante::kModoObservacao:
            EXPECT_EQ(d.cdsVendaItem[1].observacao, QStringLiteral("BEM PASSADA"));
            break;
        case restaurante::kModoDesconto: EXPECT_DOUBLE_EQ(d.cdsVendaItem[1].desconto, 5.50); break;
        case restaurante::kModoCancelamento: EXPECT_EQ(d.item_exclusao, 9); break;
        case restaurante::kModoOpcionais: EXPECT_EQ(d.cdsVendaItemOpcional.size(), 2); break;
        case restaurante::kModoQuantidade: EXPECT_DOUBLE_EQ(d.cdsVendaItem[1].qtdevenda, 4.0); break;
        }
    }
}

TEST_F(ItensAcoes, ObservationsAndReasonsHoldWhatTheColumnsHold)
{
    TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoObservacao, false, false);
    naLinha(d, 1);
    // The text is cut to 200 in the dialog's list at once, before "Confirma", so the length read
    // from the database afterwards agrees with it.
    d.edObservacao->setPlainText(QString(250, QLatin1Char('X')));
    EXPECT_EQ(d.cdsVendaItem[1].observacao.size(), 200);
    d.btConfirma->click();
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(test::inteiro(QStringLiteral("select length(ite_006) from vendaitem where ite_001 = 2")), 200);

    TfrmControleMesaItensAcoes c(nullptr, 1, 8, restaurante::kModoCancelamento, false, false);
    // The single-line field stops the excess itself through maxLength. The observation's editor,
    // filled by setPlainText, is of a kind that has no such limit, so its text is cut after it is
    // entered.
    EXPECT_EQ(c.edJustificativa->maxLength(), 200);
}

// A print station that froze with items of the sale in hand (its claim stamped and its session
// alive, or its claim's statement stopped with the rows locked) makes no table screen wait: each
// write on those items is refused at once, says why and writes nothing; a killed station's
// claim holds nothing once its session has ended on the server.
TEST_F(ItensAcoes, AnItemThePrintStationHoldsIsRefusedAtOnceWithNothingWritten)
{
    // The claim names its session by process number and start time together, since the server can
    // give the same number to a later session. It covers the esfiha and both halves, and leaves
    // item 1 free.
    const QString reserva = QStringLiteral(
        "update vendaitem set fila_reserva = gen_random_uuid(), fila_reserva_ate = clock_timestamp() + interval '10 min', "
        "  fila_reserva_pid = pg_backend_pid(), "
        "  fila_reserva_sessao = (select backend_start from pg_stat_activity where pid = pg_backend_pid()) "
        "where ven_001 = 1 and ite_001 in (2, 3, 4)");
    // A second session is needed: row locks do not stop the session that holds them, and
    // pg_backend_pid() has to be the station's and not the screen's.
    db::Connection estacao;
    estacao.open(test::testDatabaseSettings());
    struct Caso {
        const char* estacao;
        std::function<void()> prende, solta;
    };
    // The first claim is a finished update, so the rows are unlocked and the claim shows in their
    // columns. The second leaves the columns alone and shows only as row locks inside an open
    // transaction. The writes have to recognise both, and each solta undoes just its own prende.
    const Caso casos[] = {
        {"its claim stamped, the station frozen", [&] { estacao.exec(reserva); },
         [&] { execSql(QStringLiteral("update vendaitem set fila_reserva = null, fila_reserva_ate = null")); }},
        {"stopped inside its claim, the rows locked",
         [&] {
             estacao.exec(QStringLiteral("begin"));
             estacao.exec(QStringLiteral("select 1 from vendaitem where ven_001 = 1 and ite_001 in (2, 3, 4) for update"));
         },
         [&] { estacao.exec(QStringLiteral("rollback")); }},
    };
    // a screen that waited would wait out the claim (ten minutes) or the station's lock
    std::optional<test::EsperaDeTravaLonga> travaLonga(std::in_place, db::mainConnection());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estacao);
        c.prende();
        const QString antes = itens() + QLatin1Char('|') + opcionais();
        // One clock runs over the dialog's attempt and the three direct writes, so together they
        // must stay under the limit.
        QElapsedTimer relogio;
        relogio.start();
        {
            TfrmControleMesaItensAcoes d(nullptr, 1, 8, restaurante::kModoObservacao, false, false);
            naLinha(d, 1);
            d.edObservacao->setPlainText(QStringLiteral("BEM PASSADA"));
            d.btConfirma->click();
            EXPECT_NE(d.result(), QDialog::Accepted) << "the dialog stays open with what was typed";
        }
        EXPECT_EQ(mensagens(), QStringList{restaurante::kItemSendoImpresso});
        prompt_->clear();
        // Loading is not held up by the station: a plain select in PostgreSQL does not wait for
        // row locks, and claimed items are still listed.
        QList<restaurante::ItemVendaAcao> lista = restaurante::CarregaItensVenda(1);
        ASSERT_EQ(lista.size(), 4);
        lista[1].desconto = 1;
        lista[1].valor_total_calc = 10;
        // Item 1 is free and item 2 is held. The call is refused as a whole, and the comparison
        // with antes shows that the free item was not written either.
        EXPECT_THROW(restaurante::GravaDescontos({lista[0], lista[1]}), restaurante::ItemSendoImpresso);
        EXPECT_THROW(restaurante::CancelaItens(1, lista[3], 8, QStringLiteral("DESISTIU")),
                     restaurante::ItemSendoImpresso)
            << "a half of the group in hand";
        EXPECT_THROW(restaurante::GravaOpcionais(1, {{1, 1, 2, 1, 3.00, QStringLiteral("BACON")}}),
                     restaurante::ItemSendoImpresso);
        EXPECT_LT(relogio.elapsed(), test::kSemEsperaMs) << "answered without waiting on the station";
        EXPECT_EQ(itens() + QLatin1Char('|') + opcionais(), antes);
        // an item it does not hold is written meanwhile
        lista[0].observacao = QStringLiteral("GELADO");
        EXPECT_NO_THROW(restaurante::GravaObservacoes({lista[0]}));
        c.solta();
        lista[1].observacao = QStringLiteral("BEM PASSADA");
        EXPECT_NO_THROW(restaurante::GravaObservacoes({lista[1]})) << "free once the station lets go";
        // Puts the observations back as SetUp left them for the next case: SEM CEBOLA on item 2
        // and, as the case has no else, null on the others.
        execSql(QStringLiteral("update vendaitem set ite_006 = case ite_001 when 2 then 'SEM CEBOLA' end"));
    }

    // Ended by hand before the killed station's part; the optional allows that ahead of the end of
    // the test.
    travaLonga.reset();
    // Declared outside the block because the number is still needed once the connection, and with
    // it the session, is gone.
    int processoMorto = 0;
    {
        db::Connection morta;  // a killed station: its session ends with it
        morta.open(test::testDatabaseSettings());
        // The claim is stamped for ten minutes and stays in the rows after the connection closes
        // at the end of the block. What ends is the session it names, and that alone has to free
        // the items.
        morta.exec(reserva);
        processoMorto = morta.serverProcess();
    }
    // the server ends the session a moment after the client went: its claim is free from then
    ASSERT_TRUE(test::semSessao(processoMorto));
    QList<restaurante::ItemVendaAcao> lista = restaurante::CarregaItensVenda(1);
    EXPECT_NO_THROW(restaurante::CancelaItens(1, lista[3], 8, QStringLiteral("DESISTIU")));
    // Item 5 from SetUp and both halves: cancelling item 4 took item 3 with it.
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem where sit_001 = 2")), 3);
}

}  // namespace
}  // namespace qvx
