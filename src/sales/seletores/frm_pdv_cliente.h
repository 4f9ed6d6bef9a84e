#pragma once
// TfrmPDVCliente ("Venda - Cliente"): the customer, CPF and name of a sale. The customer
// field takes a customer number of the company (F2 or its button pick one among the active
// customers); the customer's data are shown read-only below. A CPF already typed is kept
// when a customer is chosen. Confirma returns id_cliente (0 for none), cpf and
// nome_cliente with Tag 1; Cancelar and Esc leave Tag 0.

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace qvx {

class TfrmPDVCliente : public QDialog {
    Q_OBJECT
public:
    TfrmPDVCliente(QWidget* owner, int idcliente, const QString& cpfcliente, const QString& nomecliente);

    int id_cliente = 0;
    QString cpf;
    QString nome_cliente;
    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }

    QLineEdit* edCliente = nullptr;
    QToolButton* btBuscaCliente = nullptr;
    QPushButton* btCadastraCliente = nullptr;
    QLineEdit* edCPF = nullptr;
    QLineEdit* edNome = nullptr;
    // The loaded customer, read only.
    QLineEdit* edNomeCliente = nullptr;
    QLineEdit* edEndereco = nullptr;
    QLineEdit* edNumero = nullptr;
    QLineEdit* edComplemento = nullptr;
    QLineEdit* edBairro = nullptr;
    QLineEdit* edCidade = nullptr;
    QLineEdit* edCEP = nullptr;
    QLineEdit* edReferencia = nullptr;
    QLineEdit* edCPFCliente = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

    void BuscaCliente();
    void CadastraCliente();
    void Confirma();
    // Leaving the customer field: loads the customer whose number it holds.
    void SaiCliente();
    // Leaving the CPF or the name field: warns of a CPF that is neither a CPF nor a CNPJ.
    void VerificaCPF();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CarregaCliente(int numero);
    void mostraCliente(const QStringList& valores);

    std::optional<int> clienteCarregado_;
    QList<QLineEdit*> painel_;
};

}  // namespace qvx
