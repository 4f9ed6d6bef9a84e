#pragma once
// The CSC administration messages of the NFC-e: the request admCscNFCe (query the active
// codes, ask for a new one, revoke one) and the reply retAdmCscNFCe with its codes. The codes
// are secrets: these objects hold them in memory only.

#include <string>

#include "fiscal/core/lista_propria.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {

class TAdmCSCNFCe {
public:
    std::string Versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    TpcnIndOperacao indOP = ioConsultaCSC;
    std::string raizCNPJ;
    int idCsc = 0;
    std::string codigoCsc;
    TGerador Gerador;

    // The code to revoke (dadosCsc) is written for a revocation only. True when the writer
    // raised no alert.
    bool GerarXML();
};

class TRetdadosCscCollectionItem {
public:
    int idCsc = 0;
    std::string codigoCsc;
};
using TRetdadosCscCollection = TListaPropria<TRetdadosCscCollectionItem>;

class TRetAdmCSCNFCe {
public:
    TLeitor Leitor;  // its Arquivo is the reply to read
    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    TpcnIndOperacao indOP = ioConsultaCSC;
    int cStat = 0;
    std::string xMotivo;
    TRetdadosCscCollection dadosCsc;

    // True when retAdmCscNFCe was found and read; a reply without codes gets one empty entry.
    // False otherwise or on any reading error.
    bool LerXml();
};

}  // namespace qvx
