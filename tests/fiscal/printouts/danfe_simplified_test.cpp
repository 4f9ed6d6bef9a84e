// The simplified DANFE as PDF, read back with pdftotext and zbarimg: the general data, the
// recipient's status line, the instalments, the tax burden and the job's name.

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_simplificado.h"
#include "nfe_danfe.h"
#include "recibo_nfce.h"
#include "support/contem.h"

namespace qvx::test {
namespace {

// The tests change the shared note step by step and call texto() again to print its state at that
// moment, so the order of the steps inside a test matters.
class Simplificado : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        danfe.MostraPreview = false;
        danfe.SetPathPDF(caminho("pdf"));
        danfe.SetTipoDANFE(tiSimplificado);
        // The number is changed but the key is not. The page therefore shows 000.001.234 beside a
        // key that still contains 000000123, so the two texts cannot be mistaken for each other.
        nota.Ide.nNF = 1234;
    }

    std::string texto()
    {
        // Each call prints anew and ArquivoPDF() then refers to that print; only the first page is
        // read.
        danfe.ImprimirDANFEPDF(&nota);
        return paginaPlana(danfe.ArquivoPDF(), 1);
    }

    TQvxNFeDANFeRL danfe;
    // Built together with the fixture, before SetUp runs, which is why SetUp can already change
    // its number.
    TNFe nota = nfeAutorizada(2);
};

TEST_F(Simplificado, BlocksInOrder)
{
    // Only the second item gets the extra text, so it must come out after the line of P002 and
    // before the totals.
    nota.Det[1].infAdProd = "Lote 7";
    // A tax burden of 3 on the note's total of 20 gives the 15,00 % expected at the end of the
    // list.
    nota.Total.ICMSTot.vTotTrib = Amount::fromDouble(3);
    const std::string t = texto();
    EXPECT_EQ(foraDeOrdem(t, {"DANFE Simplificado da NF-e", "CHAVE DE ACESSO",
                              "3524 0511 2223 3300 0181 5500 1000 0001 2311 2345 6785", "Protocolo de Autorização",
                              "135240000054321 20/05/2024 09:31:05", "EMPRESA TESTE LTDA",
                              "Rua das Flores, 100, Centro, São Paulo/ SP", "CNPJ: 11.222.333/0001-81 IE: 111111111111",
                              "EMISSÃO NORMAL", "0 - ENTRADA / 1 - SAÍDA 1", "Número: 000.001.234 - Série: 001",
                              "Emissão: 20/05/2024 09:30:00", "DESTINATÁRIO", "CLIENTE EXEMPLO S.A.",
                              "Avenida Brasil, 2000, Jardins, Campinas/ SP", "CPF/CNPJ: 99.888.777/0001-66 IE: 222222222222",
                              "Item Codigo Descrição do Produto", "Cfop Cst Qtd Und V.Unit. (R$) V.Item (R$)",
                              "001 P001 PRODUTO 001", "5102 000 1,00 UN 10,00 10,00", "002 P002 PRODUTO 002",
                              "InfAd: Lote 7", "Qtde Total de Itens 2", "Valor Total 20,00",
                              "Valor aprox. dos tributos: 3,00(15,00%)(Fonte: IBPT)"}),
              "");
    EXPECT_FALSE(contem(t, "HOMOLOGAÇÂO"));
    EXPECT_FALSE(contem(t, "DUPLICATAS"));
    // Appended in place: GCC 12 warns falsely (-Warray-bounds) on the temporary's concatenation.
    std::string codigo("CODE-128:");
    codigo.append(kChaveDanfe);
    // Reads the file of the texto() call above, so it has to come before the next one.
    EXPECT_EQ(codigosLidos(paginaDoPdf(danfe.ArquivoPDF())), std::vector<std::string>{codigo});

    // With a total of zero there is nothing to take a percentage of; the line must still be
    // printed, with 0,00 %.
    nota.Total.ICMSTot.vNF = Amount();
    EXPECT_TRUE(contem(texto(), "Valor aprox. dos tributos: 3,00(0,00%)(Fonte: IBPT)"));
}

TEST_F(Simplificado, StatusLineLaterRuleWins)
{
    // The rows show which rule prevails. The homologation text gives way to the rejection reason
    // at code 204, and that reason gives way to the contingency text although the code is still
    // 204.
    const struct {
        TpcnTipoAmbiente ambiente;
        int cStat;
        TpcnTipoEmissao emissao;
        const char* esperado;  // empty: no status line
    } casos[] = {
        {taProducao, 100, teNormal, ""},
        {taHomologacao, 100, teNormal, "HOMOLOGAÇÂO - SEM VALOR FISCAL"},
        {taHomologacao, 204, teNormal, "Rejeição: Duplicidade de NF-e"},
        {taProducao, 101, teNormal, "NF-e CANCELADA"},
        {taProducao, 110, teNormal, "NF-e DENEGADA"},
        {taHomologacao, 204, teFSDA, "DANFE em Contingencia - impresso em decorrencia de problemas tecnicos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.cStat) + " " + std::to_string(c.ambiente) + " " + std::to_string(c.emissao));
        nota.Ide.tpAmb = c.ambiente;
        nota.Ide.tpEmis = c.emissao;
        nota.procNFe.cStat = c.cStat;
        // The reason is filled in for every row, including those with codes 100, 101 and 110, so
        // the table also proves that it is shown only where it applies.
        nota.procNFe.xMotivo = "Rejeição: Duplicidade de NF-e";
        // The layout is built after the fields are set and asked for its text directly, without
        // printing a PDF for each row.
        TfrlDANFeRLSimplificado layout(danfe, nota);
        EXPECT_EQ(layout.StatusDestinatario().toStdString(), c.esperado);
    }

    // In the printout: the contingency data line and the status under the recipient.
    const std::string t = texto();
    EXPECT_EQ(foraDeOrdem(t, {"CONTINGENCIA FS-DA", "DESTINATÁRIO", "CPF/CNPJ:",
                              "DANFE em Contingencia - impresso em decorrencia de problemas tecnicos", "Item"}),
              "");
    EXPECT_TRUE(contem(t, "Protocolo de Autorização:"));
}

TEST_F(Simplificado, InstalmentsUpToFifteen)
{
    // The number serves as name, due day and value at once, so one printed line identifies its
    // instalment. It has to be a valid day of July.
    auto parcela = [&](int i) {
        auto& d = nota.Cobr.Dup.New();
        d.nDup = "D" + Poem_Zeros(i, 3);
        d.dVenc = EncodeDate(2024, 7, i);
        d.vDup = Amount::fromDouble(i);
    };
    parcela(1);
    EXPECT_EQ(foraDeOrdem(texto(), {"DUPLICATAS", "Nº DUPLICATA VENC. VALOR", "D001 01/07/2024 1,00"}), "");
    // Adds to the first instalment and brings the note to 16, one more than is printed: D015 is
    // the last to appear and D016 is dropped.
    for (int i = 2; i <= 16; ++i)
        parcela(i);
    const std::string t = texto();
    EXPECT_TRUE(contem(t, "D015 15/07/2024 15,00"));
    EXPECT_FALSE(contem(t, "D016"));
}

TEST_F(Simplificado, JobNamedByTheNumber)
{
    TfrlDANFeRLSimplificado layout(danfe, nota);
    // The number is filled up to nine digits and grouped by threes, so 1234 becomes 000.001.234.
    // No print is needed, as the layout gives the title itself.
    EXPECT_EQ(layout.TituloRelatorio(), QStringLiteral("NF-e: 000.001.234"));
}

}  // namespace
}  // namespace qvx::test
