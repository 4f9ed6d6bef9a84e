/*
 * Holds the rejection rules as constant tables, one for each stage of the check, and hands them
 * out as spans. A row joins a code, a scope, a captureless predicate that returns true when the
 * document breaks the rule, and the message. The caller tests the scope before it calls the
 * predicate, so predicates can assume the model, version and purpose of their row. Rows for
 * instalments, items, lots, medicines and payments also receive the element under test. The tables
 * on totals, payments and the sum of instalments read sums and flags from the Contexto, and give a
 * right answer only after the caller has gone through the elements concerned.
 */
#include "fiscal/nfe/regras/tabelas_regras.h"

#include <chrono>
#include <cmath>
#include <string>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/validadores.h"
#include "platform/rounding.h"

namespace qvx::regras {
namespace {

// All defaults: no model, version or purpose filter, so the row is evaluated for each document
// checked.
constexpr Alcance kTodos{};
constexpr Alcance kNFCe{65};
constexpr Alcance kNFe{55};
// The version floor is inclusive, so layout 4.0 itself is covered and 3.1 is not.
constexpr Alcance kNFe400{55, 4.0};
// The 0 in third place means no version ceiling. It has to be written because the purpose is the
// fourth field of Alcance.
constexpr Alcance kNFe400Cobranca{55, 4.0, 0, Finalidades::VendaOuComplemento};
constexpr Alcance k400{0, 4.0};
// The ceiling is exclusive: 3.1 is in and 4.0 is out. Together with the next but one constant it
// splits the NFC-e payment rules at 4.0, so 767 and 865 never run on the same document.
constexpr Alcance kNFCeAntes400{65, 0, 4.0};
constexpr Alcance kNFCe400Venda{65, 4.0, 0, Finalidades::VendaOuComplemento};
constexpr Alcance k400Venda{0, 4.0, 0, Finalidades::VendaOuComplemento};
// Selects returns only; sales and complements have their own payment rows under k400Venda and
// kNFCe400Venda.
constexpr Alcance k400Devolucao{0, 4.0, 0, Finalidades::Devolucao};

// The states that refuse off-line contingency and home delivery of an NFC-e.
constexpr std::string_view kUFsSemContingenciaOffLine[] = {"SP"};
constexpr std::string_view kUFsSemEntregaDomicilio[] = {"XX"};
// The CFOPs an NFC-e may carry; a CFOP passes when its digits occur anywhere in this text.
constexpr std::string_view kCFOPsNFCe = "XXXX,5101,5102,5103,5104,5115,5405,5656,5667,5933";
// The ANP code of liquefied petroleum gas.
constexpr int kANPGLP = 210203001;

// Compares the whole text exactly, without trimming or changing case. The array's length is
// deduced, so a state is added by extending the list alone.
template <std::size_t N>
bool naLista(const std::string_view (&lista)[N], std::string_view uf)
{
    for (std::string_view item : lista)
        if (item == uf)
            return true;
    return false;
}

const TIde& ide(const Contexto& c) { return c.nfe.Ide; }
// Numeric code of the state in the issuer's address, comparable with the first two digits of a
// municipality code or with the cUF of a referenced note.
int ufEmitente(const Contexto& c) { return UFparaCodigo(c.nfe.Emit.EnderEmit.UF); }
// The two forms are the 6 and 7 named in the messages of rules 570 and 713. Four rules share this
// test, so a change here moves all of them together.
bool contingenciaSVC(TpcnTipoEmissao t) { return t == teSVCAN || t == teSVCRS; }
// Home delivery switches several NFC-e rules: 753 and 754 let freight and carrier data through for
// it, while 786 and 787 then demand a carrier and an address.
bool entregaDomicilio(const Contexto& c) { return ide(c).indPres == pcEntregaDomicilio; }
bool complementar(const Contexto& c) { return ide(c).finNFe == fnComplementar; }
// Points into the document itself when there is exactly one reference, and is null for none or
// several. Callers must test it before use; rules 254 and 255 report the wrong counts, so 269 and
// 678 can stay silent on them.
const TNFrefCollectionItem* unicaReferencia(const Contexto& c)
{
    return ide(c).NFref.Count() == 1 ? &ide(c).NFref[0] : nullptr;
}
// One filled field of the three is enough. Rule 756 uses this to refuse vehicle data on an NFC-e,
// and rule 868 on an interstate NF-e.
bool veiculoInformado(const Contexto& c)
{
    const TveicTransp& v = c.nfe.Transp.veicTransp;
    return !branco(v.placa) || !branco(v.UF) || !branco(v.RNTC);
}
// Set as the authority counts it: neither blank nor "SEM GTIN".
bool gtinInformado(const std::string& gtin) { return !branco(gtin) && gtin != "SEM GTIN"; }
// A blank field and the literal "SEM GTIN" both count as having no GTIN here. Rules 885 and 886
// apply it to one GTIN field when the other is filled; rule 889 is narrower and refuses only a
// blank cEAN.
bool gtinAusente(const std::string& gtin) { return branco(gtin) || TrimView(gtin) == "SEM GTIN"; }
bool digitosNaListaCFOP(const std::string& cfop)
{
    // Punctuation goes first, so "5.102" is looked up as "5102". The stripped text holds no comma
    // and therefore cannot match across two entries of the list.
    const std::string digitos = OnlyNumber(cfop);
    // The empty test is needed because searching for an empty text succeeds at position 0, which
    // would let an item without CFOP pass rule 725.
    return !digitos.empty() && kCFOPsNFCe.find(digitos) != std::string_view::npos;
}

// |vICMS - vBC x pICMS / 100|, rounded to 9 decimals so that the binary error of the product
// does not count, is above 0.01.
bool icmsDifereDoProduto(const TICMS& icms)
{
    // The rate is a percentage, hence the division by 100. The absolute value makes a tax that is
    // too high and one that is too low count alike.
    const double diferenca = std::fabs(icms.vICMS.toDouble() - icms.vBC.toDouble() * icms.pICMS.toDouble() / 100);
    // With a base of 100.00, a rate of 18 and a tax of 18.01, the binary difference comes out a
    // hair above 0.01; rounding brings it back to 0.01 and the item passes. A tax of 18.02 differs
    // by 0.02 and breaks the rule.
    return roundDecimal(diferenca, 9, RoundingMode::HalfUp) > 0.01;
}

// ---- 1. Every document -------------------------------------------------------------------

const Regra<> kDocumento[] = {
    {701, kTodos, [](const Contexto& c) { return c.versao < 3.1; }, "701-Rejeição: Versão inválida"},
    {502, kTodos,
     [](const Contexto& c) {
         const TNFe& n = c.nfe;
         // The emission type goes through its layout text because the key carries that digit,
         // which need not be the value of the enum. A text that is no number becomes 0.
         const int tpEmis = static_cast<int>(StrToInt64Def(TpEmisToStr(n.Ide.tpEmis), 0));
         // Compares the key with the fields it is composed of. The check digit is a separate
         // matter for rule 253, so one bad key can bring both messages.
         return !ChaveConfereComCampos(n.infNFe.ID, n.Ide.cUF, n.Ide.dEmi, n.Emit.CNPJCPF, n.Ide.modelo, n.Ide.serie,
                                       n.Ide.nNF, tpEmis, n.Ide.cNF);
     },
     "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes"},
    {897, kTodos, [](const Contexto& c) { return !ValidarCodigoDFe(ide(c).cNF, ide(c).nNF); },
     "897-Rejeição: Código numérico em formato inválido "},
    {226, kTodos,
     [](const Contexto& c) {
         // Compares the municipality's leading digits with the state in the settings, as text:
         // 3550308 gives "35", which matches a UFCodigo of 35. Rule 273 compares the same digits
         // with the UF of the issuer's address instead.
         return std::to_string(c.nfe.Emit.EnderEmit.cMun).substr(0, 2) != std::to_string(c.configuracao.UFCodigo);
     },
     "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"},
    {703, kTodos, [](const Contexto& c) { return ide(c).dEmi > c.T; },
     "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"},
    {228, kTodos, [](const Contexto& c) { return maisDe30Dias(ide(c).dEmi, c.T); },
     "228-Rejeição: Data de Emissão muito atrasada"},
    {253, kTodos, [](const Contexto& c) { return !ValidarChave(c.nfe.infNFe.ID); },
     "253-Rejeição: Digito Verificador da chave de acesso composta inválida"},
    {270, kTodos, [](const Contexto& c) { return !ValidarMunicipio(ide(c).cMunFG); },
     "270-Rejeição: Código Município do Fato Gerador: dígito inválido"},
    {271, kTodos, [](const Contexto& c) { return primeirosDoisDigitos(ide(c).cMunFG) != ufEmitente(c); },
     "271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente"},
    {570, kTodos,
     [](const Contexto& c) {
         // The document's emission form is set against the one the component uses. This row covers
         // a component in normal emission; 571 covers one set to SCAN and 713 one set to an SVC.
         const TpcnTipoEmissao t = ide(c).tpEmis;
         return (t == teSCAN || contingenciaSVC(t)) && c.configuracao.FormaEmissao == teNormal;
     },
     "570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC"},
    {571, kTodos, [](const Contexto& c) { return ide(c).tpEmis != teSCAN && c.configuracao.FormaEmissao == teSCAN; },
     "571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN"},
    {713, kTodos,
     [](const Contexto& c) { return contingenciaSVC(c.configuracao.FormaEmissao) && !contingenciaSVC(ide(c).tpEmis); },
     "713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada"},
    {252, kTodos, [](const Contexto& c) { return c.configuracao.Ambiente != ide(c).tpAmb; },
     "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do "
     "ambiente do Web Service)"},
    {370, kTodos,
     [](const Contexto& c) {
         const TpcnProcessoEmissao p = ide(c).procEmi;
         // A note of either of these two origins may only be issued in normal emission, so any
         // contingency form breaks the rule.
         return (p == peAvulsaFisco || p == peAvulsaContribuinte) && ide(c).tpEmis != teNormal;
     },
     "370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido"},
    {556, kTodos,
     [](const Contexto& c) { return ide(c).tpEmis == teNormal && (!ide(c).xJust.empty() || informado(ide(c).dhCont)); },
     "556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal"},
    {557, kTodos,
     [](const Contexto& c) {
         const TpcnTipoEmissao t = ide(c).tpEmis;
         // These three forms need a reason, and SCAN and the SVC forms are not asked for one. Rule
         // 556 is the counterpart: in normal emission neither a reason nor a contingency date may
         // be present.
         return (t == teContingencia || t == teFSDA || t == teOffLine) && ide(c).xJust.empty();
     },
     "557-A Justificativa de entrada em contingência deve ser informada"},
    {558, kTodos, [](const Contexto& c) { return ide(c).dhCont > c.T; },
     "558-Rejeição: Data de entrada em contingência posterior a data de recebimento"},
    {569, kTodos, [](const Contexto& c) { return informado(ide(c).dhCont) && maisDe30Dias(ide(c).dhCont, c.T); },
     "569-Rejeição: Data de entrada em contingência muito atrasada"},
    {207, kTodos, [](const Contexto& c) { return !ValidarCNPJouCPF(c.nfe.Emit.CNPJCPF); },
     "207-Rejeição: CNPJ do emitente inválido"},
    {272, kTodos, [](const Contexto& c) { return !ValidarMunicipio(c.nfe.Emit.EnderEmit.cMun); },
     "272-Rejeição: Código Município do Emitente: dígito inválido"},
    {273, kTodos, [](const Contexto& c) { return primeirosDoisDigitos(c.nfe.Emit.EnderEmit.cMun) != ufEmitente(c); },
     "273-Rejeição: Código Município do Emitente: difere da UF do emitente"},
    {229, kTodos, [](const Contexto& c) { return c.nfe.Emit.IE.empty(); }, "229-Rejeição: IE do emitente não informada"},
    {209, kTodos, [](const Contexto& c) { return !ValidarIE(c.nfe.Emit.IE, c.nfe.Emit.EnderEmit.UF); },
     "209-Rejeição: IE do emitente inválida "},
    {208, kTodos,
     [](const Contexto& c) {
         // The field holds a CNPJ or a CPF, and the digit count decides which: 14 or more are
         // tested here, and 1 to 11 by rule 237. An empty field breaks neither.
         return OnlyNumber(c.nfe.Dest.CNPJCPF).size() >= 14 && !ValidarCNPJ(c.nfe.Dest.CNPJCPF);
     },
     "208-Rejeição: CNPJ do destinatário inválido"},
    {210, kTodos,
     [](const Contexto& c) {
         const TDest& d = c.nfe.Dest;
         // A blank IE is accepted, and a recipient abroad is left out because ValidarIE works by
         // the UF it is given.
         return !branco(d.IE) && d.EnderDest.UF != UF_EXTERIOR && !ValidarIE(d.IE, d.EnderDest.UF);
     },
     "210-Rejeição: IE do destinatário inválida"},
    {274, kTodos,
     [](const Contexto& c) {
         const TenderDest& e = c.nfe.Dest.EnderDest;
         // Either the code or the name is enough to trigger the check, so a name given without its
         // code is still tested. An address with neither is left alone.
         return e.UF != UF_EXTERIOR && (e.cMun > 0 || !branco(e.xMun)) && !ValidarMunicipio(e.cMun);
     },
     "274-Rejeição: Código Município do Destinatário: dígito inválido"},
    {275, kTodos,
     [](const Contexto& c) {
         const TenderDest& e = c.nfe.Dest.EnderDest;
         // Needs both the UF and a positive code; a code of 0 counts as not filled. For example,
         // 3550308 with "SP" compares 35 with 35 and passes, while the same code with "RJ" breaks
         // the rule.
         return !branco(e.UF) && e.UF != UF_EXTERIOR && e.cMun > 0 && primeirosDoisDigitos(e.cMun) != UFparaCodigo(e.UF);
     },
     "275-Rejeição: Código Município do Destinatário: difere da UF do Destinatário"},
    {513, kTodos, [](const Contexto& c) { return c.nfe.Retirada.UF == UF_EXTERIOR && c.nfe.Retirada.cMun != CMUN_EXTERIOR; },
     "513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\""},
    {276, kTodos,
     [](const Contexto& c) {
         const TRetirada& r = c.nfe.Retirada;
         // The municipality's name decides whether the pick-up place was filled in. A document
         // without one has an empty xMun and is not tested.
         return r.UF != UF_EXTERIOR && !r.xMun.empty() && !ValidarMunicipio(r.cMun);
     },
     "276-Rejeição: Código Município do Local de Retirada: dígito inválido"},
    {277, kTodos,
     [](const Contexto& c) {
         const TRetirada& r = c.nfe.Retirada;
         // Abroad is not excepted here, unlike in rule 275: the code 9999999 that rule 513 demands
         // gives 99, which must equal what UFparaCodigo returns for that UF.
         return !r.UF.empty() && r.cMun > 0 && primeirosDoisDigitos(r.cMun) != UFparaCodigo(r.UF);
     },
     "277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada"},
    {515, kTodos, [](const Contexto& c) { return c.nfe.Entrega.UF == UF_EXTERIOR && c.nfe.Entrega.cMun != CMUN_EXTERIOR; },
     "515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\""},
    {278, kTodos,
     [](const Contexto& c) {
         const TEntrega& e = c.nfe.Entrega;
         // Same test as rule 276, applied to the delivery place: an empty xMun means there is
         // nothing to check, and abroad is left to rule 515.
         return e.UF != UF_EXTERIOR && !e.xMun.empty() && !ValidarMunicipio(e.cMun);
     },
     "278-Rejeição: Código Município do Local de Entrega: dígito inválido"},
    {279, kTodos,
     [](const Contexto& c) {
         const TEntrega& e = c.nfe.Entrega;
         // As in rule 277, the comparison also runs for a delivery abroad, where the digits are
         // the 99 of the code rule 515 demands.
         return !e.UF.empty() && e.cMun > 0 && primeirosDoisDigitos(e.cMun) != UFparaCodigo(e.UF);
     },
     "279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega"},
    {542, kTodos,
     [](const Contexto& c) {
         const std::string& doc = c.nfe.Transp.Transporta.CNPJCPF;
         // The digit count, taken after punctuation is stripped, tells a CNPJ from a CPF. A blank
         // document is accepted, since a carrier need not be identified for this rule.
         return !branco(doc) && OnlyNumber(doc).size() >= 14 && !ValidarCNPJ(doc);
     },
     "542-Rejeição: CNPJ do Transportador inválido"},
    {543, kTodos,
     [](const Contexto& c) {
         const std::string& doc = c.nfe.Transp.Transporta.CNPJCPF;
         // Counterpart of rule 542 for up to 11 digits. The blank test comes first, because an
         // empty field also has no more than 11 digits and would otherwise be validated as a CPF.
         return !branco(doc) && OnlyNumber(doc).size() <= 11 && !ValidarCPF(doc);
     },
     "543-Rejeição: CPF do Transportador inválido"},
    {559, kTodos,
     [](const Contexto& c) { return !branco(c.nfe.Transp.Transporta.IE) && branco(c.nfe.Transp.Transporta.UF); },
     "559-Rejeição: UF do Transportador não informada"},
    {544, kTodos,
     [](const Contexto& c) {
         const TTransporta& t = c.nfe.Transp.Transporta;
         // The number is validated for the UF of the carrier, not of the issuer. Rule 559 reports
         // an IE that comes without a UF.
         return !branco(t.IE) && !ValidarIE(t.IE, t.UF);
     },
     "544-Rejeição: IE do Transportador inválida"},
};

// ---- 2. NFC-e ----------------------------------------------------------------------------

const Regra<> kNFCeRegras[] = {
    {704, kNFCe,
     [](const Contexto& c) {
         const TpcnTipoEmissao t = ide(c).tpEmis;
         // T lies 5 minutes ahead of the start of the check, so taking 10 minutes off allows an
         // age of 5. A check begun at 12:00 has T at 12:05 and the limit at 11:55: a note of 11:54
         // is late and one of 11:55 is not. Emission forms outside this list, such as off-line
         // contingency, have no such limit.
         return ide(c).dEmi.ponto() < c.T.ponto() - std::chrono::minutes(10)
                && (t == teNormal || t == teSCAN || contingenciaSVC(t));
     },
     "704-Rejeição: NFC-e com Data-Hora de emissão atrasada"},
    {705, kNFCe, [](const Contexto& c) { return informado(ide(c).dSaiEnt); },
     "705-Rejeição: NFC-e com data de entrada/saída"},
    {706, kNFCe, [](const Contexto& c) { return ide(c).tpNF == tnEntrada; },
     "706-Rejeição: NFC-e para operação de entrada"},
    {707, kNFCe, [](const Contexto& c) { return ide(c).idDest != doInterna; },
     "707-NFC-e para operação interestadual ou com o exterior"},
    {709, kNFCe, [](const Contexto& c) { return ide(c).tpImp != tiNFCe && ide(c).tpImp != tiMsgEletronica; },
     "709-Rejeição: NFC-e com formato de DANFE inválido"},
    {712, kNFCe,
     [](const Contexto& c) {
         // Reads the same list that UFRecusaContingenciaOffLine exposes, so this rule and the
         // callers of that function cannot disagree about a state.
         return ide(c).tpEmis == teOffLine && naLista(kUFsSemContingenciaOffLine, c.nfe.Emit.EnderEmit.UF);
     },
     "712-Rejeição: NF-e com contingência off-line"},
    {782, kNFCe, [](const Contexto& c) { return ide(c).tpEmis == teSCAN; },
     "782-Rejeição: NFC-e não é autorizada pelo SCAN"},
    {783, kNFCe, [](const Contexto& c) { return contingenciaSVC(ide(c).tpEmis); },
     "783-Rejeição: NFC-e não é autorizada pela SVC"},
    {715, kNFCe, [](const Contexto& c) { return ide(c).finNFe != fnNormal; },
     "715-Rejeição: Rejeição: NFC-e com finalidade inválida"},
    {716, kNFCe, [](const Contexto& c) { return ide(c).indFinal == cfNao; },
     "716-Rejeição: NFC-e em operação não destinada a consumidor final"},
    {717, kNFCe, [](const Contexto& c) { return ide(c).indPres != pcPresencial && !entregaDomicilio(c); },
     "717-Rejeição: NFC-e em operação não presencial"},
    {785, kNFCe,
     [](const Contexto& c) { return entregaDomicilio(c) && naLista(kUFsSemEntregaDomicilio, c.nfe.Emit.EnderEmit.UF); },
     "785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF"},
    {708, kNFCe, [](const Contexto& c) { return ide(c).NFref.Count() > 0; },
     "708-Rejeição: NFC-e não pode referenciar documento fiscal"},
    {718, kNFCe, [](const Contexto& c) { return !branco(c.nfe.Emit.IEST); },
     "718-Rejeição: NFC-e não deve informar IE de Substituto Tributário"},
    {787, kNFCe,
     [](const Contexto& c) {
         // One street is enough, either in the delivery place or in the recipient's own address;
         // the rule breaks when both are blank.
         return entregaDomicilio(c) && branco(c.nfe.Entrega.xLgr) && branco(c.nfe.Dest.EnderDest.xLgr);
     },
     "787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário"},
    {789, kNFCe, [](const Contexto& c) { return c.nfe.Dest.indIEDest != inNaoContribuinte; },
     "789-Rejeição: NFC-e para destinatário contribuinte de ICMS"},
    {729, kNFCe, [](const Contexto& c) { return !branco(c.nfe.Dest.IE); },
     "729-Rejeição: NFC-e com informação da IE do destinatário"},
    {730, kNFCe, [](const Contexto& c) { return !branco(c.nfe.Dest.ISUF); }, "730-Rejeição: NFC-e com Inscrição Suframa"},
    {753, kNFCe, [](const Contexto& c) { return c.nfe.Transp.modFrete != mfSemFrete && !entregaDomicilio(c); },
     "753-Rejeição: NFC-e com Frete"},
    {754, kNFCe,
     [](const Contexto& c) {
         const TTransporta& t = c.nfe.Transp.Transporta;
         // One filled field out of the six breaks the rule. Home delivery is exempt because rule
         // 786 requires the carrier in that case.
         return !entregaDomicilio(c)
                && (!branco(t.CNPJCPF) || !branco(t.xNome) || !branco(t.IE) || !branco(t.xEnder) || !branco(t.xMun)
                    || !branco(t.UF));
     },
     "754-Rejeição: NFC-e com dados do Transportador"},
    {786, kNFCe,
     [](const Contexto& c) {
         const TTransporta& t = c.nfe.Transp.Transporta;
         // Both the document and the name are required, so a carrier with only one of them still
         // breaks the rule.
         return entregaDomicilio(c) && (branco(t.CNPJCPF) || branco(t.xNome));
     },
     "786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador"},
    {755, kNFCe,
     [](const Contexto& c) {
         const TretTransp& r = c.nfe.Transp.retTransp;
         // One filled field is enough. Amounts count when positive and the municipality code when
         // above 0, so a group left at its zero values passes.
         return positivo(r.vServ) || positivo(r.vBCRet) || positivo(r.pICMSRet) || positivo(r.vICMSRet)
                || !branco(r.CFOP) || r.cMunFG > 0;
     },
     "755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte"},
    {756, kNFCe, [](const Contexto& c) { return veiculoInformado(c); },
     "756-Rejeição: NFC-e com dados do veículo de Transporte"},
    {757, kNFCe, [](const Contexto& c) { return c.nfe.Transp.Reboque.Count() > 0; },
     "757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte"},
    {758, kNFCe, [](const Contexto& c) { return !branco(c.nfe.Transp.vagao); },
     "758-Rejeição: NFC-e com dados do Vagão de Transporte"},
    {759, kNFCe, [](const Contexto& c) { return !branco(c.nfe.Transp.balsa); },
     "759-Rejeição: NFC-e com dados da Balsa de Transporte"},
    {760, kNFCe,
     [](const Contexto& c) {
         const TFat& f = c.nfe.Cobr.Fat;
         // Invoice and instalments are refused together: one instalment breaks the rule even when
         // the invoice fields are empty. The checks on their values are limited to model 55 and so
         // never meet an NFC-e.
         return !branco(f.nFat) || positivo(f.vOrig) || positivo(f.vDesc) || positivo(f.vLiq)
                || c.nfe.Cobr.Dup.Count() > 0;
     },
     "760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)"},
    {769, kNFCe, [](const Contexto& c) { return c.nfe.pag.Count() == 0; },
     "769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento"},
    {762, kNFCe,
     [](const Contexto& c) {
         const TCompra& k = c.nfe.compra;
         // Joining the three trimmed texts gives an empty result only when none of them has
         // content, so fields made of spaces do not break the rule.
         return !(Trim(k.xNEmp) + Trim(k.xPed) + Trim(k.xCont)).empty();
     },
     "762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)"},
    {763, kNFCe,
     [](const Contexto& c) {
         const TCana& k = c.nfe.cana;
         // Entries in either list count as much as the two texts, so a group with only a daily
         // supply or a deduction is refused too.
         return !branco(k.safra) || !branco(k.ref) || k.fordia.Count() > 0 || k.deduc.Count() > 0;
     },
     "763-Rejeição: NFC-e com dados de aquisição de Cana"},
};

// ---- 3. NF-e -----------------------------------------------------------------------------

const Regra<> kNFeRegras[] = {
    {504, kNFe, [](const Contexto& c) { return maisDe30Dias(c.T, ide(c).dSaiEnt); },
     "504-Rejeição: Data de Entrada/Saída posterior ao permitido"},
    {505, kNFe, [](const Contexto& c) { return informado(ide(c).dSaiEnt) && maisDe30Dias(ide(c).dSaiEnt, c.T); },
     "505-Rejeição: Data de Entrada/Saída anterior ao permitido"},
    {506, kNFe, [](const Contexto& c) { return informado(ide(c).dSaiEnt) && ide(c).dSaiEnt < ide(c).dEmi; },
     "506-Rejeição: Data de Saída menor que a Data de Emissão"},
    {710, kNFe, [](const Contexto& c) { return ide(c).tpImp == tiNFCe || ide(c).tpImp == tiMsgEletronica; },
     "710-Rejeição: NF-e com formato de DANFE inválido"},
    {711, kNFe, [](const Contexto& c) { return ide(c).tpEmis == teOffLine; },
     "711-Rejeição: NF-e com contingência off-line"},
    {254, kNFe, [](const Contexto& c) { return complementar(c) && ide(c).NFref.Count() == 0; },
     "254-Rejeição: NF-e complementar não possui NF referenciada"},
    {255, kNFe, [](const Contexto& c) { return complementar(c) && ide(c).NFref.Count() > 1; },
     "255-Rejeição: NF-e complementar possui mais de uma NF referenciada"},
    {269, kNFe,
     [](const Contexto& c) {
         const TNFrefCollectionItem* ref = unicaReferencia(c);
         const std::string& cnpj = c.nfe.Emit.CNPJCPF;
         // The null test must stay ahead of the dereferences. Each kind of reference is compared
         // only when its document is filled, and as it is written, so punctuation has to agree on
         // both sides.
         return complementar(c) && ref
                && ((!ref->RefNF.CNPJ.empty() && ref->RefNF.CNPJ != cnpj)
                    || (!ref->RefNFP.CNPJCPF.empty() && ref->RefNFP.CNPJCPF != cnpj));
     },
     "269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada"},
    {678, kNFe,
     [](const Contexto& c) {
         const TNFrefCollectionItem* ref = unicaReferencia(c);
         // A positive number shows which kind of reference is filled in; without this test the
         // zero cUF of the unused kind would count as another state.
         return complementar(c) && ref
                && ((ref->RefNF.nNF > 0 && ref->RefNF.cUF != ufEmitente(c))
                    || (ref->RefNFP.nNF > 0 && ref->RefNFP.cUF != ufEmitente(c)));
     },
     "678-Rejeição: NF referenciada com UF diferente da NF-e complementar"},
    {321, kNFe, [](const Contexto& c) { return ide(c).finNFe == fnDevolucao && ide(c).NFref.Count() == 0; },
     "321-Rejeição: NF-e devolução não possui NF referenciada"},
    {794, kNFe, [](const Contexto& c) { return entregaDomicilio(c); },
     "794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio"},
    // an NFC-e's consumer CPF is checked as an NF-e's recipient's
    {237, kTodos,
     [](const Contexto& c) {
         const std::string digitos = OnlyNumber(c.nfe.Dest.CNPJCPF);
         // Empty is accepted because other rules decide when identification is required: 721 for
         // interstate operations and 750 for an NFC-e above the limit.
         return !digitos.empty() && digitos.size() <= 11 && !ValidarCPF(c.nfe.Dest.CNPJCPF);
     },
     "237-Rejeição: CPF do destinatário inválido"},
    {721, kNFe, [](const Contexto& c) { return ide(c).idDest == doInterestadual && branco(c.nfe.Dest.CNPJCPF); },
     "721-Rejeição: Operação interestadual deve informar CNPJ ou CPF"},
    {723, kNFe,
     [](const Contexto& c) {
         // Within the state, a recipient known by a foreign identifier is accepted only as final
         // consumer.
         return ide(c).idDest == doInterna && !branco(c.nfe.Dest.idEstrangeiro) && ide(c).indFinal != cfConsumidorFinal;
     },
     "723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final"},
    {724, kNFe, [](const Contexto& c) { return branco(c.nfe.Dest.xNome); }, "724-Rejeição: NF-e sem o nome do destinatário"},
    {726, kNFe, [](const Contexto& c) { return branco(c.nfe.Dest.EnderDest.xLgr); },
     "726-Rejeição: NF-e sem a informação de endereço do destinatário"},
    // A recipient abroad must carry the municipality code of abroad, as the message says.
    {509, kNFe,
     [](const Contexto& c) {
         return c.nfe.Dest.EnderDest.UF == UF_EXTERIOR && c.nfe.Dest.EnderDest.cMun != CMUN_EXTERIOR;
     },
     "509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior"},
    {727, kNFe, [](const Contexto& c) { return ide(c).idDest == doExterior && c.nfe.Dest.EnderDest.UF != UF_EXTERIOR; },
     "727-Rejeição: Operação com Exterior e UF diferente de EX"},
    {771, kNFe,
     [](const Contexto& c) { return ide(c).idDest == doInterestadual && c.nfe.Dest.EnderDest.UF == UF_EXTERIOR; },
     "771-Rejeição: Operação Interestadual e UF de destino com EX"},
    {773, kNFe,
     [](const Contexto& c) {
         // A buyer from another state is accepted in an internal operation when present in person.
         // With an issuer in SP and a recipient in RJ, a sale at the counter passes and any other
         // kind of presence breaks the rule.
         return ide(c).idDest == doInterna && c.nfe.Dest.EnderDest.UF != c.nfe.Emit.EnderEmit.UF
                && ide(c).indPres != pcPresencial;
     },
     "773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial"},
    {790, kNFe,
     [](const Contexto& c) { return ide(c).idDest == doExterior && c.nfe.Dest.indIEDest != inNaoContribuinte; },
     "790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS"},
    {768, kNFe, [](const Contexto& c) { return c.versao < 4.0 && c.nfe.pag.Count() > 0; },
     "768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento"},
    {769, kNFe, [](const Contexto& c) { return c.versao >= 4.0 && c.nfe.pag.Count() == 0; },
     "769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento"},
};

// Kept apart from the NF-e table but evaluated right after it, so its messages follow those of the
// general NF-e rules.
const Regra<> kNFe400Regras[] = {
    {864, kNFe400,
     [](const Contexto& c) { return ide(c).indPres == pcPresencialForaEstabelecimento && ide(c).NFref.Count() == 0; },
     "864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF "
     "referenciada"},
    {868, kNFe400,
     [](const Contexto& c) {
         // Applies to interstate operations only. Vehicle data or a single trailer is enough to
         // break it, and both together still give one message.
         return ide(c).idDest == doInterestadual && (veiculoInformado(c) || c.nfe.Transp.Reboque.Count() > 0);
     },
     "868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados"},
};

// ---- Invoice and instalments -------------------------------------------------------------

const Regra<> kFatura[] = {
    {895, kNFe400Cobranca, [](const Contexto& c) { return c.nfe.Cobr.Fat.vDesc > c.nfe.Cobr.Fat.vOrig; },
     "895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura"},
    {896, kNFe400Cobranca,
     [](const Contexto& c) {
         const TFat& f = c.nfe.Cobr.Fat;
         // Exact comparison with no tolerance: 1000.00 less 50.00 must be stated as 950.00, and
         // 949.99 breaks the rule. With all three values at zero the equation holds, so an empty
         // invoice passes.
         return f.vLiq != f.vOrig - f.vDesc;
     },
     "896-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto"},
};

// Rows run once per instalment, before the caller moves vencimentoAnterior on. Equal dates pass in
// both date rules. DateOf drops the hour, so a note issued at 15:30 may fall due that same day. A
// first instalment dated before the issue day breaks 894 and 867 together, because the previous
// date starts at the issue day.
const Regra<TDupCollectionItem> kParcela[] = {
    {857, kNFe400Cobranca, [](const Contexto&, const TDupCollectionItem& d) { return d.nDup.empty(); },
     "857-Rejeição: Número da parcela inválido ou não informado"},
    {894, kNFe400Cobranca,
     [](const Contexto& c, const TDupCollectionItem& d) { return d.dVenc < DateOf(ide(c).dEmi); },
     "894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão"},
    {867, kNFe400Cobranca, [](const Contexto& c, const TDupCollectionItem& d) { return d.dVenc < c.vencimentoAnterior; },
     "867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela "
     "anterior"},
};

// Evaluated after the loop over the instalments, because it needs their complete sum.
const Regra<> kSomaParcelas[] = {
    {872, kNFe400Cobranca,
     [](const Contexto& c) {
         const TFat& f = c.nfe.Cobr.Fat;
         const Amount parcelas = c.somas.parcelas;
         // Without instalments nothing is compared. Otherwise the sum must reach the stated net
         // value when that is positive, and in any case the original value less the discount. With
         // 1000.00 less 50.00, instalments adding up to 949.99 break the rule and 950.00 passes.
         return c.nfe.Cobr.Dup.Count() > 0
                && ((positivo(f.vLiq) && f.vLiq > parcelas) || parcelas < f.vOrig - f.vDesc);
     },
     "872-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura"},
};

// ---- 4. Parties authorised to obtain the XML ---------------------------------------------

const Regra<TautXMLCollectionItem> kAutorizadosXML[] = {
    {325, kTodos,
     [](const Contexto&, const TautXMLCollectionItem& a) {
         // Up to 11 digits are taken as a CPF and more as a CNPJ in the next row, so each entry is
         // validated by exactly one of the two.
         return OnlyNumber(a.CNPJCPF).size() <= 11 && !ValidarCPF(a.CNPJCPF);
     },
     "325-Rejeição: CPF autorizado para download inválido"},
    {323, kTodos,
     [](const Contexto&, const TautXMLCollectionItem& a) {
         return OnlyNumber(a.CNPJCPF).size() > 11 && !ValidarCNPJ(a.CNPJCPF);
     },
     "323-Rejeição: CNPJ autorizado para download inválido"},
};

// ---- 5. Items ----------------------------------------------------------------------------

using Item = TDetCollectionItem;

// Evaluated once per item, so an error repeated on three items gives three messages. Each text
// must end in the open "[nItem: " that the caller completes with the item's number and a bracket.
const Regra<Item> kItem[] = {
    {777, kTodos,
     [](const Contexto&, const Item& i) {
         const std::string_view ncm = TrimView(i.Prod.NCM);
         // "00" marks a service and is accepted as it is. Any other code needs at least 8
         // characters after trimming, so "2203" breaks the rule and "22030000" passes; only the
         // length is looked at.
         return ncm != "00" && ncm.size() < 8;
     },
     "777-Rejeição: Obrigatória a informação do NCM completo [nItem: "},
    {725, kNFCe, [](const Contexto&, const Item& i) { return !digitosNaListaCFOP(i.Prod.CFOP); },
     "725-Rejeição: NFC-e com CFOP inválido [nItem: "},
    {774, kNFCe, [](const Contexto&, const Item& i) { return i.Prod.IndTot == itNaoSomaTotalNFe; },
     "774-Rejeição: NFC-e com indicador de item não participante do total [nItem: "},
    {736, kNFCe, [](const Contexto&, const Item& i) { return !i.Prod.veicProd.chassi.empty(); },
     "736-Rejeição: NFC-e com grupo de Veículos novos [nItem: "},
    {737, kNFCe, [](const Contexto&, const Item& i) { return i.Prod.med.Count() > 0; },
     "737-Rejeição: NFC-e com grupo de Medicamentos [nItem: "},
    {738, kNFCe, [](const Contexto&, const Item& i) { return i.Prod.arma.Count() > 0; },
     "738-Rejeição: NFC-e com grupo de Armamentos [nItem: "},
    {348, kNFCe, [](const Contexto&, const Item& i) { return !i.Prod.nRECOPI.empty(); },
     "348-Rejeição: NFC-e com grupo RECOPI [nItem: "},
    {766, kNFCe, [](const Contexto&, const Item& i) { return i.Imposto.ICMS.CST == cst50; },
     "766-Rejeição: NFC-e com CST 50-Suspensão [nItem: "},
    {740, kNFCe, [](const Contexto&, const Item& i) { return i.Imposto.ICMS.CST == cst51; },
     "740-Rejeição: NFC-e com CST 51-Diferimento [nItem: "},
    {741, kNFCe,
     [](const Contexto&, const Item& i) { return i.Imposto.ICMS.CST == cstPart10 || i.Imposto.ICMS.CST == cstPart90; },
     "741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: "},
    {742, kNFCe,
     [](const Contexto&, const Item& i) {
         const TIPI& ipi = i.Imposto.IPI;
         // Tests for anything other than zero, so a negative amount counts as filled here as well.
         return !ipi.cEnq.empty() || !ipi.vBC.isZero() || !ipi.qUnid.isZero() || !ipi.vUnid.isZero()
                || !ipi.pIPI.isZero() || !ipi.vIPI.isZero();
     },
     "742-Rejeição: NFC-e com grupo do IPI [nItem: "},
    {743, kNFCe,
     [](const Contexto&, const Item& i) {
         const TII& ii = i.Imposto.II;
         // An import CFOP, one that starts with 3, breaks the rule even when the four amounts are
         // empty.
         return positivo(ii.vBc) || positivo(ii.vDespAdu) || positivo(ii.vII) || positivo(ii.vIOF)
                || i.Prod.CFOP.starts_with('3');
     },
     "743-Rejeição: NFC-e com grupo do II [nItem: "},
    {746, kNFCe,
     [](const Contexto&, const Item& i) {
         const TPISST& p = i.Imposto.PISST;
         // One positive value is enough, whether it belongs to the percentage form or to the form
         // by quantity.
         return positivo(p.vBc) || positivo(p.pPis) || positivo(p.qBCProd) || positivo(p.vAliqProd)
                || positivo(p.vPIS);
     },
     "746-Rejeição: NFC-e com grupo do PIS-ST [nItem: "},
    {749, kNFCe,
     [](const Contexto&, const Item& i) {
         const TCOFINSST& k = i.Imposto.COFINSST;
         // Same approach as rule 746: any positive field shows that the group was filled in.
         return positivo(k.vBC) || positivo(k.pCOFINS) || positivo(k.qBCProd) || positivo(k.vAliqProd)
                || positivo(k.vCOFINS);
     },
     "749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: "},
    {856, kNFe400,
     [](const Contexto&, const Item& i) { return i.Prod.comb.cProdANP == kANPGLP && !positivo(i.Prod.comb.vPart); },
     "856-Rejeição: Campo valor de partida não preenchido para produto GLP [nItem: "},
    {528, kTodos,
     [](const Contexto& c, const Item& i) {
         const TpcnCSTIcms cst = i.Imposto.ICMS.CST;
         // The product is checked for these four CSTs and normal notes only; a complement,
         // adjustment or return is exempt. The cheap tests come first, so the calculation runs
         // only for items the rule concerns.
         return (cst == cst00 || cst == cst10 || cst == cst20 || cst == cst70) && ide(c).finNFe == fnNormal
                && icmsDifereDoProduto(i.Imposto.ICMS);
     },
     "528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: "},
    {625, kTodos,
     [](const Contexto& c, const Item& i) { return i.Imposto.ICMS.motDesICMS == mdiSuframa && c.nfe.Dest.ISUF.empty(); },
     "625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: "},
    {530, kTodos,
     [](const Contexto& c, const Item& i) {
         const TISSQN& iss = i.Imposto.ISSQN;
         // A filled IM ends the check at once. Without it, any trace of ISSQN on the item, even
         // just the service code or the municipality, breaks the rule.
         return c.nfe.Emit.IM.empty()
                && (positivo(iss.vBC) || positivo(iss.vAliq) || positivo(iss.vISSQN) || iss.cMunFG > 0
                    || !iss.cListServ.empty());
     },
     "530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: "},
    {287, kTodos,
     [](const Contexto&, const Item& i) {
         // A code of 0 means the item has no ISSQN municipality, so it is not sent to the
         // validator.
         return i.Imposto.ISSQN.cMunFG > 0 && !ValidarMunicipio(i.Imposto.ISSQN.cMunFG);
     },
     "287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: "},
    {611, k400, [](const Contexto&, const Item& i) { return gtinInformado(i.Prod.cEAN) && !ValidarGTIN(i.Prod.cEAN); },
     "611-Rejeição: GTIN (cEAN) inválido [nItem: "},
    {882, k400,
     [](const Contexto&, const Item& i) { return gtinInformado(i.Prod.cEAN) && !ValidarPrefixoGTIN(i.Prod.cEAN); },
     "882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: "},
    {885, k400, [](const Contexto&, const Item& i) { return gtinInformado(i.Prod.cEAN) && gtinAusente(i.Prod.cEANTrib); },
     "885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: "},
    {612, k400,
     [](const Contexto&, const Item& i) { return gtinInformado(i.Prod.cEANTrib) && !ValidarGTIN(i.Prod.cEANTrib); },
     "612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: "},
    {884, k400,
     [](const Contexto&, const Item& i) {
         // Independent of rule 612: one code can fail both its check and its prefix and then
         // yields two messages. "SEM GTIN" is excluded first because it is a statement, not a
         // number to validate.
         return gtinInformado(i.Prod.cEANTrib) && !ValidarPrefixoGTIN(i.Prod.cEANTrib);
     },
     "884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: "},
    {886, k400, [](const Contexto&, const Item& i) { return gtinInformado(i.Prod.cEANTrib) && gtinAusente(i.Prod.cEAN); },
     "886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: "},
    {889, k400, [](const Contexto&, const Item& i) { return branco(i.Prod.cEAN); },
     "889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: "},
    {879, k400, [](const Contexto&, const Item& i) { return i.Prod.indEscala == ieNaoRelevante && i.Prod.CNPJFab.empty(); },
     "879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: "},
    {489, k400, [](const Contexto&, const Item& i) { return !i.Prod.CNPJFab.empty() && !ValidarCNPJ(i.Prod.CNPJFab); },
     "489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: "},
    {854, k400,
     [](const Contexto&, const Item& i) {
         // Upper-casing makes "kg" and "Kg" acceptable as well; any other text in uTrib, including
         // an empty one, breaks the rule for this product.
         return i.Prod.comb.cProdANP == kANPGLP && UpperCaseAscii(i.Prod.uTrib) != "KG";
     },
     "854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: "},
};

// Evaluated for each lot of each item. The item is passed along because the message needs its
// number, so two bad lots of one item give the same text twice. Equal dates pass in both rows.
const Regra<Item, TRastroCollectionItem> kLote[] = {
    {877, k400, [](const Contexto& c, const Item&, const TRastroCollectionItem& l) { return l.dFab > ide(c).dEmi; },
     "877-Rejeição: Data de fabricação maior que a data de processamento [nItem: "},
    {870, k400, [](const Contexto&, const Item&, const TRastroCollectionItem& l) { return l.dVal < l.dFab; },
     "870-Rejeição: Data de validade incompatível com data de fabricação [nItem: "},
};

const Regra<Item, TmedCollectionItem> kMedicamento[] = {
    {873, k400,
     [](const Contexto&, const Item& i, const TmedCollectionItem& m) {
         // Looks from the medicine back at its item: with a product code present, the item needs
         // at least one lot. One lot satisfies every medicine of that item.
         return !m.cProdANVISA.empty() && i.Prod.rastro.Count() == 0;
     },
     "873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: "},
};

// The two rows split on the product code: for liquefied petroleum gas the percentages must add up,
// and for any other product they must be absent. An item therefore breaks at most one of them.
const Regra<Item> kCombustivel[] = {
    {461, k400,
     [](const Contexto&, const Item& i) {
         const TComb& k = i.Prod.comb;
         // One positive percentage is enough. An item that is no fuel at all also gets here, and
         // passes because its percentages are zero.
         return k.cProdANP != kANPGLP && (positivo(k.pGLP) || positivo(k.pGNn) || positivo(k.pGNi));
     },
     "461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP "
     "[nItem: "},
    {855, k400,
     [](const Contexto&, const Item& i) {
         const TComb& k = i.Prod.comb;
         // The sum must be exactly 100, and the constant is built from scaled units so that both
         // sides are exact: 60 + 30 + 10 passes, 60 + 30 + 9.99 does not.
         return k.cProdANP == kANPGLP && k.pGLP + k.pGNn + k.pGNi != Amount::fromRaw(100 * Amount::kEscala);
     },
     "855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: "},
};

// ---- The operation's direction and the consumer's identification --------------------------
// Checked before any document is sent, apart from the other rules: the CFOP's family
// must match the operation (entry or exit) and whether the recipient is in the issuer's state,
// and an NFC-e above the states' limit must identify its consumer.

// The first digit of the item's CFOP: 1 to 3 entries, 5 to 7 exits; 1 and 5 within the
// state, 2 and 6 between states, 3 and 7 with abroad.
char familiaCFOP(const Item& i)
{
    const std::string digitos = OnlyNumber(i.Prod.CFOP);
    // The null character lies outside every digit range tested below, so an item without CFOP
    // breaks none of these rules. "5.102" gives '5'.
    return digitos.empty() ? '\0' : digitos[0];
}
// The recipient's state; a document without one (a consumer at the counter) stays in the
// issuer's.
std::string ufDestino(const Contexto& c)
{
    const std::string& uf = c.nfe.Dest.EnderDest.UF;
    // For a sale at the counter without a recipient's UF, this makes rule 523 refuse CFOP 6102,
    // since origin and destination are then the same, while 5102 passes.
    return branco(uf) ? c.nfe.Emit.EnderEmit.UF : uf;
}

// Used by the check before sending and not by the full one. Its rows may rely on the document and
// the item but not on the sums, which that path leaves at zero.
const Regra<Item> kOperacaoItem[] = {
    {518, kTodos,
     [](const Contexto& c, const Item& i) {
         const char f = familiaCFOP(i);
         // Compares characters, so the families 1, 2 and 3 are one range. CFOP 1102 on an exit
         // note breaks the rule, while 5102 is untouched.
         return ide(c).tpNF == tnSaida && f >= '1' && f <= '3';
     },
     "518-Rejeição: CFOP de entrada para NF-e de saída [nItem: "},
    {519, kTodos,
     [](const Contexto& c, const Item& i) {
         const char f = familiaCFOP(i);
         // Mirror of rule 518 for entry notes: 5102 breaks it and 1102 does not. The direction
         // comes from tpNF, so the same CFOP can be right on one note and wrong on another.
         return ide(c).tpNF == tnEntrada && f >= '5' && f <= '7';
     },
     "519-Rejeição: CFOP de saída para NF-e de entrada [nItem: "},
    {521, kTodos,
     [](const Contexto& c, const Item& i) {
         const char f = familiaCFOP(i);
         const std::string uf = ufDestino(c);
         // Only a recipient marked as contributor is held to this. With an issuer in SP, CFOP 5102
         // to a contributor in RJ breaks the rule, and the same sale to a non-contributor passes.
         // Abroad is left out.
         return (f == '1' || f == '5') && c.nfe.Dest.indIEDest == inContribuinte && uf != UF_EXTERIOR
                && uf != c.nfe.Emit.EnderEmit.UF;
     },
     "521-Rejeição: CFOP de Operação Estadual e UF do emitente difere da UF do destinatário para destinatário "
     "contribuinte do ICMS [nItem: "},
    {523, kTodos,
     [](const Contexto& c, const Item& i) {
         const char f = familiaCFOP(i);
         // Reverse case of rule 521, and without regard to the kind of recipient: CFOP 6102 from
         // SP to SP breaks it.
         return (f == '2' || f == '6') && ufDestino(c) == c.nfe.Emit.EnderEmit.UF;
     },
     "523-Rejeição: CFOP não é de Operação Estadual e UF emitente igual a UF destinatário [nItem: "},
};

// The total above which an NFC-e must identify its consumer (CPF, CNPJ or foreign id).
const Amount kLimiteNFCeSemIdentificacao = Amount::fromRaw(10'000 * Amount::kEscala);

// Evaluated before sending, ahead of the item rows, so its message comes first in that text.
const Regra<> kLimiteNFCe[] = {
    {750, kNFCe,
     [](const Contexto& c) {
         // Takes the declared total because no item has been summed on this path. Exactly 10000.00
         // needs no identification and 10000.01 does; either a CPF or CNPJ or a foreign identifier
         // satisfies the rule.
         return c.nfe.Total.ICMSTot.vNF > kLimiteNFCeSemIdentificacao && branco(c.nfe.Dest.CNPJCPF)
                && branco(c.nfe.Dest.idEstrangeiro);
     },
     "750-Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado"},
};

// ---- 6. Totals ---------------------------------------------------------------------------

const TICMSTot& declarado(const Contexto& c) { return c.nfe.Total.ICMSTot; }

// Must run after the last item, since the rows read the sums and the two flags collected there.
// The sums are compared for exact equality, so a difference of one cent breaks a rule. On the
// declared side each row reads the field of the same name; a new total needs its field in
// SomasItens, its addition in somar() and its row here.
const Regra<> kTotais[] = {
    {772, kTodos,
     [](const Contexto& c) {
         // Two cases are excused: fuel consumed in another state, which an item signals from
         // version 4.0 on, and a recipient whose document equals the issuer's.
         return !c.consumoOutraUF && ide(c).idDest == doInterestadual
                && c.nfe.Dest.EnderDest.UF == c.nfe.Emit.EnderEmit.UF && c.nfe.Dest.CNPJCPF != c.nfe.Emit.CNPJCPF;
     },
     "772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente"},
    {531, kTodos, [](const Contexto& c) { return c.somas.vBC != declarado(c).vBC; },
     "531-Rejeição: Total da BC ICMS difere do somatório dos itens"},
    {532, kTodos, [](const Contexto& c) { return c.somas.vICMS != declarado(c).vICMS; },
     "532-Rejeição: Total do ICMS difere do somatório dos itens"},
    {795, kTodos, [](const Contexto& c) { return c.somas.vICMSDeson != declarado(c).vICMSDeson; },
     "795-Rejeição: Total do ICMS desonerado difere do somatório dos itens"},
    {533, kTodos, [](const Contexto& c) { return c.somas.vBCST != declarado(c).vBCST; },
     "533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
    {534, kTodos, [](const Contexto& c) { return c.somas.vST != declarado(c).vST; },
     "534-Rejeição: Total do ICMS-ST difere do somatório dos itens"},
    {564, kTodos, [](const Contexto& c) { return c.somas.vProd != declarado(c).vProd; },
     "564-Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
    {535, kTodos, [](const Contexto& c) { return c.somas.vFrete != declarado(c).vFrete; },
     "535-Rejeição: Total do Frete difere do somatório dos itens"},
    {536, kTodos, [](const Contexto& c) { return c.somas.vSeg != declarado(c).vSeg; },
     "536-Rejeição: Total do Seguro difere do somatório dos itens"},
    {537, kTodos, [](const Contexto& c) { return c.somas.vDesc != declarado(c).vDesc; },
     "537-Rejeição: Total do Desconto difere do somatório dos itens"},
    {601, kTodos, [](const Contexto& c) { return c.somas.vII != declarado(c).vII; },
     "601-Rejeição: Total do II difere do somatório dos itens"},
    {538, kTodos, [](const Contexto& c) { return c.somas.vIPI != declarado(c).vIPI; },
     "538-Rejeição: Total do IPI difere do somatório dos itens"},
    {602, kTodos, [](const Contexto& c) { return c.somas.vPIS != declarado(c).vPIS; },
     "602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
    {603, kTodos, [](const Contexto& c) { return c.somas.vCOFINS != declarado(c).vCOFINS; },
     "603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS"},
    {604, kTodos, [](const Contexto& c) { return c.somas.vOutro != declarado(c).vOutro; },
     "604-Rejeição: Total do vOutro difere do somatório dos itens"},
    {861, kTodos, [](const Contexto& c) { return c.somas.vFCP != declarado(c).vFCP; },
     "861-Rejeição: Total do FCP difere do somatório dos itens"},
    {862, kNFe, [](const Contexto& c) { return c.somas.vFCPST != declarado(c).vFCPST; },
     "862-Rejeição: Total do FCP ST difere do somatório dos itens"},
    {859, kNFe, [](const Contexto& c) { return c.somas.vFCPSTRet != declarado(c).vFCPSTRet; },
     "859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens"},
    {863, kNFe, [](const Contexto& c) { return c.somas.vIPIDevol != declarado(c).vIPIDevol; },
     "863-Rejeição: Total do IPI devolvido difere do somatório dos itens"},
    {610, kTodos,
     [](const Contexto& c) {
         const Amount total = TotalCalculado(c);
         const Amount vNF = declarado(c).vNF;
         // The calculated total has vICMSDeson deducted, and adding it back accepts notes that do
         // not deduct it. With products of 100.00 and 18.00 of vICMSDeson, both 82.00 and 100.00
         // pass. One import item exempts the whole note.
         return !c.importacao && vNF != total && vNF != total + c.somas.vICMSDeson;
     },
     "610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
    {685, kTodos, [](const Contexto& c) { return c.somas.vTotTrib != declarado(c).vTotTrib; },
     "685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens"},
};

// ---- 7. Payments -------------------------------------------------------------------------

const Regra<> kPagamento[] = {
    {767, kNFCeAntes400, [](const Contexto& c) { return c.somas.pagamentos != declarado(c).vNF; },
     "767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"},
    {899, kNFCe400Venda,
     [](const Contexto& c) {
         // One payment of this kind among several is enough to refuse the sale, and the row gives
         // one message however many there are.
         for (int i = 0; i < c.nfe.pag.Count(); ++i)
             if (c.nfe.pag[i].tPag == fpSemPagamento)
                 return true;
         return false;
     },
     "899-Rejeição: Informado incorretamente o campo meio de pagamento"},
    {865, kNFCe400Venda, [](const Contexto& c) { return declarado(c).vNF > c.somas.pagamentos; },
     "865-Rejeição: Total dos pagamentos menor que o total da nota"},
    {866, k400Venda,
     [](const Contexto& c) { return c.nfe.pag.vTroco.isZero() && c.somas.pagamentos > declarado(c).vNF; },
     "866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota"},
    {869, k400Venda,
     [](const Contexto& c) {
         // With 100.00 paid and 12.50 of change, the note must total 87.50. A change of zero is
         // left to rule 866, which asks for one when the payments exceed the total.
         return positivo(c.nfe.pag.vTroco) && declarado(c).vNF != c.somas.pagamentos - c.nfe.pag.vTroco;
     },
     "869-Rejeição: Valor do troco incorreto"},
};

// Evaluated for each payment of a return, so two payments with another means give the message
// twice. A sale of model 65 is held to the opposite by rule 899.
const Regra<TpagCollectionItem> kCadaPagamento[] = {
    {871, k400Devolucao, [](const Contexto&, const TpagCollectionItem& p) { return p.tPag != fpSemPagamento; },
     "871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento"},
};

}  // namespace

bool UFRecusaContingenciaOffLine(std::string_view uf) { return naLista(kUFsSemContingenciaOffLine, uf); }

// These accessors return views of the constant arrays above, with nothing copied and the length
// taken from the array, so a new row needs no change here. The views stay valid as long as the
// program runs.
std::span<const Regra<>> RegrasDocumento() { return kDocumento; }
std::span<const Regra<>> RegrasNFCe() { return kNFCeRegras; }
std::span<const Regra<>> RegrasNFe() { return kNFeRegras; }
std::span<const Regra<>> RegrasNFe400() { return kNFe400Regras; }
std::span<const Regra<>> RegrasFatura() { return kFatura; }
std::span<const Regra<TDupCollectionItem>> RegrasParcela() { return kParcela; }
// Separate from RegrasFatura because the caller goes through the instalments between the two.
std::span<const Regra<>> RegrasSomaParcelas() { return kSomaParcelas; }
std::span<const Regra<TautXMLCollectionItem>> RegrasAutorizadosXML() { return kAutorizadosXML; }
std::span<const Regra<TDetCollectionItem>> RegrasItem() { return kItem; }
// The types after the item must match what avaliarItem is given, in the same order: the item
// first, then the lot.
std::span<const Regra<TDetCollectionItem, TRastroCollectionItem>> RegrasLote() { return kLote; }
std::span<const Regra<TDetCollectionItem, TmedCollectionItem>> RegrasMedicamento() { return kMedicamento; }
std::span<const Regra<TDetCollectionItem>> RegrasCombustivel() { return kCombustivel; }
std::span<const Regra<>> RegrasTotais() { return kTotais; }
// This table and the next serve the check before sending, and the full check does not evaluate
// them; a rule wanted in both has to be reachable from both paths.
std::span<const Regra<TDetCollectionItem>> RegrasOperacaoItem() { return kOperacaoItem; }
std::span<const Regra<>> RegrasLimiteNFCe() { return kLimiteNFCe; }
// To be evaluated once the payments have been summed; the rows of RegrasCadaPagamento need no sum.
std::span<const Regra<>> RegrasPagamento() { return kPagamento; }
std::span<const Regra<TpagCollectionItem>> RegrasCadaPagamento() { return kCadaPagamento; }

// Needs the finished sums and the faturamentoDireto flag, so a call before the last item gives a
// partial total. It uses the items' sums alone and never the declared totals, which is what lets
// rule 610 compare the two.
Amount TotalCalculado(const Contexto& c)
{
    const SomasItens& s = c.somas;
    // Direct invoicing leaves vST, vFCPST and vIPIDevol out. With products of 1000.00, vST of
    // 50.00 and a discount of 20.00, the total is 980.00 here and 1030.00 in the ordinary case.
    // One such item switches the formula for the whole note.
    if (c.faturamentoDireto)
        return s.vProd + s.vFrete + s.vSeg + s.vOutro + s.vII + s.vIPI + s.vServ - (s.vDesc + s.vICMSDeson);
    // Services come in through vServ, because outside an adjustment vProd leaves out the items of
    // NCM "00". vFCP and vFCPSTRet are summed and checked on their own but are not part of the
    // total.
    return s.vProd + s.vST + s.vFrete + s.vSeg + s.vOutro + s.vII + s.vIPI + s.vServ + s.vFCPST + s.vIPIDevol
           - (s.vDesc + s.vICMSDeson);
}

}  // namespace qvx::regras
