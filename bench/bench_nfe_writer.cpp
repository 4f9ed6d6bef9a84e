// Writing NF-e XML on one thread: a 10-item NFC-e 4.00 and a 100-item NF-e 4.00 with their
// taxes, totals and payments, from the document tree to the text (the signature element of
// an already signed tree included, no signing). Each iteration writes the whole document with a
// new writer, as the document collection does. Beside each, the anchor: libxml2 serialising
// the same document, parsed once into its tree, to memory.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "documentos_teste.h"
#include "fiscal/nfe/model/nfe.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace {

using namespace qvx;

// The complete documents of the writer's tests with their items repeated up to `itens`.
void documento(TNFe& nfe, int modelo, int itens)
{
    if (modelo == 65)
        test::preencherNFCe400Completa(nfe);
    else
        test::preencherNFe400Completa(nfe);
    const int modelos = nfe.Det.Count();
    for (int n = modelos + 1; n <= itens; ++n) {
        const TDetCollectionItem copia = nfe.Det[(n - 1) % modelos];
        nfe.Det.New() = copia;
        nfe.Det[n - 1].Prod.nItem = n;
    }
}

void escrever(benchmark::State& state, int modelo, int itens)
{
    TNFe nfe;
    documento(nfe, modelo, itens);
    std::size_t bytes = 0;
    std::size_t alertas = 0;
    for (auto _ : state) {
        TNFeW escritor(nfe);
        escritor.GerarXml();
        bytes = escritor.Gerador.ArquivoFormatoXML.size();
        alertas = escritor.Gerador.ListaDeAlertas.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["alertas"] = static_cast<double>(alertas);
    state.counters["documentos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void despejarArvore(benchmark::State& state, int modelo, int itens)
{
    TNFe nfe;
    documento(nfe, modelo, itens);
    TNFeW escritor(nfe);
    escritor.GerarXml();
    const std::string& xml = escritor.Gerador.ArquivoFormatoXML;
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> arvore(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET), xmlFreeDoc);
    if (!arvore)
        throw std::runtime_error("O documento escrito não pôde ser lido pelo libxml2");
    int bytes = 0;
    for (auto _ : state) {
        xmlChar* texto = nullptr;
        xmlDocDumpMemory(arvore.get(), &texto, &bytes);
        benchmark::DoNotOptimize(texto);
        xmlFree(texto);
    }
    state.counters["documentos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_NFCe10Itens(benchmark::State& state) { escrever(state, 65, 10); }
void BM_NFCe10Itens_libxml2(benchmark::State& state) { despejarArvore(state, 65, 10); }
void BM_NFe100Itens(benchmark::State& state) { escrever(state, 55, 100); }
void BM_NFe100Itens_libxml2(benchmark::State& state) { despejarArvore(state, 55, 100); }

BENCHMARK(BM_NFCe10Itens);
BENCHMARK(BM_NFCe10Itens_libxml2);
BENCHMARK(BM_NFe100Itens);
BENCHMARK(BM_NFe100Itens_libxml2);

}  // namespace

BENCHMARK_MAIN();
