#pragma once
// Customers of a company (table clientes): the lookups the customer form runs while a
// customer is typed, and its history of purchases and receivables.

#include <QString>
#include <optional>

#include "shell/db/result.h"

namespace qvx::cadastros {

// Another customer of the company whose CPF/CNPJ, cleaned of dots, blanks, slashes and
// hyphens, equals the typed one cleaned the same way; `proprio` (the customer being edited,
// 0 for a new one) is left out. Returns "number - name".
std::optional<QString> clienteComDocumento(const QString& documento, int idEmpresa, int proprio);

// The name of the company's district.
std::optional<QString> nomeBairro(int idBairro, int idEmpresa);

// The text of a state code, as the lists show it.
QString textoSituacao(int situacao);

// The customer's history, each ordered by sale.
db::Result historicoCompras(int idCliente, int idEmpresa);     // sale, day, total of its receivables
db::Result produtosComprados(int idCliente, int idEmpresa);    // every item of the customer's sales
db::Result contasAReceber(int idCliente, int idEmpresa);       // open receivables
db::Result contasRecebidas(int idCliente, int idEmpresa);      // paid receivables

}  // namespace qvx::cadastros
