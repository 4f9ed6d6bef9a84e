#pragma once
// A fiscal issuer standing in for the tax authority: it answers as told (authorise, refuse
// with a code and message, throw) and keeps, per sale, the record of its attempts, so that a
// sale already authorised is answered from that record without a second document.

#include <QMap>
#include <functional>
#include <memory>
#include <stdexcept>

#include "sales/emissao/emissor_fiscal.h"
#include "shell/db/connection.h"

namespace qvx::fechamento::test {

struct RegistroEmissor {
    enum class Resposta { Autoriza, Recusa, Lanca, SemResposta };
    Resposta resposta = Resposta::Autoriza;
    QMap<int, EstadoEmissao> estados;  // per sale
    int documentos = 0;                // documents sent, each under its own key
    int chamadas = 0;
    QList<bool> contingencias;         // the flag of every call
    std::function<void()> aoAutorizar; // runs after the rows are read, before answering
    bool admiteOffline = true;         // the company's state admits offline NFC-e
};

class EmissorFalso final : public EmissorFiscal {
public:
    explicit EmissorFalso(RegistroEmissor& registro) : registro_(registro) {}

    bool AdmiteContingenciaOffline(int /*id_empresa*/) override { return registro_.admiteOffline; }

    bool Autorizar(int id_venda, int id_empresa, bool emContingencia) override
    {
        ++registro_.chamadas;
        registro_.contingencias << emContingencia;
        const EstadoEmissao estado = registro_.estados.value(id_venda, EstadoEmissao::Nenhuma);
        if (estado == EstadoEmissao::Autorizada || estado == EstadoEmissao::Offline)
            return true;
        // the document is made from the closing's rows: they must be there
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select count(*) from encerravenda e join encerravendaitem i "
                           "on i.enc_001 = e.enc_001 and i.emp_001 = e.emp_001 "
                           "where e.ven_001 = :venda and e.emp_001 = :emp"),
            {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), id_empresa}});
        if (r.value(0, 0).toInt() == 0)
            throw std::runtime_error("venda sem fechamento");
        if (registro_.aoAutorizar)
            registro_.aoAutorizar();
        switch (registro_.resposta) {
        case RegistroEmissor::Resposta::Lanca:  // before anything was sent
            throw std::runtime_error("Tempo esgotado na comunicação com a SEFAZ");
        case RegistroEmissor::Resposta::Recusa:
            codigoRet = 539;
            mensagem = QStringLiteral("Rejeição: Duplicidade de NF-e");
            registro_.estados[id_venda] = EstadoEmissao::Recusada;
            return false;
        case RegistroEmissor::Resposta::SemResposta:  // sent, the answer lost
            if (estado != EstadoEmissao::Pendente)
                ++registro_.documentos;
            registro_.estados[id_venda] = EstadoEmissao::Pendente;
            throw std::runtime_error("Tempo esgotado aguardando o retorno da SEFAZ");
        case RegistroEmissor::Resposta::Autoriza:
            break;
        }
        if (estado != EstadoEmissao::Pendente)  // a pending one is resent under its key
            ++registro_.documentos;
        registro_.estados[id_venda] = emContingencia ? EstadoEmissao::Offline : EstadoEmissao::Autorizada;
        db::mainConnection().exec(QStringLiteral("update venda set tipofiscal = 'NFCE' where ven_001 = :venda and emp_001 = :emp"),
                                  {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), id_empresa}});
        return true;
    }

    EstadoEmissao Estado(int id_venda, int) override { return registro_.estados.value(id_venda, EstadoEmissao::Nenhuma); }

private:
    RegistroEmissor& registro_;
};

// Registers the fake for the route while alive; the route has no issuer afterwards.
class EmissorRegistrado {
public:
    EmissorRegistrado(const QString& rota, RegistroEmissor& registro) : rota_(rota)
    {
        RegistraEmissorFiscal(rota, [&registro] { return std::make_unique<EmissorFalso>(registro); });
    }
    ~EmissorRegistrado() { RegistraEmissorFiscal(rota_, {}); }

private:
    QString rota_;
};

}  // namespace qvx::fechamento::test
