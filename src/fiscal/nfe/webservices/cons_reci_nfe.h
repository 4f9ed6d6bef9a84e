#pragma once
// The receipt-query messages of an asynchronous batch: the request consReciNFe and the reply
// retConsReciNFe with one protocol per processed document; and the reply retEnviNFe of the
// batch's sending, which gives the receipt number.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/lista_propria.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {

class TConsReciDFe {
public:
    TConsReciDFe(std::string Versao, std::string NameSpace, std::string tagGrupoMsg = "NFe");

    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string nRec;
    TGerador Gerador;

    // True when the writer raised no alert.
    bool GerarXML();
    // The digits of nRec + "-ped-rec.xml".
    std::string ObterNomeArquivo() const;

private:
    std::string FVersao;
    std::string FNameSpace;
    std::string FtagGrupoMsg;
};

class TProtDFeCollectionItem {
public:
    std::string Id;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    std::string chDFe;
    TDateTime dhRecbto;
    std::string dhRecbtoFuso;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string XMLprotDFe;  // the protNFe group as received
};
using TProtDFeCollection = TListaPropria<TProtDFeCollectionItem>;

class TRetConsReciDFe {
public:
    explicit TRetConsReciDFe(std::string tagGrupoMsg = "NFe") : FtagGrupoMsg(std::move(tagGrupoMsg)) {}

    TLeitor Leitor;  // its Arquivo is the reply to read
    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    std::string nRec;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    int cMsg = 0;
    std::string xMsg;
    TProtDFeCollection ProtDFe;  // only for a processed batch (104)

    // False when the reply group is missing or cannot be read.
    bool LerXML();

private:
    std::string FtagGrupoMsg;
};

class TInfRec {
public:
    std::string nRec;
    TDateTime dhRecbto;
    int tMed = 0;
};

class TretEnvNFe {
public:
    TLeitor Leitor;  // its Arquivo is the reply to read
    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TInfRec infRec;

    // False when the reply group is missing or cannot be read.
    bool LerXml();
};

}  // namespace qvx
