// The event service over mutual TLS to the loopback authority: what a registered event
// leaves (the message files, the signed processed event valid against the official schemas),
// a rejected event, the endpoint chosen by the batch's first event, the component's checks and
// completions before sending, events of one key told apart by type and sequence, and the
// cancellation of the loaded documents.

#include <gtest/gtest.h>

#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "support/contem.h"

namespace qvx::test {
namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". An empty trecho would match at every position and give the length plus one.
int ocorrencias(const std::string& texto, const std::string& trecho)
{
    int n = 0;
    for (std::size_t pos = texto.find(trecho); pos != std::string::npos; pos = texto.find(trecho, pos + 1))
        ++n;
    return n;
}

// Gives the action parameter of the request's headers, which is where the service operation
// travels. A request without one gives an empty string, so the comparison in the test fails with a
// readable difference. Without that early return the npos would enter the sum below and yield a
// wrong start.
std::string acaoDe(const TlsTestServer::Request& pedido)
{
    const std::size_t inicio = pedido.headers.find("action=\"");
    if (inicio == std::string::npos)
        return {};
    // 8 is the length of action=" including the opening quote, so the value starts right after it
    // and runs up to the next quote.
    const std::size_t valor = inicio + 8;
    return pedido.headers.substr(valor, pedido.headers.find('"', valor) - valor);
}

// Both keys hold kCNPJ in digits 7 to 20. They differ in the first two digits, 35 against 33, in
// digits 21 and 22, 65 against 55, and in the last digit. The tests that look up saved files rely
// on the SP key going with kCNPJ, so change them together.
const std::string kChaveSP = "35240311222333000181650010000012341123456784";
const std::string kChaveRJ = "33240311222333000181550010000012341123456780";
const std::string kCNPJ = "11222333000181";
const std::string kProtocoloNFe = "135240000001001";

// One item of the reply for the event of `chave`, type `tpEvento` and sequence `nSeq`.
std::string itemRetEvento(const std::string& chave, const std::string& tpEvento, int nSeq, int cStat,
                          const std::string& xMotivo, const std::string& nProt)
{
    // The type and the sequence are echoed because the service uses them, together with the key,
    // to find the event an item belongs to. The registration time is fixed at 11:00:05-03:00, and
    // the tests expect 11:00:05 back, the local time with no shift for the offset.
    return "<retEvento versao=\"1.00\"><infEvento Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>" +
           std::string(kVerAplic) + "</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>" + xMotivo + "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" + tpEvento +
           "</tpEvento><nSeqEvento>" + std::to_string(nSeq) +
           "</nSeqEvento><dhRegEvento>2024-03-14T11:00:05-03:00</dhRegEvento><nProt>" + nProt +
           "</nProt></infEvento></retEvento>";
}

// Builds the reply for the batch as a whole: cStat and xMotivo here speak of the batch, and each
// event's own verdict is in itens. With itens left out the reply carries no results. The idLote is
// 1 whatever was sent, and a batch sent as 7 is still accepted. The texts go in unescaped, so they
// must not hold markup characters.
std::string retEnvEvento(int cStat, const std::string& xMotivo, const std::string& itens = {})
{
    return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
                        "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1"
                        "</idLote><tpAmb>2</tpAmb><verAplic>" + std::string(kVerAplic) + "</verAplic><cOrgao>35"
                        "</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo>" +
                            itens + "</retEnvEvento>");
}

// Status 128 says only that the batch was handled. It can go with a rejected event, or with no
// items at all in tests that look just at the request.
std::string loteProcessado(const std::string& itens) { return retEnvEvento(128, "Lote de evento processado", itens); }

// The tests share one pattern: add events to the component's collection, queue the authority's
// reply, send, and then read the request from sefaz and the results from the same collection. The
// reply has to be set before the send, since sending waits for it.
class ServicoDeEventos : public AutoridadeDeTeste {
protected:
    TNFeEnvEvento& servico() { return nfe->WebServices().EnvEvento; }
    // This is the component's own collection, not a copy. The service reads the events from it and
    // writes each result back into the RetInfEvento beside the InfEvento, which is how the tests
    // see both.
    TInfEventoCollection& eventos() { return nfe->EventoNFe().Evento; }

    // An event of the key with the detail its type needs.
    TInfEvento& adicionarEvento(TpcnTpEvento tipo, const std::string& chave = kChaveSP, int nSeq = 1)
    {
        // The reference points into the collection, so a test can still change the event after
        // this method returns and the change is what gets sent.
        TInfEvento& evento = eventos().New().InfEvento;
        evento.tpAmb = taHomologacao;
        evento.chNFe = chave;
        evento.CNPJ = kCNPJ;
        evento.dhEvento = EncodeDateTime(2024, 3, 14, 11, 0, 0);
        evento.tpEvento = tipo;
        evento.nSeqEvento = nSeq;
        TDetEvento& det = evento.detEvento;
        // Types without a case, such as teManifDestCiencia and teRegistroCTe in the tests below,
        // go with the common fields alone.
        switch (tipo) {
        case teCancelamento:
            det.nProt = kProtocoloNFe;
            det.xJust = "Venda desfeita pelo cliente";
            break;
        case teCCe: det.xCorrecao = "Endereco do destinatario corrigido para Rua A, 10"; break;
        case teEPECNFe:
            det.cOrgaoAutor = 35;
            det.tpAutor = taEmpresaEmitente;
            det.verAplic = "QUORVIX1";
            det.dhEmi = EncodeDateTime(2024, 3, 14, 10, 0, 0);
            det.tpNF = tnSaida;
            det.IE = "111222333444";
            det.dest.UF = "SP";
            det.dest.CNPJCPF = "12345678909";
            det.vNF = Amount::parse("10.00").value();
            det.vICMS = Amount::parse("1.80").value();
            break;
        default: break;
        }
        return evento;
    }

    // The processed-event file of the first event, with the checks every saved one must pass.
    void conferirEventoSalvo(const std::string& xsd)
    {
        // Just the first event is checked, so the callers add exactly one, and they set idLote to
        // 1 because the names of the two message files below start with it.
        const TInfEventoCollectionItem& evento = eventos()[0];
        const std::string pasta = nfe->Configuracoes().Arquivos().GetPathEvento(evento.InfEvento.tpEvento, kCNPJ);
        // Dropping the leading "ID" leaves the digits that name the file: 6 of the type, 44 of the
        // key and 2 of the sequence, 52 in all.
        const std::string digitos = evento.InfEvento.id.substr(2);
        // A fatal assertion in a helper leaves the helper alone; the calling test carries on. That
        // is why the call stands last in the tests that use it.
        ASSERT_EQ(digitos.size(), 52u);
        const std::string arquivo = (std::filesystem::path(pasta) / (digitos + "-procEventoNFe.xml")).string();
        EXPECT_EQ(evento.RetInfEvento.NomeArquivo, arquivo);
        // The file name is recorded in two places, the event of the batch and the item of the
        // parsed reply, and both must agree.
        EXPECT_EQ(servico().EventoRetorno().retEvento[0].RetInfEvento.NomeArquivo, arquivo);
        ASSERT_TRUE(std::filesystem::exists(arquivo));
        // Comparing the ending lets the file have something ahead of the XML kept in memory, such
        // as an XML declaration.
        EXPECT_TRUE(ler(arquivo).ends_with(evento.RetInfEvento.XML));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(pasta) / "1-ped-eve.xml"));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(pasta) / "1-eve.xml"));
        // Both helpers give the reason of a refusal, and an empty string when there is none.
        // Comparing with "" instead of testing a boolean puts that reason in the failure message.
        EXPECT_EQ(assinaturaRecusada(arquivo, "infEvento"), "");
        EXPECT_EQ(schemaRecusadoPor(xsd, arquivo), "");
    }
};

TEST_F(ServicoDeEventos, RegisteredCancellationLeavesItsFilesAndASignedValidProcessedEvent)
{
    adicionarEvento(teCancelamento);
    sefaz->enqueue(200, loteProcessado(itemRetEvento(kChaveSP, "110111", 1, 135,
                                                     "Evento registrado e vinculado a NF-e", "135240000009001")));
    // Executar is called on the service directly, without EnviarEvento, which takes the batch
    // number as its argument, so the test sets it by hand.
    servico().idLote = 1;

    EXPECT_TRUE(servico().Executar());
    const auto pedidos = sefaz->requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].path, "/ws/SP/RecepcaoEvento");
    EXPECT_EQ(acaoDe(pedidos[0]), "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento");
    // There are two levels of status: 128 is the batch's, kept by the service, and 135 below is
    // the event's, kept in its own RetInfEvento.
    EXPECT_EQ(servico().cStat, 128);
    const TRetInfEvento& resultado = eventos()[0].RetInfEvento;
    EXPECT_EQ(resultado.cStat, 135);
    EXPECT_EQ(resultado.nProt, "135240000009001");
    EXPECT_EQ(resultado.dhRegEvento, EncodeDateTime(2024, 3, 14, 11, 0, 5));
    // The sequence is padded to two digits, so type 110111, the key and sequence 1 give an
    // identifier ending in 01.
    EXPECT_EQ(eventos()[0].InfEvento.id, "ID110111" + kChaveSP + "01");
    conferirEventoSalvo("procEventoCancNFe_v1.00.xsd");
}

TEST_F(ServicoDeEventos, RegisteredCorrectionLetterLikewise)
{
    adicionarEvento(teCCe);
    sefaz->enqueue(200, loteProcessado(itemRetEvento(kChaveSP, "110110", 1, 135,
                                                     "Evento registrado e vinculado a NF-e", "135240000009002")));
    servico().idLote = 1;

    EXPECT_TRUE(servico().Executar());
    // The test fills in only xCorrecao, so the conditions of use must have been completed from the
    // standard text. The first 20 characters are enough to tell that text was used.
    EXPECT_TRUE(contem(sefaz->requests()[0].body, "<xCondUso>" + TDetEvento::kCondUsoPadrao.substr(0, 20)));
    conferirEventoSalvo("procCCeNFe_v1.00.xsd");
}

TEST_F(ServicoDeEventos, RejectedEventGetsItsStatusAndNoProcessedEvent)
{
    adicionarEvento(teCancelamento);
    sefaz->enqueue(200, loteProcessado(itemRetEvento(kChaveSP, "110111", 1, 573,
                                                     "Rejeição: Duplicidade de evento", "135240000009003")));
    // The result is true even though the event was refused, because the batch itself was processed
    // with 128. A caller that needs to know whether an event was registered must read that event's
    // cStat.
    EXPECT_TRUE(servico().Executar());
    const TRetInfEvento& resultado = eventos()[0].RetInfEvento;
    EXPECT_EQ(resultado.cStat, 573);
    EXPECT_EQ(resultado.xMotivo, "Rejeição: Duplicidade de evento");
    // The XML and the file name stay empty together, so either one tells that no processed event
    // exists for this result.
    EXPECT_EQ(resultado.XML, "");
    EXPECT_EQ(resultado.NomeArquivo, "");
    EXPECT_TRUE(arquivosTerminadosEm("-procEventoNFe.xml").empty());
}

TEST_F(ServicoDeEventos, BatchNotProcessedGivesFalseWithTheReasonAndNoResults)
{
    adicionarEvento(teCancelamento);
    sefaz->enqueue(200, retEnvEvento(215, "Rejeição: Falha no schema XML"));
    EXPECT_FALSE(servico().Executar());
    EXPECT_EQ(servico().cStat, 215);
    EXPECT_EQ(servico().Msg, "Rejeição: Falha no schema XML");
    // A cStat of 0 is the untouched state of an event that got no answer. The batch's 215 must not
    // be copied into its events.
    EXPECT_EQ(eventos()[0].RetInfEvento.cStat, 0);
}

TEST_F(ServicoDeEventos, FirstEventChoosesTheEndpoint)
{
    struct Caso {
        const char* nome;
        std::vector<TpcnTpEvento> tipos;
        TpcnTipoEmissao forma;
        const char* uf;
        TpcnModeloDF modelo;
        std::string caminho;
    };
    // In the first case the cancellation comes second and still goes to the AN address, since one
    // request carries the whole batch. The two EPEC cases differ only in the state, SP against BA,
    // and the two SVC cases only in the form of emission.
    const std::vector<Caso> casos = {
        {"manifestação antes de cancelamentos", {teManifDestCiencia, teCancelamento}, teNormal, "SP", moNFCe,
         "/ws/AN/RecepcaoEvento"},
        {"EPEC de NFC-e em SP", {teEPECNFe}, teNormal, "SP", moNFCe, "/ws/SP/EventoEPEC"},
        {"EPEC de NFC-e em outro estado", {teEPECNFe}, teNormal, "BA", moNFCe, "/ws/AN/RecepcaoEvento"},
        {"cancelamento em SVC-AN", {teCancelamento}, teSVCAN, "SP", moNFCe, "/ws/SVC-AN/RecepcaoEvento"},
        {"cancelamento em SVC-RS", {teCancelamento}, teSVCRS, "SP", moNFCe, "/ws/SVC-RS/RecepcaoEvento"},
    };
    auto& configuracoes = nfe->Configuracoes();
    for (const Caso& caso : casos) {
        // The previous case's events have to go first: one left at the front would choose the
        // endpoint for this case.
        eventos().Clear();
        for (TpcnTpEvento tipo : caso.tipos)
            adicionarEvento(tipo);
        // The configuration outlives each turn of the loop, so all three settings are assigned
        // every time, even where a case keeps the previous value.
        configuracoes.Geral().SetFormaEmissao(caso.forma);
        configuracoes.Geral().SetModeloDF(caso.modelo);
        configuracoes.WebServices().SetUF(caso.uf);
        sefaz->enqueue(200, loteProcessado({}));
        // The server keeps the requests of all the cases. Counting them before the call shows that
        // this case added exactly one, which makes the last one in the list its own.
        const std::size_t antes = sefaz->requests().size();
        // "(nada levantado)" is what falhaDe gives when the call raised nothing. The boolean of
        // Executar is ignored here, as only the address matters.
        EXPECT_EQ(falhaDe([&] { servico().Executar(); }), "(nada levantado)") << caso.nome;
        const auto pedidos = sefaz->requests();
        ASSERT_EQ(pedidos.size(), antes + 1) << caso.nome;
        EXPECT_EQ(pedidos.back().path, caso.caminho) << caso.nome;
    }
}

TEST_F(ServicoDeEventos, OldLayoutForcesTheActionWhileLayout400KeepsTheTables)
{
    adicionarEvento(teCancelamento, kChaveRJ);
    // The reply is set with answer and not enqueue because two sends follow, and it serves both.
    sefaz->answer(200, loteProcessado({}));
    EXPECT_EQ(falhaDe([&] { servico().Executar(); }), "(nada levantado)");
    // Nothing but the layout changes between the two sends, so any difference in the requests
    // comes from it: the first takes action and namespace from the rj.teste table, the second the
    // fixed national ones.
    nfe->Configuracoes().Geral().VersaoDF = ve310;
    EXPECT_EQ(falhaDe([&] { servico().Executar(); }), "(nada levantado)");

    const auto pedidos = sefaz->requests();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(acaoDe(pedidos[0]), "http://rj.teste/wsdl/Evento/registrar");
    EXPECT_TRUE(contem(pedidos[0].body, "<nfeDadosMsg xmlns=\"http://rj.teste/wsdl/Evento\">"));
    EXPECT_EQ(acaoDe(pedidos[1]), "http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento");
    // The old layout also carries the header element. Its cUF is 35 although the event's key
    // begins with 33, and its versaoDados is the event's 1.00, not the 3.10 set above.
    EXPECT_TRUE(contem(pedidos[1].body, "<nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento\">"
                                        "<cUF>35</cUF><versaoDados>1.00</versaoDados></nfeCabecMsg>"))
        << pedidos[1].body;
}

TEST_F(ServicoDeEventos, MessagesThatFailTheSchemasAreNotSent)
{
    struct Caso {
        TpcnTpEvento tipo;
        std::string xCorrecao;
        std::string inicioDaFalha;
    };
    // The two cases stop at different points: the first finds no schema for the detail at all, the
    // second finds one that refuses the five letters of "curta".
    const std::vector<Caso> casos = {
        // A type the service has no detail schema for.
        {teRegistroCTe, {}, "Falha na validação da Mensagem do Evento: Schema do Evento não foi definido"},
        {teCCe, "curta", "Falha na validação dos dados do Evento: "},
    };
    for (const Caso& caso : casos) {
        eventos().Clear();
        TInfEvento& evento = adicionarEvento(caso.tipo);
        if (caso.tipo == teCCe)
            evento.detEvento.xCorrecao = caso.xCorrecao;
        const std::string falha = falhaDe([&] { servico().Executar(); });
        // Only the start is compared, because the second message goes on with whatever the
        // validator says.
        EXPECT_TRUE(falha.starts_with(caso.inicioDaFalha)) << falha;
    }
    EXPECT_TRUE(sefaz->requests().empty());
}

TEST_F(ServicoDeEventos, ProcessedEventThatCannotBeWrittenKeepsItsResult)
{
    adicionarEvento(teCancelamento);
    const std::string pasta = nfe->Configuracoes().Arquivos().GetPathEvento(teCancelamento, kCNPJ);
    // A directory with the very name of the processed-event file makes the write fail. Unlike a
    // change of permissions, this works for any user who runs the tests.
    std::filesystem::create_directories(std::filesystem::path(pasta) /
                                        ("110111" + kChaveSP + "01-procEventoNFe.xml"));
    sefaz->enqueue(200, loteProcessado(itemRetEvento(kChaveSP, "110111", 1, 135,
                                                     "Evento registrado e vinculado a NF-e", "135240000009001")));

    const std::string falha = falhaDe([&] { servico().Executar(); });
    EXPECT_TRUE(contem(falha, "Erro ao salvar.")) << falha;
    const TRetInfEvento& resultado = eventos()[0].RetInfEvento;
    // The result has to be stored before the file is written. The authority has already registered
    // the event, so a disk error must not lose its protocol or the processed XML. The empty
    // NomeArquivo at the end is what tells that the file is missing.
    EXPECT_EQ(resultado.cStat, 135);
    EXPECT_EQ(resultado.nProt, "135240000009001");
    EXPECT_TRUE(contem(resultado.XML, "<procEventoNFe"));
    EXPECT_EQ(resultado.NomeArquivo, "");
}

using EnvioDeEventos = ServicoDeEventos;

TEST_F(EnvioDeEventos, BetweenOneAndTwentyEventsPerBatch)
{
    // The batch is still empty here, and the event limits are checked before any connection is
    // made.
    EXPECT_EQ(falhaDe([&] { nfe->EnviarEvento(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
    for (int n = 1; n <= 21; ++n)
        adicionarEvento(teCCe, kChaveSP, n);
    EXPECT_EQ(falhaDe([&] { nfe->EnviarEvento(1); }),
              "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21");
    EXPECT_TRUE(sefaz->requests().empty());

    // Indexes start at zero, so this removes the 21st event and leaves 20, the largest batch
    // allowed.
    eventos().Delete(20);
    sefaz->enqueue(200, loteProcessado({}));
    EXPECT_TRUE(nfe->EnviarEvento(1));
    ASSERT_EQ(sefaz->requests().size(), 1u);
    // The blank at the end of the fragment keeps out tags whose names merely begin with "evento".
    EXPECT_EQ(ocorrencias(sefaz->requests()[0].body, "<evento "), 20);
}

TEST_F(EnvioDeEventos, SingleEventGoesWithSequenceOneAndTheConfiguredEnvironment)
{
    // Sequence 0 and the production environment are both wrong on purpose. EnviarEvento must turn
    // them into 1 and the configured environment, written as 2.
    TInfEvento& evento = adicionarEvento(teCCe, kChaveSP, 0);
    evento.tpAmb = taProducao;
    sefaz->enqueue(200, loteProcessado({}));
    EXPECT_TRUE(nfe->EnviarEvento(7));
    const std::string corpo = sefaz->requests().at(0).body;
    EXPECT_TRUE(contem(corpo, "<idLote>7</idLote>"));
    EXPECT_TRUE(contem(corpo, "<tpAmb>2</tpAmb>"));
    EXPECT_TRUE(contem(corpo, "<nSeqEvento>1</nSeqEvento>"));
    // The identifier is built from the completed sequence: it ends in 01. Built before the
    // completion it would end in 00 and disagree with nSeqEvento.
    EXPECT_TRUE(contem(corpo, "Id=\"ID110110" + kChaveSP + "01\""));
}

TEST_F(EnvioDeEventos, CancellationProtocolComesFromTheEventTheDocumentOrAQuery)
{
    NotaFiscal& nota = adicionarNFCe(1);
    nfe->NotasFiscais().Assinar();
    const std::string chave = nota.NumID();
    // This reply stands for any request that finds nothing queued. In the last part a reply is
    // queued on top of it, which the query takes first, and the event then falls back to this one.
    sefaz->answer(200, loteProcessado({}));

    // From the event itself: nothing is asked.
    adicionarEvento(teCancelamento, chave).detEvento.nProt = "135240000007777";
    nfe->EnviarEvento(1);
    EXPECT_TRUE(contem(sefaz->requests().back().body, "<nProt>135240000007777</nProt>"));

    // From the document's authorisation.
    nota.NFe().procNFe.nProt = "135240000008888";
    eventos().Clear();
    adicionarEvento(teCancelamento, chave).detEvento.nProt.clear();
    nfe->EnviarEvento(1);
    EXPECT_TRUE(contem(sefaz->requests().back().body, "<nProt>135240000008888</nProt>"));
    // Two sends and two requests: neither of the first two sources led to a query.
    ASSERT_EQ(sefaz->requests().size(), 2u);

    // Neither: the protocol query of the key runs first.
    nota.NFe().procNFe.nProt.clear();
    eventos().Clear();
    // Two blanks must count as no protocol. Taken literally they would go out as the nProt and the
    // query would never run.
    adicionarEvento(teCancelamento, chave).detEvento.nProt = "  ";
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e", "<chNFe>" + chave + "</chNFe>" +
                                                                        protNFe(nota, 100, "Autorizado o uso da NF-e")));
    nfe->EnviarEvento(1);
    const auto pedidos = sefaz->requests();
    // To the two earlier requests this send added the query, at index 2, and the event, at index
    // 3. The order matters because the event carries the protocol the query brought.
    ASSERT_EQ(pedidos.size(), 4u);
    EXPECT_EQ(pedidos[2].path, "/ws/SP/NfeConsultaProtocolo");
    EXPECT_TRUE(contem(pedidos[3].body, "<nProt>" + kProtocoloNFe + "</nProt>")) << pedidos[3].body;
}

TEST_F(EnvioDeEventos, KeyIsLookedUpOnlyAmongLoadedDocuments)
{
    // No documents: the key goes as it is, with the event's own CNPJ.
    adicionarEvento(teCCe, kChaveSP);
    sefaz->answer(200, loteProcessado({}));
    EXPECT_TRUE(nfe->EnviarEvento(1));
    ASSERT_EQ(sefaz->requests().size(), 1u);

    NotaFiscal& nota = adicionarNFCe(1);
    nfe->NotasFiscais().Assinar();
    // The same event that went out a moment ago is now refused, because once a document is loaded
    // the key must belong to one of them. The count of requests stays at 1.
    EXPECT_EQ(falhaDe([&] { nfe->EnviarEvento(1); }), "Não existe NFe com a chave [" + kChaveSP + "] carregada");
    EXPECT_EQ(sefaz->requests().size(), 1u);

    // An event without key or author takes the document's.
    eventos().Clear();
    TInfEvento& evento = adicionarEvento(teCCe, {});
    evento.CNPJ.clear();
    EXPECT_TRUE(nfe->EnviarEvento(1));
    // The completed values are written into the event itself and not just into the message, so the
    // reference taken before the send shows them.
    EXPECT_EQ(evento.chNFe, nota.NumID());
    EXPECT_EQ(evento.CNPJ, nota.NFe().Emit.CNPJCPF);
}

TEST_F(EnvioDeEventos, EventsOfOneKeyGetTheirOwnResults)
{
    // The batch has the letter first and the cancellation second, and the reply has them the other
    // way round. Matching by position would give the first event the protocol ending in 9011
    // instead of 9012.
    adicionarEvento(teCCe, kChaveSP, 2);
    adicionarEvento(teCancelamento, kChaveSP, 1);
    // The authority answers in another order than the batch's.
    sefaz->enqueue(200, loteProcessado(itemRetEvento(kChaveSP, "110111", 1, 135, "Cancelamento registrado",
                                                     "135240000009011") +
                                       itemRetEvento(kChaveSP, "110110", 2, 135, "Carta de correção registrada",
                                                     "135240000009012")));
    EXPECT_TRUE(nfe->EnviarEvento(1));
    EXPECT_EQ(eventos()[0].RetInfEvento.nProt, "135240000009012");
    EXPECT_EQ(eventos()[0].RetInfEvento.xMotivo, "Carta de correção registrada");
    // The processed XML must join each result with its own event too: the letter's has a
    // correction text, the cancellation's a justification.
    EXPECT_TRUE(contem(eventos()[0].RetInfEvento.XML, "<xCorrecao>"));
    EXPECT_EQ(eventos()[1].RetInfEvento.nProt, "135240000009011");
    EXPECT_TRUE(contem(eventos()[1].RetInfEvento.XML, "<xJust>"));
    // Type and sequence are part of the file name, so two events of one key do not overwrite each
    // other.
    EXPECT_EQ(arquivosTerminadosEm("-procEventoNFe.xml").size(), 2u);
}

TEST_F(EnvioDeEventos, CorrectionLettersGoAsTheEventBatch)
{
    TInfEvento& carta = nfe->CartaCorrecao().CCe.Evento.New().InfEvento;
    carta.chNFe = kChaveSP;
    carta.CNPJ = kCNPJ;
    carta.dhEvento = EncodeDateTime(2024, 3, 14, 11, 0, 0);
    // A sequence that was given is kept, even for a single event: the message below carries 3. The
    // event type is left unset here and is expected to become teCCe in the batch.
    carta.nSeqEvento = 3;
    carta.detEvento.xCorrecao = "Peso bruto corrigido para 12,5 kg";
    adicionarEvento(teCancelamento);  // replaced by the letters
    sefaz->enqueue(200, loteProcessado({}));

    EXPECT_TRUE(nfe->EnviarCartaCorrecao(1));
    ASSERT_EQ(eventos().Count(), 1);
    EXPECT_EQ(eventos()[0].InfEvento.tpEvento, teCCe);
    const std::string corpo = sefaz->requests().at(0).body;
    EXPECT_TRUE(contem(corpo, "<xCorrecao>Peso bruto corrigido para 12,5 kg</xCorrecao>"));
    EXPECT_TRUE(contem(corpo, "<nSeqEvento>3</nSeqEvento>"));
}

using CancelamentoDosDocumentos = ServicoDeEventos;

TEST_F(CancelamentoDosDocumentos, QueriesEachDocumentAndCancelsIt)
{
    // No document is loaded yet, and the error comes before any request. The count of two further
    // down confirms it.
    EXPECT_EQ(falhaDe([&] { nfe->Cancelamento("Venda desfeita pelo cliente"); }),
              "ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");

    NotaFiscal& nota = adicionarNFCe(1);
    nfe->NotasFiscais().Assinar();
    const std::string chave = nota.NumID();
    // The replies are queued in the order of the requests: first the protocol query of the
    // document, then the event. Swapped, each call would get the other's reply.
    sefaz->enqueue(200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                      "<chNFe>" + chave + "</chNFe>" + protNFe(nota, 100, "Autorizado o uso da NF-e")));
    sefaz->enqueue(200, loteProcessado(itemRetEvento(chave, "110111", 1, 135, "Cancelamento registrado",
                                                     "135240000009021")));
    EXPECT_TRUE(nfe->Cancelamento("Venda desfeita pelo cliente", 4));
    const auto pedidos = sefaz->requests();
    ASSERT_EQ(pedidos.size(), 2u);
    // The protocol in the event is the one from the query's reply, as the test sets none itself.
    EXPECT_TRUE(contem(pedidos[1].body, "<nProt>" + kProtocoloNFe + "</nProt><xJust>Venda desfeita pelo cliente"));
    EXPECT_TRUE(contem(pedidos[1].body, "<cOrgao>35</cOrgao>"));
    EXPECT_EQ(eventos()[0].RetInfEvento.nProt, "135240000009021");
}

TEST_F(CancelamentoDosDocumentos, FailureIsReportedWithItsRealReason)
{
    NotaFiscal& nota = adicionarNFCe(1);
    nfe->NotasFiscais().Assinar();
    // The same query reply is used for both attempts below, so each of them gets past the query
    // and fails at the event.
    const std::string consulta = retConsSitNFe(
        100, "Autorizado o uso da NF-e", "<chNFe>" + nota.NumID() + "</chNFe>" + protNFe(nota, 100, "Autorizado o uso da NF-e"));

    // The authority refuses the batch: its reason is the error.
    sefaz->enqueue(200, consulta);
    sefaz->enqueue(200, retEnvEvento(215, "Rejeição: Falha no schema XML"));
    EXPECT_EQ(falhaDe([&] { nfe->Cancelamento("Venda desfeita pelo cliente"); }), "Rejeição: Falha no schema XML");

    // No reply at all, with a log that handles errors: false, and the log has the cause.
    std::vector<std::string> log;
    // The handler decides what becomes of an error: with tratado left true the failure is
    // swallowed and the call gives false, as opposed to the raised message of the first attempt.
    nfe->OnGerarLog = [&](const std::string& linha, bool& tratado) {
        log.push_back(linha);
        tratado = linha.starts_with("ERRO: ");
    };
    sefaz->enqueue(200, consulta);
    // The status is 200, so the connection itself succeeds and the failure comes from a body that
    // holds no service reply.
    sefaz->enqueue(200, "<html>manutenção</html>", "text/html");
    EXPECT_FALSE(nfe->Cancelamento("Venda desfeita pelo cliente"));
    bool registrado = false;
    for (const std::string& linha : log)
        registrado = registrado || (linha.starts_with("ERRO: ") && contem(linha, "Erro ao obter resposta do webservice."));
    EXPECT_TRUE(registrado);
    // An error line with nothing after its prefix would mean the failure was reported again
    // without its cause.
    for (const std::string& linha : log)
        EXPECT_NE(linha, "ERRO: ") << "uma falha sem motivo foi registrada";
}

}  // namespace
}  // namespace qvx::test
