#pragma once
// EnviaEmailSSL: every mail of the system goes through here, on the mail account of the
// login state. True when the server took the message. With `exibe_mensagens` the user is
// told the outcome; without it nothing is shown (the background send).

#include <QString>
#include <QStringList>

#include "shell/email/transporte_smtp.h"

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

}  // namespace qvx
