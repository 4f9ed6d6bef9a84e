/*
 * Builds the text layout of the NF-e for one version as a single string of template lines.
 * CarregarLayoutTXT turns the version text into a bit, walks the table kModelos from top to bottom
 * and keeps the rows whose mask holds that bit. Each kept row is spelled out by linhaDoModelo and
 * appended by LoadLayout, which puts it in upper case and ends it with CR LF. Nothing is sorted or
 * cached: the order of the rows is the order of the output, and each call builds the string anew.
 * A version that is not in the list gives an empty string.
 */
#include "fiscal/nfe/xml/layout_txt.h"

#include <array>
#include <cstdint>

#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

// The versions that hold a template line.
enum Versao : std::uint8_t { k110 = 1, k200 = 2, k310 = 4, k400 = 8, kTodas = k110 | k200 | k310 | k400 };

// Closes each field name, so a name can be told from a longer one that begins with it: VBC¨ does
// not match inside VBCST¨. The character lies outside ASCII and may take more than one byte, so it
// is kept as a string and not as a char.
constexpr std::string_view kMarcaCampo = "¨";
// The record starts in this column, after the tag and its blanks.
constexpr std::size_t kColunaRegistro = 8;

// One template line: its tag, its record (for a line without places, the whole text after the
// tag), its fields in order as the published layouts spell them, and its versions.
struct Modelo {
    // Written in angle brackets at the start of the line. It is no unique key: in 4.00 the tag
    // B20a opens the lines of BA10, BA13 and BA14, one after the other.
    std::string_view tag;
    // Copied as it stands, bars included, so "A|4.00|^id^" already brings its own separators. The
    // record of a tag can change with the version: B14 has the record B14 up to 2.00 and BA03 from
    // 3.10 on.
    std::string_view registro;
    // Names parted by commas; blanks around a name are dropped. Where a list runs over several
    // literals the compiler joins them, so each piece but the last must end in a comma, or two
    // names would merge into one. Empty for a line without places.
    std::string_view campos;
    // A sum of Versao bits, kept as int because combining enumerators of an unscoped enum with |
    // gives an integer. k310 | k400 is 12, and kTodas is 15.
    int versoes;
};

// The four layouts, one row per distinct template line; within a tag the rows of a version
// stand in that version's order.
constexpr Modelo kModelos[] = {
    {"B", "NOTA FISCAL|1", "", k310 | k400},
    {"B01", "NOTA FISCAL|1", "", k110 | k200},
    {"B01", "A|1.10|^id^", "", k110},
    {"B01", "B", "cUF, cNF, NatOp, indPag, mod, serie, nNF, dEmi, dSaiEnt, tpNF, cMunFG, TpImp, "
                 "TpEmis, CDV, TpAmb, FinNFe, ProcEmi, VerProc", k110},
    {"B01", "A|2.00|^id^", "", k200},
    {"B01", "B", "cUF, cNF, NatOp, indPag, mod, serie, nNF, dEmi, dSaiEnt, hSaiEnt, tpNF, cMunFG, "
                 "TpImp, TpEmis, CDV, TpAmb, FinNFe, ProcEmi, VerProc, dhCont, xJust", k200},
    {"B01", "A|3.10|^id^", "", k310},
    {"B01", "B", "cUF, cNF, NatOp, indPag, mod, serie, nNF, dhEmi, dhSaiEnt, tpNF, idDest, cMunFG, "
                 "tpImp, tpEmis, CDV, tpAmb, finNFe, indFinal, indPres, procEmi, verProc, dhCont, xJust", k310},
    {"B01", "A|4.00|^id^", "", k400},
    {"B01", "B", "cUF, cNF, NatOp, mod, serie, nNF, dhEmi, dhSaiEnt, tpNF, idDest, cMunFG, tpImp, "
                 "tpEmis, CDV, tpAmb, finNFe, indFinal, indPres, procEmi, verProc, dhCont, xJust", k400},
    {"B12a", "B13", "refNFe", k110 | k200},
    {"B14", "B14", "cUF, AAMM, CNPJ, Mod, serie, nNF", k110 | k200},
    {"B20a", "B20a", "cUF, AAMM, IE, Mod, serie, nNF", k200},
    {"B20a", "B20d", "CNPJ", k200},
    {"B20a", "B20e", "CPF", k200},
    {"B12a", "B20i", "refCTe", k200},
    {"B20j", "B20j", "mod, nECF, nCOO", k200},
    {"B12a", "BA02", "refNFe", k310 | k400},
    {"B14", "BA03", "cUF, AAMM, CNPJ, Mod, serie, nNF", k310 | k400},
    {"B20a", "BA10", "cUF, AAMM, IE, Mod, serie, nNF, refCTe", k310 | k400},
    {"B20a", "BA13", "CNPJ", k310 | k400},
    {"B20a", "BA14", "CPF", k310 | k400},
    {"B20j", "BA20", "mod, nECF, nCOO", k310 | k400},
    {"C01", "C", "XNome, XFant, IE, IEST, IM, CNAE", k110},
    {"C01", "C", "XNome, XFant, IE, IEST, IM, CNAE, CRT", k200 | k310 | k400},
    {"C01", "C02", "CNPJ", kTodas},
    {"C01", "C02a", "CPF", kTodas},
    {"C05", "C05", "XLgr, Nro, xCpl, xBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone", kTodas},
    {"D01", "D", "CNPJ, XOrgao, Matr, XAgente, Fone, UF, NDAR, DEmi, VDAR, RepEmi, DPag", kTodas},
    {"E01", "E", "XNome, IE, ISUF", k110},
    {"E01", "E", "XNome, IE, ISUF, EMAIL", k200},
    {"E01", "E", "XNome, indIEDest, IE, ISUF, IM, EMAIL", k310 | k400},
    {"E01", "E02", "CNPJ", kTodas},
    {"E01", "E03", "CPF", kTodas},
    {"E01", "E03a", "idEstrangeiro", k310 | k400},
    {"E05", "E05", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone", kTodas},
    {"F01", "F", "CNPJ, XLgr, Nro, XCpl, XBairro, CMun, XMun, UF", k110},
    {"F01", "F", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF", k200 | k310},
    {"F01", "F", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone, Email, IE", k400},
    {"F01", "F02", "CNPJ", k200 | k310 | k400},
    {"F01", "F02a", "CPF", k200 | k310 | k400},
    {"F01", "F02b", "XNome", k400},
    {"G01", "G", "CNPJ, XLgr, Nro, XCpl, XBairro, CMun, XMun, UF", k110},
    {"G01", "G", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF", k200 | k310},
    {"G01", "G", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone, Email, IE", k400},
    {"G01", "G02", "CNPJ", k200 | k310 | k400},
    {"G01", "G02a", "CPF", k200 | k310 | k400},
    {"G01", "G02b", "XNome", k400},
    {"G01", "GA02", "CNPJ", k310 | k400},
    {"G01", "GA03", "CPF", k310 | k400},
    {"H01", "H", "NItem, InfAdProd", kTodas},
    {"I01", "I", "CProd, CEAN, XProd, NCM, EXTIPI, Genero, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, "
                 "UTrib, QTrib, VUnTrib, VFrete, VSeg, VDesc", k110},
    {"I01", "I", "CProd, CEAN, XProd, NCM, EXTIPI, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, "
                 "QTrib, VUnTrib, VFrete, VSeg, VDesc, VOutro, indTot, xPed, nItemPed, nFCI", k200 | k310},
    {"I01", "I", "CProd, CEAN, XProd, NCM, CEST, indEscala, CNPJFab, cBenef, EXTIPI, CFOP, UCom, QCom, "
                 "VUnCom, VProd, CEANTrib, UTrib, QTrib, VUnTrib, VFrete, VSeg, VDesc, VOutro, indTot, "
                 "xPed, nItemPed, nFCI", k400},
    {"I01", "I05a", "NVE", k310 | k400},
    {"I05c", "I05c", "CEST", k310},
    {"I05c", "I05c", "CEST, indEscala, CNPJFab", k400},
    {"I18", "I18", "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, CExportador", k110 | k200},
    {"I18", "I18", "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, tpViaTransp, vAFRMM, tpIntermedio, CNPJ, "
                   "UFTerceiro, CExportador", k310 | k400},
    {"I25", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI", k110 | k200},
    {"I25", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI, nDraw", k310 | k400},
    {"I50", "I50", "nDraw", k310 | k400},
    {"I52", "I52", "nRE, chNFe, qExport", k310 | k400},
    {"I80", "I80", "nLote, qLote, dFab, dVal, cAgreg", k400},
    {"J01", "J", "TpOp, Chassi, CCor, XCor, Pot, CM3, PesoL, PesoB, NSerie, TpComb, NMotor, CMKG, "
                 "Dist, RENAVAM, AnoMod, AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod", k110},
    {"J01", "J", "tpOp, chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, NSerie, TpComb, NMotor, CMT, "
                 "Dist, AnoMod, AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod, cCorDENATRAN, "
                 "lota, tpRest", k200},
    {"J01", "JA", "tpOp, chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, NSerie, TpComb, NMotor, CMT, "
                  "Dist, AnoMod, AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod, cCorDENATRAN, "
                  "lota, tpRest", k310 | k400},
    {"K01", "K", "NLote, QLote, DFab, DVal, VPMC", k110 | k200 | k310},
    {"K01", "K", "cProdANVISA, xMotivoIsencao, vPMC", k400},
    {"L00", "L", "TpArma, NSerie, NCano, Descr", k110 | k200},
    {"L01", "L01", "CProdANP, CODIF, QTemp", k110},
    {"L01", "L01", "CProdANP, CODIF, QTemp, UFCons", k200},
    {"L01", "L", "TpArma, NSerie, NCano, Descr", k310 | k400},
    {"L105", "L105", "QBCProd, VAliqProd, VCIDE", k110 | k200},
    {"L109", "L109", "VBCICMS, VICMS, VBCICMSST, VICMSST", k110 | k200},
    {"L114", "L114", "VBCICMSSTDest, VICMSSTDest", k110 | k200},
    {"L117", "L117", "VBCICMSSTCons, VICMSSTCons, UFCons", k110 | k200},
    {"L01", "LA", "CProdANP, PpMixGN, CODIF, QTemp, UFCons", k310},
    {"L01", "LA", "cProdANP, descANP, pGLP, pGNn, pGNi, vPart, CODIF, qTemp, UFCons", k400},
    {"L105", "LA07", "QBCProd, VAliqProd, VCIDE", k310 | k400},
    {"LA11", "LA11", "nBico, nBomba, nTanque, vEncIni, vEncFin", k400},
    {"LB", "LB", "nRECOPI", k310 | k400},
    {"M01", "M", "VTotTrib", kTodas},
    {"N01", "N", "", kTodas},
    {"N02", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS", k110 | k200 | k310},
    {"N02", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS, pFCP, vFCP", k400},
    {"N03", "N03", "Orig, CST, ModBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, "
                   "VICMSST", k110 | k200 | k310},
    {"N03", "N03", "Orig, CST, ModBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, "
                   "PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST", k400},
    {"N04", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS", k110 | k200},
    {"N04", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, VICMSDeson, MotDesICMS", k310},
    {"N04", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, VICMSDeson, MotDesICMS", k400},
    {"N05", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST", k110 | k200},
    {"N05", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, VICMSDeson, MotDesICMS", k310},
    {"N05", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, "
                   "vFCPST, VICMSDeson, MotDesICMS", k400},
    {"N06", "N06", "Orig, CST", k110 | k200},
    {"N06", "N06", "Orig, CST, vICMSDeson, MotDesICMS", k310 | k400},
    {"N07", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS", k110 | k200},
    {"N07", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMSOp, PDif, VICMSDif, VICMS", k310},
    {"N07", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMSOp, PDif, VICMSDif, VICMS, vBCFCP, pFCP, vFCP", k400},
    {"N08", "N08", "Orig, CST, VBCST, VICMSST", k110},
    {"N08", "N08", "Orig, CST, VBCSTRet, VICMSSTRet", k200 | k310},
    {"N08", "N08", "Orig, CST, VBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, "
                   "vFCPSTRet, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet", k400},
    {"N09", "N09", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, "
                   "PICMSST, VICMSST", k110 | k200},
    {"N09", "N09", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, "
                   "PICMSST, VICMSST, VICMSDeson, MotDesICMS", k310},
    {"N09", "N09", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, "
                   "PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS", k400},
    {"N10", "N10", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, "
                   "PICMSST, VICMSST", k110},
    {"N10", "N10", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, "
                   "PICMSST, VICMSST", k200},
    {"N10", "N10", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, "
                   "PICMSST, VICMSST, VICMSDeson, MotDesICMS", k310},
    {"N10", "N10", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, "
                   "PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS", k400},
    {"N10a", "N10a", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, "
                     "PICMSST, VICMSST, pBCOp, UFST", k200},
    {"N10a", "N10a", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, "
                     "PICMSST, VICMSST, pBCOp, UFST", k310 | k400},
    {"N10b", "N10b", "Orig, CST, vBCSTRet, vICMSSTRet, vBCSTDest, vICMSSTDest", k200 | k310},
    {"N10b", "N10b", "Orig, CST, vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, "
                     "vFCPSTRet, vBCSTDest, vICMSSTDest, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet", k400},
    {"N10c", "N10c", "Orig, CSOSN, pCredSN, vCredICMSSN", k200 | k310 | k400},
    {"N10d", "N10d", "Orig, CSOSN", k200 | k310 | k400},
    {"N10e", "N10e", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, pCredSN, "
                     "vCredICMSSN", k200 | k310},
    {"N10e", "N10e", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, "
                     "pFCPST, vFCPST, pCredSN, vCredICMSSN", k400},
    {"N10f", "N10f", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST", k200 | k310},
    {"N10f", "N10f", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, "
                     "pFCPST, vFCPST", k400},
    {"N10g", "N10g", "Orig, CSOSN, modBCST, vBCSTRet, vICMSSTRet", k200},
    {"N10g", "N10g", "Orig, CSOSN, vBCSTRet, vICMSSTRet", k310},
    {"N10g", "N10g", "Orig, CSOSN, vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, "
                     "vFCPSTRet, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet", k400},
    {"N10h", "N10h", "Orig, CSOSN, modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, "
                     "pICMSST, vICMSST, pCredSN, vCredICMSSN", k200 | k310},
    {"N10h", "N10h", "Orig, CSOSN, modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, "
                     "pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST, pCredSN, vCredICMSSN", k400},
    {"NA01", "NA", "vBCUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest, "
                 "vICMSUFDest, vICMSUFRemet", k310},
    {"NA01", "NA", "vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, "
                 "vFCPUFDest, vICMSUFDest, vICMSUFRemet", k400},
    {"O01", "O", "ClEnq, CNPJProd, CSelo, QSelo, CEnq", k110 | k200 | k310},
    {"O01", "O", "CNPJProd, CSelo, QSelo, CEnq", k400},
    {"O07", "O07", "CST, VIPI", kTodas},
    {"O07", "O10", "VBC, PIPI", k110 | k200},
    {"O07", "O11", "QUnid, VUnid", k110 | k200},
    {"O07", "O10", "VBC, PIPI, VIPI", k310 | k400},
    {"O07", "O11", "QUnid, VUnid, VIPI", k310 | k400},
    {"O08", "O08", "CST", kTodas},
    {"P01", "P", "VBC, VDespAdu, VII, VIOF", kTodas},
    {"Q01", "Q", "", kTodas},
    {"Q02", "Q02", "CST, VBC, PPIS, VPIS", kTodas},
    {"Q03", "Q03", "CST, QBCProd, VAliqProd, VPIS", kTodas},
    {"Q04", "Q04", "CST", kTodas},
    {"Q05", "Q05", "CST, VPIS", kTodas},
    {"Q05", "Q07", "VBC, PPIS", k110 | k200},
    {"Q05", "Q07", "VBC, PPIS, VPIS", k310 | k400},
    {"Q05", "Q10", "QBCProd, VAliqProd", kTodas},
    {"R01", "R", "VPIS", kTodas},
    {"R01", "R02", "VBC, PPIS", k110 | k200 | k310},
    {"R01", "R04", "QBCProd, VAliqProd", k110 | k200 | k310},
    {"R01", "R02", "VBC, PPIS, VPIS", k400},
    {"R01", "R04", "QBCProd, VAliqProd, VPIS", k400},
    {"S01", "S", "", kTodas},
    {"S02", "S02", "CST, VBC, PCOFINS, VCOFINS", kTodas},
    {"S03", "S03", "CST, QBCProd, VAliqProd, VCOFINS", kTodas},
    {"S04", "S04", "CST", kTodas},
    {"S05", "S05", "CST, VCOFINS", kTodas},
    {"S05", "S07", "VBC, PCOFINS", kTodas},
    {"S05", "S09", "QBCProd, VAliqProd", kTodas},
    {"T01", "T", "VCOFINS", kTodas},
    {"T01", "T02", "VBC, PCOFINS", kTodas},
    {"T01", "T04", "QBCProd, VAliqProd", kTodas},
    {"U01", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ", k110},
    {"U01", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ, CSitTrib", k200},
    {"U01", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ, VDeducao, VOutro, VDescIncond, VDescCond, "
                 "VISSRet, IndISS, CServico, CMun, CPais, NProcesso, IndIncentivo", k310 | k400},
    {"U50", "UA", "ImpostoDevol, PDevol, IPI, VIPIDevol", k310 | k400},
    {"W01", "W", "", kTodas},
    {"W02", "W02", "VBC, VICMS, VBCST, VST, VProd, VFrete, VSeg, VDesc, VII, VIPI, VPIS, VCOFINS, "
                   "VOutro, VNF, VTotTrib", k110 | k200},
    {"W02", "W02", "vBC, vICMS, vICMSDeson, vBCST, vST, vProd, vFrete, vSeg, vDesc, vII, vIPI, vPIS, "
                   "vCOFINS, vOutro, vNF, vTotTrib", k310},
    {"W02", "W02", "vBC, vICMS, vICMSDeson, vFCP, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vBCST, vST, "
                   "vFCPST, vFCPSTRet, vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, "
                   "vCOFINS, vOutro, vNF, vTotTrib", k400},
    {"W04c", "W04c", "vFCPUFDest", k310},
    {"W04e", "W04e", "vICMSUFDest", k310},
    {"W04g", "W04g", "vICMSUFRemet", k310},
    {"W17", "W17", "VServ, VBC, VISS, VPIS, VCOFINS", k110 | k200},
    {"W17", "W17", "VServ, VBC, VISS, VPIS, VCOFINS, dCompet, vDeducao, vOutro, vDescIncond, "
                   "vDescCond, vISSRet, cRegTrib", k310 | k400},
    {"W23", "W23", "VRetPIS, VRetCOFINS, VRetCSLL, VBCIRRF, VIRRF, VBCRetPrev, VRetPrev", kTodas},
    {"X01", "X", "ModFrete", kTodas},
    {"X03", "X03", "XNome, IE, XEnder, UF, XMun", k110 | k200},
    {"X03", "X03", "XNome, IE, XEnder, XMun, UF", k310 | k400},
    {"X03", "X04", "CNPJ", kTodas},
    {"X03", "X05", "CPF", kTodas},
    {"X11", "X11", "VServ, VBCRet, PICMSRet, VICMSRet, CFOP, CMunFG", kTodas},
    {"X18", "X18", "Placa, UF, RNTC", kTodas},
    {"X22", "X22", "Placa, UF, RNTC", k110 | k200},
    {"X22", "X22", "Placa, UF, RNTC, Vagao, Balsa", k310 | k400},
    {"X26", "X26", "QVol, Esp, Marca, NVol, PesoL, PesoB", kTodas},
    {"X33", "X33", "NLacre", k310 | k400},
    {"X33", "X33", "NLacre", k110 | k200},
    {"Y01", "Y", "", kTodas},
    {"Y02", "Y02", "NFat, VOrig, VDesc, VLiq", kTodas},
    {"Y07", "Y07", "NDup, DVenc, VDup", kTodas},
    {"YA01", "YA", "TPag, VPag, Card, CNPJ, TBand, CAut", k310},
    {"YA01a", "YA", "indPag, TPag, VPag, Card, CNPJ, TBand, CAut", k400},
    {"YA01", "YA09", "vTroco", k400},
    {"Z01", "Z", "InfAdFisco, InfCpl", kTodas},
    {"Z04", "Z04", "XCampo, XTexto", kTodas},
    {"Z07", "Z07", "XCampo, XTexto", k200 | k310 | k400},
    {"Z10", "Z10", "NProc, IndProc", kTodas},
    {"ZA01", "ZA", "UFEmbarq, XLocEmbarq", k110 | k200},
    {"ZB01", "ZB", "XNEmp, XPed, XCont", k110 | k200},
    {"ZA01", "ZA", "UFSaidaPais, XLocExporta, XLocDespacho", k310 | k400},
    {"ZB01", "ZB", "XNEmp, XPed, XCont", k310 | k400},
    {"ZC01", "ZB", "Safra, Ref, QTotMes, QTotAnt, QTotGer, VFor, VTotDed, VLiqFor", k310 | k400},
    {"ZC04", "ZC04", "Dia, Qtde", k310 | k400},
    {"ZC10", "ZC10", "XDed, VDed", k310 | k400},
    {"#081", "ZD01", "CNPJ, xContato, email, fone", k400},
    {"#081", "ZD07", "idCSRT, hashCSRT", k400},
};

// Spells out one row. Tag B14 with the fields "cUF, AAMM" would give B14 in angle brackets, three
// blanks and then B14|cUF¨|AAMM¨. Names keep the spelling of the table here; LoadLayout changes
// the case later.
std::string linhaDoModelo(const Modelo& modelo)
{
    // The brackets count towards the width, so a tag of three characters takes five columns and
    // one of five characters takes seven.
    std::string linha = "<" + std::string(modelo.tag) + ">";
    // Pads up to the record column, counted from 0. B14 takes 5 columns and gets 3 blanks, YA01a
    // takes 7 and gets 1. A tag of six characters or more would fill the 8 columns; the fallback
    // of one blank keeps it apart from the record, which then starts further right. The test also
    // keeps the unsigned subtraction from wrapping round.
    linha.append(linha.size() < kColunaRegistro ? kColunaRegistro - linha.size() : 1, ' ');
    // For a row without fields, such as N01 with the record N, the line ends here, because the
    // loop below does not run.
    linha += modelo.registro;
    // Works on a view that shrinks from the front, so the table itself is not touched and no list
    // of names is built. It ends when nothing is left after the last name.
    for (std::string_view campos = modelo.campos; !campos.empty();) {
        // The search finds npos at the last name, or at once when there is a single one, as in
        // "CNPJ".
        const std::size_t virgula = campos.find(',');
        // The bar goes before each name and not after it. It therefore also parts the record from
        // the first field, and the line ends in the mark and not in a bar.
        linha += '|';
        // With virgula equal to npos, substr takes all that is left, so the last name needs no
        // branch of its own. The trimming is needed because the lists put a blank after each
        // comma; without it the second name of "VBC, PPIS" would come out with a blank in front.
        linha += TrimView(campos.substr(0, virgula));
        // Follows each name, the last one too, so that a search for name and mark works anywhere
        // in the line.
        linha += kMarcaCampo;
        // The npos case must be tested first: npos + 1 wraps round to 0, so substr would return
        // the whole remainder and the loop would not end. Otherwise the comma is skipped; from
        // "VBC, PPIS" the view moves on to " PPIS", whose blank is trimmed in the next round.
        campos = virgula == std::string_view::npos ? std::string_view() : campos.substr(virgula + 1);
    }
    return linha;
}

// Gives the one bit that stands for the version, or 0 for a text that is not listed. A new version
// needs a new enumerator, an entry here and its bit in the rows that apply to it; kTodas has to
// take it in as well.
int versaoDoTexto(std::string_view versao)
{
    // The array size is fixed at 4 and has to grow with the list. The entries are constants, so
    // nothing is built at run time.
    constexpr std::array<std::pair<std::string_view, Versao>, 4> versoes{
        {{"1.10", k110}, {"2.00", k200}, {"3.10", k310}, {"4.00", k400}}};
    // Compares the whole text, so "4.00" is found while "4.0", "4" and "4,00" are not.
    for (const auto& [texto, bit] : versoes)
        if (versao == texto)
            return bit;
    // 0 shares no bit with a mask, so the caller then picks no row. An unknown version is not
    // reported in any other way.
    return 0;
}

}  // namespace

// Appends to layout and does not clear it, so the caller must hand in an empty string to start a
// new layout. Successive calls stack their lines in the order of the calls.
void LoadLayout(std::string& layout, std::string_view linha)
{
    // Evens out the mixed spelling of the table: VBC in the W02 row for 1.10 and vBC in the one
    // for 3.10 both end up as VBC. Whoever searches the layout has to use upper case, also for the
    // ^id^ of the A lines, which becomes ^ID^.
    layout += UpperCaseAscii(linha);
    // Each line gets its own end, the last one too, so a split at CR LF leaves an empty piece at
    // the end.
    layout += "\r\n";
}

// Puts the layout together for a version given as text, such as "3.10". The result belongs to the
// caller, and no state is kept between calls.
std::string CarregarLayoutTXT(std::string_view versao)
{
    // Worked out once, before the loop, so each row costs just one bit test. For "3.10" it is 4.
    const int bit = versaoDoTexto(versao);
    std::string layout;
    // The table order carries meaning: for 4.00 the first lines are those of B with NOTA FISCAL|1,
    // then B01 with A|4.00, then B01 with its fields. A row is taken when its mask shares the bit:
    // with 4 for "3.10", k310 | k400 gives 12 & 4 = 4 and is kept, while k110 | k200 gives 3 & 4 =
    // 0 and is passed over. A row moved within its tag changes the layout.
    for (const Modelo& modelo : kModelos)
        if (modelo.versoes & bit)
            LoadLayout(layout, linhaDoModelo(modelo));
    // Empty when no row matched, so a caller can tell an unknown version by that.
    return layout;
}

}  // namespace qvx
