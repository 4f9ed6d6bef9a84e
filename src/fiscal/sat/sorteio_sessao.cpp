/*
 * Draws pseudo-random session numbers; without Semear, the default-seeded generator repeats its
 * sequence.
 */
#include "fiscal/sat/sorteio_sessao.h"

namespace qvx {

void TSorteioSessao::Semear() { FGerador.seed(std::random_device{}()); }

int TSorteioSessao::Sortear(int maximo) { return std::uniform_int_distribution<int>(0, maximo)(FGerador); }

}  // namespace qvx
