// What the authority's replies say is kept as they say it: a batch number of 15 digits, the
// CPF of an issuer that has none of CNPJ, and an event code outside the known list with its
// description.

#include <gtest/gtest.h>

#include <functional>

#include "fiscal/core/ssl/gzip_util.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"
#include "fiscal/nfe/inutilizacao/inut_nfe.h"
#include "fiscal/nfe/webservices/dist_dfe_int.h"

namespace qvx {
namespace {

// The same 44-digit key goes into the event reply and the event summary. It is a plain C string,
// so it is wrapped in std::string where the texts are joined, because two character pointers
// cannot be added.
constexpr const char* kChave = "35240311222333000181550010000012341000012345";

// Only the event code and its description vary. Both are pasted in unescaped, so callers must pass
// text without XML markup characters.
std::string retEnvEvento(const std::string& tpEvento, const std::string& xEvento)
{
    return "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>202403141016001</idLote>"
           "<tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
           "<xMotivo>Lote de evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento Id=\"ID135240000000099\">"
           "<tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>91</cOrgao><cStat>135</cStat>"
           "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + std::string(kChave) + "</chNFe><tpEvento>" +
           tpEvento + "</tpEvento><xEvento>" + xEvento + "</xEvento><nSeqEvento>1</nSeqEvento>"
           "<dhRegEvento>2024-03-14T10:16:00-03:00</dhRegEvento><nProt>135240000000099</nProt></infEvento></retEvento>"
           "</retEnvEvento>";
}

// The lot carries a single docZip, and its NSU 102 equals both ultNSU and maxNSU. The parameter
// hides the function of the same name, so here resEvento means the text passed in.
std::string retDistDFeInt(const std::string& resEvento)
{
    // The summary is compressed first and Base64-encoded second. The reader has to undo the two
    // steps in reverse before it reaches the inner XML, so the cases built on this reply cover the
    // unpacking too.
    return "<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
           "<verAplicAN>1.5.0</verAplicAN><cStat>138</cStat><xMotivo>Documento(s) localizado(s)</xMotivo>"
           "<dhResp>2024-03-14T10:16:00-03:00</dhResp><ultNSU>000000000000102</ultNSU><maxNSU>000000000000102</maxNSU>"
           "<loteDistDFeInt><docZip NSU=\"000000000000102\" schema=\"resEvento_v1.01.xsd\">" +
           EncodeBase64(CompactarGZip(resEvento)) + "</docZip></loteDistDFeInt></retDistDFeInt>";
}

// This is the inner document that retDistDFeInt packs. It has its own tpEvento and xEvento,
// separate from those of retEnvEvento.
std::string resEvento(const std::string& tpEvento, const std::string& xEvento)
{
    return "<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>91</cOrgao>"
           "<CNPJ>11222333000181</CNPJ><chNFe>" + std::string(kChave) + "</chNFe><dhEvento>2024-03-11T08:00:00-03:00"
           "</dhEvento><tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>" + xEvento +
           "</xEvento><dhRecbto>2024-03-11T08:00:03-03:00</dhRecbto><nProt>135240000000002</nProt></resEvento>";
}

TEST(RespostasLidas, EachValueIsReadBackAsTheReplyWritesIt)
{
    // The value is held as a function so that parsing happens inside the loop, after the trace is
    // set. A failed expectation in one of the reader lambdas is then reported with the row's name.
    struct Caso {
        const char* nome;
        std::function<std::string()> lido;
        const char* esperado;
    };
    // The two replies differ only in code and description, so a difference in what is read comes
    // from the code being known or not.
    const std::string conhecido = retEnvEvento("110111", "Cancelamento");
    const std::string desconhecido = retEnvEvento("110750", "Evento fora da lista");
    // The expectation is EXPECT and not ASSERT because ASSERT needs a function returning void, and
    // this lambda hands the parsed reply back by value.
    const auto evento = [](const std::string& resposta) {
        TRetEventoNFe r;
        r.Leitor.Arquivo = resposta;
        EXPECT_TRUE(r.LerXml());
        return r;
    };
    // The caller passes the whole identification element, CNPJ or CPF, and the rest of the reply
    // stays the same. Both kinds are expected in the one field CNPJ.
    const auto inutilizacao = [](const std::string& documento) {
        TRetInutNFe r;
        r.Leitor.Arquivo =
            "<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut Id=\"ID352400000000000\">"
            "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic><cStat>102</cStat><xMotivo>Inutilização de número "
            "homologado</xMotivo><cUF>35</cUF><ano>24</ano>" + documento + "<mod>55</mod><serie>1</serie><nNFIni>10"
            "</nNFIni><nNFFin>12</nNFFin><dhRecbto>2024-03-14T10:16:00-03:00</dhRecbto><nProt>135240000000123</nProt>"
            "</infInut></retInutNFe>";
        EXPECT_TRUE(r.LerXml());
        return r;
    };
    // Success is judged by the number of documents unpacked. With any count but one, an empty
    // TresEvento is returned in place of indexing the list, and the row then also fails on its
    // expected text.
    const auto distribuicao = [](const std::string& tpEvento, const std::string& xEvento) {
        TRetDistDFeInt r("NFe");
        r.Leitor.Arquivo = retDistDFeInt(resEvento(tpEvento, xEvento));
        r.LerXml();
        EXPECT_EQ(r.docZip.Count(), 1);
        return r.docZip.Count() == 1 ? r.docZip[0].resEvento : TresEvento();
    };

    // The lambdas capture the replies and readers by reference, which is sound because the rows
    // are used up within this block. The batch number 202403141016001 is far above 2147483647, so
    // its row would fail if the field held only 32 bits.
    for (const Caso& c : {
             Caso{"lote de 15 dígitos", [&] { return std::to_string(evento(conhecido).idLote); }, "202403141016001"},
             Caso{"código de evento conhecido", [&] { return evento(conhecido).retEvento[0].RetInfEvento.tpEventoLido; },
                  "110111"},
             Caso{"código de evento fora da lista",
                  [&] { return evento(desconhecido).retEvento[0].RetInfEvento.tpEventoLido; }, "110750"},
             Caso{"descrição do evento fora da lista",
                  [&] { return evento(desconhecido).retEvento[0].RetInfEvento.xEvento; }, "Evento fora da lista"},
             Caso{"inutilização de emitente com CNPJ",
                  [&] { return inutilizacao("<CNPJ>11222333000181</CNPJ>").CNPJ; }, "11222333000181"},
             Caso{"inutilização de emitente com CPF", [&] { return inutilizacao("<CPF>12345678909</CPF>").CNPJ; },
                  "12345678909"},
             Caso{"resumo de evento fora da lista", [&] { return distribuicao("610500", "Registro de Passagem").tpEventoLido; },
                  "610500"},
             Caso{"descrição do resumo", [&] { return distribuicao("610500", "Registro de Passagem").xEvento; },
                  "Registro de Passagem"},
         }) {
        // The trace must come before c.lido(), since that call runs the reader and its own
        // expectations.
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.lido(), c.esperado);
    }
    // the event types the system knows are still told apart
    EXPECT_EQ(evento(conhecido).retEvento[0].RetInfEvento.tpEvento, teCancelamento);
}

}  // namespace
}  // namespace qvx
