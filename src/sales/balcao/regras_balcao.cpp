/*
 * Turns the text of the code field into a product code and a quantity, in two steps around the
 * product lookup. The label's weight is cut out first as thousandths, and only when the product's
 * unit is known can QuantidadeEtiqueta turn it back into pieces.
 */
#include "sales/balcao/regras_balcao.h"
#include "platform/mutacoes.h"

namespace qvx::balcao {
namespace {

const QString kInformacoesInvalidas = QStringLiteral("Informações inválidas!");

}  // namespace

pdv::Interpretacao InterpretaCodigoBalcao(const QString& texto, const pdv::ConfigEtiqueta& config)
{
    // read as the counter's quantity field reads it: "1000*code" is refused as the field
    // refuses 1000, never shown as 999
    pdv::Interpretacao i = pdv::InterpretaCodigo(
        texto, config, 0, pdv::RegraQuantidadeDoCodigo().maximo(kQuantidadeCampoMaxima));
#ifdef QVX_MUTACOES
    if (mutacao_ativa("balcao_quantidade_perdida") && i.codigo && texto.contains(QLatin1Char('*')))
        i.codigo->quantidade = 1;
#endif
    // Refusals and codes that are not labels go back untouched.
    if (!i.codigo || i.codigo->tipo != pdv::CodigoDigitado::Tipo::Etiqueta)
        return i;
    // With a width of 5, "2001230015004" splits into "00123", "001500" and the check digit 4:
    // product "123", quantity 1.5.
    const QString etiqueta = i.codigo->codigo;
    const int largura = std::max(0, config.larguraProduto);
    bool produtoOk = false;
    const qlonglong produto = etiqueta.mid(1, largura).toLongLong(&produtoOk);
    bool pesoOk = false;
    const QString parte = etiqueta.mid(1 + largura);
    const qlonglong gramas = parte.left(parte.size() - 1).trimmed().toLongLong(&pesoOk);
    if (!produtoOk || !pesoOk)
        return {std::nullopt, kInformacoesInvalidas};
    i.codigo->codigo = QString::number(produto);
    i.codigo->quantidade = double(gramas) / 1000.0;
    return i;
}

double QuantidadeEtiqueta(double quantidade, const QString& unidade)
{
    const QString u = unidade.trimmed().toUpper();
    // A label part of 3 arrives as 0.003 and becomes 3 pieces.
    if (quantidade < 1 && (u == QLatin1String("UN") || u == QLatin1String("PC")))
        return quantidade * 1000;
    return quantidade;
}

}  // namespace qvx::balcao
