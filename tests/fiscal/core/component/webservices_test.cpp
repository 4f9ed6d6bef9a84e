/*
 * Checks how a service name becomes an address and a version, and how a schema name becomes an
 * .xsd file. A lookup forms a section name from model, UF and environment, such as NFe_SP_P,
 * searches it for the service at the asked version or the highest one below, and follows the
 * section's Usar entry when the service is not there. The table is loaded at the first lookup and
 * then kept, so the source must be configured before it. One group of tests uses a small fixture
 * table, the other the table built into the program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "componente_teste.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::mensagemDe;
using test::TComponenteTeste;

// Pairs the address with the version the lookup settled on, which may be lower than the one asked.
struct Resolvido {
    std::string URL;
    double versao;
};

class TabelaDeServicos : public test::PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        componente = CriarComponente<TComponenteTeste>();
        auto& conf = componente->Configuracoes();
        // This name is what error messages show as the file, even though the table comes from the
        // fixture file set on the next line.
        conf.WebServices().ResourceName = "QvxTeste";
        conf.Arquivos().SetIniServicos(QVX_FIXTURES_DIR "/servicos_teste.ini");
        conf.Arquivos().SetPathSchemas(caminho("Schemas"));
    }

    Resolvido resolver(const std::string& UF, const std::string& servico, double versao,
                       TpcnTipoAmbiente ambiente = taProducao)
    {
        std::string URL;
        // The version goes in as the one asked and is overwritten with the one found. Since versao
        // is this function's own copy, the caller's value stays as it was.
        componente->LerServicoDeParams("NFe", UF, ambiente, servico, versao, URL);
        return {URL, versao};
    }

    void schemas(const std::vector<std::string>& nomes, const std::string& pasta = "Schemas")
    {
        // The folder is made even when no names are given, which lets a test have a schema folder
        // without schemas.
        fs::create_directories(caminho(pasta));
        for (const auto& nome : nomes)
            gravar(pasta + "/" + nome, "<xs:schema/>");
    }

    std::unique_ptr<TComponenteTeste> componente;
};

TEST_F(TabelaDeServicos, RedirectsAndVersionFallback)
{
    struct Caso {
        const char* UF;
        const char* servico;
        double pedida;
        std::string URL;
        double versao;
    };
    // Asking SC for 3.50 finds no such key in the shared section and falls to 3.10, while asking
    // for 4.00 gets 4.00. Letter case of UF and service does not matter. A version above the one
    // asked is not offered: RJ at 2.50 gets 2.00 although 3.10 exists.
    const Caso casos[] = {
        // "Usar" sends to the shared authoriser; the asked version is restored there.
        {"SC", "NfeStatusServico", 4.00, "https://svrs.teste/status4", 4.00},
        {"SC", "NfeStatusServico", 3.50, "https://svrs.teste/status3", 3.10},
        {"sc", "NFESTATUSSERVICO", 4.00, "https://svrs.teste/status4", 4.00},
        // Only 2.00 and 3.10 here: the highest not above the one asked.
        {"RJ", "NfeRecepcao", 4.00, "https://rj.teste/recepcao3", 3.10},
        {"RJ", "NfeRecepcao", 3.10, "https://rj.teste/recepcao3", 3.10},
        {"RJ", "NfeRecepcao", 2.50, "https://rj.teste/recepcao2", 2.00},
        // Below both: the empty unversioned key, then the redirect.
        {"RJ", "NfeRecepcao", 1.00, "https://svrs.teste/recepcao1", 1.00},
        // One decimal in the key is still version 2.
        {"SC", "NfeConsultaCadastro", 2.00, "https://svrs.teste/cadastro2", 2.00},
        {"SC", "NfeConsultaCadastro", 4.00, "https://svrs.teste/cadastro2", 2.00},
    };
    for (const auto& c : casos) {
        const Resolvido r = resolver(c.UF, c.servico, c.pedida);
        EXPECT_EQ(r.URL, c.URL) << c.UF << " " << c.servico << " " << c.pedida;
        EXPECT_DOUBLE_EQ(r.versao, c.versao) << c.UF << " " << c.servico << " " << c.pedida;
    }
    EXPECT_EQ(resolver("SC", "NfeStatusServico", 4.00, taHomologacao).URL, "https://svrs-homologacao.teste/status4");
    // The two shorter methods give one half of the same result each: the address alone, or the
    // version alone.
    EXPECT_EQ(componente->LerURLDeParams("NFe", "RJ", taProducao, "NfeRecepcao", 4.00), "https://rj.teste/recepcao3");
    EXPECT_DOUBLE_EQ(componente->LerVersaoDeParams("NFe", "RJ", taProducao, "NfeRecepcao", 2.50), 2.00);
}

TEST_F(TabelaDeServicos, NamespaceAndSoapActionFromTheSectionsNamed)
{
    double versao = 4.00;
    std::string URL, servico, soapAction;
    componente->LerServicoDeParams("NFe", "BA", taProducao, "NfeStatusServico", versao, URL, servico, soapAction);
    EXPECT_EQ(URL, "https://ba.teste/status4");
    EXPECT_EQ(servico, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
    EXPECT_EQ(soapAction, "http://ba.teste/acao/nfeStatusServicoNF");

    // The version is set again because the lookup writes to it. The three strings still hold the
    // values found for BA, so the empty results also show that the namespace and action are
    // cleared when none is found, while the address is found through the redirect.
    versao = 4.00;
    componente->LerServicoDeParams("NFe", "SC", taProducao, "NfeStatusServico", versao, URL, servico, soapAction);
    EXPECT_EQ(servico, "");
    EXPECT_EQ(soapAction, "");
}

TEST_F(TabelaDeServicos, LookupErrorsNameTheSectionAndTheTable)
{
    // The messages name the section where the search ended, not where it began: MG is redirected
    // to NFe_NENHUMA_P, which does not exist, and SC ends in NFe_SVRS_P. The lambdas run later, in
    // the loop, and std::function<void()> discards the value that resolver returns.
    const std::pair<std::function<void()>, std::string> casos[] = {
        {[&] { resolver("AC", "NfeStatusServico", 4.00); },
         "Redirecionamento circular detectado: Sessão \"NFe_AC_P\" no arquivo \"QvxTeste\""},
        {[&] { resolver("AL", "NfeStatusServico", 4.00); },
         "Redirecionamento circular detectado: Sessão \"NFe_AL_P\" no arquivo \"QvxTeste\""},
        {[&] { resolver("PR", "NfeStatusServico", 4.00); },
         "Sessão \"NFe_PR_P\", não encontrada no arquivo \"QvxTeste\""},
        {[&] { resolver("MG", "NfeStatusServico", 4.00); },
         "Sessão \"NFe_NENHUMA_P\", não encontrada no arquivo \"QvxTeste\""},
        {[&] { resolver("GO", "NfeStatusServico", 4.00); },
         "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_GO_P\" no arquivo \"QvxTeste\""},
        {[&] { resolver("SC", "NfeDownloadNF", 4.00); },
         "URL para o serviço \"NfeDownloadNF\" não encontrada na sessão \"NFe_SVRS_P\" no arquivo \"QvxTeste\""},
        {[&] { resolver("", "NfeStatusServico", 4.00); }, "UF não pode ser vazia"},
        {[&] {
             double v = 4;
             std::string URL;
             componente->LerServicoDeParams("", "SP", taProducao, "NfeStatusServico", v, URL);
         },
         "ModeloDFe não pode ser vazio"},
    };
    for (const auto& [acao, mensagem] : casos)
        EXPECT_EQ(mensagemDe(acao), mensagem);
}

TEST_F(TabelaDeServicos, OneServiceKey)
{
    double versao = 3.50;
    // The old text shows that the address is replaced and not merely filled when empty. This
    // method takes a full section name and settles on a version in that section: 3.50 becomes
    // 3.10.
    std::string URL = "anterior";
    componente->LerServicoChaveDeParams("NFe_SVRS_P", "NfeStatusServico", versao, URL);
    EXPECT_EQ(URL, "https://svrs.teste/status3");
    EXPECT_DOUBLE_EQ(versao, 3.10);

    versao = 4.00;
    componente->LerServicoChaveDeParams("NFe_INEXISTENTE", "NfeStatusServico", versao, URL);
    EXPECT_EQ(URL, "");
    EXPECT_DOUBLE_EQ(versao, 4.00);  // a missing section leaves the version

    // The section exists but the service does not, and then the version drops to 0. Callers can
    // thus tell a missing service from a missing section, which leaves the version alone.
    componente->LerServicoChaveDeParams("NFe_SVRS_P", "NfeAutorizacao", versao, URL);
    EXPECT_EQ(URL, "");
    EXPECT_DOUBLE_EQ(versao, 0);
}

TEST_F(TabelaDeServicos, TheTableIsReadOnceAndGivenParamsAreUsed)
{
    // The first lookup loads the table and also fills Params with its lines.
    resolver("SC", "NfeStatusServico", 4.00);
    EXPECT_TRUE(componente->IniParamsCarregado());
    auto& ws = componente->Configuracoes().WebServices();
    EXPECT_FALSE(ws.Params().empty());

    ws.SetParams({"[NFe_SP_P]", "NfeStatusServico_4.00=https://dada.teste/status"});
    EXPECT_EQ(resolver("SC", "NfeStatusServico", 4.00).URL, "https://svrs.teste/status4");  // loaded already
    // Passing false forces a new read, and the lines given through SetParams are taken instead of
    // the fixture file. Without this call they would have no effect, as the line above shows.
    componente->LerParamsIni(false);
    EXPECT_EQ(resolver("SP", "NfeStatusServico", 4.00).URL, "https://dada.teste/status");
}

// Leaves IniServicos unset, so the table comes from the program itself or from a file beside it,
// found by the resource name.
class TabelaEmbutida : public test::PastaDoPrograma {
protected:
    std::unique_ptr<TComponenteTeste> componenteNFe() { return CriarComponente<TComponenteTeste>("QvxNFeServicos"); }
};

TEST_F(TabelaEmbutida, AFileBesideTheProgramReplacesTheEmbeddedTable)
{
    // This lookup must come before the file is written, since it is meant to reach the built-in
    // table.
    EXPECT_EQ(componenteNFe()->LerURLDeParams("NFe", "SP", taHomologacao, "NfeStatusServico", 4.00),
              "https://homologacao.nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx");

    gravar("QvxNFeServicos.ini", "[NFe_SP_H]\r\nNfeStatusServico_4.00=https://substituta.teste/status\r\n");
    // A second component is needed, because a loaded table is not read again by itself.
    auto componente = componenteNFe();
    EXPECT_EQ(componente->LerURLDeParams("NFe", "SP", taHomologacao, "NfeStatusServico", 4.00),
              "https://substituta.teste/status");
    // The whole table is replaced; messages still name the resource.
    EXPECT_EQ(mensagemDe([&] { componente->LerURLDeParams("NFe", "RS", taHomologacao, "NfeStatusServico", 4.00); }),
              "Sessão \"NFe_RS_H\", não encontrada no arquivo \"QvxNFeServicos\"");
}

TEST_F(TabelaEmbutida, ATableThatIsNotInTheProgram)
{
    auto componente = CriarComponente<TComponenteTeste>();  // "QvxServicos": no such table
    EXPECT_EQ(mensagemDe([&] { componente->LerParamsIni(); }),
              "Tabela de serviços \"QvxServicos\" não encontrada no programa");
}

TEST_F(TabelaEmbutida, EveryStateAndEnvironmentHasASectionAndRedirectsEndInAnAuthoriser)
{
    auto componente = componenteNFe();
    componente->LerParamsIni();
    const DocumentoIni& ini = componente->IniParams();

    std::vector<std::string> ufs;
    // The IBGE codes have gaps between 11 and 53, and EstadoPorCodigo gives a null pointer for
    // those. The count of 27, the 26 states and the Federal District, guards the loops below
    // against passing with a short list.
    for (int codigo = 11; codigo <= 53; ++codigo)
        if (const EstadoIBGE* e = EstadoPorCodigo(codigo))
            ufs.emplace_back(e->uf);
    ASSERT_EQ(ufs.size(), 27u);

    for (const char* modelo : {"NFe", "NFCe"})
        for (const auto& uf : ufs)
            for (TpcnTipoAmbiente ambiente : {taProducao, taHomologacao}) {
                const std::string secao = std::string(modelo) + "_" + uf + (ambiente == taProducao ? "_P" : "_H");
                ASSERT_TRUE(ini.ExisteSecao(secao)) << secao;
                // Either an https address, or the message of a state whose addresses are not filled.
                std::string URL;
                // If the lookup throws, the assignment does not happen and URL stays empty, so the
                // branch below can tell the two outcomes apart. A circular redirect or a missing
                // section gives another message and fails the check.
                const std::string erro = mensagemDe([&] {
                    URL = componente->LerURLDeParams(modelo, uf, ambiente, "NfeStatusServico", 4.00);
                });
                if (URL.empty())
                    EXPECT_TRUE(erro.starts_with("URL para o serviço \"NfeStatusServico\" não encontrada")) << erro;
                else
                    EXPECT_TRUE(URL.starts_with("https://")) << secao << " " << URL;
                // Homologation never sends to a production host and the reverse.
                if (!URL.empty()) {
                    // The environment is recognised by pieces of the host name:
                    // homologacao.nfe.fazenda.sp.gov.br matches homolog, and
                    // hom.sefazvirtual.fazenda.gov.br matches hom. with its dot. A test host named
                    // in some other way needs its own piece here, or it will be taken for a
                    // production host.
                    const bool homologacao = URL.find("homolog") != std::string::npos ||
                                             URL.find("hom.") != std::string::npos ||
                                             URL.find("hom1.") != std::string::npos ||
                                             URL.find("//homnf") != std::string::npos ||
                                             URL.find("//hnf") != std::string::npos;
                    EXPECT_EQ(homologacao, ambiente == taHomologacao)
                        << secao << " " << URL;
                }
            }

    // Goes through the sections themselves, so redirects in sections that belong to no state are
    // checked too.
    for (const auto& secao : ini.Secoes()) {
        if (const auto usar = ini.Valor(secao, "Usar")) {
            EXPECT_TRUE(ini.ExisteSecao(*usar)) << secao << " usa " << *usar;
        }
    }
}

TEST_F(TabelaEmbutida, NationalServicesAndTheStateAddressesFilled)
{
    auto componente = componenteNFe();
    // Sample addresses written out in full, for mistakes that a check of form cannot see. AN and
    // SVC-AN are not states but are accepted as the UF. SC shows that one state can lead to
    // different hosts for NFe and NFCe, and the QR code of SP that two versions of one service
    // have separate pages.
    const std::tuple<const char*, const char*, TpcnTipoAmbiente, const char*, double, const char*> casos[] = {
        {"NFe", "SP", taProducao, "NfeAutorizacao", 4.00, "https://nfe.fazenda.sp.gov.br/ws/nfeautorizacao4.asmx"},
        {"NFCe", "SP", taProducao, "URL-QRCode", 1.00,
         "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx"},
        {"NFCe", "SP", taProducao, "URL-QRCode", 2.00, "https://www.nfce.fazenda.sp.gov.br/qrcode"},
        {"NFe", "SC", taProducao, "NfeAutorizacao", 4.00,
         "https://nfe.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"},
        {"NFCe", "SC", taHomologacao, "NfeAutorizacao", 4.00,
         "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"},
        {"NFe", "MA", taProducao, "NfeStatusServico", 4.00,
         "https://www.sefazvirtual.fazenda.gov.br/NFeStatusServico4/NFeStatusServico4.asmx"},
        {"NFe", "AN", taProducao, "NFeDistribuicaoDFe", 1.01,
         "https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx"},
        {"NFe", "SVC-AN", taHomologacao, "NfeAutorizacao", 4.00,
         "https://hom.sefazvirtual.fazenda.gov.br/NFeAutorizacao4/NFeAutorizacao4.asmx"},
    };
    for (const auto& [modelo, uf, ambiente, servico, versao, URL] : casos)
        EXPECT_EQ(componente->LerURLDeParams(modelo, uf, ambiente, servico, versao), URL) << modelo << uf << servico;
}

// Every state in both environments reaches, in its own section or the shared authoriser's,
// each service a sale's documents use, and the NFC-e's QR-code and consultation addresses.
TEST_F(TabelaEmbutida, EveryStateResolvesTheServicesOfBothModels)
{
    auto componente = componenteNFe();
    std::vector<std::string> ufs;
    for (int codigo = 11; codigo <= 53; ++codigo)
        if (const EstadoIBGE* e = EstadoPorCodigo(codigo))
            ufs.emplace_back(e->uf);
    // Stops the test here if the list is short, since the loops below would otherwise pass without
    // covering the whole country.
    ASSERT_EQ(ufs.size(), 27u);
    const std::pair<const char*, double> servicos[] = {
        {"NfeAutorizacao", 4.00},       {"NfeStatusServico", 4.00}, {"NfeRetAutorizacao", 4.00},
        {"NfeConsultaProtocolo", 4.00}, {"RecepcaoEvento", 4.00},   {"NfeInutilizacao", 4.00},
    };
    for (const char* modelo : {"NFe", "NFCe"})
        for (const auto& uf : ufs)
            for (TpcnTipoAmbiente ambiente : {taProducao, taHomologacao}) {
                std::vector<std::pair<const char*, double>> todos(std::begin(servicos), std::end(servicos));
                // Converted to std::string because comparing two const char* values would compare
                // pointers and not text. The list is rebuilt on each pass, so the two NFC-e
                // addresses do not leak into the NFe rounds.
                if (std::string(modelo) == "NFCe") {
                    todos.emplace_back("URL-QRCode", 2.00);
                    todos.emplace_back("URL-ConsultaNFCe", 2.00);
                }
                for (const auto& [servico, versao] : todos) {
                    std::string URL;
                    const std::string erro =
                        mensagemDe([&] { URL = componente->LerURLDeParams(modelo, uf, ambiente, servico, versao); });
                    // A failed expectation does not stop the loops, so one run reports the gaps of
                    // all states together with the lookup's message.
                    EXPECT_FALSE(URL.empty()) << modelo << " " << uf << " " << servico << ": " << erro;
                    EXPECT_TRUE(URL.find("://") != std::string::npos || URL.find('.') != std::string::npos)
                        << modelo << " " << uf << " " << servico << " " << URL;
                }
            }
}

// A separate name for the schema tests, with the same fixture table and the same schema folder
// setting.
class ArquivosDeSchema : public TabelaDeServicos {};

TEST_F(ArquivosDeSchema, ExactVersionOrTheHighestBelowIt)
{
    // The names are chosen to mislead a careless match: consStatServTeste begins with another
    // schema's name and has a higher version, and leia-me.txt is not a schema.
    schemas({"consStatServ_v3.10.xsd", "consStatServ_v4.00.xsd", "consStatServTeste_v9.00.xsd", "leiauteNFe.xsd",
             "leia-me.txt", "nfe_v3.10.xsd"});
    const std::string pasta = caminho("Schemas/");
    // Asking consStatServ for 9.00 gives 4.00, because the 9.00 file belongs to consStatServTeste.
    // With nothing at or below the asked version, as for 3.00, the file name is emptied and the
    // version becomes 0. Version 0 finds the name without a version suffix. The path returned
    // keeps the letter case of the file on disk.
    const std::tuple<const char*, double, std::string, double> casos[] = {
        {"consStatServ", 4.00, pasta + "consStatServ_v4.00.xsd", 4.00},
        {"CONSSTATSERV", 4.00, pasta + "consStatServ_v4.00.xsd", 4.00},
        {"consStatServ", 3.50, pasta + "consStatServ_v3.10.xsd", 3.10},
        {"consStatServ", 9.00, pasta + "consStatServ_v4.00.xsd", 4.00},
        {"consStatServ", 3.00, "", 0},
        {"leiauteNFe", 0, pasta + "leiauteNFe.xsd", 0},
        {"inutNFe", 4.00, "", 0},
        // the fallback to a lower version ignores the letter case as the exact match does
        {"CONSSTATSERV", 3.50, pasta + "consStatServ_v3.10.xsd", 3.10},
        {"Nfe", 4.00, pasta + "nfe_v3.10.xsd", 3.10},
    };
    for (const auto& [nome, pedida, arquivo, versao] : casos) {
        double v = pedida;
        std::string arq = "anterior";
        componente->AchaArquivoSchema(nome, v, arq);
        EXPECT_EQ(arq, arquivo) << nome << " " << pedida;
        EXPECT_DOUBLE_EQ(v, versao) << nome << " " << pedida;
    }
    // The text file is left out. The order is that of names compared in lower case, where the
    // underscore (95) comes before t (116); with the capital T (84), consStatServTeste would come
    // first.
    EXPECT_EQ(componente->ListaDeSchemas(),
              (std::vector<std::string>{"consStatServ_v3.10.xsd", "consStatServ_v4.00.xsd",
                                        "consStatServTeste_v9.00.xsd", "leiauteNFe.xsd", "nfe_v3.10.xsd"}));

    double v = 4.00;
    std::string arq = "anterior";
    componente->AchaArquivoSchema("", v, arq);  // no schema: nothing changes
    EXPECT_EQ(arq, "anterior");
    EXPECT_DOUBLE_EQ(v, 4.00);
}

TEST_F(ArquivosDeSchema, VersionTextsOfTheFileNames)
{
    EXPECT_EQ(componente->ExtrairVersaoNomeArquivoSchema("consStatServ_v4.00.xsd"), "4.00");
    EXPECT_EQ(componente->ExtrairVersaoNomeArquivoSchema("leiauteNFe.xsd"), "");
    // Versions are written with two decimals, as in the file names, and 0 stands for no version
    // and gives an empty text.
    EXPECT_EQ(componente->VersaoSchemaDoubleToString(3.1), "3.10");
    EXPECT_EQ(componente->VersaoSchemaDoubleToString(0), "");
    EXPECT_DOUBLE_EQ(componente->VersaoSchemaStringToDouble("1.01"), 1.01);
    // The decimal separator is a dot; a text with a comma, like an empty one, gives 0 instead of
    // an error.
    EXPECT_DOUBLE_EQ(componente->VersaoSchemaStringToDouble("4,00"), 0);
    EXPECT_DOUBLE_EQ(componente->VersaoSchemaStringToDouble(""), 0);
}

TEST_F(ArquivosDeSchema, AnotherFolderIsReadAgain)
{
    schemas({"consStatServ_v4.00.xsd"});
    schemas({"consStatServ_v3.10.xsd"}, "Schemas310");
    double v = 4.00;
    std::string arq;
    componente->AchaArquivoSchema("consStatServ", v, arq);
    EXPECT_EQ(arq, caminho("Schemas/consStatServ_v4.00.xsd"));

    componente->Configuracoes().Arquivos().SetPathSchemas(caminho("Schemas310"));
    // Reset because the lookup writes to it. The first lookup has already listed the old folder,
    // so finding the 3.10 file shows that the change of path led to a new listing.
    v = 4.00;
    componente->AchaArquivoSchema("consStatServ", v, arq);
    EXPECT_EQ(arq, caminho("Schemas310/consStatServ_v3.10.xsd"));
    EXPECT_DOUBLE_EQ(v, 3.10);
}

TEST_F(ArquivosDeSchema, TheSchemaVersionIsTheVersionUsed)
{
    schemas({"inutNFe_v4.00.xsd"});
    // The URL key is 3.10; the schema file found for 4.00 decides.
    EXPECT_DOUBLE_EQ(resolver("SC", "NfeInutilizacao", 4.00).versao, 3.10);
    // Ties the service to a schema. The address still comes from the 3.10 key, but the version
    // returned is now that of the file inutNFe_v4.00.xsd. Without this entry the version of the
    // address key is returned, as in the check above.
    componente->SchemaDoServico["NfeInutilizacao"] = "inutNFe";
    const Resolvido r = resolver("SC", "NfeInutilizacao", 4.00);
    EXPECT_EQ(r.URL, "https://svrs.teste/inutilizacao3");
    EXPECT_DOUBLE_EQ(r.versao, 4.00);
}

TEST_F(ArquivosDeSchema, AFolderWithoutSchemasIsAnError)
{
    schemas({});
    // A folder that holds files but no .xsd counts as empty.
    gravar("Schemas/leia-me.txt", "sem schemas");
    const std::string mensagem = "Nenhum arquivo de Schema encontrado na pasta: \r\n" + caminho("Schemas/");
    double v = 4.00;
    std::string arq;
    EXPECT_EQ(mensagemDe([&] { componente->AchaArquivoSchema("consStatServ", v, arq); }), mensagem);

    // Already when the URL of a service with a schema is resolved.
    componente->SchemaDoServico["NfeStatusServico"] = "consStatServ";
    EXPECT_EQ(mensagemDe([&] { resolver("SC", "NfeStatusServico", 4.00); }), mensagem);

    // A folder that does not exist gives the same message as one without schemas, and the path in
    // it ends in a slash although it was set without one.
    componente->Configuracoes().Arquivos().SetPathSchemas(caminho("nao-existe"));
    EXPECT_EQ(mensagemDe([&] { componente->AchaArquivoSchema("consStatServ", v, arq); }),
              "Nenhum arquivo de Schema encontrado na pasta: \r\n" + caminho("nao-existe/"));
}

}  // namespace
}  // namespace qvx
