// The page CF-e extract as PDF, read back with pdftotext, and its key barcodes and QR code
// read by zbar on pdftoppm's picture of the page: the blocks of the sale, summary and
// cancellation layouts, the QR code beside the SAT data, the file names and the logo.

#include <QImage>
#include <filesystem>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/printouts/qvx_sat_extrato_fortes.h"
#include "fiscal/sat/amostras_cfe.h"
#include "platform/report/report_test_tools.h"
#include "recibo_nfce.h"

namespace qvx::test {
namespace {

// Prints each extract to a PDF in a folder of the test's own and reads the result back. The
// samples are filled anew for each test, so changes to them do not reach the next one.
class ExtratoPagina : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        // The base class goes first because caminho, used on the next line, belongs to it.
        PastaDoPrograma::SetUp();
        extrato.SetPathPDF(caminho("pdf"));
        extrato.Filtro = fiPDF;
        extrato.Sistema = "Quorvix";
        CFeCompleto007(cfe007);
        CFeCompleto008(cfe008);
        CancelamentoCompleto007(canc);
    }

    // Prints with the settings the test has chosen and returns the PDF's text with its blanks
    // collapsed, so checks can rely on the order of the texts but not on their columns. Printing
    // the same sale again gives the same file name, so read one result before asking for the next.
    std::string venda(cfe::TCFe& cfe, bool resumido = false)
    {
        if (resumido)
            extrato.ImprimirExtratoResumido(&cfe);
        else
            extrato.ImprimirExtrato(&cfe);
        return plano(textoDoPdf(extrato.ArquivoPDF()));
    }

    TQvxSATExtratoFortes extrato;
    cfe::TCFe cfe007, cfe008;
    cfecanc::TCFeCanc canc;
};

const char* const kNota = "* Valor Aproximado dos Tributos dos Itens";

TEST_F(ExtratoPagina, SaleExtractInPrintOrder)
{
    extrato.ImprimeQRCodeLateral = false;
    extrato.ImprimeEmUmaLinha = false;
    const std::string texto = venda(cfe008);
    EXPECT_EQ(extrato.ArquivoPDF(), caminho("pdf/") + "CFe" + kChave2 + ".pdf");
    // The amounts tie up with the sample: 13.50 and 60.88 give the gross 74.38, which leaves out
    // the service of 8.00. Adding that service, then taking off 0.25 of net item adjustments and
    // 1.00 on the subtotal, gives 81.13. The 90.00 paid leaves 8.87 of change.
    EXPECT_EQ(foraDeOrdem(texto,
                          {"Posto e Conveniência Estrela Ltda",
                           "Rodovia SP-55, KM 12",
                           "Jardim Sul - São Paulo - 04567-000",
                           "CNPJ:61362400000131 IE:123456789110 IM:12345",
                           "EXTRATO N° 000002 do CUPOM FISCAL ELETRÔNICO - SAT",
                           "CPF/CNPJ Consumidor: 123456797",
                           "Razão Social/Nome: José da Silva",
                           "#|COD|DESC|QTD|UN| VL UN R$|(VLTR R$)*| VL ITEM R$",
                           "001",
                           "1234 Refrigerante Lata 350ml-Gelado",
                           "3",
                           "LT X 4,50",
                           "(1,23)",
                           "13,50",
                           "desconto sobre item -0,50",
                           "GAS Gasolina Comum",
                           "10,50",
                           "L X 5,799",
                           "60,88",
                           "acréscimo sobre item +0,25",
                           "Total Bruto de Itens 74,38",
                           "Total de descontos / acréscimos sobre item -0,25",
                           "Desconto sobre subtotal -1,00",
                           "TOTAL R$ 81,13",
                           "Cartão de Crédito 50,00",
                           "Troco R$ 8,87",
                           "xCampoDoc -Texto do fisco",
                           "ENDEREÇO DE ENTREGA: Rua das Flores, 7 Centro São",
                           "OBSERVAÇÕES DO CONTRIBUINTE",
                           "Pedido 123 - Mesa 4",
                           "Valor aproximado dos Tributos deste Cupom",
                           "1,63",
                           kNota,
                           "SAT N°: 900.004.019",
                           "16/01/2024 - 09:05:01",
                           "3524 0161 3624 0000 0131 5990 0004 0190 0000 2123 4565",
                           "Consulte o QR Code pelo aplicativo",
                           "Quorvix"}),
              "");
    // Each text belongs to a case this sale is not in: the homologation banner, the label used
    // beside a lateral QR code, the issuer's simplified regime, and the observation list that
    // version 0.08 does not print.
    for (const char* ausente : {"T E S T E", "N° Série SAT", "Simples Nacional", "xCampoIgnorado"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;

    // On one line the description gives way to the quantity, unit and prices.
    extrato.ImprimeEmUmaLinha = true;
    // The second print shows that the setting is read at each call, on the same extract object.
    const std::string umaLinha = venda(cfe008);
    EXPECT_EQ(foraDeOrdem(umaLinha, {"001 1234 Refri", "3 LT X 4,50 (1,23)", "13,50", "GAS", "10,50 L X 5,799"}), "");
    // The description is cut within its first word to make room, so the whole word must not be
    // found.
    EXPECT_EQ(umaLinha.find("Refrigerante"), std::string::npos);
}

TEST_F(ExtratoPagina, LateralQRCodeTakesTheSATDataTheMessageAndTheNote)
{
    // The lateral setting is left as the extract was constructed, while the other layout tests
    // switch it off.
    const std::string texto = venda(cfe008);
    // These are the labels of the layout with the QR code below; beside the code the same data
    // carries other labels.
    for (const char* ausente : {"SAT N°:", "CPF/CNPJ Consumidor"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;
    // Beside the QR code, after the key: the consumer, the SAT number, the message and the note.
    EXPECT_EQ(foraDeOrdem(texto, {"OBSERVAÇÕES DO CONTRIBUINTE", "1,63", "3524 0161 3624", "Consumidor",
                                  "123456797 - José da Silva", "N° Série SAT 900.004.019", "16/01/2024 - 09:05:01",
                                  "Consulte o QR Code pelo aplicativo", kNota, "Quorvix"}),
              "");
    // The first and last positions would also agree if the note were absent, but the ordered check
    // above has already found it.
    EXPECT_EQ(texto.find(kNota), texto.rfind(kNota)) << "the note only once";
}

TEST_F(ExtratoPagina, SummaryLeavesOutLegendItemsAndNote)
{
    extrato.ImprimeQRCodeLateral = false;
    // The totals, payments and observations stay in the summary, so the ordered list proves that
    // just the item part went.
    const std::string texto = venda(cfe008, true);
    EXPECT_EQ(foraDeOrdem(texto, {"Posto e Conveniência Estrela Ltda", "EXTRATO N° 000002",
                                  "CPF/CNPJ Consumidor: 123456797", "TOTAL R$ 81,13", "Dinheiro 40,00",
                                  "xCampoDoc -Texto do fisco", "OBSERVAÇÕES DO CONTRIBUINTE", "SAT N°: 900.004.019",
                                  "3524 0161 3624"}),
              "");
    for (const char* ausente : {"#|COD", "Refrigerante", "Gasolina", "desconto sobre item", kNota})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;
}

TEST_F(ExtratoPagina, CancellationNumberWithoutLeadingZeros)
{
    // In homologation the number would not be printed and the test banner would appear, which the
    // last check of this test rules out.
    cfe007.ide.tpAmb = taProducao;
    cfe007.ide.nCFe = 42;
    // The same number on both documents shows the two formats side by side: six digits on the
    // sale, 42 on the cancellation.
    canc.ide.nCFe = 42;
    extrato.ImprimeQRCodeLateral = false;
    EXPECT_NE(venda(cfe007).find("EXTRATO N° 000042 do CUPOM FISCAL ELETRÔNICO - SAT"), std::string::npos);

    extrato.ImprimirExtratoCancelamento(&cfe007, &canc);
    EXPECT_EQ(extrato.ArquivoPDF(), caminho("pdf/") + "CFeCan" + kChaveCanc + ".pdf");
    const std::string texto = plano(textoDoPdf(extrato.ArquivoPDF()));
    // The first half describes the cancelled sale, the second the cancellation. The consumer comes
    // from the sale, which has none, although the cancellation sample does carry a document
    // number.
    EXPECT_EQ(foraDeOrdem(texto, {"Pão Quente", "EXTRATO N° 42 do CUPOM FISCAL ELETRÔNICO - SAT", "CANCELAMENTO",
                                  "DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO",
                                  "CPF/CNPJ Consumidor: CONSUMIDOR NÃO IDENTIFICADO", "TOTAL R$ 25,80",
                                  "SAT N°: 900.004.019", "15/01/2024 - 14:30:15", "3524 0108 7232",
                                  "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO", "15/01/2024 - 15:00:00",
                                  "3524 0108 7232 1800 0186 5990 0004 0190 0000 3123 4568", "Quorvix"}),
              "");
    EXPECT_EQ(texto.find("T E S T E"), std::string::npos);
}

TEST_F(ExtratoPagina, BarcodesAndQRCodeReadBack)
{
    extrato.ImprimeQRCodeLateral = false;
    // With the separator on, the file goes into a SAT folder below the PDF path.
    extrato.UsaSeparadorPathPDF = true;
    extrato.ImprimirExtrato(&cfe007);
    EXPECT_EQ(extrato.ArquivoPDF(), caminho("pdf/SAT/") + "CFe" + kChave1 + ".pdf");
    const QImage pagina = paginaDoPdf(extrato.ArquivoPDF());
    const std::string chave(kChave1);
    const std::vector<std::string> lidos = codigosLidos(pagina);
    // On the page the key is printed as two barcodes of 22 digits, so each half has to be read as
    // a symbol of its own.
    for (const std::string& metade : {chave.substr(0, 22), chave.substr(22)})
        EXPECT_NE(std::find(lidos.begin(), lidos.end(), "CODE-128:" + metade), lidos.end()) << metade;

    // The expected text is built from the fields of the document that was printed, so it follows
    // the sample if that changes.
    const std::string esperado = TQvxSATExtratoClass::CalcularConteudoQRCode(
        cfe007.infCFe.ID, cfe007.ide.dhEmi, cfe007.Total.vCFe, cfe007.Dest.CNPJCPF, cfe007.ide.assinaturaQRCODE);
    // zbar's binary output runs the symbols together: without the two halves, the QR code's
    // bytes must be left exactly, with no byte-order mark in front.
    QByteArray bytes = report::testing::decodeRawBytes(pagina);
    for (const std::string& metade : {chave.substr(0, 22), chave.substr(22)}) {
        // The QR text itself begins with the key, so each half occurs in it as well as in its
        // barcode. Searching from the end removes one copy of each, and exactly one full QR text
        // must remain.
        const qsizetype pos = bytes.lastIndexOf(QByteArray::fromStdString(metade));
        // Stops before remove is called with -1, which would hide a barcode that was not read.
        ASSERT_GE(pos, 0) << metade;
        bytes.remove(pos, qsizetype(metade.size()));
    }
    EXPECT_EQ(bytes.toStdString(), esperado);
}

TEST_F(ExtratoPagina, LogoFromItsFileElseThePictureHeld)
{
    // The two pictures differ in size, so the size alone tells which of them the extract ended up
    // using.
    QImage arquivo(40, 20, QImage::Format_RGB32);
    arquivo.fill(Qt::black);
    ASSERT_TRUE(arquivo.save(QString::fromStdString(caminho("logo.png"))));
    QImage guardada(10, 10, QImage::Format_RGB32);
    guardada.fill(Qt::red);

    extrato.PictureLogo = guardada;
    extrato.Logo = caminho("logo.png");
    extrato.ImprimirExtrato(&cfe007);
    // The picture read from the file replaces the one held, and stays in PictureLogo after
    // printing.
    EXPECT_EQ(extrato.PictureLogo.size(), QSize(40, 20));

    // The name says PNG but the content is plain text, so loading fails. The extract must then
    // keep the picture held and still print the page.
    gravar("quebrado.png", "não é uma imagem");
    // Set again because the first print has replaced it with the picture from the file.
    extrato.PictureLogo = guardada;
    extrato.Logo = caminho("quebrado.png");
    extrato.ImprimirExtrato(&cfe007);
    EXPECT_EQ(extrato.PictureLogo.size(), QSize(10, 10));
    EXPECT_NE(plano(textoDoPdf(extrato.ArquivoPDF())).find("Pão Quente"), std::string::npos);
}

TEST_F(ExtratoPagina, HtmlHoldsThePagesAsPictures)
{
    extrato.Filtro = fiHTML;
    // A name set by the test takes the place of CFe and the key; the extension follows the filter.
    extrato.SetNomeDocumento("extrato");
    extrato.ImprimirExtrato(&cfe007);
    // ArquivoPDF gives the path of the file written, whatever its format.
    EXPECT_EQ(extrato.ArquivoPDF(), caminho("pdf/") + "extrato.html");
    const std::string html = ler(extrato.ArquivoPDF());
    EXPECT_NE(html.find("<title>CFe: 3524 0108"), std::string::npos);
    // The page pictures are embedded as data, so the HTML can be opened without further files
    // beside it.
    EXPECT_NE(html.find("<img src=\"data:image/png;base64,"), std::string::npos);
}

TEST_F(ExtratoPagina, WithoutDocumentNorSATComponent)
{
    try {
        extrato.ImprimirExtrato();
        // FAIL returns from the test and does not throw, so the catch below cannot mistake it for
        // the expected error.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Componente QvxSAT não atribuído");
    }
    // A print that fails before it has a document must not report a file.
    EXPECT_TRUE(extrato.ArquivoPDF().empty());
}

}  // namespace
}  // namespace qvx::test
