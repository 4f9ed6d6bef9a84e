#pragma once
// One CF-e-SAT in memory: the sale receipt that a SAT or MF-e device authorises. The SAT
// component keeps one document and reuses it from sale to sale, so the tree has two parts:
// the fixed part filled from the SAT settings (infCFe, the issuer and the device and
// checkout fields of ide), which Clear resets, and the sale part (numbering, consumer,
// delivery, items, totals, payments, observations, signature), which ClearSessao resets on
// its own.
//
// The group classes bear the names of the NF-e's groups but are the CF-e's own, hence their
// namespace. Amounts, quantities, rates and the layout versions are fixed point with four
// decimals; only vUnCom is a double. The tree stores what callers put in it and checks
// nothing: the writer records what it finds wrong as alerts.

#include <string>
#include <string_view>

#include "fiscal/core/amount.h"
#include "fiscal/core/lista_propria.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/presenca_lida.h"
#include "fiscal/core/xml/signature.h"
#include "fiscal/sat/data_emissao.h"
#include "fiscal/sat/documento_sat.h"

namespace qvx::cfe {

// The layout versions the reader and the writer tell apart.
inline constexpr Amount kLayout007 = Amount::fromRaw(700);
inline constexpr Amount kLayout008 = Amount::fromRaw(800);

class TInfCFe {
public:
    Amount versao;          // layout of the complete CF-e, set by the device
    Amount versaoDadosEnt;  // layout of the sale data (0.07 unless the SAT settings say otherwise)
    int versaoSB = 0;       // version of the device's basic software
    std::string ID;         // access key, kept without its "CFe" prefix when read
    std::string Id;         // the Id attribute as the device wrote it; empty for a CF-e not read
};

// The identification that the CF-e and its cancellation share; dhEmi with its dEmi / hEmi
// parts comes from TDataEmissao.
class TideBase : public TDataEmissao {
public:
    // Fixed part.
    int cUF = 0;
    int modelo = 0;  // element mod; the SAT component sets 59
    int nserieSAT = 0;
    std::string CNPJ;    // of the maker of the commercial application
    std::string signAC;  // signature of the commercial application
    int numeroCaixa = 0;

    // Sale part.
    int cNF = 0;
    int nCFe = 0;
    int cDV = 0;
    std::string assinaturaQRCODE;

    // The sale part, dhEmi included.
    void ClearSessao();
};

class Tide : public TideBase {
public:
    TpcnTipoAmbiente tpAmb = taHomologacao;  // fixed part
};

class TenderEmit {
public:
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    std::string xMun;
    int CEP = 0;
};

// The issuer fields that the CF-e and its cancellation share.
class TEmitBase {
public:
    std::string CNPJ;
    std::string xNome;
    std::string xFant;
    TenderEmit EnderEmit;
    std::string IE;
    std::string IM;
};

class TEmit : public TEmitBase {
public:
    TpcnRegTrib cRegTrib = RTSimplesNacional;
    TpcnRegTribISSQN cRegTribISSQN = RTISSNenhum;
    TpcnindRatISSQN indRatISSQN = irSim;
};

class TDest {
public:
    std::string CNPJCPF;  // digits
    std::string xNome;
};

class TEntrega {
public:
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    std::string xMun;
    std::string UF;

    // The group is written only when some field holds text.
    bool Vazia() const;
};

class TobsFiscoDetCollectionItem {
public:
    std::string xCampoDet;
    std::string xTextoDet;
};
using TobsFiscoDetCollection = TListaPropria<TobsFiscoDetCollectionItem>;

class TProd {
public:
    std::string cProd;
    std::string cEAN;
    std::string xProd;
    std::string NCM;
    std::string CEST;  // layout 0.08 on
    std::string CFOP;
    std::string uCom;
    // Fuel: the unit value takes three decimals and the item value is truncated.
    bool EhCombustivel = false;
    Amount qCom;
    double vUnCom = 0;
    Amount vProd;  // filled by the device
    TpcnindRegra indRegra = irArredondamento;  // the writer sets it from EhCombustivel
    Amount vDesc;
    Amount vOutro;
    Amount vItem;     // filled by the device
    Amount vRatDesc;  // filled by the device
    Amount vRatAcr;   // filled by the device
    TPresencaLida vRatDescPresenca = TPresencaLida::Regra;
    TPresencaLida vRatAcrPresenca = TPresencaLida::Regra;
    TobsFiscoDetCollection obsFiscoDet;
};

// The inner ICMS group of an item. Nenhum: the writer chooses it by the issuer's regime and
// the item's code, as for a new document; a document that was read keeps the one it carried.
enum class TGrupoICMS { Nenhum, ICMS00, ICMS40, ICMSSN102, ICMSSN900 };

class TICMS {
public:
    TGrupoICMS Grupo = TGrupoICMS::Nenhum;
    TpcnOrigemMercadoria orig = oeNacional;
    TpcnCSTIcms CST = cst00;
    TpcnCSOSNIcms CSOSN = csosnVazio;
    Amount pICMS;
    Amount vICMS;
};

class TPIS {
public:
    TpcnCstPis CST = pis01;
    Amount vBC;
    Amount pPIS;
    Amount vPIS;
    Amount qBCProd;
    Amount vAliqProd;
};

class TPISST {
public:
    Amount vBc;
    Amount pPis;
    Amount qBCProd;
    Amount vAliqProd;
    Amount vPIS;
};

class TCOFINS {
public:
    TpcnCstCofins CST = cof01;
    Amount vBC;
    Amount pCOFINS;
    Amount vCOFINS;
    Amount vAliqProd;
    Amount qBCProd;
};

class TCOFINSST {
public:
    Amount vBC;
    Amount pCOFINS;
    Amount qBCProd;
    Amount vAliqProd;
    Amount vCOFINS;
};

class TISSQN {
public:
    Amount vDeducISSQN;
    Amount vBC;
    Amount vAliq;
    Amount vISSQN;
    int cMunFG = 0;
    std::string cListServ;
    std::string cServTribMun;
    int cNatOp = 0;  // above 0 makes the item a service item
    TpcnindIncentivo indIncFisc = iiNao;
};

class TImposto {
public:
    Amount vItem12741;  // approximate tax burden of the item (Law 12.741/2012)
    TPresencaLida vItem12741Presenca = TPresencaLida::Regra;
    TICMS ICMS;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
};

class TDetCollectionItem {
public:
    int nItem = 0;
    TProd Prod;
    TImposto Imposto;
    std::string infAdProd;

    void Clear() { *this = TDetCollectionItem(); }
};
using TDetCollection = TListaPropria<TDetCollectionItem>;

class TICMSTot {
public:
    Amount vICMS;
    Amount vProd;
    Amount vDesc;
    Amount vPIS;
    Amount vCOFINS;
    Amount vPISST;
    Amount vCOFINSST;
    Amount vOutro;
};

class TISSQNtot {
public:
    Amount vBC;
    Amount vISS;
    Amount vPIS;
    Amount vCOFINS;
    Amount vPISST;
    Amount vCOFINSST;
};

class TDescAcrEntr {
public:
    Amount vDescSubtot;
    Amount vAcresSubtot;
};

// Filled by the device in the complete CF-e, except DescAcrEntr.
class TTotal {
public:
    Amount vCFe;
    Amount vCFeLei12741;
    TPresencaLida vCFeLei12741Presenca = TPresencaLida::Regra;
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TDescAcrEntr DescAcrEntr;
};

class TMPCollectionItem {
public:
    TpcnCodigoMP cMP = mpDinheiro;
    Amount vMP;
    int cAdmC = 0;  // card acquirer, 0 for none
};

// The payments and the change the device computed.
class TMPCollection : public TListaPropria<TMPCollectionItem> {
public:
    Amount vTroco;

    void Clear()
    {
        TListaPropria::Clear();
        vTroco = Amount();
    }
};

class TobsFiscoCollectionItem {
public:
    std::string xCampo;
    std::string xTexto;
};
using TobsFiscoCollection = TListaPropria<TobsFiscoCollectionItem>;

class TInfAdic {
public:
    std::string infCpl;
    TobsFiscoCollection obsFisco;  // up to layout 0.07
};

// NomeArquivo, the generation options (RetirarAcentos, RetirarEspacos, IdentarXML,
// TamanhoIdentacao), XMLOriginal, GetAsXMLString, LoadFromFile and SaveToFile come from
// TDocumentoSat.
class TCFe : public TDocumentoSat<TCFe> {
public:
    TCFe();

    TInfCFe infCFe;
    Tide ide;
    TEmit Emit;
    TDest Dest;
    TEntrega Entrega;
    TDetCollection Det;
    TTotal Total;
    TMPCollection Pagto;
    TInfAdic InfAdic;
    TobsFiscoCollection obsFisco;  // document level, from layout 0.08
    TSignature signature;

    bool AjustarTagNro = true;  // generation option: one- and two-digit street numbers padded

    // The fixed part, then the sale part.
    void Clear();
    // The sale part only: infCFe, the fixed fields of ide and Emit are kept.
    void ClearSessao();

    // The sale data sent to the device (ApenasTagsAplicacao) or the complete CF-e, as UTF-8
    // with the XML declaration in front; it also becomes XMLOriginal. The writer's alerts
    // are not consulted here.
    std::string GerarXML(bool ApenasTagsAplicacao);
    // Reads the XML into the document (a complete CF-e replaces it, sale data adds to it) and
    // keeps the text, exactly as given, in XMLOriginal. Reading errors propagate.
    void SetXMLString(std::string_view AValue);
};

}  // namespace qvx::cfe
