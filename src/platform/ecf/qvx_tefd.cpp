/*
 * Gives text names to printer operations and card transaction states, and creates the card manager
 * object through a replaceable factory. The factory is shared by the whole process, and the
 * driverless object is used while it is empty.
 */
#include "platform/ecf/qvx_tefd.h"

#include "platform/ecf/tefd_sem_driver.h"

namespace qvx::ecf {
namespace {

FabricaTEFD& fabricaTEFDInstalada()
{
    static FabricaTEFD fabrica;
    return fabrica;
}

}  // namespace

// Returns the enumerator's own spelling, not a text for display, so renaming an enumerator means
// changing its string here too.
QString NomeOperacaoECF(OperacaoECF operacao)
{
    switch (operacao) {
    case OperacaoECF::opeAbreGerencial: return QStringLiteral("opeAbreGerencial");
    case OperacaoECF::opeCancelaCupom: return QStringLiteral("opeCancelaCupom");
    case OperacaoECF::opeFechaCupom: return QStringLiteral("opeFechaCupom");
    case OperacaoECF::opeSubTotalizaCupom: return QStringLiteral("opeSubTotalizaCupom");
    case OperacaoECF::opeFechaGerencial: return QStringLiteral("opeFechaGerencial");
    case OperacaoECF::opePulaLinhas: return QStringLiteral("opePulaLinhas");
    case OperacaoECF::opeImprimePagamentos: return QStringLiteral("opeImprimePagamentos");
    case OperacaoECF::opeFechaVinculado: return QStringLiteral("opeFechaVinculado");
    }
    return {};
}

QString NomeEstadoTransacaoTEF(EstadoTransacaoTEF estado)
{
    switch (estado) {
    case EstadoTransacaoTEF::etNenhum: return QStringLiteral("etNenhum");
    case EstadoTransacaoTEF::etCriando: return QStringLiteral("etCriando");
    case EstadoTransacaoTEF::etEnviando: return QStringLiteral("etEnviando");
    case EstadoTransacaoTEF::etAguardando: return QStringLiteral("etAguardando");
    case EstadoTransacaoTEF::etProcessando: return QStringLiteral("etProcessando");
    case EstadoTransacaoTEF::etConcluido: return QStringLiteral("etConcluido");
    }
    // An empty name marks a value outside the enum.
    return {};
}

// Each call makes a new object that the caller owns; a registered factory's result is passed on
// unchecked, null included.
std::unique_ptr<TQvxTEFD> NovoTEFD()
{
    if (fabricaTEFDInstalada())
        return fabricaTEFDInstalada()();
    return std::make_unique<TEFDSemDriver>();
}

// Affects later NovoTEFD calls only, and an empty factory brings the driverless object back.
void RegistraDriverTEFD(FabricaTEFD fabrica) { fabricaTEFDInstalada() = std::move(fabrica); }

}  // namespace qvx::ecf
