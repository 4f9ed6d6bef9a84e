#pragma once
// The totals panel of a selling screen: the sale's customer, its CPF where the screen
// shows it, its seller and its total, large, in money.

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace qvx::tela_venda {

class ColunaCampos;

struct FormatoTotais {
    const char* nomeTotal = "lbTotalVenda";  // the total label's object name
    int pontosTotal = 24;                    // its bold type size
    bool comCpf = false;
};

struct PainelTotais {
    QLabel* lbCliente = nullptr;
    QLabel* lbCpf = nullptr;  // null without a CPF line
    QLabel* lbVendedor = nullptr;
    QLabel* lbTotal = nullptr;

    // "Cliente", "CPF", "Vendedor" and "Total da venda", in that order, on `coluna`.
    static PainelTotais Monta(QWidget* tela, ColunaCampos& coluna, const FormatoTotais& formato);

    void mostraTotal(double total) const;
    void limpa() const;
};

// The window's bold display type at `pontos`, for the large labels of a selling screen.
QFont FonteDestaque(const QWidget* tela, int pontos);

}  // namespace qvx::tela_venda
