/*
 * Holds the server's name in memory as the first row of a one-field table. setServidor() and
 * esvaziar() change only that copy and mark it changed; gravar(), called directly or by fechar(),
 * writes it out. After fechar(), gravar() does nothing until the next abrir().
 */
#include "shell/startup/arquivo_servidor.h"

#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/settings/atomic_file.h"

namespace qvx {
namespace {

const QString kCampoServidor = QStringLiteral("SERVER");

const QList<settings::Field>& camposServidor()
{
    static const QList<settings::Field> campos = {{kCampoServidor, settings::FieldType::String, 256}};
    return campos;
}

}  // namespace

QString ArquivoServidor::caminho() { return environment::pathUnderBase(QStringLiteral("CONF/SERVER.XML")); }

void ArquivoServidor::abrir()
{
    arquivo_ = settings::openPacketFile(caminho(), camposServidor());
    aberto_ = true;
    alterado_ = false;
}

QString ArquivoServidor::servidor() const
{
    const settings::DataPacket& p = arquivo_.packet;
    if (p.rowCount() == 0)
        return {};
    return p.value(0, kCampoServidor).toString();
}

void ArquivoServidor::setServidor(const QString& nome)
{
    settings::DataPacket& p = arquivo_.packet;
    const int campo = p.fieldIndex(kCampoServidor);
    if (p.rowCount() == 0)
        p.appendRow();
    p.setValue(0, campo, p.fitted(campo, nome));
    alterado_ = true;
}

void ArquivoServidor::esvaziar()
{
    settings::DataPacket& p = arquivo_.packet;
    while (p.rowCount() > 0)
        p.removeRow(0);
    alterado_ = true;
}

void ArquivoServidor::gravar()
{
    if (!aberto_)
        return;
    // A damaged file that could not be kept aside stays as it is; the user was told so.
    if (!arquivo_.writable())
        return;
    // When no file was loaded it is written even if unchanged, so closing creates one.
    if (!alterado_ && arquivo_.status == settings::PacketFile::Status::Loaded)
        return;
    arquivo_.packet.save(caminho());
    // Skipped when save() throws: the change stays marked, and another gravar() before closing
    // tries again.
    arquivo_.status = settings::PacketFile::Status::Loaded;
    alterado_ = false;
}

void ArquivoServidor::fechar()
{
    // The error is shown, not passed on, and the file counts as closed either way.
    try {
        gravar();
    } catch (const settings::SettingsError& e) {
        mostrarErro(QString::fromStdString(e.what()));
    }
    aberto_ = false;
}

}  // namespace qvx
