#pragma once
// How the SAT adapter reads the values of a JSON request: a key absent or null reads as the
// empty text, a required key that reads empty fails the call, and each code of the CF-e
// (regime, rounding rule, origin, ICMS, PIS and COFINS situations, payment form) is taken
// only from its exact list, any other text failing with its message.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "fiscal/core/amount.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx::issuing {

// Keys keep the order they were added in: the logs show the request as it was built.
using Json = nlohmann::ordered_json;

// A request the adapter refuses; its text is the reply's "mensagem".
class ErroPedidoSat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Absent or null: ""; a text as it is; a number as its digits.
std::string TextoPedido(const Json& objeto, const char* chave);
// The text of a key that must hold one: empty or "null" fails with
// "Campo Obrigatório com valor em branco [<nome>]." (`nome` is the key unless given).
std::string ObrigatorioPedido(const Json& objeto, const char* chave, const char* nome = nullptr);
// A number to four decimals; absent, null or unreadable: 0.
Amount ValorPedido(const Json& objeto, const char* chave);
// A whole number; absent, null or unreadable: `padrao`.
int InteiroPedido(const Json& objeto, const char* chave, int padrao = 0);

// "P" is production; anything else, the absent key included, homologation.
TpcnTipoAmbiente AmbientePedido(const Json& objeto);
// 1 and 2: Simples Nacional, 3: regime normal.
TpcnRegTrib RegimePedido(const std::string& texto);
// "A" rounding, "T" truncation (exact case).
TpcnindRegra ArredondamentoPedido(const std::string& texto);
TpcnOrigemMercadoria OrigemPedido(const std::string& texto);

// The ICMS code of an item: a two-digit situation or a three-digit CSOSN.
struct SituacaoICMSPedido {
    bool csosn = false;
    TpcnCSTIcms CST = cst00;
    TpcnCSOSNIcms CSOSN = csosnVazio;
};
SituacaoICMSPedido SituacaoICMS(const std::string& texto);
TpcnCstPis CSTPISPedido(const std::string& texto);
TpcnCstCofins CSTCOFINSPedido(const std::string& texto);
// 1 to 10, the CF-e's payment codes in order.
TpcnCodigoMP FormaPagtoPedido(int codigo);

}  // namespace qvx::issuing
