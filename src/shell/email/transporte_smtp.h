#pragma once
// SMTP over TLS on libcurl: STARTTLS (refused when the server does not offer it, before any
// credential goes out) or TLS from the first byte; TLS 1.2 or later; the server's
// certificate and name checked against the system's authorities or a PEM file of our own.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvx::email {

enum class ModoTls { Starttls, Implicito };

struct ServidorSmtp {
    QString host;
    int porta = 587;
    ModoTls modo = ModoTls::Starttls;
    QString usuario;
    QString senha;     // never logged
    QString arquivoCA; // empty: the system's authorities
};

// What went wrong, told in Portuguese. A connection, TLS or login failure is not a refusal
// of the message itself.
struct FalhaSmtp {
    enum class Etapa { Conexao, Envio } etapa;
    QString motivo;
};

// Hands `mensagem` to the server for every recipient; empty on success.
std::optional<FalhaSmtp> enviaSmtp(const ServidorSmtp& servidor, const QString& remetente,
                                   const QStringList& destinatarios, const QByteArray& mensagem);

}  // namespace qvx::email
