/*
 * Writes the CFe document as XML through Gerador, either complete or, with ApenasTagsAplicacao,
 * reduced to what the sales application supplies. GerarXml stores that choice and clears the
 * earlier text; GerarInfCFe then calls the group methods in the order their elements take in the
 * text. Groups are opened with wGrupo(name) and must be closed by hand with "/" and the same name.
 * The numbers passed to wCampo are minimum size, maximum size and occurrence, 1 for required and 0
 * for optional. Breaches are collected in Gerador.ListaDeAlertas while writing goes on. PIS and
 * COFINS share code driven by layout tables, and ICMS gets its group from the text read earlier or
 * from the issuer's regime.
 */
#include "fiscal/sat/cfe_w.h"

#include "fiscal/core/estados.h"
#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validadores.h"

namespace qvx::cfe {
namespace {

constexpr std::string_view kConteudoInvalido = TGerador::kConteudoInvalido;

// A text that is not a number gives 0, so "01" becomes 1 and an empty code 0.
long long codigoNumerico(const std::string& codigo) { return StrToInt64Def(codigo, 0); }

// ---- PIS and COFINS ------------------------------------------------------------------------
// Both taxes share one layout: the same groups chosen by the same CSTs, the same field
// numbers under their own letter (Q for PIS, S for COFINS), a few sizes apart.

enum class GrupoCST { Aliq, Qtde, NT, SN, Outr };

// Chooses the sub-group from the CST's number, so "01" and "1" are the same code: both give Aliq.
GrupoCST grupoDoCST(const std::string& codigo)
{
    switch (codigoNumerico(codigo)) {
    case 1:
    case 2:
    case 5: return GrupoCST::Aliq;
    case 3: return GrupoCST::Qtde;
    case 4:
    case 6:
    case 7:
    case 8:
    case 9: return GrupoCST::NT;
    case 49: return GrupoCST::SN;
    // Takes all codes not listed above, including the 0 that stands for an empty or unreadable
    // CST.
    default: return GrupoCST::Outr;
    }
}

// Holds what differs between PIS and COFINS; EscritaTributo contains the common part. A new
// difference between the taxes belongs here rather than in a test on the tax's name.
struct LayoutTributo {
    char letra;                  // of the field IDs
    std::string_view grupo;      // "PIS", "COFINS"
    std::string_view percentual; // rate tag
    std::string_view valor;      // tax value tag
    // The two minimum sizes apply to the Aliq and Qtde groups only; the Outr group uses 3 and 5
    // for both taxes.
    int minValorAliq;            // of the value in the rate group
    int minQBCQtde;              // of the quantity base in the quantity group
    std::string_view descricaoOutr;
    std::string_view conflitoOutr;
};

constexpr LayoutTributo kLayoutPIS{
    'Q', "PIS", "pPIS", "vPIS", 1, 1, "Grupo PIS outras operações",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};
constexpr LayoutTributo kLayoutCOFINS{
    'S', "COFINS", "pCOFINS", "vCOFINS", 3, 5, "Grupo COFINS outras operações",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

// Common form of the four tax types, so that one routine can write both PIS and COFINS and another
// both ST groups. The valores overloads fill it by position.
struct ValoresTributo {
    std::string CST;
    Amount vBC;
    Amount aliquota;
    Amount valor;
    Amount qBCProd;
    Amount vAliqProd;
};

// Builds the field ID from letter and number: 'Q' and 7 give "Q07".
std::string idCampo(char letra, int numero) { return letra + IntToStrZero(numero, 2); }

// Writes one PIS or COFINS group. It keeps references to the generator and the layout, so both
// must outlive it; GerarDetImposto uses a temporary with the constant layouts.
class EscritaTributo {
public:
    EscritaTributo(TGerador& gerador, const LayoutTributo& layout, bool completo)
        : g_(gerador), l_(layout), completo_(completo)
    {
    }

    // Opens the tax group, then the sub-group for the CST, and closes both. A PIS with CST "01"
    // gives PIS (Q01), PISAliq (Q02), CST (Q07), vBC (Q08), pPIS (Q09) and, in the complete form,
    // vPIS (Q10).
    void Gerar(const ValoresTributo& v)
    {
        g_.wGrupo(l_.grupo, id(1));
        switch (grupoDoCST(v.CST)) {
        case GrupoCST::Aliq:
            abrir("Aliq", 2, v);
            porValor(v, l_.minValorAliq);
            break;
        case GrupoCST::Qtde:
            abrir("Qtde", 3, v);
            porQuantidade(v, l_.minQBCQtde);
            break;
        // The NT and SN groups hold the CST alone; amounts present in v are not written.
        case GrupoCST::NT: abrir("NT", 4, v); break;
        case GrupoCST::SN: abrir("SN", 5, v); break;
        case GrupoCST::Outr: {
            // Base and rate are added so that either one is enough to count as informed.
            const bool temValor = positivo(v.vBC + v.aliquota);
            const bool temQuantidade = positivo(v.qBCProd + v.vAliqProd);
            // Having both forms only records an alert. With vBC 100.00, rate 1.65, qBCProd 2 and
            // vAliqProd 0.50, the group is still written, with the quantity form, and vBC and the
            // rate are left out.
            if (temValor && temQuantidade)
                g_.wAlerta(id(6), std::string(l_.grupo) + "Outr", l_.descricaoOutr, l_.conflitoOutr);
            abrir("Outr", 6, v);
            // Quantity takes precedence. With neither form informed the value form is written, its
            // fields being required.
            if (temQuantidade)
                porQuantidade(v, 5);
            else
                porValor(v, 3);
            break;
        }
        }
        // abrir has set subgrupo_ in whichever case ran; a new case must call it too, or the
        // closing tag would not match.
        g_.wGrupo("/" + subgrupo_);
        g_.wGrupo("/" + std::string(l_.grupo));
    }

private:
    std::string id(int numero) const { return idCampo(l_.letra, numero); }

    // Opens the sub-group and writes the CST, which has ID 07 in all five sub-groups. The name is
    // kept so that Gerar can close it.
    void abrir(std::string_view sufixo, int numero, const ValoresTributo& v)
    {
        subgrupo_ = std::string(l_.grupo) + std::string(sufixo);
        g_.wGrupo(subgrupo_, id(numero));
        g_.wCampo(tcStr, id(7), "CST", 2, 2, 1, v.CST, "Código de Situação Tributária");
    }

    void porValor(const ValoresTributo& v, int minValor)
    {
        g_.wCampo(tcDe2, id(8), "vBC", 3, 15, 1, v.vBC, "Valor da Base de Cálculo");
        g_.wCampo(tcDe4, id(9), l_.percentual, 5, 5, 1, v.aliquota, "Alíquota em percentual");
        valorDoTributo(v, minValor);
    }

    // The minimum size passed in is for the quantity only; the tax value uses 3 here, whatever the
    // layout's minValorAliq.
    void porQuantidade(const ValoresTributo& v, int minQuantidade)
    {
        g_.wCampo(tcDe4, id(11), "qBCProd", minQuantidade, 16, 1, v.qBCProd, "Quantidade Vendida");
        g_.wCampo(tcDe4, id(12), "vAliqProd", 5, 15, 1, v.vAliqProd, "Alíquota em reais");
        valorDoTributo(v, 3);
    }

    void valorDoTributo(const ValoresTributo& v, int minValor)
    {
        // The tax value appears only in the complete CF-e; the request carries just the base and
        // the rate.
        if (completo_)
            g_.wCampo(tcDe2, id(10), l_.valor, minValor, 15, 1, v.valor, "Valor do tributo");
    }

    TGerador& g_;
    const LayoutTributo& l_;
    bool completo_;
    std::string subgrupo_;
};

// PIS-ST and COFINS-ST: a value base or a quantity base, then the tax value.
struct LayoutTributoST {
    char letra;
    std::string_view grupo;
    std::string_view percentual;
    std::string_view valor;
    int minQuantidade;   // of qBCProd and vAliqProd
    int minValor;        // of the tax value
    int ocorrenciaValor; // the tax value is required for PIS-ST only
};

// The letters R and T head the field IDs, which run from 01 to 06 in both groups.
constexpr LayoutTributoST kLayoutPISST{'R', "PISST", "pPIS", "vPIS", 5, 3, 1};
constexpr LayoutTributoST kLayoutCOFINSST{'T', "COFINSST", "pCOFINS", "vCOFINS", 4, 1, 0};

// Writes an ST group, which unlike PIS and COFINS has no CST and no sub-groups.
void gerarTributoST(TGerador& g, const LayoutTributoST& l, bool completo, const ValoresTributo& v)
{
    // Nothing positive means no group at all, whereas the PIS and COFINS groups are written for
    // each item. A tax value alone is enough to open it.
    if (!positivo(v.vBC) && !positivo(v.aliquota) && !positivo(v.qBCProd) && !positivo(v.vAliqProd)
        && !positivo(v.valor))
        return;
    g.wGrupo(l.grupo, idCampo(l.letra, 1));
    // The quantity base wins here too, but without an alert: with vBC 50.00 and qBCProd 3, only
    // qBCProd and vAliqProd go out.
    if (!positivo(v.qBCProd + v.vAliqProd)) {
        g.wCampo(tcDe2, idCampo(l.letra, 2), "vBC", 3, 15, 0, v.vBC, "Valor da Base de Cálculo");
        g.wCampo(tcDe4, idCampo(l.letra, 3), l.percentual, 5, 5, 0, v.aliquota, "Alíquota em percentual");
    } else {
        g.wCampo(tcDe4, idCampo(l.letra, 4), "qBCProd", l.minQuantidade, 16, 0, v.qBCProd, "Quantidade Vendida");
        g.wCampo(tcDe4, idCampo(l.letra, 5), "vAliqProd", l.minQuantidade, 15, 0, v.vAliqProd, "Alíquota em reais");
    }
    if (completo)
        g.wCampo(tcDe2, idCampo(l.letra, 6), l.valor, l.minValor, 15, l.ocorrenciaValor, v.valor, "Valor do tributo");
    g.wGrupo("/" + std::string(l.grupo));
}

// The order is that of ValoresTributo: CST, base, rate, tax value, quantity, rate per unit. The
// last five share one type, so swapping two of them would still compile.
ValoresTributo valores(const TPIS& t) { return {CSTPISToStr(t.CST), t.vBC, t.pPIS, t.vPIS, t.qBCProd, t.vAliqProd}; }
ValoresTributo valores(const TCOFINS& t)
{
    return {CSTCOFINSToStr(t.CST), t.vBC, t.pCOFINS, t.vCOFINS, t.qBCProd, t.vAliqProd};
}
// The ST taxes have no CST; it stays empty and gerarTributoST does not look at it.
ValoresTributo valores(const TPISST& t) { return {{}, t.vBc, t.pPis, t.vPIS, t.qBCProd, t.vAliqProd}; }
ValoresTributo valores(const TCOFINSST& t) { return {{}, t.vBC, t.pCOFINS, t.vCOFINS, t.qBCProd, t.vAliqProd}; }

}  // namespace

TCFeW::TCFeW(TCFe& AOwner) : CFe(AOwner) { Gerador.FIgnorarTagNivel = std::string(kIgnorarTagNivelCFe); }

// Non-digits are dropped, so a key with or without its letter prefix gives the same name.
std::string TCFeW::ObterNomeArquivo() const { return OnlyNumber(CFe.infCFe.ID) + "-cfe.xml"; }

// Decides on the sale-data version, which both forms carry as an attribute, while versao is
// written only in the complete one.
bool TCFeW::Layout008() const { return CFe.infCFe.versaoDadosEnt >= kLayout008; }

bool TCFeW::GerarXml(bool apenasTagsAplicacao)
{
    // The group methods read the member, not the parameter, and it keeps this value after the
    // call.
    ApenasTagsAplicacao = apenasTagsAplicacao;
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.LayoutArquivoTXT.clear();

    Gerador.wGrupo("CFe");
    GerarInfCFe();
    Gerador.wGrupo("/infCFe");
    // The signature stands beside infCFe, not inside it, hence after its closing tag.
    GerarAssinatura(Gerador, CFe.signature, Opcoes.GerarTagAssinatura, CFe.infCFe.ID);
    Gerador.wGrupo("/CFe");
    // False does not mean that there is no text: the whole document has been written by then,
    // breaches included.
    return Gerador.ListaDeAlertas.empty();
}

void TCFeW::GerarInfCFe()
{
    const TInfCFe& inf = CFe.infCFe;
    // The tag is built with its attributes in a fixed order: versao, versaoDadosEnt, versaoSB, Id.
    // The request has versaoDadosEnt alone.
    std::string tag = "infCFe";
    if (!ApenasTagsAplicacao)
        tag += AtributoXml("versao", inf.versao.toString(2));
    tag += AtributoXml("versaoDadosEnt", inf.versaoDadosEnt.toString(2));
    if (!ApenasTagsAplicacao) {
        // Padded with zeros to six digits: 10300 gives "010300".
        tag += AtributoXml("versaoSB", IntToStrZero(inf.versaoSB, 6));
        tag += AtributoXml("Id", IdDoDocumento(inf.ID, inf.Id));
    }
    // Only opened here; GerarXml writes the closing tag.
    Gerador.wGrupo(tag, "A01");

    // The calls follow the order of the elements in the text, so moving one moves its group.
    GerarIde();
    GerarEmit();
    GerarDest();
    GerarEntrega();
    GerarDet();
    GerarTotal();
    GerarPgto();
    GerarInfAdic();
    // From layout 0.08 on the observations are a group of infCFe itself; for earlier ones
    // GerarInfAdic writes them.
    if (!ApenasTagsAplicacao && Layout008())
        GerarObsFisco(Gerador, CFe.obsFisco, {"ZA01", "ZA02", "ZA02", "ZA03"});
}

void TCFeW::GerarIde()
{
    const Tide& ide = CFe.ide;
    Gerador.wGrupo("ide", "B01");
    // The numbering, date, time and environment are written only in the complete form; the
    // request's ide has the CNPJ, signAC and numeroCaixa.
    if (!ApenasTagsAplicacao) {
        Gerador.wCampo(tcInt, "B02", "cUF", 2, 2, 0, ide.cUF, "Código IBGE da UF");
        // The size check in wCampo cannot tell whether two digits are the code of a state, so the
        // content gets its own alert.
        if (!ValidarCodigoUF(ide.cUF))
            Gerador.wAlerta("B02", "cUF", "Código IBGE da UF", kConteudoInvalido);
        Gerador.wCampo(tcInt, "B03", "cNF", 6, 6, 0, ide.cNF, "Código numérico");
        Gerador.wCampo(tcInt, "B04", "mod", 2, 2, 0, ide.modelo, "Modelo do documento fiscal");
        Gerador.wCampo(tcInt, "B05", "nserieSAT", 9, 9, 0, ide.nserieSAT, "Número de série do SAT");
        Gerador.wCampo(tcInt, "B06", "nCFe", 6, 6, 0, ide.nCFe, "Número do cupom fiscal eletrônico");
        Gerador.wCampo(tcDatCFe, "B07", "dEmi", 8, 8, 0, ide.dEmi(), "Data de emissão");
        Gerador.wCampo(tcHorCFe, "B08", "hEmi", 6, 6, 0, ide.hEmi(), "Hora de emissão");
        Gerador.wCampo(tcInt, "B09", "cDV", 1, 1, 0, ide.cDV, "Dígito verificador da chave de acesso");
        Gerador.wCampo(tcStr, "B10", "tpAmb", 1, 1, 0, TpAmbToStr(ide.tpAmb), "Identificação do ambiente");
    }
    Gerador.wCampoCNPJCPF("B11", "B11", ide.CNPJ);
    Gerador.wCampo(tcStr, "B12", "signAC", 1, 344, 1, ide.signAC, "Assinatura do aplicativo comercial");
    // The same flag is tested again because this field sits between two that belong to both forms.
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcStr, "B13", "assinaturaQRCODE", 344, 344, 0, ide.assinaturaQRCODE,
                       "Assinatura digital para o QR Code");
    Gerador.wCampo(tcInt, "B14", "numeroCaixa", 3, 3, 1, ide.numeroCaixa, "Número do caixa");
    Gerador.wGrupo("/ide");
}

void TCFeW::GerarEmit()
{
    const TEmit& emit = CFe.Emit;
    // An IM made only of blanks counts as absent, and its absence also suppresses cRegTribISSQN.
    const bool temIM = !Trim(emit.IM).empty();
    Gerador.wGrupo("emit", "C01");
    Gerador.wCampoCNPJCPF("C02", "C02", emit.CNPJ);
    if (!ApenasTagsAplicacao) {
        Gerador.wCampo(tcStr, "C03", "xNome", 1, 60, 0, emit.xNome, "Razão social ou nome do emitente");
        Gerador.wCampo(tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia");
        GerarEnderEmit(Gerador, emit.EnderEmit, Opcoes.AjustarTagNro, false);
    }
    // Punctuation is removed first, so the size of 2 to 14 applies to the digits.
    Gerador.wCampo(tcStrOrig, "C12", "IE", 2, 14, 1, OnlyNumber(emit.IE), "Inscrição estadual");
    if (temIM)
        Gerador.wCampo(tcStr, "C13", "IM", 1, 15, 1, emit.IM, "Inscrição municipal");
    // The request omits the regime, yet GrupoICMSPeloRegime relies on emit.cRegTrib in both forms,
    // so it must be set either way.
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcInt, "C14", "cRegTrib", 1, 1, 1, codigoNumerico(RegTribToStr(emit.cRegTrib)),
                       "Código de regime tributário");
    if (temIM && emit.cRegTribISSQN != RTISSNenhum)
        Gerador.wCampo(tcInt, "C15", "cRegTribISSQN", 1, 1, 1,
                       codigoNumerico(RegTribISSQNToStr(emit.cRegTribISSQN)),
                       "Regime especial de tributação do ISSQN");
    Gerador.wCampo(tcStr, "C16", "indRatISSQN", 1, 1, 1, indRatISSQNToStr(emit.indRatISSQN),
                   "Indicador de rateio do desconto sobre subtotal entre itens sujeitos ao ISSQN");
    Gerador.wGrupo("/emit");
}

void TCFeW::GerarDest()
{
    // Opened without a test, unlike entrega: a sale with no buyer identified goes through here as
    // well.
    Gerador.wGrupo("dest", "E01");
    Gerador.wCampoCNPJCPF("E02", "E03", CFe.Dest.CNPJCPF, false);
    Gerador.wCampo(tcStr, "E04", "xNome", 1, 60, 0, CFe.Dest.xNome, "Razão social ou nome do destinatário");
    Gerador.wGrupo("/dest");
}

void TCFeW::GerarEntrega()
{
    const TEntrega& entrega = CFe.Entrega;
    // Delivery is optional as a whole, but once the group is opened all its fields except xCpl are
    // required.
    if (entrega.Vazia())
        return;
    Gerador.wGrupo("entrega", "G01");
    Gerador.wCampo(tcStr, "G02", "xLgr", 2, 60, 1, entrega.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "G03", "nro", 1, 60, 1, ExecutarAjusteTagNro(Opcoes.AjustarTagNro, entrega.nro), "Número");
    Gerador.wCampo(tcStr, "G04", "xCpl", 1, 60, 0, entrega.xCpl, "Complemento");
    Gerador.wCampo(tcStr, "G05", "xBairro", 1, 60, 1, entrega.xBairro, "Bairro");
    Gerador.wCampo(tcStr, "G06", "xMun", 2, 60, 1, entrega.xMun, "Município");
    Gerador.wCampo(tcStr, "G07", "UF", 2, 2, 1, entrega.UF, "Sigla da UF");
    if (!ValidarUF(entrega.UF))
        Gerador.wAlerta("G07", "UF", "Sigla da UF", kConteudoInvalido);
    Gerador.wGrupo("/entrega");
}

void TCFeW::GerarDet()
{
    for (int i = 0; i < CFe.Det.Count(); ++i) {
        // Not const, because GerarDetProd updates the product's indRegra.
        TDetCollectionItem& det = CFe.Det[i];
        // The number is the one stored in the item, not the loop index; gaps or repeats in it go
        // out as they are.
        Gerador.wGrupo("det" + AtributoXml("nItem", std::to_string(det.nItem)), "H01");
        GerarDetProd(det.Prod);
        GerarDetImposto(det.Imposto);
        Gerador.wCampo(tcStr, "V01", "infAdProd", 1, 500, 0, det.infAdProd, "Informações adicionais do produto");
        Gerador.wGrupo("/det");
    }
    // Checked after the loop: with 501 items all 501 are written and a single alert is added.
    if (CFe.Det.Count() > 500)
        Gerador.wAlerta("H02", "nItem", "Numero do item",
                        "Número de ocorrências maior que o máximo permitido - Máximo 500");
}

void TCFeW::GerarDetProd(TProd& Prod)
{
    // Whatever indRegra held is replaced, in the document as well as in the text. To have an item
    // truncated, set EhCombustivel; TCFeR::LerProd derives that flag from indRegra when reading.
    Prod.indRegra = Prod.EhCombustivel ? irTruncamento : irArredondamento;

    Gerador.wGrupo("prod", "I01");
    Gerador.wCampo(tcStr, "I02", "cProd", 1, 60, 1, Prod.cProd, "Código do produto ou serviço");
    Gerador.wCampo(tcStr, "I03", "cEAN", 8, 14, 0, Prod.cEAN, "GTIN do produto");
    Gerador.wCampo(tcStr, "I04", "xProd", 1, 120, 1, Prod.xProd, "Descrição do produto ou serviço");
    Gerador.wCampo(tcStr, "I05", "NCM", 2, 8, 0, Prod.NCM, "Código NCM");
    if (Layout008())
        Gerador.wCampo(tcStr, "I05w", "CEST", 7, 7, 0, Prod.CEST, "Código CEST");
    // Reduced to its digits before the size check, so "5.102" is written as "5102".
    Gerador.wCampo(tcEsp, "I06", "CFOP", 4, 4, 1, OnlyNumber(Prod.CFOP), "CFOP");
    Gerador.wCampo(tcStr, "I07", "uCom", 1, 6, 1, Prod.uCom, "Unidade comercial");
    Gerador.wCampo(tcDe4, "I08", "qCom", 5, 15, 1, Prod.qCom, "Quantidade comercial");
    // Fuel prices are written with three decimals, others with two.
    Gerador.wCampo(Prod.EhCombustivel ? tcDe3 : tcDe2, "I09", "vUnCom", 3, 15, 1, Prod.vUnCom,
                   "Valor unitário de comercialização");
    // The gross value, like vItem and the apportioned amounts further down, is left out of the
    // request.
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcDe2, "I10", "vProd", 3, 15, 1, Prod.vProd, "Valor bruto dos produtos ou serviços");
    Gerador.wCampo(tcStr, "I11", "indRegra", 1, 1, 1, indRegraToStr(Prod.indRegra),
                   "Indicador da regra de cálculo do valor do item");
    Gerador.wCampo(tcDe2, "I12", "vDesc", 3, 15, 0, Prod.vDesc, "Valor do desconto");
    Gerador.wCampo(tcDe2, "I13", "vOutro", 3, 15, 0, Prod.vOutro, "Outras despesas acessórias");
    if (!ApenasTagsAplicacao) {
        Gerador.wCampo(tcDe2, "I14", "vItem", 3, 15, 1, Prod.vItem, "Valor líquido do item");
        // The occurrence takes into account whether the reader found the tag in the text it read;
        // 0 is the usual occurrence of this field.
        Gerador.wCampo(tcDe2, "I15", "vRatDesc", 3, 15, OcorrenciaLida(Prod.vRatDescPresenca, 0), Prod.vRatDesc,
                       "Rateio do desconto sobre subtotal");
        Gerador.wCampo(tcDe2, "I16", "vRatAcr", 3, 15, OcorrenciaLida(Prod.vRatAcrPresenca, 0), Prod.vRatAcr,
                       "Rateio do acréscimo sobre subtotal");
    }
    // The observations belong inside prod, after its values, and go into both forms.
    for (int i = 0; i < Prod.obsFiscoDet.Count(); ++i) {
        const TobsFiscoDetCollectionItem& obs = Prod.obsFiscoDet[i];
        Gerador.wGrupo("obsFiscoDet" + AtributoXml("xCampoDet", obs.xCampoDet), "I18");
        Gerador.wCampo(tcStr, "I19", "xTextoDet", 1, 60, 1, obs.xTextoDet, "Conteúdo do campo");
        Gerador.wGrupo("/obsFiscoDet");
    }
    Gerador.wGrupo("/prod");
}

// Writes the item's taxes: ICMS or ISSQN, then PIS, PISST, COFINS and COFINSST.
void TCFeW::GerarDetImposto(const TImposto& Imposto)
{
    const bool completo = !ApenasTagsAplicacao;
    Gerador.wGrupo("imposto", "M01");
    Gerador.wCampo(tcDe2, "M02", "vItem12741", 3, 15, OcorrenciaLida(Imposto.vItem12741Presenca, 0),
                   Imposto.vItem12741, "Valor aproximado dos tributos do produto ou serviço");
    // cNatOp alone decides between goods and service: 0 leads to ICMS, while 1 leads to ISSQN and
    // any ICMS data of the item is ignored.
    if (Imposto.ISSQN.cNatOp <= 0)
        GerarDetImpostoICMS(Imposto.ICMS);
    else
        GerarDetImpostoISSQN(Imposto.ISSQN);
    EscritaTributo(Gerador, kLayoutPIS, completo).Gerar(valores(Imposto.PIS));
    gerarTributoST(Gerador, kLayoutPISST, completo, valores(Imposto.PISST));
    EscritaTributo(Gerador, kLayoutCOFINS, completo).Gerar(valores(Imposto.COFINS));
    gerarTributoST(Gerador, kLayoutCOFINSST, completo, valores(Imposto.COFINSST));
    Gerador.wGrupo("/imposto");
}

// Derives the ICMS group when the document does not already name one: from the CST under the
// normal regime, from the CSOSN under any other.
TGrupoICMS TCFeW::GrupoICMSPeloRegime(const TICMS& ICMS)
{
    if (CFe.Emit.cRegTrib == RTRegimeNormal) {
        // A Simples code under the normal regime is the caller's mistake: say so rather than
        // turn it silently into another tax situation.
        if (ICMS.CSOSN != csosnVazio)
            Gerador.wAlerta("N10", "CSOSN", "Código de Situação da Operação no Simples Nacional",
                            "CSOSN informado para emitente do regime normal: o grupo do ICMS segue o CST");
        // Both inner branches return, so under the normal regime the CSOSN never reaches the
        // switch below. CST 20 and 90 share the ICMS00 group with 00, as all three carry a rate.
        switch (ICMS.CST) {
        case cst00:
        case cst20:
        case cst90: return TGrupoICMS::ICMS00;
        case cst40:
        case cst41:
        case cst50:
        case cst60: return TGrupoICMS::ICMS40;
        default: return TGrupoICMS::Nenhum;
        }
    }
    // Here the CST is not consulted, and no alert is given if one is set.
    switch (ICMS.CSOSN) {
    case csosn102:
    case csosn300:
    case csosn400:
    case csosn500: return TGrupoICMS::ICMSSN102;
    case csosn900: return TGrupoICMS::ICMSSN900;
    default: return TGrupoICMS::Nenhum;
    }
}

void TCFeW::GerarDetImpostoICMS(const TICMS& ICMS)
{
    using Grupo = TGrupoICMS;
    // A group taken from a text that was read wins, so that document is written back with the same
    // group. The regime, and with it the CSOSN alert, comes into play only when there is none.
    const Grupo grupo = ICMS.Grupo != Grupo::Nenhum ? ICMS.Grupo : GrupoICMSPeloRegime(ICMS);

    // The four lambdas are the pieces from which the sub-groups are assembled: origin and code in
    // all of them, rate and value only in ICMS00 and ICMSSN900.
    const auto origem = [&] {
        Gerador.wCampo(tcStr, "N06", "Orig", 1, 1, 1, OrigToStr(ICMS.orig), "Origem da mercadoria");
    };
    const auto cst = [&] {
        Gerador.wCampo(tcStr, "N07", "CST", 2, 2, 1, CSTICMSToStr(ICMS.CST), "Tributação do ICMS");
    };
    const auto csosn = [&] {
        Gerador.wCampo(tcStr, "N10", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(ICMS.CSOSN),
                       "Código de Situação da Operação no Simples Nacional");
    };
    const auto aliquota = [&] {
        Gerador.wCampo(tcDe2, "N08", "pICMS", 3, 5, 1, ICMS.pICMS, "Alíquota efetiva do imposto");
        // The request gives the rate but not the resulting tax.
        if (!ApenasTagsAplicacao)
            Gerador.wCampo(tcDe2, "N09", "vICMS", 3, 15, 1, ICMS.vICMS, "Valor do ICMS");
    };

    Gerador.wGrupo("ICMS", "N01");
    switch (grupo) {
    // No sub-group applies, so the ICMS group is closed with nothing inside.
    case Grupo::Nenhum: break;
    case Grupo::ICMS00:
        Gerador.wGrupo("ICMS00");
        origem();
        cst();
        aliquota();
        Gerador.wGrupo("/ICMS00");
        break;
    case Grupo::ICMS40:
        Gerador.wGrupo("ICMS40");
        origem();
        cst();
        Gerador.wGrupo("/ICMS40");
        break;
    case Grupo::ICMSSN102:
        Gerador.wGrupo("ICMSSN102");
        origem();
        csosn();
        Gerador.wGrupo("/ICMSSN102");
        break;
    case Grupo::ICMSSN900:
        Gerador.wGrupo("ICMSSN900");
        origem();
        csosn();
        aliquota();
        Gerador.wGrupo("/ICMSSN900");
        break;
    }
    Gerador.wGrupo("/ICMS");
}

void TCFeW::GerarDetImpostoISSQN(const TISSQN& ISSQN)
{
    // With no positive amount the group is skipped, even though cNatOp has already ruled out ICMS;
    // the item's imposto then has neither.
    if (!positivo(ISSQN.vDeducISSQN) && !positivo(ISSQN.vBC) && !positivo(ISSQN.vAliq) && !positivo(ISSQN.vISSQN))
        return;
    Gerador.wGrupo("ISSQN", "U01");
    Gerador.wCampo(tcDe2, "U02", "vDeducISSQN", 3, 15, 1, ISSQN.vDeducISSQN, "Valor das deduções para ISSQN");
    // Base and tax value go only into the complete form; the deductions and the rate go into both.
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcDe2, "U03", "vBC", 3, 15, 1, ISSQN.vBC, "Valor da base de cálculo do ISSQN");
    Gerador.wCampo(tcDe2, "U04", "vAliq", 5, 5, 1, ISSQN.vAliq, "Alíquota do ISSQN");
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcDe2, "U05", "vISSQN", 3, 15, 1, ISSQN.vISSQN, "Valor do ISSQN");
    Gerador.wCampo(tcInt, "U06", "cMunFG", 7, 7, 0, ISSQN.cMunFG, "Município de ocorrência do fato gerador do ISSQN");
    if (!ValidarMunicipio(ISSQN.cMunFG))
        Gerador.wAlerta("U06", "cMunFG", "Município de ocorrência do fato gerador do ISSQN", kConteudoInvalido);
    Gerador.wCampo(tcStr, "U07", "cListServ", 5, 5, 0, ISSQN.cListServ, "Item da lista de serviços");
    // The list item is checked as a number made of its digits, so "14.01" is looked up as 1401.
    // The check runs only when the option is on.
    if (Opcoes.ValidarListaServicos
        && !ValidarCListServ(static_cast<int>(StrToInt64Def(OnlyNumber(ISSQN.cListServ), 0))))
        Gerador.wAlerta("U07", "cListServ", "Item da lista de serviços", kConteudoInvalido);
    Gerador.wCampo(tcStr, "U08", "cServTribMun", 20, 20, 0, ISSQN.cServTribMun,
                   "Código do serviço prestado dentro do município");
    Gerador.wCampo(tcInt, "U09", "cNatOp", 2, 2, 1, ISSQN.cNatOp, "Natureza da operação de ISSQN");
    Gerador.wCampo(tcStr, "U10", "indIncFisc", 1, 1, 1, indIncentivoToStr(ISSQN.indIncFisc),
                   "Indicador de incentivo fiscal do ISSQN");
    Gerador.wGrupo("/ISSQN");
}

void TCFeW::GerarTotal()
{
    const TTotal& total = CFe.Total;
    Gerador.wGrupo("total", "W01");
    // The request omits the computed totals; from it come only the subtotal discount or surcharge
    // and vCFeLei12741.
    if (!ApenasTagsAplicacao) {
        const TICMSTot& t = total.ICMSTot;
        // One positive total is enough to open the group, and its eight fields are then all
        // required, zeros included.
        if (positivo(t.vICMS) || positivo(t.vProd) || positivo(t.vDesc) || positivo(t.vPIS) || positivo(t.vCOFINS)
            || positivo(t.vPISST) || positivo(t.vCOFINSST) || positivo(t.vOutro)) {
            Gerador.wGrupo("ICMSTot", "W02");
            Gerador.wCampo(tcDe2, "W03", "vICMS", 3, 15, 1, t.vICMS, "Valor total do ICMS");
            Gerador.wCampo(tcDe2, "W04", "vProd", 3, 15, 1, t.vProd, "Valor total dos produtos e serviços");
            Gerador.wCampo(tcDe2, "W05", "vDesc", 3, 15, 1, t.vDesc, "Valor total dos descontos");
            Gerador.wCampo(tcDe2, "W06", "vPIS", 3, 15, 1, t.vPIS, "Valor total do PIS");
            Gerador.wCampo(tcDe2, "W07", "vCOFINS", 3, 15, 1, t.vCOFINS, "Valor total da COFINS");
            Gerador.wCampo(tcDe2, "W08", "vPISST", 3, 15, 1, t.vPISST, "Valor total do PIS-ST");
            Gerador.wCampo(tcDe2, "W09", "vCOFINSST", 3, 15, 1, t.vCOFINSST, "Valor total da COFINS-ST");
            Gerador.wCampo(tcDe2, "W10", "vOutro", 3, 15, 1, t.vOutro, "Valor total de outras despesas");
            Gerador.wGrupo("/ICMSTot");
        }
        // Stands between the two sub-groups and outside both, so it is written even when neither
        // is opened.
        Gerador.wCampo(tcDe2, "W11", "vCFe", 3, 15, 1, total.vCFe, "Valor total do CF-e");

        const TISSQNtot& s = total.ISSQNtot;
        // Same rule as ICMSTot: the group appears if one value is positive, with all six fields
        // required.
        if (positivo(s.vBC) || positivo(s.vISS) || positivo(s.vPIS) || positivo(s.vCOFINS) || positivo(s.vPISST)
            || positivo(s.vCOFINSST)) {
            Gerador.wGrupo("ISSQNtot", "W12");
            Gerador.wCampo(tcDe2, "W13", "vBC", 3, 15, 1, s.vBC, "Base de cálculo do ISSQN");
            Gerador.wCampo(tcDe2, "W14", "vISS", 3, 15, 1, s.vISS, "Valor total do ISSQN");
            Gerador.wCampo(tcDe2, "W15", "vPIS", 3, 15, 1, s.vPIS, "Valor total do PIS sobre serviços");
            Gerador.wCampo(tcDe2, "W16", "vCOFINS", 3, 15, 1, s.vCOFINS, "Valor total da COFINS sobre serviços");
            Gerador.wCampo(tcDe2, "W17", "vPISST", 3, 15, 1, s.vPISST, "Valor total do PIS-ST sobre serviços");
            Gerador.wCampo(tcDe2, "W18", "vCOFINSST", 3, 15, 1, s.vCOFINSST,
                           "Valor total da COFINS-ST sobre serviços");
            Gerador.wGrupo("/ISSQNtot");
        }
    }
    const TDescAcrEntr& d = total.DescAcrEntr;
    // Belongs to both forms, since it is an adjustment to the sale. Its fields are optional, so a
    // discount can go without a surcharge.
    if (positivo(d.vDescSubtot) || positivo(d.vAcresSubtot)) {
        Gerador.wGrupo("DescAcrEntr", "W19");
        Gerador.wCampo(tcDe2, "W20", "vDescSubtot", 3, 15, 0, d.vDescSubtot, "Desconto sobre subtotal");
        Gerador.wCampo(tcDe2, "W21", "vAcresSubtot", 3, 15, 0, d.vAcresSubtot, "Acréscimo sobre subtotal");
        Gerador.wGrupo("/DescAcrEntr");
    }
    // Here the usual occurrence is 1, unlike the item's vItem12741, which starts from 0; the
    // presence noted by the reader is taken into account in both.
    Gerador.wCampo(tcDe2, "W22", "vCFeLei12741", 3, 15, OcorrenciaLida(total.vCFeLei12741Presenca, 1),
                   total.vCFeLei12741, "Valor aproximado dos tributos do CF-e");
    Gerador.wGrupo("/total");
}

void TCFeW::GerarPgto()
{
    const TMPCollection& pagto = CFe.Pagto;
    // The limit only adds an alert: with 11 payments all 11 MP groups are still written.
    if (pagto.Count() > 10)
        Gerador.wAlerta("WA02", "MP", "Grupo de informações sobre Pagamento do CFe",
                        "Número de ocorrências maior que o máximo permitido - Máximo 10");
    Gerador.wGrupo("pgto", "WA01");
    for (int i = 0; i < pagto.Count(); ++i) {
        const TMPCollectionItem& mp = pagto[i];
        Gerador.wGrupo("MP", "WA02");
        Gerador.wCampo(tcStr, "WA03", "cMP", 2, 2, 0, CodigoMPToStr(mp.cMP), "Código do meio de pagamento");
        Gerador.wCampo(tcDe2, "WA04", "vMP", 3, 15, 1, mp.vMP, "Valor do meio de pagamento");
        Gerador.wCampo(tcInt, "WA05", "cAdmC", 3, 3, 0, mp.cAdmC, "Credenciadora de cartão");
        Gerador.wGrupo("/MP");
    }
    // The change follows the payments and is known only to the complete form.
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcDe2, "WA06", "vTroco", 3, 15, 1, pagto.vTroco, "Valor do troco");
    Gerador.wGrupo("/pgto");
}

void TCFeW::GerarInfAdic()
{
    const TInfAdic& inf = CFe.InfAdic;
    // Blanks alone do not count as text, but a single observation is enough to go on.
    if (Trim(inf.infCpl).empty() && inf.obsFisco.Count() == 0)
        return;
    Gerador.wGrupo("infAdic", "Z01");
    // Repeated blanks of the taxpayer's text are kept: they lay out the printed extract.
    const bool retirarEspacos = Gerador.Opcoes.RetirarEspacos;
    // Switched off for this one field. The earlier setting is put back right after it, because the
    // generator is shared and the following fields must get the caller's choice.
    Gerador.Opcoes.RetirarEspacos = false;
    Gerador.wCampo(tcStr, "Z02", "infCpl", 1, 5000, 0, inf.infCpl, "Informações complementares");
    Gerador.Opcoes.RetirarEspacos = retirarEspacos;
    // Complements the test in GerarInfCFe. For these layouts the reader holds the observations in
    // both lists, and the version tests keep them from being written twice.
    if (!ApenasTagsAplicacao && CFe.infCFe.versaoDadosEnt <= kLayout007)
        GerarObsFisco(Gerador, inf.obsFisco, {"Z03", "Z04", "Z04", "Z05"});
    Gerador.wGrupo("/infAdic");
}

}  // namespace qvx::cfe
