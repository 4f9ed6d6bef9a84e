#pragma once
// Small routines on a sale of the login company.

namespace qvx {

// Total of the sale's live items (fn_total_itens_venda); 0 when it is not above 0.
double TotalItensVenda(int iVenda);

// Whether the sale has a receivable, in any state.
bool VerificaContasReceber(int iVenda);

// After a table's or tab's pre-bill is printed: the sale becomes pre-closed (21), with the
// server's time and the logged user as its last state change. Only an open (8) or
// pre-closed (21) sale changes, so a sale another terminal closed or cancelled meanwhile
// keeps its state; returns whether the sale changed.
bool MudaStatusVendaImpresso(int iVenda);

}  // namespace qvx
