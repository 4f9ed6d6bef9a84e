#pragma once
// The register windows of these registers: the record's number in a read-only "Código"
// edit, and the values of a new record put on it by the register's own function. Where
// the database gives the key of a new row, the number proposed while typing is only
// shown: the insert leaves it out and the window reads the row back by the key the insert
// returned.

#include <QVariantMap>
#include <functional>

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QLineEdit;

namespace qvx::cadastros {

enum class OrigemChave { Programa, Banco };

class TfrmCadastroCodigo : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmCadastroCodigo(QWidget* sender, const QString& campoChave, const QString& campoStatus, int id,
                       std::function<QVariantMap()> valoresNovos, OrigemChave origem = OrigemChave::Programa);

    QLineEdit* edCodigo = nullptr;

protected:
    void novoRegistro() override;
    bool validaCadastro() override;

    const QString& campoChave() const { return campoChave_; }

private:
    void mostraCodigo();

    QString campoChave_;
    std::function<QVariantMap()> valoresNovos_;
    OrigemChave origem_;
};

}  // namespace qvx::cadastros
