// The item's ICMS group. One model object serves every ICMS situation; the inner group and its
// elements follow from the issuer's regime, the situation code, the layout version, the model
// and the values filled in. Each inner group is a list of blocks of rows (element, type,
// occurrence, condition), read in order against the layout's own tables; blocks that several
// groups share (the ST block, the FCP blocks, the relief pair) are written once. The
// conditions are the small functions below.

#include "fiscal/nfe/xml/grupo_icms.h"

#include <array>
#include <span>

#include "fiscal/core/pcn_conversao.h"

namespace qvx {
namespace {

// ---- Elements ---------------------------------------------------------------------------

enum class Elemento {
    // The position of each enumerator is its index into kNomes, so both lists must change together
    // and in the same place. For example, vBC is the third enumerator, index 2, and kNomes[2]
    // holds "vBC". An enumerator added here also needs a case in valorDe, and the written-out
    // array size of 39 must grow with it.
    modBC, pRedBC, vBC, pICMS, vICMSOp, pDif, vICMSDif, vICMS, vBCFCP, pFCP, vFCP,
    modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST, UFST, pBCOp,
    vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet,
    vICMSDeson, motDesICMS, pCredSN, vCredICMSSN, vBCSTDest, vICMSSTDest,
    pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet,
};

// The tag becomes the XML element name. The description goes with it to the generator unless the
// row carries its own, as some rows of kICMSST do.
struct NomeElemento {
    std::string_view tag;
    std::string_view descricao;
};

// In the order of Elemento.
constexpr std::array<NomeElemento, 39> kNomes{{
    {"modBC", "Modalidade de determinação da BC do ICMS"},
    {"pRedBC", "Percentual da Redução de BC"},
    {"vBC", "Valor da BC do ICMS"},
    {"pICMS", "Alíquota do imposto"},
    {"vICMSOp", "Valor do ICMS"},
    {"pDif", "Alíquota do imposto"},
    {"vICMSDif", "Valor do ICMS"},
    {"vICMS", "Valor do ICMS"},
    {"vBCFCP", "Valor da Base de Cálculo do FCP"},
    {"pFCP", "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCP", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"modBCST", "Modalidade de determinação da BC do ICMS ST"},
    {"pMVAST", "Percentual da margem de valor Adicionado do ICMS ST"},
    {"pRedBCST", "Percentual da Redução de BC do ICMS ST"},
    {"vBCST", "Valor da BC do ICMS ST"},
    {"pICMSST", "Alíquota do imposto do ICMS ST"},
    {"vICMSST", "Valor do ICMS Substituição Tributaria"},
    {"vBCFCPST", "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPST", "Percentual do FCP retido por Substituição Tributária"},
    {"vFCPST", "Valor do FCP retido por Substituição Tributária"},
    {"UFST", "UF para qual é devido o ICMS ST"},
    {"pBCOp", "Percentual da BC operação própria"},
    {"vBCSTRet", "Valor da BC do ICMS ST Retido"},
    {"pST", "Alíquota suportada pelo Consumidor Final"},
    {"vICMSSubstituto", "Valor do ICMS Substituto"},
    {"vICMSSTRet", "Valor do ICMS Substituição Tributaria Retido"},
    {"vBCFCPSTRet", "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPSTRet", "Percentual do FCP retido anteriormente por Substituição Tributária"},
    {"vFCPSTRet", "Valor do FCP retido por Substituição Tributária"},
    {"vICMSDeson", "Valor do ICMS Desoneração"},
    {"motDesICMS", "Motivo da desoneração do ICMS"},
    {"pCredSN", "Alíquota aplicável de cálculo do crédito (Simples Nacional)."},
    {"vCredICMSSN",
     "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)"},
    {"vBCSTDest", "BC do ICMS ST da UF de destino"},
    {"vICMSSTDest", "BC do ICMS ST da UF de destino"},
    {"pRedBCEfet", "Percentual de redução da base de cálculo efetiva"},
    {"vBCEfet", "Valor da base de cálculo efetiva"},
    {"pICMSEfet", "Alíquota do ICMS efetiva"},
    {"vICMSEfet", "Valor do ICMS efetivo"},
}};

// Turns the element named by a row into its value in the model, so the tables can stay constant
// data that never touches a TICMS. modBC, modBCST and motDesICMS are enumerations and pass through
// their converters to text; the others go out as the model holds them. The type a row declares
// must suit what comes back here: a Taxa row has its value taken out as an Amount in
// escreverLinha.
ValorCampo valorDe(const TICMS& c, Elemento e)
{
    switch (e) {
    case Elemento::modBC: return modBCToStr(c.modBC);
    case Elemento::pRedBC: return c.pRedBC;
    case Elemento::vBC: return c.vBC;
    case Elemento::pICMS: return c.pICMS;
    case Elemento::vICMSOp: return c.vICMSOp;
    case Elemento::pDif: return c.pDif;
    case Elemento::vICMSDif: return c.vICMSDif;
    case Elemento::vICMS: return c.vICMS;
    case Elemento::vBCFCP: return c.vBCFCP;
    case Elemento::pFCP: return c.pFCP;
    case Elemento::vFCP: return c.vFCP;
    case Elemento::modBCST: return modBCSTToStr(c.modBCST);
    case Elemento::pMVAST: return c.pMVAST;
    case Elemento::pRedBCST: return c.pRedBCST;
    case Elemento::vBCST: return c.vBCST;
    case Elemento::pICMSST: return c.pICMSST;
    case Elemento::vICMSST: return c.vICMSST;
    case Elemento::vBCFCPST: return c.vBCFCPST;
    case Elemento::pFCPST: return c.pFCPST;
    case Elemento::vFCPST: return c.vFCPST;
    case Elemento::UFST: return c.UFST;
    case Elemento::pBCOp: return c.pBCOp;
    case Elemento::vBCSTRet: return c.vBCSTRet;
    case Elemento::pST: return c.pST;
    case Elemento::vICMSSubstituto: return c.vICMSSubstituto;
    case Elemento::vICMSSTRet: return c.vICMSSTRet;
    case Elemento::vBCFCPSTRet: return c.vBCFCPSTRet;
    case Elemento::pFCPSTRet: return c.pFCPSTRet;
    case Elemento::vFCPSTRet: return c.vFCPSTRet;
    case Elemento::vICMSDeson: return c.vICMSDeson;
    case Elemento::motDesICMS: return motDesICMSToStr(c.motDesICMS);
    case Elemento::pCredSN: return c.pCredSN;
    case Elemento::vCredICMSSN: return c.vCredICMSSN;
    case Elemento::vBCSTDest: return c.vBCSTDest;
    case Elemento::vICMSSTDest: return c.vICMSSTDest;
    case Elemento::pRedBCEfet: return c.pRedBCEfet;
    case Elemento::vBCEfet: return c.vBCEfet;
    case Elemento::pICMSEfet: return c.pICMSEfet;
    case Elemento::vICMSEfet: return c.vICMSEfet;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enumeration switches can report an element left without a case.
    return {};
}

// ---- Conditions -------------------------------------------------------------------------

struct Situacao {
    // Held by reference, so a Situacao must not outlive the item it was built from. escreverBlocos
    // builds one on its stack for each group.
    const TICMS& icms;
    double v;
    bool retidoSTAplica;  // not to a final consumer, and model 55
};

using Condicao = bool (*)(const Situacao&);

// One positive member opens the whole block. With pFCP at 2 and the other two at zero the result
// is true, and rows with occurrence 1 then write all three elements, while rows with occurrence 0
// write only the non-zero one.
bool blocoFCP(const TICMS& c) { return positivo(c.vBCFCP) || positivo(c.pFCP) || positivo(c.vFCP); }
bool blocoFCPST(const TICMS& c) { return positivo(c.vBCFCPST) || positivo(c.pFCPST) || positivo(c.vFCPST); }
bool blocoFCPRetido(const TICMS& c)
{
    // Carries no version test, because the repass group uses it at every layout version through
    // fcpRetido. Groups that need 4.00 go through fcpRetido400.
    return positivo(c.vBCFCPSTRet) || positivo(c.pFCPSTRet) || positivo(c.vFCPSTRet);
}
bool blocoEfetivo(const TICMS& c)
{
    // The four effective values stand or fall together: one positive member makes the condition
    // true for each of their rows.
    return positivo(c.pRedBCEfet) || positivo(c.vBCEfet) || positivo(c.pICMSEfet) || positivo(c.vICMSEfet);
}
bool particao(const TICMS& c, TpcnCSTIcms membroParticao)
{
    // Any of the three signs is enough, so an item whose CST is the plain cst10 or cst90 also gets
    // the partition rows when UFST is filled or pBCOp is not zero. The partition member gets them
    // even with both fields empty.
    return !c.UFST.empty() || !c.pBCOp.isZero() || c.CST == membroParticao;
}

bool sempre(const Situacao&) { return true; }
bool desde400(const Situacao& s) { return s.v >= 4.00; }
// Looks at the rate and the value but not at the base, since ICMS00 has no vBCFCP row. An item
// with only vBCFCP filled therefore writes no FCP element in that group.
bool fcp00(const Situacao& s) { return s.v >= 4.00 && (positivo(s.icms.pFCP) || positivo(s.icms.vFCP)); }
bool fcp400(const Situacao& s) { return s.v >= 4.00 && blocoFCP(s.icms); }
bool fcpST400(const Situacao& s) { return s.v >= 4.00 && blocoFCPST(s.icms); }
bool fcpRetido400(const Situacao& s) { return s.v >= 4.00 && blocoFCPRetido(s.icms); }
bool fcpRetido(const Situacao& s) { return blocoFCPRetido(s.icms); }
bool efetivo400(const Situacao& s) { return s.v >= 4.00 && blocoEfetivo(s.icms); }
bool efetivo(const Situacao& s) { return blocoEfetivo(s.icms); }
bool particao10(const Situacao& s) { return particao(s.icms, cstPart10); }
bool particao90(const Situacao& s) { return particao(s.icms, cstPart90); }
// The relieved value alone decides, for the reason as well: motDesICMS is not written when
// vICMSDeson is zero, whatever reason the model holds.
bool desoneracao310(const Situacao& s) { return s.v >= 3.10 && positivo(s.icms.vICMSDeson); }
bool desoneracao300(const Situacao& s) { return s.v >= 3.00 && positivo(s.icms.vICMSDeson); }
// The rows of ICMS90 also serve cstPart90. The CST test keeps the relief pair out of the partition
// group.
bool desoneracao90(const Situacao& s) { return s.icms.CST == cst90 && desoneracao310(s); }
bool antes310(const Situacao& s) { return s.v < 3.10; }
// Below 3.10 the relieved amount is held in vICMS, so that field decides whether a reason is
// written.
bool motivoAntes310(const Situacao& s) { return s.v < 3.10 && positivo(s.icms.vICMS); }
bool modBCInformado(const Situacao& s) { return s.icms.modBC != dbiNenhum; }
bool antes200(const Situacao& s) { return s.v < 2.00; }
// From 2.00 on the retained-ST rows depend on the consumer and the model, not on the amounts, so
// with occurrence 1 they are written even when the amounts are zero.
bool retidoST(const Situacao& s) { return s.v >= 2.00 && s.retidoSTAplica; }
bool retidoST400(const Situacao& s) { return s.v >= 4.00 && s.retidoSTAplica; }
// A document read keeps the retained-ST fields it stated and gets none it left out.
bool retidoSN(const Situacao& s)
{
    // The consumer and model rule is handed over as occurrence 1 or 0, next to what was recorded
    // about presence on reading. Only a result of exactly 1 opens the rows.
    return OcorrenciaLida(s.icms.retidoSTPresenca, s.retidoSTAplica ? 1 : 0) == 1;
}
bool retidoSN400(const Situacao& s) { return s.v >= 4.00 && retidoSN(s); }
// The rate does not count: with pICMS at 18 but base and value both zero, no row of the own ICMS
// is written.
bool icmsProprio(const Situacao& s) { return positivo(s.icms.vBC) || positivo(s.icms.vICMS); }
bool icmsST(const Situacao& s) { return positivo(s.icms.vBCST) || positivo(s.icms.vICMSST); }
// Only the rate is tested. A vCredICMSSN filled without pCredSN leaves both credit rows out of
// ICMSSN900.
bool creditoSN(const Situacao& s) { return positivo(s.icms.pCredSN); }
// ICMS60 from 2.00 on: the retained-FCP and effective blocks do not depend on the model test.
bool fcpRetido60(const Situacao& s) { return s.v >= 2.00 && fcpRetido400(s); }
// The stricter bound decides: efetivo400 asks for 4.00, so a 3.10 document gets no effective rows
// in ICMS60.
bool efetivo60(const Situacao& s) { return s.v >= 2.00 && efetivo400(s); }

// ---- Rows -------------------------------------------------------------------------------

enum class Tipo { Texto, Valor, Taxa, TaxaFixa };  // Valor: tcDe2 1-15; TaxaFixa: tcDe2 1-5
// Lies outside the ordinary occurrences 0 and 1, so it cannot be mistaken for one. escreverLinha
// replaces it with the result of ocorrenciasVICMSSubstituto before calling the generator.
constexpr int F = -1;                              // the forced occurrence

// The helpers below fill this aggregate by position, so reordering its members means changing each
// of them.
struct Linha {
    std::string_view id;
    Elemento elemento;
    Tipo tipo;
    int min;  // of texts
    int max;
    int ocorrencias;  // 1, 0 or F
    // Called without a null check, so every row needs a function here; sempre serves the rows that
    // have no condition.
    Condicao quando;
    std::string_view descricao = {};  // where the group's own differs from the element's
};

// The occurrence comes last here, unlike in the other helpers, because nearly all text rows take
// the default of 1.
constexpr Linha txt(std::string_view id, Elemento e, int min, int max, Condicao quando, int occ = 1)
{
    return {id, e, Tipo::Texto, min, max, occ, quando};
}
// The 1 and 15 only fill the row. escreverLinha passes its own literals for this type, so a change
// of length has to be made there.
constexpr Linha val(std::string_view id, Elemento e, int occ, Condicao quando, std::string_view descricao = {})
{
    return {id, e, Tipo::Valor, 1, 15, occ, quando, descricao};
}
// The lengths are zero because wTaxa takes none.
constexpr Linha taxa(std::string_view id, Elemento e, int occ, Condicao quando, std::string_view descricao = {})
{
    return {id, e, Tipo::Taxa, 0, 0, occ, quando, descricao};
}
// For percentages that keep two decimals whatever the layout, instead of leaving the format to
// wTaxa. It takes no description, so the element's own from kNomes is used.
constexpr Linha taxaFixa(std::string_view id, Elemento e, int occ, Condicao quando)
{
    return {id, e, Tipo::TaxaFixa, 1, 5, occ, quando};
}

using E = Elemento;
using Bloco = std::span<const Linha>;

// Blocks that several groups share, in the order the groups write them.

// modBC, pRedBC, vBC, pICMS, vICMS (ICMS20, ICMS70).
constexpr Linha kProprioComReducao[] = {
    txt("N13", E::modBC, 1, 1, sempre),
    taxa("N14", E::pRedBC, 1, sempre),
    val("N15", E::vBC, 1, sempre),
    taxa("N16", E::pICMS, 1, sempre),
    val("N17", E::vICMS, 1, sempre),
};
// The three rows share one condition and occurrence 1, so the block appears whole or not at all.
// Giving one row a different condition would break that.
constexpr Linha kFCP400[] = {
    val("N17a", E::vBCFCP, 1, fcp400),
    taxa("N17b", E::pFCP, 1, fcp400),
    val("N17c", E::vFCP, 1, fcp400),
};
// The tax-substitution block, always written.
constexpr Linha kST[] = {
    txt("N18", E::modBCST, 1, 1, sempre),
    taxa("N19", E::pMVAST, 0, sempre),
    taxa("N20", E::pRedBCST, 0, sempre),
    val("N21", E::vBCST, 1, sempre),
    taxa("N22", E::pICMSST, 1, sempre),
    val("N23", E::vICMSST, 1, sempre),
};
// Complete once any member is positive: a document at 4.00 with only vFCPST filled still writes
// the base and the rate.
constexpr Linha kFCPST400[] = {
    val("N23a", E::vBCFCPST, 1, fcpST400),
    taxa("N23b", E::pFCPST, 1, fcpST400),
    val("N23d", E::vFCPST, 1, fcpST400),
};
// The same with only the non-zero members (ICMS90, ICMSSN201).
constexpr Linha kFCPST400Opcional[] = {
    val("N23a", E::vBCFCPST, 0, fcpST400),
    taxa("N23b", E::pFCPST, 0, fcpST400),
    val("N23d", E::vFCPST, 0, fcpST400),
};
constexpr Linha kDesoneracao310[] = {
    val("N27a", E::vICMSDeson, 1, desoneracao310),
    txt("N28", E::motDesICMS, 1, 2, desoneracao310),
};
// Own ICMS only when a base or a value is filled (ICMS90, ICMSSN900).
constexpr Linha kProprioSeInformado[] = {
    txt("N13", E::modBC, 1, 1, icmsProprio),
    val("N15", E::vBC, 1, icmsProprio),
    taxa("N14", E::pRedBC, 0, icmsProprio),
    taxa("N16", E::pICMS, 1, icmsProprio),
    val("N17", E::vICMS, 1, icmsProprio),
};
// Has no condition, so ICMSSN101 and ICMSSN201 write both elements even at zero. ICMSSN900 uses
// kCredito900 instead.
constexpr Linha kCreditoSN[] = {
    taxa("N29", E::pCredSN, 1, sempre),
    val("N30", E::vCredICMSSN, 1, sempre),
};

// Rows of one group only.

constexpr Linha kICMS00[] = {
    txt("N13", E::modBC, 1, 1, sempre),  val("N15", E::vBC, 1, sempre),     taxa("N16", E::pICMS, 1, sempre),
    val("N17", E::vICMS, 1, sempre),     taxa("N17b", E::pFCP, 1, fcp00),   val("N17c", E::vFCP, 1, fcp00),
};
// ICMS10 and ICMSPart of cstPart10: pRedBC (two decimals) only with the partition.
constexpr Linha kProprio10[] = {
    txt("N13", E::modBC, 1, 1, sempre),
    val("N15", E::vBC, 1, sempre),
    taxaFixa("N14", E::pRedBC, 0, particao10),
    taxa("N16", E::pICMS, 1, sempre),
    val("N17", E::vICMS, 1, sempre),
};
// N25 stands before N24 on purpose: the XML follows the order of the rows, not that of the ids,
// and the schema wants pBCOp before UFST.
constexpr Linha kParticao10[] = {
    taxa("N25", E::pBCOp, 1, particao10),
    txt("N24", E::UFST, 2, 2, particao10),
};
// Below 3.10 the relieved ICMS travels in vICMS, from 3.10 on in vICMSDeson.
constexpr Linha kICMS40[] = {
    val("N17", E::vICMS, 0, antes310),
    txt("N28", E::motDesICMS, 1, 1, motivoAntes310, 0),
    val("N13a", E::vICMSDeson, 1, desoneracao310),
    txt("N13b", E::motDesICMS, 1, 2, desoneracao310),
};
// Only modBC is optional here, left out when the model holds dbiNenhum. The deferral rows have no
// version test and occurrence 1, so zeros are written too.
constexpr Linha kICMS51[] = {
    txt("N13", E::modBC, 1, 1, modBCInformado),
    taxa("N14", E::pRedBC, 1, sempre),
    val("N15", E::vBC, 1, sempre),
    taxa("N16", E::pICMS, 1, sempre),
    val("N16a", E::vICMSOp, 1, sempre),
    taxa("N16b", E::pDif, 1, sempre),
    val("N16c", E::vICMSDif, 1, sempre),
    val("N17", E::vICMS, 1, sempre),
};
// One list covers three ranges of layouts. Below 2.00 it writes vBCST and vICMSST; from 2.00 on
// vBCSTRet and vICMSSTRet take their place, and 4.00 adds pST and vICMSSubstituto. For example,
// 3.10 with model 55 and a buyer who is not a final consumer gives N26 and N27 only. At 4.00 with
// model 65 the retained-ST rows drop out, and only the FCP and effective rows with a positive
// member in their block remain.
constexpr Linha kICMS60[] = {
    val("N21", E::vBCST, 1, antes200),
    val("N23", E::vICMSST, 1, antes200),
    val("N26", E::vBCSTRet, 1, retidoST),
    taxa("N26a", E::pST, 1, retidoST400),
    val("N26b", E::vICMSSubstituto, F, retidoST400),
    val("N27", E::vICMSSTRet, 1, retidoST),
    val("N23a", E::vBCFCPSTRet, 1, fcpRetido60),
    taxa("N27b", E::pFCPSTRet, 1, fcpRetido60),
    val("N27d", E::vFCPSTRet, 1, fcpRetido60),
    taxa("N34", E::pRedBCEfet, 1, efetivo60),
    val("N35", E::vBCEfet, 1, efetivo60),
    taxa("N36", E::pICMSEfet, 1, efetivo60),
    val("N37", E::vICMSEfet, 1, efetivo60),
};
// A 3.00 document carries the relief here, unlike the other groups.
constexpr Linha kDesoneracao70[] = {
    val("N27a", E::vICMSDeson, 1, desoneracao300),
    txt("N28", E::motDesICMS, 1, 2, desoneracao300),
};
// ICMS90 and ICMSPart of cstPart90, after the own ICMS.
constexpr Linha kFCP90[] = {
    val("N17a", E::vBCFCP, 0, fcp400),
    taxa("N17b", E::pFCP, 0, fcp400),
    val("N17c", E::vFCP, 0, fcp400),
};
// Unlike kST, the whole block disappears when neither vBCST nor vICMSST is positive. pMVAST is
// written with fixed decimals here, which is why ICMSSN900 has a list of its own.
constexpr Linha kST90[] = {
    txt("N18", E::modBCST, 1, 1, icmsST),
    taxaFixa("N19", E::pMVAST, 0, icmsST),
    taxa("N20", E::pRedBCST, 0, icmsST),
    val("N21", E::vBCST, 1, icmsST),
    taxa("N22", E::pICMSST, 1, icmsST),
    val("N23", E::vICMSST, 1, icmsST),
};
// The relief comes before the partition, and the two do not exclude each other: a cst90 item with
// relief and a filled UFST writes all four rows.
constexpr Linha kFim90[] = {
    val("N27a", E::vICMSDeson, 1, desoneracao90),
    txt("N28", E::motDesICMS, 1, 2, desoneracao90),
    taxa("N25", E::pBCOp, 1, particao90),
    txt("N24", E::UFST, 2, 2, particao90),
};
// The repass group (cstRep41, cstRep60).
constexpr Linha kICMSST[] = {
    val("N26", E::vBCSTRet, 1, sempre, "BC do ICMS ST retido"),
    taxa("N26a", E::pST, F, desde400),
    val("N26b", E::vICMSSubstituto, F, desde400),
    val("N27", E::vICMSSTRet, 1, sempre),
    val("N27a", E::vBCFCPSTRet, 0, fcpRetido, "Valor da Base de Cálculo do FCP"),
    taxa("N27b", E::pFCPSTRet, 0, fcpRetido, "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"),
    val("N27c", E::vFCPSTRet, 0, fcpRetido, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"),
    val("N31", E::vBCSTDest, 1, sempre),
    val("N32", E::vICMSSTDest, 1, sempre),
    taxa("N34", E::pRedBCEfet, 1, efetivo),
    val("N35", E::vBCEfet, 1, efetivo),
    taxa("N36", E::pICMSEfet, 1, efetivo),
    val("N37", E::vICMSEfet, 1, efetivo),
};
// Differs from ICMS60 in asking retidoSN, so what a document stated when it was read counts. The
// retained-FCP and effective rows ignore that test and depend on 4.00 and their own amounts.
constexpr Linha kICMSSN500[] = {
    val("N26", E::vBCSTRet, 1, retidoSN),
    taxa("N26.1", E::pST, 1, retidoSN400),
    val("N26b", E::vICMSSubstituto, F, retidoSN400),
    val("N27", E::vICMSSTRet, 1, retidoSN),
    val("N27a", E::vBCFCPSTRet, 1, fcpRetido400),
    taxa("N27b", E::pFCPSTRet, 1, fcpRetido400),
    val("N27d", E::vFCPSTRet, 1, fcpRetido400),
    taxa("N34", E::pRedBCEfet, 1, efetivo400),
    val("N35", E::vBCEfet, 1, efetivo400),
    taxa("N36", E::pICMSEfet, 1, efetivo400),
    val("N37", E::vICMSEfet, 1, efetivo400),
};
// The same conditions as kST90, but pMVAST goes through wTaxa like the other rates.
constexpr Linha kST900[] = {
    txt("N18", E::modBCST, 1, 1, icmsST),
    taxa("N19", E::pMVAST, 0, icmsST),
    taxa("N20", E::pRedBCST, 0, icmsST),
    val("N21", E::vBCST, 1, icmsST),
    taxa("N22", E::pICMSST, 1, icmsST),
    val("N23", E::vICMSST, 1, icmsST),
};
// Both rows depend on the rate, so a positive pCredSN writes vCredICMSSN even when it is zero.
constexpr Linha kCredito900[] = {
    taxa("N29", E::pCredSN, 1, creditoSN),
    val("N30", E::vCredICMSSN, 1, creditoSN),
};

// ---- Groups: their blocks in order ------------------------------------------------------

constexpr Bloco kGrupo00[] = {kICMS00};
// The partition shows up in two places, as pRedBC within kProprio10 and as the closing block. Both
// ask particao10, so they cannot disagree.
constexpr Bloco kGrupo10[] = {kProprio10, kFCP400, kST, kFCPST400, kParticao10};
constexpr Bloco kGrupo20[] = {kProprioComReducao, kFCP400, kDesoneracao310};
// No own-ICMS block: this group holds only substitution and relief.
constexpr Bloco kGrupo30[] = {kST, kFCPST400, kDesoneracao310};
constexpr Bloco kGrupo40[] = {kICMS40};
constexpr Bloco kGrupo51[] = {kICMS51, kFCP400};
constexpr Bloco kGrupo60[] = {kICMS60};
constexpr Bloco kGrupo70[] = {kProprioComReducao, kFCP400, kST, kFCPST400, kDesoneracao70};
// Every block here is conditional, so an item with no amounts, no UFST and no pBCOp leaves ICMS90
// with only orig and CST.
constexpr Bloco kGrupo90[] = {kProprioSeInformado, kFCP90, kST90, kFCPST400Opcional, kFim90};
constexpr Bloco kGrupoST[] = {kICMSST};
constexpr Bloco kGrupoSN101[] = {kCreditoSN};
// The FCP-ST members at zero are left out here, whereas ICMSSN202 writes all three once one is
// positive.
constexpr Bloco kGrupoSN201[] = {kST, kFCPST400Opcional, kCreditoSN};
constexpr Bloco kGrupoSN202[] = {kST, kFCPST400};
constexpr Bloco kGrupoSN500[] = {kICMSSN500};
constexpr Bloco kGrupoSN900[] = {kProprioSeInformado, kST900, kFCPST400, kCredito900};

// ---- Groups -----------------------------------------------------------------------------

// The rows of the normal-regime group of a CST. Members without a branch of their own
// (cst45, cst80, cst81, cstVazio, cstICMSOutraUF, cstICMSSN) hold orig and CST only.
std::span<const Bloco> blocosCST(TpcnCSTIcms cst)
{
    // The choice rests on the CST alone; the layout version acts later, through the conditions of
    // the rows. cstRep60 therefore takes the repass rows at every version, although BuscaTag names
    // its group ICMS60 below 4.00. A new CST needs a branch both here and in BuscaTag.
    switch (cst) {
    case cst00: return kGrupo00;
    case cst10:
    case cstPart10: return kGrupo10;
    case cst20: return kGrupo20;
    case cst30: return kGrupo30;
    case cst40:
    case cst41:
    // The three share one group name and one list; only the CST element written before the rows
    // tells them apart.
    case cst50: return kGrupo40;
    case cst51: return kGrupo51;
    case cst60: return kGrupo60;
    case cst70: return kGrupo70;
    case cst90:
    case cstPart90: return kGrupo90;
    case cstRep41:
    case cstRep60: return kGrupoST;
    default: return {};
    }
}

std::span<const Bloco> blocosCSOSN(TpcnCSOSNIcms csosn)
{
    switch (csosn) {
    case csosn101: return kGrupoSN101;
    case csosn201: return kGrupoSN201;
    case csosn202:
    case csosn203: return kGrupoSN202;
    case csosn500: return kGrupoSN500;
    case csosn900: return kGrupoSN900;
    default: return {};  // ICMSSN102 and ICMSSN hold orig and CSOSN only
    }
}

// Resolves the rows marked F, which include pST in the repass group as well as vICMSSubstituto. A
// result of 1 writes the element even at zero, and 0 only when it has a value. With
// fgtSomenteProducao, a zero is written when tpAmb is taProducao and left out when it is
// taHomologacao.
int ocorrenciasVICMSSubstituto(const TNFeW& w)
{
    switch (w.Opcoes.ForcarGerarTagRejeicao938) {
    case fgtSempre: return 1;
    case fgtSomenteProducao: return w.NFe.Ide.tpAmb == taProducao ? 1 : 0;
    case fgtSomenteHomologacao: return w.NFe.Ide.tpAmb == taHomologacao ? 1 : 0;
    default: return 0;
    }
}

// Writes a single row without asking its condition; the caller has done that already.
void escreverLinha(TNFeW& w, const TICMS& icms, const Linha& l)
{
    const NomeElemento& nome = kNomes[static_cast<std::size_t>(l.elemento)];
    // An empty description in the row means it has none of its own.
    const std::string_view descricao = l.descricao.empty() ? nome.descricao : l.descricao;
    const int occ = l.ocorrencias == F ? ocorrenciasVICMSSubstituto(w) : l.ocorrencias;
    const ValorCampo valor = valorDe(icms, l.elemento);
    switch (l.tipo) {
    case Tipo::Texto: w.Gerador.wCampo(tcStr, l.id, nome.tag, l.min, l.max, occ, valor, descricao); break;
    case Tipo::Valor: w.Gerador.wCampo(tcDe2, l.id, nome.tag, 1, 15, occ, valor, descricao); break;
    case Tipo::TaxaFixa: w.Gerador.wCampo(tcDe2, l.id, nome.tag, 1, 5, occ, valor, descricao); break;
    // Rates go to wTaxa, which wants the Amount itself and not the wrapped value. A Taxa row
    // naming a text element such as UFST would fail at run time in this std::get.
    case Tipo::Taxa: w.wTaxa(l.id, nome.tag, occ, std::get<Amount>(valor.conteudo()), descricao); break;
    }
}

// Writes the rows strictly in table order, which is the order of the elements in the XML. The
// conditions all see the same Situacao, so rows that share a condition always get the same answer
// within a group.
void escreverBlocos(TNFeW& w, const TICMS& icms, std::span<const Bloco> blocos)
{
    // Both tests must hold: model 55 with a final consumer gives false, and so does model 65 with
    // any buyer.
    const Situacao s{icms, w.versao(), w.NFe.Ide.indFinal != cfConsumidorFinal && w.NFe.Ide.modelo == 55};
    for (const Bloco& bloco : blocos)
        for (const Linha& l : bloco)
            if (l.quando(s))
                escreverLinha(w, icms, l);
}

}  // namespace

// Gives the suffix that follows "ICMS" in the group name. It is not the CST code itself: cst41 and
// cst50 give "40", while their own codes go into the CST element.
std::string BuscaTag(TpcnCSTIcms t, double versao)
{
    switch (t) {
    case cst00: return "00";
    case cst10: return "10";
    case cst20: return "20";
    case cst30: return "30";
    case cst40:
    case cst41:
    case cst50: return "40";
    case cst51: return "51";
    case cst60: return "60";
    case cst70: return "70";
    case cst80: return "80";
    case cst81: return "81";
    case cst90: return "90";
    case cstPart10:
    case cstPart90: return "Part";
    case cstRep41: return "ST";
    // The only suffix that depends on the version: the repass of cst60 moves to the ICMSST group
    // from 4.00 on.
    case cstRep60: return versao >= 4.00 ? "ST" : "60";
    default: return "";
    }
}

// Writes the outer ICMS group of one item with exactly one inner group inside it. The index i must
// name an existing entry of NFe.Det. Both branches keep the same order: open the inner group,
// write origin and situation code, write the rows, close it.
void GerarDetImpostoICMS(TNFeW& w, int i)
{
    const TICMS& icms = w.NFe.Det[i].Imposto.ICMS;
    TGerador& g = w.Gerador;
    g.wGrupo("ICMS", "N01");
    // The issuer's regime alone selects the branch. Under crtSimplesNacional the CST of the item
    // is ignored, and under any other regime its CSOSN is.
    if (w.NFe.Emit.CRT == crtSimplesNacional) {
        // Kept in a variable because the closing call must repeat exactly the name that was
        // opened.
        const std::string grupo = "ICMSSN" + CSOSNToStrTagPos(icms.CSOSN);
        g.wGrupo(grupo, "N" + CSOSNToStrID(icms.CSOSN));
        g.wCampo(tcStr, "N11", "orig", 1, 1, 1, OrigToStr(icms.orig), "Origem da mercadoria");
        g.wCampo(tcStr, "N12a", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN),
                 "Código de Situação da Operação – Simples Nacional");
        // Comes after orig and CSOSN, since the tables hold only the elements that follow these
        // two.
        escreverBlocos(w, icms, blocosCSOSN(icms.CSOSN));
        g.wGrupo("/" + grupo);
    } else {
        const std::string grupo = "ICMS" + BuscaTag(icms.CST, w.versao());
        // The converter gives "12" for cst90, whose group is N10.
        g.wGrupo(grupo, icms.CST == cst90 ? std::string("N10") : "N" + CSTICMSToStrTagPos(icms.CST));
        g.wCampo(tcStr, "N11", "orig", 1, 1, 1, OrigToStr(icms.orig), "Origem da mercadoria");
        g.wCampo(tcStr, "N12", "CST", 2, 2, 1, CSTICMSToStr(icms.CST), "Código da situação tributária");
        escreverBlocos(w, icms, blocosCST(icms.CST));
        g.wGrupo("/" + grupo);
    }
    g.wGrupo("/ICMS");
}

}  // namespace qvx
