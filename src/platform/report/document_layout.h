#pragma once
// Lays a document out into pages: bands in order, a new page where the next band does
// not fit, headers and footers on every page, page numbers per document.

#include <functional>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/page.h"
#include "platform/report/page_store.h"

namespace qvx::report {

// Told the number of pages begun so far each time a page begins; answering false stops the
// work with ReportCancelled. It may run on a thread other than the window's.
using PageProgress = std::function<bool(int pages)>;

// Receives each page as soon as it is laid out (its count is that of the pages so far).
using PageSink = std::function<void(Page page)>;

// Throws ReportError when an element cannot be drawn (a barcode value that does not encode),
// ReportCancelled when `progress` stops it.
std::vector<Page> layoutDocument(const Document& document, const PageProgress& progress = {});
// The same, each page handed to `sink` as it is done; returns the page count.
int layoutDocument(const Document& document, const PageProgress& progress, const PageSink& sink);
// The same, the pages encoded into `store` after those it holds (none added when it throws), so
// that the pages decoded never take more than one page's memory at a time.
void layoutDocument(const Document& document, PageStore& store, const PageProgress& progress = {});

}  // namespace qvx::report
