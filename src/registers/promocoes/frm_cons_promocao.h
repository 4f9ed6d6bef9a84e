#pragma once
// TfrmConsPromocao ("Promoções"): the company's promotions with their category; "Novo" and
// "Abrir" open TfrmDetalhePromocao, which asks for an authorised user first.

#include "shell/forms/frm_modelo_consulta_tabela_unica.h"

namespace qvx::cadastros {

class TfrmConsPromocao : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    explicit TfrmConsPromocao(QWidget* sender);

protected:
    void btNovoClick() override;
    void btAbrirRegistroClick() override;

private:
    void abre(int id);
};

}  // namespace qvx::cadastros
