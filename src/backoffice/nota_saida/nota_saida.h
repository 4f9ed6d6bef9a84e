#pragma once
// The outgoing invoice's writes on the database, each one transaction on the given
// connection: the header saved (a new one numbered through InsereNotaSaidaNumerada), the
// totals and the freight spread recomputed, a child row removed with the rest renumbered,
// the invoice deleted, and the results of the authority recorded (authorised with its stock
// and quote, cancelled with the reverse stock, a correction letter). Every write locks the
// header and checks its state again, so no invoice is saved over, deleted or sent twice
// once another terminal has sent it. Refusals are ErroNotaSaida with the text to show.

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <stdexcept>

#include "shell/db/result.h"

namespace qvx {
class RegistroCadastro;
}
namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

class ErroNotaSaida : public std::runtime_error {
public:
    explicit ErroNotaSaida(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

// Inside the caller's transaction: locks the company's invoice and answers its state;
// ErroNotaSaida "Nota não encontrada!" when there is none.
int TravaNotaSaida(db::Connection& conexao, int id_nota_saida, int id_empresa);

// Saves the header's columns (names of nota_saida, checked against the schema). Id 0 inserts
// a new invoice with its number taken in the same transaction (`numero` of the map is
// ignored; the series is `serie`, else 1) and answers its id; otherwise the invoice is
// locked, must still be unsent, and is updated. The CFOP and plate checks run first.
struct NotaSaidaSalva {
    int id_nota_saida = 0;
    int numero = 0;
};
NotaSaidaSalva SalvaNotaSaida(db::Connection& conexao, int id_empresa, int id_nota_saida, QVariantMap campos);

// Spreads the header's freight and insurance over the live items and recomputes the header
// totals, on an unsent invoice (an authorised or cancelled one is left as it is).
void AtualizaTotalNota(db::Connection& conexao, int id_nota_saida, int id_empresa);

// Renumbers the invoice's rows of nota_saida_item, nota_saida_doc_referenciado or
// nota_saida_duplicata to 1 ... n in their order; inside the caller's transaction.
void ReordenaItensNf(db::Connection& conexao, const QString& tabela, int id_nota_saida, int id_empresa);
// Deletes one child row, renumbers the rest and, for items, recomputes the totals: one
// transaction on an unsent invoice.
void RemoveLinhaNotaSaida(db::Connection& conexao, const QString& tabela, int id_nota_saida, int id_empresa,
                          int item);

// The record of a referenced document or an instalment (`item`, the invoice and the company as
// its keys): a new row takes the invoice's highest item + 1 under the numbering lock, and every
// write locks the invoice and refuses one no longer unsent.
void ConfiguraRegistroFilhoNotaSaida(RegistroCadastro& registro, const QString& tabela, int id_nota_saida,
                                     int id_empresa);
// Deletes an unsent invoice and its children, all or nothing.
void ExcluiNotaSaida(db::Connection& conexao, int id_nota_saida, int id_empresa);

// Records the key of the document about to be sent (and when it was built), before the
// request leaves: an unanswered send can then be settled by a query. The invoice must be
// unsent.
void RegistraEnvioNFe(db::Connection& conexao, int id_nota_saida, int id_empresa, const QString& chave,
                      const QDateTime& emissao);
// The key and build time recorded by the last send still unanswered; empty key when none.
struct EnvioPendenteNFe {
    QString chave;
    QDateTime emissao;
};
EnvioPendenteNFe LeEnvioPendenteNFe(db::Connection& conexao, int id_nota_saida, int id_empresa);
// A rejected send: the recorded key is cleared, so the next send builds anew.
void LimpaEnvioNFe(db::Connection& conexao, int id_nota_saida, int id_empresa);

// Marks the invoice authorised in one transaction: state 11, the key, the document's own
// emission and exit dates; stock out for purpose 0, in for purpose 8 (one movement per item,
// by `id_usuario`); the quote it came from closed. An invoice already authorised with this
// key is left as it is (the answer recorded twice posts nothing twice); any other state is
// refused.
void AutorizaNFE(db::Connection& conexao, int id_nota_saida, int id_empresa, const QString& chave,
                 const QDate& data_emissao, const QDate& data_saida, int id_usuario);

// Marks the authorised invoice cancelled in one transaction: state 2, the cancellation key
// (the event file's stem), the event's registration date, and the reverse stock.
void RegistraCancelamentoNFe(db::Connection& conexao, int id_nota_saida, int id_empresa,
                             const QString& chave_cancelamento, const QDate& data_cancelamento, int id_usuario);
// Records a correction letter of the authorised invoice. The row keeps the highest sequence
// registered and its text: a letter older than the one recorded (a terminal that read the
// sequence before another's letter was recorded) never takes it back. Returns the sequence
// the invoice holds afterwards.
int RegistraCartaCorrecaoNFe(db::Connection& conexao, int id_nota_saida, int id_empresa, int sequencia,
                              const QString& correcao);

}  // namespace qvx::backoffice

namespace qvx::backoffice {

// The list's filter: the date column (0 emission, 1 exit, 2 cancellation) from `de` to `ate`
// inclusive, the state (-1 every one), the client (0 any), the CFOP (blank any) and the
// purpose (99 any). Every value is bound.
struct FiltroNotaSaida {
    int tipo_data = 0;
    QDate de, ate;
    int situacao = -1;
    int cod_cliente = 0;
    QString cfop;
    int finalidade = 99;
};
// The company's invoices by number: id_nota_saida, numero, serie, data_emissao, cliente,
// cfop, valor_total, valor_desconto, valor_base_icms, valor_icms, status (the state's text),
// id_situacao, finalidade, chave_autorizacao, id_cliente, email_cliente.
db::Result ConsultaNotasSaida(db::Connection& conexao, int id_empresa, const FiltroNotaSaida& filtro);

}  // namespace qvx::backoffice
