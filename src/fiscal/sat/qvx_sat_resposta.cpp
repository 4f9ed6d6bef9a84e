#include "fiscal/sat/qvx_sat_resposta.h"

#include <charconv>

#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

std::vector<std::string> SepararCampos(std::string_view texto)
{
    std::vector<std::string> campos;
    std::size_t inicio = 0;
    for (;;) {
        const auto barra = texto.find('|', inicio);
        campos.emplace_back(texto.substr(inicio, barra - inicio));
        if (barra == std::string_view::npos)
            return campos;
        inicio = barra + 1;
    }
}

// A field that is not an int (a sign and digits within its range) is 0, which no return
// code means: "4294973296" is not taken for 6000 cut to 32 bits.
int InteiroOuZero(std::string_view texto)
{
    const std::string t = Trim(texto);
    const char* inicio = t.data();
    const char* fim = inicio + t.size();
    if (inicio != fim && *inicio == '+')
        ++inicio;
    int numero = 0;
    const auto [parada, erro] = std::from_chars(inicio, fim, numero);
    return inicio != fim && erro == std::errc() && parada == fim ? numero : 0;
}

// An error code is exactly four digits; anything else in that place is a message.
bool EhCodigoDeErro(std::string_view campo)
{
    const std::string codigo = Trim(campo);
    return codigo.size() == 4 && StrIsNumber(codigo);
}

}  // namespace

void TQvxSATResposta::Clear()
{
    numeroSessao = 0;
    codigoDeRetorno = 0;
    codigoDeErro = 0;
    codigoSEFAZ = 0;
    mensagemRetorno.clear();
    mensagemSEFAZ.clear();
    RetornoLst.clear();
    FRetornoStr.clear();
}

void TQvxSATResposta::SetRetornoStr(std::string_view AValue)
{
    Clear();
    FRetornoStr = AValue;
    RetornoLst = SepararCampos(AValue);

    const std::size_t n = RetornoLst.size();
    if (n > 1) {
        numeroSessao = InteiroOuZero(RetornoLst[0]);
        codigoDeRetorno = InteiroOuZero(RetornoLst[1]);
    }
    std::size_t p = 2;
    if (n >= 3 && EhCodigoDeErro(RetornoLst[2])) {
        codigoDeErro = InteiroOuZero(RetornoLst[2]);
        p = 3;
    }
    if (n > p + 2) {
        mensagemRetorno = Trim(RetornoLst[p]);
        codigoSEFAZ = InteiroOuZero(RetornoLst[p + 1]);
        mensagemSEFAZ = Trim(RetornoLst[p + 2]);
    } else {
        mensagemRetorno = FRetornoStr;
    }
}

}  // namespace qvx
