/*
 * Builds the service-status request and reads its reply. The suffix given to each constructor
 * completes the element names, so request and reply objects for the same service need the same
 * one; an empty suffix gives plain consStatServ and retConsStatServ. The reader expects the reply
 * in Leitor.Arquivo and turns any exception into false.
 */
#include "fiscal/nfe/webservices/cons_stat_serv.h"

namespace qvx {

TConsStatServ::TConsStatServ(std::string Versao, std::string NameSpace, std::string tagGrupoMsg, bool GerarcUF)
    : FVersao(std::move(Versao)), FNameSpace(std::move(NameSpace)), FtagGrupoMsg(std::move(tagGrupoMsg)),
      FGerarcUF(GerarcUF)
{
}

bool TConsStatServ::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("consStatServ" + FtagGrupoMsg + " " + FNameSpace + " versao=\"" + FVersao + "\"");
    Gerador.wCampo(tcStr, "FP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
    // The state code is written only when the constructor was told to; otherwise the value in cUF
    // has no effect.
    if (FGerarcUF)
        Gerador.wCampo(tcInt, "FP04", "cUF", 2, 2, 1, cUF, "Código da UF");
    Gerador.wCampo(tcStr, "FP05", "xServ", 6, 6, 1, "STATUS", "Descrição do serviço");
    Gerador.wGrupo("/consStatServ" + FtagGrupoMsg);
    return Gerador.ListaDeAlertas.empty();
}

// The name comes from the clock alone, as the request has no key or number of its own; two calls
// within one second give the same name.
std::string TConsStatServ::ObterNomeArquivo()
{
    return FormatarDataHora(RelogioDFe::agora(), "yyyymmddhhnnss") + "-ped-sta.xml";
}

bool TRetConsStatServ::LerXml()
{
    try {
        if (Leitor.rExtrai(1, "retConsStatServ" + FtagGrupoMsg).empty())
            return false;
        bool ok = false;
        versao = Leitor.rAtributo("versao", "retConsStatServ" + FtagGrupoMsg);
        tpAmb = StrToTpAmb(ok, Leitor.rCampo(tcStr, "tpAmb").AsString());
        verAplic = Leitor.rCampo(tcStr, "verAplic").AsString();
        cStat = Leitor.rInteiro("cStat");
        xMotivo = Leitor.rCampo(tcStr, "xMotivo").AsString();
        cUF = Leitor.rInteiro("cUF");
        dhRecbto = Leitor.rCampo(tcDatHor, "dhRecbto").AsDateTime();
        tMed = Leitor.rInteiro("tMed");
        dhRetorno = Leitor.rCampo(tcDatHor, "dhRetorno").AsDateTime();
        xObs = Leitor.rCampo(tcStr, "xObs").AsString();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace qvx
