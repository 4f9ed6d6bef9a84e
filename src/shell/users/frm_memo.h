#pragma once
// TfrmMemo, the justification dialog: the caller names the window, the title and a line
// of context; the user types why. "Confirma" refuses a text of blanks only.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qvx {

class TfrmMemo : public QDialog {
    Q_OBJECT
public:
    TfrmMemo(const QString& caption, const QString& titulo, const QString& textoTitulo, QWidget* parent = nullptr);

    void btConfirmaClick();
    // The text as typed (all lines) once confirmed; empty otherwise.
    QString justificativa() const;

    QLabel* lbTitulo = nullptr;
    QLineEdit* edTitulo = nullptr;
    QPlainTextEdit* mmJustificativa = nullptr;
    QLabel* lbContador = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void atualizaContador();
};

}  // namespace qvx
