#pragma once

namespace qvx {

// Registers the screens and services of every library in the screen registry and in the
// main window's services, before the start-up runs.
void registrarTelas();

}  // namespace qvx
