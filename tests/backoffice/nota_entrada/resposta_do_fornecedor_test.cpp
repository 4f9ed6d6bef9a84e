// A supplier's file held to what the authority holds and to what its own parts say, through
// the import screen on the real database with certificates made by the openssl CLI: a file
// changed after signing is refused wherever anything names the content authorised (the
// authority's answer, its own protocol), the digest compared being the one of the bytes the
// file holds; a terminal that cannot ask the authority says so; the signer's chain is traced
// through the intermediate authorities installed beside the roots, each failure told in its
// own words; the signer must be a signing certificate; and the access key must be the key of
// the document's own fields.

#include <fstream>

#include "fiscal/core/chave_acesso.h"
#include "fornecedor_documentos.h"

namespace qvx::test {
namespace {

// The genuine infNFe text with item 1's quantity 10 made 1 000, as a file changed after it
// was signed: its DigestValue and SignatureValue left as they were.
std::string comMilUnidades(const std::string& xml)
{
    const std::string de = "<qCom>10.0000</qCom>";
    const std::size_t k = xml.find(de);
    if (k == std::string::npos)
        throw std::runtime_error("sem a quantidade 10 do item 1");
    return std::string(xml).replace(k, de.size(), "<qCom>1000.0000</qCom>");
}

// The same file with its SignatureValue broken and its content intact.
std::string comAssinaturaQuebrada(const std::string& xml)
{
    const std::string abre = "<SignatureValue>";
    const std::size_t k = xml.find(abre);
    if (k == std::string::npos)
        throw std::runtime_error("sem SignatureValue");
    std::string quebrado = xml;
    char& c = quebrado[k + abre.size() + 10];
    c = c == 'A' ? 'B' : 'A';
    return quebrado;
}

class RespostaDoFornecedor : public FornecedorConfiavel {
protected:
    static constexpr const char* kNaoResponde = "https://127.0.0.1:1/ws";  // nothing listens there

    void semConsulta()
    {
        for (const char* chave : {"EDNFCECAMINHOCERTIFICADO", "EDNFCESENHACERTIFICADO"})
            configura(QLatin1String(chave), "");
    }
    // The trust folder holding `arquivos` of the supplier certificates' folder, under the names
    // given, or with the text given: a fresh folder each time.
    std::string pastaConfiavel(const std::vector<std::pair<std::string, std::string>>& arquivos)
    {
        const std::string pasta = caminho("confiaveis" + std::to_string(++pastas_));
        std::filesystem::create_directories(pasta);
        for (const auto& [nome, conteudo] : arquivos) {
            if (std::filesystem::path(conteudo).is_absolute())
                std::filesystem::copy_file(conteudo, pasta + "/" + nome);
            else
                std::ofstream(pasta + "/" + nome, std::ios::binary) << conteudo;
        }
        return pasta;
    }
    static std::string doFornecedor(const std::string& nome) { return Certificados::instance().pasta + "/" + nome; }
    // The screen's other route: "Verificar e Importar Cadastros" on the file; what it showed.
    static QStringList cadastrosNaTela(const std::string& caminho, const QList<PromptAnswer>& respostas)
    {
        PromptScope prompt;
        for (PromptAnswer r : respostas)
            prompt->answer(r);
        TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
        if (test::carregaNaTela(tela, QString::fromStdString(caminho))) {
            EXPECT_TRUE(test::importaCadastrosNaTela(tela));
        }
        return prompt->texts();
    }

    int pastas_ = 0;
};

TEST_F(RespostaDoFornecedor, AFileChangedAfterSigningIsRefusedWhereItsAuthorisationIsKnownAndAskedWhereNothingIsKnown)
{
    if (pastaSchemas().empty())
        GTEST_SKIP() << "sem os schemas oficiais da NF-e (QVX_SCHEMAS_DIR): a consulta da chave não tem versão";
    cadastros();
    AutoridadeNFCe autoridade;
    enum class Terminal { SemConsulta, Online, Offline };
    enum class Arquivo { Genuino, MilUnidades, MilUnidadesSemProtocolo, AssinaturaQuebrada };
    enum class Fim { Importada, Perguntada, Recusada };
    struct Caso {
        const char* nome;
        Arquivo arquivo;
        Terminal terminal;
        Fim fim;
        QStringList textos;  // answered No at the last one, or the refusal
    };
    const QString digestDiverge =
        perguntaAssinatura("Assinatura inválida: o conteúdo assinado foi alterado (DigestValue não confere)");
    const Caso casos[] = {
        {"genuína, a SEFAZ a autorizou", Arquivo::Genuino, Terminal::Online, Fim::Importada, {kConfirma}},
        // the authority holds the digest of 10 units, the file holds 1 000
        {"1 000 unidades, a SEFAZ consultada", Arquivo::MilUnidades, Terminal::Online, Fim::Recusada,
         {kSefazOutroConteudo}},
        {"1 000 unidades sem protocolo, a SEFAZ consultada", Arquivo::MilUnidadesSemProtocolo, Terminal::Online,
         Fim::Recusada, {kSefazOutroConteudo}},
        // the file's own protocol names the digest of 10 units
        {"1 000 unidades, SEFAZ sem resposta", Arquivo::MilUnidades, Terminal::Offline, Fim::Recusada,
         {kProtocoloOutroConteudo}},
        {"1 000 unidades, terminal sem certificado", Arquivo::MilUnidades, Terminal::SemConsulta, Fim::Recusada,
         {kProtocoloOutroConteudo}},
        // nothing names what was authorised: the person is asked, the signature's failure told
        {"1 000 unidades sem protocolo, SEFAZ sem resposta", Arquivo::MilUnidadesSemProtocolo, Terminal::Offline,
         Fim::Perguntada, {kNotaSemProtocolo, digestDiverge}},
        {"1 000 unidades sem protocolo, terminal sem certificado", Arquivo::MilUnidadesSemProtocolo,
         Terminal::SemConsulta, Fim::Perguntada, {kNotaSemProtocolo, digestDiverge}},
        // the content is the one authorised, only its signature broken: the authority holds
        // this very content, so the signature alone is asked about
        {"assinatura quebrada, conteúdo autorizado", Arquivo::AssinaturaQuebrada, Terminal::Online, Fim::Perguntada,
         {perguntaAssinatura("Assinatura inválida: SignatureValue não confere com o certificado")}},
    };
    int numero = 200;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Assinado a = assinado({.numero = ++numero});
        autoridade.registraDocumento(a.chave, 100, "Autorizado o uso da NF-e", a.digest);
        semConsulta();
        if (caso.terminal != Terminal::SemConsulta)
            consultaEm(caso.terminal == Terminal::Online ? autoridade.url() : kNaoResponde);
        std::string conteudo;
        switch (caso.arquivo) {
        case Arquivo::Genuino: conteudo = processado(a.nfe, a.protocolo); break;
        case Arquivo::MilUnidades: conteudo = processado(comMilUnidades(a.nfe), a.protocolo); break;
        case Arquivo::MilUnidadesSemProtocolo: conteudo = kDeclaracao + comMilUnidades(a.nfe); break;
        case Arquivo::AssinaturaQuebrada: conteudo = processado(comAssinaturaQuebrada(a.nfe), a.protocolo); break;
        }
        const std::string caminhoArquivo = arquivoTexto("alterado" + std::to_string(numero) + ".xml", conteudo);
        const std::size_t consultasAntes = autoridade.consultadas().size();
        const QString antes = contagens();
        QList<PromptAnswer> respostas;
        for (int k = 1; k < caso.textos.size(); ++k)
            respostas << PromptAnswer::Sim;
        respostas << PromptAnswer::Nao;
        int tag = 0;
        const QStringList textos = importaNaTela(caminhoArquivo, respostas, &tag);
        EXPECT_EQ(autoridade.consultadas().size() - consultasAntes, caso.terminal == Terminal::Online ? 1u : 0u);
        switch (caso.fim) {
        case Fim::Importada: importadaComoGenuina(caminhoArquivo, textos, true); break;
        case Fim::Perguntada:
        case Fim::Recusada:
            EXPECT_EQ(textos, caso.textos);
            EXPECT_EQ(contagens(), antes) << "nothing written: no 1 000 units in stock, no payable";
            EXPECT_EQ(tag, 0);
            break;
        }
        // "Verificar e Importar Cadastros" refuses or asks alike, and the library refuses alike
        if (caso.fim != Fim::Importada) {
            EXPECT_EQ(cadastrosNaTela(caminhoArquivo, respostas), caso.textos);
        }
        if (caso.fim == Fim::Recusada) {
            NotaImportacao n = CarregaNotaXML(QString::fromStdString(caminhoArquivo));
            EXPECT_EQ(RecusaDocumentoNFe(testConnection(), 1, n).value_or(QString()), caso.textos.front());
        }
    }
    semConsulta();
}

// The authority's answer for the supplier's key is read whole, as every route that sends a key
// reads it: a cancellation registered (135, 155) or a denial in the base (205) refuses the
// genuine file as a cancellation or a denial in the query's own status does.
TEST_F(RespostaDoFornecedor, TheAuthoritysStateOfTheKeyRefusesACancelledOrDeniedFileWhateverItsCode)
{
    if (pastaSchemas().empty())
        GTEST_SKIP() << "sem os schemas oficiais da NF-e (QVX_SCHEMAS_DIR): a consulta da chave não tem versão";
    cadastros();
    AutoridadeNFCe autoridade;
    const struct {
        int cStat;
        const char* xMotivo;
        const char* inicio;
    } casos[] = {
        {101, "Cancelamento de NF-e homologado", "A SEFAZ informa que esta nota foi cancelada: 101"},
        {135, "Evento registrado e vinculado a NF-e", "A SEFAZ informa que esta nota foi cancelada: 135"},
        {155, "Cancelamento homologado fora de prazo", "A SEFAZ informa que esta nota foi cancelada: 155"},
        {205, "NF-e esta denegada na base de dados da SEFAZ",
         "A SEFAZ informa que o uso desta nota foi denegado: 205"},
        {302, "Uso Denegado: Irregularidade fiscal do destinatario",
         "A SEFAZ informa que o uso desta nota foi denegado: 302"},
    };
    int numero = 400;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cStat);
        const Assinado a = assinado({.numero = ++numero});
        autoridade.registraDocumento(a.chave, caso.cStat, caso.xMotivo, a.digest);
        semConsulta();
        consultaEm(autoridade.url());
        const std::string caminhoArquivo =
            arquivoTexto("situacao" + std::to_string(numero) + ".xml", processado(a.nfe, a.protocolo));
        const QString antes = contagens();
        int tag = 0;
        const QStringList textos = importaNaTela(caminhoArquivo, {PromptAnswer::Nao}, &tag);
        ASSERT_EQ(textos.size(), 1) << textos.join(" | ").toStdString();
        EXPECT_TRUE(textos.front().startsWith(QString::fromUtf8(caso.inicio))) << textos.front().toStdString();
        EXPECT_EQ(contagens(), antes) << "nothing written for a document the authority does not hold authorised";
        EXPECT_EQ(tag, 0);
    }
    semConsulta();
}

// A terminal without the NF-e certificate never reaches the authority: a denied document whose
// protocol was relabelled 100, or one never authorised with a protocol written for it, is
// asked about in words that say the key was not confirmed, never imported on "Confirma" alone.
TEST_F(RespostaDoFornecedor, ATerminalWithoutTheNFeCertificateSaysItCouldNotAskTheAuthority)
{
    cadastros();
    const Assinado a = assinado({.numero = 220});  // its protocol says 100: whatever the authority holds
    const std::string caminhoArquivo = arquivoTexto("sem_consulta.xml", processado(a.nfe, a.protocolo));
    const QString antes = contagens();
    EXPECT_EQ(importaNaTela(caminhoArquivo, {PromptAnswer::Nao}), QStringList{kSemConsulta});
    EXPECT_EQ(contagens(), antes);
    const NotaImportacao n = CarregaNotaXML(QString::fromStdString(caminhoArquivo));
    EXPECT_EQ(n.sefaz.estado, ConsultaSefazImportacao::Estado::NaoConsultada);
    EXPECT_EQ(PerguntasDocumentoNFe(n), QStringList{kSemConsulta});
}

TEST_F(RespostaDoFornecedor, TheChainIsTracedThroughTheIntermediatesBesideTheRootsAndEachFailureToldInItsOwnWords)
{
    cadastros();
    const std::string raiz = doFornecedor("ca.pem"), intermediaria = doFornecedor("intermediaria.pem");
    const std::string pemRaiz = ler(raiz), pemIntermediaria = ler(intermediaria);
    const std::string blocoQuebrado = "-----BEGIN CERTIFICATE-----\nMIIBrokenBlockLostInACopy==\n-----END CERTIFICATE-----\n";
    const QString pelaIntermediaria = QStringLiteral("AC Intermediaria Fornecedores");
    struct Caso {
        const char* nome;
        std::string certificado;
        std::vector<std::pair<std::string, std::string>> confiaveis;
        QString emissor;
        QString falha;  // empty: the chain confirmed
    };
    const Caso casos[] = {
        {"a raiz e a intermediária", "cadeia", {{"raiz.pem", raiz}, {"intermediaria.cer", intermediaria}},
         pelaIntermediaria, {}},
        {"as duas num pacote .p7b", "cadeia", {{"cadeia.p7b", doFornecedor("cadeia.p7b")}}, pelaIntermediaria, {}},
        {"as duas num pacote .p7b em PEM", "cadeia", {{"cadeia.p7b", doFornecedor("cadeia-pem.p7b")}}, pelaIntermediaria,
         {}},
        {"a intermediária em DER", "cadeia", {{"raiz.pem", raiz}, {"intermediaria.cer", doFornecedor("intermediaria.der")}},
         pelaIntermediaria, {}},
        {"um PEM cujo primeiro bloco está quebrado", "cadeia", {{"todas.pem", blocoQuebrado + pemRaiz + pemIntermediaria}},
         pelaIntermediaria, {}},
        {"um certificado emitido pela própria raiz", "emitente", {{"raiz.pem", raiz}, {"intermediaria.pem", intermediaria}},
         QStringLiteral("AC Teste Fornecedores"), {}},
        {"só a raiz", "cadeia", {{"raiz.pem", raiz}}, pelaIntermediaria,
         QStringLiteral("a autoridade certificadora \"AC Intermediaria Fornecedores\", que emitiu o certificado da "
                        "assinatura, não está instalada neste terminal (as autoridades intermediárias vão na pasta das "
                        "confiáveis, ao lado das raízes)")},
        {"só a intermediária", "cadeia", {{"intermediaria.pem", intermediaria}}, pelaIntermediaria,
         QStringLiteral("a autoridade certificadora \"AC Teste Fornecedores\", que emitiu a autoridade \"AC Intermediaria "
                        "Fornecedores\", não está instalada neste terminal")},
        {"outra autoridade com o nome da intermediária", "cadeia",
         {{"raiz.pem", raiz}, {"impostora.pem", doFornecedor("intermediaria-outra.pem")}}, pelaIntermediaria,
         QStringLiteral("a autoridade certificadora \"AC Intermediaria Fornecedores\" instalada neste terminal não é a que "
                        "emitiu o certificado da assinatura (a assinatura do certificado não confere com a chave dela)")},
        {"a intermediária vencida", "cadeia-vencida",
         {{"raiz.pem", raiz}, {"vencida.pem", doFornecedor("intermediaria-vencida.pem")}},
         QStringLiteral("AC Intermediaria Vencida"),
         QStringLiteral("a autoridade certificadora \"AC Intermediaria Vencida\" instalada neste terminal não era válida na "
                        "data de emissão da nota")},
        {"a intermediária que não é autoridade", "cadeia-naoca",
         {{"raiz.pem", raiz}, {"naoca.pem", doFornecedor("naoca.pem")}}, QStringLiteral("AC Intermediaria Sem Poderes"),
         QStringLiteral("o certificado \"AC Intermediaria Sem Poderes\" instalado neste terminal não é de uma autoridade "
                        "certificadora e não pode ter emitido o certificado da assinatura")},
        {"autoassinado", "forjado", {{"raiz.pem", raiz}, {"intermediaria.pem", intermediaria}},
         QStringLiteral("DISTRIBUIDORA SUL LTDA:%1").arg(QLatin1String(kCnpjMatriz)),
         QStringLiteral("o certificado da assinatura foi emitido por ele mesmo (autoassinado), não por uma autoridade "
                        "certificadora confiável instalada neste terminal")},
        {"uma pasta sem certificados", "cadeia", {{"leia-me.txt", "as raízes da ICP-Brasil vão aqui"}}, pelaIntermediaria,
         QStringLiteral("não há autoridades certificadoras confiáveis instaladas neste terminal para conferir o "
                        "certificado da assinatura")},
    };
    int numero = 230;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        configura(kChavePastaRaizesNFe, pastaConfiavel(caso.confiaveis));
        const std::string caminhoArquivo = arquivo({.certificado = caso.certificado, .numero = ++numero});
        const NotaImportacao n = CarregaNotaXML(QString::fromStdString(caminhoArquivo));
        EXPECT_EQ(n.falha_assinatura, QString());
        EXPECT_EQ(n.cadeia_confirmada, caso.falha.isEmpty());
        EXPECT_EQ(n.falha_cadeia, caso.falha);
        // the only question a terminal without the NF-e certificate adds is that it could not ask
        const QString pergunta = perguntaAutenticidade(
            caso.falha.isEmpty() ? kSemConsultaSefaz : caso.falha + QStringLiteral("; ") + kSemConsultaSefaz, caso.emissor);
        const QString antes = contagens();
        EXPECT_EQ(importaNaTela(caminhoArquivo, {PromptAnswer::Nao}), QStringList{pergunta});
        EXPECT_EQ(contagens(), antes);
        if (caso.falha.isEmpty() && caso.certificado == "cadeia") {
            int tag = 0;
            EXPECT_EQ(importaNaTela(caminhoArquivo, {PromptAnswer::Sim, PromptAnswer::Sim}, &tag).mid(0, 2),
                      (QStringList{pergunta, kConfirma}));
            EXPECT_EQ(tag, 1);
            EXPECT_EQ(registrado(), kGenuino);
            apagaImportadas();
        }
    }
}

// A certificate that carries the company's CNPJ but is made for another use does not sign for
// it: an authority's, a TLS server's.
TEST_F(RespostaDoFornecedor, TheSignerMustBeASigningCertificateNotAnAuthoritysNorATlsServers)
{
    cadastros();
    const struct {
        const char* certificado;
        const char* motivo;
    } casos[] = {{"autoridade", kCertificadoDeAutoridade}, {"servidor", kCertificadoDeServidor}, {"emitente", ""}};
    int numero = 250;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.certificado);
        const std::string caminhoArquivo = arquivo({.certificado = caso.certificado, .numero = ++numero});
        EXPECT_EQ(CarregaNotaXML(QString::fromStdString(caminhoArquivo)).falha_assinatura, QString::fromUtf8(caso.motivo));
        const QString antes = contagens();
        EXPECT_EQ(importaNaTela(caminhoArquivo, {PromptAnswer::Nao}),
                  QStringList{*caso.motivo ? perguntaAssinatura(caso.motivo) : kSemConsulta});
        EXPECT_EQ(contagens(), antes);
    }
}

// The key's own digits changed before signing, as a file made to pass for another document:
// `campo` of the key (its position and width) given `valor`, the check digit recomputed and
// written in the ide's cDV unless `digitoErrado`, where only the key's last digit is changed.
struct ChaveTrocada {
    std::size_t de = 0, tamanho = 0;
    std::string valor;
    bool digitoErrado = false;
};

std::string comChaveTrocada(const std::string& xml, const ChaveTrocada& t, std::string* chaveNova)
{
    const std::string marca = "Id=\"NFe";
    const std::size_t k = xml.find(marca);
    if (k == std::string::npos)
        throw std::runtime_error("sem o Id do infNFe");
    std::string chave = xml.substr(k + marca.size(), 44);
    std::string texto = xml;
    if (t.digitoErrado) {
        chave[43] = chave[43] == '9' ? '0' : char(chave[43] + 1);
    } else {
        chave.replace(t.de, t.tamanho, t.valor);
        int digito = 0;
        GerarDigito(digito, chave.substr(0, 43));
        chave[43] = char('0' + digito);
        texto = comValor(texto, "cDV", std::string(1, chave[43]));
    }
    texto.replace(k + marca.size(), 44, chave);
    *chaveNova = chave;
    return texto;
}

TEST_F(RespostaDoFornecedor, AnAccessKeyThatIsNotTheDocumentsIsRefusedNamingWhatDiffers)
{
    cadastros();
    struct Caso {
        const char* nome;
        ChaveTrocada troca;
        std::function<QString(const std::string& genuina, const std::string& trocada)> recusa;
    };
    const QString inicio = QStringLiteral("A chave de acesso desta nota não confere com o documento: ");
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    const Caso casos[] = {
        {"outro CNPJ", {6, 14, kCnpjOutra, false}, [&](const std::string&, const std::string&) {
             return inicio + QStringLiteral("o CNPJ do emitente: na chave %1, na nota %2").arg(QLatin1String(kCnpjOutra),
                                                                                             QLatin1String(kCnpjEmitente));
         }},
        {"outro número", {25, 9, "000000999", false}, [&](const std::string&, const std::string&) {
             return inicio + QStringLiteral("o número (nNF): na chave 000000999, na nota 000000261");
         }},
        {"outra UF", {0, 2, "41", false}, [&](const std::string& genuina, const std::string&) {
             return inicio + QStringLiteral("a UF (cUF): na chave 41, na nota %1").arg(q(genuina.substr(0, 2)));
         }},
        {"outro código numérico", {35, 8, "13572468", false}, [&](const std::string& genuina, const std::string&) {
             return inicio + QStringLiteral("o código numérico (cNF): na chave 13572468, na nota %1").arg(q(genuina.substr(35, 8)));
         }},
        {"dígito verificador errado", {0, 0, {}, true}, [&](const std::string& genuina, const std::string& trocada) {
             return inicio + QStringLiteral("o dígito verificador (cDV): na chave %1, na nota %2; o dígito verificador da "
                                            "chave é %1, e o calculado dos outros 43 dígitos é %2")
                                 .arg(q(trocada.substr(43)), q(genuina.substr(43)));
         }},
    };
    int numero = 260;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::string chaveNova;
        const int n = caso.troca.de == 25 ? 261 : 270 + ++numero - 260;
        const Assinado a = assinado({.numero = n, .antesDeAssinar = [&](const std::string& xml) {
            return comChaveTrocada(xml, caso.troca, &chaveNova);
        }});
        ASSERT_NE(a.nfe.find("Id=\"NFe" + chaveNova + "\""), std::string::npos) << "the changed key was signed";
        const std::string caminhoArquivo = arquivoTexto("chave" + std::to_string(n) + ".xml", processado(a.nfe, a.protocolo));
        const NotaImportacao nota = CarregaNotaXML(QString::fromStdString(caminhoArquivo));
        ASSERT_EQ(nota.falha_assinatura, QString()) << "the file is signed as it stands";
        const QString recusa = caso.recusa(a.chave, chaveNova);
        const QString antes = contagens();
        EXPECT_EQ(importaNaTela(caminhoArquivo, {}), QStringList{recusa});
        EXPECT_EQ(cadastrosNaTela(caminhoArquivo, {}), QStringList{recusa});
        EXPECT_EQ(contagens(), antes);
    }
}

}  // namespace
}  // namespace qvx::test
