#pragma once
// What the cash opening and closing and the cash movement forms share: the user who
// authorised the form, the cash printer's path, the title over the form, the observation,
// and the strip of "Abrir Gaveta", "Confirma" and "Cancelar". Tag 1 when the form stored
// what it was opened for, 0 after "Cancelar".

#include <QDialog>
#include <QString>
#include <optional>

#include "shell/widgets/campo_numero.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qvx::caixa {

// The user that may open the form: the master user and an administrator as logged in,
// anyone else once confirmed for `permissao`; nothing when refused.
std::optional<int> AutorizaFormularioCaixa(const QString& permissao, QWidget* sender);

// The cash-desk page printer (`CAMIMPCAIXA`), with the warning that it is not set when the
// cash printouts go to it; printed as text (`CXMODOIMPCAIXA` 1) they go to the receipt
// profile "CAIXA", which needs no such path.
QString LeImpressoraCaixa();

class FormularioCaixa : public QDialog {
    Q_OBJECT
public:
    int Tag = 0;
    int id_usuario_caixa = 0;
    QString sCamImpCaixa;

    QLabel* lbTitulo = nullptr;
    QLineEdit* edObservacao = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btAbrirGaveta = nullptr;

protected:
    explicit FormularioCaixa(QWidget* sender) : QDialog(sender) {}
    // Enter moves to the next field, as the cashier types the amounts one after another.
    void keyPressEvent(QKeyEvent* event) override;
    // The first amount takes the focus when the form shows, its text selected when asked.
    void showEvent(QShowEvent* event) override;
    void primeiroValor(CampoNumero* campo, bool seleciona);

    // The bold title, `aumento` points above the form's type.
    void montaTitulo(int aumento);
    void montaObservacao();
    // The three buttons, none pressed by Enter; "Cancelar" sets Tag 0 and rejects the form,
    // "Abrir Gaveta" opens the drawer. "Confirma" is the form's to connect.
    void montaBotoes();
    // "Abrir Gaveta" on the left, "Confirma" and "Cancelar" on the right.
    QHBoxLayout* linhaBotoes() const;

private:
    CampoNumero* primeiroValor_ = nullptr;
    bool selecionaPrimeiro_ = false;
};

}  // namespace qvx::caixa
