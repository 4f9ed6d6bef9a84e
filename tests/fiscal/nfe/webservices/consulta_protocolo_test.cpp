// The protocol query over mutual TLS to the loopback authority: the key it takes, the
// endpoint and header by key and issuing form, the protocol it reports (authorisation,
// old-layout cancellation, cancellation events), how it brings a loaded document up to
// date and which files it writes, and a reply it cannot read.

#include <gtest/gtest.h>

#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "support/contem.h"

namespace qvx::test {
namespace {

// The key starts with 35, the code of São Paulo, which the contingency test tells apart from the
// configured state.
const std::string kChaveSP = "35240311222333000181650010000012341123456784";

// A cancellation event of the document, registered with `nProt` at `dhRegEvento`.
std::string eventoDeCancelamento(const std::string& chave, const std::string& tpEvento, const std::string& nProt,
                                 const std::string& dhRegEvento)
{
    // The authorisation's number inside detEvento is fixed, while `nProt` is the number under
    // which the event itself was registered. It is repeated in xMotivo, so a test can tell from
    // the message which event was used. The event time is fixed as well; only the registration
    // time varies.
    return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID" + tpEvento + chave +
           "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + chave +
           "</chNFe><dhEvento>2024-03-14T11:00:00-03:00</dhEvento><tpEvento>" + tpEvento +
           "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
           "<descEvento>Cancelamento</descEvento><nProt>135240000001001</nProt><xJust>Venda desfeita pelo "
           "cliente</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
           "<verAplic>" + std::string(kVerAplic) + "</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento "
           "registrado e vinculado a NF-e " + nProt + "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" + tpEvento +
           "</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>" + dhRegEvento + "</dhRegEvento><nProt>" + nProt +
           "</nProt></infEvento></retEvento></procEventoNFe>";
}

// The tests follow one path: queue a retConsSitNFe, run the query by key or for the loaded
// documents, then compare three places that may differ, namely the results of the query, the
// document in memory and the files.
class ConsultaProtocolo : public AutoridadeDeTeste {
protected:
    TNFeConsulta& consulta() { return nfe->WebServices().Consulta; }

    // A loaded NFC-e, signed, with no protocol yet.
    NotaFiscal& notaAssinada()
    {
        NotaFiscal& nota = adicionarNFCe(1);
        // Signing comes before any reply is built, because the protocol of the reply repeats the
        // key and the digest of the signed document.
        nfe->NotasFiscais().Assinar();
        return nota;
    }

    // Call this only with a signed document, since protNFe takes the digest from it.
    std::string autorizacao(NotaFiscal& nota) { return protNFe(nota, 100, "Autorizado o uso da NF-e"); }
};

TEST_F(ConsultaProtocolo, KeyIsKeptAsItsDigitsAndAnInvalidOneIsRefused)
{
    TNFeConsulta& c = consulta();
    // The eleven groups of four make 44 digits once the spaces are dropped.
    c.SetNFeChave("3524 0311 2223 3300 0181 6500 1000 0012 3411 2345 6784");
    EXPECT_EQ(c.NFeChave(), kChaveSP);
    // Without its prefix this text has only 43 digits, as the last one is missing. The message
    // quotes the text as it was given, and the key accepted before stays in place.
    EXPECT_EQ(falhaDe([&] { c.SetNFeChave("NFe3524031122233300018165001000001234112345678"); }),
              "Chave \"NFe3524031122233300018165001000001234112345678\" inválida.");
    EXPECT_EQ(c.NFeChave(), kChaveSP);
    c.SetNFeChave(kChaveSP);
    EXPECT_EQ(c.NFeChave(), kChaveSP);
}

TEST_F(ConsultaProtocolo, ContingencyGoesToSvcAnWithTheKeysStateInTheHeader)
{
    auto& configuracoes = nfe->Configuracoes();
    configuracoes.Geral().VersaoDF = ve310;
    configuracoes.Geral().SetFormaEmissao(teSVCAN);
    // The configured state is Bahia while the key belongs to São Paulo, so the two sources can be
    // told apart. The header must carry 35, from the key, and the address must be the one of
    // SVC-AN, from the issuing form.
    configuracoes.WebServices().SetUF("BA");
    sefaz->enqueue(200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ"));
    consulta().SetNFeChave(kChaveSP);

    EXPECT_FALSE(consulta().Executar());
    const auto pedidos = sefaz->requests();
    // The assertion stops the test here if nothing was sent, because the next lines index the
    // first request.
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].path, "/ws/SVC-AN/NfeConsultaProtocolo");
    EXPECT_TRUE(contem(pedidos[0].body, "<nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeConsulta2\">"
                                        "<cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>"))
        << pedidos[0].body;
    EXPECT_EQ(consulta().XMotivo, "Rejeição: NF-e não consta na base de dados da SEFAZ");
}

TEST_F(ConsultaProtocolo, OldLayoutCancellationGivesTheCancellationsProtocol)
{
    sefaz->enqueue(200, retConsSitNFe(101, "Cancelamento de NF-e homologado",
                                      "<chNFe>" + kChaveSP + "</chNFe><protNFe versao=\"3.10\"><infProt><tpAmb>2"
                                      "</tpAmb><chNFe>" + kChaveSP + "</chNFe><dhRecbto>2024-03-14T10:16:00-03:00"
                                      "</dhRecbto><nProt>135240000001001</nProt><cStat>100</cStat><xMotivo>Autorizado "
                                      "o uso da NF-e</xMotivo></infProt></protNFe><retCancNFe versao=\"2.00\">"
                                      "<infCanc><tpAmb>2</tpAmb><cStat>101</cStat><xMotivo>Cancelamento de NF-e "
                                      "homologado</xMotivo><cUF>35</cUF><chNFe>" + kChaveSP + "</chNFe><dhRecbto>"
                                      "2024-03-14T12:00:00-03:00</dhRecbto><nProt>135240000009009</nProt></infCanc>"
                                      "</retCancNFe>"));
    consulta().SetNFeChave(kChaveSP);
    EXPECT_TRUE(consulta().Executar());
    // The reply carries two protocols: the authorisation, 135240000001001 at 10:16, and the
    // cancellation in retCancNFe, 135240000009009 at 12:00. The main results take number and time
    // from the cancellation, while protNFe still gives the authorisation.
    EXPECT_EQ(consulta().Protocolo, "135240000009009");
    EXPECT_EQ(consulta().DhRecbto, EncodeDateTime(2024, 3, 14, 12, 0, 0));
    EXPECT_EQ(consulta().retCancNFe.cStat, 101);
    EXPECT_EQ(consulta().protNFe.nProt, "135240000001001");
}

TEST_F(ConsultaProtocolo, LastOfTwoCancellationEventsWins)
{
    // The two events have different types, 110111 and 110112, and both count as cancellations. The
    // second one, registered at 11:30:05, supplies the protocol, the time and the message, which
    // replaces the general xMotivo of the reply.
    sefaz->enqueue(200, retConsSitNFe(101, "Cancelamento de NF-e homologado",
                                      eventoDeCancelamento(kChaveSP, "110111", "135240000009001",
                                                           "2024-03-14T11:00:05-03:00") +
                                          eventoDeCancelamento(kChaveSP, "110112", "135240000009002",
                                                               "2024-03-14T11:30:05-03:00")));
    consulta().SetNFeChave(kChaveSP);
    EXPECT_TRUE(consulta().Executar());
    EXPECT_EQ(consulta().procEventoNFe.Count(), 2);
    EXPECT_EQ(consulta().Protocolo, "135240000009002");
    EXPECT_EQ(consulta().DhRecbto, EncodeDateTime(2024, 3, 14, 11, 30, 5));
    EXPECT_EQ(consulta().Msg, "Evento registrado e vinculado a NF-e 135240000009002");
}

TEST_F(ConsultaProtocolo, WithoutALoadedDocumentOnlyTheResultsChange)
{
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                      "<chNFe>" + kChaveSP + "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2"
                                      "</tpAmb><chNFe>" + kChaveSP + "</chNFe><dhRecbto>2024-03-14T10:16:00-03:00"
                                      "</dhRecbto><nProt>135240000001001</nProt><cStat>100</cStat><xMotivo>Autorizado "
                                      "o uso da NF-e</xMotivo></infProt></protNFe>" +
                                          eventoDeCancelamento(kChaveSP, "110111", "135240000009001",
                                                               "2024-03-14T11:00:05-03:00")));
    EXPECT_TRUE(nfe->Consultar(kChaveSP));
    // Querying by key does not create a document, even though the reply holds a full authorisation
    // and an event. That is also why just two XML files exist.
    EXPECT_EQ(nfe->NotasFiscais().Count(), 0);
    EXPECT_EQ(arquivosTerminadosEm(".xml").size(), 2u) << "the request and the reply only";
    EXPECT_EQ(arquivosTerminadosEm(kChaveSP + "-ped-sit.xml").size(), 1u);
    EXPECT_EQ(arquivosTerminadosEm(kChaveSP + "-sit.xml").size(), 1u);
    EXPECT_EQ(schemaRecusadoPor("consSitNFe_v4.00.xsd", caminho("Docs/" + kChaveSP + "-ped-sit.xml")), "");
}

TEST_F(ConsultaProtocolo, LoadedDocumentIsBroughtUpToDateWithItsEventsBundle)
{
    // With only processed documents to be saved, the -nfe.xml file checked below depends on the
    // query having added the protocol to the signed document.
    nfe->Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    NotaFiscal& nota = notaAssinada();
    const std::string chave = nota.NumID();
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e", "<chNFe>" + chave + "</chNFe>" +
                                                                           autorizacao(nota)));
    EXPECT_TRUE(nfe->Consultar());
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, "135240000001001");
    const std::string arquivo = caminho("Docs/" + chave + "-nfe.xml");
    // The file is checked against the schema of the processed document, so it must hold the signed
    // NFC-e and its protocol together.
    EXPECT_EQ(schemaRecusadoPor("procNFe_v4.00.xsd", arquivo), "");
    EXPECT_TRUE(arquivosTerminadosEm("-NFeDFe.xml").empty()) << "no events, no bundle";

    // The second reply repeats the authorisation and adds an event, which is what makes the bundle
    // appear.
    sefaz->enqueue(200, retConsSitNFe(101, "Cancelamento de NF-e homologado",
                                      "<chNFe>" + chave + "</chNFe>" + autorizacao(nota) +
                                          eventoDeCancelamento(chave, "110111", "135240000009001",
                                                               "2024-03-14T11:00:05-03:00")));
    EXPECT_TRUE(nfe->Consultar());
    const std::string pacote = ler(caminho("Docs/" + chave + "-NFeDFe.xml"));
    EXPECT_TRUE(pacote.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\"><NFe "))
        << pacote;
    // The bundle wraps the event in a procEventoNFe of its own, version 4.00, around the one
    // received, version 1.00. This explains the doubled end tag expected at the close.
    EXPECT_TRUE(contem(pacote, "</protNFe></procNFe><procEventoNFe versao=\"4.00\"><procEventoNFe versao=\"1.00\">"));
    EXPECT_TRUE(pacote.ends_with("</procEventoNFe></procEventoNFe></NFeDFe>"));
}

TEST_F(ConsultaProtocolo, CancelledReplyRebuildsTheDocumentByTheSetting)
{
    NotaFiscal& nota = notaAssinada();
    const std::string chave = nota.NumID();
    // The same reply is served twice, so the setting changed in between is the only cause of the
    // different results.
    const std::string resposta = retConsSitNFe(
        101, "Cancelamento de NF-e homologado",
        "<chNFe>" + chave + "</chNFe>" + autorizacao(nota) +
            eventoDeCancelamento(chave, "110111", "135240000009001", "2024-03-14T11:00:05-03:00"));

    sefaz->enqueue(200, resposta);
    EXPECT_TRUE(nfe->Consultar());
    EXPECT_EQ(consulta().Protocolo, "135240000009001");
    EXPECT_EQ(nota.NFe().procNFe.nProt, "135240000001001") << "the authorisation stands in the document";
    // The digVal right after the number ties it to the authorisation protocol. The number alone
    // would prove less, because the event quotes it too, followed there by xJust.
    EXPECT_TRUE(contem(nota.XMLOriginal(), "<nProt>135240000001001</nProt><digVal>"));

    nfe->Configuracoes().Geral().AtualizarXMLCancelado = true;
    sefaz->enqueue(200, resposta);
    EXPECT_TRUE(nfe->Consultar());
    // With the setting on, the cancellation reaches the document itself: its status becomes 101
    // and its protocol changes from 135240000001001 to 135240000009001, in the fields and in the
    // XML.
    EXPECT_EQ(nota.cStat(), 101);
    EXPECT_EQ(nota.NFe().procNFe.nProt, "135240000009001");
    EXPECT_TRUE(contem(nota.XMLOriginal(), "<nfeProc"));
    EXPECT_TRUE(contem(nota.XMLOriginal(), "<nProt>135240000009001</nProt>"));
}

TEST_F(ConsultaProtocolo, ReplyThatCannotBeReadLeavesTheDocumentAsItWas)
{
    NotaFiscal& nota = notaAssinada();
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e", "<chNFe>" + nota.NumID() + "</chNFe>" +
                                                                           autorizacao(nota)));
    ASSERT_TRUE(nfe->Consultar());
    // The XML is copied after a good query, so the comparison at the end covers the protocol
    // already joined to the document and not just the signed text.
    const std::string processado = nota.XMLOriginal();

    // The retConsSitNFe element is never closed, although a cStat of 100 can be seen in it. The
    // query must return false and not take that status as an authorisation.
    sefaz->enqueue(200, respostaSoap("urn:consulta", "<retConsSitNFe versao=\"4.00\"><cStat>100</cStat>"));
    EXPECT_FALSE(nfe->Consultar());
    EXPECT_EQ(nota.cStat(), 100);
    EXPECT_EQ(nota.XMLOriginal(), processado);
}

TEST_F(ConsultaProtocolo, ConsultarAsksForADocumentOrAKeyAndSaysWhenOneIsNotAuthorised)
{
    // This check must run before a document is added, since it needs both an empty list and no
    // key.
    EXPECT_EQ(falhaDe([&] { nfe->Consultar(); }), "ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");

    // Both references are used after the second insertion, so the list must not move its documents
    // when it grows.
    NotaFiscal& primeira = adicionarNFCe(1);
    NotaFiscal& segunda = adicionarNFCe(2);
    nfe->NotasFiscais().Assinar();
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e", "<chNFe>" + primeira.NumID() + "</chNFe>" +
                                                                           autorizacao(primeira)));
    // Replies are served in the order they were queued, and the documents are queried in list
    // order: the first gets 100 and the second 217.
    sefaz->enqueue(200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ"));
    // One document without authorisation makes the whole result false, yet the query does not stop
    // or undo the other: the first is confirmed and the second keeps its own status.
    EXPECT_FALSE(nfe->Consultar());
    EXPECT_TRUE(primeira.Confirmada());
    EXPECT_EQ(segunda.cStat(), 217);
    // There is one request for each document, and the refused call at the start added none.
    EXPECT_EQ(sefaz->requests().size(), 2u);
}

}  // namespace
}  // namespace qvx::test
