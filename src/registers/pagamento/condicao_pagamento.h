#pragma once
// Payment conditions of a company (tables condicaopagamento and condicaopagamentoparcela):
// instalment plans for store-credit sales. The instalments are generated in memory from
// the number, the period and the down-payment flag, and written with the condition.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "registers/comum/recusa.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

struct ParcelaCondicao {
    int nro_parcela = 0;
    int dias_prazo = 0;  // days from the sale to the due date
    bool operator==(const ParcelaCondicao&) const = default;
};

struct CondicaoPagamento {
    int id_condicaopagamento = 0;
    int id_empresa = 0;
    QString descricao;
    std::optional<int> numero_parcelas = 1;  // nothing while the field is empty
    std::optional<int> periodicidade = 30;   // days between due dates
    int periodicidade_inicio = 0;
    bool possui_entrada = false;             // the first instalment falls due on the day of the sale
    int id_situacao = situacao::kAtivo;
    QList<ParcelaCondicao> parcelas;
};

// The columns of a new condition of the login company: the proposed number, one
// instalment every 30 days, no down payment.
QVariantMap valoresNovaCondicaoPagamento();

// "Gerar parcelas": replaces the instalments by numero_parcelas rows whose days start at 0
// with a down payment (otherwise at the period) and grow by the period. An empty or
// negative number or period is refused and the instalments stay as they were.
Verificacao geraParcelas(CondicaoPagamento& condicao);

// Before saving: instalments that are missing or whose count differs from the number of
// instalments. (The register window has checked the required fields.)
Verificacao verificaCondicaoPagamento(const CondicaoPagamento& condicao);

// The stored instalments of a condition, in their order.
QList<ParcelaCondicao> carregaParcelas(int idCondicao, int idEmpresa);

// Checks, then writes the condition with its instalments in one transaction: either both
// are stored or neither is, and a database error comes back as the message to show (the
// condition keeps what it had). A new condition takes the company's highest number plus
// one as it is stored; on success `condicao` holds the stored key. `lida` is the header as the
// register read it: given, an existing condition gets only the header columns changed since
// (gravacao_alteracoes.h: a column another terminal changed too is asked about, and the
// user's "No" stores nothing), and its instalments only when they differ from
// `parcelasLidas` (the list as the register read it; the stored list when not given), checked
// like a column: another terminal's new instalments are never replaced silently.
Verificacao salvaCondicaoPagamento(CondicaoPagamento& condicao, bool nova, const QVariantMap& lida = {},
                                   const std::optional<QList<ParcelaCondicao>>& parcelasLidas = std::nullopt);

}  // namespace qvx::cadastros
