#pragma once
// Paints a laid-out page on any device: PDF writer, printer, preview, picture.

#include <QPainter>

#include "platform/report/page.h"

namespace qvx::report {

// The painter draws on a device of dotsPerMm resolution, with the page's top left corner
// at the device's origin.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

}  // namespace qvx::report
