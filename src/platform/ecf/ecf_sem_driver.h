/*
 * Stands in for a real printer by splitting the interface in two: questions about the session get
 * fixed answers, while operations that need a device throw. Screens can therefore create it, ask
 * its state and deactivate it without an exception, and meet the error only when they try to use
 * it. It adds no fields, and its methods do not read the settings inherited from the base class.
 */
#pragma once
// The fiscal printer of an installation without an ECF driver: it cannot be found or
// activated, and every command says plainly that no driver is installed.

#include "platform/ecf/qvx_ecf.h"

namespace qvx::ecf {

// "Nenhum driver de impressora fiscal (ECF) está instalado neste sistema."
extern const QString kMensagemSemDriverECF;

// Overrides every pure virtual method of TQvxECF, which is what lets NovoECF create it. A new pure
// operation there needs an override here too, or this class becomes abstract and NovoECF no longer
// compiles.
class ECFSemDriver final : public TQvxECF {
public:
    bool AcharECF() override;
    void Ativar() override;
    // Does nothing because Ativar never succeeds, so there is no session to end.
    void Desativar() override {}
    bool Ativo() const override { return false; }
    // A fixed state that NomeEstadoECF shows as "Não Inicializada".
    EstadoECF Estado() override { return EstadoECF::estNaoInicializada; }
    // Empty, as is the answer below, because no command is ever sent.
    QString ComandoEnviado() const override { return {}; }
    QString RespostaComando() const override { return {}; }

    DadosReducaoZ LerDadosReducaoZ() override;
    DadosReducaoZ LerDadosUltimaReducaoZ() override;
    void ReducaoZ() override;
    void PafMF_LX_Impressao() override;
    void PafMF_LMFC_Impressao(const IntervaloMF&) override;
    void PafMF_LMFC_Espelho(const IntervaloMF&, const QString&) override;
    void PafMF_LMFC_Cotepe1704(const IntervaloMF&, const QString&) override;
    void PafMF_LMFS_Impressao(const IntervaloMF&) override;
    void PafMF_LMFS_Espelho(const IntervaloMF&, const QString&) override;
    void PafMF_MF_ArquivoMF(const QString&) override;

    void TestaPodeAbrirCupom() override;
    bool AchaICMSAliquota(double, QChar) override;
    bool AchaFPGIndice(const QString&) override;
    void AbreCupom(const ConsumidorCupom&) override;
    void VendeItem(const QString&, const QString&, const QString&, double, double, double, const QString&, QChar,
                   QChar, int) override;
    void SubtotalizaCupom(double, const QString&) override;
    void EfetuaPagamento(const QString&, double) override;
    void FechaCupom(const QString&) override;
    void CancelaCupom() override;
    QString NumCupom() override;
    double Subtotal() override;
    double TotalPago() override;
    void SetInfoRodapeCupom(const InfoRodapeCupom&) override;

    void SubtotalizaNaoFiscal(double, const QString&) override;
    void EfetuaPagamentoNaoFiscal(const QString&, double) override;
    void FechaNaoFiscal(const QString&) override;
    void CancelaNaoFiscal() override;

    void AbreRelatorioGerencial() override;
    void LinhaRelatorioGerencial(const QString&) override;
    void AbreCupomVinculado(const QString&, const QString&, double) override;
    void LinhaCupomVinculado(const QString&) override;
    void FechaRelatorio() override;
    // Returns 0 and does not throw, so code may read this spacing before it prints.
    int LinhasEntreCupons() const override { return 0; }
    void PulaLinhas(int) override;
    void CortaPapel() override;
    void CorrigeEstadoErro() override;
};

}  // namespace qvx::ecf
