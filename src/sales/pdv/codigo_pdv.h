#pragma once
// What the cashier typed in the code field: a plain code, "quantity*code" or a weighed-item
// label, and the label's mask. Plain functions, shared by the point of sale and the counter
// sale.

#include <QString>
#include <optional>

#include "shell/widgets/campo_numero.h"

namespace qvx::pdv {

// The weighed-item label settings of the terminal.
struct ConfigEtiqueta {
    int largura = 0;         // EDBALANCALARGURACODIGOBARRAS
    int digitoInicial = 0;   // EDBALANCACODIGOBARRASDIGITOINICIAL
    int larguraProduto = 0;  // EDBALANCALARGURACODIGOPRODUTO
    QString codificacao;     // CODIFICACAOEAN

    static ConfigEtiqueta doTerminal();
};

// CODIFICACAOEAN when set; else one character per label position built from the widths:
// the first digit, `larguraProduto` "C" for the product code, "P" for the weight in grams
// up to the check digit, which is skipped.
QString MascaraEtiqueta(const ConfigEtiqueta& config);

// The text's length is the label's and its first character the label's first digit.
bool EhEtiquetaPesavel(const QString& texto, const ConfigEtiqueta& config);

struct CodigoDigitado {
    enum class Tipo { Simples, Multiplicado, Etiqueta };
    Tipo tipo = Tipo::Simples;
    QString codigo;           // as typed; a label keeps the whole label
    double quantidade = 1.0;
};

// The rule the quantity before "*" is read by: the number editor's, as the field "Quantidade"
// of a sale's item (three decimals, the column's limit, no negatives).
RegraNumero RegraQuantidadeDoCodigo();

// Nothing for an empty text. A quantity before "*" that the rule refuses ("0.500", "2.50",
// "x") gives `erro` set to its reason, naming the field. `quantidadeF12` is the quantity typed
// first with F12 (0: none), for a plain code.
struct Interpretacao {
    std::optional<CodigoDigitado> codigo;
    QString erro;
};
Interpretacao InterpretaCodigo(const QString& texto, const ConfigEtiqueta& config, int quantidadeF12);
// The same with the quantity read by `regra`: a screen whose quantity field holds less than the
// column reads the quantity before "*" within its field's limits, as the field would.
Interpretacao InterpretaCodigo(const QString& texto, const ConfigEtiqueta& config, int quantidadeF12,
                               const RegraNumero& regra);

// The code without its leading "0" characters, as the product lookup matches it.
QString CodigoSemZeros(const QString& codigo);

}  // namespace qvx::pdv
