#pragma once
// The bars of a one-dimensional barcode, without its quiet zones.

#include <vector>

namespace qvx::report {

struct BarPattern {
    std::vector<int> widths;  // module counts of bar, space, bar, ... from the left
    int modules = 0;
};

}  // namespace qvx::report
