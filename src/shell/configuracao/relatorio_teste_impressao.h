#pragma once
// repTesteImpressao: the one-page test of a printing place's page printer, with the printer
// and the place as the report variables sImpressora and sImpressoraLocal (quoted).

#include <QString>

#include "platform/report/document.h"

namespace qvx::configuracao {

struct VariaveisTesteImpressao {
    QString sImpressora;
    QString sImpressoraLocal;
};

// Each name in single quotes.
VariaveisTesteImpressao VariaveisDoTeste(const QString& impressora, const QString& local);

report::Document repTesteImpressao(const VariaveisTesteImpressao& variaveis);

}  // namespace qvx::configuracao
