// A supplier's file is imported as it was signed: copies of the document hidden in comments,
// processing instructions, a second NFe or the protocol are never what is read, the
// certificate checked is the one of the Signature that verified, a protocol vouches only for
// the digest it names, and a document of the authority's test environment has no fiscal
// value. Every file goes through the import screen on the real database.

#include <QDateTime>

#include "fiscal/core/xml/erro_schema.h"
#include "fiscal/nfe/xml/partes_nfe.h"
#include "fornecedor_documentos.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::test {
namespace {

// The infNFe element of a signed NFe text.
std::string infNFeDe(const std::string& nfe)
{
    const std::size_t de = nfe.find("<infNFe");
    const std::string fim = "</infNFe>";
    return nfe.substr(de, nfe.find(fim) + fim.size() - de);
}

// The genuine infNFe with item 1 raised from 10 units at 5,00 to 1 000 units at 50,00.
std::string forjado(const std::string& nfe)
{
    std::string copia = infNFeDe(nfe);
    copia = comValor(copia, "qCom", "1000.0000");
    return comValor(copia, "vUnCom", "50.0000000000");
}

// `texto` with `inserido` before the first `antes`.
std::string comInserido(std::string texto, const std::string& antes, const std::string& inserido)
{
    const std::size_t onde = texto.find(antes);
    if (onde == std::string::npos)
        throw std::runtime_error("sem " + antes);
    return texto.insert(onde, inserido);
}

// `texto` with the content of its first `tag` element replaced.
std::string comConteudo(std::string texto, const std::string& tag, const std::string& conteudo)
{
    const std::size_t abre = texto.find('>', texto.find("<" + tag)) + 1;
    return texto.replace(abre, texto.find("</" + tag + ">", abre) - abre, conteudo);
}

const char* const kDup = "<dup><nDup>009</nDup><dVenc>2030-01-10</dVenc><vDup>9999.00</vDup></dup>";

class DocumentoAssinado : public FornecedorConfiavel {
protected:
    static void homologacao(bool sim)
    {
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), sim ? 1 : 0, settings::caminhoConfiguracaoTerminal());
    }
};


TEST_F(DocumentoAssinado, EveryWrappingIsReadAsSignedOrRefusedOrAskedAndARefusalWritesNothing)
{
    cadastros();
    const Assinado bom = assinado({.numero = 100});
    // the authority's protocol signed with its own certificate (another company's here)
    const Certificados& c = Certificados::instance();
    nfe->Configuracoes().Certificados().SetArquivoPFX(c.p12("outra"));
    std::string protocoloAssinado = nfe->SSL().Assinar(
        comInserido(bom.protocolo, " versao=", " xmlns=\"http://www.portalfiscal.inf.br/nfe\""), "protNFe", "infProt");
    protocoloAssinado.erase(0, protocoloAssinado.find("<protNFe"));
    ASSERT_NE(protocoloAssinado.find("<Signature"), std::string::npos);

    const std::string nfeForjada = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + forjado(bom.nfe) +
                                   bom.nfe.substr(bom.nfe.find("<Signature"));
    const std::string certificadoGenuino = SepararPartesNFe(bom.nfe).certificados.at(0);
    // signed by a self-made certificate, written as CDATA, with the emitter's in a comment
    const Assinado proprio = assinado({.certificado = "propria", .numero = 101});
    const std::size_t inicioCertificado = proprio.nfe.find('>', proprio.nfe.find("<X509Certificate")) + 1;
    std::string emCData = proprio.nfe;
    emCData.replace(inicioCertificado, emCData.find("</X509Certificate>") - inicioCertificado,
                    "<![CDATA[" + SepararPartesNFe(proprio.nfe).certificados.at(0) + "]]>");
    emCData = comInserido(emCData, "</X509Data>", "<!--<X509Certificate>" + certificadoGenuino + "</X509Certificate>-->");

    const QString lido = kFalhaCarregarXML + QStringLiteral("XML não é de uma NF-e legível: ");
    enum class Fim { Importada, Perguntada, Recusada };
    struct Caso {
        const char* nome;
        std::string texto;
        Fim fim;
        QString mensagem;  // the question or the refusal; for an import, nothing asked
    };
    const Caso casos[] = {
        {"genuíno", processado(bom.nfe, bom.protocolo), Fim::Importada, {}},
        {"protocolo assinado pela autoridade", processado(bom.nfe, protocoloAssinado), Fim::Importada, {}},
        {"infNFe forjado num comentário", processado(comInserido(bom.nfe, "<infNFe", "<!--" + forjado(bom.nfe) + "-->"), bom.protocolo),
         Fim::Importada, {}},
        {"infNFe forjado numa instrução", processado(comInserido(bom.nfe, "<infNFe", "<?copia " + forjado(bom.nfe) + "?>"), bom.protocolo),
         Fim::Importada, {}},
        {"dup num comentário após a assinatura",
         processado(comInserido(bom.nfe, "</NFe>", std::string("<!--") + kDup + "-->"), bom.protocolo), Fim::Importada, {}},
        {"dup no protocolo", processado(bom.nfe, comInserido(bom.protocolo, "</protNFe>", kDup)), Fim::Importada, {}},
        // the forged content is not what the genuine protocol authorised: the protocol tells
        {"NFe assinada num comentário após uma forjada",
         processado(nfeForjada + "<!--" + bom.nfe + "-->", bom.protocolo), Fim::Recusada, kProtocoloOutroConteudo},
        {"NFe forjada sem protocolo, a assinada num comentário", kDeclaracao + nfeForjada + "<!--" + bom.nfe + "-->",
         Fim::Perguntada,
         kNotaSemProtocolo},
        {"segunda NFe", processado(nfeForjada + bom.nfe, bom.protocolo), Fim::Recusada,
         lido + "O arquivo traz mais de uma NF-e (elemento NFe): só é aceito um documento por arquivo"},
        {"infNFe no protocolo", processado(bom.nfe, comInserido(bom.protocolo, "</protNFe>", forjado(bom.nfe))),
         Fim::Recusada, lido + "O arquivo traz mais de um grupo infNFe: só é aceito o grupo do documento assinado"},
        {"certificado em CDATA e o do emitente num comentário", processado(emCData, proprio.protocolo), Fim::Perguntada,
         perguntaAssinatura(kCertificadoDeOutro)},
        {"certificado de 100.000 caracteres",
         processado(comConteudo(bom.nfe, "X509Certificate", std::string(100000, 'A')), bom.protocolo), Fim::Perguntada,
         perguntaAssinatura("Assinatura inválida: o certificado da assinatura (X509Certificate) não pôde ser lido")},
        {"protocolo de outro resumo", processado(bom.nfe, comConteudo(bom.protocolo, "digVal", "b3V0cm8gcmVzdW1v")),
         Fim::Recusada, kProtocoloOutroConteudo},
        {"documento de homologação", [&] {
             const Assinado teste = assinado({.numero = 102, .homologacao = true});
             return processado(teste.nfe, teste.protocolo);
         }(), Fim::Recusada, kNotaDeHomologacao},
    };
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string caminho = arquivoTexto("embrulho" + std::to_string(++numero) + ".xml", caso.texto);
        const QString antes = contagens();
        int tag = 0;
        const QStringList textos = importaNaTela(caminho, {PromptAnswer::Nao}, &tag);
        ASSERT_FALSE(textos.isEmpty());
        switch (caso.fim) {
        case Fim::Importada:
            // asked only to confirm, and No: then imported with the same answers as a person
            EXPECT_EQ(contagens(), antes);
            importadaComoGenuina(caminho, textos);
            break;
        case Fim::Perguntada:
            EXPECT_EQ(textos, QStringList{caso.mensagem});
            EXPECT_EQ(contagens(), antes);
            break;
        case Fim::Recusada:
            EXPECT_EQ(textos, QStringList{caso.mensagem});
            EXPECT_EQ(contagens(), antes);
            break;
        }
    }
}

TEST_F(DocumentoAssinado, ATestEnvironmentDocumentIsImportedByACompanyThatWorksThere)
{
    cadastros();
    homologacao(true);
    const std::string caminho = arquivo({.numero = 110, .homologacao = true});
    EXPECT_EQ(importaNaTela(caminho, {PromptAnswer::Sim, PromptAnswer::Sim}).mid(0, 2),
              (QStringList{kSemConsulta, kConfirma}));
    EXPECT_EQ(registrado(), kGenuino);
    homologacao(false);
}

TEST_F(DocumentoAssinado, InstalmentsWorthMoreThanTheDocumentAreRefusedAtReading)
{
    try {
        CarregaNotaXML(QString::fromStdString(arquivo({.numero = 120, .duplicatas = {100.00, 51.51}})));
        ADD_FAILURE() << "read";
    } catch (const ErroImportacaoNFe& e) {
        EXPECT_EQ(e.mensagem(),
                  kFalhaCarregarXML + "As duplicatas (vDup) somam 151,51, mais que o valor total da nota (vNF): 151,50");
    }
    EXPECT_NO_THROW(CarregaNotaXML(QString::fromStdString(arquivo({.numero = 121, .duplicatas = {100.00, 51.50}}))));
}

// The validator's messages quote the document's values, whatever their length.
TEST(DocumentoAssinadoMensagens, SchemaMessagesWithAHugeValueAreToldWithoutOverflowingTheStack)
{
    const std::string valor(100000, 'x');
    const std::string descrito = DescreveErroSchema(
        "linha 12: Element '{http://www.portalfiscal.inf.br/nfe}xProd': [facet 'pattern'] The value '" + valor +
        "' is not accepted by the pattern '[!-ÿ]{1}[ -ÿ]{0,}[!-ÿ]{1}|[!-ÿ]{1}'.");
    EXPECT_EQ(descrito, "Campo xProd (linha 12): o valor \"" + valor +
                            "\" tem caracteres ou um formato que o leiaute não aceita");
    EXPECT_EQ(DescreveErroSchema("Element '{ns}cUF', attribute 'versao': '" + valor +
                                 "' is not a valid value of the atomic type '{ns}TVerNFe'."),
              "Campo cUF/@versao: o valor \"" + valor + "\" não é válido para o tipo TVerNFe");
    EXPECT_EQ(DescreveErroSchema("linha 3: Element '{ns}vNF': [facet 'totalDigits'] The value '" + valor +
                                 "' has more digits than are allowed ('15')."),
              "Campo vNF (linha 3): o valor \"" + valor + "\" tem mais dígitos que os 15 aceitos");
}

}  // namespace
}  // namespace qvx::test
