/*
 * Splits what was typed in the code field into a product code and a quantity. An asterisk is
 * looked for first, then the width and first digit of a weighed label; anything else is a plain
 * code. The label settings also give the mask by which the point of sale takes a label apart. A
 * refused quantity comes back as a message without a code, and no product is looked up here.
 */
#include "sales/pdv/codigo_pdv.h"

#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::pdv {

ConfigEtiqueta ConfigEtiqueta::doTerminal()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    ConfigEtiqueta c;
    // The default width 0 turns label recognition off, since EhEtiquetaPesavel asks for a width
    // above 0.
    c.largura = LerIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), arquivo, 0);
    c.digitoInicial = LerIntegerConfig(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), arquivo, 0);
    c.larguraProduto = LerIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), arquivo, 0);
    c.codificacao = LerStringConfig(QStringLiteral("CODIFICACAOEAN"), arquivo, QString());
    return c;
}

QString MascaraEtiqueta(const ConfigEtiqueta& config)
{
    if (!config.codificacao.trimmed().isEmpty())
        return config.codificacao.trimmed();
    // The 2 stands for the first digit and the check digit. Width 13, first digit 2 and 6 product
    // digits leave 13 - 2 - 6 = 5 for the weight: "2CCCCCCPPPPPV".
    const int peso = std::max(0, config.largura - 2 - config.larguraProduto);
    return QString::number(config.digitoInicial % 10) + QString(std::max(0, config.larguraProduto), QLatin1Char('C')) +
           QString(peso, QLatin1Char('P')) + QLatin1Char('V');
}

bool EhEtiquetaPesavel(const QString& texto, const ConfigEtiqueta& config)
{
    // The two size tests must come first: together they rule out an empty text, on which front()
    // is not allowed.
    return config.largura > 0 && texto.size() == config.largura &&
           texto.front() == QString::number(config.digitoInicial).front();
}

RegraNumero RegraQuantidadeDoCodigo()
{
    return RegraNumero(QStringLiteral("Quantidade"), 3).coluna(QStringLiteral("vendaitem"), QStringLiteral("ite_002"));
}

Interpretacao InterpretaCodigo(const QString& textoDado, const ConfigEtiqueta& config, int quantidadeF12)
{
    return InterpretaCodigo(textoDado, config, quantidadeF12, RegraQuantidadeDoCodigo());
}

Interpretacao InterpretaCodigo(const QString& textoDado, const ConfigEtiqueta& config, int quantidadeF12,
                               const RegraNumero& regra)
{
    const QString texto = textoDado.trimmed();
    if (texto.isEmpty())
        return {};
    CodigoDigitado c;
    // The first asterisk splits the text: "3*2*5" is quantity 3 and code "2*5".
    const qsizetype asterisco = texto.indexOf(QLatin1Char('*'));
    if (asterisco >= 0) {
        // the number editor's rule, as the quantity field beside it: "0.500" or "2.50" is refused
        // by name, never sold as 500 or 250 units
        const QString digitada = texto.left(asterisco).trimmed();
        if (const QString motivo = regra.motivo(digitada); !motivo.isEmpty())
            return {std::nullopt, motivo};
        c.tipo = CodigoDigitado::Tipo::Multiplicado;
        // Dereferenced without a test, which relies on the rule having given no reason against the
        // same text just above.
        c.quantidade = *regra.valor(digitada);
        c.codigo = texto.mid(asterisco + 1).trimmed();
    } else if (EhEtiquetaPesavel(texto, config)) {
        c.tipo = CodigoDigitado::Tipo::Etiqueta;
        c.codigo = texto;
        // The weight is inside the label, so the caller replaces this 0 after taking the label
        // apart.
        c.quantidade = 0;
    } else {
        c.codigo = texto;
        // The F12 quantity counts for plain codes alone; 0 or less becomes 1.
        c.quantidade = quantidadeF12 > 0 ? quantidadeF12 : 1;
    }
    return {c, {}};
}

QString CodigoSemZeros(const QString& codigo)
{
    qsizetype i = 0;
    // "0002001" becomes "2001", and a text of zeros alone becomes empty.
    while (i < codigo.size() && codigo[i] == QLatin1Char('0'))
        ++i;
    return codigo.mid(i);
}

}  // namespace qvx::pdv
