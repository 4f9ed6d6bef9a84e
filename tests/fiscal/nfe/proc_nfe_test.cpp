// The processed document: the golden nfeProc of each way of gathering its two pieces, the
// protocol built from the fields, and the alerts (never a success) when a piece is missing.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/model/proc_nfe.h"

namespace qvx {
namespace {

// Gives TProcNFe its document and protocol as text, as files, as service replies or as plain
// fields, calls GerarXML and checks three results together: the returned flag, the text in
// ArquivoFormatoXML and the list of alerts. Successful runs are compared with stored fixture files
// or with expected fragments. Variants are made by replacing kChave in a fixture text and, where a
// path is needed, saving the result with gravar. The ProcNFe fixture fixes the time zone mode
// before each test, because the protocol's moment is written with an offset.
constexpr const char* kChave = "35230611222333000181650010000001231403020108";

// The macro is joined to "/" by the compiler, so it has to be defined as a string literal.
std::string fixture(const std::string& nome) { return std::string(QVX_NFE_FIXTURES_DIR "/") + nome; }

// Opened in binary so that line breaks reach the comparisons unchanged. A file that cannot be
// opened is reported as a failure, but the test goes on with an empty text.
std::string lerTexto(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    EXPECT_TRUE(arquivo) << caminho;
    return {std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
}

// Keeps a temporary folder for altered inputs and a copy of the time zone settings, which are
// shared outside the test and must be put back after it.
class ProcNFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The offset of the protocol's moment by the authoriser's state, not by the machine.
        fusoAnterior_.Assign(TimeZoneConf());
        // Changed only after the settings were copied, otherwise TearDown would restore the test's
        // own mode.
        TimeZoneConf().SetModoDeteccao(tzPCN);
        pasta_ = std::filesystem::temp_directory_path() / ("qvx-procnfe-" + std::to_string(getpid()));
        std::filesystem::create_directories(pasta_);
    }

    void TearDown() override
    {
        TimeZoneConf().Assign(fusoAnterior_);
        std::filesystem::remove_all(pasta_);
    }

    std::string gravar(const std::string& nome, const std::string& conteudo)
    {
        const std::string caminho = (pasta_ / nome).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(caminho, std::ios::binary) << conteudo;
        return caminho;
    }

    // The protocol fields of an authorised NFC-e, read from the signed document's file.
    static void comCampos(TProcNFe& proc)
    {
        // Neither the texts, the reply paths nor chNFe are set, so the protocol has to be built
        // from these fields and the key taken from the document.
        proc.PathNFe = fixture("nfe_assinada.xml");
        proc.Versao = "4.00";
        proc.tpAmb = taHomologacao;
        proc.verAplic = "SP_NFCE_PL_009_V400";
        proc.dhRecbto = EncodeDateTime(2023, 6, 15, 10, 20, 31);
        proc.nProt = "135230000123456";
        proc.digVal = "c2VtIGRpZ2VzdA==";
        proc.cStat = 100;
        proc.xMotivo = "Autorizado o uso da NF-e";
        // Contains markup characters and quotes, so the golden file also fixes how they are
        // escaped.
        proc.xMsg = "Consulte <portal> & \"confira\"";
    }

    std::filesystem::path pasta_;
    TTimeZoneConf fusoAnterior_;
};

TEST_F(ProcNFe, DocumentoProcessadoDeCadaEntrada)
{
    // Each entry joins a golden file with the function that prepares the input for it; comCampos
    // is static so that it fits this table directly.
    const std::pair<const char*, std::function<void(TProcNFe&)>> casos[] = {
        {"proc_nfe_dados.xml",
         [](TProcNFe& p) {
             p.XML_NFe = lerTexto(fixture("nfe_assinada.xml"));  // with its declaration and a line break
             p.XML_prot = lerTexto(fixture("protocolo_dado.xml"));
             p.Versao = "4.00";
         }},
        {"proc_nfe_recibo.xml",
         [](TProcNFe& p) {
             p.PathNFe = fixture("nfe_assinada.xml");
             p.PathRetConsReciNFe = fixture("ret_cons_reci.xml");
             p.Versao = "4.00";
         }},
        {"proc_nfe_situacao.xml",
         [](TProcNFe& p) {
             p.PathNFe = fixture("nfe_assinada.xml");
             p.PathRetConsSitNFe = fixture("ret_cons_sit.xml");
             p.Versao = "4.00";
         }},
        {"proc_nfe_situacao_cancelada.xml",
         [](TProcNFe& p) {
             p.PathNFe = fixture("nfe_assinada.xml");
             p.PathRetConsSitNFe = fixture("ret_cons_sit_cancelada.xml");
             p.Versao = "2.00";
         }},
        {"proc_nfe_campos.xml", comCampos},
    };
    for (const auto& [golden, preparar] : casos) {
        SCOPED_TRACE(golden);
        // A new object for each case, so output and alerts of one cannot leak into the next.
        TProcNFe proc;
        preparar(proc);
        EXPECT_TRUE(proc.GerarXML());
        EXPECT_TRUE(proc.Gerador().ListaDeAlertas.empty());
        // The whole text is compared, so a change in spacing, attribute order or line breaks also
        // fails.
        EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, lerTexto(fixture(golden)));
    }
}

TEST_F(ProcNFe, ProtocoloDosCampos)
{
    // The new key starts with 13 instead of 35, which is what changes the state from which the
    // offset is taken.
    const std::string documentoAM = StringReplaceAll(lerTexto(fixture("nfe_assinada.xml")), kChave,
                                                     "13230611222333000181650010000001241403020116");
    const std::string caminhoAM = gravar("nfe_am.xml", documentoAM);
    // The first four fields are inputs and the last two are the Id and the moment expected in the
    // protocol.
    struct Caso {
        const char* versao;
        const char* verAplic;
        const char* nProt;
        std::string documento;
        const char* id;
        const char* dhRecbto;
    };
    // Version 2.00 writes the moment without an offset, while 3.10 and 4.00 add it: -03:00 for the
    // São Paulo cases and -04:00 for Amazonas. The last case has an nProt that already begins with
    // ID, and the prefix is not doubled.
    const Caso casos[] = {
        {"2.00", "SP_NFE_PL_006q", "135230000123456", fixture("nfe_assinada.xml"), "ID135230000123456",
         "2023-06-15T10:20:31"},
        {"3.10", "SP_NFE_PL_008i2", "135230000123456", fixture("nfe_assinada.xml"), "ID135230000123456",
         "2023-06-15T10:20:31-03:00"},
        // A virtual authoriser: the offset of the state in the key (Amazonas).
        {"4.00", "SVRS202305251555", "113230000000001", caminhoAM, "ID113230000000001", "2023-06-15T10:20:31-04:00"},
        {"4.00", "AM4.00", "113230000000001", caminhoAM, "ID113230000000001", "2023-06-15T10:20:31-04:00"},
        {"4.00", "SP_NFCE_PL_009_V400", "ID135230000123456", fixture("nfe_assinada.xml"), "ID135230000123456",
         "2023-06-15T10:20:31-03:00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.versao) + " " + caso.verAplic + " " + caso.nProt);
        TProcNFe proc;
        // The common fields come first because the lines after it overwrite four of them with the
        // values of the case.
        comCampos(proc);
        proc.PathNFe = caso.documento;
        proc.Versao = caso.versao;
        proc.verAplic = caso.verAplic;
        proc.nProt = caso.nProt;
        ASSERT_TRUE(proc.GerarXML());
        // The search text runs across the opening tags, so it also fixes their order and that
        // nothing stands between them; the 2 in tpAmb comes from taHomologacao.
        EXPECT_NE(proc.XML_prot.find(std::string("<protNFe versao=\"") + caso.versao + "\"><infProt Id=\"" + caso.id
                                     + "\"><tpAmb>2</tpAmb>"),
                  std::string::npos)
            << proc.XML_prot;
        EXPECT_NE(proc.XML_prot.find(std::string("<dhRecbto>") + caso.dhRecbto + "</dhRecbto>"), std::string::npos)
            << proc.XML_prot;
    }
}

TEST_F(ProcNFe, ReciboSemProtocoloParaAChave)
{
    // The reply now answers for another key, ending in 1251403020101 instead of 1231403020108, so
    // it holds no protocol for this document.
    const std::string resposta = StringReplaceAll(lerTexto(fixture("ret_cons_reci.xml")), kChave,
                                                  "35230611222333000181650010000001251403020101");
    TProcNFe proc;
    proc.PathNFe = fixture("nfe_assinada.xml");
    proc.PathRetConsReciNFe = gravar("recibo.xml", resposta);
    proc.Versao = "4.00";
    EXPECT_FALSE(proc.GerarXML());
    // The same alert is expected twice, and the comparison fails if it appears once.
    const std::vector<std::string> alertas(2, "TAG: ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado.");
    EXPECT_EQ(proc.Gerador().ListaDeAlertas, alertas);
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
    EXPECT_EQ(proc.XML_prot, "");
}

TEST_F(ProcNFe, EntradaVaziaFalha)
{
    TProcNFe proc;
    EXPECT_FALSE(proc.GerarXML());
    // The order counts as well: document, key and then reply, each reported in the same run
    // instead of stopping at the first.
    const std::vector<std::string> alertas = {
        "TAG: ID:XR04/NFE(NFE) - Arquivo não encontrado.",
        "TAG: ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado.",
        "TAG: ID:XR06/RECIBO/SITUAÇÃO(RECIBO/SITUAÇÃO) - Arquivo não encontrado.",
    };
    EXPECT_EQ(proc.Gerador().ListaDeAlertas, alertas);
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
}

TEST_F(ProcNFe, UmaPecaSoNaoEhSucesso)
{
    const std::string documento = lerTexto(fixture("nfe_assinada.xml"));
    const std::string protocolo = lerTexto(fixture("protocolo_dado.xml"));
    struct Caso {
        std::string xmlNFe;
        std::string xmlProt;
        const char* alerta;
    };
    // The third case has text, but its element is nfe in lower case; XML names are case sensitive,
    // so it gives invalid content and not a missing value.
    const Caso casos[] = {
        {documento, "", "TAG: ID:XR06/PROTOCOLO(PROTOCOLO) - Nenhum valor informado."},
        {"", protocolo, "TAG: ID:XR04/NFE(NFE) - Nenhum valor informado."},
        {"<?xml version=\"1.0\"?><nfe>sem o elemento</nfe>", protocolo, "TAG: ID:XR04/NFE(NFE) - Conteúdo inválido."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.alerta);
        TProcNFe proc;
        proc.XML_NFe = caso.xmlNFe;
        proc.XML_prot = caso.xmlProt;
        proc.Versao = "4.00";
        EXPECT_FALSE(proc.GerarXML());
        // Exactly one alert, so the piece that is present must not be reported as well.
        EXPECT_EQ(proc.Gerador().ListaDeAlertas, std::vector<std::string>{caso.alerta});
        EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
    }
}

TEST_F(ProcNFe, RespostasAusentesOuAmbasInformadas)
{
    struct Caso {
        std::string recibo;
        std::string situacao;
        std::vector<std::string> alertas;
    };
    // Nothing creates this file, and the folder belongs to this process, so the path is sure to be
    // missing.
    const std::string ausente = (pasta_ / "nao-existe.xml").string();
    const Caso casos[] = {
        {ausente, "", {"TAG: ID:XR06/PROTOCOLO(PROTOCOLO) - Arquivo não encontrado."}},
        {"", ausente, {"TAG: ID:XR06/SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado."}},
        // With both replies neither is read, and there is no protocol to join.
        {fixture("ret_cons_reci.xml"),
         fixture("ret_cons_sit.xml"),
         {"TAG: ID:XR06/PROTOCOLO(PROTOCOLO) - Nenhum valor informado."}},
    };
    for (const Caso& caso : casos) {
        // front() needs at least one alert, so a case added to the table cannot have an empty
        // list.
        SCOPED_TRACE(caso.alertas.front());
        TProcNFe proc;
        proc.PathNFe = fixture("nfe_assinada.xml");
        proc.PathRetConsReciNFe = caso.recibo;
        proc.PathRetConsSitNFe = caso.situacao;
        proc.Versao = "4.00";
        EXPECT_FALSE(proc.GerarXML());
        EXPECT_EQ(proc.Gerador().ListaDeAlertas, caso.alertas);
        EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
    }
}

TEST_F(ProcNFe, IndentacaoDoGerador)
{
    TProcNFe proc;
    proc.XML_NFe = lerTexto(fixture("nfe_assinada.xml"));
    proc.XML_prot = lerTexto(fixture("protocolo_dado.xml"));
    proc.Versao = "4.00";
    // Set before GerarXML, which reads the option while it writes.
    proc.Gerador().Opcoes.IdentarXML = true;
    ASSERT_TRUE(proc.GerarXML());

    // Cuts out the NFe element alone, leaving its XML declaration behind; the 6 is the length of
    // "</NFe>", so the closing tag is included.
    const std::string nfe = proc.XML_NFe.substr(proc.XML_NFe.find("<NFe xmlns"),
                                                proc.XML_NFe.find("</NFe>") + 6 - proc.XML_NFe.find("<NFe xmlns"));
    // Even with indentation on, line breaks come only after the opening nfeProc tag and at the
    // end. The two pieces are joined untouched, since new spacing inside the signed document could
    // invalidate its signature.
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                  + nfe + proc.XML_prot + "</nfeProc>\r\n");
}

}  // namespace
}  // namespace qvx
