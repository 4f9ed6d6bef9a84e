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
    QString nome;       // trimmed, for the sentences
    QString descricao;  // as stored, what the screens list
    bool ativa = false;
    bool fiado = false;
    int sfi_codigo = 0;
    QString tipo;  // the kind as the screens name it
    bool devolucao = false;
    int id_conta = 0;        // 0 without an account
    bool comConta = false;
    QString bandeira;        // the card brand as stored, empty without one
};

// The login company's payment forms as stored now, active or not, by id: the one read a
// closing screen makes when it opens and again when it confirms, its lists taken from it.
QHash<int, EstadoForma> EstadoFormasPagamento();

// The active ones of `formas`, by id.
QList<EstadoForma> FormasAtivasEmOrdem(const QHash<int, EstadoForma>& formas);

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
