#include "app/telas.h"

namespace qvx {

void registrarTelas()
{
    // Each library that builds screens adds its registration call here, for instance
    // registers::registrarTelas(ScreenRegistry::instance()). None has screens yet: the
    // ribbon's commands tell the user that their screen is not available.
}

}  // namespace qvx
