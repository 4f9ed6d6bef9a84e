#pragma once
// Suppliers of a company (table fornecedor): the lookups the register window runs while a
// supplier is typed.

#include <QString>
#include <optional>

namespace qvx::cadastros {

enum class Documento { Cnpj, Cpf };

// Another supplier of the company whose document (cnpj or cpf), cleaned of dots, blanks,
// slashes and hyphens, equals `digitos`; `proprio` (the supplier being edited, 0 for a new
// one) is left out. Returns "number - trade name".
std::optional<QString> fornecedorComDocumento(Documento documento, const QString& digitos, int idEmpresa, int proprio);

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
