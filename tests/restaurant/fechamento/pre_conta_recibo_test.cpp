// The pre-bill and the closing receipt of tables and tabs on a real database: the item
// lists with their grouping and add-on lines, the totals with fee, couvert, advances and
// people, the page route read back from its PDF and the ESC/POS route written to a file, sent
// beside the window: a printer that does not answer freezes no screen.

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "restaurant/fechamento/dados_conta.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/restaurante_fixture.h"
#include "shell/printing/impressao_ao_lado.h"
#include "support/impressoes_ao_lado.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/settings/config_routines.h"
#include "support/impressora_status.h"

namespace qvx {
namespace {

using namespace restaurante;
using test::execSql;

// The tests follow one tab from its stored rows to the printed slip: first the item and add-on
// queries, then the totals, then the whole print. ImprimeVenda prints the pre-bill from the
// database, while ImprimeCupom prints the closing receipt from a FechamentoContaMesa filled by the
// caller. Page output is caught by a callback that writes a PDF and reads its text back; ESC/POS
// output is caught by a printer profile whose port is a file or a simulated printer. Settings are
// written to the terminal's file before the form that prints is built. ESC/POS prints run beside
// the window, so AguardaImpressoesAoLado() must come before their output or messages are read.
class PreConta : public teste::Restaurante {
protected:
    // Tab 40 (sale 1): three plain MUSSARELA at 20.00, one more with BACON (3.00), a half
    // CALABRESA and a half QUATRO QUEIJOS of group 1 at 14.50 each with CATUPIRY on both
    // halves, and a cancelled soda: 100.00 of live items. Two men's and one woman's
    // couvert, three people, an advance of 20.00 and a cancelled one of 50.00.
    void SetUp() override
    {
        Restaurante::SetUp();
        venda(1, QStringLiteral("C"));
        // Each half stores 0.5 x 14.50 = 7.25 plus half of the add-on, 1.25, which makes 8.50. The
        // live items are then 3 x 20 + 23 + 2 x 8.50 = 100, and the cancelled 3.33 stays out. Both
        // halves point to add-on 2 and share item_fracionado 1, which ties them together. In these
        // tables 4 marks the live rows and 2 the cancelled ones.
        execSql(QStringLiteral(
            "update venda set nro_pessoas = 3, nro_couvert_m = 2, nro_couvert_f = 1, ven_027 = 'ANIVERSARIO', "
            "  dat_001_1 = '2026-03-10 19:30', ven_004 = '2026-03-10 19:30' where ven_001 = 1;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, acrescimo, ite_005, "
            "  sit_001, item_fracionado) values "
            "  (1, 1, 1, 2, 1, 20, 0, 20, 4, null), (1, 1, 2, 2, 1, 20, 0, 20, 4, null),"
            "  (1, 1, 3, 2, 1, 20, 0, 20, 4, null), (1, 1, 4, 2, 1, 20, 3, 23, 4, null),"
            "  (1, 1, 5, 1, 0.5, 14.5, 1.25, 8.5, 4, 1), (1, 1, 6, 9, 0.5, 14.5, 1.25, 8.5, 4, 1),"
            "  (1, 1, 7, 4, 1, 3.33, 0, 3.33, 2, null);"
            "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
            "  (1, 1, 4, 1), (1, 1, 5, 2), (1, 1, 6, 2);"
            "insert into formapgto (for_001, emp_001, for_002) values (1, 1, 'DINHEIRO');"
            "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao) values "
            "  (1, 1, 1, 20, 4), (1, 1, 1, 50, 2);"));
    }

    // Turns on the service fee, the couvert at 5 and 3, the grouping of equal items and the fee
    // message. For the fixture's two men and one woman the couvert is 2 x 5 + 1 x 3 = 13. Call it
    // before the print whose slip is checked.
    static void configuraConta()
    {
        const QString arquivo = settings::caminhoConfiguracaoTerminal();
        GravaBooelanConfig(QStringLiteral("TAXAADICIONALCOMANDA"), true, arquivo);
        GravaBooelanConfig(QStringLiteral("CKCOUVERTCOMANDA"), true, arquivo);
        GravaIntegerConfig(QStringLiteral("EDVALORCOUVERTMASCCOMANDA"), 5, arquivo);
        GravaIntegerConfig(QStringLiteral("EDVALORCOUVERTFEMCOMANDA"), 3, arquivo);
        GravaBooelanConfig(QStringLiteral("CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA"), true, arquivo);
        GravaStringConfig(QStringLiteral("EDMENSAGEMTXSERVICOCOMANDA"), QStringLiteral("TAXA DE SERVIÇO OPCIONAL"),
                          arquivo);
    }

    // The pre-bill printed through the page route, as the PDF's text.
    static QString preContaEmPdf(TfrmControleMesaRelatorios& r, bool* impresso = nullptr)
    {
        // The folder goes away with this call, so the PDF is turned into text before returning.
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("conta.pdf"));
        bool chamou = false;
        // The callback captures locals of this call, so it serves only the print just below; each
        // call sets its own. It also records whether the print got this far at all.
        r.imprimeRelatorio = [&](const report::ReportJob& job, const report::PrintSettings&) {
            chamou = true;
            job.writePdf(pdf);
        };
        r.ImprimeVenda(1, false);
        if (impresso)
            *impresso = chamou;
        // When the print was refused there is no file to read and the text is empty; impresso
        // tells that case apart from a blank page.
        return chamou ? report::testing::pdfPageText(pdf, 1) : QString();
    }
};

TEST_F(PreConta, EqualItemsGroupAndTheOnesWithAddOnsStandApart)
{
    QStringList linhas;
    // The three plain items become one row of 60, and with the 10% fee 66. The one with BACON
    // keeps its own row, 23 and 25.3. The grouped row carries a negative ite_001, which cannot be
    // mistaken for a stored item number.
    for (const ItemContaRep& i : qrVendaItemRep(1, true, 1))
        linhas << QStringLiteral("%1 %2 %3 %4 %5").arg(i.ite_001).arg(i.descricao_item).arg(i.qtdevenda).arg(i.valor_total).arg(i.valor_total_taxa10);
    EXPECT_EQ(linhas, (QStringList{"-2 MUSSARELA 3 60 66", "4 MUSSARELA 1 23 25.3"}));

    linhas.clear();
    // Without grouping each item keeps its own row. The halves (5 and 6) are missing here because
    // qrVendaItemFracionadoRep lists them, and the cancelled item 7 appears in neither.
    for (const ItemContaRep& i : qrVendaItemRep(1, false, 0))
        linhas << QStringLiteral("%1 %2").arg(i.ite_001).arg(i.qtdevenda);
    EXPECT_EQ(linhas, (QStringList{"1 1", "2 1", "3 1", "4 1"}));

    const QList<OpcionalContaRep> opcionais = qrVendaItemOpcional(1);
    // One row for BACON and one for each half's CATUPIRY: this query does not sum add-ons over a
    // group.
    ASSERT_EQ(opcionais.size(), 3);
    EXPECT_EQ(opcionais[0].ite_001, 4);
    EXPECT_EQ(opcionais[0].descricao, QStringLiteral("Opcional: BACON (Valor: 3,00)"));

    linhas.clear();
    for (const ItemContaRep& i : qrVendaItemFracionadoRep(1, 0))
        linhas << QStringLiteral("%1 %2 %3 %4").arg(i.ite_001).arg(i.descricao_item, i.qtd_fracao).arg(i.item_fracionado);
    EXPECT_EQ(linhas, (QStringList{"5 CALABRESA 1/2 1", "6 QUATRO QUEIJOS 1/2 1"}));

    // each add-on of the group once, summed over both halves, under the second half
    const QList<OpcionalContaRep> doGrupo = qrVendaItemFracionadoOpcional(1);
    ASSERT_EQ(doGrupo.size(), 1);
    EXPECT_EQ(doGrupo[0].ite_001, 6);
    // 1.25 from each half gives 2.50, the price of the add-on on a whole item.
    EXPECT_EQ(doGrupo[0].descricao, QStringLiteral("Opcional: CATUPIRY (Valor: 2,50)"));
    EXPECT_DOUBLE_EQ(doGrupo[0].valor, 2.5);
}

TEST_F(PreConta, TotalsWithFeeCouvertAdvanceAndPeople)
{
    // In the first case the fee is 10% of 100 and the couvert 13, so the total is 123; less the
    // advance of 20 that leaves 103, or 34.33 for each of three people. The other two store null
    // and 0 people, and both divide by one: 100 - 20 = 80 and 113 - 20 = 93.
    struct Caso {
        bool couvert;
        int taxa;
        const char* pessoas;  // nro_pessoas as stored
        double tx, couvertTotal, total, pessoa, pendente;
    };
    // what is still to pay is the slip's total less the advance, the couvert in it
    for (const Caso& c : {Caso{true, 1, "3", 10, 13, 123, 103.0 / 3, 103}, Caso{false, 0, "null", 0, 0, 100, 80, 80},
                          Caso{true, 0, "0", 0, 13, 113, 93, 93}}) {
        // The value is put in as text so that a real null can be stored as well as a number.
        execSql(QStringLiteral("update venda set nro_pessoas = %1 where ven_001 = 1").arg(c.pessoas));
        const std::optional<TotaisMesaRep> t = qrVendaMesaRep(1, 1, c.couvert, 5, 3, c.taxa);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->descricao_mesa, QStringLiteral("COMANDA 40"));
        EXPECT_EQ(t->nro_mesa, 40);
        EXPECT_DOUBLE_EQ(t->valor_venda, 100);
        // Counts rows, not quantities: each half is one, and the cancelled soda is left out.
        EXPECT_EQ(t->nro_itens, 6);
        EXPECT_NEAR(t->valor_tx, c.tx, 1e-9) << c.pessoas;
        EXPECT_NEAR(t->total_couvert, c.couvertTotal, 1e-9) << c.pessoas;
        EXPECT_NEAR(t->valor_total_venda, c.total, 1e-9) << c.pessoas;
        // The cancelled advance of 50 must not be counted, whatever the fee and the couvert.
        EXPECT_NEAR(t->valor_antecipado, 20, 1e-9);
        EXPECT_NEAR(t->valor_pessoa, c.pessoa, 1e-9) << c.pessoas;
        // The couvert comes from the totals just read, so the pending amount agrees with them: 100
        // + 10 + 13 - 20 = 103 in the first case. The pending row follows the advances.
        const QList<CupomPOSPagamento> pagamentos = qrVendaPagAntecipado(1, c.taxa, t->total_couvert);
        ASSERT_EQ(pagamentos.size(), 2);
        EXPECT_EQ(pagamentos[0].desc_formapag, QStringLiteral("DINHEIRO"));
        EXPECT_DOUBLE_EQ(pagamentos[0].valor, 20);
        EXPECT_EQ(pagamentos[1].desc_formapag, kPagamentoPendente);
        EXPECT_NEAR(pagamentos[1].valor, c.pendente, 1e-9) << c.pessoas;
    }
    // A sale that does not exist gives an empty optional, not a row of zeros.
    EXPECT_FALSE(qrVendaMesaRep(99, 1, true, 5, 3, 1));
}

TEST_F(PreConta, ThePageRouteShowsTheListsTotalsAndWhatIsStillToPay)
{
    configuraConta();
    TfrmControleMesaRelatorios r;
    const QString texto = preContaEmPdf(r);
    for (const char* esperado :
         {"*** CUPOM PARA SIMPLES CONFERENCIA ***", "*** NAO É DOCUMENTO FISCAL ***", "COMANDA 40", "Cliente: ANIVERSARIO",
          "Abertura: 10/03/2026 19:30", "Descrição dos produtos", "Opcional: BACON (Valor: 3,00)", "Item Fracionado",
          "1/2", "Opcional: CATUPIRY (Valor: 2,50)", "Sub Total:", "100,00", "Taxa de Serviço (+):", "10,00",
          "Couvert (+):", "13,00", "Total:", "123,00", "Total por pessoa:", "34,33", "DINHEIRO", "20,00",
          "PAGAMENTO PENDENTE", "103,00", "TAXA DE SERVIÇO OPCIONAL"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // the grouped line of three comes before the one with its add-on
    const qsizetype tres = texto.indexOf(QStringLiteral("60,00"));
    const qsizetype bacon = texto.indexOf(QStringLiteral("Opcional: BACON"));
    EXPECT_TRUE(tres >= 0 && tres < bacon) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("REFRIGERANTE")));

    GravaStringConfig(QStringLiteral("EDMENSAGEMCOUVERTCOMANDA"), QStringLiteral("Couvert artístico:"),
                      settings::caminhoConfiguracaoTerminal());
    // A second form is built once the label is written, so the check does not depend on when a
    // form reads its settings.
    TfrmControleMesaRelatorios comRotulo;
    const QString outro = preContaEmPdf(comRotulo);
    EXPECT_TRUE(outro.contains(QStringLiteral("Couvert artístico:")));
    EXPECT_FALSE(outro.contains(QStringLiteral("Couvert (+):")));
}

TEST_F(PreConta, APreClosedSaleAsksBeforeAReprintUnlessTheMobileClientAskedForIt)
{
    // Situation 21 is what makes ImprimeVenda ask before printing again.
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 1"));
    TfrmControleMesaRelatorios r;
    // The answer has to be in place before the print, because the question comes up inside
    // ImprimeVenda.
    prompt_->answer(PromptAnswer::Nao);
    // Starts as true so that the false expected below can only come from the helper.
    bool impresso = true;
    preContaEmPdf(r, &impresso);
    EXPECT_FALSE(impresso);
    EXPECT_EQ(mensagens(), QStringList{kPerguntaReimprimir});

    prompt_->answer(PromptAnswer::Sim);
    preContaEmPdf(r, &impresso);
    EXPECT_TRUE(impresso);
    EXPECT_EQ(mensagens(), QStringList{kPerguntaReimprimir});

    // The sale is still in situation 21; the flag alone skips the question, which the empty
    // message list shows.
    execSql(QStringLiteral("update venda set imprimir_prefechamento_mobile = true where ven_001 = 1"));
    const QString texto = preContaEmPdf(r, &impresso);
    EXPECT_TRUE(impresso);
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_TRUE(texto.contains(QStringLiteral("PAGAMENTO PENDENTE")));
}

TEST_F(PreConta, TheClosingReceiptShowsThePaymentsTheChangeAndTheInstalments)
{
    // The receipt gets only the ids of customer and sale, so the name, the CPF and the two
    // instalments must be read from these rows. Together the instalments make up the 80 paid as
    // FIADO.
    execSql(QStringLiteral(
        "insert into clientes (cli_001, emp_001, cli_002, cli_004) values (3, 1, 'MARIA SILVA', '12345678909');"
        "insert into creceber (id_empresa, id_venda, documento, data_vencimento, valor) values "
        "  (1, 1, '1/2', '2026-04-10', 40), (1, 1, '2/2', '2026-05-10', 40);"));
    FechamentoContaMesa f;
    f.id_venda = 1;
    f.cli_001 = 3;
    f.tipo_venda = QStringLiteral("C");
    f.descricao_mesa = QStringLiteral("COMANDA 40");
    f.numero_cupom = 77;
    f.data_abertura = QDateTime(QDate(2026, 3, 10), QTime(19, 30));
    f.data_fechamento = QDateTime(QDate(2026, 3, 10), QTime(22, 5));
    // The amounts belong together: 100 less the discount of 3 is 97, and payments of 20 + 80 = 100
    // leave a change of 3. They are set by hand and do not come from the fixture's sale.
    f.valor_venda = 100;
    f.desconto = 3;
    f.valor_total_venda = 97;
    f.nro_itens = 6;
    f.nro_pessoas = 1;
    f.valor_pessoa = 97;
    f.valor_troco = 3;
    OpcoesCupomContaMesa o;
    o.mensagem_taxa = QStringLiteral("OBRIGADO");
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("cupom.pdf"));
    int paginas = 0;
    // Both copies arrive as pages of a single job. The text is read from the first page alone.
    EXPECT_TRUE(ImprimeCupom(f, {{QStringLiteral("DINHEIRO"), 20}, {QStringLiteral("FIADO"), 80}}, o, 2,
                             [&](const report::ReportJob& job, const report::PrintSettings&) {
                                 paginas = job.pageCount();
                                 job.writePdf(pdf);
                             }));
    EXPECT_EQ(paginas, 2);  // one per copy
    const QString texto = report::testing::pdfPageText(pdf, 1);
    for (const char* esperado :
         {"Cupom: 77", "Cliente: MARIA SILVA", "CPF: 12345678909", "Fechamento: 10/03/2026 22:05", "Desconto (-):",
          "3,00", "Total:", "97,00", "FIADO", "80,00", "Troco", "Documento", "Vencimento", "10/04/2026", "40,00",
          "Assinatura do Cliente", "OBRIGADO"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(PreConta, TheEscPosRouteWritesTheReceiptWritersTextAtTheCashDesk)
{
    configuraConta();
    // With this setting at 1 the pre-bill goes out through the profile saved as CAIXA, so no
    // imprimeRelatorio callback is set in this test.
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
    QTemporaryDir pasta;
    const QString saida = pasta.filePath(QStringLiteral("caixa.txt"));
    PerfilImpressora p;
    p.MODELO = 0;  // plain text: the file holds the receipt as printed
    // A file path as the port makes the print land in a file that can be compared.
    p.PORTA = saida;
    // The golden file was made for this width; another number of columns would break the lines
    // elsewhere.
    p.COLUNAS = 48;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), p);
    // Fixes the server's time while the object lives, so that the slip does not vary from run to
    // run. It has to outlast the print.
    test::RelogioServidor relogio(QDateTime(QDate(2026, 3, 10), QTime(21, 40)));
    TfrmControleMesaRelatorios r;
    EXPECT_TRUE(r.ImprimeVenda(1, false));
    // The true from ImprimeVenda means the job was accepted, not written, so the file may be
    // opened only after this wait.
    ASSERT_TRUE(AguardaImpressoesAoLado());  // sent beside the window
    QFile arquivo(saida);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(arquivo.readAll());
    QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/pre_conta_comanda_48.txt"));
    // If the golden file is missing, the failure shows the text that was printed.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << texto.toStdString();
    EXPECT_EQ(texto, QString::fromLatin1(golden.readAll())) << texto.toStdString();
    EXPECT_TRUE(mensagens().isEmpty());
}

// A network receipt printer that takes the job and never answers its status: the pre-bill and
// the closing receipt leave the window's thread at once, and the failure is told when it comes,
// once a print, with the words of a print on the window's thread.
TEST_F(PreConta, APreBillAndAReceiptToASilentPrinterFreezeNoScreen)
{
    configuraConta();
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
    // Declared ahead of the prints because it must stay alive until both jobs have ended.
    test::ImpressoraStatus impressora;
    impressora.modo(test::ImpressoraStatus::Modo::Calada);
    PerfilImpressora p;
    p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
    p.PORTA = QString::fromStdString(impressora.nomePorta());
    p.COLUNAS = 48;
    p.CONTROLEPORTA = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), p);

    TfrmControleMesaRelatorios r;
    // Still true although this printer will fail: the result is known only later and arrives as a
    // message.
    EXPECT_TRUE(r.ImprimeVenda(1, false));
    OpcoesCupomContaMesa o;
    // Sends the receipt by the ESC/POS route, which is why ImprimeCupom is called without a page
    // callback.
    o.impressora_modo_pos = true;
    FechamentoContaMesa f;
    f.id_venda = 1;
    f.tipo_venda = QStringLiteral("C");
    f.descricao_mesa = QStringLiteral("COMANDA 40");
    EXPECT_TRUE(ImprimeCupom(f, {{QStringLiteral("DINHEIRO"), 100}}, o, 1));
    // A job ends with its message shown on the window's thread, which has served no event since:
    // both are still the worker's, whatever the printer or the machine did meanwhile.
    EXPECT_EQ(ImpressoesAoLadoPendentes(), 2) << "both handed over to the worker, neither printed on the window";
    ASSERT_TRUE(AguardaImpressoesAoLado());
    const QStringList m = mensagens();
    // One message for each print: the failure of the first neither swallows nor repeats that of
    // the second.
    ASSERT_EQ(m.size(), 2) << m.join(QLatin1Char('|')).toStdString();
    for (const QString& t : m) {
        EXPECT_TRUE(t.startsWith(QStringLiteral("Erro ao imprimir! Detalhes:"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("não respondeu"))) << t.toStdString();
    }
    const auto trabalhos = impressora.comBytes();
    // Both jobs delivered their bytes although each ended in an error, so the failure lies in the
    // status that never came and not in the sending.
    ASSERT_EQ(trabalhos.size(), 2u) << "the pre-bill, then the receipt";
    EXPECT_NE(trabalhos[0].bytes.find("COMANDA 40"), std::string::npos);
}

}  // namespace
}  // namespace qvx
