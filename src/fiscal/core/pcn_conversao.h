#pragma once
// The vocabulary of the fiscal documents: the enumerations of the document fields and, for
// each, the pair of converters between a member and the code the XML layouts carry. Each
// pair stands on one table of (member, code) rows in pcn_conversao.cpp; the rows' order is
// part of the behaviour: a member listed twice writes the code of its last row, and a text
// that matches no row reads as the member of the first row, with `ok` False.
// NF-e here means the NF-e and NFC-e (models 55 and 65); CF-e the SAT document.

#include <span>
#include <string>
#include <string_view>

#include "fiscal/core/estados.h"

namespace qvx {

// ---- Enumerations with converters ------------------------------------------------------

enum TpcnIndicadorPagamento : int { ipVista, ipPrazo, ipOutras, ipNenhum };
std::string IndpagToStr(TpcnIndicadorPagamento t);
TpcnIndicadorPagamento StrToIndpag(bool& ok, std::string_view s);

enum TpcnTipoImpressao : int { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
std::string TpImpToStr(TpcnTipoImpressao t);
TpcnTipoImpressao StrToTpImp(bool& ok, std::string_view s);

enum TpcnTipoEmissao : int {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
std::string TpEmisToStr(TpcnTipoEmissao t);
TpcnTipoEmissao StrToTpEmis(bool& ok, std::string_view s);

enum TpcnTipoAmbiente : int { taProducao, taHomologacao };
std::string TpAmbToStr(TpcnTipoAmbiente t);
TpcnTipoAmbiente StrToTpAmb(bool& ok, std::string_view s);

enum TpcnProcessoEmissao : int {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
std::string procEmiToStr(TpcnProcessoEmissao t);
TpcnProcessoEmissao StrToprocEmi(bool& ok, std::string_view s);

enum TpcnOrigemMercadoria : int {
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70
};
std::string OrigToStr(TpcnOrigemMercadoria t);
TpcnOrigemMercadoria StrToOrig(bool& ok, std::string_view s);

// csosnVazio writes "0" but is read from the empty text; "0" reads as no member.
enum TpcnCSOSNIcms : int {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400, csosn500,
    csosn900
};
std::string CSOSNIcmsToStr(TpcnCSOSNIcms t);
TpcnCSOSNIcms StrToCSOSNIcms(bool& ok, std::string_view s);

// cstPart10, cstPart90, cstRep41, cstRep60 and cstICMSOutraUF write the code of their plain
// situation and are read from "10part", "90part", "41rep", "60rep" and "91"; cstVazio writes
// the empty text and is never read back.
enum TpcnCSTIcms : int {
    cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
    cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60
};
std::string CSTICMSToStr(TpcnCSTIcms t);
TpcnCSTIcms StrToCSTICMS(bool& ok, std::string_view s);

enum TpcnDeterminacaoBaseIcms : int {
    dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum
};
std::string modBCToStr(TpcnDeterminacaoBaseIcms t);
TpcnDeterminacaoBaseIcms StrTomodBC(bool& ok, std::string_view s);

enum TpcnDeterminacaoBaseIcmsST : int {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra, dbisMargemValorAgregado,
    dbisPauta, dbisValordaOperacao
};
std::string modBCSTToStr(TpcnDeterminacaoBaseIcmsST t);
TpcnDeterminacaoBaseIcmsST StrTomodBCST(bool& ok, std::string_view s);

enum TpcnMotivoDesoneracaoICMS : int {
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora, mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos, mdiOutros, mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016, mdiSolicitadoFisco
};
std::string motDesICMSToStr(TpcnMotivoDesoneracaoICMS t);
TpcnMotivoDesoneracaoICMS StrTomotDesICMS(bool& ok, std::string_view s);

enum TpcnCstIpi : int {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};
std::string CSTIPIToStr(TpcnCstIpi t);
TpcnCstIpi StrToCSTIPI(bool& ok, std::string_view s);

enum TpcnCstPis : int {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52, pis53,
    pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70, pis71, pis72,
    pis73, pis74, pis75, pis98, pis99
};
std::string CSTPISToStr(TpcnCstPis t);
TpcnCstPis StrToCSTPIS(bool& ok, std::string_view s);

enum TpcnCstCofins : int {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52, cof53,
    cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70, cof71, cof72,
    cof73, cof74, cof75, cof98, cof99
};
std::string CSTCOFINSToStr(TpcnCstCofins t);
TpcnCstCofins StrToCSTCOFINS(bool& ok, std::string_view s);

enum TpcnIndicadorProcesso : int { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipOutros };
std::string indProcToStr(TpcnIndicadorProcesso t);
TpcnIndicadorProcesso StrToindProc(bool& ok, std::string_view s);

// crtRegimeNormal is read from "3" and from the empty text.
enum TpcnCRT : int { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
std::string CRTToStr(TpcnCRT t);
TpcnCRT StrToCRT(bool& ok, std::string_view s);

// A text of no row reads as itNaoSomaTotalNFe.
enum TpcnIndicadorTotal : int { itSomaTotalNFe, itNaoSomaTotalNFe };
std::string indTotToStr(TpcnIndicadorTotal t);
TpcnIndicadorTotal StrToindTot(bool& ok, std::string_view s);

enum TpcnECFModRef : int { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
std::string ECFModRefToStr(TpcnECFModRef t);
TpcnECFModRef StrToECFModRef(bool& ok, std::string_view s);

enum TpcnISSQNcSitTrib : int {
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA
};
std::string ISSQNcSitTribToStr(TpcnISSQNcSitTrib t);
TpcnISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, std::string_view s);

enum TpcnDestinoOperacao : int { doInterna, doInterestadual, doExterior };
std::string DestinoOperacaoToStr(TpcnDestinoOperacao t);
TpcnDestinoOperacao StrToDestinoOperacao(bool& ok, std::string_view s);

enum TpcnConsumidorFinal : int { cfNao, cfConsumidorFinal };
std::string ConsumidorFinalToStr(TpcnConsumidorFinal t);
TpcnConsumidorFinal StrToConsumidorFinal(bool& ok, std::string_view s);

enum TpcnPresencaComprador : int {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
    pcPresencialForaEstabelecimento, pcOutros
};
std::string PresencaCompradorToStr(TpcnPresencaComprador t);
TpcnPresencaComprador StrToPresencaComprador(bool& ok, std::string_view s);

enum TpcnFormaPagamento : int {
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
    fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario,
    fpSemPagamento, fpOutro
};
std::string FormaPagamentoToStr(TpcnFormaPagamento t);
TpcnFormaPagamento StrToFormaPagamento(bool& ok, std::string_view s);

enum TpcnBandeiraCartao : int {
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura,
    bcCabal, bcOutros
};
std::string BandeiraCartaoToStr(TpcnBandeiraCartao t);
TpcnBandeiraCartao StrToBandeiraCartao(bool& ok, std::string_view s);

// CF-e issuer regime; RTRegimeNormal is read from "0" and "3".
enum TpcnRegTrib : int { RTSimplesNacional, RTRegimeNormal };
std::string RegTribToStr(TpcnRegTrib t);
TpcnRegTrib StrToRegTrib(bool& ok, std::string_view s);

// A text of no row reads as RTISSNenhum.
enum TpcnRegTribISSQN : int {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa, RTISSMEI,
    RTISSMEEPP, RTISSNenhum
};
std::string RegTribISSQNToStr(TpcnRegTribISSQN t);
TpcnRegTribISSQN StrToRegTribISSQN(bool& ok, std::string_view s);

enum TpcnindRatISSQN : int { irSim, irNao };
std::string indRatISSQNToStr(TpcnindRatISSQN t);
TpcnindRatISSQN StrToindRatISSQN(bool& ok, std::string_view s);

enum TpcnindRegra : int { irArredondamento, irTruncamento };
std::string indRegraToStr(TpcnindRegra t);
TpcnindRegra StrToindRegra(bool& ok, std::string_view s);

enum TpcnCodigoMP : int {
    mpDinheiro, mpCheque, mpCartaodeCredito, mpCartaodeDebito, mpCreditoLoja, mpValeAlimentacao,
    mpValeRefeicao, mpValePresente, mpValeCombustivel, mpOutros
};
std::string CodigoMPToStr(TpcnCodigoMP t);
TpcnCodigoMP StrToCodigoMP(bool& ok, std::string_view s);

enum TpcnindIEDest : int { inContribuinte, inIsento, inNaoContribuinte };
std::string indIEDestToStr(TpcnindIEDest t);
TpcnindIEDest StrToindIEDest(bool& ok, std::string_view s);

enum TpcnTipoViaTransp : int {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria, tvConduto,
    tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvHandcarry
};
std::string TipoViaTranspToStr(TpcnTipoViaTransp t);
TpcnTipoViaTransp StrToTipoViaTransp(bool& ok, std::string_view s);

enum TpcnTipoIntermedio : int { tiContaPropria, tiContaOrdem, tiEncomenda };
std::string TipoIntermedioToStr(TpcnTipoIntermedio t);
TpcnTipoIntermedio StrToTipoIntermedio(bool& ok, std::string_view s);

enum TpcnindISS : int {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade, iiExigSuspDecisaoJudicial,
    iiExigSuspProcessoAdm
};
std::string indISSToStr(TpcnindISS t);
TpcnindISS StrToindISS(bool& ok, std::string_view s);

enum TpcnindIncentivo : int { iiSim, iiNao };
std::string indIncentivoToStr(TpcnindIncentivo t);
TpcnindIncentivo StrToindIncentivo(bool& ok, std::string_view s);

enum TpcnTipoAutor : int { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros };
std::string TipoAutorToStr(TpcnTipoAutor t);
TpcnTipoAutor StrToTipoAutor(bool& ok, std::string_view s);

enum TpcnIndOperacao : int { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
std::string IndOperacaoToStr(TpcnIndOperacao t);
TpcnIndOperacao StrToIndOperacao(bool& ok, std::string_view s);

// Read only.
enum TSituacaoDFe : int { snAutorizado, snDenegado, snCancelado, snEncerrado };
TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s);

// Read only.
enum TpcteModal : int { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };
TpcteModal StrToTpModal(bool& ok, std::string_view s);

enum TtpIntegra : int { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
std::string tpIntegraToStr(TtpIntegra t);
TtpIntegra StrTotpIntegra(bool& ok, std::string_view s);

enum TpcnTipoNFe : int { tnEntrada, tnSaida };
std::string tpNFToStr(TpcnTipoNFe t);
TpcnTipoNFe StrToTpNF(bool& ok, std::string_view s);

// ---- Further converters ----------------------------------------------------------------

// Suffix of the Simples Nacional ICMS group's tag ("ICMSSN" + it) and of its field ID ("N" + it).
std::string CSOSNToStrTagPos(TpcnCSOSNIcms t);
std::string CSOSNToStrID(TpcnCSOSNIcms t);
// Suffix of the ICMS group's field ID ("N" + it); empty for cst45, cstVazio, cstICMSOutraUF
// and cstICMSSN.
std::string CSTICMSToStrTagPos(TpcnCSTIcms t);

// Descriptions for the printouts.
std::string indProcToDescrStr(TpcnIndicadorProcesso t);
std::string FormaPagamentoToDescricao(TpcnFormaPagamento t);
std::string BandeiraCartaoToDescStr(TpcnBandeiraCartao t);
std::string CodigoMPToDescricao(TpcnCodigoMP t);

// Member names in declaration order, for the lists of the settings form.
std::span<const std::string_view> NomesTipoEmissao();
std::span<const std::string_view> NomesTipoImpressao();

// ---- Enumerations without converters (their meaning belongs to the code that uses them) --

enum TDetFormato : int { tdetInteger, tdetMascara };
// How the printouts show the approximate tax burden, and where an item's additional text goes.
enum TpcnTributos : int { trbNenhum, trbNormal, trbSeparadamente };
enum TinfAdcProd : int { infNenhum, infDescricao, infSeparadamente };

// Field types of the XML writer and reader.
enum TpcnTipoCampo : int {
    tcStr, tcInt, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe10, tcHor, tcDe6, tcDatCFe, tcHorCFe,
    tcDatVcto, tcDatHorCFe, tcBoolStr, tcStrOrig, tcNumStr
};

enum TpcnFormatoGravacao : int { fgXML, fgTXT };
enum TpcnTagAssinatura : int { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum TpcnPercentualTributos : int { ptValorProdutos, ptValorNF, ptPersonalizado };
enum TPosRecibo : int { prCabecalho, prRodape, prEsquerda };
enum TPosReciboLayout : int { prlPadrao, prlBarra };
enum TpcnImprimeDescAcrescItem : int { idaiSempre, idaiNunca, idaiComValor };
enum TpcnindISSRet : int { iirSim, iirNao };
enum TImprimirUnidQtdeValor : int { iuComercial, iuTributavel, iuComercialETributavel };
enum TForcarGeracaoTag : int { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };

}  // namespace qvx
