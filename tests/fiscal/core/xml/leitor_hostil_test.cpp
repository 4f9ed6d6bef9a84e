// Oversized and hostile documents: reading time grows with the size, a document above the
// limit is refused, and every reference is decoded once.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {
namespace {

double tempoDeProcessador()
{
    timespec agora{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &agora);
    return static_cast<double>(agora.tv_sec) + static_cast<double>(agora.tv_nsec) / 1e9;
}

// The thread's processor time, the best of five runs, so that a busy machine disturbs the
// comparison less.
double segundos(const std::function<void()>& leitura)
{
    double melhor = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double inicio = tempoDeProcessador();
        leitura();
        melhor = std::min(melhor, tempoDeProcessador() - inicio);
    }
    return melhor;
}

// Sixty-four times the input takes sixty-four times as long when the reading is linear, and
// up to three times that again once the larger document no longer fits the processor's caches
// beside other work; a quadratic reading takes 4 096 times. The bound lies between the two, a
// factor of eight from each. The documents are made before the clock starts.
constexpr int kFator = 64;
constexpr double kRazaoMaxima = 512.0;

void esperarLinear(const std::function<std::string(int)>& documento, const std::function<void(const std::string&)>& ler,
                   int escala)
{
    // Large blocks kept in the heap once freed, so that every run after the first reuses
    // them: the system's page faults would otherwise weigh more than the reading.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    const std::string um = documento(escala);
    const std::string grande = documento(kFator * escala);
    const double tempoUm = segundos([&] { ler(um); });
    const double tempoGrande = segundos([&] { ler(grande); });
    EXPECT_LT(tempoGrande / std::max(tempoUm, 1e-7), kRazaoMaxima)
        << "1x: " << tempoUm << " s, " << kFator << "x: " << tempoGrande << " s";
}

// A text field of `kb` kilobytes, with references and accents all along it.
std::string campoDeTexto(int kb)
{
    const std::size_t tamanho = static_cast<std::size_t>(kb) * 1024;
    std::string texto = "<infCpl>";
    texto.reserve(tamanho + 64);
    while (texto.size() < tamanho)
        texto += "P&amp;D &lt;a&gt; preço &#x20AC; &#233; ";
    return texto + "</infCpl>";
}

TEST(LeituraHostil, CampoDeTextoGrandeEmTempoProporcional)
{
    const auto ler = [](const std::string& xml) {
        TLeitor leitor;
        leitor.Arquivo = xml;
        ASSERT_FALSE(leitor.rExtrai(1, "infCpl").empty());
        const std::string lido = leitor.rCampo(tcStr, "infCpl").AsString();
        ASSERT_TRUE(lido.starts_with("P&D <a> preço € é P&D"));
        ASSERT_EQ(lido.find("&amp;"), std::string::npos);
    };
    esperarLinear(campoDeTexto, ler, 128);  // 128 KB and 8 MB, under the reader's limit
}

std::string documentoDeItens(int itens)
{
    std::string xml = "<NFe><infNFe versao=\"4.00\">";
    for (int i = 1; i <= itens; ++i)
        xml += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(i)
               + "</cProd><xProd>Produto &amp; cia</xProd><vProd>1.50</vProd></prod></det>";
    return xml + "<total><vNF>0</vNF></total></infNFe></NFe>";
}

int ContaItens(const std::string& xml)
{
    int itens = 0;
    for (std::size_t p = xml.find("<det "); p != std::string::npos; p = xml.find("<det ", p + 1))
        ++itens;
    return itens;
}

// The items read one after another by their number, as the document readers do with their
// repeated groups.
void lerItens(const std::string& xml)
{
    TLeitor leitor;
    leitor.Arquivo = xml;
    int lidos = 0;
    while (!leitor.rExtrai(1, "det", {}, lidos + 1).empty()) {
        ++lidos;
        ASSERT_FALSE(leitor.rExtrai(2, "prod").empty());
        ASSERT_EQ(leitor.rCampo(tcInt, "cProd").AsInteger(), lidos);
        ASSERT_EQ(leitor.rCampo(tcStr, "xProd").AsString(), "Produto & cia");
    }
    ASSERT_EQ(lidos, ContaItens(xml));
    ASSERT_EQ(leitor.rExtrai(1, "total"), "<total><vNF>0</vNF></total>");
}

TEST(LeituraHostil, DocumentoDeMuitosItensEmTempoProporcional)
{
    esperarLinear(documentoDeItens, lerItens, 250);  // 250 and 16,000 items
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
