/*
 * Names printer states and creates printer objects through one replaceable factory shared by the
 * whole process. A driver has to be registered before NovoECF is called for its printer to be the
 * one returned.
 */
#include "platform/ecf/qvx_ecf.h"

#include "platform/ecf/ecf_sem_driver.h"

namespace qvx::ecf {
namespace {

// A function-local static is built on first use, so a driver may register even during static
// initialisation.
FabricaECF& fabricaECFInstalada()
{
    static FabricaECF fabrica;
    return fabrica;
}

}  // namespace

QString NomeEstadoECF(EstadoECF estado)
{
    switch (estado) {
    case EstadoECF::estNaoInicializada: return QStringLiteral("Não Inicializada");
    case EstadoECF::estDesconhecido: return QStringLiteral("Desconhecido");
    case EstadoECF::estLivre: return QStringLiteral("Livre");
    case EstadoECF::estVenda: return QStringLiteral("Venda");
    case EstadoECF::estPagamento: return QStringLiteral("Pagamento");
    case EstadoECF::estRelatorio: return QStringLiteral("Relatório");
    case EstadoECF::estBloqueada: return QStringLiteral("Bloqueada");
    case EstadoECF::estRequerZ: return QStringLiteral("Requer Z");
    case EstadoECF::estRequerX: return QStringLiteral("Requer X");
    case EstadoECF::estNaoFiscal: return QStringLiteral("Nao Fiscal");
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return {};
}

std::unique_ptr<TQvxECF> NovoECF()
{
    if (fabricaECFInstalada())
        return fabricaECFInstalada()();
    return std::make_unique<ECFSemDriver>();
}

// Printers already handed out are not affected; they belong to their callers.
void RegistraDriverECF(FabricaECF fabrica) { fabricaECFInstalada() = std::move(fabrica); }

}  // namespace qvx::ecf
