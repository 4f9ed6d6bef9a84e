/*
 * Checks raw state codes against the sale and item enums, and fetches a state's display text from
 * the database.
 */
#include "shell/situacao_venda.h"

#include <array>

#include "shell/funcao_db.h"

namespace qvx {

std::optional<SituacaoVenda> SituacaoVendaDoCodigo(int codigo)
{
    // A plain cast would accept a number that names no state, so the code is looked up: 19 gives
    // Agendada, 5 gives nothing. A state added to the enum must be added here too.
    constexpr std::array kTodas{SituacaoVenda::EmDigitacao, SituacaoVenda::Fechada, SituacaoVenda::Cancelada,
                                SituacaoVenda::Inativa,     SituacaoVenda::EmEntrega, SituacaoVenda::Aberta,
                                SituacaoVenda::Agendada,    SituacaoVenda::PreFechada};
    for (SituacaoVenda s : kTodas)
        if (CodigoSituacao(s) == codigo)
            return s;
    return std::nullopt;
}

std::optional<SituacaoItemVenda> SituacaoItemVendaDoCodigo(int codigo)
{
    for (SituacaoItemVenda s : {SituacaoItemVenda::Ativo, SituacaoItemVenda::Cancelado})
        if (CodigoSituacao(s) == codigo)
            return s;
    return std::nullopt;
}

QString TextoSituacao(int codigo)
{
    QString texto;
    BuscaCampo(texto, QStringLiteral("select cast(fn_situacoes(:codigo) as varchar(100))"), {}, false,
               {{QStringLiteral("codigo"), codigo}});
    return texto;
}

}  // namespace qvx
