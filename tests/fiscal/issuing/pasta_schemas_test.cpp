// A terminal's schema folder made from the official schemas: a second run in the same folder
// (the night's, whose link may point at a folder gone since) and a folder an installer put
// there by hand must not stop it, and the schemas come from the project unless told otherwise.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

namespace fs = std::filesystem;

class PastaSchemas : public ::testing::Test {
protected:
    void SetUp() override
    {
        char modelo[] = "/tmp/qvx-pasta-schemas-XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        raiz_ = modelo;
    }
    void TearDown() override { fs::remove_all(raiz_); }
    fs::path raiz_;
};

TEST_F(PastaSchemas, TheTerminalsFolderIsTheOfficialSchemasWhateverWasThereBefore)
{
    const fs::path destino = raiz_ / "NFCe" / "Schemas";
    const fs::path sumida = raiz_ / "sumida";
    const struct {
        const char* antes;
        bool pastaPropria;  // a real folder is left as it was
    } casos[] = {{"nothing", false}, {"a link to a folder gone since", false}, {"a link to another folder", false},
                 {"the same link", false}, {"a folder of its own", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.antes);
        fs::remove_all(raiz_ / "NFCe");
        fs::create_directories(raiz_ / "outra");
        const std::string antes = c.antes;
        if (antes != "nothing")
            fs::create_directories(destino.parent_path());
        if (antes == "a link to a folder gone since")
            fs::create_directory_symlink(sumida, destino);
        else if (antes == "a link to another folder")
            fs::create_directory_symlink(raiz_ / "outra", destino);
        else if (antes == "the same link")
            fs::create_directory_symlink(pastaSchemasOficiais(), destino);
        else if (antes == "a folder of its own")
            fs::create_directories(destino);
        ASSERT_NO_THROW(ligaPastaSchemas(destino));
        ASSERT_NO_THROW(ligaPastaSchemas(destino)) << "a second run in the same folder";
        if (c.pastaPropria) {
            EXPECT_FALSE(fs::is_symlink(destino));
            continue;
        }
        ASSERT_TRUE(fs::is_symlink(destino));
        EXPECT_EQ(fs::read_symlink(destino), fs::path(pastaSchemasOficiais()));
        EXPECT_TRUE(fs::is_regular_file(destino / "nfe_v4.00.xsd"));
    }
}

// Without QVX_SCHEMAS_DIR the project's own copy, which every clone has; with it, that folder.
TEST_F(PastaSchemas, TheSchemasComeFromTheProjectUnlessAnotherFolderIsNamed)
{
    const char* antes = std::getenv("QVX_SCHEMAS_DIR");
    const std::string guardado = antes ? antes : "";
    ::unsetenv("QVX_SCHEMAS_DIR");
    const std::string doProjeto = pastaSchemasOficiais();
    EXPECT_EQ(fs::path(doProjeto).filename(), "schemas-nfe");
    EXPECT_EQ(fs::path(doProjeto).parent_path().filename(), "third_party");
    EXPECT_EQ(pastaSchemasSeHouver(), doProjeto) << "the project's copy holds the schemas";
    ::setenv("QVX_SCHEMAS_DIR", raiz_.c_str(), 1);
    EXPECT_EQ(pastaSchemasOficiais(), raiz_.string());
    EXPECT_EQ(pastaSchemasSeHouver(), "") << "a folder without them";
    if (antes)
        ::setenv("QVX_SCHEMAS_DIR", guardado.c_str(), 1);
    else
        ::unsetenv("QVX_SCHEMAS_DIR");
}

}  // namespace
}  // namespace qvx::test
