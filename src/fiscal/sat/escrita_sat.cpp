/*
 * Writes the XML pieces that the sale and cancellation documents have in common, appending them to
 * the generator the caller passes in. Content that breaks a limit is reported as an alert and
 * still written, so the caller has to look at the alerts after generating. The signature is the
 * exception to plain appending: it is built in its own generator and its finished text is then
 * copied over.
 */
#include "fiscal/sat/escrita_sat.h"

#include "fiscal/sat/leitura_sat.h"

#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "platform/text/utf8.h"

namespace qvx::cfe {
namespace {

constexpr std::string_view kMaximo10 = "Número de ocorrências maior que o máximo permitido - Máximo 10";
constexpr std::string_view kDescricaoLista = "Observações de interesse do fisco";
constexpr std::string_view kDescricaoCampo = "Identificação do Campo";

bool assinaturaCompleta(const TSignature& s)
{
    return !s.DigestValue.empty() && !s.SignatureValue.empty() && !s.X509Certificate.empty();
}

bool assinaturaVazia(const TSignature& s)
{
    return s.DigestValue.empty() && s.SignatureValue.empty() && s.X509Certificate.empty();
}

// A signature holding just one or two of the three values is neither complete nor empty, so both
// conditional options answer false for it.
bool deveAssinar(TpcnTagAssinatura quando, const TSignature& signature)
{
    switch (quando) {
    case taSempre: return true;
    case taNunca: return false;
    case taSomenteSeAssinada: return assinaturaCompleta(signature);
    case taSomenteParaNaoAssinada: return assinaturaVazia(signature);
    }
    return false;
}

}  // namespace

std::string AtributoXml(std::string_view nome, std::string_view valor)
{
    return " " + std::string(nome) + "=\"" + EscaparTextoXML(valor) + "\"";
}

void GerarEnderEmit(TGerador& Gerador, const TenderEmit& ender, bool AjustarTagNro, bool obrigatorio)
{
    // The minimum occurrence passed with each field: 1 makes it required, 0 optional. xCpl has a
    // fixed 0 below.
    const int ocorrencia = obrigatorio ? 1 : 0;
    Gerador.wGrupo("enderEmit", "C05");
    Gerador.wCampo(tcStr, "C06", "xLgr", 2, 60, ocorrencia, ender.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "C07", "nro", 1, 60, ocorrencia, ExecutarAjusteTagNro(AjustarTagNro, ender.nro), "Número");
    Gerador.wCampo(tcStr, "C08", "xCpl", 1, 60, 0, ender.xCpl, "Complemento");
    Gerador.wCampo(tcStr, "C09", "xBairro", 2, 60, ocorrencia, ender.xBairro, "Bairro");
    Gerador.wCampo(tcStr, "C10", "xMun", 2, 60, ocorrencia, ender.xMun, "Município");
    Gerador.wCampo(tcInt, "C11", "CEP", 8, 8, ocorrencia, ender.CEP, "CEP");
    Gerador.wGrupo("/enderEmit");
}

void GerarObsFisco(TGerador& Gerador, const TobsFiscoCollection& lista, const IdsObsFisco& ids)
{
    // Too many entries raise one alert for the list; the loop still writes the eleventh and later
    // ones.
    if (lista.Count() > 10)
        Gerador.wAlerta(ids.lista, "obsFisco", kDescricaoLista, kMaximo10);
    for (int i = 0; i < lista.Count(); ++i) {
        const std::string xCampo = Trim(lista[i].xCampo);
        // The limit counts characters, not bytes: "Identificação" is 13 characters but 15 bytes in
        // UTF-8.
        if (utf8::length(xCampo) > 20)
            Gerador.wAlerta(ids.xCampo, "xCampo", kDescricaoCampo, TGerador::kTamanhoMaior);
        if (xCampo.empty())
            Gerador.wAlerta(ids.xCampo, "xCampo", kDescricaoCampo, TGerador::kNenhumValor);
        Gerador.wGrupo("obsFisco" + AtributoXml("xCampo", xCampo), ids.grupo);
        Gerador.wCampo(tcStr, ids.texto, "xTexto", 1, 60, 1, lista[i].xTexto, "Conteúdo do Campo");
        Gerador.wGrupo("/obsFisco");
    }
}

std::string IdDoDocumento(std::string_view ID, std::string_view IdLido)
{
    // With ID "3524..." and IdLido "CFe3524..." the read text is returned unchanged; once ID has
    // been altered the comparison fails and ID wins.
    return !IdLido.empty() && ChaveSemPrefixo(IdLido) == ID ? std::string(IdLido) : std::string(ID);
}

void GerarAssinatura(TGerador& Gerador, TSignature& signature, TpcnTagAssinatura quando, std::string_view ID)
{
    if (!deveAssinar(quando, signature))
        return;
    signature.URI = OnlyNumber(ID);
    // The signature's generator has its own options, so the indentation must be copied before
    // GerarXML for the block to match the document around it.
    signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    signature.GerarXML();
    Gerador.wTexto(signature.Gerador.ArquivoFormatoXML);
}

}  // namespace qvx::cfe
