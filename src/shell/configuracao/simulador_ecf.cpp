/*
 * Answers the TEF component's printer events without a device. The hooks lead to methods that log
 * the request or move `estado`, and Info turns that state into the letter the component reads
 * back. Commands, subtotals, printed copies and payments are all answered with 1.
 */
#include "shell/configuracao/simulador_ecf.h"

#include "platform/ecf/espera.h"

namespace qvx::configuracao {

using ecf::OperacaoECF;

void SimuladorECF::log(const QString& linha) const
{
    if (registra)
        registra(linha);
}

// The hooks hold a pointer to this object, so it must outlive `tef` or the hooks must be replaced
// first. Any handlers set earlier on these events are overwritten.
void SimuladorECF::atende(ecf::TQvxTEFD& tef)
{
    tef.OnComandaECF = [this](OperacaoECF operacao) { return ComandaECF(operacao); };
    tef.OnComandaECFSubtotaliza = [this](double valor) { return Subtotaliza(valor); };
    tef.OnComandaECFImprimeVia = [this](ecf::TipoRelatorioTEF tipo, int, const QStringList& linhas) {
        return ImprimeVia(tipo, linhas);
    };
    tef.OnComandaECFAbreVinculado = [](const QString&, const QString&, double) { return 1; };
    tef.OnComandaECFPagamento = [](const QString&, double) { return 1; };
    tef.OnInfoECF = [this](ecf::InfoECF informacao) { return Info(informacao); };
}

int SimuladorECF::ComandaECF(OperacaoECF operacao)
{
    switch (operacao) {
    case OperacaoECF::opeAbreGerencial:
        log(QStringLiteral("Abre Gerencial"));
        break;
    case OperacaoECF::opeFechaGerencial:
    case OperacaoECF::opeFechaVinculado:
        estado = Estado::Relatorio;
        break;
    case OperacaoECF::opePulaLinhas:
        log(QStringLiteral("PulaLinhas"));
        ecf::Espera(200);
        break;
    case OperacaoECF::opeSubTotalizaCupom:
        log(QStringLiteral("Sub Totaliza"));
        break;
    case OperacaoECF::opeFechaCupom:
        estado = Estado::Livre;
        break;
    case OperacaoECF::opeImprimePagamentos:
        log(QStringLiteral("ImprimePagamentos"));
        break;
    case OperacaoECF::opeCancelaCupom:
        break;
    }
    return 1;
}

int SimuladorECF::Subtotaliza(double)
{
    // From here until a closing operation moves the state on, Info answers "P".
    estado = Estado::Pagamento;
    return 1;
}

int SimuladorECF::ImprimeVia(ecf::TipoRelatorioTEF tipo, const QStringList& linhas)
{
    const QString rotulo =
        tipo == ecf::TipoRelatorioTEF::trGerencial ? QStringLiteral("GERENCIAL:") : QStringLiteral("VINCULADO:");
    // The whole copy is one log call, with the label directly before its first line: lines A and B
    // give "GERENCIAL:A", a line break, then "B".
    log(rotulo + linhas.join(QLatin1Char('\n')));
    return 1;
}

QString SimuladorECF::Info(ecf::InfoECF informacao) const
{
    if (informacao != ecf::InfoECF::ineEstadoECF)
        return QStringLiteral("0");
    // No method here sets Venda or Outro; they come from outside, through the public `estado`.
    switch (estado) {
    case Estado::Livre: return QStringLiteral("L");
    case Estado::Venda: return QStringLiteral("V");
    case Estado::Pagamento: return QStringLiteral("P");
    case Estado::Relatorio: return QStringLiteral("R");
    case Estado::Outro: break;
    }
    return QStringLiteral("O");
}

}  // namespace qvx::configuracao
