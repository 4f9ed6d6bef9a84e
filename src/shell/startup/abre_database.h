#pragma once
// The start-up's connection to the database (the main window's AbreDATABASE): the server
// from CONF/SERVER.XML, asked for when there is none; one connection by the name and, when
// that fails, one by the address the name resolves to. When both fail the user is told
// what to check, the server is forgotten, a reset is offered, and the program must end.

#include <QString>

#include "shell/db/connection.h"

class QWidget;

namespace qvx {

class ArquivoServidor;

// True when `conexao` is open. `dialogos` owns the server dialog.
bool AbreDATABASE(db::Connection& conexao, ArquivoServidor& cdsConexao, QWidget* dialogos);

// The failure message, naming the server followed by a blank (only the blank without one).
QString textoFalhaConexao(const QString& servidor);

// The failure message when it was the server's name that could not be resolved.
QString textoNomeNaoEncontrado(const QString& servidor);

// The template the reset copies over CONF/SERVER.XML: SERVER.XML in the base folder,
// beside CONF.
QString caminhoModeloServidor();
// Copies the template over CONF/SERVER.XML in one write; throws settings::FileWriteError
// when the template is missing or unreadable or the file cannot be written.
void copiaModeloServidor();

}  // namespace qvx
