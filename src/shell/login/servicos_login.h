#pragma once
// Hands the main window its login and cash-session lookup.

namespace qvx {

void registrarServicosLogin();

}  // namespace qvx
