#pragma once
// The nine stock reports ("Relatórios de estoque"): each a query of the login company by
// the dataset columns its design and templates read, printed on the list design or written
// as a CSV file for a spreadsheet.

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

#include "backoffice/relatorios/desenho_lista.h"
#include "shell/db/query.h"

namespace qvx::backoffice {

inline constexpr int kQuantidadeRelatoriosEstoque = 9;

struct FiltroRelatorioEstoque {
    QDate inicio;
    QDate fim;
    QVariant categoria;       // cat_001, null for every category (0)
    QString tipoMovimento;    // "", "E" or "S" (1, 2)
    int fornecedor = 0;       // 0 for every supplier (1, 2, 7)
};

QString NomeRelatorioEstoque(int indice);

// Prepares `consulta` with the report's statement and values (not opened). Throws
// std::invalid_argument for an index outside 0 to 8.
void PreparaRelatorioEstoque(int indice, const FiltroRelatorioEstoque& filtro, db::Query& consulta);

DesenhoLista DesenhoRelatorioEstoque(int indice, const FiltroRelatorioEstoque& filtro);

// "Imprimir": the report previewed (`arquivoExcel` false) or its rows written as CSV through
// the save dialog. "Sem dados para os critérios selecionados!" when there are none; report 8
// refuses the print. Its rows are read, its pages laid out and its file written beside the window
// of `owner` (IniciaComProgresso, each with its cancel): this returns at once and
// `aoTerminar` comes when it is shown or written (true), or not (false: nothing to show, cancelled,
// failed).
void ExecutaRelatorioEstoque(int indice, const FiltroRelatorioEstoque& filtro, bool arquivoExcel,
                             QWidget& owner, std::function<void(bool exibido)> aoTerminar = {});

}  // namespace qvx::backoffice
