#pragma once
// The incoming invoice's reads and writes on the database: the list's query with every value
// bound, the delete, the launch (stock, payables, state) and the editor's header save, totals,
// child numbering and renumbering. Every write locks the header and checks that it is still
// being typed, so nothing is posted twice or changed once another terminal has launched it.
// Each runs in one transaction, nested (a savepoint) inside a caller's, as the XML import's.
// Refusals are ErroNotaEntrada with the text to show.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <stdexcept>

#include "shell/db/connection.h"

namespace qvx {
class RegistroCadastro;
}

namespace qvx::backoffice {

class ErroNotaEntrada : public std::runtime_error {
public:
    explicit ErroNotaEntrada(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

// The list's filter: entry or issue date from `de` to `ate` (the whole last day), the state
// (-1 every one), the supplier (0 any) and the CFOP (blank any).
struct FiltroNotaEntrada {
    bool por_emissao = false;
    QDate de, ate;
    int situacao = -1;
    int id_fornecedor = 0;
    QString cfop;
};
// id_nota_entrada, id_fornecedor, nome_fornecedor, serie, numero, cfop, valor_total,
// valor_desconto, valor_base_icms, valor_icms, id_situacao, data_entrada, status; by entry
// date and number.
db::Result ConsultaNotasEntrada(db::Connection& conexao, int id_empresa, const FiltroNotaEntrada& filtro);

// A supplier code as typed: its number, 0 when it is none.
int CodigoFornecedorDigitado(const QString& texto);
// The company's supplier's razao_social; empty when there is none.
QString NomeFornecedorNotaEntrada(db::Connection& conexao, int id_empresa, int id_fornecedor);
// The CFOP's description, the trimmed text bound as it is; empty when there is none.
QString DescricaoCfopNotaEntrada(db::Connection& conexao, const QString& cfop);

// Inside the caller's transaction: locks the company's invoice and answers its state;
// ErroNotaEntrada "Nota não encontrada!" when there is none.
int TravaNotaEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa);
// The same, refusing (ErroNotaEntrada) an invoice already launched with `recusa`.
void ExigeNotaEntradaEmDigitacao(db::Connection& conexao, int id_nota_entrada, int id_empresa,
                                 const QString& recusa);

// Deletes an invoice still being typed: its instalments, items, referenced documents, then
// the header, all or nothing.
void ExcluiNotaEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa);

// Launches one invoice: locks it and checks it is still being typed ("Esta nota já foi
// lançada!"), posts one stock entry per active item in item order (sector `id_setor`, the
// supplier, cost and sale price), one payable per instalment on the company's default
// account, and state 1. No such invoice: nothing, lancada false. No active item:
// ErroNotaEntrada "Esta nota não possui itens!". Any failure posts nothing.
struct LancamentoNotaEntrada {
    bool lancada = false;
    bool sem_conta_padrao = false;  // instalments but no default account: no payable, say so
    int contas_pagar = 0;
};
LancamentoNotaEntrada LancarNota(db::Connection& conexao, int id_nota_entrada, int id_empresa, int id_usuario,
                                 int id_setor = 1);

// Saves the header's columns (names of nota_entrada, checked against the schema). Id 0
// inserts a new invoice (state 0, its key from the sequence, the entry date now when none is
// given) and answers its key; otherwise the invoice is locked, must still be being typed, and
// is updated. The required fields and the plate's state are checked first.
int SalvaNotaEntrada(db::Connection& conexao, int id_empresa, int id_nota_entrada, QVariantMap campos);

// Another invoice of the supplier with this number issued in `ano`: only a warning.
bool NumeroNotaEntradaRepetido(db::Connection& conexao, int id_empresa, int id_fornecedor, int numero, int ano,
                               int id_nota_entrada);

// Spreads the header's freight and insurance over the active items (unrounded shares, item 1
// taking the remainder) and sets the header's totals from its items; freight + items +
// insurance is the total. Only on an invoice still being typed.
void AtualizaTotalNotaEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa);

// Deletes one row of nota_entrada_item, nota_entrada_doc_referenciado or
// nota_entrada_duplicata, renumbers the rest 1 ... n and, for items, recomputes the totals:
// one transaction on an invoice still being typed.
void RemoveLinhaNotaEntrada(db::Connection& conexao, const QString& tabela, int id_nota_entrada, int id_empresa,
                            int item);

// What the instalments leave of the invoice's total (the proposal of a new instalment), and
// whether another may be added (their sum still below the total).
double RestanteDuplicatasEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa);
bool PodeAdicionarDuplicataEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa);

// The product ('M') or raw material ('C') an item is filled from, in the company: its code
// (the product's mat_004, the raw material's key), description, balance in its own sector,
// unit, and for a product its fiscal codes and rates; the unit value is the product's price
// or the raw material's cost. ErroNotaEntrada "Produto não encontrado!" / "Item não
// encontrado!", or the inactive message for status 3.
struct ItemEscolhidoNotaEntrada {
    QString codigo_material, descricao, unidade, ncm, cest;
    double estoque = 0, valor_unitario = 0;
    QVariant cst, csosn, cst_pis, cst_cofins;
    double icms_aliq = 0, ipi_aliq = 0, pis_aliq = 0, cofins_aliq = 0;
};
ItemEscolhidoNotaEntrada EscolheItemNotaEntrada(db::Connection& conexao, const QString& tipo_item, int id,
                                                int id_empresa);
inline const QString kItemNotaEntradaInativo =
    QStringLiteral("Não é possível adicionar este item pois o produto encontra-se inativo!");

// The record of one child row (`item` and the invoice as its keys, the company's): a new row
// takes the invoice's highest item + 1 under the numbering lock, and every write locks the
// invoice and checks it is still being typed.
void ConfiguraRegistroFilhoNotaEntrada(RegistroCadastro& registro, const QString& tabela, int id_nota_entrada,
                                       int id_empresa);

}  // namespace qvx::backoffice
