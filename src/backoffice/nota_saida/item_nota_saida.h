#pragma once
// The outgoing invoice item's database side: the invoice context the editor reads once, the
// product an item is filled from, and the record of one item, numbered within its invoice
// and written only while the invoice is unsent. Every query bound and company-scoped.

#include <optional>

#include <QString>

#include "backoffice/notas/imposto_item.h"
#include "shell/db/connection.h"

namespace qvx {
class RegistroCadastro;
}

namespace qvx::backoffice {

// The invoice's regime, CFOP, purpose and whether the client is in the company's state;
// nothing when the invoice is not the company's.
std::optional<ContextoNotaItem> LeContextoNotaItem(db::Connection& conexao, int idNotaSaida, int idEmpresa);

// The product's columns an item copies.
struct ProdutoNotaItem {
    QString codigo_material, descricao_material;
    double estoque = 0;
    QString ncm, unidade, cest, codigo_anp;
    int id_situacao = 0;
    QVariant cst, csosn, cst_pis, cst_cofins;  // null when the product has none
    CfopsProduto cfops;
    double icms_aliq = 0, ipi_aliq = 0, pis_aliq = 0, cofins_aliq = 0, valor_unitario = 0;
};
// The company's product; nothing when it has no such product.
std::optional<ProdutoNotaItem> LeProdutoNotaItem(db::Connection& conexao, int idMaterial, int idEmpresa);

// Locks the invoice's header and refuses (db::DbError) unless it is still unsent; run in the
// transaction that writes an item.
void VerificaNotaSaidaAberta(db::Connection& conexao, int idNotaSaida, int idEmpresa);
inline const QString kNotaSaidaNaoEditavel =
    QStringLiteral("A nota fiscal já foi enviada ou cancelada: os seus itens não podem ser alterados!");

// The record of one item (`item` and the invoice as its keys, the company's): a new item
// takes the invoice's highest item + 1 under the numbering lock, and every write checks the
// invoice first.
void ConfiguraRegistroItemNota(RegistroCadastro& registro, int idNotaSaida, int idEmpresa);

}  // namespace qvx::backoffice
