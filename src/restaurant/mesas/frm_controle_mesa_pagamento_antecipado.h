#pragma once
// The advance payments of an open table or tab: the list
// TfrmControleMesaPagamentoAntecipado ("Controle Mesa - Pagamento Antecipado"), opened only
// for a user holding b_permite_pag_antecipado_mesa_comanda, and the entry
// TfrmControleMesaPagamentoAntecipadoNovo ("Controle de mesa - Pagamento antecipado") with
// its receipt. The writes are pagamento_antecipado.h's.

#include <functional>

#include "platform/report/report_job.h"
#include "restaurant/mesas/pagamento_antecipado.h"
#include "shell/forms/frm_padrao.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx {
class CampoNumero;
class TecladoTouch;
}  // namespace qvx

namespace qvx::restaurante {

// The receipt's last step: a preview on CAMIMPCAIXA (tests write it to a file).
using MostraReciboAntecipado = std::function<void(const report::ReportJob&, const report::PrintSettings&)>;

class TfrmControleMesaPagamentoAntecipadoNovo : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmControleMesaPagamentoAntecipadoNovo(QWidget* owner, int id_venda, int id_usuario, double valor_maximo,
                                            bool modo_touch);

    void btSalvarClick();
    void btCancelarClick();

    QLabel* lbDescricao = nullptr;
    CampoNumero* edValor = nullptr;
    QComboBox* cbFormaPagamento = nullptr;
    QLineEdit* edObservacao = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;
    TecladoTouch* teclado = nullptr;
    MostraReciboAntecipado mostraRecibo;
    int id_gravado = 0;  // the payment saved, 0 while none

protected:
    void showEvent(QShowEvent* event) override;

private:
    void salva();
    int venda_;
    int usuario_;
    double maximo_;
};

class TfrmControleMesaPagamentoAntecipado : public TfrmPadrao {
    Q_OBJECT
public:
    // Null when no user with the permission was confirmed.
    static TfrmControleMesaPagamentoAntecipado* Cria(QWidget* owner, int id_venda, bool modo_touch);

    void Carrega();
    void btNovoClick();
    void btExcluirClick();

    QLabel* lbDescricao = nullptr;
    QLabel* lbValorVenda = nullptr;
    QLabel* lbTotalAntecipado = nullptr;
    QTableWidget* grid = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btSair = nullptr;
    QList<PagamentoAntecipado> pagamentos;
    TotaisPagamentoAntecipado totais;

private:
    TfrmControleMesaPagamentoAntecipado(QWidget* owner, int id_venda, int id_usuario, bool modo_touch);

    int venda_;
    int usuario_;
    bool touch_;
};

}  // namespace qvx::restaurante
