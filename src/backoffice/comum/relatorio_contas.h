#pragma once
// The page layout shared by the finance lists: a title and a line under it on every page,
// the column captions, one line per row, a "TOTAL" line with the sums of the columns that
// ask for one, and the footer with the page count and the time printed.

#include <QList>
#include <QString>

#include "platform/report/document.h"
#include "shell/db/result.h"

namespace qvx::backoffice {

enum class FormatoColuna { Texto, Data, DataHora, Valor };

struct ColunaRelatorio {
    QString titulo;
    QString campo;        // column of the result
    double largura = 20;  // mm
    FormatoColuna formato = FormatoColuna::Texto;
    bool totaliza = false;
};

// A4 portrait; the columns are laid left to right as given.
report::Document DocumentoListaContas(const QString& titulo, const QString& subtitulo, const db::Result& linhas,
                                      const QList<ColunaRelatorio>& colunas);

// A value of a result as the finance printouts show it: dates "dd/mm/yyyy", money "1.234,56".
QString TextoCampo(const db::Result& r, int linha, int coluna, FormatoColuna formato);

}  // namespace qvx::backoffice
