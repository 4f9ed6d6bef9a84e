#include "fiscal/sat/qvx_sat_resposta.h"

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

int InteiroOuZero(std::string_view texto) { return static_cast<int>(StrToInt64Def(Trim(texto), 0)); }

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
