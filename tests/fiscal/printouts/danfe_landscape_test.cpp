// The landscape DANFE, as PDF read back with pdftotext and as laid-out pages: the stub strip
// beside page 1 only and the full width from page 2, the instalments in rows of five, the
// GTIN column and the ICMS substitution columns, the header's own texts.

#include <variant>

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_paisagem.h"
#include "nfe_danfe.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "recibo_nfce.h"
#include "support/contem.h"

namespace qvx::test {
namespace {

using report::testing::findText;

// Checks the landscape layout in two ways: as laid-out pages, where the position of each text and
// picture can be measured in millimetres, and as a written PDF, where only the reading order and
// the page size count. The function below builds the layout that paginas hands to Encadear, while
// primeiraPagina goes through the component's own print operation. The fixture sets the component
// to landscape and fixes the clock for each test. Geometry is mostly checked by comparing page 1,
// which gives room to the stub strip, with page 2, which does not.
std::unique_ptr<TfrlDANFeRL> paisagem(TQvxNFeDANFeRL& d, const TNFe& n)
{
    return std::make_unique<TfrlDANFeRLPaisagem>(d, n);
}

// The text item whose lines are exactly the text.
const report::TextItem* textoExato(const report::Page& pagina, const QString& texto)
{
    // Lines are joined with a blank, so a wrapped caption matches its one-line form. Equality
    // keeps DUPL from matching DUPLICATA. The result points into the page and is null when nothing
    // matches.
    for (const report::Primitive& item : pagina.items)
        if (const auto* t = std::get_if<report::TextItem>(&item); t && t->lines.join(QLatin1Char(' ')) == texto)
            return t;
    return nullptr;
}

class Paisagem : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        danfe.MostraPreview = false;
        danfe.SetPathPDF(caminho("pdf"));
        danfe.SetTipoDANFE(tiPaisagem);
        RelogioDFe::definir([] { return EncodeDateTime(2024, 6, 1, 8, 0, 0); });
    }
    void TearDown() override
    {
        // The clock is replaced for the whole program, not for this fixture, so it has to be
        // restored or later tests would run on the fixed date.
        RelogioDFe::restaurar();
        PastaDoPrograma::TearDown();
    }

    // Page 1 of the document's PDF, written through the component, as plain text.
    std::string primeiraPagina(TNFe& nota)
    {
        danfe.ImprimirDANFEPDF(&nota);
        return paginaPlana(danfe.ArquivoPDF(), 1);
    }

    // Lays the pages out without writing a file, which is what the position checks need.
    report::ReportJob paginas(const TNFe& nota) { return TfrlDANFeRL::Encadear(paisagem, danfe, {&nota}); }

    TQvxNFeDANFeRL danfe;
};

// Enough items for two pages.
constexpr int kItensDuasPaginas = 40;
// The stub strip with its summary and the dotted strip beside it.
constexpr double kLarguraTira = px(25 + 35 + 10);

TEST_F(Paisagem, StubStripBesidePageOneOnlyAndTheFullWidthFromPageTwo)
{
    const double larguraFolha = 297;
    for (const TPosRecibo posicao : {prCabecalho, prRodape}) {
        SCOPED_TRACE(posicao == prRodape ? "rodapé" : "cabeçalho");
        danfe.PosCanhoto = posicao;
        const TNFe nota = nfeAutorizada(kItensDuasPaginas);
        const report::ReportJob job = paginas(nota);
        ASSERT_EQ(job.pageCount(), 2);
        const report::Page& p1 = job.page(0);
        const report::Page& p2 = job.page(1);
        EXPECT_DOUBLE_EQ(p1.size.width(), larguraFolha);

        const report::TextItem* frase = findText(p1, QStringLiteral("RECEBEMOS DE EMPRESA TESTE LTDA"));
        ASSERT_NE(frase, nullptr);
        EXPECT_EQ(frase->rotation, 90);
        const double direita = larguraFolha - danfe.MargemDireita;
        // The stub's sentence must lie within one strip width of a margin: the right one for
        // prRodape, the left one for prCabecalho.
        if (posicao == prRodape)
            EXPECT_GT(frase->box.left(), direita - kLarguraTira);
        else
            EXPECT_LT(frase->box.right(), danfe.MargemEsquerda + kLarguraTira);
        for (const char* texto : {"RECEBEMOS DE", "DATA DE RECEBIMENTO", "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"})
            EXPECT_EQ(findText(p2, QString::fromUtf8(texto)), nullptr) << texto;

        // The bands give up the strip's width on page 1 only: at the left they start after
        // it, at the right the fields kept to the right edge end before it.
        const QString emitente = QStringLiteral("IDENTIFICAÇAO DO EMITENTE");
        const QString protocolo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
        const QString item = QStringLiteral("P001");
        // A strip at the left pushes the left edges on page 1 by its full width and leaves the
        // right edges alone; a strip at the right does the reverse. One number serves both: the
        // left edges move by it, the right edges by the strip width minus it.
        const double deslocamento = posicao == prRodape ? 0 : kLarguraTira;
        EXPECT_NEAR(findText(p1, emitente)->box.left() - findText(p2, emitente)->box.left(), deslocamento, 1e-6);
        EXPECT_NEAR(findText(p2, protocolo)->box.right() - findText(p1, protocolo)->box.right(),
                    kLarguraTira - deslocamento, 1e-6);
        EXPECT_NEAR(findText(p2, protocolo)->box.right(), direita - 0.8, 1e-6);
        // The tax value of an item row is present on both pages and kept to the right edge, so it
        // shows whether the item columns give way too.
        const report::TextItem* valorItem1 = findText(p1, QStringLiteral("1,80"));
        const report::TextItem* valorItem2 = findText(p2, QStringLiteral("1,80"));
        ASSERT_TRUE(valorItem1 && valorItem2);
        EXPECT_NEAR(valorItem2->box.right() - valorItem1->box.right(), kLarguraTira - deslocamento, 1e-6);
        ASSERT_NE(findText(p1, item), nullptr);
        EXPECT_NE(findText(p2, QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")), nullptr);
        EXPECT_EQ(findText(p2, QStringLiteral("DADOS ADICIONAIS")), nullptr);
    }
}

TEST_F(Paisagem, WatermarkCentredOnTheItemRowsBesideTheStrip)
{
    QImage marca(20, 20, QImage::Format_RGB32);
    marca.fill(Qt::gray);
    ASSERT_TRUE(marca.save(QString::fromStdString(caminho("marca.png"))));
    danfe.MarcadAgua = caminho("marca.png");
    const TNFe nota = nfeAutorizada(kItensDuasPaginas);
    const report::ReportJob job = paginas(nota);
    ASSERT_EQ(job.pageCount(), 2);
    const double largura = 297 - danfe.MargemEsquerda - danfe.MargemDireita;
    // The centres assume the strip at the left, the position this test leaves unchanged. On page 1
    // the picture is centred in what the strip leaves free, so it sits half a strip width further
    // right than on page 2.
    const double centros[] = {danfe.MargemEsquerda + kLarguraTira + (largura - kLarguraTira) / 2,
                              danfe.MargemEsquerda + largura / 2};
    for (int i = 0; i < 2; ++i) {
        const report::Page pagina = job.page(i);
        // The picture has to be the first item of the page, so that the rows are drawn over it.
        const auto* imagem = std::get_if<report::ImageItem>(&pagina.items.front());
        ASSERT_NE(imagem, nullptr) << i;
        EXPECT_NEAR(imagem->box.center().x(), centros[i], 1e-6) << i;
    }
}

TEST_F(Paisagem, InstalmentsInRowsOfFiveUpToFifteenUnderTheirTitle)
{
    // Three instalments carry the short title. Twenty get the full one, but only the first fifteen
    // are printed.
    const struct {
        int parcelas;
        const char* titulo;
        int impressas;
    } casos[] = {{3, "DUPL", 3}, {20, "DUPLICATA", 15}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parcelas);
        TNFe nota = nfeAutorizada(1);
        for (int i = 1; i <= c.parcelas; ++i) {
            auto& dup = nota.Cobr.Dup.New();
            dup.nDup = "D" + Poem_Zeros(i, 3);
            dup.dVenc = EncodeDate(2024, 6, i);
            dup.vDup = Amount::fromDouble(i);
        }
        const report::ReportJob job = paginas(nota);
        const report::Page& pagina = job.page(0);
        const report::TextItem* titulo = textoExato(pagina, QString::fromUtf8(c.titulo));
        ASSERT_NE(titulo, nullptr);
        EXPECT_EQ(titulo->rotation, 90);
        // Going on to 16 checks both limits: with three instalments D004 onwards do not exist, and
        // with twenty D016 does exist but must not be printed.
        for (int i = 1; i <= 16; ++i) {
            const QString numero = QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(textoExato(pagina, numero) != nullptr, i <= c.impressas) << numero.toStdString();
        }
        // The row checks below need D005, D006 and D011, which the short case does not have.
        if (c.impressas < 15)
            continue;
        // Five to a row: the 6th starts the second row under the 1st, the 11th the third.
        const QRectF d1 = textoExato(pagina, QStringLiteral("D001"))->box;
        const QRectF d5 = textoExato(pagina, QStringLiteral("D005"))->box;
        const QRectF d6 = textoExato(pagina, QStringLiteral("D006"))->box;
        const QRectF d11 = textoExato(pagina, QStringLiteral("D011"))->box;
        EXPECT_DOUBLE_EQ(d5.top(), d1.top());
        EXPECT_GT(d5.left(), d1.left());
        EXPECT_DOUBLE_EQ(d6.left(), d1.left());
        // Rows are 12 layout units apart, so the third row lies 24 below the first.
        EXPECT_NEAR(d6.top() - d1.top(), px(12), 1e-6);
        EXPECT_NEAR(d11.top() - d1.top(), px(24), 1e-6);
    }

    // And as printed: a value and its due date under the captions.
    TNFe nota = nfeAutorizada(1);
    auto& dup = nota.Cobr.Dup.New();
    dup.nDup = "001";
    dup.dVenc = EncodeDate(2024, 7, 10);
    dup.vDup = Amount::fromDouble(1234.5);
    EXPECT_TRUE(contem(primeiraPagina(nota), "001 10/07/2024 1.234,50"));
}

TEST_F(Paisagem, GtinColumnBesideTheProductCode)
{
    TNFe nota = nfeAutorizada(1);
    nota.Det[0].Prod.cEAN = "7891234567895";
    // The code column shows the product code even when the code is to be the GTIN.
    danfe.ImprimeCodigoEan = true;
    // This works because SetUp has already chosen landscape; in portrait the setter has no effect.
    danfe.SetExibeEAN(true);
    std::string texto = primeiraPagina(nota);
    EXPECT_TRUE(contem(texto, "EAN")) << texto;
    EXPECT_TRUE(contem(texto, "P001 7891234567895 PRODUTO 001 61091000")) << texto;

    // ImprimeCodigoEan is still on, yet the code column keeps P001 and the GTIN is gone from the
    // page altogether.
    danfe.SetExibeEAN(false);
    texto = primeiraPagina(nota);
    EXPECT_TRUE(contem(texto, "P001 PRODUTO 001 61091000")) << texto;
    EXPECT_FALSE(contem(texto, "7891234567895"));
}

TEST_F(Paisagem, IcmsSubstitutionValuesInTheirColumnsAndTotals)
{
    TNFe nota = nfeAutorizada(1);
    TICMS& icms = nota.Det[0].Imposto.ICMS;
    // The item and the totals are filled in separately with the same amounts, 12,50 and 0,45,
    // since the row and the totals block are printed from different fields.
    icms.CST = cst10;
    icms.vBCST = Amount::fromDouble(12.5);
    icms.vICMSST = Amount::fromDouble(0.45);
    nota.Total.ICMSTot.vBCST = Amount::fromDouble(12.5);
    nota.Total.ICMSTot.vST = Amount::fromDouble(0.45);
    const std::string texto = primeiraPagina(nota);
    // Two-line captions come out line by line; the row's values in column order.
    EXPECT_EQ(foraDeOrdem(texto, {"BASE CÁLC. ICMS SUBSTITUIÇÃO", "VALOR DO ICMS SUBSTITUIÇÃO", "10,00 0,00 12,50 0,45 10,00",
                                  "OUTRAS DESPESAS ACESSÓRIAS", "BASE VALOR BASE CALC VALOR VALOR",
                                  "CÁLC. ICMS I.C.M.S. ICMS S.T. ICMS S.T. I.P.I.",
                                  "P001 PRODUTO 001 61091000 010 5102 UN 1,00 10,00 0,00 10,00 10,00 1,80 12,50 0,45 "
                                  "0,00 18,00 0,00"}),
              "");
}

TEST_F(Paisagem, HeaderNumberSeriesAuthenticityAndAddressTexts)
{
    TNFe nota = nfeAutorizada(1);
    nota.infNFe.SetVersao(3.10);
    nota.Ide.indPag = ipVista;
    danfe.ExibeCampoFatura = true;
    const std::string texto = primeiraPagina(nota);
    // The blank after SÉRIE 1 excludes a longer number. The caption for the substitute's
    // registration has no value, so the values below it are just the issuer's registration and
    // CNPJ.
    for (const char* parte :
         {"Nº 000.000.123", "SÉRIE 1 ", "Consulta de autenticidade no portal nacional da NF-e",
          "www.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora", "Rua das Flores, 100 - Centro CEP:01001-000",
          "PAGAMENTO À VISTA", "INSCRIÇÃO ESTADUAL DO SUBST. TRIB. CNPJ 111111111111 11.222.333/0001-81"})
        EXPECT_TRUE(contem(texto, parte)) << parte << "\n" << texto;
    EXPECT_FALSE(contem(texto, "SÉRIE 001"));
    // A4 turned: 297 × 210 mm.
    const std::string info = infoDoPdf(danfe.ArquivoPDF());
    const auto tamanho = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                             .match(QString::fromStdString(info));
    ASSERT_TRUE(tamanho.hasMatch()) << info;
    // 297 mm are 297 / 25.4 x 72 = 841.9 points and 210 mm are 595.3; half a point is left for
    // rounding.
    EXPECT_NEAR(tamanho.captured(1).toDouble(), 841.9, 0.5);
    EXPECT_NEAR(tamanho.captured(2).toDouble(), 595.3, 0.5);
}

}  // namespace
}  // namespace qvx::test
