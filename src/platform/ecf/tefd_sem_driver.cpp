/*
 * Raises one and the same EDispositivoErro from each command that needs a real manager, while the
 * queries and clean-up calls answered in the header stay silent.
 */
#include "platform/ecf/tefd_sem_driver.h"

#include "platform/dispositivo_erro.h"

namespace qvx::ecf {

const QString kMensagemSemDriverTEF =
    QStringLiteral("Nenhum gerenciador de pagamento com cartão (TEF) está instalado neste sistema.");

namespace {

// Being noreturn, it lets CRT promise a bool and still have no return statement.
[[noreturn]] void semDriverTEF() { throw EDispositivoErro(kMensagemSemDriverTEF); }

}  // namespace

void TEFDSemDriver::Inicializar(GerenciadorTEF) { semDriverTEF(); }
void TEFDSemDriver::AtivarGP(GerenciadorTEF) { semDriverTEF(); }
void TEFDSemDriver::ADM(GerenciadorTEF) { semDriverTEF(); }
bool TEFDSemDriver::CRT(double, const QString&, const QString&, int) { semDriverTEF(); }

}  // namespace qvx::ecf
