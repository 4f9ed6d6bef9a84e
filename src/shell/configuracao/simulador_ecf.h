#pragma once
// The fiscal printer the TEF page pretends to have, so that the card-payment managers can be
// tried without one: it answers the manager's requests to print and to tell its state, and
// writes what it was asked into the page's log.

#include <QString>
#include <functional>

#include "platform/ecf/qvx_tefd.h"

namespace qvx::configuracao {

class SimuladorECF {
public:
    enum class Estado { Livre = 0, Venda = 1, Pagamento = 4, Relatorio = 5, Outro = 9 };

    Estado estado = Estado::Livre;
    // Where its lines go.
    std::function<void(const QString&)> registra;

    // Hooks the printer events of `tef` to this printer.
    void atende(ecf::TQvxTEFD& tef);

    int ComandaECF(ecf::OperacaoECF operacao);
    int Subtotaliza(double descontoAcrescimo);
    int ImprimeVia(ecf::TipoRelatorioTEF tipo, const QStringList& linhas);
    // "L" free, "V" sale, "P" paying, "R" report, "O" other; "0" to pay.
    QString Info(ecf::InfoECF informacao) const;

private:
    void log(const QString& linha) const;
};

}  // namespace qvx::configuracao
