// The portrait DANFE as PDF, read back page by page with pdftotext, pdfinfo and zbarimg:
// the stub and the footers of page 1, the page flow, the status texts, the invoice and
// instalment boxes, the item columns, the additional data and its continuation.

#include <algorithm>
#include <variant>

#include <QImage>
#include <filesystem>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_retrato.h"
#include "nfe_danfe.h"
#include "platform/report/report_job.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_test_tools.h"
#include "platform/report/text_metrics.h"
#include "recibo_nfce.h"
#include "support/contem.h"

namespace qvx::test {
namespace {

// Google Test builds a new fixture for each test, so settings changed on danfe do not reach the
// next one. Inside a test they do last: several tests print more than once, and each print keeps
// what the earlier steps set.
class Retrato : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        danfe.MostraPreview = false;
        danfe.SetPathPDF(caminho("pdf"));
        // The clock stands still at 1 June 2024, 08:00:00, because the layout prints the time of
        // printing. InvoiceBoxByVersionAndInstalmentsUpToSixty expects exactly "01/06/2024
        // 08:00:00".
        RelogioDFe::definir([] { return EncodeDateTime(2024, 6, 1, 8, 0, 0); });
    }
    void TearDown() override
    {
        // The clock is set through a static function and would outlast the fixture, so tests that
        // run later would still see the fixed time without this.
        RelogioDFe::restaurar();
        PastaDoPrograma::TearDown();
    }

    // The document's PDF; its name.
    std::string pdf(TNFe& nota)
    {
        // The name is asked for after printing, so it belongs to the document just printed. The
        // tests finish reading one file before they print the next, and so do not depend on two
        // prints having different names.
        danfe.ImprimirDANFEPDF(&nota);
        return danfe.ArquivoPDF();
    }

    TQvxNFeDANFeRL danfe;
};

// Handed to Encadear as the maker of layouts, so that the chained job is built from portrait
// pages. Its parameters must match what Encadear passes: the settings and one note.
std::unique_ptr<TfrlDANFeRL> retrato(TQvxNFeDANFeRL& d, const TNFe& n) { return std::make_unique<TfrlDANFeRLRetrato>(d, n); }

// Enough items for three pages.
constexpr int kItensTresPaginas = 130;

// Both stub designs go through the same checks. The note needs three pages, because page 2 has to
// show what a middle page leaves out and page 3 what the last one does.
TEST_F(Retrato, StubAndFootersOnPageOneOnlyInBothDesigns)
{
    // With the ISSQN box switched on, its absence from pages 2 and 3 says something; it has to be
    // asked for before printing.
    danfe.ExibeDadosISSQN = true;
    for (TPosReciboLayout desenho : {prlPadrao, prlBarra}) {
        SCOPED_TRACE(desenho);
        danfe.PosCanhotoLayout = desenho;
        TNFe nota = nfeAutorizada(kItensTresPaginas);
        const std::string arquivo = pdf(nota);
        ASSERT_EQ(paginasDoPdf(arquivo), 3);
        const std::string p1 = paginaPlana(arquivo, 1);
        // The list follows the page from top to bottom: stub, header, items, then the two footers.
        // An empty result means that nothing was missing or out of order.
        EXPECT_EQ(foraDeOrdem(p1, {"RECEBEMOS DE EMPRESA TESTE LTDA OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL "
                                   "INDICADO AO LADO",
                                   "IDENTIFICAÇAO DO EMITENTE", "FL. 1/3", "DADOS DO PRODUTO / SERVIÇOS", "P001",
                                   "CÁLCULO DO ISSQN", "DADOS ADICIONAIS"}),
                  "");
        EXPECT_TRUE(contem(p1, "DATA DE RECEBIMENTO")) << p1;
        for (int pagina : {2, 3}) {
            const std::string texto = paginaPlana(arquivo, pagina);
            // The header caption has to start within the first 40 bytes of the page text, which
            // leaves no room for the stub's sentence before it. A missing caption fails too, since
            // find then returns npos, a huge number.
            EXPECT_LT(texto.find("IDENTIFICAÇAO DO EMITENTE"), 40u) << texto.substr(0, 80);
            EXPECT_TRUE(contem(texto, "FL. " + std::to_string(pagina) + "/3"));
            EXPECT_TRUE(contem(texto, "CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
            // These blocks belong to page 1 alone; a continuation page has only the header and the
            // items.
            for (const char* ausente : {"RECEBEMOS DE", "DATA DE RECEBIMENTO", "CÁLCULO DO ISSQN", "DADOS ADICIONAIS",
                                        "DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO"})
                EXPECT_FALSE(contem(texto, ausente)) << pagina << ": " << ausente;
        }
        EXPECT_TRUE(contem(paginaPlana(arquivo, 3), "P130"));
        // The barcode stub carries the key a second time, over the header's; zbar reports
        // a symbol once per picture, so the top of the page down to the cut line is read alone.
        const QImage pagina = paginaDoPdf(arquivo);
        // The strip is a share of the page height, so it fits whatever resolution the picture has:
        // 118/1123 is about 10.5 % and 92/1123 about 8.2 %. The multiplication must come before
        // the division, because in whole numbers 118 / 1123 alone would be 0 and the strip empty.
        const QImage faixaDoCanhoto = pagina.copy(0, 0, pagina.width(), pagina.height() * (desenho == prlBarra ? 118 : 92) / 1123);
        // Only the barcode design has a symbol in the strip. The empty list for the other design
        // also shows that the strip ends above the header's own barcode.
        EXPECT_EQ(codigosLidos(faixaDoCanhoto),
                  desenho == prlBarra ? std::vector<std::string>{std::string("CODE-128:") + kChaveDanfe}
                                      : std::vector<std::string>{});
        EXPECT_EQ(codigosLidos(pagina), std::vector<std::string>{std::string("CODE-128:") + kChaveDanfe});
    }
}

TEST_F(Retrato, StubAtTheFootOfPageOne)
{
    danfe.PosCanhoto = prRodape;
    TNFe nota = nfeAutorizada(kItensTresPaginas);
    const std::string arquivo = pdf(nota);
    // The same blocks as with the stub on top, but the receipt texts now come after the additional
    // data, at the end of the page.
    EXPECT_EQ(foraDeOrdem(paginaPlana(arquivo, 1), {"IDENTIFICAÇAO DO EMITENTE", "P001", "DADOS ADICIONAIS",
                                                    "RESERVADO AO FISCO", "RECEBEMOS DE", "DATA DE RECEBIMENTO"}),
              "");
    EXPECT_FALSE(contem(paginaPlana(arquivo, 2), "RECEBEMOS DE"));
}

TEST_F(Retrato, NumberSeriesKeyAndPdfInformation)
{
    TNFe nota = nfeAutorizada(2);
    const std::string arquivo = pdf(nota);
    const std::string texto = paginaPlana(arquivo, 1);
    // The page shows the number as nine digits without dots and the 44-digit key in eleven groups
    // of four. The total of R$ 20,00 comes from the two items of 10,00 each.
    for (const char* parte : {"Nº 000000123", "SÉRIE 001", "3524 0511 2223 3300 0181 5500 1000 0001 2311 2345 6785",
                              "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135240000054321 20/05/2024 09:31:05",
                              "Consulta de autenticidade no portal nacional da NF-e", "ou no site da Sefaz Autorizadora",
                              "VENDA DE MERCADORIA", "11.222.333/0001-81", "99.888.777/0001-66", "13010-000", "14:45:00",
                              "EMISSÃO: 20/05/2024 - DEST. / REM.: CLIENTE EXEMPLO S.A. - VALOR TOTAL: R$ 20,00"})
        EXPECT_TRUE(contem(texto, parte)) << parte;
    EXPECT_EQ(codigosLidos(paginaDoPdf(arquivo)), std::vector<std::string>{std::string("CODE-128:") + kChaveDanfe});
    // The document information writes the same values another way: the number has dots and the
    // CNPJ has none, the reverse of the printed page.
    const std::string meta = infoDoPdf(arquivo, true);
    EXPECT_TRUE(contem(meta, "DANFE - Nota fiscal nº 000.000.123")) << meta;
    EXPECT_TRUE(contem(meta, "Número:000.000.123; Data de emissão: 20/05/2024; Destinatário: CLIENTE EXEMPLO S.A.; "
                             "CNPJ: 99888777000166; Valor total: R$ 20,00"))
        << meta;
}

TEST_F(Retrato, ChainedJobNumbersEachDocumentsPages)
{
    const TNFe longa = nfeAutorizada(kItensTresPaginas);
    const TNFe curta = nfeAutorizada(1);
    // Encadear receives pointers to the notes. Both are locals of the test and so outlive the job
    // that is read below.
    const report::ReportJob job = TfrlDANFeRL::Encadear(retrato, danfe, {&longa, &curta});
    ASSERT_EQ(job.pageCount(), 4);
    // Notes from nfeAutorizada carry the same key whatever their number of items, so the title is
    // the same for either of the two.
    EXPECT_EQ(job.title(), kChaveDanfe);
    const std::string arquivo = caminho("lote.pdf");
    job.writePdf(QString::fromStdString(arquivo));
    // Sheet numbers and totals start again with each document: the fourth page of the job reads
    // 1/1, not 4/4.
    const char* folhas[] = {"FL. 1/3", "FL. 2/3", "FL. 3/3", "FL. 1/1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(contem(paginaPlana(arquivo, i + 1), folhas[i])) << folhas[i];
    // The stub of the second document is on its own first page.
    EXPECT_TRUE(contem(paginaPlana(arquivo, 4), "DATA DE RECEBIMENTO"));
}

TEST_F(Retrato, StatusLineAndProtocolByTheResult)
{
    // Each row gives the result code, the component's own cancellation flag, the texts that must
    // appear and those that must not. The fourth row shows that the flag alone turns an authorised
    // note, code 100, into a cancelled one. In the 204 row the note still holds its protocol
    // number, yet the number must not be printed.
    const struct {
        int cStat;
        bool cancelada;
        std::vector<std::string> partes;
        std::vector<std::string> ausentes;
    } casos[] = {
        {100, false, {"PROTOCOLO DE AUTORIZAÇÃO DE USO", "135240000054321"}, {"NF-e CANCELADA", "Autorizado o uso"}},
        {101, false, {"NF-e CANCELADA", "PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO", "135240000054321"}, {}},
        {110, false, {"NF-e DENEGADA", "PROTOCOLO DE DENEGAÇÃO DE USO"}, {}},
        {100, true, {"NF-e CANCELADA", "PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO"}, {}},
        {0, false, {"NF-E NÃO ENVIADA PARA SEFAZ"}, {"PROTOCOLO DE", "Consulta de autenticidade"}},
        {204, false, {"Duplicidade de NF-e"}, {"PROTOCOLO DE", "135240000054321"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.cStat) + (c.cancelada ? " cancelada" : ""));
        TNFe nota = nfeAutorizada(1);
        nota.procNFe.cStat = c.cStat;
        if (c.cStat == 204)
            nota.procNFe.xMotivo = "Duplicidade de NF-e";
        // A note that was never sent has no protocol at all, so the whole record is replaced.
        // Setting the code to 0 alone would leave the number and date from nfeAutorizada.
        if (c.cStat == 0)
            nota.procNFe = TProcNFe();
        // Written for every row because danfe is shared by the whole loop; otherwise the true of
        // the fourth row would carry over to the rows for 0 and 204.
        danfe.Cancelada = c.cancelada;
        const std::string texto = paginaPlana(pdf(nota), 1);
        for (const std::string& p : c.partes)
            EXPECT_TRUE(contem(texto, p)) << p;
        for (const std::string& a : c.ausentes)
            EXPECT_FALSE(contem(texto, a)) << a;
    }
}

TEST_F(Retrato, SecurityFormContingencyPrintsTheContingencyBarcode)
{
    TNFe nota = nfeAutorizada(1);
    // Only the fields change here. The key made by nfeAutorizada stays as it was, which is why the
    // first barcode is still compared with kChaveDanfe.
    nota.Ide.tpEmis = teFSDA;
    nota.Ide.dhCont = EncodeDateTime(2024, 5, 20, 8, 0, 0);
    nota.Ide.xJust = "Sem acesso ao servidor da SEFAZ";
    const std::string arquivo = pdf(nota);
    const std::string texto = paginaPlana(arquivo, 1);
    for (const char* parte : {"DADOS DA NF-E", "DANFE em Contingência - Impresso em decorrência de problemas técnicos",
                              "Data / Hora da entrada em contingência: 20/05/2024 08:00:00 Motivo contingência: Sem "
                              "acesso ao servidor da SEFAZ",
                              "PROTOCOLO DE AUTORIZAÇÃO DE USO: 135240000054321 20/05/2024 09:31:05"})
        EXPECT_TRUE(contem(texto, parte)) << parte;
    // Computed after the contingency fields are set, because the function takes the data from the
    // note as it stands at the call.
    const std::string dados = TQvxNFe::GerarChaveContingencia(nota);
    std::vector<std::string> codigos = codigosLidos(paginaDoPdf(arquivo));
    // Both lists are sorted, so the order in which zbar finds the two symbols does not matter. A
    // missing or an extra symbol still makes them differ.
    std::sort(codigos.begin(), codigos.end());
    std::vector<std::string> esperados = {std::string("CODE-128:") + kChaveDanfe, "CODE-128:" + dados};
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(codigos, esperados);
}

TEST_F(Retrato, InvoiceBoxByVersionAndInstalmentsUpToSixty)
{
    TNFe nota = nfeAutorizada(1);
    // Without a user name the line with the time of printing is left out. The name set further
    // down brings it back.
    danfe.Usuario.clear();
    std::string texto = paginaPlana(pdf(nota), 1);
    EXPECT_FALSE(contem(texto, "PAGAMENTO"));
    EXPECT_FALSE(contem(texto, "DUPLICATAS"));
    EXPECT_FALSE(contem(texto, "DATA / HORA DA IMPRESSÃO"));

    // The same note now moves to version 3.10 and gets a payment box from indPag alone. No invoice
    // data is filled in yet, so the value columns must stay away.
    nota.infNFe.SetVersao(3.10);
    nota.Ide.indPag = ipVista;
    texto = paginaPlana(pdf(nota), 1);
    EXPECT_TRUE(contem(texto, "FATURA PAGAMENTO PAGAMENTO A VISTA")) << texto;
    EXPECT_FALSE(contem(texto, "VALOR ORIGINAL"));

    nota.infNFe.SetVersao(4.00);
    nota.Cobr.Fat.nFat = "FAT-9";
    // The three amounts differ, 1500 less 100 giving 1400, so that a value in the wrong column
    // would break the order checked below.
    nota.Cobr.Fat.vOrig = Amount::fromDouble(1500);
    nota.Cobr.Fat.vDesc = Amount::fromDouble(100);
    nota.Cobr.Fat.vLiq = Amount::fromDouble(1400);
    // One instalment more than the box prints. Each has its own number as its value, so the line
    // "D060 01/06/2024 60,00" can only be the sixtieth, and D061 must be missing.
    for (int i = 1; i <= 61; ++i) {
        auto& dup = nota.Cobr.Dup.New();
        dup.nDup = "D" + Poem_Zeros(i, 3);
        dup.dVenc = EncodeDate(2024, 6, 1);
        dup.vDup = Amount::fromDouble(i);
    }
    danfe.Usuario = "MARIA";
    danfe.Sistema = "Quorvix";
    const std::string arquivo = pdf(nota);
    texto = paginaPlana(arquivo, 1);
    EXPECT_EQ(foraDeOrdem(texto, {"PAGAMENTO", "NÚMERO", "VALOR ORIGINAL", "VALOR DESCONTO", "VALOR LÍQUIDO",
                                  "DADOS DA FATURA", "FAT-9", "1.500,00", "100,00", "1.400,00", "DUPLICATAS",
                                  "Nº DUPLICATA VENC. VALOR", "D001 01/06/2024 1,00", "D060 01/06/2024 60,00"}),
              "");
    EXPECT_FALSE(contem(texto, "D061"));
    EXPECT_TRUE(contem(texto, "DATA / HORA DA IMPRESSÃO: 01/06/2024 08:00:00 - MARIA"));
    EXPECT_TRUE(contem(texto, "Quorvix"));
    // Sixty instalments and one item still have to share a single page.
    EXPECT_EQ(paginasDoPdf(arquivo), 1);
}

TEST_F(Retrato, ItemColumnsByTheDiscountRule)
{
    TNFe nota = nfeAutorizada(1);
    // A discount of 2 on an item of 10 gives the figures used below: 20 % as a percentage and 8 as
    // the net value.
    nota.Det[0].Prod.vDesc = Amount::fromDouble(2);
    danfe.ImprimeTotalLiquido = false;
    // With this rule the discount leaves no trace: the columns run quantity, unit value and total,
    // and the row has 10,00 as its total.
    danfe.ImprimeDescAcrescItem = idaiNunca;
    std::string texto = paginaPlana(pdf(nota), 1);
    EXPECT_EQ(foraDeOrdem(texto, {"QUANTIDADE", "VALOR UNITÁRIO", "VALOR TOTAL",
                                  "P001 PRODUTO 001 61091000 000 5102 UN 1,00 10,00 10,00 10,00 1,80"}),
              "");
    EXPECT_FALSE(contem(texto, "VALOR DESCONTO"));

    // The percentage goes to the discount column and the total stays the item's value.
    danfe.ImprimeDescAcrescItem = idaiSempre;
    danfe.ImprimeTotalLiquido = true;
    danfe.ImprimeDescPorPercentual = true;
    texto = paginaPlana(pdf(nota), 1);
    EXPECT_TRUE(contem(texto, "PERC.(%)")) << texto;
    // After the unit value come the total 10,00 and the percentage 20,00, which is 2 of 10.
    // ImprimeTotalLiquido is on as well, but 8,00 does not appear while the percentage is asked
    // for.
    EXPECT_TRUE(contem(texto, "P001 PRODUTO 001 61091000 000 5102 UN 1,00 10,00 10,00 20,00 10,00")) << texto;

    // With the net total the total column shows the discount and the next one the net value.
    danfe.ImprimeDescPorPercentual = false;
    texto = paginaPlana(pdf(nota), 1);
    EXPECT_TRUE(contem(texto, "LÍQUIDO")) << texto;
    // Quantity 1,00 and unit value 10,00 are followed by the discount 2,00 and the net 10 - 2 =
    // 8,00; the last 10,00 belongs to the column after these.
    EXPECT_TRUE(contem(texto, "1,00 10,00 2,00 8,00 10,00")) << texto;
}

TEST_F(Retrato, AdditionalDataContinuesAfterTheLastItem)
{
    std::string longo;
    // The numbers are padded to three digits so that no word is part of another: a search for
    // "palavra040" cannot hit "palavra400". The 400 words make 4399 characters, more than the box
    // on page 1 holds.
    for (int i = 1; i <= 400; ++i)
        longo += (i > 1 ? " " : "") + std::string("palavra") + Poem_Zeros(i, 3);
    TNFe nota = nfeAutorizada(1);
    nota.InfAdic.infCpl = longo;
    const std::string arquivo = pdf(nota);
    ASSERT_EQ(paginasDoPdf(arquivo), 2);
    const std::string p1 = paginaPlana(arquivo, 1);
    const std::string p2 = paginaPlana(arquivo, 2);
    EXPECT_TRUE(contem(p1, "palavra001"));
    EXPECT_FALSE(contem(p1, "palavra400"));
    EXPECT_FALSE(contem(p1, "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
    EXPECT_TRUE(contem(p2, "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
    // Cut at a word: each word is printed once, on one page or the other.
    for (int i = 1; i <= 400; ++i) {
        const std::string palavra = "palavra" + Poem_Zeros(i, 3);
        // Comparing the two answers for inequality works as an exclusive or. It fails when a word
        // is on neither page, as it would be if cut in two or lost, and also when it is on both.
        EXPECT_NE(contem(p1, palavra), contem(p2, palavra)) << palavra;
    }

    // The rest of the text now goes below the item on page 1. It keeps its heading, but the second
    // page is gone.
    danfe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = true;
    const std::string junto = pdf(nota);
    EXPECT_EQ(paginasDoPdf(junto), 1);
    EXPECT_TRUE(contem(paginaPlana(junto, 1), "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));

    // The previous setting stays on. The box now grows to hold the whole text, so nothing is left
    // to continue and the heading disappears.
    danfe.ExpandirDadosAdicionaisAuto = true;
    const std::string expandido = pdf(nota);
    EXPECT_EQ(paginasDoPdf(expandido), 1);
    const std::string p = paginaPlana(expandido, 1);
    EXPECT_TRUE(contem(p, "palavra400"));
    EXPECT_FALSE(contem(p, "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
}

TEST_F(Retrato, TextSplitAtTheLastBlankThatFits)
{
    const QFont fonte = report::font(report::kSerif, 7);
    const double linha = report::lineHeight(fonte);
    // A text that fits comes back whole with an empty rest. The height passed is that of one line,
    // so the box takes a single line in both calls.
    EXPECT_EQ(TfrlDANFeRLRetrato::DividirTexto(QStringLiteral("curto"), fonte, 50, linha),
              std::make_pair(QStringLiteral("curto"), QString()));
    const auto [caixa, resto] =
        TfrlDANFeRLRetrato::DividirTexto(QStringLiteral("um dois três quatro cinco seis"), fonte, 12, linha);
    // The blank at the cut belongs to neither part. Putting one back between them must give the
    // original text, which shows that no letter was lost or doubled.
    EXPECT_EQ(caixa + QLatin1Char(' ') + resto, QStringLiteral("um dois três quatro cinco seis"));
    EXPECT_FALSE(resto.isEmpty());
    EXPECT_LE(report::textWidth(caixa, fonte), 12);
}

TEST_F(Retrato, EveryFurtherVolumeAddsALineAndTheFrameGrows)
{
    // Prints a note with the given number of volumes and returns the top of the items' caption,
    // which moves down as the volume frame above it grows. If the caption is not found it returns
    // 0.
    auto inicioDosItens = [&](int volumes) {
        TNFe nota = nfeAutorizada(1);
        const char* especies[] = {"CAIXA", "FARDO", "PALETE"};
        for (int i = 0; i < volumes; ++i) {
            auto& v = nota.Transp.Vol.New();
            v.qVol = i + 1;
            v.esp = especies[i];
            v.pesoB = Amount::fromDouble(12.5);
        }
        const report::ReportJob job = TfrlDANFeRL::Encadear(retrato, danfe, {&nota});
        // The page is kept in a variable because the pointers from findText are used further down
        // and point to items of this page.
        const report::Page primeira = job.page(0);
        const report::TextItem* titulo = report::testing::findText(primeira, "DADOS DO PRODUTO / SERVIÇOS");
        if (volumes == 3) {
            const report::TextItem* fardo = report::testing::findText(primeira, "FARDO");
            const report::TextItem* palete = report::testing::findText(primeira, "PALETE");
            // EXPECT and an if are used here because ASSERT returns without a value on failure,
            // which does not compile in a function that returns a double.
            EXPECT_TRUE(fardo && palete);
            if (fardo && palete) {
                EXPECT_GT(palete->box.top(), fardo->box.top());
            }
        }
        return titulo ? titulo->box.top() : 0.0;
    };
    const double um = inicioDosItens(1);
    const double tres = inicioDosItens(3);
    // From one volume to three there are two further lines, each as high as a line of the 8-point
    // font. The tolerance takes up rounding.
    EXPECT_NEAR(tres - um, 2 * report::lineHeight(danfe.Fonte().Criar(8)), 0.2);
}

TEST_F(Retrato, WatermarkBehindEveryPage)
{
    QImage marca(20, 20, QImage::Format_RGB32);
    marca.fill(Qt::gray);
    // The picture must be on disk before the job is built, since the component is given only its
    // path.
    ASSERT_TRUE(marca.save(QString::fromStdString(caminho("marca.png"))));
    danfe.MarcadAgua = caminho("marca.png");
    const TNFe nota = nfeAutorizada(kItensTresPaginas);
    const report::ReportJob job = TfrlDANFeRL::Encadear(retrato, danfe, {&nota});
    ASSERT_EQ(job.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const report::Page pagina = job.page(i);
        // The image has to be the first item of the page, so that everything else is drawn over
        // it. get_if gives a null pointer when the first item is of another kind.
        const auto* imagem = std::get_if<report::ImageItem>(&pagina.items.front());
        ASSERT_NE(imagem, nullptr) << i;
        // Page 1 centres it between the item captions and the footers, the others 300 px down.
        if (i > 0)
            EXPECT_NEAR(imagem->box.center().y(), danfe.MargemSuperior + px(450), 0.5);
        else
            EXPECT_GT(imagem->box.top(), 100);
    }
    // A path without a file must not stop the print: the job is still built, and its first item is
    // simply not an image.
    danfe.MarcadAgua = caminho("nao-existe.png");
    const report::ReportJob sem = TfrlDANFeRL::Encadear(retrato, danfe, {&nota});
    EXPECT_EQ(std::get_if<report::ImageItem>(&sem.page(0).items.front()), nullptr);
}

TEST_F(Retrato, HomologationMark)
{
    TNFe nota = nfeAutorizada(1);
    // The note is still an authorised one; the environment alone has to bring out the mark.
    nota.Ide.tpAmb = taHomologacao;
    EXPECT_TRUE(contem(paginaPlana(pdf(nota), 1), "AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"));
}

}  // namespace
}  // namespace qvx::test
