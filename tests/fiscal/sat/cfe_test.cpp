// The CF-e document: what a new document and a new item hold, what Clear and ClearSessao
// keep, the issue date and time set apart, and the XML it keeps (XMLOriginal), loads and saves.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/sat/cfe.h"

namespace qvx::cfe {
namespace {

using test::valor;

// Gives each test an empty folder of its own and deletes it afterwards. The process id in its name
// keeps test programs running at the same time apart, and tests of one process use the folder in
// turn.
class PastaTemporaria : public ::testing::Test {
protected:
    void SetUp() override
    {
        pasta_ = std::filesystem::temp_directory_path() / ("qvx-cfe-" + std::to_string(getpid()));
        std::filesystem::create_directories(pasta_);
    }
    void TearDown() override { std::filesystem::remove_all(pasta_); }

    static std::string conteudo(const std::filesystem::path& arquivo)
    {
        // Binary mode hands over the bytes as they are on disk, with no conversion of line breaks,
        // which an exact comparison needs.
        std::ifstream entrada(arquivo, std::ios::binary);
        return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path pasta_;
};

TEST(DocumentoCFe, UmDocumentoNovo)
{
    const TCFe cfe;
    EXPECT_EQ(cfe.ide.tpAmb, taHomologacao);
    EXPECT_EQ(cfe.Emit.cRegTrib, RTSimplesNacional);
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSNenhum);
    EXPECT_EQ(cfe.Emit.indRatISSQN, irSim);
    EXPECT_EQ(cfe.ide.dhEmi, DataHoraOrigem);
    EXPECT_TRUE(cfe.infCFe.versaoDadosEnt.isZero());
    EXPECT_EQ(cfe.Det.Count(), 0);
    EXPECT_EQ(cfe.Pagto.Count(), 0);
    EXPECT_TRUE(cfe.Pagto.vTroco.isZero());
    EXPECT_TRUE(cfe.XMLOriginal().empty());
    EXPECT_TRUE(cfe.RetirarAcentos);
    EXPECT_TRUE(cfe.RetirarEspacos);
    EXPECT_FALSE(cfe.IdentarXML);
    EXPECT_EQ(cfe.TamanhoIdentacao, 3);
    EXPECT_TRUE(cfe.AjustarTagNro);
}

TEST(DocumentoCFe, UmItemNovoEhDeICMSComArredondamento)
{
    TCFe cfe;
    const TDetCollectionItem& det = cfe.Det.New();
    // New does not number the item; nItem stays 0 until it is filled in or read.
    EXPECT_EQ(det.nItem, 0);
    EXPECT_EQ(det.Prod.indRegra, irArredondamento);
    EXPECT_FALSE(det.Prod.EhCombustivel);
    EXPECT_EQ(det.Imposto.ISSQN.cNatOp, 0);
    EXPECT_EQ(det.Imposto.ISSQN.indIncFisc, iiNao);
    EXPECT_EQ(det.Imposto.ICMS.orig, oeNacional);
    EXPECT_EQ(det.Imposto.ICMS.CST, cst00);
    EXPECT_EQ(det.Imposto.ICMS.CSOSN, csosnVazio);
    EXPECT_EQ(det.Imposto.PIS.CST, pis01);
    EXPECT_EQ(det.Imposto.COFINS.CST, cof01);
}

TEST(DocumentoCFe, ClearSessaoGuardaAConfiguracaoDoSAT)
{
    TCFe cfe;
    test::CFeCompleto007(cfe);
    // Generating fills XMLOriginal, and the next line sets a file name, so that there is something
    // for ClearSessao to erase.
    cfe.GerarXML(false);
    cfe.NomeArquivo = "venda.xml";

    // One document object can serve sale after sale: the settings of device, issuer and till
    // survive this call, and what belongs to the sale goes, down to the XML and the file name.
    cfe.ClearSessao();

    // The fixed part stays for the next sale.
    EXPECT_EQ(cfe.infCFe.ID, test::kChave1);
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, valor("0.07"));
    EXPECT_EQ(cfe.ide.CNPJ, "16716114000172");
    EXPECT_EQ(cfe.ide.signAC, test::kSignAC);
    EXPECT_EQ(cfe.ide.numeroCaixa, 1);
    EXPECT_EQ(cfe.ide.tpAmb, taHomologacao);
    EXPECT_EQ(cfe.ide.modelo, 59);
    EXPECT_EQ(cfe.Emit.CNPJ, "08723218000186");
    EXPECT_EQ(cfe.Emit.EnderEmit.CEP, 1310100);

    // The sale is gone.
    EXPECT_EQ(cfe.ide.nCFe, 0);
    EXPECT_EQ(cfe.ide.cNF, 0);
    EXPECT_EQ(cfe.ide.cDV, 0);
    EXPECT_EQ(cfe.ide.dhEmi, DataHoraOrigem);
    EXPECT_TRUE(cfe.ide.assinaturaQRCODE.empty());
    EXPECT_EQ(cfe.Det.Count(), 0);
    EXPECT_EQ(cfe.Pagto.Count(), 0);
    EXPECT_TRUE(cfe.Pagto.vTroco.isZero());
    EXPECT_TRUE(cfe.Total.vCFe.isZero());
    EXPECT_TRUE(cfe.Total.ICMSTot.vProd.isZero());
    EXPECT_EQ(cfe.InfAdic.obsFisco.Count(), 0);
    EXPECT_TRUE(cfe.InfAdic.infCpl.empty());
    EXPECT_TRUE(cfe.signature.DigestValue.empty());
    EXPECT_TRUE(cfe.signature.X509Certificate.empty());
    EXPECT_TRUE(cfe.XMLOriginal().empty());
    EXPECT_TRUE(cfe.NomeArquivo.empty());

    cfe.Clear();
    EXPECT_TRUE(cfe.infCFe.ID.empty());
    EXPECT_TRUE(cfe.ide.CNPJ.empty());
    EXPECT_EQ(cfe.ide.numeroCaixa, 0);
    EXPECT_TRUE(cfe.Emit.CNPJ.empty());
    // Clear does not simply zero everything: indRatISSQN goes back to irSim, the value that a new
    // document has.
    EXPECT_EQ(cfe.Emit.indRatISSQN, irSim);
}

TEST(DocumentoCFe, DataEHoraDeEmissaoSeTrocamEmSeparado)
{
    Tide ide;
    ide.dhEmi = EncodeDateTime(2024, 1, 15, 14, 30, 15);

    // Only the day of the argument counts: its 08:00 is ignored and 14:30:15 stays.
    ide.SetdEmi(EncodeDateTime(2024, 2, 20, 8, 0, 0));
    EXPECT_EQ(ide.dhEmi, EncodeDateTime(2024, 2, 20, 14, 30, 15));

    // The other way round, only the time counts: the day in 2030 is ignored and 20 February 2024
    // stays.
    ide.SethEmi(EncodeDateTime(2030, 5, 5, 23, 59, 58));
    EXPECT_EQ(ide.dhEmi, EncodeDateTime(2024, 2, 20, 23, 59, 58));

    EXPECT_EQ(ide.dEmi(), EncodeDate(2024, 2, 20));
    // A time on its own sits on 30 December 1899, day zero of TDateTime, so it must be compared
    // with that day and not with the issue date.
    EXPECT_EQ(ide.hEmi(), EncodeDateTime(1899, 12, 30, 23, 59, 58));
}

TEST(DocumentoCFe, OXMLLidoVoltaByteAByteMesmoDepoisDeMudarCampos)
{
    const std::string xml = test::fixture("cfe_retorno_sat_008.xml");
    TCFe cfe;
    cfe.SetXMLString(xml);
    // Changing fields after a reading does not touch the stored text. To get XML with the new
    // values the document has to be generated again with GerarXML.
    cfe.Total.vCFe = valor("1");
    cfe.Det[0].Prod.xProd = "outro";
    EXPECT_EQ(cfe.XMLOriginal(), xml);
    EXPECT_EQ(cfe.GetAsXMLString(), xml);

    // Without an original the complete form is generated, with the declaration in front.
    cfe.ClearSessao();
    // ClearSessao emptied the stored text, so this call generates the document and stores the
    // result as the new original. The layout 0.08 is still there because infCFe is part of what
    // ClearSessao keeps.
    const std::string gerado = cfe.GetAsXMLString();
    EXPECT_TRUE(gerado.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versao=\"0.08\""))
        << gerado;
    EXPECT_EQ(cfe.XMLOriginal(), gerado);
}

TEST_F(PastaTemporaria, GravaOsBytesSemQuebraFinalELeDeVolta)
{
    TCFe cfe;
    test::CFeCompleto008(cfe);
    const std::string xml = cfe.GerarXML(false);
    const auto arquivo = pasta_ / "cfe.xml";
    // The file already exists with other content, and the stream closes at the end of this
    // statement. The comparison below fails if old bytes remain or if the new text is appended to
    // them.
    std::ofstream(arquivo) << "conteúdo antigo, mais longo do que nada";

    EXPECT_TRUE(cfe.SaveToFile(arquivo));
    EXPECT_EQ(conteudo(arquivo), xml);
    // Saving and loading both record the path in NomeArquivo.
    EXPECT_EQ(cfe.NomeArquivo, arquivo.string());

    TCFe lido;
    EXPECT_TRUE(lido.LoadFromFile(arquivo));
    EXPECT_EQ(lido.NomeArquivo, arquivo.string());
    EXPECT_EQ(lido.XMLOriginal(), xml);
    EXPECT_EQ(lido.infCFe.ID, test::kChave2);
    EXPECT_EQ(lido.Det.Count(), 3);
}

TEST_F(PastaTemporaria, ArquivoQueNaoSeLeNemSeGravaLevantaErro)
{
    TCFe cfe;
    // EXPECT_THROW looks at the type of the exception alone, so the inner handler compares the
    // message and then throws it again for the outer check to see.
    EXPECT_THROW(
        {
            try {
                cfe.LoadFromFile(pasta_ / "nao-existe.xml");
            } catch (const EQvxDFeException& e) {
                EXPECT_EQ(std::string(e.what()), "Arquivo não encontrado ou sem permissão de leitura: "
                                                     + (pasta_ / "nao-existe.xml").string());
                throw;
            }
        },
        EQvxDFeException);
    // No folder is created for the file.
    EXPECT_THROW(cfe.SaveToFile(pasta_ / "sem-pasta" / "cfe.xml"), EQvxDFeException);
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "sem-pasta"));
}

}  // namespace
}  // namespace qvx::cfe
