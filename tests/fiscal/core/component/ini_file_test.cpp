/*
 * Checks how DocumentoIni parses INI text and answers lookups, ignoring letter case in section and
 * key names while listing them as first written.
 */
#include <gtest/gtest.h>

#include "fiscal/core/ini_file.h"

namespace qvx {
namespace {

TEST(DocumentoIni, SectionsKeysCommentsAndOrder)
{
    DocumentoIni ini("servicos.ini");
    // The text mixes a byte order mark, both line endings, a key before the first section and a
    // line without an equals sign; the last two leave no trace in the results.
    ini.Carregar(
        "\xEF\xBB\xBF; endereços\r\n"
        "chave=fora de seção\r\n"
        "[NFe_SP_P]\r\n"
        "  NfeStatusServico_4.00 = https://sp/status4 \r\n"
        "; NfeStatusServico_3.10=https://sp/status3\r\n"
        "NfeAutorizacao_4.00=https://sp/aut?a=1&b=2\r\n"
        "linha sem igual\r\n"
        "\r\n"
        "[nfe_svrs_p]\n"
        "Vazia=\n"
        "[NFE_SP_P]\n"
        "Usar=NFe_SVRS_P\n"
        "nfestatusservico_4.00=repetida\n");

    EXPECT_EQ(ini.Nome(), "servicos.ini");
    EXPECT_EQ(ini.Secoes(), (std::vector<std::string>{"NFe_SP_P", "nfe_svrs_p"}));
    EXPECT_TRUE(ini.ExisteSecao("NFE_SVRS_P"));
    EXPECT_FALSE(ini.ExisteSecao("NFe_SP_H"));
    EXPECT_EQ(ini.Ler("nfe_sp_p", "NFESTATUSSERVICO_4.00"), "https://sp/status4");
    // The value starts after the first equals sign, so those inside the address survive.
    EXPECT_EQ(ini.Ler("NFe_SP_P", "NfeAutorizacao_4.00"), "https://sp/aut?a=1&b=2");
    EXPECT_EQ(ini.Ler("NFe_SP_P", "NfeStatusServico_3.10", "nenhuma"), "nenhuma");
    // A section met again adds its keys; a repeated key keeps its first value.
    EXPECT_EQ(ini.Chaves("NFe_SP_P"),
              (std::vector<std::string>{"NfeStatusServico_4.00", "NfeAutorizacao_4.00", "Usar"}));
    // A key with an empty value is found, unlike a missing one.
    EXPECT_EQ(ini.Valor("NFe_SVRS_P", "Vazia"), std::optional<std::string>(""));
    EXPECT_EQ(ini.Valor("NFe_SVRS_P", "Outra"), std::nullopt);
    EXPECT_TRUE(ini.Chaves("inexistente").empty());

    // Loading again discards the earlier sections.
    ini.Carregar(std::vector<std::string>{"[A]", "x=1"});
    EXPECT_EQ(ini.Secoes(), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace qvx
