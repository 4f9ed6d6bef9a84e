#pragma once
// The product's tax classification: the three automatic settings of the fiscal page and
// the category-wide update that writes the chosen tax values into every product of one
// category at once.

#include <QStringList>
#include <QVariantMap>

namespace qvx {
class Registro;
}

namespace qvx::cadastros {


enum class ConfiguracaoFiscal { Isento, Tributado, SubstituicaoTributaria };

// Sets origin, sale CFOP, CST, CSOSN and the PIS and COFINS CST of the record; the rates
// are not touched.
void aplicaConfiguracaoFiscal(Registro& registro, ConfiguracaoFiscal configuracao);

// The columns the category-wide update may write (never ncm or cest), in this order.
const QStringList& colunasTributosCategoria();

// Sets, in every product of the login company and the category, each column of the list
// whose value in `valores` is present (not null, not empty text); the others are left as
// they are. One statement, every value bound. No category (0 or less) or no value chosen:
// nothing is written. Returns the number of products updated.
int AtualizaTributosPorCategoria(int categoria, const QVariantMap& valores);

}  // namespace qvx::cadastros
