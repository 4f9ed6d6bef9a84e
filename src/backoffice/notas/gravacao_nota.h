#pragma once
// What the incoming and the outgoing invoice read and write alike on their parallel tables
// (nota_entrada*, nota_saida*), told apart by a TabelasNota: the key's parameters, the child
// tables' whitelist, the header's lock, the header's columns bound from a form's map, the
// freight spread written to the items, a child row removed with the rest renumbered, the
// instalments' remainder, the delete of an invoice and its children, and the lists'
// conditions. Each direction keeps its own rules and passes them in: which states may be
// changed and the refusal it throws (its own error and text), numbering, totals, stock and
// the authority's writes.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "backoffice/notas/regras_nota_saida.h"
#include "shell/db/params.h"

namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

// One direction's tables: the header, its key column and the three children tied to it by
// that key. These names reach SQL as they are, so only the two directions below exist.
struct TabelasNota {
    QString nota;         // "nota_entrada", "nota_saida"
    QString coluna_nota;  // "id_nota_entrada", "id_nota_saida"
    QString itens;
    QString docs;
    QString duplicatas;
    QString sentido;  // "entrada", "saída", as the texts name the direction
};
const TabelasNota& TabelasNotaEntrada();
const TabelasNota& TabelasNotaSaida();

// A direction's own step on one invoice inside a shared write: its lock and refusal (it
// throws the direction's error), or its totals.
using PassoNota = std::function<void(db::Connection&, int id_nota, int id_empresa)>;

// :id and :empresa, the key every statement on one invoice binds.
db::Params ChaveNota(int id_nota, int id_empresa);

// std::invalid_argument unless `tabela` is one of the direction's child tables.
void ExigeTabelaFilhaNota(const TabelasNota& tabelas, const QString& tabela);

// Inside the caller's transaction: locks the company's invoice and answers its state, none
// when there is no such invoice; TravaNota throws the direction's `Erro` "Nota não
// encontrada!" then.
std::optional<int> TravaSituacaoNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota,
                                     int id_empresa);
template <class Erro>
int TravaNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota, int id_empresa)
{
    const std::optional<int> situacao = TravaSituacaoNota(conexao, tabelas, id_nota, id_empresa);
    if (!situacao)
        throw Erro(QStringLiteral("Nota não encontrada!"));
    return *situacao;
}

// The header's columns of a form's map, each checked against the schema's columns of the
// header table, bound as :v0, :v1 … beside the key: what an insert lists and an update sets.
struct ColunasCabecalhoNota {
    QStringList colunas;
    QStringList valores;      // ":v0" …, or an SQL expression the direction puts in
    QStringList atribuicoes;  // "coluna = :v0" …
    db::Params params;
};
ColunasCabecalhoNota ColunasCabecalho(db::Connection& conexao, const TabelasNota& tabelas, const QVariantMap& campos,
                                      int id_nota, int id_empresa);
// Inserts a header of the company with those columns and answers its new key.
int InsereCabecalhoNota(db::Connection& conexao, const TabelasNota& tabelas, const ColunasCabecalhoNota& colunas);
// Sets those columns on the invoice (nothing when there are none); the caller has locked and
// checked it.
void AtualizaCabecalhoNota(db::Connection& conexao, const TabelasNota& tabelas, const ColunasCabecalhoNota& colunas);

// Spreads the header's freight and insurance over the live items (state 4) in item order,
// by RateiaFreteSeguro over the items' total (in cents when the shares are), writes each
// item's shares and answers the header's figures; inside the caller's transaction.
struct FreteSeguroNota {
    double frete = 0;
    double seguro = 0;
};
FreteSeguroNota RateiaFreteSeguroNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota, int id_empresa,
                                      Rateio modo);

// Renumbers the invoice's rows of a child table to 1 ... n in their order, all or nothing.
void ReordenaFilhaNota(db::Connection& conexao, const TabelasNota& tabelas, const QString& tabela, int id_nota,
                       int id_empresa);
// In one transaction: `exige` locks the invoice and refuses it, then one child row is
// deleted, the rest renumbered and, for an item, `atualiza_total` recomputes the header.
void RemoveLinhaNota(db::Connection& conexao, const TabelasNota& tabelas, const QString& tabela, int id_nota,
                     int id_empresa, int item, const PassoNota& exige, const PassoNota& atualiza_total);

// The invoice's total less its instalments (what the next instalment proposes), in cents; 0
// when there is no such invoice.
double RestanteDuplicatasNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota, int id_empresa);

// In one transaction: `exige` locks the invoice and refuses it, then its instalments, items,
// referenced documents and header are deleted.
void ExcluiNota(db::Connection& conexao, const TabelasNota& tabelas, int id_nota, int id_empresa,
                const PassoNota& exige);

// One direction's list: the invoice's alias in its query, the date column it filters by and
// the party's column; the caller's constants.
struct ListaNota {
    QString alias;         // "ne", "ns"
    QString coluna_data;   // one of the header's date columns
    QString coluna_parte;  // "id_fornecedor", "id_cliente"
};
// The conditions both lists filter by: the company, the date from `de` to `ate` (the whole
// last day) and, when given, the party (0 any), the state (-1 any) and the CFOP (blank any).
// Every value is bound into `params`.
QString CondicoesListaNota(const ListaNota& lista, int id_empresa, const QDate& de, const QDate& ate, int parte,
                           int situacao, const QString& cfop, db::Params& params);

}  // namespace qvx::backoffice
