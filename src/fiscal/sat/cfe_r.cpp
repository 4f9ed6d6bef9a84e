/*
 * Fills the fields of CFe from the text in Leitor.Arquivo, group by group. Each group method first
 * has rExtrai cut its group out at a nesting level and returns at once, leaving the document's
 * values as they are, when nothing comes back. The fields are then picked from the reader's
 * current group, which all methods share, so a group's own fields must be read before a nested
 * group is extracted. LerInfCFe has to come before the items and observations, because Layout008
 * depends on the version it stores. LerDet swaps the reader's text for one item at a time and puts
 * the document back.
 */
#include "fiscal/sat/cfe_r.h"

#include <algorithm>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/sat/leitura_sat.h"
#include "platform/scope_guard.h"

namespace qvx::cfe {
namespace {

// Ends before the quote, so that items are found in either quote style.
constexpr std::string_view kInicioItem = "<det nItem=";
constexpr std::string_view kFimItem = "</det>";

}  // namespace

bool TCFeR::LerXml()
{
    // A single versao=' in the text selects the apostrophe; otherwise the double quote is assumed.
    // LerItem needs the style to delimit the item number.
    FAspas = Leitor.Arquivo.find("versao='") != std::string::npos ? '\'' : '"';
    // Only a complete CF-e (the device's numbering is in it) replaces the document.
    if (Leitor.Arquivo.find("<nserieSAT>") != std::string::npos)
        CFe.Clear();

    // The order matters up to here only for the version: if the text has no usable versao, the one
    // already in the document decides the layout.
    LerInfCFe();
    LerIdentificacao();
    LerEmit();
    LerDest();
    LerEntrega();
    LerDet();
    LerTotal();
    LerPgto();
    LerInfAdic();
    LerObsFiscoDocumento();
    LerAssinatura(Leitor, CFe.signature);
    // Absent groups are not reported, so reaching the end is enough for true.
    return true;
}

std::string TCFeR::texto(std::string_view tag) const { return Leitor.rCampo(tcStr, tag).AsString(); }

int TCFeR::inteiro(std::string_view tag) const { return Leitor.rInteiro(tag); }

// Four decimals serve all amounts read this way, money with two places as well as quantities;
// vUnCom is read separately in LerProd.
Amount TCFeR::valor(std::string_view tag) const { return Leitor.rCampo(tcDe4, tag).AsAmount(); }

// Tests versao, whereas the writer's Layout008 tests versaoDadosEnt.
bool TCFeR::Layout008() const { return CFe.infCFe.versao >= kLayout008; }

void TCFeR::LerInfCFe()
{
    if (Leitor.rExtrai(1, "infCFe").empty())
        return;
    TInfCFe& inf = CFe.infCFe;
    // Id keeps the attribute as it stands in the text and ID holds the bare key. Both are assigned
    // even when the attribute is missing, unlike the three versions below, which keep their
    // earlier value when the attribute does not parse.
    inf.Id = Leitor.rAtributo("Id");
    inf.ID = ChaveSemPrefixo(inf.Id);
    if (const auto versao = Amount::parse(Leitor.rAtributo("versao")))
        inf.versao = *versao;
    if (const auto versao = Amount::parse(Leitor.rAtributo("versaoDadosEnt")))
        inf.versaoDadosEnt = *versao;
    if (const auto versaoSB = InteiroEstrito(Leitor.rAtributo("versaoSB")))
        inf.versaoSB = *versaoSB;
}

void TCFeR::LerIdentificacao()
{
    if (Leitor.rExtrai(1, "ide").empty())
        return;
    LerIde(Leitor, CFe.ide);
    bool ok = false;
    CFe.ide.tpAmb = StrToTpAmb(ok, texto("tpAmb"));
}

void TCFeR::LerEmit()
{
    if (Leitor.rExtrai(1, "emit").empty())
        return;
    TEmit& emit = CFe.Emit;
    // The issuer comes from the SAT settings: an element the text lacks keeps the setting.
    const auto manter = [](std::string& campo, std::string lido) {
        // With IM "123" in the settings and no IM in the text, "123" stays.
        if (!lido.empty())
            campo = std::move(lido);
    };
    manter(emit.CNPJ, Leitor.rCampoCNPJCPF());
    manter(emit.xNome, texto("xNome"));
    manter(emit.xFant, texto("xFant"));
    manter(emit.IE, texto("IE"));
    manter(emit.IM, texto("IM"));
    bool ok = false;
    // The codes are tested before conversion, since converting an empty text would overwrite the
    // setting.
    if (const std::string codigo = texto("cRegTrib"); !codigo.empty())
        emit.cRegTrib = StrToRegTrib(ok, codigo);
    if (const std::string codigo = texto("cRegTribISSQN"); !codigo.empty())
        emit.cRegTribISSQN = StrToRegTribISSQN(ok, codigo);
    if (const std::string codigo = texto("indRatISSQN"); !codigo.empty())
        emit.indRatISSQN = StrToindRatISSQN(ok, codigo);

    // Extracted last: from here on the current group is the address, no longer emit.
    if (!Leitor.rExtrai(2, "enderEmit").empty())
        LerEnderEmit(Leitor, emit.EnderEmit);
}

void TCFeR::LerDest()
{
    if (Leitor.rExtrai(1, "dest").empty())
        return;
    // Unlike the issuer's, these fields are overwritten even when the text lacks them, and then
    // become empty.
    CFe.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    CFe.Dest.xNome = texto("xNome");
}

void TCFeR::LerEntrega()
{
    if (Leitor.rExtrai(1, "entrega").empty())
        return;
    TEntrega& entrega = CFe.Entrega;
    entrega.xLgr = texto("xLgr");
    entrega.nro = texto("nro");
    entrega.xCpl = texto("xCpl");
    entrega.xBairro = texto("xBairro");
    entrega.xMun = texto("xMun");
    entrega.UF = texto("UF");
}

void TCFeR::LerDet()
{
    // A copy, because LerItem replaces Leitor.Arquivo.
    const std::string documento = Leitor.Arquivo;
    const auto inicio = documento.find(kInicioItem);
    if (inicio == std::string::npos)
        return;
    // The items end at the first total group after them, or at the end of the text if there is
    // none.
    const auto total = documento.find("<total", inicio);
    std::string itens = documento.substr(inicio, total == std::string::npos ? std::string::npos : total - inicio);

    // Each item is cut out and read on its own, so that an item's fields are never taken
    // from another item; the reader holds the document again however the reading ends.
    ScopeExit devolve([&] { Leitor.Arquivo = documento; });
    for (auto p = itens.find(kInicioItem); p != std::string::npos;) {
        const auto fim = itens.find(kFimItem, p);
        // The end lies after the closing tag: with "</det>" at 120 it is 126, and the next search
        // starts there. An item without a closing tag runs to the end, which also ends the loop.
        const auto fimItem = fim == std::string::npos ? itens.size() : fim + kFimItem.size();
        const std::string item = itens.substr(p, fimItem - p);
        p = itens.find(kInicioItem, fimItem);
        LerItem(item);
    }
}

void TCFeR::LerItem(const std::string& item)
{
    // The number lies between the quote after "nItem=" and the next quote of the document's
    // style; a det whose quotes differ from the document's yields no number.
    const auto inicio = std::min(item.find("nItem=") + std::string_view("nItem=").size() + 1, item.size());
    // In <det nItem="12"> the mark is found at 5, so inicio is 5 + 6 + 1 = 12 and the closing
    // quote is at 14, giving "12". The limit to item.size() above keeps substr within range when
    // the text stops right after the mark.
    const auto fim = item.find(FAspas, inicio);
    const std::string numero = item.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    const auto nItem = InteiroEstrito(numero);
    // Raised before Det.New(), so a refused item leaves no entry. The text is cut to 30 characters
    // because, without a closing quote, it runs to the end of the item.
    if (!nItem)
        throw EQvxDFeException("Número de item inválido no CF-e: \"" + numero.substr(0, 30) + "\"");

    Leitor.Arquivo = item;
    // The opening tag is rebuilt from the number as written, not from the converted value, so that
    // it matches the item's text.
    Leitor.rExtrai(1, "det nItem=" + std::string(1, FAspas) + numero + std::string(1, FAspas), "det");
    // Items are appended; when the document was not cleared they follow those already in it.
    TDetCollectionItem& det = CFe.Det.New();
    det.nItem = *nItem;
    // A direct field of det, so it is read before LerProd makes prod the current group.
    det.infAdProd = texto("infAdProd");
    LerProd(det.Prod);
    LerImposto(det.Imposto);
}

void TCFeR::LerProd(TProd& Prod)
{
    if (Leitor.rExtrai(2, "prod").empty())
        return;
    Prod.cProd = texto("cProd");
    Prod.cEAN = texto("cEAN");
    Prod.xProd = texto("xProd");
    Prod.NCM = texto("NCM");
    if (Layout008())
        Prod.CEST = texto("CEST");
    Prod.CFOP = texto("CFOP");
    Prod.uCom = texto("uCom");
    Prod.qCom = valor("qCom");
    Prod.vUnCom = Leitor.rCampo(tcDe10, "vUnCom").AsFloat();
    Prod.vProd = valor("vProd");
    bool ok = false;
    Prod.indRegra = StrToindRegra(ok, texto("indRegra"));
    Prod.vDesc = valor("vDesc");
    Prod.vOutro = valor("vOutro");
    Prod.vItem = valor("vItem");
    Prod.vRatDesc = valor("vRatDesc");
    // Notes that the tag was there at all, which a value of 0 would not tell; the writer uses it
    // when choosing the occurrence.
    Prod.vRatDescPresenca = PresencaNoGrupo(Leitor.Grupo, "vRatDesc");
    Prod.vRatAcr = valor("vRatAcr");
    Prod.vRatAcrPresenca = PresencaNoGrupo(Leitor.Grupo, "vRatAcr");
    // The writer sets indRegra from EhCombustivel, so without this line a truncation item would be
    // written back as rounding.
    Prod.EhCombustivel = Prod.indRegra == irTruncamento;
    // Occurrences count from 1 and the loop stops at the first one missing. It comes last because
    // it changes the current group.
    for (int i = 1; !Leitor.rExtrai(3, "obsFiscoDet", {}, i).empty(); ++i) {
        TobsFiscoDetCollectionItem& obs = Prod.obsFiscoDet.New();
        obs.xCampoDet = Leitor.rAtributo("xCampoDet");
        obs.xTextoDet = texto("xTextoDet");
    }
}

namespace {

// The marks leave out the closing bracket and none is contained in another, so table order does
// not affect the result. Nenhum leaves the choice to the writer.
TGrupoICMS GrupoICMSDoTexto(std::string_view icms)
{
    constexpr std::pair<std::string_view, TGrupoICMS> kGrupos[] = {{"<ICMS00", TGrupoICMS::ICMS00},
                                                                   {"<ICMS40", TGrupoICMS::ICMS40},
                                                                   {"<ICMSSN102", TGrupoICMS::ICMSSN102},
                                                                   {"<ICMSSN900", TGrupoICMS::ICMSSN900}};
    for (const auto& [marca, grupo] : kGrupos)
        if (icms.find(marca) != std::string_view::npos)
            return grupo;
    return TGrupoICMS::Nenhum;
}

}  // namespace

void TCFeR::LerImposto(TImposto& Imposto)
{
    if (Leitor.rExtrai(2, "imposto").empty())
        return;
    bool ok = false;
    Imposto.vItem12741 = valor("vItem12741");
    Imposto.vItem12741Presenca = PresencaNoGrupo(Leitor.Grupo, "vItem12741");
    // The PIS and COFINS sub-groups (PISAliq, ...) are not looked at: what they lack reads as
    // 0. The ICMS one is kept, since the regime alone does not tell it.
    if (!Leitor.rExtrai(3, "ICMS").empty()) {
        TICMS& icms = Imposto.ICMS;
        icms.Grupo = GrupoICMSDoTexto(Leitor.Grupo);
        icms.orig = StrToOrig(ok, texto("Orig"));
        icms.CST = StrToCSTICMS(ok, texto("CST"));
        icms.CSOSN = StrToCSOSNIcms(ok, texto("CSOSN"));
        icms.pICMS = valor("pICMS");
        icms.vICMS = valor("vICMS");
    }
    // CST, vBC and others repeat across the taxes, so each tax is extracted before its fields are
    // read.
    if (!Leitor.rExtrai(3, "PIS").empty()) {
        TPIS& pis = Imposto.PIS;
        pis.CST = StrToCSTPIS(ok, texto("CST"));
        pis.vBC = valor("vBC");
        pis.pPIS = valor("pPIS");
        pis.vPIS = valor("vPIS");
        pis.qBCProd = valor("qBCProd");
        pis.vAliqProd = valor("vAliqProd");
    }
    if (!Leitor.rExtrai(3, "PISST").empty()) {
        TPISST& pisst = Imposto.PISST;
        pisst.vBc = valor("vBC");
        pisst.pPis = valor("pPIS");
        pisst.qBCProd = valor("qBCProd");
        pisst.vAliqProd = valor("vAliqProd");
        pisst.vPIS = valor("vPIS");
    }
    if (!Leitor.rExtrai(3, "COFINS").empty()) {
        TCOFINS& cofins = Imposto.COFINS;
        cofins.CST = StrToCSTCOFINS(ok, texto("CST"));
        cofins.vBC = valor("vBC");
        cofins.pCOFINS = valor("pCOFINS");
        cofins.qBCProd = valor("qBCProd");
        cofins.vAliqProd = valor("vAliqProd");
        cofins.vCOFINS = valor("vCOFINS");
    }
    if (!Leitor.rExtrai(3, "COFINSST").empty()) {
        TCOFINSST& cofinsst = Imposto.COFINSST;
        cofinsst.vBC = valor("vBC");
        cofinsst.pCOFINS = valor("pCOFINS");
        cofinsst.qBCProd = valor("qBCProd");
        cofinsst.vAliqProd = valor("vAliqProd");
        cofinsst.vCOFINS = valor("vCOFINS");
    }
    if (!Leitor.rExtrai(3, "ISSQN").empty()) {
        TISSQN& issqn = Imposto.ISSQN;
        issqn.vDeducISSQN = valor("vDeducISSQN");
        issqn.vBC = valor("vBC");
        issqn.vAliq = valor("vAliq");
        issqn.vISSQN = valor("vISSQN");
        issqn.cMunFG = inteiro("cMunFG");
        issqn.cListServ = texto("cListServ");
        issqn.cServTribMun = texto("cServTribMun");
        // A value above 0 makes the writer choose ISSQN instead of ICMS.
        issqn.cNatOp = inteiro("cNatOp");
        issqn.indIncFisc = StrToindIncentivo(ok, texto("indIncFisc"));
    }
}

void TCFeR::LerTotal()
{
    if (Leitor.rExtrai(1, "total").empty())
        return;
    TTotal& total = CFe.Total;
    total.vCFe = valor("vCFe");
    total.vCFeLei12741 = valor("vCFeLei12741");
    // Taken while total is still the current group, before its sub-groups are extracted.
    total.vCFeLei12741Presenca = PresencaNoGrupo(Leitor.Grupo, "vCFeLei12741");
    if (!Leitor.rExtrai(2, "ICMSTot").empty()) {
        TICMSTot& t = total.ICMSTot;
        t.vICMS = valor("vICMS");
        t.vProd = valor("vProd");
        t.vDesc = valor("vDesc");
        t.vPIS = valor("vPIS");
        t.vCOFINS = valor("vCOFINS");
        t.vPISST = valor("vPISST");
        t.vCOFINSST = valor("vCOFINSST");
        t.vOutro = valor("vOutro");
    }
    if (!Leitor.rExtrai(2, "ISSQNtot").empty()) {
        TISSQNtot& s = total.ISSQNtot;
        s.vBC = valor("vBC");
        s.vISS = valor("vISS");
        s.vPIS = valor("vPIS");
        s.vCOFINS = valor("vCOFINS");
        s.vPISST = valor("vPISST");
        s.vCOFINSST = valor("vCOFINSST");
    }
    if (!Leitor.rExtrai(2, "DescAcrEntr").empty()) {
        total.DescAcrEntr.vDescSubtot = valor("vDescSubtot");
        total.DescAcrEntr.vAcresSubtot = valor("vAcresSubtot");
    }
}

void TCFeR::LerPgto()
{
    if (Leitor.rExtrai(1, "pgto").empty())
        return;
    // Belongs to pgto itself, so it is read before the MP loop moves the current group.
    CFe.Pagto.vTroco = valor("vTroco");
    bool ok = false;
    for (int i = 1; !Leitor.rExtrai(2, "MP", {}, i).empty(); ++i) {
        TMPCollectionItem& mp = CFe.Pagto.New();
        mp.cMP = StrToCodigoMP(ok, texto("cMP"));
        mp.vMP = valor("vMP");
        mp.cAdmC = inteiro("cAdmC");
    }
}

void TCFeR::LerInfAdic()
{
    if (Leitor.rExtrai(1, "infAdic").empty())
        return;
    CFe.InfAdic.infCpl = texto("infCpl");
    if (Layout008())
        return;
    // Up to layout 0.07 the observations stand in infAdic; the document-level list gets a
    // copy, so that readers of either layout find them there.
    TobsFiscoCollection& lista = CFe.InfAdic.obsFisco;
    const int lidas = LerObsFisco(Leitor, 2, lista);
    // Only the entries just read are copied: with 2 already in the list and 3 read, Count() is 5
    // and indexes 2 to 4 are copied.
    for (int i = lista.Count() - lidas; i < lista.Count(); ++i)
        CFe.obsFisco.New() = lista[i];
}

void TCFeR::LerObsFiscoDocumento()
{
    // Complements the test in LerInfAdic, so the observations are read from one place only.
    if (!Layout008())
        return;
    LerObsFisco(Leitor, 1, CFe.obsFisco);
}

}  // namespace qvx::cfe
