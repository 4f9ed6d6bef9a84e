// Columns of every row: field, key written, keys read (in order of precedence), reader's
// default, form, read only when given, condition of writing.
#include "fiscal/nfe/ini/tabelas_nfe_ini.h"

#include "fiscal/core/estados.h"

// The generic lambda takes whatever object the table is for and returns a CampoIni made from the
// address of one member, so one row serves both writing and reading. The pointer leads into the
// object passed in and is good only while that object lives. A member whose address does not
// convert to CampoIni fails to compile.
#define CAMPO(expr) [](auto& o) -> CampoIni { return &o.expr; }
// For enumerations: the member is held together with its two conversions, to text first and from
// text second. They are template arguments because the lambda captures nothing.
#define CODIGO(expr, ParaTexto, DeTexto) [](auto& o) -> CampoIni { return Codigo<ParaTexto, DeTexto>(o.expr); }

namespace qvx {
namespace {

// Default of tpAmb when the file does not give it: it comes from the context of the call, not from
// the document. The document parameter is there only to share the signature of the other computed
// defaults.
std::string ambienteConfigurado(const TNFe&, const ContextoIni& c) { return c.ambientePadrao; }
// The same for tpEmis: a file that names no form of emission takes the one in the context.
std::string emissaoConfigurada(const TNFe&, const ContextoIni& c) { return c.emissaoPadrao; }
// The issuer's section gives the document's state and town unless it names them itself.
std::string estadoDoEmitente(const TNFe& n, const ContextoIni&)
{
    // Uses the issuer's UF as it stands in the document at the time of the call, so that field
    // must already be filled. The code is returned as text because a default takes the place of a
    // value from the file.
    return std::to_string(UFparaCodigo(n.Emit.EnderEmit.UF));
}
// Like estadoDoEmitente, needs the issuer's cMun to be filled first. When that row fell back to
// its own default of "0", this gives "0" too.
std::string municipioDoEmitente(const TNFe& n, const ContextoIni&) { return std::to_string(n.Emit.EnderEmit.cMun); }
// Condition of writing: keeps the idEstrangeiro key out of the recipient's section unless there is
// a foreign identifier to show.
bool comIdEstrangeiro(const TNFe& n, const ContextoIni&) { return !n.Dest.idEstrangeiro.empty(); }
// Condition of writing: the xPag key appears only for a payment that carries a description.
bool comDescricaoPagamento(const TpagCollectionItem& p, const ContextoIni&) { return !p.xPag.empty(); }

// Where a row lists several keys, the earlier one wins: a file with both Numero=10 and nNF=12
// gives nNF 10. Reordering the keys of a row therefore changes how existing files are read.
// Defaults are texts in the form the file would use, so the enumerated rows give a code ("1") and
// not a member name. Two rows, tpAmb and tpEmis, take their default from a function, because it
// depends on the caller's configuration.
const ChaveIni<TNFe> identificacao[] = {
    // The state and the town of the document go with the issuer, where they are read.
    {CAMPO(Ide.cUF), "", {}},
    {CAMPO(Ide.cNF), "Codigo", {"Codigo", "cNF"}, "0"},
    {CAMPO(Ide.natOp), "natOp", {"NaturezaOperacao", "natOp"}},
    {CODIGO(Ide.indPag, IndpagToStr, StrToIndpag), "indPag", {"FormaPag", "indPag"}, "0"},
    {CAMPO(Ide.modelo), "Modelo", {"Modelo", "mod"}, "65"},
    {CAMPO(Ide.serie), "Serie", {"Serie"}, "1"},
    {CAMPO(Ide.nNF), "nNF", {"Numero", "nNF"}, "0"},
    {CAMPO(Ide.dEmi), "dEmi", {"Emissao", "dEmi", "dhEmi"}},
    {CAMPO(Ide.dSaiEnt), "dSaiEnt", {"Saida", "dSaiEnt", "dhSaiEnt"}},
    {CODIGO(Ide.tpNF, tpNFToStr, StrToTpNF), "tpNF", {"Tipo", "tpNF"}, "1"},
    {CODIGO(Ide.idDest, DestinoOperacaoToStr, StrToDestinoOperacao), "idDest", {"idDest"}, "1"},
    {CAMPO(Ide.cMunFG), "", {}},
    {CODIGO(Ide.tpAmb, TpAmbToStr, StrToTpAmb), "tpAmb", {"tpAmb"}, ambienteConfigurado},
    {CODIGO(Ide.tpImp, TpImpToStr, StrToTpImp), "tpImp", {"tpImp"}, "1"},
    {CODIGO(Ide.tpEmis, TpEmisToStr, StrToTpEmis), "tpemis", {"tpEmis"}, emissaoConfigurada},
    {CODIGO(Ide.finNFe, FinNFeToStr, StrToFinNFe), "finNFe", {"Finalidade", "finNFe"}, "0"},
    {CODIGO(Ide.indFinal, ConsumidorFinalToStr, StrToConsumidorFinal), "indFinal", {"indFinal"}, "0"},
    {CODIGO(Ide.indPres, PresencaCompradorToStr, StrToPresencaComprador), "indPres", {"indPres"}, "0"},
    {CODIGO(Ide.procEmi, procEmiToStr, StrToprocEmi), "procEmi", {"procEmi"}, "0"},
    {CAMPO(Ide.verProc), "verProc", {"verProc"}, "QvxNFe"},
    {CAMPO(Ide.dhCont), "dhCont", {"dhCont"}, "", kData},
    {CAMPO(Ide.xJust), "xJust", {"xJust"}},
    {CAMPO(Ide.hSaiEnt), "", {"hSaiEnt"}},
};

// An electronic note is referenced by its key alone. The tables for referenced documents all work
// on the same item type, each filling its own part of it.
const ChaveIni<TNFrefCollectionItem> refNFe[] = {
    {CAMPO(refNFe), "refNFe", {"refNFe"}},
};

// Several keys here (cUF, AAMM, CNPJ, nNF) also occur in refNFP but fill other members, so the
// kind of the reference has to be known before a table is chosen.
const ChaveIni<TNFrefCollectionItem> refNF[] = {
    {CAMPO(RefNF.cUF), "cUF", {"cUF"}, "0"},
    {CAMPO(RefNF.AAMM), "AAMM", {"AAMM"}},
    {CAMPO(RefNF.CNPJ), "CNPJ", {"CNPJ"}},
    {CAMPO(RefNF.modelo), "Modelo", {"Modelo", "mod"}, "0"},
    {CAMPO(RefNF.serie), "Serie", {"Serie"}, "0"},
    {CAMPO(RefNF.nNF), "nNF", {"nNF"}, "0"},
};

// The issuer's document is read from CNPJ, then CPF, then CNPJCPF, but is written under CNPJ
// whichever of the two it is. A file with CPF=... therefore comes back out with the same digits
// under CNPJ, which the reader accepts.
const ChaveIni<TNFrefCollectionItem> refNFP[] = {
    {CAMPO(RefNFP.cUF), "cUF", {"cUF"}, "0"},
    {CAMPO(RefNFP.AAMM), "AAMM", {"AAMM"}},
    {CAMPO(RefNFP.CNPJCPF), "CNPJ", {"CNPJ", "CPF", "CNPJCPF"}},
    {CAMPO(RefNFP.IE), "IE", {"IE"}},
    {CAMPO(RefNFP.modelo), "Modelo", {"Modelo", "mod"}},
    {CAMPO(RefNFP.serie), "Serie", {"Serie"}, "0"},
    {CAMPO(RefNFP.nNF), "nNF", {"nNF"}, "0"},
};

// Like refNFe, a single key, but kept in a member of its own.
const ChaveIni<TNFrefCollectionItem> refCTe[] = {
    {CAMPO(refCTe), "refCTe", {"refCTe"}},
};

// The model goes out under "modelo", which the reader does not take.
const ChaveIni<TNFrefCollectionItem> refECF[] = {
    {CODIGO(RefECF.modelo, ECFModRefToStr, StrToECFModRef), "modelo", {"ModECF", "mod"}},
    {CAMPO(RefECF.nECF), "nECF", {"nECF"}},
    {CAMPO(RefECF.nCOO), "nCOO", {"nCOO"}},
};

// Ties each kind's text to its table. A new kind of reference needs a table above and a row here.
// The texts are what saved files contain, so changing one makes older files stop matching.
const TipoReferenciaIni tiposNFRef[] = {
    {"NFe", refNFe}, {"NF", refNF}, {"NFP", refNFP}, {"CTe", refCTe}, {"ECF", refECF},
};

// The last two rows fill the document's state and town, not the issuer's, and their defaults are
// computed from Emit.EnderEmit.UF and cMun; keep the rows that set those two ahead of them.
// CidadeCod feeds two fields: with CidadeCod=3550308 both cMun and cMunFG become 3550308, even if
// the section also has a cMunFG key, because CidadeCod comes first in both lists. With only cMunFG
// given, it is used for Ide.cMunFG. The nro and xCpl rows are read only when given, so a missing
// key does not overwrite them.
const ChaveIni<TNFe> emitente[] = {
    {CAMPO(Emit.CNPJCPF), "CNPJCPF", {"CNPJ", "CNPJCPF"}},
    {CAMPO(Emit.xNome), "xNome", {"Razao", "xNome"}},
    {CAMPO(Emit.xFant), "xFant", {"Fantasia", "xFant"}},
    {CAMPO(Emit.IE), "IE", {"IE"}},
    {CAMPO(Emit.IEST), "IEST", {"IEST"}},
    {CAMPO(Emit.IM), "IM", {"IM"}},
    {CAMPO(Emit.CNAE), "CNAE", {"CNAE"}},
    {CODIGO(Emit.CRT, CRTToStr, StrToCRT), "CRT", {"CRT"}, "3"},
    {CAMPO(Emit.EnderEmit.xLgr), "xLgr", {"Logradouro", "xLgr"}},
    {CAMPO(Emit.EnderEmit.nro), "nro", {"Numero", "nro"}, kMantem, {}, true},
    {CAMPO(Emit.EnderEmit.xCpl), "xCpl", {"Complemento", "xCpl"}, kMantem, {}, true},
    {CAMPO(Emit.EnderEmit.xBairro), "xBairro", {"Bairro", "xBairro"}},
    {CAMPO(Emit.EnderEmit.cMun), "cMun", {"CidadeCod", "cMun"}, "0"},
    {CAMPO(Emit.EnderEmit.xMun), "xMun", {"Cidade", "xMun"}},
    {CAMPO(Emit.EnderEmit.UF), "UF", {"UF"}},
    {CAMPO(Emit.EnderEmit.CEP), "CEP", {"CEP"}, "0"},
    {CAMPO(Emit.EnderEmit.cPais), "cPais", {"PaisCod", "cPais"}, "1058"},
    {CAMPO(Emit.EnderEmit.xPais), "xPais", {"Pais", "xPais"}, "BRASIL"},
    {CAMPO(Emit.EnderEmit.fone), "Fone", {"Fone"}},
    {CAMPO(Ide.cUF), "cUF", {"cUF"}, estadoDoEmitente},
    {CAMPO(Ide.cMunFG), "cMunFG", {"CidadeCod", "cMunFG"}, municipioDoEmitente},
};

// Each field has one key, the same for writing and reading. The two dates, dEmi and dPag, ask for
// the kData form explicitly, while the remaining rows leave the form to the type of the field.
const ChaveIni<TNFe> avulsa[] = {
    {CAMPO(Avulsa.CNPJ), "CNPJ", {"CNPJ"}},
    {CAMPO(Avulsa.xOrgao), "xOrgao", {"xOrgao"}},
    {CAMPO(Avulsa.matr), "matr", {"matr"}},
    {CAMPO(Avulsa.xAgente), "xAgente", {"xAgente"}},
    {CAMPO(Avulsa.fone), "fone", {"fone"}},
    {CAMPO(Avulsa.UF), "UF", {"UF"}},
    {CAMPO(Avulsa.nDAR), "nDAR", {"nDAR"}},
    {CAMPO(Avulsa.dEmi), "dEmi", {"dEmi"}, "", kData},
    {CAMPO(Avulsa.vDAR), "vDAR", {"vDAR"}},
    {CAMPO(Avulsa.repEmi), "repEmi", {"repEmi"}},
    {CAMPO(Avulsa.dPag), "dPag", {"dPag"}, "", kData},
};

// The foreign identifier and the CNPJ or CPF are separate members with separate keys; the former
// is written only under comIdEstrangeiro. All three document keys CNPJ, CNPJCPF and CPF lead to
// one member, tried in that order. The country code and name have matching defaults, 1058 and
// BRASIL, and should be changed together. As with the issuer, nro and xCpl are left alone when
// their keys are absent.
const ChaveIni<TNFe> destinatario[] = {
    {CAMPO(Dest.idEstrangeiro), "idEstrangeiro", {"idEstrangeiro"}, "", {}, false, comIdEstrangeiro},
    {CAMPO(Dest.CNPJCPF), "CNPJCPF", {"CNPJ", "CNPJCPF", "CPF"}},
    {CAMPO(Dest.xNome), "xNome", {"NomeRazao", "xNome"}},
    {CODIGO(Dest.indIEDest, indIEDestToStr, StrToindIEDest), "indIEDest", {"indIEDest"}, "1"},
    {CAMPO(Dest.IE), "IE", {"IE"}},
    {CAMPO(Dest.ISUF), "ISUF", {"ISUF"}},
    {CAMPO(Dest.IM), "IM", {}},
    {CAMPO(Dest.Email), "Email", {"Email"}},
    {CAMPO(Dest.EnderDest.xLgr), "xLgr", {"Logradouro", "xLgr"}},
    {CAMPO(Dest.EnderDest.nro), "nro", {"Numero", "nro"}, kMantem, {}, true},
    {CAMPO(Dest.EnderDest.xCpl), "xCpl", {"Complemento", "xCpl"}, kMantem, {}, true},
    {CAMPO(Dest.EnderDest.xBairro), "xBairro", {"Bairro", "xBairro"}},
    {CAMPO(Dest.EnderDest.cMun), "cMun", {"CidadeCod", "cMun"}, "0"},
    {CAMPO(Dest.EnderDest.xMun), "xMun", {"Cidade", "xMun"}},
    {CAMPO(Dest.EnderDest.UF), "UF", {"UF"}},
    {CAMPO(Dest.EnderDest.CEP), "CEP", {"CEP"}, "0"},
    {CAMPO(Dest.EnderDest.cPais), "cPais", {"PaisCod", "cPais"}, "1058"},
    {CAMPO(Dest.EnderDest.xPais), "xPais", {"Pais", "xPais"}, "BRASIL"},
    {CAMPO(Dest.EnderDest.fone), "Fone", {"Fone"}},
};

// Works on a TLocal instead of the whole document, so that the caller chooses which place is
// filled and one table serves two sections. Unlike in the issuer's and the recipient's tables, nro
// and xCpl are ordinary rows here, without the rule of being read only when given.
const ChaveIni<TLocal> local[] = {
    {CAMPO(CNPJCPF), "CNPJCPF", {"CNPJ", "CPF", "CNPJCPF"}},
    {CAMPO(xLgr), "xLgr", {"xLgr"}},
    {CAMPO(nro), "nro", {"nro"}},
    {CAMPO(xCpl), "xCpl", {"xCpl"}},
    {CAMPO(xBairro), "xBairro", {"xBairro"}},
    {CAMPO(cMun), "cMun", {"cMun"}, "0"},
    {CAMPO(xMun), "xMun", {"xMun"}},
    {CAMPO(UF), "UF", {"UF"}},
    {CAMPO(xNome), "", {"xNome"}},
    {CAMPO(CEP), "", {"CEP"}, "0"},
    {CAMPO(cPais), "", {"PaisCod", "cPais"}, "1058"},
    {CAMPO(xPais), "", {"Pais", "xPais"}, "BRASIL"},
    {CAMPO(fone), "", {"Fone"}},
    {CAMPO(Email), "", {"Email"}},
    {CAMPO(IE), "", {"IE"}},
};

// The long names are the older ones and take precedence: BaseICMS=100 beside vBC=90 gives a vBC of
// 100. The short names are what is written, so a file that is loaded and saved again moves to
// them. Keys such as vBC, vPIS and vCOFINS are also used by issqnTot for other members, which is
// why the ISSQN totals have a table apart.
const ChaveIni<TNFe> total[] = {
    {CAMPO(Total.ICMSTot.vBC), "vBC", {"BaseICMS", "vBC"}},
    {CAMPO(Total.ICMSTot.vICMS), "vICMS", {"ValorICMS", "vICMS"}},
    {CAMPO(Total.ICMSTot.vICMSDeson), "vICMSDeson", {"vICMSDeson"}},
    {CAMPO(Total.ICMSTot.vFCP), "vFCP", {"ValorFCP", "vFCP"}},
    {CAMPO(Total.ICMSTot.vICMSUFDest), "vICMSUFDest", {"vICMSUFDest"}},
    {CAMPO(Total.ICMSTot.vICMSUFRemet), "vICMSUFRemet", {"vICMSUFRemet"}},
    {CAMPO(Total.ICMSTot.vFCPUFDest), "vFCPUFDest", {"vFCPUFDest"}},
    {CAMPO(Total.ICMSTot.vBCST), "vBCST", {"BaseICMSSubstituicao", "vBCST"}},
    {CAMPO(Total.ICMSTot.vST), "vST", {"ValorICMSSubstituicao", "vST"}},
    {CAMPO(Total.ICMSTot.vFCPST), "vFCPST", {"ValorFCPST", "vFCPST"}},
    {CAMPO(Total.ICMSTot.vFCPSTRet), "vFCPSTRet", {"ValorFCPSTRet", "vFCPSTRet"}},
    {CAMPO(Total.ICMSTot.vProd), "vProd", {"ValorProduto", "vProd"}},
    {CAMPO(Total.ICMSTot.vFrete), "vFrete", {"ValorFrete", "vFrete"}},
    {CAMPO(Total.ICMSTot.vSeg), "vSeg", {"ValorSeguro", "vSeg"}},
    {CAMPO(Total.ICMSTot.vDesc), "vDesc", {"ValorDesconto", "vDesc"}},
    {CAMPO(Total.ICMSTot.vII), "vII", {"ValorII", "vII"}},
    {CAMPO(Total.ICMSTot.vIPI), "vIPI", {"ValorIPI", "vIPI"}},
    {CAMPO(Total.ICMSTot.vIPIDevol), "vIPIDevol", {"ValorIPIDevol", "vIPIDevol"}},
    {CAMPO(Total.ICMSTot.vPIS), "vPIS", {"ValorPIS", "vPIS"}},
    {CAMPO(Total.ICMSTot.vCOFINS), "vCOFINS", {"ValorCOFINS", "vCOFINS"}},
    {CAMPO(Total.ICMSTot.vOutro), "vOutro", {"ValorOutrasDespesas", "vOutro"}},
    {CAMPO(Total.ICMSTot.vNF), "vNF", {"ValorNota", "vNF"}},
    {CAMPO(Total.ICMSTot.vTotTrib), "vTotTrib", {"vTotTrib"}},
};

// The older names of the first five keys are those of the section [Total].
const ChaveIni<TNFe> issqnTot[] = {
    {CAMPO(Total.ISSQNtot.vServ), "vServ", {"[Total]ValorServicos", "vServ"}},
    {CAMPO(Total.ISSQNtot.vBC), "vBC", {"[Total]ValorBaseISS", "vBC"}},
    {CAMPO(Total.ISSQNtot.vISS), "vISS", {"[Total]ValorISSQN", "vISS"}},
    {CAMPO(Total.ISSQNtot.vPIS), "vPIS", {"[Total]ValorPISISS", "vPIS"}},
    {CAMPO(Total.ISSQNtot.vCOFINS), "vCOFINS", {"[Total]ValorCONFINSISS", "vCOFINS"}},
    {CAMPO(Total.ISSQNtot.dCompet), "dCompet", {"dCompet"}},
    {CAMPO(Total.ISSQNtot.vDeducao), "vDeducao", {"vDeducao"}},
    {CAMPO(Total.ISSQNtot.vOutro), "vOutro", {"vOutro"}},
    {CAMPO(Total.ISSQNtot.vDescIncond), "vDescIncond", {"vDescIncond"}},
    {CAMPO(Total.ISSQNtot.vDescCond), "vDescCond", {"vDescCond"}},
    {CAMPO(Total.ISSQNtot.vISSRet), "vISSRet", {"vISSRet"}},
    {CODIGO(Total.ISSQNtot.cRegTrib, RegTribISSQNToStr, StrToRegTribISSQN), "cRegTrib", {"cRegTrib"}, "1"},
};

// Withheld taxes have no older names: every key is both the one written and the one read, and
// equals the member's name.
const ChaveIni<TNFe> retTrib[] = {
    {CAMPO(Total.retTrib.vRetPIS), "vRetPIS", {"vRetPIS"}},
    {CAMPO(Total.retTrib.vRetCOFINS), "vRetCOFINS", {"vRetCOFINS"}},
    {CAMPO(Total.retTrib.vRetCSLL), "vRetCSLL", {"vRetCSLL"}},
    {CAMPO(Total.retTrib.vBCIRRF), "vBCIRRF", {"vBCIRRF"}},
    {CAMPO(Total.retTrib.vIRRF), "vIRRF", {"vIRRF"}},
    {CAMPO(Total.retTrib.vBCRetPrev), "vBCRetPrev", {"vBCRetPrev"}},
    {CAMPO(Total.retTrib.vRetPrev), "vRetPrev", {"vRetPrev"}},
};

// One flat section fills several groups of Transp: the freight mode, the carrier, the withheld
// ICMS and the vehicle. Similar keys must therefore be told apart: UF is the carrier's state and
// UFPlaca the vehicle's; Cidade is the name of the carrier's town, while CidadeCod is the town
// code of the withheld ICMS. The cMunFG here is that of retTransp and has nothing to do with
// Ide.cMunFG.
const ChaveIni<TNFe> transportador[] = {
    {CODIGO(Transp.modFrete, modFreteToStr, StrTomodFrete), "modFrete", {"FretePorConta", "modFrete"}, "0"},
    {CAMPO(Transp.Transporta.CNPJCPF), "CNPJCPF", {"CNPJCPF"}},
    {CAMPO(Transp.Transporta.xNome), "xNome", {"NomeRazao", "xNome"}},
    {CAMPO(Transp.Transporta.IE), "IE", {"IE"}},
    {CAMPO(Transp.Transporta.xEnder), "xEnder", {"Endereco", "xEnder"}},
    {CAMPO(Transp.Transporta.xMun), "xMun", {"Cidade", "xMun"}},
    {CAMPO(Transp.Transporta.UF), "UF", {"UF"}},
    {CAMPO(Transp.retTransp.vServ), "vServ", {"ValorServico", "vServ"}},
    {CAMPO(Transp.retTransp.vBCRet), "vBCRet", {"ValorBase", "vBCRet"}},
    {CAMPO(Transp.retTransp.pICMSRet), "pICMSRet", {"Aliquota", "pICMSRet"}},
    {CAMPO(Transp.retTransp.vICMSRet), "vICMSRet", {"Valor", "vICMSRet"}},
    {CAMPO(Transp.retTransp.CFOP), "CFOP", {"CFOP"}},
    {CAMPO(Transp.retTransp.cMunFG), "cMunFG", {"CidadeCod", "cMunFG"}, "0"},
    {CAMPO(Transp.veicTransp.placa), "Placa", {"Placa"}},
    {CAMPO(Transp.veicTransp.UF), "UFPlaca", {"UFPlaca"}},
    {CAMPO(Transp.veicTransp.RNTC), "RNTC", {"RNTC"}},
    {CAMPO(Transp.vagao), "vagao", {"vagao"}},
    {CAMPO(Transp.balsa), "balsa", {"balsa"}},
};

// A trailer has a section to itself, so its state can be plain UF, without the UFPlaca needed in
// the carrier's section.
const ChaveIni<TVeiculo> reboque[] = {
    {CAMPO(placa), "placa", {"placa"}},
    {CAMPO(UF), "UF", {"UF"}},
    {CAMPO(RNTC), "RNTC", {"RNTC"}},
};

// One item of the list of volumes. The quantity has kMantem where a default text would stand, and
// is the only row here that asks for the kEstrito form; the other rows use the usual treatment of
// their types.
const ChaveIni<TVolCollectionItem> volume[] = {
    {CAMPO(qVol), "qVol", {"Quantidade", "qVol"}, kMantem, kEstrito},
    {CAMPO(esp), "esp", {"Especie", "esp"}},
    {CAMPO(marca), "marca", {"Marca"}},
    {CAMPO(nVol), "nVol", {"Numeracao", "nVol"}},
    {CAMPO(pesoL), "pesoL", {"PesoLiquido", "pesoL"}},
    {CAMPO(pesoB), "pesoB", {"PesoBruto", "pesoB"}},
};

// A table of one row, so that seals go through the same mechanism as the larger list items.
const ChaveIni<TLacresCollectionItem> lacre[] = {
    {CAMPO(nLacre), "nLacre", {"nLacre"}},
};

// Numero and ValorDesconto are older names that other sections use as well, for the note's number
// or the total discount. They mean the invoice only because the lookup is made in this section.
const ChaveIni<TNFe> fatura[] = {
    {CAMPO(Cobr.Fat.nFat), "nFat", {"Numero", "nFat"}},
    {CAMPO(Cobr.Fat.vOrig), "vOrig", {"ValorOriginal", "vOrig"}},
    {CAMPO(Cobr.Fat.vDesc), "vDesc", {"ValorDesconto", "vDesc"}},
    {CAMPO(Cobr.Fat.vLiq), "vLiq", {"ValorLiquido", "vLiq"}},
};

// One instalment of the billing. Numero is again an older name shared with other sections, and
// here it means nDup. The due date is read and written in the kData form.
const ChaveIni<TDupCollectionItem> duplicata[] = {
    {CAMPO(nDup), "nDup", {"Numero", "nDup"}, kMantem},
    {CAMPO(dVenc), "dVenc", {"DataVencimento", "dVenc"}, "", kData},
    {CAMPO(vDup), "vDup", {"Valor", "vDup"}},
};

// The change (vTroco) belongs to the whole list; the algorithms place it.
const ChaveIni<TpagCollectionItem> pagamento[] = {
    {CODIGO(tPag, FormaPagamentoToStr, StrToFormaPagamento), "tPag", {"tpag"}, kMantem},
    {CAMPO(xPag), "xPag", {"xPag"}, "", {}, false, comDescricaoPagamento},
    {CAMPO(vPag), "vPag", {"vPag"}},
    {CODIGO(indPag, IndpagToStr, StrToIndpag), "indPag", {"indPag"}, "0"},
    {CODIGO(tpIntegra, tpIntegraToStr, StrTotpIntegra), "tpIntegra", {"tpIntegra"}},
    {CAMPO(CNPJ), "CNPJ", {"CNPJ"}},
    {CODIGO(tBand, BandeiraCartaoToStr, StrToBandeiraCartao), "tBand", {"tBand"}, "99"},
    {CAMPO(cAut), "cAut", {"cAut"}},
};

// Complemento is the older name of the free text infCpl here, whereas in the address tables the
// same key is the address complement xCpl.
const ChaveIni<TNFe> dadosAdicionais[] = {
    {CAMPO(InfAdic.infAdFisco), "infAdFisco", {"Fisco", "infAdFisco"}},
    {CAMPO(InfAdic.infCpl), "infCpl", {"Complemento", "infCpl"}},
};

// The item type is common to the taxpayer's and the tax authority's remarks, so the caller decides
// which list receives the item; nothing in the rows tells the two apart.
const ChaveIni<TObservacao> observacao[] = {
    {CAMPO(xCampo), "xCampo", {"Campo", "xCampo"}, kMantem},
    {CAMPO(xTexto), "xTexto", {"Texto", "xTexto"}},
};

// The process number has kMantem instead of a default text, while a missing indProc is read as
// code "0".
const ChaveIni<TprocRefCollectionItem> procRef[] = {
    {CAMPO(nProc), "nProc", {"nProc"}, kMantem},
    {CODIGO(indProc, indProcToStr, StrToindProc), "indProc", {"indProc"}, "0"},
};

// The array has the same name as the member it describes. The rows are not affected, since CAMPO
// expands to o.exporta and so looks the name up in the document; the same goes for compra, cana,
// infRespTec and procNFe.
const ChaveIni<TNFe> exporta[] = {
    {CAMPO(exporta.UFembarq), "UFembarq", {"UFembarq"}},
    {CAMPO(exporta.xLocEmbarq), "xLocEmbarq", {"xLocEmbarq"}},
    {CAMPO(exporta.UFSaidaPais), "UFSaidaPais", {"UFSaidaPais"}},
    {CAMPO(exporta.xLocExporta), "xLocExporta", {"xLocExporta"}},
    {CAMPO(exporta.xLocDespacho), "xLocDespacho", {"xLocDespacho"}},
};

// The keys are the member names, with no older alternatives.
const ChaveIni<TNFe> compra[] = {
    {CAMPO(compra.xNEmp), "xNEmp", {"xNEmp"}},
    {CAMPO(compra.xPed), "xPed", {"xPed"}},
    {CAMPO(compra.xCont), "xCont", {"xCont"}},
};

// Only the single values of the sugar cane group are here. Its daily deliveries and its deductions
// are lists, and their items have the tables forDia and deduc.
const ChaveIni<TNFe> cana[] = {
    {CAMPO(cana.safra), "safra", {"safra"}},
    {CAMPO(cana.ref), "ref", {"ref"}},
    {CAMPO(cana.qTotMes), "qTotMes", {"qTotMes"}},
    {CAMPO(cana.qTotAnt), "qTotAnt", {"qTotAnt"}},
    {CAMPO(cana.qTotGer), "qTotGer", {"qTotGer"}},
    {CAMPO(cana.vFor), "vFor", {"vFor"}},
    {CAMPO(cana.vTotDed), "vTotDed", {"vTotDed"}},
    {CAMPO(cana.vLiqFor), "vLiqFor", {"vLiqFor"}},
};

// The day is handled as qVol is in the volumes: kMantem for the default and kEstrito for the form.
// The quantity is an ordinary row.
const ChaveIni<TForDiaCollectionItem> forDia[] = {
    {CAMPO(dia), "dia", {"dia"}, kMantem, kEstrito},
    {CAMPO(qtde), "qtde", {"qtde"}},
};

// One deduction: the description has kMantem in place of a default, the amount does not.
const ChaveIni<TDeducCollectionItem> deduc[] = {
    {CAMPO(xDed), "xDed", {"xDed"}, kMantem},
    {CAMPO(vDed), "vDed", {"vDed"}},
};

const ChaveIni<TNFe> infRespTec[] = {
    {CAMPO(infRespTec.CNPJ), "", {"CNPJ"}},
    {CAMPO(infRespTec.xContato), "", {"xContato"}},
    {CAMPO(infRespTec.email), "", {"email"}},
    {CAMPO(infRespTec.fone), "", {"fone"}},
};

// No row names a key to read, so the authorization data can be shown in a file but never loaded
// from one through this table.
const ChaveIni<TNFe> procNFe[] = {
    {CODIGO(procNFe.tpAmb, TpAmbToStr, StrToTpAmb), "tpAmb", {}},
    {CAMPO(procNFe.verAplic), "verAplic", {}},
    {CAMPO(procNFe.chNFe), "chNFe", {}},
    {CAMPO(procNFe.dhRecbto), "dhRecbto", {}},
    {CAMPO(procNFe.nProt), "nProt", {}},
    {CAMPO(procNFe.digVal), "digVal", {}},
    {CAMPO(procNFe.cStat), "cStat", {}},
    {CAMPO(procNFe.xMotivo), "xMotivo", {}},
};

}  // namespace

// The arrays above are local to this file, and these are the names other files see. A const object
// at namespace scope has internal linkage unless it was declared extern before, so the
// declarations in the included header are what makes these linkable. They are defined after the
// arrays they are built from; keep that order, and add both a declaration and a definition for a
// new table.
const TabelaIni<TNFe> kChavesIdentificacao = identificacao;
const TabelaIni<TNFe> kChavesEmitente = emitente;
const TabelaIni<TNFe> kChavesAvulsa = avulsa;
const TabelaIni<TNFe> kChavesDestinatario = destinatario;
// The only table here for a TLocal: the caller passes the pickup or the delivery place.
const TabelaIni<TLocal> kChavesLocal = local;
const TabelaIni<TNFe> kChavesTotal = total;
const TabelaIni<TNFe> kChavesISSQNtot = issqnTot;
const TabelaIni<TNFe> kChavesretTrib = retTrib;
const TabelaIni<TNFe> kChavesTransportador = transportador;
const TabelaIni<TVeiculo> kChavesReboque = reboque;
const TabelaIni<TVolCollectionItem> kChavesVolume = volume;
const TabelaIni<TLacresCollectionItem> kChavesLacre = lacre;
const TabelaIni<TNFe> kChavesFatura = fatura;
const TabelaIni<TDupCollectionItem> kChavesDuplicata = duplicata;
const TabelaIni<TpagCollectionItem> kChavespag = pagamento;
const TabelaIni<TNFe> kChavesDadosAdicionais = dadosAdicionais;
const TabelaIni<TObservacao> kChavesObservacao = observacao;
const TabelaIni<TprocRefCollectionItem> kChavesprocRef = procRef;
const TabelaIni<TNFe> kChavesExporta = exporta;
const TabelaIni<TNFe> kChavesCompra = compra;
const TabelaIni<TNFe> kChavescana = cana;
const TabelaIni<TForDiaCollectionItem> kChavesforDia = forDia;
const TabelaIni<TDeducCollectionItem> kChavesdeduc = deduc;
const TabelaIni<TNFe> kChavesinfRespTec = infRespTec;
const TabelaIni<TNFe> kChavesprocNFe = procNFe;
// The span does not own the rows. It stays valid because tiposNFRef has static storage, and its
// length follows the array, so a new kind is picked up without a count to update.
const std::span<const TipoReferenciaIni> kTiposNFRef = tiposNFRef;

}  // namespace qvx

#undef CAMPO
#undef CODIGO
