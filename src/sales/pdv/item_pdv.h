#pragma once
// The writes of the point of sale's items: the insert that brings the sale's new total in
// the same statement, and the wholesale repricing and its fallback, each in one
// transaction with the sale's total.

#include <QString>

namespace qvx::pdv {

struct ItemPdv {
    int id_venda = 0;
    int id_material = 0;
    int ite_001 = 0;           // the item number: the lookup's last item plus one
    double quantidade = 0;
    double valor_unit = 0;
    double valor_total = 0;
    double desconto = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
};

// The grid's rows of a sale's live items (:emp, :venda): the product's description is looked
// up by its key for each item, so the statement reads the sale's items and as many product
// rows whatever the number of products (a join would be planned as a merge over them all).
QString SqlItensGradePdv();

// Inserts the live item (not paid, not queued, not printed) and stores the sale's total
// with it (live items + surcharge - discount); returns that total. These writers refuse a
// sale whose closing is under way or recorded (its document unsettled): EscritaVendaRecusada
// (sales/venda.h), nothing written.
double InsereItemPdv(const ItemPdv& item);

// Every live item of a wholesale product whose live quantity in the sale (rounded to a
// whole number) reaches its wholesale quantity takes the wholesale price. Both return the
// sale's new total.
double RepreficaAtacado(int id_venda);

// Every live item of a wholesale product whose live quantity fell below its wholesale
// quantity takes the product's list price again.
double RestauraPrecoLista(int id_venda);

}  // namespace qvx::pdv
