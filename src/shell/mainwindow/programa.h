#pragma once
// The program's start: the main window created, connected, shown maximised and logged in.
// Returns nothing when the program must end there (the connection failed or the login was
// not completed); the window is then already gone, having written its server file.

#include <memory>

namespace qvx {

class TfrmMenu;

std::unique_ptr<TfrmMenu> iniciarPrograma();

}  // namespace qvx
