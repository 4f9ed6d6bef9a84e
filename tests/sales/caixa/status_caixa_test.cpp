/*
 * Checks the figures of a cash session and the status screen that shows them. The first tests read
 * the query results directly. The later ones open the screen and compare its fields, prompts and
 * dialogs with the same stored data. The fixture loads that data anew and pins the clock before
 * each test, because the screen's starting period follows the date. Prompts and modal dialogs are
 * answered by scripts, so a test queues its answers before the click that opens a dialog and reads
 * the recorded texts afterwards.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "caixa_fixture.h"
#include "platform/environment.h"
#include "platform/report/report_preview.h"
#include "sales/caixa/frm_caixa_status.h"
#include "sales/caixa/status_caixa.h"
#include "sales/caixa/telas_caixa.h"
#include "shell/forms/grade_model.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/screens/screen_registry.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::caixa {
namespace {

// The scopes are members, so they are in force before SetUp runs and until after TearDown. Code
// that prompts or opens a dialog during a test therefore meets the script instead of a waiting
// window.
class StatusCaixaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::carregaCaixaDeTeste();
        // The screen tests expect a period of 1 to 31 March 2026, and with the real date that
        // period and the sessions listed would change with the day of the run.
        environment::setClock([] { return QDateTime(QDate(2026, 3, 31), QTime(22, 0)); });
    }
    // The replaced clock lives outside the fixture object, so it has to be put back or later tests
    // would also run in March 2026.
    void TearDown() override { environment::resetClock(); }

    std::unique_ptr<TfrmCaixaStatus> abreTela()
    {
        auto tela = TfrmCaixaStatus::Cria(nullptr);
        // An ASSERT macro cannot be used in a function that returns a value. A failure is only
        // recorded here, and callers repeat the check with ASSERT_TRUE before they dereference the
        // pointer.
        EXPECT_TRUE(tela);
        return tela;
    }

    // Ids are collected in row order, so comparing the list checks the sorting as well as the
    // content.
    static QStringList idsDaLista(const db::Result& r)
    {
        QStringList ids;
        for (int l = 0; l < r.rowCount(); ++l)
            ids << r.text(l, r.columnIndex(QStringLiteral("id_caixa")));
        return ids;
    }

    // Picks the menu entry by its exact text. An entry that is gone or renamed adds a failure, so
    // the test cannot pass without having triggered anything. The button must have a menu.
    static void aciona(QToolButton* botao, const QString& item)
    {
        for (QAction* a : botao->menu()->actions())
            if (a->text() == item)
                return a->trigger();
        ADD_FAILURE() << "sem o item " << item.toStdString();
    }

    qvx::test::TempTerminal terminal_;
    qvx::test::PromptScope prompt_;
    qvx::test::ModalScope modais_;
};

TEST_F(StatusCaixaTest, EveryComputedColumnOfTheSession)
{
    const db::Result r = FigurasDoCaixa(1, 1);
    ASSERT_EQ(r.rowCount(), 1);
    // Several expected values depend on each other: the discounts are 2 + 3 = 5, and the
    // difference is the balance less the informed total, 168 - 250 = -82. A change to the test
    // data usually moves more than one row of this table.
    const struct {
        const char* coluna;
        double valor;
    } casos[] = {
        // the split table sale counts once and gives each payment to its own total; the
        // cancelled sale's closing leaves its type's total, not its count
        {"total_mesa", 30}, {"total_balcao", 8}, {"total_pdv", 0}, {"total_delivery", 25}, {"total_comanda", 5},
        {"qtde_vendas_mesa", 1}, {"qtde_vendas_balcao", 1}, {"qtde_vendas_pdv", 1}, {"qtde_vendas_delivery", 1},
        {"qtde_vendas_comanda", 1},
        {"total_desconto_item", 2}, {"total_desconto_venda", 3}, {"total_descontos", 5},
        {"nro_pessoas", 2}, {"nro_couvert_f", 1}, {"nro_couvert_m", 0},
        {"acrescimo_venda", 7}, {"valor_couvert", 2},
        {"total_suprimento", 50}, {"total_retirada", 30}, {"total_outros_creditos", 12},
        {"total_outros_debitos", 7}, {"total_estorno", 15},
        // cash: 20 + 8 + 5 + the advance 10, less the sale reversal 5; the advance's reversal stays
        {"total_pagamento_dinheiro", 38}, {"total_pagamento_credito", 10}, {"total_pagamento_debito", 0},
        {"total_pagamento_cheque", 0}, {"total_pagamento_outra", 5}, {"total_pagamento_fiado", 25},
        // store credit is neither in the balance nor in the informed total (180 + 60 + 0 + 10)
        {"saldo", 168}, {"total_informado", 250}, {"diferenca", -82},
        {"valor_inicial", 100}, {"valor_informado_dinheiro", 180},
    };
    for (const auto& c : casos) {
        const int coluna = r.columnIndex(QLatin1String(c.coluna));
        // Stops the test when a column is missing, since the next line would otherwise read the
        // row at a negative index.
        ASSERT_GE(coluna, 0) << c.coluna;
        EXPECT_DOUBLE_EQ(r.value(0, coluna).toDouble(), c.valor) << c.coluna;
    }
    // The same row goes through the struct that carries it, which covers the text fields the
    // numeric table above leaves out.
    const StatusCaixa s = StatusCaixa::daLinha(r, 0);
    EXPECT_EQ(s.nome_usuario, "CAIXA");
    EXPECT_EQ(s.nome_usuario_fechamento, "CAIXA");
    EXPECT_EQ(s.desc_status, "FECHADO");
    EXPECT_EQ(s.observacao, "TURNO DA NOITE");
    // The closing hour must come from the stored session: it is later than the pinned clock, which
    // stands at 22:00.
    EXPECT_EQ(TextoHora(s.hora_fechamento), "23:00");
}

TEST_F(StatusCaixaTest, ListCoversTheRangeUpToMidnightAfterItsLastDay)
{
    const db::Result r = CaixasDoPeriodo(1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // 4 opened on the day before, 3 at midnight after the last day, the other company's own
    EXPECT_EQ(idsDaLista(r), QStringList({"1", "2"}));
    // a session without lines: every amount is 0, the open session's closing user empty
    for (int c = 0; c < r.columnCount(); ++c) {
        const QString nome = r.columnName(c);
        // Columns are chosen by prefix, so a new total or count added to the query is checked here
        // without being listed.
        if (nome.startsWith(QLatin1String("total_")) || nome.startsWith(QLatin1String("qtde_")) ||
            nome == QLatin1String("saldo") || nome == QLatin1String("diferenca")) {
            // Row 1 is session 2. In SQL a sum over no rows is NULL, so a column that does not
            // replace it fails here.
            EXPECT_FALSE(r.isNull(1, c)) << nome.toStdString();
        }
    }
    EXPECT_EQ(r.text(1, r.columnIndex("nome_usuario_fechamento")), "");
    // An unknown session gives no row at all, not a row of zeros.
    EXPECT_TRUE(FigurasDoCaixa(9, 1).rowCount() == 0);
}

TEST_F(StatusCaixaTest, ScreenOpensOnTheNewestSessionOfTheMonth)
{
    auto tela = abreTela();
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->windowTitle(), "Caixa - Status");
    EXPECT_EQ(tela->edData1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(tela->edData2->date(), QDate(2026, 3, 31));
    EXPECT_EQ(idsDaLista(tela->qrCaixa()), QStringList({"1", "2"}));
    // Rows count from 0 and the newest session comes last, so row 1 is session 2. Its amounts read
    // 0,00 while its closing date stays empty, because it is still open.
    EXPECT_EQ(tela->linhaAtual(), 1);
    EXPECT_EQ(tela->campos.value("data_abertura")->text(), "31/03/2026");
    EXPECT_EQ(tela->campos.value("total_mesa")->text(), "0,00");
    EXPECT_EQ(tela->campos.value("data_fechamento")->text(), "");
    // no cash-desk printer set: a warning, and the screen opens
    EXPECT_EQ(prompt_->texts(), QStringList{"O caminho da impressora do caixa não está definido!"});

    // Changing the row refills the fields: the 30 and -82 of the figures test appear with two
    // decimals and a comma, while counts stay whole numbers.
    tela->SetLinhaAtual(0);
    EXPECT_EQ(tela->campos.value("total_mesa")->text(), "30,00");
    EXPECT_EQ(tela->campos.value("diferenca")->text(), "-82,00");
    EXPECT_EQ(tela->campos.value("qtde_vendas_pdv")->text(), "1");
    EXPECT_EQ(tela->campos.value("hora_fechamento")->text(), "23:00");
    EXPECT_EQ(tela->campos.value("desc_status")->text(), "FECHADO");

    // the end date reloads the list
    tela->edData2->setDate(QDate(2026, 4, 1));
    // Session 3 was opened at midnight after 31 March, so it enters the list once 1 April is the
    // last day.
    EXPECT_EQ(idsDaLista(tela->qrCaixa()), QStringList({"1", "2", "3"}));
    // The reload selects the new last row and does not keep row 0, which was chosen above.
    EXPECT_EQ(tela->linhaAtual(), 2);
}

TEST_F(StatusCaixaTest, PrinterOfTheSettingsAndUserColumnsForAdministrators)
{
    {
        auto tela = abreTela();
        ASSERT_TRUE(tela);
        // Stored through one screen and read by the next. The inner block destroys the first
        // screen before the second is created.
        tela->GravaString("CAMIMPCAIXA", "TERMICA_CAIXA");
    }
    // Drops the warning about the missing printer that the first opening gave, so the empty list
    // expected below concerns only the second opening.
    prompt_->clear();
    qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
    auto tela = abreTela();
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->sCamImpCaixa, "TERMICA_CAIXA");
    EXPECT_TRUE(prompt_->texts().isEmpty());
    const int usuario = tela->dsCaixa->columnIndex("nome_usuario");
    // The user columns are still hidden after creation, even for an administrator, and appear only
    // once the screen is shown.
    EXPECT_TRUE(tela->grCaixa->isColumnHidden(usuario));
    tela->show();
    EXPECT_FALSE(tela->grCaixa->isColumnHidden(usuario));
    EXPECT_FALSE(tela->grCaixa->isColumnHidden(tela->dsCaixa->columnIndex("nome_usuario_fechamento")));
    EXPECT_TRUE(tela->grCaixa->isColumnHidden(tela->dsCaixa->columnIndex("total_mesa")));
    tela->hide();
}

TEST_F(StatusCaixaTest, RegisteredForTheRibbonAndRefusedWithoutCashAccess)
{
    registrarTelas(ScreenRegistry::instance());
    // The dialog is closed as rejected, yet open() still returns a value: an empty result means
    // that the screen was refused, not that it was cancelled.
    modais_.answer([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(ScreenRegistry::instance().open("TfrmCaixaStatus", nullptr).has_value());
    EXPECT_EQ(modais_.opened(), QStringList{"frmCaixaStatus"});
    prompt_->clear();

    RecProj.iUsuario = 8;
    RecProj.sUsuario = "SEM CAIXA";
    EXPECT_FALSE(ScreenRegistry::instance().open("TfrmCaixaStatus", nullptr).has_value());
    EXPECT_EQ(prompt_->texts(), QStringList{"Acesso negado para o usuário SEM CAIXA!"});
    // The count is still the one from the first opening, so access was refused before any dialog
    // appeared.
    EXPECT_EQ(modais_.opened().size(), 1);
}

TEST_F(StatusCaixaTest, EmptyMonthAnswersEveryReportAndPrint)
{
    auto tela = abreTela();
    ASSERT_TRUE(tela);
    // The start date moves first, so the range never runs backwards between the two changes.
    tela->edData1->setDate(QDate(2026, 1, 1));
    tela->edData2->setDate(QDate(2026, 1, 31));
    EXPECT_EQ(tela->qrCaixa().rowCount(), 0);
    // With no session selected the fields are blank, unlike the 0,00 of a session without lines.
    EXPECT_EQ(tela->campos.value("total_mesa")->text(), "");
    prompt_->clear();
    const QList<QToolButton*> botoes = tela->findChildren<QToolButton*>();
    int relatorios = 0;
    for (QToolButton* b : botoes) {
        // isHidden is used because the screen is never shown here, and isVisible would be false
        // for every button. The print button has its own message and is tested below.
        if (b == tela->btImprimir || b->isHidden() || b->objectName() == "btFechamentoOperador")
            continue;
        if (b->menu()) {
            for (QAction* a : b->menu()->actions()) {
                a->trigger();
                ++relatorios;
            }
        } else {
            b->click();
            ++relatorios;
        }
    }
    // This one is a QPushButton, so the search for QToolButton above does not find it.
    tela->findChild<QPushButton*>("btRetiradas")->click();
    ++relatorios;
    // Fourteen single buttons and two with two choices give 14 + 4 = 18.
    EXPECT_EQ(relatorios, 18);  // every report button, two of them with two choices
    EXPECT_EQ(prompt_->texts(), QStringList(relatorios, "Não existe caixa selecionado para consultar!"));
    prompt_->clear();
    aciona(tela->btImprimir, "Resumido");
    aciona(tela->btImprimir, "Detalhado");
    EXPECT_EQ(prompt_->texts(), QStringList(2, "Não existe caixa selecionado para imprimir!"));
    EXPECT_TRUE(modais_.opened().isEmpty());
    // the operator's closing does nothing; the credits stay hidden
    tela->findChild<QToolButton*>("btFechamentoOperador")->click();
    // Still the two messages from the print choices.
    EXPECT_EQ(prompt_->texts().size(), 2);
    EXPECT_TRUE(tela->findChild<QToolButton*>("btCreditosInseridos1")->isHidden());
}

TEST_F(StatusCaixaTest, ReportsPreviewTheSelectedSessionOrSayThereIsNothing)
{
    auto tela = abreTela();
    ASSERT_TRUE(tela);
    prompt_->clear();
    // the newest session has no lines
    tela->AbreRelatorio(RelatorioCaixa::Retiradas);
    EXPECT_EQ(prompt_->texts(), QStringList{"Não existem dados para exibir neste relatório!"});

    tela->SetLinhaAtual(0);
    tela->AbreRelatorio(RelatorioCaixa::DetalheVendasRetirada);  // no counter pick-up that day
    // The prompts were not cleared, so the second text is the one this report added.
    EXPECT_EQ(prompt_->texts().size(), 2);
    bool previsto = false;
    modais_.answer([&](QDialog& d) {
        previsto = qobject_cast<report::ReportPreview*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    tela->findChild<QToolButton*>("btSangria")->click();
    EXPECT_TRUE(previsto);
    // Nothing pending means the scripted answer was used, so the preview really opened.
    EXPECT_EQ(modais_.pending(), 0);

    QString texto;
    modais_.answerAs<TfrmVisualizaRelatorioTexto>([&](TfrmVisualizaRelatorioTexto& v) {
        EXPECT_EQ(v.Impressora(), "CAIXA");
        texto = v.findChild<QPlainTextEdit*>("mmVisualizacao")->toPlainText();
    });
    aciona(tela->btImprimir, "Detalhado");
    EXPECT_TRUE(texto.contains("RESPONSAVEL CAIXA:CAIXA"));
    modais_.answerAs<TfrmVisualizaRelatorioTexto>([&](TfrmVisualizaRelatorioTexto& v) {
        texto = v.findChild<QPlainTextEdit*>("mmVisualizacao")->toPlainText();
    });
    aciona(tela->btImprimir, "Resumido");
    // The label has 11 characters and the amount 8, so 29 spaces fill the line to 48.
    EXPECT_TRUE(texto.contains("VENDAS MESA" + QString(29, ' ') + "R$ 30,00"));  // 48 without a profile
}

}  // namespace
}  // namespace qvx::caixa
