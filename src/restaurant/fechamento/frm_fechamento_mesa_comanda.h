#pragma once
// TfrmFechamentoMesaComanda ("FECHAMENTO MESA / COMANDA "): before a table or tab is
// pre-closed or closed, the operator confirms which open sale is meant by its number,
// corrects the people and the couvert counts, and the dialog writes them to the sale and
// hands back the sale (`venda_retorno`, 0 when none was confirmed).

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qvx::restaurante {

// The open (8) or pre-closed (21) sale of a table ('M') or a tab (any other kind) by its number.
struct VendaEntradaFechamento {
    int id_venda = 0;
    int id_mesa = 0;
    int nro_mesa = 0;
    QString descricao_mesa;
    double valor_venda = 0;
    int nro_pessoas = 0;
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
};
std::optional<VendaEntradaFechamento> BuscaVendaEntrada(QChar tipo_venda, qlonglong numero);

// The sale's live items (outside states 0 to 3).
int ItensVivosDaVenda(int id_venda);

// Writes the people (fewer than one counts as one) and the couvert counts of the sale, as
// every writer of a sale does (GravaComVendaTravada): false, said and nothing written, while
// another terminal holds the sale or its closing is recorded and its document unsettled.
bool GravaPessoasCouvert(int id_venda, int nro_pessoas, int nro_couvert_m, int nro_couvert_f);

class TfrmFechamentoMesaComanda : public QDialog {
    Q_OBJECT
public:
    TfrmFechamentoMesaComanda(QWidget* owner, QChar tipo_venda, qlonglong nro_mesa);

    // Leaving the number edit (and at creation).
    void Pesquisa();
    // "[F6-]Confirma".
    void Confirma();
    // "Cancelar".
    void Cancela();

    int venda_retorno = 0;

    QRadioButton* rbMesa;
    QRadioButton* rbComanda;
    QLineEdit* edMesaComanda;
    QLineEdit* edPessoas;
    QLineEdit* edCouvertMasc;
    QLineEdit* edCouvertFem;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Grava();  // posts the pending edit of the row; false when the sale refused it

    QChar tipo_;
    std::optional<VendaEntradaFechamento> venda_;
    bool editando_ = false;
};

}  // namespace qvx::restaurante
