#pragma once
// Builds a visitor for std::visit out of lambdas, one per alternative.

namespace qvx::report {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace qvx::report
