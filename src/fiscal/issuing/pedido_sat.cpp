#include "fiscal/issuing/pedido_sat.h"

#include <charconv>
#include <climits>

namespace qvx::issuing {
namespace {

[[noreturn]] void recusa(const std::string& mensagem, const std::string& valor)
{
    throw ErroPedidoSat(mensagem + " [" + valor + "].");
}

// The member of [primeiro, ultimo] whose code text is `texto`, if any.
template <class Enum, class ParaTexto>
bool membroDoCodigo(const std::string& texto, Enum primeiro, Enum ultimo, ParaTexto paraTexto, Enum& membro)
{
    for (int i = primeiro; i <= ultimo; ++i)
        if (paraTexto(static_cast<Enum>(i)) == texto) {
            membro = static_cast<Enum>(i);
            return true;
        }
    return false;
}

}  // namespace

std::string TextoPedido(const Json& objeto, const char* chave)
{
    const auto valor = objeto.find(chave);
    if (valor == objeto.end() || valor->is_null())
        return {};
    if (valor->is_string())
        return valor->get<std::string>();
    return valor->dump();
}

std::string ObrigatorioPedido(const Json& objeto, const char* chave, const char* nome)
{
    std::string texto = TextoPedido(objeto, chave);
    if (texto.empty() || texto == "null")
        throw ErroPedidoSat(std::string("Campo Obrigatório com valor em branco [") + (nome ? nome : chave) + "].");
    return texto;
}

Amount ValorPedido(const Json& objeto, const char* chave)
{
    const auto valor = objeto.find(chave);
    if (valor == objeto.end())
        return {};
    try {
        if (valor->is_number())
            return Amount::fromDouble(valor->get<double>(), RoundingMode::HalfUp);
        if (valor->is_string())
            return Amount::parse(valor->get<std::string>(), RoundingMode::HalfUp).value_or(Amount());
    } catch (const std::exception&) {
        // out of the amounts' range: unreadable
    }
    return {};
}

int InteiroPedido(const Json& objeto, const char* chave, int padrao)
{
    const auto valor = objeto.find(chave);
    if (valor == objeto.end())
        return padrao;
    if (valor->is_number_integer()) {
        const auto numero = valor->get<long long>();
        return numero >= INT_MIN && numero <= INT_MAX ? static_cast<int>(numero) : padrao;
    }
    if (valor->is_string()) {
        const std::string texto = valor->get<std::string>();
        int numero = 0;
        const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
        return erro == std::errc() && fim == texto.data() + texto.size() ? numero : padrao;
    }
    return padrao;
}

TpcnTipoAmbiente AmbientePedido(const Json& objeto)
{
    return TextoPedido(objeto, "Ambiente") == "P" ? taProducao : taHomologacao;
}

TpcnRegTrib RegimePedido(const std::string& texto)
{
    if (texto == "1" || texto == "2")
        return RTSimplesNacional;
    if (texto == "3")
        return RTRegimeNormal;
    recusa("Regime Tributário não cadastrado", texto);
}

TpcnindRegra ArredondamentoPedido(const std::string& texto)
{
    if (texto == "A")
        return irArredondamento;
    if (texto == "T")
        return irTruncamento;
    recusa("Indice de Arredondamento/Truncamento não cadastrado", texto);
}

TpcnOrigemMercadoria OrigemPedido(const std::string& texto)
{
    TpcnOrigemMercadoria origem = oeNacional;
    if (!membroDoCodigo(texto, oeNacional, oeNacionalConteudoImportacaoSuperior70, OrigToStr, origem))
        recusa("Origem do Produto não cadastrado", texto);
    return origem;
}

SituacaoICMSPedido SituacaoICMS(const std::string& texto)
{
    SituacaoICMSPedido situacao;
    // the fourteen plain situations, cst00 to cst90, and the ten CSOSN after the empty one
    if (membroDoCodigo(texto, cst00, cst90, CSTICMSToStr, situacao.CST))
        return situacao;
    if (membroDoCodigo(texto, csosn101, csosn900, CSOSNIcmsToStr, situacao.CSOSN)) {
        situacao.csosn = true;
        return situacao;
    }
    recusa("CST/CSOSN do Produto não cadastrado", texto);
}

TpcnCstPis CSTPISPedido(const std::string& texto)
{
    TpcnCstPis cst = pis01;
    if (!membroDoCodigo(texto, pis01, pis99, CSTPISToStr, cst))
        recusa("PIS CST do Produto não cadastrado", texto);
    return cst;
}

TpcnCstCofins CSTCOFINSPedido(const std::string& texto)
{
    TpcnCstCofins cst = cof01;
    if (!membroDoCodigo(texto, cof01, cof99, CSTCOFINSToStr, cst))
        recusa("COFINS CST do Produto não cadastrado", texto);
    return cst;
}

TpcnCodigoMP FormaPagtoPedido(int codigo)
{
    if (codigo < 1 || codigo > 10)
        recusa("Forma de Pagamento não cadastrado", std::to_string(codigo));
    return static_cast<TpcnCodigoMP>(codigo - 1);
}

}  // namespace qvx::issuing
