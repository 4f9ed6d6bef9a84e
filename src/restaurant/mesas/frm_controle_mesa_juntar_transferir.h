#pragma once
// TfrmControleMesaJuntarTransferir ("Controle de mesa - Mover"): the open sale of a table
// moves to a free table (mode 1). The move is MoveVendaMesa's, re-checked under its locks.

#include <QList>
#include <QString>

#include "shell/forms/frm_padrao.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qvx::restaurante {

struct MesaLivre {
    int mes_001 = 0;
    int mes_003 = 0;
    QString mes_002;
};

// The company's tables free for a move (own state 4 or 19, no live sale on them) other
// than `mesa_origem`, by number.
QList<MesaLivre> MesasLivres(int mesa_origem);

class TfrmControleMesaJuntarTransferir : public TfrmPadrao {
    Q_OBJECT
public:
    // Refuses (message, null) a user without b_transferencia_mesa (the one the caller
    // confirmed, else the logged one), a mode other than 1, and no free table.
    static TfrmControleMesaJuntarTransferir* Cria(QWidget* owner, int id_venda, int nro_mesa, int modo_tela,
                                                  int id_usuario_tranferencia);

    void btSalvarClick();

    int id_mesa_destino = 0;
    QLabel* lbOrigem = nullptr;
    QComboBox* cbMesaDestino = nullptr;
    QLabel* lbDestino = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    TfrmControleMesaJuntarTransferir(QWidget* owner, int id_venda, int nro_mesa, int mesa_origem,
                                     const QList<MesaLivre>& livres);
    void mostraDestino();

    int venda_;
    int nroMesa_;
    int mesaOrigem_;
    QList<MesaLivre> livres_;
};

}  // namespace qvx::restaurante
