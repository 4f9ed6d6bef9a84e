// Columns of every row: field, key written, keys read (in order of precedence), reader's
// default, form, read only when given, condition of writing.
#include "fiscal/nfe/ini/tabelas_item_ini.h"

#include <type_traits>

#include "fiscal/core/texto_util.h"

// Describes as data how an item of the invoice, its product details and its taxes map to INI keys,
// with one table for each kind of section. Each row starts with a lambda that leads from an object
// to one of its fields, so a table holds no values itself and can be applied to any object of its
// type. The small functions ahead of the tables compute defaults or decide whether a row is
// written, judging by the object and the ContextoIni they receive. The arrays stay private to the
// file and are published at its end under the kChaves names.
#define CAMPO(expr) [](auto& o) -> CampoIni { return &o.expr; }
// The converters are template arguments, to text first and from text second, so the pair is fixed
// at compile time and the lambda captures nothing. The field may be a path: Prod.indEscala expands
// to o.Prod.indEscala. A misspelt field or converter therefore fails to compile, while a misspelt
// key in a row does not.
#define CODIGO(expr, ParaTexto, DeTexto) [](auto& o) -> CampoIni { return Codigo<ParaTexto, DeTexto>(o.expr); }

namespace qvx {
namespace {

// The unit of taxation repeats the unit of trade unless the section names it.
std::string unidadeComercial(const TDetCollectionItem& d, const ContextoIni&) { return d.Prod.uCom; }
// Reads qCom from the item being filled, so the commercial quantity must already be there when the
// default for qTrib is asked for.
std::string quantidadeComercial(const TDetCollectionItem& d, const ContextoIni&) { return d.Prod.qCom.toString(); }
std::string valorUnitarioComercial(const TDetCollectionItem& d, const ContextoIni&)
{
    // The unit price goes through DecimalMaisCurto and not toString as the quantity does, so the
    // two defaults need not be formatted alike.
    return DecimalMaisCurto(d.Prod.vUnCom);
}
// Takes the number from the context because the addition does not know its own place in the list:
// with posicao at 3, a missing nSeqAdi becomes "3".
std::string posicaoDaAdicao(const TAdiCollectionItem&, const ContextoIni& c) { return std::to_string(c.posicao); }

// Compares the text code and not the enumerator, so the condition depends on what
// TipoViaTranspToStr returns. It governs vAFRMM, which is written for code "1" and left out for
// the others.
bool viaMaritima(const TDICollectionItem& di, const ContextoIni&) { return TipoViaTranspToStr(di.tpViaTransp) == "1"; }
// Defined by exclusion: whatever is not code "1" counts, even an empty text. With "1" the rows for
// CNPJ and UFTerceiro are left out; with "2" both are allowed.
bool porTerceiro(const TDICollectionItem& di, const ContextoIni&)
{
    return TipoIntermedioToStr(di.tpIntermedio) != "1";
}
// This test and anteriorAo400 split the versions at 4.00, with 4.00 itself on this side. Keep the
// two complementary, or a version could write both sets of medicine keys or neither.
bool layout400(const TmedCollectionItem&, const ContextoIni& c) { return c.versaoDocumento >= 4.00; }
bool anteriorAo400(const TmedCollectionItem&, const ContextoIni& c) { return c.versaoDocumento < 4.00; }

// Tells whether the tax's CST, taken as text, is one of the listed codes. It serves both PIS and
// COFINS, whose codes have separate converters; the three conditions below differ just in the list
// they pass.
template <class T>
bool cstEntre(const T& imposto, std::initializer_list<std::string_view> codigos)
{
    std::string cst;
    // The choice is made at compile time because each converter belongs to its own CST type, and
    // the branch not taken is not instantiated. Any type other than TPIS lands in the COFINS
    // branch, so a third tax would need a branch of its own.
    if constexpr (std::is_same_v<T, TPIS>)
        cst = CSTPISToStr(imposto.CST);
    else
        cst = CSTCOFINSToStr(imposto.CST);
    // The whole text must match, leading zero included: "01" is found in a list holding "01", but
    // "1" would not be.
    for (const auto codigo : codigos)
        if (cst == codigo)
            return true;
    return false;
}
// The amounts the code of PIS or COFINS calls for: by rate (01, 02), by quantity (03), or all (99).
template <class T>
bool porAliquota(const T& i, const ContextoIni&)
{
    // Code 99 stands in this list and in that of porQuantidade, so such a tax writes both its rate
    // pair and its quantity pair.
    return cstEntre(i, {"01", "02", "99"});
}
template <class T>
bool porQuantidade(const T& i, const ContextoIni&)
{
    return cstEntre(i, {"03", "99"});
}
// The list is the union of the two above: 01, 02 and 99 by rate, 03 and 99 by quantity. A code
// added to either of them belongs here too, or its base would be written without the resulting
// amount.
template <class T>
bool comValor(const T& i, const ContextoIni&)
{
    return cstEntre(i, {"01", "02", "03", "99"});
}

// Row order matters for the taxation unit: uTrib, qTrib and vUnTrib take their defaults from uCom,
// qCom and vUnCom, which therefore stand earlier. nItem has no keys to read, so it is written but
// not taken from the section by this table. Where two keys are listed the first wins: with
// Codigo=10 and cProd=20 the product code is 10, and it is written back as cProd. The two EAN rows
// set the flag for reading only when given, and a missing indTot is read as "1".
const ChaveIni<TDetCollectionItem> produto[] = {
    {CAMPO(Prod.nItem), "nItem", {}},
    {CAMPO(infAdProd), "infAdProd", {"infAdProd"}},
    {CAMPO(Prod.cProd), "cProd", {"Codigo", "cProd"}},
    {CAMPO(Prod.cEAN), "cEAN", {"EAN", "cEAN"}, kMantem, {}, true},
    {CAMPO(Prod.xProd), "xProd", {"Descricao", "xProd"}},
    {CAMPO(Prod.NCM), "NCM", {"NCM"}},
    {CAMPO(Prod.CEST), "CEST", {"CEST"}},
    {CODIGO(Prod.indEscala, IndEscalaToStr, StrToIndEscala), "indEscala", {"indEscala"}},
    {CAMPO(Prod.CNPJFab), "CNPJFab", {"CNPJFab"}},
    {CAMPO(Prod.cBenef), "cBenef", {"cBenef"}},
    {CAMPO(Prod.EXTIPI), "EXTIPI", {"EXTIPI"}},
    {CAMPO(Prod.CFOP), "CFOP", {"CFOP"}},
    {CAMPO(Prod.uCom), "uCom", {"Unidade", "uCom"}},
    {CAMPO(Prod.qCom), "qCom", {"Quantidade", "qCom"}},
    {CAMPO(Prod.vUnCom), "vUnCom", {"ValorUnitario", "vUnCom"}},
    {CAMPO(Prod.vProd), "vProd", {"ValorTotal", "vProd"}},
    {CAMPO(Prod.cEANTrib), "cEANTrib", {"cEANTrib"}, kMantem, {}, true},
    {CAMPO(Prod.uTrib), "uTrib", {"uTrib"}, unidadeComercial},
    {CAMPO(Prod.qTrib), "qTrib", {"qTrib"}, quantidadeComercial},
    {CAMPO(Prod.vUnTrib), "vUnTrib", {"vUnTrib"}, valorUnitarioComercial},
    {CAMPO(Prod.vFrete), "vFrete", {"vFrete"}},
    {CAMPO(Prod.vSeg), "vSeg", {"vSeg"}},
    {CAMPO(Prod.vDesc), "vDesc", {"ValorDesconto", "vDesc"}},
    {CAMPO(Prod.vOutro), "vOutro", {"vOutro"}},
    {CODIGO(Prod.IndTot, indTotToStr, StrToindTot), "IndTot", {"indTot"}, "1"},
    {CAMPO(Prod.xPed), "xPed", {"xPed"}},
    {CAMPO(Prod.nItemPed), "nItemPed", {"nItemPed"}},
    {CAMPO(Prod.nFCI), "nFCI", {"nFCI"}},
    {CAMPO(Prod.nRECOPI), "nRECOPI", {"nRECOPI"}},
    {CAMPO(pDevol), "pDevol", {"pDevol"}},
    {CAMPO(vIPIDevol), "vIPIDevol", {"vIPIDevol"}},
    {CAMPO(Imposto.vTotTrib), "vTotTrib", {"vTotTrib"}},
};

const ChaveIni<TNVECollectionItem> nve[] = {
    {CAMPO(NVE), "NVE", {"NVE"}},
};

const ChaveIni<TRastroCollectionItem> rastro[] = {
    {CAMPO(nLote), "nLote", {"nLote"}},
    {CAMPO(qLote), "qLote", {"qLote"}},
    {CAMPO(dFab), "dFab", {"dFab"}},
    {CAMPO(dVal), "dVal", {"dVal"}},
    {CAMPO(cAgreg), "cAgreg", {"cAgreg"}},
};

// The conditions on vAFRMM, CNPJ and UFTerceiro look at tpViaTransp and tpIntermedio of the same
// object. They restrict writing alone, so a section that carries those keys can still have them
// read whatever the two codes say.
const ChaveIni<TDICollectionItem> di[] = {
    {CAMPO(nDi), "nDi", {"NumeroDI", "nDi"}, kMantem},
    {CAMPO(dDi), "dDi", {"DataRegistroDI", "dDi"}, "", kData},
    {CAMPO(xLocDesemb), "xLocDesemb", {"LocalDesembaraco", "xLocDesemb"}},
    {CAMPO(UFDesemb), "UFDesemb", {"UFDesembaraco", "UFDesemb"}},
    {CAMPO(dDesemb), "dDesemb", {"DataDesembaraco", "dDesemb"}, "", kData},
    {CAMPO(cExportador), "cExportador", {"CodigoExportador", "cExportador"}},
    {CODIGO(tpViaTransp, TipoViaTranspToStr, StrToTipoViaTransp), "tpViaTransp", {"tpViaTransp"}},
    {CAMPO(vAFRMM), "vAFRMM", {"vAFRMM"}, "", {}, false, viaMaritima},
    {CODIGO(tpIntermedio, TipoIntermedioToStr, StrToTipoIntermedio), "tpIntermedio", {"tpIntermedio"}},
    {CAMPO(CNPJ), "CNPJ", {"CNPJ"}, "", {}, false, porTerceiro},
    {CAMPO(UFTerceiro), "UFTerceiro", {"UFTerceiro"}, "", {}, false, porTerceiro},
};

// nSeqAdi is the one row with a computed default, so the caller has to set posicao in the context
// for each addition before applying this table; a stale value would number two additions alike.
const ChaveIni<TAdiCollectionItem> ladi[] = {
    {CAMPO(nAdicao), "nAdicao", {"NumeroAdicao", "nAdicao"}, kMantem, kEstrito},
    {CAMPO(nSeqAdi), "nSeqAdi", {"nSeqAdi"}, posicaoDaAdicao},
    {CAMPO(cFabricante), "cFabricante", {"CodigoFabricante", "cFabricante"}},
    {CAMPO(vDescDI), "vDescDI", {"DescontoADI", "vDescDI"}},
    {CAMPO(nDraw), "nDraw", {"nDraw"}},
};

const ChaveIni<TdetExportCollectionItem> detExport[] = {
    {CAMPO(nDraw), "nDraw", {"nDraw"}},
    {CAMPO(nRE), "nRe", {"nRE"}},
    {CAMPO(chNFe), "chNFe", {"chNFe"}},
    {CAMPO(qExport), "qExport", {"qExport"}},
};

// Works on the whole item, like produto, and names two fields that produto lists as well. A change
// to either key or field has to be made in both tables to keep them in step.
const ChaveIni<TDetCollectionItem> impostoDevol[] = {
    {CAMPO(pDevol), "pDevol", {"pDevol"}},
    {CAMPO(vIPIDevol), "vIPIDevol", {"vIPIDevol"}},
};

// Rows with "0" or "1" as default get a value even when the section omits the key: without tpOP
// and condVeic the reader uses "0" and "1". Cilin and CMT also answer to CM3 and CMKG, which take
// precedence, but are written under their own names.
const ChaveIni<TveicProd> veiculo[] = {
    {CODIGO(tpOP, tpOPToStr, StrTotpOP), "tpOP", {"tpOP"}, "0"},
    {CAMPO(chassi), "Chassi", {"Chassi"}, kMantem},
    {CAMPO(cCor), "cCor", {"cCor"}},
    {CAMPO(xCor), "xCor", {"xCor"}},
    {CAMPO(pot), "pot", {"pot"}},
    {CAMPO(Cilin), "Cilin", {"CM3", "Cilin"}},
    {CAMPO(pesoL), "pesoL", {"pesoL"}},
    {CAMPO(pesoB), "pesoB", {"pesoB"}},
    {CAMPO(nSerie), "nSerie", {"nSerie"}},
    {CAMPO(tpComb), "tpComb", {"tpComb"}},
    {CAMPO(nMotor), "nMotor", {"nMotor"}},
    {CAMPO(CMT), "CMT", {"CMKG", "CMT"}},
    {CAMPO(dist), "dist", {"dist"}},
    {CAMPO(anoMod), "anoMod", {"anoMod"}, "0"},
    {CAMPO(anoFab), "anoFab", {"anoFab"}, "0"},
    {CAMPO(tpPint), "tpPint", {"tpPint"}},
    {CAMPO(tpVeic), "tpVeic", {"tpVeic"}, "0"},
    {CAMPO(espVeic), "espVeic", {"espVeic"}, "0"},
    {CAMPO(VIN), "VIN", {"VIN"}},
    {CODIGO(condVeic, condVeicToStr, StrTocondVeic), "condVeic", {"condVeic"}, "1"},
    {CAMPO(cMod), "cMod", {"cMod"}},
    {CAMPO(cCorDENATRAN), "cCorDENATRAN", {"cCorDENATRAN"}},
    {CAMPO(lota), "lota", {"lota"}, "0"},
    {CAMPO(tpRest), "tpRest", {"tpRest"}, "0"},
};

// The layout 4.00 names the medicine by its ANVISA code; the earlier ones carried its batch.
const ChaveIni<TmedCollectionItem> medicamento[] = {
    {CAMPO(cProdANVISA), "cProdANVISA", {"cProdANVISA"}, kMantem, {}, false, layout400},
    {CAMPO(xMotivoIsencao), "xMotivoIsencao", {"xMotivoIsencao"}, "", {}, false, layout400},
    {CAMPO(nLote), "nLote", {"nLote"}, "", {}, false, anteriorAo400},
    {CAMPO(qLote), "qLote", {"qLote"}, "", {}, false, anteriorAo400},
    {CAMPO(dFab), "dFab", {"dFab"}, "", kData, false, anteriorAo400},
    {CAMPO(dVal), "dVal", {"dVal"}, "", kData, false, anteriorAo400},
    {CAMPO(vPMC), "vPMC", {"vPMC"}},
};

// tpArma falls back to "0" when the section has no such key, and that text is then turned into the
// code by StrTotpArma.
const ChaveIni<TarmaCollectionItem> arma[] = {
    {CODIGO(tpArma, tpArmaToStr, StrTotpArma), "tpArma", {"tpArma"}, "0"},
    {CAMPO(nSerie), "nSerie", {"nSerie"}, kMantem},
    {CAMPO(nCano), "nCano", {"nCano"}},
    {CAMPO(descr), "descr", {"descr"}},
};

// Covers just the fields held directly by TComb; the CIDE, pump and ICMS groups of fuel have row
// types of their own and follow as separate tables.
const ChaveIni<TComb> combustivel[] = {
    {CAMPO(cProdANP), "cProdANP", {"cProdANP"}, "0"},
    {CAMPO(pMixGN), "pMixGN", {"pMixGN"}},
    {CAMPO(descANP), "descANP", {"descANP"}},
    {CAMPO(pGLP), "pGLP", {"pGLP"}},
    {CAMPO(pGNn), "pGNn", {"pGNn"}},
    {CAMPO(pGNi), "pGNi", {"pGNi"}},
    {CAMPO(vPart), "vPart", {"vPart"}},
    {CAMPO(CODIF), "CODIF", {"CODIF"}},
    {CAMPO(qTemp), "qTemp", {"qTemp"}},
    {CAMPO(UFcons), "UFCons", {"UFCons"}},
};

const ChaveIni<TCIDE> cide[] = {
    {CAMPO(qBCProd), "qBCprod", {"qBCprod"}},
    {CAMPO(vAliqProd), "vAliqProd", {"vAliqProd"}},
    {CAMPO(vCIDE), "vCIDE", {"vCIDE"}},
};

// The three identifying numbers default to "0", while the two readings have no default text of
// their own in the row.
const ChaveIni<Tencerrante> encerrante[] = {
    {CAMPO(nBico), "nBico", {"nBico"}, "0"},
    {CAMPO(nBomba), "nBomba", {"nBomba"}, "0"},
    {CAMPO(nTanque), "nTanque", {"nTanque"}, "0"},
    {CAMPO(vEncIni), "vEncIni", {"vEncIni"}},
    {CAMPO(vEncFin), "vEncFin", {"vEncFin"}},
};

// vICMS and vICMSST are also keys of the icms table, for fields of a different type. The names
// alone do not tell the two apart, so each table must be applied to its own section.
const ChaveIni<TICMSComb> icmsComb[] = {
    {CAMPO(vBCICMS), "vBCICMS", {"vBCICMS"}},
    {CAMPO(vICMS), "vICMS", {"vICMS"}},
    {CAMPO(vBCICMSST), "vBCICMSST", {"vBCICMSST"}},
    {CAMPO(vICMSST), "vICMSST", {"vICMSST"}},
};

const ChaveIni<TICMSInter> icmsInter[] = {
    {CAMPO(vBCICMSSTDest), "vBCICMSSTDest", {"vBCICMSSTDest"}},
    {CAMPO(vICMSSTDest), "vICMSSTDest", {"vICMSSTDest"}},
};

const ChaveIni<TICMSCons> icmsCons[] = {
    {CAMPO(vBCICMSSTCons), "vBCICMSSTCons", {"vBCICMSSTCons"}},
    {CAMPO(vICMSSTCons), "vICMSSTCons", {"vICMSSTCons"}},
    {CAMPO(UFcons), "UFCons", {"UFCons"}},
};

// No row has a writing condition, so the table does not choose fields by CST or CSOSN. A section
// that gives just Valor=18.00 fills vICMS with it and gets "0" for orig, "00" for CST and "0" for
// modBC, modBCST and motDesICMS. CSOSN has no such default, unlike CST. For the amounts with two
// keys the descriptive one comes first: Aliquota is tried before pICMS.
const ChaveIni<TICMS> icms[] = {
    {CODIGO(orig, OrigToStr, StrToOrig), "orig", {"Origem", "orig"}, "0"},
    {CODIGO(CST, CSTICMSToStr, StrToCSTICMS), "CST", {"CST"}, "00"},
    {CODIGO(CSOSN, CSOSNIcmsToStr, StrToCSOSNIcms), "CSOSN", {"CSOSN"}},
    {CODIGO(modBC, modBCToStr, StrTomodBC), "modBC", {"Modalidade", "modBC"}, "0"},
    {CAMPO(pRedBC), "pRedBC", {"PercentualReducao", "pRedBC"}},
    {CAMPO(vBC), "vBC", {"ValorBase", "vBC"}},
    {CAMPO(pICMS), "pICMS", {"Aliquota", "pICMS"}},
    {CAMPO(vICMS), "vICMS", {"Valor", "vICMS"}},
    {CAMPO(vBCFCP), "vBCFCP", {"ValorBaseFCP", "vBCFCP"}},
    {CAMPO(pFCP), "pFCP", {"PercentualFCP", "pFCP"}},
    {CAMPO(vFCP), "vFCP", {"ValorFCP", "vFCP"}},
    {CODIGO(modBCST, modBCSTToStr, StrTomodBCST), "modBCST", {"ModalidadeST", "modBCST"}, "0"},
    {CAMPO(pMVAST), "pMVAST", {"PercentualMargemST", "pMVAST"}},
    {CAMPO(pRedBCST), "pRedBCST", {"PercentualReducaoST", "pRedBCST"}},
    {CAMPO(vBCST), "vBCST", {"ValorBaseST", "vBCST"}},
    {CAMPO(pICMSST), "pICMSST", {"AliquotaST", "pICMSST"}},
    {CAMPO(vICMSST), "vICMSST", {"ValorST", "vICMSST"}},
    {CAMPO(vBCFCPST), "vBCFCPST", {"ValorBaseFCPST", "vBCFCPST"}},
    {CAMPO(pFCPST), "pFCPST", {"PercentualFCPST", "pFCPST"}},
    {CAMPO(vFCPST), "vFCPST", {"ValorFCPST", "vFCPST"}},
    {CAMPO(UFST), "UFST", {"UFST"}},
    {CAMPO(pBCOp), "pBCOp", {"pBCOp"}},
    {CAMPO(vBCSTRet), "vBCSTRet", {"vBCSTRet"}},
    {CAMPO(pST), "pST", {"pST"}},
    {CAMPO(vICMSSTRet), "vICMSSTRet", {"vICMSSTRet"}},
    {CAMPO(vBCFCPSTRet), "vBCFCPSTRet", {"ValorBaseFCPSTRes", "vBCFCPSTRet"}},
    {CAMPO(pFCPSTRet), "pFCPSTRet", {"PercentualFCPSTRet", "pFCPSTRet"}},
    {CAMPO(vFCPSTRet), "vFCPSTRet", {"ValorFCPSTRet", "vFCPSTRet"}},
    {CODIGO(motDesICMS, motDesICMSToStr, StrTomotDesICMS), "motDesICMS", {"motDesICMS"}, "0"},
    {CAMPO(pCredSN), "pCredSN", {"pCredSN"}},
    {CAMPO(vCredICMSSN), "vCredICMSSN", {"vCredICMSSN"}},
    {CAMPO(vBCSTDest), "vBCSTDest", {"vBCSTDest"}},
    {CAMPO(vICMSSTDest), "vICMSSTDest", {"vICMSSTDest"}},
    {CAMPO(vICMSDeson), "vICMSDeson", {"vICMSDeson"}},
    {CAMPO(vICMSOp), "vICMSOp", {"vICMSOp"}},
    {CAMPO(pDif), "pDif", {"pDif"}},
    {CAMPO(vICMSDif), "vICMSDif", {"vICMSDif"}},
    {CAMPO(pRedBCEfet), "pRedBCEfet", {"pRedBCEfet"}},
    {CAMPO(vBCEfet), "vBCEfet", {"vBCEfet"}},
    {CAMPO(pICMSEfet), "pICMSEfet", {"pICMSEfet"}},
    {CAMPO(vICMSEfet), "vICMSEfet", {"vICMSEfet"}},
    {CAMPO(vICMSSubstituto), "vICMSSubstituto", {"vICMSSubstituto"}},
};

// Each value has a single key, the field's own name, so there is no precedence to settle here.
const ChaveIni<TICMSUFDest> icmsUFDest[] = {
    {CAMPO(vBCUFDest), "vBCUFDest", {"vBCUFDest"}},
    {CAMPO(vBCFCPUFDest), "vBCFCPUFDest", {"vBCFCPUFDest"}},
    {CAMPO(pICMSUFDest), "pICMSUFDest", {"pICMSUFDest"}},
    {CAMPO(pICMSInter), "pICMSInter", {"pICMSInter"}},
    {CAMPO(pICMSInterPart), "pICMSInterPart", {"pICMSInterPart"}},
    {CAMPO(vICMSUFDest), "vICMSUFDest", {"vICMSUFDest"}},
    {CAMPO(vICMSUFRemet), "vICMSUFRemet", {"vICMSUFRemet"}},
    {CAMPO(pFCPUFDest), "pFCPUFDest", {"pFCPUFDest"}},
    {CAMPO(vFCPUFDest), "vFCPUFDest", {"vFCPUFDest"}},
};

// ValorBase, Aliquota and Valor are the same keys that icms, pis and cofins read, here leading to
// vBC, pIPI and vIPI. They keep their meaning only while every tax is read from its own section.
// Quantidade is the taxed quantity qUnid here, not the commercial quantity it names in produto.
const ChaveIni<TIPI> ipi[] = {
    {CODIGO(CST, CSTIPIToStr, StrToCSTIPI), "CST", {"CST"}, kMantem},
    {CAMPO(cEnq), "cEnq", {"CodigoEnquadramento", "cEnq"}},
    {CAMPO(clEnq), "clEnq", {"ClasseEnquadramento", "clEnq"}},
    {CAMPO(CNPJProd), "CNPJProd", {"CNPJProdutor", "CNPJProd"}},
    {CAMPO(cSelo), "cSelo", {"CodigoSeloIPI", "cSelo"}},
    {CAMPO(qSelo), "qSelo", {"QuantidadeSelos", "qSelo"}, "0"},
    {CAMPO(vBC), "vBC", {"ValorBase", "vBC"}},
    {CAMPO(qUnid), "qUnid", {"Quantidade", "qUnid"}},
    {CAMPO(vUnid), "vUnid", {"ValorUnidade", "vUnid"}},
    {CAMPO(pIPI), "pIPI", {"Aliquota", "pIPI"}},
    {CAMPO(vIPI), "vIPI", {"Valor", "vIPI"}},
};

const ChaveIni<TII> ii[] = {
    {CAMPO(vBc), "vBc", {"ValorBase", "vBC"}},
    {CAMPO(vDespAdu), "vDespAdu", {"ValorDespAduaneiras", "vDespAdu"}},
    {CAMPO(vII), "vII", {"ValorII", "vII"}},
    {CAMPO(vIOF), "vIOF", {"ValorIOF", "vIOF"}},
};

// The CST decides which amounts are written. Code 01 gives vBC, pPIS and vPIS; 03 gives qBCProd,
// vAliqProd and vPIS; 99 gives all five; a code such as 04 leaves CST alone. The object must have
// its CST set before writing, since the conditions read it from there.
const ChaveIni<TPIS> pis[] = {
    {CODIGO(CST, CSTPISToStr, StrToCSTPIS), "CST", {"CST"}, kMantem},
    {CAMPO(vBC), "vBC", {"ValorBase", "vBC"}, "", {}, false, porAliquota<TPIS>},
    {CAMPO(pPIS), "pPIS", {"Aliquota", "pPIS"}, "", {}, false, porAliquota<TPIS>},
    {CAMPO(qBCProd), "qBCProd", {"Quantidade", "qBCProd"}, "", {}, false, porQuantidade<TPIS>},
    {CAMPO(vAliqProd), "vAliqProd", {"ValorAliquota", "vAliqProd"}, "", {}, false, porQuantidade<TPIS>},
    {CAMPO(vPIS), "vPIS", {"Valor", "vPIS"}, "", {}, false, comValor<TPIS>},
};

// There is no CST in this table and so no condition on its rows. The rate keys differ from those
// of pis: AliquotaPerc leads to pPis and AliquotaValor to vAliqProd.
const ChaveIni<TPISST> pisST[] = {
    {CAMPO(vBc), "vBc", {"ValorBase", "vBC"}},
    {CAMPO(pPis), "pPis", {"AliquotaPerc", "pPis"}},
    {CAMPO(qBCProd), "qBCProd", {"Quantidade", "qBCProd"}},
    {CAMPO(vAliqProd), "vAliqProd", {"AliquotaValor", "vAliqProd"}},
    {CAMPO(vPIS), "vPIS", {"ValorPISST", "vPIS"}},
};

// Mirrors pis row by row with the conditions instantiated for TCOFINS, so a change to the rule for
// one tax's amounts reaches the other through the shared templates.
const ChaveIni<TCOFINS> cofins[] = {
    {CODIGO(CST, CSTCOFINSToStr, StrToCSTCOFINS), "CST", {"CST"}, kMantem},
    {CAMPO(vBC), "vBC", {"ValorBase", "vBC"}, "", {}, false, porAliquota<TCOFINS>},
    {CAMPO(pCOFINS), "pCOFINS", {"Aliquota", "pCOFINS"}, "", {}, false, porAliquota<TCOFINS>},
    {CAMPO(qBCProd), "qBCProd", {"Quantidade", "qBCProd"}, "", {}, false, porQuantidade<TCOFINS>},
    {CAMPO(vAliqProd), "vAliqProd", {"ValorAliquota", "vAliqProd"}, "", {}, false, porQuantidade<TCOFINS>},
    {CAMPO(vCOFINS), "vCOFINS", {"Valor", "vCOFINS"}, "", {}, false, comValor<TCOFINS>},
};

// As in pisST, the rows carry no condition, and the amount is looked up first as ValorCOFINSST
// rather than the plain Valor used by cofins.
const ChaveIni<TCOFINSST> cofinsST[] = {
    {CAMPO(vBC), "vBC", {"ValorBase", "vBC"}},
    {CAMPO(pCOFINS), "pCOFINS", {"AliquotaPerc", "pCOFINS"}},
    {CAMPO(qBCProd), "qBCProd", {"Quantidade", "qBCProd"}},
    {CAMPO(vAliqProd), "vAliqProd", {"AliquotaValor", "vAliqProd"}},
    {CAMPO(vCOFINS), "vCOFINS", {"ValorCOFINSST", "vCOFINS"}},
};

// CodigoServico fills cListServ, not cServico, which is read under its own name alone. Likewise
// cMunFG and cMun are separate fields: MunicipioFatoGerador reaches the first, while the second
// falls back to "0". A missing cPais is read as "1058".
const ChaveIni<TISSQN> issqn[] = {
    {CAMPO(vBC), "vBC", {"ValorBase", "vBC"}, kMantem},
    {CAMPO(vAliq), "vAliq", {"Aliquota", "vAliq"}},
    {CAMPO(vISSQN), "vISSQN", {"ValorISSQN", "vISSQN"}},
    {CAMPO(cMunFG), "cMunFG", {"MunicipioFatoGerador", "cMunFG"}, kMantem, kEstrito},
    {CAMPO(cListServ), "cListServ", {"CodigoServico", "cListServ"}},
    {CODIGO(cSitTrib, ISSQNcSitTribToStr, StrToISSQNcSitTrib), "cSitTrib", {"cSitTrib"}},
    {CAMPO(vDeducao), "vDeducao", {"ValorDeducao", "vDeducao"}},
    {CAMPO(vOutro), "vOutro", {"ValorOutro", "vOutro"}},
    {CAMPO(vDescIncond), "vDescIncond", {"ValorDescontoIncondicional", "vDescIncond"}},
    {CAMPO(vDescCond), "vDescCond", {"vDescontoCondicional", "vDescCond"}},
    {CAMPO(vISSRet), "vISSRet", {"ValorISSRetido", "vISSRet"}},
    {CODIGO(indISS, indISSToStr, StrToindISS), "indISS", {"indISS"}},
    {CAMPO(cServico), "cServico", {"cServico"}},
    {CAMPO(cMun), "cMun", {"cMun"}, "0"},
    {CAMPO(cPais), "cPais", {"cPais"}, "1058"},
    {CAMPO(nProcesso), "nProcesso", {"nProcesso"}},
    {CODIGO(indIncentivo, indIncentivoToStr, StrToindIncentivo), "indIncentivo", {"indIncentivo"}},
};

}  // namespace

// The arrays above sit in the unnamed namespace, so other files can reach them by these names
// alone. A const at namespace scope is local to its file unless it was declared extern, so a new
// table needs its declaration in the header as well as its line here.
const TabelaIni<TDetCollectionItem> kChavesProduto = produto;
const TabelaIni<TNVECollectionItem> kChavesNVE = nve;
const TabelaIni<TRastroCollectionItem> kChavesRastro = rastro;
const TabelaIni<TDICollectionItem> kChavesDI = di;
const TabelaIni<TAdiCollectionItem> kChavesLADI = ladi;
const TabelaIni<TdetExportCollectionItem> kChavesdetExport = detExport;
// Shares its row type with kChavesProduto, so the compiler would not notice if the two were
// exchanged.
const TabelaIni<TDetCollectionItem> kChavesimpostoDevol = impostoDevol;
const TabelaIni<TveicProd> kChavesVeiculo = veiculo;
const TabelaIni<TmedCollectionItem> kChavesMedicamento = medicamento;
const TabelaIni<TarmaCollectionItem> kChavesArma = arma;
const TabelaIni<TComb> kChavesCombustivel = combustivel;
const TabelaIni<TCIDE> kChavesCIDE = cide;
const TabelaIni<Tencerrante> kChavesencerrante = encerrante;
const TabelaIni<TICMSComb> kChavesICMSComb = icmsComb;
const TabelaIni<TICMSInter> kChavesICMSInter = icmsInter;
const TabelaIni<TICMSCons> kChavesICMSCons = icmsCons;
const TabelaIni<TICMS> kChavesICMS = icms;
const TabelaIni<TICMSUFDest> kChavesICMSUFDest = icmsUFDest;
const TabelaIni<TIPI> kChavesIPI = ipi;
const TabelaIni<TII> kChavesII = ii;
const TabelaIni<TPIS> kChavesPIS = pis;
const TabelaIni<TPISST> kChavesPISST = pisST;
const TabelaIni<TCOFINS> kChavesCOFINS = cofins;
const TabelaIni<TCOFINSST> kChavesCOFINSST = cofinsST;
const TabelaIni<TISSQN> kChavesISSQN = issqn;

}  // namespace qvx

#undef CAMPO
#undef CODIGO
