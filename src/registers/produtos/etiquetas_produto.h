#pragma once
// Product labels: the folder of label templates beside the program, the built-in example a
// new template starts from, and the label records of the ticked products, one per copy.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/report/label_template.h"

namespace qvx::cadastros {

// "Relatorios/Etiquetas/" under the program's folder. When missing it is created with the
// built-in example in it; throws files::WholeFileError when the example cannot be written.
QString pastaEtiquetas();
// The template files (".xml") of the folder, by name.
QStringList modelosEtiqueta();

// A sheet 110 mm wide and 23 mm high with three labels a row: description and price
// centred over an EAN-13 of the code.
QByteArray modeloEtiquetaExemplo();

struct ProdutoEtiqueta {
    int mat_001 = 0;
    QString codigo;     // mat_004
    QString descricao;  // mat_003
    double valorVenda = 0;
    QString empresa;    // emp_003
};

// "R$ " and the price as "###,##0.00".
QString valorEtiqueta(double preco);

// `copias` records of each product, in the products' order, with the fields "Codigo",
// "Descricao", "Valor", "Cod_Interno" and "Empresa".
std::vector<report::LabelRecord> registrosEtiqueta(const std::vector<ProdutoEtiqueta>& produtos, int copias);

}  // namespace qvx::cadastros
