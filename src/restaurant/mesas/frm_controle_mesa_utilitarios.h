#pragma once
// TfrmControleMesaUtilitarios ("Utilitários"): the cash-desk tools on the waiter's terminal,
// without leaving the table screen. Most buttons open other screens by name; the SAT
// device query and the scale test (TfrmControleMesaUtilitariosBalanca) are its own.

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qvx::pdv {
class BalancaPdv;
}

namespace qvx::restaurante {

class TfrmControleMesaUtilitarios : public QDialog {
    Q_OBJECT
public:
    static TfrmControleMesaUtilitarios* Create(QWidget* owner) { return new TfrmControleMesaUtilitarios(owner); }

    // The SAT device's reply message, shown whatever its code.
    void ConsultarSat();
    void TestarBalanca();
    void Gaveta();

    QPushButton* btConsultarSat = nullptr;
    QPushButton* btSangria = nullptr;
    QPushButton* btCancelarSat = nullptr;
    QPushButton* btReimpressaoSat = nullptr;
    QPushButton* btBalanca = nullptr;
    QPushButton* btGaveta = nullptr;
    QPushButton* btSuprimento = nullptr;
    QPushButton* btEcf = nullptr;
    QPushButton* btCancelarNaoFiscal = nullptr;
    QPushButton* btReimpressaoNaoFiscal = nullptr;
    QPushButton* btSair = nullptr;

private:
    explicit TfrmControleMesaUtilitarios(QWidget* owner);
};

class TfrmControleMesaUtilitariosBalanca : public QDialog {
    Q_OBJECT
public:
    // Null, after the message naming the key, when the data bits or the baud rate of the
    // terminal's scale is missing or not a number: the test never runs on a guessed line.
    static TfrmControleMesaUtilitariosBalanca* Create(QWidget* owner);
    ~TfrmControleMesaUtilitariosBalanca() override;

    void TestarLeitura();

    QLineEdit* edPeso = nullptr;       // "Peso Lido:"
    QLineEdit* edResposta = nullptr;   // "Resposta"
    QLineEdit* edMensagem = nullptr;   // "Mensagem"
    QPushButton* btTestar = nullptr;
    QPushButton* btSair = nullptr;

private:
    TfrmControleMesaUtilitariosBalanca(QWidget* owner, std::unique_ptr<pdv::BalancaPdv> balanca);
    std::unique_ptr<pdv::BalancaPdv> balanca_;
};

}  // namespace qvx::restaurante
