#include "app/telas.h"

#include "registers/comum/telas_cadastros.h"
#include "shell/screens/screen_registry.h"

namespace qvx {

void registrarTelas()
{
    // Each library that builds screens adds its registration call here; a command whose
    // screen nobody registered tells the user that it is not available.
    ScreenRegistry& registro = ScreenRegistry::instance();
    cadastros::registrarTelasPagamentoLocalidades(registro);
}

}  // namespace qvx
