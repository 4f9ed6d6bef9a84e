#pragma once
// Cities (table cidades), shared by every company: numbered over the whole table. A new
// city starts in the state of the company's own city.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qvx::cadastros {

// São Paulo: the state of a new city when the company has no city of its own.
inline constexpr int kEstadoPadraoCidade = 26;

struct Estado {
    int id_estado = 0;
    QString uf;
};

// The states by abbreviation, as the city form offers them.
QList<Estado> estadosPorSigla();
// The state of the company's own city, or kEstadoPadraoCidade.
int estadoPadraoNovaCidade(int idEmpresa);
// The columns of a new city for the login company: the proposed number and the state.
QVariantMap valoresNovaCidade();

}  // namespace qvx::cadastros
