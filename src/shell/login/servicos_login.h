#pragma once
// Hands the main window its login and cash-session lookup, and the user register the
// refresh of the login state.

namespace qvx {

void registrarServicosLogin();

}  // namespace qvx
