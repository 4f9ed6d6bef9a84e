// One Enviar of a batch of 50 NFC-e 4.00 of ten items each to the loopback tax authority over
// mutual TLS (signing with the QR code, schema validation, the envelope, the send, the
// receipt query, reading the protocols and recording the processed documents with their
// files), beside signing alone of the same documents in the same run. Fifty of these
// documents make about 550 KB, above the 500 KB the authority takes, so the batch goes
// zipped. Needs the official schemas (QVX_SCHEMAS_DIR).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bancada.h"
#include "documentos_teste.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/web_services.h"
#include "support/sefaz_test_server.h"
#include "support/test_pki.h"

namespace {

using namespace qvx;
namespace fs = std::filesystem;

// This count is used for the documents built, the protocols in the canned reply, the check after
// the run and the items-per-second figure, so changing it here keeps all four in step.
constexpr int kDocumentos = 50;
constexpr int kItens = 10;

// An empty result means that the variable is unset or that its folder has no nfe_v4.00.xsd. Both
// benchmarks test for it and skip before building a Bancada. The null test comes first because a
// path cannot be built from a null pointer.
std::string pastaSchemas()
{
    const char* pasta = std::getenv("QVX_SCHEMAS_DIR");
    return pasta && fs::exists(fs::path(pasta) / "nfe_v4.00.xsd") ? pasta : std::string();
}

// The NFC-e of the writer's tests with ten items, unsigned and without protocol.
TNFe nfceDeDezItens()
{
    TNFe nfe;
    test::preencherNFCe400Completa(nfe);
    nfe.procNFe = TProcNFe();
    nfe.signature.Clear();
    nfe.infNFeSupl.qrCode.clear();
    nfe.infNFeSupl.urlChave.clear();
    // A copy, so that no reference into the collection is held while New() grows it.
    const TDetCollectionItem modelo = nfe.Det[0];
    // Starts after the items already there: with two present it adds 3 to 10, and with ten or more
    // it adds nothing. Item numbers count from 1 while the index counts from 0, hence n - 1.
    for (int n = nfe.Det.Count() + 1; n <= kItens; ++n) {
        nfe.Det.New() = modelo;
        nfe.Det[n - 1].Prod.nItem = n;
    }
    return nfe;
}

// The fixture of both benchmarks: a temporary application folder, the loopback server, a component
// configured to reach it, and the unsigned documents from which each pass is reloaded.
class Bancada {
public:
    Bancada()
    {
        // mkdtemp overwrites the six X in place with the suffix it picked, so it needs a writable
        // buffer.
        std::string modelo = (fs::temp_directory_path() / "qvx_bench_envio_XXXXXX").string();
        pasta_ = mkdtemp(modelo.data());
        SetApplicationPath(pasta_.string());
        sefaz_ = test::servidorSefazDeTeste();
        std::string servicos;
        // Each pass adds one line such as NfeAutorizacao_4.00= followed by the loopback address of
        // /ws/NfeAutorizacao.
        for (const char* servico : {"NfeAutorizacao", "NfeRetAutorizacao"})
            servicos += std::string(servico) + "_4.00=" + sefaz_->url("/ws/" + std::string(servico)) + "\n";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the component is created.
        std::ofstream(pasta_ / "QvxNFeServicos.ini")
            << "[NFCe_SP_H]\n" << servicos
            << "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
               "ConsultaQRCode.aspx\nURL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\n";

        nfe_ = CriarComponente<TQvxNFe>();
        auto& configuracoes = nfe_->Configuracoes();
        auto& geral = configuracoes.Geral();
        geral.SetModeloDF(moNFCe);
        geral.VersaoDF = ve400;
        geral.VersaoQRCode = veqr200;
        geral.SetSSLLib(libOpenSSL);
        geral.SetSSLXmlSignLib(xsLibXml2);
        geral.SetCSC("CSC-DE-TESTE-0123456789");
        geral.SetIdCSC("1");
        // The replies are written before the documents are signed, so they carry no digest.
        geral.ValidarDigest = false;
        configuracoes.WebServices().SetAmbiente(taHomologacao);
        configuracoes.WebServices().SetUF("SP");
        configuracoes.WebServices().TimeZoneConf().SetModoDeteccao(tzPCN);
        configuracoes.Arquivos().SetPathSchemas(pastaSchemas());
        const test::TestPki& pki = test::TestPki::instance();
        configuracoes.Certificados().SetArquivoPFX(pki.clienteP12);
        configuracoes.Certificados().SetSenha(pki.senha);
        nfe_->SSL().SetArquivoCA(pki.caPem);
        // Replaces the wait with one that returns at once, so no pause is counted as sending time.
        // The hook is static and outlives this object unless the destructor restores it.
        EsperaDFe::definir([](std::chrono::milliseconds) {});

        const TNFe base = nfceDeDezItens();
        for (int n = 1; n <= kDocumentos; ++n) {
            documentos_.push_back(base);
            // Numbers 1 to 50 are what tell the otherwise equal copies apart.
            documentos_.back().Ide.nNF = n;
        }
        carregar();
        // The XML is generated here only to learn each document's key for its protocol. The text
        // is built once and sent in every receipt reply, so reloading the same documents must give
        // the same keys again.
        for (int i = 0; i < kDocumentos; ++i) {
            NotaFiscal& nota = nfe_->NotasFiscais()[i];
            nota.GerarXML();
            // Adding i to 10000 keeps the tail at five digits, so every protocol number has
            // fifteen: i = 0 gives 135240000010000 and i = 49 gives 135240000010049.
            protocolos_ += "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
                           "<chNFe>" + nota.NumID() + "</chNFe><dhRecbto>2024-03-14T10:16:00-03:00</dhRecbto><nProt>"
                           "1352400000" + std::to_string(10000 + i) + "</nProt><cStat>100</cStat><xMotivo>Autorizado "
                           "o uso da NF-e</xMotivo></infProt></protNFe>";
        }
    }

    // The component goes before the server it is pointed at, and the folder goes last, once
    // neither is left. The error_code form of remove_all reports a failure without throwing out of
    // the destructor.
    ~Bancada()
    {
        EsperaDFe::restaurar();
        nfe_.reset();
        sefaz_.reset();
        std::error_code erro;
        fs::remove_all(pasta_, erro);
    }

    // Starts a pass from clean copies, dropping the signatures and protocols of the previous one.
    // documentos_ itself is only read here.
    void carregar()
    {
        nfe_->NotasFiscais().Clear();
        for (const TNFe& documento : documentos_)
            nfe_->NotasFiscais().Add().NFe() = documento;
    }

    // Queues the two replies of one Enviar, in the order it asks for them: the batch receipt, then
    // the receipt query. It has to be called once before every send.
    void prepararRespostas()
    {
        // Pasted right after a tag name: it supplies the attributes, closes the opening tag and
        // adds the first two children.
        const std::string ns = " versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                               "<verAplic>SP_NFCE_PL_009_V400</verAplic>";
        sefaz_->enqueue(200, test::respostaSoap("urn:autorizacao", "<retEnviNFe" + ns + "<cStat>103</cStat><xMotivo>"
                                                "Lote recebido com sucesso</xMotivo><cUF>35</cUF><infRec><nRec>"
                                                "351000000000001</nRec><tMed>1</tMed></infRec></retEnviNFe>"));
        // Carries the receipt number given by the first reply, and one protocol for each document
        // of the batch.
        sefaz_->enqueue(200, test::respostaSoap("urn:retorno", "<retConsReciNFe" + ns + "<nRec>351000000000001"
                                                "</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35"
                                                "</cUF>" + protocolos_ + "</retConsReciNFe>"));
    }

    TQvxNFe& nfe() { return *nfe_; }

private:
    fs::path pasta_;
    std::unique_ptr<test::TlsTestServer> sefaz_;
    std::unique_ptr<TQvxNFe> nfe_;
    std::vector<TNFe> documentos_;
    std::string protocolos_;
};

void BM_EnviarLote50NFCe(benchmark::State& state)
{
    if (pastaSchemas().empty()) {
        state.SkipWithError("QVX_SCHEMAS_DIR sem os schemas oficiais da NF-e");
        return;
    }
    Bancada bancada;
    for (auto _ : state) {
        // Reloading the documents and queueing the replies stay out of the measured time.
        state.PauseTiming();
        bancada.carregar();
        bancada.prepararRespostas();
        state.ResumeTiming();
        try {
            // A refused batch or an exception marks the run as failed and leaves the loop, instead
            // of reporting a time for work that was not done.
            if (!bancada.nfe().Enviar("1", false, false, true)) {
                state.SkipWithError("lote não autorizado");
                return;
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    // Checks the last batch only, since carregar() clears the collection before each pass.
    for (int i = 0; i < kDocumentos; ++i)
        if (!bancada.nfe().NotasFiscais()[i].Confirmada())
            state.SkipWithError("documento sem protocolo");
    // Counts documents, not batches: 4 iterations are reported as 200 items.
    state.SetItemsProcessed(state.iterations() * kDocumentos);
}
// Wall time is used because the time spent waiting for the server's replies would not show as CPU
// time.
BENCHMARK(BM_EnviarLote50NFCe)->Unit(benchmark::kMillisecond)->MinTime(qvx::bench::tempoMinimo(5.0))->UseRealTime();

void BM_AssinarLote50NFCe(benchmark::State& state)
{
    // Skips under the same condition as the sending benchmark, so the signing figure does not
    // appear without the one it is compared with.
    if (pastaSchemas().empty()) {
        state.SkipWithError("QVX_SCHEMAS_DIR sem os schemas oficiais da NF-e");
        return;
    }
    Bancada bancada;
    // Set on this run's own component, so the sending benchmark is not affected, whichever runs
    // first.
    bancada.nfe().Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    for (auto _ : state) {
        state.PauseTiming();
        bancada.carregar();
        state.ResumeTiming();
        bancada.nfe().NotasFiscais().Assinar();
    }
    state.SetItemsProcessed(state.iterations() * kDocumentos);
}
BENCHMARK(BM_AssinarLote50NFCe)->Unit(benchmark::kMillisecond)->MinTime(qvx::bench::tempoMinimo(5.0))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
