// The business-rule check: the complete test documents pass, each rejection rule is shown
// broken by one change of a valid document, and the boundaries of the dated, rounded and
// listed rules hold.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../xml/documentos_teste.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/validadores.h"
#include "fiscal/nfe/regras/regras_negocio.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "mensagens_regras.h"

namespace qvx {
namespace {

using namespace test::mensagens;
using std::chrono::days;
using std::chrono::minutes;
using std::chrono::seconds;

// The instant the fixture puts on the clock, 10:15:30 on 14 June 2024. The dates in the cases are
// offsets from it or from kT, or fixed days around it such as a due date of 13 June, so moving
// this constant shifts which side of a limit the fixed days fall on.
const TDateTime kAgora = EncodeDateTime(2024, 6, 14, 10, 15, 30);
// Works out as 10:20:30. It is built from kAgora during static initialization, so it has to stay
// below that definition in the same source.
const TDateTime kT = TDateTime(kAgora.ponto() + minutes(5));  // the check's reference time

// Taking milliseconds lets days, minutes and seconds convert without loss, and a negative amount
// moves back in time.
TDateTime mais(TDateTime base, std::chrono::milliseconds quanto) { return TDateTime(base.ponto() + quanto); }
// Amounts come in as text so that values such as 853.05 or 39.9999 are never written as
// floating-point literals, which could not hold them exactly.
Amount valor(const char* texto) { return Amount::parse(texto).value(); }

// The Id of the document's own fields.
void novaChave(TNFe& n)
{
    // Reads eight fields, so it must run after the last change to any of them. The key holds only
    // the year and month of the issue date: moving the date within June needs no new key, while
    // going back 30 days lands in May and does. The emission type goes through its text code, so
    // the numbering of the enum does not matter. The 502 case skips this call on purpose, leaving
    // the old numeric code in the key.
    n.infNFe.ID = "NFe"
                  + GerarChaveAcesso(n.Ide.cUF, n.Ide.dEmi, n.Emit.CNPJCPF, n.Ide.serie, n.Ide.nNF,
                                     std::stoi(TpEmisToStr(n.Ide.tpEmis)), n.Ide.cNF, n.Ide.modelo);
}

// Serves the issuer of both base documents and the buyer that emSaoPaulo moves to São Paulo. The
// first test asserts it with ValidarIE before any rule runs, so a bad constant is told apart from
// a bad rule.
constexpr const char* kIEValidaSP = "110.042.490.114";

// The writer's complete NFC-e, with what the rules ask of a document that the writer does
// not: its key, a valid registration, no exit date, a non-contributor buyer.
void nfceValida(TNFe& n)
{
    test::preencherNFCe400Completa(n);
    n.Emit.IE = kIEValidaSP;
    n.Ide.dSaiEnt = DataHoraOrigem;
    n.Dest.indIEDest = inNaoContribuinte;
    novaChave(n);
}

// The writer's complete NF-e with ICMS at 18% of each item and the totals, invoice and
// payment of its five items, and a valid registration of its buyer.
void nfeValida(TNFe& n)
{
    // Builds on the writer's document, and the assignments below keep its numbers consistent with
    // one another. A change here has to keep items, totals, invoice, installment and payment in
    // step, or every case based on this document gains extra messages.
    test::preencherNFe400Completa(n);
    n.Emit.IE = kIEValidaSP;
    n.Dest.IE = "12.345.674";  // the buyer's registration in Rio de Janeiro, its digit right
    // Has to agree with the environment in configuracaoPadrao, or the 252 message would join every
    // NF-e case.
    n.Ide.tpAmb = taHomologacao;
    // With five items, 28.35 is 18% of a base of 157.5; five bases make the 787.5 and five taxes
    // the 141.75 declared in the totals below.
    for (int i = 0; i < n.Det.Count(); ++i)
        n.Det[i].Imposto.ICMS.vICMS = valor("28.35");
    auto& t = n.Total.ICMSTot;
    t.vBC = valor("787.5");
    t.vICMS = valor("141.75");
    t.vBCST = valor("60");
    t.vST = valor("1.8");
    t.vProd = valor("787.5");
    t.vFrete = valor("50");
    t.vOutro = valor("11.25");
    t.vIPI = valor("2.5");
    t.vPIS = valor("0.85");
    t.vCOFINS = valor("3.8");
    t.vFCP = valor("1");
    // The sum 787.5 + 1.8 + 50 + 11.25 + 2.5: products, substitution tax, freight, other expenses
    // and IPI. The ICMS, PIS, COFINS and FCP totals set above do not enter it.
    t.vNF = valor("853.05");
    // Invoice, installment and payment copy the note total, so vNF must be final by now. The 610
    // cases later move vNF and the payment but leave the invoice alone and expect no invoice
    // message, because the invoice is compared with its own values and installments.
    n.Cobr.Fat.vOrig = t.vNF;
    n.Cobr.Fat.vLiq = t.vNF;
    n.Cobr.Dup[0].vDup = t.vNF;
    n.pag[0].vPag = t.vNF;
    novaChave(n);
}

// State 35 is São Paulo, the issuer's state, and the other two values match the base documents.
// The 226, 252, 571 and 713 cases break a rule by changing one of these while the document stays
// valid.
ConfiguracaoRegrasNFe configuracaoPadrao() { return {35, taHomologacao, teNormal}; }

// Rebuilds the full result the check should give: nothing at all for a valid document, otherwise a
// header with the note number and one line per message, all ended by CR LF.
std::string texto(const TNFe& n, const std::vector<std::string>& mensagens)
{
    if (mensagens.empty())
        return {};
    std::string t = "Erro(s) nas Regras de negócios da nota: " + std::to_string(n.Ide.nNF) + "\r\n";
    for (const std::string& m : mensagens)
        t += m + "\r\n";
    return t;
}

// The item messages stop right before the item number, so the number and the closing bracket are
// added here. The number counts from 1: a change to Det[2] is expected as item 3.
std::string doItem(std::string_view mensagem, int nItem) { return std::string(mensagem) + std::to_string(nItem) + "]"; }

class RegrasNegocio : public ::testing::Test {
protected:
    // The clock is shared by the whole process. Fixing it makes the dated rules repeatable, and
    // TearDown has to give it back so that other tests in the same program do not run at this
    // instant.
    void SetUp() override { RelogioDFe::definir([] { return kAgora; }); }
    void TearDown() override { RelogioDFe::restaurar(); }
};

TEST_F(RegrasNegocio, CompleteDocumentsPassWithAnEmptyText)
{
    ASSERT_TRUE(ValidarIE(kIEValidaSP, "SP"));
    for (auto preencher : {nfceValida, nfeValida}) {
        TNFe nfe;
        preencher(nfe);
        // Starts with old text to prove that a passing check clears the output instead of leaving
        // what the caller had in it.
        std::string erro = "resto de uma verificação anterior";
        EXPECT_TRUE(ValidarRegrasdeNegocios(nfe, configuracaoPadrao(), erro)) << erro;
        EXPECT_EQ(erro, "");
    }
}

// ---- One change of a valid document per rule, and the boundaries ----------------------

enum class Base { NFCe, NFe };

// One row of a table. The change is applied to a freshly built document and configuration, so rows
// cannot affect one another; an empty list of messages means the document must still pass, which
// is how the accepted side of a boundary is written.
struct Caso {
    const char* nome;
    Base base;
    std::function<void(TNFe&, ConfiguracaoRegrasNFe&)> mudar;
    std::vector<std::string> esperadas;  // in the order the check writes them
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Caso.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.nome; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// using TestWithParam here would bring in Test a second time. The fixed clock therefore holds for
// every table row too.
class CadaRegra : public RegrasNegocio, public ::testing::WithParamInterface<Caso> {};

TEST_P(CadaRegra, GivesExactlyItsMessages)
{
    TNFe nfe;
    ConfiguracaoRegrasNFe configuracao = configuracaoPadrao();
    (GetParam().base == Base::NFCe ? nfceValida : nfeValida)(nfe);
    // Runs after the base document is complete, so a change that touches a field of the key must
    // renew the key itself.
    GetParam().mudar(nfe, configuracao);
    std::string erro;
    const bool valida = ValidarRegrasdeNegocios(nfe, configuracao, erro);
    // Compares the whole text, so a missing message, an extra one or a different order all fail.
    // The expected text is built after the change and takes the note number from the changed
    // document.
    EXPECT_EQ(erro, texto(nfe, GetParam().esperadas));
    EXPECT_EQ(valida, GetParam().esperadas.empty());
}

using C = ConfiguracaoRegrasNFe;

// Contingency with its justification and entry time, under a new key.
void contingencia(TNFe& n, TpcnTipoEmissao tipo)
{
    // The emission type is part of the key, so it is set before novaChave. Justification and time
    // are supplied because without them the 557 message would appear. Neither is in the key, so a
    // case may replace them after this call.
    n.Ide.tpEmis = tipo;
    n.Ide.xJust = "Sem comunicação com a SEFAZ";
    n.Ide.dhCont = kAgora;
    novaChave(n);
}

// The first item's ICMS with the declared totals following it.
void icmsPrimeiroItem(TNFe& n, const char* vBC, const char* pICMS, const char* vICMS)
{
    TICMS& icms = n.Det[0].Imposto.ICMS;
    auto& t = n.Total.ICMSTot;
    // The totals must be corrected while the item still holds its old values, since those are what
    // is subtracted. With a new tax of 18.02 the total becomes 141.75 - 28.35 + 18.02 = 131.42.
    // That leaves the item's own calculation as the one thing a case can break.
    t.vBC = t.vBC - icms.vBC + valor(vBC);
    t.vICMS = t.vICMS - icms.vICMS + valor(vICMS);
    icms.vBC = valor(vBC);
    icms.pICMS = valor(pICMS);
    icms.vICMS = valor(vICMS);
}

void glp(TProd& p, const char* pGLP, const char* pGNn)
{
    // Fills everything the gas rules look at, so that a case can spoil a single field afterwards:
    // 856 clears vPart, 854 replaces the unit, and 855 picks percentages that miss 100.
    p.comb.cProdANP = 210203001;
    p.comb.vPart = valor("1");
    p.comb.pGLP = valor(pGLP);
    p.comb.pGNn = valor(pGNn);
    p.uTrib = "kg";
}

// The buyer in São Paulo: its state, a city and a registration of it.
void emSaoPaulo(TNFe& n)
{
    // The three fields change together: a city of another state brings the 275 message, and a
    // registration that does not fit brings 210. The destination indicator stays interstate, which
    // is what the 772 cases need.
    n.Dest.EnderDest.UF = "SP";
    n.Dest.EnderDest.cMun = 3550308;
    n.Dest.IE = kIEValidaSP;
}

void entregaEmCasa(TNFe& n)
{
    // The presence indicator alone is not enough for a valid NFC-e: the rules then ask for the
    // buyer's address and a named carrier. The 787 and 786 cases call this first and blank one of
    // the two afterwards.
    n.Ide.indPres = pcEntregaDomicilio;
    n.Dest.EnderDest.xLgr = "Rua do Cliente";
    n.Transp.Transporta.CNPJCPF = "11222333000181";
    n.Transp.Transporta.xNome = "ENTREGAS LTDA";
}

void complementarCom(TNFe& n, const std::function<void(TNFrefCollectionItem&)>& referencia)
{
    n.Ide.finNFe = fnComplementar;
    // The writer's own references have to go first, because a complementary note that keeps them
    // gets the 255 message, as that case shows. The callback then fills the single reference left.
    n.Ide.NFref.Clear();
    referencia(n.Ide.NFref.New());
}

// Rows that alter a key field call novaChave, unless the mismatch is the point. The 253 row swaps
// the last digit for one sure to differ: 0 becomes 1, anything else becomes 0. The 30-day rows use
// the NF-e because an NFC-e that old would also break the ten-minute rule. City 3550309 is 3550308
// with a wrong check digit, while 3304557 is a valid code whose prefix 33 belongs to another state
// than 35.
const Caso kDocumento[] = {
    {"701", Base::NFCe, [](TNFe& n, C&) { n.infNFe.SetVersao(3.0); }, {std::string(m701)}},
    {"701_versao_nunca_definida", Base::NFCe, [](TNFe& n, C&) { n.infNFe.SetVersao(0); }, {std::string(m701)}},
    {"502_so_o_codigo_numerico_difere", Base::NFCe, [](TNFe& n, C&) { n.Ide.cNF = 12346; }, {std::string(m502)}},
    {"897", Base::NFCe, [](TNFe& n, C&) { n.Ide.cNF = 12345678; novaChave(n); }, {std::string(m897)}},
    {"226", Base::NFCe, [](TNFe&, C& c) { c.UFCodigo = 33; }, {std::string(m226)}},
    {"703", Base::NFCe, [](TNFe& n, C&) { n.Ide.dEmi = mais(kT, seconds(1)); }, {std::string(m703)}},
    {"703_emissao_igual_a_T", Base::NFCe, [](TNFe& n, C&) { n.Ide.dEmi = kT; }, {}},
    {"228", Base::NFe, [](TNFe& n, C&) { n.Ide.dEmi = mais(kT, -days(30) - seconds(1)); novaChave(n); },
     {std::string(m228)}},
    {"228_exatamente_30_dias", Base::NFe, [](TNFe& n, C&) { n.Ide.dEmi = mais(kT, -days(30)); novaChave(n); }, {}},
    {"253", Base::NFCe, [](TNFe& n, C&) { n.infNFe.ID.back() = n.infNFe.ID.back() == '0' ? '1' : '0'; },
     {std::string(m253)}},
    {"270", Base::NFCe, [](TNFe& n, C&) { n.Ide.cMunFG = 3550309; }, {std::string(m270)}},
    {"271", Base::NFCe, [](TNFe& n, C&) { n.Ide.cMunFG = 3304557; }, {std::string(m271)}},
    {"570", Base::NFe, [](TNFe& n, C&) { n.Ide.tpEmis = teSVCAN; novaChave(n); }, {std::string(m570)}},
    {"571", Base::NFe, [](TNFe&, C& c) { c.FormaEmissao = teSCAN; }, {std::string(m571)}},
    {"713", Base::NFe, [](TNFe&, C& c) { c.FormaEmissao = teSVCRS; }, {std::string(m713)}},
    {"252", Base::NFCe, [](TNFe&, C& c) { c.Ambiente = taProducao; }, {std::string(m252)}},
    {"370", Base::NFe,
     [](TNFe& n, C&) {
         // The issuing process is not in the key, so its place before the contingency call is
         // free. The call brings its own justification and time, which keeps the 557 message out.
         n.Ide.procEmi = peAvulsaFisco;
         contingencia(n, teContingencia);
     },
     {std::string(m370)}},
    {"556", Base::NFCe, [](TNFe& n, C&) { n.Ide.xJust = "Queda de energia"; }, {std::string(m556)}},
    {"557", Base::NFe, [](TNFe& n, C&) { n.Ide.tpEmis = teContingencia; novaChave(n); }, {std::string(m557)}},
    {"558", Base::NFe,
     [](TNFe& n, C&) {
         contingencia(n, teContingencia);
         // Must follow contingencia, which sets this time to kAgora. One minute past kT is
         // 10:21:30, later than the reference time.
         n.Ide.dhCont = mais(kT, minutes(1));
     },
     {std::string(m558)}},
    {"569", Base::NFe,
     [](TNFe& n, C&) {
         contingencia(n, teContingencia);
         // One day past the 30-day limit. It replaces the time set by contingencia, so the order
         // of the two lines matters.
         n.Ide.dhCont = mais(kT, -days(31));
     },
     {std::string(m569)}},
    // The key carries the issuer's CNPJ, so it fails its own check as well.
    {"207", Base::NFCe, [](TNFe& n, C&) { n.Emit.CNPJCPF = "11222333000182"; novaChave(n); },
     {std::string(m253), std::string(m207)}},
    {"272", Base::NFCe, [](TNFe& n, C&) { n.Emit.EnderEmit.cMun = 3550309; }, {std::string(m272)}},
    {"273", Base::NFCe, [](TNFe& n, C&) { n.Emit.EnderEmit.cMun = 3304557; },
     {std::string(m226), std::string(m273)}},
    {"229", Base::NFCe, [](TNFe& n, C&) { n.Emit.IE.clear(); }, {std::string(m229), std::string(m209)}},
    {"209", Base::NFCe, [](TNFe& n, C&) { n.Emit.IE = "111.111.111.119"; }, {std::string(m209)}},
    {"208", Base::NFCe, [](TNFe& n, C&) { n.Dest.CNPJCPF = "33000167000102"; }, {std::string(m208)}},
    {"208_237_nem_CNPJ_nem_CPF_com_12_digitos", Base::NFe, [](TNFe& n, C&) { n.Dest.CNPJCPF = "123456789012"; }, {}},
    {"208_237_nem_CNPJ_nem_CPF_com_13_digitos", Base::NFe, [](TNFe& n, C&) { n.Dest.CNPJCPF = "1234567890123"; }, {}},
    {"513", Base::NFe, [](TNFe& n, C&) { n.Retirada.UF = "EX"; }, {std::string(m513), std::string(m277)}},
    {"513_276_passam_277_quebra_no_exterior", Base::NFe,
     [](TNFe& n, C&) {
         n.Retirada.UF = "EX";
         // The code for places abroad satisfies the 513 and 276 checks, but the comparison of city
         // and state still fails, so one message remains. The delivery address below behaves the
         // same way with 515, 278 and 279.
         n.Retirada.cMun = 9999999;
     },
     {std::string(m277)}},
    {"276", Base::NFe, [](TNFe& n, C&) { n.Retirada.cMun = 3550309; }, {std::string(m276)}},
    {"277", Base::NFe, [](TNFe& n, C&) { n.Retirada.UF = "RJ"; }, {std::string(m277)}},
    {"515", Base::NFe, [](TNFe& n, C&) { n.Entrega.UF = "EX"; }, {std::string(m515), std::string(m279)}},
    {"515_278_passam_279_quebra_no_exterior", Base::NFe,
     [](TNFe& n, C&) {
         n.Entrega.UF = "EX";
         n.Entrega.cMun = 9999999;
     },
     {std::string(m279)}},
    {"278", Base::NFe, [](TNFe& n, C&) { n.Entrega.cMun = 3304558; }, {std::string(m278)}},
    {"279", Base::NFe, [](TNFe& n, C&) { n.Entrega.UF = "SP"; }, {std::string(m279)}},
    {"542", Base::NFe, [](TNFe& n, C&) { n.Transp.Transporta.CNPJCPF = "11222333000182"; }, {std::string(m542)}},
    {"543", Base::NFe, [](TNFe& n, C&) { n.Transp.Transporta.CNPJCPF = "123.456.789-00"; }, {std::string(m543)}},
    {"559", Base::NFe,
     [](TNFe& n, C&) {
         n.Transp.Transporta.IE = "ISENTO";
         // A single space has to count as no state. With no state to check the registration
         // against, the 544 message is expected even for an exempt carrier.
         n.Transp.Transporta.UF = " ";
     },
     {std::string(m559), std::string(m544)}},
    {"544", Base::NFe, [](TNFe& n, C&) { n.Transp.Transporta.IE = "123"; }, {std::string(m544)}},
};
// The row name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique within its table. That is why values are spelled as 18_02 or 5_ponto_102. The
// same name may appear in two tables, as 769 does, because each table has its own prefix.
INSTANTIATE_TEST_SUITE_P(Documento, CadaRegra, ::testing::ValuesIn(kDocumento),
                         [](const auto& info) { return std::string(info.param.nome); });

// The 704 limit is ten minutes before kT, that is 10:10:30. Six minutes before kAgora is 10:09:30,
// eleven minutes before kT, and fails; an issue time of exactly 10:10:30 still passes. Both times
// stay in June, so the key needs no renewal.
const Caso kNFCe[] = {
    {"704_seis_minutos_antes_em_emissao_normal", Base::NFCe,
     [](TNFe& n, C&) { n.Ide.dEmi = mais(kAgora, -minutes(6)); }, {std::string(m704)}},
    {"704_dez_minutos_antes_de_T_ainda_passa", Base::NFCe,
     [](TNFe& n, C&) { n.Ide.dEmi = mais(kT, -minutes(10)); }, {}},
    {"704_nao_vale_em_contingencia", Base::NFCe,
     [](TNFe& n, C&) {
         // The same time that fails in normal emission above; here only the emission type differs,
         // and nothing is reported.
         n.Ide.dEmi = mais(kAgora, -minutes(6));
         contingencia(n, teContingencia);
     },
     {}},
    // Off-line in São Paulo breaks only the state's own refusal.
    {"704_nao_vale_off_line", Base::NFCe,
     [](TNFe& n, C&) {
         n.Ide.dEmi = mais(kAgora, -minutes(6));
         contingencia(n, teOffLine);
     },
     {std::string(m712)}},
    {"705", Base::NFCe, [](TNFe& n, C&) { n.Ide.dSaiEnt = n.Ide.dEmi; }, {std::string(m705)}},
    {"706", Base::NFCe, [](TNFe& n, C&) { n.Ide.tpNF = tnEntrada; }, {std::string(m706)}},
    {"707", Base::NFCe, [](TNFe& n, C&) { n.Ide.idDest = doInterestadual; }, {std::string(m707)}},
    {"709", Base::NFCe, [](TNFe& n, C&) { n.Ide.tpImp = tiRetrato; }, {std::string(m709)}},
    {"712", Base::NFCe, [](TNFe& n, C&) { contingencia(n, teOffLine); }, {std::string(m712)}},
    {"782", Base::NFCe,
     [](TNFe& n, C& c) {
         // The configuration has to follow the document: SCAN in the configuration alone is the
         // 571 case, and its message would appear beside 782.
         c.FormaEmissao = teSCAN;
         n.Ide.tpEmis = teSCAN;
         novaChave(n);
     },
     {std::string(m782)}},
    {"783", Base::NFCe,
     [](TNFe& n, C& c) {
         // Set to match the document's emission type, because the 570 case shows what a document
         // in SVC-AN gets under a normal configuration.
         c.FormaEmissao = teSVCAN;
         n.Ide.tpEmis = teSVCAN;
         novaChave(n);
     },
     {std::string(m783)}},
    {"715", Base::NFCe, [](TNFe& n, C&) { n.Ide.finNFe = fnAjuste; }, {std::string(m715)}},
    {"716", Base::NFCe, [](TNFe& n, C&) { n.Ide.indFinal = cfNao; }, {std::string(m716)}},
    {"717", Base::NFCe, [](TNFe& n, C&) { n.Ide.indPres = pcNao; }, {std::string(m717)}},
    // No state is in the list of those refusing home delivery.
    {"785_nenhuma_UF_recusa", Base::NFCe, [](TNFe& n, C&) { entregaEmCasa(n); }, {}},
    // Only the list's placeholder, which is no state, meets it.
    {"785", Base::NFCe,
     [](TNFe& n, C&) {
         entregaEmCasa(n);
         // No city code and no registration can match this state, so 271, 273 and 209 are expected
         // ahead of 785.
         n.Emit.EnderEmit.UF = "XX";
     },
     {std::string(m271), std::string(m273), std::string(m209), std::string(m785)}},
    {"708", Base::NFCe, [](TNFe& n, C&) { n.Ide.NFref.New().refNFe = "35240511222333000181550010000000991135724685"; },
     {std::string(m708)}},
    {"718", Base::NFCe, [](TNFe& n, C&) { n.Emit.IEST = "123"; }, {std::string(m718)}},
    {"787", Base::NFCe,
     [](TNFe& n, C&) {
         entregaEmCasa(n);
         // Blank counts as missing here, the same as an empty street. It must come after
         // entregaEmCasa, which fills the field.
         n.Dest.EnderDest.xLgr = " ";
     },
     {std::string(m787)}},
    {"789", Base::NFCe, [](TNFe& n, C&) { n.Dest.indIEDest = inContribuinte; }, {std::string(m789)}},
    {"729", Base::NFCe, [](TNFe& n, C&) { n.Dest.IE = "123"; },
     {"210-Rejeição: IE do destinatário inválida", std::string(m729)}},
    {"730", Base::NFCe, [](TNFe& n, C&) { n.Dest.ISUF = "123"; }, {std::string(m730)}},
    {"753", Base::NFCe, [](TNFe& n, C&) { n.Transp.modFrete = mfContaEmitente; }, {std::string(m753)}},
    {"754", Base::NFCe, [](TNFe& n, C&) { n.Transp.Transporta.xNome = "T"; }, {std::string(m754)}},
    {"786", Base::NFCe,
     [](TNFe& n, C&) {
         entregaEmCasa(n);
         // The carrier's CNPJ stays filled, so the missing name alone is enough for the message.
         n.Transp.Transporta.xNome.clear();
     },
     {std::string(m786)}},
    {"755", Base::NFCe, [](TNFe& n, C&) { n.Transp.retTransp.CFOP = "5353"; }, {std::string(m755)}},
    {"756", Base::NFCe, [](TNFe& n, C&) { n.Transp.veicTransp.placa = "ABC1234"; }, {std::string(m756)}},
    {"757", Base::NFCe, [](TNFe& n, C&) { n.Transp.Reboque.New(); }, {std::string(m757)}},
    {"758", Base::NFCe, [](TNFe& n, C&) { n.Transp.vagao = "V1"; }, {std::string(m758)}},
    {"759", Base::NFCe, [](TNFe& n, C&) { n.Transp.balsa = "B1"; }, {std::string(m759)}},
    {"760", Base::NFCe, [](TNFe& n, C&) { n.Cobr.Dup.New(); }, {std::string(m760)}},
    {"769", Base::NFCe, [](TNFe& n, C&) { n.pag.Clear(); }, {std::string(m769), std::string(m865)}},
    {"762", Base::NFCe, [](TNFe& n, C&) { n.compra.xCont = " C1 "; }, {std::string(m762)}},
    {"763", Base::NFCe, [](TNFe& n, C&) { n.cana.deduc.New(); }, {std::string(m763)}},
};
INSTANTIATE_TEST_SUITE_P(NFCe, CadaRegra, ::testing::ValuesIn(kNFCe),
                         [](const auto& info) { return std::string(info.param.nome); });

// Some changes break two rules at once. An exit date 31 days before kT is also earlier than the
// issue date, so 506 follows 505. A discount of 900 exceeds the invoice's 853.05, and the net
// value then no longer equals original minus discount, so 896 follows 895.
const Caso kNFe[] = {
    {"504", Base::NFe, [](TNFe& n, C&) { n.Ide.dSaiEnt = mais(kT, days(30) + seconds(1)); }, {std::string(m504)}},
    {"505", Base::NFe, [](TNFe& n, C&) { n.Ide.dSaiEnt = mais(kT, -days(31)); },
     {std::string(m505), std::string(m506)}},
    {"506", Base::NFe, [](TNFe& n, C&) { n.Ide.dSaiEnt = mais(n.Ide.dEmi, -minutes(1)); }, {std::string(m506)}},
    {"710", Base::NFe, [](TNFe& n, C&) { n.Ide.tpImp = tiNFCe; }, {std::string(m710)}},
    {"711", Base::NFe, [](TNFe& n, C&) { contingencia(n, teOffLine); }, {std::string(m711)}},
    {"254", Base::NFe,
     [](TNFe& n, C&) {
         n.Ide.finNFe = fnComplementar;
         // Without this line the writer's references would remain and the same purpose would give
         // 255 instead of 254.
         n.Ide.NFref.Clear();
     },
     {std::string(m254)}},
    {"255", Base::NFe, [](TNFe& n, C&) { n.Ide.finNFe = fnComplementar; }, {std::string(m255)}},
    {"269", Base::NFe,
     [](TNFe& n, C&) { complementarCom(n, [](TNFrefCollectionItem& r) { r.RefNF.CNPJ = "33000167000101"; }); },
     {std::string(m269)}},
    {"678", Base::NFe,
     [](TNFe& n, C&) {
         complementarCom(n, [](TNFrefCollectionItem& r) {
             // State 33 differs from the issuer's 35, which is what the rule compares.
             r.RefNFP.cUF = 33;
             r.RefNFP.nNF = 10;
         });
     },
     {std::string(m678)}},
    {"321", Base::NFe,
     [](TNFe& n, C&) {
         n.Ide.finNFe = fnDevolucao;
         n.Ide.NFref.Clear();
         // A return that declares a payment gets the 871 message, as the payment table shows, so
         // the payment is switched to none to leave 321 by itself.
         n.pag[0].tPag = fpSemPagamento;
     },
     {std::string(m321)}},
    {"794", Base::NFe, [](TNFe& n, C&) { n.Ide.indPres = pcEntregaDomicilio; }, {std::string(m794)}},
    {"237", Base::NFe, [](TNFe& n, C&) { n.Dest.CNPJCPF = "123.456.789-00"; }, {std::string(m237)}},
    {"237_consumidor_da_nfce", Base::NFCe, [](TNFe& n, C&) { n.Dest.CNPJCPF = "12345678900"; }, {std::string(m237)}},
    {"237_consumidor_da_nfce_valido", Base::NFCe, [](TNFe& n, C&) { n.Dest.CNPJCPF = "52998224725"; }, {}},
    {"721", Base::NFe, [](TNFe& n, C&) { n.Dest.CNPJCPF = " "; }, {std::string(m721)}},
    {"723", Base::NFe,
     [](TNFe& n, C&) {
         // An internal operation with this buyer from another state normally brings 773, as its
         // own case shows; together with in-person presence and a foreign identification, 723
         // alone is expected.
         n.Ide.idDest = doInterna;
         n.Ide.indPres = pcPresencial;
         n.Dest.idEstrangeiro = "P123";
     },
     {std::string(m723)}},
    {"724", Base::NFe, [](TNFe& n, C&) { n.Dest.xNome = " "; }, {std::string(m724)}},
    {"726", Base::NFe, [](TNFe& n, C&) { n.Dest.EnderDest.xLgr.clear(); }, {std::string(m726)}},
    // A recipient abroad with a municipality of Brazil.
    {"509", Base::NFe,
     [](TNFe& n, C&) {
         n.Ide.idDest = doExterior;
         // Leaving the buyer a contributor in an operation abroad is the 790 case, so this keeps
         // that message out.
         n.Dest.indIEDest = inNaoContribuinte;
         n.Dest.EnderDest.UF = "EX";
     },
     {std::string(m509)}},
    {"509_exterior_com_9999999_passa", Base::NFe,
     [](TNFe& n, C&) {
         n.Ide.idDest = doExterior;
         n.Dest.indIEDest = inNaoContribuinte;
         n.Dest.EnderDest.UF = "EX";
         // The single difference from the rejected case above: the code for places abroad replaces
         // the Brazilian city.
         n.Dest.EnderDest.cMun = 9999999;
     },
     {}},
    {"274_municipio_com_digito_errado_no_pais", Base::NFe, [](TNFe& n, C&) { n.Dest.EnderDest.cMun = 3304558; },
     {"274-Rejeição: Código Município do Destinatário: dígito inválido"}},
    {"275_municipio_de_outro_estado", Base::NFe, [](TNFe& n, C&) { n.Dest.EnderDest.cMun = 3550308; },
     {"275-Rejeição: Código Município do Destinatário: difere da UF do Destinatário"}},
    {"210_ie_com_digito_errado", Base::NFe, [](TNFe& n, C&) { n.Dest.IE = "12.345.675"; },
     {"210-Rejeição: IE do destinatário inválida"}},
    {"210_isento_passa", Base::NFe, [](TNFe& n, C&) { n.Dest.IE = "ISENTO"; }, {}},
    {"727", Base::NFe,
     [](TNFe& n, C&) {
         // The state is left inside Brazil while the operation is declared as going abroad. The
         // 771 case below is the reverse, a state abroad with an interstate operation.
         n.Ide.idDest = doExterior;
         n.Dest.indIEDest = inNaoContribuinte;
     },
     {std::string(m727)}},
    {"771", Base::NFe,
     [](TNFe& n, C&) {
         n.Dest.EnderDest.UF = "EX";
         n.Dest.EnderDest.cMun = 9999999;
     },
     {std::string(m771)}},
    {"773", Base::NFe, [](TNFe& n, C&) { n.Ide.idDest = doInterna; }, {std::string(m773)}},
    {"790", Base::NFe,
     [](TNFe& n, C&) {
         n.Ide.idDest = doExterior;
         n.Dest.EnderDest.UF = "EX";
         n.Dest.EnderDest.cMun = 9999999;
     },
     {std::string(m790)}},
    {"768", Base::NFe, [](TNFe& n, C&) { n.infNFe.SetVersao(3.1); }, {std::string(m768)}},
    {"769", Base::NFe, [](TNFe& n, C&) { n.pag.Clear(); }, {std::string(m769NFe)}},
    {"864", Base::NFe,
     [](TNFe& n, C&) {
         n.Ide.indPres = pcPresencialForaEstabelecimento;
         n.Ide.NFref.Clear();
     },
     {std::string(m864)}},
    {"868", Base::NFe, [](TNFe& n, C&) { n.Transp.Reboque.New().placa = "XYZ9876"; }, {std::string(m868)}},
    {"895", Base::NFe, [](TNFe& n, C&) { n.Cobr.Fat.vDesc = valor("900"); }, {std::string(m895), std::string(m896)}},
    {"896", Base::NFe, [](TNFe& n, C&) { n.Cobr.Fat.vLiq = valor("853.04"); }, {std::string(m896)}},
    {"857", Base::NFe, [](TNFe& n, C&) { n.Cobr.Dup[0].nDup.clear(); }, {std::string(m857)}},
    {"894", Base::NFe, [](TNFe& n, C&) { n.Cobr.Dup[0].dVenc = EncodeDate(2024, 6, 13); },
     {std::string(m894), std::string(m867)}},
    {"867", Base::NFe,
     [](TNFe& n, C&) {
         // 400 and 453.05 still add up to 853.05, so the check of the installments against the
         // invoice, rule 872, stays quiet and only the due dates are at fault.
         n.Cobr.Dup[0].vDup = valor("400");
         auto& segunda = n.Cobr.Dup.New();
         segunda.nDup = "002";
         segunda.dVenc = EncodeDate(2024, 7, 1);
         segunda.vDup = valor("453.05");
     },
     {std::string(m867)}},
    {"872", Base::NFe, [](TNFe& n, C&) { n.Cobr.Dup[0].vDup = valor("853.04"); }, {std::string(m872)}},
    {"325", Base::NFe, [](TNFe& n, C&) { n.autXML[1].CNPJCPF = "12345678900"; }, {std::string(m325)}},
    {"323", Base::NFe, [](TNFe& n, C&) { n.autXML[0].CNPJCPF = "33000167000102"; }, {std::string(m323)}},
};
INSTANTIATE_TEST_SUITE_P(NFe, CadaRegra, ::testing::ValuesIn(kNFe),
                         [](const auto& info) { return std::string(info.param.nome); });

// Rows change items other than the first where they can, to show that the message carries the
// right number. The 725 rows fix how the CFOP is matched: a dot is ignored, and 510 passes because
// it occurs inside the list, while an empty code is refused. The 528 rows fix a tolerance of one
// cent: 18% of 100 is 18.00, so 18.01 passes and 18.02 does not.
const Caso kItens[] = {
    {"777", Base::NFe, [](TNFe& n, C&) { n.Det[2].Prod.NCM = "1806"; }, {doItem(m777, 3)}},
    {"725_rejeita_6102", Base::NFCe, [](TNFe& n, C&) { n.Det[1].Prod.CFOP = "6102"; }, {doItem(m725, 2)}},
    {"725_rejeita_vazio", Base::NFCe, [](TNFe& n, C&) { n.Det[1].Prod.CFOP.clear(); }, {doItem(m725, 2)}},
    {"725_aceita_5_ponto_102", Base::NFCe, [](TNFe& n, C&) { n.Det[1].Prod.CFOP = "5.102"; }, {}},
    {"725_aceita_510_dentro_da_lista", Base::NFCe, [](TNFe& n, C&) { n.Det[1].Prod.CFOP = "510"; }, {}},
    // An item outside the total adds nothing to the sums the totals are checked against.
    {"774", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Prod.IndTot = itNaoSomaTotalNFe; },
     {doItem(m774, 1), std::string(m564), std::string(m610), std::string(m685)}},
    {"736", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Prod.veicProd.chassi = "9BWZZZ377VT004251"; }, {doItem(m736, 1)}},
    {"737", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Prod.med.New(); }, {doItem(m737, 1)}},
    {"738", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Prod.arma.New(); }, {doItem(m738, 1)}},
    {"348", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Prod.nRECOPI = "1"; }, {doItem(m348, 1)}},
    {"766", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Imposto.ICMS.CST = cst50; }, {doItem(m766, 1)}},
    {"740", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Imposto.ICMS.CST = cst51; }, {doItem(m740, 1)}},
    {"741", Base::NFCe, [](TNFe& n, C&) { n.Det[1].Imposto.ICMS.CST = cstPart90; }, {doItem(m741, 2)}},
    {"742", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Imposto.IPI.cEnq = "999"; }, {doItem(m742, 1)}},
    {"743", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Imposto.II.vIOF = valor("1"); }, {doItem(m743, 1)}},
    {"746", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Imposto.PISST.vPIS = valor("0.01"); }, {doItem(m746, 1)}},
    {"749", Base::NFCe, [](TNFe& n, C&) { n.Det[0].Imposto.COFINSST.qBCProd = valor("1"); }, {doItem(m749, 1)}},
    {"856", Base::NFe,
     [](TNFe& n, C&) {
         glp(n.Det[0].Prod, "100", "0");
         // Undoes one value after glp has filled the group. The percentages 100 and 0 still add up
         // to 100 and the unit is still kg, so 855 and 854 stay quiet.
         n.Det[0].Prod.comb.vPart = Amount();
     },
     {doItem(m856, 1)}},
    {"528_rejeita_18_02", Base::NFe, [](TNFe& n, C&) { icmsPrimeiroItem(n, "100", "18", "18.02"); },
     {doItem(m528, 1)}},
    {"528_aceita_18_01", Base::NFe, [](TNFe& n, C&) { icmsPrimeiroItem(n, "100", "18", "18.01"); }, {}},
    {"625", Base::NFe, [](TNFe& n, C&) { n.Det[0].Imposto.ICMS.motDesICMS = mdiSuframa; }, {doItem(m625, 1)}},
    {"530", Base::NFe,
     [](TNFe& n, C&) {
         n.Emit.IM.clear();
         // The fifth item is the one given a service code, hence the 5 in the expected message.
         n.Det[4].Imposto.ISSQN.cListServ = "14.01";
     },
     {doItem(m530, 5)}},
    {"287", Base::NFe, [](TNFe& n, C&) { n.Det[0].Imposto.ISSQN.cMunFG = 3550309; }, {doItem(m287, 1)}},
    {"611", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.cEAN = "7891000315508"; }, {doItem(m611, 1)}},
    {"882", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.cEAN = "2000000000008"; }, {doItem(m882, 1)}},
    {"885", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.cEANTrib = "SEM GTIN"; }, {doItem(m885, 1)}},
    {"612", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.cEANTrib = "7891000315508"; }, {doItem(m612, 1)}},
    {"884", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.cEANTrib = "2000000000008"; }, {doItem(m884, 1)}},
    {"886", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.cEAN = "SEM GTIN"; }, {doItem(m886, 1)}},
    {"889", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.cEAN.clear(); }, {doItem(m886, 1), doItem(m889, 1)}},
    {"879", Base::NFe,
     [](TNFe& n, C&) {
         n.Det[0].Prod.indEscala = ieNaoRelevante;
         n.Det[0].Prod.CNPJFab.clear();
     },
     {doItem(m879, 1)}},
    {"489", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.CNPJFab = "11222333000182"; }, {doItem(m489, 1)}},
    {"854", Base::NFe,
     [](TNFe& n, C&) {
         glp(n.Det[0].Prod, "100", "0");
         // Must come after glp, which sets the unit to kg.
         n.Det[0].Prod.uTrib = "CX";
     },
     {doItem(m854, 1)}},
    // Each batch gets its two checks in turn.
    {"877_870_por_lote", Base::NFe,
     [](TNFe& n, C&) {
         // The first batch is made after the issue date (877), the second expires a day before it
         // was made (870), and the third does both. Checking batch by batch gives 877, 870, 877,
         // 870; running one check over all batches and then the other would give 877, 877, 870,
         // 870. This relies on the writer's second item having a single batch.
         auto& lotes = n.Det[1].Prod.rastro;
         lotes[0].dFab = mais(n.Ide.dEmi, days(1));
         lotes[0].dVal = mais(n.Ide.dEmi, days(100));
         auto& segundo = lotes.New();
         segundo.dFab = EncodeDate(2024, 2, 1);
         segundo.dVal = EncodeDate(2024, 1, 31);
         auto& terceiro = lotes.New();
         terceiro.dFab = mais(n.Ide.dEmi, days(2));
         terceiro.dVal = EncodeDate(2024, 1, 1);
     },
     {doItem(m877, 2), doItem(m870, 2), doItem(m877, 2), doItem(m870, 2)}},
    {"873", Base::NFe,
     [](TNFe& n, C&) {
         n.Det[0].Prod.rastro.Clear();
         n.Det[0].Prod.med.New().cProdANVISA = "1234567890123";
         // A second medicine entry shows that the message is given once for the item, not once per
         // entry.
         n.Det[0].Prod.med.New();
     },
     {doItem(m873, 1)}},
    {"461", Base::NFe, [](TNFe& n, C&) { n.Det[0].Prod.comb.pGNi = valor("0.0001"); }, {doItem(m461, 1)}},
    {"855_rejeita_60_mais_39_9999", Base::NFe, [](TNFe& n, C&) { glp(n.Det[0].Prod, "60", "39.9999"); },
     {doItem(m855, 1)}},
    {"855_aceita_60_mais_40", Base::NFe, [](TNFe& n, C&) { glp(n.Det[0].Prod, "60", "40"); }, {}},
};
INSTANTIATE_TEST_SUITE_P(Itens, CadaRegra, ::testing::ValuesIn(kItens),
                         [](const auto& info) { return std::string(info.param.nome); });

// A declared total one cent off the items' sum.
template <Amount TICMSTot::*campo>
void umCentavo(TNFe& n, C&)
{
    // The field is a template argument, so each instance has the signature that a table row
    // expects. A single cent must be enough, as totals have no tolerance. The note total is left
    // alone, yet these rows do not expect 610: it is checked against the sums of the items, not
    // against the other declared totals.
    n.Total.ICMSTot.*campo += valor("0.01");
}

const Caso kTotais[] = {
    {"772", Base::NFe, [](TNFe& n, C&) { emSaoPaulo(n); }, {std::string(m772)}},
    {"772_consumo_em_outra_UF", Base::NFe,
     [](TNFe& n, C&) {
         emSaoPaulo(n);
         // Fuel consumed in another state than the buyer's lifts the 772 refusal. This is the only
         // difference from the row above.
         n.Det[3].Prod.comb.UFcons = "RJ";
     },
     {}},
    {"531", Base::NFe, umCentavo<&TICMSTot::vBC>, {std::string(m531)}},
    {"532", Base::NFe, umCentavo<&TICMSTot::vICMS>, {std::string(m532)}},
    {"795", Base::NFe, umCentavo<&TICMSTot::vICMSDeson>, {std::string(m795)}},
    {"533", Base::NFe, umCentavo<&TICMSTot::vBCST>, {std::string(m533)}},
    {"534", Base::NFe, umCentavo<&TICMSTot::vST>, {std::string(m534)}},
    {"564", Base::NFe, umCentavo<&TICMSTot::vProd>, {std::string(m564)}},
    {"535", Base::NFe, umCentavo<&TICMSTot::vFrete>, {std::string(m535)}},
    {"536", Base::NFe, umCentavo<&TICMSTot::vSeg>, {std::string(m536)}},
    {"537", Base::NFe, umCentavo<&TICMSTot::vDesc>, {std::string(m537)}},
    {"601", Base::NFe, umCentavo<&TICMSTot::vII>, {std::string(m601)}},
    {"538", Base::NFe, umCentavo<&TICMSTot::vIPI>, {std::string(m538)}},
    {"602", Base::NFe, umCentavo<&TICMSTot::vPIS>, {std::string(m602)}},
    {"603", Base::NFe, umCentavo<&TICMSTot::vCOFINS>, {std::string(m603)}},
    {"604", Base::NFe, umCentavo<&TICMSTot::vOutro>, {std::string(m604)}},
    {"861", Base::NFe, umCentavo<&TICMSTot::vFCP>, {std::string(m861)}},
    {"862", Base::NFe, umCentavo<&TICMSTot::vFCPST>, {std::string(m862)}},
    {"859", Base::NFe, umCentavo<&TICMSTot::vFCPSTRet>, {std::string(m859)}},
    {"863", Base::NFe, umCentavo<&TICMSTot::vIPIDevol>, {std::string(m863)}},
    {"862_859_863_so_na_NFe", Base::NFCe,
     [](TNFe& n, C& c) {
         // These fields are checked in the NF-e rows above, each with its own message; the same
         // three differences in an NFC-e give none.
         umCentavo<&TICMSTot::vFCPST>(n, c);
         umCentavo<&TICMSTot::vFCPSTRet>(n, c);
         umCentavo<&TICMSTot::vIPIDevol>(n, c);
     },
     {}},
    {"610", Base::NFe,
     [](TNFe& n, C&) {
         n.Total.ICMSTot.vNF += valor("0.01");
         // The payment follows the changed total of 853.06, so that the note total is the only
         // thing out of place.
         n.pag[0].vPag = n.Total.ICMSTot.vNF;
     },
     {std::string(m610)}},
    {"610_total_com_o_ICMS_desonerado", Base::NFe,
     [](TNFe& n, C&) {
         n.Det[0].Imposto.ICMS.vICMSDeson = valor("10");
         // The total has to follow the item, or 795 would be reported. The note total stays at
         // 853.05, without taking off the 10 of exempted tax.
         n.Total.ICMSTot.vICMSDeson = valor("10");
     },
     {}},
    {"610_total_sem_o_ICMS_desonerado", Base::NFe,
     [](TNFe& n, C&) {
         n.Det[0].Imposto.ICMS.vICMSDeson = valor("10");
         n.Total.ICMSTot.vICMSDeson = valor("10");
         // 853.05 - 10 = 843.05. Together with the row above, this shows that the check accepts
         // the note total with or without the exempted tax taken off.
         n.Total.ICMSTot.vNF = valor("843.05");
         n.pag[0].vPag = n.Total.ICMSTot.vNF;
     },
     {}},
    {"610_desligada_por_importacao", Base::NFe,
     [](TNFe& n, C&) {
         // One item with an import CFOP is enough to turn the note total check off for the whole
         // document, even with a total that is a full 1 too high.
         n.Det[4].Prod.CFOP = "3102";
         n.Total.ICMSTot.vNF += valor("1");
         n.pag[0].vPag = n.Total.ICMSTot.vNF;
     },
     {}},
    {"685", Base::NFCe, umCentavo<&TICMSTot::vTotTrib>, {std::string(m685)}},
};
INSTANTIATE_TEST_SUITE_P(Totais, CadaRegra, ::testing::ValuesIn(kTotais),
                         [](const auto& info) { return std::string(info.param.nome); });

const Caso kPagamentos[] = {
    {"767", Base::NFCe,
     [](TNFe& n, C&) {
         // The version selects the rule: the same short payment of 19.99 is reported as 767 here
         // and as 865 in the document's normal version.
         n.infNFe.SetVersao(3.1);
         n.pag[0].vPag = valor("19.99");
     },
     {std::string(m767)}},
    {"899_uma_vez_para_dois_sem_pagamento", Base::NFCe,
     [](TNFe& n, C&) {
         n.pag[0].tPag = fpSemPagamento;
         // Both payments are changed to show that the message belongs to the document and is not
         // repeated per payment.
         n.pag[1].tPag = fpSemPagamento;
     },
     {std::string(m899)}},
    {"865", Base::NFCe, [](TNFe& n, C&) { n.pag[0].vPag = valor("19.99"); }, {std::string(m865)}},
    {"866", Base::NFCe, [](TNFe& n, C&) { n.pag[0].vPag = valor("20.01"); }, {std::string(m866)}},
    {"869_troco_certo_passa", Base::NFCe,
     [](TNFe& n, C&) {
         n.pag[0].vPag = valor("50");
         // The first payment has to cover 20 of the note, as the 19.99 and 20.01 rows show. Paying
         // 50 with 30 in change leaves exactly that; the next row gives 29.99 in change, leaves
         // 20.01, and fails.
         n.pag.vTroco = valor("30");
     },
     {}},
    {"869", Base::NFCe,
     [](TNFe& n, C&) {
         n.pag[0].vPag = valor("50");
         n.pag.vTroco = valor("29.99");
     },
     {std::string(m869)}},
    {"871_duas_vezes_para_dois_em_dinheiro", Base::NFe,
     [](TNFe& n, C&) {
         n.Ide.finNFe = fnDevolucao;
         n.pag.Clear();
         // The two payments add up to 853.05, so the amount is right. Unlike 899, this message is
         // expected once for each payment.
         n.pag.New().vPag = valor("400");
         n.pag.New().vPag = valor("453.05");
     },
     {std::string(m871), std::string(m871)}},
};
INSTANTIATE_TEST_SUITE_P(Pagamentos, CadaRegra, ::testing::ValuesIn(kPagamentos),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- The result text, the collection, and the document left as it was -------------------

TEST_F(RegrasNegocio, ResultTextOfOneBrokenRuleByteForByte)
{
    TNFe nfe;
    nfceValida(nfe);
    nfe.Ide.nNF = 123;
    nfe.infNFe.SetVersao(3.0);
    // The note number is part of the key, so the new number needs a new key, or 502 would be
    // reported too. The version is not in the key.
    novaChave(nfe);
    std::string erro;
    EXPECT_FALSE(ValidarRegrasdeNegocios(nfe, configuracaoPadrao(), erro));
    // Written out as a literal on purpose. The other tests build the expected text from the shared
    // message constants and from texto, so a wrong header or constant shared by both sides could
    // only be noticed here.
    EXPECT_EQ(erro, "Erro(s) nas Regras de negócios da nota: 123\r\n701-Rejeição: Versão inválida\r\n");
}

TEST_F(RegrasNegocio, EmptyDocumentIsCheckedLikeAnyOther)
{
    const TNFe vazia;
    std::string erro;
    EXPECT_NO_THROW(EXPECT_FALSE(ValidarRegrasdeNegocios(vazia, configuracaoPadrao(), erro)));
    // Compares just the beginning: number 0 from the untouched field and 701 as the first message,
    // since the version was never set. What follows depends on which rules an empty document
    // breaks, and this test leaves that open.
    EXPECT_TRUE(erro.starts_with("Erro(s) nas Regras de negócios da nota: 0\r\n" + std::string(m701) + "\r\n")) << erro;
}

TEST_F(RegrasNegocio, CollectionGathersTheFailingDocumentsInOrder)
{
    // Both outputs start with old content, so the empty collection has to clear them as well as
    // return true.
    std::vector<std::string> porNota{"antigo"};
    std::string erros = "antigo";
    EXPECT_TRUE(ValidarRegrasdeNegocios(std::span<const TNFe* const>(), configuracaoPadrao(), porNota, erros));
    EXPECT_EQ(erros, "");
    EXPECT_TRUE(porNota.empty());

    TNFe primeira, valida, terceira;
    nfceValida(primeira);
    // The operation type is not part of the key, so the document breaks this one rule and no
    // other.
    primeira.Ide.tpNF = tnEntrada;
    nfeValida(valida);
    nfeValida(terceira);
    terceira.Dest.xNome.clear();
    const TNFe* notas[] = {&primeira, &valida, &terceira};
    EXPECT_FALSE(ValidarRegrasdeNegocios(notas, configuracaoPadrao(), porNota, erros));
    const std::string textoPrimeira = texto(primeira, {std::string(m706)});
    const std::string textoTerceira = texto(terceira, {std::string(m724)});
    // The list keeps one entry per document, with an empty one for the valid note, so positions
    // match the input. The joined text skips the valid note and adds a further CR LF after each
    // failing one.
    EXPECT_EQ(porNota, (std::vector<std::string>{textoPrimeira, "", textoTerceira}));
    EXPECT_EQ(erros, textoPrimeira + "\r\n" + textoTerceira + "\r\n");
}

std::string xml(TNFe& nfe)
{
    // Turns a document into text so that two of them can be compared in one step. It covers what
    // the writer puts out, and for that reason the version is compared separately by the test
    // below.
    TNFeW escritor(nfe);
    escritor.GerarXml();
    return escritor.Gerador.ArquivoFormatoXML;
}

TEST_F(RegrasNegocio, TheDocumentIsLeftAsItWas)
{
    for (auto preencher : {nfceValida, nfeValida}) {
        TNFe nfe;
        preencher(nfe);
        nfe.Det[0].Prod.NCM = "1";  // a failing document too
        // Copied after the last change and before the check, so any difference found later comes
        // from the check itself.
        TNFe antes = nfe;
        std::string erro;
        // The return value is not needed: the non-empty text below proves that the rules ran and
        // found the bad NCM.
        ValidarRegrasdeNegocios(nfe, configuracaoPadrao(), erro);
        EXPECT_FALSE(erro.empty());
        EXPECT_EQ(nfe.infNFe.GetVersaoStr(), antes.infNFe.GetVersaoStr());
        EXPECT_EQ(xml(nfe), xml(antes));
    }
}

}  // namespace
}  // namespace qvx
