// The distribution of documents over mutual TLS to the loopback authority: the request by
// NSU, key or last NSU checked against the official schemas, and replies whose entries are
// real gzip and Base64 of document files, unpacked, summarised and saved in the download
// folders; the damaged, unknown and oversized entries that end a run without a file; the
// caller's paging by last NSU.

#include <gtest/gtest.h>

#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/gzip_util.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "support/contem.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

// The reply envelope, the checked request body and the action header all use this one address, so
// a change here moves the fake reply and the expectations together.
constexpr const char* kDistribuicaoWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe";
// The party that asks for documents. It is also the recipient inside nfeProc, yet the saved files
// are expected under the supplier's folder, not under this number.
constexpr const char* kInteressado = "11222333000181";
// Issuer of all the fixture documents and part of each access key, and so the folder name expected
// under Docs.
constexpr const char* kFornecedor = "99888777000166";

// Only the number varies, so calling it again with the same number rebuilds the same key. The
// tests rely on this to work out expected file names instead of storing them.
std::string chave(int numero)
{
    return GerarChaveAcesso(35, EncodeDate(2024, 3, 9), kFornecedor, 1, numero, 1, 12345678, 55);
}

// The summary carries no XML declaration on purpose: the test of the saved files expects one in
// front of it, so it has to be added on the way. Its values map to typed fields, for example tpNF
// 1 to tnSaida and cSitNFe 1 to snAutorizado.
std::string resNFe(const std::string& ch)
{
    return "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + ch + "</chNFe><CNPJ>" +
           kFornecedor + "</CNPJ><xNome>Fornecedor Alfa</xNome><IE>110042490114</IE><dhEmi>2024-03-10T09:00:00-03:00"
           "</dhEmi><tpNF>1</tpNF><vNF>150.00</vNF><digVal>ZGlnZXN0</digVal><dhRecbto>2024-03-10T09:01:00-03:00"
           "</dhRecbto><nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// There is no Id attribute here, so the expected file name has to come from the fields: type
// 110111, then the key, then the sequence 1 written as 01.
std::string resEvento(const std::string& ch)
{
    return "<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>35</cOrgao><CNPJ>" +
           std::string(kFornecedor) + "</CNPJ><chNFe>" + ch + "</chNFe><dhEvento>2024-03-11T08:00:00-03:00</dhEvento>"
           "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento><dhRecbto>"
           "2024-03-11T08:00:03-03:00</dhRecbto><nProt>135240000000002</nProt></resEvento>";
}

// A processed NF-e of the older layout: an emission date without time, cancelled since.
std::string nfeProc(const std::string& ch)
{
    // The name occurs twice, for issuer and recipient, and the summary must take the issuer's. No
    // field states the situation directly; the protocol's cStat 101 is what makes it snCancelado.
    // The accented recipient name shows whether UTF-8 text survives unpacking and saving.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"3.10\" xmlns=\"http://www.portalfiscal.inf.br/"
           "nfe\"><NFe><infNFe Id=\"NFe" + ch + "\" versao=\"3.10\"><ide><cUF>35</cUF><dEmi>2024-03-09</dEmi><tpNF>1"
           "</tpNF></ide><emit><CNPJ>" + kFornecedor + "</CNPJ><xNome>Fornecedor Beta</xNome><IE>111222333444</IE>"
           "</emit><dest><CNPJ>" + kInteressado + "</CNPJ><xNome>Nós Ltda</xNome></dest><total><ICMSTot><vNF>89.90"
           "</vNF></ICMSTot></total></infNFe></NFe><protNFe versao=\"3.10\"><infProt><tpAmb>2</tpAmb><chNFe>" + ch +
           "</chNFe><dhRecbto>2024-03-09T10:00:00-03:00</dhRecbto><nProt>135240000000003</nProt><digVal>YmV0YQ=="
           "</digVal><cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo></infProt></protNFe>"
           "</nfeProc>";
}

// The same number fills nItem and nItemDue, while the quantity is independent, so item 2 with
// quantity 5 can't pass if the two fields are swapped.
std::string itemAverbado(int nItem, int qItem)
{
    return "<itensAverbados><dhEmbarque>2024-03-12T08:00:00-03:00</dhEmbarque><dhAverbacao>2024-03-12T09:00:00-03:00"
           "</dhAverbacao><nDue>24BR0000000001</nDue><nItem>" + std::to_string(nItem) + "</nItem><nItemDue>" +
           std::to_string(nItem) + "</nItemDue><qItem>" + std::to_string(qItem) + "</qItem><motAlteracao>1"
           "</motAlteracao></itensAverbados>";
}

// An export registration of two items.
std::string procEventoNFe(const std::string& ch)
{
    // Two infEvento elements with different Ids sit in this text, one in the event and one in its
    // reply. The file name and the event's Id come from the first; status 135, protocol and
    // xEvento come from the second.
    return "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\">"
           "<infEvento Id=\"ID790700" + ch + "01\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>" + kFornecedor +
           "</CNPJ><chNFe>" + ch + "</chNFe><dhEvento>2024-03-12T11:00:00-03:00</dhEvento><tpEvento>790700</tpEvento>"
           "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Averbação "
           "para Exportação</descEvento><tpAutor>5</tpAutor><verAplic>AN_1</verAplic>" + itemAverbado(1, 10) +
           itemAverbado(2, 5) + "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento Id=\"ID891240"
           "000000004\"><tpAmb>2</tpAmb><verAplic>AN_1</verAplic><cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento "
           "registrado e vinculado a NF-e</xMotivo><chNFe>" + ch + "</chNFe><tpEvento>790700</tpEvento><xEvento>"
           "Averbação</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2024-03-12T11:00:05-03:00</dhRegEvento>"
           "<nProt>891240000000004</nProt></infEvento></retEvento></procEventoNFe>";
}

// Builds a whole SOAP reply around the given status and NSU values, which are copied as given,
// padded or not. With empty entradas the loteDistDFeInt element is left out altogether, not sent
// empty, which is the form used for the replies with status 137 and 656.
std::string retDistDFeInt(int cStat, const std::string& xMotivo, const std::string& ultNSU, const std::string& maxNSU,
                          const std::string& entradas)
{
    return respostaSoap(kDistribuicaoWsdl,
                        "<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>1.4.0</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
                            "</xMotivo><dhResp>2024-03-14T10:16:00-03:00</dhResp><ultNSU>" + ultNSU + "</ultNSU>"
                            "<maxNSU>" + maxNSU + "</maxNSU>" + (entradas.empty() ? "" : "<loteDistDFeInt>" +
                            entradas + "</loteDistDFeInt>") + "</retDistDFeInt>",
                        "nfeDistDFeInteresseResult");
}

// Adds to the authority fixture the folder options that the expected paths depend on, and helpers
// to pack an entry, validate a request and list the saved documents.
class Distribuicao : public AutoridadeDeTeste {
protected:
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested again
        // here before nfe is used.
        if (IsSkipped())
            return;
        auto& configuracoes = nfe->Configuracoes();
        configuracoes.Geral().SetModeloDF(moNFe);
        auto& arquivos = configuracoes.Arquivos();
        // These options together shape the expected paths, for example
        // Docs/99888777000166/202403/Down for a summary. The document and event dates all fall in
        // March 2024, hence the single month folder.
        arquivos.SepararPorCNPJ = true;
        arquivos.SetSepararPorMes(true);
        arquivos.AdicionarLiteral = true;
        arquivos.EmissaoPathNFe = true;
        // Event files are written only while this is on; another test turns it off and finds just
        // the NF-e summary on disk.
        arquivos.SalvarEvento = true;
    }

    // The entry as the authority packs it: the file through `gzip -c` and `base64 -w0`.
    std::string docZip(const std::string& nsu, const std::string& schema, const std::string& documento)
    {
        // Each call overwrites the same file. That does no harm because the packed text is
        // returned before the next call, so several entries can be joined in one expression.
        gravar("entrada.xml", documento);
        std::string base64;
        // The path is passed as $0 of the shell script, so it needs no quoting of its own. The
        // system tools do the packing, which keeps the unpacking code from being checked against
        // its own counterpart. EXPECT is used because ASSERT can't return from a function with a
        // result.
        EXPECT_EQ(runProgram({"sh", "-c", "gzip -c \"$0\" | base64 -w0", caminho("entrada.xml")}, &base64), 0);
        return "<docZip NSU=\"" + nsu + "\" schema=\"" + schema + "\">" + base64 + "</docZip>";
    }

    // Empty when the official schema of `xsd` accepts the distDFeInt of the last request.
    std::string ultimoPedidoRecusadoPor(const std::string& xsd)
    {
        // Needs at least one request already received. The schema describes distDFeInt alone, so
        // the element is cut out of the SOAP envelope first.
        const std::string corpo = corpos().back();
        const std::size_t inicio = corpo.find("<distDFeInt");
        const std::size_t fim = corpo.find("</distDFeInt>");
        // The 13 is the length of the closing tag, so the cut ends just after it and the file
        // holds one complete element.
        gravar("pedido.xml", corpo.substr(inicio, fim + 13 - inicio));
        return schemaRecusadoPor(xsd, caminho("pedido.xml"));
    }

    // The documents saved from distribution replies, relative to the program folder.
    std::vector<std::string> documentosGravados() const
    {
        // Keeps only files with one of the four document endings, so saved requests and replies
        // don't count. The endings exclude each other, hyphen and letter case included, so no file
        // is listed twice.
        std::vector<std::string> gravados;
        for (const std::string& arquivo : arquivosGravados())
            for (const char* fim : {"-resNFe.xml", "-resEventoNFe.xml", "-nfe.xml", "-procEventoNFe.xml"})
                if (arquivo.ends_with(fim))
                    gravados.push_back(std::filesystem::relative(arquivo, pasta_).string());
        // Sorting makes the result independent of the order in which the folders are read, so
        // callers must write their expected lists in sorted path order.
        std::sort(gravados.begin(), gravados.end());
        return gravados;
    }
};

// Runs each combination of arguments against a reply of nothing found, then looks at what was
// sent. Precedence shows in the cases: an NSU wins over a key, and the last NSU is used when both
// are empty.
TEST_F(Distribuicao, RequestByNsuKeyOrLastNsuIsValidForItsVersion)
{
    // A cUFAutor of 0 stands for no state and must leave the element out. The field trecho is the
    // fragment that the request must contain.
    struct Caso {
        const char* nome;
        int cUFAutor;
        std::string CNPJCPF, ultNSU, NSU, chNFe;
        std::string trecho;
    };
    // NSU values are padded to 15 digits, so 123 becomes 000000000000123, and text that is no
    // number, such as ABC, becomes fifteen zeros. An 11-digit number goes into a CPF element in
    // place of CNPJ.
    const Caso casos[] = {
        {"NSU", 35, kInteressado, "", "123", "", "<consNSU><NSU>000000000000123</NSU></consNSU></distDFeInt>"},
        {"non-numeric last NSU", 35, kInteressado, "ABC", "", "",
         "<distNSU><ultNSU>000000000000000</ultNSU></distNSU></distDFeInt>"},
        {"NSU before key", 35, kInteressado, "", "7", chave(1), "<consNSU><NSU>000000000000007</NSU></consNSU>"},
        {"key", 35, kInteressado, "", "", chave(1), "<consChNFe><chNFe>" + chave(1) + "</chNFe></consChNFe>"},
        {"CPF, no state", 0, "12345678909", "41", "", "",
         "<tpAmb>2</tpAmb><CPF>12345678909</CPF><distNSU><ultNSU>000000000000041</ultNSU>"},
    };
    for (const Caso& caso : casos) {
        // One reply is queued for each call. Status 137 with no entries still makes the call
        // return true, so the loop can concentrate on the request.
        sefaz->enqueue(200, retDistDFeInt(137, "Nenhum documento localizado", "0", "0", ""));
        EXPECT_TRUE(nfe->DistribuicaoDFe(caso.cUFAutor, caso.CNPJCPF, caso.ultNSU, caso.NSU, caso.chNFe)) << caso.nome;
        const std::string corpo = corpos().back();
        EXPECT_TRUE(contem(corpo, caso.trecho)) << caso.nome << "\n" << corpo;
        // Comparing two booleans checks both directions: the element is there for state 35 and
        // missing for the case with 0.
        EXPECT_EQ(contem(corpo, "<cUFAutor>35</cUFAutor>"), caso.cUFAutor == 35) << caso.nome;
        // Wrapping the literal in std::string compares text, not pointers. The case that passes
        // both an NSU and a key must not contain consChNFe.
        EXPECT_EQ(contem(corpo, "consChNFe"), caso.nome == std::string("key")) << caso.nome;
        EXPECT_EQ(ultimoPedidoRecusadoPor("distDFeInt_v1.01.xsd"), "") << caso.nome;
    }
    // The last body is that of the CPF case, but the envelope around the request doesn't depend on
    // the arguments, so it is checked once after the loop.
    EXPECT_TRUE(contem(corpos().back(), "<soap12:Body><nfeDistDFeInteresse xmlns=\"" + std::string(kDistribuicaoWsdl) +
                                            "\"><nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                            "versao=\"1.01\">"));
    EXPECT_FALSE(contem(corpos().back(), "Header"));
    EXPECT_TRUE(contem(sefaz->requests().back().headers,
                       "action=\"" + std::string(kDistribuicaoWsdl) + "/nfeDistDFeInteresse\""));
    EXPECT_EQ(sefaz->requests().back().path, "/ws/AN/NFeDistribuicaoDFe");

    // An installation whose schemas stop at the first version of the layout.
    std::filesystem::create_directories(caminho("Schemas100"));
    // Only the 1.00 schema is copied, so the folder offers no 1.01. The request must then announce
    // 1.00, which shows that its version follows the schemas found in the configured folder.
    std::filesystem::copy_file(pastaSchemas() + "/distDFeInt_v1.00.xsd", caminho("Schemas100/distDFeInt_v1.00.xsd"));
    nfe->Configuracoes().Arquivos().SetPathSchemas(caminho("Schemas100"));
    sefaz->enqueue(200, retDistDFeInt(137, "Nenhum documento localizado", "0", "0", ""));
    EXPECT_TRUE(nfe->DistribuicaoDFePorNSU(35, kInteressado, "123"));
    EXPECT_TRUE(contem(corpos().back(), "versao=\"1.00\"><tpAmb>2</tpAmb>"));
    EXPECT_EQ(ultimoPedidoRecusadoPor("distDFeInt_v1.00.xsd"), "");
}

// One reply carries one entry of each kind, and the test follows them through three results: the
// list of names, the files on disk and the typed fields of the reply object.
TEST_F(Distribuicao, EntriesAreUnpackedSummarisedAndSavedInTheirFolders)
{
    const std::string k1 = chave(1);
    const std::string k2 = chave(2);
    sefaz->enqueue(200, retDistDFeInt(138, "Documento(s) localizado(s)", "000000000000104", "000000000000104",
                                      docZip("000000000000101", "resNFe_v1.01.xsd", resNFe(k1)) +
                                          docZip("000000000000102", "resEvento_v1.01.xsd", resEvento(k1)) +
                                          docZip("000000000000103", "procNFe_v3.10.xsd", nfeProc(k2)) +
                                          docZip("000000000000104", "procEventoNFe_v1.00.xsd", procEventoNFe(k2))));
    TDistribuicaoDFe& distribuicao = nfe->WebServices().DistribuicaoDFe;
    // The question starts after NSU 100, and the queued entries are 101 to 104. ASSERT stops here
    // on failure, since everything below reads the result of this call.
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, kInteressado, "100"));

    const std::string evento1 = "110111" + k1 + "01";
    const std::string evento2 = "790700" + k2 + "01";
    // The list holds bare file names in the order of the entries, unlike the next list, which
    // holds paths in sorted order.
    EXPECT_EQ(distribuicao.ListaArqs, (std::vector<std::string>{k1 + "-resNFe.xml", evento1 + "-resEventoNFe.xml",
                                                                 k2 + "-nfe.xml", evento2 + "-procEventoNFe.xml"}));
    // Built from the issuer's number although the query was made for the other party.
    const std::string pasta = std::string("Docs/") + kFornecedor;
    // Sorted by path: Down comes before Evento, and AverbacaoExportacao before Cancelamento, so
    // the events appear in the opposite order to the reply.
    EXPECT_EQ(documentosGravados(),
              (std::vector<std::string>{pasta + "/202403/Down/" + k1 + "-resNFe.xml",
                                        pasta + "/202403/Down/" + k2 + "-nfe.xml",
                                        pasta + "/202403/Evento/AverbacaoExportacao/" + evento2 + "-procEventoNFe.xml",
                                        pasta + "/202403/Evento/Cancelamento/" + evento1 + "-resEventoNFe.xml"}));
    // The packed summary had no declaration, so the one at the start of this file was added before
    // saving.
    const std::string resumo = ler(caminho(pasta + "/202403/Down/" + k1 + "-resNFe.xml"));
    EXPECT_TRUE(resumo.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe ")) << resumo;
    EXPECT_TRUE(contem(ler(caminho(pasta + "/202403/Down/" + k2 + "-nfe.xml")), "<xNome>Nós Ltda</xNome>"));

    TRetDistDFeInt& resposta = distribuicao.retDistDFeInt();
    EXPECT_EQ(resposta.cStat, 138);
    EXPECT_EQ(resposta.ultNSU, "000000000000104");
    // The reply says 10:16 with offset -03:00, and the expected value is the same clock time, with
    // no shift to UTC.
    EXPECT_EQ(resposta.dhResp, EncodeDateTime(2024, 3, 14, 10, 16, 0));
    // Must hold before the entries are read by index.
    ASSERT_EQ(resposta.docZip.Count(), 4);

    const TdocZipCollectionItem& resumoNFe = resposta.docZip[0];
    EXPECT_EQ(resumoNFe.NSU, "000000000000101");
    EXPECT_EQ(resumoNFe.schema, schresNFe);
    EXPECT_EQ(resumoNFe.resDFe.chDFe, k1);
    EXPECT_EQ(resumoNFe.resDFe.CNPJCPF, kFornecedor);
    // Amount keeps four decimal places in its raw integer, so 150.00 is 1,500,000; by the same
    // scale the 89.90 below is 899,000.
    EXPECT_EQ(resumoNFe.resDFe.vNF, Amount::fromRaw(1'500'000));
    EXPECT_EQ(resumoNFe.resDFe.tpNF, tnSaida);
    EXPECT_EQ(resumoNFe.resDFe.cSitDFe, snAutorizado);

    const TresEvento& cancelamento = resposta.docZip[1].resEvento;
    EXPECT_EQ(cancelamento.tpEvento, teCancelamento);
    EXPECT_EQ(cancelamento.nSeqEvento, 1);
    EXPECT_EQ(cancelamento.dhEvento, EncodeDateTime(2024, 3, 11, 8, 0, 0));

    const TresDFe& processada = resposta.docZip[2].resDFe;
    EXPECT_EQ(processada.chDFe, k2);
    EXPECT_EQ(processada.xNome, "Fornecedor Beta");
    EXPECT_EQ(processada.dhEmi, EncodeDate(2024, 3, 9)) << "dEmi stands in for dhEmi";
    EXPECT_EQ(processada.vNF, Amount::fromRaw(899'000));
    EXPECT_EQ(processada.nProt, "135240000000003");
    // Derived from the protocol's cStat 101, since a processed document has no situation field
    // like the one in the summary.
    EXPECT_EQ(processada.cSitDFe, snCancelado);
    EXPECT_TRUE(resposta.docZip[2].XML.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc "));

    const TprocEvento& averbacao = resposta.docZip[3].procEvento;
    // The Id keeps its ID prefix, while the file name of the same event is expected without it.
    EXPECT_EQ(averbacao.Id, "ID" + evento2);
    EXPECT_EQ(averbacao.tpEvento, teAverbacaoExportacao);
    EXPECT_EQ(averbacao.detEvento.descEvento, "Averbação para Exportação");
    ASSERT_EQ(averbacao.detEvento.itensAverbados.Count(), 2);
    EXPECT_EQ(averbacao.detEvento.itensAverbados[1].nItem, 2);
    EXPECT_EQ(averbacao.detEvento.itensAverbados[1].qItem, 5);
    EXPECT_EQ(averbacao.detEvento.itensAverbados[0].dhEmbarque, EncodeDateTime(2024, 3, 12, 8, 0, 0));
    EXPECT_EQ(averbacao.RetinfEvento.cStat, 135);
    EXPECT_EQ(averbacao.RetinfEvento.nProt, "891240000000004");
    EXPECT_EQ(averbacao.RetinfEvento.xEvento, "Averbação");
    // The whole run changes the status twice, once into the query and once back to idle, however
    // many entries the reply has.
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stDistDFeInt, stIdle}));
}

// The switch affects writing alone: the event is still unpacked and named, but gets no file.
TEST_F(Distribuicao, EventsAreListedButNotWrittenWithoutTheirSwitch)
{
    nfe->Configuracoes().Arquivos().SalvarEvento = false;
    const std::string k1 = chave(1);
    sefaz->enqueue(200, retDistDFeInt(138, "Documento(s) localizado(s)", "2", "2",
                                      docZip("1", "resNFe_v1.01.xsd", resNFe(k1)) +
                                          docZip("2", "resEvento_v1.01.xsd", resEvento(k1))));
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, kInteressado, "0"));
    // Both names are present, so a name in ListaArqs is no proof that a file exists.
    EXPECT_EQ(nfe->WebServices().DistribuicaoDFe.ListaArqs.size(), 2u);
    EXPECT_EQ(documentosGravados(), (std::vector<std::string>{std::string("Docs/") + kFornecedor + "/202403/Down/" +
                                                              k1 + "-resNFe.xml"}));
}

// Separates the two outcomes without entries: 137 is a normal answer that returns true, while 656
// raises an exception whose text is the authority's reason and nothing more.
TEST_F(Distribuicao, NothingFoundIsTrueWithoutFilesAndARejectionRaisesItsReason)
{
    sefaz->enqueue(200, retDistDFeInt(137, "Nenhum documento localizado", "000000000000090", "000000000000090", ""));
    EXPECT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, kInteressado, "90"));
    EXPECT_TRUE(nfe->WebServices().DistribuicaoDFe.ListaArqs.empty());
    EXPECT_TRUE(documentosGravados().empty());

    sefaz->enqueue(200, retDistDFeInt(656, "Rejeição: Consumo Indevido", "000000000000090", "000000000000090", ""));
    EXPECT_EQ(falhaDe([&] { nfe->DistribuicaoDFePorUltNSU(35, kInteressado, "90"); }), "Rejeição: Consumo Indevido");
}

// Four replies, each with a good entry followed by one that fails at a different stage. The error
// has to name the cause, and for entries that can't be unpacked also the NSU.
TEST_F(Distribuicao, ABadEntryEndsTheRunWithItsMessageAndNoDocumentOfTheReply)
{
    // An entry that inflates past the cap: a few kilobytes of zeros in gzip.
    const std::string grande = EncodeBase64(CompactarGZip(std::string(TRetDistDFeInt::kLimiteDocumento + 1, '0')));
    struct Caso {
        std::string entrada;
        std::string mensagem;
    };
    // In order: text that is not Base64, Base64 that holds no gzip, data one byte over the limit
    // of 10485760, and a schema name without a known value. In the last, resMDFeX_v1.00.xsd loses
    // its version and gains the prefix sch, giving the schresMDFeX of the message.
    const Caso casos[] = {
        {"<docZip NSU=\"000000000000202\" schema=\"resNFe_v1.01.xsd\">@@não é base64@@</docZip>",
         "Documento distribuído de NSU 000000000000202 inválido: conteúdo Base64 corrompido."},
        {"<docZip NSU=\"000000000000202\" schema=\"resNFe_v1.01.xsd\">" + EncodeBase64("não é gzip") + "</docZip>",
         "Documento distribuído de NSU 000000000000202 inválido: Dados compactados inválidos ou incompletos."},
        {"<docZip NSU=\"000000000000202\" schema=\"resNFe_v1.01.xsd\">" + grande + "</docZip>",
         "Documento distribuído de NSU 000000000000202 inválido: Dados descompactados excedem o limite de 10485760 "
         "bytes."},
        {docZip("000000000000202", "resMDFeX_v1.00.xsd", resNFe(chave(3))),
         "\"schresMDFeX\" não é um valor TSchemaDFe válido."},
    };
    for (const Caso& caso : casos) {
        // The good entry 201 stands ahead of the bad one on purpose: finding no file afterwards
        // shows that documents before the failure are held back too.
        sefaz->enqueue(200, retDistDFeInt(138, "Documento(s) localizado(s)", "000000000000202", "000000000000202",
                                          docZip("000000000000201", "resNFe_v1.01.xsd", resNFe(chave(1))) +
                                              caso.entrada));
        const std::string falha = falhaDe([&] { nfe->DistribuicaoDFePorUltNSU(35, kInteressado, "200"); });
        // The specific cause is wrapped in the general message of the service, so the start and
        // the cause are checked separately.
        EXPECT_TRUE(falha.starts_with("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente."))
            << falha;
        EXPECT_TRUE(contem(falha, caso.mensagem)) << falha;
        EXPECT_TRUE(documentosGravados().empty()) << caso.mensagem;
        // The failure must still bring the component back to idle, or the next round of the loop
        // would start from a busy status.
        EXPECT_EQ(nfe->Status(), stIdle);
    }
}

// Shows the loop a caller has to write: one call fetches one page, and the ultNSU of its reply is
// the starting point of the next call.
TEST_F(Distribuicao, CallerPagesByLastNsuUntilTheMaximumAndSeesEveryDocumentOnce)
{
    // With saving off the names are still listed, so the test can follow the documents without
    // files.
    nfe->Configuracoes().Arquivos().Salvar = false;
    const std::string maximo = "000000000000006";
    // Queues three pages of two documents: 1 and 2, 3 and 4, 5 and 6. The first two announce 2 and
    // 4 as last NSU, and the third announces 6, which equals the maximum.
    for (int pagina = 0; pagina < 3; ++pagina) {
        const int primeiro = 2 * pagina + 1;
        // Fourteen zeros and one digit make the 15 characters of maximo. This holds only while the
        // number has a single digit, so more pages would need real padding.
        const std::string ultimo = "00000000000000" + std::to_string(primeiro + 1);
        sefaz->enqueue(200, retDistDFeInt(138, "Documento(s) localizado(s)", ultimo, maximo,
                                          docZip(std::to_string(primeiro), "resNFe_v1.01.xsd", resNFe(chave(primeiro))) +
                                              docZip(std::to_string(primeiro + 1), "resNFe_v1.01.xsd",
                                                     resNFe(chave(primeiro + 1)))));
    }

    TDistribuicaoDFe& distribuicao = nfe->WebServices().DistribuicaoDFe;
    std::vector<std::string> vistos;
    std::string ultNSU = "0";
    // The maximum is known only after a first reply, hence a loop that tests at its end. Both
    // values have the same padded width, so comparing them as text is enough.
    do {
        // A failed call leaves the test here, so the loop can't go on asking with an NSU that no
        // longer advances.
        ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, kInteressado, ultNSU));
        // The names are copied before the next call, because the list then describes the next
        // reply. The comparison below would show repeats if names piled up in it.
        vistos.insert(vistos.end(), distribuicao.ListaArqs.begin(), distribuicao.ListaArqs.end());
        ultNSU = distribuicao.retDistDFeInt().ultNSU;
    } while (ultNSU != distribuicao.retDistDFeInt().maxNSU);

    std::vector<std::string> esperados;
    for (int n = 1; n <= 6; ++n)
        esperados.push_back(chave(n) + "-resNFe.xml");
    EXPECT_EQ(vistos, esperados);
    const auto corpo = corpos();
    ASSERT_EQ(corpo.size(), 3u);
    // The three requests start from 0, 2 and 4: each takes the last NSU of the page before it, so
    // nothing is skipped or repeated.
    EXPECT_TRUE(contem(corpo[0], "<ultNSU>000000000000000</ultNSU>"));
    EXPECT_TRUE(contem(corpo[1], "<ultNSU>000000000000002</ultNSU>"));
    EXPECT_TRUE(contem(corpo[2], "<ultNSU>000000000000004</ultNSU>"));
    EXPECT_TRUE(documentosGravados().empty()) << "Arquivos.Salvar off writes no document";
}

}  // namespace
}  // namespace qvx::test
