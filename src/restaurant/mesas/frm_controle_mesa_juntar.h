#pragma once
// TfrmControleMesaJuntar ("Juntar Mesas / Comandas"): the other open tables (or tabs) ticked
// are joined into the main sale through the one sale merge (JuntaVendas, live items only).

#include <QDateTime>
#include <QList>
#include <QString>

#include "shell/forms/frm_padrao.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qvx::restaurante {

struct VendaParaJuntar {
    int id_venda = 0;
    QString descricao;
    int cod_venda = -1;
    QDateTime data_abertura;
    double valor = 0;
};

// The company's other open (8) sales of the type, by table number, then tab number.
QList<VendaParaJuntar> VendasParaJuntar(int id_venda, const QString& tipo_venda);

class TfrmControleMesaJuntar : public TfrmPadrao {
    Q_OBJECT
public:
    // No other open sale of the type: the message, null.
    static TfrmControleMesaJuntar* Cria(QWidget* owner, int id_venda, const QString& tipo_venda,
                                        const QString& descricao_mesa_comanda, double valor);

    void btConfirmaClick();

    QLabel* lbPrincipal = nullptr;
    QTableWidget* grid = nullptr;  // the first column is the tick box
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    TfrmControleMesaJuntar(QWidget* owner, int id_venda, const QString& tipo_venda, const QString& descricao,
                           double valor, const QList<VendaParaJuntar>& vendas);

    int venda_;
    QString tipo_;
    QString descricao_;
    QList<VendaParaJuntar> vendas_;
};

}  // namespace qvx::restaurante
