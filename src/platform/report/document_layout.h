#pragma once
// Lays a document out into pages: bands in order, a new page where the next band does
// not fit, headers and footers on every page, page numbers per document.

#include <vector>

#include "platform/report/document.h"
#include "platform/report/page.h"

namespace qvx::report {

// Throws ReportError when an element cannot be drawn (a barcode value that does not encode).
std::vector<Page> layoutDocument(const Document& document);

}  // namespace qvx::report
