#pragma once
// A fiscal printer that lives in memory: its state, its counters and tax rates, a Z
// reduction that is due or not, the log of every command it received and a command made
// to fail. The files of its readings are short texts that name the reading and its range.

#include <QStringList>
#include <QVector>
#include <functional>

#include "platform/ecf/qvx_ecf.h"

namespace qvx::test {

class EcfVirtual final : public ecf::TQvxECF {
public:
    EcfVirtual();

    // What the test sets.
    bool encontravel = true;  // AcharECF finds it, as modeloEncontrado on portaEncontrada
    int modeloEncontrado = 17;
    QString portaEncontrada = QStringLiteral("/dev/ttyS0");
    bool estadoLegivel = true;       // false: asking the state raises
    bool reducaoZPendente = false;   // the state of a free printer reads estRequerZ
    QString falharEm;                // the command (by name) that raises "Falha simulada em <nome>"
    ecf::EstadoECF estado = ecf::EstadoECF::estLivre;
    int coo = 100;
    QVector<ecf::AliquotaECF> aliquotas;
    QVector<ecf::FormaPagamentoECF> formas;
    ecf::DadosReducaoZ dadosRZ;
    ecf::DadosReducaoZ dadosUltimaRZ;
    QString comandoEnviado = QStringLiteral("\x1b" "CMD");
    QString respostaComando = QStringLiteral("\x06" "OK\r");
    std::function<void()> aoAtivar;  // runs inside Ativar

    // What it recorded: one line per command, its name and arguments split by "|".
    QStringList comandos;
    ecf::InfoRodapeCupom rodape;
    // The commands' names alone, in order.
    QStringList nomesComandos() const;

    bool AcharECF() override;
    void Ativar() override;
    void Desativar() override;
    bool Ativo() const override { return ativo_; }
    ecf::EstadoECF Estado() override;
    QString ComandoEnviado() const override { return comandoEnviado; }
    QString RespostaComando() const override { return respostaComando; }

    ecf::DadosReducaoZ LerDadosReducaoZ() override;
    ecf::DadosReducaoZ LerDadosUltimaReducaoZ() override;
    void ReducaoZ() override;
    void PafMF_LX_Impressao() override;
    void PafMF_LMFC_Impressao(const ecf::IntervaloMF& intervalo) override;
    void PafMF_LMFC_Espelho(const ecf::IntervaloMF& intervalo, const QString& arquivo) override;
    void PafMF_LMFC_Cotepe1704(const ecf::IntervaloMF& intervalo, const QString& arquivo) override;
    void PafMF_LMFS_Impressao(const ecf::IntervaloMF& intervalo) override;
    void PafMF_LMFS_Espelho(const ecf::IntervaloMF& intervalo, const QString& arquivo) override;
    void PafMF_MF_ArquivoMF(const QString& arquivo) override;

    void TestaPodeAbrirCupom() override;
    bool AchaICMSAliquota(double aliquota, QChar tipo) override;
    bool AchaFPGIndice(const QString& indice) override;
    void AbreCupom(const ecf::ConsumidorCupom& consumidor) override;
    void VendeItem(const QString& codigo, const QString& descricao, const QString& aliquota, double quantidade,
                   double valorUnitario, double valorDescontoAcrescimo, const QString& unidade,
                   QChar tipoDescontoAcrescimo, QChar descontoAcrescimo, int codDepartamento) override;
    void SubtotalizaCupom(double descontoAcrescimo, const QString& mensagemRodape) override;
    void EfetuaPagamento(const QString& codFormaPagto, double valor) override;
    void FechaCupom(const QString& observacao) override;
    void CancelaCupom() override;
    QString NumCupom() override;
    double Subtotal() override;
    double TotalPago() override;
    void SetInfoRodapeCupom(const ecf::InfoRodapeCupom& info) override;

    void SubtotalizaNaoFiscal(double descontoAcrescimo, const QString& mensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& codFormaPagto, double valor) override;
    void FechaNaoFiscal(const QString& observacao) override;
    void CancelaNaoFiscal() override;

    void AbreRelatorioGerencial() override;
    void LinhaRelatorioGerencial(const QString& linhas) override;
    void AbreCupomVinculado(const QString& coo, const QString& codFormaPagto, double valor) override;
    void LinhaCupomVinculado(const QString& linhas) override;
    void FechaRelatorio() override;
    int LinhasEntreCupons() const override { return 7; }
    void PulaLinhas(int linhas) override;
    void CortaPapel() override;
    void CorrigeEstadoErro() override;

private:
    // Records the command and raises when it is the one made to fail or the printer is off.
    void comando(const QString& nome, const QStringList& argumentos = {});
    void escreve(const QString& arquivo, const QByteArray& conteudo);

    bool ativo_ = false;
    double subtotal_ = 0;
    double pago_ = 0;
};

// "dd/mm/yyyy-dd/mm/yyyy" or "COO n-m".
QString TextoIntervalo(const ecf::IntervaloMF& intervalo);

}  // namespace qvx::test
