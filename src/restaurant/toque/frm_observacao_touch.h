#pragma once
// The two small touch dialogs that prepare what goes with the next item of the touch
// counter sale: TfrmObservacaoTouch ("Observação no Item.") types the kitchen's observation
// on the letter keyboard, TfrmVendaComplementoTouch ("Opcionais") picks complements from a
// pad. Neither writes to the database; the caller keeps the result.

#include <QDialog>
#include <QList>

#include "restaurant/toque/insercao_touch.h"
#include "restaurant/toque/produtos_touch.h"

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace qvx {
class GradePadsTouch;
}

namespace qvx::restaurante {

class TfrmObservacaoTouch : public QDialog {
    Q_OBJECT
public:
    TfrmObservacaoTouch(QWidget* owner, const QString& observacao_item);
    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    QString observacao() const;
    QPlainTextEdit* edObservacao = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ajustando_ = false;
};

class TfrmVendaComplementoTouch : public QDialog {
    Q_OBJECT
public:
    // `dsOpcionaisVenda`: the complements already chosen for the next item.
    TfrmVendaComplementoTouch(QWidget* owner, const QList<OpcionalEscolhidoTouch>& dsOpcionaisVenda);
    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }

    void TocaOpcional(int indice);
    void AdicionarComplemento();
    void RemoverComplemento(int linha);

    const QList<OpcionalPadTouch>& qrOpcional() const { return oferecidos_; }
    const QList<OpcionalEscolhidoTouch>& cdsOpcionaisSelecionados() const { return escolhidos_; }
    double total_opcionais() const;

private:
    void mostra();

    QList<OpcionalPadTouch> oferecidos_;
    QList<OpcionalEscolhidoTouch> escolhidos_;
    int atual_ = -1;
    GradePadsTouch* grOpcionais_ = nullptr;
    QLabel* lbAtual_ = nullptr;
    QTableWidget* grEscolhidos_ = nullptr;
    QLabel* lbTotal_ = nullptr;
};

}  // namespace qvx::restaurante
