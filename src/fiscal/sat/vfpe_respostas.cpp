/*
 * Fills a reply object from the text the payment validator returned. SetXML in the reply's base
 * class stores the text, then builds the matching reader over the reply and calls its LerXml. The
 * reader copies elements into fields by name and passes the same text to IntegradorResposta for
 * the Integrador's status block. Two of the readers first check whether the reply is bare text,
 * which has no elements to look up.
 */
#include "fiscal/sat/vfpe_respostas.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx::vfpe {
namespace {

// A reader over the whole reply.
TLeitor LeitorDe(const std::string& XML)
{
    TLeitor leitor;
    // Both the file and the current group are the whole text, so a lookup is not confined to one
    // block of the reply.
    leitor.Arquivo = XML;
    leitor.Grupo = XML;
    return leitor;
}

std::string Texto(const TLeitor& leitor, std::string_view tag) { return leitor.rCampo(tcStr, tag).AsString(); }

int Inteiro(const TLeitor& leitor, std::string_view tag) { return leitor.rInteiro(tag); }

// A plain-text reply (no XML of the Integrador at all) is the answer itself.
bool TextoSimples(const std::string& XML)
{
    // Lower-casing first makes "<Retorno>" and "<retorno>" count alike. Empty text contains
    // neither word, so it is taken as a plain, empty answer.
    const std::string minusculo = LowerCaseAscii(XML);
    return minusculo.find("retorno") == std::string::npos && minusculo.find("integrador") == std::string::npos;
}

}  // namespace

bool TRespostaPagamentoR::LerXml(const std::string& XML)
{
    const TLeitor leitor = LeitorDe(XML);
    FResposta.IDPagamento = Inteiro(leitor, "IDPagamento");
    FResposta.Mensagem = Texto(leitor, "Mensagem");
    FResposta.StatusPagamento = Texto(leitor, "StatusPagamento");
    FResposta.Retorno = Texto(leitor, "retorno");
    FResposta.IntegradorResposta.LerResposta(XML);
    return true;
}

bool TRespostaStatusPagamentoR::LerXml(const std::string& XML)
{
    // Cleared before the branch because the plain-text path returns without calling LerResposta; a
    // reused reply would otherwise keep the status block of the previous one.
    FResposta.IntegradorResposta.Clear();
    if (TextoSimples(XML)) {
        FResposta.Retorno = XML;
        return true;
    }
    FResposta.Retorno = Texto(LeitorDe(XML), "retorno");
    FResposta.IntegradorResposta.LerResposta(XML);
    return true;
}

bool TRespostaVerificarStatusValidadorR::LerXml(const std::string& XML)
{
    const TLeitor leitor = LeitorDe(XML);
    TRespostaVerificarStatusValidador& r = FResposta;
    r.CodigoAutorizacao = Texto(leitor, "CodigoAutorizacao");
    r.Bin = Texto(leitor, "Bin");
    r.DonoCartao = Texto(leitor, "DonoCartao");
    r.DataExpiracao = Texto(leitor, "DataExpiracao");
    r.InstituicaoFinanceira = Texto(leitor, "InstituicaoFinanceira");
    r.Parcelas = Inteiro(leitor, "Parcelas");
    r.UltimosQuatroDigitos = Inteiro(leitor, "UltimosQuatroDigitos");
    r.CodigoPagamento = Texto(leitor, "CodigoPagamento");
    r.ValorPagamento = leitor.rCampo(tcDe2, "ValorPagamento").AsFloat();
    r.IDFila = Inteiro(leitor, "idFila");
    r.Tipo = Texto(leitor, "Tipo");
    r.Retorno = Texto(leitor, "retorno");
    r.IntegradorResposta.LerResposta(XML);
    return true;
}

bool TRetornoRespostaFiscalR::LerXml(const std::string& XML)
{
    FResposta.IntegradorResposta.Clear();
    if (TextoSimples(XML)) {
        // The whole text is the identifier here, untrimmed; in an XML reply it is the content of
        // "retorno".
        FResposta.IdRespostaFiscal = XML;
        return true;
    }
    FResposta.IdRespostaFiscal = Texto(LeitorDe(XML), "retorno");
    FResposta.IntegradorResposta.LerResposta(XML);
    return true;
}

}  // namespace qvx::vfpe
