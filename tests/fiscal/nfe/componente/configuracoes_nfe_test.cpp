// The NF-e component's settings: defaults, the model and CSC setters, the document and event
// folders.

#include <filesystem>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx::test {
namespace {

// Reads and changes the settings of an NF-e component through Configuracoes() and compares what
// comes back with literal values or with paths below the program folder. The fixture prepares that
// folder and then creates a fresh component, so a test starts from the defaults. The setters
// normalise what they are given (padding, trimming, the code that belongs to a model), and the
// folder functions both build a path and create it on disk, so the tests look at the file system
// too.
class ConfiguracoesNFe : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        // The folder comes before the component, whose services file is expected below it in the
        // defaults test.
        PastaDoPrograma::SetUp();
        nfe = CriarComponente<TQvxNFe>();
    }
    std::unique_ptr<TQvxNFe> nfe;
};

TEST_F(ConfiguracoesNFe, FreshSettingsHaveTheDocumentedDefaults)
{
    auto& geral = nfe->Configuracoes().Geral();
    EXPECT_EQ(geral.ModeloDF(), moNFe);
    // Not set on its own: the code goes with the model, 55 for moNFe and 65 for moNFCe.
    EXPECT_EQ(geral.ModeloDFCodigo(), 55);
    EXPECT_EQ(geral.VersaoDF, ve400);
    EXPECT_EQ(geral.VersaoQRCode, veqr000);
    EXPECT_TRUE(geral.CamposFatObrigatorios);
    EXPECT_EQ(geral.ForcarGerarTagRejeicao938, fgtNunca);
    EXPECT_FALSE(geral.AtualizarXMLCancelado);
    EXPECT_EQ(geral.CSC(), "");
    // Empty until the setter runs. SetIdCSC("") does not bring this state back, as it stores
    // "000000".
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

// A copy of the settings is whole: the base groups and the NF-e ones, each into the
// target's own group objects, with the setters' rules kept (model code, six-digit id) and
// the library choice reaching the target's own facade.
TEST_F(ConfiguracoesNFe, AssignCopiesEveryGroupIntoTheTargetsOwnGroups)
{
    TConfiguracoesNFe& origem = nfe->Configuracoes();
    // From here on the source gets values that can be told from the defaults where those are
    // known, such as moNFCe against moNFe, so a field that Assign forgets shows up in the target.
    origem.Geral().SetModeloDF(moNFCe);
    origem.Geral().VersaoDF = ve310;
    origem.Geral().SetIdCSC("7");
    origem.Geral().SetCSC(" SEGREDO ");
    origem.Geral().VersaoQRCode = veqr200;
    origem.Geral().CamposFatObrigatorios = false;
    origem.Geral().AtualizarXMLCancelado = true;
    origem.Geral().SetSSLLib(libOpenSSL);
    origem.Geral().RetirarAcentos = false;
    origem.Geral().SetFormatoAlerta("%MSG%");
    origem.WebServices().SetUF("PR");
    origem.WebServices().SetAmbiente(taProducao);
    origem.WebServices().SetTentativas(9);
    origem.WebServices().SetTimeOut(12000);
    origem.WebServices().SetProxyHost("proxy.local");
    origem.WebServices().HostAutorizadorVirtual = "outro.autorizador";
    origem.Certificados().SetArquivoPFX("/certs/loja.pfx");
    origem.Certificados().SetSenha("senha-do-pfx");
    origem.Certificados().VerificarValidade = false;
    origem.Arquivos().SetPathSchemas("/schemas/nfce");
    origem.Arquivos().SetSepararPorDia(true);
    origem.Arquivos().SepararPorCNPJ = true;
    origem.Arquivos().EmissaoPathNFe = true;
    origem.Arquivos().SalvarEvento = true;
    origem.Arquivos().PathNFe = "/docs/nfce";
    origem.Arquivos().PathEvento = "/docs/eventos";
    origem.RespTec().IdCSRT = 3;
    origem.RespTec().CSRT = "CSRT-3";

    auto destino = CriarComponente<TQvxNFe>();
    TConfiguracoesNFe& copia = destino->Configuracoes();
    // Taken before the copy to prove that Assign fills the target's group and does not replace it;
    // a reference to the group held elsewhere stays valid.
    TGeralConfNFe* geralAntes = &copia.Geral();
    copia.Assign(origem);

    EXPECT_EQ(&copia.Geral(), geralAntes);
    EXPECT_EQ(copia.Geral().ModeloDF(), moNFCe);
    EXPECT_EQ(copia.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(copia.Geral().VersaoDF, ve310);
    // The padded and trimmed forms: the source was given "7" and " SEGREDO ".
    EXPECT_EQ(copia.Geral().IdCSC(), "000007");
    EXPECT_EQ(copia.Geral().CSC(), "SEGREDO");
    EXPECT_EQ(copia.Geral().VersaoQRCode, veqr200);
    EXPECT_FALSE(copia.Geral().CamposFatObrigatorios);
    EXPECT_TRUE(copia.Geral().AtualizarXMLCancelado);
    EXPECT_EQ(copia.Geral().SSLLib(), libOpenSSL);
    // Compared with the source and not with a literal, because the test chose the SSL library
    // alone and the crypt library was settled by that choice.
    EXPECT_EQ(copia.Geral().SSLCryptLib(), origem.Geral().SSLCryptLib());
    // The choice must also reach the component's own SSL object, outside the settings; copying the
    // fields alone would leave it on the former library.
    EXPECT_EQ(destino->SSL().SSLCryptLib(), origem.Geral().SSLCryptLib());
    EXPECT_FALSE(copia.Geral().RetirarAcentos);
    EXPECT_EQ(copia.Geral().FormatoAlerta(), "%MSG%");
    EXPECT_EQ(copia.WebServices().UF(), "PR");
    // Derived from the state: PR gives 41, although no code was ever set.
    EXPECT_EQ(copia.WebServices().UFCodigo(), 41);
    EXPECT_EQ(copia.WebServices().Ambiente(), taProducao);
    EXPECT_EQ(copia.WebServices().Tentativas(), 9);
    EXPECT_EQ(copia.WebServices().TimeOut(), 12000);
    EXPECT_EQ(copia.WebServices().ProxyHost(), "proxy.local");
    EXPECT_EQ(copia.WebServices().HostAutorizadorVirtual, "outro.autorizador");
    EXPECT_EQ(copia.Certificados().ArquivoPFX(), "/certs/loja.pfx");
    EXPECT_EQ(copia.Certificados().GetSenha(), "senha-do-pfx");
    EXPECT_FALSE(copia.Certificados().VerificarValidade);
    // Checked against what the source returns, so the test does not depend on how the path is
    // stored.
    EXPECT_EQ(copia.Arquivos().PathSchemas(), origem.Arquivos().PathSchemas());
    // The source asked for folders by day alone, and the month level is expected to be on as well.
    EXPECT_TRUE(copia.Arquivos().SepararPorMes());
    EXPECT_TRUE(copia.Arquivos().SepararPorDia());
    EXPECT_TRUE(copia.Arquivos().SepararPorCNPJ);
    EXPECT_TRUE(copia.Arquivos().EmissaoPathNFe);
    EXPECT_TRUE(copia.Arquivos().SalvarEvento);
    EXPECT_EQ(copia.Arquivos().PathNFe, "/docs/nfce");
    EXPECT_EQ(copia.Arquivos().PathEvento, "/docs/eventos");
    EXPECT_EQ(copia.RespTec().IdCSRT, 3);
    EXPECT_EQ(copia.RespTec().CSRT, "CSRT-3");
    EXPECT_EQ(copia.SessaoIni, "NFe");

    // the two stay apart afterwards
    origem.Geral().SetCSC("OUTRO");
    origem.Arquivos().PathNFe = "/mudou";
    EXPECT_EQ(copia.Geral().CSC(), "SEGREDO");
    EXPECT_EQ(copia.Arquivos().PathNFe, "/docs/nfce");
}

// Goes to NFCe and back to NFe, so both the numeric code and the component's name for the model
// must be worked out again at each change.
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
    // Short ids are filled with zeros on the left, long ones keep their first six digits (1234567
    // gives 123456), blanks around the number are dropped, and text without a number or an empty
    // one becomes 000000.
    for (const auto& caso : casos) {
        geral.SetIdCSC(caso.dado);
        EXPECT_EQ(geral.IdCSC(), caso.lido) << caso.dado;
    }
    // Blanks and tabs go from both ends; the case of the letters and the hyphen inside are kept.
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
    // Compared as paths and not as text, so a doubled separator makes no difference.
    EXPECT_EQ(std::filesystem::path(outro), std::filesystem::path(caminho("xml/NFe")));
    // Asking for the path has already created the folder.
    EXPECT_TRUE(std::filesystem::is_directory(outro));

    // Model 65 is given in the call and wins over the component's own, still NFe. With both
    // options on there is one NFCe level and not two.
    EXPECT_EQ(std::filesystem::path(arquivos.GetPathNFe({}, {}, 65)), std::filesystem::path(caminho("xml/NFCe")));

    // A folder of its own for the documents takes the place of the general one: the result starts
    // at notas and no longer at xml. Without arguments the model comes from the component, hence
    // the change to moNFCe.
    arquivos.PathNFe = caminho("notas");
    nfe->Configuracoes().Geral().SetModeloDF(moNFCe);
    EXPECT_EQ(std::filesystem::path(arquivos.GetPathNFe()), std::filesystem::path(caminho("notas/NFCe")));
}

// PathEvento and PathInu stay empty here, so the folder names come from the literals. An event
// gets a further level for its type, Evento/Cancelamento, whereas voiding ends at Inu even when a
// CNPJ is passed.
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
