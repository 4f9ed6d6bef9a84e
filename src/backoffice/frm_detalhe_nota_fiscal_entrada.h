#pragma once
// TfrmDetalheNotaFiscalEntrada ("Nota Fiscal de Entrada"): one incoming invoice typed by hand:
// the header with its supplier, CFOP, number and dates, freight and insurance spread over the
// items, its items, referenced documents and instalments through their own editors, billing,
// complementary text and transport. A launched invoice opens read-only; every write goes
// through nota_entrada's locked, state-checked services.

#include <QDialog>

#include "shell/db/result.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace qvx {
class CampoNumero;
}

namespace qvx::backoffice {

class TfrmDetalheNotaFiscalEntrada : public QDialog {
    Q_OBJECT
public:
    TfrmDetalheNotaFiscalEntrada(QWidget* sender, int id_usuario_nota, int id_nota_entrada);

    // Writes the header (a new one takes its key); false, with the reason shown, when refused.
    bool SalvaCabecalho();
    void Salvar();
    // The child lists' actions; `tabela` is nota_entrada_item, nota_entrada_doc_referenciado
    // or nota_entrada_duplicata.
    void Adicionar(const QString& tabela);
    void Alterar(const QString& tabela);
    void Remover(const QString& tabela);
    // The supplier-number warning (only a warning).
    void VerificaNumero();
    // The searches of the supplier, the carrier and the CFOP, only while the invoice is
    // being typed (also F2 on the field): a confirmed choice goes into the field and is
    // handled as when the field is left.
    void BuscaFornecedor();
    void BuscaTransportador();
    void BuscaCFOP();

    int id_usuario_nota = 0;
    int id_nota_entrada = 0;
    bool somente_leitura = false;

    QLineEdit* edFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLabel* lbChave = nullptr;
    QLineEdit* edCFOP = nullptr;
    QPushButton* btBuscaCFOP = nullptr;
    QLabel* lbCFOP = nullptr;
    QLineEdit* edNumero = nullptr;
    QDateEdit* edDataEmissao = nullptr;
    QDateEdit* edDataEntrada = nullptr;
    CampoNumero* edValorFrete = nullptr;
    CampoNumero* edValorSeguro = nullptr;
    QLabel* lbValores = nullptr;
    QTabWidget* pcPaginas = nullptr;
    QTableWidget* grItens = nullptr;
    QTableWidget* grDocRef = nullptr;
    QTableWidget* grDuplicatas = nullptr;
    QLineEdit* edNumeroFatura = nullptr;
    QComboBox* cbTipoPagamento = nullptr;
    QPlainTextEdit* mmInfo = nullptr;
    QLineEdit* edTransportador = nullptr;
    QPushButton* btBuscaTransportador = nullptr;
    QLabel* lbTransportador = nullptr;
    QComboBox* cbModalidade = nullptr;
    QLineEdit* edQuantidadeVolumes = nullptr;
    QLineEdit* edNumeroVolumes = nullptr;
    QLineEdit* edEspecie = nullptr;
    QLineEdit* edMarca = nullptr;
    CampoNumero* edPesoLiquido = nullptr;
    CampoNumero* edPesoBruto = nullptr;
    QLineEdit* edPlaca = nullptr;
    QLineEdit* edPlacaUf = nullptr;
    QLineEdit* edRntc = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;
    QList<QPushButton*> botoesFilhos;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void criaControles();
    void carrega();
    void carregaFilhos();
    void saiFornecedor();
    void saiTransportador();
    void saiCFOP();
    QTableWidget* grade(const QString& tabela) const;
    db::Result itens_, docs_, duplicatas_;
};

}  // namespace qvx::backoffice
