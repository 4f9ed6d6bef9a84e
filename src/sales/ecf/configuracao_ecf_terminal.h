#pragma once
// The fiscal printer and the card-payment manager set up from the terminal's settings, as
// the ECF menu and the coupon issuer both take them.

#include "platform/ecf/qvx_ecf.h"
#include "platform/ecf/qvx_tefd.h"

namespace qvx::ecf {

// Port, model, retry, keyboard lock, wait message, both roundings, time-out, pause after
// each command, buffer lines, code page and the two message texts, with the readers'
// defaults (empty, 0 or false).
void ConfiguraECFTerminal(TQvxECF& ecf);
// The serial line's speed, data bits, parity, stop bits and handshake ("9600", "8", 0).
void ConfiguraLinhaECFTerminal(TQvxECF& ecf);

// Several cards per sale, the manager activated automatically, cheques on a management
// report, no payment registered by the manager itself; the polling pause, the status wait
// and the largest cash withdrawal from the settings (250, 7, 0).
void ConfiguraTEFTerminal(TQvxTEFD& tef);

// The manager the terminal names (CBTEFGP, gpTefDial when unset).
GerenciadorTEF GerenciadorTEFTerminal();

}  // namespace qvx::ecf
