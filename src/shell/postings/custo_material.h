#pragma once
// A product's cost is its own cost price (mat_012) plus the cost of its recipe (mat_006);
// its margin (mat_018) is the sale price over that cost, in percent. Each runs on the
// given connection, by default the main window's.

#include <QList>

#include "shell/db/connection.h"

namespace qvx {

// mat_018 = (mat_008 / (mat_012 + mat_006) - 1) x 100, unrounded, when price and cost are
// both above 0; otherwise nothing changes.
void AtualizaMargemMaterial(int id_material, db::Connection& c = db::mainConnection());

// For every product whose recipe uses the ingredient: the recipe cost and the margin anew,
// both only when price and total cost are above 0.
void AtualizaPrecoCustoMaterialPelaComposicao(int id_composicao, db::Connection& c = db::mainConnection());

// The same for many at once, in one statement each (ids may repeat): the margins of
// `materiais`, and the recipe costs and margins of the products using any of `composicoes`.
void AtualizaMargemMateriais(const QList<int>& materiais, db::Connection& c);
void AtualizaPrecoCustoMateriaisPelaComposicao(const QList<int>& composicoes, db::Connection& c);

// Cost of the recipe of one unit of the product; 0 without recipe lines.
double ObterCustoComposicao(int id_material);

}  // namespace qvx
