#pragma once
// A card-payment manager that lives in memory and drives the program's events as a manager
// would: the administrative menu runs what the test scripts, a card transaction pays on the
// printer, closes the coupon once it is paid, prints the linked receipt of each pending
// transaction and confirms them; a refused one tells the operator and returns false.

#include <QSet>
#include <QStringList>
#include <QVector>
#include <functional>

#include "platform/ecf/qvx_tefd.h"

namespace qvx::test {

class SimuladorTEF final : public ecf::TQvxTEFD {
public:
    SimuladorTEF();

    // What the test sets.
    QSet<ecf::GerenciadorTEF> habilitados;
    bool recusarCRT = false;
    QString falharEm;  // "Inicializar", "AtivarGP", "ADM" or "CRT": raises "Falha simulada em <nome>"
    // What ADM drives; nothing by default.
    std::function<void(SimuladorTEF&)> roteiroADM;
    // The card transactions confirmed so far get NSU "0001230", "0001231" ...
    int proximoNSU = 1230;

    // What it recorded: the calls received, and the answers the program's events gave.
    QStringList chamadas;
    QVector<ecf::RespostaTEF> confirmadas;
    int transacoesCanceladas = 0;

    ecf::GerenciadorTEF GPAtual() const override { return gp_; }
    void SetGPAtual(ecf::GerenciadorTEF gp) override;
    bool Habilitado(ecf::GerenciadorTEF gp) const override { return habilitados.contains(gp); }
    bool Inicializado(ecf::GerenciadorTEF gp) const override { return inicializados_.contains(gp); }
    void Inicializar(ecf::GerenciadorTEF gp) override;
    void DesInicializar(ecf::GerenciadorTEF gp) override;
    void AtivarGP(ecf::GerenciadorTEF gp) override;
    void ADM(ecf::GerenciadorTEF gp) override;
    bool CRT(double valor, const QString& indiceECF, const QString& documentoVinculado, int moeda) override;
    void CancelarTransacoesPendentes() override;

private:
    void chamada(const QString& nome, const QStringList& argumentos = {});
    bool conclui();

    ecf::GerenciadorTEF gp_ = ecf::GerenciadorTEF::gpTefDial;
    QSet<ecf::GerenciadorTEF> inicializados_;
    struct Pendente {
        ecf::RespostaTEF resposta;
        QString indiceECF;
        QString coo;
    };
    QVector<Pendente> pendentes_;
    int proximoId_ = 1;
};

}  // namespace qvx::test
