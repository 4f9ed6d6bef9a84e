#pragma once
// TfrmServidor: asks for the database server on a terminal's first start ("Informe o
// Servidor"). Confirming with blanks only warns and keeps the dialog open; confirming with
// a name accepts it as typed; cancelling rejects.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qvx {

class TfrmServidor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServidor(QWidget* parent = nullptr);

    QString servidor() const;

    QLineEdit* edServidor = nullptr;
    QPushButton* btConfirmar = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    void confirmar();
};

}  // namespace qvx
