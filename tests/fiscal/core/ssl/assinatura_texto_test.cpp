// Signing on the text against signing on the parsed tree: for the documents the writers
// produce (the golden files, events, values with markup characters and accents, the shapes a
// tag may take) the text path gives the tree path's bytes, and the result verifies with the
// xmlsec1 command and with our own verifier; any other text is declined and signed, or
// refused, on the tree exactly as before. The tree path's own canonical bytes of a plain tree
// are libxml2's C14N.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "fiscal/core/ssl/assinatura_perfil_fiscal.h"
#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/ssl/dfe_ssl_xmlsign_libxml2.h"
#include "fiscal/core/xml/xml_seguro.h"
#include "ssl_test_tools.h"
#include "support/nfce_sample.h"

namespace qvx {
namespace {

using test::trocar;

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
// Its length is also used to cut the declaration off the text path's result before comparing with
// the facade, so it must match byte for byte what that path writes, even when the document came
// with "utf-8" in lower case.
const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Returns an empty text when the file cannot be opened. The signing test asserts that no document
// is empty, so a missing golden file shows up there and not as a strange signature. Binary mode
// keeps the bytes as they are on disk.
std::string lerArquivo(const std::filesystem::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

// A golden file as the writer writes it: each line's indentation and line break removed, and
// the QR-code supplement and the signature of a signed one left out.
std::string semIdentacao(const std::filesystem::path& caminho)
{
    std::istringstream linhas(lerArquivo(caminho));
    std::string texto;
    // True from the line of the supplement to the line that closes the signature. The opening is
    // tested before the line is appended and the closing after it, so both of those lines are left
    // out as well. The tests look at the start of a line, so these tags must each begin one.
    bool fora = false;
    for (std::string linha; std::getline(linhas, linha);) {
        // A line of blanks only has no first character: find_first_not_of gives npos, and substr
        // would throw on it, hence the empty text instead.
        const auto inicio = linha.find_first_not_of(" \r");
        const std::string conteudo = inicio == std::string::npos ? std::string() : linha.substr(inicio);
        if (conteudo.starts_with("<infNFeSupl>"))
            fora = true;
        if (!fora)
            texto += conteudo;
        if (conteudo.starts_with("</Signature>"))
            fora = false;
    }
    return texto;
}

// One document to sign. docElement is the element that receives the signature and infElement the
// one with the identifier that is signed; they are the same when the signature goes inside the
// signed element. The defaults fit an invoice, so the rows name only what differs.
struct Documento {
    std::string nome;
    std::string xml;
    std::string docElement = "NFe";
    std::string infElement = "infNFe";
    TSSLDgst digest = dgstSHA1;
};

// Documents that the text path must accept; a row it declines fails the test. The canonical-bytes
// test also takes the row at index 9, the one whose signature goes inside the signed element, so
// new rows belong after it or that index must change too.
std::vector<Documento> documentosDoTexto()
{
    const std::string nfce = test::nfceSample();
    const std::string infCpl = "<infCpl>Obrigado pela preferência &amp; volte sempre</infCpl>";
    std::vector<Documento> d = {
        {"NFC-e", nfce},
        {"NFC-e em SHA-256", nfce, "NFe", "infNFe", dgstSHA256},
        {"com a declaração", kDeclaracao + nfce},
        {"declaração em minúsculas e branco antes da raiz", "<?xml version=\"1.0\" encoding=\"utf-8\"?> " + nfce},
        {"texto com & < > aspas apóstrofos e acentos",
         trocar(trocar(nfce, infCpl,
                       "<infCpl>Pão &amp; café &lt;grátis&gt; &quot;já&quot; d&#39;água &apos;x&apos; \"raw\" 'raw' "
                       "5 > 3 ] ]] &#233;&#xE9;&#x1F600; &#13; tab\tfim &#9;</infCpl>"),
                "<xProd>PRODUTO DE TESTE NÚMERO 1", "<xProd>TV 32\" D'ÁGUA &amp; &lt;CIA&gt;")},
        {"atributos com escapes, blanks e fora de ordem",
         trocar(nfce, "<det nItem=\"1\">",
                "<det nItem=\"1\" b=\"x &amp; y &lt; z &quot;q&quot; &gt; > 'a' &#39;\" a=\"tab\tfim &#9;&#10;&#13;\">")},
        {"elementos vazios e brancos nas etiquetas",
         trocar(nfce, "<infAdic>",
                "<infAdic>  <vazio></vazio><curto/><curto2 /><com  z = \"1\"  a=\"2\" >t</com >\t")},
        {"namespaces redundantes, outros e vazios",
         trocar(nfce, "<infAdic>",
                "<infAdic><a xmlns=\"" + kNs + "\">1</a><b xmlns=\"urn:outro\"><c>2</c><d xmlns=\"\">3</d>"
                "<e xmlns=\"urn:outro\">4</e></b><f xmlns=\"\"><g xmlns=\"" + kNs + "\">5</g></f>")},
        {"namespace herdado de fora do documento", "<lote xmlns=\"urn:lote\" n=\"1\">" +
                                                       trocar(nfce, "<infNFe ", "<infNFe xmlns=\"" + kNs + "\" ") +
                                                       "</lote>"},
        {"assinatura dentro do elemento assinado",
         "<evento xmlns=\"" + kNs + "\" versao=\"1.00\"><infEvento Id=\"ID110111\"><cOrgao>35</cOrgao><xJust>"
         "Cancelamento por erro de digitação</xJust></infEvento></evento>",
         "infEvento", "infEvento"},
        {"inutilização",
         "<inutNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><infInut Id=\"ID35241122233300018155001000000001000000010\">"
         "<tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ>"
         "<mod>55</mod><serie>1</serie><nNFIni>1</nNFIni><nNFFin>10</nNFFin><xJust>Falha no sistema &amp; na rede"
         "</xJust></infInut></inutNFe>",
         "inutNFe", "infInut"},
    };
    const std::filesystem::path nfe = QVX_GOLDEN_NFE_DIR;
    // These files are indented for reading and go through semIdentacao. The event files below are
    // taken byte for byte, and are signed at evento with the identifier on infEvento.
    for (const char* nome : {"nfe_400", "nfe_310", "nfe_200", "nfce_400"})
        d.push_back({std::string("golden ") + nome, semIdentacao(nfe / (std::string(nome) + ".xml"))});
    const std::filesystem::path eventos = QVX_GOLDEN_EVENTOS_DIR;
    for (const char* nome : {"cancelamento", "cancsubst", "cce", "epec55", "epec65", "manifestacao"})
        d.push_back({std::string("evento ") + nome, lerArquivo(eventos / (std::string(nome) + ".xml")), "evento",
                     "infEvento"});
    return d;
}

// Gives three ways to sign the same document: the text path, the tree path and the facade that
// callers use. The tests compare their results as plain strings. The digest is a setting of the
// ssl object and stays from one document to the next, so each loop sets it before signing.
class AssinaturaNoTexto : public ::testing::Test {
protected:
    std::unique_ptr<TDFeSSL> ssl = test::facadeComCertificado();

    // The two paths are methods of the libxml2 signer and not of the type that the facade returns,
    // hence the cast. Another signer in its place raises here with a clear message instead of
    // ending in a null dereference.
    TDFeSSLXmlSignLibXml2& assinador()
    {
        auto* classe = dynamic_cast<TDFeSSLXmlSignLibXml2*>(ssl->SSLXmlSignClass());
        if (classe == nullptr)
            throw std::runtime_error("assinador libxml2 ausente");
        return *classe;
    }

    // An empty optional means that the text path declined, which is an ordinary answer and not an
    // error. This path is not told the signed element's name, unlike the two below.
    std::optional<std::string> noTexto(const std::string& xml, const std::string& docElement,
                                       const std::string& IdSignature = {})
    {
        return assinador().AssinarNoTexto(xml, docElement, {}, IdSignature, {});
    }

    // The tree path's text, or its error as "erro: <message>".
    std::string naArvore(const std::string& xml, const std::string& docElement, const std::string& infElement,
                         const std::string& IdSignature = {})
    {
        // Turning the error into text lets a refused document be compared like a signed one: two
        // paths agree if they give the same bytes or fail with the same message.
        try {
            return assinador().AssinarNaArvore(xml, docElement, infElement, {}, {}, IdSignature, {});
        } catch (const std::exception& e) {
            return std::string("erro: ") + e.what();
        }
    }

    // Uses the same error prefix as naArvore, so the two results can be compared directly whether
    // the document was signed or refused.
    std::string pelaFachada(const std::string& xml, const std::string& docElement, const std::string& infElement,
                            const std::string& IdSignature = {})
    {
        try {
            return ssl->Assinar(xml, docElement, infElement, {}, {}, IdSignature);
        } catch (const std::exception& e) {
            return std::string("erro: ") + e.what();
        }
    }
};

TEST_F(AssinaturaNoTexto, GivesTheTreePathsBytesAndBothJudgesVerifyThem)
{
    for (const auto& d : documentosDoTexto()) {
        SCOPED_TRACE(d.nome);
        ASSERT_FALSE(d.xml.empty());
        ssl->SetSSLDgst(d.digest);
        const auto texto = noTexto(d.xml, d.docElement);
        // Must stop the test on a declined document, since the lines below dereference the result.
        ASSERT_TRUE(texto.has_value()) << d.xml;
        // Byte equality with the tree path is the main claim; the two verifications after it show
        // that these shared bytes are also a correct signature, and not the same mistake made
        // twice.
        EXPECT_EQ(*texto, naArvore(d.xml, d.docElement, d.infElement));
        std::string saida;
        EXPECT_EQ(test::xmlsec1Verify(*texto, d.infElement, &saida), 0) << saida << "\n" << *texto;
        // Our verifier looks for the signature beside the element it names, or anywhere.
        std::string msg;
        EXPECT_TRUE(ssl->VerificarAssinatura(*texto, msg, d.docElement == d.infElement ? "" : d.infElement)) << msg;
        // The facade takes the same bytes (and gives the declaration back as it was).
        EXPECT_EQ(pelaFachada(d.xml, d.docElement, d.infElement),
                  d.xml.starts_with("<?xml") ? d.xml.substr(0, d.xml.find("?>") + 2) + texto->substr(kDeclaracao.size())
                                             : *texto);
    }
}

// Each row changes one thing that takes the document out of the plain shape. Some of the results
// are still good XML that the tree can sign, such as a comment or a CDATA section, and others are
// malformed, so the outcome is not written in the table: the tree path's answer is the expected
// one.
TEST_F(AssinaturaNoTexto, DeclinesWhatItDoesNotMakeExactlyAndTheTreeSignsOrRefusesAsBefore)
{
    const std::string nfce = test::nfceSample(2);
    // The text searched for is 7 characters long, so the 44 digits of the access key start right
    // after it. The rows need the key to repeat, remove or refer to the document's own identifier.
    const std::string chave = nfce.substr(nfce.find("Id=\"NFe") + 7, 44);
    const std::string infAdic = "<infAdic>";
    // The last two rows leave the document plain and change only the request, SHA-512 in one and
    // an identifier for the signature in the other. They show that the text path declines because
    // of its parameters too.
    const struct {
        const char* caso;
        std::string xml;
        std::string docElement = "NFe";
        std::string infElement = "infNFe";
        std::string IdSignature = {};
        TSSLDgst digest = dgstSHA1;
    } casos[] = {
        {"comentário", trocar(nfce, infAdic, infAdic + "<!-- obs -->")},
        {"CDATA", trocar(nfce, infAdic, infAdic + "<obs><![CDATA[a & b]]></obs>")},
        {"instrução de processamento", trocar(nfce, infAdic, infAdic + "<?pi x?>")},
        {"DTD", "<!DOCTYPE NFe>" + nfce},
        {"elemento com prefixo", trocar(nfce, infAdic, infAdic + "<x:a xmlns:x=\"urn:x\">1</x:a>")},
        {"atributo com prefixo", trocar(nfce, "<infCpl>", "<infCpl xml:lang=\"pt\">")},
        {"acento em atributo", trocar(nfce, "<det nItem=\"1\">", "<det nItem=\"1\" obs=\"ação\">")},
        {"declaração standalone", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + nfce},
        {"declaração ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + nfce},
        {"branco antes da raiz", " " + nfce},
        {"texto depois da raiz", nfce + "x"},
        {"aspas simples", trocar(nfce, "<det nItem=\"1\">", "<det nItem='1'>")},
        {"modelo da assinatura já no texto",
         trocar(nfce, "</infNFe></NFe>",
                "</infNFe>" + SignatureElement("NFe" + chave, true) + "</NFe>")},
        {"identificador repetido no elemento assinado", trocar(nfce, infAdic, "<infAdic Id=\"NFe" + chave + "\">")},
        {"outro identificador repetido",
         trocar(trocar(nfce, "<ide>", "<ide Id=\"X1\">"), "<emit>", "<emit Id=\"X1\">")},
        {"identificador com entidade", trocar(nfce, "<ide>", "<ide Id=\"a&amp;b\">")},
        {"sem identificador", trocar(nfce, " Id=\"NFe" + chave + "\"", "")},
        {"]]> no texto", trocar(nfce, "<infCpl>", "<infCpl>a]]>b")},
        {"UTF-8 inválido", trocar(nfce, "<infCpl>", "<infCpl>\xC3(\xFF")},
        {"caractere de controle", trocar(nfce, "<infCpl>", "<infCpl>\x01")},
        {"referência a caractere proibido", trocar(nfce, "<infCpl>", "<infCpl>&#1;")},
        {"referência longa que daria um caractere", trocar(nfce, "<infCpl>", "<infCpl>&#x100000041;")},
        {"entidade não declarada", trocar(nfce, "<infCpl>", "<infCpl>&nbsp;")},
        {"& solto", trocar(nfce, "<infCpl>", "<infCpl>a & b")},
        {"< em atributo", trocar(nfce, "<det nItem=\"1\">", "<det nItem=\"1\" a=\"<\">")},
        {"atributo repetido", trocar(nfce, "<det nItem=\"1\">", "<det nItem=\"1\" nItem=\"2\">")},
        {"elemento sem fim", trocar(nfce, "</infAdic>", "")},
        {"fim trocado", trocar(nfce, "</infAdic>", "</infadic>")},
        {"elemento da assinatura vazio", "<evento xmlns=\"" + kNs + "\"><infEvento Id=\"ID1\"/></evento>", "infEvento",
         "infEvento"},
        {"elemento da assinatura ausente", nfce, "evento", "infEvento"},
        {"SHA-512", nfce, "NFe", "infNFe", {}, dgstSHA512},
        {"identificador da assinatura", nfce, "NFe", "infNFe", " Id=\"Assinatura1\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ssl->SetSSLDgst(c.digest);
        EXPECT_FALSE(noTexto(c.xml, c.docElement, c.IdSignature).has_value());
        const std::string arvore = naArvore(c.xml, c.docElement, c.infElement, c.IdSignature);
        const std::string fachada = pelaFachada(c.xml, c.docElement, c.infElement, c.IdSignature);
        // The facade keeps the caller's declaration while the tree path writes its own, so with a
        // declaration the two are compared from its closing mark on. An error text holds no
        // declaration and is compared whole.
        if (c.xml.starts_with("<?xml") && !arvore.starts_with("erro: "))
            EXPECT_EQ(fachada.substr(fachada.find("?>")), arvore.substr(arvore.find("?>")));
        else
            EXPECT_EQ(fachada, arvore);
    }
}

// Documents changed at random by the pieces that a text in the plain shape may hold and the
// ones it may not: contents after the end of a tag, attributes before it, now and then
// anywhere, all behind the signed element's start tag so that most keep their identifier.
std::vector<std::string> alterados(const std::string& base, int quantos)
{
    // Mixes pieces that are harmless in the plain shape, such as "&amp;" or an empty element, with
    // ones that break it or the XML itself, such as a comment, a lone "&" or a byte that is not
    // UTF-8.
    const std::vector<std::string> conteudos = {
        "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#39;", "&#233;", "&#xE9;", "&#13;", "&#10;", "&#9;", ">",
        "\"", "'", "\t", " ", "é", "ç", "]]>", "]]", "<x/>", "<x></x>", "<y a=\"1\" b=\"2\">t</y>",
        "<z b=\"&amp;\" a=\"&#9;\"/>", "<w xmlns=\"urn:w\">1<u>2</u></w>", "<v xmlns=\"\">2</v>", "<!-- c -->",
        "<![CDATA[c]]>", "&", "<", "\xE9", "<Signature/>", "<a Id=\"X\"/>",
    };
    // Meant to stand just before the end of a tag. "/" turns a start tag into an empty element and
    // leaves its end tag without a partner; the others add attributes, namespaces or blanks.
    const std::vector<std::string> atributos = {
        " a=\"1\"", " z=\"&lt;&amp;&quot;>\"", " b = \"\t\"", " xmlns=\"urn:a\"", " xmlns=\"\"", "  ", "/",
        " Id=\"NFe1\"", " a='1'", " x:a=\"1\"", " c=\"ã\"",
    };
    // The fixed seed gives the same documents on each run, so a failure can be repeated. The
    // remainder is taken by hand because the generator's sequence is fixed by the standard, while
    // the results of the library's distributions are not.
    std::mt19937 gerador(20261216);
    const auto sorteio = [&](std::size_t n) { return static_cast<std::size_t>(gerador() % n); };
    std::vector<std::string> documentos;
    for (int d = 0; d < quantos; ++d) {
        std::string xml = base;
        // One to three changes for each document, so that some also show how two pieces act
        // together, such as an attribute added to an element that was itself just inserted.
        const std::size_t trocas = 1 + sorteio(3);
        for (std::size_t t = 0; t < trocas; ++t) {
            const std::size_t inicio = xml.find("<ide>");
            std::size_t pos = inicio + sorteio(xml.size() - inicio);
            const std::size_t jeito = sorteio(4);
            // Values 0 and 1 put a content after the next ">", 2 puts an attribute before it, and
            // 3 puts a content at the drawn position, even inside a name. With "<cUF>35" and the
            // position at "<", the ">" is at offset 4: a content goes in at 5 and an attribute at
            // 4.
            if (jeito < 3) {
                const std::size_t fimDeEtiqueta = xml.find('>', pos);
                if (fimDeEtiqueta != std::string::npos)
                    pos = fimDeEtiqueta + (jeito == 2 ? 0 : 1);
            }
            xml.insert(pos, jeito == 2 ? atributos[sorteio(atributos.size())] : conteudos[sorteio(conteudos.size())]);
        }
        documentos.push_back(std::move(xml));
    }
    return documentos;
}

// Whatever the text path signs, the tree path signs to the same bytes.
TEST_F(AssinaturaNoTexto, WhatTheTextPathSignsTheTreeSignsToTheSameBytes)
{
    const auto documentos = alterados(test::nfceSample(2), 300);
    // Counts the documents that the text path really signed. Without the limit at the end, a path
    // that declined everything would pass; with 300 documents more than 75 must be signed.
    std::size_t peloTexto = 0;
    for (const auto& xml : documentos) {
        SCOPED_TRACE(xml);
        std::optional<std::string> texto;
        // The text path may raise instead of declining. That is allowed only where the tree path
        // fails too, and with the same message.
        try {
            texto = noTexto(xml, "NFe");
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string("erro: ") + e.what(), naArvore(xml, "NFe", "infNFe"));
            continue;
        }
        if (!texto)
            continue;
        ++peloTexto;
        EXPECT_EQ(*texto, naArvore(xml, "NFe", "infNFe"));
    }
    // The changes leave a fair share of the texts in the plain shape.
    EXPECT_GT(peloTexto, documentos.size() / 4);
}

// The tree path canonicalises a plain tree itself: its bytes are libxml2's C14N, for every
// element of the documents of the table and of the changed ones, with and without the
// signature its element holds.
TEST(ArvoreSimples, CanonicalBytesAreLibxml2sC14N)
{
    // The generator starts from the same seed on each call, so for the same base text these are
    // the first 150 documents of the test above. A difference found in one test can be looked up
    // in the other.
    std::vector<std::string> documentos = alterados(test::nfceSample(2), 150);
    for (const auto& d : documentosDoTexto())
        documentos.push_back(d.xml);
    auto ssl = test::facadeComCertificado();
    // The other documents carry no real signature yet. These two add one in each position, beside
    // the signed element and inside it, so that leaving it out is tried with both.
    documentos.push_back(ssl->Assinar(test::nfceSample(2), "NFe", "infNFe"));
    documentos.push_back(ssl->Assinar(documentosDoTexto()[9].xml, "infEvento", "infEvento"));
    std::size_t simples = 0;
    std::size_t elementos = 0;
    for (const auto& xml : documentos) {
        std::string erro;
        XmlDocPtr doc = LerXmlSeguro(xml, erro);
        // Many changed documents are no longer well-formed and give no tree, so there is nothing
        // to compare.
        if (!doc)
            continue;
        SCOPED_TRACE(xml);
        std::vector<xmlNode*> todos;
        // Walks the tree with a stack of its own and gathers the elements first, because the
        // signature has to be known before any of them is compared. The order of the visit does
        // not matter.
        std::vector<xmlNode*> pilha{xmlDocGetRootElement(doc.get())};
        xmlNode* assinatura = nullptr;
        while (!pilha.empty()) {
            xmlNode* no = pilha.back();
            pilha.pop_back();
            todos.push_back(no);
            if (std::string_view(reinterpret_cast<const char*>(no->name)) == "Signature")
                assinatura = no;
            // Only elements are starting points for the comparison. Text, comments and other nodes
            // are covered as contents of the element that holds them.
            for (xmlNode* filho = no->children; filho; filho = filho->next)
                if (filho->type == XML_ELEMENT_NODE)
                    pilha.push_back(filho);
        }
        for (xmlNode* no : todos) {
            for (xmlNode* excluido : {static_cast<xmlNode*>(nullptr), assinatura}) {
                // Once a signature was found, the null entry is passed over and the other elements
                // are compared with the signature left out. The signature itself is skipped, since
                // it cannot be both the element written and the one excluded.
                if (no == excluido || (excluido == nullptr && assinatura != nullptr))
                    continue;
                std::string nosso;
                ++elementos;
                // False means that the tree is not plain enough for the short way. That is no
                // failure, but the element was already counted, so it weighs against the share
                // required at the end.
                if (!CanonizarSimples(no, excluido, nosso))
                    continue;
                ++simples;
                // ASSERT ends the test at the first difference, since one wrong byte would usually
                // come back in all the enclosing elements and drown the one that matters.
                ASSERT_EQ(nosso, CanonizarComLibXml2(doc.get(), no, excluido)) << reinterpret_cast<const char*>(no->name);
            }
        }
    }
    // More than half of the comparisons must have gone the short way, or the equality above would
    // have been checked on too few elements to mean much.
    EXPECT_GT(simples, elementos / 2);
}

}  // namespace
}  // namespace qvx
