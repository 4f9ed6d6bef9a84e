#pragma once
// Event batches of one event each, filled as the component fills them, shared by the event
// tests: fixed keys, moments and texts so that the written XML can be compared to a golden file.

#include <functional>
#include <string>

#include "fiscal/nfe/eventos/env_evento_nfe.h"

namespace qvx::test {

inline const std::string kCNPJEmitente = "11222333000181";
inline const std::string kCPFValido = "11144477735";

// A valid key of model 55 or 65 for the issuer above, São Paulo, December 2026.
std::string chaveDeTeste(int modelo, int numero = 1234, int serie = 1, const std::string& documento = kCNPJEmitente);

struct ExemploEvento {
    std::string nome;     // also the golden file's name
    std::string esquema;  // official schema of the signed request; empty: none published
    std::function<void(TEventoNFe&)> preencher;
};

// A batch (idLote 42, versão 1.00) holding one event of the kind given by `preencher`; the
// offsets of date-times come from the states from then on.
void prepararLote(TEventoNFe& lote, const ExemploEvento& exemplo);

const std::vector<ExemploEvento>& exemplosDeEvento();

}  // namespace qvx::test
