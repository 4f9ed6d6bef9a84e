#pragma once
// The taxes a consumer document declared for each item, written back onto the sale's items
// (vendaitem) in one statement, for the NFC-e and the CF-e alike.

#include <QList>
#include <QString>
#include <QVariant>

#include "shell/db/connection.h"

namespace qvx::issuing {

// One item of the document. Codes are whole numbers (null: not declared in the regime);
// rates and values are decimal texts with "." as the document computed them. Without a
// base reduction of its own, the item takes its product's.
struct ImpostosItemVenda {
    QVariant origem;
    QVariant cst;
    QVariant csosn;
    QString picms;
    QString vicms;
    int pis = 0;
    QString ppis;
    QString vpis;
    int cofins = 0;
    QString pcofins;
    QString vcofins;
    QString cfop;
    QVariant redbc;    // null: materiais.redbasecalcicms
    QVariant redbcst;  // null: materiais.redbasecalcst
};

// The items' taxes as the bound arrays of the server function fn_grava_impostos_itens_venda
// (db/0710), and the text of those arguments in its order, for a statement that passes them
// on (the NFC-e's write-back of its sale rows).
db::Params ParamsImpostosItensVenda(const QList<ImpostosItemVenda>& itens);
const QString& ArgumentosImpostosItensVenda();

// Item i of `itens` is the i-th live item of the sale (by ite_001), as the document was
// built from them; items past the sale's are ignored. Database errors raise (DbError).
void GravaImpostosItensVenda(db::Connection& conexao, int venda, int empresa, const QList<ImpostosItemVenda>& itens);

}  // namespace qvx::issuing
