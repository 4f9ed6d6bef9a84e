/*
 * Turns the XML in Leitor.Arquivo into an event, a reply, or both when the text holds both.
 * LerXml() looks for the event first and the reply second, and either one makes it succeed. The
 * helpers share Leitor: rExtrai sets its current group and the field reads that follow look there,
 * so extractions and reads must keep their order. Nothing is cleared beforehand, and reply items
 * are appended to retEvento, so a reused reader still holds those of the earlier text.
 */
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"

#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {
namespace {

std::string textoDe(const TLeitor& l, std::string_view tag, std::string_view parada = {})
{
    return l.rCampo(tcStr, tag, parada).AsString();
}

int inteiroDe(const TLeitor& l, std::string_view tag)
{
    return static_cast<int>(l.rCampo(tcInt, tag).AsInteger());
}

TDateTime dataHoraDe(const TLeitor& l, std::string_view tag) { return l.rCampo(tcDatHor, tag).AsDateTime(); }

// Amounts are taken from their text so that no binary fraction creeps in.
Amount valorDe(const TLeitor& l, std::string_view tag)
{
    // Text that is missing or no decimal gives a default Amount, not an error.
    return Amount::parse(textoDe(l, tag)).value_or(Amount());
}

}  // namespace

bool TRetEventoNFe::LerXml()
{
    bool resultado = false;
    try {
        if (!Leitor.rExtrai(1, "evento").empty()) {
            lerEvento();
            resultado = true;
        }
        if (lerResposta())
            resultado = true;
    } catch (...) {
        resultado = false;
    }
    return resultado;
}

void TRetEventoNFe::lerEvento()
{
    // Signature lies beside infEvento, not inside it, so both are taken at level 2; an unsigned
    // event leaves signature untouched.
    if (!Leitor.rExtrai(2, "Signature").empty()) {
        signature.URI = Leitor.rAtributo("URI", "Reference");
        signature.DigestValue = textoDe(Leitor, "DigestValue");
        signature.SignatureValue = textoDe(Leitor, "SignatureValue");
        signature.X509Certificate = textoDe(Leitor, "X509Certificate");
    }
    if (Leitor.rExtrai(2, "infEvento").empty())
        return;
    InfEvento.id = Leitor.rAtributo("Id", "infEvento");
    InfEvento.SetcOrgao(inteiroDe(Leitor, "cOrgao"));
    bool ok = false;
    InfEvento.tpAmb = StrToTpAmb(ok, textoDe(Leitor, "tpAmb"));
    {
        // The author's CNPJ, never the EPEC recipient's further down.
        const std::string infEvento = Leitor.Grupo;
        // Cuts the group before detEvento, so a CNPJ found there belongs to the author. With no
        // detEvento, find returns npos and substr keeps the whole group.
        Leitor.Grupo = infEvento.substr(0, infEvento.find("<detEvento"));
        InfEvento.CNPJ = textoDe(Leitor, "CNPJ");
        Leitor.Grupo = infEvento;
    }
    InfEvento.chNFe = textoDe(Leitor, "chNFe");
    InfEvento.dhEvento = dataHoraDe(Leitor, "dhEvento");
    // dhEvento is read a second time as text to keep its stated offset, such as -02:00, apart from
    // the date.
    InfEvento.dhEventoFuso = FusoDoTexto(textoDe(Leitor, "dhEvento"));
    InfEvento.tpEvento = StrToTpEventoNFe(ok, textoDe(Leitor, "tpEvento"));
    InfEvento.nSeqEvento = inteiroDe(Leitor, "nSeqEvento");
    InfEvento.versaoEvento = textoDe(Leitor, "verEvento");  // "1.00" stays "1.00": the schema wants two decimals

    if (Leitor.rExtrai(3, "detEvento").empty())
        return;
    TDetEvento& det = InfEvento.detEvento;
    det.descEvento = textoDe(Leitor, "descEvento");
    det.xCorrecao = textoDe(Leitor, "xCorrecao");
    det.SetxCondUso(textoDe(Leitor, "xCondUso"));
    det.nProt = textoDe(Leitor, "nProt");
    det.xJust = textoDe(Leitor, "xJust");
    det.cOrgaoAutor = inteiroDe(Leitor, "cOrgaoAutor");
    det.tpAutor = StrToTipoAutor(ok, textoDe(Leitor, "tpAutor"));
    det.verAplic = textoDe(Leitor, "verAplic");
    det.chNFeRef = textoDe(Leitor, "chNFeRef");
    det.dhEmi = dataHoraDe(Leitor, "dhEmi");
    det.tpNF = StrToTpNF(ok, textoDe(Leitor, "tpNF"));
    det.IE = textoDe(Leitor, "IE", "dest");
    // An NFC-e's EPEC carries its amounts outside the recipient group.
    det.vNF = valorDe(Leitor, "vNF");
    det.vICMS = valorDe(Leitor, "vICMS");
    det.vST = valorDe(Leitor, "vST");

    if (Leitor.rExtrai(4, "dest").empty())
        return;
    det.dest.UF = textoDe(Leitor, "UF");
    det.dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    det.dest.idEstrangeiro = textoDe(Leitor, "idEstrangeiro");
    det.dest.IE = textoDe(Leitor, "IE");
}

// retEvento is sought only when retEnvEvento is missing, since a batch reply holds retEvento
// elements of its own and its header fields would be missed.
bool TRetEventoNFe::lerResposta()
{
    if (Leitor.rExtrai(1, "retEnvEvento").empty() && Leitor.rExtrai(1, "retEvento").empty())
        return false;
    versao = Leitor.rAtributo("versao");
    // Kept in 64 bits: 15 digits don't fit the int that inteiroDe returns.
    idLote = Leitor.rCampo(tcInt, "idLote").AsInteger();
    bool ok = false;
    tpAmb = StrToTpAmb(ok, textoDe(Leitor, "tpAmb"));
    verAplic = textoDe(Leitor, "verAplic");
    cOrgao = inteiroDe(Leitor, "cOrgao");
    cStat = inteiroDe(Leitor, "cStat");
    xMotivo = textoDe(Leitor, "xMotivo");

    // The last argument is the occurrence, counted from 1; three infEvento give three items and
    // the empty fourth result ends the loop.
    for (int i = 1; !Leitor.rExtrai(2, "infEvento", {}, i).empty(); ++i)
        lerItemDaResposta(retEvento.New().RetInfEvento);
    return true;
}

void TRetEventoNFe::lerItemDaResposta(TRetInfEvento& item)
{
    bool ok = false;
    item.XML = Leitor.Grupo;
    item.Id = Leitor.rAtributo("Id", "infEvento");
    item.tpAmb = StrToTpAmb(ok, textoDe(Leitor, "tpAmb"));
    item.verAplic = textoDe(Leitor, "verAplic");
    item.cOrgao = inteiroDe(Leitor, "cOrgao");
    item.cStat = inteiroDe(Leitor, "cStat");
    item.xMotivo = textoDe(Leitor, "xMotivo");
    item.chNFe = textoDe(Leitor, "chNFe");
    item.tpEventoLido = textoDe(Leitor, "tpEvento");
    item.tpEvento = StrToTpEventoNFe(ok, item.tpEventoLido);
    item.xEvento = textoDe(Leitor, "xEvento");
    item.nSeqEvento = inteiroDe(Leitor, "nSeqEvento");
    item.CNPJDest = textoDe(Leitor, "CNPJDest");
    // A recipient identified by CPF shares the CNPJDest field.
    if (item.CNPJDest.empty())
        item.CNPJDest = textoDe(Leitor, "CPFDest");
    item.emailDest = textoDe(Leitor, "emailDest");
    item.cOrgaoAutor = inteiroDe(Leitor, "cOrgaoAutor");
    item.dhRegEvento = dataHoraDe(Leitor, "dhRegEvento");
    item.nProt = textoDe(Leitor, "nProt");

    // Every pending key in order: the group's text is cut after each one found.
    const std::string grupo = Leitor.Grupo;
    const std::string abre = "<chNFePend>", fecha = "</chNFePend>";
    // Resuming at pos + 1 is enough, as the opening tag just found cannot match again there.
    for (std::size_t pos = grupo.find(abre); pos != std::string::npos; pos = grupo.find(abre, pos + 1)) {
        const std::size_t inicio = pos + abre.size();
        const std::size_t fim = grupo.find(fecha, inicio);
        // An opening tag without its end stops the list; the keys already found stay.
        if (fim == std::string::npos)
            break;
        // This text comes straight from the group and not through rCampo, so the XML escapes are
        // undone here.
        item.chNFePend.New().ChavePend = ReverterFiltroTextoXML(grupo.substr(inicio, fim - inicio));
    }
}

}  // namespace qvx
