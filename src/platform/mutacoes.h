#pragma once
// A rule broken on purpose, only in the test tree's second build of a library (compiled with
// QVX_MUTACOES), to prove that the simulated night catches it. The test program defines the
// switch; the shipped program is built without the definition and has no such point.

#ifdef QVX_MUTACOES
namespace qvx {
bool mutacao_ativa(const char* nome);
}  // namespace qvx
#endif
