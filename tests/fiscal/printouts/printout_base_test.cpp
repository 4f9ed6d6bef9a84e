// The printout base: PDF folder and name, number formats, the document texts the layouts
// print, the link to the NF-e component, and the engine side (job settings, PDF file checks,
// logo, spreading, QR picture).

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"
#include "platform/report/report_test_tools.h"
#include "support/qt_print.h"

namespace qvx::test {
namespace {

using report::testing::decodeRawBytes;

// An alias that gives these tests a folder of their own. Tests that touch no files use plain TEST
// with another suite name.
class BaseImpressao : public PastaDoPrograma {};

// The steps share one report and build on each other: each checks what the last setter changed and
// what it left from the step before.
TEST_F(BaseImpressao, PathPDFAndNomeDocumentoSplitFolderAndName)
{
    TQvxDFeReport r;
    EXPECT_EQ(r.PathPDF(), caminho("pdf/"));

    // A path ending in .pdf is split: its last part becomes the document's name, the rest the
    // folder. The blanks around it are dropped.
    r.SetPathPDF(" " + caminho("saida/danfe.pdf") + " ");
    EXPECT_EQ(r.PathPDF(), caminho("saida/"));
    EXPECT_EQ(r.NomeDocumento(), "danfe.pdf");

    // The extension is added when it is missing.
    r.SetNomeDocumento("recibo");
    EXPECT_EQ(r.NomeDocumento(), "recibo.pdf");

    // A name that brings a folder with it moves the PDF folder too.
    r.SetNomeDocumento(caminho("outra/nota.pdf"));
    EXPECT_EQ(r.NomeDocumento(), "nota.pdf");
    EXPECT_EQ(r.PathPDF(), caminho("outra/"));

    // Without .pdf at the end the whole path is taken as a folder, and the name set before stays.
    r.SetPathPDF(caminho("pasta"));
    EXPECT_EQ(r.PathPDF(), caminho("pasta/"));
    EXPECT_EQ(r.NomeDocumento(), "nota.pdf");
}

TEST(FormatosImpressao, QuantitiesAndUnitPrices)
{
    TQvxDFeReport r;
    // The second argument asks for decimals on whole numbers too: 3 is printed as "3" or "3,00". A
    // fraction gets its decimals either way.
    EXPECT_EQ(r.FormatarQuantidade(3, false), "3");
    EXPECT_EQ(r.FormatarQuantidade(3, true), "3,00");
    EXPECT_EQ(r.FormatarQuantidade(1234.5, false), "1.234,50");
    EXPECT_EQ(r.FormatarValorUnitario(12.5), "12,50");

    // Values out of range are brought to the nearest limit: 7 becomes 4 for quantities and -1
    // becomes 0. Unit prices go up to 10 decimals, as the 12 further down shows.
    r.CasasDecimais().SetqCom(7);
    r.CasasDecimais().SetvUnCom(-1);
    EXPECT_EQ(r.CasasDecimais().qCom(), 4);
    EXPECT_EQ(r.CasasDecimais().vUnCom(), 0);
    EXPECT_EQ(r.FormatarQuantidade(2.5, false), "2,5000");
    // With no decimals 12.5 is rounded away from zero; rounding half to even would give 12.
    EXPECT_EQ(r.FormatarValorUnitario(12.5), "13");
    r.CasasDecimais().SetvUnCom(12);
    EXPECT_EQ(r.CasasDecimais().vUnCom(), 10);

    // In mask mode the masks decide and the decimal counts set above no longer matter. Masks are
    // written with a comma for thousands and a point for decimals, but the output has them the
    // Brazilian way round.
    r.CasasDecimais().Formato = tdetMascara;
    r.CasasDecimais().MaskqCom = ",0.000";
    r.CasasDecimais().MaskvUnCom = "#,##0.0";
    EXPECT_EQ(r.FormatarQuantidade(1500.25, true), "1.500,250");
    EXPECT_EQ(r.FormatarValorUnitario(1234.56), "1.234,6");
    EXPECT_EQ(r.CasasDecimais().Name(), "CasasDecimais");

    r.SetNumCopias(3);
    // A negative count is ignored, so the 3 stays.
    r.SetNumCopias(-1);
    EXPECT_EQ(r.NumCopias(), 3);
    // Each occurrence is wrapped, not just the first, and the closing tag is derived from the
    // opening one.
    EXPECT_EQ(TQvxDFeReport::AplicarAtributoTexto("TOTAL 10 de 10", "10", "<n>"), "TOTAL <n>10</n> de <n>10</n>");
}

// A note with more than one entry in each list, so that the separators between entries show up.
// The product text has blanks at both ends and a semicolon, which the layouts turn into a line
// break or a dash.
TNFe notaComAdicionais()
{
    TNFe nfe;
    const std::pair<const char*, TpcnIndicadorProcesso> processos[] = {
        {"1001", ipSEFAZ}, {"1002", ipJusticaFederal}, {"1003", ipOutros}};
    for (const auto& [numero, origem] : processos) {
        auto& p = nfe.InfAdic.procRef.New();
        p.nProc = numero;
        p.indProc = origem;
    }
    for (const char* campo : {"PEDIDO", "VENDEDOR"}) {
        auto& o = nfe.InfAdic.obsCont.New();
        o.xCampo = campo;
        o.xTexto = std::string(campo) == "PEDIDO" ? "77" : "ANA";
    }
    auto& item = nfe.Det.New();
    item.Prod.xProd = "CAFÉ";
    item.infAdProd = " LOTE 5;VAL 12/26 ";
    return nfe;
}

TEST(TextosDoDocumento, ManterHelpers)
{
    TQvxDFeDANFeReport r;
    TNFe nfe = notaComAdicionais();

    // The bar code number is preferred when it is switched on, but "SEM GTIN" says there is none,
    // so the product code is used. Both come back trimmed.
    r.ImprimeCodigoEan = true;
    EXPECT_EQ(r.ManterCodigo("SEM GTIN", " 123 "), "123");
    EXPECT_EQ(r.ManterCodigo(" 7891234567895 ", "123"), "7891234567895");
    r.ImprimeCodigoEan = false;
    EXPECT_EQ(r.ManterCodigo("7891234567895", "123"), "123");

    // Entries are joined by a semicolon alone, and the list is closed by a semicolon and a blank,
    // ready for the text that follows.
    EXPECT_EQ(r.ManterProcreferenciado(nfe),
              "PROCESSO OU ATO CONCESSÓRIO Nº: 1001 - ORIGEM: " + indProcToDescrStr(ipSEFAZ) +
                  ";PROCESSO OU ATO CONCESSÓRIO Nº: 1002 - ORIGEM: " + indProcToDescrStr(ipJusticaFederal) +
                  ";PROCESSO OU ATO CONCESSÓRIO Nº: 1003 - ORIGEM: " + indProcToDescrStr(ipOutros) + "; ");
    EXPECT_EQ(r.ManterInfContr(nfe), "PEDIDO: 77;VENDEDOR: ANA; ");
    r.ImprimeInfContr = false;
    EXPECT_EQ(r.ManterInfContr(nfe), "");
    // Empty because the note has no such entries.
    EXPECT_EQ(r.ManterObsFisco(nfe), "");

    EXPECT_EQ(r.ManterXProd(nfe, 0), "CAFÉ\r\nLOTE 5\r\nVAL 12/26");
    // The same text with line breaks off: every semicolon becomes " - ", and one more dash at the
    // start sets it apart from the product's name.
    r.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(r.ManterinfAdProd(nfe, 0), " - LOTE 5 - VAL 12/26");
    // The note has one item, at index 0. An index past the end gives an empty text.
    EXPECT_EQ(r.ManterinfAdProd(nfe, 1), "");
    // When the additional text is shown separately, the product's name must come without it, or it
    // would be printed twice.
    r.ExibeInforAdicProduto = infSeparadamente;
    EXPECT_EQ(r.ManterXProd(nfe, 0), "CAFÉ");

    EXPECT_EQ(r.ManterUnidades(" UN ", "KG"), "UN\r\nKG");
    EXPECT_EQ(r.ManterQuantidades(2, 0.5), "2,00\r\n0,50");
    // The net value is 10 less the discount of 1,50. With the option off the discount is ignored.
    EXPECT_EQ(r.ManterVprod(10, 1.5), "8,50");
    r.ImprimeTotalLiquido = false;
    EXPECT_EQ(r.ManterVprod(10, 1.5), "10,00");
    // The issuer's tax regime picks the code: the CSOSN for Simples Nacional, the CST for the
    // normal regime. The other argument is ignored.
    EXPECT_EQ(r.ManterCst(crtSimplesNacional, csosn102, cst00), "102");
    EXPECT_EQ(r.ManterCst(crtRegimeNormal, csosn102, cst00), "00");
    EXPECT_EQ(r.ManterdvTotTrib(3.45), "0,00");
    // The number of digits picks the label: 14 for a CNPJ, 11 for a CPF. The blank in front is
    // part of the result.
    EXPECT_EQ(r.TrataDocumento("11222333000181"), " CNPJ: 11.222.333/0001-81");
    EXPECT_EQ(r.TrataDocumento("12345678909"), " CPF: 123.456.789-09");
}

TEST(TextosDoDocumento, RegistrationNumbersTelephonesAndPostalCodes)
{
    // A number that is already formatted must not be formatted twice.
    EXPECT_EQ(FormatarCNPJouCPF("11.222.333/0001-81"), "11.222.333/0001-81");
    EXPECT_EQ(FormatarCNPJouCPF("12345678909"), "123.456.789-09");
    EXPECT_EQ(FormatarCNPJ("123"), "123") << "a number of the wrong length as it was given";
    EXPECT_EQ(FormatarCEP(1001000), "01001-000");
    // The count of digits decides, after punctuation is dropped: 8 or 9 are a number without area
    // code, 10 or 11 have one in front. Seven digits fit no pattern and come back as given.
    const std::pair<const char*, const char*> fones[] = {{"33334444", "3333-4444"},
                                                         {"933334444", "93333-4444"},
                                                         {"1133334444", "(11)3333-4444"},
                                                         {"(11) 93333-4444", "(11)93333-4444"},
                                                         {"0800123", "0800123"}};
    for (const auto& [fone, impresso] : fones)
        EXPECT_EQ(FormatarFone(fone), impresso) << fone;
    // Each state has its own pattern, and the state's letters may be in lower case. A text without
    // digits, or a number of the wrong length for the state, is printed unchanged.
    const struct {
        const char* ie;
        const char* uf;
        const char* impressa;
    } ies[] = {{"111111111111", "SP", "111.111.111.111"}, {"0623079040081", "mg", "062.307.904/0081"},
               {"2243658792", "RS", "224/3658792"},      {"ISENTO", "SP", "ISENTO"},
               {"11111111", "SP", "11111111"}};
    for (const auto& c : ies)
        EXPECT_EQ(FormatarIE(c.ie, c.uf), c.impressa) << c.ie << " " << c.uf;
}

// The separator is added only when complementary text follows and the text doesn't already end in
// a semicolon. The three steps cover one of these cases each.
TEST(TextosDoDocumento, InfAdFiscoJoinsTheComplementaryText)
{
    TQvxDFeDANFeReport r;
    TNFe nfe;
    nfe.InfAdic.infAdFisco = "NOTA DO FISCO;";
    nfe.InfAdic.infCpl = "OBRIGADO";
    EXPECT_EQ(r.ManterInfAdFisco(nfe), "NOTA DO FISCO;");
    nfe.InfAdic.infAdFisco = "NOTA DO FISCO";
    EXPECT_EQ(r.ManterInfAdFisco(nfe), "NOTA DO FISCO; ");
    nfe.InfAdic.infCpl.clear();
    EXPECT_EQ(r.ManterInfAdFisco(nfe), "NOTA DO FISCO");
}

// Prints nothing. It notes the value of Cancelada at the moment of printing, which can't be seen
// from outside once the call is over.
class DANFeQueAnota : public TQvxDFeDANFeReport {
public:
    std::vector<bool> canceladaAoImprimir;
    void ImprimirDANFE(TNFe*) override { canceladaAoImprimir.push_back(Cancelada); }
};

TEST_F(BaseImpressao, LinkToTheNFeComponent)
{
    auto nfe = CriarComponente<TQvxNFe>();
    DANFeQueAnota danfe;
    danfe.SetQvxNFE(nfe.get());
    // Setting the component on the printout also registers the printout with the component, so the
    // link holds in both directions.
    EXPECT_EQ(nfe->DANFE(), &danfe);

    TQvxDFeReport outro;
    // An object of the wrong type is refused before anything changes: both sides of the earlier
    // link must still be there.
    EXPECT_EQ(mensagemDe([&] { danfe.SetQvxNFE(&outro); }), "QvxDANFE.NFE deve ser do tipo TQvxNFe");
    EXPECT_EQ(danfe.QvxNFe(), nfe.get());
    EXPECT_EQ(nfe->DANFE(), &danfe);

    danfe.ImprimirDANFECancelado();
    // The flag is raised just for the one print and lowered again, so a later normal print isn't
    // marked as cancelled.
    EXPECT_EQ(danfe.canceladaAoImprimir, std::vector<bool>{true});
    EXPECT_FALSE(danfe.Cancelada);

    // The first document's folders, as the component's file settings build them.
    nfe->NotasFiscais().Add().NFe().Emit.CNPJCPF = "11222333000181";
    // The component's setting adds a folder named after the issuer's CNPJ, but the printout
    // follows it only once UsaSeparadorPathPDF is on.
    nfe->Configuracoes().Arquivos().SepararPorCNPJ = true;
    danfe.SetPathPDF(caminho("pdf"));
    danfe.UsaSeparadorPathPDF = true;
    EXPECT_EQ(danfe.PathPDF(), caminho("pdf/11222333000181/"));

    // The component goes first while the printout lives on. The printout must then hold no pointer
    // to it, and the path falls back to the plain folder.
    nfe.reset();
    EXPECT_EQ(danfe.QvxNFe(), nullptr);
    EXPECT_EQ(danfe.PathPDF(), caminho("pdf/"));
}

// One settings object is passed through several calls, which also shows what a call leaves
// untouched.
TEST(AjusteRelatorio, DialogsPrinterAndCopiesFollowTheSettings)
{
    TQvxDFeReport r;
    r.MostraSetup = true;
    TAjusteRelatorio ajuste;
    TDFeReportFortes::AjustarReport(ajuste, r);
    EXPECT_FALSE(ajuste.MostrarDialogoImpressao) << "with the preview the dialog is the preview's";

    r.MostraPreview = false;
    r.MostraStatus = false;
    r.Impressora = "CAIXA";
    r.SetNumCopias(2);
    TDFeReportFortes::AjustarReport(ajuste, r);
    EXPECT_TRUE(ajuste.MostrarDialogoImpressao);
    EXPECT_FALSE(ajuste.MostrarProgresso);
    EXPECT_EQ(ajuste.Impressora.printerName, QStringLiteral("CAIXA"));
    EXPECT_EQ(ajuste.Impressora.copies, 2);

    // Zero copies isn't passed on, so the 2 from the call before stays.
    r.SetNumCopias(0);
    TDFeReportFortes::AjustarReport(ajuste, r);
    EXPECT_EQ(ajuste.Impressora.copies, 2);

    r.MargemEsquerda = 2;
    r.MargemSuperior = 3;
    report::Document doc;
    TDFeReportFortes::AjustarMargem(doc, r);
    EXPECT_DOUBLE_EQ(doc.pageFormat().margins().left, 2);
    EXPECT_DOUBLE_EQ(doc.pageFormat().margins().top, 3);
    // Only left and top were changed above; right and bottom show the values that apply when
    // nothing is set.
    EXPECT_DOUBLE_EQ(doc.pageFormat().margins().right, 5.1);
    EXPECT_DOUBLE_EQ(doc.pageFormat().margins().bottom, 8);
}

TEST_F(BaseImpressao, PdfFileChecks)
{
    TQvxDFeReport r;
    TFiltroPDF filtro;
    EXPECT_EQ(mensagemDe([&] { TDFeReportFortes::AjustarFiltroPDF(filtro, r, "   "); }),
              "Erro ao gerar PDF. Arquivo não informado");

    // A plain file stands where the folder should be, so creating anything below it must fail,
    // whatever rights the test runs with.
    gravar("ocupado", "um arquivo onde deveria estar a pasta");
    EXPECT_EQ(mensagemDe([&] { TDFeReportFortes::AjustarFiltroPDF(filtro, r, caminho("ocupado/sub/nota.pdf")); }),
              "Erro ao gerar PDF. Diretório: " + caminho("ocupado/sub") + " não pode ser criado");
    EXPECT_FALSE(std::filesystem::exists(caminho("ocupado/sub")));
    // The filter gets its file name only after the checks pass, so a failed call leaves it empty.
    EXPECT_TRUE(filtro.Arquivo.isEmpty());

    // A name without a folder is placed in the program's folder.
    TDFeReportFortes::AjustarFiltroPDF(filtro, r, "nota.pdf");
    EXPECT_EQ(filtro.Arquivo.toStdString(), caminho("nota.pdf"));
    TDFeReportFortes::AjustarFiltroPDF(filtro, r, caminho("novas/pastas/nota.pdf"));
    EXPECT_TRUE(std::filesystem::is_directory(caminho("novas/pastas")));
}

TEST_F(BaseImpressao, LogoFromAFileOrItsDataElseNone)
{
    QImage pequena(4, 3, QImage::Format_RGB32);
    pequena.fill(Qt::red);
    ASSERT_TRUE(pequena.save(QString::fromStdString(caminho("logo.png"))));
    // The same picture as PNG bytes in memory: the logo setting may hold either a path or the
    // picture's data.
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    pequena.save(&buffer, "PNG");

    QImage logo;
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(logo, caminho("logo.png")));
    EXPECT_EQ(logo.size(), QSize(4, 3));
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(logo, dados.toStdString()));
    EXPECT_EQ(logo.size(), QSize(4, 3));
    EXPECT_FALSE(TDFeReportFortes::CarregarLogo(logo, caminho("nao-existe.png")));
    // A failed load also clears the picture left by the load before, so an old logo can't be
    // printed by mistake.
    EXPECT_TRUE(logo.isNull());
    EXPECT_FALSE(TDFeReportFortes::CarregarLogo(logo, "   "));
}

TEST(TextoGrafico, SpreadsFieldsToTheWidestTextBelowTheWidth)
{
    const QFont f = report::font(report::kMono, 7);
    const QString campos = QStringLiteral("2|UN X 12,50|25,00");
    const double largura = 60;
    const QString t = TDFeReportFortes::EspacejarTextoGrafico(campos, largura, f);
    EXPECT_LT(report::textWidth(t, f), largura);
    // Together with the check above this pins the result exactly: it is narrower than the width,
    // and one more blank would reach it.
    EXPECT_GE(report::textWidth(t + QLatin1Char(' '), f), largura);
    EXPECT_TRUE(t.startsWith(QStringLiteral("2 "))) << t.toStdString();
    EXPECT_TRUE(t.endsWith(QStringLiteral(" 25,00"))) << t.toStdString();
    // Collapsing the blanks brings back the fields, so the padding went between them and changed
    // nothing else.
    EXPECT_EQ(t.simplified(), QStringLiteral("2 UN X 12,50 25,00"));

    // Too narrow for any padding: the fields with one blank between them.
    EXPECT_EQ(TDFeReportFortes::EspacejarTextoGrafico(campos, 1, f), QStringLiteral("2 UN X 12,50 25,00"));

    const QFont grande = report::font(report::kSans, 12);
    // The address can't fit in 40 at size 12, so the font must shrink, but never below the given
    // minimum of 5.
    const QFont menor = TDFeReportFortes::DiminuirFonteSeNecessario(QStringLiteral("https://www.fazenda.sp.gov.br/nfce/consulta"), grande, 40, 5);
    EXPECT_LT(menor.pointSizeF(), 12);
    EXPECT_GE(menor.pointSizeF(), 5);
}

// zbar wants larger modules and a wider margin than the picture the layouts scale.
QImage paraLeitor(const QImage& qr)
{
    // The margin of 32 pixels is four modules at this scale. A picture 23 pixels wide grows to 23
    // * 8 + 64 = 248.
    constexpr int escala = 8;
    constexpr int margem = 32;
    QImage folha(qr.size() * escala + QSize(2 * margem, 2 * margem), QImage::Format_RGB32);
    folha.fill(Qt::white);
    // Integer division repeats each module over an 8 by 8 block: pixels 0 to 7 read module 0, 8 to
    // 15 module 1.
    for (int y = 0; y < qr.height() * escala; ++y)
        for (int x = 0; x < qr.width() * escala; ++x)
            folha.setPixel(x + margem, y + margem, qr.pixel(x / escala, y / escala));
    return folha;
}

TEST(QRCodePintado, OnePixelPerModuleAndTheTextDecodes)
{
    // The accented letters at the end make the encoding count: they take two bytes each in UTF-8.
    const std::string texto = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35240311222333000181650010000012341123456780|2|2|1|ÁÉ";
    QImage qr;
    PintarQRCode(texto, qr, TCodificacaoQRCode::UTF8SemBOM);
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(qr.width(), qr.height());
    EXPECT_EQ(qr.pixelColor(0, 0), QColor(Qt::white)) << "quiet zone";
    // QR versions have 21, 25, 29 and so on modules a side. A picture 47 wide has 45 modules, and
    // 45 - 21 = 24 divides by 4.
    EXPECT_EQ((qr.width() - 2 - 21) % 4, 0) << "a version's module count plus a quiet zone of one";

    EXPECT_EQ(decodeRawBytes(paraLeitor(qr)), QByteArray::fromStdString(texto));

    PintarQRCode("ABC", qr, TCodificacaoQRCode::UTF8ComBOM);
    // The literal is split because A, B and C are hexadecimal digits and would otherwise be read
    // as part of the last escape.
    EXPECT_EQ(decodeRawBytes(paraLeitor(qr)), QByteArray("\xEF\xBB\xBF" "ABC"));
}

}  // namespace
}  // namespace qvx::test
