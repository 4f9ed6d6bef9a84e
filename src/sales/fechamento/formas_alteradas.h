#pragma once
// The payment forms a closing screen offers, as it read them, against the forms as they are
// now: a form deactivated, deleted or turned another kind on another terminal while the
// screen was open is named, with how it changed, instead of a refusal that does not say why.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvx::fechamento {

struct EstadoForma {
    int for_001 = 0;
    QString nome;
    bool ativa = false;
    bool fiado = false;
    int sfi_codigo = 0;
    QString tipo;  // the kind as the screens name it
};

// The login company's payment forms as stored now, active or not, by id.
QHash<int, EstadoForma> EstadoFormasPagamento();

// How `antes` is now: "A forma de pagamento X foi desativada em outro terminal.", "... foi
// excluída ...", "... era Cartao de Crédito e agora é Fiado/Crediário."; empty when the same.
QString MudancaForma(const EstadoForma& antes, const QHash<int, EstadoForma>& agora);

// Whether the change of `antes` leaves it unusable (deactivated or deleted), not only of
// another kind.
bool FormaIndisponivel(const EstadoForma& antes, const QHash<int, EstadoForma>& agora);

// The sentences of MudancaForma for each of `ids` (each once) known in `lidas`.
QStringList MudancasFormas(const QHash<int, EstadoForma>& lidas, const QHash<int, EstadoForma>& agora,
                           const QList<int>& ids);

}  // namespace qvx::fechamento
