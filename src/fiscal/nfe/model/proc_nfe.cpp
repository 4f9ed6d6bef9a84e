#include "fiscal/nfe/model/proc_nfe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "fiscal/core/estados.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/nfe/xml/elemento_xml.h"

namespace qvx {
namespace {

constexpr std::string_view kDeclaracaoXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kNenhumValor = "Nenhum valor informado";
constexpr std::string_view kArquivoNaoEncontrado = "Arquivo não encontrado";

// The whole file, or nothing when it is not a readable regular file.
std::optional<std::string> lerArquivo(const std::string& caminho)
{
    std::error_code erro;
    if (caminho.empty() || !std::filesystem::is_regular_file(caminho, erro))
        return std::nullopt;
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        return std::nullopt;
    std::string texto{std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
    if (arquivo.bad())
        return std::nullopt;
    return texto;
}

// The text between the first `abre` and the next `fecha`; empty when either is missing.
std::string_view textoEntre(std::string_view texto, std::string_view abre, std::string_view fecha)
{
    const auto inicio = texto.find(abre);
    if (inicio == std::string_view::npos)
        return {};
    const auto conteudo = inicio + abre.size();
    const auto fim = texto.find(fecha, conteudo);
    if (fim == std::string_view::npos)
        return {};
    return texto.substr(conteudo, fim - conteudo);
}

// A plain value made fit for an element's content or an attribute's double quotes.
std::string escapado(std::string_view valor) { return FiltrarTextoXML(false, valor, false, false, {}); }

// The element `tag` rebuilt from the first one of `fonte`, its content as the XML carried it;
// empty when `fonte` has none.
std::string elementoCopiado(std::string_view fonte, std::string_view tag)
{
    const std::string nome(tag);
    return ElementoXml(tag, textoEntre(fonte, "<" + nome + ">", "</" + nome + ">"));
}

// The NFe element of a document text: from "<NFe xmlns" to the next "</NFe>", both included.
std::optional<std::string_view> elementoNFe(std::string_view documento)
{
    constexpr std::string_view abertura = "<NFe xmlns";
    constexpr std::string_view fechamento = "</NFe>";
    const auto inicio = documento.find(abertura);
    if (inicio == std::string_view::npos)
        return std::nullopt;
    const auto fim = documento.find(fechamento, inicio);
    if (fim == std::string_view::npos)
        return std::nullopt;
    return documento.substr(inicio, fim + fechamento.size() - inicio);
}

bool statusDeCancelamento(std::string_view cStat) { return cStat == "101" || cStat == "151" || cStat == "155"; }

}  // namespace

void TProcNFe::Assign(const TProcNFe& Source)
{
    if (this == &Source)
        return;
    PathNFe = Source.PathNFe;
    PathRetConsReciNFe = Source.PathRetConsReciNFe;
    PathRetConsSitNFe = Source.PathRetConsSitNFe;
    tpAmb = Source.tpAmb;
    verAplic = Source.verAplic;
    chNFe = Source.chNFe;
    dhRecbto = Source.dhRecbto;
    dhRecbtoFuso = Source.dhRecbtoFuso;
    nProt = Source.nProt;
    digVal = Source.digVal;
    cStat = Source.cStat;
    xMotivo = Source.xMotivo;
    Versao = Source.Versao;
    cMsg = Source.cMsg;
    xMsg = Source.xMsg;
    XML_NFe = Source.XML_NFe;
    XML_prot = Source.XML_prot;
}

bool TProcNFe::GerarXML()
{
    FGerador.ListaDeAlertas.clear();
    if (XML_NFe.empty() && XML_prot.empty())
        reunirPecas();

    // With one piece missing there is nothing to join; say so rather than succeed empty.
    if (FGerador.ListaDeAlertas.empty()) {
        if (XML_NFe.empty())
            FGerador.wAlerta("XR04", "NFE", "NFE", kNenhumValor);
        else if (XML_prot.empty())
            FGerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", kNenhumValor);
    }
    if (FGerador.ListaDeAlertas.empty())
        montar();
    return FGerador.ListaDeAlertas.empty();
}

void TProcNFe::reunirPecas()
{
    const std::optional<std::string> documento = lerArquivo(PathNFe);
    if (!documento)
        FGerador.wAlerta("XR04", "NFE", "NFE", kArquivoNaoEncontrado);
    const std::string texto = documento.value_or(std::string());

    chNFe = std::string(textoEntre(texto, "Id=\"NFe", "\""));
    if (Trim(chNFe).empty())
        FGerador.wAlerta("XR01", "ID/NFE", "Numero da chave da NFe", kNenhumValor);

    std::string protocolo;
    if (PathRetConsReciNFe.empty() && PathRetConsSitNFe.empty()) {
        if (chNFe.empty() && nProt.empty())
            FGerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", kArquivoNaoEncontrado);
        else
            protocolo = protocoloDosCampos();
    } else if (PathRetConsSitNFe.empty()) {
        protocolo = protocoloDoRecibo();
    } else if (PathRetConsReciNFe.empty()) {
        protocolo = protocoloDaSituacao();
    }
    // With both replies given neither is read.

    XML_NFe = texto;
    XML_prot = protocolo;
}

// The protNFe of the receipt reply that carries this document's key and a protocol number.
// A protocol number set before the call counts as found at the first protNFe.
std::string TProcNFe::protocoloDoRecibo()
{
    const std::optional<std::string> resposta = lerArquivo(PathRetConsReciNFe);
    if (!resposta) {
        FGerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", kArquivoNaoEncontrado);
        return {};
    }
    TLeitor leitor;
    leitor.Arquivo = *resposta;
    for (int item = 1;; ++item) {
        const std::string protocolo = leitor.rExtrai(1, "protNFe", "", item);
        if (protocolo.empty())
            return {};
        if (leitor.rCampo(tcStr, "chNFe").AsString() == chNFe)
            nProt = leitor.rCampo(tcStr, "nProt").AsString();
        if (!Trim(nProt).empty()) {
            FGerador.ListaDeAlertas.clear();
            return protocolo;
        }
        FGerador.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", kNenhumValor);
    }
}

// A protNFe rebuilt from a situation reply; a cancelled document's moment and number come
// from its cancellation part.
std::string TProcNFe::protocoloDaSituacao()
{
    const std::optional<std::string> resposta = lerArquivo(PathRetConsSitNFe);
    if (!resposta) {
        FGerador.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", kArquivoNaoEncontrado);
        return {};
    }
    const std::string_view r = *resposta;
    const std::string status = Trim(textoEntre(r, "<cStat>", "</cStat>"));
    const std::string_view parte = statusDeCancelamento(status) ? textoEntre(r, "<infCanc", "</infCanc>")
                                                                : textoEntre(r, "<infProt", "</infProt>");
    const std::string numero = ReverterFiltroTextoXML(textoEntre(parte, "<nProt>", "</nProt>"));

    return "<protNFe versao=\"" + escapado(Versao) + "\"><infProt Id=\"ID" + escapado(numero) + "\">"
           + elementoCopiado(r, "tpAmb") + elementoCopiado(r, "verAplic") + elementoCopiado(r, "chNFe")
           + elementoCopiado(parte, "dhRecbto") + elementoCopiado(parte, "nProt") + elementoCopiado(r, "digVal")
           + elementoCopiado(r, "cStat") + elementoCopiado(r, "xMotivo") + elementoCopiado(r, "cMsg")
           + elementoCopiado(r, "xMsg") + "</infProt></protNFe>";
}

// A protNFe of the protocol fields. The offset of dhRecbto, written from layout 3.10 on, is
// the one of the authoriser's state: the first two letters of verAplic, or, for a virtual
// authoriser ("SV..."), the state of the key.
std::string TProcNFe::protocoloDosCampos() const
{
    std::string uf = verAplic.substr(0, std::min<std::size_t>(2, verAplic.size()));
    if (uf == "SV")
        uf = CodigoParaUF(static_cast<int>(StrToInt64Def(chNFe.substr(0, std::min<std::size_t>(2, chNFe.size())), 0)));

    std::string recebimento = DateTimeTodh(dhRecbto);
    if (Versao >= "3.10")
        recebimento += FusoLidoOuDoEstado(dhRecbtoFuso, uf, dhRecbto);

    const std::string id = nProt.find("ID") != std::string::npos ? nProt : "ID" + nProt;
    return "<protNFe versao=\"" + escapado(Versao) + "\"><infProt Id=\"" + escapado(id) + "\">"
           + ElementoXml("tpAmb", TpAmbToStr(tpAmb)) + ElementoXml("verAplic", escapado(verAplic))
           + ElementoXml("chNFe", escapado(chNFe)) + ElementoXml("dhRecbto", recebimento)
           + ElementoXml("nProt", escapado(nProt)) + ElementoXml("digVal", escapado(digVal))
           + ElementoXml("cStat", std::to_string(cStat)) + ElementoXml("xMotivo", escapado(xMotivo))
           + ElementoXml("cMsg", std::to_string(cMsg)) + ElementoXml("xMsg", escapado(xMsg)) + "</infProt></protNFe>";
}

void TProcNFe::montar()
{
    const std::optional<std::string_view> nfe = elementoNFe(XML_NFe);
    if (!nfe) {
        FGerador.wAlerta("XR04", "NFE", "NFE", "Conteúdo inválido");
        return;
    }
    FGerador.ArquivoFormatoXML.clear();
    FGerador.wTexto(kDeclaracaoXml);
    FGerador.wGrupo("nfeProc versao=\"" + escapado(Versao) + "\" xmlns=\"" + std::string(kNameSpaceNFe) + "\"");
    FGerador.wTexto(*nfe);
    FGerador.wTexto(XML_prot);
    FGerador.wGrupo("/nfeProc");
}

}  // namespace qvx
