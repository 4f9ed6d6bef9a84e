// The NFC-e QR code and consultation address on a fixture endpoint table, the contingency
// key, and the refusal of a configuration without CSC. Expected hashes come from the
// openssl command over the parameter text built here from the published rules.

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "documentos_componente.h"
#include "fiscal/core/texto_util.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

// Endpoint table with several shapes of address: a section is named by document model, state or
// contingency authoriser, and H or P for test or production. SP in production has only versioned
// keys, RS already ends in ?p=, and MG already carries a query, so the component must choose the
// right separator.
constexpr const char* kTabela =
    "[NFCe_SP_H]\n"
    "URL-QRCode=https://qr.sp.teste/qrcode\n"
    "URL-ConsultaNFCe=https://qr.sp.teste/consulta\n"
    "[NFCe_SP_P]\n"
    "URL-QRCode_1.00=https://qr.sp.teste/v1\n"
    "URL-QRCode_2.00=https://qr.sp.teste/v2\n"
    "[NFCe_BA_H]\n"
    "URL-QRCode=https://qr.ba.teste/qrcode\n"
    "[NFCe_RS_H]\n"
    "URL-QRCode=https://qr.rs.teste/qrcode?p=\n"
    "[NFCe_MG_H]\n"
    "URL-QRCode=https://qr.mg.teste/qrcode?modo=1\n"
    "[NFe_SP_H]\n"
    "NfeStatusServico_4.00=https://sp.teste/status\n"
    "[NFe_SVC-AN_H]\n"
    "NfeStatusServico_4.00=https://svc-an.teste/status\n"
    "[NFe_SVC-RS_H]\n"
    "NfeStatusServico_4.00=https://svc-rs.teste/status\n";

constexpr const char* kDigest = "aGFzaC1kby1kb2N1bWVudG8=";

std::string hexa(const std::string& texto, bool minusculo)
{
    static const char* digitos[] = {"0123456789ABCDEF", "0123456789abcdef"};
    std::string r;
    // unsigned char keeps c >> 4 between 0 and 15 for bytes above 127 too; a negative value would
    // index outside the digits.
    for (unsigned char c : texto) {
        r += digitos[minusculo][c >> 4];
        r += digitos[minusculo][c & 15];
    }
    return r;
}

// Modulus 11 with weights 2 to 9 from the right; 0 for a remainder of 0 or 1.
char digitoModulo11(const std::string& digitos)
{
    int soma = 0;
    int peso = 2;
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // For "12" the sum is 2*2 + 1*3 = 7, so the digit is 11 - 7 = 4. Remainders 0 and 1 would give
    // 11 and 10, which are not single digits.
    const int resto = soma % 11;
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// A 44-digit key of an NFC-e of the state with the emission type digit given.
std::string chaveNFCe(int cUF, char tpEmis)
{
    // 2 + 4 + 14 + 2 + 3 + 9 digits come before tpEmis, which puts it at index 34, where the code
    // text test looks for it; 8 more make 43 before the check digit. cUF must have two digits.
    const std::string corpo = std::to_string(cUF) + "2406" + "11222333000181" + "65" + "001" + "000001234" +
                              std::string(1, tpEmis) + "00012345";
    return corpo + digitoModulo11(corpo);
}

// Puts a small endpoint table and schema folder into the program folder, so the expected texts do
// not depend on real endpoints. The base SetUp has to run first: it prepares the folder gravar()
// writes to and the component configured afterwards. sha1() computes the hashes outside the
// component, so a wrong hash cannot confirm itself.
class QRCodeNFCe : public ComponenteComCertificado {
protected:
    void SetUp() override
    {
        ComponenteComCertificado::SetUp();
        gravar("QvxNFeServicos.ini", kTabela);
        gravar("Schemas/consStatServ_v4.00.xsd", "<x/>");
        nfe->Configuracoes().Arquivos().SetPathSchemas(caminho("Schemas"));
    }

    // SHA-1 of the text by the openssl command, in capitals.
    std::string sha1(const std::string& texto) const
    {
        gravar("hash.txt", texto);
        std::string saida;
        // ASSERT macros need a void function, so a failure is only recorded here and the test goes
        // on.
        EXPECT_EQ(runProgram({"openssl", "dgst", "-sha1", "-r", caminho("hash.txt")}, &saida,
                             {"OPENSSL_CONF=/dev/null"}),
                  0)
            << saida;
        std::string hash = saida.substr(0, 40);
        std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::toupper(c); });
        return hash;
    }
};

TEST_F(QRCodeNFCe, VersionInUseFollowsTheLayout)
{
    // Under layout 4.00 veqr000 is raised to veqr100 and the other two stay; under 3.10 and 2.00
    // the versions tried fall to veqr000.
    EXPECT_EQ(TQvxNFe::AjustarVersaoQRCode(veqr000, ve400), veqr100);
    EXPECT_EQ(TQvxNFe::AjustarVersaoQRCode(veqr100, ve400), veqr100);
    EXPECT_EQ(TQvxNFe::AjustarVersaoQRCode(veqr200, ve400), veqr200);
    EXPECT_EQ(TQvxNFe::AjustarVersaoQRCode(veqr200, ve310), veqr000);
    EXPECT_EQ(TQvxNFe::AjustarVersaoQRCode(veqr100, ve200), veqr000);
    EXPECT_EQ(nfe->GetURLConsultaNFCe(35, taHomologacao, 4.0), "https://qr.sp.teste/consulta");
}

TEST_F(QRCodeNFCe, CodeTextByVersionStateAndEmission)
{
    const TDateTime emissao = EncodeDateTime(2024, 6, 14, 10, 15, 30);
    const Amount total = Amount::parse("29.5").value();
    const Amount icms = Amount::parse("3.255").value();
    // SP expects lower-case hex and MG capitals. The -03:00 is not in the date given; the
    // component has to add it.
    const std::string dhSP = hexa("2024-06-14T10:15:30-03:00", true);
    const std::string dhMG = hexa("2024-06-14T10:15:30-03:00", false);

    struct Caso {
        const char* nome;
        TpcnVersaoQrCode versaoQR;
        int cUF;
        TpcnTipoAmbiente ambiente;
        std::string chave;
        std::string destinatario;
        std::string inicio;      // the base address and its separator
        // Ends right where the CSC id goes, because the hash is taken over parametros, the id and
        // the CSC run together.
        std::string parametros;  // without the CSC id
        std::string id;
        bool versao2;
    };
    const std::string sp1 = chaveNFCe(35, '1');
    const std::string ba9 = chaveNFCe(29, '9');
    const std::string rs1 = chaveNFCe(43, '1');
    const std::string mg1 = chaveNFCe(31, '1');
    // In version 2.00 the online code leaves the recipient out, and the offline key, whose type is
    // 9, adds day 14, the total and the digest. In 1.00 the recipient is trimmed and cDest is
    // dropped when empty, veqr000 behaves as 1.00, and the id is padded to six digits.
    const Caso casos[] = {
        {"2.00 online", veqr200, 35, taHomologacao, sp1, "12345678909", "https://qr.sp.teste/qrcode?p=",
         sp1 + "|2|2|", "1", true},
        {"2.00 contingência off-line", veqr200, 29, taHomologacao, ba9, "", "https://qr.ba.teste/qrcode?p=",
         ba9 + "|2|2|14|29.50|" + hexa(kDigest, false) + "|", "1", true},
        {"2.00 produção, chave versionada", veqr200, 35, taProducao, sp1, "", "https://qr.sp.teste/v2?p=",
         sp1 + "|2|1|", "1", true},
        {"2.00 endereço que já tem ?p=", veqr200, 43, taHomologacao, rs1, "", "https://qr.rs.teste/qrcode?p=",
         rs1 + "|2|2|", "1", true},
        {"1.00 SP em minúsculas", veqr100, 35, taHomologacao, sp1, " 12345678909 ", "https://qr.sp.teste/qrcode?",
         "chNFe=" + sp1 + "&nVersao=100&tpAmb=2&cDest=12345678909&dhEmi=" + dhSP +
             "&vNF=29.50&vICMS=3.26&digVal=" + hexa(kDigest, true) + "&cIdToken=",
         "000001", false},
        {"1.00 sem destinatário, endereço com ?", veqr000, 31, taHomologacao, mg1, "",
         "https://qr.mg.teste/qrcode?modo=1&",
         "chNFe=" + mg1 + "&nVersao=100&tpAmb=2&dhEmi=" + dhMG + "&vNF=29.50&vICMS=3.26&digVal=" +
             hexa(kDigest, false) + "&cIdToken=",
         "000001", false},
        {"1.00 produção, chave versionada", veqr100, 35, taProducao, sp1, "", "https://qr.sp.teste/v1?",
         "chNFe=" + sp1 + "&nVersao=100&tpAmb=1&dhEmi=" + dhSP + "&vNF=29.50&vICMS=3.26&digVal=" +
             hexa(kDigest, true) + "&cIdToken=",
         "000001", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe->Configuracoes().Geral().VersaoQRCode = c.versaoQR;
        const std::string hash = sha1(c.parametros + c.id + kCSCTeste);
        const std::string esperado =
            c.inicio + c.parametros + c.id + (c.versao2 ? "|" : "&cHashQRCode=") + hash;
        const std::string qr =
            nfe->GetURLQRCode(c.cUF, c.ambiente, "NFe" + c.chave, c.destinatario, emissao, total, icms, kDigest, 4.0);
        EXPECT_EQ(qr, esperado);
        EXPECT_EQ(std::count(qr.begin(), qr.end(), '?'), 1) << qr;
        // Index 34 of the key is the emission type; 9 marks the offline code, which has more
        // fields than the 4 bars counted here.
        if (c.versao2 && c.chave[34] != '9') {
            const std::string campos = qr.substr(qr.find("?p=") + 3);
            EXPECT_EQ(std::count(campos.begin(), campos.end(), '|'), 4) << campos;
        }
    }
}

TEST_F(QRCodeNFCe, ContingencyAuthoriserSections)
{
    auto& configuracoes = nfe->Configuracoes();
    configuracoes.Geral().SetModeloDF(moNFe);
    const struct {
        TpcnTipoEmissao forma;
        const char* url;
    } casos[] = {{teNormal, "https://sp.teste/status"},
                 {teSVCAN, "https://svc-an.teste/status"},
                 {teSVCRS, "https://svc-rs.teste/status"}};
    for (const auto& c : casos) {
        configuracoes.Geral().SetFormaEmissao(c.forma);
        double versao = 0;
        std::string url, servico, soapAction;
        nfe->LerServicoDeParams(LayNfeStatusServico, versao, url, servico, soapAction);
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(versao, 4.0);
    }
}

TEST_F(QRCodeNFCe, ContingencyKey)
{
    const auto documento = [] {
        TNFe n;
        n.Ide.tpNF = tnSaida;
        n.Ide.tpEmis = teFSDA;
        n.Ide.dEmi = EncodeDateTime(2024, 6, 5, 9, 0, 0);
        n.Emit.EnderEmit.cMun = 4106902;
        n.Dest.EnderDest.UF = "SP";
        n.Dest.EnderDest.cMun = 3550308;
        n.Dest.CNPJCPF = " 12345678909 ";
        // Amounts go into the key in cents over 14 digits, and an exact half goes to the even
        // cent: 1234.565 gives 123456 and 1234.575 gives 123458.
        n.Total.ICMSTot.vNF = Amount::parse("1234.565").value();
        n.Total.ICMSTot.vICMS = Amount::parse("10").value();
        return n;
    };
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> mudar;
        std::string inicio35;  // the 35 digits before the check digit
    };
    // The 35 digits are the state (2), the emission type (1), the recipient's number (14), the
    // total (14), two flags and the day (2). The flags say 1 for present and 2 for absent, vICMS
    // first and vST second: 12, 11 and 22 below. Normal emission gives type 0.
    const Caso casos[] = {
        {"saída em FS-DA", [](TNFe&) {}, "35" "5" "00012345678909" "00000000123456" "12" "05"},
        {"destinatário estrangeiro",
         [](TNFe& n) {
             // The foreign recipient gives state 99 and fourteen zeros, although CNPJCPF is still
             // filled.
             n.Dest.EnderDest.UF = "EX";
             n.Dest.idEstrangeiro = "X1";
         },
         "99" "5" "00000000000000" "00000000123456" "12" "05"},
        {"emissão normal", [](TNFe& n) { n.Ide.tpEmis = teNormal; }, "35" "0" "00012345678909" "00000000123456" "12" "05"},
        {"meio ímpar sobe para o par",
         [](TNFe& n) {
             n.Total.ICMSTot.vNF = Amount::parse("1234.575").value();
             n.Total.ICMSTot.vST = Amount::parse("1").value();
         },
         "35" "5" "00012345678909" "00000000123458" "11" "05"},
        {"entrada usa o município do emitente",
         [](TNFe& n) {
             // The state now comes from the first two digits of the issuer's 4106902, not the
             // recipient's 3550308.
             n.Ide.tpNF = tnEntrada;
             n.Ide.tpEmis = teSVCRS;
             n.Total.ICMSTot.vICMS = Amount();
         },
         "41" "7" "00012345678909" "00000000123456" "22" "05"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe n = documento();
        c.mudar(n);
        ASSERT_EQ(c.inicio35.size(), 35u);
        EXPECT_EQ(TQvxNFe::GerarChaveContingencia(n), c.inicio35 + digitoModulo11(c.inicio35));
    }

    // A missing municipality shortens the key, whose digit is then 0.
    TNFe curta = documento();
    curta.Dest.EnderDest.cMun = 0;
    // The state part is a single 0, so 34 digits stand before the last one.
    EXPECT_EQ(TQvxNFe::GerarChaveContingencia(curta), "0" "5" "00012345678909" "00000000123456" "12" "05" "0");
}

TEST_F(QRCodeNFCe, NoCSCNoQRCodeAndNoFile)
{
    auto& geral = nfe->Configuracoes().Geral();
    const auto assinar = [&] {
        nfe->NotasFiscais().Clear();
        NotaFiscal& item = nfe->NotasFiscais().Add();
        item.NFe() = nfceParaAssinar();
        return mensagemDe([&] { item.Assinar(); });
    };
    std::vector<std::string> log;
    nfe->OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };

    // A CSC of spaces counts as missing. It is set again before the id is tried, so that the id is
    // the one thing wrong.
    geral.SetCSC("   ");
    EXPECT_EQ(assinar(), "CSC da NFC-e não informado.");
    geral.SetCSC(kCSCTeste);
    geral.SetIdCSC("0");
    EXPECT_EQ(assinar(), "Identificador do CSC da NFC-e não informado.");
    // A component never given an id is refused like one given 0, also when the address is asked
    // for directly, without a document.
    auto semId = CriarComponente<TQvxNFe>();
    semId->Configuracoes().Geral().SetCSC(kCSCTeste);
    EXPECT_EQ(mensagemDe([&] {
                  semId->GetURLQRCode(35, taHomologacao, chaveNFCe(35, '1'), "", {}, {}, {}, kDigest, 4.0);
              }),
              "Identificador do CSC da NFC-e não informado.");

    const auto arquivos = arquivosGravados();
    EXPECT_TRUE(std::none_of(arquivos.begin(), arquivos.end(), [](const std::string& a) {
        return a.ends_with("-nfe.xml");
    }));
    // The CSC must not show up in the log of the refused attempts either.
    for (const auto& linha : log)
        EXPECT_EQ(linha.find(kCSCTeste), std::string::npos) << linha;
}

}  // namespace
}  // namespace qvx::test
