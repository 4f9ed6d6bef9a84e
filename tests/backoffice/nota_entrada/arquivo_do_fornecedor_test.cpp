// A supplier's file judged for what it proves, through the import screen on the real database:
// a genuine file saved with a byte-order mark or a short declaration, or signed with a
// processing instruction inside its infNFe, is imported as any genuine one; a file nothing
// vouches for (a certificate anyone can make, a denied document whose protocol was relabelled)
// is never imported on "Confirma" alone: refused by the authority's answer where the terminal
// asks it, asked about naming the certificate's issuer where it cannot.

#include "fornecedor_documentos.h"
#include "support/autoridade_nfce.h"

namespace qvx::test {
namespace {

const std::string kMarca = "\xEF\xBB\xBF";

// The genuine infNFe text with `inserido` right after the start tag of its first `prod`.
std::string comNoProduto(const std::string& xml, const std::string& inserido)
{
    const std::size_t prod = xml.find("<prod>");
    if (prod == std::string::npos)
        throw std::runtime_error("sem prod");
    return std::string(xml).insert(prod + 6, inserido);
}

class ArquivoDoFornecedor : public FornecedorConfiavel {
protected:
    // The file imported, or what was asked or refused instead: what the screen showed, the
    // rows left as they were unless imported.
    QStringList importa(const std::string& nome, const std::string& conteudo, const QList<PromptAnswer>& respostas,
                        int* tag)
    {
        return importaNaTela(arquivoTexto(nome, conteudo), respostas, tag);
    }
};

TEST_F(ArquivoDoFornecedor, AGenuineFileAsEditorsSaveItOrSignedWithAnInstructionIsImportedAsSigned)
{
    cadastros();
    const std::string declaracaoCurta = "<?xml version=\"1.0\"?>";
    // the instruction holds a copy of item 1 at 1 000 units: it is never what is read
    const Assinado comInstrucao = assinado({.numero = 120, .antesDeAssinar = [](const std::string& xml) {
        return comNoProduto(xml, "<?copia <qCom>1000.0000</qCom><vUnCom>50.0000000000</vUnCom>?>");
    }});
    ASSERT_NE(comInstrucao.nfe.find("<prod><?copia"), std::string::npos) << "the instruction was signed";
    struct Caso {
        const char* nome;
        std::function<std::string(const Assinado&)> arquivo;
        int numero;
    };
    const auto nfeProc = [](const Assinado& a) {
        return "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + a.nfe + a.protocolo +
               "</nfeProc>";
    };
    const Caso casos[] = {
        {"marca de ordem sem declaração", [&](const Assinado& a) { return kMarca + nfeProc(a); }, 121},
        {"marca de ordem e declaração curta", [&](const Assinado& a) { return kMarca + declaracaoCurta + nfeProc(a); }, 122},
        {"marca de ordem e declaração UTF-8", [&](const Assinado& a) { return kMarca + kDeclaracao + nfeProc(a); }, 123},
        {"declaração curta", [&](const Assinado& a) { return declaracaoCurta + nfeProc(a); }, 124},
        {"marca de ordem numa NFe sem protocolo, sem declaração", [&](const Assinado& a) { return kMarca + a.nfe; }, 125},
        {"instrução de processamento assinada dentro do infNFe", [&](const Assinado&) { return nfeProc(comInstrucao); }, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Assinado a = caso.numero ? assinado({.numero = caso.numero}) : comInstrucao;
        const std::string conteudo = caso.arquivo(a);
        const std::string nome = "genuino" + std::to_string(caso.numero) + ".xml";
        const QStringList esperado = caso.numero == 125 ? QStringList{kNotaSemProtocolo, kSemConsulta, kConfirma}
                                                        : QStringList{kSemConsulta, kConfirma};
        int tag = 0;
        QList<PromptAnswer> sim;
        for (int k = 0; k < esperado.size(); ++k)
            sim << PromptAnswer::Sim;
        const QStringList textos = importa(nome, conteudo, sim, &tag);
        EXPECT_EQ(textos.mid(0, esperado.size()), esperado);
        EXPECT_EQ(tag, 1);
        EXPECT_EQ(registrado(), kGenuino);
        apagaImportadas();
    }
}

TEST_F(ArquivoDoFornecedor, AFileNothingVouchesForIsNeverImportedOnConfirmaAlone)
{
    if (pastaSchemas().empty())
        GTEST_SKIP() << "sem os schemas oficiais da NF-e (QVX_SCHEMAS_DIR): a consulta da chave não tem versão";
    cadastros();
    AutoridadeNFCe autoridade;
    const std::string naoResponde = "https://127.0.0.1:1/ws";  // nothing listens there

    enum class Terminal { SemConsulta, Online, Offline };
    enum class Fim { Importada, Perguntada, Recusada };
    struct Caso {
        const char* nome;
        Documento documento;
        int cStatNaSefaz;  // what the authority holds for the key; 0: nothing (217)
        bool outroResumo;  // the authority authorised another content under the key
        Terminal terminal;
        Fim fim;
        QString mensagem;  // the question or the refusal
    };
    const QString emitidoPelaAutoridade = QStringLiteral("AC Teste Fornecedores");
    const QString forjador = QStringLiteral("DISTRIBUIDORA SUL LTDA:%1").arg(QLatin1String(kCnpjMatriz));
    const auto naoConfirmada = [](const QString& motivos, const QString& emissor) {
        return QStringLiteral("A autenticidade desta nota não foi confirmada: %1. O certificado da assinatura foi "
                              "emitido por \"%2\". Deseja importá-la assim mesmo?")
            .arg(motivos, emissor);
    };
    const QString foraDaCadeia = QStringLiteral("o certificado da assinatura foi emitido por ele mesmo (autoassinado), "
                                                "não por uma autoridade certificadora confiável instalada neste terminal");
    const QString semSefaz =
        QStringLiteral("a chave de acesso não foi confirmada com a SEFAZ (a SEFAZ não respondeu à consulta da chave de acesso)");
    const QString denegada = QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário");
    const Caso casos[] = {
        {"genuína, sem consulta", {.numero = 130}, 0, false, Terminal::SemConsulta, Fim::Importada, {}},
        {"genuína, autorizada pela SEFAZ", {.numero = 131}, 100, false, Terminal::Online, Fim::Importada, {}},
        {"genuína, SEFAZ sem resposta", {.numero = 132}, 0, false, Terminal::Offline, Fim::Perguntada,
         naoConfirmada(semSefaz, emitidoPelaAutoridade)},
        {"autoassinada, sem consulta", {.certificado = "forjado", .numero = 133}, 0, false, Terminal::SemConsulta,
         Fim::Perguntada, naoConfirmada(foraDaCadeia + QStringLiteral("; ") + kSemConsultaSefaz, forjador)},
        {"autoassinada, a SEFAZ não a conhece", {.certificado = "forjado", .numero = 134}, 0, false, Terminal::Online,
         Fim::Recusada, QStringLiteral("A SEFAZ não conhece esta nota: 217 – Rejeição: NF-e não consta na base de dados da SEFAZ")},
        {"autoassinada, SEFAZ sem resposta", {.certificado = "forjado", .numero = 135}, 0, false, Terminal::Offline,
         Fim::Perguntada, naoConfirmada(foraDaCadeia + QStringLiteral("; ") + semSefaz, forjador)},
        {"denegada com o protocolo trocado para 100", {.numero = 136}, 302, false, Terminal::Online, Fim::Recusada,
         QStringLiteral("A SEFAZ informa que o uso desta nota foi denegado: 302 – ") + denegada},
        {"denegada com o protocolo trocado, SEFAZ sem resposta", {.numero = 137}, 302, false, Terminal::Offline,
         Fim::Perguntada, naoConfirmada(semSefaz, emitidoPelaAutoridade)},
        {"cancelada depois de autorizada", {.numero = 138}, 101, false, Terminal::Online, Fim::Recusada,
         QStringLiteral("A SEFAZ informa que esta nota foi cancelada: 101 – Cancelamento de NF-e homologado")},
        {"a SEFAZ autorizou outro conteúdo", {.numero = 139}, 100, true, Terminal::Online, Fim::Recusada,
         kSefazOutroConteudo},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Assinado a = assinado(caso.documento);
        if (caso.cStatNaSefaz == 302)
            autoridade.registraDocumento(a.chave, 302, denegada.toStdString(), a.digest);
        else if (caso.cStatNaSefaz == 101)
            autoridade.registraDocumento(a.chave, 101, "Cancelamento de NF-e homologado", a.digest);
        else if (caso.cStatNaSefaz == 100)
            autoridade.registraDocumento(a.chave, 100, "Autorizado o uso da NF-e",
                                         caso.outroResumo ? "b3V0cm8gcmVzdW1vIGF1dG9yaXphZG8=" : a.digest);
        if (caso.terminal != Terminal::SemConsulta)
            consultaEm(caso.terminal == Terminal::Online ? autoridade.url() : naoResponde);
        const std::size_t consultasAntes = autoridade.consultadas().size();

        // the file's own protocol says 100 in every case: a denied one relabelled
        const std::string conteudo = processado(a.nfe, a.protocolo);
        const std::string nome = "judgement" + std::to_string(caso.documento.numero) + ".xml";
        const QString antes = contagens();
        int tag = 0;
        const std::string caminho = arquivoTexto(nome, conteudo);
        const QStringList textos = importaNaTela(caminho, {PromptAnswer::Nao}, &tag);
        EXPECT_EQ(autoridade.consultadas().size() - consultasAntes, caso.terminal == Terminal::Online ? 1u : 0u)
            << "the key asked once, and only where the terminal reaches the authority";
        switch (caso.fim) {
        case Fim::Importada:
            importadaComoGenuina(caminho, textos, caso.terminal == Terminal::Online);
            break;
        case Fim::Perguntada:
            EXPECT_EQ(textos, QStringList{caso.mensagem});
            EXPECT_EQ(contagens(), antes);
            // answered yes, it is the person's decision: then the plain confirmation
            EXPECT_EQ(importaNaTela(caminho, {PromptAnswer::Sim, PromptAnswer::Sim}, &tag).mid(0, 2),
                      (QStringList{caso.mensagem, kConfirma}));
            EXPECT_EQ(tag, 1);
            apagaImportadas();
            break;
        case Fim::Recusada:
            EXPECT_EQ(textos, QStringList{caso.mensagem});
            EXPECT_EQ(contagens(), antes);
            break;
        }
        for (const char* chave : {"EDNFCECAMINHOCERTIFICADO", "EDNFCESENHACERTIFICADO"})
            configura(QLatin1String(chave), "");
    }
}

// No root installed: nothing tells a genuine certificate from one anyone can make.
TEST_F(ArquivoDoFornecedor, WithoutTrustedRootsEveryFileIsAskedAboutNamingItsIssuer)
{
    cadastros();
    configura(kChavePastaRaizesNFe, "");
    const Assinado a = assinado({.numero = 140});
    const QString pergunta = perguntaAutenticidade(
        QStringLiteral("não há autoridades certificadoras confiáveis instaladas neste terminal para conferir o "
                       "certificado da assinatura; ") + kSemConsultaSefaz);
    const QString antes = contagens();
    EXPECT_EQ(importa("sem_raizes.xml", processado(a.nfe, a.protocolo), {PromptAnswer::Nao}, nullptr),
              QStringList{pergunta});
    EXPECT_EQ(contagens(), antes);
}

}  // namespace
}  // namespace qvx::test
