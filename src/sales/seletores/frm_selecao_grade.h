#pragma once
// The base of the sale's small grid pickers: the plain form with a read-only grid of rows
// over the whole panel and the confirm and cancel buttons below. Double click on a row
// confirms while the confirm button is enabled; Esc cancels. Tag is 1 after a confirmed
// choice, 0 otherwise.

#include "shell/forms/frm_modelo.h"

class QPushButton;
class QTableView;
class QVBoxLayout;

namespace qvx {

class GradeModel;

class TfrmSelecaoGrade : public TfrmModelo {
    Q_OBJECT
public:
    QTableView* cxGrid1 = nullptr;
    GradeModel* dsGrade = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }

    virtual void Confirma() = 0;

protected:
    TfrmSelecaoGrade(QWidget* owner, const QString& textoConfirma, const QString& textoCancela);

    // Enter on the grid (with rows) confirms; elsewhere it moves to the next control.
    void confirmaComEnter();
    // The current row, -1 without rows.
    int linhaAtual() const;
    void posicionaLinha(int linha);
    // Above the grid, for a heading.
    QVBoxLayout* conteudo() const { return conteudo_; }

    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* conteudo_ = nullptr;
};

}  // namespace qvx
