// Complete documents with taxes, totals, transport and payments: written with no alerts and
// valid against the official NF-e 4.00 schema.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "documentos_teste.h"
#include "support/test_pki.h"
#include "xml_teste.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

// Empty when `xml` is valid for nfe_v4.00.xsd; otherwise xmllint's complaint.
std::string invalidoPeloSchema(const std::filesystem::path& pastaSchemas, const std::string& xml)
{
    // The process number keeps test programs running side by side from overwriting each other's
    // file.
    const auto caminho = std::filesystem::temp_directory_path() / ("qvx-nfe-completa-" + std::to_string(getpid()) + ".xml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(caminho, std::ios::binary) << xml;
    std::string saida;
    // With --nonet the schema's own includes must be found on disk, so the check never waits on
    // the network.
    const int status = runProgram(
        {"xmllint", "--noout", "--nonet", "--schema", (pastaSchemas / "nfe_v4.00.xsd").string(), caminho.string()},
        &saida);
    std::filesystem::remove(caminho);
    // Only the exit status decides; anything printed by a successful run is dropped.
    return status == 0 ? std::string() : saida;
}

class DocumentoCompleto : public EscritorNFeTeste {};

TEST_F(DocumentoCompleto, SemAlertasEValidoPeloSchemaOficial)
{
    const std::string pasta = test::pastaSchemasSeHouver();
    // Without the schemas the whole test is skipped, including the checks on alerts.
    if (pasta.empty())
        GTEST_SKIP() << "Pasta dos schemas oficiais da NF-e ausente (QVX_SCHEMAS_DIR=" << test::pastaSchemasOficiais()
                     << "); validação pelo schema não executada.";
    // Each document gets a fresh tree, so nothing carries over from one to the other.
    for (const auto preencher : {preencherNFCe400Completa, preencherNFe400Completa}) {
        TNFe nfe;
        preencher(nfe);
        const Escrita e = escrever(nfe, [](TNFeW& w) {
            // The CSRT identifier and code are set on the writer, not in the tree; the hashCSRT
            // expected below depends on them.
            w.IdCSRT = 1;
            w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
        });
        SCOPED_TRACE(nfe.Ide.modelo);
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.alertas, std::vector<std::string>{});
        EXPECT_NE(e.xml.find("<hashCSRT>"), std::string::npos);
        EXPECT_EQ(invalidoPeloSchema(pasta, e.xml), "") << e.xml;
    }
}

}  // namespace
}  // namespace qvx::test
