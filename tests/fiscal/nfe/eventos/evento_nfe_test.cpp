// Event batches: the envEvento request against golden files and the official schemas, the
// identifiers and authors it derives, reading events and replies back, and the INI form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "evento_exemplos.h"
#include "fiscal/core/ssl/ssl_test_tools.h"
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"
#include "support/contem.h"
#include "support/schemas_oficiais.h"

namespace qvx {
namespace {

using test::chaveDeTeste;

// Reads in binary mode so that line endings arrive untouched. A file that cannot be opened gives
// an empty text, which the golden test checks for.
std::string lerArquivo(const std::filesystem::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

std::filesystem::path golden(const std::string& nome)
{
    // The folder comes from a macro set by the build, and the file is called after the example.
    return std::filesystem::path(QVX_EVENTOS_GOLDEN_DIR) / (nome + ".xml");
}

// Returns the unsigned request of an example. The result of GerarXML is handed over only to a
// caller that passes semAlertas; the others get the text whether or not there were alerts.
std::string escrito(const test::ExemploEvento& exemplo, bool* semAlertas = nullptr)
{
    TEventoNFe lote;
    test::prepararLote(lote, exemplo);
    const bool ok = lote.GerarXML();
    if (semAlertas)
        *semAlertas = ok;
    return lote.Gerador.ArquivoFormatoXML;
}

using test::contem;

// ---- the request

class LoteDeEvento : public ::testing::TestWithParam<test::ExemploEvento> {};

TEST_P(LoteDeEvento, WritesTheGoldenRequestWithoutAlerts)
{
    TEventoNFe lote;
    test::prepararLote(lote, GetParam());
    // GerarXML returns false when it collected alerts, so the list is printed to show which field
    // caused the failure.
    EXPECT_TRUE(lote.GerarXML()) << ::testing::PrintToString(lote.Gerador.ListaDeAlertas);
    const std::string esperado = lerArquivo(golden(GetParam().nome));
    // Checked first so that a missing golden file is reported by its path and not as one long text
    // difference.
    ASSERT_FALSE(esperado.empty()) << golden(GetParam().nome);
    EXPECT_EQ(lote.Gerador.ArquivoFormatoXML, esperado);
}

TEST_P(LoteDeEvento, SignedRequestMatchesTheOfficialSchema)
{
    const std::string pasta = test::pastaSchemasOficiais();
    // Examples without a published schema are skipped, not failed; the same happens below when the
    // schema folder is not available on the machine.
    if (GetParam().esquema.empty())
        GTEST_SKIP() << "Sem schema oficial para " << GetParam().nome;
    const std::string xsd = pasta + "/" + GetParam().esquema;
    if (pasta.empty() || !std::filesystem::is_regular_file(xsd))
        GTEST_SKIP() << "Schemas oficiais da NF-e ausentes (QVX_SCHEMAS_DIR=" << pasta << "): " << xsd
                     << " não verificado";
    auto ssl = test::facadeComCertificado();
    // The schema describes the signed request, so the batch has to be signed before validation.
    // The signature covers infEvento and is placed in evento.
    const std::string assinado = ssl->Assinar(escrito(GetParam()), "evento", "infEvento");
    std::string msg;
    EXPECT_TRUE(ssl->Validar(assinado, xsd, msg)) << msg;
}

// The example's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Eventos, LoteDeEvento, ::testing::ValuesIn(test::exemplosDeEvento()),
                         [](const auto& info) { return info.param.nome; });

TEST(EventoNFe, IdIsTypeKeyAndTwoDigitSequence)
{
    // Sequence 1 has to be padded to "01" while 10 stays as it is, which keeps the identifier at
    // 54 characters: "ID", 6 for the type, 44 for the key and 2 for the sequence.
    for (const auto& [sequencia, fim] : std::vector<std::pair<int, std::string>>{{1, "01"}, {10, "10"}}) {
        TEventoNFe lote;
        lote.Versao = "1.00";
        TInfEvento& e = lote.Evento.New().InfEvento;
        e.tpEvento = teCancelamento;
        e.chNFe = chaveDeTeste(55);
        e.nSeqEvento = sequencia;
        // The identifier is not set by the caller: GerarXML stores it in the event, where the
        // reference e sees it.
        lote.GerarXML();
        EXPECT_EQ(e.id, "ID110111" + e.chNFe + fim);
        EXPECT_TRUE(contem(lote.Gerador.ArquivoFormatoXML, "<infEvento Id=\"" + e.id + "\">"));
    }
}

TEST(EventoNFe, ShortKeyRaisesTheIdAlertButStillWrites)
{
    TEventoNFe lote;
    lote.Versao = "1.00";
    TInfEvento& e = lote.Evento.New().InfEvento;
    e.tpEvento = teCancelamento;
    // Cut to 40 of the 44 digits, so the identifier built from it is too short. The problem is
    // reported as an alert under HP07, and the XML is still written to its closing tag with the
    // short key in it.
    e.chNFe = chaveDeTeste(55).substr(0, 40);
    e.nSeqEvento = 1;
    EXPECT_FALSE(lote.GerarXML());
    const auto& alertas = lote.Gerador.ListaDeAlertas;
    EXPECT_TRUE(std::any_of(alertas.begin(), alertas.end(),
                            [](const std::string& a) { return contem(a, "HP07/ID") && contem(a, "ID de Evento inválido"); }))
        << ::testing::PrintToString(alertas);
    EXPECT_TRUE(contem(lote.Gerador.ArquivoFormatoXML, "<chNFe>" + e.chNFe + "</chNFe>"));
    EXPECT_TRUE(contem(lote.Gerador.ArquivoFormatoXML, "</envEvento>"));
}

TEST(EventoNFe, AuthorFromTheKeyIsTheCpfOfAnIndividualsSeriesButNotForTheRecipient)
{
    // The CPF is filled to 14 digits with "000" in the key's document field, and the series is
    // 920. CNPJ stays unset in both events, so the author has to come from the key: the issuer's
    // cancellation gets a CPF of 11 digits, while the recipient's event keeps all 14 in a CNPJ
    // element.
    const std::string chave = chaveDeTeste(55, 7, 920, "000" + test::kCPFValido);
    for (const auto& [tipo, autor] : std::vector<std::pair<TpcnTpEvento, std::string>>{
             {teCancelamento, "<CPF>" + test::kCPFValido + "</CPF>"},
             {teManifDestCiencia, "<CNPJ>000" + test::kCPFValido + "</CNPJ>"}}) {
        TEventoNFe lote;
        lote.Versao = "1.00";
        TInfEvento& e = lote.Evento.New().InfEvento;
        e.tpEvento = tipo;
        e.chNFe = chave;
        e.nSeqEvento = 1;
        lote.GerarXML();
        EXPECT_TRUE(contem(lote.Gerador.ArquivoFormatoXML, autor)) << lote.Gerador.ArquivoFormatoXML;
    }
}

TEST(EventoNFe, InvalidAuthorAndReferencedKeyBecomeAlerts)
{
    TEventoNFe lote;
    lote.Versao = "1.00";
    TInfEvento& e = lote.Evento.New().InfEvento;
    e.tpEvento = teCancSubst;
    e.chNFe = chaveDeTeste(65);
    // The valid number ends in 81; the changed last digit breaks the check digits.
    e.CNPJ = "11222333000182";
    e.nSeqEvento = 1;
    // Four digits cannot be an access key, so the referenced key has to raise its own alert next
    // to that of the CNPJ.
    e.detEvento.chNFeRef = "1234";
    EXPECT_FALSE(lote.GerarXML());
    const std::string alertas = ::testing::PrintToString(lote.Gerador.ListaDeAlertas);
    EXPECT_TRUE(contem(alertas, "HP10/CNPJ(CNPJ(MF)) - Conteúdo inválido")) << alertas;
    EXPECT_TRUE(contem(alertas, "Chave de NFe Refenciada inválida")) << alertas;
}

TEST(EventoNFe, NfceEpecWithoutConsumerWritesAmountsOnly)
{
    TEventoNFe lote;
    // Position 4 of the examples is the NFC-e EPEC.
    test::prepararLote(lote, test::exemplosDeEvento()[4]);
    // Only the state is cleared and the consumer's document stays filled in, which shows that an
    // empty UF is enough to leave out the whole dest element.
    lote.Evento[0].InfEvento.detEvento.dest.UF = "";
    lote.GerarXML();
    const std::string& xml = lote.Gerador.ArquivoFormatoXML;
    EXPECT_FALSE(contem(xml, "<dest>"));
    // The amounts follow IE directly and detEvento closes right after vICMS, so no vST is written
    // here.
    EXPECT_TRUE(contem(xml, "<IE>110042490114</IE><vNF>123.45</vNF><vICMS>22.22</vICMS></detEvento>")) << xml;
}

TEST(EventoNFe, FileNamesByType)
{
    TEventoNFe lote;
    lote.idLote = 7;
    lote.Evento.New().InfEvento.chNFe = chaveDeTeste(55);
    const std::string chave = lote.Evento[0].InfEvento.chNFe;
    // Corrections, cancellations and recipient events are named by the batch number, while EPEC
    // and the extension events are named by the document's key.
    EXPECT_EQ(lote.ObterNomeArquivo(teCCe), "7-cce.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(teCancSubst), "7-can-eve.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(teManifDestCiencia), "7-man-des.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(teEPECNFe), chave + "-ped-epec.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(teCanPedProrrog2), chave + "-can-prorr.xml");
    try {
        // A type without a file name rule throws; FAIL() is reached only if it does not.
        lote.ObterNomeArquivo(teEncerramento);
        FAIL() << "sem exceção";
    } catch (const EventoException& e) {
        EXPECT_STREQ(e.what(), "Obter nome do arquivo de Evento não Implementado!");
    }
}

// ---- reading back

TEST(EventoNFe, WrittenEpecReadsBackWithEveryField)
{
    // Position 3 is the NF-e EPEC, the example with the most fields in detEvento.
    const std::string xml = escrito(test::exemplosDeEvento()[3]);
    TEventoNFe lido;
    EXPECT_TRUE(lido.LerXMLFromString(xml));
    ASSERT_EQ(lido.Evento.Count(), 1);
    const TInfEvento& e = lido.Evento[0].InfEvento;
    EXPECT_EQ(e.id, "ID110140" + chaveDeTeste(55) + "01");
    EXPECT_EQ(e.cOrgao(), 91);
    EXPECT_EQ(e.tpAmb, taHomologacao);
    // The example was filled with a punctuated CNPJ; only the digits survive the trip.
    EXPECT_EQ(e.CNPJ, test::kCNPJEmitente);
    EXPECT_EQ(e.tpEvento, teEPECNFe);
    EXPECT_EQ(e.dhEvento, EncodeDateTime(2026, 12, 15, 10, 30, 0));
    EXPECT_EQ(e.versaoEvento, "1.00");
    const TDetEvento& d = e.detEvento;
    EXPECT_EQ(d.descEvento, "EPEC");
    EXPECT_EQ(d.cOrgaoAutor, 35);
    EXPECT_EQ(d.verAplic, "Quorvix 1.0");
    EXPECT_EQ(d.dhEmi, EncodeDateTime(2026, 12, 15, 10, 25, 0));
    EXPECT_EQ(d.tpNF, tnSaida);
    EXPECT_EQ(d.IE, "110042490114");
    EXPECT_EQ(d.dest.UF, "RJ");
    EXPECT_EQ(d.dest.CNPJCPF, test::kCPFValido);
    EXPECT_EQ(d.dest.IE, "");
    EXPECT_EQ(d.vNF, Amount::fromRaw(1234500));
    // The example holds raw 222210, that is 22.221. The XML says 22.22, so 222200 comes back and
    // the last decimal is lost.
    EXPECT_EQ(d.vICMS, Amount::fromRaw(222200));  // written with two decimals
}

TEST(EventoNFe, ReadEventWithoutCondUsoGetsTheStandardTextAndKeyGivesTheBody)
{
    std::string xml = escrito(test::exemplosDeEvento()[0]);
    // The 11 is the length of the closing tag, so the element is removed as a whole.
    const std::size_t inicio = xml.find("<xCondUso>"), fim = xml.find("</xCondUso>") + 11;
    xml.erase(inicio, fim - inicio);
    const std::size_t orgao = xml.find("<cOrgao>35</cOrgao>");
    // Erases exactly the 19 characters of the element searched for above, so that the reader finds
    // no cOrgao and has to take the first two digits of the key, 35.
    xml.erase(orgao, 19);
    TEventoNFe lido;
    lido.LerXMLFromString(xml);
    EXPECT_EQ(lido.Evento[0].InfEvento.detEvento.xCondUso(), TDetEvento::kCondUsoPadrao);
    EXPECT_EQ(lido.Evento[0].InfEvento.cOrgao(), 35);  // from the key
    EXPECT_EQ(TDetEvento::kCondUsoPadrao.size(), 525u);
}

// Builds one item of a reply. The protocol number also forms the Id, so the items can be told
// apart in their XML, and extra is placed last inside infEvento for the elements that only some
// replies have.
std::string retEvento(const std::string& chave, int cStat, const std::string& nProt, const std::string& extra = {})
{
    return "<retEvento versao=\"1.00\"><infEvento Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic>"
           "<cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Evento registrado e vinculado a NF-e"
           "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento>"
           "<nSeqEvento>1</nSeqEvento><CPFDest>11144477735</CPFDest><dhRegEvento>2026-12-15T10:31:02-03:00"
           "</dhRegEvento><nProt>" + nProt + "</nProt>" + extra + "</infEvento></retEvento>";
}

TEST(RetEventoNFe, ReplyWithTwoItemsKeepsOrderAndEachItsOwnXml)
{
    const std::string k1 = chaveDeTeste(65, 1), k2 = chaveDeTeste(65, 2);
    TRetEventoNFe ret;
    // The batch and its items repeat element names with different values: the batch has cStat 128
    // and verAplic SP_EVENTOS_PL, the items 135 or 573 and SP_EVENTOS. A reader that mixed the two
    // levels would fail the checks below.
    ret.Leitor.Arquivo = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnvEvento versao=\"1.00\" "
                         "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>42</idLote><tpAmb>2</tpAmb>"
                         "<verAplic>SP_EVENTOS_PL</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
                         "<xMotivo>Lote de Evento Processado</xMotivo>" +
                         retEvento(k1, 135, "135260000000001") +
                         retEvento(k2, 573, "135260000000002",
                                   "<chNFePend>" + k1 + "</chNFePend><chNFePend>" + k2 + "</chNFePend>") +
                         "</retEnvEvento>";
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, "1.00");
    EXPECT_EQ(ret.idLote, 42);
    EXPECT_EQ(ret.cStat, 128);
    EXPECT_EQ(ret.verAplic, "SP_EVENTOS_PL");
    EXPECT_EQ(ret.xMotivo, "Lote de Evento Processado");
    ASSERT_EQ(ret.retEvento.Count(), 2);
    const TRetInfEvento& a = ret.retEvento[0].RetInfEvento;
    const TRetInfEvento& b = ret.retEvento[1].RetInfEvento;
    EXPECT_EQ(a.chNFe, k1);
    EXPECT_EQ(a.cStat, 135);
    EXPECT_EQ(a.nProt, "135260000000001");
    EXPECT_EQ(a.tpEvento, teCancelamento);
    // The reply names the recipient by CPFDest, yet the value lands in CNPJDest, which holds
    // either kind of document.
    EXPECT_EQ(a.CNPJDest, "11144477735");
    EXPECT_EQ(a.dhRegEvento, EncodeDateTime(2026, 12, 15, 10, 31, 2));
    EXPECT_EQ(a.chNFePend.Count(), 0);
    EXPECT_EQ(b.chNFe, k2);
    EXPECT_EQ(b.cStat, 573);
    // Pending keys are collected per item: the first reply has none and the second has two, in the
    // order of the text.
    ASSERT_EQ(b.chNFePend.Count(), 2);
    EXPECT_EQ(b.chNFePend[1].ChavePend, k2);
    // Each item keeps the slice from its own infEvento opening tag to its closing tag, so the
    // second must not contain the first one's protocol number.
    EXPECT_TRUE(a.XML.starts_with("<infEvento Id=\"ID135260000000001\">")) << a.XML;
    EXPECT_TRUE(a.XML.ends_with("</infEvento>")) << a.XML;
    EXPECT_TRUE(contem(b.XML, k2));
    EXPECT_FALSE(contem(b.XML, "135260000000001"));
}

TEST(RetEventoNFe, TextWithoutEventOrReplyIsFalse)
{
    TRetEventoNFe ret;
    // A processed document is well-formed XML but neither an event nor a reply, so LerXml returns
    // false and adds nothing.
    ret.Leitor.Arquivo = "<nfeProc><NFe/></nfeProc>";
    EXPECT_FALSE(ret.LerXml());
    EXPECT_EQ(ret.retEvento.Count(), 0);
}

TEST(EventoNFe, ProcessedSignedEventReadTwiceAppendsAndRewritesItsSignature)
{
    auto ssl = test::facadeComCertificado();
    const std::string enviado = escrito(test::exemplosDeEvento()[1]);
    const std::string assinado = ssl->Assinar(enviado, "evento", "infEvento");
    // Cuts the signed evento out of the batch, closing tag included (9 characters), to wrap it
    // together with a reply in procEventoNFe.
    const std::size_t inicio = assinado.find("<evento "), fim = assinado.find("</evento>") + 9;
    const std::string evento = assinado.substr(inicio, fim - inicio);
    const std::string proc = "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + evento +
                             retEvento(chaveDeTeste(65), 135, "135260000000009") + "</procEventoNFe>";

    TEventoNFe lote;
    EXPECT_TRUE(lote.LerXMLFromString(proc));
    // Reading does not empty the list, so the same text read twice gives two events.
    EXPECT_TRUE(lote.LerXMLFromString(proc));
    ASSERT_EQ(lote.Evento.Count(), 2);
    const TInfEventoCollectionItem& item = lote.Evento[1];
    // The request and its reply are read into the same item, side by side in InfEvento and
    // RetInfEvento.
    EXPECT_EQ(item.InfEvento.detEvento.xJust, "Venda cancelada a pedido do cliente");
    EXPECT_EQ(item.RetInfEvento.nProt, "135260000000009");
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    // The signature refers to the signed element by "#" and its identifier.
    EXPECT_EQ(item.signature.URI, "#" + item.InfEvento.id);
    EXPECT_FALSE(item.signature.SignatureValue.empty());

    // Written again, the event carries the signature it was read with.
    lote.Evento.Delete(0);
    lote.idLote = 42;
    lote.Versao = "1.00";
    lote.GerarXML();
    const std::string reescrito = lote.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(contem(reescrito, "</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
    EXPECT_TRUE(contem(reescrito, "<SignatureValue>" + item.signature.SignatureValue + "</SignatureValue>"));
    std::string saida;
    const std::string arquivo = test::arquivoTemporario("reescrito.xml", reescrito);
    // Needs the xmlsec1 program on the machine. The --id-attr option declares Id as the identifier
    // of infEvento; without it the "#ID..." reference of the signature could not be resolved. An
    // exit code of 0 means that the rewritten event still matches its signature, so writing has to
    // reproduce the signed content.
    EXPECT_EQ(test::executar({"xmlsec1", "--verify", "--trusted-pem", test::TestPki::instance().caPem,
                              "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infEvento", arquivo},
                             &saida),
              0)
        << saida;
}

// ---- the INI form

TEST(EventoNFeIni, ListEndsAtTheFirstMissingNumberAndCCeForcesTheType)
{
    // Section 002 is missing, so reading stops after 001 and the event in 003 is not loaded.
    const std::string ini = "[EVENTO]\nidLote=15\n"
                            "[EVENTO001]\nchNFe=" + chaveDeTeste(55) + "\ncOrgao=35\nCNPJ=11222333000181\n"
                            "dhEvento=15/12/2026 10:30:00\ntpEvento=110111\nnProt=135260000012345\n"
                            "xJust=Venda cancelada a pedido do cliente\n"
                            "[EVENTO003]\nchNFe=" + chaveDeTeste(55, 3) + "\ntpEvento=110111\n";
    TEventoNFe lote;
    // Put there to show that loading an INI replaces the events already in the batch, unlike
    // reading XML.
    lote.Evento.New();
    EXPECT_TRUE(lote.LerFromIni(ini, false));
    EXPECT_EQ(lote.idLote, 15);
    ASSERT_EQ(lote.Evento.Count(), 1);
    const TInfEvento& e = lote.Evento[0].InfEvento;
    EXPECT_EQ(e.tpEvento, teCancelamento);
    // The INI gives no sequence, version, verAplic or xCondUso; these four checks are the defaults
    // used in their place.
    EXPECT_EQ(e.nSeqEvento, 1);
    EXPECT_EQ(e.versaoEvento, "1.00");
    EXPECT_EQ(e.dhEvento, EncodeDateTime(2026, 12, 15, 10, 30, 0));
    EXPECT_EQ(e.detEvento.nProt, "135260000012345");
    EXPECT_EQ(e.detEvento.verAplic, "1.0");
    EXPECT_EQ(e.detEvento.xCondUso(), TDetEvento::kCondUsoPadrao);

    // With true as second argument the event becomes a CCe even though the text says
    // tpEvento=110111.
    EXPECT_TRUE(lote.LerFromIni(ini, true));
    EXPECT_EQ(lote.Evento[0].InfEvento.tpEvento, teCCe);
}

TEST(EventoNFeIni, EpecTakesItsFieldsAndTheSharedRecipient)
{
    // The batch number is given under CCE here, which is accepted in place of the EVENTO section.
    // DEST has no number because its recipient serves both events.
    const std::string ini = "[CCE]\nidLote=8\n"
                            "[EVENTO001]\nchNFe=" + chaveDeTeste(55) + "\ntpEvento=110140\ncOrgaoAutor=35\n"
                            "dhEmi=2026-12-15T10:25:00\ntpNF=0\nIE=110042490114\nvNF=123,456\nvICMS=22.22\n"
                            "[EVENTO002]\nchNFe=" + chaveDeTeste(55, 9) + "\ntpEvento=110140\n"
                            "[DEST]\nDestUF=RJ\nDestCNPJCPF=11144477735\nDestIE=ISENTO\n";
    TEventoNFe lote;
    lote.LerFromIni(ini, false);
    EXPECT_EQ(lote.idLote, 8);
    ASSERT_EQ(lote.Evento.Count(), 2);
    const TDetEvento& d = lote.Evento[0].InfEvento.detEvento;
    EXPECT_EQ(d.cOrgaoAutor, 35);
    // Not in the text: the issuing company is the default author.
    EXPECT_EQ(d.tpAutor, taEmpresaEmitente);
    EXPECT_EQ(d.tpNF, tnEntrada);
    EXPECT_EQ(d.dhEmi, EncodeDateTime(2026, 12, 15, 10, 25, 0));
    // A comma is read as the decimal separator, so "123,456" is 123.456 and not a number in the
    // thousands; vICMS shows that a point works too.
    EXPECT_EQ(d.vNF, Amount::fromRaw(1234560));
    EXPECT_EQ(d.vICMS, Amount::fromRaw(222200));
    EXPECT_EQ(d.vST, Amount());
    EXPECT_EQ(lote.Evento[1].InfEvento.detEvento.dest.UF, "RJ");
    EXPECT_EQ(lote.Evento[1].InfEvento.detEvento.dest.IE, "ISENTO");
    // The second event has no tpNF and falls back to tnSaida, while the 0 given in the first means
    // tnEntrada.
    EXPECT_EQ(lote.Evento[1].InfEvento.detEvento.tpNF, tnSaida);
}

TEST(EventoNFeIni, FileNameIsReadAndBadTextsFailInPortuguese)
{
    // LerFromIni takes either the text itself or the name of a file. The file also has Windows
    // line endings, which must not end up in the key or the type.
    const std::string caminho = test::arquivoTemporario("eventos.ini", "[EVENTO001]\r\nchNFe=" + chaveDeTeste(55) +
                                                                           "\r\ntpEvento=210210\r\n");
    TEventoNFe lote;
    EXPECT_TRUE(lote.LerFromIni(caminho, false));
    ASSERT_EQ(lote.Evento.Count(), 1);
    EXPECT_EQ(lote.Evento[0].InfEvento.tpEvento, teManifDestCiencia);
    // Without a batch section the number is 0.
    EXPECT_EQ(lote.idLote, 0);

    // A text that is neither INI nor a file name gets the general message, while one that looks
    // like a path is reported as a file not found.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"", "String INI informada não é válida."},
        {"<evento/>", "String INI informada não é válida."},
        {"/nao/existe/eventos.ini", "Arquivo: /nao/existe/eventos.ini não encontrado."},
    };
    for (const auto& [texto, mensagem] : casos) {
        try {
            lote.LerFromIni(texto, false);
            ADD_FAILURE() << "sem exceção para " << texto;
        } catch (const EventoException& e) {
            EXPECT_EQ(e.what(), mensagem);
        }
        // The failed load must leave the event read from the file in place, so the list may be
        // replaced only once the new content has been accepted.
        EXPECT_EQ(lote.Evento.Count(), 1) << "os eventos anteriores ficam quando o INI não carrega";
    }

    // A malformed date-time in the second event: an error, and the batch as it was.
    const std::string comDataRuim = "[EVENTO001]\nchNFe=" + chaveDeTeste(55, 5) + "\n[EVENTO002]\nchNFe=" +
                                    chaveDeTeste(55, 6) + "\ndhEvento=31/02/2026 10:00:00\n";
    // A bad date is reported by another exception type than the loading errors above, so a caller
    // that catches EventoException alone may not see it.
    EXPECT_THROW(lote.LerFromIni(comDataRuim, false), std::invalid_argument);
    ASSERT_EQ(lote.Evento.Count(), 1);
    EXPECT_EQ(lote.Evento[0].InfEvento.tpEvento, teManifDestCiencia);
}

TEST(InfEvento, Descriptions)
{
    TInfEvento e;
    e.tpEvento = teCancSubst;
    // DescEvento gives the text without accents, as this type shows, and an empty text for a type
    // it does not know.
    EXPECT_EQ(e.DescEvento(), "Cancelamento por substituicao");
    EXPECT_EQ(e.TipoEvento(), "110112");
    e.tpEvento = teEncerramento;
    EXPECT_EQ(e.DescEvento(), "Encerramento");
    e.tpEvento = teGTV;
    EXPECT_EQ(e.DescEvento(), "");
    // The static description is a separate table that can be asked without an event; an unknown
    // type gives "Não Definido" there instead of an empty text.
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teCCe), "CARTA DE CORREÇÃO ELETRÔNICA");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teCTeCancelado), "CT-e Cancelado");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teGTV), "Não Definido");
}

}  // namespace
}  // namespace qvx
