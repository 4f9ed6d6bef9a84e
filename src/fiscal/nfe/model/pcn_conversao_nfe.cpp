/*
 * Turns NF-e enumeration members into the codes used in XML and service names, reads them back,
 * and supplies the longer wording printed for vehicles, weapons and freight. The data sits in
 * constant tables at the top; the functions below are mostly one-line lookups that hand a table to
 * the shared EnumeradoToStr and StrToEnumerado helpers. Some tables pair a member with its text,
 * others are plain arrays read by position, so those must follow the declaration order of their
 * enumeration. Apart from the constant tables the only state is a flag whose initialiser registers
 * the event reader at program start.
 */
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

#include <cmath>

#include "fiscal/core/enumerado.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

// ---- Code tables, one per enumeration -----------------------------------------------------

constexpr CodigoEnumerado<TpcnFinalidadeNFe> kFinalidadeNFe[] = {
    {fnNormal, "1"},
    {fnComplementar, "2"},
    {fnAjuste, "3"},
    {fnDevolucao, "4"},
};

// The first row doubles as the result for unreadable text: "57" gives moNFe with `ok` False, so a
// caller that ignores `ok` would treat an unknown model as an NF-e.
constexpr CodigoEnumerado<TpcnModeloDF> kModeloDF[] = {
    {moNFe, "55"},
    {moNFCe, "65"},
};

// Only the to-text direction uses these rows. Reading a version goes through DblToVersaoDF, which
// works on ranges instead of exact codes.
constexpr CodigoEnumerado<TpcnVersaoDF> kVersaoDF[] = {
    {ve200, "2.00"},
    {ve300, "3.00"},
    {ve310, "3.10"},
    {ve400, "4.00"},
};

// Indexed by the member.
constexpr double kVersaoDFValor[] = {2.0, 3.0, 3.1, 4.0};

constexpr CodigoEnumerado<TpcnVersaoQrCode> kVersaoQrCode[] = {
    {veqr000, "0"},
    {veqr100, "1"},
    {veqr200, "2"},
};

// Codes do not follow the member values: toOutros is member 3 but has code "0". Casting between
// the two would give wrong results, so go through the table.
constexpr CodigoEnumerado<TpcnTipoOperacao> kTipoOperacao[] = {
    {toVendaConcessionaria, "1"},
    {toFaturamentoDireto, "2"},
    {toVendaDireta, "3"},
    {toOutros, "0"},
};

// Codes start at 1 while the members start at 0, so cvAcabado (0) is written as "1".
constexpr CodigoEnumerado<TpcnCondicaoVeiculo> kCondicaoVeiculo[] = {
    {cvAcabado, "1"},
    {cvInacabado, "2"},
    {cvSemiAcabado, "3"},
};

constexpr CodigoEnumerado<TpcnTipoArma> kTipoArma[] = {
    {taUsoPermitido, "0"},
    {taUsoRestrito, "1"},
};

constexpr CodigoEnumerado<TpcnIndEscala> kIndEscala[] = {
    {ieRelevante, "S"},
    {ieNaoRelevante, "N"},
    {ieNenhum, ""},
};

// The codes jump from "4" to "9", so mfSemFrete, whose member value is 5, must be written through
// this table and not as its number.
constexpr CodigoEnumerado<TpcnModalidadeFrete> kModalidadeFrete[] = {
    {mfContaEmitente, "0"},
    {mfContaDestinatario, "1"},
    {mfContaTerceiros, "2"},
    {mfProprioRemetente, "3"},
    {mfProprioDestinatario, "4"},
    {mfSemFrete, "9"},
};

// Serves every version except ve400, including ve200 and ve300, despite the 310 in its name.
constexpr CodigoEnumerado<TpcnModalidadeFrete> kModalidadeFreteTexto310[] = {
    {mfContaEmitente, "0 - EMITENTE"},
    {mfContaDestinatario, "1 - DEST/REM"},
    {mfContaTerceiros, "2 - TERCEIROS"},
    {mfProprioRemetente, "3 - PROP/REMT"},
    {mfProprioDestinatario, "4 - PROP/DEST"},
    {mfSemFrete, "9 - SEM FRETE"},
};

// Differs from the earlier wording only in the first two rows, the ones that name the parties. A
// change to one of the other four rows probably belongs in both tables.
constexpr CodigoEnumerado<TpcnModalidadeFrete> kModalidadeFreteTexto400[] = {
    {mfContaEmitente, "0 - REMETENTE"},
    {mfContaDestinatario, "1 - DESTINATARIO"},
    {mfContaTerceiros, "2 - TERCEIROS"},
    {mfProprioRemetente, "3 - PROP/REMT"},
    {mfProprioDestinatario, "4 - PROP/DEST"},
    {mfSemFrete, "9 - SEM FRETE"},
};

// Indexed by the member: its name without "sch".
constexpr std::string_view kNomeSchemaNFe[] = {
    "Erro", "Nfe", "cancNFe", "InutNFe", "EnvCCe", "EnvEventoCancNFe", "EnvConfRecebto", "EnvEPEC",
    "consReciNFe", "consSitNFe", "consStatServ", "consCad", "envEvento", "consNFeDest", "downloadNFe",
    "retEnviNFe", "admCscNFCe", "distDFeInt", "eventoEPEC", "CancSubst", "PedProrrog1", "PedProrrog2",
    "CanPedProrrog1", "CanPedProrrog2", "ManifDestConfirmacao", "ManifDestCiencia",
    "ManifDestDesconhecimento", "ManifDestOperNaoRealizada",
};
// Stops the build when a member is added before the last one without a name here, or the reverse.
// It checks the count alone: two names swapped still compile and give wrong texts. A member added
// after schManifDestOperNaoRealizada needs this line changed too.
static_assert(std::size(kNomeSchemaNFe) == schManifDestOperNaoRealizada + 1);

// Holds only the schemas of event details. Cancellation is listed under schcancNFe, while
// schEnvEventoCancNFe has no row and so gives an empty text.
constexpr CodigoEnumerado<TSchemaNFe> kSchemaEvento[] = {
    {schEnvCCe, "e110110"},
    {schcancNFe, "e110111"},
    {schCancSubst, "e110112"},
    {schEnvEPEC, "e110140"},
    {schPedProrrog1, "e111500"},
    {schPedProrrog2, "e111501"},
    {schCanPedProrrog1, "e111502"},
    {schCanPedProrrog2, "e111503"},
    {schManifDestConfirmacao, "e210200"},
    {schManifDestCiencia, "e210210"},
    {schManifDestDesconhecimento, "e210220"},
    {schManifDestOperNaoRealizada, "e210240"},
};

// Row order matters for the three "RecepcaoEvento" rows, because the last match wins when reading.
// Moving LayNFeEventoAN above the other two would change what ServicoToLayOut returns.
constexpr CodigoEnumerado<TLayOut> kServicoLayOut[] = {
    {LayNfeRecepcao, "NfeRecepcao"},
    {LayNfeRetRecepcao, "NfeRetRecepcao"},
    {LayNfeCancelamento, "NfeCancelamento"},
    {LayNfeInutilizacao, "NfeInutilizacao"},
    {LayNfeConsulta, "NfeConsultaProtocolo"},
    {LayNfeStatusServico, "NfeStatusServico"},
    {LayNfeCadastro, "NfeConsultaCadastro"},
    {LayNFeCCe, "RecepcaoEvento"},
    {LayNFeEvento, "RecepcaoEvento"},
    {LayNFeEventoAN, "RecepcaoEvento"},
    {LayNFeConsNFeDest, "NfeConsultaDest"},
    {LayNFeDownloadNFe, "NfeDownloadNF"},
    {LayNfeAutorizacao, "NfeAutorizacao"},
    {LayNfeRetAutorizacao, "NfeRetAutorizacao"},
    {LayAdministrarCSCNFCe, "AdministrarCSCNFCe"},
    {LayDistDFeInt, "NFeDistribuicaoDFe"},
    {LayNFCeEPEC, "EventoEPEC"},
};

// Indexed by the layout.
constexpr TSchemaNFe kSchemaLayOut[] = {
    schNfe,         schconsReciNFe, schcancNFe,     schInutNFe,    schconsSitNFe,  schconsStatServ,
    schconsCad,     schenvEvento,   schenvEvento,   schenvEvento,  schconsNFeDest, schdownloadNFe,
    schNfe,         schretEnviNFe,  schadmCscNFCe,  schdistDFeInt, scheventoEPEC,
};
// Ties the array to the last layout, since a missing entry would shift the schema of the layouts
// after it. Several layouts share a schema (LayNfeRecepcao and LayNfeAutorizacao both give
// schNfe), so the mapping cannot be reversed.
static_assert(std::size(kSchemaLayOut) == LayNFCeEPEC + 1);

// teNaoMapeado must stay in the first row, because that row supplies the result for an unknown
// code. "999999" gives teNaoMapeado with `ok` False, whereas the text "-99999" matches its row and
// gives the same member with `ok` True.
constexpr CodigoEnumerado<TpcnTpEvento> kTpEventoNFe[] = {
    {teNaoMapeado, "-99999"},
    {teCCe, "110110"},
    {teCancelamento, "110111"},
    {teCancSubst, "110112"},
    {teEPECNFe, "110140"},
    {tePedProrrog1, "111500"},
    {tePedProrrog2, "111501"},
    {teCanPedProrrog1, "111502"},
    {teCanPedProrrog2, "111503"},
    {teManifDestConfirmacao, "210200"},
    {teManifDestCiencia, "210210"},
    {teManifDestDesconhecimento, "210220"},
    {teManifDestOperNaoRealizada, "210240"},
    {teRegistroCTe, "610600"},
    {teMDFeAutorizadoComCTe, "610614"},
    {teAverbacaoExportacao, "790700"},
};

// ---- Descriptive texts ---------------------------------------------------------------------

constexpr CodigoEnumerado<long long> kRestricaoVeiculo[] = {
    {0, "0-NÃO HÁ"},
    {1, "1-ALIENAÇÃO FIDUCIÁRIA"},
    {2, "2-RESERVA DE DOMICÍLIO"},
    {3, "3-RESERVA DE DOMÍNIO"},
    {4, "4-PENHOR DE VEÍCULOS"},
    {9, "9-OUTRAS"},
};

// Keys are numbers, so "4" and "04" find the same row. There is no row 0, and there must be none:
// codigoDoTexto turns unreadable text into 0, which has to miss the table to reach the undefined
// wording. The same holds for the fuel table.
constexpr CodigoEnumerado<long long> kCorDENATRAN[] = {
    {1, "01-AMARELO"}, {2, "02-AZUL"},    {3, "03-BEGE"},      {4, "04-BRANCA"},
    {5, "05-CINZA"},   {6, "06-DOURADA"}, {7, "07-GRENÁ"},     {8, "08-LARANJA"},
    {9, "09-MARROM"},  {10, "10-PRATA"},  {11, "11-PRETA"},    {12, "12-ROSA"},
    {13, "13-ROXA"},   {14, "14-VERDE"},  {15, "15-VERMELHA"}, {16, "16-FANTASIA"},
};

constexpr CodigoEnumerado<TpcnCondicaoVeiculo> kCondicaoVeiculoTexto[] = {
    {cvAcabado, "1-ACABADO"},
    {cvInacabado, "2-INACABADO"},
    {cvSemiAcabado, "3-SEMI-ACABADO"},
};

constexpr CodigoEnumerado<long long> kEspecieVeiculo[] = {
    {1, "01-PASSAGEIRO"}, {2, "02-CARGA"},    {3, "03-MISTO"},   {4, "04-CORRIDA"},
    {5, "05-TRAÇÃO"},     {6, "06-ESPECIAL"}, {7, "07-COLEÇÃO"},
};

constexpr CodigoEnumerado<long long> kTipoVeiculo[] = {
    {1, "01-BICICLETA"},
    {2, "02-CICLOMOTOR"},
    {3, "03-MOTONETA"},
    {4, "04-MOTOCICLETA"},
    {5, "05-TRICICLO"},
    {6, "06-AUTOMÓVEL"},
    {7, "07-MICROONIBUS"},
    {8, "08-ONIBUS"},
    {9, "09-BONDE"},
    {10, "10-REBOQUE"},
    {11, "11-SEMI-REBOQUE"},
    {12, "12-CHARRETE"},
    {13, "13-CAMIONETA"},
    {14, "14-CAMINHÃO"},
    {15, "15-CARROÇA"},
    {16, "16-CARRO DE MÃO"},
    {17, "17-CAMINHÃO TRATOR"},
    {18, "18-TRATOR DE RODAS"},
    {19, "19-TRATOR DE ESTEIRAS"},
    {20, "20-TRATOR MISTO"},
    {21, "21-QUADRICICLO"},
    {22, "22-CHASSI/PLATAFORMA"},
    {23, "23-CAMINHONETE"},
    {24, "24-SIDE-CAR"},
    {25, "25-UTILITÁRIO"},
    {26, "26-MOTOR-CASA"},
};

constexpr CodigoEnumerado<long long> kCombustivelVeiculo[] = {
    {1, "01-ÁLCOOL"},
    {2, "02-GASOLINA"},
    {3, "03-DIESEL"},
    {4, "04-GASOGÊNIO"},
    {5, "05-GÁS METANO"},
    {6, "06-ELETRICO/F INTERNA"},
    {7, "07-ELETRICO/F EXTERNA"},
    {8, "08-GASOLINA/GNC"},
    {9, "09-ÁLCOOL/GNC"},
    {10, "10-DIESEL / GNC"},
    {11, "11-VIDE CAMPO OBSERVAÇÃO"},
    {12, "12-ÁLCOOL/GNV"},
    {13, "13-GASOLINA/GNV"},
    {14, "14-DIESEL/GNV"},
    {15, "15-GÁS NATURAL VEICULAR"},
    {16, "16-ÁLCOOL/GASOLINA"},
    {17, "17-GASOLINA/ÁLCOOL/GNV"},
    {18, "18-GASOLINA/ELÉTRICO"},
};

constexpr CodigoEnumerado<TpcnTipoOperacao> kTipoOperacaoTexto[] = {
    {toVendaConcessionaria, "1-VENDA CONCESSIONÁRIA"},
    {toFaturamentoDireto, "2-FAT. DIRETO CONS. FINAL"},
    {toVendaDireta, "3-VENDA DIRETA"},
    {toOutros, "0-OUTROS"},
};

constexpr CodigoEnumerado<TpcnTipoArma> kTipoArmaTexto[] = {
    {taUsoPermitido, "0-USO PERMITIDO"},
    {taUsoRestrito, "1-USO RESTRITO"},
};

// The text of the code's row, or the code as given followed by `naoDefinido`.
std::string textoOuNaoDefinido(long long codigo, std::span<const CodigoEnumerado<long long>> tabela,
                               std::string_view dado, std::string_view naoDefinido)
{
    // An empty result is the sign that no row matched, so a row with an empty text in one of these
    // tables would be reported as undefined.
    std::string texto = EnumeradoToStr<long long>(codigo, tabela);
    // The fallback keeps the input as it was given, not the number it was read as: colour "abc" is
    // looked up as 0 but prints "abcNÃO DEFINIDA".
    if (texto.empty())
        texto = std::string(dado) + std::string(naoDefinido);
    return texto;
}

// A text that is no integer counts as code 0.
long long codigoDoTexto(std::string_view texto) { return StrToInt64Def(texto, 0); }

// The comma expression exists to run the registration while the namespace's variables are
// initialised; nothing reads the flag, hence maybe_unused. C++ fixes no order between source files
// here, so initialisers elsewhere cannot count on "NFe" being registered yet. The event table is
// constexpr and so is ready before this runs.
[[maybe_unused]] const bool kLeitorEventosRegistrado = (RegisterStrToTpEventoDFe(StrToTpEventoNFe, "NFe"), true);

}  // namespace

std::string FinNFeToStr(TpcnFinalidadeNFe t) { return EnumeradoToStr<TpcnFinalidadeNFe>(t, kFinalidadeNFe); }
TpcnFinalidadeNFe StrToFinNFe(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcnFinalidadeNFe>(ok, s, kFinalidadeNFe);
}

std::string ModeloDFToStr(TpcnModeloDF t) { return EnumeradoToStr<TpcnModeloDF>(t, kModeloDF); }
TpcnModeloDF StrToModeloDF(bool& ok, std::string_view s) { return StrToEnumerado<TpcnModeloDF>(ok, s, kModeloDF); }
std::string ModeloDFToPrefixo(TpcnModeloDF t) { return t == moNFCe ? "NFCe" : "NFe"; }

std::string VersaoDFToStr(TpcnVersaoDF t) { return EnumeradoToStr<TpcnVersaoDF>(t, kVersaoDF); }

double VersaoDFToDbl(TpcnVersaoDF t)
{
    // A negative value becomes a huge unsigned number, so the single comparison on the next line
    // rejects values below and above the range.
    const auto i = static_cast<std::size_t>(t);
    return i < std::size(kVersaoDFValor) ? kVersaoDFValor[i] : 0.0;
}

TpcnVersaoDF DblToVersaoDF(bool& ok, double d)
{
    ok = true;
    // Zero and negative numbers land here too, with `ok` True. The 0.0 that VersaoDFToDbl returns
    // for an invalid member would therefore read back as ve200 without an error.
    if (d == 2.0 || d < 3.0)
        return ve200;
    if (d >= 3.0 && d < 3.1)
        return ve300;
    // The bound is the same double literal as in kVersaoDFValor, so ve310 survives the trip
    // through VersaoDFToDbl. A 3.1 that passed through a float is about 3.0999999 and falls into
    // ve300 instead.
    if (d >= 3.1 && d < 4.0)
        return ve310;
    if (d >= 4.0)
        return ve400;
    ok = false;  // NaN fails every comparison
    // Unlike the text readers, which fall back to the first row of their table, a failure here
    // gives ve310.
    return ve310;
}

std::string VersaoQrCodeToStr(TpcnVersaoQrCode t) { return EnumeradoToStr<TpcnVersaoQrCode>(t, kVersaoQrCode); }

double VersaoQrCodeToDbl(TpcnVersaoQrCode t)
{
    switch (t) {
    case veqr100: return 1.0;
    case veqr200: return 2.0;
    // Covers veqr000 as well as values outside the type, so 0.0 does not tell the two apart.
    default: return 0.0;
    }
}

std::string tpOPToStr(TpcnTipoOperacao t) { return EnumeradoToStr<TpcnTipoOperacao>(t, kTipoOperacao); }
TpcnTipoOperacao StrTotpOP(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcnTipoOperacao>(ok, s, kTipoOperacao);
}

std::string condVeicToStr(TpcnCondicaoVeiculo t) { return EnumeradoToStr<TpcnCondicaoVeiculo>(t, kCondicaoVeiculo); }
TpcnCondicaoVeiculo StrTocondVeic(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcnCondicaoVeiculo>(ok, s, kCondicaoVeiculo);
}

std::string tpArmaToStr(TpcnTipoArma t) { return EnumeradoToStr<TpcnTipoArma>(t, kTipoArma); }
TpcnTipoArma StrTotpArma(bool& ok, std::string_view s) { return StrToEnumerado<TpcnTipoArma>(ok, s, kTipoArma); }

std::string IndEscalaToStr(TpcnIndEscala t) { return EnumeradoToStr<TpcnIndEscala>(t, kIndEscala); }
TpcnIndEscala StrToIndEscala(bool& ok, std::string_view s) { return StrToEnumerado<TpcnIndEscala>(ok, s, kIndEscala); }

std::string modFreteToStr(TpcnModalidadeFrete t) { return EnumeradoToStr<TpcnModalidadeFrete>(t, kModalidadeFrete); }
TpcnModalidadeFrete StrTomodFrete(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcnModalidadeFrete>(ok, s, kModalidadeFrete);
}

std::string modFreteToDesStr(TpcnModalidadeFrete t, TpcnVersaoDF versao)
{
    // Only an exact ve400 gets the newer wording: mfContaEmitente gives "0 - REMETENTE" there and
    // "0 - EMITENTE" for any other version.
    if (versao == ve400)
        return EnumeradoToStr<TpcnModalidadeFrete>(t, kModalidadeFreteTexto400);
    return EnumeradoToStr<TpcnModalidadeFrete>(t, kModalidadeFreteTexto310);
}

std::string SchemaNFeToStr(TSchemaNFe t) { return EnumeradoToStr2<TSchemaNFe>(t, kNomeSchemaNFe); }
// Gives a different text from SchemaNFeToStr for the same member: schcancNFe is "e110111" here and
// "cancNFe" there.
std::string SchemaEventoToStr(TSchemaNFe t) { return EnumeradoToStr<TSchemaNFe>(t, kSchemaEvento); }

std::string LayOutToServico(TLayOut t) { return EnumeradoToStr<TLayOut>(t, kServicoLayOut); }
TLayOut ServicoToLayOut(bool& ok, std::string_view s) { return StrToEnumerado<TLayOut>(ok, s, kServicoLayOut); }

TSchemaNFe LayOutToSchema(TLayOut t)
{
    const auto i = static_cast<std::size_t>(t);
    // The cast and bound work as in VersaoDFToDbl, with schErro as the answer for a value outside
    // the array.
    return i < std::size(kSchemaLayOut) ? kSchemaLayOut[i] : schErro;
}

TpcnTpEvento StrToTpEventoNFe(bool& ok, std::string_view s)
{
    return StrToEnumerado<TpcnTpEvento>(ok, s, kTpEventoNFe);
}

std::string VeiculosRestricaoStr(int tpRest)
{
    // The table has gaps: 5 matches no row and gives "5NÃO DEFINIDO", while 9 gives "9-OUTRAS".
    return textoOuNaoDefinido(tpRest, kRestricaoVeiculo, std::to_string(tpRest), "NÃO DEFINIDO");
}

std::string VeiculosCorDENATRANStr(std::string_view cCorDENATRAN)
{
    return textoOuNaoDefinido(codigoDoTexto(cCorDENATRAN), kCorDENATRAN, cCorDENATRAN, "NÃO DEFINIDA");
}

std::string VeiculosCondicaoStr(TpcnCondicaoVeiculo condVeic)
{
    // Looked up by member, without the undefined wording: a value outside the type gives an empty
    // text.
    return EnumeradoToStr<TpcnCondicaoVeiculo>(condVeic, kCondicaoVeiculoTexto);
}

std::string VeiculosVinStr(std::string_view VIN)
{
    // Compares exactly, so a lower-case "r" is undefined. The fallback also drops the input,
    // unlike the numeric vehicle texts.
    if (VIN == "R")
        return "R-REMARCADO";
    if (VIN == "N")
        return "N-NORMAL";
    return "NÃO DEFINIDA";
}

std::string VeiculosEspecieStr(int espVeic)
{
    return textoOuNaoDefinido(espVeic, kEspecieVeiculo, std::to_string(espVeic), "NÃO DEFINIDA");
}

std::string VeiculosTipoStr(int tpVeic)
{
    return textoOuNaoDefinido(tpVeic, kTipoVeiculo, std::to_string(tpVeic), "NÃO DEFINIDO");
}

std::string VeiculosCombustivelStr(std::string_view tpComb)
{
    // "7" and "07" both give "07-ELETRICO/F EXTERNA", and "19" gives "19NÃO DEFINIDO".
    return textoOuNaoDefinido(codigoDoTexto(tpComb), kCombustivelVeiculo, tpComb, "NÃO DEFINIDO");
}

std::string VeiculosTipoOperStr(TpcnTipoOperacao tpOP)
{
    return EnumeradoToStr<TpcnTipoOperacao>(tpOP, kTipoOperacaoTexto);
}

std::string ArmaTipoStr(TpcnTipoArma tpArma) { return EnumeradoToStr<TpcnTipoArma>(tpArma, kTipoArmaTexto); }

}  // namespace qvx
