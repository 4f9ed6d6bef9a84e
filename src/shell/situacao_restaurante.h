#pragma once
// The restaurant's codes, beside the sale kinds and states that every screen shares: the
// states of a table row (mesa.sit_001), the state the table map derives for a closed table
// that awaits cleaning, the "S"/"N" flags of a sale item and the production printer
// sectors with their two sets of captions.

#include <QString>

#include "shell/situacoes.h"

namespace qvx {

enum class SituacaoMesa : int {
    Ativa = situacao::kAtivo,      // free unless an open sale points at it
    Reservada = 19,
    Inativa = situacao::kInativo,  // never offered
};
inline int CodigoSituacao(SituacaoMesa s) { return static_cast<int>(s); }

// "Ag. Limpeza": a closed sale (1) whose table was not released yet (ven_015 = 1). The map
// shows it; it is never stored.
inline constexpr int kSituacaoAguardandoLimpeza = 15;
// The state the table and tab map shows for a sale.
inline int SituacaoMapa(int sit_001, int ven_015)
{
    return sit_001 == situacao::kFechado && ven_015 == 1 ? kSituacaoAguardandoLimpeza : sit_001;
}

// The "S"/"N" flags of a sale item: ite_011 queued for the production printer, ite_008
// printed there, ite_012 paid.
inline const QString kFlagSim = QStringLiteral("S");
inline const QString kFlagNao = QStringLiteral("N");

// Production printer sector of an item (vendaitem.ite_013, by default materiais.mat_021).
enum class SetorImpressao : int { Nenhum = 0, Balcao = 1, Cozinha = 2, Bar = 3, Salao = 4, Ambiente = 5 };
inline constexpr int kSetorImpressaoMaximo = static_cast<int>(SetorImpressao::Ambiente);

// The caption of the table screen and the product register ("Nenhum" ... "Ambiente");
// empty for a code outside 0 to 5.
QString TextoSetorImpressao(int codigo);
// The caption of the kitchen-choice dialog and the production monitor ("Balcão",
// "Cozinha", "Bar", "Cozinha 2", "Bar 2"); "-" for sector 0, empty outside 0 to 5.
QString TextoSetorProducao(int codigo);

}  // namespace qvx
