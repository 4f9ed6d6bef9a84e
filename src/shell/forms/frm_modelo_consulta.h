#pragma once
// TfrmModeloConsulta: the list window. A search line (edBusca, "Termo de busca:"; the
// field drop-down cbCampoFiltro, "Buscando por:"), the read-only grid cxGrid1 over the rows
// of dsConsulta (read from a server cursor as the grid needs them), and the buttons btNovo
// ("Novo") and btAbrirRegistro ("Abrir"). A derived screen implements "Novo" and "Abrir";
// a double click on a row presses "Abrir".

#include "shell/db/params.h"
#include "shell/forms/frm_modelo.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qvx {

class GradeModel;

class TfrmModeloConsulta : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmModeloConsulta(QWidget* parent = nullptr);

    QLineEdit* edBusca = nullptr;
    QComboBox* cbCampoFiltro = nullptr;
    QTableView* cxGrid1 = nullptr;
    GradeModel* dsConsulta = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btAbrirRegistro = nullptr;

    // The focused control is the grid or a cell editor inside it.
    bool gradeFocada() const;
    // The row under the grid's cursor; -1 without rows.
    int linhaAtual() const;
    // The value of a column of the current row; null without rows.
    QVariant valorLinhaAtual(const QString& coluna) const;

protected:
    virtual void btNovoClick() {}
    virtual void btAbrirRegistroClick() {}

    // Opens the statement on the main connection into the grid, the cursor on the first
    // row. Throws db::DbError; the rows on screen then stay.
    void abreGrade(const QString& sql, const db::Params& params);

    QWidget* linhaBusca = nullptr;  // the search line, for derived windows to extend
};

}  // namespace qvx
