/*
 * Holds one record as a map of values plus a state, and signals changes to whoever listens. On
 * loading or inserting, the values are replaced before the state is announced. The fields are
 * announced last, one by one, so a listener can already read the whole new record.
 */
#include "shell/forms/registro.h"

namespace qvx {

void Registro::carrega(const db::Result& result, int row)
{
    valores_.clear();
    if (row < result.rowCount()) {
        for (int c = 0; c < result.columnCount(); ++c)
            valores_.insert(result.columnName(c), result.value(row, c));
    }
    mudaEstado(EstadoRegistro::Navegando);
    anunciaTodos();
}

void Registro::insere(const QVariantMap& valores)
{
    valores_ = valores;
    mudaEstado(EstadoRegistro::Inserindo);
    anunciaTodos();
}

// Does not require browse state: called during an insert it would turn it into an edit, which
// RegistroCadastro::editar prevents with its own test.
void Registro::edita()
{
    if (temRegistro())
        mudaEstado(EstadoRegistro::Editando);
}

void Registro::fecha()
{
    valores_.clear();
    mudaEstado(EstadoRegistro::Fechado);
}

double Registro::numero(const QString& campo) const
{
    const QVariant v = valores_.value(campo);
    return v.isNull() ? 0.0 : v.toDouble();
}

int Registro::inteiro(const QString& campo) const
{
    const QVariant v = valores_.value(campo);
    return v.isNull() ? 0 : v.toInt();
}

bool Registro::vazio(const QString& campo) const
{
    const QVariant v = valores_.value(campo);
    return v.isNull() || v.toString().trimmed().isEmpty();
}

void Registro::setValor(const QString& campo, const QVariant& valor)
{
    const QVariant anterior = valores_.value(campo);
    // A null and a 0 count as different, and a field not yet held is announced even when set to
    // null. Setting the same value again stays silent, which ends a chain of rules that answer
    // each other.
    const bool igual = anterior.isNull() == valor.isNull() && anterior == valor && valores_.contains(campo);
    valores_.insert(campo, valor);
    if (!igual)
        Q_EMIT valorAlterado(campo);
}

void Registro::anunciaTodos()
{
    // over a copy of the names: a rule that answers may set further values
    const QStringList campos = valores_.keys();
    for (const QString& campo : campos)
        Q_EMIT valorAlterado(campo);
}

void Registro::mudaEstado(EstadoRegistro estado)
{
    estado_ = estado;
    Q_EMIT estadoAlterado(estado);
}

}  // namespace qvx
