/*
 * Exercises the base component through a test subclass: links to mail and integrator components,
 * sending e-mail, raising or logging errors, saving XML and the signing hook. Errors from
 * EnviarEmail and Gravar take the same route as GerarException: the message goes to OnGerarLog
 * with an ERRO prefix, and an exception follows unless the hook marks it handled. Tests therefore
 * read either the exception text through mensagemDe or the lines gathered in log, which
 * registrarLog starts to fill.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "componente_teste.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "support/disco_cheio.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::FakeIntegrador;
using test::FakeMail;
using test::mensagemDe;
using test::TComponenteTeste;

class ComponenteDFe : public test::PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        componente = CriarComponente<TComponenteTeste>();
    }

    // Log lines seen by OnGerarLog; `tratar` marks them handled.
    void registrarLog(bool tratar)
    {
        // The hook captures this, so the lines land in the fixture's log. Calling registrarLog
        // again replaces the hook but keeps the lines gathered so far, hence the log.clear() calls
        // between steps.
        componente->OnGerarLog = [this, tratar](const std::string& linha, bool& Tratado) {
            log.push_back(linha);
            Tratado = tratar;
        };
    }

    std::unique_ptr<TComponenteTeste> componente;
    std::vector<std::string> log;
};

TEST_F(ComponenteDFe, LinksAreClearedWhenTheLinkedComponentGoes)
{
    auto mail = std::make_unique<FakeMail>();
    auto integrador = std::make_unique<FakeIntegrador>();
    componente->SetMAIL(mail.get());
    componente->SetIntegrador(integrador.get());
    EXPECT_EQ(componente->MAIL(), mail.get());

    // The component holds a plain pointer that it does not own. Destroying the mail object must
    // reset that pointer, and must leave the integrator link alone.
    mail.reset();
    EXPECT_EQ(componente->MAIL(), nullptr);
    EXPECT_EQ(componente->Integrador(), integrador.get());
    EXPECT_EQ(mensagemDe([&] { componente->EnviarEmail("cliente@exemplo.com.br", "NFC-e"); }),
              "Componente QvxMail não associado");

    integrador.reset();
    EXPECT_EQ(componente->Integrador(), nullptr);
}

TEST_F(ComponenteDFe, AReplacedOrOrphanedLinkIsForgotten)
{
    auto primeiro = std::make_unique<FakeMail>();
    auto segundo = std::make_unique<FakeMail>();
    componente->SetMAIL(primeiro.get());
    // Linking the second mail must also end the tie to the first; otherwise destroying the first
    // would clear a link that now belongs to the second.
    componente->SetMAIL(segundo.get());
    primeiro.reset();  // no longer linked: the link stays
    EXPECT_EQ(componente->MAIL(), segundo.get());

    // The component may go first; the mail component then has nobody to tell.
    componente.reset();
    segundo.reset();
}

TEST_F(ComponenteDFe, EmailIsHandedToTheMailComponent)
{
    FakeMail mail;
    componente->SetMAIL(&mail);
    std::istringstream xml("<nfeProc/>");
    componente->EnviarEmail("cliente@exemplo.com.br", "NFC-e 123", {"<p>Segue a <b>nota</b>.</p>", "Obrigado"},
                            {"copia@exemplo.com.br"}, {"/tmp/danfce.pdf"}, &xml, "nfce.xml",
                            {"loja@exemplo.com.br"});
    // The order is part of the check. Clear comes first so that nothing from an earlier message
    // remains, and Send comes last. Body lines are joined with a CRLF after each one, the
    // alternative body is the same text without its tags, and the XML stream is attached under the
    // given name ahead of the files.
    EXPECT_EQ(mail.chamadas, (std::vector<std::string>{
                                 "Clear",
                                 "AddAddress(cliente@exemplo.com.br, )",
                                 "SetSubject(NFC-e 123)",
                                 "SetBody(<p>Segue a <b>nota</b>.</p>\r\nObrigado\r\n)",
                                 "SetAltBody(Segue a nota.\r\nObrigado\r\n)",
                                 "ClearAttachments",
                                 "AddAttachment(nfce.xml: <nfeProc/>)",
                                 "AddAttachment(/tmp/danfce.pdf)",
                                 "AddCC(copia@exemplo.com.br)",
                                 "AddReplyTo(loja@exemplo.com.br)",
                                 "Send",
                             }));

    // With no body, copies or attachments, the matching calls are left out, but ClearAttachments
    // still runs.
    mail.chamadas.clear();
    componente->EnviarEmail("cliente@exemplo.com.br", "Só o assunto");
    EXPECT_EQ(mail.chamadas,
              (std::vector<std::string>{"Clear", "AddAddress(cliente@exemplo.com.br, )", "SetSubject(Só o assunto)",
                                        "ClearAttachments", "Send"}));
}

TEST_F(ComponenteDFe, GerarExceptionRaisesUnlessTheLogHookHandlesIt)
{
    const std::runtime_error causa("Permissão negada");
    EXPECT_EQ(mensagemDe([&] { componente->GerarException("Falha no envio"); }), "Falha no envio");
    // The cause's text is appended on a second line, after a CRLF.
    EXPECT_EQ(mensagemDe([&] { componente->GerarException("Falha no envio", &causa); }),
              "Falha no envio\r\nPermissão negada");

    // The hook sees the line but leaves it unhandled, so the same message is both logged and
    // thrown. The ERRO prefix is in the log line only.
    registrarLog(false);
    EXPECT_EQ(mensagemDe([&] { componente->GerarException("Falha", &causa); }), "Falha\r\nPermissão negada");
    EXPECT_EQ(log, std::vector<std::string>{"ERRO: Falha\r\nPermissão negada"});

    log.clear();
    registrarLog(true);
    EXPECT_NO_THROW(componente->GerarException("Falha tratada"));
    // No mail is linked here. Once the hook handles the error, EnviarEmail returns normally, so a
    // caller with such a hook gets no exception to tell it that nothing was sent.
    EXPECT_NO_THROW(componente->EnviarEmail("a@b.c", "sem mail"));
    EXPECT_EQ(log, (std::vector<std::string>{"ERRO: Falha tratada", "ERRO: Componente QvxMail não associado"}));

    // An empty line never reaches the hook.
    bool tratado = true;
    componente->FazerLog("", tratado);
    // The flag went in as true and comes back false although the hook did not run, so a caller
    // cannot mistake an old value for a handled line.
    EXPECT_FALSE(tratado);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ComponenteDFe, GravarPutsABareNameUnderPathSalvar)
{
    const std::string xml = "<NFe><infNFe Id=\"NFe1\"/></NFe>";
    EXPECT_TRUE(componente->Gravar("nota.xml", xml));
    // PathSalvar was not set in this test, so the file goes to Docs below the test folder. The
    // text had no XML declaration and gets one in front.
    EXPECT_EQ(ler(caminho("Docs/nota.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml);

    EXPECT_TRUE(componente->Gravar("outra.xml", "<a/>", caminho("lote/1")));
    EXPECT_TRUE(fs::exists(caminho("lote/1/outra.xml")));
    // A name that carries its own folder wins over the folder argument, which is not even created.
    EXPECT_TRUE(componente->Gravar(caminho("pasta/propria.xml"), "<a/>", caminho("ignorada")));
    EXPECT_TRUE(fs::exists(caminho("pasta/propria.xml")));
    EXPECT_FALSE(fs::exists(caminho("ignorada")));
}

TEST_F(ComponenteDFe, GravarWritesOneUtf8Declaration)
{
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // A UTF-8 declaration is kept as written, whatever its quotes or letter case; one with another
    // encoding, or with none, is replaced. The third case shows the stray marks <-> and <- being
    // dropped from the text.
    const std::pair<std::string, std::string> casos[] = {
        {declaracao + "<a>ção</a>", declaracao + "<a>ção</a>"},
        {"<?xml version='1.0' encoding='utf-8'?><a/>", "<?xml version='1.0' encoding='utf-8'?><a/>"},
        {"<a><-><->x</a>", declaracao + "<a>x</a>"},
        // Another declaration gives way, so the file stays well formed.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", declaracao + "<a/>"},
        {"<?xml version=\"1.0\"?><a/>", declaracao + "<a/>"},
    };
    for (const auto& [texto, esperado] : casos) {
        // The flag must make no difference to these texts: the accented letters are already UTF-8
        // and would come out garbled if they were encoded a second time.
        for (bool ehUtf8 : {true, false}) {
            ASSERT_TRUE(componente->Gravar("d.xml", texto, "", ehUtf8));
            EXPECT_EQ(ler(caminho("Docs/d.xml")), esperado) << texto;
        }
    }
    // An existing file is replaced whole.
    ASSERT_TRUE(componente->Gravar("d.xml", "<b/>"));
    EXPECT_EQ(ler(caminho("Docs/d.xml")), declaracao + "<b/>");
}

TEST_F(ComponenteDFe, GravarErrors)
{
    EXPECT_EQ(mensagemDe([&] { componente->Gravar("", "<a/>"); }), "Erro ao salvar.\r\nNome de arquivo não informado");
    // A path that ends in a slash names a folder but no file, so it fails like an empty name.
    EXPECT_EQ(mensagemDe([&] { componente->Gravar(caminho("pasta/"), "<a/>"); }),
              "Erro ao salvar.\r\nNome de arquivo não informado");
    // A file that already bears the folder's name makes creating the folder fail.
    gravar("ocupado", "um arquivo");
    EXPECT_EQ(mensagemDe([&] { componente->Gravar(caminho("ocupado/a.xml"), "<a/>"); }),
              "Erro ao salvar.\r\nNão foi possível criar a pasta \"" + caminho("ocupado/") + "\"");

    registrarLog(true);
    // When the hook handles the error, failure shows in the return value instead of an exception.
    EXPECT_FALSE(componente->Gravar("", "<a/>"));
    EXPECT_EQ(log, std::vector<std::string>{"ERRO: Erro ao salvar.\r\nNome de arquivo não informado"});
}

// Overwriting a document on a full disk fails with the writer's message and leaves the old
// file whole, with no temporary file beside it.
TEST_F(ComponenteDFe, AFailedGravarKeepsTheOldFile)
{
    const std::string arquivo = caminho("Docs/nota.xml");
    // Both texts have the same length and differ only in their letter, so a partly overwritten
    // file would show in the comparison with antes.
    ASSERT_TRUE(componente->Gravar("nota.xml", "<nota>" + std::string(300, 'a') + "</nota>"));
    const std::string antes = ler(arquivo);

    const std::string mensagem = test::mensagemComDiscoCheio(
        [&] { componente->Gravar("nota.xml", "<nota>" + std::string(300, 'b') + "</nota>"); });

    EXPECT_EQ(mensagem, "Erro ao salvar.\r\nNão foi possível gravar o arquivo \"" + arquivo + "\": "
                            + test::kMotivoDiscoCheio + ".");
    EXPECT_EQ(ler(arquivo), antes);
    std::vector<std::string> nomes;
    // Listing the folder shows whether the failed write left a temporary file behind.
    for (const auto& entrada : fs::directory_iterator(caminho("Docs")))
        nomes.push_back(entrada.path().filename().string());
    EXPECT_EQ(nomes, std::vector<std::string>{"nota.xml"});
}

TEST_F(ComponenteDFe, OnAntesDeAssinarIsTheFacadesHook)
{
    componente->SetOnAntesDeAssinar([](std::string& xml, const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&) { xml += "<!--assinado-->"; });
    // The setter on the component stores the hook in the SSL object itself, so clearing it there
    // also empties what the component's getter returns. The hook changes the XML in place, and
    // Assinar hands back that changed text.
    ASSERT_TRUE(componente->SSL().AntesDeAssinar);
    EXPECT_EQ(componente->SSL().Assinar("<NFe/>", "NFe", "infNFe"), "<NFe/><!--assinado-->");
    componente->SSL().AntesDeAssinar = nullptr;
    EXPECT_FALSE(componente->GetOnAntesDeAssinar());
}

}  // namespace
}  // namespace qvx
