#pragma once
// The built-in design every list report of the back office shares: the company and the
// page count, the title and the lines under it (period, filters), the column captions on
// every page, one line per row, the "TOTAL" line of the columns that ask for one, and the
// time printed. On A4, or on the cash desk's receipt roll for the thermal variants.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/report/document.h"
#include "shell/db/result.h"

namespace qvx::backoffice {

enum class FormatoLista { Texto, Data, DataHora, Valor, Quantidade, Inteiro };

struct ColunaLista {
    QString titulo;
    QString campo;         // column of the result
    double peso = 10;      // share of the page width
    FormatoLista formato = FormatoLista::Texto;
    bool totaliza = false;
};

struct DesenhoLista {
    QString titulo;        // empty: no title band (the thermal variants)
    QStringList linhas;    // under the title: "PERÍODO: ...", the filters
    QList<ColunaLista> colunas;
    bool bobina = false;   // the 80 mm roll instead of A4
};

report::Document DocumentoLista(const DesenhoLista& desenho, const db::Result& linhas);

// A value as the lists print it: "1.234,56", "0,5", "dd/mm/yyyy".
QString TextoLista(const db::Result& r, int linha, int coluna, FormatoLista formato);
// The sum of a column as the "TOTAL" line prints it.
double SomaColuna(const db::Result& r, const QString& campo);

}  // namespace qvx::backoffice
