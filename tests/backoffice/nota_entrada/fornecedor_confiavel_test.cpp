// The supplier XML import trusts a document only when it should: a signature counts only
// with the emitter's own certificate valid at the emission (certificates made here by the
// openssl CLI), only an authorisation protocol for the document's own key lets it in, a bare
// document is asked about, impossible figures are refused at reading, and no refusal or No
// leaves a register created by "Importar cadastros".

#include "support/carga_na_tela.h"
#include "fiscal/nfe/xml/partes_nfe.h"
#include "fornecedor_documentos.h"

namespace qvx::test {
namespace {

TEST_F(FornecedorConfiavel, TheSignatureCountsOnlyWithTheEmittersOwnCertificateValidAtTheEmission)
{
    cadastros();
    struct Caso {
        const char* certificado;
        const char* motivo;  // empty: the signature counts
    };
    const Caso casos[] = {
        {"emitente", ""},  // the head office's certificate for its branch, by the otherName
        {"nome", ""},      // the CNPJ only after the ":" of the common name
        {"outra", kCertificadoDeOutro},
        {"propria", kCertificadoDeOutro},
        {"vencido", kCertificadoForaDaValidade},
    };
    int numero = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.certificado);
        const std::string caminho = arquivo({.certificado = c.certificado, .numero = ++numero});
        const NotaImportacao n = CarregaNotaXML(QString::fromStdString(caminho));
        EXPECT_EQ(n.falha_assinatura, QString::fromUtf8(c.motivo));
        const QString antes = contagens();
        if (*c.motivo) {
            // asked with the reason; No writes nothing
            EXPECT_EQ(importaNaTela(caminho, {PromptAnswer::Nao}), QStringList{perguntaAssinatura(c.motivo)});
            EXPECT_EQ(contagens(), antes);
        } else {
            int tag = 0;
            const QStringList textos = importaNaTela(caminho, {PromptAnswer::Sim, PromptAnswer::Sim}, &tag);
            EXPECT_EQ(textos.mid(0, 2), (QStringList{kSemConsulta, kConfirma})) << "no question about the signature";
            EXPECT_EQ(tag, 1);
            EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada where numero = :n"),
                              {{QStringLiteral("n"), numero}}),
                      1);
        }
    }
    // a certificate added beside the signer's: which one signed cannot be told, so none counts
    const std::string bom = ler(arquivo({.numero = 30}));
    const std::size_t fim = bom.find("</X509Certificate>");
    const std::size_t inicio = bom.find('>', bom.rfind("<X509Certificate", fim)) + 1;
    std::string dois = bom;
    dois.insert(bom.find("</X509Data>"), "<X509Certificate>" + bom.substr(inicio, fim - inicio) + "</X509Certificate>");
    const auto certificados = [](const std::string& xml) { return SepararPartesNFe(xml).certificados; };
    EXPECT_EQ(RecusaCertificadoEmitente(certificados(dois), kCnpjEmitente, QDateTime::currentSecsSinceEpoch()),
              kCertificadoDeOutro);
    EXPECT_EQ(RecusaCertificadoEmitente(certificados(bom), kCnpjEmitente, QDateTime::currentSecsSinceEpoch()), "");
    EXPECT_EQ(RecusaCertificadoEmitente(certificados(bom), kCnpjOutra, QDateTime::currentSecsSinceEpoch()),
              kCertificadoDeOutro);
}

TEST_F(FornecedorConfiavel, OnlyAnAuthorisationForTheDocumentsOwnKeyLetsItInAndABareDocumentIsAsked)
{
    cadastros();
    const QString antes = contagens();
    struct Caso {
        Protocolo protocolo;
        QList<PromptAnswer> respostas;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {Protocolo::Denegada, {},
         {QStringLiteral("Esta nota não foi autorizada pela SEFAZ: 302 – Uso Denegado: Irregularidade fiscal do "
                         "destinatário")}},
        {Protocolo::Cancelada, {}, {QStringLiteral("Esta nota não foi autorizada pela SEFAZ: 101 – Cancelamento de NF-e homologado")}},
        {Protocolo::OutraChave, {}, {kProtocoloOutraChave}},
        {Protocolo::Nenhum, {PromptAnswer::Nao}, {kNotaSemProtocolo}},
    };
    int numero = 40;
    for (const Caso& c : casos) {
        const std::string caminho = arquivo({.numero = ++numero, .protocolo = c.protocolo});
        EXPECT_EQ(importaNaTela(caminho, c.respostas), c.mensagens);
        EXPECT_EQ(contagens(), antes);
        // the library refuses the same, whatever the screen
        NotaImportacao n = CarregaNotaXML(QString::fromStdString(caminho));
        if (c.protocolo != Protocolo::Nenhum) {
            EXPECT_THROW(ImportaNFe(testConnection(), 1, 7, n, false), ErroImportacaoNFe);
        }
    }
    EXPECT_EQ(contagens(), antes);
    // the bare document imported when the user says so
    int tag = 0;
    EXPECT_EQ(importaNaTela(arquivo({.numero = 50, .protocolo = Protocolo::Nenhum}),
                            {PromptAnswer::Sim, PromptAnswer::Sim, PromptAnswer::Sim, PromptAnswer::Sim}, &tag)
                  .mid(0, 3),
              (QStringList{kNotaSemProtocolo, kSemConsulta, kConfirma}));
    EXPECT_EQ(tag, 1);
}

TEST_F(FornecedorConfiavel, ImpossibleFiguresAreRefusedAtReadingNamingFieldAndItem)
{
    const std::string bom = ler(arquivo({.numero = 60}));
    struct Caso {
        const char* tag;
        const char* valor;
        const char* motivo;
    };
    const Caso casos[] = {
        {"vIPI", "-20.00", "O valor do IPI (vIPI) do item 1 é negativo: -20,00"},
        {"vProd", "-50.00", "O valor do produto (vProd) do item 1 é negativo: -50,00"},
        {"vDesc", "60.00", "O desconto (vDesc) do item 1 é maior que o valor do produto (vProd): 60,00 > 50,00"},
        {"vNF", "-148.50", "O valor total (vNF) da nota é negativo: -148,50"},
        {"nNF", "-5", "O número da nota (nNF) deve ser maior que zero: -5"},
        {"qCom", "123456789012345.0000",
         "A quantidade (qCom) do item 1 excede o maior valor que o campo comporta (999.999.999.999,999): "
         "123.456.789.012.345"},
        {"vUnCom", "123456789012345.0000000000",
         "O valor unitário (vUnCom) do item 1 excede o maior valor que o campo comporta (99.999.999.999,9999): "
         "123.456.789.012.345"},
        {"vDup", "123456789012345.00",
         "O valor (vDup) da duplicata 001 excede o maior valor que o campo comporta (9.999.999.999.999,99): "
         "123.456.789.012.345"},
        {"pICMS", "100000.0000", "A alíquota do ICMS (pICMS) do item 1 excede o maior valor que o campo comporta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        const std::string caminho = arquivoTexto(std::string("figura_") + c.tag + ".xml", comValor(bom, c.tag, c.valor));
        try {
            CarregaNotaXML(QString::fromStdString(caminho));
            ADD_FAILURE() << c.tag << " " << c.valor << " was read";
        } catch (const ErroImportacaoNFe& e) {
            EXPECT_TRUE(e.mensagem().startsWith(kFalhaCarregarXML)) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.motivo))) << e.mensagem().toStdString();
        }
    }
    EXPECT_EQ(contagens(), QStringLiteral("0/0/0/0/0/0"));
    EXPECT_NO_THROW(CarregaNotaXML(QString::fromStdString(arquivoTexto("bom.xml", bom))));
}

// "Importar cadastros" creates nothing for a document the import would refuse or the user
// turns down, and says why first.
TEST_F(FornecedorConfiavel, ImportarCadastrosRefusesOrAsksBeforeCreatingAnyRegister)
{
    struct Caso {
        Documento documento;
        QList<PromptAnswer> respostas;
        QString mensagem;
    };
    const Caso casos[] = {
        {{.numero = 70, .destinatario = "11222333000181"}, {},
         QStringLiteral("Esta nota foi emitida para outro destinatário (CNPJ 11.222.333/0001-81)")},
        {{.numero = 71, .destinatario = "12345678909"}, {},
         QStringLiteral("Esta nota foi emitida para outro destinatário (CPF 123.456.789-09)")},
        {{.numero = 72, .protocolo = Protocolo::Denegada}, {},
         QStringLiteral("Esta nota não foi autorizada pela SEFAZ: 302 – Uso Denegado: Irregularidade fiscal do "
                        "destinatário")},
        {{.certificado = "outra", .numero = 73}, {PromptAnswer::Nao}, perguntaAssinatura(kCertificadoDeOutro)},
        {{.numero = 74, .protocolo = Protocolo::Nenhum}, {PromptAnswer::Nao}, kNotaSemProtocolo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        PromptScope prompt;
        for (PromptAnswer r : c.respostas)
            prompt->answer(r);
        TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
        ASSERT_TRUE(test::carregaNaTela(tela, QString::fromStdString(arquivo(c.documento))));
        EXPECT_TRUE(test::importaCadastrosNaTela(tela));
        EXPECT_EQ(prompt->texts(), QStringList{c.mensagem});
        EXPECT_EQ(contagens(), QStringLiteral("0/0/0/0/0/0"));
    }
    // a document answered for once creates its registers and imports without asking again
    PromptScope prompt;
    for (int i = 0; i < 4; ++i)
        prompt->answer(PromptAnswer::Sim);
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    ASSERT_TRUE(test::carregaNaTela(tela, QString::fromStdString(arquivo({.numero = 75, .protocolo = Protocolo::Nenhum}))));
    test::categoriaNosProdutosNovos(tela, 1);
    EXPECT_TRUE(test::importaCadastrosNaTela(tela));
    EXPECT_TRUE(test::importaNotaNaTela(tela));
    // the registers' question lists the products it creates after its first line
    QStringList textos = prompt->texts();
    ASSERT_EQ(textos.size(), 5) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos[2].startsWith(QStringLiteral("Confirma a importação dos dados de fornecedor e produtos desta nota?")));
    textos.removeAt(2);
    EXPECT_EQ(textos, (QStringList{kNotaSemProtocolo, kSemConsulta, kConfirma, QStringLiteral("Nota importada com sucesso!")}));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada")), 1);
}

}  // namespace
}  // namespace qvx::test
