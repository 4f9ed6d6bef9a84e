// The readers on hostile input whose cost once grew with the square of its size: an NF-e
// whose first item is padded with 250,000 and 1,000,000 CR LF pairs, and INI forms of 20,000
// and 80,000 sections (each section then read back, as the import does), a text field of 768 KB
// and 3 MB full of references, and documents of 5,000 and 20,000 items read one after another
// by their number. After the runs the processor time of the 4x case over the 1x case is
// printed: about 4 when linear, 16 when quadratic.
//
// `bench_leitores_hostis --pico <caso>` runs one case once instead and prints the process's
// peak resident memory: `distribuicao` (a reply of six 10 MB entries, refused by the 50 MB
// budget), `quebras` (the 1,000,000 pairs) and `ini` (the 80,000 sections).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "documentos_grandes.h"
#include "documentos_teste.h"
#include "fiscal/core/ini_file.h"
#include "fiscal/core/ssl/gzip_util.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/nfe/model/nfe.h"
#include "fiscal/nfe/webservices/dist_dfe_int.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace {

using namespace qvx;

std::string nfeComQuebras(int pares)
{
    TNFe nfe;
    test::preencherNFe400(nfe);
    TNFeW escritor(nfe);
    escritor.GerarXml();
    std::string xml = escritor.Gerador.ArquivoFormatoXML;
    std::string quebras;
    quebras.reserve(2 * static_cast<std::size_t>(pares));
    for (int i = 0; i < pares; ++i)
        quebras += "\r\n";
    xml.insert(xml.find("<prod>") + 6, quebras);
    return xml;
}

int lerNFe(const std::string& xml)
{
    TNFe nfe;
    TNFeR leitor(nfe);
    leitor.Leitor.Arquivo = xml;
    leitor.LerXml();
    return nfe.Det.Count();
}

std::string iniDeSecoes(int secoes)
{
    std::string texto;
    for (int i = 0; i < secoes; ++i)
        texto += "[Produto" + std::to_string(i) + "]\r\ncProd=" + std::to_string(i) + "\r\nxProd=Item\r\n";
    return texto;
}

std::size_t lerIni(const std::string& texto, int secoes)
{
    DocumentoIni ini;
    ini.Carregar(texto);
    std::size_t lidos = 0;
    for (int i = 0; i < secoes; ++i)
        lidos += ini.Ler("PRODUTO" + std::to_string(i), "cprod").size();
    return lidos;
}

std::string respostaDistribuicao(int entradas)
{
    const std::size_t tamanho = TRetDistDFeInt::kLimiteDocumento;
    std::string lote;
    for (int n = 1; n <= entradas; ++n) {
        const std::string antes = "<resNFe versao=\"1.01\"><chNFe>" + std::string(44, '1') + "</chNFe><xNome>";
        const std::string depois = "</xNome><vNF>1.00</vNF></resNFe>";
        const std::string documento = antes + std::string(tamanho - antes.size() - depois.size(), 'x') + depois;
        lote += "<docZip NSU=\"00000000000000" + std::to_string(n) + "\" schema=\"resNFe_v1.01.xsd\">" +
                EncodeBase64(CompactarGZip(documento)) + "</docZip>";
    }
    return "<retDistDFeInt versao=\"1.01\"><tpAmb>2</tpAmb><cStat>138</cStat><loteDistDFeInt>" + lote +
           "</loteDistDFeInt></retDistDFeInt>";
}

void BM_ItemComQuebras(benchmark::State& state)
{
    const std::string xml = nfeComQuebras(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lerNFe(xml));
    state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_ItemComQuebras)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_IniDeSecoes(benchmark::State& state)
{
    const int secoes = static_cast<int>(state.range(0));
    const std::string texto = iniDeSecoes(secoes);
    for (auto _ : state)
        benchmark::DoNotOptimize(lerIni(texto, secoes));
    state.counters["MB"] = static_cast<double>(texto.size()) / 1e6;
}
BENCHMARK(BM_IniDeSecoes)->Arg(20'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

void BM_CampoDeTexto(benchmark::State& state)
{
    const std::string xml = test::campoDeTexto(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TLeitor leitor;
        leitor.Arquivo = xml;
        leitor.rExtrai(1, "infCpl");
        benchmark::DoNotOptimize(leitor.rCampo(tcStr, "infCpl").AsString());
    }
    state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_CampoDeTexto)->Arg(768)->Arg(3072)->Unit(benchmark::kMillisecond);

void BM_ItensPorNumero(benchmark::State& state)
{
    const std::string xml = test::documentoDeItens(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TLeitor leitor;
        leitor.Arquivo = xml;
        long long soma = 0;
        for (int n = 1; !leitor.rExtrai(1, "det", {}, n).empty(); ++n) {
            leitor.rExtrai(2, "prod");
            soma += leitor.rCampo(tcInt, "cProd").AsInteger();
        }
        benchmark::DoNotOptimize(soma);
    }
    state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_ItensPorNumero)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

// Keeps each run's processor time per iteration, to print the ratios after the table.
class ComRazoes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                tempos[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    std::map<std::string, double> tempos;
};

double picoKB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss);
}

// The input is made first, so that the peak after the reading is the reader's.
int pico(const std::string& caso)
{
    std::string entrada;
    if (caso == "distribuicao")
        entrada = respostaDistribuicao(6);
    else if (caso == "quebras")
        entrada = nfeComQuebras(1'000'000);
    else if (caso == "ini")
        entrada = iniDeSecoes(80'000);
    else {
        std::fprintf(stderr, "caso desconhecido: %s (distribuicao, quebras, ini)\n", caso.c_str());
        return 2;
    }
    const double tamanho = static_cast<double>(entrada.size()) / 1e6;
    const double antes = picoKB();
    if (caso == "distribuicao") {
        TRetDistDFeInt retorno("NFe");
        retorno.Leitor.Arquivo = std::move(entrada);
        try {
            retorno.LerXml();
            std::puts("resposta aceita (inesperado)");
            return 1;
        } catch (const std::exception& e) {
            std::printf("recusada: %s\n", e.what());
        }
    } else if (caso == "quebras") {
        std::printf("itens: %d\n", lerNFe(entrada));
    } else {
        std::printf("bytes lidos: %zu\n", lerIni(entrada, 80'000));
    }
    std::printf("entrada de %.1f MB; pico de memória: %.1f MB (%.1f MB antes da leitura)\n",
                tamanho, picoKB() / 1024, antes / 1024);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--pico") == 0)
        return pico(argv[2]);
    benchmark::Initialize(&argc, argv);
    ComRazoes relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    const auto razao = [&](const char* um, const char* quatro) {
        const auto a = relator.tempos.find(um);
        const auto b = relator.tempos.find(quatro);
        if (a != relator.tempos.end() && b != relator.tempos.end() && a->second > 0)
            std::printf("%s: 4x/1x = %.2f\n", quatro, b->second / a->second);
    };
    razao("BM_ItemComQuebras/250000", "BM_ItemComQuebras/1000000");
    razao("BM_IniDeSecoes/20000", "BM_IniDeSecoes/80000");
    razao("BM_CampoDeTexto/768", "BM_CampoDeTexto/3072");
    razao("BM_ItensPorNumero/5000", "BM_ItensPorNumero/20000");
    benchmark::Shutdown();
    return 0;
}
