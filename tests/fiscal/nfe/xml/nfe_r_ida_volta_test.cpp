// Write, read, write again: the reader must bring back into a fresh tree everything the
// writer put into the XML, for the writer's test documents of every layout, bare and
// processed.
#include <gtest/gtest.h>

#include <functional>

#include "documentos_teste.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {
namespace {

std::string escrever(TNFe& nfe)
{
    TNFeW escritor(nfe);
    escritor.GerarXml();
    return escritor.Gerador.ArquivoFormatoXML;
}

struct Caso {
    std::string nome;
    std::function<void(TNFe&)> preencher;
    bool processado;
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.nome; }

// Where two texts part, with some text around it.
std::string primeiraDiferenca(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const std::size_t de = i > 120 ? i - 120 : 0;
    return "posição " + std::to_string(i) + "\nprimeira: ..." + a.substr(de, 240) + "\nsegunda:  ..." + b.substr(de, 240);
}

class IdaEVolta : public ::testing::TestWithParam<Caso> {};

// The second writing from what the reader made of the first.
std::string reescrito(const std::string& primeiro)
{
    TNFe lido;
    TNFeR leitor(lido);
    leitor.Leitor.Arquivo = primeiro;
    EXPECT_TRUE(leitor.LerXml());
    return escrever(lido);
}

TEST_P(IdaEVolta, SecondWritingIsByteIdentical)
{
    TNFe original;
    GetParam().preencher(original);
    if (GetParam().processado)
        ASSERT_FALSE(original.procNFe.nProt.empty()) << "o documento de teste não traz protocolo";
    else
        original.procNFe = TProcNFe();
    const std::string primeiro = escrever(original);
    ASSERT_EQ(primeiro.find("<nfeProc") != std::string::npos, GetParam().processado) << primeiro;

    if (primeiro.find("<total>") == std::string::npos) {
        // Items are read only up to the totals group. While the writer writes none, an empty
        // one after the last item stands in for it on the way in.
        std::string comTotal = primeiro;
        comTotal.insert(comTotal.rfind("</det>") + 6, "<total></total>");
        const std::string segundo = reescrito(comTotal);
        EXPECT_TRUE(segundo == primeiro) << primeiraDiferenca(primeiro, segundo);
        GTEST_SKIP() << "O escritor ainda não gera impostos nem o grupo total: ida e volta sem eles";
    }
    const std::string segundo = reescrito(primeiro);
    EXPECT_TRUE(segundo == primeiro) << primeiraDiferenca(primeiro, segundo);
}

const std::vector<Caso> casos = {
    {"nfce400_processada", test::preencherNFCe400, true},
    {"nfce400", test::preencherNFCe400, false},
    {"nfe400", test::preencherNFe400, false},
    {"nfe310", test::preencherNFe310, false},
    {"nfe200", test::preencherNFe200, false},
};

INSTANTIATE_TEST_SUITE_P(Documentos, IdaEVolta, ::testing::ValuesIn(casos),
                         [](const auto& info) { return info.param.nome; });

}  // namespace
}  // namespace qvx
