#pragma once
// EnviaEmailSSL: every mail of the system goes through here, on the mail account of the
// login state. True when the server took the message. With `exibe_mensagens` the user is
// told the outcome; without it nothing is shown (the background send). A screen sends with
// EnviaEmailSSLAoLado, so a mail server that stalls holds no window.

#include <QString>
#include <QStringList>
#include <functional>

#include "shell/email/transporte_smtp.h"

class QObject;

namespace qvx {

// Installation setting: a PEM file of authorities that the SMTP server's certificate is
// checked against instead of the system's.
inline const QString kChaveSmtpArquivoCA = QStringLiteral("SMTP_ARQUIVO_CA");

// The account of RecProj: STARTTLS on port 587, TLS from the first byte on any other.
email::ServidorSmtp servidorSmtpDaConta();

bool EnviaEmailSSL(const QString& nome_remetente, const QString& email_destinatario, const QString& assunto,
                   const QString& mensagem, const QStringList& anexos, bool exibe_mensagens);
// The same on a given server; the sender address is its user name.
bool EnviaEmailSSL(const email::ServidorSmtp& servidor, const QString& nome_remetente,
                   const QString& email_destinatario, const QString& assunto, const QString& mensagem,
                   const QStringList& anexos, bool exibe_mensagens);

// The same beside the window: the account is read here, the message made and sent on a thread
// of its own, within the transport's bounds (30 s to connect, 60 s without a byte from the
// server, then "o servidor SMTP não respondeu a tempo"). The outcome is told on the window's
// thread as above, also when `dono` was closed meanwhile; then `aoTerminar(enviado)` runs
// there if `dono` still lives.
void EnviaEmailSSLAoLado(QObject* dono, const QString& nome_remetente, const QString& email_destinatario,
                         const QString& assunto, const QString& mensagem, const QStringList& anexos,
                         bool exibe_mensagens, std::function<void(bool enviado)> aoTerminar = {});

}  // namespace qvx
