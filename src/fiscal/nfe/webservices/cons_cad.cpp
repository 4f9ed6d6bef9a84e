/*
 * Writes the registry query as XML and turns the authority's reply into header fields plus a list
 * of registrations. The two classes share no state: the caller sets the key fields before GerarXML
 * and takes the text from Gerador, and puts the reply in Leitor.Arquivo before LerXML. In the
 * reader, each rExtrai call selects the group that the following field reads depend on, so the
 * header is read before the loop moves on to the entries.
 */
#include "fiscal/nfe/webservices/cons_cad.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/nfe/webservices/campos_retorno.h"

namespace qvx {
namespace {

using retorno::texto;
using retorno::inteiro;

// The registration number trimmed and, when not empty, left-filled with zeros to `tamanho`.
std::string completado(const std::string& valor, int tamanho)
{
    // With a width of 14, "191" gets eleven zeros in front. A blank value stays empty instead of
    // becoming a row of zeros, and a value already at or over the width is not cut.
    const std::string limpo = Trim(valor);
    return limpo.empty() || limpo.size() >= static_cast<std::size_t>(tamanho) ? limpo : PadLeft(limpo, tamanho, U'0');
}

}  // namespace

bool TConsCad::GerarXML()
{
    // A reused object must start clean: an alert left from an earlier call would make this one
    // return false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("ConsCad xmlns=\"" + std::string(kNameSpaceNFe) + "\" versao=\"" + Versao + "\"");
    Gerador.wGrupo("infCons");
    Gerador.wCampo(tcStr, "GP04", "xServ", 8, 8, 1, "CONS-CAD", "Descrição do serviço");
    Gerador.wCampo(tcStr, "GP05", "UF", 2, 2, 1, UF, "Sigla da UF");
    if (!IE.empty())
        Gerador.wCampo(tcStr, "GP06", "IE", 2, 14, 1, IE, "Inscrição Estadual");
    else if (!CNPJ.empty())
        Gerador.wCampoCNPJCPF("GP07", "GP08", CNPJ);
    else if (!CPF.empty())
        Gerador.wCampoCNPJCPF("GP07", "GP08", CPF);
    Gerador.wGrupo("/infCons");
    Gerador.wGrupo("/ConsCad");
    return Gerador.ListaDeAlertas.empty();
}

bool TRetConsCad::LerXML()
{
    try {
        // The version sits on the root element, outside infCons, so it is read from the whole
        // reply before that group is extracted.
        Leitor.Grupo = Leitor.Arquivo;
        versao = Leitor.rAtributo("versao");
        if (Leitor.rExtrai(1, "infCons").empty())
            return false;
        CNPJ = completado(texto(Leitor, "CNPJ"), 14);
        CPF = completado(texto(Leitor, "CPF"), 11);
        verAplic = texto(Leitor, "verAplic");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        UF = texto(Leitor, "UF");
        IE = texto(Leitor, "IE");
        dhCons = Leitor.rCampo(tcDatHor, "dhCons").AsDateTime();
        cUF = inteiro(Leitor, "cUF");

        // Emptied first, so that a second reading does not add to the entries of the first.
        InfCad.Clear();
        // Occurrences count from 1, and the first one not found ends the loop.
        for (int n = 1; !Leitor.rExtrai(2, "infCad", {}, n).empty(); ++n)
            lerRegistro(InfCad.New());
        if (InfCad.Count() == 0)
            InfCad.New();
        return true;
    } catch (...) {
        return false;
    }
}

// The key goes through the reader's own CNPJ and CPF on its way to the entry, so each entry
// overwrites what the header or the previous entry left there.
void TRetConsCad::lerRegistro(TInfCadCollectionItem& item)
{
    item.IE = texto(Leitor, "IE");
    CNPJ = completado(texto(Leitor, "CNPJ"), 14);
    CPF = completado(texto(Leitor, "CPF"), 11);
    item.CNPJ = CNPJ;
    item.CPF = CPF;
    item.UF = texto(Leitor, "UF");
    item.cSit = inteiro(Leitor, "cSit");
    item.indCredNFe = inteiro(Leitor, "indCredNFe");
    item.indCredCTe = inteiro(Leitor, "indCredCTe");
    item.xNome = texto(Leitor, "xNome");
    item.xFant = texto(Leitor, "xFant");
    item.xRegApur = texto(Leitor, "xRegApur");
    item.CNAE = inteiro(Leitor, "CNAE");
    item.dIniAtiv = Leitor.rCampo(tcDat, "dIniAtiv").AsDateTime();
    item.dUltSit = Leitor.rCampo(tcDat, "dUltSit").AsDateTime();
    item.dBaixa = Leitor.rCampo(tcDat, "dBaixa").AsDateTime();
    item.IEUnica = texto(Leitor, "IEUnica");
    item.IEAtual = texto(Leitor, "IEAtual");
    item.xLgr = texto(Leitor, "xLgr");
    item.nro = texto(Leitor, "nro");
    item.xCpl = texto(Leitor, "xCpl");
    item.xBairro = texto(Leitor, "xBairro");
    item.cMun = inteiro(Leitor, "cMun");
    item.xMun = texto(Leitor, "xMun");
    item.CEP = inteiro(Leitor, "CEP");
}

}  // namespace qvx
