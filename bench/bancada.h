#pragma once
// CI runs every benchmark once at its smallest size (`ctest -L bancada`, through
// bench/roda_bancada.sh, which sets QVX_BANCADA_UMA_VEZ), so a benchmark that can no longer
// run fails there. A benchmark asks these for its iteration counts and minimum times: what it
// names on its own, or a single pass under CI.

#include <cstdlib>

namespace qvx::bench {

inline bool umaVez()
{
    const char* v = std::getenv("QVX_BANCADA_UMA_VEZ");
    return v && *v && *v != '0';
}

inline int vezes(int n) { return umaVez() ? 1 : n; }

inline double tempoMinimo(double segundos) { return umaVez() ? 1e-6 : segundos; }

}  // namespace qvx::bench
