#pragma once
// A job's laid-out pages painted on a printer or written as a PDF file: what ReportJob and its
// preview send out, on whatever thread runs them.

#include <QString>
#include <QStringList>

#include "platform/report/document_layout.h"
#include "platform/report/page.h"
#include "platform/report/page_store.h"

class QPrinter;

namespace qvx::report {

// Every page on the printer, each in its own paper (scaled to the paper a preview has).
// `progress`, told of each page before it is painted, may stop the job: what was sent is
// aborted and ReportCancelled thrown. ReportError when the printer cannot be started.
void paintPages(const PageStore& pages, QPrinter& printer, const PageProgress& progress = {});

// Written whole or not at all: ReportError when there is nothing to write or the file cannot be
// written, ReportCancelled (no file touched) when `progress` stops it.
void writePdfPages(const PageStore& pages, const QString& title, const QStringList& keywords,
                   const QString& fileName, const PageProgress& progress = {});

// A page as a white picture at the given resolution.
QImage pageImage(const Page& page, double dotsPerMm);

}  // namespace qvx::report
