#pragma once
// Item files of labelling scales: the products marked for export, in the layout of Toledo
// MGV6 ("ITENSMGV.txt", 258 characters a line) or of Filizola Smart ("CADTXT.txt", 39).
// Numbers are right-aligned with "0", texts left-aligned with blanks, a longer value keeps
// its first characters, prices are cents (ties to even), lines end with CR LF and the file
// is Windows-1252.

#include <QString>
#include <stdexcept>

#include "shell/db/query.h"

class QWidget;

namespace qvx {

// The export query of the login company: codigo, descricao, valor, departamento,
// dias_validade, unidade (upper-cased).
extern const QString kSqlExportaBalanca;

// A product whose code is not made of digits (Portuguese, naming the product).
class ErroArquivoBalanca : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file text for every row of the query (opened on the export query's columns).
// Throw ErroArquivoBalanca.
QString GeraArquivoItensBalancaMGV6(db::Query& query);
QString GeraArquivoItensBalancaSmartRDC360(db::Query& query);

// The ribbon's "Toledo MGV6" ("T") and "Filizola Smart" (any other): asks for the file,
// writes it whole, tells the outcome.
void ExportaArquivoBalanca(QWidget* owner, const QString& fabricante);

}  // namespace qvx
