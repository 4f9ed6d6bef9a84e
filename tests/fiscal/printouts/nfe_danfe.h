#pragma once
// What the DANFE tests share: an authorised NF-e 4.00 of a shop to a company, with as many
// items as asked, and the pages of a PDF as text.

#include <string>

#include "fiscal/nfe/model/nfe.h"

namespace qvx::test {

inline constexpr const char* kChaveDanfe = "35240511222333000181550010000001231123456785";

// Number 123, series 1, issued 20/05/2024 in production, authorised (protocol
// 135240000054321), items "PRODUTO 001", ... at 10,00 each, total 10,00 per item.
TNFe nfeAutorizada(int itens = 2);

// The number of pages of the PDF, by pdfinfo.
int paginasDoPdf(const std::string& pdf);
// The text of one page (from 1), with every run of blanks and line breaks as one blank.
std::string paginaPlana(const std::string& pdf, int pagina);

}  // namespace qvx::test
