#pragma once
// TfrmOrcamentofechaorcamento ("FECHAMENTO - ATENDIMENTO"): closes a quote as a pending
// quote ('O') or as a sale ('V'), with its discount or surcharge, instalments, payment form
// and destination. Tag 1 when the closing was written.

#include <QString>

#include "sales/orcamentos/calculo_fechamento.h"
#include "shell/forms/frm_padrao.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qvx::orcamentos {

inline const QChar kFecharComoVenda = QLatin1Char('V');
inline const QChar kFecharComoOrcamento = QLatin1Char('O');

class TfrmOrcamentofechaorcamento : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmOrcamentofechaorcamento(QWidget* sender, int id_orcamento, QChar tipo_fechamento);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }

    void Confirma();
    void Cancelar();
    // Leaving the percentage fields.
    void AtualizaDesconto();
    void AtualizaAcrescimo();
    void AtualizaParcelas();

    QLabel* lbOrcamento = nullptr;
    QLabel* lbCliente = nullptr;
    QLineEdit* edValorTotal = nullptr;
    CampoNumero* edPercDesconto = nullptr;
    QLineEdit* edValorDesconto = nullptr;
    CampoNumero* edPercAcrescimo = nullptr;
    QLineEdit* edValorAcrescimo = nullptr;
    QSpinBox* edParcelas = nullptr;
    QLabel* lbValorParcela = nullptr;
    QComboBox* cbFormaPagamento = nullptr;
    QRadioButton* rbVendaPdv = nullptr;
    QRadioButton* rbNotaFiscal = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    void confirma();
    void mostraValores();

    int idOrcamento_;
    QChar tipo_;
    CalculoFechamento calculo_{0};
};

}  // namespace qvx::orcamentos
