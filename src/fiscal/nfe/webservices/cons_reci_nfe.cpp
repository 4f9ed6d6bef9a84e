/*
 * Builds the query for a batch's receipt and reads two replies: the one that hands out the receipt
 * number and the one that brings the protocols. The number in infRec.nRec of the sending's reply
 * is what the query needs in nRec. Both readers expect the reply in Leitor.Arquivo and turn any
 * exception into false; fields read before the exception keep their new values.
 */
#include "fiscal/nfe/webservices/cons_reci_nfe.h"

#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/webservices/campos_retorno.h"

namespace qvx {
namespace {

using retorno::texto;
using retorno::inteiro;
using retorno::ambiente;

}  // namespace

TConsReciDFe::TConsReciDFe(std::string Versao, std::string NameSpace, std::string tagGrupoMsg)
    : FVersao(std::move(Versao)), FNameSpace(std::move(NameSpace)), FtagGrupoMsg(std::move(tagGrupoMsg))
{
}

bool TConsReciDFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    // FNameSpace goes in as it stands, so it must be complete attribute text. With the suffix
    // "NFe" the element becomes consReciNFe, and the closing tag below must be built from the same
    // suffix.
    Gerador.wGrupo("consReci" + FtagGrupoMsg + " " + FNameSpace + " versao=\"" + FVersao + "\"");
    Gerador.wCampo(tcStr, "BP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcEsp, "BP04", "nRec", 15, 15, 1, Trim(nRec), "Número do Recibo");
    Gerador.wGrupo("/consReci" + FtagGrupoMsg);
    return Gerador.ListaDeAlertas.empty();
}

std::string TConsReciDFe::ObterNomeArquivo() const { return OnlyNumber(nRec) + "-ped-rec.xml"; }

bool TRetConsReciDFe::LerXML()
{
    try {
        const std::string grupo = "retConsReci" + FtagGrupoMsg;
        if (Leitor.rExtrai(1, grupo).empty())
            return false;
        versao = Leitor.rAtributo("versao", grupo);
        tpAmb = ambiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        nRec = texto(Leitor, "nRec");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        cUF = inteiro(Leitor, "cUF");
        cMsg = inteiro(Leitor, "cMsg");
        xMsg = texto(Leitor, "xMsg");
        // Protocols are read only for 104. Any other code still returns true, which says that the
        // reply was read, not that the batch was processed.
        if (cStat != 104)
            return true;
        for (int n = 1;; ++n) {
            const std::string protocolo = Leitor.rExtrai(1, "prot" + FtagGrupoMsg, {}, n);
            if (protocolo.empty())
                break;
            TProtDFeCollectionItem& item = ProtDFe.New();
            // The entry is added before infProt is looked for, so a protocol without that group
            // still keeps its XML, with cStat left at 0.
            item.XMLprotDFe = protocolo;
            if (Leitor.rExtrai(2, "infProt").empty())
                continue;
            item.Id = Leitor.rAtributo("Id", "infProt");
            item.tpAmb = ambiente(Leitor);
            item.verAplic = texto(Leitor, "verAplic");
            item.chDFe = texto(Leitor, "ch" + FtagGrupoMsg);
            item.dhRecbto = Leitor.rCampo(tcDatHor, "dhRecbto").AsDateTime();
            // The same tag is read a second time as text, because the zone is taken from the
            // written form and not from the converted date-time.
            item.dhRecbtoFuso = FusoDoTexto(texto(Leitor, "dhRecbto"));
            item.nProt = texto(Leitor, "nProt");
            item.digVal = texto(Leitor, "digVal");
            item.cStat = inteiro(Leitor, "cStat");
            item.xMotivo = texto(Leitor, "xMotivo");
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The receipt fields are read whatever cStat says, so a refused batch also gives true; the caller
// has to look at cStat before using infRec.
bool TretEnvNFe::LerXml()
{
    try {
        if (Leitor.rExtrai(1, "retEnviNFe").empty())
            return false;
        versao = Leitor.rAtributo("versao", "retEnviNFe");
        tpAmb = ambiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        cUF = inteiro(Leitor, "cUF");
        infRec.nRec = texto(Leitor, "nRec");
        infRec.dhRecbto = Leitor.rCampo(tcDatHor, "dhRecbto").AsDateTime();
        infRec.tMed = inteiro(Leitor, "tMed");
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace qvx
