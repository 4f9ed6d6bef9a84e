#pragma once
// One record of a register as its window edits it: the column values with the record's
// state (closed, browse, edit, insert), the way a dataset holds the row under a form.
// Every change of a value is announced, so the register's rules and the bound controls
// follow it; a rule that changes further values announces those in turn.

#include <QObject>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "shell/db/result.h"

namespace qvx {

enum class EstadoRegistro { Fechado, Navegando, Editando, Inserindo };

class Registro : public QObject {
    Q_OBJECT
public:
    explicit Registro(QObject* parent = nullptr) : QObject(parent) {}

    EstadoRegistro estado() const { return estado_; }
    bool emEdicao() const { return estado_ == EstadoRegistro::Editando || estado_ == EstadoRegistro::Inserindo; }
    bool temRegistro() const { return estado_ != EstadoRegistro::Fechado && !valores_.isEmpty(); }

    // Row `row` of `result` in browse state; a result without rows leaves browse state
    // without a record.
    void carrega(const db::Result& result, int row = 0);
    // A new record with the given values, in insert state.
    void insere(const QVariantMap& valores);
    void edita();
    void fecha();

    QVariant valor(const QString& campo) const { return valores_.value(campo); }
    // An empty or missing value counts as 0.
    double numero(const QString& campo) const;
    int inteiro(const QString& campo) const;
    QString texto(const QString& campo) const { return valores_.value(campo).toString(); }
    bool logico(const QString& campo) const { return valores_.value(campo).toBool(); }
    bool vazio(const QString& campo) const;
    const QVariantMap& valores() const { return valores_; }

    // Stores the value and, when it differs from the one held, announces the change.
    void setValor(const QString& campo, const QVariant& valor);

signals:
    void valorAlterado(const QString& campo);
    void estadoAlterado(qvx::EstadoRegistro estado);

private:
    void mudaEstado(EstadoRegistro estado);
    void anunciaTodos();

    QVariantMap valores_;
    EstadoRegistro estado_ = EstadoRegistro::Fechado;
};

}  // namespace qvx
