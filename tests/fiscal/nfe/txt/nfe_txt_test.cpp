// The TXT form written with the XML: the goldens of a rich document per layout, the cases the
// shared templates give, and the XML that stays the same.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "fiscal/nfe/xml/xml_teste.h"
#include "txt_teste.h"

namespace qvx::test {
namespace {

// Both texts come from one GerarXml run, so a test can compare the XML and the TXT of the same
// writing.
struct Formas {
    std::string xml;
    std::string txt;
};

class FormaTXT : public EscritorNFeTeste {
protected:
    // Takes the document by value, so the caller's own variable is not the one handed to the
    // writer.
    static Formas escrever(TNFe nfe, bool comTXT = true)
    {
        TNFeW escritor(nfe);
        // Has to be set before GerarXml, since the TXT is filled during that same run and not by a
        // later call.
        escritor.Opcoes.GerarTXTSimultaneamente = comTXT;
        escritor.GerarXml();
        return {escritor.Gerador.ArquivoFormatoXML, escritor.Gerador.ArquivoFormatoTXT};
    }
};

TEST_F(FormaTXT, NothingWithoutTheOptionOrWithoutALayout)
{
    // Version 4.00 does have a layout, so the empty text here can only come from the option being
    // off.
    EXPECT_EQ(escrever(notaRica(4.00), false).txt, "");
    // 3.00 is a version of its own, with no TXT layout.
    const Formas v300 = escrever(notaRica(3.00));
    EXPECT_EQ(v300.txt, "");
    // The XML still carries its version, which shows that the writer ran to the end and only the
    // TXT was left out.
    EXPECT_NE(v300.xml.find("versao=\"3.00\""), std::string::npos);
}

TEST_F(FormaTXT, RichDocumentPerLayoutIsItsGolden)
{
    // The 1.10 document has no golden here; only the opening of its TXT is checked, in
    // CasesOfTheTemplates.
    const std::pair<double, const char*> casos[] = {{2.00, "nfe_200.txt"}, {3.10, "nfe_310.txt"}, {4.00, "nfe_400.txt"}};
    for (const auto& [versao, golden] : casos) {
        SCOPED_TRACE(golden);
        EXPECT_EQ(escrever(notaRica(versao)).txt, goldenTXT(golden));
    }
}

TEST_F(FormaTXT, TheXMLIsTheSameWithTheTXTOnAndOff)
{
    // Functions rather than ready documents: each call builds a fresh one, so the two writings
    // compared below start from equal documents and neither sees what the other did.
    const std::vector<std::function<TNFe()>> documentos = {
        [] { return notaRica(2.00); },
        [] { return notaRica(3.10); },
        [] { return notaRica(4.00); },
        [] {
            TNFe n;
            preencherNFCe400(n);
            return n;
        },
        [] {
            TNFe n;
            preencherNFCe400Completa(n);
            return n;
        },
        [] {
            TNFe n;
            preencherNFe400(n);
            return n;
        },
        [] {
            TNFe n;
            preencherNFe310(n);
            return n;
        },
        [] {
            TNFe n;
            preencherNFe200(n);
            return n;
        },
    };
    for (std::size_t i = 0; i < documentos.size(); ++i) {
        SCOPED_TRACE(i);
        const Formas com = escrever(documentos[i]());
        // Without this check the test would also pass if the option produced no TXT at all, as
        // both runs would then be the same.
        EXPECT_FALSE(com.txt.empty());
        EXPECT_EQ(com.xml, escrever(documentos[i](), false).xml);
    }
}

// What the shared templates give: each case changes the rich document, then the TXT starts with
// `inicio`, holds every line of `linhas` and no line that starts with one of `ausentes`.
struct Caso {
    const char* nome;
    double versao;
    std::function<void(TNFe&)> ajustar;
    // A prefix test accepts an empty prefix, so a case with nothing to say about the start leaves
    // this empty.
    std::string inicio;
    std::vector<std::string> linhas;
    // Compared as prefixes with the case of letters kept: "E03|" does not cover "E03a|", so a
    // record id with a suffix needs an entry of its own.
    std::vector<std::string> ausentes;
};

TEST_F(FormaTXT, CasesOfTheTemplates)
{
    const auto nada = [](TNFe&) {};
    // Fourteen digits make it a CNPJ, which must give G02 and leave G02a out; the eleven digits of
    // the next adjustment make a CPF and turn the issuer's C02 into C02a.
    const auto entregaNaEmpresa = [](TNFe& n) { n.Entrega.CNPJCPF = "33000167000101"; };
    const auto emitentePessoaFisica = [](TNFe& n) { n.Emit.CNPJCPF = "12345678909"; };
    const auto semLacres = [](TNFe& n) { n.Transp.Vol[0].Lacres.Clear(); };
    // Moves the second item from IPI by rate to IPI by unit: 3 units at 0.25 give 0.75, with base
    // and rate reset. The first item keeps 10.00 at 5%, which is 0.50, so the two values tell in
    // the TXT which item a record belongs to.
    const auto segundoItemPorUnidade = [](TNFe& n) {
        TIPI& ipi = n.Det[1].Imposto.IPI;
        ipi.vBC = Amount();
        ipi.pIPI = Amount();
        ipi.qUnid = Amount::fromDouble(3);
        ipi.vUnid = Amount::fromDouble(0.25);
        ipi.vIPI = Amount::fromDouble(0.75);
    };
    // Mixes CR LF with a lone LF on purpose: each counts as one break and becomes one semicolon,
    // so the CR LF must not give two.
    const auto infCplEmLinhas = [](TNFe& n) { n.InfAdic.infCpl = "Primeira linha\r\nSegunda\nTerceira"; };
    const std::vector<Caso> casos = {
        {"1.10: header and A", 1.10, nada, "NOTA FISCAL|1\r\nA|1.10|NFe", {}, {}},
        {"2.00: header and A", 2.00, nada, "NOTA FISCAL|1\r\nA|2.00|NFe", {}, {}},
        {"3.10: A first", 3.10, nada, "A|3.10|NFe", {}, {"NOTA FISCAL"}},
        {"4.00: A first", 4.00, nada, "A|4.00|NFe", {}, {"NOTA FISCAL"}},
        {"item 3 with additional information", 4.00, nada, "", {"H|3|Lote conferido"}, {}},
        {"fields not written stay empty, a record with none is dropped", 4.00, nada, "",
         {"X26|2|||||12.500", "E02|33000167000101"}, {"E03|", "E03a|", "C02a|"}},
        {"IPITrib by rate, 3.10", 3.10, nada, "", {"O07|50|0.50", "O10|10.00|5.0000|0.50", "O11|||0.50"}, {}},
        {"IPITrib by rate, 4.00", 4.00, nada, "", {"O07|50|0.50", "O10|10.00|5.0000|0.50", "O11|||0.50"}, {}},
        {"delivery to a company, 3.10", 3.10, entregaNaEmpresa, "", {"G02|33000167000101", "GA02|33000167000101"},
         {"G02a|", "GA03|"}},
        {"delivery to a company, 4.00", 4.00, entregaNaEmpresa, "", {"G02|33000167000101", "GA02|33000167000101"},
         {"G02a|", "GA03|"}},
        {"seals, 2.00", 2.00, nada, "", {"X33|LACRE-01", "X33|LACRE-02"}, {}},
        {"seals, 3.10", 3.10, nada, "", {"X33|LACRE-01", "X33|LACRE-02"}, {}},
        {"seals, 4.00", 4.00, nada, "", {"X33|LACRE-01", "X33|LACRE-02"}, {}},
        {"no seal record without seals, 2.00", 2.00, semLacres, "", {}, {"X33|"}},
        // The first item's O11 leaves the places of qUnid and vUnid open, the second's O10 those of
        // vBC and pIPI: the next item's values stay on that item's own records.
        {"each item fills only its own records", 4.00, segundoItemPorUnidade, "",
         {"O11|3.0000|0.2500|0.75", "O10|||0.75", "O11|||0.50", "O10|10.00|5.0000|0.50"},
         {"O11|3.0000|0.2500|0.50", "O10|10.00|5.0000|0.75"}},
        {"C02a restored", 4.00, emitentePessoaFisica, "", {"C02a|12345678909"}, {"C02|", "C02A|"}},
        {"line breaks of a value keep to its line", 4.00, infCplEmLinhas, "",
         {"Z|Regime especial 123/2024|Primeira linha;Segunda;Terceira"}, {"Segunda", "Terceira"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Built anew for each case, so an adjustment such as cleared seals does not reach the next
        // one.
        TNFe nfe = notaRica(caso.versao);
        caso.ajustar(nfe);
        const std::string txt = escrever(nfe).txt;
        EXPECT_TRUE(txt.starts_with(caso.inicio)) << txt.substr(0, 80);
        const std::vector<std::string> linhas = LinhasDoTexto(txt);
        // Whole lines are compared, so a missing or an extra field separator fails the case just
        // as a wrong value does.
        for (const std::string& esperada : caso.linhas)
            EXPECT_NE(std::find(linhas.begin(), linhas.end(), esperada), linhas.end()) << esperada << "\n" << txt;
        for (const std::string& ausente : caso.ausentes)
            for (const std::string& linha : linhas)
                EXPECT_FALSE(linha.starts_with(ausente)) << linha;
    }
}

}  // namespace
}  // namespace qvx::test
