// The NFC-e QR code and consultation address and the FS-DA contingency key of TQvxNFe.

#include <algorithm>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx {
namespace {

// The states whose QR code of version 1.00 carries its hexadecimal forms in lower case.
bool HexaMinusculo(int CUF) { return CUF == 35 || CUF == 41 || CUF == 50; }

// The result goes into the text that is hashed, so its letter case changes the hash as well as the
// address.
std::string Hexa(const std::string& texto, int CUF)
{
    const std::string hexa = ParaHexa(texto);
    return HexaMinusculo(CUF) ? LowerCaseAscii(hexa) : hexa;
}

// As the document writes its amounts.
std::string DuasCasas(Amount valor) { return valor.toString(2, '.', RoundingMode::HalfEven); }

// The decimal text of `numero` in exactly `largura` digits: zeros on the left, or its
// rightmost digits.
std::string DireitaComZeros(long long numero, std::size_t largura)
{
    // 12345 in 14 digits gives 00000000012345; 123456 in 4 digits would give 3456.
    const std::string texto = std::to_string(numero);
    return texto.size() >= largura ? texto.substr(texto.size() - largura)
                                   : std::string(largura - texto.size(), '0') + texto;
}

}  // namespace

TpcnVersaoQrCode TQvxNFe::AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML)
{
    if (AVersaoXML != ve400)
        return veqr000;
    // The larger of the two counts, so a configured veqr000 becomes veqr100 here; this rests on
    // the enumeration being declared in ascending order.
    return std::max(AVersaoQRCode, veqr100);
}

std::string TQvxNFe::URLNFCe(const std::string& chave, int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao)
{
    bool ok = false;
    // The version is adjusted before the lookup, so the QR code and the consultation address are
    // read for the same version.
    const TpcnVersaoQrCode versaoQR =
        AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, DblToVersaoDF(ok, Versao));
    double versao = VersaoQrCodeToDbl(versaoQR);
    std::string url;
    TQvxDFe::LerServicoDeParams("NFCe", CUFtoUF(CUF), TipoAmbiente, chave, versao, url);
    return url;
}

std::string TQvxNFe::GetURLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao)
{
    return URLNFCe("URL-ConsultaNFCe", CUF, TipoAmbiente, Versao);
}

namespace {

// A key of tpEmis 9 (an NFC-e issued offline) carries the day, total and digest in its code.
bool ChaveOfflineQRCode(const std::string& chave)
{
    // State 2, year and month 4, CNPJ 14, model 2, series 3 and number 9 digits make 34, so index
    // 34 is tpEmis. Model 59 lays out its digits differently and is left out; the length test
    // comes first to keep the index in range.
    return chave.size() >= 35 && ExtrairModeloChaveAcesso(chave) != "59" && chave[34] == '9';
}

}  // namespace

// Must follow the same version rule and key test as GetURLQRCode; if they disagreed, a code built
// before signing could lack the digest it has to carry.
bool TQvxNFe::QRCodeSemDigestValue(const std::string& AChaveNFe, double Versao)
{
    bool ok = false;
    const bool versao2 =
        AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, DblToVersaoDF(ok, Versao)) == veqr200;
    return versao2 && !ChaveOfflineQRCode(OnlyNumber(AChaveNFe));
}

std::string TQvxNFe::GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                  const std::string& Destinatario, TDateTime DataHoraEmissao, Amount ValorTotalNF,
                                  Amount ValorTotalICMS, const std::string& DigestValue, double Versao)
{
    // Without the taxpayer's own code the hash could be made by anyone: no substitute key.
    auto& geral = Configuracoes().Geral();
    if (geral.CSC().empty())
        throw EQvxNFeException("CSC da NFC-e não informado.");
    const long long idCSC = StrToInt64Def(geral.IdCSC(), 0);
    if (idCSC <= 0)
        throw EQvxNFeException("Identificador do CSC da NFC-e não informado.");

    bool ok = false;
    const bool versao2 = AjustarVersaoQRCode(geral.VersaoQRCode, DblToVersaoDF(ok, Versao)) == veqr200;
    const std::string base = URLNFCe("URL-QRCode", CUF, TipoAmbiente, Versao);

    // The offset follows this component's time-zone setting, as its documents do.
    TimeZoneConf().Assign(Configuracoes().WebServices().TimeZoneConf());
    const std::string chave = OnlyNumber(AChaveNFe);
    const std::string destinatario = Trim(Destinatario);
    const std::string dataHora =
        FormatarDataHora(DataHoraEmissao, "yyyy-mm-ddThh:nn:ss") + GetUTC(CUFtoUF(CUF), DataHoraEmissao);
    const std::string ambiente = TpAmbToStr(TipoAmbiente);
    const std::string total = DuasCasas(ValorTotalNF);
    // Id 1 is written 1 in version 2 and 000001 in the older form; the same text goes into the
    // hash and the address.
    const std::string idTexto = versao2 ? std::to_string(idCSC) : Poem_Zeros(idCSC, 6);

    std::string parametros;
    if (versao2) {
        // For environment 1 and id 1 an online code ends up as key|2|1|1|HASH; an offline one
        // inserts day, total and digest, as in key|2|1|05|100.00|hex|1|HASH.
        parametros = chave + "|2|" + ambiente + "|";
        if (ChaveOfflineQRCode(chave))
            parametros += Poem_Zeros(DecodeDateTime(DataHoraEmissao).dia, 2) + "|" + total + "|" +
                          Hexa(DigestValue, CUF) + "|";
    } else {
        // The hash covers this text as it stands, so the order of the fields and the leaving out
        // of an empty cDest both count.
        parametros = "chNFe=" + chave + "&nVersao=100&tpAmb=" + ambiente +
                     (destinatario.empty() ? std::string() : "&cDest=" + destinatario) +
                     "&dhEmi=" + Hexa(dataHora, CUF) + "&vNF=" + total + "&vICMS=" + DuasCasas(ValorTotalICMS) +
                     "&digVal=" + Hexa(DigestValue, CUF) + "&cIdToken=";
    }

    // The CSC enters only the hashed text, directly after the id, and is not part of the returned
    // address.
    const std::string hash = UpperCaseAscii(SSL().CalcHash(parametros + idTexto + geral.CSC(), dgstSHA1, outHexa));
    if (versao2)
        return base + (base.find("?p=") == std::string::npos ? "?p=" : "") + parametros + idTexto + "|" + hash;
    return base + (base.find('?') == std::string::npos ? "?" : "&") + parametros + idTexto + "&cHashQRCode=" + hash;
}

// State 2, emission type 1, recipient 14, total in cents 14, ICMS flag 1, ST flag 1 and day 2 make
// 35 digits; the check digit is the 36th. A total of 1234.56 becomes 00000000123456.
std::string TQvxNFe::GerarChaveContingencia(const TNFe& FNFe)
{
    const bool exterior = FNFe.Dest.EnderDest.UF == UF_EXTERIOR;

    std::string chave;
    if (exterior) {
        chave = "99";
    } else {
        // The first two digits of a municipality code are its state, as 35 in 3550308. An outgoing
        // document takes the recipient's, an incoming one the issuer's.
        const int cMun = FNFe.Ide.tpNF == tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.EnderEmit.cMun;
        chave = std::to_string(cMun).substr(0, 2);
    }

    switch (FNFe.Ide.tpEmis) {
    case teContingencia:
    case teFSDA:
    case teSVCAN:
    case teSVCRS: chave += TpEmisToStr(FNFe.Ide.tpEmis); break;
    default: chave += "0"; break;
    }

    chave += exterior ? std::string(14, '0') : PadLeft(Trim(FNFe.Dest.CNPJCPF), 14, U'0');
    // Cents, a half going to the even neighbour.
    chave += DireitaComZeros(FNFe.Total.ICMSTot.vNF.rounded(2, RoundingMode::HalfEven).raw() / 100, 14);
    chave += FNFe.Total.ICMSTot.vICMS.isZero() ? "2" : "1";
    chave += FNFe.Total.ICMSTot.vST.isZero() ? "2" : "1";
    chave += Poem_Zeros(DecodeDateTime(FNFe.Ide.dEmi).dia, 2);

    // A cMun of 0 adds one digit instead of two, and a letter or punctuation in the recipient's
    // number fails the comparison; either way the key closes with 0 instead of a Modulo11 digit.
    const bool completa = chave.size() == 35 && OnlyNumber(chave) == chave;
    return chave + (completa ? Modulo11(chave) : "0");
}

}  // namespace qvx
