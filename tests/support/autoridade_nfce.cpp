/*
 * Answers the electronic invoice requests of a test server from memory, choosing the operation by
 * the XML element found in the body. An authorisation request is judged, checked against the
 * numbers already held and stored. Cancellations and key queries then read what it stored, so a
 * test sees one consistent history across calls. The test's thread sets up and reads this state
 * while requests are being answered, so the records are guarded by one mutex and the optional
 * fault function by another. Protocol numbers and times in the replies are fixed text; keys,
 * digests and statuses vary.
 */
#include "support/autoridade_nfce.h"

#include <algorithm>
#include <regex>

#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "support/julgamento_nfe.h"
#include "support/sefaz_test_server.h"

namespace qvx::test {
namespace {

// Gives the first capture group of the first match, so the pattern must contain one group. Without
// a match the result is an empty string, which callers pass on as the key or digest. For example,
// the Id pattern used for a sending drops the "NFe" prefix and keeps the 44 digits.
std::string trecho(const std::string& texto, const char* padrao)
{
    std::smatch m;
    return std::regex_search(texto, m, std::regex(padrao)) ? m[1].str() : std::string();
}

// Shared by the reply to the event and by the event listed in a later query, so both report the
// same status.
const std::string kRegistrado = std::to_string(codigos_sefaz::kCancelamento[2]);  // 135
const std::string kCancelada = std::to_string(codigos_sefaz::kCancelamento[0]);   // 101

// The cancellation event registered for the key, as the query lists it.
std::string eventoCancelamento(const std::string& chave)
{
    // Carries no xmlns because it is placed inside retConsSitNFe, whose default namespace it
    // inherits. Key, protocol and time repeat what cancela answered, so the query shows the same
    // event the sender was told about.
    return "<procEventoNFe versao=\"1.00\"><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>"
           "SP_NFCE_PL_009_V400</verAplic><cOrgao>35</cOrgao><cStat>" + kRegistrado + "</cStat><xMotivo>Evento "
           "registrado e vinculado a NF-e</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" +
           std::to_string(codigos_sefaz::kEventoCancelamento) + "</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
           "2026-03-10T10:00:05-03:00</dhRegEvento><nProt>135260000000099</nProt></infEvento></retEvento>"
           "</procEventoNFe>";
}

std::string cancela(const std::string& chave)
{
    // Two statuses are at work here: 128 speaks for the batch and the inner 135 for the event
    // itself. A client that reads only the first cStat learns that the batch was processed, not
    // that the cancellation was registered.
    return respostaSoap(
        "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
        "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
        "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
        "<xMotivo>Lote de evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento "
        "Id=\"ID135260000000099\"><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cOrgao>35</cOrgao>"
        "<cStat>" + kRegistrado + "</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + chave +
            "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
            "2026-03-10T10:00:05-03:00</dhRegEvento><nProt>135260000000099</nProt></infEvento></retEvento>"
            "</retEnvEvento>");
}

}  // namespace

AutoridadeNFCe::AutoridadeNFCe() : servidor_(servidorSefazDeTeste())
{
    // The handler captures this, so it must be taken off the server before the object's members
    // are destroyed.
    servidor_->respond([this](const TlsTestServer::Request& r) {
        Caminho caminho;
        {
            // The function is copied and then run with the lock released. It may therefore block,
            // or call comCaminho itself, without holding up whoever wants to replace it.
            std::lock_guard lock(caminhoMutex_);
            caminho = caminho_;
        }
        if (!caminho)
            return responde(r);
        // The authority's answer is passed as a call, not as a value. If the function never makes
        // the call, the document is neither judged nor recorded; if it makes it and then discards
        // the result, the document stays authorised although the shop saw no answer. Calling it
        // twice judges the same document twice, the second time as a duplicate.
        return caminho(r, [&] { return responde(r); });
    });
}

void AutoridadeNFCe::comCaminho(Caminho caminho)
{
    // Takes effect from the next request that copies it; one already running keeps the function it
    // started with.
    std::lock_guard lock(caminhoMutex_);
    caminho_ = std::move(caminho);
}

std::map<std::string, std::string> AutoridadeNFCe::autorizadas() const
{
    std::lock_guard lock(mutex_);
    return autorizadas_;
}

// Occupies the number only: the key does not enter autorizadas_, so a query for it still answers
// 217 while sending a document with that number is refused.
void AutoridadeNFCe::registraOutroDocumento(const std::string& chave)
{
    std::lock_guard lock(mutex_);
    numeracao_.registra(chave);
}

// Members declared after servidor_ are destroyed before it, so a handler left in place could reach
// maps and mutexes that no longer exist.
AutoridadeNFCe::~AutoridadeNFCe() { servidor_->respond({}); }

std::vector<std::string> AutoridadeNFCe::recebidas() const
{
    std::lock_guard lock(mutex_);
    return recebidas_;
}

std::vector<Julgamento> AutoridadeNFCe::julgamentos() const
{
    std::lock_guard lock(mutex_);
    return julgamentos_;
}

// Dispatches on the body alone, so the path a request was posted to makes no difference. A body
// with none of the three elements gives nullopt.
std::optional<std::pair<int, std::string>> AutoridadeNFCe::responde(const TlsTestServer::Request& pedido)
{
    const std::string& corpo = pedido.body;
    if (corpo.find("<enviNFe") != std::string::npos)
        return std::pair{200, autoriza(trecho(corpo, "Id=\"NFe([0-9]{44})\""),
                                       trecho(corpo, "<DigestValue>([^<]+)</DigestValue>"), NFeDoLote(corpo))};
    if (corpo.find("<envEvento") != std::string::npos) {
        const std::string chave = trecho(corpo, "<chNFe>([0-9]{44})</chNFe>");
        {
            std::lock_guard lock(mutex_);
            // Only a key authorised here enters canceladas_, and only once, so repeated events
            // leave one entry. The reply below is the same in either case.
            if (autorizadas_.count(chave)
                && std::find(canceladas_.begin(), canceladas_.end(), chave) == canceladas_.end())
                canceladas_.push_back(chave);
        }
        return std::pair{200, cancela(chave)};
    }
    if (corpo.find("<consSitNFe") != std::string::npos)
        return std::pair{200, consulta(trecho(corpo, "<chNFe>([0-9]{44})</chNFe>"))};
    return std::nullopt;
}

std::string AutoridadeNFCe::autoriza(const std::string& chave, const std::string& digest, const std::string& nfe)
{
    // Judged before the lock is taken, so a long validation does not stop other requests or the
    // test's readers. contingenciaOffLine_ is atomic for this reason: it is read here without the
    // mutex.
    Julgamento julgamento = JulgaNFe(nfe, contingenciaOffLine_);
    {
        // Looking up the number and registering it happen under one lock. Otherwise two sendings
        // of the same number could both find it free and both be authorised.
        std::lock_guard lock(mutex_);
        // A pending denial waits for a document that would really be authorised. With 302 pending,
        // a document failing judgement or repeating a number leaves it pending; the next good one
        // takes 302, and exchange sets the field back to 0 so the one after is judged normally.
        if (julgamento.autorizada() && denegaProximo_ && !numeracao_.recusa(chave)) {
            // denied: the number is held under this key, nothing authorised
            julgamento = {std::exchange(denegaProximo_, 0), "Uso Denegado"};
            denegadas_[chave] = julgamento.cStat;
            numeracao_.registra(chave);
        }
        // a number it authorised before is a duplicate, under the same key or another
        if (julgamento.autorizada()) {
            // A duplicate replaces the judgement but leaves autorizadas_ alone, so the digest
            // first authorised is the one later queries return.
            if (const std::optional<Julgamento> duplicidade = numeracao_.recusa(chave))
                julgamento = *duplicidade;
            else {
                numeracao_.registra(chave);
                autorizadas_[chave] = digest;
            }
        }
        // Both lists grow under the same lock, which keeps entry i of one matched to entry i of
        // the other even with concurrent requests.
        recebidas_.push_back(chave);
        julgamentos_.push_back(julgamento);
    }
    // Rejections and denials still answer 104 for the batch; the document's own code is inside
    // infProt. A 539, for instance, gives 104 outside and 539 inside, with no digVal.
    if (!julgamento.autorizada())
        return respostaSoap(
            "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
            "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
            "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
            "<cUF>35</cUF><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt>"
            "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" + chave +
                "</chNFe><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><cStat>" + std::to_string(julgamento.cStat) +
                "</cStat><xMotivo>" + julgamento.xMotivo + "</xMotivo></infProt></protNFe></retEnviNFe>");
    // The protocol number is the one consulta repeats for an authorised key; change both together,
    // or a query would contradict the original answer.
    return respostaSoap(
        "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
        "<cUF>35</cUF><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt>"
        "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" + chave +
            "</chNFe><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><nProt>135260000000001</nProt><digVal>" +
            digest + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
                     "</protNFe></retEnviNFe>");
}

void AutoridadeNFCe::cancelaNaSefaz(const std::string& chave)
{
    // Does not require the key to be authorised. An unknown key is listed in canceladas, but its
    // query still answers 217, because consulta looks for the authorisation first.
    std::lock_guard lock(mutex_);
    if (std::find(canceladas_.begin(), canceladas_.end(), chave) == canceladas_.end())
        canceladas_.push_back(chave);
}

void AutoridadeNFCe::denegaProximo(int cStat)
{
    // Holds a single code: a second call before the denial is used replaces the first, and 0
    // withdraws it.
    std::lock_guard lock(mutex_);
    denegaProximo_ = cStat;
}

std::vector<std::string> AutoridadeNFCe::canceladas() const
{
    std::lock_guard lock(mutex_);
    return canceladas_;
}

void AutoridadeNFCe::registraDocumento(const std::string& chave, int cStat, const std::string& xMotivo,
                                       const std::string& digest)
{
    std::lock_guard lock(mutex_);
    // Registering a key again overwrites its earlier state.
    deOutros_[chave] = Situacao{cStat, xMotivo, digest};
}

std::vector<std::string> AutoridadeNFCe::consultadas() const
{
    std::lock_guard lock(mutex_);
    return consultadas_;
}

// The protocol query of a key: its authorisation, the state of a document registered as sent
// elsewhere, or 217 for a key it never authorised.
std::string AutoridadeNFCe::consulta(const std::string& chave)
{
    std::string digest;
    {
        std::lock_guard lock(mutex_);
        // Recorded before any lookup, so queries that end in 217 count too.
        consultadas_.push_back(chave);
        // Checked first, so a registered state wins over a denial or authorisation held for the
        // same key. These replies carry tpAmb 1, production, where the others carry 2. The text is
        // built under the lock because s refers into the map.
        if (const auto deOutro = deOutros_.find(chave); deOutro != deOutros_.end()) {
            const Situacao& s = deOutro->second;
            const std::string codigo = std::to_string(s.cStat);
            return respostaSoap(
                "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
                "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>1</tpAmb>"
                "<verAplic>SP_NFE_PL_009_V4</verAplic><cStat>" + codigo + "</cStat><xMotivo>" + s.xMotivo +
                    "</xMotivo><cUF>35</cUF><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><chNFe>" + chave +
                    "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic>"
                    "<chNFe>" + chave + "</chNFe><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><nProt>135260000000002"
                    "</nProt><digVal>" + s.digest + "</digVal><cStat>" + codigo + "</cStat><xMotivo>" + s.xMotivo +
                    "</xMotivo></infProt></protNFe></retConsSitNFe>");
        }
        if (const auto denegada = denegadas_.find(chave); denegada != denegadas_.end()) {
            const std::string codigo = std::to_string(denegada->second);
            return respostaSoap(
                "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
                "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>" + codigo + "</cStat><xMotivo>Uso Denegado</xMotivo>"
                "<cUF>35</cUF><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><chNFe>" + chave + "</chNFe><protNFe "
                "versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" + chave +
                    "</chNFe><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><nProt>135260000000003</nProt><cStat>" +
                    codigo + "</cStat><xMotivo>Uso Denegado</xMotivo></infProt></protNFe></retConsSitNFe>");
        }
        const auto achada = autorizadas_.find(chave);
        if (achada == autorizadas_.end())
            return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
                                "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                                "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>217</cStat><xMotivo>Rejeição: NF-e não "
                                "consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF><dhRecbto>2026-03-10T09:15:31-03:00"
                                "</dhRecbto></retConsSitNFe>");
        // Copied out because the plain authorised reply is built after the lock is released.
        digest = achada->second;
        if (std::find(canceladas_.begin(), canceladas_.end(), chave) != canceladas_.end())
            // cancelled: the query's own status says so, and the event is listed beside the
            // protocol of 100 the document still carries
            return respostaSoap(
                "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
                "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>" + kCancelada + "</cStat><xMotivo>Cancelamento de "
                "NF-e homologado</xMotivo><cUF>35</cUF><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><chNFe>" + chave +
                    "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
                    "<chNFe>" + chave + "</chNFe><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><nProt>135260000000001"
                    "</nProt><digVal>" + digest + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
                    "</xMotivo></infProt></protNFe>" + eventoCancelamento(chave) + "</retConsSitNFe>");
    }
    return respostaSoap(
        "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
        "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
        "<cUF>35</cUF><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><chNFe>" + chave +
            "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" +
            chave + "</chNFe><dhRecbto>2026-03-10T09:15:31-03:00</dhRecbto><nProt>135260000000001</nProt><digVal>" + digest +
            "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retConsSitNFe>");
}

std::string TabelaDeServicosNFCeSP(const std::string& url)
{
    std::string tabela = "[NFCe_SP_H]\n";
    // Each name serves as both key and path: NfeAutorizacao becomes the key NfeAutorizacao_4.00
    // with a path ending in /SP/NfeAutorizacao. The event service stays out of the loop because
    // its key carries version 1.00.
    for (const char* servico : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeConsultaProtocolo",
                                "NfeInutilizacao"})
        tabela += std::string(servico) + "_4.00=" + url + "/SP/" + servico + "\n";
    tabela += "RecepcaoEvento_1.00=" + url + "/SP/RecepcaoEvento\n"
              "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
              "ConsultaQRCode.aspx\n"
              "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\n";
    return tabela;
}

std::string TabelaDeConsultaNFeSP(const std::string& url)
{
    return "[NFe_SP_P]\nNfeConsultaProtocolo_4.00=" + url + "/SP/NfeConsultaProtocolo\n";
}

}  // namespace qvx::test
