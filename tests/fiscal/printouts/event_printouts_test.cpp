// The event and voiding printouts as PDF, read back with pdftotext, pdfinfo and zbarimg:
// fields from the key and from the authority's answers, titles and boxes by event type,
// footers, and the PDF's title and keywords.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/printouts/qvx_nfe_da_inut_rl_retrato.h"
#include "fiscal/printouts/qvx_nfe_danfe_evento_rl_retrato.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "recibo_nfce.h"

namespace qvx::test {
namespace {

// The digits carry what the printout shows without a document: 2405 becomes "05/24", 55 is the
// model, 001 the series, and 000001234 is printed as 000.001.234. A change here means changing
// those expected texts as well.
constexpr const char* kChaveMaio = "35240511222333000181550010000012341123456709";

// Binary mode keeps the fixture's bytes, line ends included, as they are on disk. A file that
// can't be opened gives an empty string rather than an exception, so it is up to the caller to
// check what was read.
std::string lerFixture(const std::string& nome)
{
    std::ifstream in(std::string(QVX_PRINTOUTS_FIXTURES_DIR) + "/" + nome, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Joins the folder handling of PastaDoPrograma with printout settings and a clock held still, so
// that a whole PDF can be compared as literal text.
class Eventos : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        danfe.MostraPreview = false;
        // The footers print the current time. With the clock held at 1 June 2024, 08:00:00, they
        // can be expected word for word.
        RelogioDFe::definir([] { return EncodeDateTime(2024, 6, 1, 8, 0, 0); });
    }
    void TearDown() override
    {
        // The clock is set by a static call and not on the fixture, so without this it would stay
        // fixed for the tests that run afterwards in the same process.
        RelogioDFe::restaurar();
        PastaDoPrograma::TearDown();
    }

    // The event's PDF, as text.
    std::string pdfDoEvento(const TInfEventoCollectionItem& evento, const TNFe* nfe = nullptr)
    {
        // The name is the same on every call: a second call in one test writes over the first PDF,
        // and a test can read the metadata of the latest one from this path.
        const std::string arquivo = caminho("evento.pdf");
        TfrlDANFeEventoRLRetrato::SalvarPDF(danfe, fonte, "", evento, arquivo, nfe);
        return textoDoPdf(arquivo);
    }

    // A registered event with the answer filled in and detEvento left empty. Each test adds only
    // the texts that its type is expected to print, or to leave out.
    TInfEventoCollectionItem eventoDoTipo(TpcnTpEvento tipo)
    {
        TInfEventoCollectionItem item;
        item.InfEvento.chNFe = kChaveMaio;
        item.InfEvento.tpEvento = tipo;
        item.InfEvento.nSeqEvento = 1;
        item.InfEvento.dhEvento = EncodeDateTime(2024, 5, 20, 9, 30, 0);
        item.RetInfEvento.cStat = 135;
        item.RetInfEvento.xMotivo = "Evento registrado e vinculado a NF-e";
        item.RetInfEvento.nProt = "135240000099999";
        return item;
    }

    // googletest builds a new fixture object for each test, so a user name or a font set in one
    // test doesn't reach the next.
    TQvxDFeDANFeReport danfe;
    TFonte fonte;
};

// Nearly every expected value comes from the parsed XML or from the key in it. No TNFe is passed,
// so the document's boxes must stay out.
TEST_F(Eventos, CorrectionLetterFromTheProcessedEvent)
{
    TEventoNFe lote;
    // A fatal check, because Evento[0] is read further down and there may be no event in the list
    // if the XML wasn't read.
    ASSERT_TRUE(lote.LerXMLFromString(lerFixture("cce_proc_evento.xml")));
    danfe.Sistema = "Quorvix";
    danfe.Usuario = "MARIA";
    const std::string texto = pdfDoEvento(lote.Evento[0]);
    // foraDeOrdem looks for each part after the end of the one before, so the title listed twice
    // must be printed twice. Short values such as "35" or "1" could match almost anywhere; the
    // longer neighbours before and after them hold them in place.
    EXPECT_EQ(foraDeOrdem(texto, {"CARTA DE CORREÇÃO ELETRÔNICA",
                                  "Não possui valor fiscal. Simples representação do evento indicado abaixo.",
                                  "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", "NOTA FISCAL ELETRÔNICA",
                                  "MODELO", "SÉRIE", "NÚMERO", "MÊS / ANO DA EMISSÃO", "CHAVE DE ACESSO", "55", "001",
                                  "000.001.234", "05/24", "3524 0511 2223 3300 0181 5500 1000 0012 3411 2345 6709",
                                  "CARTA DE CORREÇÃO ELETRÔNICA", "ORGAO", "AMBIENTE", "35", "PRODUÇÃO",
                                  "20/05/2024 09:30:00", "110110", "Carta de Correcao", "1", "1.00", "STATUS",
                                  "135 - Evento registrado e vinculado a NF-e", "135240000099999",
                                  "20/05/2024 09:30:05", "CONDIÇÕES DE USO"}),
              "");
    // Each numbered clause and each correction on a line of its own.
    EXPECT_EQ(foraDeOrdem(texto, {"relacionado com:\nI - as variaveis", "prestacao\n II - a correcao",
                                  "destinatario\n III - a data de emissao", "CORREÇÃO",
                                  "Endereco de entrega: Rua das Flores, 100\nVolumes: 3 caixas"}),
              "");
    // A search of its own, starting again from the top of the text, since the footer's place
    // relative to the boxes isn't what matters here.
    EXPECT_EQ(foraDeOrdem(texto, {"DATA / HORA DA IMPRESSÃO: 01/06/2024 08:00:00 - MARIA", "Quorvix"}), "");
    // The comparison is exact in case and accents: the conditions of use contain "destinatario",
    // which doesn't count as the box title "DESTINATÁRIO".
    for (const char* ausente : {"JUSTIFICATIVA", "EMITENTE", "DESTINATÁRIO"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;

    TfrlDANFeEventoRLRetrato::SalvarPDF(danfe, fonte, "", lote.Evento[0], caminho("cce.pdf"));
    // The page is rendered to a picture and scanned. Comparing the whole vector also demands that
    // the Code 128 bar code with the key is the only code found on the page.
    EXPECT_EQ(codigosLidos(paginaDoPdf(caminho("cce.pdf"))), std::vector<std::string>{std::string("CODE-128:") + kChaveMaio});
}

// One event per type, each with the texts its printout needs, run through the same table of parts
// that must appear in order and parts that must be missing.
TEST_F(Eventos, TitlesAndBoxesByType)
{
    auto cancelamento = eventoDoTipo(teCancelamento);
    cancelamento.InfEvento.detEvento.xJust = "Venda desfeita a pedido do cliente";
    auto substituicao = eventoDoTipo(teCancSubst);
    substituicao.InfEvento.detEvento.xJust = "Emitida com valor errado";
    // The key of the replacing note has no box of its own: it is expected right after the
    // justification, inside the same box.
    substituicao.InfEvento.detEvento.chNFeRef = "35240511222333000181550010000012351123456708";
    auto epec = eventoDoTipo(teEPECNFe);
    epec.InfEvento.detEvento.dest.CNPJCPF = "12345678909";
    // More decimals than the printout shows: 1234567.891 is expected as 1.234.567,89. The ICMS ST
    // value is never set and must still be printed, as 0,00.
    epec.InfEvento.detEvento.vNF = Amount::fromDouble(1234567.891);
    epec.InfEvento.detEvento.vICMS = Amount::fromDouble(222.2);
    auto manifestacao = eventoDoTipo(teManifDestOperNaoRealizada);
    manifestacao.InfEvento.detEvento.xJust = "Mercadoria nao recebida";

    // The rows point to the events above instead of copying them, so those locals have to outlive
    // the table.
    const struct {
        const TInfEventoCollectionItem* evento;
        std::vector<std::string> partes;
        std::vector<std::string> ausentes;
    } casos[] = {
        {&cancelamento,
         {"CANCELAMENTO DE NF-E", "CANCELAMENTO DE NF-E", "JUSTIFICATIVA", "Venda desfeita a pedido do cliente"},
         {"CONDIÇÕES DE USO", "CORREÇÃO"}},
        {&substituicao,
         {"CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO", "JUSTIFICATIVA",
          "Emitida com valor errado 35240511222333000181550010000012351123456708"},
         {}},
        {&epec,
         {"EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC", "DESCRIÇÃO", "Destinatário : 12345678909",
          "Valor da Nota : 1.234.567,89", "Valor do ICMS : 222,20", "Valor do ICMS ST: 0,00"},
         {"JUSTIFICATIVA", "CORREÇÃO", "CONDIÇÕES DE USO"}},
        {&manifestacao, {"OPERAÇÃO NÃO REALIZADA", "JUSTIFICATIVA", "Mercadoria nao recebida"}, {"CORREÇÃO"}},
    };
    for (const auto& c : casos) {
        // Flattened first, because a box may break its text over lines: the justification and the
        // key then stand one blank apart, whatever the line break between them.
        const std::string texto = plano(pdfDoEvento(*c.evento));
        EXPECT_EQ(foraDeOrdem(texto, c.partes), "") << c.partes.front();
        for (const std::string& ausente : c.ausentes)
            EXPECT_EQ(texto.find(ausente), std::string::npos) << c.partes.front() << ": " << ausente;
    }

    // The EPEC lines keep their blanks, which pdftotext squeezes: read them on the laid-out page.
    report::ReportJob job;
    // Each label is padded to 16 characters, the length of "Valor do ICMS ST", so that the colons
    // line up: "Destinatário" gets four blanks and "Valor da Nota" three.
    job.add(TfrlDANFeEventoRLRetrato(danfe, fonte, "", epec).RLEvento());
    EXPECT_TRUE(report::testing::allText(job.page(0))
                    .contains(QStringLiteral("Destinatário    : 12345678909 Valor da Nota   : 1.234.567,89 "
                                             "Valor do ICMS   : 222,20 Valor do ICMS ST: 0,00")))
        << report::testing::allText(job.page(0)).toStdString();
}

// For a type without a layout of its own, the design-time title stays in both places and none of
// the three text boxes is removed.
TEST_F(Eventos, UnknownTypeKeepsTheLayoutsTitleAndEmptyBoxes)
{
    auto evento = eventoDoTipo(teEncerramento);
    // Filled in on purpose: the correction box is printed for this type, but the event's text must
    // not find its way into it.
    evento.InfEvento.detEvento.xCorrecao = "nao deve aparecer";
    const std::string texto = pdfDoEvento(evento);
    EXPECT_EQ(foraDeOrdem(texto, {"NOME DO EVENTO", "NOTA FISCAL ELETRÔNICA", "NOME DO EVENTO", "JUSTIFICATIVA",
                                  "CONDIÇÕES DE USO", "CORREÇÃO"}),
              "");
    EXPECT_EQ(texto.find("nao deve aparecer"), std::string::npos);
    EXPECT_EQ(texto.find("Carta de Correcao"), std::string::npos);
}

// With a document the printout gains the issuer and recipient boxes, and the PDF gains a title and
// keywords built from that document.
TEST_F(Eventos, WithTheDocumentIssuerRecipientTitleAndKeywords)
{
    TNFe nfe = nfceAutorizada();
    nfe.Dest.CNPJCPF = "12345678909";
    nfe.Dest.xNome = "FULANO DE TAL";
    nfe.Dest.EnderDest.xLgr = "Rua A";
    nfe.Dest.EnderDest.nro = "5";
    // The complement follows the number after a blank, which gives "Rua A, 5 fundos".
    nfe.Dest.EnderDest.xCpl = "fundos";
    nfe.Total.ICMSTot.vNF = Amount::fromDouble(1234.5);
    auto evento = eventoDoTipo(teCancelamento);
    const std::string texto = pdfDoEvento(evento, &nfe);
    EXPECT_EQ(foraDeOrdem(texto, {"EMITENTE", "NOME / RAZÃO SOCIAL", "EMPRESA TESTE LTDA", "11.222.333/0001-81",
                                  "Rua das Flores, 100", "Centro", "01001-000", "São Paulo", "(11)3333-4444", "SP",
                                  "111111111111", "DESTINATÁRIO / REMETENTE", "FULANO DE TAL", "123.456.789-09",
                                  "Rua A, 5 fundos"}),
              "");

    // Reads the file that pdfDoEvento has just left behind, so it must come before the next call
    // writes over it.
    const std::string meta = infoDoPdf(caminho("evento.pdf"), true);
    EXPECT_NE(meta.find("Evento - Nota fiscal nº 000.001.234"), std::string::npos) << meta;
    // The date is the document's own dEmi, 14/03/2024, and not the month in the event's key, which
    // is 05/24. The recipient's number keeps its bare digits here, while the box on the page
    // prints it with dots and dash.
    EXPECT_NE(meta.find("Número:000.001.234; Data de emissão: 14/03/2024; Destinatário: FULANO DE TAL; "
                        "CNPJ: 12345678909; Valor total: R$ 1.234,50"),
              std::string::npos)
        << meta;

    // Called only for the file it writes; the returned text isn't needed. The same event without a
    // document must leave no trace of a note in the metadata.
    pdfDoEvento(evento);
    const std::string semNota = infoDoPdf(caminho("evento.pdf"), true);
    EXPECT_EQ(semNota.find("Nota fiscal nº"), std::string::npos) << semNota;
    EXPECT_EQ(semNota.find("Número:"), std::string::npos) << semNota;
}

// pdffonts lists the fonts used in the file. Liberation Mono is the metric-compatible face for
// Courier New, and no Liberation Serif may remain, so every text has to follow the option.
TEST_F(Eventos, FontOptionsChangeTheTypeface)
{
    const std::string arquivo = caminho("courier.pdf");
    fonte.Nome = nfCourierNew;
    TfrlDANFeEventoRLRetrato::SalvarPDF(danfe, fonte, "", eventoDoTipo(teCancelamento), arquivo);
    const auto fontes = report::testing::runTool(QStringLiteral("pdffonts"), {QString::fromStdString(arquivo)}).output;
    EXPECT_TRUE(fontes.contains(QStringLiteral("LiberationMono"))) << fontes.toStdString();
    EXPECT_FALSE(fontes.contains(QStringLiteral("LiberationSerif"))) << fontes.toStdString();
}

// Derives from Eventos for its settings and fixed clock; only the sample of a voided number range
// is added.
class Inutilizacao : public Eventos {
protected:
    TinutNFe inutilizacao()
    {
        TinutNFe inut;
        inut.ID = "ID351122233300018155001000000010000000020";
        // The printed values are put in the authority's answer, not in the request: state 35, year
        // 24, and numbers 10 to 20, which come out as "10 a 20".
        TRetInutNFe& r = inut.RetInutNFe;
        r.tpAmb = taHomologacao;
        r.cStat = 102;
        r.xMotivo = "Inutilizacao de numero homologado";
        r.xJust = "Falha no sistema pulou a numeracao";
        r.cUF = 35;
        r.ano = 24;
        r.Modelo = 55;
        r.Serie = 1;
        r.nNFIni = 10;
        r.nNFFin = 20;
        r.dhRecbto = EncodeDateTime(2024, 5, 21, 14, 0, 1);
        r.nProt = "135240000055555";
        return inut;
    }
};

TEST_F(Inutilizacao, VoidingFromTheAuthoritysAnswer)
{
    danfe.Usuario = "MARIA";
    const std::string arquivo = caminho("inut.pdf");
    TfrmNFeDAInutRLRetrato::SalvarPDF(danfe, fonte, inutilizacao(), arquivo);
    const std::string texto = textoDoPdf(arquivo);
    EXPECT_EQ(foraDeOrdem(texto, {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E",
                                  "Não possui valor fiscal, simples representação do fato indicado abaixo.",
                                  "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", "INUTILIZAÇÃO DE NUMERAÇÃO",
                                  "ORGÃO", "AMBIENTE", "ANO", "MODELO", "SÉRIE", "NÚMERAÇÃO INUTILIZADA", "35",
                                  "HOMOLOGAÇÃO - SEM VALOR FISCAL", "24", "55", "1", "10 a 20", "STATUS",
                                  "Nº PROTOCOLO", "102 - Inutilizacao de numero homologado",
                                  "135240000055555 21/05/2024 14:00:01", "JUSTIFICATIVA",
                                  "Falha no sistema pulou a numeracao"}),
              "");
    // With Sistema empty only the user stands at the right of the footer.
    EXPECT_EQ(foraDeOrdem(texto, {"DATA E HORA DA IMPRESSÃO: 01/06/2024 08:00:00", "MARIA"}), "");
    // The separator belongs between two names, so with Sistema empty no dash may stand before the
    // user.
    EXPECT_EQ(texto.find(" - MARIA"), std::string::npos);
    // The line break right after the word shows that nothing follows it: without a document the
    // title has no note number.
    EXPECT_NE(infoDoPdf(arquivo).find("Title:           Inutilização\n"), std::string::npos);

    const struct {
        const char* sistema;
        const char* usuario;
        const char* direita;
    } rodapes[] = {{"", "MARIA", "MARIA"}, {" Quorvix ", "MARIA", "Quorvix - MARIA"}, {"Quorvix", "", "Quorvix"},
                   {"", "", ""}};
    // The function is static and can be checked without making a PDF. It trims the names, so "
    // Quorvix " gives "Quorvix - MARIA", and it writes the dash only when both names are there.
    for (const auto& r : rodapes)
        EXPECT_EQ(TfrmNFeDAInutRLRetrato::SistemaEUsuario(r.sistema, r.usuario), r.direita);
}

TEST_F(Inutilizacao, PdfTitleAndKeywordsWithTheDocument)
{
    TNFe nfe = nfceAutorizada();
    nfe.Dest.CNPJCPF = "11222333000181";
    nfe.Dest.xNome = "CLIENTE LTDA";
    const std::string arquivo = caminho("inut.pdf");
    TfrmNFeDAInutRLRetrato::SalvarPDF(danfe, fonte, inutilizacao(), arquivo, &nfe);
    const std::string meta = infoDoPdf(arquivo, true);
    EXPECT_NE(meta.find("Inutilização - Nota fiscal nº 000.001.234"), std::string::npos) << meta;
    EXPECT_NE(meta.find("Número:000.001.234; Data de emissão: 14/03/2024; Destinatário: CLIENTE LTDA; "
                        "CNPJ: 11222333000181"),
              std::string::npos)
        << meta;
    // The sample note does have a total, 58,50, but unlike the event's keywords these must leave
    // it out.
    EXPECT_EQ(meta.find("Valor total"), std::string::npos) << meta;

    // A name made only of blanks counts as no name: the call must fail with this message instead
    // of writing a file.
    EXPECT_EQ(mensagemDe([&] { TfrmNFeDAInutRLRetrato::SalvarPDF(danfe, fonte, inutilizacao(), " "); }),
              "Erro ao gerar PDF. Arquivo não informado");
}

}  // namespace
}  // namespace qvx::test
