#pragma once
// What the program does on the fiscal printer when the card-payment manager asks for it,
// the same in the ECF menu and in the coupon issuer: the printer commands (the non-fiscal
// variants while the printer is in its non-fiscal state) and the answers about the printer.

#include <QString>

#include "platform/ecf/qvx_ecf.h"
#include "platform/ecf/qvx_tefd.h"

namespace qvx::ecf {

// The manager's question that the program always answers No.
extern const QString kPerguntaOutrasFormasPagamento;

// Runs the manager's command; `observacao` goes to the subtotal and the closing. Throws what
// the printer raises.
void ExecutaOperacaoECF(TQvxECF& ecf, OperacaoECF operacao, const QString& observacao);
void SubtotalizaECF(TQvxECF& ecf, double descontoAcrescimo, const QString& observacao);
void EfetuaPagamentoECF(TQvxECF& ecf, const QString& indice, double valor);

// The answer about the printer, activating it when inactive. A printer that cannot be
// activated while `gp` (CliSiTef or VeSPague) is not started yet reads "R" when its state is
// asked; otherwise the failure passes on.
QString RespondeInfoECF(TQvxECF& ecf, const TQvxTEFD& tef, GerenciadorTEF gp, InfoECF informacao);

}  // namespace qvx::ecf
