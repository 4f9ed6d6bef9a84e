#pragma once
// Cities (table cidades), shared by every company: numbered over the whole table. A new
// city starts in the state of the company's own city.

#include <QList>
#include <QString>
#include <optional>

#include "registers/comum/recusa.h"

namespace qvx::cadastros {

// São Paulo: the state of a new city when the company has no city of its own.
inline constexpr int kEstadoPadraoCidade = 26;

struct Cidade {
    int cid_001 = 0;
    QString cid_002;                // name
    QString cid_003;                // IBGE code
    std::optional<int> est_001;     // state
};

struct Estado {
    int id_estado = 0;
    QString uf;
};

// The states by abbreviation, as the city form offers them.
QList<Estado> estadosPorSigla();
// The state of the company's own city, or kEstadoPadraoCidade.
int estadoPadraoNovaCidade(int idEmpresa);
// A new city for the login company, with the proposed number and the default state.
Cidade novaCidade();
// Cidade and UF are required.
Verificacao verificaCidade(const Cidade& cidade);
std::optional<Cidade> carregaCidade(int idCidade);
// Returns the stored number: the highest of the table plus one when the city is stored.
int insereCidade(const Cidade& cidade);
void atualizaCidade(const Cidade& cidade);

}  // namespace qvx::cadastros
