#pragma once
// The items of an NF-e or NFC-e (the groups `det`): the product or service with its optional
// detail groups (import declarations, export, batches, vehicle, medicines, weapons, fuel)
// and the item's taxes. Field names are the element names of the layout; the tree stores
// what callers put in it and checks nothing. Amounts are fixed point with four decimals,
// date-times hold DataHoraOrigem while not set, enumerations start at their first member
// unless a default below says otherwise.

#include <string>
#include <string_view>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/presenca_lida.h"
#include "fiscal/nfe/model/atribuivel.h"
#include "fiscal/nfe/model/lista_propria.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {

// ---- Product detail groups --------------------------------------------------------------

class TNVECollectionItem : public Atribuivel<TNVECollectionItem> {
public:
    std::string NVE;
};
using TNVECollection = TListaPropria<TNVECollectionItem>;

class TAdiCollectionItem : public Atribuivel<TAdiCollectionItem> {
public:
    int nAdicao = 0;
    int nSeqAdi = 0;  // element nSeqAdic
    std::string cFabricante;
    Amount vDescDI;
    std::string nDraw;
};
using TAdiCollection = TListaPropria<TAdiCollectionItem>;

// One import declaration.
class TDICollectionItem : public Atribuivel<TDICollectionItem> {
public:
    std::string nDi;  // element nDI
    TDateTime dDi;  // element dDI
    std::string xLocDesemb;
    std::string UFDesemb;
    TDateTime dDesemb;
    TpcnTipoViaTransp tpViaTransp = tvMaritima;
    Amount vAFRMM;
    TPresencaLida vAFRMMPresenca = TPresencaLida::Regra;  // of a document read; a new one follows the transport
    TpcnTipoIntermedio tpIntermedio = tiContaPropria;
    std::string CNPJ;
    std::string UFTerceiro;
    std::string cExportador;
    TAdiCollection adi;
};
using TDICollection = TListaPropria<TDICollectionItem>;

class TdetExportCollectionItem : public Atribuivel<TdetExportCollectionItem> {
public:
    std::string nDraw;
    std::string nRE;
    std::string chNFe;
    Amount qExport;
};
using TdetExportCollection = TListaPropria<TdetExportCollectionItem>;

class TRastroCollectionItem : public Atribuivel<TRastroCollectionItem> {
public:
    std::string nLote;
    Amount qLote;
    TDateTime dFab;
    TDateTime dVal;
    std::string cAgreg;
};
using TRastroCollection = TListaPropria<TRastroCollectionItem>;

class TmedCollectionItem : public Atribuivel<TmedCollectionItem> {
public:
    std::string cProdANVISA;
    std::string xMotivoIsencao;
    std::string nLote;
    Amount qLote;
    TDateTime dFab;
    TDateTime dVal;
    Amount vPMC;
};
using TmedCollection = TListaPropria<TmedCollectionItem>;

class TarmaCollectionItem : public Atribuivel<TarmaCollectionItem> {
public:
    TpcnTipoArma tpArma = taUsoPermitido;
    std::string nSerie;
    std::string nCano;
    std::string descr;
};
using TarmaCollection = TListaPropria<TarmaCollectionItem>;

// A new vehicle.
class TveicProd : public Atribuivel<TveicProd> {
public:
    TpcnTipoOperacao tpOP = toVendaConcessionaria;  // element tpOp
    std::string chassi;
    std::string cCor;
    std::string xCor;
    std::string pot;
    std::string Cilin;  // element cilin
    std::string pesoL;
    std::string pesoB;
    std::string nSerie;
    std::string tpComb;
    std::string nMotor;
    std::string CMT;
    std::string dist;
    int anoMod = 0;
    int anoFab = 0;
    std::string tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    std::string VIN;
    TpcnCondicaoVeiculo condVeic = cvAcabado;
    std::string cMod;
    std::string cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // The description of the fuel code ("2" and "02" give "02 - GASOLINA"); a code outside
    // the table gives tpComb unchanged.
    std::string CombDescricao() const;
};

class TCIDE : public Atribuivel<TCIDE> {
public:
    Amount qBCProd;
    Amount vAliqProd;
    Amount vCIDE;
};

// Group ICMSComb.
class TICMSComb : public Atribuivel<TICMSComb> {
public:
    Amount vBCICMS;
    Amount vICMS;
    Amount vBCICMSST;
    Amount vICMSST;
};

class TICMSInter : public Atribuivel<TICMSInter> {
public:
    Amount vBCICMSSTDest;
    Amount vICMSSTDest;
};

class TICMSCons : public Atribuivel<TICMSCons> {
public:
    Amount vBCICMSSTCons;
    Amount vICMSSTCons;
    std::string UFcons;
};

// Pump meter readings of a fuelling.
class Tencerrante : public Atribuivel<Tencerrante> {
public:
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Amount vEncIni;
    Amount vEncFin;
};

class TComb : public Atribuivel<TComb> {
public:
    int cProdANP = 0;
    Amount pMixGN;
    std::string descANP;
    Amount pGLP;
    Amount pGNn;
    Amount pGNi;
    Amount vPart;
    std::string CODIF;
    Amount qTemp;
    std::string UFcons;  // element UFCons
    TCIDE CIDE;
    TICMSComb ICMS;  // group ICMSComb
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
};

// ---- The product or service --------------------------------------------------------------

class TProd : public Atribuivel<TProd> {
public:
    std::string cProd;
    int nItem = 0;  // the nItem attribute of det
    std::string cEAN;
    std::string xProd;
    std::string NCM;
    TNVECollection NVE;
    std::string EXTIPI;
    std::string CFOP;
    std::string uCom;
    Amount qCom;
    double vUnCom = 0;
    Amount vProd;
    std::string cEANTrib;
    std::string uTrib;
    Amount qTrib;
    double vUnTrib = 0;
    Amount vFrete;
    Amount vSeg;
    Amount vDesc;
    Amount vOutro;
    TpcnIndicadorTotal IndTot = itSomaTotalNFe;  // element indTot
    TDICollection DI;
    std::string xPed;
    std::string nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TmedCollection med;
    TarmaCollection arma;
    TComb comb;
    std::string nRECOPI;
    std::string nFCI;
    std::string CEST;
    TpcnIndEscala indEscala = ieNenhum;
    std::string CNPJFab;
    std::string cBenef;

    void setCFOP(std::string_view Value) { CFOP = Value; }
};

// ---- Taxes -------------------------------------------------------------------------------

// One object serves every ICMS situation; the writer picks the fields that the tax regime,
// CST or CSOSN call for.
class TICMS : public Atribuivel<TICMS> {
public:
    TpcnOrigemMercadoria orig = oeNacional;
    TpcnCSTIcms CST = cst00;
    TpcnCSOSNIcms CSOSN = csosnVazio;
    TpcnDeterminacaoBaseIcms modBC = dbiMargemValorAgregado;
    Amount pRedBC;
    Amount vBC;
    Amount pICMS;
    Amount vICMS;
    TpcnDeterminacaoBaseIcmsST modBCST = dbisPrecoTabelado;
    Amount pMVAST;
    Amount pRedBCST;
    Amount vBCST;
    Amount pICMSST;
    Amount vICMSST;
    std::string UFST;
    Amount pBCOp;
    Amount vBCSTRet;
    // Whether a document read stated the retained-ST fields; a new document of the Simples'
    // CSOSN 500 carries them whenever the operation is not to a final consumer.
    TPresencaLida retidoSTPresenca = TPresencaLida::Regra;
    Amount vICMSSTRet;
    TpcnMotivoDesoneracaoICMS motDesICMS = mdiTaxi;
    Amount pCredSN;
    Amount vCredICMSSN;
    Amount vBCSTDest;
    Amount vICMSSTDest;
    Amount vICMSDeson;
    Amount vICMSOp;
    Amount pDif;
    Amount vICMSDif;
    Amount vBCFCP;
    Amount pFCP;
    Amount vFCP;
    Amount vBCFCPST;
    Amount pFCPST;
    Amount vFCPST;
    Amount vBCFCPSTRet;
    Amount pFCPSTRet;
    Amount vFCPSTRet;
    Amount pST;
    Amount pRedBCEfet;
    Amount vBCEfet;
    Amount pICMSEfet;
    Amount vICMSEfet;
    Amount vICMSSubstituto;
};

class TIPI : public Atribuivel<TIPI> {
public:
    std::string clEnq;
    std::string CNPJProd;
    std::string cSelo;
    int qSelo = 0;
    std::string cEnq;
    TpcnCstIpi CST = ipi00;
    Amount vBC;
    Amount qUnid;
    Amount vUnid;
    Amount pIPI;
    Amount vIPI;
};

// Import tax.
class TII : public Atribuivel<TII> {
public:
    Amount vBc;
    Amount vDespAdu;
    Amount vII;
    Amount vIOF;
};

class TPIS : public Atribuivel<TPIS> {
public:
    TpcnCstPis CST = pis01;
    Amount vBC;
    Amount pPIS;
    Amount vPIS;
    Amount qBCProd;
    Amount vAliqProd;
};

class TPISST : public Atribuivel<TPISST> {
public:
    Amount vBc;
    Amount pPis;
    Amount qBCProd;
    Amount vAliqProd;
    Amount vPIS;
};

class TCOFINS : public Atribuivel<TCOFINS> {
public:
    TpcnCstCofins CST = cof01;
    Amount vBC;
    Amount pCOFINS;
    Amount vCOFINS;
    Amount vAliqProd;
    Amount qBCProd;
};

class TCOFINSST : public Atribuivel<TCOFINSST> {
public:
    Amount vBC;
    Amount pCOFINS;
    Amount qBCProd;
    Amount vAliqProd;
    Amount vCOFINS;
};

class TISSQN : public Atribuivel<TISSQN> {
public:
    Amount vBC;
    Amount vAliq;
    Amount vISSQN;
    int cMunFG = 0;
    std::string cListServ;
    TpcnISSQNcSitTrib cSitTrib = ISSQNcSitTribVazio;
    Amount vDeducao;
    Amount vOutro;
    Amount vDescIncond;
    Amount vDescCond;
    Amount vISSRet;
    TpcnindISS indISS = iiExigivel;
    std::string cServico;
    int cMun = 0;
    int cPais = 0;
    std::string nProcesso;
    TpcnindIncentivo indIncentivo = iiSim;
};

// Interstate partition of the ICMS to the destination state.
class TICMSUFDest : public Atribuivel<TICMSUFDest> {
public:
    Amount vBCUFDest;
    Amount vBCFCPUFDest;
    Amount pFCPUFDest;
    Amount pICMSUFDest;
    Amount pICMSInter;
    Amount pICMSInterPart;
    Amount vFCPUFDest;
    Amount vICMSUFDest;
    Amount vICMSUFRemet;
    // The poverty-fund fields of a document read; a new document always carries them.
    TPresencaLida vBCFCPUFDestPresenca = TPresencaLida::Regra;
    TPresencaLida pFCPUFDestPresenca = TPresencaLida::Regra;
    TPresencaLida vFCPUFDestPresenca = TPresencaLida::Regra;
};

class TImposto : public Atribuivel<TImposto> {
public:
    Amount vTotTrib;
    TPresencaLida vTotTribPresenca = TPresencaLida::Regra;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
};

// ---- The item ----------------------------------------------------------------------------

class TDetCollectionItem : public Atribuivel<TDetCollectionItem> {
public:
    TProd Prod;
    TImposto Imposto;
    Amount pDevol;     // group impostoDevol
    Amount vIPIDevol;  // group impostoDevol
    std::string infAdProd;
};
using TDetCollection = TListaPropria<TDetCollectionItem>;

}  // namespace qvx
