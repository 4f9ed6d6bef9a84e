#pragma once
// A laid-out page, ready to paint.

#include <QSizeF>
#include <vector>

#include "platform/report/primitives.h"

namespace qvx::report {

struct Page {
    QSizeF size;      // mm
    int number = 1;   // within its document
    int count = 1;    // pages of its document
    std::vector<Primitive> items;
};

}  // namespace qvx::report
