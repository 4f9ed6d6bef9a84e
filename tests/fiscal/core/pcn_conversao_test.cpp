/*
 * Pins the codes of the fiscal enumerations against tables typed in by hand, in both directions.
 * Two template helpers do most of the work: they walk a list of codes whose position is the
 * member's ordinal, call the writer and the reader for each and then try a text that has no
 * member. Separate tests cover the readings that do not mirror the writer, the tag and identifier
 * suffixes of the ICMS groups, the descriptions, the event types and the schema names. The event
 * test also registers a reader under a name, which the tests of other names must not reuse.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/ssl/schema_dfe.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/tipo_evento.h"

namespace qvx {
namespace {

// One reading that departs from the rule that a code reads back as its first member. It holds the
// text, the member expected and the value expected in ok, so it can also say that a code which is
// written is refused when read.
template <class E>
struct Leitura {
    std::string texto;
    E membro;
    bool ok;
};

// One converter pair against the published table: `codigos` holds the code of every member
// in ordinal order. Writing gives that code; reading it back gives the member (the first
// member of that code where several share it) unless `excecoes` says otherwise; the code in
// lower case reads the same; a text of no row gives `semPar` with ok False.
template <class E>
void checkPair(const char* nome, std::string (*toStr)(E), E (*strTo)(bool&, std::string_view),
               const std::vector<std::string>& codigos, E semPar, const std::vector<Leitura<E>>& excecoes = {})
{
    // The helper is called dozens of times from one test, so the trace adds the enumeration's name
    // to each failure; the line number alone would always point into the helper.
    SCOPED_TRACE(nome);
    // The position in the list is cast straight to the enumeration, so the list must follow the
    // order of declaration. A member added in the middle needs its code at the same position here,
    // or all the later ordinals are compared with the wrong code.
    for (std::size_t i = 0; i < codigos.size(); ++i)
        EXPECT_EQ(toStr(static_cast<E>(i)), codigos[i]) << "ordinal " << i;
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        E esperado = static_cast<E>(i);
        bool okEsperado = true;
        // Looks for an earlier row with the same code, because a reader has only the text to go
        // by. In the TpcnCSTIcms list "90" stands at ordinals 13, 15 and 18: for 15 and for 18 the
        // search stops at 13, and that member is expected all three times.
        for (std::size_t j = 0; j < i; ++j) {
            if (codigos[j] == codigos[i]) {
                esperado = static_cast<E>(j);
                break;
            }
        }
        // Runs after the search for duplicates, so an exception wins over the first-member rule.
        // Its text is compared with the code as written, and the same expectation then serves the
        // lower-case reading.
        for (const auto& e : excecoes) {
            if (e.texto == codigos[i]) {
                esperado = e.membro;
                okEsperado = e.ok;
            }
        }
        // ok starts as the opposite of what is expected. A reader that returns the right member
        // but forgets to set ok is caught that way, whether success or refusal is due.
        bool ok = !okEsperado;
        EXPECT_EQ(strTo(ok, codigos[i]), esperado) << "code \"" << codigos[i] << "\"";
        EXPECT_EQ(ok, okEsperado) << "code \"" << codigos[i] << "\"";
        bool okMinusculo = !okEsperado;
        // For codes made of digits this repeats the reading above; it matters for those with
        // letters, such as "2B", "SN" or "N".
        EXPECT_EQ(strTo(okMinusculo, LowerCaseAscii(codigos[i])), esperado);
        EXPECT_EQ(okMinusculo, okEsperado);
    }
    // The fallback member is often a real one, such as cst00, so the returned value alone does not
    // tell a refusal from a good reading. Only ok does, and it starts true so that the reader must
    // clear it.
    bool ok = true;
    EXPECT_EQ(strTo(ok, "não é código"), semPar);
    EXPECT_FALSE(ok);
}

// The same check for enumerations of which only the reader is tested. It takes neither exceptions
// nor shared codes: each row must give its own ordinal with ok set.
template <class E>
void checkReader(const char* nome, E (*strTo)(bool&, std::string_view), const std::vector<std::string>& codigos,
                 E semPar)
{
    SCOPED_TRACE(nome);
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        bool ok = false;
        EXPECT_EQ(strTo(ok, codigos[i]), static_cast<E>(i));
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    EXPECT_EQ(strTo(ok, "XX"), semPar);
    EXPECT_FALSE(ok);
}

// Each call gives the name, the writer, the reader, the codes in ordinal order and the member
// returned for an unknown text. The ordinal is not the code in general, so a new row must be
// placed by declaration order and not by number.
TEST(Enumerados, EveryPairFollowsItsTable)
{
    // The empty code of ordinal 3 is a full member here: reading "" succeeds, while an unknown
    // text falls back to ipVista with ok false.
    checkPair<TpcnIndicadorPagamento>("TpcnIndicadorPagamento", IndpagToStr, StrToIndpag,
              {"0", "1", "2", ""}, ipVista);
    checkPair<TpcnTipoImpressao>("TpcnTipoImpressao", TpImpToStr, StrToTpImp,
              {"0", "1", "2", "3", "4", "5"}, tiSemGeracao);
    checkPair<TpcnTipoEmissao>("TpcnTipoEmissao", TpEmisToStr, StrToTpEmis,
              {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, teNormal);
    checkPair<TpcnTipoAmbiente>("TpcnTipoAmbiente", TpAmbToStr, StrToTpAmb, {"1", "2"}, taProducao);
    checkPair<TpcnProcessoEmissao>("TpcnProcessoEmissao", procEmiToStr, StrToprocEmi,
              {"0", "1", "2", "3"}, peAplicativoContribuinte);
    checkPair<TpcnOrigemMercadoria>("TpcnOrigemMercadoria", OrigToStr, StrToOrig,
              {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, oeNacional);
    // The member without a value is written as "0", yet "0" is refused on reading, which is what
    // the exception says. Its accepted text is the empty one, checked in the next test.
    checkPair<TpcnCSOSNIcms>("TpcnCSOSNIcms", CSOSNIcmsToStr, StrToCSOSNIcms,
              {"0", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"}, csosnVazio,
              {{"0", csosnVazio, false}});
    // The empty code at ordinal 17 is written but not read back. By position that ordinal would be
    // expected, so the exception asks for cst00 with ok false instead.
    checkPair<TpcnCSTIcms>("TpcnCSTIcms", CSTICMSToStr, StrToCSTICMS,
              {"00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90", "10", "90",
               "41", "", "90", "SN", "60"}, cst00, {{"", cst00, false}});
    checkPair<TpcnDeterminacaoBaseIcms>("TpcnDeterminacaoBaseIcms", modBCToStr, StrTomodBC,
              {"0", "1", "2", "3", ""}, dbiMargemValorAgregado);
    checkPair<TpcnDeterminacaoBaseIcmsST>("TpcnDeterminacaoBaseIcmsST", modBCSTToStr, StrTomodBCST,
              {"0", "1", "2", "3", "4", "5", "6"}, dbisPrecoTabelado);
    checkPair<TpcnMotivoDesoneracaoICMS>("TpcnMotivoDesoneracaoICMS", motDesICMSToStr, StrTomotDesICMS,
              {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "16", "90"}, mdiTaxi);
    // The codes are not in numeric order: 00, 49, 50 and 99 hold ordinals 0 to 3, and 01 comes
    // only at ordinal 4.
    checkPair<TpcnCstIpi>("TpcnCstIpi", CSTIPIToStr, StrToCSTIPI,
              {"00", "49", "50", "99", "01", "02", "03", "04", "05", "51", "52", "53", "54", "55"}, ipi00);
    checkPair<TpcnCstPis>("TpcnCstPis", CSTPISToStr, StrToCSTPIS,
              {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55",
               "56", "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98",
               "99"}, pis01);
    checkPair<TpcnCstCofins>("TpcnCstCofins", CSTCOFINSToStr, StrToCSTCOFINS,
              {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55",
               "56", "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98",
               "99"}, cof01);
    checkPair<TpcnIndicadorProcesso>("TpcnIndicadorProcesso", indProcToStr, StrToindProc,
              {"0", "1", "2", "3", "9"}, ipSEFAZ);
    checkPair<TpcnCRT>("TpcnCRT", CRTToStr, StrToCRT, {"1", "2", "3"}, crtRegimeNormal);
    // The order is reversed against the codes: ordinal 0 is written "1" and ordinal 1 is written
    // "0". A plain cast of the digit would swap the two members.
    checkPair<TpcnIndicadorTotal>("TpcnIndicadorTotal", indTotToStr, StrToindTot,
              {"1", "0"}, itNaoSomaTotalNFe);
    checkPair<TpcnECFModRef>("TpcnECFModRef", ECFModRefToStr, StrToECFModRef,
              {"", "2B", "2C", "2D"}, ECFModRefVazio);
    checkPair<TpcnISSQNcSitTrib>("TpcnISSQNcSitTrib", ISSQNcSitTribToStr, StrToISSQNcSitTrib,
              {"", "N", "R", "S", "I"}, ISSQNcSitTribVazio);
    checkPair<TpcnDestinoOperacao>("TpcnDestinoOperacao", DestinoOperacaoToStr, StrToDestinoOperacao,
              {"1", "2", "3"}, doInterna);
    checkPair<TpcnConsumidorFinal>("TpcnConsumidorFinal", ConsumidorFinalToStr, StrToConsumidorFinal,
              {"0", "1"}, cfNao);
    checkPair<TpcnPresencaComprador>("TpcnPresencaComprador", PresencaCompradorToStr, StrToPresencaComprador,
              {"0", "1", "2", "3", "4", "5", "9"}, pcNao);
    // The codes jump from 05 to 10 and from 15 to 90, so ordinal 5 is "10" and ordinal 11 is "90".
    checkPair<TpcnFormaPagamento>("TpcnFormaPagamento", FormaPagamentoToStr, StrToFormaPagamento,
              {"01", "02", "03", "04", "05", "10", "11", "12", "13", "14", "15", "90", "99"}, fpDinheiro);
    checkPair<TpcnBandeiraCartao>("TpcnBandeiraCartao", BandeiraCartaoToStr, StrToBandeiraCartao,
              {"01", "02", "03", "04", "05", "06", "07", "08", "09", "99"}, bcVisa);
    checkPair<TpcnRegTrib>("TpcnRegTrib", RegTribToStr, StrToRegTrib, {"1", "3"}, RTRegimeNormal);
    checkPair<TpcnRegTribISSQN>("TpcnRegTribISSQN", RegTribISSQNToStr, StrToRegTribISSQN,
              {"1", "2", "3", "4", "5", "6", "0"}, RTISSNenhum);
    checkPair<TpcnindRatISSQN>("TpcnindRatISSQN", indRatISSQNToStr, StrToindRatISSQN, {"S", "N"}, irSim);
    checkPair<TpcnindRegra>("TpcnindRegra", indRegraToStr, StrToindRegra, {"A", "T"}, irArredondamento);
    checkPair<TpcnCodigoMP>("TpcnCodigoMP", CodigoMPToStr, StrToCodigoMP,
              {"01", "02", "03", "04", "05", "10", "11", "12", "13", "99"}, mpDinheiro);
    checkPair<TpcnindIEDest>("TpcnindIEDest", indIEDestToStr, StrToindIEDest,
              {"1", "2", "9"}, inContribuinte);
    checkPair<TpcnTipoViaTransp>("TpcnTipoViaTransp", TipoViaTranspToStr, StrToTipoViaTransp,
              {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, tvMaritima);
    checkPair<TpcnTipoIntermedio>("TpcnTipoIntermedio", TipoIntermedioToStr, StrToTipoIntermedio,
              {"1", "2", "3"}, tiContaPropria);
    checkPair<TpcnindISS>("TpcnindISS", indISSToStr, StrToindISS,
              {"1", "2", "3", "4", "5", "6", "7"}, iiExigivel);
    checkPair<TpcnindIncentivo>("TpcnindIncentivo", indIncentivoToStr, StrToindIncentivo, {"1", "2"}, iiSim);
    // Code 4 is skipped, so ordinal 3 is "5" and ordinal 5 is "9".
    checkPair<TpcnTipoAutor>("TpcnTipoAutor", TipoAutorToStr, StrToTipoAutor,
              {"1", "2", "3", "5", "6", "9"}, taEmpresaEmitente);
    checkPair<TpcnIndOperacao>("TpcnIndOperacao", IndOperacaoToStr, StrToIndOperacao,
              {"1", "2", "3"}, ioConsultaCSC);
    checkReader<TSituacaoDFe>("TSituacaoDFe", StrToSituacaoDFe, {"1", "2", "3", "4"}, snAutorizado);
    checkReader<TpcteModal>("TpcteModal", StrToTpModal, {"01", "02", "03", "04", "05", "06"}, mdRodoviario);
    checkPair<TtpIntegra>("TtpIntegra", tpIntegraToStr, StrTotpIntegra, {"", "1", "2"}, tiNaoInformado);
    checkPair<TpcnTipoNFe>("TpcnTipoNFe", tpNFToStr, StrToTpNF, {"0", "1"}, tnEntrada);
}

// The pair test derives its readings from the written codes; this one gives texts that the writers
// never produce. The suffix forms matter most: members that share a code, such as cst10 and
// cstPart10, can be told apart only by reading "10" or "10part". Once written as the bare code,
// the difference is gone.
TEST(Enumerados, ReadingsThatDifferFromTheWrittenCode)
{
    struct Caso {
        const char* texto;
        TpcnCSTIcms membro;
        bool ok;
    } cst[] = {
        {"90", cst90, true},         {"91", cstICMSOutraUF, true}, {"90part", cstPart90, true},
        {"10part", cstPart10, true}, {"41rep", cstRep41, true},    {"60rep", cstRep60, true},
        {"sn", cstICMSSN, true},     {"10PART", cstPart10, true},  {"", cst00, false},
    };
    for (const auto& c : cst) {
        bool ok = !c.ok;
        EXPECT_EQ(StrToCSTICMS(ok, c.texto), c.membro) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }

    // ok starts false, so the empty text has to be accepted explicitly and not merely left alone.
    bool ok = false;
    EXPECT_EQ(StrToCSOSNIcms(ok, ""), csosnVazio);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCRT(ok, ""), crtRegimeNormal);
    EXPECT_TRUE(ok);
    // The SAT issuer's regime comes from the company's CRT: "2" has no SAT code.
    EXPECT_EQ(StrToRegTrib(ok, "0"), RTRegimeNormal);
    EXPECT_TRUE(ok);
    // The member is the same as for "0" just above, so ok is the only sign that "2" was refused.
    EXPECT_EQ(StrToRegTrib(ok, "2"), RTRegimeNormal);
    EXPECT_FALSE(ok);
    // The refusal just above leaves ok false, so finding it true shows that the reader set it.
    // Keep these checks in this order.
    EXPECT_EQ(StrToIndpag(ok, ""), ipNenhum);
    EXPECT_TRUE(ok);
}

// Several members share one group: 102, 103, 300 and 400 all give tag "102" with identifier "10d",
// and 202 and 203 give "202" with "10f". The member without a value gives two empty texts.
TEST(Enumerados, IcmsGroupSuffixes)
{
    struct Csosn {
        TpcnCSOSNIcms membro;
        const char* tag;
        const char* id;
    } csosn[] = {
        {csosnVazio, "", ""},       {csosn101, "101", "10c"}, {csosn102, "102", "10d"}, {csosn103, "102", "10d"},
        {csosn300, "102", "10d"},   {csosn400, "102", "10d"}, {csosn201, "201", "10e"}, {csosn202, "202", "10f"},
        {csosn203, "202", "10f"},   {csosn500, "500", "10g"}, {csosn900, "900", "10h"},
    };
    for (const auto& c : csosn) {
        EXPECT_EQ(CSOSNToStrTagPos(c.membro), c.tag) << c.membro;
        EXPECT_EQ(CSOSNToStrID(c.membro), c.id) << c.membro;
    }
    // In ordinal order, cst00 to cstRep60.
    const char* cst[] = {"02", "03", "04", "05", "06", "06", "", "06", "07", "08", "09",
                         "10", "11", "12", "10a", "10a", "10b", "", "", "", "10b"};
    // The limit comes from the enumeration and not from the array, so the array needs an entry for
    // each ordinal up to cstRep60. Ordinals 4, 5 and 7, with codes 40, 41 and 50, share "06";
    // ordinal 6, code 45, has an empty entry.
    for (int i = 0; i <= cstRep60; ++i)
        EXPECT_EQ(CSTICMSToStrTagPos(static_cast<TpcnCSTIcms>(i)), cst[i]) << "ordinal " << i;
}

// The arrays are indexed by ordinal and the loops run to the last member inclusive. A new member
// before the last one therefore needs its text inserted at the same place.
TEST(Enumerados, Descriptions)
{
    const char* formas[] = {"Dinheiro", "Cheque", "Cartão de Crédito", "Cartão de Débito", "Crédito Loja",
                            "Vale Alimentação", "Vale Refeição", "Vale Presente", "Vale Combustível",
                            "Duplicata Mercantil", "Boleto Bancário", "Sem Pagamento", "Outro"};
    for (int i = 0; i <= fpOutro; ++i)
        EXPECT_EQ(FormaPagamentoToDescricao(static_cast<TpcnFormaPagamento>(i)), formas[i]);
    const char* meios[] = {"Dinheiro", "Cheque", "Cartão de Crédito", "Cartão de Débito", "Crédito Loja",
                           "Vale Alimentação", "Vale Refeição", "Vale Presente", "Vale Combustível", "Outros"};
    for (int i = 0; i <= mpOutros; ++i)
        EXPECT_EQ(CodigoMPToDescricao(static_cast<TpcnCodigoMP>(i)), meios[i]);
    const char* bandeiras[] = {"Visa", "MasterCard", "AmericanExpress", "Sorocred", "Diners Club",
                               "Elo", "Hipercard", "Aura", "Cabal", "Outros"};
    for (int i = 0; i <= bcOutros; ++i)
        EXPECT_EQ(BandeiraCartaoToDescStr(static_cast<TpcnBandeiraCartao>(i)), bandeiras[i]);
    const char* processos[] = {"SEFAZ", "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL", "SECEX / RFB", "OUTROS"};
    for (int i = 0; i <= ipOutros; ++i)
        EXPECT_EQ(indProcToDescrStr(static_cast<TpcnIndicadorProcesso>(i)), processos[i]);

    // ASSERT and not EXPECT, because the next line indexes the list: with a shorter one the test
    // must stop before it reads past the end.
    ASSERT_EQ(NomesTipoEmissao().size(), 9u);
    EXPECT_EQ(NomesTipoEmissao()[teOffLine], "teOffLine");
    ASSERT_EQ(NomesTipoImpressao().size(), 6u);
    EXPECT_EQ(NomesTipoImpressao()[tiMsgEletronica], "tiMsgEletronica");
}

TEST(Enumerados, EventTypes)
{
    // Code and description of every member, in ordinal order.
    const std::pair<const char*, const char*> eventos[] = {
        {"-99999", "NaoMapeado"},
        {"110110", "CCe"},
        {"110111", "Cancelamento"},
        {"210200", "ManifDestConfirmacao"},
        {"210210", "ManifDestCiencia"},
        {"210220", "ManifDestDesconhecimento"},
        {"210240", "ManifDestOperNaoRealizada"},
        {"110112", "Encerramento"},
        {"110113", "EPEC"},
        {"110114", "InclusaoCondutor"},
        {"110160", "MultiModal"},
        {"310620", "RegistroPassagem"},
        {"510620", "RegistroPassagemBRId"},
        {"110140", "EPECNFe"},
        {"610600", "RegistroCTe"},
        {"610501", "RegistroPassagemNFeCancelado"},
        {"610550", "RegistroPassagemNFeRFID"},
        {"610601", "CTeCancelado"},
        {"610611", "MDFeCancelado"},
        {"990900", "VistoriaSuframa"},
        {"111500", "PedProrrog1"},
        {"111501", "PedProrrog2"},
        {"111502", "CanPedProrrog1"},
        {"111503", "CanPedProrrog2"},
        {"411500", "EventoFiscoPP1"},
        {"411501", "EventoFiscoPP2"},
        {"411502", "EventoFiscoCPP1"},
        {"411503", "EventoFiscoCPP2"},
        {"610500", "RegistroPassagemNFe"},
        {"990910", "ConfInternalizacao"},
        {"000000", "CTeAutorizado"},
        {"610610", "MDFeAutorizado"},
        {"610110", "PrestDesacordo"},
        {"110170", "GTV"},
        {"310610", "MDFeAutorizado2"},
        {"110115", "NaoEmbarque"},
        {"310611", "MDFeCancelado2"},
        {"610614", "MDFeAutorizadoComCTe"},
        {"610510", "RegPasNfeProMDFe"},
        {"610514", "RegPasNfeProMDFeCte"},
        {"610554", "RegPasAutMDFeComCte"},
        {"610615", "CancelamentoMDFeAutComCTe"},
        {"790700", "AverbacaoExportacao"},
        {"240130", "AutCteComplementar"},
        {"240131", "CancCteComplementar"},
        {"240140", "CTeSubstituicao"},
        {"240150", "CTeAnulacao"},
        {"240160", "LiberacaoEPEC"},
        {"240170", "LiberacaoPrazoCanc"},
        {"440130", "AutorizadoRedespacho"},
        {"440140", "AutorizadoRedespIntermed"},
        {"440150", "AutorizadoSubcontratacao"},
        {"440160", "AutorizadoServMultimodal"},
        {"110112", "CancelamentoPorSubstituicao"},
        {"110116", "AlteracaoPoltrona"},
        {"110180", ""},
        {"110181", ""},
        {"110115", ""},
    };
    // teInclusaoDFe is taken as the last member, so a size of its ordinal plus one means one row
    // for each. The check must come before the loop, which turns each row number into a member.
    ASSERT_EQ(std::size(eventos), static_cast<std::size_t>(teInclusaoDFe) + 1);
    for (std::size_t i = 0; i < std::size(eventos); ++i) {
        EXPECT_EQ(TpEventoToStr(static_cast<TpcnTpEvento>(i)), eventos[i].first) << "ordinal " << i;
        EXPECT_EQ(TpEventoToDescStr(static_cast<TpcnTpEvento>(i)), eventos[i].second) << "ordinal " << i;
    }
    EXPECT_EQ(TpEventoToStr(teNaoMapeado), "-99999");
    // Two codes belong to two members each: 110112 and 110115. The text alone cannot say which is
    // meant, which is why reading goes through a reader chosen by name in the next test.
    EXPECT_EQ(TpEventoToStr(teEncerramento), TpEventoToStr(teCancSubst));
    EXPECT_EQ(TpEventoToStr(teNaoEmbarque), TpEventoToStr(teInclusaoDFe));
}

// The order is part of the test: first a name without a reader, then a registration, a repeated
// one and the lookups that show which of the two answers. Nothing here takes the registration
// back, so another test in the same program needs a name of its own.
TEST(Enumerados, EventReaderRegistry)
{
    bool ok = true;
    EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "Registro sem leitor"), teNaoMapeado);
    EXPECT_TRUE(ok) << "ok stays as it was without a registered reader";

    // This reader knows a single code and sets ok on each call, so its answers can be told from
    // those of the second one, which accepts everything as teCCe.
    RegisterStrToTpEventoDFe(
        [](bool& okLeitor, std::string_view s) {
            okLeitor = s == "110111";
            return okLeitor ? teCancelamento : teNaoMapeado;
        },
        "TesteDFe");
    // A second registration of the same name, in any letter case, changes nothing.
    RegisterStrToTpEventoDFe(
        [](bool& okLeitor, std::string_view) {
            okLeitor = true;
            return teCCe;
        },
        "testedfe");
    EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "TESTEDFE"), teCancelamento);
    EXPECT_TRUE(ok);
    // The lookup that decides which reader is in force. 110110 is the code of teCCe, so the second
    // reader would return that member with ok true; the refusal shows that the first one still
    // answers.
    EXPECT_EQ(StrToTpEventoDFe(ok, "110110", "testeDFe"), teNaoMapeado);
    EXPECT_FALSE(ok);
}

// The name is cut at the underscore, gets "sch" in front unless it already begins so, and is
// matched in any letter case. "resNFe_v1.01.xsd" becomes "schresNFe", while "schprocMDFe" is taken
// as it is.
TEST(Enumerados, SchemaNames)
{
    EXPECT_EQ(StrToSchemaDFe("resNFe_v1.01.xsd"), schresNFe);
    EXPECT_EQ(StrToSchemaDFe("procEventoNFe_v1.00.xsd"), schprocEventoNFe);
    EXPECT_EQ(StrToSchemaDFe("schprocMDFe"), schprocMDFe);
    EXPECT_EQ(StrToSchemaDFe("RESEVENTO_v1.01.xsd"), schresEvento);
    // Written out instead of using EXPECT_THROW because the message is checked too. It quotes the
    // name after the change, "schprocBoleto", and not the file name that was passed in.
    try {
        StrToSchemaDFe("procBoleto_v1.00.xsd");
        FAIL() << "an unknown schema name must raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "\"schprocBoleto\" não é um valor TSchemaDFe válido.");
    }
}

}  // namespace
}  // namespace qvx
