#include "restaurant/telas_restaurante.h"

#include "restaurant/frm_juncaoefechamentocomanda.h"
#include "shell/screens/screen_registry.h"

namespace qvx::restaurante {

void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmJuncaoefechamentocomanda"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return TfrmJuncaoefechamentocomanda::Create(owner);
                            });
}

}  // namespace qvx::restaurante
