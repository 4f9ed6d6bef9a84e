#include "app/telas.h"

#include "registers/telas_registros.h"
#include "shell/screens/screen_registry.h"

namespace qvx {

void registrarTelas()
{
    // Each library that builds screens adds its registration call here, for instance
    // registers::registrarTelas(ScreenRegistry::instance()). None has screens yet: the
    // ribbon's commands tell the user that their screen is not available.
    registers::registrarTelas(ScreenRegistry::instance());
}

}  // namespace qvx
