// The CF-e extract on a receipt printer: the tag text the real TQvxPosPrinter receives for
// the sample CF-e and cancellation, against golden files, on an ESC/POS model (page mode and
// Code 128 C) and on the plain-text model (neither); the bytes that reach the fake port; the
// QR text; the plain-text extract; and the errors.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fiscal/printouts/qvx_sat_extrato_escpos.h"
#include "fiscal/sat/amostras_cfe.h"
#include "fiscal/sat/qvx_sat.h"
#include "fiscal/sat/qvx_sat_erro.h"
#include "platform/escpos/pos_erro.h"
#include "platform/text/utf8.h"
#include "support/fake_printer_port.h"

namespace qvx::test {
namespace {

// The file is read in binary so that its bytes meet the printed ones unchanged. A missing file
// throws nothing here: the result is an empty string, and conferir then reports the difference.
std::string golden(const std::string& nome)
{
    std::ifstream in(std::string(QVX_PRINTOUTS_FIXTURES_DIR) + "/extrato_sat/" + nome, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns an expected exception into its message, so that a test compares one string. When f throws
// nothing, the fixed text comes back and the comparison fails; an exception of another type passes
// on to the test framework.
std::string mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EQvxSATErro& e) {
        return e.what();
    } catch (const escpos::EPosPrinterErro& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// Joins a real printer and extract to a fake port, with the samples filled anew for each test, so
// a test may change a document or a setting freely. The extract is given a pointer to impressora,
// which is declared before it and so is destroyed after it.
class ExtratoPOS : public ::testing::Test {
protected:
    void SetUp() override
    {
        impressora.SetModelo(escpos::PosModelo::ppEscPosEpson);
        impressora.ColunasFonteNormal = 48;
        impressora.SetPorta(QStringLiteral("/dev/usb/lp0"));
        log = useFakePort(impressora);
        extrato.SetPosPrinter(&impressora);
        extrato.Sistema = "Quorvix";
        CFeCompleto007(cfe007);
        CFeCompleto008(cfe008);
        CancelamentoCompleto007(canc);
    }

    // What `imprimir` sends with the tags left as written, in UTF-8, LF between the lines.
    std::string texto(const std::function<void()>& imprimir)
    {
        // Both settings stay on the printer after the call, so a test that wants the translated
        // commands must print without this helper.
        impressora.TraduzirTags = false;
        impressora.PaginaDeCodigo = escpos::PosPaginaCodigo::pcUTF8;
        imprimir();
        std::string bytes = log->all().toStdString();
        // Emptying the log lets one test call this several times and get just the latest extract,
        // as QuantityWholeOrByTheMask does in its loop.
        log->jobs.clear();
        std::string out;
        for (char c : bytes)
            if (c != '\r')
                out += c;
        return out;
    }

    // On a difference the text obtained goes to the temporary directory byte for byte, where it
    // can be compared with the golden file. The check does not stop the test, so the narrower
    // searches that follow it still run.
    void conferir(const std::string& nome, const std::string& obtido)
    {
        const std::string esperado = golden(nome);
        if (obtido != esperado) {
            std::ofstream(std::filesystem::path(::testing::TempDir()) / (nome + ".obtido"), std::ios::binary)
                << obtido;
        }
        EXPECT_EQ(obtido, esperado) << nome << " differs; what was printed is in " << ::testing::TempDir();
    }

    TQvxPosPrinter impressora;
    std::shared_ptr<FakePrinterLog> log;
    TQvxSATExtratoESCPOS extrato;
    cfe::TCFe cfe007, cfe008;
    cfecanc::TCFeCanc canc;
};


// ---- golden texts

TEST_F(ExtratoPOS, FullExtractInPageModeWithCode128C)
{
    const std::string t = texto([&] { extrato.ImprimirExtrato(&cfe007); });
    conferir("completo_007_modo_pagina.txt", t);
    // Homologation: number 000000 and the banner; the QR code and the SAT data beside it.
    EXPECT_NE(t.find("EXTRATO No. <e>000000</e> do CUPOM FISCAL ELETRÔNICO - SAT"), std::string::npos);
    // Each banner row is as wide as the normal font, the 48 columns given in SetUp, so the two
    // numbers must change together.
    EXPECT_NE(t.find(" = T E S T E =\n \n" + std::string(48, '>') + "\n" + std::string(48, '>') + "\n" +
                     std::string(48, '>') + "\n \n"),
              std::string::npos);
    EXPECT_NE(t.find("<code128c>" + std::string(kChave1) + "</code128c>"), std::string::npos);
    EXPECT_NE(t.find("<mp><mp_regiao>"), std::string::npos);
    EXPECT_EQ(t.find("CPF/CNPJ do Consumidor"), std::string::npos) << "the consumer goes beside the QR code";
    EXPECT_NE(t.find(" 2 UN X 12,90 (3,50) 25,80"), std::string::npos) << "a whole quantity as an integer";
}

TEST_F(ExtratoPOS, PlainModelCentresLogoAndQRCodeAndSplitsTheKey)
{
    // Replaces the ESC/POS model chosen in SetUp before anything is printed.
    impressora.SetModelo(escpos::PosModelo::ppTexto);
    extrato.ImprimeCPFNaoInformado = false;
    const std::string t = texto([&] { extrato.ImprimirExtrato(&cfe007); });
    conferir("completo_007_texto.txt", t);
    EXPECT_EQ(t.find("<mp>"), std::string::npos);
    EXPECT_NE(t.find("</zera></ce></logo>\n"), std::string::npos);
    EXPECT_NE(t.find("\n<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode>"), std::string::npos);
    const std::string chave(kChave1);
    // Without Code 128 C the key does not go out as one symbol: its first 22 characters and the
    // rest become two barcodes on lines of their own.
    EXPECT_NE(t.find("<code128>" + chave.substr(0, 22) + "</code128>\n<code128>" + chave.substr(22) + "</code128>"),
              std::string::npos);
    EXPECT_EQ(t.find("Consumidor"), std::string::npos) << "no consumer and ImprimeCPFNaoInformado off";
    // A block that is left out must take its rule with it, or two rules would stand back to back.
    EXPECT_EQ(t.find("</linha_simples>\n</linha_simples>"), std::string::npos);
}

TEST_F(ExtratoPOS, FullExtractWithConsumerFuelAndItemAdjustments)
{
    extrato.ImprimeQRCodeLateral = false;
    extrato.ImprimeEmUmaLinha = false;
    cfe008.Total.ICMSTot.vDesc = valor("1.25");  // 0.25 of surcharges less 1.25 of discounts
    const std::string t = texto([&] { extrato.ImprimirExtrato(&cfe008); });
    conferir("completo_008.txt", t);
    EXPECT_NE(t.find("EXTRATO No. <e>000002</e>"), std::string::npos);
    EXPECT_NE(t.find("CPF/CNPJ do Consumidor: "), std::string::npos);
    EXPECT_NE(t.find("Razão Social/Nome: José da Silva\n</linha_simples>"), std::string::npos);
    EXPECT_NE(t.find("X         5,799"), std::string::npos) << "fuel with three decimals";
    EXPECT_NE(t.find("10,50 L "), std::string::npos) << "a fractional quantity by the mask";
    // The label has 40 characters and the value 5, so 19 blanks fill the 64 condensed columns.
    // With the sample's own discount of 0.50 the value would be -0,25.
    EXPECT_NE(t.find("Total de descontos/acréscimos sobre item" + std::string(19, ' ') + "-1,00"), std::string::npos);
    EXPECT_NE(t.find("<c>*Valor aproximado dos tributos do item"), std::string::npos);
}

TEST_F(ExtratoPOS, SummaryLeavesOutItemsAndTheItemTaxNote)
{
    extrato.ImprimeQRCodeLateral = false;
    const std::string t = texto([&] { extrato.ImprimirExtratoResumido(&cfe008); });
    conferir("resumido_008.txt", t);
    // The "#" opens the legend of the item columns, so its absence shows that the legend went
    // together with the items.
    for (const char* ausente : {"#", "Refrigerante", "Gasolina", "*Valor aproximado dos tributos do item"})
        EXPECT_EQ(t.find(ausente), std::string::npos) << ausente;
    EXPECT_NE(t.find("Valor aproximado dos tributos deste cupom R$"), std::string::npos);
}

TEST_F(ExtratoPOS, CancellationWithBothKeysAndQRCodes)
{
    cfe007.ide.tpAmb = taProducao;
    // The sale keeps its number 1, so the 000042 looked for below can come from the cancellation
    // alone. Production is set because a homologation sale prints 000000.
    canc.ide.nCFe = 42;
    const std::string t = texto([&] { extrato.ImprimirExtratoCancelamento(&cfe007, &canc); });
    conferir("cancelamento_007.txt", t);
    EXPECT_NE(t.find("EXTRATO No. <e>000042</e>"), std::string::npos);
    EXPECT_NE(t.find("<code128c>" + std::string(kChaveCanc) + "</code128c>"), std::string::npos);
    EXPECT_EQ(t.find("*Valor aproximado"), std::string::npos);
    EXPECT_NE(t.find("</corte>"), std::string::npos);
}

// Just the quantity changes between the cases. The line still ends in 25,80 because the printout
// takes the stored item value and does not multiply again; 0.125 becomes 0,13 under the
// two-decimal mask.
TEST_F(ExtratoPOS, QuantityWholeOrByTheMask)
{
    const struct {
        const char* quantidade;
        const char* linha;
    } casos[] = {{"2", " 2 UN X 12,90 (3,50) 25,80"}, {"1.5", " 1,50 UN X 12,90 (3,50) 25,80"},
                 {"0.125", " 0,13 UN X 12,90 (3,50) 25,80"}};
    for (const auto& c : casos) {
        cfe007.Det[0].Prod.qCom = valor(c.quantidade);
        const std::string t = texto([&] { extrato.ImprimirExtrato(&cfe007); });
        const std::size_t fim = t.find(std::string(c.linha) + "\n");
        // The positions below are worked out from fim, so the test has to stop here when the text
        // is not found.
        ASSERT_NE(fim, std::string::npos) << c.quantidade;
        // Goes back from the quantity to the start of the same item line and steps over the two
        // tags, which take up no columns on paper.
        const std::size_t inicio = t.rfind("</ae><c>001 ", fim) + std::strlen("</ae><c>");
        // The length is counted in characters, not bytes: the é of the description takes two bytes
        // in UTF-8 but one column.
        EXPECT_EQ(utf8::length(t.substr(inicio, fim + std::strlen(c.linha) - inicio)), 64u)
            << "the line fills the condensed columns";
    }
}

// ---- bytes, copies and the QR text

TEST_F(ExtratoPOS, TagsBecomeEscPosCommandsOnThePort)
{
    // This test prints directly, not through texto, so the tags are translated. The two copies
    // must arrive as two equal jobs.
    extrato.SetNumCopias(2);
    extrato.ImprimirExtrato(&cfe007);
    ASSERT_EQ(log->jobs.size(), 2);
    EXPECT_EQ(log->jobs[0], log->jobs[1]);
    const QByteArray& bytes = log->jobs[0];
    // ESC W sets the print area in page mode, GS ( k handles two-dimensional symbols and GS k
    // prints a barcode. The lengths are given so that exactly these bytes are searched for.
    EXPECT_TRUE(bytes.contains(QByteArray("\x1b" "W", 2))) << "page-mode region";
    EXPECT_TRUE(bytes.contains(QByteArray("\x1d(k", 3))) << "QR code";
    EXPECT_TRUE(bytes.contains(QByteArray("\x1dk", 2))) << "barcode";
    EXPECT_FALSE(bytes.contains("<qrcode>"));
    EXPECT_FALSE(bytes.contains("<mp_regiao>"));
    EXPECT_TRUE(impressora.Buffer.isEmpty());
    EXPECT_EQ(impressora.NumCopias, 1) << "the printer's own copies are left as they were";
}

TEST(ConteudoQRCode, FieldsJoinedWithPointDecimals)
{
    const TDateTime quando = EncodeDateTime(2024, 1, 5, 9, 3, 7);
    // The date is written as fourteen digits with leading zeros, so 5 January 09:03:07 becomes
    // 20240105090307. The value gets two decimals and the blanks around the document number are
    // cut.
    EXPECT_EQ(TQvxSATExtratoClass::CalcularConteudoQRCode(kChave1, quando, valor("12.5"), " 52998224725 ", "QR=="),
              std::string(kChave1) + "|20240105090307|12.50|52998224725|QR==");
    // An empty document number keeps its place between two bars. 1234.567 is rounded to 1234.57
    // and gets no thousands separator.
    EXPECT_EQ(TQvxSATExtratoClass::CalcularConteudoQRCode(kChave1, quando, valor("1234.567"), "", "QR=="),
              std::string(kChave1) + "|20240105090307|1234.57||QR==");
}

// ---- plain text and errors

TEST_F(ExtratoPOS, PlainTextExtractHasNoTagsNorQRCode)
{
    const std::string t = extrato.GerarImpressaoFiscalMFe(&cfe007);
    EXPECT_NE(t.find("EXTRATO No. 000000 do CUPOM FISCAL ELETRÔNICO - SAT"), std::string::npos);
    EXPECT_EQ(t.find('<'), std::string::npos);
    EXPECT_EQ(t.find(kAssinaturaQRCODE), std::string::npos);
    // The text has no QR code, yet the setting must still be on afterwards, or the next printed
    // extract would lose its code.
    EXPECT_TRUE(extrato.ImprimeQRCode);
    EXPECT_TRUE(impressora.Buffer.isEmpty());
    EXPECT_TRUE(log->jobs.isEmpty() && log->opens == 0) << "nothing is sent";

    // A document that exists but was never filled is refused, and the refusal must leave the
    // setting and the buffer as the successful call does.
    cfe::TCFe vazio;
    EXPECT_EQ(mensagem([&] { extrato.GerarImpressaoFiscalMFe(&vazio); }), "Nenhum CFe carregado na memória");
    EXPECT_TRUE(extrato.ImprimeQRCode);
    EXPECT_TRUE(impressora.Buffer.isEmpty());
}

TEST_F(ExtratoPOS, ErrorsSendNothing)
{
    TQvxSATExtratoESCPOS semImpressora;
    EXPECT_EQ(mensagem([&] { semImpressora.ImprimirExtrato(&cfe007); }), "Componente PosPrinter não associado");
    EXPECT_EQ(mensagem([&] { semImpressora.GerarImpressaoFiscalMFe(&cfe007); }),
              "Componente PosPrinter não associado");
    // With no document passed, the extract turns to its linked SAT component, and none is linked
    // here. A cancellation given just the sale takes the same path for its missing half.
    EXPECT_EQ(mensagem([&] { extrato.ImprimirExtrato(); }), "Componente QvxSAT não atribuído");
    EXPECT_EQ(mensagem([&] { extrato.ImprimirExtratoCancelamento(&cfe007); }), "Componente QvxSAT não atribuído");

    log->refuseOpen = true;
    EXPECT_EQ(mensagem([&] { extrato.ImprimirExtratoCancelamento(&cfe007, &canc); }),
              "Não foi possível abrir a porta \"/dev/usb/lp0\": teste");
    EXPECT_TRUE(log->jobs.isEmpty());
    // A refused port must not leave the extract in the buffer, where it would come out in front of
    // the next one.
    EXPECT_TRUE(impressora.Buffer.isEmpty());
}

TEST_F(ExtratoPOS, SATComponentLinkAndItsOwnDocuments)
{
    TQvxSAT sat;
    TQvxDFeReport outro;
    // The setter accepts a wider type than it can use, so the mismatch shows at run time, and the
    // link stays null.
    EXPECT_EQ(mensagem([&] { extrato.SetQvxSAT(&outro); }), "QvxSATExtrato.SAT deve ser do tipo TQvxSAT");
    EXPECT_EQ(extrato.QvxSAT(), nullptr);

    // Linking works both ways: the SAT component must now know this extract, since its own print
    // call goes through it.
    extrato.SetQvxSAT(&sat);
    EXPECT_EQ(sat.Extrato(), &extrato);
    CFeCompleto008(sat.CFe());
    impressora.TraduzirTags = false;
    sat.ImprimirExtratoResumido();
    // The addresses are compared, so the extract must use the component's own document and not a
    // copy of it.
    EXPECT_EQ(extrato.CFe(), &sat.CFe());
    EXPECT_EQ(extrato.LayOut, lResumido);
    EXPECT_TRUE(log->all().contains("EXTRATO No. <e>000002</e>"));
}

}  // namespace
}  // namespace qvx::test
