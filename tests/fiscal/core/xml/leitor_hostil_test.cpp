// Oversized and hostile documents: the largest read whole, the items of a group read in one
// pass, a document above the limit refused, and every reference decoded once. How the reading
// time grows with the size is bench_leitores_hostis's to print.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/documentos_grandes.h"

namespace qvx {
namespace {

std::size_t Ocorrencias(const std::string& texto, const std::string& procurado)
{
    std::size_t vezes = 0;
    for (std::size_t p = texto.find(procurado); p != std::string::npos; p = texto.find(procurado, p + procurado.size()))
        ++vezes;
    return vezes;
}

// A text field near the reader's limit is read whole, every reference in it decoded.
TEST(LeituraHostil, CampoDeTextoGrandeLidoInteiro)
{
    const std::string xml = test::campoDeTexto(8 * 1024);
    TLeitor leitor;
    leitor.Arquivo = xml;
    ASSERT_FALSE(leitor.rExtrai(1, "infCpl").empty());
    const std::string lido = leitor.rCampo(tcStr, "infCpl").AsString();
    ASSERT_TRUE(lido.starts_with("P&D <a> preço € é P&D"));
    EXPECT_EQ(lido.find("&amp;"), std::string::npos);
    EXPECT_EQ(lido.find("&#"), std::string::npos);
    EXPECT_EQ(Ocorrencias(lido, "P&D <a> preço € é"), Ocorrencias(xml, "P&amp;D &lt;a&gt; preço &#x20AC; &#233;"))
        << "each block of the field once, decoded";
}

// The items of a large document read one after another by their number, as the document
// readers do with their repeated groups: each search goes on from where the last one ended,
// so the whole reading passes each closing tag once (a search from the start every time would
// pass 16 000 × 16 000 / 2 of them).
TEST(LeituraHostil, DocumentoDeMuitosItensLidoNumaPassada)
{
    const std::string xml = test::documentoDeItens(16'000);
    TLeitor leitor;
    leitor.Arquivo = xml;
    int lidos = 0;
    while (!leitor.rExtrai(1, "det", {}, lidos + 1).empty()) {
        ++lidos;
        ASSERT_FALSE(leitor.rExtrai(2, "prod").empty());
        ASSERT_EQ(leitor.rCampo(tcInt, "cProd").AsInteger(), lidos);
        ASSERT_EQ(leitor.rCampo(tcStr, "xProd").AsString(), "Produto & cia");
    }
    ASSERT_EQ(static_cast<std::size_t>(lidos), Ocorrencias(xml, "<det "));
    EXPECT_LE(leitor.FechamentosPercorridos(), static_cast<std::size_t>(lidos) + 1);
    ASSERT_EQ(leitor.rExtrai(1, "total"), "<total><vNF>0</vNF></total>");
}

// Numbered reads that continue one another must give what a fresh read gives, also when
// the groups nest and when the document is replaced by another of the same size.
TEST(LeituraHostil, LeituraContinuadaIgualALeituraNova)
{
    TLeitor leitor;
    leitor.Arquivo = "<a><DI><n>1</n><adi>x</adi><adi>y</adi></DI><DI><n>2</n><adi>z</adi></DI></a>";
    ASSERT_FALSE(leitor.rExtrai(1, "a").empty());
    std::string lidos;
    for (int i = 1; !leitor.rExtrai(2, "DI", {}, i).empty(); ++i) {
        lidos += leitor.rCampo(tcStr, "n").AsString();
        for (int j = 1; !leitor.rExtrai(3, "adi", {}, j).empty(); ++j)
            lidos += leitor.rCampo(tcStr, "adi").AsString();
    }
    EXPECT_EQ(lidos, "1xy2z");

    leitor.Arquivo = "<b>1</b><b>2</b><b>3</b>";
    EXPECT_EQ(leitor.rExtrai(1, "b", {}, 2), "<b>2</b>");
    leitor.Arquivo = "</b></b><b>7</b><b>8</b>";  // same size, same buffer, other closings
    EXPECT_EQ(leitor.rExtrai(1, "b", {}, 3), "<b>7</b>");
    EXPECT_EQ(leitor.Nivel[0], leitor.Arquivo);
}

TEST(LeituraHostil, DocumentoAcimaDoLimiteRecusado)
{
    const std::string mensagem = "acima do limite de 10 MB";
    std::string grande = "<NFe><infNFe>" + std::string(TLeitor::kTamanhoMaximo, 'x') + "</infNFe></NFe>";

    TLeitor leitor;
    leitor.Arquivo = grande;
    try {
        leitor.rExtrai(1, "infNFe");
        FAIL() << "documento acima do limite lido";
    } catch (const EQvxDFeException& e) {
        EXPECT_NE(std::string(e.what()).find(mensagem), std::string::npos) << e.what();
    }

    std::istringstream fluxo(grande);
    EXPECT_THROW(leitor.CarregarArquivo(fluxo), EQvxDFeException);

    const auto caminho = std::filesystem::temp_directory_path() / "qvx_documento_grande.xml";
    std::ofstream(caminho, std::ios::binary) << grande;
    try {
        leitor.CarregarArquivo(caminho.string());
        FAIL() << "arquivo acima do limite lido";
    } catch (const EQvxDFeException& e) {
        EXPECT_NE(std::string(e.what()).find(mensagem), std::string::npos) << e.what();
    }
    std::filesystem::remove(caminho);

    // At the limit it is still read.
    leitor.Arquivo = "<a>" + std::string(TLeitor::kTamanhoMaximo - 7, 'x') + "</a>";
    EXPECT_EQ(leitor.rExtrai(1, "a").size(), TLeitor::kTamanhoMaximo);
}

TEST(LeituraHostil, ReferenciasDecodificadasUmaVez)
{
    TLeitor leitor;
    leitor.Arquivo = "<emit xNome=\"R&amp;lt;D &#x20AC;\"><xNome>R&amp;lt;D</xNome><xFant>&#x20AC; 5</xFant></emit>";
    ASSERT_FALSE(leitor.rExtrai(1, "emit").empty());
    EXPECT_EQ(leitor.rCampo(tcStr, "xNome").AsString(), "R&lt;D");
    EXPECT_EQ(leitor.rCampo(tcStr, "xFant").AsString(), "€ 5");
    EXPECT_EQ(leitor.rAtributo("xNome"), "R&lt;D €");
}

}  // namespace
}  // namespace qvx
