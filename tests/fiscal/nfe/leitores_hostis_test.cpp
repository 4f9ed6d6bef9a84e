// The readers of replies, documents and INI forms against hostile input, each beside the
// normal input it must still take: numbers and Base64 read strictly, files that are not
// regular files, one unpacked-bytes budget for a distribution reply, an item padded with a
// million line breaks, an INI of 80,000 sections, the state and town through the INI form and
// a TXT value holding the field separator.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "documentos_ini.h"
#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/ini_file.h"
#include "fiscal/core/ssl/gzip_util.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/nfe/ini/ini_texto.h"
#include "fiscal/nfe/webservices/cons_stat_serv.h"
#include "fiscal/nfe/webservices/dist_dfe_int.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx::test {
namespace {

namespace fs = std::filesystem;

std::string mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada levantado)";
}

// ---- numbers and Base64

TEST(LeitoresHostis, NumerosLidosEstritamente)
{
    struct Caso {
        const char* texto;
        std::optional<long long> inteiro;  // nothing: refused
        std::optional<int> comoInt;
    } casos[] = {
        {"100", 100, 100},
        {" 0042 ", 42, 42},
        {"+7", 7, 7},
        {"-100", -100, -100},  // a sign is read, never dropped
        {"", 0, 0},
        {"1.00", {}, {}},
        {"10a", {}, {}},
        {"1 0", {}, {}},
        {"--1", {}, {}},
        {"+", {}, {}},
        {"4294967396", 4294967396LL, {}},  // a long long, not an int: never cut to 100
        {"99999999999999999999", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TLeitor leitor;
        leitor.Grupo = std::string("<g><cStat>") + c.texto + "</cStat></g>";
        if (c.inteiro)
            EXPECT_EQ(leitor.rCampo(tcInt, "cStat").AsInteger(), *c.inteiro);
        else
            EXPECT_EQ(mensagemDe([&] { leitor.rCampo(tcInt, "cStat"); }),
                      "Tag <cStat> com conteúdo inválido: \"" + Trim(c.texto) + "\" não é um número inteiro");
        if (c.comoInt)
            EXPECT_EQ(leitor.rInteiro("cStat"), *c.comoInt);
        else
            EXPECT_THROW(leitor.rInteiro("cStat"), EQvxDFeException);
    }

    struct CasoValor {
        const char* texto;
        std::optional<double> valor;
    } valores[] = {
        {"150.00", 150.0}, {"1,5", 1.5}, {"-0.01", -0.01}, {"", 0.0},   {"abc", {}},  {"1e3", {}},
        {"1.2.3", {}},     {"0x10", {}}, {"inf", {}},      {"nan", {}}, {".5", {}},   {"5.", {}},
    };
    for (const CasoValor& c : valores) {
        SCOPED_TRACE(c.texto);
        TLeitor leitor;
        leitor.Grupo = std::string("<g><vNF>") + c.texto + "</vNF></g>";
        if (c.valor)
            EXPECT_DOUBLE_EQ(leitor.rCampo(tcDe2, "vNF").AsFloat(), *c.valor);
        else
            EXPECT_EQ(mensagemDe([&] { leitor.rCampo(tcDe2, "vNF"); }),
                      std::string("Tag <vNF> com conteúdo inválido: \"") + c.texto + "\" não é um número");
    }
}

// A status reply whose code is not a number is unreadable, never another code.
TEST(LeitoresHostis, RespostaComCodigoQueNaoEhNumeroIlegivel)
{
    const auto ler = [](const std::string& cStat) {
        TRetConsStatServ retorno;
        retorno.Leitor.Arquivo = "<retConsStatServ versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>" +
                                 cStat + "</cStat><xMotivo>x</xMotivo><cUF>35</cUF></retConsStatServ>";
        const bool lido = retorno.LerXml();
        return lido ? std::optional<int>(retorno.cStat) : std::nullopt;
    };
    EXPECT_EQ(ler("107"), 107);
    EXPECT_EQ(ler("-100"), -100);  // its sign kept: not the 100 of an authorisation
    for (const char* hostil : {"1.00", "4294967396", "1OO", "10 0"})
        EXPECT_EQ(ler(hostil), std::nullopt) << hostil;
}

TEST(LeitoresHostis, Base64SoComPreenchimentoNoFim)
{
    const std::pair<const char*, std::optional<std::string>> casos[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QQ==", "A"},
        {"QU\r\nJD", "ABC"},
        {"", ""},
        {"QU=D", {}},
        {"QQ==QUJD", {}},
        {"=QUJ", {}},
        {"Q===", {}},
        {"QUJ", {}},
        {"QU*D", {}},
    };
    for (const auto& [texto, esperado] : casos) {
        std::string dados = "(intacto)";
        const bool ok = DecodeBase64(texto, dados);
        EXPECT_EQ(ok, esperado.has_value()) << texto;
        if (ok && esperado) {
            EXPECT_EQ(dados, *esperado) << texto;
        }
    }
}

// ---- files

class ArquivoHostil : public ::testing::Test {
protected:
    void SetUp() override
    {
        pasta_ = fs::temp_directory_path() / ("qvx_leitores_hostis_" + std::to_string(::getpid()));
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }
    std::string caminho(const std::string& nome) const { return (pasta_ / nome).string(); }

    fs::path pasta_;
};

TEST_F(ArquivoHostil, SoArquivoComumEhLidoENaoMaisQueOLimite)
{
    ASSERT_EQ(::mkfifo(caminho("fila.xml").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", caminho("zero.xml"));
    const struct {
        std::string arquivo;
        std::string mensagem;
    } hostis[] = {
        {caminho("fila.xml"), "O arquivo \"" + caminho("fila.xml") + "\" não é um arquivo comum e não foi lido"},
        {caminho("zero.xml"), "O arquivo \"" + caminho("zero.xml") + "\" não é um arquivo comum e não foi lido"},
        {caminho("falta.xml"), "Não foi possível ler o arquivo \"" + caminho("falta.xml") + "\""},
    };
    // Refused by their kind, neither opened to wait nor read: the FIFO has no writer, so an open
    // that waited for one would never return (the test then ends at ctest's time limit, not at a
    // clock of its own), and /dev/zero read up to the size limit would name the limit instead.
    for (const auto& h : hostis) {
        SCOPED_TRACE(h.arquivo);
        EXPECT_EQ(mensagemDe([&] { LerArquivo(h.arquivo); }), h.mensagem);
        TLeitor leitor;
        EXPECT_EQ(mensagemDe([&] { leitor.CarregarArquivo(h.arquivo); }), h.mensagem);
    }

    // The limit is on the bytes as stored: LF line ends made CR LF pass it and are still read.
    std::string linhas = "<a>";
    while (linhas.size() + 2 + 4 <= TLeitor::kTamanhoMaximo)
        linhas += "\nx";
    linhas += "</a>";
    linhas.resize(TLeitor::kTamanhoMaximo, '\n');
    std::ofstream(caminho("lf.xml"), std::ios::binary) << linhas;
    TLeitor leitor;
    ASSERT_TRUE(leitor.CarregarArquivo(caminho("lf.xml")));
    EXPECT_GT(leitor.Arquivo.size(), TLeitor::kTamanhoMaximo);
    EXPECT_EQ(leitor.rExtrai(1, "a").substr(0, 9), "<a>\r\nx\r\nx");
    fs::create_symlink(caminho("lf.xml"), caminho("link-comum.xml"));  // a link to a regular file is that file
    EXPECT_EQ(LerArquivo(caminho("link-comum.xml")), linhas);

    std::ofstream(caminho("lf.xml"), std::ios::app | std::ios::binary) << "x";
    EXPECT_EQ(mensagemDe([&] { leitor.CarregarArquivo(caminho("lf.xml")); }),
              "Arquivo \"" + caminho("lf.xml") + "\" com 10485761 bytes, acima do limite de 10 MB (10485760 bytes)");
}

// ---- distribution replies

std::string documentoDistribuido(int nsu, std::size_t tamanho)
{
    const std::string chave = "3524039988877700016655001000000" + std::to_string(100 + nsu) + "112345678";
    const std::string antes = "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + chave +
                              "</chNFe><CNPJ>99888777000166</CNPJ><xNome>";
    const std::string depois = "</xNome><tpNF>1</tpNF><vNF>150.00</vNF><cSitNFe>1</cSitNFe></resNFe>";
    return antes + std::string(tamanho - antes.size() - depois.size(), 'x') + depois;
}

std::string respostaDistribuicao(int entradas, std::size_t tamanho)
{
    std::string lote;
    for (int n = 1; n <= entradas; ++n)
        lote += "<docZip NSU=\"00000000000000" + std::to_string(n) + "\" schema=\"resNFe_v1.01.xsd\">" +
                EncodeBase64(CompactarGZip(documentoDistribuido(n, tamanho))) + "</docZip>";
    return "<retDistDFeInt versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>1.0</verAplic><cStat>138</cStat><xMotivo>"
           "Documento localizado</xMotivo><dhResp>2024-03-10T10:00:00-03:00</dhResp><ultNSU>00000000000000" +
           std::to_string(entradas) + "</ultNSU><maxNSU>000000000000009</maxNSU><loteDistDFeInt>" + lote +
           "</loteDistDFeInt></retDistDFeInt>";
}

TEST(LeitoresHostis, RespostaDeDistribuicaoTemUmLimiteDeBytesDescompactados)
{
    constexpr std::size_t dezMB = TRetDistDFeInt::kLimiteDocumento;
    static_assert(TRetDistDFeInt::kLimiteResposta == 5 * dezMB);

    TRetDistDFeInt aceita("NFe");
    aceita.Leitor.Arquivo = respostaDistribuicao(5, dezMB);
    ASSERT_TRUE(aceita.LerXml());
    ASSERT_EQ(aceita.docZip.Count(), 5);
    const std::string& nome = aceita.docZip[4].resDFe.xNome;
    EXPECT_GT(nome.size(), dezMB - 300);
    EXPECT_EQ(nome.find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(aceita.docZip[4].resDFe.vNF, Amount::fromDouble(150));

    const std::string limite = "Resposta da distribuição de documentos acima do limite de 50 MB descompactados: "
                               "nenhum documento dela foi aceito.";
    // Six full entries, and five full ones with a small sixth that passes the budget.
    std::string comSextaPequena = respostaDistribuicao(5, dezMB);
    comSextaPequena.insert(comSextaPequena.find("</loteDistDFeInt>"),
                           "<docZip NSU=\"000000000000006\" schema=\"resNFe_v1.01.xsd\">" +
                               EncodeBase64(CompactarGZip(documentoDistribuido(6, 2048))) + "</docZip>");
    for (const std::string& resposta : {respostaDistribuicao(6, dezMB), comSextaPequena}) {
        TRetDistDFeInt recusada("NFe");
        recusada.Leitor.Arquivo = resposta;
        try {
            recusada.LerXml();
            ADD_FAILURE() << "resposta acima do limite aceita";
        } catch (const EQvxDFeException& e) {
            EXPECT_EQ(std::string(e.what()), limite);
        }
        EXPECT_EQ(recusada.docZip.Count(), 0);
    }
}

// ---- an NF-e item padded with line breaks

TEST(LeitoresHostis, ItemComUmMilhaoDeQuebrasDeLinhaLidoInteiro)
{
    TNFe original;
    preencherNFe400(original);
    TNFeW escritor(original);
    escritor.GerarXml();
    std::string xml = escritor.Gerador.ArquivoFormatoXML;
    const std::size_t prod = xml.find("<prod>");
    ASSERT_NE(prod, std::string::npos);
    std::string quebras;
    quebras.reserve(2'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        quebras += "\r\n";
    xml.insert(prod + 6, quebras);

    TNFe lido;
    TNFeR leitor(lido);
    leitor.Leitor.Arquivo = xml;
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(leitor.Leitor.Arquivo, xml);
    ASSERT_EQ(lido.Det.Count(), original.Det.Count());
    for (int i = 0; i < original.Det.Count(); ++i) {
        EXPECT_EQ(lido.Det[i].Prod.cProd, original.Det[i].Prod.cProd);
        EXPECT_EQ(lido.Det[i].Prod.xProd, original.Det[i].Prod.xProd);
        EXPECT_EQ(lido.Det[i].Prod.vProd, original.Det[i].Prod.vProd);
    }
}

// ---- INI forms

TEST(LeitoresHostis, IniDeOitentaMilSecoesLidoInteiro)
{
    std::string texto;
    for (int i = 0; i < 80'000; ++i)
        texto += "[Produto" + std::to_string(i) + "]\r\ncProd=" + std::to_string(i) + "\r\nxProd=Item\r\n";
    // A section met again adds to the first; a key met again keeps its first value.
    texto += "[PRODUTO0]\r\ncprod=outro\r\nNCM=1234\r\n";
    ASSERT_GT(texto.size(), 1'200'000u);

    DocumentoIni ini;
    ini.Carregar(texto);
    EXPECT_EQ(ini.Secoes().size(), 80'000u);
    EXPECT_EQ(ini.Ler("produto79999", "CPROD"), "79999");
    EXPECT_EQ(ini.Ler("Produto0", "cProd"), "0");
    EXPECT_EQ(ini.Chaves("produto0"), (std::vector<std::string>{"cProd", "xProd", "NCM"}));
    EXPECT_FALSE(ini.ExisteSecao("Produto80000"));
    ini.Escrever("PRODUTO1", "XPROD", "Outro");
    EXPECT_EQ(ini.Ler("produto1", "xprod"), "Outro");
    EXPECT_EQ(ini.Chaves("Produto1"), (std::vector<std::string>{"cProd", "xProd"}));

    const std::string grande = "[A]\r\nx=" + std::string(TLeitor::kTamanhoMaximo, 'y') + "\r\n";
    EXPECT_EQ(mensagemDe([&] { CarregarIniDeTextoOuArquivo(grande); }),
              "String INI com " + std::to_string(grande.size()) +
                  " bytes, acima do limite de 10 MB (10485760 bytes)");
}

using FormaIniHostil = ComponenteIni;

// The document's state and town differ from the issuer's address: the form carries both back.
TEST_F(FormaIniHostil, EstadoEMunicipioDoDocumentoVoltamPeloIni)
{
    TNFe documento = nfeParaIni();
    documento.Ide.cUF = 41;
    documento.Ide.cMunFG = 4106902;
    ASSERT_NE(UFparaCodigo(documento.Emit.EnderEmit.UF), 41);
    ASSERT_NE(documento.Emit.EnderEmit.cMun, 4106902);
    const std::string ini = iniDe(documento);
    const NotaFiscal& relida = lida(ini);
    EXPECT_EQ(relida.NFe().Ide.cUF, 41);
    EXPECT_EQ(relida.NFe().Ide.cMunFG, 4106902);
    EXPECT_EQ(iniDe(relida.NFe()), ini);
}

TEST_F(FormaIniHostil, ValorComSeparadorDoTxtRecusadoPeloNome)
{
    NotaFiscal& normal = notas().Add();
    normal.NFe() = nfeParaIni();
    EXPECT_FALSE(normal.GerarTXT().empty());

    NotaFiscal& hostil = notas().Add();
    hostil.NFe() = nfeParaIni();
    hostil.NFe().Emit.xFant = "Loja | Filial";
    EXPECT_EQ(mensagemDe([&] { hostil.GerarTXT(); }),
              "Campo xFant com \"|\", que separa os campos do arquivo TXT: o valor não pode ser gravado");
}

}  // namespace
}  // namespace qvx::test
