// The document collection: new items, signing with the test PKI (checked by xmlsec1 and the
// official schema), validation, loading several documents, file names and key consistency.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "documentos_componente.h"
#include "fiscal/core/ssl/dfe_ssl_xmlsign_libxml2.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "support/contem.h"
#include "support/fake_danfe.h"

namespace qvx::test {
namespace {

// Used on loaded texts, where only the end is compared, so whatever stands before the document,
// such as the declaration, does not matter.
bool termina(const std::string& texto, const std::string& fim) { return texto.ends_with(fim); }

// The writer's text of the document, without declaration.
std::string escrito(TNFe documento)
{
    TNFeW escritor(documento);
    escritor.GerarXml();
    return escritor.Gerador.ArquivoFormatoXML;
}

using ColecaoNFe = ComponenteComCertificado;

TEST_F(ColecaoNFe, NewNFCeItemHasTheComponentsDefaults)
{
    // Nothing is filled in here: the model 65, version 4.0 and test environment follow from what
    // SetUp configured, carried into the item by Add().
    const TNFe& n = nfe->NotasFiscais().Add().NFe();
    EXPECT_EQ(n.Ide.modelo, 65);
    EXPECT_EQ(n.infNFe.GetVersao(), 4.0);
    EXPECT_EQ(n.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(n.Ide.verProc, "QvxNFe");
    EXPECT_EQ(n.Ide.tpNF, tnSaida);
    EXPECT_EQ(n.Ide.tpEmis, teNormal);
    EXPECT_EQ(n.Emit.EnderEmit.nro, "SEM NUMERO");
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(n.Dest.EnderDest.xPais, "BRASIL");
}

TEST_F(ColecaoNFe, SignedNFCeCarriesItsQRCodeAndPassesTheIndependentChecks)
{
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    item.Assinar();

    const TNFe& n = item.NFe();
    // The fields after the address are the key, 2 for code version 2.00, 2 for the test
    // environment and 1 for the CSC id of SetUp; the hash follows the last bar.
    EXPECT_TRUE(n.infNFeSupl.qrCode.starts_with(
        "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" +
        item.NumID() + "|2|2|1|"))
        << n.infNFeSupl.qrCode;
    EXPECT_EQ(n.infNFeSupl.urlChave, "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica");
    EXPECT_FALSE(n.signature.DigestValue.empty());
    EXPECT_EQ(item.XMLAssinado(), item.XMLOriginal());
    EXPECT_TRUE(contem(item.XMLOriginal(), "<infNFeSupl><qrCode>"));

    const std::string arquivo = caminho("Docs/" + item.NumID() + "-nfe.xml");
    // An exact list shows that signing wrote one file and nothing else; the assertion stops here
    // because the lines below read that file.
    ASSERT_EQ(arquivosGravados(), std::vector<std::string>{arquivo});
    const std::string gravado = ler(arquivo);
    EXPECT_EQ(gravado, item.XMLAssinado());
    // The CSC takes part in the code's hash but must not appear in the document itself.
    EXPECT_FALSE(contem(gravado, kCSCTeste));
    EXPECT_EQ(assinaturaRecusada(arquivo), "");
    EXPECT_TRUE(item.VerificarAssinatura()) << item.ErroValidacao();
    // Skipping leaves the test at once, so the checks that need no schema folder stand before this
    // point.
    if (pastaSchemas().empty())
        GTEST_SKIP() << "Pasta dos schemas oficiais da NF-e ausente (QVX_SCHEMAS_DIR); validação não executada.";
    EXPECT_EQ(schemaRecusado(arquivo), "");
    EXPECT_NO_THROW(item.Validar());
}

// The QR code goes in before the document is written, so the signed text is the writer's
// text of the signed document, byte for byte, its code in CDATA; an offline NFC-e, whose code
// carries the digest, gets it after signing and passes the same checks.
TEST_F(ColecaoNFe, TheSignedNFCeIsTheWritersTextOfTheSignedDocumentOnlineAndOffline)
{
    for (const TpcnTipoEmissao emissao : {teNormal, teOffLine}) {
        nfe->NotasFiscais().Clear();
        NotaFiscal& item = nfe->NotasFiscais().Add();
        item.NFe() = nfceParaAssinar();
        item.NFe().Ide.tpEmis = emissao;
        // Only the offline document gets a contingency time and reason; here the time is simply
        // the issue time.
        if (emissao == teOffLine) {
            item.NFe().Ide.dhCont = item.NFe().Ide.dEmi;
            item.NFe().Ide.xJust = "SEM COMUNICACAO COM A SEFAZ DO ESTADO";
        }
        item.Assinar();
        // A copy taken before GerarXML() and the second Assinar() touch the item, so both later
        // comparisons are made against the first signed text.
        const std::string assinado = item.XMLAssinado();
        EXPECT_EQ(assinado, ConverteXMLtoUTF8(item.GerarXML())) << emissao;
        EXPECT_TRUE(contem(assinado, "<infNFeSupl><qrCode><![CDATA[https://")) << assinado;
        EXPECT_LT(assinado.find("</infNFe><infNFeSupl>"), assinado.find("</infNFeSupl><Signature"));
        // an offline code also carries the day, the total and the digest
        const std::string& qr = item.NFe().infNFeSupl.qrCode;
        // Online, key|2|2|1|hash has 4 bars. Offline, key|2|2|day|total|digest|1|hash has 7, one
        // more for each of the three added fields.
        EXPECT_EQ(std::count(qr.begin(), qr.end(), '|'), emissao == teOffLine ? 7 : 4) << qr;
        EXPECT_TRUE(item.VerificarAssinatura()) << emissao << " " << item.ErroValidacao();
        // Signing the signed document again gives the same text: one code, one signature.
        item.Assinar();
        EXPECT_EQ(item.XMLAssinado(), assinado) << emissao;
    }
}

// The writer's text is signed on the text itself, to the very bytes the parsed tree gives, for
// an NFC-e online and offline and an NF-e whose values hold markup characters and accents.
TEST_F(ColecaoNFe, TheWritersTextIsSignedOnTheTextToTheTreesBytes)
{
    std::vector<std::string> entregues;
    // The event hands over the text just before it is signed, which lets the test sign the same
    // input by both routes afterwards.
    nfe->SetOnAntesDeAssinar([&](std::string& xml, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string&) { entregues.push_back(xml); });
    auto* assinador = dynamic_cast<TDFeSSLXmlSignLibXml2*>(nfe->SSL().SSLXmlSignClass());
    ASSERT_NE(assinador, nullptr);
    for (const auto& [caso, modelo, emissao] : {std::tuple{"NFC-e", moNFCe, teNormal},
                                                std::tuple{"NFC-e offline", moNFCe, teOffLine},
                                                std::tuple{"NF-e", moNFe, teNormal}}) {
        SCOPED_TRACE(caso);
        nfe->NotasFiscais().Clear();
        nfe->Configuracoes().Geral().SetModeloDF(modelo);
        NotaFiscal& item = nfe->NotasFiscais().Add();
        item.NFe() = modelo == moNFCe ? nfceParaAssinar() : nfeParaAssinar();
        item.NFe().Ide.tpEmis = emissao;
        if (emissao == teOffLine) {
            item.NFe().Ide.dhCont = item.NFe().Ide.dEmi;
            item.NFe().Ide.xJust = "SEM COMUNICACAO COM A SEFAZ DO ESTADO";
        }
        item.NFe().Det[0].Prod.xProd = "TV 32\" D'ÁGUA & <CIA> ção";
        item.NFe().InfAdic.infCpl = "Pão & café <grátis> \"já\" > 'sempre'";
        // Emptied for each case, so the size check below counts the signatures of this Assinar()
        // alone.
        entregues.clear();
        item.Assinar();
        ASSERT_EQ(entregues.size(), 1u);
        const std::string& xml = entregues.front();
        // Proves the input is worth testing: infCpl arrives with its accents dropped, café as
        // cafe, and its markup characters as entities.
        EXPECT_TRUE(contem(xml, "&amp; cafe &lt;gratis&gt; &quot;ja&quot; &gt; &#39;sempre&#39;")) << xml;
        // An empty result would mean this route did not sign the text, so it must be ruled out
        // before the value is read.
        const auto texto = assinador->AssinarNoTexto(xml, "NFe", {}, {}, {});
        ASSERT_TRUE(texto.has_value()) << xml;
        EXPECT_EQ(*texto, assinador->AssinarNaArvore(xml, "NFe", "infNFe", {}, {}, {}, {}));
        const std::string arquivo = caminho("assinado-no-texto.xml");
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before xmlsec1 opens the file.
        std::ofstream(arquivo, std::ios::binary) << *texto;
        EXPECT_EQ(assinaturaRecusada(arquivo), "");
        EXPECT_TRUE(item.VerificarAssinatura()) << item.ErroValidacao();
    }
}

TEST_F(ColecaoNFe, SignedNFeHasNoSupplementAndAnotherCompanysCertificateIsRefused)
{
    // SetUp chose the NFC-e; with the NF-e model, signing adds no QR code and no infNFeSupl.
    nfe->Configuracoes().Geral().SetModeloDF(moNFe);
    NotaFiscal& nota = nfe->NotasFiscais().Add();
    nota.NFe() = nfeParaAssinar();
    nota.Assinar();
    EXPECT_EQ(nota.NFe().infNFeSupl.qrCode, "");
    EXPECT_FALSE(contem(nota.XMLAssinado(), "infNFeSupl"));
    EXPECT_EQ(assinaturaRecusada(caminho("Docs/" + nota.NumID() + "-nfe.xml")), "");

    NotaFiscal& outra = nfe->NotasFiscais().Add();
    outra.NFe() = nfeParaAssinar();
    // The issuer no longer matches the certificate's CNPJ, and the refusal must come before a file
    // is written: the count below is still 1, from the first document.
    outra.NFe().Emit.CNPJCPF = "92702067000196";
    EXPECT_EQ(mensagemDe([&] { outra.Assinar(); }), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    EXPECT_EQ(arquivosGravados().size(), 1u);
}

TEST_F(ColecaoNFe, OnlyProcessedDocumentsSavedMeansNothingAtSigning)
{
    nfe->Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    item.Assinar();
    EXPECT_FALSE(item.XMLAssinado().empty());
    EXPECT_EQ(arquivosGravados(), std::vector<std::string>{});
}

TEST_F(ColecaoNFe, InvalidDocumentAndChangedSignatureAreReported)
{
    if (pastaSchemas().empty())
        GTEST_SKIP() << "Pasta dos schemas oficiais da NF-e ausente (QVX_SCHEMAS_DIR); validação não executada.";
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    // The field is emptied before signing, and Assinar() is still expected to succeed: the schema
    // complaint comes from Validar().
    item.NFe().Emit.xNome.clear();
    item.Assinar();
    const std::string mensagem = mensagemDe([&] { nfe->NotasFiscais().Validar(); });
    EXPECT_TRUE(mensagem.starts_with("Falha na validação dos dados da nota: 1234\n")) << mensagem;
    EXPECT_TRUE(contem(mensagem, "Campo xNome")) << mensagem;  // the field named in Portuguese, not the validator's text
    EXPECT_TRUE(contem(item.ErroValidacao(), "Campo xNome (linha 1): vazio, e o leiaute exige um valor"))
        << item.ErroValidacao();
    // The validator's raw wording, which contains Element, is kept out of the short message;
    // ErroValidacaoCompleto() begins with that same short text.
    EXPECT_FALSE(contem(item.ErroValidacao(), "Element")) << item.ErroValidacao();
    EXPECT_TRUE(item.ErroValidacaoCompleto().starts_with(item.ErroValidacao()));

    NotaFiscal& alterada = nfe->NotasFiscais().Add();
    alterada.NFe() = nfceParaAssinar();
    alterada.Assinar();
    // One digit inside the signed element changes, so its digest no longer matches. The message
    // checked below still says 1234, the number in the item's document, not the 1235 of the
    // altered text.
    alterada.SetXMLAssinado(StringReplaceAll(alterada.XMLAssinado(), "<nNF>1234<", "<nNF>1235<"));
    EXPECT_FALSE(alterada.VerificarAssinatura());
    EXPECT_TRUE(alterada.ErroValidacao().starts_with("Falha na validação da assinatura da nota: 1234\n"))
        << alterada.ErroValidacao();
    std::string erros;
    EXPECT_FALSE(nfe->NotasFiscais().VerificarAssinatura(erros));
    EXPECT_TRUE(contem(erros, alterada.ErroValidacao()));

    nfe->NotasFiscais().Clear();
    // An empty collection counts as a failure, and its message replaces what erros held from the
    // call before.
    EXPECT_FALSE(nfe->NotasFiscais().VerificarAssinatura(erros));
    EXPECT_EQ(erros, "Nenhuma NFCe carregada");
}

TEST_F(ColecaoNFe, MailCarriesTheDocumentAndItsPDF)
{
    FakeMail mail;
    FakeDANFe danfe;
    danfe.SetPathPDF(caminho("pdf"));
    nfe->SetMAIL(&mail);
    nfe->SetDANFE(&danfe);
    NotaFiscal& item = nfe->NotasFiscais().Add();
    item.NFe() = nfceParaAssinar();
    item.GerarXML();
    item.EnviarEmail("cliente@exemplo.com.br", "NFC-e", {"Segue a nota."}, true);
    EXPECT_EQ(danfe.chamadas, std::vector<std::string>{"ImprimirDANFEPDF(" + item.NumID() + ")"});
    EXPECT_TRUE(contem(TextoDasLinhas(mail.chamadas),
                       "AddAttachment(" + item.NumID() + "-nfe.xml: " + item.XMLOriginal() + ")"));
    EXPECT_TRUE(contem(TextoDasLinhas(mail.chamadas), "AddAttachment(" + caminho("pdf/") + item.NumID() + "-nfe.pdf)"));
    // The fakes are locals that die before TearDown destroys the component, so it must let go of
    // their addresses first.
    nfe->SetDANFE(nullptr);
    nfe->SetMAIL(nullptr);
}

// ---- loading

using CargaNFe = ComponenteComCertificado;

TEST_F(CargaNFe, SeveralDocumentsInOneText)
{
    const std::string nfce = escrito(nfceParaAssinar());
    const std::string nfe55 = escrito(nfeParaAssinar());
    // One declaration stands ahead of both documents; the second must be found whether a line
    // break or nothing separates it from the first.
    for (const std::string separador : {"\r\n", ""}) {
        SCOPED_TRACE(separador.empty() ? "juntos" : "quebra de linha");
        auto& notas = nfe->NotasFiscais();
        notas.Clear();
        ASSERT_TRUE(notas.LoadFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nfce + separador + nfe55));
        ASSERT_EQ(notas.Count(), 2);
        EXPECT_TRUE(termina(notas[0].XMLOriginal(), nfce));
        EXPECT_TRUE(termina(notas[1].XMLOriginal(), nfe55));
        EXPECT_EQ(notas[0].NFe().Ide.nNF, 1234);
        EXPECT_EQ(notas[1].NFe().Ide.nNF, 4567);
    }
}

TEST_F(CargaNFe, ProcessedDocumentIsKeptWhole)
{
    // This filler leaves a protocol in the document, so the writer wraps it in nfeProc; loading
    // must keep that wrapper and not cut out the inner NFe.
    TNFe autorizada;
    preencherNFCe400(autorizada);
    const std::string processado = escrito(autorizada);
    ASSERT_TRUE(processado.starts_with("<nfeProc"));
    ASSERT_TRUE(nfe->NotasFiscais().LoadFromString(processado));
    const NotaFiscal& item = nfe->NotasFiscais()[0];
    EXPECT_TRUE(termina(item.XMLOriginal(), processado));
    EXPECT_EQ(item.NFe().procNFe.nProt, autorizada.procNFe.nProt);
    EXPECT_TRUE(item.Confirmada());
}

TEST_F(CargaNFe, LoadFromFileNamesOnlyTheItemsItAdded)
{
    auto& notas = nfe->NotasFiscais();
    // Loaded from a string, this item has no file name, and the later LoadFromFile() must leave it
    // so: it names items 1 and 2 only.
    notas.LoadFromString(escrito(nfceParaAssinar()));
    gravar("entrada/duas.xml", escrito(nfceParaAssinar()) + "\n" + escrito(nfeParaAssinar()));
    ASSERT_TRUE(notas.LoadFromFile(caminho("entrada/duas.xml")));
    ASSERT_EQ(notas.Count(), 3);
    EXPECT_EQ(notas[0].NomeArq, "");
    EXPECT_EQ(notas[1].NomeArq, caminho("entrada/duas.xml"));
    EXPECT_EQ(notas[2].NomeArq, caminho("entrada/duas.xml"));

    EXPECT_EQ(mensagemDe([&] { notas.LoadFromFile(caminho("falta.xml")); }),
              "Não foi possível ler o arquivo \"" + caminho("falta.xml") + "\"");
    EXPECT_EQ(notas.Count(), 3);
}

TEST_F(CargaNFe, BadTextsLoseNothing)
{
    auto& notas = nfe->NotasFiscais();
    const std::string boa = escrito(nfceParaAssinar());
    notas.LoadFromString(boa);
    const std::string original = notas[0].XMLOriginal();

    // No NF-e in it: nothing added (true only because the collection already holds one).
    EXPECT_TRUE(notas.LoadFromString("<CFe><infCFe Id=\"CFe1\" versao=\"0.08\"/></CFe>"));
    EXPECT_EQ(notas.Count(), 1);

    // Each text is tried on the collection and then on the existing item; inicio is the start of
    // the message expected from the collection.
    const struct {
        const char* caso;
        std::string texto;
        const char* inicio;
    } ruins[] = {
        {"sem Id", "<NFe><infNFe versao=\"4.00\"><ide><nNF>9</nNF></ide></infNFe></NFe>",
         "XML não é de uma NF-e legível: "},
        {"mal formado", "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide></NFe>", "XML da NF-e mal formado: "},
        // The second document spoils the whole text: the first is not kept either.
        {"segundo ruim", boa + "<NFe><infNFe versao=\"4.00\"></infNFe></NFe>", "XML não é de uma NF-e legível: "},
    };
    for (const auto& ruim : ruins) {
        SCOPED_TRACE(ruim.caso);
        const std::string mensagem = mensagemDe([&] { notas.LoadFromString(ruim.texto); });
        EXPECT_TRUE(mensagem.starts_with(ruim.inicio)) << mensagem;
        EXPECT_EQ(notas.Count(), 1);
        // mensagemDe() gives this text when nothing was thrown, so a different text means LerXML()
        // refused the input. The two checks after it show that the item still holds its old
        // document and text.
        EXPECT_NE(mensagemDe([&] { notas[0].LerXML(ruim.texto); }), "(nada levantado)");
        EXPECT_EQ(notas[0].NFe().Ide.nNF, 1234);
        EXPECT_EQ(notas[0].XMLOriginal(), original);
    }
}

TEST_F(CargaNFe, DocumentTreeReadsItsOwnXML)
{
    TNFe lida;
    lida.SetXMLString(escrito(nfeParaAssinar()));
    EXPECT_EQ(lida.Ide.nNF, 4567);
    EXPECT_EQ(lida.Det.Count(), 5);

    // Reading this infNFe, which has no Id and no content, throws; the number and the five items
    // read before must survive.
    EXPECT_THROW(lida.SetXMLString("<NFe><infNFe versao=\"4.00\"></infNFe></NFe>"), std::exception);
    EXPECT_EQ(lida.Ide.nNF, 4567);
    EXPECT_EQ(lida.Det.Count(), 5);
}

// ---- names and key

TEST_F(ColecaoNFe, FileNamesAndKeyConsistency)
{
    NotaFiscal& item = nfe->NotasFiscais().Add();
    // A new item has no key yet, and the default file name is built from the key.
    EXPECT_EQ(mensagemDe([&] { item.CalcularNomeArquivo(); }), "ID Inválido. Impossível Salvar XML");

    item.NFe() = nfceParaAssinar();
    item.GerarXML();
    const std::string nome = item.NumID() + "-nfe.xml";
    // A name with its own folder wins over the folder argument; a bare name is joined to it; with
    // neither, the key and the Docs folder are used.
    EXPECT_EQ(item.CalcularNomeArquivoCompleto("/outra/pasta/nota.xml", caminho("ignorada")), "/outra/pasta/nota.xml");
    EXPECT_EQ(item.CalcularNomeArquivoCompleto("nota.xml", caminho("aqui")), caminho("aqui/nota.xml"));
    EXPECT_EQ(item.CalcularNomeArquivoCompleto(), caminho("Docs/") + nome);

    // The empty name selects the key-based one, and NomeArq then records the full path written.
    ASSERT_TRUE(item.GravarXML({}, caminho("saida")));
    EXPECT_EQ(item.NomeArq, caminho("saida/") + nome);
    EXPECT_EQ(ler(item.NomeArq), item.XMLOriginal());

    EXPECT_TRUE(item.ValidarConcatChave());
    // cNF is part of the key, so changing it without generating the XML again leaves the old key
    // out of step.
    item.NFe().Ide.cNF += 1;
    EXPECT_FALSE(item.ValidarConcatChave());
}

// The collection hands each document to the rule check with the component's settings and
// keeps every document's own result, failing ones gathered in order.
TEST_F(ColecaoNFe, BusinessRulesKeepEachDocumentsResult)
{
    // A leftover text shows that the call clears erros even when the collection is empty and the
    // result is true.
    std::string erros = "anterior";
    EXPECT_TRUE(nfe->NotasFiscais().ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(erros, "");

    NotaFiscal& primeira = nfe->NotasFiscais().Add();
    NotaFiscal& segunda = nfe->NotasFiscais().Add();
    // primeira is used after the second Add(), so the collection must not move its items when it
    // grows.
    primeira.NFe().Ide.nNF = 1;
    segunda.NFe().Ide.nNF = 2;
    EXPECT_FALSE(nfe->NotasFiscais().ValidarRegrasdeNegocios(erros));
    const std::string textoPrimeira = primeira.ErroRegrasdeNegocios;
    ASSERT_TRUE(textoPrimeira.starts_with("Erro(s) nas Regras de negócios da nota: 1")) << textoPrimeira;
    ASSERT_TRUE(segunda.ErroRegrasdeNegocios.starts_with("Erro(s) nas Regras de negócios da nota: 2"));
    EXPECT_EQ(erros, textoPrimeira + "\r\n" + segunda.ErroRegrasdeNegocios + "\r\n");

    // Running the check again must replace the stored text, not append to it.
    EXPECT_FALSE(primeira.ValidarRegrasdeNegocios());
    EXPECT_EQ(primeira.ErroRegrasdeNegocios, textoPrimeira);
}

}  // namespace
}  // namespace qvx::test
