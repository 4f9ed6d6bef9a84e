#pragma once
// A voiding of a range of NF-e or NFC-e numbers: the inutNFe request with its identifier, the
// authority's answer to it (retInutNFe), and the loading of a saved request or processed
// voiding back into both. The voiding printout shows what these hold.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/signature.h"

namespace qvx {

class TRetInutNFe {
public:
    TLeitor Leitor;  // its Arquivo is the text to read
    std::string versao;
    std::string Id;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string xJust;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;  // or the CPF of an issuer that has no CNPJ
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    TDateTime dhRecbto;
    std::string nProt;

    // Reads the reply (retInutNFe), or the request's infInut when there is no reply. False
    // when neither is there or the text cannot be read.
    bool LerXml();
};

class TinutNFe {
public:
    TGerador Gerador;
    TLeitor Leitor;
    TRetInutNFe RetInutNFe;
    TSignature signature;

    TpcnTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;  // or the CPF of an issuer that has no CNPJ
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    std::string xJust;
    std::string ID;  // "ID" + the digits that name the voided range
    std::string Versao;

    // Computes ID and writes the request into Gerador; true when the writer gathered no
    // alert (the request is written all the same). A year of 2000 or later is kept as its
    // last two digits.
    bool GerarXML();
    // The digits of ID + "-ped-inu.xml".
    std::string ObterNomeArquivo() const;

    // Loads a saved request or processed voiding: the request's fields, its signature and,
    // in RetInutNFe, the reply. The reply reader's result.
    bool LerXML(const std::string& CaminhoArquivo);
    bool LerXMLFromString(const std::string& AXML);
};

}  // namespace qvx
