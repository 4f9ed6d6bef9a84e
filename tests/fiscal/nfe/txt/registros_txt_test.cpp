// Every value of the XML reaches its TXT record: the referenced documents, the interstate
// ICMS and the payments with their change, each record compared field by field with the
// group of the XML it comes from.

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "fiscal/nfe/xml/xml_teste.h"
#include "txt_teste.h"

namespace qvx::test {
namespace {

// Each occurrence of <grupo> in the XML, in order.
std::vector<std::string> grupos(const std::string& xml, const std::string& grupo)
{
    std::vector<std::string> achados;
    const std::regex padrao("<" + grupo + "(?: [^>]*)?>(.*?)</" + grupo + ">");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), padrao); it != std::sregex_iterator(); ++it)
        achados.push_back((*it)[1].str());
    return achados;
}

// The value of the first <campo> of a group; empty when it has none.
std::string valor(const std::string& grupo, const std::string& campo)
{
    std::smatch m;
    return std::regex_search(grupo, m, std::regex("<" + campo + ">([^<]*)</" + campo + ">")) ? m[1].str() : "";
}

// The record as the XML's group gives it: its id, then the value of each field in order.
std::string registro(const std::string& id, const std::string& grupo, const std::vector<std::string>& campos)
{
    std::string linha = id;
    for (const std::string& campo : campos)
        linha += "|" + valor(grupo, campo);
    return linha;
}

TEST(RegistrosTXT, ReferencesInterstateIcmsAndPaymentsCarryTheValuesOfTheXml)
{
    TNFe nfe = notaRica(4.00);
    TICMSUFDest& partilha = nfe.Det[0].Imposto.ICMSUFDest;
    partilha.vBCUFDest = Amount::fromDouble(10);
    partilha.vBCFCPUFDest = Amount::fromDouble(10);
    partilha.pFCPUFDest = Amount::fromDouble(2);
    partilha.vFCPUFDest = Amount::fromDouble(0.2);
    partilha.vICMSUFDest = Amount::fromDouble(0.6);
    ASSERT_GE(nfe.pag.Count(), 1);
    while (nfe.pag.Count() < 2)
        nfe.pag.New() = nfe.pag[0];
    nfe.pag[1].tPag = fpCartaoCredito;
    nfe.pag[1].tpIntegra = tiPagNaoIntegrado;
    nfe.pag[1].CNPJ = "11222333000181";
    nfe.pag[1].tBand = bcVisa;
    nfe.pag[1].cAut = "AUT123";
    nfe.pag.vTroco = Amount::fromDouble(1.25);

    TNFeW escritor(nfe);
    escritor.Opcoes.GerarTXTSimultaneamente = true;
    escritor.GerarXml();
    const std::string xml = escritor.Gerador.ArquivoFormatoXML;
    const std::vector<std::string> linhas = LinhasDoTexto(escritor.Gerador.ArquivoFormatoTXT);

    struct Registro {
        const char* id;
        const char* grupo;
        std::vector<std::string> campos;
        std::size_t minimo;  // occurrences the document has at least
    };
    const std::vector<Registro> registros = {
        {"BA03", "refNF", {"cUF", "AAMM", "CNPJ", "mod", "serie", "nNF"}, 1},
        {"BA10", "refNFP", {"cUF", "AAMM", "IE", "mod", "serie", "nNF", "refCTe"}, 1},
        {"BA20", "refECF", {"mod", "nECF", "nCOO"}, 1},
        {"NA", "ICMSUFDest",
         {"vBCUFDest", "vBCFCPUFDest", "pFCPUFDest", "pICMSUFDest", "pICMSInter", "pICMSInterPart", "vFCPUFDest",
          "vICMSUFDest", "vICMSUFRemet"},
         1},
        {"YA", "detPag", {"indPag", "tPag", "vPag", "card", "CNPJ", "tBand", "cAut"}, 2},
        {"YA09", "pag", {"vTroco"}, 1},
    };
    for (const Registro& r : registros) {
        SCOPED_TRACE(r.id);
        const std::vector<std::string> doXml = grupos(xml, r.grupo);
        ASSERT_GE(doXml.size(), r.minimo) << xml;
        std::vector<std::string> noTxt;
        for (const std::string& l : linhas)
            if (l.starts_with(std::string(r.id) + "|"))
                noTxt.push_back(l);
        std::vector<std::string> esperados;
        for (const std::string& g : doXml)
            esperados.push_back(registro(r.id, g, r.campos));
        EXPECT_EQ(noTxt, esperados);
    }
    // the references of a key and of a registration alone, each under its own record
    std::vector<std::string> chaves, documentos;
    for (const std::string& g : grupos(xml, "NFref"))
        if (!valor(g, "refNFe").empty())
            chaves.push_back("BA02|" + valor(g, "refNFe"));
    for (const std::string& g : grupos(xml, "refNFP"))
        documentos.push_back(valor(g, "CNPJ").empty() ? "BA14|" + valor(g, "CPF") : "BA13|" + valor(g, "CNPJ"));
    ASSERT_FALSE(chaves.empty());
    for (const std::string& esperada : chaves)
        EXPECT_NE(std::find(linhas.begin(), linhas.end(), esperada), linhas.end()) << esperada;
    for (const std::string& esperada : documentos)
        EXPECT_NE(std::find(linhas.begin(), linhas.end(), esperada), linhas.end()) << esperada;
}

}  // namespace
}  // namespace qvx::test
