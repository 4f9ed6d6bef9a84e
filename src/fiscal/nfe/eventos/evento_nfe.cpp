/*
 * Supplies what an event derives from its other data: the receiving body from the access key, and
 * the code and texts from the event type. One table feeds both texts, DescEvento() for the XML and
 * DescricaoTipoEvento() for display, so a new type needs one entry there to get both. The results
 * are computed on each call, so they follow later changes of tpEvento or chNFe.
 */
#include "fiscal/nfe/eventos/evento_nfe.h"

#include <cctype>

namespace qvx {

// The pieces join into one text without accents; the blank that ends a piece keeps its last word
// apart from the next.
const std::string TDetEvento::kCondUsoPadrao =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

namespace {

struct Descricao {
    std::string_view envio;     // descEvento
    std::string_view exibicao;  // display text; empty: the same as envio
};

// Types that share a text share a return, as teEPEC and teEPECNFe do. An empty second text makes
// DescricaoTipoEvento() show the first.
Descricao descricaoDoTipo(TpcnTpEvento tipo)
{
    switch (tipo) {
    case teCCe: return {"Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"};
    case teCancelamento: return {"Cancelamento", "CANCELAMENTO DE NF-e"};
    case teManifDestConfirmacao: return {"Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"};
    case teManifDestCiencia: return {"Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"};
    case teManifDestDesconhecimento: return {"Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"};
    case teManifDestOperNaoRealizada: return {"Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"};
    case teEncerramento: return {"Encerramento", "ENCERRAMENTO"};
    case teEPEC:
    case teEPECNFe: return {"EPEC", "EPEC"};
    case teInclusaoCondutor: return {"Inclusao Condutor", "INCLUSAO CONDUTOR"};
    case teMultiModal: return {"Registro Multimodal", "REGISTRO MULTIMODAL"};
    case teRegistroPassagem: return {"Registro de Passagem", "REGISTRO DE PASSAGEM"};
    case teRegistroPassagemBRId: return {"Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"};
    case teRegistroCTe: return {"CT-e Autorizado para NF-e", {}};
    case teRegistroPassagemNFeCancelado: return {"Registro de Passagem para NF-e Cancelado", {}};
    case teRegistroPassagemNFeRFID: return {"Registro de Passagem para NF-e RFID", {}};
    case teCTeCancelado: return {"CT-e Cancelado", {}};
    case teMDFeCancelado:
    case teMDFeCancelado2: return {"MDF-e Cancelado", {}};
    case teVistoriaSuframa: return {"Vistoria SUFRAMA", {}};
    case tePedProrrog1:
    case tePedProrrog2: return {"Pedido de Prorrogacao", {}};
    case teCanPedProrrog1:
    case teCanPedProrrog2: return {"Cancelamento de Pedido de Prorrogacao", {}};
    case teEventoFiscoPP1:
    case teEventoFiscoPP2:
    case teEventoFiscoCPP1:
    case teEventoFiscoCPP2: return {"Evento Fisco", {}};
    case teRegistroPassagemNFe: return {"Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e"};
    case teConfInternalizacao: return {"Confirmacao de Internalizacao da Mercadoria na SUFRAMA", {}};
    case teCTeAutorizado: return {"CT-e Autorizado", {}};
    case teMDFeAutorizado:
    case teMDFeAutorizado2: return {"MDF-e Autorizado", {}};
    case teCancSubst: return {"Cancelamento por substituicao", {}};
    // Unlisted types get no text for the XML, only one for display.
    default: return {{}, "Não Definido"};
    }
}

}  // namespace

// Zero counts as unset. A key starting with 35 then gives 3 * 10 + 5 = 35; one shorter than two
// characters gives 0.
int TInfEvento::cOrgao() const
{
    if (FcOrgao != 0)
        return FcOrgao;
    // std::isdigit needs the unsigned char cast: a negative char, as in accented text, would be
    // undefined behaviour.
    if (chNFe.size() >= 2 && std::isdigit(static_cast<unsigned char>(chNFe[0])) &&
        std::isdigit(static_cast<unsigned char>(chNFe[1])))
        return (chNFe[0] - '0') * 10 + (chNFe[1] - '0');
    return 0;
}

std::string TInfEvento::DescEvento() const { return std::string(descricaoDoTipo(tpEvento).envio); }

std::string TInfEvento::TipoEvento() const
{
    // A type that TpEventoToStr rejects by exception gives an empty code, so callers can't count
    // on six digits.
    try {
        return TpEventoToStr(tpEvento);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TInfEvento::DescricaoTipoEvento(TpcnTpEvento tipo)
{
    const Descricao d = descricaoDoTipo(tipo);
    // teCCe has its own display text; teCTeCancelado has none and shows "CT-e Cancelado".
    return std::string(d.exibicao.empty() ? d.envio : d.exibicao);
}

}  // namespace qvx
