// The voiding of a range of numbers over mutual TLS to the loopback authority: the signed
// request and the processed voiding it leaves, a range voided before, the checks that stop a
// request before it goes, the request's identifier and alerts, the folders of its files, and
// a processed voiding loaded back.

#include <gtest/gtest.h>

#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "support/contem.h"

namespace qvx::test {
namespace {

const std::string kCNPJ = "11222333000181";
const std::string kJustificativa = "Falha no sistema pulou a numeracao";
// The pieces are state 35, year 24, the 14 digits of kCNPJ, model 65, series 001 and the two
// numbers with nine digits each, 000000010 and 000000020.
const std::string kIdDoIntervalo = "ID35241122233300018165001000000010000000020";

// Only the status and the reason vary. The range is always 10 to 20 of series 1, even when the
// test asks for another one, so the values sent have to be checked in the request and not in the
// reply.
std::string retInutNFe(int cStat, const std::string& xMotivo)
{
    return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4",
                        "<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2"
                        "</tpAmb><verAplic>" + std::string(kVerAplic) + "</verAplic><cStat>" + std::to_string(cStat) +
                            "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><ano>24</ano><CNPJ>" + kCNPJ +
                            "</CNPJ><mod>65</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>20</nNFFin><dhRecbto>" +
                            kRecebimento + "</dhRecbto><nProt>135240000000099</nProt></infInut></retInutNFe>");
}

class Inutilizacao : public AutoridadeDeTeste {
protected:
    TNFeInutilizacao& servico() { return nfe->WebServices().Inutilizacao; }

    // The year is given in full by default, so the tests that use it also go through its reduction
    // to two digits. The series is fixed at 1, as in kIdDoIntervalo.
    bool inutilizar(const std::string& justificativa = kJustificativa, int ano = 2024, int inicial = 10,
                    int final = 20)
    {
        return nfe->Inutilizar(kCNPJ, justificativa, ano, 1, inicial, final);
    }

    // Without a CNPJ this is the common folder. The test with separated folders calls GetPathInu
    // with the CNPJ instead.
    std::string pastaDeInutilizacao() { return nfe->Configuracoes().Arquivos().GetPathInu(); }
};

TEST_F(Inutilizacao, VoidedRangeLeavesTheSignedRequestAndAValidProcessedVoiding)
{
    sefaz->enqueue(200, retInutNFe(102, "Inutilizacao de numero homologado"));
    EXPECT_TRUE(inutilizar());

    const auto pedidos = sefaz->requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].path, "/ws/SP/NfeInutilizacao");
    // The year went in as 2024 and has to appear as 24 both in the identifier and in its own
    // element.
    EXPECT_TRUE(contem(pedidos[0].body, "<infInut Id=\"" + kIdDoIntervalo + "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR"
                                        "</xServ><cUF>35</cUF><ano>24</ano><CNPJ>" + kCNPJ + "</CNPJ><mod>65</mod>"))
        << pedidos[0].body;
    EXPECT_EQ(servico().ID, kIdDoIntervalo);
    EXPECT_EQ(servico().cStat, 102);
    EXPECT_EQ(servico().Protocolo, "135240000000099");
    EXPECT_EQ(servico().dhRecbto, EncodeDateTime(2024, 3, 14, 10, 16, 0));

    // With SepararPorCNPJ off every voiding file lies in the voiding folder itself.
    const std::filesystem::path pasta = pastaDeInutilizacao();
    const std::string digitos = kIdDoIntervalo.substr(2);
    const std::string processado = (pasta / (digitos + "-procInutNFe.xml")).string();
    EXPECT_EQ(servico().NomeArquivo, processado);
    EXPECT_EQ(ler(processado), servico().XML_ProcInutNFe);
    EXPECT_TRUE(std::filesystem::exists(pasta / (digitos + "-ped-inu.xml")));
    EXPECT_TRUE(std::filesystem::exists(pasta / (digitos + "-inu.xml")));
    // The ending matches both the -ped-inu.xml and the -inu.xml files. Those with -soap in the
    // name are left out of the check.
    for (const std::string& arquivo : arquivosTerminadosEm("inu.xml")) {
        if (!contem(arquivo, "-soap")) {
            EXPECT_FALSE(contem(arquivo, "/" + kCNPJ + "/")) << arquivo;
        }
    }
    // The processed file is checked against the schema, while the signature is checked on the
    // request file, where it was made over infInut.
    EXPECT_EQ(schemaRecusadoPor("procInutNFe_v4.00.xsd", processado), "");
    EXPECT_EQ(assinaturaRecusada((pasta / (digitos + "-ped-inu.xml")).string(), "infInut"), "");
}

TEST_F(Inutilizacao, RangeVoidedBeforeIsKeptButFailsWithTheReason)
{
    sefaz->enqueue(200, retInutNFe(563, "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização"));
    // Status 563 raises the authority's reason, yet the processed voiding is built and saved
    // before that. The checks below depend on this order: cStat, file name and XML are all filled
    // after the failure.
    EXPECT_EQ(falhaDe([&] { inutilizar(); }),
              "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização");
    EXPECT_EQ(servico().cStat, 563);
    ASSERT_FALSE(servico().NomeArquivo.empty());
    EXPECT_TRUE(std::filesystem::exists(servico().NomeArquivo));
    EXPECT_TRUE(contem(servico().XML_ProcInutNFe, "<ProcInutNFe versao=\"4.00\""));
}

TEST_F(Inutilizacao, BadRequestsFailBeforeAnythingIsSent)
{
    struct Caso {
        std::function<void()> acao;
        std::string falha;
    };
    // The first CNPJ loses its punctuation before the check and ends in 80 where the valid one
    // ends in 81. "Falha sistema1" has 14 characters without the blanks around it, one too few.
    // Model 57 can only be given through the service's own Inutiliza, as the component's
    // Inutilizar takes no model.
    const std::vector<Caso> casos = {
        {[&] { nfe->Inutilizar("11.222.333/0001-80", kJustificativa, 24, 1, 10, 20); },
         "CNPJ: 11222333000180, inválido."},
        {[&] { inutilizar(""); }, "Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"},
        {[&] { inutilizar("   Falha sistema1   "); },
         "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"},
        {[&] { nfe->WebServices().Inutiliza(kCNPJ, kJustificativa, 24, 57, 1, 10, 20); }, "Modelo Inválido: 57"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(falhaDe(caso.acao), caso.falha);
    // Checked before the valid request below, which would add one of its own.
    EXPECT_TRUE(sefaz->requests().empty());

    // Fifteen characters once the blanks around are gone are enough.
    sefaz->enqueue(200, retInutNFe(102, "Inutilizacao de numero homologado"));
    EXPECT_TRUE(inutilizar("   Falha sistema12   "));
    // The trimmed text is what is kept and sent, not just what is measured: "Falha sistema12" is
    // exactly 15 characters.
    EXPECT_EQ(servico().Justificativa(), "Falha sistema12");
    EXPECT_TRUE(contem(sefaz->requests().at(0).body, "<xJust>Falha sistema12</xJust>"));
}

TEST_F(Inutilizacao, ReversedRangeIsSentAsItIs)
{
    sefaz->enqueue(200, retInutNFe(241, "Rejeição: Um número da faixa já foi utilizado"));
    // No local check stops a range from 20 to 10. The error seen here is the authority's, which
    // proves that the request went out. The request writer does raise an alert for such a range,
    // as the last test shows, but the alert does not hold back the sending.
    EXPECT_EQ(falhaDe([&] { inutilizar(kJustificativa, 24, 20, 10); }), "Rejeição: Um número da faixa já foi utilizado");
    ASSERT_EQ(sefaz->requests().size(), 1u);
    EXPECT_TRUE(contem(sefaz->requests()[0].body, "<nNFIni>20</nNFIni><nNFFin>10</nNFFin>"));
}

TEST_F(Inutilizacao, SeparatedByCNPJTheFilesGoToTheCompanysFolder)
{
    nfe->Configuracoes().Arquivos().SepararPorCNPJ = true;
    sefaz->enqueue(200, retInutNFe(102, "Inutilizacao de numero homologado"));
    EXPECT_TRUE(inutilizar());
    // The file's folder must be exactly the one GetPathInu gives for this CNPJ, so that whoever
    // looks for the file by that path finds it.
    EXPECT_EQ(std::filesystem::path(servico().NomeArquivo).parent_path(),
              std::filesystem::path(nfe->Configuracoes().Arquivos().GetPathInu(kCNPJ)));
    EXPECT_TRUE(contem(servico().NomeArquivo, "/" + kCNPJ + "/"));
}

TEST_F(Inutilizacao, ProcessedVoidingLoadedBackFillsRequestSignatureAndReply)
{
    sefaz->enqueue(200, retInutNFe(102, "Inutilizacao de numero homologado"));
    // Fatal, because everything after it reads the file this call saves.
    ASSERT_TRUE(inutilizar());

    TinutNFe& carregada = nfe->InutNFe();
    EXPECT_TRUE(carregada.LerXML(servico().NomeArquivo));
    EXPECT_EQ(carregada.ID, kIdDoIntervalo);
    EXPECT_EQ(carregada.tpAmb, taHomologacao);
    EXPECT_EQ(carregada.cUF, 35);
    EXPECT_EQ(carregada.ano, 24);
    EXPECT_EQ(carregada.CNPJ, kCNPJ);
    EXPECT_EQ(carregada.modelo, 65);
    EXPECT_EQ(carregada.serie, 1);
    EXPECT_EQ(carregada.nNFIni, 10);
    EXPECT_EQ(carregada.nNFFin, 20);
    EXPECT_EQ(carregada.xJust, kJustificativa);
    // The signature refers to the signed element by its identifier with a # in front, so a changed
    // ID would no longer match it.
    EXPECT_EQ(carregada.signature.URI, "#" + kIdDoIntervalo);
    EXPECT_FALSE(carregada.signature.DigestValue.empty());
    EXPECT_FALSE(carregada.signature.SignatureValue.empty());
    EXPECT_FALSE(carregada.signature.X509Certificate.empty());
    const TRetInutNFe& resposta = carregada.RetInutNFe;
    EXPECT_EQ(resposta.cStat, 102);
    EXPECT_EQ(resposta.nProt, "135240000000099");
    // The authority's reply has neither a justification nor an Id. Both values here can only come
    // from the request part of the processed file.
    EXPECT_EQ(resposta.xJust, kJustificativa);
    EXPECT_EQ(resposta.dhRecbto, EncodeDateTime(2024, 3, 14, 10, 16, 0));
    EXPECT_EQ(resposta.Id, kIdDoIntervalo);

    // Written again, the loaded request carries its signature.
    carregada.Versao = "4.00";
    carregada.GerarXML();
    // The fragment has no closing tag, so it matches as long as the written value begins with the
    // loaded one.
    EXPECT_TRUE(contem(carregada.Gerador.ArquivoFormatoXML, "<SignatureValue>" + carregada.signature.SignatureValue));
}

// The request writer alone: identifier and alerts.
TEST(PedidoDeInutilizacao, IdentifierAndAlerts)
{
    struct Caso {
        int ano;
        std::string cnpj;
        int inicial, final;
        std::string id;
        std::string ano_xml;
        std::vector<std::string> alertas;
    };
    // The years 2024 and 24 give the same identifier, and 2000 gives 00 and not 0. An 11-digit
    // number is not padded to 14, so its identifier is three digits short, which brings the alert
    // on the ID besides the one on the CNPJ. The reversed range keeps its order in the identifier.
    const std::vector<Caso> casos = {
        {2024, kCNPJ, 10, 20, kIdDoIntervalo, "<ano>24</ano>", {}},
        {24, kCNPJ, 10, 20, kIdDoIntervalo, "<ano>24</ano>", {}},
        {2000, kCNPJ, 10, 20, "ID35001122233300018165001000000010000000020", "<ano>00</ano>", {}},
        {24, "12345678909", 10, 20, "ID35241234567890965001000000010000000020", "<ano>24</ano>",
         {"ID de inutilização inválido", "CNPJ"}},
        {24, kCNPJ, 20, 10, "ID35241122233300018165001000000020000000010", "<ano>24</ano>",
         {"O numero final não pode ser menor que o inicial"}},
    };
    for (const Caso& caso : casos) {
        TinutNFe pedido;
        pedido.cUF = 35;
        pedido.ano = caso.ano;
        pedido.CNPJ = caso.cnpj;
        pedido.modelo = 65;
        pedido.serie = 1;
        pedido.nNFIni = caso.inicial;
        pedido.nNFFin = caso.final;
        pedido.xJust = kJustificativa;
        pedido.Versao = "4.00";
        // GerarXML gives true only when there are no alerts. An alert does not stop the writing,
        // so the identifier and the year are checked in every case.
        EXPECT_EQ(pedido.GerarXML(), caso.alertas.empty()) << caso.id;
        EXPECT_EQ(pedido.ID, caso.id);
        EXPECT_TRUE(contem(pedido.Gerador.ArquivoFormatoXML, caso.ano_xml)) << pedido.Gerador.ArquivoFormatoXML;
        // The alerts are joined into one text because the expected values are fragments, to be
        // found in any of them and in any order.
        std::string alertas;
        for (const std::string& alerta : pedido.Gerador.ListaDeAlertas)
            alertas += alerta + "\n";
        for (const std::string& esperado : caso.alertas)
            EXPECT_TRUE(contem(alertas, esperado)) << caso.id << ":\n" << alertas;
        // The name is the identifier without its leading "ID", the same rule the saved files of
        // the tests above follow.
        EXPECT_EQ(pedido.ObterNomeArquivo(), caso.id.substr(2) + "-ped-inu.xml");
    }
}

}  // namespace
}  // namespace qvx::test
