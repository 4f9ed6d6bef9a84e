/*
 * Asks for the result of a sent batch until it leaves processing, then copies each protocol to the
 * document with the same key. Executar repeats the inherited query, and TratarResposta answers
 * true to keep that loop going, not to report success. Once the reply is 104, TratarRespostaFinal
 * records the protocols and decides the result. FNFeRetorno carries the reply between these steps,
 * and Clear uses it to take the protocols back.
 */
#include "fiscal/nfe/webservices/nfe_ret_recepcao.h"

#include <algorithm>
#include <chrono>

#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/registro_protocolo.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {

TNFeRetRecepcao::TNFeRetRecepcao(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeConsultaRecibo(AOwner, ANotasFiscais)
{
    Clear();
}

void TNFeRetRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeRetRecepcao;
    FPLayout = LayNfeRetRecepcao;
    ArqEnv = "ped-rec";
    ArqResp = "pro-rec";
    Protocolo.clear();
    ChaveNFe.clear();

    // The documents of the previous reply's protocols lose them.
    if (FNFeRetorno) {
        // Runs before LimparResultados, because the keys to look for come from the previous reply.
        const TProtDFeCollection& protocolos = FNFeRetorno->ProtDFe;
        for (int i = 0; i < protocolos.Count(); ++i) {
            const std::string chave = OnlyNumber(protocolos[i].chDFe);
            for (int j = 0; j < FNotasFiscais.Count(); ++j) {
                NotaFiscal& nota = FNotasFiscais[j];
                // Keys are compared as digits only. There is no early exit, so documents that
                // share a key are all cleared.
                if (nota.NumID() != chave)
                    continue;
                TProcNFe& proc = nota.NFe().procNFe;
                proc.verAplic.clear();
                proc.chNFe.clear();
                proc.dhRecbto = {};
                proc.nProt.clear();
                proc.digVal.clear();
                proc.cStat = 0;
                proc.xMotivo.clear();
            }
        }
    }
    LimparResultados();
}

bool TNFeRetRecepcao::Executar()
{
    auto& webServices = ConfiguracoesNFe().WebServices();
    QvxNFe().SetStatus(stNFeRetRecepcao);
    try {
        if (webServices.AguardarConsultaRet > 0)
            EsperaDFe::esperar(std::chrono::milliseconds(webServices.AguardarConsultaRet));
        const std::chrono::milliseconds intervalo(std::max(1000u, webServices.IntervaloTentativas()));
        // The query comes before the count is tested: with Tentativas at 3 there are at most 4
        // queries and 3 waits, and no wait follows the last one. A false result ends the loop at
        // once.
        for (int tentativa = 0;; ++tentativa) {
            if (!TNFeConsultaRecibo::Executar() || tentativa >= webServices.Tentativas())
                break;
            EsperaDFe::esperar(intervalo);
        }
    } catch (...) {
        // FinalizarServico does not set the idle status in this class, so both ways out of the
        // loop must.
        QvxNFe().SetStatus(stIdle);
        throw;
    }
    QvxNFe().SetStatus(stIdle);
    // A batch still at 105 after the last query gives false, and no protocol is recorded.
    return cStat == 104 && TratarRespostaFinal();
}

bool TNFeRetRecepcao::TratarResposta()
{
    LerRetorno();
    return cStat == 105;
}

// The status stays stNFeRetRecepcao until the polling ends.
void TNFeRetRecepcao::FinalizarServico() { RestaurarConexao(); }

bool TNFeRetRecepcao::TratarRespostaFinal()
{
    const TProtDFeCollection& protocolos = FNFeRetorno->ProtDFe;
    if (protocolos.Count() > 0) {
        // The first protocol's reason serves as Msg until the list of unconfirmed documents, if
        // there is one, replaces it.
        Msg = protocolos[0].xMotivo;
        xMotivo = protocolos[0].xMotivo;
    }

    RegistroDeProtocolos registro(QvxNFe(), FNotasFiscais, VersaoServico);
    for (int i = 0; i < protocolos.Count(); ++i) {
        const TProtDFeCollectionItem& item = protocolos[i];
        NotaFiscal* nota = registro.DocumentoDaChave(item.chDFe);
        // A protocol whose key belongs to no document of the batch is skipped.
        if (!nota)
            continue;
        ProtocoloRecebido protocolo;
        protocolo.tpAmb = item.tpAmb;
        protocolo.verAplic = item.verAplic;
        protocolo.chNFe = item.chDFe;
        protocolo.dhRecbto = item.dhRecbto;
        protocolo.dhRecbtoFuso = item.dhRecbtoFuso;
        protocolo.nProt = item.nProt;
        protocolo.digVal = item.digVal;
        protocolo.cStat = item.cStat;
        protocolo.xMotivo = item.xMotivo;
        protocolo.XML = item.XMLprotDFe;
        // The protocol recorded is the one ConferirDuplicidade returns, which may differ from the
        // one received.
        registro.Registrar(registro.ConferirDuplicidade(protocolo, *nota), *nota);
    }

    bool algumaConfirmada = false;
    std::string naoConfirmadas;
    // Every document is checked, even one for which the reply held no protocol. Number 15 with
    // status 204 gives a line that starts with 15->204- and ends with its message.
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
        NotaFiscal& nota = FNotasFiscais[i];
        if (nota.Confirmada()) {
            algumaConfirmada = true;
            continue;
        }
        naoConfirmadas += std::to_string(nota.NFe().Ide.nNF) + "->" + std::to_string(nota.cStat()) + "-" +
                          nota.Msg() + "\r\n";
    }
    if (!naoConfirmadas.empty())
        Msg = "Nota(s) não confirmadas:\r\n" + naoConfirmadas;
    if (protocolos.Count() > 0) {
        ChaveNFe = protocolos[0].chDFe;
        Protocolo = protocolos[0].nProt;
        // From here cStat is the first protocol's status and no longer the batch's 104, so
        // Executar has to test it before this call.
        cStat = protocolos[0].cStat;
    }
    registro.Concluir();
    // One confirmed document is enough for true; the others are listed in Msg.
    return algumaConfirmada;
}

std::string TNFeRetRecepcao::GerarMsgLog()
{
    return LinhasDeLog({{"Versão Layout: %s ", versao},
                        {"Ambiente: %s ", TpAmbToStr(TpAmb)},
                        {"Versão Aplicativo: %s ", verAplic},
                        {"Recibo: %s ", FNFeRetorno->nRec},
                        {"Status Código: %s ", std::to_string(cStat)},
                        {"Status Descrição: %s ", xMotivo},
                        {"UF: %s ", CodigoParaUF(cUF)},
                        {"cMsg: %s ", std::to_string(cMsg)},
                        {"xMsg: %s ", xMsg}});
}

// Queries of the same receipt share this prefix.
std::string TNFeRetRecepcao::GerarPrefixoArquivo() { return Recibo(); }

}  // namespace qvx
