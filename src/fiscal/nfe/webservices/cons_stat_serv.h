#pragma once
// The service-status messages: the request consStatServ and the reply retConsStatServ.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {

class TConsStatServ {
public:
    // `tagGrupoMsg` follows the element name (empty for NF-e); `NameSpace` is attribute text
    // put in the root element.
    TConsStatServ(std::string Versao, std::string NameSpace, std::string tagGrupoMsg, bool GerarcUF);

    TpcnTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;
    TGerador Gerador;

    // True when the writer raised no alert.
    bool GerarXML();
    // "yyyymmddhhnnss-ped-sta.xml" of the framework's clock.
    static std::string ObterNomeArquivo();

private:
    std::string FVersao;
    std::string FNameSpace;
    std::string FtagGrupoMsg;
    bool FGerarcUF;
};

class TRetConsStatServ {
public:
    explicit TRetConsStatServ(std::string tagGrupoMsg = {}) : FtagGrupoMsg(std::move(tagGrupoMsg)) {}

    TLeitor Leitor;  // its Arquivo is the reply to read
    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int tMed = 0;
    TDateTime dhRetorno;
    std::string xObs;

    // False when the reply group is missing or cannot be read.
    bool LerXml();

private:
    std::string FtagGrupoMsg;
};

}  // namespace qvx
