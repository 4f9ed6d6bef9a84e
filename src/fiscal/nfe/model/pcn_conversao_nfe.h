#pragma once
// The enumerations that belong to the NF-e and NFC-e alone (the ones every fiscal document
// shares are in fiscal/core/pcn_conversao.h), with the code each of them carries in the XML,
// the INI forms, the services table and the schema file names, and the descriptive texts
// the DANFE prints for vehicles, weapons and the freight modality.
// Each pair of converters stands on one table of (member, code) rows in the .cpp: to text
// gives the code of the member's last row (empty when none); from text compares ignoring
// letter case, the last matching row wins, and a text in no row gives `ok` False and the
// member of the first row.

#include <string>
#include <string_view>

#include "fiscal/core/tipo_evento.h"

namespace qvx {

// The namespace of every NF-e and NFC-e document and of their messages.
inline constexpr std::string_view kNameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";

// ---- Enumerations with converters ------------------------------------------------------

enum TpcnFinalidadeNFe : int { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
std::string FinNFeToStr(TpcnFinalidadeNFe t);
TpcnFinalidadeNFe StrToFinNFe(bool& ok, std::string_view s);

enum TpcnModeloDF : int { moNFe, moNFCe };
std::string ModeloDFToStr(TpcnModeloDF t);
TpcnModeloDF StrToModeloDF(bool& ok, std::string_view s);
// The prefix of file names and of the services table's sections: "NFCe" for moNFCe, "NFe"
// for anything else.
std::string ModeloDFToPrefixo(TpcnModeloDF t);

enum TpcnVersaoDF : int { ve200, ve300, ve310, ve400 };
std::string VersaoDFToStr(TpcnVersaoDF t);
// 2.0, 3.0, 3.1 or 4.0; 0.0 for a value outside the type.
double VersaoDFToDbl(TpcnVersaoDF t);
// By ranges: below 3.0 ve200, below 3.1 ve300, below 4.0 ve310, else ve400 (so 1.10 is
// ve200 and 4.01 ve400); only NaN gives `ok` False, with ve310.
TpcnVersaoDF DblToVersaoDF(bool& ok, double d);

enum TpcnVersaoQrCode : int { veqr000, veqr100, veqr200 };
std::string VersaoQrCodeToStr(TpcnVersaoQrCode t);
// 1.0 for veqr100, 2.0 for veqr200, 0.0 otherwise.
double VersaoQrCodeToDbl(TpcnVersaoQrCode t);

enum TpcnTipoOperacao : int { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
std::string tpOPToStr(TpcnTipoOperacao t);
TpcnTipoOperacao StrTotpOP(bool& ok, std::string_view s);

enum TpcnCondicaoVeiculo : int { cvAcabado, cvInacabado, cvSemiAcabado };
std::string condVeicToStr(TpcnCondicaoVeiculo t);
TpcnCondicaoVeiculo StrTocondVeic(bool& ok, std::string_view s);

enum TpcnTipoArma : int { taUsoPermitido, taUsoRestrito };
std::string tpArmaToStr(TpcnTipoArma t);
TpcnTipoArma StrTotpArma(bool& ok, std::string_view s);

// ieNenhum is the empty code, so an empty text reads as ieNenhum with `ok` True.
enum TpcnIndEscala : int { ieRelevante, ieNaoRelevante, ieNenhum };
std::string IndEscalaToStr(TpcnIndEscala t);
TpcnIndEscala StrToIndEscala(bool& ok, std::string_view s);

enum TpcnModalidadeFrete : int {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente, mfProprioDestinatario,
    mfSemFrete
};
std::string modFreteToStr(TpcnModalidadeFrete t);
TpcnModalidadeFrete StrTomodFrete(bool& ok, std::string_view s);
// The DANFE's text of the modality: layout 4.00 names the parties "REMETENTE" and
// "DESTINATARIO", the earlier layouts "EMITENTE" and "DEST/REM".
std::string modFreteToDesStr(TpcnModalidadeFrete t, TpcnVersaoDF versao);

// The schema that validates a document or a message.
enum TSchemaNFe : int {
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto, schEnvEPEC,
    schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento, schconsNFeDest, schdownloadNFe,
    schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC, schCancSubst, schPedProrrog1, schPedProrrog2,
    schCanPedProrrog1, schCanPedProrrog2, schManifDestConfirmacao, schManifDestCiencia,
    schManifDestDesconhecimento, schManifDestOperNaoRealizada
};
// The member name without "sch" ("Nfe", "envEvento", "consStatServ").
std::string SchemaNFeToStr(TSchemaNFe t);
// The file stem of an event detail's schema: "e" and the event code ("e110111" for
// schcancNFe); empty for the schemas that are no event detail.
std::string SchemaEventoToStr(TSchemaNFe t);

// The web service or message a piece of code deals with.
enum TLayOut : int {
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
    LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest,
    LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe, LayDistDFeInt,
    LayNFCeEPEC
};
// The service name under which the services table lists the address. The three event
// layouts share "RecepcaoEvento", which therefore reads back as LayNFeEventoAN.
std::string LayOutToServico(TLayOut t);
TLayOut ServicoToLayOut(bool& ok, std::string_view s);
// The schema of the layout's request; schErro for a value outside the type.
TSchemaNFe LayOutToSchema(TLayOut t);

// What the component is doing at the moment; no codes.
enum TStatusQvxNFe : int {
    stIdle, stNFeStatusServico, stNFeRecepcao, stNFeRetRecepcao, stNFeConsulta, stNFeCancelamento,
    stNFeInutilizacao, stNFeRecibo, stNFeCadastro, stNFeEmail, stNFeCCe, stNFeEvento, stConsNFeDest,
    stDownloadNFe, stAdmCSCNFCe, stDistDFeInt, stEnvioWebService
};

// The event codes an NF-e knows; anything else is teNaoMapeado with `ok` False. Registered
// under the document family "NFe" of StrToTpEventoDFe when the program starts.
TpcnTpEvento StrToTpEventoNFe(bool& ok, std::string_view s);

// ---- Descriptive texts of the DANFE ------------------------------------------------------

// A code outside a table gives the code directly followed by "NÃO DEFINIDO" (or
// "NÃO DEFINIDA"); a text that is no integer counts as code 0.
std::string VeiculosRestricaoStr(int tpRest);
std::string VeiculosCorDENATRANStr(std::string_view cCorDENATRAN);
std::string VeiculosCondicaoStr(TpcnCondicaoVeiculo condVeic);
std::string VeiculosVinStr(std::string_view VIN);
std::string VeiculosEspecieStr(int espVeic);
std::string VeiculosTipoStr(int tpVeic);
std::string VeiculosCombustivelStr(std::string_view tpComb);
std::string VeiculosTipoOperStr(TpcnTipoOperacao tpOP);
std::string ArmaTipoStr(TpcnTipoArma tpArma);

}  // namespace qvx
