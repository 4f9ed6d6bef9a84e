// Signing and verifying an NFC-e of about 6 KB (SHA-1, the certificate of the test PKI) on one
// thread, beside what the openssl command reports for bare RSA-2048 signatures in the same run:
// the signature itself is the floor of what signing a document can cost. The same floor is
// also taken in this process on the same key, alone and in turns with the signing, whose
// ratio holds on a machine whose speed drifts during the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>

#include "bancada.h"
#include "fiscal/core/ssl/dfe_ssl.h"
#include "support/nfce_sample.h"
#include "support/test_pki.h"

namespace {

using namespace qvx;

std::unique_ptr<TDFeSSL> facade()
{
    const test::TestPki& pki = test::TestPki::instance();
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(cryOpenSSL);
    ssl->SetSSLXmlSignLib(xsLibXml2);
    ssl->SetArquivoPFX(pki.clienteP12);
    ssl->SetSenha(pki.senha);
    ssl->CarregarCertificado();
    return ssl;
}

void BM_AssinarNFCe(benchmark::State& state)
{
    auto ssl = facade();
    const std::string nfce = test::nfceSample();
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl->Assinar(nfce, "NFe", "infNFe"));
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_doc"] = static_cast<double>(nfce.size());
}
BENCHMARK(BM_AssinarNFCe)->Unit(benchmark::kMicrosecond)->MinTime(qvx::bench::tempoMinimo(3.0));

void BM_VerificarNFCe(benchmark::State& state)
{
    auto ssl = facade();
    const std::string assinado = ssl->Assinar(test::nfceSample(), "NFe", "infNFe");
    std::string msg;
    for (auto _ : state)
        if (!ssl->VerificarAssinatura(assinado, msg, "infNFe"))
            state.SkipWithError(msg.c_str());
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_assinado"] = static_cast<double>(assinado.size());
}
BENCHMARK(BM_VerificarNFCe)->Unit(benchmark::kMicrosecond)->MinTime(qvx::bench::tempoMinimo(3.0));

void BM_AssinarEVerificarNFCe(benchmark::State& state)
{
    auto ssl = facade();
    const std::string nfce = test::nfceSample();
    std::string msg;
    for (auto _ : state)
        if (!ssl->VerificarAssinatura(ssl->Assinar(nfce, "NFe", "infNFe"), msg, "infNFe"))
            state.SkipWithError(msg.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssinarEVerificarNFCe)->Unit(benchmark::kMicrosecond)->MinTime(qvx::bench::tempoMinimo(3.0));

// The RSA signature alone, through the facade on the same key, over a text the size of a
// canonical SignedInfo: the floor of BM_AssinarNFCe measured in this process, beside the
// openssl command's figure.
void BM_SomenteRSA(benchmark::State& state)
{
    auto ssl = facade();
    const std::string signedInfo(620, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl->CalcHash(signedInfo, dgstSHA1, outBinary, true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SomenteRSA)->Unit(benchmark::kMicrosecond)->MinTime(qvx::bench::tempoMinimo(3.0));

// Signing the NFC-e and the bare RSA signature taken in turns, each timed on its own, so that a
// machine whose speed drifts during the run still gives their ratio: "rsa_pct" is the share
// of the signing time that the RSA signature alone takes.
void BM_AssinarAoLadoDoRSA(benchmark::State& state)
{
    auto ssl = facade();
    const std::string nfce = test::nfceSample();
    const std::string signedInfo(620, 'x');
    std::chrono::steady_clock::duration assinando{};
    std::chrono::steady_clock::duration rsa{};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ssl->Assinar(nfce, "NFe", "infNFe"));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ssl->CalcHash(signedInfo, dgstSHA1, outBinary, true));
        const auto t2 = std::chrono::steady_clock::now();
        assinando += t1 - t0;
        rsa += t2 - t1;
    }
    state.counters["rsa_pct"] = 100.0 * static_cast<double>(rsa.count()) / static_cast<double>(assinando.count());
}
BENCHMARK(BM_AssinarAoLadoDoRSA)->Unit(benchmark::kMicrosecond)->MinTime(qvx::bench::tempoMinimo(3.0));

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (qvx::bench::umaVez())
        return 0;  // a single pass checks the signing runs; the RSA figure is for comparison only
    std::string saida;
    qvx::test::runProgram({"openssl", "speed", "-seconds", "3", "rsa2048"}, &saida, {"OPENSSL_CONF=/dev/null"});
    std::cout << "\nopenssl speed -seconds 3 rsa2048 (same machine, same run):\n";
    const auto tabela = saida.find("                  sign");
    std::cout << (tabela == std::string::npos ? saida : saida.substr(tabela)) << std::flush;
    return 0;
}
