#pragma once
// TfrmDetalheNotaSaida ("Nota Fiscal de Saída"): one outgoing invoice: the header with its
// client, purpose, CFOP and dates, freight and insurance spread over the items, its items
// (TfrmDetalheNotaSaidaItem), referenced documents and instalments through their own
// editors, billing, complementary text, the last correction letter and the transport. An
// authorised or cancelled invoice opens read-only; every write goes through nota_saida's
// locked, state-checked services, so nothing is saved over an invoice another terminal sent.

#include "backoffice/notas/editor_nota.h"
#include "backoffice/notas/filhos_nota.h"

namespace qvx::backoffice {

// The outgoing invoice's rows of the shared child editors, which the editor core opens on it.
FamiliaNota FamiliaNotaSaida();
using TfrmDetalheNotaSaidaDocReferenciado = TfrmDetalheNotaDocReferenciado;
using TfrmDetalheNotaSaidaDuplicata = TfrmDetalheNotaDuplicata;

class TfrmDetalheNotaSaida : public TfrmDetalheNota {
    Q_OBJECT
public:
    TfrmDetalheNotaSaida(QWidget* sender, int id_nota_saida, int id_usuario_nota);

    bool SalvaCabecalho() override;
    // Refuses a CFOP that asks for a referenced document while none is given.
    void Salvar() override;

    int id_nota_saida = 0;
    int regime = 0;

    QDateEdit* edDataSaida = nullptr;
    QLabel* lbSerie = nullptr;
    QLabel* lbNumero = nullptr;
    QLabel* lbModelo = nullptr;
    QLineEdit* edCliente = nullptr;
    QPushButton* btBuscaCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QLabel* lbCpfCnpj = nullptr;
    QLabel* lbEndereco = nullptr;
    QLabel* lbRgIe = nullptr;
    QComboBox* cbFinalidade = nullptr;
    QLineEdit* edChaveDevolvida = nullptr;
    QComboBox* cbClienteFinal = nullptr;
    QComboBox* cbTipoOperacao = nullptr;
    QComboBox* cbFormaPagamento = nullptr;
    QLabel* lbCartaSequencia = nullptr;
    QPlainTextEdit* mmCartaCorrecao = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    int idNota() const override { return id_nota_saida; }
    void carrega() override;
    db::Result consultaItens() override;
    std::unique_ptr<QDialog> editorItem(int item) override;
    QString recusaCfop(const QString& cfop) override;
    void mostraFalha(const std::exception& e) override;

private:
    void criaControles();
    void habilita();
    void saiCliente();
    void buscaCliente();
};

}  // namespace qvx::backoffice
