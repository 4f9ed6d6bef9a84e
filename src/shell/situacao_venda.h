#pragma once
// States of a sale (venda.sit_001) and of its items (vendaitem.sit_001). Their display
// texts come from the database (fn_situacoes).

#include <QString>
#include <optional>

#include "shell/situacoes.h"

namespace qvx {

enum class SituacaoVenda : int {
    EmDigitacao = situacao::kEmDigitacao,  // open at the terminal that created it
    Fechada = situacao::kFechado,          // closed and paid
    Cancelada = situacao::kCancelado,
    Inativa = situacao::kInativo,          // a delivery the database refused to delete
    EmEntrega = 6,                         // a delivery out with the driver
    Aberta = 8,                            // a table, tab or delivery taking items
    Agendada = 19,                         // a delivery scheduled for later
    PreFechada = situacao::kPreFechada,    // bill printed; a counter sale on hold
};

enum class SituacaoItemVenda : int {
    Ativo = situacao::kAtivo,
    Cancelado = situacao::kCancelado,
};

inline int CodigoSituacao(SituacaoVenda s) { return static_cast<int>(s); }
inline int CodigoSituacao(SituacaoItemVenda s) { return static_cast<int>(s); }
// Nothing for a code no screen of the system writes.
std::optional<SituacaoVenda> SituacaoVendaDoCodigo(int codigo);
std::optional<SituacaoItemVenda> SituacaoItemVendaDoCodigo(int codigo);

// Every state but 0, 1, 2 and 3 is a live sale: the cash closing lists such sales, and
// the screens list and total only the items in such states.
inline bool SituacaoEmAberto(int codigo) { return codigo < 0 || codigo > situacao::kInativo; }
// The same rule as SQL over a state column of program text ("i.sit_001").
inline QString CondicaoSituacaoEmAberto(const QString& coluna)
{
    return coluna + QStringLiteral(" not in (0, 1, 2, 3)");
}

// The state's display text, from the database.
QString TextoSituacao(int codigo);

}  // namespace qvx
