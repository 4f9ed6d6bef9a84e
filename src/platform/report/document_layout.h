#pragma once
// Lays a document out into pages: bands in order, a new page where the next band does
// not fit, headers and footers on every page, page numbers per document.

#include <functional>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/page.h"

namespace qvx::report {

// Told the number of pages begun so far each time a page begins; answering false stops the
// work with ReportCancelled. It may run on a thread other than the window's.
using PageProgress = std::function<bool(int pages)>;

// Throws ReportError when an element cannot be drawn (a barcode value that does not encode),
// ReportCancelled when `progress` stops it.
std::vector<Page> layoutDocument(const Document& document, const PageProgress& progress = {});

}  // namespace qvx::report
