#pragma once
// A closed quote turned into a new unsent outgoing invoice, all in one transaction on the
// caller's connection: the quote locked and checked again (still closed for an invoice, no
// invoice made from it yet), the header numbered and its key read back by RETURNING, one item
// per quote row computed by the item's tax engine, the header's totals, and the correction that
// brings the invoice's total to the quote's. A failing item check rolls it all back, naming
// the item, so no half invoice is left and the number counter stays as it was; two terminals
// importing one quote get one invoice.

#include <QString>

namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

struct NotaImportadaOrcamento {
    int id_nota_saida = 0;  // 0: the quote has no item, nothing was made
    int numero = 0;
};
// `cfop_padrao` is the trimmed setting EDNFECFOPSAIDAPADRAO ("5102" when empty). Refusals
// are ErroNotaSaida with the text to show.
NotaImportadaOrcamento ImportaOrcamentoNotaSaida(db::Connection& conexao, int id_orcamento, int id_empresa,
                                                 int id_usuario, QString cfop_padrao);

// The correction of one item that brings the invoice's total to the quote's: the item's gross
// value's share of the difference, rounded to cents; 0 when the invoice's total is not positive.
double CorrecaoItemOrcamento(double valor_unitario, double quantidade, double total_nota, double total_orcamento);

}  // namespace qvx::backoffice
