#pragma once
// The XML writer of an NF-e or NFC-e: turns one document tree (TNFe) into the XML of the
// layout version the tree holds (2.00, 3.10 or 4.00), element by element through the
// framework's XML engine. It computes the access key and writes it back into the tree. Bad
// content never stops it: every problem becomes an alert line in the engine's list, and
// GerarXml says whether that list stayed empty. The text it produces has no XML declaration.
//
// The writer holds the state every group writer shares: the engine, the tree, the options,
// the layout's rate type and the CSRT with the key it is hashed with. Its own .cpp holds the
// frame (NFe, infNFe, infNFeSupl, the signature, nfeProc) and the identification with its
// referenced documents; nfe_w_participantes.cpp the issuer, recipient, places and authorised
// parties; nfe_w_itens.cpp the items with their product detail groups. The item's tax groups
// (grupo_icms, impostos_item) and the groups after the items (fechamento_nfe) are free
// functions that take the writer.

#include <string>
#include <string_view>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx {

class TNFeW {
public:
    // The writer's own options (the engine's are Gerador.Opcoes), with the values a new
    // writer starts with.
    struct TGeradorOpcoes {
        bool AjustarTagNro = true;                // street numbers "7" and "12" written "007" and "012"
        bool GerarTagIPIparaNaoTributado = true;  // read by the IPI group
        bool GerarTXTSimultaneamente = false;     // fill the engine's TXT rendering while writing
        bool NormatizarMunicipios = false;        // complete a municipality's missing code or name
        std::string PathArquivoMunicipios;        // folder of the municipality tables
        TpcnTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
        bool ValidarInscricoes = false;           // alert on invalid state and SUFRAMA registrations
        bool ValidarListaServicos = false;        // read by the ISSQN group
        bool CamposFatObrigatorios = true;        // read by the fat group
        TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;  // read by the ICMS group
    };

    // The writer keeps a reference to the tree, which outlives it.
    explicit TNFeW(TNFe& AOwner);
    TNFeW(const TNFeW&) = delete;
    TNFeW& operator=(const TNFeW&) = delete;

    // Writes the whole document into Gerador (ArquivoFormatoXML, ListaDeAlertas), starting
    // from empty texts and an empty alert list. Changes the tree: infNFe.ID, Ide.cDV and
    // Ide.cNF always, signature.URI when the signature is written, Dest.indIEDest below 3.10.
    // With Opcoes.GerarTXTSimultaneamente Gerador.ArquivoFormatoTXT receives the TXT form of the
    // document in the layout of its version (layout_txt.h); the XML is the same either way.
    // True when no alert was raised.
    bool GerarXml();

    // The NFC-e's QR-code group (infNFeSupl) alone, as GerarXml writes it between infNFe and
    // the signature (empty without a code), its alerts added to Gerador.ListaDeAlertas and the
    // document's text left as it was: for a code made from the signature of a document
    // already written and signed. Not for indented output.
    std::string GerarXmlInfNFeSupl();

    // The digits of infNFe.ID followed by "-nfe.xml".
    std::string ObterNomeArquivo() const;

    TGerador Gerador;
    TNFe& NFe;
    TGeradorOpcoes Opcoes;
    bool Usar_tcDe4 = false;  // layout 3.10 or later: rates with four decimals
    std::string Versao;       // "2.00", "3.10", "4.00": the text of the versao attribute
    std::string ChaveNFe;     // the key computed by the last GerarXml
    int IdCSRT = 0;           // the technical responsible's security code and its id
    std::string CSRT;

    // What the group writers read and write through besides the fields above.

    // The layout version of the document being written (2.0 when the tree holds none).
    double versao() const { return NFe.infNFe.GetVersao(); }
    bool ehNFe() const { return NFe.Ide.modelo == 55; }
    // A percentage written with the rate type: four decimals from layout 3.10, two before.
    void wTaxa(std::string_view ID, std::string_view TAG, int ocorrencias, Amount valor, std::string_view Descricao);
    // "Número de ocorrências maior que o máximo permitido - Máximo N" when quantidade > maximo;
    // the groups are written all the same.
    void AlertarOcorrencias(std::string_view ID, std::string_view TAG, std::string_view Descricao, int quantidade,
                            int maximo);
    // The access key of the document's fields into infNFe.ID (with cDV and the numeric code
    // drawn once), as the writing does first: the NFC-e's QR code needs it before the write.
    void GerarChave();

private:
    // The writer's own alerts, besides the engine's size and presence alerts.
    // "Conteúdo inválido" unless the validator accepted the value.
    void AlertarSeInvalido(bool valido, std::string_view ID, std::string_view TAG, std::string_view Descricao);

    // The frame.

    void GerarInfNFe();
    void GerarInfNFeSupl();
    void GerarAssinatura();
    std::string ProtocoloNFe() const;

    // Identification and referenced documents.
    void GerarIde();
    void GerarIdeNFref();
    void GerarIdeNFrerefNFe(int i);
    void GerarIdeNFrefRefNF(int i);
    void GerarRefNFP(int i);
    void GerarIdeNFrerefCTe(int i);
    void GerarRefECF(int i);
    // A referenced key: its digits, and "Conteúdo inválido" when it is no valid key.
    void GerarChaveReferenciada(std::string_view ID, std::string_view TAG, std::string_view chave,
                                std::string_view Descricao);

    // Parties and places.
    void GerarEmit();
    void GerarEmitEnderEmit();
    void GerarAvulsa();
    void GerarDest();
    void GerarDestEnderDest(std::string& UF);
    void GerarRetirada();
    void GerarEntrega();
    // The pick-up or delivery place: one sequence of elements whose IDs begin with `letra`;
    // the municipality is adjusted by the issuer's country only for the pick-up place.
    void GerarLocal(const TLocal& local, std::string_view grupo, char letra, bool ajustarMunicipio);
    void GerarautXML();
    void AjustarMunicipioUF(std::string& xUF, std::string& xMun, int& cMun, int cPais, std::string_view vxUF,
                            std::string_view vxMun, int vcMun);
    // The street number as written: trimmed, and widened to three digits with AjustarTagNro.
    std::string nroAjustado(std::string_view nro) const;

    // Items and their product detail groups.
    void GerarDet();
    void GerarDetProd(int i);
    void GerarDetProdNVE(int i);
    void GerarDetProdDI(int i);
    void GerarDetProdDIadi(int i, int j);
    void GerarDetProddetExport(int i);
    void GerarDetProdRastro(int i);
    void GerarDetProdVeicProd(int i);
    void GerarDetProdMed(int i);
    void GerarDetProdArma(int i);
    void GerarDetProdComb(int i);
    void GerarDetProdCombCIDE(int i);
    void GerarDetProdCombencerrante(int i);
    void GerarDetProdCombICMS(int i);
    void GerarDetProdCombICMSInter(int i);
    void GerarDetProdCombICMSCons(int i);
    // An alert with the validator's reason when a GTIN is neither empty nor "SEM GTIN" and
    // fails its check.
    void ValidarGTINDoCampo(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                            std::string_view valor);
};

}  // namespace qvx
