// The e-mail routine, the compose form and the background send against the loopback SMTP
// server: recipients, both TLS modes with the login, refusals before any credential goes
// out, header values that cannot add headers, the Latin-1 text, attachments, the messages
// shown, and the thread's own deletion of its attachment.

#include <QFile>
#include <QPushButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/email/envia_email.h"
#include "shell/email/envio_email_thread.h"
#include "shell/email/frm_envio_email.h"
#include "shell/email/mensagem_email.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/eventos_ate.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/smtp_test_server.h"
#include "support/temp_terminal.h"
#include "support/test_pki.h"

namespace qvx {
namespace {

using test::SmtpTestServer;
using test::TestPki;
using Modo = SmtpTestServer::Modo;

// The login name is also the sender's address: the tests expect it in the envelope as well as in
// the From and Reply-To lines.
const std::string kUsuario = "loja@exemplo.com.br";
const std::string kSenha = "s3nha-do-smtp";

QString q(const std::string& s) { return QString::fromStdString(s); }

// The client's settings for a loopback server, with the test authority's certificate as the one to
// trust. The TLS mode is passed apart from the server's own, so a client can be paired with a
// server that does not offer what it asks for.
email::ServidorSmtp servidorDe(const SmtpTestServer& smtp, email::ModoTls modo)
{
    return {QStringLiteral("127.0.0.1"), smtp.port(), modo, q(kUsuario), q(kSenha), q(TestPki::instance().caPem)};
}

std::unique_ptr<SmtpTestServer> servidorConfiavel(Modo modo)
{
    const TestPki& pki = TestPki::instance();
    return std::make_unique<SmtpTestServer>(modo, pki.servidorPem, pki.servidorKey, kUsuario, kSenha);
}

// The header block of a message, one entry per line.
std::vector<std::string> cabecalhos(const std::string& dados)
{
    // The loop stops at the empty line that ends the headers, where the next line break is found
    // right at the start position. "A: 1\r\nB: 2\r\n\r\ntexto" gives "A: 1" and "B: 2", and the
    // body is left out. A folded header would come out as separate entries.
    std::vector<std::string> linhas;
    size_t inicio = 0;
    for (size_t fim; (fim = dados.find("\r\n", inicio)) != std::string::npos && fim != inicio; inicio = fim + 2)
        linhas.push_back(dados.substr(inicio, fim - inicio));
    return linhas;
}

size_t posicao(const std::vector<std::string>& comandos, const std::string& verbo)
{
    // A verb that was not sent gives comandos.size(), one past the last position. The direct TLS
    // case uses this to check that STARTTLS is absent.
    return size_t(std::find(comandos.begin(), comandos.end(), verbo) - comandos.begin());
}

TEST(EnviaEmail, recipientsAreSplitAtCommasWithBlanksAndEmptyEntriesDropped)
{
    // The comma at the end produces an empty entry, which must not become a third recipient.
    EXPECT_EQ(email::separaDestinatarios(QStringLiteral("a@x.com, b@y.com ,")),
              QStringList({QStringLiteral("a@x.com"), QStringLiteral("b@y.com")}));
    EXPECT_TRUE(email::separaDestinatarios(QStringLiteral(" , ,")).isEmpty());
}

// The parameter is the server's mode; the test derives the client's matching mode from it, so one
// body covers both ways of reaching TLS.
class EnvioNosDoisModos : public ::testing::TestWithParam<Modo> {};

TEST_P(EnvioNosDoisModos, deliversToEachRecipientAfterTheLogin)
{
    auto smtp = servidorConfiavel(GetParam());
    const auto modo = GetParam() == Modo::Starttls ? email::ModoTls::Starttls : email::ModoTls::Implicito;
    test::PromptScope prompt;

    ASSERT_TRUE(EnviaEmailSSL(servidorDe(*smtp, modo), QStringLiteral("Loja Teste"), QStringLiteral("a@x.com, b@y.com ,"),
                              QStringLiteral("Fechamento"), QStringLiteral("Segue o relatório."), {}, true));

    EXPECT_TRUE(smtp->autenticado());
    const auto mensagens = smtp->mensagens();
    // Two recipients share one message: the envelope lists both, and the server sees two RCPT
    // commands but stores a single mail.
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].de, kUsuario);
    EXPECT_EQ(mensagens[0].para, (std::vector<std::string>{"a@x.com", "b@y.com"}));
    const auto comandos = smtp->comandos();
    EXPECT_EQ(std::count(comandos.begin(), comandos.end(), "RCPT"), 2);
    EXPECT_LT(posicao(comandos, "AUTH"), posicao(comandos, "MAIL"));
    // With STARTTLS the connection begins in plain text, so the upgrade has to come before AUTH or
    // the password would travel unencrypted. With TLS from the first byte there is nothing to
    // upgrade and the command must not appear.
    if (GetParam() == Modo::Starttls)
        EXPECT_LT(posicao(comandos, "STARTTLS"), posicao(comandos, "AUTH"));
    else
        EXPECT_EQ(posicao(comandos, "STARTTLS"), comandos.size());

    const auto linhas = cabecalhos(mensagens[0].dados);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "From: \"Loja Teste\" <" + kUsuario + ">"), linhas.end());
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Reply-To: <" + kUsuario + ">"), linhas.end());
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Subject: Fechamento"), linhas.end());
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Mensagem enviada com sucesso!"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Informacao);
}

// TEST_P only defines the body; this line supplies the two modes it runs with.
INSTANTIATE_TEST_SUITE_P(Modos, EnvioNosDoisModos, ::testing::Values(Modo::Starttls, Modo::Implicito));

TEST(EnviaEmail, refusesAnUntrustedServerOrOneWithoutStarttlsBeforeAnyCredential)
{
    const TestPki& pki = TestPki::instance();
    struct Caso {
        const char* nome;
        Modo modoServidor;
        bool estranho;
        email::ModoTls modoCliente;
        QString motivo;
    } casos[] = {
        {"STARTTLS, certificado estranho", Modo::Starttls, true, email::ModoTls::Starttls,
         QStringLiteral("o certificado do servidor SMTP não é confiável ou não é deste servidor")},
        {"TLS direto, certificado estranho", Modo::Implicito, true, email::ModoTls::Implicito,
         QStringLiteral("o certificado do servidor SMTP não é confiável ou não é deste servidor")},
        {"587 sem STARTTLS", Modo::SemStarttls, false, email::ModoTls::Starttls,
         QStringLiteral("o servidor SMTP não oferece conexão segura (STARTTLS)")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The first two cases differ from a good server only in the certificate. The third has the
        // good one, so the missing STARTTLS is the sole reason left to refuse.
        SmtpTestServer smtp(caso.modoServidor, caso.estranho ? pki.estranhoPem : pki.servidorPem,
                            caso.estranho ? pki.estranhoKey : pki.servidorKey, kUsuario, kSenha);
        test::PromptScope prompt;
        EXPECT_FALSE(EnviaEmailSSL(servidorDe(smtp, caso.modoCliente), {}, QStringLiteral("a@x.com"), QStringLiteral("s"),
                                   QStringLiteral("m"), {}, true));
        // Returning false is not enough: a client that sent its login and then gave up would
        // return false as well, so the server is asked whether it saw an AUTH.
        EXPECT_FALSE(smtp.viuAuth());
        EXPECT_TRUE(smtp.mensagens().empty());
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Erro na conexão ou autenticação: ") + caso.motivo);
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);
    }
}

TEST(EnviaEmail, aRefusedLoginIsAConnectionFailureAndNothingIsShownWithoutDialogs)
{
    auto smtp = servidorConfiavel(Modo::Implicito);
    auto servidor = servidorDe(*smtp, email::ModoTls::Implicito);
    // Only the password is wrong; the certificate and the mode match, so the failure can come from
    // nothing but the login.
    servidor.senha = QStringLiteral("errada");
    test::PromptScope prompt;
    EXPECT_FALSE(EnviaEmailSSL(servidor, {}, QStringLiteral("a@x.com"), QStringLiteral("s"), QStringLiteral("m"), {}, true));
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text,
              QStringLiteral("Erro na conexão ou autenticação: usuário ou senha recusados pelo servidor SMTP"));

    prompt->clear();
    // The same failure with the last argument false: the caller learns of it from the return value
    // alone.
    EXPECT_FALSE(EnviaEmailSSL(servidor, {}, QStringLiteral("a@x.com"), QStringLiteral("s"), QStringLiteral("m"), {}, false));
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_TRUE(smtp->mensagens().empty());

    // The right password is put back so that the list without recipients is the one thing wrong.
    // The prompt is still empty from the silent call, so a single text is expected, and its
    // opening words differ from those of a connection failure.
    servidor.senha = q(kSenha);
    EXPECT_FALSE(EnviaEmailSSL(servidor, {}, QStringLiteral(" , "), QStringLiteral("s"), QStringLiteral("m"), {}, true));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Erro ao enviar a mensagem: nenhum destinatário informado")});
    EXPECT_TRUE(smtp->mensagens().empty());
}

TEST(EnviaEmail, lineBreaksInHeaderValuesCannotAddHeadersOrRecipients)
{
    auto smtp = servidorConfiavel(Modo::Implicito);
    test::PromptScope prompt;
    ASSERT_TRUE(EnviaEmailSSL(servidorDe(*smtp, email::ModoTls::Implicito), QStringLiteral("Loja\r\nBcc: d@z.com"),
                              QStringLiteral("a@x.com\r\nBcc: e@z.com, b@y.com"),
                              QStringLiteral("Oi\r\nBcc: c@z.com"), QStringLiteral("m"), {}, false));
    const auto mensagens = smtp->mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].para, (std::vector<std::string>{"a@x.comBcc: e@z.com", "b@y.com"}));
    const auto linhas = cabecalhos(mensagens[0].dados);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Subject: OiBcc: c@z.com"), linhas.end());
    // rfind with position 0 matches only at the start of the line, so "Bcc:" in the middle of the
    // subject is allowed while a header of that name is not.
    for (const std::string& linha : linhas)
        EXPECT_NE(linha.rfind("Bcc:", 0), 0u) << linha;
}

TEST(EnviaEmail, theTextIsOneLatin1PartAndOnlyExistingAttachmentsGo)
{
    QTemporaryDir pasta;
    const QString nota = pasta.filePath(QStringLiteral("nota.xml"));
    test::writeFile(nota, "<nfe>1</nfe>");
    auto smtp = servidorConfiavel(Modo::Implicito);
    test::PromptScope prompt;
    // The second path was not created. The send must succeed without it and leave its name out of
    // the message.
    ASSERT_TRUE(EnviaEmailSSL(servidorDe(*smtp, email::ModoTls::Implicito), {}, QStringLiteral("a@x.com"),
                              QStringLiteral("Emissão"), QStringLiteral("Atenção: ã\nfim"),
                              {nota, pasta.filePath(QStringLiteral("sumiu.pdf"))}, false));
    const auto mensagens = smtp->mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    const std::string& dados = mensagens[0].dados;
    EXPECT_NE(dados.find("Content-Type: text/plain; charset=iso-8859-1\r\n"), std::string::npos);
    // Accented letters go as one Latin-1 byte each, E7 and E3, and the lone "\n" of the text
    // becomes the "\r\n" that SMTP requires.
    EXPECT_NE(dados.find("Aten\xE7\xE3o: \xE3\r\nfim\r\n"), std::string::npos);
    // A header may hold only ASCII, so a subject with an accent is sent as an encoded word made
    // from its Latin-1 bytes; the plain subjects in the other tests stay readable as they are.
    EXPECT_NE(dados.find("Subject: =?ISO-8859-1?B?" + QByteArray("Emiss\xE3o").toBase64().toStdString() + "?="),
              std::string::npos);
    EXPECT_NE(dados.find("filename=\"nota.xml\""), std::string::npos);
    EXPECT_NE(dados.find(QByteArray("<nfe>1</nfe>").toBase64().toStdString()), std::string::npos);
    EXPECT_EQ(dados.find("sumiu.pdf"), std::string::npos);
}

// A terminal whose mail account points at the loopback server (TLS from the first byte).
class ContaDoTerminal : public ::testing::Test {
protected:
    // The account goes into the global RecProj, while the authority to trust goes into the
    // terminal's settings file. The old RecProj is copied before the first change, because
    // TearDown puts it back for the tests that follow.
    void SetUp() override
    {
        smtp = servidorConfiavel(Modo::Implicito);
        GravaStringConfig(kChaveSmtpArquivoCA, q(TestPki::instance().caPem), settings::caminhoConfiguracaoTerminal());
        anterior = RecProj;
        RecProj.MailHost = QStringLiteral("127.0.0.1");
        RecProj.MailPort = smtp->port();
        RecProj.MailUsername = q(kUsuario);
        RecProj.MailPassword = q(kSenha);
    }
    void TearDown() override { RecProj = anterior; }

    QString anexo(const QString& nome)
    {
        const QString caminho = terminal.path(nome);
        test::writeFile(caminho, "%PDF-1.4 relatorio");
        return caminho;
    }

    // The window's events served until the form's send ended and its outcome was told (the
    // bound only ends a test whose send never ends).
    static bool aguardaEnvio(const TfrmEnvioEmail& form)
    {
        return test::processaEventosAte([&form] { return !form.enviando(); }, QDeadlineTimer(120000));
    }

    test::TempTerminal terminal;
    std::unique_ptr<SmtpTestServer> smtp;
    Projeto anterior;
};

TEST_F(ContaDoTerminal, theThreadSendsWithoutDialogsAndDeletesItsAttachmentAfterSuccessAndFailure)
{
    test::PromptScope prompt;
    const QString enviado = anexo(QStringLiteral("fechamento.pdf"));
    // This thread waits for start(), while the second one, built with false as its last argument,
    // runs without that call here. Its deleted attachment is what proves it ran.
    auto* envio = new TEnvioEmailThread(QStringLiteral("Caixa"), QStringLiteral("a@x.com"), QStringLiteral("Fechamento"),
                                        QStringLiteral("m"), enviado, true, true);
    envio->start();
    ASSERT_TRUE(envio->wait(30000));
    // No event loop runs in this test, so the deferred deletion has to be delivered by hand. The
    // pointer must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // it frees itself
    EXPECT_EQ(smtp->mensagens().size(), 1u);
    EXPECT_FALSE(QFile::exists(enviado));

    const QString recusado = anexo(QStringLiteral("recusado.pdf"));
    // The password is changed before the second thread is created, so its login is refused. The
    // attachment must be deleted all the same, and the server's count of messages must stay at 1.
    RecProj.MailPassword = QStringLiteral("errada");
    auto* falho = new TEnvioEmailThread(QStringLiteral("Caixa"), QStringLiteral("a@x.com"), QStringLiteral("Fechamento"),
                                       QStringLiteral("m"), recusado, true, false);
    ASSERT_TRUE(falho->wait(30000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(smtp->mensagens().size(), 1u);
    EXPECT_FALSE(QFile::exists(recusado));
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(ContaDoTerminal, theComposeFormKeepsOneCopyOfEachFileAndSendsAll)
{
    const QString pdf = anexo(QStringLiteral("danfe.pdf"));
    const QString xml = anexo(QStringLiteral("nota.xml"));
    // The list names the PDF twice and a file that does not exist. One row must remain, and adding
    // the XML afterwards makes the two rows checked below.
    TfrmEnvioEmail form(nullptr, QStringLiteral("a@x.com, b@y.com"), QStringLiteral(" Nota "), QStringLiteral("m"),
                        QStringList{pdf, pdf, terminal.path(QStringLiteral("falta.zip"))}, true);
    EXPECT_FALSE(form.adicionaAnexo(pdf));
    EXPECT_TRUE(form.adicionaAnexo(xml));
    ASSERT_EQ(form.anexos().rows.size(), 2);
    // A row holds the full path, the file's name and its extension, in that order.
    EXPECT_EQ(form.anexos().rows[0], (QVariantList{pdf, QStringLiteral("danfe.pdf"), QStringLiteral("pdf")}));

    test::PromptScope prompt;
    form.btEnviarClick();
    // The flag is checked before any event is served, so it must already be set when the click
    // returns; the second click relies on it to do nothing.
    EXPECT_TRUE(form.enviando());
    EXPECT_FALSE(form.btEnviar->isEnabled());
    form.btEnviarClick();  // pressed again while the first goes: nothing more is sent
    ASSERT_TRUE(aguardaEnvio(form));
    // Tag 1 and the Accepted result both mark a finished send; after a failure Tag stays 0 and the
    // result is left as it was.
    EXPECT_EQ(form.Tag, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(smtp->mensagens().size(), 1u);
    const std::string& dados = smtp->mensagens()[0].dados;
    EXPECT_NE(dados.find("From: \"Sistema Dorvaquine\""), std::string::npos);
    // The subject was given as " Nota " with blanks around it, which must be trimmed.
    EXPECT_NE(dados.find("Subject: Nota\r\n"), std::string::npos);
    EXPECT_NE(dados.find("filename=\"danfe.pdf\""), std::string::npos);
    EXPECT_NE(dados.find("filename=\"nota.xml\""), std::string::npos);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Mensagem enviada com sucesso!")});
}

// A mail server that takes the connection and says nothing: the form's click returns while the
// server holds the send, and once the server lets go
// the failure is told in Portuguese, the form still open with what was typed.
TEST_F(ContaDoTerminal, aStalledServerHoldsTheSendBesideTheWindowNotTheForm)
{
    TfrmEnvioEmail form(nullptr, QStringLiteral("a@x.com"), QStringLiteral("Nota"), QStringLiteral("m"), QString(),
                        false);
    // A new dialog's result is 0, the same value as Rejected. Setting -1 first lets the check at
    // the end tell a form still open from one that was closed.
    form.setResult(-1);
    test::PromptScope prompt;
    // The server has to be silenced before the click, or the send could be over before there was
    // anything to observe.
    smtp->cala();
    form.btEnviarClick();
    // Waiting for the held connection shows that the send is under way at the server, so the flag
    // checked next does not merely describe a send that has yet to begin.
    ASSERT_TRUE(smtp->aguardaConexaoCalada()) << "the send reached the server";
    // sent on the window's thread, the click would have returned only at the transport's bound,
    // with the send over
    EXPECT_TRUE(form.enviando()) << "the click returned while the server holds the send";
    EXPECT_TRUE(prompt->calls().isEmpty());

    smtp->solta();
    ASSERT_TRUE(aguardaEnvio(form));
    ASSERT_EQ(prompt->calls().size(), 1) << prompt->texts().join(QLatin1Char('|')).toStdString();
    // Only the opening words are compared; the reason after them is whatever the transport reports
    // when the server lets go.
    EXPECT_TRUE(prompt->calls()[0].text.startsWith(QStringLiteral("Erro na conexão ou autenticação: ")))
        << prompt->calls()[0].text.toStdString();
    EXPECT_EQ(form.Tag, 0);
    EXPECT_EQ(form.result(), -1) << "still open";
    // The button comes back after the failure, so the user can try again with the text still in
    // place.
    EXPECT_TRUE(form.btEnviar->isEnabled());
    EXPECT_TRUE(smtp->mensagens().empty());
}

TEST_F(ContaDoTerminal, theComposeFormAsksBeforeLeavingUnsentAndWantsARecipient)
{
    test::PromptScope prompt;
    {
        // With nothing typed there is nothing to lose, so the form closes without asking.
        TfrmEnvioEmail vazio(nullptr, {}, {}, {}, QString(), false);
        vazio.btCancelarClick();
        EXPECT_TRUE(prompt->calls().isEmpty());
        EXPECT_EQ(vazio.result(), QDialog::Rejected);
    }

    // A subject alone already counts as unsent content, and answering no must leave the form open.
    TfrmEnvioEmail form(nullptr, {}, QStringLiteral("Só o assunto"), {}, QString(), false);
    form.setResult(-1);
    prompt->answer(PromptAnswer::Nao);
    form.btCancelarClick();
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Deseja sair sem enviar?"));
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(form.result(), -1);  // still open

    prompt->clear();
    // The missing recipient is noticed in the form, before a connection is made, and told as
    // information instead of as a send error.
    form.btEnviarClick();
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Informe o destinatário!"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Informacao);
    EXPECT_TRUE(smtp->mensagens().empty());

    prompt->clear();
    prompt->answer(PromptAnswer::Sim);
    // Closing by reject(), which is also what Esc calls in a QDialog, must ask the same question
    // as the cancel button; otherwise the key would discard the text silently.
    form.reject();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Deseja sair sem enviar?")});
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(ContaDoTerminal, theRemoveCommandAsksAndOnlyWhenAttachmentsAreEnabled)
{
    const QString pdf = anexo(QStringLiteral("danfe.pdf"));
    test::PromptScope prompt;
    TfrmEnvioEmail fixo(nullptr, QStringLiteral("a@x.com"), {}, {}, pdf, false);
    // The method is called directly, without a button in between, so it has to check for itself
    // that attachments may be changed: no question is asked and the file stays.
    fixo.removeAnexo();
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_EQ(fixo.anexos().rows.size(), 1);
    EXPECT_FALSE(fixo.btAdicionarAnexo->isEnabled());

    TfrmEnvioEmail form(nullptr, QStringLiteral("a@x.com"), {}, {}, pdf, true);
    prompt->answer(PromptAnswer::Nao);
    form.removeAnexo();
    EXPECT_EQ(form.anexos().rows.size(), 1);
    prompt->answer(PromptAnswer::Sim);
    form.removeAnexo();
    EXPECT_TRUE(form.anexos().rows.isEmpty());
    // The question was asked on both calls, and only the second answer, yes, emptied the list.
    EXPECT_EQ(prompt->texts(), QStringList({QStringLiteral("Excluir anexo?"), QStringLiteral("Excluir anexo?")}));
}

}  // namespace
}  // namespace qvx
