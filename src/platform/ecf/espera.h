#pragma once
// The pauses the fiscal printer's and the card manager's exchanges need (after feeding
// paper, between the repeats of a highlighted message): the window keeps processing its
// events meanwhile. Tests replace the wait so that nothing depends on real time.

#include <functional>

namespace qvx::ecf {

void Espera(int ms);
// An empty function restores the real wait.
void SetEspera(std::function<void(int ms)> espera);

}  // namespace qvx::ecf
