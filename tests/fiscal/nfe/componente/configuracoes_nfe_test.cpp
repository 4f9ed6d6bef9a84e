// The NF-e component's settings: defaults, the model and CSC setters, the document and event
// folders.

#include <filesystem>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx::test {
namespace {

class ConfiguracoesNFe : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        nfe = CriarComponente<TQvxNFe>();
    }
    std::unique_ptr<TQvxNFe> nfe;
};

TEST_F(ConfiguracoesNFe, FreshSettingsHaveTheDocumentedDefaults)
{
    auto& geral = nfe->Configuracoes().Geral();
    EXPECT_EQ(geral.ModeloDF(), moNFe);
    EXPECT_EQ(geral.ModeloDFCodigo(), 55);
    EXPECT_EQ(geral.VersaoDF, ve400);
    EXPECT_EQ(geral.VersaoQRCode, veqr000);
    EXPECT_TRUE(geral.CamposFatObrigatorios);
    EXPECT_EQ(geral.ForcarGerarTagRejeicao938, fgtNunca);
    EXPECT_FALSE(geral.AtualizarXMLCancelado);
    EXPECT_EQ(geral.CSC(), "");
    EXPECT_EQ(geral.IdCSC(), "");

    auto& arquivos = nfe->Configuracoes().Arquivos();
    EXPECT_FALSE(arquivos.EmissaoPathNFe);
    EXPECT_FALSE(arquivos.SalvarEvento);
    EXPECT_FALSE(arquivos.SalvarApenasNFeProcessadas);
    EXPECT_FALSE(arquivos.NormatizarMunicipios);
    EXPECT_EQ(arquivos.PathNFe, "");
    EXPECT_EQ(arquivos.PathInu, "");
    EXPECT_EQ(arquivos.PathEvento, "");
    EXPECT_EQ(arquivos.PathArquivoMunicipios, "");

    EXPECT_EQ(nfe->Configuracoes().SessaoIni, "NFe");
    EXPECT_EQ(nfe->Configuracoes().WebServices().ResourceName, "QvxNFeServicos");
    EXPECT_EQ(arquivos.IniServicos(), caminho("QvxNFeServicos.ini"));
}

TEST_F(ConfiguracoesNFe, ModelCodeFollowsTheModel)
{
    auto& geral = nfe->Configuracoes().Geral();
    geral.SetModeloDF(moNFCe);
    EXPECT_EQ(geral.ModeloDFCodigo(), 65);
    EXPECT_EQ(nfe->GetNomeModeloDFe(), "NFCe");
    geral.SetModeloDF(moNFe);
    EXPECT_EQ(geral.ModeloDFCodigo(), 55);
    EXPECT_EQ(nfe->GetNomeModeloDFe(), "NFe");
}

TEST_F(ConfiguracoesNFe, CscIdIsSixDigitsAndCscIsTrimmed)
{
    auto& geral = nfe->Configuracoes().Geral();
    const struct {
        const char* dado;
        const char* lido;
    } casos[] = {{"12", "000012"}, {"abc", "000000"}, {"1234567", "123456"}, {" 7 ", "000007"}, {"", "000000"}};
    for (const auto& caso : casos) {
        geral.SetIdCSC(caso.dado);
        EXPECT_EQ(geral.IdCSC(), caso.lido) << caso.dado;
    }
    geral.SetCSC("  ABC123-xyz \t");
    EXPECT_EQ(geral.CSC(), "ABC123-xyz");
}

TEST_F(ConfiguracoesNFe, DocumentFolderByModel)
{
    auto& arquivos = nfe->Configuracoes().Arquivos();
    arquivos.SetPathSalvar(caminho("xml"));
    arquivos.SepararPorModelo = true;
    arquivos.AdicionarLiteral = true;

    // 57 is no NF-e model: no literal, and the component's model names the model folder.
    const std::string outro = arquivos.GetPathNFe({}, {}, 57);
    EXPECT_EQ(std::filesystem::path(outro), std::filesystem::path(caminho("xml/NFe")));
    EXPECT_TRUE(std::filesystem::is_directory(outro));

    EXPECT_EQ(std::filesystem::path(arquivos.GetPathNFe({}, {}, 65)), std::filesystem::path(caminho("xml/NFCe")));

    arquivos.PathNFe = caminho("notas");
    nfe->Configuracoes().Geral().SetModeloDF(moNFCe);
    EXPECT_EQ(std::filesystem::path(arquivos.GetPathNFe()), std::filesystem::path(caminho("notas/NFCe")));
}

TEST_F(ConfiguracoesNFe, EventAndVoidingFolders)
{
    auto& arquivos = nfe->Configuracoes().Arquivos();
    arquivos.SetPathSalvar(caminho("xml"));
    arquivos.AdicionarLiteral = true;

    const std::string evento = arquivos.GetPathEvento(teCancelamento);
    EXPECT_TRUE(std::filesystem::path(evento).string().ends_with("Evento/Cancelamento")) << evento;
    EXPECT_TRUE(std::filesystem::is_directory(evento));
    EXPECT_TRUE(arquivos.GetPathInu("11.222.333/0001-81").ends_with("Inu")) << arquivos.GetPathInu();
}

}  // namespace
}  // namespace qvx::test
