/*
 * Tests the configuration tree of a fiscal component and its link with the SSL facade that the
 * same component owns. A value set on a configuration group is read back both from the group and
 * from the facade, and for the certificate and the password also the other way round. Further
 * tests cover defaults, values that are refused or corrected, folder paths, and descendants that
 * supply their own groups through virtual creation methods. Each test starts from a fresh
 * component in a program folder of its own.
 */
#include <gtest/gtest.h>

#include "componente_teste.h"
#include "fiscal/core/component/configuracoes.h"
#include "fiscal/core/component/qvx_dfe.h"
#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {
namespace {

using test::TComponenteTeste;

// The component is a member, so it is destroyed with the fixture, after TearDown has already
// restored the program path and removed the folder. Its destruction must not count on either.
class Configuracao : public test::PastaDoPrograma {
protected:
    void SetUp() override
    {
        // The base goes first so that the program path already names this test's folder when the
        // component is created; the default paths are expected under it.
        PastaDoPrograma::SetUp();
        componente = CriarComponente<TComponenteTeste>();
    }

    TConfiguracoes& conf() { return componente->Configuracoes(); }
    TDFeSSL& ssl() { return componente->SSL(); }

    std::unique_ptr<TComponenteTeste> componente;
};

TEST_F(Configuracao, DefaultsOfTheGroupsAndOfTheFacadeTheyMirror)
{
    EXPECT_EQ(conf().Name(), "Configuracoes");
    EXPECT_EQ(conf().Geral().Name(), "GeralConf");
    EXPECT_EQ(conf().RespTec().Name(), "RespTecConf");

    auto& geral = conf().Geral();
    EXPECT_EQ(geral.SSLLib(), libNone);
    EXPECT_EQ(geral.SSLCryptLib(), cryNone);
    EXPECT_EQ(geral.SSLHttpLib(), httpNone);
    EXPECT_EQ(geral.SSLXmlSignLib(), xsNone);
    EXPECT_EQ(geral.FormaEmissao(), teNormal);
    // Enumerations that go out to the web services have a separate numeric code: teNormal is 1,
    // taHomologacao is 2 and taProducao is 1.
    EXPECT_EQ(geral.FormaEmissaoCodigo(), 1);
    EXPECT_EQ(geral.FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    EXPECT_TRUE(geral.Salvar && geral.ExibirErroSchema && geral.RetirarAcentos && geral.RetirarEspacos &&
                geral.ValidarDigest);
    EXPECT_FALSE(geral.IdentarXML);

    auto& ws = conf().WebServices();
    // This name without extension becomes the file QvxServicos.ini in the program folder, as
    // IniServicos shows below.
    EXPECT_EQ(ws.ResourceName, "QvxServicos");
    EXPECT_EQ(ws.UF(), "SP");
    EXPECT_EQ(ws.UFCodigo(), 35);
    EXPECT_EQ(ws.Ambiente(), taHomologacao);
    EXPECT_EQ(ws.AmbienteCodigo(), 2);
    EXPECT_EQ(ws.Tentativas(), 5);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
    EXPECT_EQ(ws.AguardarConsultaRet, 0u);
    EXPECT_EQ(ws.TimeOut(), 5000);
    EXPECT_FALSE(ws.TimeOutPorThread());
    EXPECT_EQ(ws.SSLType(), LT_all);
    EXPECT_EQ(ws.QuebradeLinha, "|");
    EXPECT_FALSE(ws.Salvar || ws.Visualizar || ws.AjustaAguardaConsultaRet);
    EXPECT_TRUE(ws.Params().empty());
    EXPECT_EQ(ws.TimeZoneConf().ModoDeteccao(), tzSistema);

    auto& arquivos = conf().Arquivos();
    // Unset folders are read as full paths with a closing delimiter, not as empty texts.
    EXPECT_EQ(arquivos.PathSalvar(), caminho("Docs/"));
    EXPECT_EQ(arquivos.PathSchemas(), caminho("Schemas/"));
    EXPECT_EQ(arquivos.IniServicos(), caminho("QvxServicos.ini"));
    EXPECT_TRUE(arquivos.Salvar);
    EXPECT_TRUE(arquivos.OrdenacaoPath().empty());

    EXPECT_TRUE(conf().Certificados().VerificarValidade);
    EXPECT_EQ(conf().Certificados().GetSenha(), "");
    EXPECT_EQ(conf().RespTec().IdCSRT, 0);

    // The facade must start with the same values as the groups above, before any setter has run.
    EXPECT_EQ(ssl().TimeOut(), 5000);
    EXPECT_EQ(ssl().NameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
    EXPECT_EQ(ssl().SSLCryptLib(), cryNone);
}

TEST_F(Configuracao, FacadeSettingsReachTheFacadeAtOnce)
{
    // Nothing is applied or saved between the setters and the checks: each setter has to pass its
    // value on by itself.
    auto& ws = conf().WebServices();
    ws.SetProxyHost("proxy.local");
    ws.SetProxyPort("3128");
    ws.SetProxyUser("usuario");
    ws.SetProxyPass("segredo");
    ws.SetTimeOut(12000);
    ws.SetTimeOutPorThread(true);
    ws.SetSSLType(LT_TLSv1_2);
    EXPECT_EQ(ssl().ProxyHost(), "proxy.local");
    EXPECT_EQ(ssl().ProxyPort(), "3128");
    EXPECT_EQ(ssl().ProxyUser(), "usuario");
    EXPECT_EQ(ssl().ProxyPass(), "segredo");
    EXPECT_EQ(ssl().TimeOut(), 12000);
    EXPECT_TRUE(ssl().TimeOutPorThread());
    EXPECT_EQ(ssl().SSLType(), LT_TLSv1_2);

    auto& certificados = conf().Certificados();
    certificados.SetNumeroSerie("  0a 1b 2c ");
    // Spaces are removed inside the serial number as well as around it, and the letters become
    // upper case.
    EXPECT_EQ(certificados.NumeroSerie(), "0A1B2C");
    EXPECT_EQ(ssl().NumeroSerie(), "0A1B2C");
    certificados.SetArquivoPFX("/certificados/loja.pfx");
    EXPECT_EQ(ssl().ArquivoPFX(), "/certificados/loja.pfx");
    EXPECT_EQ(ssl().NumeroSerie(), "");  // the facade holds one source at a time
    EXPECT_EQ(certificados.NumeroSerie(), "");  // and the configuration reads the same one
    // The length is given because the data ends in a zero byte; built from the literal alone, the
    // string would stop after two bytes.
    certificados.SetDadosPFX(std::string("\x30\x82\x00", 3));
    EXPECT_EQ(ssl().DadosPFX(), std::string("\x30\x82\x00", 3));
    // Raw data replaces the file path, just as the path replaced the serial number.
    EXPECT_EQ(certificados.ArquivoPFX(), "");
    // Set on the facade, seen by the configuration: there is no second copy to drift.
    ssl().SetNumeroSerie(" 0a 1b ");
    EXPECT_EQ(certificados.NumeroSerie(), "0A1B");
    EXPECT_EQ(certificados.DadosPFX(), "");

    certificados.SetSenha("s3nh@");
    EXPECT_EQ(certificados.GetSenha(), "s3nh@");
    EXPECT_EQ(ssl().GetSenha(), "s3nh@");
    // One password, whichever side sets it.
    ssl().SetSenha("outra");
    EXPECT_EQ(certificados.GetSenha(), "outra");
    certificados.SetSenha("s3nh@");
    EXPECT_EQ(ssl().GetSenha(), "s3nh@");
    // An empty password must clear the earlier one, not be ignored as a missing value.
    certificados.SetSenha("");
    EXPECT_EQ(ssl().GetSenha(), "");
}

TEST_F(Configuracao, BackEndPresetsAndTheirRecognition)
{
    struct Caso {
        TSSLLib lib;
        TSSLCryptLib crypt;
        TSSLHttpLib http;
        TSSLXmlSignLib xmlSign;
    };
    // Each row gives a preset and the three back ends it stands for. libCapicom and libCapicomSoap
    // differ only in the HTTP one, so recognition has to compare the whole triple. The last row
    // leaves all three at none, which is where the step-by-step part below starts.
    const Caso casos[] = {
        {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},     {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
        {libCapicomSoap, cryCapicom, httpIndy, xsMsXmlCapicom}, {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
        {libNone, cryNone, httpNone, xsNone},
    };
    auto& geral = conf().Geral();
    for (const auto& c : casos) {
        geral.SetSSLLib(c.lib);
        // The preset is read back after its parts are set, so this also proves that the triple
        // leads to the same preset.
        EXPECT_EQ(geral.SSLLib(), c.lib);
        EXPECT_EQ(geral.SSLCryptLib(), c.crypt) << c.lib;
        EXPECT_EQ(geral.SSLHttpLib(), c.http) << c.lib;
        EXPECT_EQ(geral.SSLXmlSignLib(), c.xmlSign) << c.lib;
        EXPECT_EQ(ssl().SSLCryptLib(), c.crypt) << c.lib;
        EXPECT_EQ(ssl().SSLHttpLib(), c.http) << c.lib;
        EXPECT_EQ(ssl().SSLXmlSignLib(), c.xmlSign) << c.lib;
    }

    // One by one: custom until the triple is a preset's.
    geral.SetSSLCryptLib(cryOpenSSL);
    // OpenSSL with no HTTP and no signing back end matches no row, so it counts as custom; the
    // third setter below completes the row of libOpenSSL.
    EXPECT_EQ(geral.SSLLib(), libCustom);
    geral.SetSSLHttpLib(httpOpenSSL);
    EXPECT_EQ(geral.SSLLib(), libCustom);
    geral.SetSSLXmlSignLib(xsLibXml2);
    EXPECT_EQ(geral.SSLLib(), libOpenSSL);

    // libCustom keeps the back ends as they are.
    geral.SetSSLHttpLib(httpIndy);
    geral.SetSSLLib(libCustom);
    // OpenSSL with Indy and LibXml2 is no preset either, so the state was custom before the call
    // and stays so.
    EXPECT_EQ(geral.SSLLib(), libCustom);
    EXPECT_EQ(geral.SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(geral.SSLHttpLib(), httpIndy);
}

TEST_F(Configuracao, ARefusedSigningBackEndLeavesTheSettingAsTheFacadeHasIt)
{
    auto& geral = conf().Geral();
    geral.SetSSLLib(libOpenSSL);
    // The signing back end is refused with an exception, and the group must then still agree with
    // the facade: a value stored before the refusal would leave the two apart and turn the preset
    // into custom.
    EXPECT_THROW(geral.SetSSLXmlSignLib(xsXmlSec), EQvxDFeException);
    EXPECT_EQ(geral.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(ssl().SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(geral.SSLLib(), libOpenSSL);
}

TEST_F(Configuracao, UnknownStateIsIgnored)
{
    auto& ws = conf().WebServices();
    // The match is exact: lower case is refused and a leading space is not trimmed, so " RS" fails
    // where RS works below. A refused value raises nothing and leaves both the state and its code
    // as they were.
    for (const char* recusado : {"XX", "sp", "", "EX", " RS"}) {
        ws.SetUF(recusado);
        EXPECT_EQ(ws.UF(), "SP") << recusado;
        EXPECT_EQ(ws.UFCodigo(), 35) << recusado;
    }
    ws.SetUF("RS");
    // The abbreviation and the numeric code change together, here from SP and 35 to RS and 43.
    EXPECT_EQ(ws.UF(), "RS");
    EXPECT_EQ(ws.UFCodigo(), 43);
    ws.SetAmbiente(taProducao);
    EXPECT_EQ(ws.AmbienteCodigo(), 1);
}

TEST_F(Configuracao, PollingClamps)
{
    auto& ws = conf().WebServices();
    // Zero and negative counts fall back to the default of 5, but 1 is kept: 5 is a default, not a
    // minimum.
    const std::pair<int, int> tentativas[] = {{0, 5}, {-3, 5}, {1, 1}, {12, 12}};
    for (const auto& [dado, esperado] : tentativas) {
        ws.SetTentativas(dado);
        EXPECT_EQ(ws.Tentativas(), esperado) << dado;
    }
    // The interval does have a minimum: 999 is raised to 1000, while 2500 passes unchanged.
    const std::pair<unsigned, unsigned> intervalos[] = {{0, 1000}, {999, 1000}, {1000, 1000}, {2500, 2500}};
    for (const auto& [dado, esperado] : intervalos) {
        ws.SetIntervaloTentativas(dado);
        EXPECT_EQ(ws.IntervaloTentativas(), esperado) << dado;
    }
}

TEST_F(Configuracao, AlertTemplateNeedsAPlaceholder)
{
    auto& geral = conf().Geral();
    const std::string padrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    const std::pair<const char*, std::string> casos[] = {
        {"Erro no campo", padrao}, {"", padrao}, {"%MSG%", "%MSG%"}, {"[%TAG%] %DESCRICAO%", "[%TAG%] %DESCRICAO%"},
        {"%tag%", padrao},  // placeholders are upper case
    };
    // The cases share one object and their order matters. The last one follows an accepted
    // template, so it shows that a refused text brings back the default and does not keep the
    // previous template.
    for (const auto& [dado, esperado] : casos) {
        geral.SetFormatoAlerta(dado);
        EXPECT_EQ(geral.FormatoAlerta(), esperado) << dado;
    }
}

TEST_F(Configuracao, MonthAndDaySwitchesHoldEachOther)
{
    auto& arquivos = conf().Arquivos();
    // Separation by day exists only inside separation by month, so turning the day on turns the
    // month on, and turning the month off turns the day off.
    arquivos.SetSepararPorDia(true);
    EXPECT_TRUE(arquivos.SepararPorMes());
    arquivos.SetSepararPorMes(false);
    EXPECT_FALSE(arquivos.SepararPorDia());
    arquivos.SetSepararPorMes(true);
    // Turning the month back on does not bring back the day lost with it.
    EXPECT_FALSE(arquivos.SepararPorDia());
}

TEST_F(Configuracao, FoldersAreReadTrimmedWithADelimiterAndRelativeOnesUnderTheProgram)
{
    auto& arquivos = conf().Arquivos();
    arquivos.SetPathSalvar("  /var/fiscal/xml  ");
    // Outer spaces go and a closing delimiter is added; a path that is already absolute is not
    // moved under the program folder.
    EXPECT_EQ(arquivos.PathSalvar(), "/var/fiscal/xml/");
    arquivos.SetPathSchemas("Schemas/NFe");
    EXPECT_EQ(arquivos.PathSchemas(), caminho("Schemas/NFe/"));
    arquivos.SetIniServicos("/etc/qvx/servicos.ini");
    // This is a file and not a folder, so no delimiter is added.
    EXPECT_EQ(arquivos.IniServicos(), "/etc/qvx/servicos.ini");
}

// A descendant's configuration, whose groups are its own, built by the two-step creation.
class TWebServicesConfNFe : public TWebServicesConf {
public:
    // Runs after the base constructor, so this name replaces the default one.
    explicit TWebServicesConfNFe(TConfiguracoes& owner) : TWebServicesConf(owner) { ResourceName = "QvxNFeServicos"; }
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
    using TConfiguracoes::TConfiguracoes;

    // The base version runs first, so its part of the set-up is finished before the groups are
    // used. The values set here go through the ordinary setters and so reach the facade too.
    void AfterConstruction() override
    {
        TConfiguracoes::AfterConstruction();
        WebServices().SetTimeOut(30000);
        Geral().SetSSLLib(libOpenSSL);
    }

protected:
    std::unique_ptr<TWebServicesConf> CreateWebServicesConf() override
    {
        // The group receives this configuration as its owner. Being virtual, the method cannot be
        // reached in this form from the base class constructor, where the object is not yet of
        // this type.
        return std::make_unique<TWebServicesConfNFe>(*this);
    }
};

class TComponenteNFe : public TComponenteTeste {
public:
    using TComponenteTeste::TComponenteTeste;

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override
    {
        // CriarComponente is used rather than make_unique, so that AfterConstruction above takes
        // part. The version of TComponenteTeste is not called, so a service table given to the
        // constructor has no effect on this class.
        return CriarComponente<TConfiguracoesNFe>(this);
    }
};

TEST_F(Configuracao, ADescendantBuildsItsOwnConfigurationAndTheFacadeFollowsIt)
{
    auto nfe = CriarComponente<TComponenteNFe>();
    auto& conf = nfe->Configuracoes();
    // The casts check the real types, since the accessors return references to the base classes.
    EXPECT_NE(dynamic_cast<TConfiguracoesNFe*>(&conf), nullptr);
    EXPECT_NE(dynamic_cast<TWebServicesConfNFe*>(&conf.WebServices()), nullptr);
    EXPECT_EQ(conf.Arquivos().IniServicos(), caminho("QvxNFeServicos.ini"));
    // The open service table must be the descendant's as well, not only the configured path.
    EXPECT_EQ(nfe->IniParams().Nome(), caminho("QvxNFeServicos.ini"));
    // 30000 is set in AfterConstruction, so it proves that the second step of creation ran and
    // that the facade was already there to receive it.
    EXPECT_EQ(nfe->SSL().TimeOut(), 30000);
    EXPECT_EQ(nfe->SSL().SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(nfe->SSL().SSLXmlSignLib(), xsLibXml2);
}

TEST_F(Configuracao, OwnerMustBeAFiscalComponentOrNone)
{
    // A plain component is a valid owner in general but has no facade to mirror, so creation must
    // fail.
    TQvxComponent outro;
    try {
        CriarComponente<TConfiguracoes>(&outro);
        // FAIL leaves the test by returning, not by throwing, so the handler below does not hide
        // it.
        FAIL() << "accepted a foreign owner";
    } catch (const EQvxDFeException& e) {
        EXPECT_STREQ(e.what(), "Owner de TConfiguracoes deve ser do tipo TQvxDFe");
    }

    // Without an owner the values are only kept.
    auto solta = CriarComponente<TConfiguracoes>(nullptr);
    // There is no facade to pass this to; the call only has to go through without one.
    solta->WebServices().SetTimeOut(1);
    solta->Certificados().SetSenha("x");
    EXPECT_EQ(solta->Certificados().GetSenha(), "x");
    solta->Certificados().SetNumeroSerie("0a 1b");
    solta->Certificados().SetArquivoPFX("/certificados/loja.pfx");
    // The rule of one certificate source holds without a facade too: setting the file clears the
    // serial number.
    EXPECT_EQ(solta->Certificados().NumeroSerie(), "");
    solta->Geral().SetSSLLib(libOpenSSL);
    // The preset is still spread over its back ends when there is nothing to mirror them to.
    EXPECT_EQ(solta->Geral().SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(solta->Dono(), nullptr);
}

}  // namespace
}  // namespace qvx
