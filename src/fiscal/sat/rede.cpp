/*
 * Holds the code tables of the network settings, turns the settings into their XML document and
 * back, and masks secrets in such a text for the log. A TRede passes itself by reference to a
 * short-lived writer or reader, which does the field work. File loading and saving go through the
 * same two string methods, so a file has the same form as the text sent to the device.
 */
#include "fiscal/sat/rede.h"

#include "fiscal/core/enumerado.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/sat/documento_xml.h"
#include "fiscal/sat/linha_log.h"
#include "fiscal/sat/rede_r.h"
#include "fiscal/sat/rede_w.h"

namespace qvx {
namespace {

constexpr CodigoEnumerado<TTipoInterface> kTipoInterface[] = {
    {infETHE, "ETHE"},
    {infWIFI, "WIFI"},
};

// The empty text is a real entry here, so an empty security code is recognised as segNONE and
// segNONE is written back as an empty value.
constexpr CodigoEnumerado<TSegSemFio> kSegSemFio[] = {
    {segNONE, ""},
    {segWEP, "WEP"},
    {segWPA, "WPA"},
    {segWPA2, "WPA2"},
    {segWPA_PERSONAL, "WPAPERSONAL"},
    {segWPA_ENTERPRISE, "WPAENTERPRISE"},
};

constexpr CodigoEnumerado<TTipoLan> kTipoLan[] = {
    {lanDHCP, "DHCP"},
    {lanPPPoE, "PPPoE"},
    {lanIPFIX, "IPFIX"},
};

// A new secret element of the document must be added here, or XMLParaLog leaves it in clear.
// "senha" does not cover "proxy_senha", because the search includes the opening "<".
constexpr std::string_view kTagsSecretas[] = {"codigo", "senha", "proxy_senha"};

// The text with the content of every element `tag` (found ignoring letter case) masked.
std::string mascararElemento(std::string texto, std::string_view tag)
{
    const std::string abre = "<" + UpperCaseAscii(tag) + ">";
    const std::string fecha = "</" + UpperCaseAscii(tag) + ">";
    std::size_t inicio = 0;
    while (true) {
        // The upper-case copy serves only for searching. ASCII case changes keep the length, so
        // its positions hold in the original text. It is rebuilt each round because a replacement
        // shifts what follows.
        const std::string maiusculo = UpperCaseAscii(texto);
        const auto a = maiusculo.find(abre, inicio);
        if (a == std::string::npos)
            return texto;
        const auto conteudo = a + abre.size();
        const auto f = maiusculo.find(fecha, conteudo);
        // Without a closing tag the end of the secret is unknown, so everything after the opening
        // tag is dropped and the mask put in its place.
        if (f == std::string::npos)
            return texto.substr(0, conteudo) + std::string(kMascaraLog);
        // In "<senha>abc</senha>" the content starts at 7 and the closing tag at 10, so three
        // characters are replaced.
        if (f > conteudo)
            texto.replace(conteudo, f - conteudo, kMascaraLog);
        // The search resumes after this opening tag, so each round moves forward and repeated
        // elements are masked too.
        inicio = conteudo;
    }
}

}  // namespace

std::string TipoInterfaceToStr(TTipoInterface t) { return EnumeradoToStr<TTipoInterface>(t, kTipoInterface); }
TTipoInterface StrToTipoInterface(bool& ok, std::string_view s)
{
    return StrToEnumerado<TTipoInterface>(ok, s, kTipoInterface);
}

std::string SegSemFioToStr(TSegSemFio t) { return EnumeradoToStr<TSegSemFio>(t, kSegSemFio); }
TSegSemFio StrToSegSemFio(bool& ok, std::string_view s) { return StrToEnumerado<TSegSemFio>(ok, s, kSegSemFio); }

std::string TipoLanToStr(TTipoLan t) { return EnumeradoToStr<TTipoLan>(t, kTipoLan); }
TTipoLan StrToTipoLan(bool& ok, std::string_view s) { return StrToEnumerado<TTipoLan>(ok, s, kTipoLan); }

std::string TRede::GetXMLString() const
{
    TRedeW writer(*this);
    // The options must be set before GerarXml, which consults them while writing.
    writer.Gerador.Opcoes.IdentarXML = true;
    writer.Gerador.Opcoes.TamanhoIdentacao = 3;
    writer.GerarXml();
    return writer.Gerador.ArquivoFormatoXML;
}

void TRede::SetXMLString(std::string_view AValue)
{
    TRedeR reader(*this);
    reader.Leitor.Arquivo = std::string(AValue);
    reader.LerXml();
}

bool TRede::LoadFromFile(const std::filesystem::path& AFileName)
{
    SetXMLString(LerArquivoBinario(AFileName.string()));
    return true;
}

bool TRede::SaveToFile(const std::filesystem::path& AFileName, bool /*ApenasTagsAplicacao*/) const
{
    std::string texto = GetXMLString();
    // Adds a final line break only when the text lacks one; an empty text stays empty.
    if (!texto.empty() && !texto.ends_with('\n'))
        texto += "\r\n";
    GravarArquivoXML(AFileName, texto);
    return true;
}

std::string XMLParaLog(std::string_view xmlRede)
{
    std::string texto(xmlRede);
    for (const auto tag : kTagsSecretas)
        texto = mascararElemento(std::move(texto), tag);
    return texto;
}

}  // namespace qvx
