#pragma once
// TEnvioEmailThread: sends one message with one attachment in the background, without any
// dialog, and deletes the attachment afterwards when asked (also when the send failed).
// It keeps its own copies of the texts and of the mail account, taken when it is created,
// touches no form and no database, reports nothing back and frees itself when done.

#include <QString>
#include <QThread>

#include "shell/email/transporte_smtp.h"

namespace qvx {

class TEnvioEmailThread : public QThread {
    Q_OBJECT
public:
    TEnvioEmailThread(const QString& remetente, const QString& destino, const QString& assunto,
                      const QString& mensagem, const QString& anexo, bool deletaanexo, bool CreateSuspended);

protected:
    void run() override;

private:
    const email::ServidorSmtp servidor_;
    const QString remetente_;
    const QString destino_;
    const QString assunto_;
    const QString mensagem_;
    const QString anexo_;
    const bool deletaAnexo_;
};

}  // namespace qvx
