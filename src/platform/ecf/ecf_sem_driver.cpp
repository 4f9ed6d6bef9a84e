/*
 * Answers the printer operations that need a device by throwing one shared error. The methods all
 * go through a single helper, so callers get the same exception type and text whichever operation
 * they try first. Nothing is printed, stored or changed on the way.
 */
#include "platform/ecf/ecf_sem_driver.h"

#include "platform/dispositivo_erro.h"

namespace qvx::ecf {

// The header's extern declaration gives this const external linkage; without it the name would be
// local to this file. It is built during static initialisation, so static initialisers elsewhere
// must not rely on it.
const QString kMensagemSemDriverECF =
    QStringLiteral("Nenhum driver de impressora fiscal (ECF) está instalado neste sistema.");

namespace {

// The noreturn mark is what lets the methods below that have a result type end without a return
// statement.
[[noreturn]] void semDriverECF() { throw EDispositivoErro(kMensagemSemDriverECF); }

}  // namespace

// Throws where the interface would allow false, so a missing driver is not taken for a search that
// found no printer. Modelo and Porta keep their values.
bool ECFSemDriver::AcharECF() { semDriverECF(); }
void ECFSemDriver::Ativar() { semDriverECF(); }
DadosReducaoZ ECFSemDriver::LerDadosReducaoZ() { semDriverECF(); }
DadosReducaoZ ECFSemDriver::LerDadosUltimaReducaoZ() { semDriverECF(); }
void ECFSemDriver::ReducaoZ() { semDriverECF(); }
void ECFSemDriver::PafMF_LX_Impressao() { semDriverECF(); }
void ECFSemDriver::PafMF_LMFC_Impressao(const IntervaloMF&) { semDriverECF(); }
void ECFSemDriver::PafMF_LMFC_Espelho(const IntervaloMF&, const QString&) { semDriverECF(); }
void ECFSemDriver::PafMF_LMFC_Cotepe1704(const IntervaloMF&, const QString&) { semDriverECF(); }
void ECFSemDriver::PafMF_LMFS_Impressao(const IntervaloMF&) { semDriverECF(); }
void ECFSemDriver::PafMF_LMFS_Espelho(const IntervaloMF&, const QString&) { semDriverECF(); }
void ECFSemDriver::PafMF_MF_ArquivoMF(const QString&) { semDriverECF(); }
void ECFSemDriver::TestaPodeAbrirCupom() { semDriverECF(); }
// A false here would mean that the printer lacks the rate, which is a different matter from having
// no printer.
bool ECFSemDriver::AchaICMSAliquota(double, QChar) { semDriverECF(); }
bool ECFSemDriver::AchaFPGIndice(const QString&) { semDriverECF(); }
void ECFSemDriver::AbreCupom(const ConsumidorCupom&) { semDriverECF(); }
void ECFSemDriver::VendeItem(const QString&, const QString&, const QString&, double, double, double, const QString&,
                             QChar, QChar, int)
{
    semDriverECF();
}
void ECFSemDriver::SubtotalizaCupom(double, const QString&) { semDriverECF(); }
void ECFSemDriver::EfetuaPagamento(const QString&, double) { semDriverECF(); }
void ECFSemDriver::FechaCupom(const QString&) { semDriverECF(); }
// Cancelling throws too, so error handling that calls it must expect a second exception.
void ECFSemDriver::CancelaCupom() { semDriverECF(); }
QString ECFSemDriver::NumCupom() { semDriverECF(); }
// An exception keeps a caller from taking 0 as a real subtotal.
double ECFSemDriver::Subtotal() { semDriverECF(); }
double ECFSemDriver::TotalPago() { semDriverECF(); }
void ECFSemDriver::SetInfoRodapeCupom(const InfoRodapeCupom&) { semDriverECF(); }
void ECFSemDriver::SubtotalizaNaoFiscal(double, const QString&) { semDriverECF(); }
void ECFSemDriver::EfetuaPagamentoNaoFiscal(const QString&, double) { semDriverECF(); }
void ECFSemDriver::FechaNaoFiscal(const QString&) { semDriverECF(); }
void ECFSemDriver::CancelaNaoFiscal() { semDriverECF(); }
void ECFSemDriver::AbreRelatorioGerencial() { semDriverECF(); }
void ECFSemDriver::LinhaRelatorioGerencial(const QString&) { semDriverECF(); }
void ECFSemDriver::AbreCupomVinculado(const QString&, const QString&, double) { semDriverECF(); }
void ECFSemDriver::LinhaCupomVinculado(const QString&) { semDriverECF(); }
void ECFSemDriver::FechaRelatorio() { semDriverECF(); }
void ECFSemDriver::PulaLinhas(int) { semDriverECF(); }
void ECFSemDriver::CortaPapel() { semDriverECF(); }
// Recovery throws as well, unlike Desativar, which can be called at any time.
void ECFSemDriver::CorrigeEstadoErro() { semDriverECF(); }

}  // namespace qvx::ecf
