// Documents read from outside and written back with the text-altering options off come back
// with every element path and value they had: the ICMS group of a CF-e item whatever the
// issuer's regime, the device's Id, the offsets of the date-times, the event version's text,
// the keys of CPF issuers, import declarations with punctuation, and optional amounts stated
// as zero or left out.

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../nfe/xml/documentos_teste.h"
#include "caminhos_xml.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/eventos/env_evento_nfe.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_canc.h"
#include "fiscal/sat/cfe_w.h"

namespace qvx {
namespace {

std::string fixture(const std::string& nome)
{
    std::ifstream arquivo(std::string(QVX_IDA_VOLTA_FIXTURES_DIR "/") + nome, std::ios::binary);
    EXPECT_TRUE(arquivo) << "fixture ausente: " << nome;
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

void esperarMesmosCaminhos(const std::string& original, const std::string& reescrito, std::string_view raiz = {})
{
    EXPECT_EQ(test::DiferencasDeCaminhos(test::CaminhosEValores(original, raiz), test::CaminhosEValores(reescrito, raiz)),
              "");
}

// The writers' state offsets (the mended readers must not need them for what they read).
class IdaEVolta : public ::testing::Test {
protected:
    void SetUp() override
    {
        fusoAnterior_.Assign(TimeZoneConf());
        TimeZoneConf().SetModoDeteccao(tzPCN);
    }
    void TearDown() override { TimeZoneConf().Assign(fusoAnterior_); }

private:
    TTimeZoneConf fusoAnterior_;
};

std::string alertas(const TGerador& g)
{
    std::string todos;
    for (const auto& a : g.ListaDeAlertas)
        todos += a + "\n";
    return todos;
}

std::string escreverNFe(TNFe& nfe, bool esperarSemAlertas)
{
    TNFeW escritor(nfe);
    escritor.Gerador.Opcoes.RetirarAcentos = false;
    escritor.Gerador.Opcoes.RetirarEspacos = false;
    const bool ok = escritor.GerarXml();
    if (esperarSemAlertas) {
        EXPECT_TRUE(ok) << alertas(escritor.Gerador);
    }
    return escritor.Gerador.ArquivoFormatoXML;
}

// An authorised NF-e of March 2021 from a state then at -02:00, with an import declaration
// numbered as the customs office prints it.
std::string nfeAutorizadaDeOutroEmissor()
{
    TNFe nfe;
    test::preencherNFe400Completa(nfe);
    nfe.Ide.dEmi = EncodeDateTime(2021, 3, 10, 9, 0, 0);
    nfe.Ide.dSaiEnt = EncodeDateTime(2021, 3, 10, 10, 30, 0);
    auto& di = nfe.Det[0].Prod.DI.New();
    di.nDi = "21/1302780-0";
    di.dDi = EncodeDate(2021, 3, 1);
    di.xLocDesemb = "Porto de Santos";
    di.UFDesemb = "SP";
    di.dDesemb = EncodeDate(2021, 3, 2);
    di.tpViaTransp = tvRodoviaria;
    di.tpIntermedio = tiContaPropria;
    di.cExportador = "EXP-01";
    auto& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = "FAB-01";
    escreverNFe(nfe, false);  // the key
    auto& p = nfe.procNFe;
    p.tpAmb = nfe.Ide.tpAmb;
    p.verAplic = "SP_NFE_PL009_V4";
    p.chNFe = OnlyNumber(nfe.infNFe.ID);
    p.dhRecbto = EncodeDateTime(2021, 3, 10, 9, 1, 5);
    p.nProt = "135210000000001";
    p.digVal = "u6M4Bf3xLBw0dqZqrbYlLKBiPVM=";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
    std::string xml = escreverNFe(nfe, false);
    // As its issuer wrote it, in the state's offset of that day.
    std::size_t pos = 0;
    while ((pos = xml.find("-03:00<", pos)) != std::string::npos)
        xml.replace(pos, 6, "-02:00");
    return xml;
}

TEST_F(IdaEVolta, NFeAutorizadaComFusoEDeclaracaoDeImportacao)
{
    const std::string original = nfeAutorizadaDeOutroEmissor();
    ASSERT_NE(original.find("<dhEmi>2021-03-10T09:00:00-02:00</dhEmi>"), std::string::npos);
    ASSERT_NE(original.find("<nDI>21/1302780-0</nDI>"), std::string::npos);
    TNFe lida;
    TNFeR leitor(lida);
    leitor.Leitor.Arquivo = original;
    ASSERT_TRUE(leitor.LerXml());
    esperarMesmosCaminhos(original, escreverNFe(lida, true));
}

// A cancellation by an individual issuing under series 910, at -02:00.
TEST_F(IdaEVolta, EventoDeEmissorPessoaFisicaComVersaoEFuso)
{
    std::string chave43 = "35210300011144477735559100000001231123456780";
    chave43.pop_back();
    int digito = 0;
    ASSERT_TRUE(GerarDigito(digito, chave43));
    const std::string chave = chave43 + std::to_string(digito);
    std::string original = fixture("evento_cancelamento_cpf.xml");
    for (std::size_t pos; (pos = original.find("{CHAVE}")) != std::string::npos;)
        original.replace(pos, 7, chave);

    TEventoNFe lote;
    lote.Versao = "1.00";
    lote.Gerador.Opcoes.RetirarAcentos = false;
    lote.Gerador.Opcoes.RetirarEspacos = false;
    lote.LerXMLFromString(original);
    ASSERT_EQ(lote.Evento.Count(), 1);
    EXPECT_TRUE(lote.GerarXML()) << alertas(lote.Gerador);
    esperarMesmosCaminhos(original, lote.Gerador.ArquivoFormatoXML, "evento");
}

TEST_F(IdaEVolta, CFeDeRegimeNormalComItensDoSimples)
{
    const std::string original = fixture("cfe_regime_normal_itens_simples.xml");
    cfe::TCFe lido;
    lido.RetirarAcentos = false;
    lido.RetirarEspacos = false;
    lido.SetXMLString(original);
    esperarMesmosCaminhos(original, lido.GerarXML(false));
}

// An NF-e of another issuer that states some optional amounts as 0.00 and leaves out zeros
// that a new document would carry.
std::string nfeComZerosDeclarados()
{
    TNFe nfe;
    test::preencherBaseItens(nfe, 4.00);
    nfe.Emit.CRT = crtSimplesNacional;
    nfe.Ide.indFinal = cfNao;
    auto& item = test::novoItem(nfe, 1);
    item.Imposto.ICMS.CSOSN = csosn500;
    item.Imposto.ICMSUFDest.pICMSInterPart = Amount::fromDouble(100);
    auto& di = item.Prod.DI.New();
    di.nDi = "2112345678";
    di.dDi = EncodeDate(2021, 3, 1);
    di.xLocDesemb = "Porto de Santos";
    di.UFDesemb = "SP";
    di.dDesemb = EncodeDate(2021, 3, 2);
    di.tpViaTransp = tvRodoviaria;
    di.cExportador = "EXP-01";
    di.adi.New().cFabricante = "FAB-01";
    nfe.pag.New().vPag = Amount::fromDouble(10);
    std::string xml = escreverNFe(nfe, false);
    const std::pair<const char*, const char*> edicoes[] = {
        // left out: the retained ST of CSOSN 500 and the poverty fund of the partition
        {"<vBCSTRet>0.00</vBCSTRet>|<pST>0.0000</pST>|<vICMSSTRet>0.00</vICMSSTRet>", ""},
        {"<vBCFCPUFDest>0.00</vBCFCPUFDest>|<pFCPUFDest>0.0000</pFCPUFDest>|<vFCPUFDest>0.00</vFCPUFDest>", ""},
        // stated as 0.00
        {"<imposto>", "<imposto><vTotTrib>0.00</vTotTrib>"},
        {"(<vNF>[0-9.]+</vNF>)", "$1<vTotTrib>0.00</vTotTrib>"},
        {"(<vICMSDeson>0.00</vICMSDeson>)",
         "$1<vFCPUFDest>0.00</vFCPUFDest><vICMSUFDest>0.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet>"},
        {"</pag>", "<vTroco>0.00</vTroco></pag>"},
        {"(<tpViaTransp>7</tpViaTransp>)", "$1<vAFRMM>0.00</vAFRMM>"},
    };
    for (const auto& [de, para] : edicoes) {
        const std::string antes = xml;
        xml = std::regex_replace(xml, std::regex(de), para);
        EXPECT_NE(xml, antes) << "edição sem efeito: " << de;
    }
    return xml;
}

TEST_F(IdaEVolta, NFeComZerosDeclaradosEOmitidos)
{
    const std::string original = nfeComZerosDeclarados();
    TNFe lida;
    TNFeR leitor(lida);
    leitor.Leitor.Arquivo = original;
    ASSERT_TRUE(leitor.LerXml());
    esperarMesmosCaminhos(original, escreverNFe(lida, false));
}

TEST_F(IdaEVolta, CancelamentoDoEquipamentoGuardaOId)
{
    const std::string original = fixture("cfe_canc_do_equipamento.xml");
    cfecanc::TCFeCanc lido;
    lido.RetirarAcentos = false;
    lido.RetirarEspacos = false;
    lido.SetXMLString(original);
    esperarMesmosCaminhos(original, lido.GerarXML(false));
}

TEST_F(IdaEVolta, CFeComZerosDeclaradosEOmitidos)
{
    const std::string original = fixture("cfe_zeros_declarados.xml");
    cfe::TCFe lido;
    lido.RetirarAcentos = false;
    lido.RetirarEspacos = false;
    lido.SetXMLString(original);
    esperarMesmosCaminhos(original, lido.GerarXML(false));
}

// A new CF-e whose item code belongs to the other regime is written with an alert.
TEST_F(IdaEVolta, CFeNovoComCodigoDoOutroRegimeAlerta)
{
    cfe::TCFe novo;
    novo.Emit.cRegTrib = RTRegimeNormal;
    auto& item = novo.Det.New();
    item.nItem = 1;
    item.Imposto.ICMS.CST = cst00;
    item.Imposto.ICMS.CSOSN = csosn102;
    cfe::TCFeW escritor(novo);
    escritor.GerarXml(false);
    EXPECT_NE(alertas(escritor.Gerador).find("CSOSN informado para emitente do regime normal"), std::string::npos)
        << alertas(escritor.Gerador);
}

}  // namespace
}  // namespace qvx
