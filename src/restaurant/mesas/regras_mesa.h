#pragma once
// What the table screen decides without the database: which actions a map row allows by
// its state, the tab number range, the checks of a typed quantity and price, the 70 %
// price of a small quantity and the split of a weighed-product label.

#include <QString>
#include <optional>

#include "sales/pdv/codigo_pdv.h"

namespace qvx::restaurante {

// The row the actions are decided for. `situacao` is the map's state (SituacaoMapa: 8, 19,
// 21, 15, ...); an empty map has no row.
struct EstadoLinhaMapa {
    bool mapaVazio = true;
    int situacao = 0;
    bool mesa = true;            // a table ("M"); false: a tab
    bool itensPresentes = false; // the item list, or a pending launch list, holds rows
    bool lancamentoPendente = false;
};

// The actions that depend on the row; the drawer, counter, delivery, point of sale and
// utilities are always available and are not here.
struct AcoesMapa {
    bool abrir = false;
    bool preFechar = false;
    bool fechar = false;
    bool enviarProducao = false;
    bool pagamentoAntecipado = false;
    bool juntar = false;
    bool reabrir = false;
    bool cancelarVenda = false;
    bool inserirItem = false;   // the insert and the fraction insert
    bool reservar = false;
    bool titulo = false;
    bool clientes = false;
    bool liberar = false;
    bool acoesItem = false;     // cancel item, discount, observation, add-ons, quantity
    bool transferirItem = false;
    bool transferirMesa = false;

    bool operator==(const AcoesMapa&) const = default;
};

AcoesMapa RegrasAcoesMapa(const EstadoLinhaMapa& linha);

// A tab number between the company's first and last tab number, both included.
bool ComandaNoIntervalo(int numero, int inicio, int fim);

// The insert's checks: a quantity from 0.001 to 999999 ("Quantidade inválida!") and a unit
// price above 0 up to 99999999 ("Valor unitário inválido!"). Empty when both hold.
QString ValidaQuantidadePreco(double quantidade, double valorUnitario);

// With the 70 % rule on for the sale type and the product, a quantity strictly between 0
// and 0.7 costs 70 % of one unit at the base price: the unit price returned is
// base × 0.7 / quantity in cents (PrecoSetentaPorCento on the quantity's thousandths);
// otherwise nothing (the price stays).
std::optional<double> PrecoRegra70(double quantidade, double valorBase);
// Whether an inserted item is marked as priced by that rule.
bool MarcaRegra70(bool regraTipo, bool regraProduto, double quantidade);

// A typed product code: a weighed-product label gives its product code and quantity, any
// other text is the code itself with quantity 1 ("quantity*code" has no meaning here).
// An empty text gives nothing; a label whose parts are not numbers gives `erro`.
pdv::Interpretacao InterpretaCodigoMesa(const QString& texto, const pdv::ConfigEtiqueta& config);

}  // namespace qvx::restaurante
