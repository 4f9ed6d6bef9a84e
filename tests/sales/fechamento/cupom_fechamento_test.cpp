// The closing receipt: its payment list, the fractional items, the reprint of a closed
// sale, the two page layouts and the password ticket.
#include <QCheckBox>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/report/report_test_tools.h"
#include "sales/fechamento/cupom_fechamento.h"
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/impressora_caixa_falsa.h"
#include "support/impressoes_ao_lado.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::execSql;
using report::testing::pdfPageText;

TEST(ParcelasPagamentos, CashOfOneFormMergesAndTheRestStaysApart)
{
    qvx::test::PromptScope prompt;
    // Cash lines add up in the position of the first one: 20 + 12.5 + 3 gives 35.50. Card payments
    // keep a line each, because each has its own authorization number.
    ParcelasPagamentos p;
    p.insereParcela(kDinheiro, "DINHEIRO", 20, {}, true, false, false);
    p.insereParcela(kCartao, "CARTAO", 15, "A1", false, false, false);
    p.insereParcela(kDinheiro, "DINHEIRO", 12.5, {}, true, false, false);
    p.insereParcela(kCartao, "CARTAO", 5, "A2", false, false, false);
    p.insereParcela(kDinheiro, "DINHEIRO", 10, {}, false, true, false);  // an advance stays its own line
    p.insereParcela(kDinheiro, "DINHEIRO", 3, {}, true, false, false);
    // A zero value is refused with "Valor inválido!" and adds no line, so FIADO is missing from
    // the list below.
    p.insereParcela(kFiado, "FIADO", 0, {}, false, false, true);
    QStringList linhas;
    for (const ParcelaPagamento& l : p.linhas())
        linhas << QStringLiteral("%1 %2 %3").arg(l.desc_formapag).arg(l.valor, 0, 'f', 2).arg(l.nro_autorizacao);
    // Entries without an authorization number end in a blank, since the third field of the pattern
    // is empty.
    EXPECT_EQ(linhas, (QStringList{"DINHEIRO 35.50 ", "CARTAO 15.00 A1", "CARTAO 5.00 A2", "DINHEIRO 10.00 "}));
    // 35.50 + 15 + 5 + 10: the advance counts in the total although it stays apart from the other
    // cash.
    EXPECT_DOUBLE_EQ(p.total_pagamento(), 65.5);
    EXPECT_EQ(prompt->texts(), QStringList{"Valor inválido!"});
}

TEST(CupomFechamento, FractionsAndTheTicketText)
{
    // Both 0.333 and 0.3333 must read as 1/3, so the match can't be exact, yet 0.3 is already too
    // far away. A whole quantity gives no fraction text.
    for (auto [q, t] : {std::pair{0.5, "1/2"}, {0.333, "1/3"}, {0.3333, "1/3"}, {0.25, "1/4"}, {0.3, ""}, {1.0, ""}})
        EXPECT_EQ(TextoFracao(q), QString::fromLatin1(t)) << q;
    QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/painel_senha.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared with the whole stored file, so its line breaks and printer tags count as well as
    // its words.
    EXPECT_EQ(TextoPainelSenha(QStringLiteral("LOJA EXEMPLO"), 15), QString::fromUtf8(golden.readAll()));
}

// Adds two helpers to the closing fixture: one leaves a sale already closed, the other turns a
// report job into plain text that can be searched.
class CupomFechamentoTest : public FechamentoFixture {
protected:
    // closed with the given payment lines, non-fiscal
    int vendaFechada(const QList<Item>& itens, const LinhasPagamento& linhas)
    {
        const int venda = novaVenda(TipoVenda::Balcao, itens, 1);
        auto f = abre(venda);
        // Unused payment lines have a zero value and are skipped, so a caller fills in only the
        // ones it needs.
        for (int i = 0; i < 3; ++i)
            if (linhas[i].valor > 0)
                pagamento(*f, i, linhas[i].id_formapgto, linhas[i].valor);
        f->Confirma();
        // Tag is 1 once the closing has been confirmed; the tests below check the same value
        // before looking at what was printed.
        EXPECT_EQ(f->Tag(), 1);
        return venda;
    }
    QString pdf(report::ReportJob job)
    {
        // Each call writes to the same file, so the text is read back before the next job replaces
        // it.
        const QString arquivo = terminal_.path(QStringLiteral("cupom.pdf"));
        job.writePdf(arquivo);
        QString todo;
        for (int p = 1; p <= job.pageCount(); ++p)
            todo += pdfPageText(arquivo, p);
        // Collapses runs of blanks and line breaks into single spaces, so a label and its value in
        // another column can be searched as one phrase, such as "FIADO 59,15".
        return todo.simplified();
    }
};

// A counter closing with the password panel prints the ticket after the receipt on the
// ESC/POS printer: the trade name and the sale's number, its tags translated.
TEST_F(CupomFechamentoTest, TheCounterClosingPrintsThePasswordTicketOnTheEscPosPrinter)
{
    configura("CKUTILIZAPAINELSENHABALCAO", true);
    // Installed before the closing, because the jobs are captured while Confirma prints. The
    // object must stay alive until the printer is deactivated.
    const auto porta = impressoraCaixaFalsa();
    const int venda = novaVenda(TipoVenda::Balcao, {{1, 1, 21.15}}, 1);
    // The ticket shows ven_029, the sale's number, which is read separately from the ven_001 key
    // that novaVenda returns.
    const int numero = qvx::test::inteiro("select ven_029 from venda where ven_001 = :v", {{"v", venda}});
    auto f = abre(venda);
    f->ckImprimirCupom->setChecked(true);
    pagamento(*f, 0, kDinheiro, 21.15);
    f->Confirma();
    ASSERT_EQ(f->Tag(), 1);
    // Printing goes on beside the closing, so Confirma may return before the jobs have arrived.
    // They are counted only after this wait.
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(prompt_->texts(), QStringList{});
    ASSERT_EQ(porta->jobs.size(), 2);  // the receipt, then the ticket
    const QByteArray senha = porta->jobs[1];
    EXPECT_TRUE(senha.contains("LOJA EXEMPLO")) << senha.toStdString();
    EXPECT_TRUE(senha.contains(QStringLiteral("COMANDA: %1").arg(numero).toLatin1())) << senha.toStdString();
    EXPECT_FALSE(senha.contains("</")) << senha.toStdString();  // no tag left untranslated
    // the receipt names the ticket's number too
    EXPECT_TRUE(porta->jobs[0].contains(QStringLiteral("COMANDA: %1").arg(numero).toLatin1()));
    // The printer is reached through a global function and isn't owned by the test, so it is
    // deactivated while the fake port still exists.
    QvxPosPrinter1().Desativar();
}

// Names longer than the description's column break between words on the closing receipt, in
// both column counts: every word of them prints whole on one line ("(GRANDE)", not "(GRA" over
// "NDE)").
TEST_F(CupomFechamentoTest, NamesLongerThanTheLineBreakBetweenWords)
{
    execSql(QStringLiteral("update materiais set mat_003 = 'CAFÉ TORRADO E MOÍDO 500G EXTRA FORTE' where mat_001 = 1;"
                           "update materiais set mat_003 = 'PIZZA DE MUSSARELA (GRANDE) COM BORDA RECHEADA'"
                           " where mat_001 = 2;"));
    // The same words as in the two names above. A change to one of the names has to be repeated
    // here.
    const QStringList palavras = QStringLiteral("CAFÉ TORRADO E MOÍDO 500G EXTRA FORTE PIZZA DE MUSSARELA (GRANDE) "
                                                "COM BORDA RECHEADA")
                                     .split(QLatin1Char(' '));
    // Each width gets its own fake printer and its own sale, so the first job of porta is always
    // the receipt for that width.
    for (int colunas : {48, 42}) {
        SCOPED_TRACE(colunas);
        const auto porta = impressoraCaixaFalsa(colunas);
        const int venda = novaVenda(TipoVenda::Balcao, {{1, 1, 21.15}, {2, 1, 40}}, 1);
        auto f = abre(venda);
        f->ckImprimirCupom->setChecked(true);
        // The exact total of the two items, 21.15 + 40, so there is no change to print.
        pagamento(*f, 0, kDinheiro, 61.15);
        f->Confirma();
        ASSERT_EQ(f->Tag(), 1);
        ASSERT_TRUE(AguardaImpressoesAoLado());
        ASSERT_FALSE(porta->jobs.isEmpty());
        // Latin-1 maps every byte to one character, so the printer's control bytes survive the
        // conversion and can be used as separators below.
        const QStringList linhas = QString::fromLatin1(porta->jobs[0]).split(QStringLiteral("\n"));
        for (const QString& palavra : palavras) {
            // The two encodings differ only when the word has a character outside ASCII, which
            // here skips CAFÉ and MOÍDO.
            if (palavra.toLatin1() != palavra.toUtf8())
                continue;  // the code page prints the accented ones in its own bytes
            const bool inteira = std::any_of(linhas.begin(), linhas.end(), [&](const QString& l) {
                // Splits on control bytes as well as blanks, so a command next to a word doesn't
                // hide it. The comparison is with whole pieces: a line ending in "(GRA" doesn't
                // count for "(GRANDE)".
                return l.split(QRegularExpression(QStringLiteral("[\\s\\x00-\\x1f]+"))).contains(palavra);
            });
            EXPECT_TRUE(inteira) << palavra.toStdString() << " cut:\n" << porta->jobs[0].toStdString();
        }
        // Deactivated in each round, so that the next one starts on a new fake printer with the
        // other column count.
        QvxPosPrinter1().Desativar();
    }
}

TEST_F(CupomFechamentoTest, TheReprintShowsTheTenderedCashAndItsChange)
{
    // Two units at 21.15 make 42.30. Paying 50 in cash leaves the change of 7.70 checked below.
    const int venda = vendaFechada({{1, 2, 21.15}}, {LinhaPagamento{kDinheiro, 50}, {}, {}});
    // the reprint screen creates the form for printing only, on a terminal with no open session
    execSql(QStringLiteral("update caixa set id_situacao = 1"));
    const auto porta = impressoraCaixaFalsa();

    // Cria returns a raw pointer that the test takes over. It can be null, hence the check before
    // use.
    std::unique_ptr<TfrmPDVFechamento> f(TfrmPDVFechamento::Cria(nullptr, venda, false, 0, 0, false, true));
    ASSERT_TRUE(f);
    f->ReimpressaoCupom(venda);
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(prompt_->texts(), QStringList{});
    ASSERT_EQ(f->cdsParcelasPagamentos.linhas().size(), 1);
    // The reprint lists the 50 that was handed over, not the 42.30 that was due; the difference is
    // kept in valor_troco.
    EXPECT_DOUBLE_EQ(f->cdsParcelasPagamentos.linhas()[0].valor, 50);
    EXPECT_DOUBLE_EQ(f->cdsVenda.valor_troco, 7.70);
    ASSERT_EQ(porta->jobs.size(), 1);
    const QString recibo = QString::fromLatin1(porta->jobs[0]);
    EXPECT_TRUE(recibo.contains(QStringLiteral("50,00"))) << recibo.toStdString();
    // The gap between the label and the value depends on the column layout, so any run of blanks
    // is accepted.
    EXPECT_TRUE(recibo.contains(QRegularExpression(QStringLiteral("TROCO\\s+7,70")))) << recibo.toStdString();
    QvxPosPrinter1().Desativar();

    // The page version is built from the same loaded sale and must show the same cash and change
    // as the printer's receipt.
    const QString texto = pdf(f->TrabalhoCupom(false, 1));
    EXPECT_TRUE(texto.contains(QStringLiteral("DINHEIRO 50,00 Troco 7,70"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Total: 42,30"))) << texto.toStdString();
}

TEST_F(CupomFechamentoTest, BothLayoutsOnPaperWithTheirTexts)
{
    execSql(QStringLiteral("insert into opcional (id_opcional, descricao, valor, id_empresa) values (1, 'BORDA', 4, 1)"));
    // One whole item and two half pizzas: 21.15 + 0.5 × 40 + 0.5 × 36 = 59.15, the amount paid
    // below and printed as the total.
    const int venda = novaVenda(TipoVenda::Balcao, {{1, 1, 21.15}, {2, 0.5, 40, 1}, {3, 0.5, 36, 1}}, 1);
    // The option goes to item 3, the second half pizza, and the remark to item 1. Both are stored
    // before the form opens, so it loads them with the sale.
    execSql(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                           "values (%1, 1, 3, 1); update vendaitem set ite_006 = 'SEM CEBOLA' where ite_001 = 1")
                .arg(venda));
    auto f = abre(venda);
    pagamento(*f, 0, kFiado, 59.15);
    // Confirming a FIADO payment opens this dialog, so its answer is queued first. The
    // installments are generated before the dialog is confirmed.
    modal_.answerAs<TfrmVendaFiadoCrediario>([](TfrmVendaFiadoCrediario& d) {
        d.btGeraParcelasClick();
        d.btConfirmaClick();
    });
    f->Confirma();
    ASSERT_EQ(f->Tag(), 1);

    // The assembled data is checked before any layout, which separates a wrong receipt from a
    // wrong drawing of it.
    const CupomPOS cupom = MontaCupomFechamento(f->cdsVenda, f->cdsParcelasPagamentos);
    ASSERT_EQ(cupom.itensFracionados.size(), 2);
    EXPECT_EQ(cupom.itensFracionados[0].qtd_fracao, "1/2");
    EXPECT_EQ(cupom.itensFracionados[1].qtd_fracao, "1/2");
    // The option costs 4 and the item is half a pizza, so it is shown as 2,00.
    EXPECT_EQ(cupom.itensFracionados[1].opcionais, QStringList{"Opcional: BORDA (Valor: 2,00)"});
    EXPECT_EQ(cupom.itens[0].opcionais, QStringList{"Obs: SEM CEBOLA"});

    // With false as first argument the job uses the layout with the conference heading; the second
    // argument is the number of copies.
    const QString um = pdf(f->TrabalhoCupom(false, 1));
    for (const char* t : {"*** CUPOM PARA SIMPLES CONFERENCIA ***", "*** NAO É DOCUMENTO FISCAL ***", "LOJA EXEMPLO",
                          "Fone.: 1133334444", "CNPJ: 11.222.333/0001-81", "Operador: CAIXA",
                          "Item Fracionado", "PIZZA CALABRESA 1/2", "Opcional: BORDA (Valor: 2,00)", "Obs: SEM CEBOLA",
                          "Sub Total:", "Desconto nos itens:", "Desconto (-)", "Acréscimo (+)", "Total: 59,15",
                          "FIADO 59,15", "Troco", "Cliente: MARIA SILVA", "Endereço: RUA DAS FLORES 10",
                          "CPF: 123.456.789-09", "Documento", "Vencimento", "Assinatura do Cliente"})
        EXPECT_TRUE(um.contains(QString::fromUtf8(t))) << t << "\n" << um.toStdString();
    const QString dois = pdf(f->TrabalhoCupom(true, 3));
    // The heading is what tells the layouts apart; the items and the total must appear in both.
    EXPECT_FALSE(dois.contains(QStringLiteral("CUPOM PARA SIMPLES CONFERENCIA")));
    EXPECT_TRUE(dois.contains(QStringLiteral("PIZZA MUSSARELA"))) << dois.toStdString();
    EXPECT_TRUE(dois.contains(QStringLiteral("Total: 59,15"))) << dois.toStdString();
    EXPECT_EQ(f->TrabalhoCupom(true, 3).pageCount(), 1);  // the second layout prints once
    EXPECT_EQ(f->TrabalhoCupom(false, 2).pageCount(), 2);
}

TEST_F(CupomFechamentoTest, ANewPageAfterThirtyFiveItemLines)
{
    // One item more than a page holds: 35 lines fill the first page and the 36th goes to the
    // second.
    QList<Item> itens;
    for (int i = 0; i < 36; ++i)
        itens << Item{1, 1, 1};
    const int venda = novaVenda(TipoVenda::Balcao, itens);
    auto f = abre(venda);
    // The job is taken from a sale that is still open; this test never confirms the closing.
    const report::ReportJob job = f->TrabalhoCupom(false, 1);
    ASSERT_EQ(job.pageCount(), 2);
    const QString arquivo = terminal_.path(QStringLiteral("longo.pdf"));
    job.writePdf(arquivo);
    // Exactly one product name on page 2 shows that the last item moved there and that none of the
    // earlier ones was repeated.
    EXPECT_EQ(pdfPageText(arquivo, 2).count(QStringLiteral("ARROZ")), 1);
}

TEST_F(CupomFechamentoTest, TheTicketOnPaperCarriesAQrCodeOfTheSaleNumber)
{
    report::ReportJob job;
    job.add(RelatorioPainelSenha(QStringLiteral("LOJA EXEMPLO"), 15));
    const QString arquivo = terminal_.path(QStringLiteral("senha.pdf"));
    job.writePdf(arquivo);
    const QString texto = pdfPageText(arquivo, 1).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("LOJA EXEMPLO COMANDA: 15"))) << texto.toStdString();
    // The code is decoded from the rendered page, so it has to be readable as an image and hold
    // just the sale's number. Pages count from 0 here, but from 1 in pdfPageText.
    EXPECT_EQ(report::testing::decodeBarcodes(job.renderPage(0, 300)), QStringList{"QR-Code:15"});
}

}  // namespace
}  // namespace qvx::fechamento::test
