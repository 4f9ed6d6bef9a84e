// The TXT form through the document collection: one document's file beside its XML's name, the
// collection's file, and what a failed write leaves.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/documentos_componente.h"
#include "support/disco_cheio.h"

namespace qvx::test {
namespace {

using ColecaoTXT = ComponenteComCertificado;

// GerarTXT has to produce the XML as a by-product. Emptying XMLOriginal first proves it: the value
// compared at the end can then only come from the GerarTXT call, and it must equal what GerarXML
// gave.
TEST_F(ColecaoTXT, GerarTXTGivesTheTXTAndKeepsTheXML)
{
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    const std::string xml = item.GerarXML();
    item.SetXMLOriginal("");
    const std::string txt = item.GerarTXT();
    EXPECT_TRUE(txt.starts_with("A|4.00|NFe" + item.NumID() + "\r\nB|35|")) << txt.substr(0, 80);
    EXPECT_EQ(item.XMLOriginal(), xml);
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns="));
}

TEST_F(ColecaoTXT, GravarTXTWritesPlainTextBesideTheDocumentsName)
{
    // Never written before: the key for the name comes from this writing.
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    ASSERT_TRUE(item.GravarTXT());
    // Built after GravarTXT because the key inside NumID exists only once the document has been
    // written.
    const std::string nome = caminho("Docs/" + item.NumID() + "-nfe");
    // NomeArq keeps the XML's name although only the .txt is on disk, as the exact list of files
    // below shows.
    EXPECT_EQ(item.NomeArq, nome + ".xml");
    EXPECT_EQ(arquivosGravados(), std::vector<std::string>{nome + ".txt"});
    const std::string gravado = ler(nome + ".txt");
    EXPECT_TRUE(gravado.starts_with("A|4.00|NFe")) << gravado.substr(0, 80);
    EXPECT_EQ(gravado, item.GerarTXT());

    // The given name ends in .xml; the extension is swapped for the file written, while NomeArq
    // keeps the name as given.
    ASSERT_TRUE(item.GravarTXT("nota.xml", caminho("saida")));
    EXPECT_EQ(item.NomeArq, caminho("saida/nota.xml"));
    EXPECT_EQ(ler(caminho("saida/nota.txt")), gravado);
}

TEST_F(ColecaoTXT, CollectionFileHoldsEveryDocumentUnderOneHeader)
{
    auto& notas = nfe->NotasFiscais();
    // The number is part of the access key, so two numbers give two different NumIDs to look for.
    for (int numero : {1234, 1235}) {
        NotaFiscal& item = notas.Add();
        item.NFe() = nfceParaAssinar();
        item.NFe().Ide.nNF = numero;
    }
    // The header carries the count of documents, here 2, and appears once. The texts follow with
    // nothing between them, since each one already ends its last line with CR LF; one more break
    // would leave the blank line that the checks below rule out.
    ASSERT_TRUE(notas.GravarTXT());
    const std::string gravado = ler(caminho("Docs/NFe.TXT"));
    EXPECT_TRUE(gravado.starts_with("NOTA FISCAL|2\r\nA|4.00|NFe" + notas[0].NumID() + "\r\n"))
        << gravado.substr(0, 80);
    EXPECT_NE(gravado.find("\r\nA|4.00|NFe" + notas[1].NumID() + "\r\n"), std::string::npos);
    EXPECT_EQ(gravado.find("\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(gravado.ends_with("\r\n"));
    const std::vector<std::string> linhas = LinhasDoTexto(gravado);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), ""), 0);
    EXPECT_EQ(gravado, "NOTA FISCAL|2\r\n" + notas[0].GerarTXT() + notas[1].GerarTXT());

    ASSERT_TRUE(notas.GravarTXT(caminho("lote/notas.txt")));
    EXPECT_EQ(ler(caminho("lote/notas.txt")), gravado);
}

TEST_F(ColecaoTXT, NothingToWriteWritesNothing)
{
    auto& notas = nfe->NotasFiscais();
    // An empty collection reports false instead of writing a header with a count of zero.
    EXPECT_FALSE(notas.GravarTXT());
    // A version without a TXT layout gives no line either.
    NotaFiscal& item = notas.Add();
    item.NFe() = nfceParaAssinar();
    item.NFe().infNFe.SetVersao(3.00);
    EXPECT_EQ(item.GerarTXT(), "");
    // One document is present but its text is empty, so the result is again false and no file
    // appears, not even one with the header alone.
    EXPECT_FALSE(notas.GravarTXT());
    EXPECT_EQ(arquivosGravados(), std::vector<std::string>{});
}

TEST_F(ColecaoTXT, AFailedWriteKeepsTheOldFile)
{
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    // This first writing creates both the key and the file that the failing one must leave alone.
    ASSERT_TRUE(item.GravarTXT());
    const std::string arquivo = caminho("Docs/" + item.NumID() + "-nfe.txt");
    const std::string antes = ler(arquivo);

    // The operation's description is not part of the access key, so the content changes while the
    // file name stays the same and the second writing aims at the existing file.
    item.NFe().Ide.natOp = "OUTRA NATUREZA";
    const std::string mensagem = mensagemComDiscoCheio([&] { item.GravarTXT(); });

    EXPECT_EQ(mensagem, "Erro ao salvar.\r\nNão foi possível gravar o arquivo \"" + arquivo + "\": " + kMotivoDiscoCheio
                            + ".");
    EXPECT_EQ(ler(arquivo), antes);
    // The exact list also shows that the failed writing leaves no partial or temporary file
    // behind.
    EXPECT_EQ(arquivosGravados(), std::vector<std::string>{arquivo});
}

}  // namespace
}  // namespace qvx::test
