#pragma once
// The bytes of one plain-text message with file attachments, as the SMTP transport sends
// them: headers, the text part in Latin-1 and each attachment in base64. Header values
// lose their CR and LF, so no value can add a header of its own.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qvx::email {

struct Mensagem {
    QString enderecoRemetente;
    QString nomeRemetente;
    QStringList destinatarios;
    QString assunto;
    QString texto;
    QStringList anexos;  // paths of existing files
};

// Splits at "," and drops blanks around each address and empty entries.
QStringList separaDestinatarios(const QString& texto);

// A header value on one line: CR and LF removed.
QString valorCabecalho(const QString& valor);

// Throws std::runtime_error (Portuguese, naming the file) when an attachment cannot be read.
QByteArray montaMensagem(const Mensagem& mensagem, const QDateTime& momento);

}  // namespace qvx::email
