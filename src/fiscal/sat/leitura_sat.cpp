/*
 * Copies parts of a sale or cancellation XML from the reader into the document tree. LerIde and
 * LerEnderEmit read from the group the caller has just extracted, while LerObsFisco and
 * LerAssinatura move the reader to another group themselves. After those two, the caller must
 * extract its group again before reading more of it.
 */
#include "fiscal/sat/leitura_sat.h"

#include <charconv>

#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"

namespace qvx::cfe {

// Upper-casing comes first so that "CFe" and "cfe" match as well.
std::string ChaveSemPrefixo(std::string_view Id) { return StringReplaceAll(UpperCaseAscii(Id), "CFE", ""); }

std::optional<int> InteiroEstrito(std::string_view texto)
{
    const std::string limpo = Trim(texto);
    const char* inicio = limpo.data();
    const char* fim = inicio + limpo.size();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
    if (inicio != fim && *inicio == '+')
        ++inicio;
    int numero = 0;
    const auto [parada, erro] = std::from_chars(inicio, fim, numero);
    // Refuses an empty text or a lone "+", a value too large for int such as "3000000000", and
    // trailing characters as in "12a", where parsing stops at the "a".
    if (inicio == fim || erro != std::errc() || parada != fim)
        return std::nullopt;
    return numero;
}

void LerIde(const TLeitor& Leitor, TideBase& ide)
{
    const auto texto = [&Leitor](std::string_view tag) { return Leitor.rCampo(tcStr, tag).AsString(); };
    const auto inteiro = [&Leitor](std::string_view tag) {
        return Leitor.rInteiro(tag);
    };
    ide.cUF = inteiro("cUF");
    ide.cNF = inteiro("cNF");
    ide.modelo = inteiro("mod");
    ide.nserieSAT = inteiro("nserieSAT");
    ide.nCFe = inteiro("nCFe");
    ide.SetdEmi(Leitor.rCampo(tcDatCFe, "dEmi").AsDateTime());
    ide.SethEmi(Leitor.rCampo(tcHorCFe, "hEmi").AsDateTime());
    ide.cDV = inteiro("cDV");
    ide.CNPJ = texto("CNPJ");
    ide.signAC = texto("signAC");
    ide.assinaturaQRCODE = texto("assinaturaQRCODE");
    ide.numeroCaixa = inteiro("numeroCaixa");
}

void LerEnderEmit(const TLeitor& Leitor, TenderEmit& ender)
{
    const auto texto = [&Leitor](std::string_view tag) { return Leitor.rCampo(tcStr, tag).AsString(); };
    ender.xLgr = texto("xLgr");
    ender.nro = texto("nro");
    ender.xCpl = texto("xCpl");
    ender.xBairro = texto("xBairro");
    ender.xMun = texto("xMun");
    ender.CEP = Leitor.rInteiro("CEP");
}

int LerObsFisco(TLeitor& Leitor, int nivel, TobsFiscoCollection& lista)
{
    int lidas = 0;
    // Occurrences count from 1, hence lidas + 1; the first one not found ends the list.
    while (!Leitor.rExtrai(nivel, "obsFisco", {}, lidas + 1).empty()) {
        TobsFiscoCollectionItem& obs = lista.New();
        obs.xCampo = Leitor.rAtributo("xCampo");
        obs.xTexto = Leitor.rCampo(tcStr, "xTexto").AsString();
        ++lidas;
    }
    return lidas;
}

void LerAssinatura(TLeitor& Leitor, TSignature& signature)
{
    // The signature lies outside the group read last, so the search is widened to the whole text.
    Leitor.Grupo = Leitor.Arquivo;
    signature.URI = Leitor.rAtributo("Reference URI=");
    signature.DigestValue = Leitor.rCampo(tcStr, "DigestValue").AsString();
    signature.SignatureValue = Leitor.rCampo(tcStr, "SignatureValue").AsString();
    signature.X509Certificate = Leitor.rCampo(tcStr, "X509Certificate").AsString();
}

}  // namespace qvx::cfe
