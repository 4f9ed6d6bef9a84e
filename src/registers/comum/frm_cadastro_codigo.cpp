/*
 * Ties the read-only number edit to the record and fills new records from the function passed to
 * the constructor.
 */
#include "registers/comum/frm_cadastro_codigo.h"

#include <QLineEdit>

#include "registers/comum/campos_cadastro.h"

namespace qvx::cadastros {

TfrmCadastroCodigo::TfrmCadastroCodigo(QWidget* sender, const QString& campoChave, const QString& campoStatus, int id,
                                       std::function<QVariantMap()> valoresNovos, OrigemChave origem)
    : TfrmModeloCadastroSimples(sender, campoChave, campoStatus, id, true, true, true), campoChave_(campoChave),
      valoresNovos_(std::move(valoresNovos)), origem_(origem)
{
    edCodigo = criaEditCodigo(pnPrincipal);
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmCadastroCodigo::mostraCodigo);
}

void TfrmCadastroCodigo::mostraCodigo() { edCodigo->setText(qrCadastro.valor(campoChave_).toString()); }

void TfrmCadastroCodigo::novoRegistro()
{
    aplicaValores(qrCadastro, valoresNovos_());
    // Refreshed by hand, since otherwise the edit changes only when estadoMudou fires.
    mostraCodigo();
}

bool TfrmCadastroCodigo::validaCadastro()
{
    // Clears the proposed key on inserts only: a proposed 42 is dropped here, while an edited
    // record keeps its key. No check is made, so saving is never refused here.
    if (origem_ == OrigemChave::Banco && qrCadastro.estado() == RegistroCadastro::Estado::Inserindo)
        qrCadastro.setValor(campoChave_, QVariant());
    return true;
}

}  // namespace qvx::cadastros
