#include "platform/ecf/ecf_sem_driver.h"

#include "platform/dispositivo_erro.h"

namespace qvx::ecf {

const QString kMensagemSemDriverECF =
    QStringLiteral("Nenhum driver de impressora fiscal (ECF) está instalado neste sistema.");

namespace {

[[noreturn]] void semDriver() { throw EDispositivoErro(kMensagemSemDriverECF); }

}  // namespace

bool ECFSemDriver::AcharECF() { semDriver(); }
void ECFSemDriver::Ativar() { semDriver(); }
DadosReducaoZ ECFSemDriver::LerDadosReducaoZ() { semDriver(); }
DadosReducaoZ ECFSemDriver::LerDadosUltimaReducaoZ() { semDriver(); }
void ECFSemDriver::ReducaoZ() { semDriver(); }
void ECFSemDriver::PafMF_LX_Impressao() { semDriver(); }
void ECFSemDriver::PafMF_LMFC_Impressao(const IntervaloMF&) { semDriver(); }
void ECFSemDriver::PafMF_LMFC_Espelho(const IntervaloMF&, const QString&) { semDriver(); }
void ECFSemDriver::PafMF_LMFC_Cotepe1704(const IntervaloMF&, const QString&) { semDriver(); }
void ECFSemDriver::PafMF_LMFS_Impressao(const IntervaloMF&) { semDriver(); }
void ECFSemDriver::PafMF_LMFS_Espelho(const IntervaloMF&, const QString&) { semDriver(); }
void ECFSemDriver::PafMF_MF_ArquivoMF(const QString&) { semDriver(); }
void ECFSemDriver::TestaPodeAbrirCupom() { semDriver(); }
bool ECFSemDriver::AchaICMSAliquota(double, QChar) { semDriver(); }
bool ECFSemDriver::AchaFPGIndice(const QString&) { semDriver(); }
void ECFSemDriver::AbreCupom(const ConsumidorCupom&) { semDriver(); }
void ECFSemDriver::VendeItem(const QString&, const QString&, const QString&, double, double, double, const QString&,
                             QChar, QChar, int)
{
    semDriver();
}
void ECFSemDriver::SubtotalizaCupom(double, const QString&) { semDriver(); }
void ECFSemDriver::EfetuaPagamento(const QString&, double) { semDriver(); }
void ECFSemDriver::FechaCupom(const QString&) { semDriver(); }
void ECFSemDriver::CancelaCupom() { semDriver(); }
QString ECFSemDriver::NumCupom() { semDriver(); }
double ECFSemDriver::Subtotal() { semDriver(); }
double ECFSemDriver::TotalPago() { semDriver(); }
void ECFSemDriver::SetInfoRodapeCupom(const InfoRodapeCupom&) { semDriver(); }
void ECFSemDriver::SubtotalizaNaoFiscal(double, const QString&) { semDriver(); }
void ECFSemDriver::EfetuaPagamentoNaoFiscal(const QString&, double) { semDriver(); }
void ECFSemDriver::FechaNaoFiscal(const QString&) { semDriver(); }
void ECFSemDriver::CancelaNaoFiscal() { semDriver(); }
void ECFSemDriver::AbreRelatorioGerencial() { semDriver(); }
void ECFSemDriver::LinhaRelatorioGerencial(const QString&) { semDriver(); }
void ECFSemDriver::AbreCupomVinculado(const QString&, const QString&, double) { semDriver(); }
void ECFSemDriver::LinhaCupomVinculado(const QString&) { semDriver(); }
void ECFSemDriver::FechaRelatorio() { semDriver(); }
void ECFSemDriver::PulaLinhas(int) { semDriver(); }
void ECFSemDriver::CortaPapel() { semDriver(); }
void ECFSemDriver::CorrigeEstadoErro() { semDriver(); }

}  // namespace qvx::ecf
