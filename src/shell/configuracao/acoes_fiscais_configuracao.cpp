/*
 * Keeps one process-wide maker in a function-local static, built on first use; a later install
 * replaces it, and each creation calls it anew.
 */
#include "shell/configuracao/acoes_fiscais_configuracao.h"

namespace qvx::configuracao {
namespace {

FabricaAcoesFiscais& fabricaInstalada()
{
    static FabricaAcoesFiscais fabrica;
    return fabrica;
}

}  // namespace

void instalaAcoesFiscais(FabricaAcoesFiscais fabrica) { fabricaInstalada() = std::move(fabrica); }

std::unique_ptr<AcoesFiscaisConfiguracao> criaAcoesFiscais()
{
    return fabricaInstalada() ? fabricaInstalada()() : nullptr;
}

}  // namespace qvx::configuracao
