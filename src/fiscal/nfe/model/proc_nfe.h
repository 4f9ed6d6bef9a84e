#pragma once
// The authorisation protocol of an NF-e, and the builder of the processed document: the
// element nfeProc that joins the signed NF-e and its protNFe.
// As the protocol of a document (TNFe::procNFe) it holds what the reader found. As a
// builder, GerarXML takes the two pieces from XML_NFe and XML_prot when either is given;
// otherwise it reads the document from PathNFe and takes the protocol from a saved receipt
// reply (PathRetConsReciNFe), from a saved situation reply (PathRetConsSitNFe), or, with
// neither, builds it from the protocol fields.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx {

class TProcNFe {
public:
    TProcNFe() = default;
    // A copy has every property of the source and a writer of its own.
    TProcNFe(const TProcNFe& origem) { Assign(origem); }
    TProcNFe& operator=(const TProcNFe& origem)
    {
        Assign(origem);
        return *this;
    }
    ~TProcNFe() = default;

    // Copies every property except the writer.
    void Assign(const TProcNFe& Source);

    // Builds the processed document into Gerador().ArquivoFormatoXML. True when no alert was
    // raised; every problem (a missing file, a document without key or without its NFe
    // element, no protocol, nothing to join) is an alert in Gerador().ListaDeAlertas, and
    // then nothing is written. Raises nothing of its own.
    bool GerarXML();

    // The writer that receives the output and the alerts; callers set its options first.
    TGerador& Gerador() { return FGerador; }
    const TGerador& Gerador() const { return FGerador; }

    std::string PathNFe;
    std::string PathRetConsReciNFe;
    std::string PathRetConsSitNFe;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string chNFe;
    TDateTime dhRecbto;
    std::string dhRecbtoFuso;  // the offset the protocol stated; empty: the authoriser's state's
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string Versao;  // written in versao of nfeProc and protNFe, such as "4.00"
    int cMsg = 0;
    std::string xMsg;
    std::string XML_NFe;
    std::string XML_prot;

private:
    void reunirPecas();
    std::string protocoloDoRecibo();
    std::string protocoloDaSituacao();
    std::string protocoloDosCampos() const;
    void montar();

    TGerador FGerador;
};

}  // namespace qvx
