#include "shell/email/envia_email.h"

#include <QFileInfo>
#include <stdexcept>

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
    servidor.arquivoCA = LerStringConfig(kChaveSmtpArquivoCA, settings::caminhoConfiguracaoTerminal(), {}).trimmed();
    return servidor;
}

bool EnviaEmailSSL(const QString& nome_remetente, const QString& email_destinatario, const QString& assunto,
                   const QString& mensagem, const QStringList& anexos, bool exibe_mensagens)
{
    return EnviaEmailSSL(servidorSmtpDaConta(), nome_remetente, email_destinatario, assunto, mensagem, anexos,
                         exibe_mensagens);
}

bool EnviaEmailSSL(const email::ServidorSmtp& servidor, const QString& nome_remetente,
                   const QString& email_destinatario, const QString& assunto, const QString& mensagem,
                   const QStringList& anexos, bool exibe_mensagens)
{
    email::Mensagem m;
    m.enderecoRemetente = servidor.usuario;
    m.nomeRemetente = nome_remetente;
    m.destinatarios = email::separaDestinatarios(email_destinatario);
    m.assunto = assunto;
    m.texto = mensagem;
    for (const QString& caminho : anexos)
        if (QFileInfo(caminho).isFile())
            m.anexos << caminho;

    std::optional<email::FalhaSmtp> resultado;
    try {
        if (m.destinatarios.isEmpty())
            throw std::runtime_error("nenhum destinatário informado");
        resultado = email::enviaSmtp(servidor, m.enderecoRemetente, m.destinatarios,
                                     email::montaMensagem(m, environment::now()));
    } catch (const std::runtime_error& erro) {
        resultado = email::FalhaSmtp{email::FalhaSmtp::Etapa::Envio, QString::fromStdString(erro.what())};
    }

    if (!resultado) {
        if (exibe_mensagens)
            informar(QStringLiteral("Mensagem enviada com sucesso!"));
        return true;
    }
    if (exibe_mensagens)
        avisar((resultado->etapa == email::FalhaSmtp::Etapa::Conexao ? QStringLiteral("Erro na conexão ou autenticação: ")
                                                                      : QStringLiteral("Erro ao enviar a mensagem: ")) +
               resultado->motivo);
    return false;
}

}  // namespace qvx
