/*
 * Sends mail over SMTP, either blocking the caller or on a thread beside the window. Both ways
 * meet in enviaMensagem, which builds and sends the message and returns an empty optional for
 * success or the failure with its stage. contaDesfecho then turns that into the user's message and
 * a bool. The account is read from the login state before the sending starts, so the worker needs
 * only its own copies.
 */
#include "shell/email/envia_email.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "platform/ao_lado.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/email/mensagem_email.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx {

email::ServidorSmtp servidorSmtpDaConta()
{
    email::ServidorSmtp servidor;
    servidor.host = RecProj.MailHost.trimmed();
    servidor.porta = RecProj.MailPort;
    servidor.modo = RecProj.MailPort == 587 ? email::ModoTls::Starttls : email::ModoTls::Implicito;
    servidor.usuario = RecProj.MailUsername.trimmed();
    servidor.senha = RecProj.MailPassword;
    // The key is read from the terminal's configuration file, with an empty default.
    servidor.arquivoCA = LerStringConfig(kChaveSmtpArquivoCA, settings::caminhoConfiguracaoTerminal(), {}).trimmed();
    return servidor;
}

bool EnviaEmailSSL(const QString& nome_remetente, const QString& email_destinatario, const QString& assunto,
                   const QString& mensagem, const QStringList& anexos, bool exibe_mensagens)
{
    return EnviaEmailSSL(servidorSmtpDaConta(), nome_remetente, email_destinatario, assunto, mensagem, anexos,
                         exibe_mensagens);
}

namespace {

// Makes and sends the message; touches no screen and no login state, so it runs on any thread.
std::optional<email::FalhaSmtp> enviaMensagem(const email::ServidorSmtp& servidor, const QString& nome_remetente,
                                              const QString& email_destinatario, const QString& assunto,
                                              const QString& mensagem, const QStringList& anexos)
{
    email::Mensagem m;
    // The account's user name serves as the sender address, so it has to be a full mail address.
    m.enderecoRemetente = servidor.usuario;
    m.nomeRemetente = nome_remetente;
    m.destinatarios = email::separaDestinatarios(email_destinatario);
    m.assunto = assunto;
    m.texto = mensagem;
    // Paths that are not existing files are left out without an error. This also lets a caller
    // pass a blank path when there is no attachment.
    for (const QString& caminho : anexos)
        if (QFileInfo(caminho).isFile())
            m.anexos << caminho;
    // Building and sending share one try, so an attachment that cannot be read is reported like a
    // failed send, as a FalhaSmtp of stage Envio.
    try {
        // Thrown to the handler below, so a recipient text such as " , " gives an ordinary failure
        // and no connection is tried.
        if (m.destinatarios.isEmpty())
            throw std::runtime_error("nenhum destinatário informado");
        return email::enviaSmtp(servidor, m.enderecoRemetente, m.destinatarios,
                                email::montaMensagem(m, environment::now()));
    } catch (const std::exception& erro) {
        return email::FalhaSmtp{email::FalhaSmtp::Etapa::Envio, QString::fromStdString(erro.what())};
    }
}

// On the window's thread: the outcome told (when asked), true when sent.
bool contaDesfecho(const std::optional<email::FalhaSmtp>& falha, bool exibe_mensagens)
{
    if (!falha) {
        if (exibe_mensagens)
            informar(QStringLiteral("Mensagem enviada com sucesso!"));
        return true;
    }
    // The stage chooses only the opening words; the reason follows in both cases.
    if (exibe_mensagens)
        avisar((falha->etapa == email::FalhaSmtp::Etapa::Conexao ? QStringLiteral("Erro na conexão ou autenticação: ")
                                                                  : QStringLiteral("Erro ao enviar a mensagem: ")) +
               falha->motivo);
    return false;
}

}  // namespace

bool EnviaEmailSSL(const email::ServidorSmtp& servidor, const QString& nome_remetente,
                   const QString& email_destinatario, const QString& assunto, const QString& mensagem,
                   const QStringList& anexos, bool exibe_mensagens)
{
    return contaDesfecho(enviaMensagem(servidor, nome_remetente, email_destinatario, assunto, mensagem, anexos),
                         exibe_mensagens);
}

void EnviaEmailSSLAoLado(QObject* dono, const QString& nome_remetente, const QString& email_destinatario,
                         const QString& assunto, const QString& mensagem, const QStringList& anexos,
                         bool exibe_mensagens, std::function<void(bool enviado)> aoTerminar)
{
    // Shared by the two lambdas: the worker writes it and the closing step reads it afterwards.
    // The closing step can run after this function has returned, so a local variable would not do.
    auto falha = std::make_shared<std::optional<email::FalhaSmtp>>();
    // the outcome belongs to the application, which outlives the window: a mail that was or was
    // not sent is told even when its window was closed meanwhile
    ExecutaAoLado(
        QCoreApplication::instance(),
        [falha, servidor = servidorSmtpDaConta(), nome_remetente, email_destinatario, assunto, mensagem, anexos] {
            *falha = enviaMensagem(servidor, nome_remetente, email_destinatario, assunto, mensagem, anexos);
        },
        [falha, exibe_mensagens, dono = QPointer<QObject>(dono),
         aoTerminar = std::move(aoTerminar)](std::exception_ptr erro) {
            // Without this the optional would still be empty, and contaDesfecho would take that
            // for a successful send.
            if (erro)  // what enviaMensagem does not catch is no std::exception: the mail is not sent
                *falha = email::FalhaSmtp{email::FalhaSmtp::Etapa::Envio, QStringLiteral("falha inesperada no envio")};
            const bool enviado = contaDesfecho(*falha, exibe_mensagens);
            // The QPointer turns null when dono is destroyed. It is tested after the outcome has
            // been told, so a window that is gone by then is not called back.
            if (dono && aoTerminar)
                aoTerminar(enviado);
        });
}

}  // namespace qvx
