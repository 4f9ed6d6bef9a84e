#pragma once
// The choice lists of the product register: the company's units, categories and stock
// sectors, the company's size names, and the global tax code tables.

#include <QString>

#include "shell/forms/itens_lista.h"

namespace qvx::cadastros {

inline const QString kItemNenhum = QStringLiteral("(Nenhum)");

// Active units of the login company as abbreviation " - " name, by number.
Lista listaUnidades();
// Active categories of the login company, by name.
Lista listaCategorias();
// Every stock sector of the login company, by number.
Lista listaSetores();
// The company's names of the sizes P, M, G, GG and E, each standing for its code; empty
// when the company has not named them.
Lista listaTamanhos();

// The tax code tables, each "(Nenhum)" first and then code " - " description by code.
enum class TabelaFiscal { Origem, CstIcms, Csosn, CstPis, CstCofins, Cfop };
Lista listaFiscal(TabelaFiscal tabela);

}  // namespace qvx::cadastros
