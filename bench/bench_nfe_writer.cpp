// Writing NF-e XML on one thread: a 10-item NFC-e 4.00 and a 100-item NF-e 4.00, from the
// document tree to the text (no signature). Each iteration writes the whole document with a
// new writer, as the document collection does.
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/nfe/model/nfe.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace {

using namespace qvx;

Amount A(double v) { return Amount::fromDouble(v); }

void documento(TNFe& nfe, int modelo, int itens)
{
    nfe.infNFe.SetVersao(4.0);
    auto& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 12345;
    ide.natOp = "VENDA";
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dEmi = EncodeDateTime(2024, 6, 14, 10, 15, 30);
    ide.tpNF = tnSaida;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    ide.tpAmb = taHomologacao;
    ide.indFinal = modelo == 65 ? cfConsumidorFinal : cfNao;
    ide.indPres = pcPresencial;
    ide.verProc = "Quorvix 1.0";
    nfe.Emit.CNPJCPF = "11222333000181";
    nfe.Emit.xNome = "EMPRESA TESTE LTDA";
    auto& e = nfe.Emit.EnderEmit;
    e.xLgr = "Rua das Flores";
    e.nro = "7";
    e.xBairro = "Centro";
    e.cMun = 3550308;
    e.xMun = "São Paulo";
    e.UF = "SP";
    e.CEP = 1001000;
    nfe.Emit.IE = "111111111111";
    nfe.Emit.CRT = modelo == 65 ? crtSimplesNacional : crtRegimeNormal;
    if (modelo == 55) {
        nfe.Dest.CNPJCPF = "12345678909";
        nfe.Dest.xNome = "CLIENTE TESTE";
        nfe.Dest.indIEDest = inNaoContribuinte;
        auto& d = nfe.Dest.EnderDest;
        d.xLgr = "Rua B";
        d.nro = "10";
        d.xBairro = "Centro";
        d.cMun = 3550308;
        d.xMun = "São Paulo";
        d.UF = "SP";
        d.CEP = 1001000;
    }
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem& det = nfe.Det.New();
        TProd& p = det.Prod;
        p.nItem = i;
        p.cProd = std::to_string(1000 + i);
        p.cEAN = "SEM GTIN";
        p.xProd = "PRODUTO DE TESTE " + std::to_string(i);
        p.NCM = "21069090";
        p.CFOP = "5102";
        p.uCom = p.uTrib = "UN";
        p.qCom = p.qTrib = A(2);
        p.vUnCom = p.vUnTrib = 12.5;
        p.vProd = A(25);
        p.cEANTrib = "SEM GTIN";
        TImposto& imp = det.Imposto;
        imp.vTotTrib = A(3.1);
        imp.ICMS.CSOSN = csosn102;
        imp.ICMS.CST = cst00;
        imp.ICMS.vBC = A(25);
        imp.ICMS.pICMS = A(18);
        imp.ICMS.vICMS = A(4.5);
        imp.PIS.vBC = imp.COFINS.vBC = A(25);
        imp.PIS.pPIS = A(1.65);
        imp.PIS.vPIS = A(0.41);
        imp.COFINS.pCOFINS = A(7.6);
        imp.COFINS.vCOFINS = A(1.9);
    }
    nfe.Total.ICMSTot.vProd = nfe.Total.ICMSTot.vNF = A(25.0 * itens);
    nfe.Transp.modFrete = mfSemFrete;
    auto& pag = nfe.pag.New();
    pag.vPag = A(25.0 * itens);
}

void escrever(benchmark::State& state, int modelo, int itens)
{
    TNFe nfe;
    documento(nfe, modelo, itens);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TNFeW escritor(nfe);
        escritor.GerarXml();
        bytes = escritor.Gerador.ArquivoFormatoXML.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["documentos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_NFCe10Itens(benchmark::State& state) { escrever(state, 65, 10); }
void BM_NFe100Itens(benchmark::State& state) { escrever(state, 55, 100); }

BENCHMARK(BM_NFCe10Itens);
BENCHMARK(BM_NFe100Itens);

}  // namespace

BENCHMARK_MAIN();
