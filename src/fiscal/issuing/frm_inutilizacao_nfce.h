#pragma once
// TfrmInutilizacaoNFCe, "Inutilizacao de NFe / NFCe": voids a range of numbers of one
// series that will never be issued. "NFCE" opens it on model 65 and the company's NFC-e
// series, any other kind ("NFE", from the invoice list) on model 55 and the NF-e series.
// Every check stops before anything is sent; nothing is written to the database.

#include <QString>
#include <functional>

#include "shell/forms/frm_modelo.h"

class QLineEdit;
class QPushButton;

namespace qvx::issuing {

// The range as the form sends it: the numbers converted, the justification as typed.
struct PedidoInutilizacao {
    QString justificativa;
    int ano = 0;
    int modelo = 0;
    int serie = 0;
    int numeroInicial = 0;
    int numeroFinal = 0;
};

struct ResultadoInutilizacao {
    bool inutilizado = false;
    int codigoRet = 0;  // when not voided: the component's code
    QString mensagem;   // and its message
};

// The voiding with the tax authority for the login company. May throw; the form shows the
// exception's text.
using Inutilizacao = std::function<ResultadoInutilizacao(const PedidoInutilizacao&)>;

class TfrmInutilizacaoNFCe : public TfrmModelo {
    Q_OBJECT
public:
    TfrmInutilizacaoNFCe(QWidget* sender, const QString& tipo_nota, Inutilizacao inutilizacao);

    QLineEdit* edAno = nullptr;
    QLineEdit* edModelo = nullptr;
    QLineEdit* edSerie = nullptr;
    QLineEdit* edNroInicial = nullptr;
    QLineEdit* edNroFinal = nullptr;
    QLineEdit* edJustificativa = nullptr;
    QPushButton* btCancela = nullptr;
    QPushButton* btConfirma = nullptr;

    void btConfirmaClick();

private:
    // The first check the edits fail, shown with the focus on its edit; false when none.
    bool recusado();
    void inutiliza();

    Inutilizacao inutilizacao_;
};

}  // namespace qvx::issuing
