/*
 * Builds the query of a document by its key and reads the reply in stages: header, protocol,
 * old-style cancellation, events. The header's cStat decides whether the protocol and cancellation
 * stages run, while the events are looked for in every reply. All stages but the parsing of each
 * event share one Leitor, whose current group moves with each extraction, so the order of the
 * reads matters.
 */
#include "fiscal/nfe/webservices/cons_sit_nfe.h"

#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/nfe/webservices/campos_retorno.h"

namespace qvx {
namespace {

using retorno::texto;
using retorno::inteiro;
using retorno::dataHora;
using retorno::ambiente;

// For a code outside this list the reader does not look for protNFe, and protNFe and XMLprotNFe
// stay as they were.
bool temProtocolo(int cStat)
{
    switch (cStat) {
    case 100: case 101: case 104: case 110: case 150: case 151: case 155: case 301: case 302: case 303:
        return true;
    default:
        return false;
    }
}

// These three are also in temProtocolo's list, so a cancelled document has both its protocol and
// its cancellation record looked for.
bool cancelada(int cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }

}  // namespace

bool TConsSitNFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("consSitNFe xmlns=\"" + std::string(kNameSpaceNFe) + "\" versao=\"" + Versao + "\"");
    Gerador.wCampo(tcStr, "EP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcStr, "EP04", "xServ", 9, 9, 1, "CONSULTAR", "Descrição do serviço");
    Gerador.wCampo(tcEsp, "EP05", "chNFe", 44, 44, 1, OnlyNumber(chNFe), "Chave da NFe");
    Gerador.wGrupo("/consSitNFe");
    return Gerador.ListaDeAlertas.empty();
}

std::string TConsSitNFe::ObterNomeArquivo() const { return OnlyNumber(chNFe) + "-ped-sit.xml"; }

bool TRetConsSitNFe::LerXml()
{
    try {
        if (Leitor.rExtrai(1, "retConsSitNFe").empty())
            return false;
        // The header has to be read before the stages below: tpAmb, verAplic, cStat and xMotivo
        // occur again inside the protocol, and lerProtocolo leaves the reader on that inner group.
        versao = Leitor.rAtributo("versao", "retConsSitNFe");
        tpAmb = ambiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        nRec = texto(Leitor, "nRec");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        cUF = inteiro(Leitor, "cUF");
        dhRecbto = dataHora(Leitor, "dhRecbto");
        chNfe = texto(Leitor, "chNFe");
        if (temProtocolo(cStat))
            lerProtocolo();
        // A cStat of 0 tells the caller that no cancellation record was read; without the reset,
        // one from an earlier reading would seem to belong to this reply.
        retCancNFe.cStat = 0;
        if (cancelada(cStat))
            lerCancelamento();
        lerEventos();
        return true;
    } catch (...) {
        return false;
    }
}

void TRetConsSitNFe::lerProtocolo()
{
    // The raw element is kept even when it has no infProt inside; only the parsed fields are then
    // skipped.
    XMLprotNFe = Leitor.rExtrai(1, "protNFe");
    if (XMLprotNFe.empty() || Leitor.rExtrai(2, "infProt").empty())
        return;
    protNFe.tpAmb = ambiente(Leitor);
    protNFe.verAplic = texto(Leitor, "verAplic");
    protNFe.chNFe = texto(Leitor, "chNFe");
    protNFe.dhRecbto = dataHora(Leitor, "dhRecbto");
    protNFe.dhRecbtoFuso = FusoDoTexto(texto(Leitor, "dhRecbto"));
    protNFe.nProt = texto(Leitor, "nProt");
    protNFe.digVal = texto(Leitor, "digVal");
    protNFe.cStat = inteiro(Leitor, "cStat");
    protNFe.xMotivo = texto(Leitor, "xMotivo");
    protNFe.cMsg = inteiro(Leitor, "cMsg");
    protNFe.xMsg = texto(Leitor, "xMsg");
    // The reader still stands on infProt, but the version is an attribute of the protNFe around
    // it, so the outer element is made the current group again.
    Leitor.Grupo = XMLprotNFe;
    protNFe.Versao = Leitor.rAtributo("versao", "protNFe");
}

void TRetConsSitNFe::lerCancelamento()
{
    if (Leitor.rExtrai(1, "infCanc").empty())
        return;
    retCancNFe.tpAmb = ambiente(Leitor);
    retCancNFe.verAplic = texto(Leitor, "verAplic");
    retCancNFe.cStat = inteiro(Leitor, "cStat");
    retCancNFe.xMotivo = texto(Leitor, "xMotivo");
    retCancNFe.cUF = inteiro(Leitor, "cUF");
    retCancNFe.chNFE = texto(Leitor, "chNFe");
    retCancNFe.dhRecbto = dataHora(Leitor, "dhRecbto");
    retCancNFe.nProt = texto(Leitor, "nProt");
}

void TRetConsSitNFe::lerEventos()
{
    // A new collection drops the events of an earlier reading.
    procEventoNFe = TRetEventoNFeCollection();
    for (int n = 1;; ++n) {
        const std::string evento = Leitor.rExtrai(1, "procEventoNFe", {}, n);
        if (evento.empty())
            return;
        TRetEventoNFe& registro = procEventoNFe.New().RetEventoNFe;
        // Each event is parsed by its own reader from its own piece of XML, so this class's Leitor
        // keeps its place for the next occurrence. The raw text is stored before parsing and does
        // not depend on its result.
        registro.Leitor.Arquivo = evento;
        registro.XML = evento;
        registro.LerXml();
    }
}

}  // namespace qvx
