// The cancellation: the request sent to the device and the complete cancellation byte for
// byte (with the device's two-blank attribute spacing), what the consumer's document depends
// on, what Clear and ClearSessao keep, and a reading that always starts from an empty
// document and keeps the text as given.
#include <string>

#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_canc.h"
#include "fiscal/sat/cfe_canc_w.h"

namespace qvx::cfecanc {
namespace {

using test::valor;

// What the SAT component copies from the sale it cancels.
void pedidoDoCFe(const cfe::TCFe& cfe, TCFeCanc& canc)
{
    // Clearing first empties what an earlier use left behind, but Clear leaves infCFe.dhEmi as it
    // was, so both halves of that date are set below.
    canc.Clear();
    canc.infCFe.versao = cfe.infCFe.versao.toDouble();
    // The sale's ID holds the bare 44-digit key while chCanc carries the "CFe" prefix, so key
    // 3524...4567 goes in as CFe3524...4567.
    canc.infCFe.chCanc = "CFe" + cfe.infCFe.ID;
    // SetdEmi replaces the day and SethEmi the time of day of the same dhEmi field. Both calls are
    // needed to carry over the sale's whole issue moment; with one alone, the other half would
    // stay from before.
    canc.infCFe.SetdEmi(cfe.ide.dEmi());
    canc.infCFe.SethEmi(cfe.ide.hEmi());
    canc.ide.CNPJ = cfe.ide.CNPJ;
    canc.ide.signAC = cfe.ide.signAC;
    canc.ide.numeroCaixa = cfe.ide.numeroCaixa;
    canc.Dest.CNPJCPF = cfe.Dest.CNPJCPF;
}

TEST(Cancelamento, PedidoEnviadoAoSAT)
{
    cfe::TCFe venda;
    test::CFeCompleto007(venda);
    TCFeCanc canc;
    pedidoDoCFe(venda, canc);
    // GerarXML(true) writes the request form, which has fewer fields than the complete
    // cancellation written by GerarXML(false).
    EXPECT_EQ(canc.GerarXML(true), test::fixture("canc_pedido_007.xml"));
}

TEST(Cancelamento, CancelamentoCompleto)
{
    TCFeCanc canc;
    test::CancelamentoCompleto007(canc);
    const std::string xml = canc.GerarXML(false);
    EXPECT_EQ(xml, test::fixture("canc_completo_007.xml"));
    // Generating also stores the text in the document, so XMLOriginal must return the same bytes
    // that GerarXML gave back.
    EXPECT_EQ(canc.XMLOriginal(), xml);
}

TEST(Cancelamento, EspacosEntreOsAtributosDeInfCFe)
{
    TCFeCanc canc;
    test::CancelamentoCompleto007(canc);
    const std::string completo = canc.GerarXML(false);
    // The doubled blanks before Id and chCanc are part of the expected bytes, so a writer that
    // evens out attribute spacing fails here.
    EXPECT_NE(completo.find(std::string("<CFeCanc><infCFe versao=\"0.07\"  Id=\"") + test::kChaveCanc
                            + "\"  chCanc=\"CFe" + test::kChave1 + "\"><dEmi>"),
              std::string::npos)
        << completo;
    const std::string pedido = canc.GerarXML(true);
    // In the request chCanc is the single attribute of infCFe, and ide follows at once: versao, Id
    // and the cancellation's date and time are left out.
    EXPECT_NE(pedido.find(std::string("<CFeCanc><infCFe chCanc=\"CFe") + test::kChave1 + "\"><ide>"),
              std::string::npos)
        << pedido;
}

TEST(Cancelamento, NumeracaoComSeisDigitosEHoraDaMeiaNoiteOmitida)
{
    TCFeCanc canc;
    test::CancelamentoCompleto007(canc);
    // Both numbers are padded with zeros to six digits: 7 becomes 000007 and 12 becomes 000012.
    canc.ide.cNF = 7;
    canc.ide.nCFe = 12;
    const std::string xml = canc.GerarXML(false);
    EXPECT_NE(xml.find("<cNF>000007</cNF>"), std::string::npos);
    // The sample's ide.dhEmi is 15 January 2024 at midnight, so no time tag stands between dEmi
    // and cDV.
    EXPECT_NE(xml.find("<nCFe>000012</nCFe><dEmi>20240115</dEmi><cDV>8</cDV>"), std::string::npos) << xml;

    // An unset date still writes its tag, as an empty dEmi, while the time tag stays out
    // altogether.
    canc.ide.dhEmi = TDateTime();
    EXPECT_NE(canc.GerarXML(false).find("<nCFe>000012</nCFe><dEmi/><cDV>8</cDV>"), std::string::npos);
}

TEST(Cancelamento, ConsumidorNoPedidoSoAntesDoLayout007)
{
    // The three layouts lie on both sides of the limit: 0.06 writes the consumer's CPF, while 0.07
    // itself and 0.08 write an empty dest group.
    for (const double versao : {0.06, 0.07, 0.08}) {
        TCFeCanc canc;
        test::CancelamentoCompleto007(canc);
        // The signature must go, because the last check of the loop expects CFeCanc to close right
        // after infCFe.
        canc.signature.Clear();
        canc.infCFe.versao = versao;
        const std::string pedido = canc.GerarXML(true);
        const bool comConsumidor = pedido.find("<dest><CPF>52998224725</CPF></dest>") != std::string::npos;
        EXPECT_EQ(comConsumidor, versao < 0.07) << versao;
        if (!comConsumidor) {
            EXPECT_NE(pedido.find("<dest></dest>"), std::string::npos);
        }
        // Observations are the device's: the request writes their group empty.
        EXPECT_NE(pedido.find("<total></total><infAdic></infAdic></infCFe></CFeCanc>"), std::string::npos) << pedido;
    }
}

TEST(Cancelamento, ClearGuardaADataDoCancelamentoEClearSessaoAParteFixa)
{
    TCFeCanc canc;
    test::CancelamentoCompleto007(canc);
    // This fills XMLOriginal, so that finding it empty after ClearSessao proves that the stored
    // text was dropped.
    canc.GerarXML(false);

    // ClearSessao removes what belongs to one cancellation (numbers, check digit, dates in ide,
    // consumer, total, observations, signature) and keeps what identifies the device, the issuer
    // and the till.
    canc.ClearSessao();
    EXPECT_EQ(canc.infCFe.ID, test::kChaveCanc);
    EXPECT_DOUBLE_EQ(canc.infCFe.versao, 0.07);
    EXPECT_EQ(canc.ide.cUF, 35);
    EXPECT_EQ(canc.ide.modelo, 59);
    EXPECT_EQ(canc.ide.nserieSAT, 900004019);
    EXPECT_EQ(canc.ide.CNPJ, "16716114000172");
    EXPECT_EQ(canc.ide.signAC, test::kSignAC);
    EXPECT_EQ(canc.ide.numeroCaixa, 1);
    EXPECT_EQ(canc.Emit.xNome, "Padaria Pão Quente Ltda");
    EXPECT_EQ(canc.ide.cNF, 0);
    EXPECT_EQ(canc.ide.nCFe, 0);
    EXPECT_EQ(canc.ide.cDV, 0);
    EXPECT_EQ(canc.ide.dhEmi, DataHoraOrigem);
    EXPECT_TRUE(canc.ide.assinaturaQRCODE.empty());
    EXPECT_TRUE(canc.Dest.CNPJCPF.empty());
    EXPECT_TRUE(canc.Total.vCFe.isZero());
    EXPECT_EQ(canc.InfAdic.obsFisco.Count(), 0);
    EXPECT_TRUE(canc.signature.SignatureValue.empty());
    EXPECT_TRUE(canc.XMLOriginal().empty());

    // Clear also drops the part that ClearSessao kept, with one exception checked last:
    // infCFe.dhEmi still holds 15:00:00 of 15 January 2024.
    canc.Clear();
    EXPECT_TRUE(canc.infCFe.ID.empty());
    EXPECT_TRUE(canc.infCFe.chCanc.empty());
    EXPECT_EQ(canc.infCFe.versao, 0);
    EXPECT_EQ(canc.ide.cUF, 0);
    EXPECT_TRUE(canc.Emit.CNPJ.empty());
    EXPECT_EQ(canc.infCFe.dhEmi, EncodeDateTime(2024, 1, 15, 15, 0, 0));
}

TEST(Cancelamento, LeituraDoCancelamentoDoSAT)
{
    TCFeCanc canc;
    canc.SetXMLString(test::fixture("canc_completo_007.xml"));
    EXPECT_EQ(canc.infCFe.ID, test::kChaveCanc);
    EXPECT_DOUBLE_EQ(canc.infCFe.versao, 0.07);
    EXPECT_EQ(canc.infCFe.chCanc, "CFe" + std::string(test::kChave1));
    // infCFe and ide have separate dates: the first is read with its time, 15:00:00, and the
    // second stays at midnight because the document has no time for it.
    EXPECT_EQ(canc.infCFe.dhEmi, EncodeDateTime(2024, 1, 15, 15, 0, 0));
    EXPECT_EQ(canc.ide.dhEmi, EncodeDate(2024, 1, 15));
    EXPECT_EQ(canc.ide.cNF, 42);
    EXPECT_EQ(canc.ide.nCFe, 3);
    EXPECT_EQ(canc.ide.cDV, 8);
    EXPECT_EQ(canc.ide.assinaturaQRCODE, test::kAssinaturaQRCODE);
    EXPECT_EQ(canc.Emit.CNPJ, "08723218000186");
    // The street number is text, so "010" keeps its leading zero; the CEP on the next line is a
    // number and cannot hold one.
    EXPECT_EQ(canc.Emit.EnderEmit.nro, "010");
    EXPECT_EQ(canc.Emit.EnderEmit.CEP, 1310100);
    EXPECT_EQ(canc.Emit.IE, "111111111111");
    EXPECT_EQ(canc.Dest.CNPJCPF, "52998224725");
    EXPECT_EQ(canc.Total.vCFe, valor("25.80"));
    ASSERT_EQ(canc.InfAdic.obsFisco.Count(), 1);
    EXPECT_EQ(canc.InfAdic.obsFisco[0].xTexto, "texto1");
    EXPECT_EQ(canc.signature.URI, test::kChaveCanc);

    // Written again, it gives the same text.
    canc.SetXMLString(canc.GerarXML(false));
    EXPECT_EQ(canc.GerarXML(false), test::fixture("canc_completo_007.xml"));
}

TEST(Cancelamento, LeituraSempreDescartaOQueHavia)
{
    TCFeCanc canc;
    test::CancelamentoCompleto007(canc);
    // The document now has observations that the request file lacks, so a count of zero can come
    // about only if the reader emptied the list.
    canc.InfAdic.obsFisco.New() = {"outro", "mais um"};
    canc.SetXMLString(test::fixture("canc_pedido_007.xml"));
    EXPECT_EQ(canc.InfAdic.obsFisco.Count(), 0);
    EXPECT_TRUE(canc.Emit.CNPJ.empty());
    EXPECT_TRUE(canc.infCFe.ID.empty());
    EXPECT_EQ(canc.ide.cUF, 0);
    EXPECT_TRUE(canc.signature.DigestValue.empty());
    EXPECT_EQ(canc.infCFe.chCanc, "CFe" + std::string(test::kChave1));
    EXPECT_EQ(canc.ide.numeroCaixa, 1);
}

TEST(Cancelamento, TextoUTF8FicaComoVeio)
{
    const std::string xml = test::fixture("canc_completo_007.xml");
    const std::string acentuado = [&] {
        std::string t = xml;
        // 23 is the length of the unaccented name in bytes. The new name is one byte longer, since
        // ã takes two bytes in UTF-8, so the replaced length must be that of the old text.
        t.replace(t.find("Padaria Pao Quente Ltda"), 23, "Padaria Pão Quente Ltda");
        return t;
    }();
    TCFeCanc canc;
    canc.SetXMLString(acentuado);
    // The expected name is spelled in bytes, C3 A3 for ã, so the check does not depend on the
    // encoding of the source file.
    EXPECT_EQ(canc.Emit.xNome, "Padaria P\xC3\xA3o Quente Ltda");
    EXPECT_EQ(canc.GetAsXMLString(), acentuado);
}

TEST(Cancelamento, NomeDoArquivoEIndentacao)
{
    TCFeCanc canc;
    // The ID is given with its prefix here to show that the file name takes the key without it,
    // followed by -can-cfe.xml.
    canc.infCFe.ID = "CFe" + std::string(test::kChaveCanc);
    EXPECT_EQ(TCFeCancW(canc).ObterNomeArquivo(), std::string(test::kChaveCanc) + "-can-cfe.xml");

    canc.IdentarXML = true;
    // Indented output breaks lines with CR and LF and indents each level by three blanks; the
    // declaration gets a line of its own.
    EXPECT_TRUE(
        canc.GerarXML(true).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CFeCanc>\r\n   <infCFe"));
}

}  // namespace
}  // namespace qvx::cfecanc
