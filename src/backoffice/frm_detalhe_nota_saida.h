#pragma once
// TfrmDetalheNotaSaida ("Nota Fiscal de Saída"): one outgoing invoice: the header with its
// client, purpose, CFOP and dates, freight and insurance spread over the items, its items
// (TfrmDetalheNotaSaidaItem), referenced documents and instalments through their own
// editors, billing, complementary text, the last correction letter and the transport. An
// authorised or cancelled invoice opens read-only; every write goes through nota_saida's
// locked, state-checked services, so nothing is saved over an invoice another terminal sent.

#include <QDialog>

#include "backoffice/filhos_nota.h"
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

// The outgoing invoice's rows of the shared child editors.
FamiliaNota FamiliaNotaSaida();

class TfrmDetalheNotaSaidaDocReferenciado : public TfrmDetalheNotaDocReferenciado {
public:
    TfrmDetalheNotaSaidaDocReferenciado(QWidget* sender, int item, int id_nota_saida)
        : TfrmDetalheNotaDocReferenciado(sender, FamiliaNotaSaida(), id_nota_saida, item) {}
};

class TfrmDetalheNotaSaidaDuplicata : public TfrmDetalheNotaDuplicata {
public:
    TfrmDetalheNotaSaidaDuplicata(QWidget* sender, int item, int id_nota_saida)
        : TfrmDetalheNotaDuplicata(sender, FamiliaNotaSaida(), id_nota_saida, item) {}
};

class TfrmDetalheNotaSaida : public QDialog {
    Q_OBJECT
public:
    TfrmDetalheNotaSaida(QWidget* sender, int id_nota_saida, int id_usuario_nota);

    // Writes the header (a new one takes its number); false, with the reason shown, when
    // refused. Runs the header's checks first.
    bool SalvaCabecalho();
    void Salvar();
    // The child lists' actions; `tabela` is nota_saida_item, nota_saida_doc_referenciado or
    // nota_saida_duplicata.
    void Adicionar(const QString& tabela);
    void Alterar(const QString& tabela);
    void Remover(const QString& tabela);

    int id_usuario_nota = 0;
    int id_nota_saida = 0;
    int regime = 0;
    bool somente_leitura = false;

    QDateEdit* edDataEmissao = nullptr;
    QDateEdit* edDataSaida = nullptr;
    QLabel* lbSerie = nullptr;
    QLabel* lbNumero = nullptr;
    QLabel* lbModelo = nullptr;
    QLabel* lbChave = nullptr;
    QLineEdit* edCFOP = nullptr;
    QPushButton* btBuscaCFOP = nullptr;
    QLabel* lbCFOP = nullptr;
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
    QLabel* lbCartaSequencia = nullptr;
    QPlainTextEdit* mmCartaCorrecao = nullptr;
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    void criaControles();
    void carrega();
    void carregaFilhos();
    void habilita();
    void saiCliente();
    void saiTransportador();
    void saiCFOP();
    void buscaCliente();
    void buscaTransportador();
    void buscaCFOP();
    QTableWidget* grade(const QString& tabela) const;
    db::Result itens_, docs_, duplicatas_;
};

}  // namespace qvx::backoffice
