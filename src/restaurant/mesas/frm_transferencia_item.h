#pragma once
// TfrmTransferenciaitem ("Transferência de itens"): ticked live items of an open table or tab
// pass to another open table or tab through TransfereItens (fraction groups completed, the
// advance check, one transaction). The destination sale is left in the property
// "id_venda_destino" for the caller.

#include <QList>
#include <QString>

#include "shell/forms/frm_padrao.h"

class QComboBox;
class QTableWidget;
class QPushButton;

namespace qvx::restaurante {

class TfrmTransferenciaitem : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmTransferenciaitem(QWidget* owner, int id_venda);

    void btConfirmarClick();

    QTableWidget* grid = nullptr;  // the first column is the tick box
    QComboBox* cbDestino = nullptr;
    QPushButton* btConfirmar = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    int venda_;
    QString descricao_;
    QList<int> itens_;
};

}  // namespace qvx::restaurante
