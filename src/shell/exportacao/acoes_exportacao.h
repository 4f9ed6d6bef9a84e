#pragma once
// The main window's commands of this folder: the ribbon's "Realizar backup" and scale
// exports, and the automatic backup after the login.

namespace qvx {

class ScreenRegistry;

void registrarAcoesExportacao(ScreenRegistry& registro);

}  // namespace qvx
