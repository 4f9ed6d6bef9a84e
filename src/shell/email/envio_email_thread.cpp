/*
 * Runs a silent blocking send on a thread that owns all its data. With CreateSuspended nothing is
 * sent until start() is called.
 */
#include "shell/email/envio_email_thread.h"

#include <QFile>

#include "shell/email/envia_email.h"

namespace qvx {

TEnvioEmailThread::TEnvioEmailThread(const QString& remetente, const QString& destino, const QString& assunto,
                                     const QString& mensagem, const QString& anexo, bool deletaanexo,
                                     bool CreateSuspended)
    : servidor_(servidorSmtpDaConta()),
      remetente_(remetente),
      destino_(destino),
      assunto_(assunto),
      mensagem_(mensagem),
      anexo_(anexo),
      deletaAnexo_(deletaanexo)
{
    // Connected before start() so that no finish is missed; the object must be created with new.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (!CreateSuspended)
        start();
}

void TEnvioEmailThread::run()
{
    // The result is ignored, so the deletion below does not depend on it.
    EnviaEmailSSL(servidor_, remetente_, destino_, assunto_, mensagem_, {anexo_}, false);
    if (deletaAnexo_ && QFile::exists(anexo_))
        QFile::remove(anexo_);
}

}  // namespace qvx
