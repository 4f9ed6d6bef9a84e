#pragma once
// The address a postal code or a city gives the registers that keep one (customers,
// suppliers).

#include <QString>
#include <optional>

namespace qvx::cadastros {

struct EnderecoCep {
    int id_cidade = 0;  // 0 when the postal code names no city
    QString logradouro;
    QString bairro;
    QString cidade;
    QString uf;
};
// The first postal code whose digits are those of `cep`.
std::optional<EnderecoCep> enderecoDoCep(const QString& cep);

struct CidadeUf {
    QString cidade;
    QString uf;
};
std::optional<CidadeUf> cidadeComUf(int idCidade);

}  // namespace qvx::cadastros
