// Oversized and hostile documents: reading time grows with the size, a document above the
// limit is refused, and every reference is decoded once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {
namespace {

// The best of three runs, so that a busy machine disturbs the comparison less.
double segundos(const std::function<void()>& leitura)
{
    double melhor = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        leitura();
        melhor = std::min(melhor, std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
    }
    return melhor;
}

// Four times the input may take four times as long and more on a shared machine; a
// quadratic reading takes sixteen times.
constexpr double kRazaoMaxima = 8.0;

void esperarLinear(const std::function<void(int)>& ler, int escala)
{
    const double uma = segundos([&] { ler(escala); });
    const double quatro = segundos([&] { ler(4 * escala); });
    EXPECT_LT(quatro / std::max(uma, 1e-6), kRazaoMaxima) << "1x: " << uma << " s, 4x: " << quatro << " s";
}

// A text of `tamanho` bytes or a little more, with references and accents all along it.
std::string textoComReferencias(std::size_t tamanho)
{
    std::string texto;
    texto.reserve(tamanho + 64);
    while (texto.size() < tamanho)
        texto += "P&amp;D &lt;a&gt; preço &#x20AC; &#233; ";
    return texto;
}

TEST(LeituraHostil, CampoDeTextoGrandeEmTempoProporcional)
{
    const auto ler = [](int megas) {
        const std::size_t tamanho = static_cast<std::size_t>(megas) * 256 * 1024;
        TLeitor leitor;
        leitor.Arquivo = "<infCpl>" + textoComReferencias(tamanho) + "</infCpl>";
        ASSERT_FALSE(leitor.rExtrai(1, "infCpl").empty());
        const std::string lido = leitor.rCampo(tcStr, "infCpl").AsString();
        ASSERT_TRUE(lido.starts_with("P&D <a> preço € é P&D"));
        ASSERT_EQ(lido.find("&amp;"), std::string::npos);
    };
    esperarLinear(ler, 3);  // 768 KB and 3 MB
}

// `itens` items read one after another by their number, as the document readers do with
// their repeated groups.
void lerItens(int itens)
{
    std::string xml = "<NFe><infNFe versao=\"4.00\">";
    for (int i = 1; i <= itens; ++i)
        xml += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(i)
               + "</cProd><xProd>Produto &amp; cia</xProd><vProd>1.50</vProd></prod></det>";
    xml += "<total><vNF>0</vNF></total></infNFe></NFe>";
    TLeitor leitor;
    leitor.Arquivo = xml;
    int lidos = 0;
    while (!leitor.rExtrai(1, "det", {}, lidos + 1).empty()) {
        ++lidos;
        ASSERT_FALSE(leitor.rExtrai(2, "prod").empty());
        ASSERT_EQ(leitor.rCampo(tcInt, "cProd").AsInteger(), lidos);
        ASSERT_EQ(leitor.rCampo(tcStr, "xProd").AsString(), "Produto & cia");
    }
    ASSERT_EQ(lidos, itens);
    ASSERT_EQ(leitor.rExtrai(1, "total"), "<total><vNF>0</vNF></total>");
}

TEST(LeituraHostil, DocumentoDeMuitosItensEmTempoProporcional)
{
    esperarLinear(lerItens, 5000);  // 5,000 and 20,000 items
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
