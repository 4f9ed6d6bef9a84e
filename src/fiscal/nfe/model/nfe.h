#pragma once
// One NF-e (model 55) or NFC-e (model 65) in memory: a tree with one object per group of the
// layout and one field per element, for layouts 2.00, 3.10 and 4.00. Field names are the
// element names, so the writer, the reader, the INI form and the printouts address the same
// names. The tree stores what callers put in it and checks nothing.
//
// Groups are members that live as long as their parent; lists own their items (one heap
// object each, so a reference to an item survives the list's growth). Assign, or a copy,
// makes a deep copy that shares nothing with its source. Amounts are fixed point with four
// decimals, date-times hold DataHoraOrigem (their default) while not set, enumerations start
// at their first member unless a default below says otherwise. The items are in det.h.

#include <string>
#include <string_view>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/signature.h"
#include "fiscal/nfe/model/atribuivel.h"
#include "fiscal/nfe/model/det.h"
#include "fiscal/nfe/model/lista_propria.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/nfe/model/proc_nfe.h"

namespace qvx {

// ---- Identification ----------------------------------------------------------------------

// The Id attribute and the layout version of the group infNFe.
class TInfNFe {
public:
    TInfNFe() = default;
    // The copy stores the source's version as GetVersao reads it: 2.0 when never set.
    TInfNFe(const TInfNFe& origem) { Assign(origem); }
    TInfNFe& operator=(const TInfNFe& origem)
    {
        Assign(origem);
        return *this;
    }
    void Assign(const TInfNFe& Source);

    std::string ID;  // "NFe" followed by the 44-digit access key

    // The stored version when above 0, else 2.0.
    double GetVersao() const;
    void SetVersao(double Versao) { FVersao = Versao; }
    // The versao attribute, the version with two decimals and "." whatever the locale:
    // versao="4.00"; versao="2.00" while the version is not above 0.
    std::string GetVersaoStr() const;

private:
    double FVersao = 0;
};

// A referenced printed note (group refNF).
class TRefNF : public Atribuivel<TRefNF> {
public:
    int cUF = 0;
    std::string AAMM;
    std::string CNPJ;
    int modelo = 0;  // element mod
    int serie = 0;
    int nNF = 0;
};

// A referenced rural producer's note (group refNFP).
class TRefNFP : public Atribuivel<TRefNFP> {
public:
    int cUF = 0;
    std::string AAMM;
    std::string CNPJCPF;
    std::string IE;
    std::string modelo;  // element mod; text here, unlike TRefNF
    int serie = 0;
    int nNF = 0;
};

// A referenced fiscal-printer coupon (group refECF).
class TRefECF : public Atribuivel<TRefECF> {
public:
    TpcnECFModRef modelo = ECFModRefVazio;  // element mod
    std::string nECF;
    std::string nCOO;
};

// One referenced document; the writer decides which of its parts is written.
class TNFrefCollectionItem : public Atribuivel<TNFrefCollectionItem> {
public:
    std::string refNFe;
    std::string refCTe;
    TRefNF RefNF;
    TRefNFP RefNFP;
    TRefECF RefECF;
};
using TNFrefCollection = TListaPropria<TNFrefCollectionItem>;

class TIde : public Atribuivel<TIde> {
public:
    int cUF = 0;
    int cNF = 0;
    std::string natOp;
    TpcnIndicadorPagamento indPag = ipVista;
    int modelo = 0;  // element mod: 55 NF-e, 65 NFC-e
    int serie = 0;
    int nNF = 0;
    TDateTime dEmi;     // dEmi or dhEmi by layout
    TDateTime dSaiEnt;  // dSaiEnt or dhSaiEnt by layout
    TDateTime hSaiEnt;  // hSaiEnt of layout 2.00
    // The offsets a document that was read stated for dhEmi, dhSaiEnt and dhCont ("-02:00");
    // empty, the writer gives the state's offset at that moment.
    std::string dEmiFuso;
    std::string dSaiEntFuso;
    std::string dhContFuso;
    TpcnTipoNFe tpNF = tnEntrada;
    TpcnDestinoOperacao idDest = doInterna;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TpcnTipoImpressao tpImp = tiSemGeracao;
    TpcnTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = taProducao;
    TpcnFinalidadeNFe finNFe = fnNormal;
    TpcnConsumidorFinal indFinal = cfNao;
    TpcnPresencaComprador indPres = pcNao;
    TpcnProcessoEmissao procEmi = peAplicativoContribuinte;
    std::string verProc;
    TDateTime dhCont;
    std::string xJust;
};

// ---- Parties and places ------------------------------------------------------------------

// The municipality code, municipality name and state written for an address abroad.
inline constexpr int CMUN_EXTERIOR = 9999999;
inline constexpr std::string_view XMUN_EXTERIOR = "EXTERIOR";
inline constexpr std::string_view UF_EXTERIOR = "EX";

// The address of the issuer (enderEmit) and of the recipient (enderDest). The document sets
// Brazil in both; an address made on its own starts empty.
class TEndereco {
public:
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    int CEP = 0;
    int cPais = 0;
    std::string xPais;
    std::string fone;
};

class TenderEmit : public TEndereco, public Atribuivel<TenderEmit> {};
class TenderDest : public TEndereco, public Atribuivel<TenderDest> {};

class TEmit : public Atribuivel<TEmit> {
public:
    std::string CNPJCPF;
    std::string xNome;
    std::string xFant;
    TenderEmit EnderEmit;
    std::string IE;
    std::string IEST;
    std::string IM;
    std::string CNAE;
    TpcnCRT CRT = crtRegimeNormal;
};

// A document issued by a tax office.
class TAvulsa : public Atribuivel<TAvulsa> {
public:
    std::string CNPJ;
    std::string xOrgao;
    std::string matr;
    std::string xAgente;
    std::string fone;
    std::string UF;
    std::string nDAR;
    TDateTime dEmi;
    Amount vDAR;
    std::string repEmi;
    TDateTime dPag;
};

class TDest : public Atribuivel<TDest> {
public:
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string xNome;
    TenderDest EnderDest;
    TpcnindIEDest indIEDest = inContribuinte;
    std::string IE;
    std::string ISUF;
    std::string IM;
    std::string Email;  // element email
};

// The pick-up (retirada) and delivery (entrega) places: an address with its party; the
// document sets no country in them.
class TLocal : public TEndereco {
public:
    std::string CNPJCPF;
    std::string xNome;
    std::string Email;  // element email
    std::string IE;
};

class TRetirada : public TLocal, public Atribuivel<TRetirada> {};
class TEntrega : public TLocal, public Atribuivel<TEntrega> {};

// A party authorised to obtain the XML.
class TautXMLCollectionItem : public Atribuivel<TautXMLCollectionItem> {
public:
    std::string CNPJCPF;
};
using TautXMLCollection = TListaPropria<TautXMLCollectionItem>;

// ---- Totals ------------------------------------------------------------------------------

class TICMSTot : public Atribuivel<TICMSTot> {
public:
    Amount vBC;
    Amount vICMS;
    Amount vICMSDeson;
    Amount vFCPUFDest;
    Amount vICMSUFDest;
    Amount vICMSUFRemet;
    Amount vFCP;
    Amount vBCST;
    Amount vST;
    Amount vFCPST;
    Amount vFCPSTRet;
    Amount vProd;
    Amount vFrete;
    Amount vSeg;
    Amount vDesc;
    Amount vII;
    Amount vIPI;
    Amount vIPIDevol;
    Amount vPIS;
    Amount vCOFINS;
    Amount vOutro;
    Amount vNF;
    Amount vTotTrib;
    // Of a document read: whether it stated these optional totals, zero included.
    TPresencaLida vFCPUFDestPresenca = TPresencaLida::Regra;
    TPresencaLida vICMSUFDestPresenca = TPresencaLida::Regra;
    TPresencaLida vICMSUFRemetPresenca = TPresencaLida::Regra;
    TPresencaLida vTotTribPresenca = TPresencaLida::Regra;
};

class TISSQNtot : public Atribuivel<TISSQNtot> {
public:
    Amount vServ;
    Amount vBC;
    Amount vISS;
    Amount vPIS;
    Amount vCOFINS;
    TDateTime dCompet;
    Amount vDeducao;
    Amount vOutro;
    Amount vDescIncond;
    Amount vDescCond;
    Amount vISSRet;
    TpcnRegTribISSQN cRegTrib = RTISSMicroempresaMunicipal;
};

// Withheld taxes.
class TretTrib : public Atribuivel<TretTrib> {
public:
    Amount vRetPIS;
    Amount vRetCOFINS;
    Amount vRetCSLL;
    Amount vBCIRRF;
    Amount vIRRF;
    Amount vBCRetPrev;
    Amount vRetPrev;
};

class TTotal : public Atribuivel<TTotal> {
public:
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
};

// ---- Transport ---------------------------------------------------------------------------

class TTransporta : public Atribuivel<TTransporta> {
public:
    std::string CNPJCPF;
    std::string xNome;
    std::string IE;
    std::string xEnder;
    std::string xMun;
    std::string UF;
};

// ICMS withheld on the transport.
class TretTransp : public Atribuivel<TretTransp> {
public:
    Amount vServ;
    Amount vBCRet;
    Amount pICMSRet;
    Amount vICMSRet;
    std::string CFOP;
    int cMunFG = 0;
};

// The vehicle (veicTransp) and each trailer (reboque).
class TVeiculo {
public:
    std::string placa;
    std::string UF;
    std::string RNTC;
};

class TveicTransp : public TVeiculo, public Atribuivel<TveicTransp> {};
class TreboqueCollectionItem : public TVeiculo, public Atribuivel<TreboqueCollectionItem> {};
using TreboqueCollection = TListaPropria<TreboqueCollectionItem>;

class TLacresCollectionItem : public Atribuivel<TLacresCollectionItem> {
public:
    std::string nLacre;
};
using TLacresCollection = TListaPropria<TLacresCollectionItem>;

class TVolCollectionItem : public Atribuivel<TVolCollectionItem> {
public:
    int qVol = 0;
    std::string esp;
    std::string marca;
    std::string nVol;
    Amount pesoL;
    Amount pesoB;
    TLacresCollection Lacres;
};
using TVolCollection = TListaPropria<TVolCollectionItem>;

class TTransp : public Atribuivel<TTransp> {
public:
    TpcnModalidadeFrete modFrete = mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TreboqueCollection Reboque;
    std::string vagao;
    std::string balsa;
};

// ---- Billing and payment -----------------------------------------------------------------

class TFat : public Atribuivel<TFat> {
public:
    std::string nFat;
    Amount vOrig;
    Amount vDesc;
    Amount vLiq;
};

class TDupCollectionItem : public Atribuivel<TDupCollectionItem> {
public:
    std::string nDup;
    TDateTime dVenc;
    Amount vDup;
};
using TDupCollection = TListaPropria<TDupCollectionItem>;

class TCobr : public Atribuivel<TCobr> {
public:
    TFat Fat;
    TDupCollection Dup;
};

// One payment: a detPag group from layout 4.00 on, a pag group of its own before. The card
// fields (tpIntegra, CNPJ, tBand, cAut) form the group card.
class TpagCollectionItem : public Atribuivel<TpagCollectionItem> {
public:
    TpcnIndicadorPagamento indPag = ipNenhum;
    TpcnFormaPagamento tPag = fpDinheiro;
    std::string xPag;  // what the payment is, for tPag 99 (layout 4.00)
    Amount vPag;
    TtpIntegra tpIntegra = tiNaoInformado;
    std::string CNPJ;
    TpcnBandeiraCartao tBand = bcVisa;
    std::string cAut;
};

// The payments and the change given to the buyer; a copy copies both.
class TpagCollection : public TListaPropria<TpagCollectionItem>, public Atribuivel<TpagCollection> {
public:
    using Atribuivel<TpagCollection>::Assign;

    Amount vTroco;
    TPresencaLida vTrocoPresenca = TPresencaLida::Regra;
};

// ---- Additional information --------------------------------------------------------------

// An observation field: xCampo is written as an attribute.
class TObservacao {
public:
    std::string xCampo;
    std::string xTexto;
};

class TobsContCollectionItem : public TObservacao, public Atribuivel<TobsContCollectionItem> {};
using TobsContCollection = TListaPropria<TobsContCollectionItem>;
class TobsFiscoCollectionItem : public TObservacao, public Atribuivel<TobsFiscoCollectionItem> {};
using TobsFiscoCollection = TListaPropria<TobsFiscoCollectionItem>;

class TprocRefCollectionItem : public Atribuivel<TprocRefCollectionItem> {
public:
    std::string nProc;
    TpcnIndicadorProcesso indProc = ipSEFAZ;
};
using TprocRefCollection = TListaPropria<TprocRefCollectionItem>;

class TInfAdic : public Atribuivel<TInfAdic> {
public:
    std::string infAdFisco;
    std::string infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

// ---- Export, purchase, sugar cane --------------------------------------------------------

class TExporta : public Atribuivel<TExporta> {
public:
    std::string UFembarq;    // before layout 3.10
    std::string xLocEmbarq;  // before layout 3.10
    std::string UFSaidaPais;
    std::string xLocExporta;
    std::string xLocDespacho;
};

class TCompra : public Atribuivel<TCompra> {
public:
    std::string xNEmp;
    std::string xPed;
    std::string xCont;
};

class TForDiaCollectionItem : public Atribuivel<TForDiaCollectionItem> {
public:
    int dia = 0;  // written as an attribute
    Amount qtde;
};
using TForDiaCollection = TListaPropria<TForDiaCollectionItem>;

class TDeducCollectionItem : public Atribuivel<TDeducCollectionItem> {
public:
    std::string xDed;
    Amount vDed;
};
using TDeducCollection = TListaPropria<TDeducCollectionItem>;

class TCana : public Atribuivel<TCana> {
public:
    std::string safra;
    std::string ref;
    TForDiaCollection fordia;
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    Amount vFor;
    Amount vTotDed;
    Amount vLiqFor;
};

// ---- NFC-e supplement and technical responsible ------------------------------------------

class TinfNFeSupl : public Atribuivel<TinfNFeSupl> {
public:
    std::string qrCode;
    std::string urlChave;
};

class TinfRespTec : public Atribuivel<TinfRespTec> {
public:
    std::string CNPJ;
    std::string xContato;
    std::string email;
    std::string fone;
    int idCSRT = 0;
    std::string hashCSRT;
};

// ---- The document ------------------------------------------------------------------------

class TNFe : public Atribuivel<TNFe> {
public:
    // Brazil (1058, "BRASIL") in the issuer's and the recipient's address.
    TNFe();

    // Reads the document's XML (UTF-8) into this tree, which is not cleared first. The
    // reader's errors reach the caller and leave the tree as it was.
    void SetXMLString(const std::string& AValue);

    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;

    // The text the reader last read into the tree, byte for byte; empty for a new document.
    // An authorised document is kept and sent on in these bytes, never written again.
    std::string XMLOriginal;
};

}  // namespace qvx
