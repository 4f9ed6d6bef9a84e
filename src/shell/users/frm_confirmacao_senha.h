#pragma once
// TfrmConfirmacaoSenha, the identify dialog: a user types his login and password to approve
// one operation. In flag mode any active user holding the flag authorises it; in
// own-password mode only the logged user, whose login comes pre-filled.
// Result: Tag 1 and idUsuario when authorised, Tag 0 when cancelled.

#include <QDialog>

#include "shell/users/identificacao_usuario.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qvx {

class TfrmConfirmacaoSenha : public QDialog {
    Q_OBJECT
public:
    TfrmConfirmacaoSenha(const PedidoIdentificacao& pedido, QWidget* parent = nullptr);

    void btConfirmaClick();

    int Tag = 0;
    int idUsuario = 0;

    QLabel* lbMensagem = nullptr;
    QLineEdit* edUsuario = nullptr;
    QLineEdit* edSenha = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void completaLogins();

    PedidoIdentificacao pedido_;
};

}  // namespace qvx
