/*
 * Sends a batch of signed documents as one enviNFe message and turns the answer into fields, a log
 * text and, for a synchronous reply, a protocol recorded in its document. The batch's version is
 * fixed first, because the address, the SOAP names, the header and the reading of the reply depend
 * on it. DefinirURL then chooses the layout that DefinirServicoEAction and DefinirDadosMsg test.
 * The reply, the log and the file prefix all split on RespostaAssincrona, so Sincrono and the
 * configured model must not change between sending and logging.
 */
#include "fiscal/nfe/webservices/nfe_recepcao.h"

#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/ssl/gzip_util.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/cons_reci_nfe.h"
#include "fiscal/nfe/webservices/cons_sit_nfe.h"
#include "fiscal/nfe/webservices/registro_protocolo.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {
namespace {

// The NFe element of a signed text, without declaration or wrapper.
std::string somenteNFe(const std::string& xml)
{
    // Without an opening tag the result is empty, so that document adds nothing to the batch.
    // Without a closing tag the rest of the text is taken and closed.
    const std::size_t inicio = xml.find("<NFe");
    if (inicio == std::string::npos)
        return {};
    const std::size_t fim = xml.find("</NFe>", inicio);
    const std::size_t corpo = inicio + 4;
    return "<NFe" + xml.substr(corpo, fim == std::string::npos ? std::string::npos : fim - corpo) + "</NFe>";
}

// Every occurrence of `nome` (any letter case) replaced by `novo`; false when there is none.
bool trocarNome(std::string& texto, std::string_view nome, std::string_view novo)
{
    // The search runs on a lower-cased copy while the pieces are copied from the original.
    // Lower-casing ASCII keeps the length, so a position in one is valid in the other.
    const std::string minusculo = LowerCaseAscii(texto);
    const std::string procurado = LowerCaseAscii(nome);
    std::string resultado;
    std::size_t de = 0;
    for (std::size_t pos = minusculo.find(procurado); pos != std::string::npos;
         pos = minusculo.find(procurado, de)) {
        resultado.append(texto, de, pos - de).append(novo);
        de = pos + procurado.size();
    }
    // After a match de lies past the name and cannot be 0, so 0 means that nothing was found and
    // the text stays untouched.
    if (de == 0)
        return false;
    texto = resultado.append(texto, de, std::string::npos);
    return true;
}

// The synchronous reply renamed so that the protocol-query reader takes it.
std::string comoConsultaDeSituacao(std::string texto)
{
    // The second name is tried only when the first is absent. Opening and closing tags change
    // together, which keeps the XML well formed.
    if (!trocarNome(texto, "retEnviNFe", "retConsSitNFe"))
        trocarNome(texto, "retConsReciNFe", "retConsSitNFe");
    return texto;
}

}  // namespace

TNFeRecepcao::TNFeRecepcao(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    Clear();
}

std::string TNFeRecepcao::Lote() const { return Trim(FLote); }
std::string TNFeRecepcao::Recibo() const { return Trim(FRecibo); }

// Environment and state go back to the configured ones. FLote, Sincrono and Zipado keep their
// values, so a batch number set by the caller survives a Clear. The layout set here is
// provisional: DefinirURL chooses it again.
void TNFeRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeRecepcao;
    FPLayout = LayNfeRecepcao;
    ArqEnv = "env-lot";
    ArqResp = "rec";
    auto& webServices = ConfiguracoesNFe().WebServices();
    FRecibo.clear();
    versao.clear();
    TpAmb = webServices.Ambiente();
    verAplic.clear();
    cStat = 0;
    cUF = webServices.UFCodigo();
    xMotivo.clear();
    dhRecbto = {};
    TMed = 0;
    FchNFe.clear();
    FdhRecbtoSincrono = {};
    FdhRecbtoProtocolo = {};
    FcStatProtocolo = 0;
    FxMotivoProtocolo.clear();
}

void TNFeRecepcao::InicializarServico()
{
    // Must come before the base call, which asks SemCabecalhoSoap whether to drop the SOAP header;
    // that answer reads FVersaoDF and would otherwise follow the previous batch.
    FVersaoDF = VersaoDoLote(FNotasFiscais);
    TNFeWebService::InicializarServico();
}

// Also sets FPLayout and copies the configured environment to TpAmb, which is passed by reference.
void TNFeRecepcao::DefinirURL() { DefinirURLDoLote(FNotasFiscais, FVersaoDF, LayNfeAutorizacao, LayNfeRecepcao, TpAmb); }

// Relies on the FPLayout chosen by DefinirURL. The reception names and those below 4.00 overwrite
// what the address lookup gave; the authorisation names of 4.00 fill only blanks.
void TNFeRecepcao::DefinirServicoEAction()
{
    const bool v400 = FVersaoDF >= ve400;
    if (FPLayout == LayNfeRecepcao) {
        Servico = Wsdl("NfeRecepcao2");
        SoapAction = Servico;
    } else if (!v400) {
        Servico = Wsdl("NfeAutorizacao");
        SoapAction = Servico;
    } else {
        CompletarServicoEAction("NFeAutorizacao4", "/nfeAutorizacaoLote");
    }
    // The suffix goes on the finished action. Below 4.00 the authorisation action has no Lote yet
    // and gets LoteZip; the 4.00 default already ends in nfeAutorizacaoLote and needs only ZIP.
    if (Zipado) {
        SoapAction += v400 ? "ZIP" : "LoteZip";
        BodyElement = "nfeDadosMsgZip";
    } else {
        BodyElement = "nfeDadosMsg";
    }
}

void TNFeRecepcao::DefinirDadosMsg()
{
    // Any one of the three conditions puts indSinc in the message; an NF-e below 3.10 on the
    // reception layout goes without it.
    const bool comIndSinc = FPLayout == LayNfeAutorizacao || ConfiguracoesNFe().Geral().ModeloDF() == moNFCe ||
                            FVersaoDF >= ve310;
    std::string documentos;
    for (int i = 0; i < FNotasFiscais.Count(); ++i)
        documentos += somenteNFe(FNotasFiscais[i].XMLAssinado());

    std::string mensagem = "<enviNFe xmlns=\"" + QvxNFe().GetNameSpaceURI() + "\" versao=\"" + VersaoServico +
                           "\"><idLote>" + FLote + "</idLote>";
    if (comIndSinc)
        mensagem += std::string("<indSinc>") + (Sincrono ? "1" : "0") + "</indSinc>";
    mensagem += documentos + "</enviNFe>";
    // Compression comes before the size test, so the limit applies to the Base64 text that is
    // sent. A text of 614400 characters exceeds 512000 and is reported as 600 Kbytes.
    if (Zipado)
        mensagem = EncodeBase64(CompactarGZip(mensagem));

    if (mensagem.size() > kTamanhoMaximo)
        GerarException("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: " +
                       std::to_string(mensagem.size() / 1024) + " Kbytes");
    DadosMsg = std::move(mensagem);
    // A receipt of an earlier sending must not remain, since GerarPrefixoArquivo would name
    // synchronous files after it.
    FRecibo.clear();
}

void TNFeRecepcao::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    // Only the first document describes the batch to the Integrador; an empty batch goes without
    // these parameters but still names the method.
    if (FNotasFiscais.Count() > 0) {
        const TNFe& primeira = FNotasFiscais[0].NFe();
        DefinirParametroIntegrador("versaoDados", FormatarVersao(primeira.infNFe.GetVersao()));
        DefinirParametroIntegrador("NumeroNFCe", OnlyNumber(primeira.infNFe.ID));
        DefinirParametroIntegrador("DataHoraNFCeGerado", FormatarDataHora(primeira.Ide.dEmi, "yyyymmddhhnnss"));
        DefinirParametroIntegrador("ValorNFCe", primeira.Total.ICMSTot.vNF.toString(2));
    }
    DefinirMetodoIntegrador("NfeAutorizacaoLote12");
}

bool TNFeRecepcao::RespostaAssincrona() const
{
    // The model is the configured one, while the version is the batch's. An NF-e of 3.10 or later
    // follows Sincrono; an NFC-e does so in any version.
    return (ConfiguracoesNFe().Geral().ModeloDF() != moNFCe && FVersaoDF < ve310) || !Sincrono;
}

bool TNFeRecepcao::TratarResposta()
{
    // ConteudoDaResposta tries the names in this order and takes the first complete element.
    RetWS = ConteudoDaResposta({"nfeAutorizacaoLoteResult", "nfeAutorizacaoResult", "nfeAutorizacaoLoteZipResult",
                                "nfeResultMsg", "nfeResultMsgZip", "nfeRecepcaoLote2Result"});
    VerificarSemResposta();
    const std::string texto = DecodificarResposta(RetWS);
    return RespostaAssincrona() ? TratarRespostaAssincrona(texto) : TratarRespostaSincrona(texto);
}

bool TNFeRecepcao::TratarRespostaAssincrona(const std::string& texto)
{
    TretEnvNFe resposta;
    resposta.Leitor.Arquivo = texto;
    resposta.LerXml();
    versao = resposta.versao;
    TpAmb = resposta.tpAmb;
    verAplic = resposta.verAplic;
    cStat = resposta.cStat;
    xMotivo = resposta.xMotivo;
    dhRecbto = resposta.infRec.dhRecbto;
    TMed = resposta.infRec.tMed;
    cUF = resposta.cUF;
    Msg = xMotivo;
    FRecibo = resposta.infRec.nRec;
    // Success means only that the batch was taken in. The documents have no protocol from this
    // reply; the receipt in FRecibo is what a later query needs.
    return cStat == 103;
}

bool TNFeRecepcao::TratarRespostaSincrona(const std::string& texto)
{
    TRetConsSitNFe resposta;
    resposta.Leitor.Arquivo = comoConsultaDeSituacao(texto);
    resposta.LerXml();
    versao = resposta.versao;
    TpAmb = resposta.tpAmb;
    verAplic = resposta.verAplic;
    FRecibo = resposta.nRec;
    cUF = resposta.cUF;
    FdhRecbtoSincrono = resposta.dhRecbto;

    ProtocoloRecebido protocolo;
    protocolo.tpAmb = resposta.tpAmb;
    protocolo.verAplic = resposta.verAplic;
    protocolo.chNFe = resposta.protNFe.chNFe;
    protocolo.dhRecbto = resposta.protNFe.dhRecbto;
    // Kept before ConferirDuplicidade can replace the protocol, so that dhRecbtoSincrono gives the
    // time of this reply.
    FdhRecbtoProtocolo = resposta.protNFe.dhRecbto;
    protocolo.dhRecbtoFuso = resposta.protNFe.dhRecbtoFuso;
    protocolo.nProt = resposta.protNFe.nProt;
    protocolo.digVal = resposta.protNFe.digVal;
    protocolo.cStat = resposta.protNFe.cStat;
    protocolo.xMotivo = resposta.protNFe.xMotivo;
    protocolo.XML = resposta.XMLprotNFe;

    RegistroDeProtocolos registro(QvxNFe(), FNotasFiscais, VersaoServico);
    NotaFiscal* nota = registro.DocumentoDaChave(protocolo.chNFe);
    // A key that matches no document gives null, hence the test here and again before recording.
    if (nota && resposta.cStat == 104)
        protocolo = registro.ConferirDuplicidade(protocolo, *nota);

    FchNFe = protocolo.chNFe;
    FcStatProtocolo = protocolo.cStat;
    FxMotivoProtocolo = protocolo.xMotivo;
    // The protocol's status and text win over the reply's. A reply 104 with a protocol 100 leaves
    // cStat at 100; a reply 225 without a protocol leaves 225.
    cStat = protocolo.cStat > 0 ? protocolo.cStat : resposta.cStat;
    xMotivo = !protocolo.xMotivo.empty() ? protocolo.xMotivo : resposta.xMotivo;
    Msg = xMotivo;

    // Both levels must agree: the batch processed (104) and the protocol's own status accepted by
    // CstatProcessado.
    const bool autorizada = resposta.cStat == 104 && TQvxNFe::CstatProcessado(protocolo.cStat);
    if (autorizada && nota) {
        registro.Registrar(protocolo, *nota);
        registro.Concluir();
    }
    return autorizada;
}

std::string TNFeRecepcao::GerarMsgLog()
{
    if (RespostaAssincrona())
        return LinhasDeLog({{"Versão Layout: %s ", versao},
                            {"Ambiente: %s ", TpAmbToStr(TpAmb)},
                            {"Versão Aplicativo: %s ", verAplic},
                            {"Status Código: %s ", std::to_string(cStat)},
                            {"Status Descrição: %s ", xMotivo},
                            {"UF: %s ", CodigoParaUF(cUF)},
                            {"Recibo: %s ", Recibo()},
                            {"Recebimento: %s ", DataHoraBrasileira(dhRecbto)},
                            {"Tempo Médio: %s ", std::to_string(TMed)}});
    // The synchronous log shows the protocol's status and text, not the merged cStat and xMotivo.
    return LinhasDeLog({{"Versão Layout: %s ", versao},
                        {"Ambiente: %s ", TpAmbToStr(TpAmb)},
                        {"Versão Aplicativo: %s ", verAplic},
                        {"Status Código: %s ", std::to_string(FcStatProtocolo)},
                        {"Status Descrição: %s ", FxMotivoProtocolo},
                        {"UF: %s ", CodigoParaUF(cUF)},
                        {"dhRecbto: %s ", DataHoraBrasileira(FdhRecbtoSincrono)},
                        {"chNFe: %s ", FchNFe}});
}

// Also picks the suffix of the reply file. The asynchronous case leaves ArqResp alone; the
// synchronous one uses pro-rec with the receipt when there is one, else pro-lot with the batch
// number.
std::string TNFeRecepcao::GerarPrefixoArquivo()
{
    if (RespostaAssincrona())
        return Lote();
    if (!Recibo().empty()) {
        ArqResp = "pro-rec";
        return Recibo();
    }
    ArqResp = "pro-lot";
    return Lote();
}

}  // namespace qvx
