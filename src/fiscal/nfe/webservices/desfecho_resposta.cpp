#include "fiscal/nfe/webservices/desfecho_resposta.h"

#include <algorithm>
#include <span>

#include "fiscal/nfe/regras/tabelas_regras.h"

namespace qvx {
namespace {

// Codes within 2xx to 7xx that speak of the request, the batch or the connection, or say the
// number is held already (204, 539: the query tells whose document it is).
constexpr int kCodigosDoPedido[] = {204, 214, 238, 239, 243, 280, 281, 282, 283, 284, 285, 286,
                                    402, 404, 409, 410, 411, 539, 656};

template <class Tabela>
bool naTabela(Tabela tabela, int codigo)
{
    return std::any_of(tabela.begin(), tabela.end(), [codigo](const auto& r) { return r.codigo == codigo; });
}

bool codigoDasRegras(int codigo)
{
    using namespace regras;
    return naTabela(RegrasDocumento(), codigo) || naTabela(RegrasNFCe(), codigo) || naTabela(RegrasNFe(), codigo)
           || naTabela(RegrasNFe400(), codigo) || naTabela(RegrasFatura(), codigo)
           || naTabela(RegrasParcela(), codigo) || naTabela(RegrasSomaParcelas(), codigo)
           || naTabela(RegrasAutorizadosXML(), codigo) || naTabela(RegrasItem(), codigo)
           || naTabela(RegrasLote(), codigo) || naTabela(RegrasMedicamento(), codigo)
           || naTabela(RegrasCombustivel(), codigo) || naTabela(RegrasTotais(), codigo)
           || naTabela(RegrasPagamento(), codigo) || naTabela(RegrasCadaPagamento(), codigo);
}

}  // namespace

bool RecusaDoConteudo(int cStat)
{
    if (std::find(std::begin(kCodigosDoPedido), std::end(kCodigosDoPedido), cStat) != std::end(kCodigosDoPedido))
        return false;
    return (cStat >= 200 && cStat <= 799) || codigoDasRegras(cStat);
}

bool NumeroOcupado(int cStat) { return cStat == 204 || cStat == 539; }

std::string ChaveNaResposta(const std::string& motivo)
{
    // the first run of exactly 44 digits, scanned once: the reason is the authority's text,
    // of any length
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < motivo.size();) {
        if (!digito(motivo[i])) {
            ++i;
            continue;
        }
        size_t fim = i;
        while (fim < motivo.size() && digito(motivo[fim]))
            ++fim;
        if (fim - i == 44)
            return motivo.substr(i, 44);
        i = fim;
    }
    return std::string();
}

namespace {
template <std::size_t N>
bool emCodigos(const std::array<int, N>& codigos, int cStat)
{
    return std::find(codigos.begin(), codigos.end(), cStat) != codigos.end();
}
}  // namespace

bool CodigoAutorizacao(int cStat) { return emCodigos(codigos_sefaz::kAutorizacao, cStat); }
bool CodigoCancelamento(int cStat) { return emCodigos(codigos_sefaz::kCancelamento, cStat); }
bool CodigoDenegacao(int cStat) { return emCodigos(codigos_sefaz::kDenegacao, cStat); }
bool CodigoRelogio(int cStat) { return emCodigos(codigos_sefaz::kRelogio, cStat); }

SituacaoDaChave LeSituacaoDaChave(const ConsultaDaChave& c)
{
    // the cancellation first: a cancelled document's protocol still says 100
    if (CodigoCancelamento(c.cStat) || CodigoCancelamento(c.cStatProtocolo) || c.eventoCancelamento)
        return SituacaoDaChave::Cancelada;
    if (CodigoDenegacao(c.cStat) || c.cStat == codigos_sefaz::kDenegadaNaBase
        || CodigoDenegacao(c.cStatProtocolo))
        return SituacaoDaChave::Denegada;
    if (c.cStat == codigos_sefaz::kDesconhecida)
        return SituacaoDaChave::Desconhecida;
    // authorised: the query says so and its protocol is an authorisation with its number
    if (CodigoAutorizacao(c.cStat) && CodigoAutorizacao(c.cStatProtocolo) && c.comNumeroProtocolo)
        return SituacaoDaChave::Autorizada;
    return SituacaoDaChave::SemResposta;
}

const char* TextoSituacaoDaChave(SituacaoDaChave situacao)
{
    switch (situacao) {
    case SituacaoDaChave::Autorizada: return "autorizada";
    case SituacaoDaChave::Cancelada: return "cancelada";
    case SituacaoDaChave::Denegada: return "denegada";
    case SituacaoDaChave::Desconhecida: return "desconhecida";
    case SituacaoDaChave::SemResposta: break;
    }
    return "sem resposta";
}

DesfechoResposta LeDesfechoResposta(int cStat, bool reenvio, bool comProtocolo)
{
    if (CodigoAutorizacao(cStat))
        // a 100 without its protocol number proves nothing: the query of the key settles it
        return comProtocolo ? DesfechoResposta::Autorizada : DesfechoResposta::AConsultar;
    if (CodigoDenegacao(cStat))
        return DesfechoResposta::Denegada;
    if (!reenvio && RecusaDoConteudo(cStat))
        return DesfechoResposta::Recusada;
    return DesfechoResposta::AConsultar;
}

}  // namespace qvx
