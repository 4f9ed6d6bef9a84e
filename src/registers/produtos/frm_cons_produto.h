#pragma once
// TfrmConsProduto ("Consultar produtos"): the list of the company's products, with its
// search, and the doors to the product register (new, open, category tax mode), the
// duplication and the labels.

#include "registers/produtos/consulta_produto.h"
#include "shell/forms/frm_modelo.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qvx::cadastros {

class GradeConsultaProdutos;

class TfrmConsProduto : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmConsProduto(QWidget* parent = nullptr);

    void btNovoClick();
    void btAbrirClick();
    void btDuplicarClick();
    void btEtiquetaClick();
    void btTributosCategoriaClick();
    void btPesquisarClick();

    // The mode of the next opening of the register: 1 only during a confirmed category tax
    // action.
    int modoAbertura() const { return modoAbertura_; }
    // mat_001 of the selected row, 0 when the list is empty.
    int produtoSelecionado() const;

    QLineEdit* edBusca;
    QComboBox* cbCampoFiltro;
    QCheckBox* ckTermoParcialBusca;
    QPushButton *btPesquisar, *btNovo, *btAbrir, *btDuplicar, *btEtiqueta, *btTributosCategoria;
    QTableView* cxGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releLista();
    void abreRegistro(int id_material);

    GradeConsultaProdutos* modelo_;
    FiltroProdutos filtro_;
    int modoAbertura_ = 0;
};

}  // namespace qvx::cadastros
