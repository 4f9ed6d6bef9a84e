/*
 * Holds the single shared callback table, created on first use.
 */
#include "shell/users/servicos_usuarios.h"

namespace qvx {

ServicosUsuarios& servicosUsuarios()
{
    static ServicosUsuarios servicos;
    return servicos;
}

}  // namespace qvx
