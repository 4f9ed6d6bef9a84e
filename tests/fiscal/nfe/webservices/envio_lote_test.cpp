// Sending a batch and polling its receipt over mutual TLS to the loopback authority: the
// count limits and the other refusals before any request, the synchronous NFC-e with its
// processed document, the polling with its waits, the unconfirmed documents, a duplicate
// checked by a query, a digest that does not match, a file that cannot be written, the
// zipped message, the printing of the confirmed documents and the status changes.

#include <gtest/gtest.h>

#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/gzip_util.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "support/contem.h"
#include "support/fake_danfe.h"
#include "support/fake_integrador.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

using std::chrono::milliseconds;

// A printout whose printer is out of paper.
class DANFeSemPapel : public FakeDANFe {
public:
    using FakeDANFe::FakeDANFe;
    // The base class records the call before the exception leaves, so chamadas counts attempts to
    // print, including those that fail.
    void ImprimirDANFE(TNFe* NFe = nullptr) override
    {
        FakeDANFe::ImprimirDANFE(NFe);
        throw EQvxNFeException("Impressora sem papel");
    }
};

// Adds a fake printout to the authority fixture, so that the tests can see which documents were
// printed and in what order.
class EnvioDeLote : public AutoridadeDeTeste {
protected:
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        // After a skip in the base SetUp there may be no component to attach the printout to.
        if (IsSkipped())
            return;
        danfe = CriarComponente<FakeDANFe>();
        // The component gets a plain pointer, while the fixture keeps ownership; this is why
        // TearDown has to detach it.
        nfe->SetDANFE(danfe.get());
    }
    // The order matters: detach the printout, destroy it, then let the base class clean up, so
    // that the component never holds a pointer to a destroyed object.
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when nfe may still be null.
        if (nfe)
            nfe->SetDANFE(nullptr);
        danfe.reset();
        AutoridadeDeTeste::TearDown();
    }

    // Signs the loaded documents, so that the replies can carry their digests.
    void assinar() { nfe->NotasFiscais().Assinar(); }

    // No folder options are set in this fixture, so documents land directly in Docs under their
    // key.
    std::string arquivoDoDocumento(NotaFiscal& nota) { return caminho("Docs/" + nota.NumID() + "-nfe.xml"); }

    std::unique_ptr<FakeDANFe> danfe;
};

// Four refusals in turn: an empty batch, too many documents, a wrong environment and too large a
// message. The check for requests stands at the end and so covers all of them.
TEST_F(EnvioDeLote, BadBatchesFailBeforeAnyRequest)
{
    EXPECT_EQ(falhaDe([&] { nfe->Enviar("1"); }), "ERRO: Nenhuma NF-e adicionada ao Lote");

    // One more than the limit of 50, which the message reports together with the actual count.
    for (int n = 1; n <= 51; ++n)
        adicionarNFCe(n);
    EXPECT_EQ(falhaDe([&] { nfe->Enviar("1"); }),
              "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51");

    // The list must be emptied first, or the count refusal would come up again before the
    // environment is compared.
    nfe->NotasFiscais().Clear();
    adicionarNFCe(1).NFe().Ide.tpAmb = taProducao;
    EXPECT_EQ(falhaDe([&] { nfe->Enviar("1"); }),
              "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
              "(Configuracoes.WebServices.Ambiente)");

    // Seven documents of 120 items make more than the 500 KB the authority takes.
    nfe->NotasFiscais().Clear();
    for (int n = 1; n <= 7; ++n)
        adicionarNFCe(n, 120);
    // The actual size ends the message and depends on the generated documents, so only the fixed
    // beginning is compared.
    const std::string falha = falhaDe([&] { nfe->Enviar("1"); });
    EXPECT_TRUE(falha.starts_with("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")) << falha;

    EXPECT_TRUE(sefaz->requests().empty());
    EXPECT_TRUE(danfe->chamadas.empty());
}

// The largest batch allowed must go out in a single request, followed by one receipt query that
// brings all fifty protocols.
TEST_F(EnvioDeLote, FiftyDocumentsGoAsOneBatch)
{
    for (int n = 1; n <= 50; ++n)
        adicionarNFCe(n);
    // Signing comes before the replies are built, since each protocol carries the digest of its
    // signed document.
    assinar();
    std::string protocolos;
    for (int i = 0; i < 50; ++i)
        protocolos += protNFe(nfe->NotasFiscais()[i], 100, "Autorizado o uso da NF-e");
    sefaz->enqueue(200, retEnviNFeRecebido());
    sefaz->enqueue(200, retConsReciNFe(104, "Lote processado", protocolos));

    EXPECT_TRUE(nfe->Enviar("1", false));
    const auto enviados = corpos();
    ASSERT_EQ(enviados.size(), 2u);
    std::size_t documentos = 0;
    // Counts the opening tags that carry a namespace, moving one character past each match so that
    // the search goes on.
    for (std::size_t pos = enviados[0].find("<NFe xmlns"); pos != std::string::npos;
         pos = enviados[0].find("<NFe xmlns", pos + 1))
        ++documentos;
    EXPECT_EQ(documentos, 50u);
    EXPECT_EQ(arquivosTerminadosEm("-nfe.xml").size(), 50u);
}

TEST_F(EnvioDeLote, SynchronousNFCeIsAuthorisedAtOnceAndItsProcessedDocumentStands)
{
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    // The last argument puts a receipt in the reply. The answer already holds the protocol, so no
    // second reply is queued.
    sefaz->enqueue(200, retEnviNFeSincrono(protNFe(nota, 100, "Autorizado o uso da NF-e"), true));

    // The third argument asks for the synchronous mode, which the request shows as indSinc 1.
    ASSERT_TRUE(nfe->Enviar("1", true, true));
    EXPECT_EQ(sefaz->requests().size(), 1u) << "no polling";
    EXPECT_TRUE(esperas.empty());
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stNFeRecepcao, stIdle}));

    TNFeRecepcao& envio = nfe->WebServices().Enviar;
    EXPECT_EQ(envio.cStat, 100);
    EXPECT_EQ(envio.Msg, "Autorizado o uso da NF-e");
    EXPECT_EQ(envio.Recibo(), kRecibo);
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, "135240000001001");
    EXPECT_TRUE(nota.XMLOriginal().starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\""));
    EXPECT_TRUE(contem(nota.XMLOriginal(), "<protNFe versao=\"4.00\">"));

    const std::string arquivo = arquivoDoDocumento(nota);
    // Text in memory and file must be identical, so the processed document was written after the
    // protocol had been joined to it.
    EXPECT_EQ(ler(arquivo), nota.XMLOriginal());
    // Joining the protocol must leave the signed part untouched: the whole has to pass the schema
    // of processed documents, and the signature must still verify.
    EXPECT_EQ(schemaRecusadoPor("procNFe_v4.00.xsd", arquivo), "");
    EXPECT_EQ(assinaturaRecusada(arquivo), "");
    EXPECT_EQ(schemaRecusadoPor("enviNFe_v4.00.xsd", caminho("Docs/1-env-lot.xml")), "");
    // A reply with a receipt is filed under the receipt number, while the request above is filed
    // under the batch number.
    EXPECT_TRUE(contem(ler(caminho(std::string("Docs/") + kRecibo + "-pro-rec.xml")), "<cStat>100</cStat>"));
    EXPECT_TRUE(contem(corpos()[0], "<idLote>1</idLote><indSinc>1</indSinc><NFe xmlns"));
    EXPECT_EQ(danfe->chamadas, std::vector<std::string>{"ImprimirDANFE(" + nota.NumID() + ")"});
}

TEST_F(EnvioDeLote, SynchronousReplyWithoutReceiptIsSavedUnderTheBatchNumber)
{
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    // With false the reply has no receipt number to name its file, so the batch number 77 takes
    // its place and the ending changes to -pro-lot.xml.
    sefaz->enqueue(200, retEnviNFeSincrono(protNFe(nota, 100, "Autorizado o uso da NF-e"), false));
    ASSERT_TRUE(nfe->Enviar("77", false, true));
    EXPECT_TRUE(contem(ler(caminho("Docs/77-pro-lot.xml")), "<cStat>100</cStat>"));
    EXPECT_TRUE(arquivosTerminadosEm("-pro-rec.xml").empty());
}

// Covers the two-step path: the sending returns only a receipt, and the protocol is fetched by
// repeating the receipt query while the answer is 105.
TEST_F(EnvioDeLote, AsynchronousBatchIsPolledUntilProcessed)
{
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    sefaz->enqueue(200, retEnviNFeRecebido());
    sefaz->enqueue(200, retConsReciNFe(105, "Lote em processamento"));
    sefaz->enqueue(200, retConsReciNFe(105, "Lote em processamento"));
    sefaz->enqueue(200, retConsReciNFe(104, "Lote processado", protNFe(nota, 100, "Autorizado o uso da NF-e")));

    ASSERT_TRUE(nfe->Enviar("1", false));
    EXPECT_EQ(sefaz->requests().size(), 4u) << "the sending and three receipt queries";
    // Three queries take two waits, one between each query and the next.
    EXPECT_EQ(esperas, (std::vector<milliseconds>{milliseconds(1000), milliseconds(1000)}));
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stNFeRecepcao, stIdle, stNFeRetRecepcao, stIdle}));

    TNFeRetRecepcao& retorno = nfe->WebServices().Retorno;
    // This is the status of the document, 100, not the 104 of the processed batch around it.
    EXPECT_EQ(retorno.cStat, 100);
    EXPECT_EQ(retorno.ChaveNFe, nota.NumID());
    EXPECT_EQ(retorno.Protocolo, "135240000001001");
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_TRUE(contem(ler(arquivoDoDocumento(nota)), "<nfeProc"));
    EXPECT_TRUE(contem(corpos()[0], "<indSinc>0</indSinc>"));
    EXPECT_TRUE(contem(ler(caminho("Docs/1-rec.xml")), "<cStat>103</cStat>"));
    EXPECT_EQ(schemaRecusadoPor("consReciNFe_v4.00.xsd", caminho(std::string("Docs/") + kRecibo + "-ped-rec.xml")),
              "");
}

// The receipt query used on its own only reports. The loaded document keeps its status even though
// the reply holds a valid protocol for it.
TEST_F(EnvioDeLote, StandAloneReceiptQueryRecordsNothing)
{
    // The clock is fixed because the files of this query are named after the time, here
    // 20240314102000, and not after the receipt.
    RelogioDFe::definir([] { return EncodeDateTime(2024, 3, 14, 10, 20, 0); });
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    sefaz->enqueue(200, retConsReciNFe(104, "Lote processado", protNFe(nota, 100, "Autorizado o uso da NF-e")));
    TNFeRecibo& recibo = nfe->WebServices().Recibo;
    recibo.SetRecibo(kRecibo);

    EXPECT_TRUE(recibo.Executar());
    EXPECT_EQ(recibo.Msg, "Lote processado");
    // Zero means that no authority status was recorded in the document.
    EXPECT_EQ(nota.cStat(), 0);
    EXPECT_EQ(estados, (std::vector<TStatusQvxNFe>{stNFeRecibo, stIdle}));
    EXPECT_TRUE(contem(ler(caminho("Docs/20240314102000-ped-rec.xml")), std::string("<nRec>") + kRecibo));
    EXPECT_TRUE(contem(ler(caminho("Docs/20240314102000-pro-rec.xml")), "<cStat>104</cStat>"));
}

// The polling must give up after its limit and raise the last reason, not an error about the
// number of attempts.
TEST_F(EnvioDeLote, OneRetryGivesTwoQueriesAndTheReasonOfTheLast)
{
    nfe->Configuracoes().WebServices().SetTentativas(1);
    // A setting of 200 ms still leads to a wait of 1000 ms below, so shorter intervals are raised
    // to that minimum.
    nfe->Configuracoes().WebServices().SetIntervaloTentativas(200);
    adicionarNFCe(1);
    sefaz->enqueue(200, retEnviNFeRecebido());
    sefaz->enqueue(200, retConsReciNFe(105, "Lote em processamento"));
    sefaz->enqueue(200, retConsReciNFe(105, "Lote em processamento"));
    // A further reply is at hand, so the count of three requests comes from the retry limit and
    // not from a lack of answers.
    sefaz->answer(200, retConsReciNFe(105, "Lote em processamento"));

    EXPECT_EQ(falhaDe([&] { nfe->Enviar("1"); }), "Lote em processamento");
    EXPECT_EQ(sefaz->requests().size(), 3u);
    EXPECT_EQ(esperas, std::vector<milliseconds>{milliseconds(1000)});
    EXPECT_EQ(nfe->Status(), stIdle);
}

// A duplicate is first checked by a query of the document. Here the authority doesn't know it, so
// the rejection stands, and with no document authorised the whole call fails.
TEST_F(EnvioDeLote, RejectedDocumentGetsNoProcessedTextAndTheBatchFailsNamingIt)
{
    NotaFiscal& nota = adicionarNFCe(7);
    assinar();
    const std::string motivo = "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso";
    sefaz->enqueue(200, retEnviNFeRecebido());
    // The empty last argument leaves the protocol without a digest, as suits a document that was
    // refused.
    sefaz->enqueue(200, retConsReciNFe(104, "Lote processado", protNFe(nota, 539, motivo, "")));
    sefaz->enqueue(200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ"));

    // Each line has the form number->status-reason and ends with CRLF, so document 7 gives a line
    // starting 7->539-.
    EXPECT_EQ(falhaDe([&] { nfe->Enviar("1"); }), "Nota(s) não confirmadas:\r\n7->539-" + motivo + "\r\n");
    EXPECT_EQ(nota.cStat(), 539);
    EXPECT_FALSE(contem(nota.XMLOriginal(), "<nfeProc"));
    EXPECT_FALSE(contem(ler(arquivoDoDocumento(nota)), "<nfeProc")) << "the signed file stays as it was";
    EXPECT_TRUE(contem(corpos().back(), "<consSitNFe")) << "the duplicate is checked by a query";
    EXPECT_TRUE(danfe->chamadas.empty());
}

// One authorised document is enough for the call to return true. The rejection is then found in
// the message of the receipt query, not in an exception.
TEST_F(EnvioDeLote, AuthorisedAndRejectedInOneBatch)
{
    auto& arquivos = nfe->Configuracoes().Arquivos();
    // With this on, a document gets its file only once it is processed, so the rejected one leaves
    // none behind.
    arquivos.SalvarApenasNFeProcessadas = true;
    NotaFiscal& autorizada = adicionarNFCe(1);
    NotaFiscal& rejeitada = adicionarNFCe(2);
    assinar();
    sefaz->enqueue(200, retEnviNFeRecebido());
    const std::string motivo = "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso";
    sefaz->enqueue(200, retConsReciNFe(104, "Lote processado",
                                       protNFe(autorizada, 100, "Autorizado o uso da NF-e") +
                                           protNFe(rejeitada, 539, motivo, "")));
    sefaz->enqueue(200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ"));

    ASSERT_TRUE(nfe->Enviar("1"));
    EXPECT_TRUE(autorizada.Confirmada());
    EXPECT_EQ(rejeitada.cStat(), 539);
    EXPECT_EQ(arquivosTerminadosEm("-nfe.xml"), std::vector<std::string>{arquivoDoDocumento(autorizada)});
    EXPECT_EQ(nfe->WebServices().Retorno.Msg, "Nota(s) não confirmadas:\r\n2->539-" + motivo + "\r\n");
    EXPECT_EQ(danfe->chamadas, std::vector<std::string>{"ImprimirDANFE(" + autorizada.NumID() + ")"});
}

// The answer may say duplicate although the same signed document was accepted earlier. When the
// query returns a protocol with its digest, the document is recorded as if authorised at once.
TEST_F(EnvioDeLote, DuplicateWhoseQueryShowsTheSignedDocumentAuthorisedIsRecordedAsAuthorised)
{
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    sefaz->enqueue(200, retEnviNFeSincrono(protNFe(nota, 204, "Rejeição: Duplicidade de NF-e", ""), false));
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                      "<chNFe>" + nota.NumID() + "</chNFe>" +
                                          protNFe(nota, 100, "Autorizado o uso da NF-e")));

    ASSERT_TRUE(nfe->Enviar("1", false, true));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, "135240000001001");
    EXPECT_EQ(schemaRecusadoPor("procNFe_v4.00.xsd", arquivoDoDocumento(nota)), "");
    EXPECT_EQ(estados.back(), stIdle);
}

TEST_F(EnvioDeLote, DuplicateAuthorisedWithAnotherDigestStaysRejected)
{
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    sefaz->enqueue(200, retEnviNFeSincrono(protNFe(nota, 204, "Rejeição: Duplicidade de NF-e", ""), false));
    // The protocol is positive but its digest is not that of the signed document, so it belongs to
    // other content under the same key.
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                      protNFe(nota, 100, "Autorizado o uso da NF-e", "b3V0cm8gZGlnZXN0")));

    // The error is the original rejection, not the positive text of the query.
    EXPECT_EQ(falhaDe([&] { nfe->Enviar("1", false, true); }), "Rejeição: Duplicidade de NF-e");
    EXPECT_FALSE(nota.Confirmada());
    EXPECT_FALSE(contem(nota.XMLOriginal(), "<nfeProc"));
}

// A mismatch is an error of one document. The other protocols of the reply must still be recorded
// before the failure is raised, or an authorised document would lose its proof.
TEST_F(EnvioDeLote, DigestMismatchOfOneDocumentStillRecordsTheOther)
{
    NotaFiscal& primeira = adicionarNFCe(1);
    NotaFiscal& segunda = adicionarNFCe(2);
    assinar();
    sefaz->enqueue(200, retEnviNFeRecebido());
    sefaz->enqueue(200, retConsReciNFe(104, "Lote processado",
                                       protNFe(primeira, 100, "Autorizado o uso da NF-e", "b3V0cm8gZGlnZXN0") +
                                           protNFe(segunda, 100, "Autorizado o uso da NF-e")));

    const std::string falha = falhaDe([&] { nfe->Enviar("1"); });
    EXPECT_TRUE(contem(falha, "DigestValue do documento " + primeira.NumID() + " não confere.")) << falha;
    EXPECT_FALSE(primeira.Confirmada());
    EXPECT_TRUE(segunda.Confirmada());
    EXPECT_TRUE(contem(ler(arquivoDoDocumento(segunda)), "<nfeProc"));
    EXPECT_EQ(nfe->Status(), stIdle);
}

// The protocol is placed in the document before its file is written, so a failed write raises an
// error but the authorisation stays in memory, where the caller can save it again.
TEST_F(EnvioDeLote, FileThatCannotBeWrittenLeavesTheAuthorisedDocumentWithItsProtocol)
{
    nfe->Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    std::filesystem::create_directories(arquivoDoDocumento(nota));  // a folder where the file should go
    sefaz->enqueue(200, retEnviNFeSincrono(protNFe(nota, 100, "Autorizado o uso da NF-e"), true));

    const std::string falha = falhaDe([&] { nfe->Enviar("1", true, true); });
    EXPECT_TRUE(contem(falha, "Erro ao salvar.")) << falha;
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, "135240000001001");
    EXPECT_TRUE(contem(nota.XMLOriginal(), "<nfeProc"));
}

// Printing comes last and its errors are collected, so a printer fault neither undoes the
// recording nor stops the remaining printouts.
TEST_F(EnvioDeLote, PrintoutThatFailsIsReportedAfterTheDocumentsAreRecorded)
{
    auto semPapel = CriarComponente<DANFeSemPapel>();
    nfe->SetDANFE(semPapel.get());
    NotaFiscal& primeira = adicionarNFCe(1);
    NotaFiscal& segunda = adicionarNFCe(2);
    assinar();
    sefaz->enqueue(200, retEnviNFeRecebido());
    sefaz->enqueue(200, retConsReciNFe(104, "Lote processado",
                                       protNFe(primeira, 100, "Autorizado o uso da NF-e") +
                                           protNFe(segunda, 100, "Autorizado o uso da NF-e")));

    const std::string falha = falhaDe([&] { nfe->Enviar("1"); });
    // One line for each document, joined by CRLF with none after the last, unlike the list of
    // rejected documents.
    EXPECT_EQ(falha, "Falha ao imprimir documento(s) autorizado(s):\r\n" + primeira.NumID() +
                         ": Impressora sem papel\r\n" + segunda.NumID() + ": Impressora sem papel");
    EXPECT_EQ(semPapel->chamadas.size(), 2u) << "the second is printed after the first failed";
    EXPECT_TRUE(primeira.Confirmada());
    EXPECT_TRUE(contem(ler(arquivoDoDocumento(segunda)), "<nfeProc"));
    // The local printout is destroyed when the test ends, before TearDown runs, so the fixture's
    // own is put back while both still exist.
    nfe->SetDANFE(danfe.get());
}

// With an integrador set, the batch goes to it as a command and nothing reaches the authority. Its
// answer is handled like a direct reply and confirms the document.
TEST_F(EnvioDeLote, NFCeBatchThroughTheIntegradorCarriesTheDocumentsData)
{
    FakeIntegradorEmProcesso integrador;
    nfe->SetIntegrador(&integrador);
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    integrador.respostas.push_back(FakeIntegradorEmProcesso::respostaComRetorno(
        retEnviNFeSincrono(protNFe(nota, 100, "Autorizado o uso da NF-e"), false)));

    ASSERT_TRUE(nfe->Enviar("1", false, true));
    // Detached before the local object goes out of scope, since the component was given only its
    // address.
    nfe->SetIntegrador(nullptr);
    EXPECT_TRUE(sefaz->requests().empty());
    ASSERT_EQ(integrador.comandos.size(), 1u);
    EXPECT_EQ(integrador.comandos[0].componente, "NFCE");
    EXPECT_EQ(integrador.comandos[0].metodo, "HNfeAutorizacaoLote12");
    EXPECT_EQ(integrador.parametro(0, "versaoDados"), "4.00");
    EXPECT_EQ(integrador.parametro(0, "NumeroNFCe"), nota.NumID());
    // The emission time is written as plain digits from year to second, so 14 June 2024 at
    // 10:15:30 becomes 20240614101530. The total below uses a point and two decimals.
    EXPECT_EQ(integrador.parametro(0, "DataHoraNFCeGerado"), "20240614101530");
    EXPECT_EQ(integrador.parametro(0, "ValorNFCe"), "29.50");
    EXPECT_TRUE(nota.Confirmada());
}

TEST_F(EnvioDeLote, ZippedBatchTravelsAsBase64OfGzip)
{
    NotaFiscal& nota = adicionarNFCe(1);
    assinar();
    sefaz->enqueue(200, retEnviNFeSincrono(protNFe(nota, 100, "Autorizado o uso da NF-e"), true));
    // The fourth argument asks for the zipped form, which changes both the action in the header
    // and the element that carries the data.
    ASSERT_TRUE(nfe->Enviar("1", false, true, true));

    const auto pedidos = sefaz->requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_TRUE(contem(pedidos[0].headers, "/nfeAutorizacaoLoteZIP\"")) << pedidos[0].headers;
    const std::string& corpo = pedidos[0].body;
    const std::size_t inicio = corpo.find("<nfeDadosMsgZip xmlns=\"");
    ASSERT_NE(inicio, std::string::npos) << corpo;
    // Skips to the end of the opening tag, whatever its namespace, so that only the Base64 text up
    // to the closing tag is saved.
    const std::size_t dados = corpo.find('>', inicio) + 1;
    gravar("zip.b64", corpo.substr(dados, corpo.find("</nfeDadosMsgZip>") - dados));

    std::string saida;
    // Unpacked with the system tools, independently of the code that did the packing. The shell
    // returns the status of gunzip, the last command of the pipe, so damaged gzip data fails the
    // check below.
    const std::string comando = "base64 -d '" + caminho("zip.b64") + "' | gunzip > '" + caminho("lote.xml") + "'";
    ASSERT_EQ(runProgram({"sh", "-c", comando}, &saida), 0) << saida;
    EXPECT_TRUE(ler(caminho("lote.xml")).starts_with("<enviNFe"));
    EXPECT_EQ(schemaRecusadoPor("enviNFe_v4.00.xsd", caminho("lote.xml")), "");
    EXPECT_TRUE(nota.Confirmada());
}

}  // namespace
}  // namespace qvx::test
