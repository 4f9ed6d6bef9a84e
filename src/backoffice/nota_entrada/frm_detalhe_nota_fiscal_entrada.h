#pragma once
// TfrmDetalheNotaFiscalEntrada ("Nota Fiscal de Entrada"): one incoming invoice typed by hand:
// the header with its supplier, CFOP, number and dates, freight and insurance spread over the
// items, its items, referenced documents and instalments through their own editors, billing,
// complementary text and transport. A launched invoice opens read-only; every write goes
// through nota_entrada's locked, state-checked services.

#include "backoffice/notas/editor_nota.h"

namespace qvx::backoffice {

class TfrmDetalheNotaFiscalEntrada : public TfrmDetalheNota {
    Q_OBJECT
public:
    TfrmDetalheNotaFiscalEntrada(QWidget* sender, int id_usuario_nota, int id_nota_entrada);

    bool SalvaCabecalho() override;
    // The supplier-number warning (only a warning).
    void VerificaNumero();
    // The searches of the supplier, the carrier and the CFOP, only while the invoice is
    // being typed (also F2 on the field): a confirmed choice goes into the field and is
    // handled as when the field is left.
    void BuscaFornecedor();
    using TfrmDetalheNota::BuscaCFOP;
    using TfrmDetalheNota::BuscaTransportador;

    int id_nota_entrada = 0;

    QLineEdit* edFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLineEdit* edNumero = nullptr;
    QDateEdit* edDataEntrada = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    int idNota() const override { return id_nota_entrada; }
    void carrega() override;
    db::Result consultaItens() override;
    std::unique_ptr<QDialog> editorItem(int item) override;
    void mostraFalha(const std::exception& e) override;

private:
    void criaControles();
    void saiFornecedor();
};

}  // namespace qvx::backoffice
