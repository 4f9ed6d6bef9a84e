/*
 * Ties screen names to functions that build the matching window. Registering creates no window:
 * one is built each time its function is called. The ScreenArgs are ignored, so a screen opened
 * this way receives only its parent.
 */
#include "registers/comum/telas_cadastros.h"

#include "registers/contas/frm_cons_conta.h"
#include "registers/contas/frm_cons_conta_corrente.h"
#include "registers/localidades/frm_cons_bairro.h"
#include "registers/localidades/frm_cons_cidade.h"
#include "registers/ncm/frm_detalhe_ncm.h"
#include "registers/pagamento/frm_cons_condicao_pagamento.h"
#include "registers/pagamento/frm_cons_forma_pgto.h"
#include "shell/screens/screen_registry.h"

namespace qvx::cadastros {
namespace {

// Tela must be constructible from a QWidget* alone. The lambda captures nothing, so the registry
// may keep it after this call returns, and each call hands back a new window.
template <class Tela>
void registra(ScreenRegistry& registro, const QString& nome)
{
    registro.registerScreen(nome, [](QWidget* dono, const ScreenArgs&) { return new Tela(dono); });
}

}  // namespace

void registrarTelasPagamentoLocalidades(ScreenRegistry& registro)
{
    registra<TfrmConsFormaPgto>(registro, QStringLiteral("TfrmConsFormaPgto"));
    registra<TfrmConsCondicaoPagamento>(registro, QStringLiteral("TfrmConsCondicaoPagamento"));
    registra<TfrmConsContaCorrente>(registro, QStringLiteral("TfrmConsContaCorrente"));
    registra<TfrmConsConta>(registro, QStringLiteral("TfrmConsConta"));
    registra<TfrmConsBairro>(registro, QStringLiteral("TfrmConsBairro"));
    registra<TfrmConsCidade>(registro, QStringLiteral("TfrmConsCidade"));
    registra<TfrmDetalhencm>(registro, QStringLiteral("TfrmDetalhencm"));
}

}  // namespace qvx::cadastros
