#pragma once
// TfrmEtiquetaProduto ("Etiqueta"): prints labels of the ticked products, a number of
// copies each, from a label template of the program's "Relatorios/Etiquetas/" folder.

#include <optional>
#include <vector>

#include "registers/comum/campos_cadastro.h"
#include "registers/produtos/etiquetas_produto.h"
#include "shell/forms/frm_modelo.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace qvx::report {
class ReportJob;
}

namespace qvx::cadastros {

class TfrmEtiquetaProduto : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmEtiquetaProduto(QWidget* sender = nullptr);

    QListWidget* lbModelos;
    QRadioButton* rbPorProduto;
    QRadioButton* rbPorCategoria;
    QLineEdit* edCodigo;
    QPushButton* btBuscaProduto;
    QLineEdit* edDescricao;
    QComboBox* cbCategoria;
    QCheckBox* ckSomenteAtivos;
    QPushButton* btFiltrar;
    QTableWidget* gdProdutos;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;
    QSpinBox* edCopias;
    QCheckBox* ckVisualizar;
    QPushButton* btImprimir;
    QPushButton* btSair;

    void Filtrar();
    void Imprimir();
    // The label records of the ticked rows, one per copy; empty without a list.
    std::vector<report::LabelRecord> registros() const;
    // The labels of registros() on the template, as Imprimir prints them; throws
    // report::ReportError naming the field or the code that cannot be drawn.
    report::ReportJob montaEtiquetas(const report::LabelTemplate& modelo) const;
    const QString& modeloEscolhido() const { return modelo_; }

private:
    void marcaTodos(bool marcar);
    void limpaFiltro();

    std::optional<std::vector<ProdutoEtiqueta>> produtos_;  // nothing before a filter
    QString modelo_;
    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
