// The occurrence limits: at the limit no alert; one more and every group is still written,
// followed by one alert naming the limit.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentos_teste.h"
#include "xml_teste.h"

namespace qvx::test {
namespace {

// Pushes each repeatable group to its limit and one past it, through a single table-driven test. A
// row gives the layout, the limit, a function that adds a given number of groups, the text to
// count and the alert expected. The loop writes a new note for both quantities and checks the
// number of groups, the alerts and the overall result. The functions must add data that is valid
// in every other respect, since at the limit not one alert is accepted.
class OcorrenciasNFe : public EscritorNFeTeste {};

struct Limite {
    const char* nome;
    double versao;
    int maximo;
    std::function<void(TNFe&, int)> preencher;  // n occurrences of the group
    std::string grupo;                          // the text that opens one occurrence
    // Compared in full when it starts with "TAG:"; otherwise it only has to match the end of the
    // alert.
    std::string alerta;
};

// Serves two rows: (q, 1) tests the limit of declarations and (1, q) that of additions, with the
// other count kept at one so that it cannot raise an alert of its own.
void itemComDI(TNFe& nfe, int declaracoes, int adicoes)
{
    auto& p = novoItem(nfe, 1).Prod;
    for (int d = 0; d < declaracoes; ++d) {
        auto& di = p.DI.New();
        di.nDi = "240000001234";
        di.dDi = di.dDesemb = EncodeDate(2024, 5, 2);
        di.xLocDesemb = "Santos";
        di.UFDesemb = "SP";
        di.cExportador = "EXP";
        for (int a = 0; a < adicoes; ++a) {
            auto& adi = di.adi.New();
            adi.nAdicao = 1;
            // Keeps the sequence between 1 and 999: a = 0 gives 1, a = 998 gives 999 and a = 999
            // starts again at 1.
            adi.nSeqAdi = a % 999 + 1;
            adi.cFabricante = "FAB";
        }
    }
}

// The common ending of the alerts, so that a row repeats only its limit; excesso(8) ends in
// "Máximo 8.".
std::string excesso(int maximo)
{
    return "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo) + ".";
}

TEST_F(OcorrenciasNFe, ExcessoEscreveTudoEAlertaUmaVez)
{
    const std::string prod = "TAG:<det nItem=\"1\"><prod> ";
    const Limite limites[] = {
        {"itens", 4.00, 990,
         [](TNFe& n, int q) {
             // Counts from 1 because i is also the item number; the other rows use the index only
             // to repeat.
             for (int i = 1; i <= q; ++i)
                 novoItem(n, i);
         },
         "<det nItem=", "TAG: ID:H02/nItem(Numero do item) - " + excesso(990)},
        {"documentos referenciados", 4.00, 500,
         [](TNFe& n, int q) {
             for (int i = 0; i < q; ++i)
                 n.Ide.NFref.New().refNFe = "35240511222333000181550010000000991135724685";
         },
         "<NFref>", "TAG:<ide> ID:B12a/NFref(Quantidade de Documento Fiscal) - " + excesso(500)},
        {"autorizados", 4.00, 10,
         [](TNFe& n, int q) {
             for (int i = 0; i < q; ++i)
                 n.autXML.New().CNPJCPF = "33000167000101";
         },
         "<autXML>", "TAG: ID:G50/autXML() - " + excesso(10)},
        {"NVE", 4.00, 8,
         [](TNFe& n, int q) {
             // The product is created once, outside the loop, so all the groups fall in item 1,
             // the one named in the alert's path.
             auto& p = novoItem(n, 1).Prod;
             for (int i = 0; i < q; ++i)
                 p.NVE.New().NVE = "AA0001";
         },
         "<NVE>", prod + "ID:I05a/NVE(Numero do item) - " + excesso(8)},
        {"declarações de importação", 4.00, 100, [](TNFe& n, int q) { itemComDI(n, q, 1); }, "<DI>",
         prod + "ID:I18/DI(Numero do item) - " + excesso(100)},
        {"adições", 4.00, 100, [](TNFe& n, int q) { itemComDI(n, 1, q); }, "<adi>",
         "TAG:<det nItem=\"1\"><prod><DI> ID:I25/adi(Numero do item) - " + excesso(100)},
        {"exportações", 4.00, 500,
         [](TNFe& n, int q) {
             auto& p = novoItem(n, 1).Prod;
             for (int i = 0; i < q; ++i)
                 p.detExport.New().nDraw = "240000013";
         },
         // The engine closes detExport as it closes det, leaving the alert's path empty; only
         // the rest of the alert is compared.
         "<detExport>", " ID:I50/detExport(Numero do item) - " + excesso(500)},
        {"lotes", 4.00, 500,
         [](TNFe& n, int q) {
             auto& p = novoItem(n, 1).Prod;
             for (int i = 0; i < q; ++i) {
                 auto& l = p.rastro.New();
                 l.nLote = "L";
                 l.dFab = l.dVal = EncodeDate(2024, 1, 1);
             }
         },
         "<rastro>", prod + "ID:I80/rastro(Numero do item) - " + excesso(500)},
        {"medicamentos em 4.00", 4.00, 1,
         [](TNFe& n, int q) {
             auto& p = novoItem(n, 1).Prod;
             for (int i = 0; i < q; ++i)
                 p.med.New().cProdANVISA = "ISENTO";
         },
         "<med>", prod + "ID:K01/med(Numero do item) - " + excesso(1)},
        {"medicamentos em 3.10", 3.10, 500,
         [](TNFe& n, int q) {
             auto& p = novoItem(n, 1).Prod;
             for (int i = 0; i < q; ++i) {
                 // In 3.10 the medicine carries its own batch data, which is filled here instead
                 // of the ANVISA code. The limit also follows the layout, 500 here against 1 in
                 // 4.00, hence two rows for the same tag.
                 auto& m = p.med.New();
                 m.nLote = "L";
                 m.dFab = m.dVal = EncodeDate(2016, 1, 1);
             }
         },
         "<med>", prod + "ID:K01/med(Numero do item) - " + excesso(500)},
        {"armas", 4.00, 500,
         [](TNFe& n, int q) {
             auto& p = novoItem(n, 1).Prod;
             for (int i = 0; i < q; ++i) {
                 auto& a = p.arma.New();
                 a.nSerie = "S";
                 a.nCano = "C";
                 a.descr = "D";
             }
         },
         "<arma>", prod + "ID:L01/arma(Numero do item) - " + excesso(500)},
    };
    for (const auto& limite : limites) {
        // With a limit of 10 this runs 10 and 11, the two sides of the boundary; a limit that is
        // off by one fails one of them.
        for (const int quantidade : {limite.maximo, limite.maximo + 1}) {
            SCOPED_TRACE(std::string(limite.nome) + " " + std::to_string(quantidade));
            TNFe nfe;
            preencherBaseItens(nfe, limite.versao);
            limite.preencher(nfe, quantidade);
            const Escrita e = escrever(nfe);
            // Expects the full quantity past the limit too: the excess is reported, not cut off.
            EXPECT_EQ(ocorrencias(e.xml, limite.grupo), quantidade);
            if (quantidade > limite.maximo) {
                // An ASSERT, not an EXPECT, because the next lines read alertas[0], which does not
                // exist in an empty list.
                ASSERT_EQ(e.alertas.size(), 1u);
                if (limite.alerta.starts_with("TAG:"))
                    EXPECT_EQ(e.alertas[0], limite.alerta);
                else
                    EXPECT_TRUE(e.alertas[0].ends_with(limite.alerta)) << e.alertas[0];
            } else {
                EXPECT_EQ(e.alertas, std::vector<std::string>{});
            }
            // One group too many makes the whole write count as failed, even though the XML
            // contains everything.
            EXPECT_EQ(e.ok, quantidade <= limite.maximo);
        }
    }
}

}  // namespace
}  // namespace qvx::test
