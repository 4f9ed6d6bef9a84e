#pragma once
// What the printout tests share: an authorised NFC-e of two items as the issuing code fills
// it, and the checks on the PDFs and pages the printouts write.

#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "fiscal/nfe/model/nfe.h"

namespace qvx::test {

inline constexpr const char* kChaveRecibo = "35240311222333000181650010000012341123456780";

// Issued 14/03/2024 in production, authorised (protocol 135240000012345), paid in cash.
TNFe nfceAutorizada();

// The PDF's text by pdftotext, in reading order with the layout kept.
std::string textoDoPdf(const std::string& pdf);
// pdfinfo's report (with -meta, the XMP packet).
std::string infoDoPdf(const std::string& pdf, bool xmp = false);
// Page 1 of the PDF as a picture by pdftoppm.
QImage paginaDoPdf(const std::string& pdf, int dpi = 300);
// The symbols zbarimg reads in the picture, as "TYPE:data".
std::vector<std::string> codigosLidos(const QImage& pagina);

// The text with every run of blanks and line breaks as one blank: a receipt's lines wrap
// where the roll's width says, which no test of their order should depend on.
std::string plano(const std::string& texto);

// Empty when every text occurs in `texto` after the one before it; else what was missing.
std::string foraDeOrdem(const std::string& texto, const std::vector<std::string>& partes);

}  // namespace qvx::test
