#pragma once
// What every closing asks before it sells on store credit, and the receipt copies it asks
// for: the customer picker, the customer's state, overdue receivables with the manager's
// release, the credit limit; and the number of copies (1 to 3). The sale closing and the
// table closing share them; each passes its own texts for the customer's state.

#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace qvx::fechamento {

// The record-pick dialog over the company's active customers; 0 when none was chosen.
int BuscaClienteFechamento(QWidget* owner, bool modo_touch);

// The refusal for the customer states 2 (observation), 3 (inactive), 4 (SPC) and 5 (blocked).
using RecusasSituacaoCliente = std::array<QString, 4>;

// Store credit of `valor_fiado`: asks for a customer when there is none (`idCliente` becomes
// the one chosen), then refuses a customer in states 2 to 5, asks about overdue receivables
// (with `utiliza_controle_cliente`; the release needs b_libera_venda_conta_atraso) and checks
// the credit limit, each with its message. False: the closing is abandoned.
bool VerificaClienteFiado(QWidget* owner, int& idCliente, double valor_fiado, bool utiliza_controle_cliente,
                          const RecusasSituacaoCliente& recusas, const std::function<int()>& buscaCliente);

// "Informe o número de vias a imprimir" until 1 to 3 is given; Cancel gives 1.
int PerguntaNumeroVias();

}  // namespace qvx::fechamento
