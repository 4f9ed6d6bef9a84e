/*
 * Translates enumeration members to and from the short codes of document fields, and to tag
 * suffixes, field IDs and printed labels, by lookup in constant tables. A writer searches its
 * table by member and a reader by text; both hand the search to the templates EnumeradoToStr and
 * StrToEnumerado. The reader also reports through `ok` whether a row matched, and since a failed
 * read still returns a usable-looking member, callers have to test `ok` before trusting the
 * result. Most enumerations use one table in both directions, while the two ICMS situation
 * enumerations keep separate tables because their written and read texts differ. The tables are
 * constants, so the converters share no changing state and need no order of calls.
 */
#include "fiscal/core/pcn_conversao.h"

#include "fiscal/core/enumerado.h"

namespace qvx {
namespace {

// ---- Code tables, one per converter pair (two where writing and reading differ) -------

constexpr CodigoEnumerado<TpcnIndicadorPagamento> kTpcnIndicadorPagamento[] = {
    {ipVista, "0"},
    {ipPrazo, "1"},
    {ipOutras, "2"},
    {ipNenhum, ""},
};

// Here the code equals the member's ordinal, tiNFCe being 4 and "4", so kNomesTipoImpressao can be
// indexed by either.
constexpr CodigoEnumerado<TpcnTipoImpressao> kTpcnTipoImpressao[] = {
    {tiSemGeracao, "0"},
    {tiRetrato, "1"},
    {tiPaisagem, "2"},
    {tiSimplificado, "3"},
    {tiNFCe, "4"},
    {tiMsgEletronica, "5"},
};

// The code is the ordinal plus one: teNormal is 0 and writes "1", teOffLine is 8 and writes "9". A
// cast in place of the converter would be off by one.
constexpr CodigoEnumerado<TpcnTipoEmissao> kTpcnTipoEmissao[] = {
    {teNormal, "1"},
    {teContingencia, "2"},
    {teSCAN, "3"},
    {teDPEC, "4"},
    {teFSDA, "5"},
    {teSVCAN, "6"},
    {teSVCRS, "7"},
    {teSVCSP, "8"},
    {teOffLine, "9"},
};

// taProducao stands first, so an unknown or empty text comes back as production with `ok` False. A
// caller that ignores `ok` would take a bad setting for the live environment.
constexpr CodigoEnumerado<TpcnTipoAmbiente> kTpcnTipoAmbiente[] = {
    {taProducao, "1"},
    {taHomologacao, "2"},
};

// Codes start at "0" and equal the ordinals, unlike the environment and emission tables, which
// start at "1".
constexpr CodigoEnumerado<TpcnProcessoEmissao> kTpcnProcessoEmissao[] = {
    {peAplicativoContribuinte, "0"},
    {peAvulsaFisco, "1"},
    {peAvulsaContribuinte, "2"},
    {peContribuinteAplicativoFisco, "3"},
};

// Codes "0" to "8" equal the ordinals. Unmatched text falls to oeNacional, so only `ok` separates
// a real "0" from an unreadable origin.
constexpr CodigoEnumerado<TpcnOrigemMercadoria> kTpcnOrigemMercadoria[] = {
    {oeNacional, "0"},
    {oeEstrangeiraImportacaoDireta, "1"},
    {oeEstrangeiraAdquiridaBrasil, "2"},
    {oeNacionalConteudoImportacaoSuperior40, "3"},
    {oeNacionalProcessosBasicos, "4"},
    {oeNacionalConteudoImportacaoInferiorIgual40, "5"},
    {oeEstrangeiraImportacaoDiretaSemSimilar, "6"},
    {oeEstrangeiraAdquiridaBrasilSemSimilar, "7"},
    {oeNacionalConteudoImportacaoSuperior70, "8"},
};

// Used for writing only. csosnVazio gives "0" here, which the reading table does not hold, so a
// written value does not always read back with `ok` True.
constexpr CodigoEnumerado<TpcnCSOSNIcms> kCSOSNIcmsEscrita[] = {
    {csosnVazio, "0"},
    {csosn101, "101"},
    {csosn102, "102"},
    {csosn103, "103"},
    {csosn201, "201"},
    {csosn202, "202"},
    {csosn203, "203"},
    {csosn300, "300"},
    {csosn400, "400"},
    {csosn500, "500"},
    {csosn900, "900"},
};

// Used for reading only. The empty text matches csosnVazio; "0" matches no row and falls back to
// that same first row, so the member is equal in both cases and only `ok` differs.
constexpr CodigoEnumerado<TpcnCSOSNIcms> kCSOSNIcmsLeitura[] = {
    {csosnVazio, ""},
    {csosn101, "101"},
    {csosn102, "102"},
    {csosn103, "103"},
    {csosn201, "201"},
    {csosn202, "202"},
    {csosn203, "203"},
    {csosn300, "300"},
    {csosn400, "400"},
    {csosn500, "500"},
    {csosn900, "900"},
};

// Several members share a code: "90" stands for cst90, cstICMSOutraUF and cstPart90, and "10" for
// cst10 and cstPart10. That is harmless when searching by member, but the table cannot serve for
// reading, since the text no longer tells which member was meant.
constexpr CodigoEnumerado<TpcnCSTIcms> kCSTICMSEscrita[] = {
    {cstVazio, ""},
    {cst00, "00"},
    {cst10, "10"},
    {cst20, "20"},
    {cst30, "30"},
    {cst40, "40"},
    {cst41, "41"},
    {cst45, "45"},
    {cst50, "50"},
    {cst51, "51"},
    {cst60, "60"},
    {cst70, "70"},
    {cst80, "80"},
    {cst81, "81"},
    {cst90, "90"},
    {cstICMSOutraUF, "90"},
    {cstICMSSN, "SN"},
    {cstPart10, "10"},
    {cstPart90, "90"},
    {cstRep41, "41"},
    {cstRep60, "60"},
};

// Each text here is unique, so a read has one answer. The longer texts such as "10part" keep apart
// members that write the same code. There is no row for the empty text: it falls to cst00 with
// `ok` False, not to cstVazio.
constexpr CodigoEnumerado<TpcnCSTIcms> kCSTICMSLeitura[] = {
    {cst00, "00"},
    {cst10, "10"},
    {cst20, "20"},
    {cst30, "30"},
    {cst40, "40"},
    {cst41, "41"},
    {cst45, "45"},
    {cst50, "50"},
    {cst51, "51"},
    {cst60, "60"},
    {cst70, "70"},
    {cst80, "80"},
    {cst81, "81"},
    {cst90, "90"},
    {cstICMSOutraUF, "91"},
    {cstICMSSN, "SN"},
    {cstPart10, "10part"},
    {cstPart90, "90part"},
    {cstRep41, "41rep"},
    {cstRep60, "60rep"},
};

// The empty text has its own row, dbiNenhum, so an absent value is a successful read. Unknown text
// falls to the first row, dbiMargemValorAgregado, with `ok` False.
constexpr CodigoEnumerado<TpcnDeterminacaoBaseIcms> kTpcnDeterminacaoBaseIcms[] = {
    {dbiMargemValorAgregado, "0"},
    {dbiPauta, "1"},
    {dbiPrecoTabelado, "2"},
    {dbiValorOperacao, "3"},
    {dbiNenhum, ""},
};

// Unlike the table above there is no row for the empty text, so a missing value reads as
// dbisPrecoTabelado with `ok` False. The codes differ too: dbiPauta is "1" but dbisPauta is "5".
constexpr CodigoEnumerado<TpcnDeterminacaoBaseIcmsST> kTpcnDeterminacaoBaseIcmsST[] = {
    {dbisPrecoTabelado, "0"},
    {dbisListaNegativa, "1"},
    {dbisListaPositiva, "2"},
    {dbisListaNeutra, "3"},
    {dbisMargemValorAgregado, "4"},
    {dbisPauta, "5"},
    {dbisValordaOperacao, "6"},
};

// The codes have gaps after "12" and "16", so ordinals do not follow them: mdiOlimpiadaRio2016 has
// ordinal 12 and writes "16".
constexpr CodigoEnumerado<TpcnMotivoDesoneracaoICMS> kTpcnMotivoDesoneracaoICMS[] = {
    {mdiTaxi, "1"},
    {mdiDeficienteFisico, "2"},
    {mdiProdutorAgropecuario, "3"},
    {mdiFrotistaLocadora, "4"},
    {mdiDiplomaticoConsular, "5"},
    {mdiAmazoniaLivreComercio, "6"},
    {mdiSuframa, "7"},
    {mdiVendaOrgaosPublicos, "8"},
    {mdiOutros, "9"},
    {mdiDeficienteCondutor, "10"},
    {mdiDeficienteNaoCondutor, "11"},
    {mdiOrgaoFomento, "12"},
    {mdiOlimpiadaRio2016, "16"},
    {mdiSolicitadoFisco, "90"},
};

// Rows follow the declaration order of the enumeration, not the numeric order: ipi99 has ordinal 3
// and ipi01 ordinal 4. Range tests on the members would therefore not match ranges of codes.
constexpr CodigoEnumerado<TpcnCstIpi> kTpcnCstIpi[] = {
    {ipi00, "00"},
    {ipi49, "49"},
    {ipi50, "50"},
    {ipi99, "99"},
    {ipi01, "01"},
    {ipi02, "02"},
    {ipi03, "03"},
    {ipi04, "04"},
    {ipi05, "05"},
    {ipi51, "51"},
    {ipi52, "52"},
    {ipi53, "53"},
    {ipi54, "54"},
    {ipi55, "55"},
};

// The codes jump from "09" to "49", so pis49 has ordinal 9. There is no "00" row: that text reads
// as pis01 with `ok` False.
constexpr CodigoEnumerado<TpcnCstPis> kTpcnCstPis[] = {
    {pis01, "01"},
    {pis02, "02"},
    {pis03, "03"},
    {pis04, "04"},
    {pis05, "05"},
    {pis06, "06"},
    {pis07, "07"},
    {pis08, "08"},
    {pis09, "09"},
    {pis49, "49"},
    {pis50, "50"},
    {pis51, "51"},
    {pis52, "52"},
    {pis53, "53"},
    {pis54, "54"},
    {pis55, "55"},
    {pis56, "56"},
    {pis60, "60"},
    {pis61, "61"},
    {pis62, "62"},
    {pis63, "63"},
    {pis64, "64"},
    {pis65, "65"},
    {pis66, "66"},
    {pis67, "67"},
    {pis70, "70"},
    {pis71, "71"},
    {pis72, "72"},
    {pis73, "73"},
    {pis74, "74"},
    {pis75, "75"},
    {pis98, "98"},
    {pis99, "99"},
};

// Holds the same codes as the PIS table but for a separate enumeration, so a code added to one
// does not reach the other.
constexpr CodigoEnumerado<TpcnCstCofins> kTpcnCstCofins[] = {
    {cof01, "01"},
    {cof02, "02"},
    {cof03, "03"},
    {cof04, "04"},
    {cof05, "05"},
    {cof06, "06"},
    {cof07, "07"},
    {cof08, "08"},
    {cof09, "09"},
    {cof49, "49"},
    {cof50, "50"},
    {cof51, "51"},
    {cof52, "52"},
    {cof53, "53"},
    {cof54, "54"},
    {cof55, "55"},
    {cof56, "56"},
    {cof60, "60"},
    {cof61, "61"},
    {cof62, "62"},
    {cof63, "63"},
    {cof64, "64"},
    {cof65, "65"},
    {cof66, "66"},
    {cof67, "67"},
    {cof70, "70"},
    {cof71, "71"},
    {cof72, "72"},
    {cof73, "73"},
    {cof74, "74"},
    {cof75, "75"},
    {cof98, "98"},
    {cof99, "99"},
};

// ipOutros has ordinal 4 but writes "9"; texts "4" to "8" match no row and read as ipSEFAZ with
// `ok` False.
constexpr CodigoEnumerado<TpcnIndicadorProcesso> kTpcnIndicadorProcesso[] = {
    {ipSEFAZ, "0"},
    {ipJusticaFederal, "1"},
    {ipJusticaEstadual, "2"},
    {ipSecexRFB, "3"},
    {ipOutros, "9"},
};

// crtRegimeNormal is listed twice on purpose of order: the first row makes it the fallback and
// accepts the empty text, the last makes it write "3". Swapping the two rows would make it write
// the empty text and turn the empty row into the last one.
constexpr CodigoEnumerado<TpcnCRT> kTpcnCRT[] = {
    {crtRegimeNormal, ""},
    {crtSimplesNacional, "1"},
    {crtSimplesExcessoReceita, "2"},
    {crtRegimeNormal, "3"},
};

// Ordinals and codes run opposite ways: itSomaTotalNFe has ordinal 0 but writes "1". Casting
// instead of converting would invert the meaning.
constexpr CodigoEnumerado<TpcnIndicadorTotal> kTpcnIndicadorTotal[] = {
    {itNaoSomaTotalNFe, "0"},
    {itSomaTotalNFe, "1"},
};

// The empty text and an unknown one both give ECFModRefVazio; `ok` is what tells a field left
// blank from a bad code.
constexpr CodigoEnumerado<TpcnECFModRef> kTpcnECFModRef[] = {
    {ECFModRefVazio, ""},
    {ECFModRef2B, "2B"},
    {ECFModRef2C, "2C"},
    {ECFModRef2D, "2D"},
};

constexpr CodigoEnumerado<TpcnISSQNcSitTrib> kTpcnISSQNcSitTrib[] = {
    {ISSQNcSitTribVazio, ""},
    {ISSQNcSitTribNORMAL, "N"},
    {ISSQNcSitTribRETIDA, "R"},
    {ISSQNcSitTribSUBSTITUTA, "S"},
    {ISSQNcSitTribISENTA, "I"},
};

constexpr CodigoEnumerado<TpcnDestinoOperacao> kTpcnDestinoOperacao[] = {
    {doInterna, "1"},
    {doInterestadual, "2"},
    {doExterior, "3"},
};

constexpr CodigoEnumerado<TpcnConsumidorFinal> kTpcnConsumidorFinal[] = {
    {cfNao, "0"},
    {cfConsumidorFinal, "1"},
};

// pcOutros has ordinal 6 but writes "9"; "6" to "8" match no row and read as pcNao with `ok`
// False.
constexpr CodigoEnumerado<TpcnPresencaComprador> kTpcnPresencaComprador[] = {
    {pcNao, "0"},
    {pcPresencial, "1"},
    {pcInternet, "2"},
    {pcTeleatendimento, "3"},
    {pcEntregaDomicilio, "4"},
    {pcPresencialForaEstabelecimento, "5"},
    {pcOutros, "9"},
};

// Codes jump from "05" to "10" and from "15" to "90": fpValeAlimentacao has ordinal 5 and writes
// "10". An unlisted code reads as fpDinheiro, not fpOutro, with `ok` False.
constexpr CodigoEnumerado<TpcnFormaPagamento> kTpcnFormaPagamento[] = {
    {fpDinheiro, "01"},
    {fpCheque, "02"},
    {fpCartaoCredito, "03"},
    {fpCartaoDebito, "04"},
    {fpCreditoLoja, "05"},
    {fpValeAlimentacao, "10"},
    {fpValeRefeicao, "11"},
    {fpValePresente, "12"},
    {fpValeCombustivel, "13"},
    {fpDuplicataMercantil, "14"},
    {fpBoletoBancario, "15"},
    {fpSemPagamento, "90"},
    {fpOutro, "99"},
};

// An unlisted brand such as "10" reads as bcVisa with `ok` False, not as bcOutros, which needs the
// literal "99".
constexpr CodigoEnumerado<TpcnBandeiraCartao> kTpcnBandeiraCartao[] = {
    {bcVisa, "01"},
    {bcMasterCard, "02"},
    {bcAmericanExpress, "03"},
    {bcSorocred, "04"},
    {bcDinersClub, "05"},
    {bcElo, "06"},
    {bcHipercard, "07"},
    {bcAura, "08"},
    {bcCabal, "09"},
    {bcOutros, "99"},
};

// RTRegimeNormal takes both the first and last rows, so it is the fallback and writes "3", never
// "0". A document read with "0" is thus written back with "3". Unlike the CRT table, "2" and the
// empty text have no row.
constexpr CodigoEnumerado<TpcnRegTrib> kTpcnRegTrib[] = {
    {RTRegimeNormal, "0"},
    {RTSimplesNacional, "1"},
    {RTRegimeNormal, "3"},
};

// RTISSNenhum is declared last but listed first, which makes it the fallback. Its ordinal is 6
// while its code is "0"; RTISSMEEPP, with ordinal 5, writes "6".
constexpr CodigoEnumerado<TpcnRegTribISSQN> kTpcnRegTribISSQN[] = {
    {RTISSNenhum, "0"},
    {RTISSMicroempresaMunicipal, "1"},
    {RTISSEstimativa, "2"},
    {RTISSSociedadeProfissionais, "3"},
    {RTISSCooperativa, "4"},
    {RTISSMEI, "5"},
    {RTISSMEEPP, "6"},
};

// irSim is the fallback, so a blank or unknown text looks like a yes unless `ok` is tested.
constexpr CodigoEnumerado<TpcnindRatISSQN> kTpcnindRatISSQN[] = {
    {irSim, "S"},
    {irNao, "N"},
};

constexpr CodigoEnumerado<TpcnindRegra> kTpcnindRegra[] = {
    {irArredondamento, "A"},
    {irTruncamento, "T"},
};

// Shares its codes with TpcnFormaPagamento but lacks "14", "15" and "90". A "15" from that table
// reads here as mpDinheiro with `ok` False.
constexpr CodigoEnumerado<TpcnCodigoMP> kTpcnCodigoMP[] = {
    {mpDinheiro, "01"},
    {mpCheque, "02"},
    {mpCartaodeCredito, "03"},
    {mpCartaodeDebito, "04"},
    {mpCreditoLoja, "05"},
    {mpValeAlimentacao, "10"},
    {mpValeRefeicao, "11"},
    {mpValePresente, "12"},
    {mpValeCombustivel, "13"},
    {mpOutros, "99"},
};

// inNaoContribuinte has ordinal 2 but writes "9"; "3" matches no row and reads as inContribuinte
// with `ok` False.
constexpr CodigoEnumerado<TpcnindIEDest> kTpcnindIEDest[] = {
    {inContribuinte, "1"},
    {inIsento, "2"},
    {inNaoContribuinte, "9"},
};

// Codes carry no leading zero, unlike those of TpcteModal: tvMaritima writes "1" and tvHandcarry,
// ordinal 11, writes "12".
constexpr CodigoEnumerado<TpcnTipoViaTransp> kTpcnTipoViaTransp[] = {
    {tvMaritima, "1"},
    {tvFluvial, "2"},
    {tvLacustre, "3"},
    {tvAerea, "4"},
    {tvPostal, "5"},
    {tvFerroviaria, "6"},
    {tvRodoviaria, "7"},
    {tvConduto, "8"},
    {tvMeiosProprios, "9"},
    {tvEntradaSaidaFicta, "10"},
    {tvCourier, "11"},
    {tvHandcarry, "12"},
};

constexpr CodigoEnumerado<TpcnTipoIntermedio> kTpcnTipoIntermedio[] = {
    {tiContaPropria, "1"},
    {tiContaOrdem, "2"},
    {tiEncomenda, "3"},
};

constexpr CodigoEnumerado<TpcnindISS> kTpcnindISS[] = {
    {iiExigivel, "1"},
    {iiNaoIncidencia, "2"},
    {iiIsencao, "3"},
    {iiExportacao, "4"},
    {iiImunidade, "5"},
    {iiExigSuspDecisaoJudicial, "6"},
    {iiExigSuspProcessoAdm, "7"},
};

// No is "2", not "0". A "0" matches no row and comes back as iiSim with `ok` False, the opposite
// of what the text suggests.
constexpr CodigoEnumerado<TpcnindIncentivo> kTpcnindIncentivo[] = {
    {iiSim, "1"},
    {iiNao, "2"},
};

// Code "4" has no row, so from taFisco on the code is the ordinal plus two: taFisco is 3 and
// writes "5". taOutros, ordinal 5, writes "9".
constexpr CodigoEnumerado<TpcnTipoAutor> kTpcnTipoAutor[] = {
    {taEmpresaEmitente, "1"},
    {taEmpresaDestinataria, "2"},
    {taEmpresa, "3"},
    {taFisco, "5"},
    {taRFB, "6"},
    {taOutros, "9"},
};

constexpr CodigoEnumerado<TpcnIndOperacao> kTpcnIndOperacao[] = {
    {ioConsultaCSC, "1"},
    {ioNovoCSC, "2"},
    {ioRevogaCSC, "3"},
};

// Unknown text falls to snAutorizado, so `ok` must be tested before a document is treated as
// authorized.
constexpr CodigoEnumerado<TSituacaoDFe> kTSituacaoDFe[] = {
    {snAutorizado, "1"},
    {snDenegado, "2"},
    {snCancelado, "3"},
    {snEncerrado, "4"},
};

constexpr CodigoEnumerado<TpcteModal> kTpcteModal[] = {
    {mdRodoviario, "01"},
    {mdAereo, "02"},
    {mdAquaviario, "03"},
    {mdFerroviario, "04"},
    {mdDutoviario, "05"},
    {mdMultimodal, "06"},
};

// The empty text matches tiNaoInformado, so a field left out reads with success; an unknown code
// gives the same member with `ok` False.
constexpr CodigoEnumerado<TtpIntegra> kTtpIntegra[] = {
    {tiNaoInformado, ""},
    {tiPagIntegrado, "1"},
    {tiPagNaoIntegrado, "2"},
};

constexpr CodigoEnumerado<TpcnTipoNFe> kTpcnTipoNFe[] = {
    {tnEntrada, "0"},
    {tnSaida, "1"},
};

// ---- Tag suffixes of the ICMS groups --------------------------------------------------

constexpr CodigoEnumerado<TpcnCSOSNIcms> kCSOSNTagPos[] = {
    {csosnVazio, ""},
    {csosn101, "101"},
    {csosn102, "102"},
    {csosn103, "102"},
    {csosn300, "102"},
    {csosn400, "102"},
    {csosn201, "201"},
    {csosn202, "202"},
    {csosn203, "202"},
    {csosn500, "500"},
    {csosn900, "900"},
};

// Members grouped under one tag in kCSOSNTagPos share an ID here too: csosn300 gives tag suffix
// "102" and ID suffix "10d". Both tables must change together or a group's tag and ID would
// disagree.
constexpr CodigoEnumerado<TpcnCSOSNIcms> kCSOSNID[] = {
    {csosnVazio, ""},
    {csosn101, "10c"},
    {csosn102, "10d"},
    {csosn103, "10d"},
    {csosn300, "10d"},
    {csosn400, "10d"},
    {csosn201, "10e"},
    {csosn202, "10f"},
    {csosn203, "10f"},
    {csosn500, "10g"},
    {csosn900, "10h"},
};

// These are ID suffixes, not situation codes: "10" here belongs to cst80, while cst10 gives "03".
// cst40, cst41 and cst50 share "06", and the partial and passed-on variants have suffixes of their
// own.
constexpr CodigoEnumerado<TpcnCSTIcms> kCSTICMSTagPos[] = {
    {cst00, "02"},
    {cst10, "03"},
    {cst20, "04"},
    {cst30, "05"},
    {cst40, "06"},
    {cst41, "06"},
    {cst50, "06"},
    {cst51, "07"},
    {cst60, "08"},
    {cst70, "09"},
    {cst80, "10"},
    {cst81, "11"},
    {cst90, "12"},
    {cstPart10, "10a"},
    {cstPart90, "10a"},
    {cstRep41, "10b"},
    {cstRep60, "10b"},
};

// ---- Descriptions for the printouts ----------------------------------------------------

constexpr CodigoEnumerado<TpcnIndicadorProcesso> kIndProcDescricao[] = {
    {ipSEFAZ, "SEFAZ"},
    {ipJusticaFederal, "JUSTIÇA FEDERAL"},
    {ipJusticaEstadual, "JUSTIÇA ESTADUAL"},
    {ipSecexRFB, "SECEX / RFB"},
    {ipOutros, "OUTROS"},
};

// A member added to the enumeration needs a row here as well as in the code table; without it the
// printed description would be empty.
constexpr CodigoEnumerado<TpcnFormaPagamento> kFormaPagamentoDescricao[] = {
    {fpDinheiro, "Dinheiro"},
    {fpCheque, "Cheque"},
    {fpCartaoCredito, "Cartão de Crédito"},
    {fpCartaoDebito, "Cartão de Débito"},
    {fpCreditoLoja, "Crédito Loja"},
    {fpValeAlimentacao, "Vale Alimentação"},
    {fpValeRefeicao, "Vale Refeição"},
    {fpValePresente, "Vale Presente"},
    {fpValeCombustivel, "Vale Combustível"},
    {fpDuplicataMercantil, "Duplicata Mercantil"},
    {fpBoletoBancario, "Boleto Bancário"},
    {fpSemPagamento, "Sem Pagamento"},
    {fpOutro, "Outro"},
};

constexpr CodigoEnumerado<TpcnBandeiraCartao> kBandeiraCartaoDescricao[] = {
    {bcVisa, "Visa"},
    {bcMasterCard, "MasterCard"},
    {bcAmericanExpress, "AmericanExpress"},
    {bcSorocred, "Sorocred"},
    {bcDinersClub, "Diners Club"},
    {bcElo, "Elo"},
    {bcHipercard, "Hipercard"},
    {bcAura, "Aura"},
    {bcCabal, "Cabal"},
    {bcOutros, "Outros"},
};

// Kept apart from the payment labels because the enumerations differ, even where the texts agree;
// the last label is "Outros" here and "Outro" there.
constexpr CodigoEnumerado<TpcnCodigoMP> kCodigoMPDescricao[] = {
    {mpDinheiro, "Dinheiro"},
    {mpCheque, "Cheque"},
    {mpCartaodeCredito, "Cartão de Crédito"},
    {mpCartaodeDebito, "Cartão de Débito"},
    {mpCreditoLoja, "Crédito Loja"},
    {mpValeAlimentacao, "Vale Alimentação"},
    {mpValeRefeicao, "Vale Refeição"},
    {mpValePresente, "Vale Presente"},
    {mpValeCombustivel, "Vale Combustível"},
    {mpOutros, "Outros"},
};

// The position must equal the member's ordinal, since the names carry no member beside them. It is
// not the code: index 8 is teOffLine, whose code is "9".
constexpr std::string_view kNomesTipoEmissao[] = {
    "teNormal", "teContingencia", "teSCAN", "teDPEC", "teFSDA", "teSVCAN", "teSVCRS", "teSVCSP", "teOffLine",
};

constexpr std::string_view kNomesTipoImpressao[] = {
    "tiSemGeracao", "tiRetrato", "tiPaisagem", "tiSimplificado", "tiNFCe", "tiMsgEletronica",
};

}  // namespace

// The pair of converters of an enumeration, over the enumeration's one table.
#define QVX_CONVERSORES(Enum, tabela, paraTexto, deTexto)                                           \
    std::string paraTexto(Enum t) { return EnumeradoToStr<Enum>(t, tabela); }                        \
    Enum deTexto(bool& ok, std::string_view s) { return StrToEnumerado<Enum>(ok, s, tabela); }

// Each line defines two functions. This one gives IndpagToStr, where ipPrazo becomes "1", and
// StrToIndpag, where "1" becomes ipPrazo. As both use one table, a code shared by two members
// could not be read back to both.
QVX_CONVERSORES(TpcnIndicadorPagamento, kTpcnIndicadorPagamento, IndpagToStr, StrToIndpag)
QVX_CONVERSORES(TpcnTipoImpressao, kTpcnTipoImpressao, TpImpToStr, StrToTpImp)
QVX_CONVERSORES(TpcnTipoEmissao, kTpcnTipoEmissao, TpEmisToStr, StrToTpEmis)
QVX_CONVERSORES(TpcnTipoAmbiente, kTpcnTipoAmbiente, TpAmbToStr, StrToTpAmb)
QVX_CONVERSORES(TpcnProcessoEmissao, kTpcnProcessoEmissao, procEmiToStr, StrToprocEmi)
QVX_CONVERSORES(TpcnOrigemMercadoria, kTpcnOrigemMercadoria, OrigToStr, StrToOrig)
std::string CSOSNIcmsToStr(TpcnCSOSNIcms t) { return EnumeradoToStr<TpcnCSOSNIcms>(t, kCSOSNIcmsEscrita); }
TpcnCSOSNIcms StrToCSOSNIcms(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcnCSOSNIcms>(ok, s, kCSOSNIcmsLeitura);
}
std::string CSTICMSToStr(TpcnCSTIcms t) { return EnumeradoToStr<TpcnCSTIcms>(t, kCSTICMSEscrita); }
// Reading what CSTICMSToStr wrote can change the member: cstPart10 is written as "10", and "10"
// reads as cst10. To get cstPart10 the caller has to pass "10part".
TpcnCSTIcms StrToCSTICMS(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcnCSTIcms>(ok, s, kCSTICMSLeitura);
}
QVX_CONVERSORES(TpcnDeterminacaoBaseIcms, kTpcnDeterminacaoBaseIcms, modBCToStr, StrTomodBC)
QVX_CONVERSORES(TpcnDeterminacaoBaseIcmsST, kTpcnDeterminacaoBaseIcmsST, modBCSTToStr, StrTomodBCST)
QVX_CONVERSORES(TpcnMotivoDesoneracaoICMS, kTpcnMotivoDesoneracaoICMS, motDesICMSToStr, StrTomotDesICMS)
QVX_CONVERSORES(TpcnCstIpi, kTpcnCstIpi, CSTIPIToStr, StrToCSTIPI)
QVX_CONVERSORES(TpcnCstPis, kTpcnCstPis, CSTPISToStr, StrToCSTPIS)
QVX_CONVERSORES(TpcnCstCofins, kTpcnCstCofins, CSTCOFINSToStr, StrToCSTCOFINS)
QVX_CONVERSORES(TpcnIndicadorProcesso, kTpcnIndicadorProcesso, indProcToStr, StrToindProc)
QVX_CONVERSORES(TpcnCRT, kTpcnCRT, CRTToStr, StrToCRT)
QVX_CONVERSORES(TpcnIndicadorTotal, kTpcnIndicadorTotal, indTotToStr, StrToindTot)
QVX_CONVERSORES(TpcnECFModRef, kTpcnECFModRef, ECFModRefToStr, StrToECFModRef)
QVX_CONVERSORES(TpcnISSQNcSitTrib, kTpcnISSQNcSitTrib, ISSQNcSitTribToStr, StrToISSQNcSitTrib)
QVX_CONVERSORES(TpcnDestinoOperacao, kTpcnDestinoOperacao, DestinoOperacaoToStr, StrToDestinoOperacao)
QVX_CONVERSORES(TpcnConsumidorFinal, kTpcnConsumidorFinal, ConsumidorFinalToStr, StrToConsumidorFinal)
QVX_CONVERSORES(TpcnPresencaComprador, kTpcnPresencaComprador, PresencaCompradorToStr, StrToPresencaComprador)
QVX_CONVERSORES(TpcnFormaPagamento, kTpcnFormaPagamento, FormaPagamentoToStr, StrToFormaPagamento)
QVX_CONVERSORES(TpcnBandeiraCartao, kTpcnBandeiraCartao, BandeiraCartaoToStr, StrToBandeiraCartao)
QVX_CONVERSORES(TpcnRegTrib, kTpcnRegTrib, RegTribToStr, StrToRegTrib)
QVX_CONVERSORES(TpcnRegTribISSQN, kTpcnRegTribISSQN, RegTribISSQNToStr, StrToRegTribISSQN)
QVX_CONVERSORES(TpcnindRatISSQN, kTpcnindRatISSQN, indRatISSQNToStr, StrToindRatISSQN)
QVX_CONVERSORES(TpcnindRegra, kTpcnindRegra, indRegraToStr, StrToindRegra)
QVX_CONVERSORES(TpcnCodigoMP, kTpcnCodigoMP, CodigoMPToStr, StrToCodigoMP)
QVX_CONVERSORES(TpcnindIEDest, kTpcnindIEDest, indIEDestToStr, StrToindIEDest)
QVX_CONVERSORES(TpcnTipoViaTransp, kTpcnTipoViaTransp, TipoViaTranspToStr, StrToTipoViaTransp)
QVX_CONVERSORES(TpcnTipoIntermedio, kTpcnTipoIntermedio, TipoIntermedioToStr, StrToTipoIntermedio)
QVX_CONVERSORES(TpcnindISS, kTpcnindISS, indISSToStr, StrToindISS)
QVX_CONVERSORES(TpcnindIncentivo, kTpcnindIncentivo, indIncentivoToStr, StrToindIncentivo)
QVX_CONVERSORES(TpcnTipoAutor, kTpcnTipoAutor, TipoAutorToStr, StrToTipoAutor)
QVX_CONVERSORES(TpcnIndOperacao, kTpcnIndOperacao, IndOperacaoToStr, StrToIndOperacao)
TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s)
{
    // Written out by hand because the macro would also define a writer, which this enumeration
    // does not have.
    return StrToEnumerado<TSituacaoDFe>(ok, s, kTSituacaoDFe);
}
TpcteModal StrToTpModal(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcteModal>(ok, s, kTpcteModal);
}
QVX_CONVERSORES(TtpIntegra, kTtpIntegra, tpIntegraToStr, StrTotpIntegra)
QVX_CONVERSORES(TpcnTipoNFe, kTpcnTipoNFe, tpNFToStr, StrToTpNF)

#undef QVX_CONVERSORES

std::string CSOSNToStrTagPos(TpcnCSOSNIcms t) { return EnumeradoToStr<TpcnCSOSNIcms>(t, kCSOSNTagPos); }
std::string CSOSNToStrID(TpcnCSOSNIcms t) { return EnumeradoToStr<TpcnCSOSNIcms>(t, kCSOSNID); }
std::string CSTICMSToStrTagPos(TpcnCSTIcms t) { return EnumeradoToStr<TpcnCSTIcms>(t, kCSTICMSTagPos); }

std::string indProcToDescrStr(TpcnIndicadorProcesso t)
{
    return EnumeradoToStr<TpcnIndicadorProcesso>(t, kIndProcDescricao);
}
std::string FormaPagamentoToDescricao(TpcnFormaPagamento t)
{
    return EnumeradoToStr<TpcnFormaPagamento>(t, kFormaPagamentoDescricao);
}
std::string BandeiraCartaoToDescStr(TpcnBandeiraCartao t)
{
    return EnumeradoToStr<TpcnBandeiraCartao>(t, kBandeiraCartaoDescricao);
}
std::string CodigoMPToDescricao(TpcnCodigoMP t) { return EnumeradoToStr<TpcnCodigoMP>(t, kCodigoMPDescricao); }

// The span points at a constant array with static lifetime, so it stays valid for the whole run
// and the caller owns nothing.
std::span<const std::string_view> NomesTipoEmissao() { return kNomesTipoEmissao; }
std::span<const std::string_view> NomesTipoImpressao() { return kNomesTipoImpressao; }

}  // namespace qvx
