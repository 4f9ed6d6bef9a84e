#pragma once
// TfrmVendaSelecaoVendedor ("Seleção de Vendedor"): the seller of a sale, among the active
// users with the seller role, starting on the logged user when he is one of them.

#include "sales/seletores/frm_selecao_grade.h"

namespace qvx {

class TfrmVendaSelecaoVendedor : public TfrmSelecaoGrade {
    Q_OBJECT
public:
    // Null, after its message, when no user has the seller role.
    static TfrmVendaSelecaoVendedor* Create(QWidget* owner);

    int id_usuario = 0;
    QString nome_usuario;

    void Confirma() override;

private:
    explicit TfrmVendaSelecaoVendedor(QWidget* owner);
};

}  // namespace qvx
