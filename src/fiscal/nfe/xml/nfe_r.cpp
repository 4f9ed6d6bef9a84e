/*
 * Turns the XML text of an NF-e into the TNFe model. LerXml splits the document into its parts and
 * hands them to one LeituraNFe, which goes through them in a fixed order. For each group, grupo
 * makes the element current in the shared reader and the small typed helpers then look up fields
 * in that current group, so selecting a deeper group changes where the next field is read. The
 * version and the quote character learned at the start steer later steps. The finished model
 * replaces the held one after the whole reading has succeeded; an exception leaves the held one as
 * it was.
 */
#include "fiscal/nfe/xml/nfe_r.h"

#include <cctype>
#include <limits>
#include <stdexcept>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/valor_campo.h"
#include "platform/scope_guard.h"

namespace qvx {
namespace {

// One reading of one document: the engine, the tree being filled and what the start of the
// document told about its layout.
class LeituraNFe {
public:
    // Keeps references to all three arguments, so the reader, the model and the parts must outlive
    // this object. LerXml moves the parts away after the object is gone.
    LeituraNFe(TLeitor& leitor, TNFe& nfe, const PartesNFe& partes) : L(leitor), N(nfe), P(partes) {}

    // Reads the whole document once and reports failure by exception, possibly with the model half
    // filled. The caller therefore passes a working model and not the one it publishes.
    void ler();

private:
    TLeitor& L;
    TNFe& N;
    const PartesNFe& P;
    // Quote character the document uses around attributes, set by lerInicio; lerItens needs it to
    // cut out the item number and to search for the item's opening tag.
    char aspas = '"';
    // Layout version that the readers compare with 3.0 and 4.0 to choose fields. The 2.0 is a
    // starting value which lerInicio replaces before any comparison is made.
    double versao = 2.0;

    // ---- groups: level 1 is "in the document", level n + 1 "in" the group at level n
    // A group not found empties its level, so that nothing below it is read from a group
    // of another item or occurrence.
    // Whether the group being read states the element.
    TPresencaLida presenca(std::string_view tag) const { return PresencaNoGrupo(L.Grupo, tag); }
    // Selects the given occurrence of a group, counted from 1, and tells whether it was found.
    // Loops over repeated groups rely on the false result to stop at the first missing occurrence,
    // and the level is then empty for whatever is searched below it.
    bool grupo(int nivel, std::string_view tag, int item = 1)
    {
        if (!L.rExtrai(nivel, tag, {}, item).empty())
            return true;
        L.Nivel[nivel].clear();
        return false;
    }
    // Makes the group kept at a level current again without a new search, for use after reads that
    // went deeper.
    void voltar(int nivel) { L.Grupo = L.Nivel[nivel]; }

    // ---- elements of the current group
    std::string str(std::string_view tag) const { return L.rCampo(tcStr, tag).AsString(); }
    std::string esp(std::string_view tag) const { return L.rCampo(tcEsp, tag).AsString(); }
    int inteiro(std::string_view tag) const { return L.rInteiro(tag); }
    // The decimal text of an integer code ("04" becomes "4").
    std::string codigoInteiro(std::string_view tag) const { return std::to_string(inteiro(tag)); }
    // A text that must be an integer.
    int inteiroObrigatorio(std::string_view tag) const { return inteiroDoTexto(str(tag), tag); }
    // Accepts a text only when stoll consumes all of it and the number fits an int. "12a" stops at
    // position 2 of 3, "9999999999" fits long long but not int, and an empty text makes stoll
    // throw; these cases all end in the one exception below, which names the origin.
    static int inteiroDoTexto(const std::string& texto, std::string_view origem)
    {
        const std::string t = Trim(texto);
        std::size_t fim = 0;
        try {
            // The number is parsed as long long so that the range test on the next line can reject
            // a value an int cannot hold, instead of narrowing it silently.
            const long long n = std::stoll(t, &fim);
            if (fim == t.size() && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                return static_cast<int>(n);
        } catch (const std::exception&) {
        }
        throw std::invalid_argument("\"" + t + "\" não é um número inteiro válido (" + std::string(origem) + ")");
    }
    // Amounts are read strictly: an absent element is 0, but a text that is no decimal number
    // the model can hold ("1e308", "NaN", "dez", 20 digits) makes the document unreadable, so
    // a quantity or a price is never taken as 0.
    Amount valor(std::string_view tag) const
    {
        const std::string texto = Trim(str(tag));
        if (texto.empty())
            return Amount();
        const auto lido = Amount::parse(texto);
        // An empty optional means the text is no number the model can hold. The exception names
        // the tag, and lerItens adds the item number when the field belongs to an item.
        if (!lido)
            throw valorInvalido(tag, texto);
        return *lido;
    }
    // As valor(), keeping every decimal the text has (unit prices carry up to ten).
    double real(std::string_view tag) const
    {
        const std::string texto = Trim(str(tag));
        if (texto.empty())
            return 0;
        // The parse serves purely as a test and its result is dropped, so both readers refuse the
        // same texts. The value itself comes from ValorCampo, because going through Amount could
        // cost decimals.
        if (!Amount::parse(texto))
            throw valorInvalido(tag, texto);
        return ValorCampo(texto).AsFloat();
    }
    static EQvxDFeException valorInvalido(std::string_view tag, const std::string& texto)
    {
        // Limits the quoted content so that a huge text does not fill the message: 60 characters
        // are shown as the first 40 followed by "...".
        constexpr std::size_t kMostrado = 40;
        const std::string mostrado = texto.size() > kMostrado ? texto.substr(0, kMostrado) + "..." : texto;
        return EQvxDFeException("Tag <" + std::string(tag) + "> com conteúdo inválido: \"" + mostrado +
                                "\" não é um valor válido");
    }
    TDateTime data(std::string_view tag) const { return L.rCampo(tcDat, tag).AsDateTime(); }
    TDateTime dataHora(std::string_view tag) const { return L.rCampo(tcDatHor, tag).AsDateTime(); }
    TDateTime hora(std::string_view tag) const { return L.rCampo(tcHor, tag).AsDateTime(); }
    // Adapts the converters that take a success flag and a text. The flag is not passed on, so the
    // field receives whatever the converter returns for the text; a caller that needs to tell an
    // unknown code apart has to call the converter itself.
    template <class Conversor>
    auto codigo(Conversor conversor, const std::string& texto) const
    {
        bool ok = false;
        return conversor(ok, texto);
    }

    void lerInicio();
    void lerIde();
    void lerNFref();
    void lerEmit();
    void lerAvulsa();
    void lerDest();
    void lerLocal(TLocal& local);
    void lerEndereco(TEndereco& e, bool comPadraoBrasil);
    void lerAutXML();
    void lerItens();
    void lerItem(TDetCollectionItem& item);
    void lerProd(TProd& prod);
    void lerListasDoProd(TProd& prod);
    void lerComb(TComb& comb);
    void lerImposto(TDetCollectionItem& item);
    void lerICMS(TICMS& icms);
    void lerTotal();
    void lerTransp();
    void lerCobr();
    void lerPag();
    void lerInfAdic();
    void lerExportaCompraCana();
    void lerInfRespTec();
    void lerAssinatura();
    void lerSuplementoEProtocolo();
};

void LeituraNFe::ler()
{
    // Level 1 is the infNFe alone: no group of the document is ever taken from outside it.
    L.Arquivo = P.infNFe;
    // Has to run first, since it sets the version and the quote character used below. lerIde must
    // in turn come before lerItens, because the default IPI situation of an item depends on the
    // tpNF read there.
    lerInicio();
    lerIde();
    lerEmit();
    lerAvulsa();
    lerDest();
    // Pickup and delivery places have the same fields, so one routine reads both; a group that is
    // absent leaves its part of the model untouched.
    if (grupo(1, "retirada"))
        lerLocal(N.Retirada);
    if (grupo(1, "entrega"))
        lerLocal(N.Entrega);
    lerAutXML();
    lerItens();
    lerTotal();
    lerTransp();
    lerCobr();
    lerPag();
    lerInfAdic();
    lerExportaCompraCana();
    lerInfRespTec();
    // The last two steps point the reader at texts outside infNFe. A new step that reads a group
    // of infNFe has to stand before them.
    lerAssinatura();
    lerSuplementoEProtocolo();
}

void LeituraNFe::lerInicio()
{
    // No group has been selected yet, so the whole infNFe text is made current to let the
    // attribute lookups below find its opening tag.
    L.Grupo = L.Arquivo;
    // The quote is decided once for the whole document from how versao is written: versao='4.00'
    // gives the single quote, and the item numbers are then expected in single quotes too.
    aspas = L.Arquivo.find("versao=\"") != std::string::npos ? '"' : '\'';

    N.infNFe.ID = L.rAtributo("Id=", "infNFe");
    // An Id without a single digit is treated like a missing one, so a bare prefix does not pass
    // as an identifier.
    if (OnlyNumber(N.infNFe.ID).empty())
        throw std::runtime_error("Não encontrei o atributo: Id");

    // A version that cannot be converted and one that is empty end in the same message. The
    // separate test for empty covers a conversion that accepts an empty text without throwing.
    const std::string versaoInfNFe = Trim(L.rAtributo("versao", "infNFe"));
    double lida = 0;
    try {
        lida = ValorCampo(versaoInfNFe).AsFloat();
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("Não encontrei o atributo: versao");
    }
    if (versaoInfNFe.empty())
        throw std::runtime_error("Não encontrei o atributo: versao");
    N.infNFe.SetVersao(lida);
    // The version is taken back from the model rather than from the local number, so that the
    // branches of this reading use the same value that users of the model will see.
    versao = N.infNFe.GetVersao();
}

void LeituraNFe::lerIde()
{
    if (!grupo(1, "ide"))
        return;
    TIde& ide = N.Ide;
    ide.cUF = inteiro("cUF");
    // A code of 0 stays a fixed 00000000 when the key is generated again.
    ide.cNF = inteiro("cNF");
    if (ide.cNF == 0)
        ide.cNF = -2;
    ide.natOp = str("natOp");
    ide.indPag = codigo(StrToIndpag, str("indPag"));
    ide.modelo = inteiro("mod");
    ide.serie = inteiro("serie");
    ide.nNF = inteiro("nNF");
    // Before 3.0 the dates and the departure time are separate elements without an offset. From
    // 3.0 one element carries date, time and offset, so its text is read twice: once for the
    // moment and once for the zone.
    if (versao < 3.0) {
        ide.dEmi = data("dEmi");
        ide.dSaiEnt = data("dSaiEnt");
        ide.hSaiEnt = hora("hSaiEnt");
    } else {
        ide.dEmi = dataHora("dhEmi");
        ide.dEmiFuso = FusoDoTexto(str("dhEmi"));
        ide.dSaiEnt = dataHora("dhSaiEnt");
        ide.dSaiEntFuso = FusoDoTexto(str("dhSaiEnt"));
    }
    ide.tpNF = codigo(StrToTpNF, str("tpNF"));
    if (versao >= 3.0)
        ide.idDest = codigo(StrToDestinoOperacao, str("idDest"));
    ide.cMunFG = inteiro("cMunFG");
    ide.tpImp = codigo(StrToTpImp, str("tpImp"));
    ide.tpEmis = codigo(StrToTpEmis, str("tpEmis"));
    ide.cDV = inteiro("cDV");
    ide.tpAmb = codigo(StrToTpAmb, str("tpAmb"));
    ide.finNFe = codigo(StrToFinNFe, str("finNFe"));
    if (versao >= 3.0) {
        ide.indFinal = codigo(StrToConsumidorFinal, str("indFinal"));
        ide.indPres = codigo(StrToPresencaComprador, str("indPres"));
    }
    ide.procEmi = codigo(StrToprocEmi, str("procEmi"));
    ide.verProc = str("verProc");
    ide.dhCont = dataHora("dhCont");
    ide.dhContFuso = FusoDoTexto(str("dhCont"));
    ide.xJust = str("xJust");
    // Comes last because its loop moves the current group from ide to the NFref groups; an ide
    // field read after it would be searched in the wrong place.
    lerNFref();
}

void LeituraNFe::lerNFref()
{
    // The model may already hold references, since LerXml starts from a copy of the held one.
    // Without the clear, a second reading would append to them.
    N.Ide.NFref.Clear();
    for (int i = 1; grupo(2, "NFref", i); ++i) {
        TNFrefCollectionItem& ref = N.Ide.NFref.New();
        ref.refNFe = esp("refNFe");
        ref.refCTe = esp("refCTe");
        // Every element is looked up in the whole NFref group: the first cUF, mod, serie
        // and nNF serve whichever reference is there.
        if (!Trim(esp("refNF")).empty()) {
            ref.RefNF.cUF = inteiro("cUF");
            ref.RefNF.AAMM = esp("AAMM");
            ref.RefNF.CNPJ = esp("CNPJ");
            ref.RefNF.modelo = inteiro("mod");
            ref.RefNF.serie = inteiro("serie");
            ref.RefNF.nNF = inteiro("nNF");
        }
        if (!Trim(esp("refNFP")).empty()) {
            ref.RefNFP.cUF = inteiro("cUF");
            ref.RefNFP.AAMM = esp("AAMM");
            ref.RefNFP.CNPJCPF = L.rCampoCNPJCPF();
            ref.RefNFP.IE = esp("IE");
            // This model is stored as text, yet it goes through an integer first so that a leading
            // zero makes no difference to whoever compares it.
            ref.RefNFP.modelo = codigoInteiro("mod");
            ref.RefNFP.serie = inteiro("serie");
            ref.RefNFP.nNF = inteiro("nNF");
        }
        // Filled without a test for the kind of reference, unlike the two blocks above. The two
        // text fields stay empty when the group states neither nECF nor nCOO.
        ref.RefECF.modelo = codigo(StrToECFModRef, str("mod"));
        ref.RefECF.nECF = str("nECF");
        ref.RefECF.nCOO = str("nCOO");
    }
}

// Reads from whatever group is current and does not change it, so the caller selects the group
// first and may go on reading its own fields afterwards. The flag asks for the Brazilian country
// defaults.
void LeituraNFe::lerEndereco(TEndereco& e, bool comPadraoBrasil)
{
    e.xLgr = str("xLgr");
    e.nro = str("nro");
    e.xCpl = str("xCpl");
    e.xBairro = str("xBairro");
    e.cMun = inteiro("cMun");
    e.xMun = str("xMun");
    e.UF = str("UF");
    e.CEP = inteiro("CEP");
    e.cPais = inteiro("cPais");
    e.xPais = str("xPais");
    e.fone = str("fone");
    if (comPadraoBrasil) {
        // Code and name are defaulted independently: an address that states xPais but no cPais
        // keeps its name and receives 1058. Addresses of pickup and delivery places skip this and
        // keep 0 and an empty name.
        if (e.cPais == 0)
            e.cPais = 1058;
        if (e.xPais.empty())
            e.xPais = "BRASIL";
    }
}

void LeituraNFe::lerEmit()
{
    if (!grupo(1, "emit"))
        return;
    TEmit& emit = N.Emit;
    emit.CNPJCPF = L.rCampoCNPJCPF();
    emit.xNome = str("xNome");
    emit.xFant = str("xFant");
    emit.IE = str("IE");
    emit.IEST = str("IEST");
    emit.IM = str("IM");
    emit.CNAE = str("CNAE");
    emit.CRT = codigo(StrToCRT, str("CRT"));
    // The address is a group of its own below emit and becomes current here, so the direct fields
    // of emit have to be read before it.
    if (grupo(2, "enderEmit"))
        lerEndereco(emit.EnderEmit, true);
}

void LeituraNFe::lerAvulsa()
{
    if (!grupo(1, "avulsa"))
        return;
    TAvulsa& a = N.Avulsa;
    a.CNPJ = str("CNPJ");
    a.xOrgao = str("xOrgao");
    a.matr = str("matr");
    a.xAgente = str("xAgente");
    a.fone = str("fone");
    a.UF = str("UF");
    a.nDAR = str("nDAR");
    a.dEmi = data("dEmi");
    a.vDAR = valor("vDAR");
    a.repEmi = str("repEmi");
    a.dPag = data("dPag");
}

void LeituraNFe::lerDest()
{
    TDest& dest = N.Dest;
    // A document without a recipient still gets a definite taxpayer indicator, non-contributor.
    // The other fields of the recipient are left as they are.
    if (!grupo(1, "dest")) {
        dest.indIEDest = inNaoContribuinte;
        return;
    }
    dest.CNPJCPF = L.rCampoCNPJCPF();
    // This field, like indIEDest and IM below, is read from version 3.0 on; for older documents
    // the model keeps what it had.
    if (versao >= 3.0)
        dest.idEstrangeiro = str("idEstrangeiro");
    dest.xNome = str("xNome");
    if (versao >= 3.0)
        dest.indIEDest = codigo(StrToindIEDest, str("indIEDest"));
    dest.IE = str("IE");
    dest.ISUF = str("ISUF");
    if (versao >= 3.0)
        dest.IM = str("IM");
    dest.Email = str("email");
    if (grupo(2, "enderDest"))
        lerEndereco(dest.EnderDest, true);
}

void LeituraNFe::lerLocal(TLocal& local)
{
    local.CNPJCPF = L.rCampoCNPJCPF();
    local.xNome = str("xNome");
    // The address fields stand directly in the place's group, with no subgroup around them. That
    // is why email and IE can still be read after this call.
    lerEndereco(local, false);
    local.Email = str("email");
    local.IE = str("IE");
}

void LeituraNFe::lerAutXML()
{
    N.autXML.Clear();
    // The group itself repeats at level 1, one per authorised party, so each round selects the
    // next occurrence and the first one missing ends the list.
    for (int i = 1; grupo(1, "autXML", i); ++i)
        N.autXML.New().CNPJCPF = L.rCampoCNPJCPF();
}

// ---- items -------------------------------------------------------------------------------

void LeituraNFe::lerItens()
{
    // Copied because the loop below puts each item's text into L.Arquivo; the copy restores it at
    // the end. If an item throws, LerXml's scope guard gives the reader its text back instead.
    const std::string documento = L.Arquivo;
    constexpr std::string_view kInicioItem = "<det nItem=";
    constexpr std::string_view kFimItem = "</det>";

    std::string itens;
    // Items are taken from the stretch between the first item opening and the first "<total" after
    // it. If either is missing the stretch is empty and the model ends up with no items.
    const std::size_t inicio = documento.find(kInicioItem);
    if (inicio != std::string::npos) {
        const std::size_t total = documento.find("<total", inicio);
        if (total != std::string::npos)
            itens = documento.substr(inicio, total - inicio);
    }
    // Line breaks are dropped in one pass: erasing them one by one is quadratic on an item
    // padded with millions of them.
    std::size_t escrito = 0;
    // Compacts the text in place: escrito never passes i, so no character is overwritten before it
    // has been read. Only the pair CR LF is dropped; "a", CR, LF, "b" shrinks from 4 characters to
    // 2, while a lone CR or LF stays.
    for (std::size_t i = 0; i < itens.size(); ++i) {
        if (itens[i] == '\r' && i + 1 < itens.size() && itens[i + 1] == '\n') {
            ++i;
            continue;
        }
        itens[escrito++] = itens[i];
    }
    itens.resize(escrito);

    N.Det.Clear();
    // Each item is read from its own text, so that its fields are never taken from another.
    for (std::size_t de = itens.find(kInicioItem); de != std::string::npos;) {
        // An item without a closing tag runs to the end of the stretch. The search for the next
        // opening then starts at the end, finds nothing and closes the loop.
        const std::size_t ate = itens.find(kFimItem, de);
        const std::size_t fimItem = ate == std::string::npos ? itens.size() : ate + kFimItem.size();
        const std::string itemTexto = itens.substr(de, fimItem - de);
        de = itens.find(kInicioItem, fimItem);

        // From here on level 1 searches see this one item, so rExtrai below cannot reach a
        // neighbouring det.
        L.Arquivo = itemTexto;
        // The number between the attribute's quotes; a number quoted otherwise is no number.
        const std::size_t numeroDe = itemTexto.find("nItem=") + 7;
        // The offset 7 skips the six characters of nItem= and the opening quote. In <det
        // nItem="12"> the name is at 5, the number starts at 12 and the closing quote is at 14, so
        // two characters are taken: "12".
        const std::size_t numeroAte = itemTexto.find(aspas, numeroDe);
        const std::string numero =
            itemTexto.substr(numeroDe, numeroAte == std::string::npos ? std::string::npos : numeroAte - numeroDe);
        const int nItem = inteiroDoTexto(numero, "nItem");

        // The search text carries the attribute, for example det nItem="3", so the plain element
        // name is passed apart as the third argument.
        const std::string abertura = "det nItem=" + std::string(1, aspas) + std::to_string(nItem) + aspas;
        L.rExtrai(1, abertura, "det");
        TDetCollectionItem& item = N.Det.New();
        // The model numbers items by position, not by attribute: items marked 1 and 3 become 1 and
        // 2. The attribute's number is used for the search above and for the error message below.
        item.Prod.nItem = N.Det.Count();
        try {
            lerItem(item);
        } catch (const std::exception& e) {
            // Whatever goes wrong inside an item is rethrown as one exception type with the item
            // number appended, so that a bad amount can be located among many items. One bad item
            // ends the whole reading.
            throw EQvxDFeException(std::string(e.what()) + " no item " + std::to_string(nItem));
        }
    }
    // Puts the complete infNFe back, since the totals, transport and later groups are searched in
    // it at level 1.
    L.Arquivo = documento;
}

void LeituraNFe::lerItem(TDetCollectionItem& item)
{
    // Read while det is still the current group; the next line moves on to prod.
    item.infAdProd = str("infAdProd");
    // The result is not needed: when prod is missing, level 2 is emptied and the searches for its
    // subgroups at level 3 find nothing.
    grupo(2, "prod");
    lerProd(item.Prod);
    // Takes level 2 over from prod, so everything that belongs to the product must have been read
    // by now.
    lerImposto(item);
    // Returned tax stands beside imposto in the item, not inside it, hence level 2 again. Its IPI
    // is another element than the one lerImposto reads, reached through impostoDevol at level 3.
    if (grupo(2, "impostoDevol")) {
        item.pDevol = valor("pDevol");
        if (grupo(3, "IPI"))
            item.vIPIDevol = valor("vIPIDevol");
    }
}

void LeituraNFe::lerProd(TProd& prod)
{
    prod.cProd = str("cProd");
    prod.cEAN = str("cEAN");
    prod.xProd = str("xProd");
    prod.NCM = str("NCM");
    prod.CEST = str("CEST");
    // These three fields are read from 4.0 on; a document of an earlier version leaves them
    // unchanged.
    if (versao >= 4.0) {
        prod.indEscala = codigo(StrToIndEscala, str("indEscala"));
        prod.CNPJFab = str("CNPJFab");
        prod.cBenef = str("cBenef");
    }
    prod.EXTIPI = str("EXTIPI");
    prod.setCFOP(esp("CFOP"));
    prod.uCom = str("uCom");
    prod.qCom = valor("qCom");
    prod.vUnCom = real("vUnCom");
    prod.vProd = valor("vProd");
    prod.cEANTrib = str("cEANTrib");
    prod.uTrib = str("uTrib");
    prod.qTrib = valor("qTrib");
    prod.vUnTrib = real("vUnTrib");
    prod.vFrete = valor("vFrete");
    prod.vSeg = valor("vSeg");
    prod.vDesc = valor("vDesc");
    prod.vOutro = valor("vOutro");
    // Going through a number also means that an absent element is handed on as zero, not as an
    // empty text, and that a text which is no number stops the reading.
    prod.IndTot = codigo(StrToindTot, DecimalMaisCurto(real("indTot")));  // "1.0" is code 1
    prod.xPed = str("xPed");
    prod.nItemPed = str("nItemPed");
    prod.nRECOPI = str("nRECOPI");
    prod.nFCI = str("nFCI");

    // The lists select groups at level 3 and below, which moves the current group away from prod.
    // All direct fields of prod are therefore read above this call.
    lerListasDoProd(prod);

    // The loops in the lists end on a search that failed, so prod is made current again before the
    // remaining subgroups are looked for.
    voltar(2);
    if (grupo(3, "veicProd")) {
        TveicProd& v = prod.veicProd;
        v.tpOP = codigo(StrTotpOP, str("tpOp"));
        v.chassi = str("chassi");
        v.cCor = str("cCor");
        v.xCor = str("xCor");
        v.pot = str("pot");
        v.Cilin = str("cilin");
        v.pesoL = str("pesoL");
        v.pesoB = str("pesoB");
        v.nSerie = str("nSerie");
        v.tpComb = str("tpComb");
        v.nMotor = str("nMotor");
        v.CMT = str("CMT");
        v.dist = str("dist");
        v.anoMod = inteiro("anoMod");
        v.anoFab = inteiro("anoFab");
        v.tpPint = str("tpPint");
        v.tpVeic = inteiro("tpVeic");
        v.espVeic = inteiro("espVeic");
        v.VIN = str("VIN");
        v.condVeic = codigo(StrTocondVeic, str("condVeic"));
        v.cMod = str("cMod");
        v.cCorDENATRAN = str("cCorDENATRAN");
        v.lota = inteiro("lota");
        v.tpRest = inteiro("tpRest");
    }
    if (grupo(3, "comb"))
        lerComb(prod.comb);
}

// Each list follows the same pattern: clear it, then select occurrence after occurrence at level 3
// until one is missing. That last search empties level 3 but leaves prod at level 2, so the next
// list starts from the product again.
void LeituraNFe::lerListasDoProd(TProd& prod)
{
    prod.NVE.Clear();
    for (int i = 1; grupo(3, "NVE", i); ++i)
        prod.NVE.New().NVE = str("NVE");

    prod.DI.Clear();
    for (int i = 1; grupo(3, "DI", i); ++i) {
        TDICollectionItem& di = prod.DI.New();
        di.nDi = str("nDI");
        di.dDi = data("dDI");
        di.xLocDesemb = str("xLocDesemb");
        di.UFDesemb = str("UFDesemb");
        di.dDesemb = data("dDesemb");
        // Passing the code through an integer lets "01" and "1" reach the converter as the same
        // text.
        di.tpViaTransp = codigo(StrToTipoViaTransp, codigoInteiro("tpViaTransp"));
        di.vAFRMM = valor("vAFRMM");
        // An amount of 0 may come from an element that says 0.00 or from one that is absent. The
        // presence is stored beside it to keep the two apart.
        di.vAFRMMPresenca = presenca("vAFRMM");
        di.tpIntermedio = codigo(StrToTipoIntermedio, codigoInteiro("tpIntermedio"));
        di.CNPJ = L.rCampoCNPJCPF();
        di.UFTerceiro = str("UFTerceiro");
        di.cExportador = str("cExportador");
        di.adi.Clear();
        // The additions are searched at level 4, inside the DI just selected, and counted from 1
        // again for each DI, so they cannot end up under another declaration.
        for (int j = 1; grupo(4, "adi", j); ++j) {
            TAdiCollectionItem& adi = di.adi.New();
            adi.nAdicao = inteiro("nAdicao");
            adi.nSeqAdi = inteiro("nSeqAdic");
            adi.cFabricante = str("cFabricante");
            adi.vDescDI = valor("vDescDI");
            adi.nDraw = str("nDraw");
        }
    }

    prod.detExport.Clear();
    for (int i = 1; grupo(3, "detExport", i); ++i) {
        TdetExportCollectionItem& d = prod.detExport.New();
        d.nDraw = str("nDraw");
        // The indirect export data is an optional subgroup; without it the new entry keeps its
        // initial values for these three fields.
        if (grupo(4, "exportInd")) {
            d.nRE = str("nRE");
            d.chNFe = str("chNFe");
            d.qExport = valor("qExport");
        }
    }

    prod.rastro.Clear();
    for (int i = 1; grupo(3, "rastro", i); ++i) {
        TRastroCollectionItem& r = prod.rastro.New();
        r.nLote = str("nLote");
        r.qLote = valor("qLote");
        r.dFab = data("dFab");
        r.dVal = data("dVal");
        r.cAgreg = str("cAgreg");
    }

    prod.med.Clear();
    // Fields such as cProdANVISA and nLote are read without asking for the version. Those the
    // document does not state come back empty or zero.
    for (int i = 1; grupo(3, "med", i); ++i) {
        TmedCollectionItem& m = prod.med.New();
        m.cProdANVISA = str("cProdANVISA");
        m.xMotivoIsencao = str("xMotivoIsencao");
        m.nLote = str("nLote");
        m.qLote = valor("qLote");
        m.dFab = data("dFab");
        m.dVal = data("dVal");
        m.vPMC = valor("vPMC");
    }

    prod.arma.Clear();
    for (int i = 1; grupo(3, "arma", i); ++i) {
        TarmaCollectionItem& a = prod.arma.New();
        a.tpArma = codigo(StrTotpArma, str("tpArma"));
        a.nSerie = str("nSerie");
        a.nCano = str("nCano");
        a.descr = str("descr");
    }
}

void LeituraNFe::lerComb(TComb& comb)
{
    comb.cProdANP = inteiro("cProdANP");
    comb.pMixGN = valor("pMixGN");
    comb.descANP = str("descANP");
    comb.pGLP = valor("pGLP");
    comb.pGNn = valor("pGNn");
    comb.pGNi = valor("pGNi");
    comb.vPart = valor("vPart");
    comb.CODIF = esp("CODIF");
    comb.qTemp = valor("qTemp");
    comb.UFcons = str("UFCons");
    // A starting value taken from the fuel group; when an ICMSCons group is present, its own
    // UFCons replaces it further down.
    comb.ICMSCons.UFcons = comb.UFcons;
    // The subgroups of comb are all searched at level 4, so each one takes the place of the one
    // before. The direct fields above had to be read first.
    if (grupo(4, "CIDE")) {
        comb.CIDE.qBCProd = valor("qBCProd");
        comb.CIDE.vAliqProd = valor("vAliqProd");
        comb.CIDE.vCIDE = valor("vCIDE");
    }
    if (grupo(4, "encerrante")) {
        comb.encerrante.nBico = inteiro("nBico");
        comb.encerrante.nBomba = inteiro("nBomba");
        comb.encerrante.nTanque = inteiro("nTanque");
        comb.encerrante.vEncIni = valor("vEncIni");
        comb.encerrante.vEncFin = valor("vEncFin");
    }
    if (grupo(4, "ICMSComb")) {
        comb.ICMS.vBCICMS = valor("vBCICMS");
        comb.ICMS.vICMS = valor("vICMS");
        comb.ICMS.vBCICMSST = valor("vBCICMSST");
        comb.ICMS.vICMSST = valor("vICMSST");
    }
    if (grupo(4, "ICMSInter")) {
        comb.ICMSInter.vBCICMSSTDest = valor("vBCICMSSTDest");
        comb.ICMSInter.vICMSSTDest = valor("vICMSSTDest");
    }
    if (grupo(4, "ICMSCons")) {
        comb.ICMSCons.vBCICMSSTCons = valor("vBCICMSSTCons");
        comb.ICMSCons.vICMSSTCons = valor("vICMSSTCons");
        comb.ICMSCons.UFcons = str("UFCons");
    }
}

void LeituraNFe::lerImposto(TDetCollectionItem& item)
{
    TImposto& imposto = item.Imposto;
    // Replaces prod at level 2. If the item has no imposto, the level is emptied and none of the
    // tax groups below is found.
    grupo(2, "imposto");
    imposto.vTotTrib = valor("vTotTrib");
    imposto.vTotTribPresenca = presenca("vTotTrib");
    if (grupo(3, "ICMS"))
        lerICMS(imposto.ICMS);
    if (grupo(3, "ICMSUFDest")) {
        TICMSUFDest& u = imposto.ICMSUFDest;
        u.vBCUFDest = valor("vBCUFDest");
        u.vBCFCPUFDest = valor("vBCFCPUFDest");
        u.pFCPUFDest = valor("pFCPUFDest");
        u.pICMSUFDest = valor("pICMSUFDest");
        u.pICMSInter = valor("pICMSInter");
        u.pICMSInterPart = valor("pICMSInterPart");
        u.vFCPUFDest = valor("vFCPUFDest");
        u.vICMSUFDest = valor("vICMSUFDest");
        u.vICMSUFRemet = valor("vICMSUFRemet");
        // The three FCP fields may be left out of the group, so whether they were stated is
        // recorded next to their values.
        u.vBCFCPUFDestPresenca = presenca("vBCFCPUFDest");
        u.pFCPUFDestPresenca = presenca("pFCPUFDest");
        u.vFCPUFDestPresenca = presenca("vFCPUFDest");
    }
    if (grupo(3, "IPI")) {
        TIPI& ipi = imposto.IPI;
        ipi.clEnq = str("clEnq");
        ipi.CNPJProd = str("CNPJProd");
        ipi.cSelo = str("cSelo");
        ipi.qSelo = inteiro("qSelo");
        ipi.cEnq = str("cEnq");
        // The not-taxed code of the document's direction, unless a subgroup says otherwise.
        ipi.CST = N.Ide.tpNF == tnEntrada ? ipi03 : ipi53;
        // The subgroup is searched at level 3 again, directly under imposto, and so replaces IPI
        // there. clEnq, cEnq and the seal fields must be read before it. If it is missing, the
        // search for IPINT is unaffected because it starts from level 2.
        if (grupo(3, "IPITrib")) {
            ipi.CST = codigo(StrToCSTIPI, str("CST"));
            ipi.vBC = valor("vBC");
            ipi.qUnid = valor("qUnid");
            ipi.vUnid = valor("vUnid");
            ipi.pIPI = valor("pIPI");
            ipi.vIPI = valor("vIPI");
        }
        if (grupo(3, "IPINT"))
            ipi.CST = codigo(StrToCSTIPI, str("CST"));
    }
    if (grupo(3, "II")) {
        imposto.II.vBc = valor("vBC");
        imposto.II.vDespAdu = valor("vDespAdu");
        imposto.II.vII = valor("vII");
        imposto.II.vIOF = valor("vIOF");
    }
    // No subgroup is selected here: the fields are looked up in the whole PIS group, wherever they
    // stand in it. Percentage and per-unit values are both read, and those not stated become 0.
    // COFINS below works the same way.
    if (grupo(3, "PIS")) {
        TPIS& pis = imposto.PIS;
        pis.CST = codigo(StrToCSTPIS, str("CST"));
        pis.vBC = valor("vBC");
        pis.pPIS = valor("pPIS");
        pis.vPIS = valor("vPIS");
        pis.qBCProd = valor("qBCProd");
        pis.vAliqProd = valor("vAliqProd");
    }
    if (grupo(3, "PISST")) {
        TPISST& st = imposto.PISST;
        st.vBc = valor("vBC");
        st.pPis = valor("pPIS");
        st.qBCProd = valor("qBCProd");
        st.vAliqProd = valor("vAliqProd");
        st.vPIS = valor("vPIS");
    }
    if (grupo(3, "COFINS")) {
        TCOFINS& cofins = imposto.COFINS;
        cofins.CST = codigo(StrToCSTCOFINS, str("CST"));
        cofins.vBC = valor("vBC");
        cofins.pCOFINS = valor("pCOFINS");
        cofins.qBCProd = valor("qBCProd");
        cofins.vAliqProd = valor("vAliqProd");
        cofins.vCOFINS = valor("vCOFINS");
    }
    if (grupo(3, "COFINSST")) {
        TCOFINSST& st = imposto.COFINSST;
        st.vBC = valor("vBC");
        st.pCOFINS = valor("pCOFINS");
        st.qBCProd = valor("qBCProd");
        st.vAliqProd = valor("vAliqProd");
        st.vCOFINS = valor("vCOFINS");
    }
    // Takes the fields of older and newer layouts alike, without a version test; cSitTrib and
    // indISS are both handed to their converters even when only one of them is stated.
    if (grupo(3, "ISSQN")) {
        TISSQN& iss = imposto.ISSQN;
        iss.vBC = valor("vBC");
        iss.vAliq = valor("vAliq");
        iss.vISSQN = valor("vISSQN");
        iss.cMunFG = inteiro("cMunFG");
        iss.cListServ = str("cListServ");
        iss.cSitTrib = codigo(StrToISSQNcSitTrib, str("cSitTrib"));
        iss.vDeducao = valor("vDeducao");
        iss.vOutro = valor("vOutro");
        iss.vDescIncond = valor("vDescIncond");
        iss.vDescCond = valor("vDescCond");
        iss.vISSRet = valor("vISSRet");
        iss.indISS = codigo(StrToindISS, str("indISS"));
        iss.cServico = str("cServico");
        iss.cMun = inteiro("cMun");
        iss.cPais = inteiro("cPais");
        iss.nProcesso = str("nProcesso");
        iss.indIncentivo = codigo(StrToindIncentivo, str("indIncentivo"));
    }
}

// Every situation's fields are looked up in the whole ICMS group; the situation comes from
// CST and CSOSN, and two subgroup names tell apart the codes they share with others.
void LeituraNFe::lerICMS(TICMS& icms)
{
    icms.orig = codigo(StrToOrig, str("orig"));
    icms.CST = codigo(StrToCSTICMS, str("CST"));
    // Both situation codes are read for each item, whichever tax regime the document follows. The
    // integer step means that an absent CSOSN is not handed over as an empty text.
    icms.CSOSN = codigo(StrToCSOSNIcms, codigoInteiro("CSOSN"));
    icms.modBC = codigo(StrTomodBC, str("modBC"));
    icms.pRedBC = valor("pRedBC");
    icms.vBC = valor("vBC");
    icms.pICMS = valor("pICMS");
    icms.vICMSOp = valor("vICMSOp");
    icms.pDif = valor("pDif");
    icms.vICMSDif = valor("vICMSDif");
    icms.vICMS = valor("vICMS");
    icms.vBCFCP = valor("vBCFCP");
    icms.pFCP = valor("pFCP");
    icms.vFCP = valor("vFCP");
    icms.modBCST = codigo(StrTomodBCST, str("modBCST"));
    icms.pMVAST = valor("pMVAST");
    icms.pRedBCST = valor("pRedBCST");
    icms.vBCST = valor("vBCST");
    icms.pICMSST = valor("pICMSST");
    icms.vICMSST = valor("vICMSST");
    icms.vBCFCPST = valor("vBCFCPST");
    icms.pFCPST = valor("pFCPST");
    icms.vFCPST = valor("vFCPST");
    icms.UFST = str("UFST");
    icms.pBCOp = valor("pBCOp");
    icms.vBCSTRet = valor("vBCSTRet");
    // The presence of the base vBCSTRet alone stands for the whole withheld block; the value of
    // vICMSSTRet has no influence on it.
    icms.retidoSTPresenca = presenca("vBCSTRet");
    icms.vICMSSTRet = valor("vICMSSTRet");
    icms.vICMSDeson = valor("vICMSDeson");
    icms.vBCFCPSTRet = valor("vBCFCPSTRet");
    icms.pFCPSTRet = valor("pFCPSTRet");
    icms.vFCPSTRet = valor("vFCPSTRet");
    icms.pST = valor("pST");
    icms.motDesICMS = codigo(StrTomotDesICMS, str("motDesICMS"));
    icms.pCredSN = valor("pCredSN");
    icms.vCredICMSSN = valor("vCredICMSSN");
    icms.vBCSTDest = valor("vBCSTDest");
    icms.vICMSSTDest = valor("vICMSSTDest");
    icms.pRedBCEfet = valor("pRedBCEfet");
    icms.vBCEfet = valor("vBCEfet");
    icms.pICMSEfet = valor("pICMSEfet");
    icms.vICMSEfet = valor("vICMSEfet");
    icms.vICMSSubstituto = valor("vICMSSubstituto");

    // Selecting level 4 moves the current group, so this stands after all the fields. A CST of 10
    // inside ICMSPart becomes cstPart10, and 90 becomes cstPart90; any other code is left as
    // converted.
    if (grupo(4, "ICMSPart")) {
        if (icms.CST == cst10)
            icms.CST = cstPart10;
        else if (icms.CST == cst90)
            icms.CST = cstPart90;
    } else if (grupo(4, "ICMSST")) {
        // The same for ICMSST: 41 becomes cstRep41 and 60 becomes cstRep60. It is looked for when
        // there is no ICMSPart, so at most one of the two adjustments applies.
        if (icms.CST == cst41)
            icms.CST = cstRep41;
        else if (icms.CST == cst60)
            icms.CST = cstRep60;
    }
}

// ---- closing groups ----------------------------------------------------------------------

void LeituraNFe::lerTotal()
{
    if (!grupo(1, "total"))
        return;
    if (grupo(2, "ICMSTot")) {
        TICMSTot& t = N.Total.ICMSTot;
        t.vBC = valor("vBC");
        t.vICMS = valor("vICMS");
        t.vICMSDeson = valor("vICMSDeson");
        t.vFCPUFDest = valor("vFCPUFDest");
        t.vICMSUFDest = valor("vICMSUFDest");
        t.vICMSUFRemet = valor("vICMSUFRemet");
        // These totals can be stated as zero or left out, a difference the amounts alone would
        // lose.
        t.vFCPUFDestPresenca = presenca("vFCPUFDest");
        t.vICMSUFDestPresenca = presenca("vICMSUFDest");
        t.vICMSUFRemetPresenca = presenca("vICMSUFRemet");
        t.vFCP = valor("vFCP");
        t.vBCST = valor("vBCST");
        t.vST = valor("vST");
        t.vFCPST = valor("vFCPST");
        t.vFCPSTRet = valor("vFCPSTRet");
        t.vProd = valor("vProd");
        t.vFrete = valor("vFrete");
        t.vSeg = valor("vSeg");
        t.vDesc = valor("vDesc");
        t.vII = valor("vII");
        t.vIPI = valor("vIPI");
        t.vIPIDevol = valor("vIPIDevol");
        t.vPIS = valor("vPIS");
        t.vCOFINS = valor("vCOFINS");
        t.vOutro = valor("vOutro");
        t.vNF = valor("vNF");
        t.vTotTrib = valor("vTotTrib");
        t.vTotTribPresenca = presenca("vTotTrib");
    }
    if (grupo(2, "ISSQNtot")) {
        TISSQNtot& t = N.Total.ISSQNtot;
        t.vServ = valor("vServ");
        t.vBC = valor("vBC");
        t.vISS = valor("vISS");
        t.vPIS = valor("vPIS");
        t.vCOFINS = valor("vCOFINS");
        // The date, the deductions, the withheld tax and the regime are read from 3.0 on; the five
        // amounts above are common to the versions.
        if (versao >= 3.0) {
            t.dCompet = data("dCompet");
            t.vDeducao = valor("vDeducao");
            t.vOutro = valor("vOutro");
            t.vDescIncond = valor("vDescIncond");
            t.vDescCond = valor("vDescCond");
            t.vISSRet = valor("vISSRet");
            t.cRegTrib = codigo(StrToRegTribISSQN, str("cRegTrib"));
        }
    }
    if (grupo(2, "retTrib")) {
        TretTrib& t = N.Total.retTrib;
        t.vRetPIS = valor("vRetPIS");
        t.vRetCOFINS = valor("vRetCOFINS");
        t.vRetCSLL = valor("vRetCSLL");
        t.vBCIRRF = valor("vBCIRRF");
        t.vIRRF = valor("vIRRF");
        t.vBCRetPrev = valor("vBCRetPrev");
        t.vRetPrev = valor("vRetPrev");
    }
}

void LeituraNFe::lerTransp()
{
    if (!grupo(1, "transp"))
        return;
    TTransp& t = N.Transp;
    t.modFrete = codigo(StrTomodFrete, str("modFrete"));
    t.vagao = str("vagao");
    t.balsa = str("balsa");
    if (grupo(2, "transporta")) {
        t.Transporta.CNPJCPF = L.rCampoCNPJCPF();
        t.Transporta.xNome = str("xNome");
        t.Transporta.IE = str("IE");
        t.Transporta.xEnder = str("xEnder");
        t.Transporta.xMun = str("xMun");
        t.Transporta.UF = str("UF");
    }
    if (grupo(2, "retTransp")) {
        t.retTransp.vServ = valor("vServ");
        t.retTransp.vBCRet = valor("vBCRet");
        t.retTransp.pICMSRet = valor("pICMSRet");
        t.retTransp.vICMSRet = valor("vICMSRet");
        t.retTransp.CFOP = esp("CFOP");
        // The one municipality code here that must be an integer: once retTransp is present, an
        // empty or non-numeric cMunFG stops the whole reading.
        t.retTransp.cMunFG = inteiroObrigatorio("cMunFG");
    }
    if (grupo(2, "veicTransp")) {
        t.veicTransp.placa = str("placa");
        t.veicTransp.UF = str("UF");
        t.veicTransp.RNTC = str("RNTC");
    }
    t.Reboque.Clear();
    for (int i = 1; grupo(2, "reboque", i); ++i) {
        TreboqueCollectionItem& r = t.Reboque.New();
        r.placa = str("placa");
        r.UF = str("UF");
        r.RNTC = str("RNTC");
    }
    t.Vol.Clear();
    for (int i = 1; grupo(2, "vol", i); ++i) {
        TVolCollectionItem& v = t.Vol.New();
        v.qVol = inteiro("qVol");
        v.esp = str("esp");
        v.marca = str("marca");
        v.nVol = str("nVol");
        v.pesoL = valor("pesoL");
        v.pesoB = valor("pesoB");
        // The seals hang below the volume at level 3. Their list needs no clear because the volume
        // has just been created.
        for (int j = 1; grupo(3, "lacres", j); ++j)
            v.Lacres.New().nLacre = str("nLacre");
    }
}

void LeituraNFe::lerCobr()
{
    if (!grupo(1, "cobr"))
        return;
    if (grupo(2, "fat")) {
        N.Cobr.Fat.nFat = str("nFat");
        N.Cobr.Fat.vOrig = valor("vOrig");
        N.Cobr.Fat.vDesc = valor("vDesc");
        N.Cobr.Fat.vLiq = valor("vLiq");
    }
    // Reached only when cobr exists; a document without it leaves the list as the model already
    // had it.
    N.Cobr.Dup.Clear();
    for (int i = 1; grupo(2, "dup", i); ++i) {
        TDupCollectionItem& d = N.Cobr.Dup.New();
        d.nDup = str("nDup");
        d.dVenc = data("dVenc");
        d.vDup = valor("vDup");
    }
}

void LeituraNFe::lerPag()
{
    if (versao < 3.0)
        return;
    // Stands before the search for pag, so a 4.00 document without that group ends up with no
    // payments rather than with those of the held model.
    N.pag.Clear();
    // up to 3.10 each pag group is a payment; from 4.00 they are the detPag groups of the pag
    std::string tagPag = "pag";
    int nivel = 1;
    if (versao >= 4.0) {
        if (!grupo(1, "pag"))
            return;
        // The change belongs to pag itself and has to be read before the loop makes the first
        // detPag current.
        N.pag.vTroco = valor("vTroco");
        N.pag.vTrocoPresenca = presenca("vTroco");
        tagPag = "detPag";
        nivel = 2;
    }
    for (int i = 1; grupo(nivel, tagPag, i); ++i) {
        TpagCollectionItem& p = N.pag.New();
        p.indPag = codigo(StrToIndpag, str("indPag"));
        p.tPag = codigo(StrToFormaPagamento, str("tPag"));
        p.xPag = str("xPag");
        p.vPag = valor("vPag");
        // Card data lies one level below the payment, whichever layout applies: level 2 for a pag
        // in 3.10, level 3 for a detPag in 4.00.
        if (grupo(nivel + 1, "card")) {
            p.tpIntegra = codigo(StrTotpIntegra, str("tpIntegra"));
            p.CNPJ = str("CNPJ");
            p.tBand = codigo(StrToBandeiraCartao, str("tBand"));
            p.cAut = str("cAut");
        }
    }
}

void LeituraNFe::lerInfAdic()
{
    if (!grupo(1, "infAdic"))
        return;
    TInfAdic& a = N.InfAdic;
    a.infAdFisco = str("infAdFisco");
    a.infCpl = str("infCpl");
    a.obsCont.Clear();
    for (int i = 1; grupo(2, "obsCont", i); ++i) {
        TobsContCollectionItem& o = a.obsCont.New();
        // The field name is an attribute of the group's opening tag and not an element, so it is
        // read with rAtributo; the text beside it is an ordinary element.
        o.xCampo = L.rAtributo("xCampo");
        o.xTexto = str("xTexto");
    }
    a.obsFisco.Clear();
    for (int i = 1; grupo(2, "obsFisco", i); ++i) {
        TobsFiscoCollectionItem& o = a.obsFisco.New();
        o.xCampo = L.rAtributo("xCampo");
        o.xTexto = str("xTexto");
    }
    a.procRef.Clear();
    for (int i = 1; grupo(2, "procRef", i); ++i) {
        TprocRefCollectionItem& p = a.procRef.New();
        p.nProc = str("nProc");
        p.indProc = codigo(StrToindProc, str("indProc"));
    }
}

// Three unrelated groups share this method. Each is tested by itself, so a missing one does not
// keep the others from being read.
void LeituraNFe::lerExportaCompraCana()
{
    if (grupo(1, "exporta")) {
        N.exporta.UFembarq = str("UFEmbarq");
        N.exporta.xLocEmbarq = str("xLocEmbarq");
        N.exporta.UFSaidaPais = str("UFSaidaPais");
        N.exporta.xLocExporta = str("xLocExporta");
        N.exporta.xLocDespacho = str("xLocDespacho");
    }
    if (grupo(1, "compra")) {
        N.compra.xNEmp = str("xNEmp");
        N.compra.xPed = str("xPed");
        N.compra.xCont = str("xCont");
    }
    if (grupo(1, "cana")) {
        TCana& c = N.cana;
        c.safra = str("safra");
        c.ref = str("ref");
        // The three quantities go through real to keep all their decimals; the money fields after
        // them use valor.
        c.qTotMes = real("qTotMes");
        c.qTotAnt = real("qTotAnt");
        c.qTotGer = real("qTotGer");
        c.vFor = valor("vFor");
        c.vTotDed = valor("vTotDed");
        c.vLiqFor = valor("vLiqFor");
        c.fordia.Clear();
        for (int i = 1; grupo(2, "forDia", i); ++i) {
            TForDiaCollectionItem& f = c.fordia.New();
            // The day is an attribute of forDia and must be an integer; an empty or non-numeric
            // one stops the reading.
            f.dia = inteiroDoTexto(L.rAtributo("dia"), "dia");
            f.qtde = valor("qtde");
        }
        c.deduc.Clear();
        for (int i = 1; grupo(2, "deduc", i); ++i) {
            TDeducCollectionItem& d = c.deduc.New();
            d.xDed = str("xDed");
            d.vDed = valor("vDed");
        }
    }
}

void LeituraNFe::lerInfRespTec()
{
    if (!grupo(1, "infRespTec"))
        return;
    TinfRespTec& r = N.infRespTec;
    r.CNPJ = str("CNPJ");
    r.xContato = str("xContato");
    r.email = str("email");
    r.fone = str("fone");
    r.idCSRT = inteiro("idCSRT");
    r.hashCSRT = str("hashCSRT");
}

void LeituraNFe::lerAssinatura()
{
    // The signature part is made current directly, without grupo, since its fields are looked up
    // in the whole text and no level is needed.
    L.Grupo = P.assinatura;
    // The element name is part of the search text, so that the URI found is the one of Reference.
    N.signature.URI = L.rAtributo("Reference URI=");
    N.signature.DigestValue = str("DigestValue");
    N.signature.SignatureValue = str("SignatureValue");
    N.signature.X509Certificate = str("X509Certificate");
}

void LeituraNFe::lerSuplementoEProtocolo()
{
    // From here level 1 searches the supplement, and further down the protocol. A part without the
    // expected group leaves its fields in the model unchanged.
    L.Arquivo = P.suplemento;
    if (grupo(1, "infNFeSupl")) {
        // The address may be wrapped in a CDATA section, whose marks would otherwise stay in the
        // value. The opening mark has 9 characters and the closing one 3, so <![CDATA[abc]]>
        // becomes abc; without marks the text stays as it is.
        std::string qrCode = str("qrCode");
        if (const std::size_t p = qrCode.find("<![CDATA["); p != std::string::npos)
            qrCode.erase(p, 9);
        if (const std::size_t p = qrCode.find("]]>"); p != std::string::npos)
            qrCode.erase(p, 3);
        N.infNFeSupl.qrCode = qrCode;
        N.infNFeSupl.urlChave = str("urlChave");
    }
    L.Arquivo = P.protocolo;
    if (grupo(1, "infProt")) {
        TProcNFe& p = N.procNFe;
        p.tpAmb = codigo(StrToTpAmb, str("tpAmb"));
        p.verAplic = str("verAplic");
        p.chNFe = str("chNFe");
        p.dhRecbto = dataHora("dhRecbto");
        // The text is read a second time for its offset, as with the dates of ide.
        p.dhRecbtoFuso = FusoDoTexto(str("dhRecbto"));
        p.nProt = str("nProt");
        p.digVal = str("digVal");
        p.cStat = inteiro("cStat");
        p.xMotivo = str("xMotivo");
        p.cMsg = inteiro("cMsg");
        p.xMsg = str("xMsg");
    }
}

}  // namespace

// Returns true when the document has been read; a document that cannot be read ends in an
// exception, not in false.
bool TNFeR::LerXml()
{
    // A copy, because the reading overwrites Leitor.Arquivo with one part after another. It serves
    // both to restore the reader and to store the original text in the model.
    const std::string documento = Leitor.Arquivo;
    PartesNFe partes = SepararPartesNFe(documento, Origem);
    // Works on a copy of the held model, so a failure halfway changes nothing outside. It also
    // means that groups the document lacks keep the held values, and that lists have to be cleared
    // before they are filled.
    TNFe lido(FNFe);
    {
        // The reading puts each part into the reader's text; the document is given back.
        ScopeExit devolve([this, &documento] { Leitor.Arquivo = documento; });
        // The inner block ends the reading object before partes is moved below, as the object
        // holds a reference to it.
        LeituraNFe leitura(Leitor, lido, partes);
        leitura.ler();
    }
    lido.XMLOriginal = documento;
    // Model and parts are replaced together and after the last step that parses the document, so
    // they describe the same one.
    FNFe = lido;
    FPartes = std::move(partes);
    return true;
}

}  // namespace qvx
