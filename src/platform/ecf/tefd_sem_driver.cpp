#include "platform/ecf/tefd_sem_driver.h"

#include "platform/dispositivo_erro.h"

namespace qvx::ecf {

const QString kMensagemSemDriverTEF =
    QStringLiteral("Nenhum gerenciador de pagamento com cartão (TEF) está instalado neste sistema.");

namespace {

[[noreturn]] void semDriver() { throw EDispositivoErro(kMensagemSemDriverTEF); }

}  // namespace

void TEFDSemDriver::Inicializar(GerenciadorTEF) { semDriver(); }
void TEFDSemDriver::AtivarGP(GerenciadorTEF) { semDriver(); }
void TEFDSemDriver::ADM(GerenciadorTEF) { semDriver(); }
bool TEFDSemDriver::CRT(double, const QString&, const QString&, int) { semDriver(); }

}  // namespace qvx::ecf
