// The DANFCe as PDF, read back with pdftotext and pdfinfo: consumer, item discounts and
// surcharges, contingency, the summary form, the roll widths, the file names, the change,
// and an NFC-e signed by the NF-e component whose printed QR code zbar reads back.

#include <filesystem>

#include <gtest/gtest.h>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/component/componente_teste.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/documentos_componente.h"
#include "fiscal/printouts/qvx_danfce_fortes.h"
#include "recibo_nfce.h"

namespace qvx::test {
namespace {

// Prints consumer receipts and checks the finished PDF by its text, page size and barcodes rather
// than by layout objects. The first fixture gives each test a fresh component and the receipt of
// nfceAutorizada; the test changes document fields or component switches and prints, usually
// through imprimir, which flattens the PDF's text into one string to search. The component
// remembers the path of its latest output, so ArquivoPDF has to be read after the print it belongs
// to. The last test prints a signed document through a linked NF-e component instead.
class ReciboNFCe : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        danfce.SetPathPDF(caminho("pdf"));
        danfce.MostraPreview = false;
    }

    // The receipt of `nota` as PDF, as text.
    std::string imprimir(TNFe& nota)
    {
        danfce.ImprimirDANFEPDF(&nota);
        return plano(textoDoPdf(danfce.ArquivoPDF()));
    }

    TQvxNFeDANFCeFortes danfce;
    TNFe nota = nfceAutorizada();
};

TEST_F(ReciboNFCe, SaleReceiptInPrintOrder)
{
    danfce.Sistema = "Quorvix";
    const std::string texto = imprimir(nota);
    EXPECT_EQ(danfce.ArquivoPDF(), caminho("pdf/") + kChaveRecibo + "-nfe.pdf");
    // The list follows the paper from issuer to footer, and an empty answer means the pieces stand
    // in this order. 58,50 is listed twice, for the total and for the cash paid.
    EXPECT_EQ(foraDeOrdem(texto, {"CNPJ: 11.222.333/0001-81 EMPRESA TESTE LTDA", "Rua das Flores, 100 Centro - São Paulo - SP 01001-000 Fone: (11)3333-4444 I.E.: 111.111.111.111",
                                  "DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA", "Descrição",
                                  "001 1001 PRATO FEITO DO DIA", "2 UN X 25,00 50,00",
                                  "002 1002 SUCO DE LARANJA NATURAL", "QTD. TOTAL DE ITENS", "002",
                                  "VALOR TOTAL R$", "58,50", "FORMA DE PAGAMENTO", "Valor Pago", "Dinheiro", "58,50",
                                  "Consulte pela Chave de Acesso em", "https://www.nfce.fazenda.sp.gov.br/consulta",
                                  "3524 0311 2223 3300 0181 6500 1000 0012 3411 2345 6780",
                                  "CONSUMIDOR NÃO IDENTIFICADO", "NFC-e nº 000001234 Série 001 14/03/2024 10:15:30",
                                  "Protocolo de Autorização: 135240000012345", "Data de Autorização 14/03/2024 10:16:02",
                                  "Obrigado pela preferência", "Volte sempre", "Quorvix"}),
              "");
    for (const char* ausente : {"HOMOLOGAÇÃO", "CONTINGÊNCIA", "Via ", "Troco", "Desconto", "VALOR A PAGAR", "CANCELADA"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;
}

TEST_F(ReciboNFCe, ConsumerByTheLengthOfTheNumber)
{
    nota.Dest.xNome = "FULANO DE TAL";
    nota.Dest.EnderDest.xLgr = "Rua A";
    nota.Dest.EnderDest.nro = "5";
    nota.Dest.EnderDest.xMun = "Campinas";
    // Name and address are already filled in here but CNPJCPF is not yet assigned, so this print
    // has to come before the loop below.
    EXPECT_EQ(imprimir(nota).find("FULANO DE TAL"), std::string::npos) << "no name without identification";

    // Eleven digits print as a CPF and fourteen as a CNPJ. The third number has thirteen
    // characters with its blanks and still prints as a CPF, so the blanks do not count towards the
    // length.
    const struct {
        const char* numero;
        const char* linha;
    } casos[] = {{"12345678909", "CONSUMIDOR CPF: 123.456.789-09"},
                 {"11222333000181", "CONSUMIDOR CNPJ: 11.222.333/0001-81"},
                 {" 12345678909 ", "CONSUMIDOR CPF: 123.456.789-09"}};
    for (const auto& c : casos) {
        nota.Dest.CNPJCPF = c.numero;
        EXPECT_EQ(foraDeOrdem(imprimir(nota), {c.linha, "FULANO DE TAL", "Rua A 5 Campinas", "NFC-e nº"}), "")
            << c.numero;
    }
    // CNPJCPF still holds the CPF of the last case, so the expected line also shows that a foreign
    // identification takes precedence over it.
    nota.Dest.idEstrangeiro = "AB123456";
    EXPECT_EQ(foraDeOrdem(imprimir(nota), {"CONSUMIDOR Id. Estrangeiro: AB123456", "FULANO DE TAL"}), "");
}

TEST_F(ReciboNFCe, ItemDiscountAndSurchargeLines)
{
    TProd& prato = nota.Det[0].Prod;
    prato.vOutro = Amount::fromDouble(2);
    TProd& suco = nota.Det[1].Prod;
    suco.vDesc = Amount::fromDouble(1.5);
    // The totals are set by hand to agree with the items: the dish is 50,00 + 2,00 = 52,00, the
    // juice 8,50 - 1,50 = 7,00, and the sale 58,50 + 2,00 - 1,50 = 59,00. The dish shows a
    // discount line of -0,00 although it only has a surcharge.
    nota.Total.ICMSTot.vOutro = Amount::fromDouble(2);
    nota.Total.ICMSTot.vDesc = Amount::fromDouble(1.5);
    nota.Total.ICMSTot.vNF = Amount::fromDouble(59);
    const std::string texto = imprimir(nota);
    EXPECT_EQ(foraDeOrdem(texto, {"PRATO FEITO DO DIA", "Desconto", "-0,00", "Acréscimo", "+2,00", "Valor Líquido",
                                  "52,00", "SUCO DE LARANJA NATURAL", "Desconto", "-1,50", "Valor Líquido", "7,00",
                                  "VALOR TOTAL R$", "58,50", "Acréscimos R$", "+2,00", "Descontos R$", "-1,50",
                                  "VALOR A PAGAR R$", "59,00"}),
              "");
    // Acréscimo is also the beginning of the totals caption Acréscimos R$. When the first hit
    // after the juice is that caption, no surcharge line stands between them; one printed for the
    // juice would be found earlier.
    EXPECT_EQ(texto.find("Acréscimo", texto.find("SUCO")), texto.find("Acréscimos R$")) << "no surcharge on the juice";

    danfce.ImprimeDescAcrescItem = false;
    EXPECT_EQ(imprimir(nota).find("Valor Líquido"), std::string::npos);
}

TEST_F(ReciboNFCe, OfflineContingencyWithoutProtocol)
{
    nota.Ide.tpEmis = teOffLine;
    // An empty TProcNFe takes away the authorisation, which leaves the receipt waiting for its
    // protocol.
    nota.procNFe = TProcNFe();
    danfce.ViaConsumidor = true;
    const std::string texto = imprimir(nota);
    EXPECT_EQ(foraDeOrdem(texto, {"DOCUMENTO AUXILIAR", "EMITIDA EM CONTINGÊNCIA", "Pendente de Autorização",
                                  "3524 0311", "NFC-e nº 000001234 Série 001 14/03/2024 10:15:30 Via Consumidor",
                                  "EMITIDA EM CONTINGÊNCIA", "Pendente de Autorização"}),
              "");
    EXPECT_EQ(texto.find("Protocolo de Autorização"), std::string::npos);
    EXPECT_EQ(texto.find("NÃO ENVIADA"), std::string::npos) << "a contingency document is not a document never sent";

    danfce.ViaConsumidor = false;
    EXPECT_NE(imprimir(nota).find("Via Empresa"), std::string::npos);

    // Emission is normal again but the protocol is still missing, so the receipt now counts as not
    // sent, the very notice the contingency print above must not show.
    nota.Ide.tpEmis = teNormal;
    nota.Ide.tpAmb = taHomologacao;
    EXPECT_EQ(foraDeOrdem(imprimir(nota), {"EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO", "SEM VALOR FISCAL",
                                           "NFC-E NÃO ENVIADA PARA SEFAZ", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO"}),
              "");
}

TEST_F(ReciboNFCe, WithoutItemsTheTotalsStay)
{
    danfce.ImprimeItens = false;
    const std::string texto = imprimir(nota);
    for (const char* ausente : {"Descrição", "PRATO FEITO", "SUCO DE LARANJA"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;
    EXPECT_EQ(foraDeOrdem(texto, {"QTD. TOTAL DE ITENS", "002", "VALOR TOTAL R$", "58,50", "Dinheiro"}), "");

    // The switch goes back on first, so that the missing items below can only come from the
    // summary call itself.
    danfce.ImprimeItens = true;
    danfce.ImprimirDANFEResumidoPDF(&nota);
    EXPECT_EQ(plano(textoDoPdf(danfce.ArquivoPDF())).find("PRATO FEITO"), std::string::npos);
}

TEST_F(ReciboNFCe, RollWidthFromLarguraBobina)
{
    // 80 mm are 80 / 25.4 x 72 = 226.8 points and 58 mm are 164.4, hence 227 and 164. The x after
    // the number keeps a width such as 227.5 from matching.
    const struct {
        int pixels;
        const char* tamanho;
    } casos[] = {{302, "227 x"}, {218, "164 x"}};  // 80 and 58 mm in whole points
    for (const auto& c : casos) {
        danfce.LarguraBobina = c.pixels;
        danfce.ImprimirDANFEPDF(&nota);
        const std::string info = plano(infoDoPdf(danfce.ArquivoPDF()));
        // The blank after the 1 matters: without it, Pages: 12 would pass as well.
        EXPECT_NE(info.find("Pages: 1 "), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Page size: ") + c.tamanho), std::string::npos) << info;
    }
}

TEST_F(ReciboNFCe, CancelledReceiptAndItsFileName)
{
    nota.Dest.CNPJCPF = "12345678909";
    nota.Dest.xNome = "FULANO DE TAL";
    danfce.ImprimirEVENTOPDF(&nota);
    // The -cancelado part keeps this PDF from overwriting the ordinary receipt of the same key in
    // the same folder.
    EXPECT_EQ(danfce.ArquivoPDF(), caminho("pdf/") + kChaveRecibo + "-cancelado-nfe.pdf");
    EXPECT_EQ(foraDeOrdem(plano(textoDoPdf(danfce.ArquivoPDF())),
                          {"Restaurante São João", "EMPRESA TESTE LTDA", "CNPJ:11222333000181 IE:111111111111",
                           "DANFE NFC-e - Documento Auxiliar", "da Nota Fiscal Eletrônica para Consumidor Final",
                           "DOCUMENTO CANCELADO", "AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE",
                           "Obrigado pela preferência", "Volte sempre", "CONSUMIDOR",
                           "CONSUMIDOR CPF: 123.456.789-09 FULANO DE TAL", "Número 000001234 - Série 001",
                           "Emissão 14/03/2024 10:15:30 - Via Estabelecimento",
                           "Consulte pela Chave de Acesso em https://www.nfce.fazenda.sp.gov.br/consulta",
                           "CHAVE DE ACESSO", "3524 0311", "Consulta via leitor de QR Code",
                           "Protocolo de Autorização: 135240000012345 14/03/2024 10:16:02"}),
              "");

    // A document name set by the caller replaces both the key and the suffix; the folder and the
    // .pdf extension are still added.
    danfce.SetNomeDocumento("cancelada-1234");
    danfce.ImprimirEVENTOPDF(&nota);
    EXPECT_EQ(danfce.ArquivoPDF(), caminho("pdf/cancelada-1234.pdf"));
}

TEST_F(ReciboNFCe, LateralQRCodeWithTheIdentificationBesideIt)
{
    danfce.ImprimeQRCodeLateral = true;
    nota.Dest.CNPJCPF = "12345678909";
    nota.Dest.xNome = "FULANO DE TAL";
    const std::string texto = imprimir(nota);
    EXPECT_EQ(foraDeOrdem(texto, {"3524 0311", "CONSUMIDOR CPF: 123.456.789-09", "FULANO DE TAL", "NFC-e nº 000001234",
                                  "Série 001", "14/03/2024 10:15:30", "Protocolo de Autorização: 135240000012345",
                                  "Obrigado pela preferência"}),
              "");
    // Comparing the whole list also requires that exactly one code is read from the page. QR-Code:
    // is the prefix zbar puts before the content.
    EXPECT_EQ(codigosLidos(paginaDoPdf(danfce.ArquivoPDF())), std::vector<std::string>{"QR-Code:" + nota.infNFeSupl.qrCode});
}

TEST_F(ReciboNFCe, ChangeFromTheComponentWhenTheDocumentHasNone)
{
    danfce.vTroco = Amount::fromDouble(5);
    EXPECT_EQ(foraDeOrdem(imprimir(nota), {"Dinheiro", "Troco R$", "5,00"}), "");
    // The component still holds its 5,00 here; 1,50 is printed because a change given in the
    // document wins.
    nota.pag.vTroco = Amount::fromDouble(1.5);
    EXPECT_EQ(foraDeOrdem(imprimir(nota), {"Troco R$", "1,50"}), "");
}

TEST_F(ReciboNFCe, FailuresWriteNothing)
{
    TQvxNFeDANFCeFortes semComponente;
    EXPECT_EQ(mensagemDe([&] { semComponente.ImprimirDANFEPDF(); }), "Componente QvxNFe não atribuído");
    EXPECT_EQ(mensagemDe([&] { danfce.ImprimirINUTILIZACAOPDF(&nota); }),
              "ImprimirINUTILIZACAOPDF não implementado em: TQvxNFeDANFCeFortes");

    // One good print gives ArquivoPDF a known value, which the failures that follow must leave as
    // it is.
    danfce.ImprimirDANFEPDF(&nota);
    const std::string anterior = danfce.ArquivoPDF();

    // A QR text no QR code holds: the layout fails before anything is written.
    TNFe longa = nota;
    // The largest QR code holds 4296 alphanumeric characters, so 5000 cannot be encoded. The
    // different key gives the failing print a file name of its own, whose absence can be checked.
    longa.infNFeSupl.qrCode = std::string(5000, 'A');
    longa.infNFe.ID = "NFe35240311222333000181650010000099991123456780";
    EXPECT_ANY_THROW(danfce.ImprimirDANFEPDF(&longa));
    EXPECT_EQ(danfce.ArquivoPDF(), anterior);
    EXPECT_FALSE(std::filesystem::exists(caminho("pdf/35240311222333000181650010000099991123456780-nfe.pdf")));

    // A plain file now stands where a folder would be needed, so bloqueio/pdf cannot be created
    // below it.
    gravar("bloqueio", "");
    danfce.SetPathPDF(caminho("bloqueio/pdf"));
    EXPECT_EQ(mensagemDe([&] { danfce.ImprimirDANFEPDF(&nota); }),
              "Erro ao gerar PDF. Diretório: " + caminho("bloqueio/pdf") + " não pode ser criado");
    EXPECT_EQ(danfce.ArquivoPDF(), anterior);

    danfce.Logo = "não é uma figura";
    // The folder of the previous step is unusable; unless it is set back, this print fails for its
    // path and tells nothing about the logo.
    danfce.SetPathPDF(caminho("pdf"));
    EXPECT_NE(imprimir(nota).find("CNPJ: 11.222.333/0001-81"), std::string::npos) << "no logo, no error";
}

class ReciboAssinado : public ComponenteComCertificado {};

TEST_F(ReciboAssinado, PrintedQRCodeIsTheSignedDocumentsOwn)
{
    TQvxNFeDANFCeFortes danfce;
    danfce.SetPathPDF(caminho("pdf"));
    danfce.SetQvxNFE(nfe.get());
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    item.Assinar();
    // Read after Assinar, so that the printed code is compared with the text the signed document
    // carries.
    const std::string qrCode = item.NFe().infNFeSupl.qrCode;
    ASSERT_FALSE(qrCode.empty());

    nfe->NotasFiscais().ImprimirPDF();
    const std::string pdf = caminho("pdf/") + item.NumID() + "-nfe.pdf";
    ASSERT_EQ(danfce.ArquivoPDF(), pdf);
    const std::string texto = plano(textoDoPdf(pdf));
    // The key is printed in groups, so it is searched in the form FormatarChaveAcesso gives, not
    // as unbroken digits.
    EXPECT_NE(texto.find(FormatarChaveAcesso(item.NumID())), std::string::npos) << texto;
    EXPECT_NE(texto.find(item.NFe().infNFeSupl.urlChave), std::string::npos) << texto;
    EXPECT_EQ(codigosLidos(paginaDoPdf(pdf)), std::vector<std::string>{"QR-Code:" + qrCode});
}

}  // namespace
}  // namespace qvx::test
