// Only what the signature covers is read. Every file is made from one genuine signed document
// as a forger would (a signature of his own over the whole NFe beside the genuine one, a
// reference hidden where the verifier used to look, methods outside the fiscal profile,
// namespace tricks, parser limits) and goes through the import screen on the real database:
// refused at once with its reason in Portuguese and nothing written, while the genuine file is
// imported with the document's figures.


#include "fiscal/nfe/xml/partes_nfe.h"
#include "fornecedor_documentos.h"
#include "platform/ao_lado.h"
#include "shell/printing/progresso_ao_lado.h"
#include "support/eventos_ate.h"
#include "support/scripted_modal.h"

namespace qvx::test {
namespace {

// The cases also search for this exact text: "nfeProc de outro namespace" replaces it after the
// root's versao attribute, so it must match what processado writes or trocado throws.
const std::string kNsNFe = "http://www.portalfiscal.inf.br/nfe";

// `texto` with the first `de` replaced by `para`.
std::string trocado(std::string texto, const std::string& de, const std::string& para)
{
    const std::size_t onde = texto.find(de);
    // A search text that does not occur stops the test and names itself. Otherwise a change in how
    // the documents are generated would surface only as a bare out_of_range from replace, with no
    // hint of which case went stale.
    if (onde == std::string::npos)
        throw std::runtime_error("sem " + de);
    return texto.replace(onde, de.size(), para);
}


// `assinatura` with its Reference's URI set to `uri`.
std::string comURI(std::string assinatura, const std::string& uri)
{
    // The 5 skips the characters of URI=" so that inicio is the first character of the value, and
    // the next quote ends it. For "#NFe" plus a 44-digit key, 48 characters are replaced; an empty
    // uri leaves URI="". The signature passed in must carry a Reference with a URI, and the first
    // one found is the one changed.
    const std::size_t inicio = assinatura.find("URI=\"") + 5;
    return assinatura.replace(inicio, assinatura.find('"', inicio) - inicio, uri);
}

// Cuts from the first `de` to the first `ate` after it, both included: with "<infNFe" and
// "</infNFe>" the result is the whole element with its tags. Both texts must occur in `texto`.
std::string entre(const std::string& texto, const std::string& de, const std::string& ate)
{
    const std::size_t inicio = texto.find(de);
    return texto.substr(inicio, texto.find(ate, inicio) + ate.size() - inicio);
}

class SomenteVerificado : public FornecedorConfiavel {
protected:
    // The authority's protocol of `a`, signed with its own certificate (another company's here).
    std::string protocoloAssinado(const Assinado& a)
    {
        // The certificate stays set on the shared component after the return. The tests that call
        // this therefore make all their other signed documents first.
        nfe->Configuracoes().Certificados().SetArquivoPFX(Certificados::instance().p12("outra"));
        // Inside nfeProc the protocol inherits the NF-e namespace from its parent. Signed on its
        // own it has to declare it, or the element would be signed in no namespace and would
        // differ from the one later embedded.
        std::string assinado = nfe->SSL().Assinar(trocado(a.protocolo, " versao=", " xmlns=\"" + kNsNFe + "\" versao="),
                                                  "protNFe", "infProt");
        // Whatever the signer puts before the element goes, since the result is embedded in the
        // middle of another document, where an XML declaration would be malformed.
        return assinado.erase(0, assinado.find("<protNFe"));
    }
};

TEST_F(SomenteVerificado, EveryForgeryIsRefusedAtOnceWithItsReasonAndTheGenuineFileIsImported)
{
    cadastros();
    const Assinado bom = assinado({.numero = 100});
    // The digest is a setting of the component and not of one document, so it is switched for
    // number 101 and put back at once; the self-made document further down is then signed with
    // SHA-1 like the first.
    nfe->SSL().SetSSLDgst(dgstSHA256);
    const Assinado sha256 = assinado({.numero = 101});
    nfe->SSL().SetSSLDgst(dgstSHA1);
    // Proves that the switch took effect. Without it the SHA-256 case could pass on a second SHA-1
    // document.
    ASSERT_NE(sha256.nfe.find("xmldsig-more#rsa-sha256"), std::string::npos);

    const std::string id = "NFe" + bom.chave;
    // Lifted character for character from bom.nfe, because comAssinatura finds it there by its
    // full text.
    const std::string assinatura = entre(bom.nfe, "<Signature", "</Signature>");
    // the forger's document: item 1 raised to 1 000 units at 50,00, the Id kept, signed whole
    // (URI="") by a self-made certificate, the supplier's genuine signature beside it
    std::string infForjado = entre(bom.nfe, "<infNFe", "</infNFe>");
    // The inner call sets the quantity and the outer one the unit price. The Id attribute is not
    // touched, so the genuine signature's URI still names this element.
    infForjado = comValor(comValor(infForjado, "qCom", "1000.0000"), "vUnCom", "50.0000000000");
    // Same number as the genuine document but signed with the "propria" certificate; only its
    // Signature element is used.
    const Assinado proprio = assinado({.certificado = "propria", .numero = 100});
    const std::string doForjador = comURI(entre(proprio.nfe, "<Signature", "</Signature>"), "");
    const std::string abreNFe = "<NFe xmlns=\"" + kNsNFe + "\">";
    // Carries the right Id and the genuine DigestValue, so code that looked for a Reference
    // anywhere in the signature would find one that seems to match. The cases put it in an Object,
    // in KeyInfo, in a Transform and at the end of SignedInfo.
    const std::string referenciaEscondida = "<Reference URI=\"#" + id + "\"><DigestValue>" + bom.digest +
                                            "</DigestValue></Reference>";

    // Two ways to build a variant: nfeCom wraps the altered infNFe with the signatures given,
    // while comAssinatura keeps the genuine infNFe and replaces just its signature. With the
    // second, a refusal can come only from the signature's own shape.
    const auto nfeCom = [&](const std::string& signatures) { return abreNFe + infForjado + signatures + "</NFe>"; };
    const auto comAssinatura = [&](const std::string& outra) { return trocado(bom.nfe, assinatura, outra); };

    // The two prefixes tell the stages apart: legivel opens the refusals about what the document
    // contains or how it is signed, malFormado those about the XML itself, such as limits, DTD,
    // entities and encoding.
    const QString legivel = kFalhaCarregarXML + QStringLiteral("XML não é de uma NF-e legível: ");
    const QString malFormado = kFalhaCarregarXML + QStringLiteral("XML da NF-e mal formado: ");
    const QString duas = legivel + QStringLiteral(
        "O arquivo traz mais de uma assinatura (Signature) na NF-e: só é aceita a assinatura do grupo infNFe");
    const QString fora =
        legivel + QStringLiteral("A assinatura do documento está fora do padrão das assinaturas fiscais: ");

    std::string aninhado;
    // Each turn wraps the text once more, which gives 300 nested elements around nothing, far
    // above the 32 levels quoted in the expected refusal.
    for (int i = 0; i < 300; ++i)
        aninhado = "<a>" + aninhado + "</a>";

    struct Caso {
        const char* nome;
        // The complete file content, written as it stands, so a case can hold bytes that are not
        // valid UTF-8 or text that is not XML at all.
        std::string texto;
        QString recusa;  // empty: imported, asked only to confirm
    };
    // The four genuine files come first and show that the strict checks still let real variations
    // through: SHA-256, a signed protocol and an extra namespace declaration on the root. Each
    // later case changes one thing and expects the full text of one refusal.
    const Caso casos[] = {
        {"genuíno", processado(bom.nfe, bom.protocolo), {}},
        {"genuíno SHA-256", processado(sha256.nfe, sha256.protocolo), {}},
        {"genuíno com protocolo assinado", processado(bom.nfe, protocoloAssinado(bom)), {}},
        {"genuíno que declara o namespace schema-instance",
         trocado(processado(bom.nfe, bom.protocolo), "<nfeProc versao=\"4.00\"",
                 "<nfeProc xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" versao=\"4.00\""),
         {}},
        {"assinatura do forjador depois da genuína", processado(nfeCom(assinatura + doForjador), bom.protocolo), duas},
        {"assinatura do forjador antes da genuína", processado(nfeCom(doForjador + assinatura), bom.protocolo), duas},
        {"assinatura do forjador noutro namespace",
         processado(nfeCom(trocado(doForjador, "xmldsig#\"", "outro#\"") + assinatura), bom.protocolo), duas},
        {"assinatura genuína dentro da do forjador",
         processado(nfeCom(trocado(doForjador, "</Signature>", "<Object>" + assinatura + "</Object></Signature>")),
                    bom.protocolo),
         duas},
        {"referência ao infNFe num Object",
         processado(comAssinatura(trocado(assinatura, "</Signature>", "<Object>" + referenciaEscondida + "</Object></Signature>")),
                    bom.protocolo),
         fora + "o certificado (KeyInfo) ou outro elemento após SignatureValue não é o do leiaute"},
        {"referência ao infNFe no KeyInfo",
         processado(comAssinatura(trocado(assinatura, "</X509Data>", "</X509Data>" + referenciaEscondida)), bom.protocolo),
         fora + "o certificado (KeyInfo) ou outro elemento após SignatureValue não é o do leiaute"},
        {"referência ao infNFe numa transformação",
         processado(comAssinatura(trocado(assinatura, "enveloped-signature\"/>",
                                          "enveloped-signature\">" + referenciaEscondida + "</Transform>")),
                    bom.protocolo),
         fora + "as transformações (Transforms) não são exatamente enveloped-signature e C14N"},
        {"duas referências",
         processado(comAssinatura(trocado(assinatura, "</SignedInfo>", referenciaEscondida + "</SignedInfo>")), bom.protocolo),
         fora + "SignedInfo não traz exatamente uma referência (Reference) e nada mais"},
        {"URI vazia", processado(nfeCom(comURI(assinatura, "")), bom.protocolo),
         fora + "a referência (Reference) não aponta para um grupo pelo seu Id (URI=\"#Id\")"},
        {"URI só #", processado(comAssinatura(comURI(assinatura, "#")), bom.protocolo),
         fora + "a referência (Reference) não aponta para um grupo pelo seu Id (URI=\"#Id\")"},
        {"referência a nada do arquivo",
         processado(comAssinatura(comURI(assinatura, "#NFe0")), bom.protocolo),
         legivel + "A assinatura não se refere ao elemento infNFe: a sua referência (URI=\"#NFe0\") não aponta "
                   "para nenhum elemento do documento"},
        {"transformação exclusiva",
         processado(comAssinatura(trocado(assinatura, "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"",
                                          "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"")),
                    bom.protocolo),
         fora + "as transformações (Transforms) não são exatamente enveloped-signature e C14N"},
        {"método RSA-SHA512",
         processado(comAssinatura(trocado(assinatura, "xmldsig#rsa-sha1", "xmldsig-more#rsa-sha512")), bom.protocolo),
         fora + "o método de assinatura (SignatureMethod) não é RSA-SHA1 nem RSA-SHA256"},
        {"resumo MD5", processado(comAssinatura(trocado(assinatura, "xmldsig#sha1", "xmldsig-more#md5")), bom.protocolo),
         fora + "o método de resumo (DigestMethod) não é SHA-1 nem SHA-256"},
        {"namespace com &amp;",
         processado(trocado(bom.nfe, "<NFe xmlns=", "<NFe xmlns:x=\"urn:a&amp;b\" xmlns="), bom.protocolo),
         legivel + "O arquivo declara um namespace cujo nome tem caracteres que pedem escape (&, <, aspas), o que uma "
                   "NF-e não tem"},
        {"namespace com &#60;",
         processado(trocado(bom.nfe, "<NFe xmlns=", "<NFe xmlns:x=\"urn:a&#60;b\" xmlns="), bom.protocolo),
         legivel + "O arquivo declara um namespace cujo nome tem caracteres que pedem escape (&, <, aspas), o que uma "
                   "NF-e não tem"},
        {"raiz desconhecida com NF-e e protocolo",
         kDeclaracao + "<lote xmlns=\"" + kNsNFe + "\">" + bom.nfe + bom.protocolo + "</lote>",
         legivel + "O arquivo não é uma NF-e: o elemento principal não é NFe nem nfeProc do namespace da NF-e"},
        {"nfeProc de outro namespace",
         trocado(processado(bom.nfe, bom.protocolo), "<nfeProc versao=\"4.00\" xmlns=\"" + kNsNFe,
                 "<nfeProc versao=\"4.00\" xmlns=\"urn:outro"),
         legivel + "O arquivo não é uma NF-e: o elemento principal não é NFe nem nfeProc do namespace da NF-e"},
        {"protocolo de outro namespace",
         processado(bom.nfe, trocado(bom.protocolo, "<protNFe versao", "<protNFe xmlns=\"urn:outro\" versao")),
         legivel + "O elemento protNFe do arquivo não é do namespace da NF-e"},
        {"80.000 atributos no protocolo",
         processado(bom.nfe, [&] {
             std::string atributos;
             // Every name is different (a0 to a79999). A repeated attribute name is an XML error
             // in itself and would be refused for that instead of for the count.
             for (int i = 0; i < 80000; ++i)
                 atributos += " a" + std::to_string(i) + "=\"\"";
             return trocado(bom.protocolo, "<protNFe versao=\"4.00\"", "<protNFe versao=\"4.00\"" + atributos);
         }()),
         malFormado + "um elemento do arquivo tem mais atributos do que um documento fiscal tem (mais de 8)"},
        {"DTD com entidades em laço",
         "<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>" +
             processado(bom.nfe, bom.protocolo).substr(kDeclaracao.size()),
         malFormado + "o arquivo traz uma DTD (<!DOCTYPE>) ou declarações de entidades, que um documento fiscal não tem"},
        {"entidade não declarada", processado(trocado(bom.nfe, "<xProd>", "<xProd>&copia;"), bom.protocolo),
         malFormado + "o arquivo usa entidades (&nome;) ou uma DTD, que um documento fiscal não tem"},
        {"300 níveis", processado(trocado(bom.nfe, "<xProd>", "<xProd>" + aninhado), bom.protocolo),
         malFormado + "o arquivo tem elementos aninhados além do que um documento fiscal tem (mais de 32 níveis)"},
        {"texto em Latin-1", processado(trocado(bom.nfe, "<xProd>", "<xProd>CAF\xC9 "), bom.protocolo),
         malFormado + "o texto do arquivo não está em UTF-8"},
        {"não é XML", "isto não é uma nota", malFormado + "o arquivo está vazio ou não começa por um elemento XML"},
    };

    // Gives each case a file of its own, verificado1.xml onwards, in table order.
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string caminho = arquivoTexto("verificado" + std::to_string(++numero) + ".xml", caso.texto);
        // Taken before the import so that a refused file can be shown to have left the row counts
        // as they were.
        const QString antes = contagens();
        // Starts at 0 so that the 1 expected after an import can only have been set by this call.
        int tag = 0;
        // A hostile file is refused before it is parsed at length: each refusal's text is the
        // check's that runs ahead of the parser, so the text itself says which refused it.
        const QStringList textos = importaNaTela(caminho, {PromptAnswer::Sim, PromptAnswer::Sim}, &tag);
        if (caso.recusa.isEmpty()) {
            // The whole list is compared, so an extra, absent or reordered prompt fails too. The
            // two Sim answers given above serve the first two prompts.
            EXPECT_EQ(textos, (QStringList{kSemConsulta, kConfirma, QStringLiteral("Nota importada com sucesso!")}));
            EXPECT_EQ(tag, 1);
            EXPECT_EQ(registrado(), kGenuino);
            // Three of the genuine cases carry the same document 100, so what one imported is
            // removed before the next is tried.
            apagaImportadas();
        } else {
            // A single text means the refusal is the only thing shown: the user is not asked to
            // confirm anything first.
            EXPECT_EQ(textos, QStringList{caso.recusa});
            EXPECT_EQ(contagens(), antes);
        }
    }
}

// The file is read beside the window under the progress dialog the window owns; cancelled, the
// screen keeps the document it showed.
TEST_F(SomenteVerificado, TheFileIsReadBesideTheWindowAndACancelLeavesTheScreenAsItWas)
{
    const Assinado bom = assinado({.numero = 300});
    const std::string primeiro = arquivoTexto("primeiro.xml", processado(bom.nfe, bom.protocolo));
    // a long comment keeps the worker busy for a moment
    const std::string longo = arquivoTexto(
        "longo.xml", processado(trocado(bom.nfe, "<infNFe", "<!--" + std::string(9 * 1024 * 1024, 'x') + "--><infNFe"),
                                bom.protocolo));
    // Opened before the screen so that every prompt from here on is recorded; the test later
    // expects none.
    PromptScope prompt;
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    // The first file has to be on the screen, or the later comparisons with it would say nothing
    // about the cancel.
    ASSERT_TRUE(carregaNaTela(tela, QString::fromStdString(primeiro)));
    const QString mostrado = tela.lbNumero->text();
    ASSERT_EQ(mostrado, QStringLiteral("300"));

    ModalScope modal;
    bool doDono = false;
    modal.answerAs<TfrmProgressoRelatorio>([&](TfrmProgressoRelatorio& d) {
        // The owner is read while the dialog is open, because the pointer is not valid for use
        // after the load returns. Rejecting it is the user's cancel.
        doDono = d.parentWidget() == &tela;
        d.reject();
    });
    // With no waiting time the progress dialog opens at once, so the test does not depend on how
    // long the large file takes to read.
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
    const bool carregada = carregaNaTela(tela, QString::fromStdString(longo));
    // The setting outlives this test, so it goes back to 300 ms before any check is made.
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(300);
    EXPECT_FALSE(carregada);
    EXPECT_EQ(modal.opened().size(), 1);
    EXPECT_TRUE(doDono);
    // Both the number and the file name must still be those of the first file, so the screen never
    // pairs one file's name with another's data.
    EXPECT_EQ(tela.lbNumero->text(), mostrado);
    EXPECT_EQ(tela.edArquivo->text(), QString::fromStdString(primeiro));
    EXPECT_EQ(prompt->texts(), QStringList{});
    // the worker ends on its own and its result is dropped
    test::processaEventosAte([] { return TrabalhosAoLadoEmCurso() == 0; }, QDeadlineTimer(20000));
    // Checked a second time once the worker has finished, because a late result delivered through
    // the event loop could still have changed the label.
    EXPECT_EQ(tela.lbNumero->text(), mostrado);
}

// Each document through the splitter, its NFe part written and split again: the same infNFe,
// certificates and digest, so the text the verifier is given is the text that was read.
TEST_F(SomenteVerificado, TheNFePartReadsBackAsTheSameSignedContent)
{
    const Assinado bom = assinado({.numero = 200});
    nfe->SSL().SetSSLDgst(dgstSHA256);
    const Assinado sha256 = assinado({.numero = 201});
    nfe->SSL().SetSSLDgst(dgstSHA1);
    const Assinado proprio = assinado({.certificado = "propria", .numero = 202});
    const struct {
        const char* nome;
        std::string texto;
        // False for the case whose product name is edited after signing: it must still split and
        // read back the same, but its digest no longer matches, so the verifier is not asked.
        bool valida = true;  // the signature still verifies
    } documentos[] = {
        {"NFe", kDeclaracao + bom.nfe},
        {"nfeProc", processado(bom.nfe, bom.protocolo)},
        {"SHA-256", processado(sha256.nfe, sha256.protocolo)},
        {"certificado próprio", processado(proprio.nfe, proprio.protocolo)},
        {"protocolo assinado", processado(bom.nfe, protocoloAssinado(bom))},
        {"schema-instance e prefixos",
         trocado(processado(bom.nfe, bom.protocolo), "<nfeProc versao=\"4.00\"",
                 "<nfeProc xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ds=\"http://www.w3.org/2000/09/"
                 "xmldsig#\" versao=\"4.00\"")},
        {"texto com escapes", processado(trocado(bom.nfe, "<xProd>", "<xProd>A &amp; B &lt;1&gt; &#13;"), bom.protocolo),
         false},
    };
    for (const auto& d : documentos) {
        SCOPED_TRACE(d.nome);
        // Splitting must be stable for either origin: the NFe part that comes out of the first
        // split goes in again and has to give the same four values.
        for (const TOrigemNFe origem : {TOrigemNFe::Leitura, TOrigemNFe::DeFora}) {
            const PartesNFe lidas = SepararPartesNFe(d.texto, origem);
            const PartesNFe relidas = SepararPartesNFe(lidas.nfe, origem);
            EXPECT_EQ(relidas.infNFe, lidas.infNFe);
            EXPECT_EQ(relidas.certificados, lidas.certificados);
            EXPECT_EQ(relidas.digestValue, lidas.digestValue);
            EXPECT_EQ(relidas.nfe, lidas.nfe);
            // Exactly one certificate, and a digest that is not empty: otherwise the equalities
            // above could hold between two empty results.
            ASSERT_EQ(lidas.certificados.size(), 1u);
            EXPECT_FALSE(lidas.digestValue.empty());
        }
        if (!d.valida)
            continue;
        // what the verifier covers is what the splitter gave the reader
        const PartesNFe deFora = SepararPartesNFe(d.texto, TOrigemNFe::DeFora);
        TConteudoAssinado coberto;
        std::string erro;
        // The verifier gets the splitter's NFe part, not the original file, and reports in coberto
        // what the signature really covers.
        ASSERT_TRUE(nfe->SSL().VerificarAssinaturaFiscal(deFora.nfe, erro, "infNFe", coberto)) << erro;
        // The canonical text under the signature must equal the infNFe handed to the reader
        // character for character, so no figure can be read that the signature does not cover.
        EXPECT_EQ(coberto.canonico, deFora.infNFe);
        EXPECT_EQ(coberto.certificados, deFora.certificados);
        EXPECT_EQ(coberto.digestValue, deFora.digestValue);
    }
}

}  // namespace
}  // namespace qvx::test
