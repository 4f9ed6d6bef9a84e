#pragma once
// The server file CONF/SERVER.XML (the main window's cdsConexao): a data packet with one
// text column SERVER (256 characters) and one row naming the database server. It is read
// at start-up and written once, when the program ends, if its content changed or the file
// did not exist yet; a damaged file is kept aside and read as empty, so the server is asked.

#include <QString>

#include "shell/settings/packet_file.h"

namespace qvx {

class ArquivoServidor {
public:
    // CONF/SERVER.XML under the base folder.
    static QString caminho();

    // Reads the file; a missing or unreadable one leaves the server empty.
    void abrir();
    bool aberto() const { return aberto_; }

    // SERVER of the first row; empty when there is none.
    QString servidor() const;
    void setServidor(const QString& nome);
    // Forgets the server, so that the next start asks for it.
    void esvaziar();

    // Writes the file now when its content changed or it does not exist yet. Throws
    // settings::FileWriteError. A damaged file that could not be kept aside is not replaced
    // (the user was told when it was read).
    void gravar();
    // gravar() at the end of the program; a failure is shown to the user.
    void fechar();

private:
    settings::PacketFile arquivo_;
    bool aberto_ = false;
    bool alterado_ = false;
};

}  // namespace qvx
