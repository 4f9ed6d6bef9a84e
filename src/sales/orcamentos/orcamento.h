#pragma once
// The quote row (orcamento) and its items (orcamento_item): starting, saving, loading and
// deleting a quote, its items with their numbers, the price tables and repricing, and the
// closing's write. The delivery platform's orders live in the same tables.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "shell/db/connection.h"

namespace qvx::orcamentos {

// id_situacao of a quote.
inline constexpr int kEmDigitacao = 0;
inline constexpr int kConcluido = 1;
inline constexpr int kPendente = 4;
inline constexpr int kFechadoComoVenda = 11;

// The platform's seller id on its orders (RecProj.iVendedorIfood).
inline constexpr int kVendedorPlataforma = 100;

// tipo_fechamento of a quote closed as sale.
inline const QString kParaPdv = QStringLiteral("P");
inline const QString kParaNotaFiscal = QStringLiteral("N");

enum class TabelaPreco { AVista, APrazo, Atacado };

// A new quote's row in the shape of its columns: the key taken from the quote sequence now,
// the company, `agora` as its date, zero values, state 0, active, valid for `diasValidade`
// days from `agora`'s date.
QVariantMap NovoOrcamento(int idEmpresa, const QDateTime& agora, int diasValidade);

// Writes every column of the row, inserting it when it is not stored yet. The row is
// locked (NOWAIT: a quote another terminal is saving refuses at once) for the update.
void GravaOrcamento(const QVariantMap& orcamento, db::Connection& conexao = db::mainConnection());

// The quote's row; no row when it does not exist in the company.
db::Result CarregaOrcamento(int idOrcamento, int idEmpresa);

// Removes the items and the row together.
void ExcluiOrcamento(int idOrcamento, int idEmpresa);

struct ItemOrcamento {
    int id_orcamento = 0;
    int id_empresa = 0;
    int item = 0;
    int id_material = 0;
    QString codigo;     // materiais.mat_004
    QString descricao;  // materiais.mat_003
    double quantidade = 0;
    double valor_unitario = 0;
    double valor_desconto = 0;
    double valor_acrescimo = 0;
    double valor_total = 0;
};

// The entry line of an item as typed in the editor.
struct EntradaItemOrcamento {
    QString codigo;
    double quantidade = 0;
    double preco = 0;
    double desconto = 0;
    int id_usuario = 0;
    int id_cliente = 0;
};

// The field an item check refuses, with its message.
enum class CampoItemOrcamento { Produto, Quantidade, Preco, Desconto, Vendedor, Cliente };
struct RecusaItemOrcamento {
    CampoItemOrcamento campo;
    QString mensagem;
};

// The checks of an item before it is inserted, in the order the user meets them.
std::optional<RecusaItemOrcamento> ConfereItemOrcamento(const EntradaItemOrcamento& entrada);

// The entry line's total: quantity x price - discount, in cents.
double TotalItemOrcamento(double quantidade, double preco, double desconto);

// Inserts the item with the quote's highest item number plus one (1 for the first), taken
// under a lock so that two terminals adding to one quote never store the same number.
// Returns the number.
int InsereItemOrcamento(const ItemOrcamento& item, db::Connection& conexao = db::mainConnection());
void ExcluiItemOrcamento(int idOrcamento, int idEmpresa, int item);
// In item order.
QList<ItemOrcamento> ItensOrcamento(int idOrcamento, int idEmpresa);
// Sum of the items' valor_total, 0 without items.
double TotalItensOrcamento(int idOrcamento, int idEmpresa);

// Quote total: items total - discount + surcharge.
double TotalOrcamento(double totalItens, double desconto, double acrescimo);

struct ProdutoOrcamento {
    int id_material = 0;
    QString codigo;
    QString descricao;
    double preco = 0;          // mat_008
    double preco_prazo = 0;    // valor_tabela2
    double preco_atacado = 0;  // valor_atacado
    double precoDaTabela(TabelaPreco tabela) const;
};

// The active product of the company with that code.
std::optional<ProdutoOrcamento> BuscaProdutoOrcamento(int idEmpresa, const QString& codigo);

// Every item whose product has a price above 0 in the table takes that price
// (total = price x quantity + surcharge - discount); the others keep theirs. Together.
void ReprecificaItens(int idOrcamento, int idEmpresa, TabelaPreco tabela);

struct FechamentoOrcamento {
    int id_orcamento = 0;
    int id_empresa = 0;
    double valor_total = 0;
    double valor_desconto = 0;
    double valor_acrescimo = 0;
    int id_situacao = kPendente;
    int id_formapgto = 0;  // 0: none
    int parcelas = 1;
    QString tipo_fechamento;
};

// The closing's write of values, state, payment form, instalments and destination.
void GravaFechamentoOrcamento(const FechamentoOrcamento& fechamento);

}  // namespace qvx::orcamentos
