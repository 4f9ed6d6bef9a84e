// The SAT network settings: the config document byte for byte, the fields each interface,
// address assignment and proxy setting write, reading back what was written, the codes of
// the three enumerations, and the secrets kept out of log lines.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fiscal/sat/rede.h"

namespace qvx {
namespace {

// Checks the SAT network settings in both directions, as an XML document and as fields. Writing is
// selective, because the interface, the address assignment and the proxy setting decide which
// elements appear. Reading takes the elements it finds whatever those three say, and resets the
// rest. The samples therefore go through a full round trip, while further cases test each
// direction alone, with leftovers placed in the target first. The field-by-field comparison here
// backs the round trips, the clearing case and the file case.
void esperarIguais(const TRede& a, const TRede& b)
{
    EXPECT_EQ(a.tipoInter, b.tipoInter);
    EXPECT_EQ(a.SSID, b.SSID);
    EXPECT_EQ(a.seg, b.seg);
    EXPECT_EQ(a.codigo, b.codigo);
    EXPECT_EQ(a.tipoLan, b.tipoLan);
    EXPECT_EQ(a.lanIP, b.lanIP);
    EXPECT_EQ(a.lanMask, b.lanMask);
    EXPECT_EQ(a.lanGW, b.lanGW);
    EXPECT_EQ(a.lanDNS1, b.lanDNS1);
    EXPECT_EQ(a.lanDNS2, b.lanDNS2);
    EXPECT_EQ(a.usuario, b.usuario);
    EXPECT_EQ(a.senha, b.senha);
    EXPECT_EQ(a.proxy, b.proxy);
    EXPECT_EQ(a.proxy_ip, b.proxy_ip);
    EXPECT_EQ(a.proxy_porta, b.proxy_porta);
    EXPECT_EQ(a.proxy_user, b.proxy_user);
    EXPECT_EQ(a.proxy_senha, b.proxy_senha);
}

// Holds a function rather than a finished TRede, so the settings are built when the test runs and
// not while the parameters are registered. A lambda without captures converts to the same pointer
// type.
struct CasoRede {
    const char* arquivo;
    TRede (*rede)();
};

class RedeDourada : public ::testing::TestWithParam<CasoRede> {};

TEST_P(RedeDourada, GeraOArquivoELeDeVolta)
{
    const TRede rede = GetParam().rede();
    const std::string xml = rede.GetXMLString();
    EXPECT_EQ(xml, test::fixture(GetParam().arquivo));

    // Reading goes into an object that is already filled, so in the default and PPPoE cases any
    // Wi-Fi or fixed-address value that survives SetXMLString shows up in the comparison.
    TRede lida = test::RedeWifiIpFixo();
    lida.SetXMLString(xml);
    esperarIguais(lida, rede);
    EXPECT_EQ(lida.GetXMLString(), xml);
}

INSTANTIATE_TEST_SUITE_P(Configuracoes, RedeDourada,
                         ::testing::Values(CasoRede{"rede_padrao.xml", [] { return TRede(); }},
                                           CasoRede{"rede_wifi_ipfix.xml", test::RedeWifiIpFixo},
                                           CasoRede{"rede_pppoe.xml", test::RedePPPoE}));

TEST(Rede, WifiSemSegurancaNaoEscreveSeg)
{
    TRede rede;
    rede.tipoInter = infWIFI;
    rede.SSID = "Aberta";
    rede.codigo = "chave";
    const std::string xml = rede.GetXMLString();
    // The searched text spans four adjacent lines, which fixes the element order, the three-space
    // indent and the CRLF endings, and leaves no room for another element between SSID and codigo.
    EXPECT_NE(xml.find("   <tipoInter>WIFI</tipoInter>\r\n   <SSID>Aberta</SSID>\r\n   <codigo>chave</codigo>\r\n"
                       "   <tipoLan>DHCP</tipoLan>\r\n"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("<seg>"), std::string::npos);

    TRede lida;
    // Preset to a different value, so segNONE must come from the missing element and not from the
    // default of a new object.
    lida.seg = segWPA;
    lida.SetXMLString(xml);
    EXPECT_EQ(lida.seg, segNONE);
    EXPECT_EQ(lida.codigo, "chave");
}

TEST(Rede, CamposQueNaoCabemNaConfiguracaoFicamFora)
{
    TRede rede = test::RedeWifiIpFixo();
    // Only the three selectors change; the Wi-Fi, address and proxy texts of the sample stay
    // filled, and usuario is added, yet the output must equal the default document.
    rede.tipoInter = infETHE;
    rede.tipoLan = lanDHCP;
    rede.proxy = 0;
    rede.usuario = "ninguem";
    EXPECT_EQ(rede.GetXMLString(), test::fixture("rede_padrao.xml"));
}

TEST(Rede, LeituraNaoOlhaOTipoELimpaOQueHavia)
{
    TRede rede = test::RedePPPoE();
    // lanIP comes with DHCP and seg without Wi-Fi, and both are still read. The codes match in
    // lower case, and the missing tipoInter falls back to infETHE.
    rede.SetXMLString("<config><tipoLan>dhcp</tipoLan><lanIP>10.1.1.1</lanIP><seg>wpa2</seg><proxy>1</proxy>"
                      "</config>");
    EXPECT_EQ(rede.tipoLan, lanDHCP);
    EXPECT_EQ(rede.lanIP, "10.1.1.1");
    EXPECT_EQ(rede.seg, segWPA2);
    EXPECT_EQ(rede.tipoInter, infETHE);
    EXPECT_EQ(rede.proxy, 1);
    EXPECT_TRUE(rede.usuario.empty());
    EXPECT_TRUE(rede.senha.empty());
    EXPECT_TRUE(rede.proxy_ip.empty());

    // Without a config element everything is cleared.
    rede = test::RedeWifiIpFixo();
    rede.SetXMLString("<outra/>");
    esperarIguais(rede, TRede());
}

TEST(Rede, BrancosNasPontasSaemDosTextos)
{
    TRede rede;
    // Needed for senha to be written at all, since it belongs to PPPoE.
    rede.tipoLan = lanPPPoE;
    rede.senha = "  com brancos  ";
    TRede lida;
    lida.SetXMLString(rede.GetXMLString());
    EXPECT_EQ(lida.senha, "com brancos");
}

TEST(Rede, CodigosDasEnumeracoes)
{
    struct Caso {
        const char* texto;
        TSegSemFio seg;
        bool ok;
    };
    for (const Caso caso : {Caso{"", segNONE, true}, Caso{"WEP", segWEP, true}, Caso{"wpa", segWPA, true},
                            Caso{"WPA2", segWPA2, true}, Caso{"WpaPersonal", segWPA_PERSONAL, true},
                            Caso{"WPAENTERPRISE", segWPA_ENTERPRISE, true}, Caso{"WPA3", segNONE, false}}) {
        // Starts as the opposite of the expected result, so the conversion has to assign it. Empty
        // text and "WPA3" both give segNONE, and only ok tells them apart.
        bool ok = !caso.ok;
        EXPECT_EQ(StrToSegSemFio(ok, caso.texto), caso.seg) << caso.texto;
        EXPECT_EQ(ok, caso.ok) << caso.texto;
    }
    EXPECT_EQ(SegSemFioToStr(segNONE), "");
    EXPECT_EQ(SegSemFioToStr(segWPA_PERSONAL), "WPAPERSONAL");
    EXPECT_EQ(TipoInterfaceToStr(infWIFI), "WIFI");
    EXPECT_EQ(TipoLanToStr(lanPPPoE), "PPPoE");
    EXPECT_EQ(TipoLanToStr(lanIPFIX), "IPFIX");
    bool ok = true;
    EXPECT_EQ(StrToTipoInterface(ok, "wifi"), infWIFI);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoInterface(ok, "USB"), infETHE);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTipoLan(ok, "ppPoE"), lanPPPoE);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoLan(ok, "estatico"), lanDHCP);
    EXPECT_FALSE(ok);
}

TEST(Rede, SegredosNaoChegamAoLog)
{
    const std::string xml = test::RedeWifiIpFixo().GetXMLString() + test::RedePPPoE().GetXMLString();
    const std::string log = XMLParaLog(xml);
    for (const char* segredo : {"s3gr3d0", "pr0xy", "ppp-senha"})
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
    EXPECT_NE(log.find("<codigo>******</codigo>"), std::string::npos);
    EXPECT_NE(log.find("<proxy_senha>******</proxy_senha>"), std::string::npos);
    EXPECT_NE(log.find("<senha>******</senha>"), std::string::npos);
    EXPECT_NE(log.find("<SSID>Loja-5G</SSID>"), std::string::npos);
    EXPECT_NE(log.find("<usuario>loja@provedor</usuario>"), std::string::npos);

    // Tag names match in any letter case, an empty element stays empty, and an element without its
    // closing tag is masked to the end of the text.
    EXPECT_EQ(XMLParaLog("<config><SENHA>x</SENHA><senha></senha><codigo>aberto"),
              "<config><SENHA>******</SENHA><senha></senha><codigo>******");
}

TEST(Rede, GravaELeArquivo)
{
    // The process id in the name keeps test runs that share the temporary folder from overwriting
    // each other.
    const auto arquivo = std::filesystem::temp_directory_path() / ("qvx-rede-" + std::to_string(getpid()) + ".xml");
    const TRede rede = test::RedeWifiIpFixo();
    EXPECT_TRUE(rede.SaveToFile(arquivo, true));
    // Binary mode keeps the CRLF endings as they are on disk for the byte comparison.
    std::ifstream entrada(arquivo, std::ios::binary);
    const std::string gravado{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    EXPECT_EQ(gravado, test::fixture("rede_wifi_ipfix.xml"));

    TRede lida;
    EXPECT_TRUE(lida.LoadFromFile(arquivo));
    esperarIguais(lida, rede);
    std::filesystem::remove(arquivo);
}

}  // namespace
}  // namespace qvx
