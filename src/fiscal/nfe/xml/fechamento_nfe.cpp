// The groups after the items. The totals groups are tables of rows (element, value, occurrence,
// first layout) so they can be read against the layout's own tables.

#include "fiscal/nfe/xml/fechamento_nfe.h"

#include <string>

#include "fiscal/core/estados.h"
#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/ssl/hash_csrt.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validadores.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {
namespace {

// Text made only of blanks counts as missing, so it opens no group by itself.
bool preenchido(std::string_view texto) { return !Trim(texto).empty(); }

// Called after the element has been written: an unknown state adds an alert and the element stays
// in the document.
void alertarUF(TGerador& g, std::string_view ID, std::string_view TAG, std::string_view Descricao,
               std::string_view UF)
{
    if (!ValidarUF(UF))
        g.wAlerta(ID, TAG, Descricao, TGerador::kConteudoInvalido);
}

// ---- Totals -----------------------------------------------------------------------------

template <typename Grupo>
struct LinhaTotal {
    std::string_view id;
    std::string_view tag;
    // A pointer to member, so one constant table serves whichever instance of the group is being
    // written.
    Amount Grupo::*valor;
    // 1 marks a required element and 0 an optional one; a row with presenca may have this
    // overruled by what was read.
    int ocorrencias;
    double desde;  // first layout that carries the element
    std::string_view descricao;
    // Null for most rows, which then use ocorrencias as it stands. When set, OcorrenciaLida works
    // out the occurrence from the presence recorded in the group and the row's own value.
    TPresencaLida Grupo::*presenca = nullptr;  // whether a document read stated it
};

// The order of the rows is the order of the elements in the document, so a new row must go in at
// its place in the layout. In layout 2.00 the group begins vBC, vICMS, vBCST; in 3.10 vICMSDeson
// and the three interstate values come before vBCST; vFCP joins them from 4.00.
constexpr LinhaTotal<TICMSTot> kICMSTot[] = {
    {"W03", "vBC", &TICMSTot::vBC, 1, 0, "Valor da BC do ICMS"},
    {"W04", "vICMS", &TICMSTot::vICMS, 1, 0, "Valor do ICMS"},
    {"W04a", "vICMSDeson", &TICMSTot::vICMSDeson, 1, 3.10, "Valor do ICMS Desoneração"},
    {"W04c", "vFCPUFDest", &TICMSTot::vFCPUFDest, 0, 3.10, "Valor do ICMS", &TICMSTot::vFCPUFDestPresenca},
    {"W04e", "vICMSUFDest", &TICMSTot::vICMSUFDest, 0, 3.10, "Valor do ICMS", &TICMSTot::vICMSUFDestPresenca},
    {"W04g", "vICMSUFRemet", &TICMSTot::vICMSUFRemet, 0, 3.10, "Valor do ICMS", &TICMSTot::vICMSUFRemetPresenca},
    {"W04h", "vFCP", &TICMSTot::vFCP, 1, 4.00, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"W05", "vBCST", &TICMSTot::vBCST, 1, 0, "Valor da BC do ICMS ST"},
    {"W06", "vST", &TICMSTot::vST, 1, 0, "Valor TOTAL Icms substituição Tributária"},
    {"W06a", "vFCPST", &TICMSTot::vFCPST, 1, 4.00, "Valor do FCP retido por Substituição Tributária"},
    {"W06b", "vFCPSTRet", &TICMSTot::vFCPSTRet, 1, 4.00, "Valor do FCP retido por Substituição Tributária"},
    {"W07", "vProd", &TICMSTot::vProd, 1, 0, "Valor Total Bruto dos Produtos ou Serviços"},
    {"W08", "vFrete", &TICMSTot::vFrete, 1, 0, "Valor Total do Frete"},
    {"W09", "vSeg", &TICMSTot::vSeg, 1, 0, "Valor Total do Seguro"},
    {"W10", "vDesc", &TICMSTot::vDesc, 1, 0, "Valor do desconto"},
    {"W11", "vII", &TICMSTot::vII, 1, 0, "Valor do Imposto de Importação"},
    {"W12", "vIPI", &TICMSTot::vIPI, 1, 0, "Valor do Imposto sobre Produtos Industrializados"},
    {"W12a", "vIPIDevol", &TICMSTot::vIPIDevol, 1, 4.00, "Valor do IPI Devolvido"},
    {"W13", "vPIS", &TICMSTot::vPIS, 1, 0, "Valor do PIS"},
    {"W14", "vCOFINS", &TICMSTot::vCOFINS, 1, 0, "Valor do COFINS"},
    {"W15", "vOutro", &TICMSTot::vOutro, 1, 0, "Outras Despesas Acessórias"},
    {"W16", "vNF", &TICMSTot::vNF, 1, 0, "Valor Total do DF-e"},
    {"W16a", "vTotTrib", &TICMSTot::vTotTrib, 0, 0, "Valor Aproximado Total de Tributos", &TICMSTot::vTotTribPresenca},
};

// dCompet and cRegTrib stand between these rows and are written by hand.
constexpr LinhaTotal<TISSQNtot> kISSQNtot[] = {
    {"W18", "vServ", &TISSQNtot::vServ, 0, 0,
     "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço"},
    {"W19", "vBC", &TISSQNtot::vBC, 0, 0, "Valor da BC do ICMS"},
    {"W20", "vISS", &TISSQNtot::vISS, 0, 0, "Valor do Imposto sobre Serviço"},
    {"W21", "vPIS", &TISSQNtot::vPIS, 0, 0, "Valor do PIS"},
    {"W22", "vCOFINS", &TISSQNtot::vCOFINS, 0, 0, "Valor do COFINS"},
};
// Kept apart from the first table because dCompet has to be written between the two. These values
// do not take part in the test that opens the group.
constexpr LinhaTotal<TISSQNtot> kISSQNtotDeducoes[] = {
    {"W22b", "vDeducao", &TISSQNtot::vDeducao, 0, 3.10, "Valor da Dedução"},
    {"W22c", "vOutro", &TISSQNtot::vOutro, 0, 3.10, "Valor Outras Deduções"},
    {"W22d", "vDescIncond", &TISSQNtot::vDescIncond, 0, 3.10, "Valor Desconto Incondicionado"},
    {"W22e", "vDescCond", &TISSQNtot::vDescCond, 0, 3.10, "Valor Desconto Condicionado"},
    {"W22f", "vISSRet", &TISSQNtot::vISSRet, 0, 3.10, "Valor Retenção ISS"},
};

// This table serves twice: algumPositivo reads it to decide whether retTrib is written at all, and
// escreverTotais to write it.
constexpr LinhaTotal<TretTrib> kRetTrib[] = {
    {"W24", "vRetPIS", &TretTrib::vRetPIS, 0, 0, "Valor Retido do PIS"},
    {"W25", "vRetCOFINS", &TretTrib::vRetCOFINS, 0, 0, "Valor Retido do COFINS"},
    {"W26", "vRetCSLL", &TretTrib::vRetCSLL, 0, 0, "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO"},
    {"W27", "vBCIRRF", &TretTrib::vBCIRRF, 0, 0, "Base de Cálculo do IRRF"},
    {"W28", "vIRRF", &TretTrib::vIRRF, 0, 0, "Valor do Imposto de Renda Retido na Fonte"},
    {"W29", "vBCRetPrev", &TretTrib::vBCRetPrev, 0, 0, "Base de Cálculo da Retenção da Previdência Social"},
    {"W30", "vRetPrev", &TretTrib::vRetPrev, 0, 0, "Valor da Retenção da Previdência Social"},
};

// Writes one element per row, in table order, skipping rows whose first layout is later than the
// document's. The array is taken by reference so that its length comes from the type and a table
// can grow without a count to update. The caller opens and closes the group.
template <typename Grupo, std::size_t N>
void escreverTotais(TNFeW& w, const Grupo& grupo, const LinhaTotal<Grupo> (&linhas)[N])
{
    const double v = w.versao();
    for (const auto& l : linhas)
        if (v >= l.desde)
            w.Gerador.wCampo(tcDe2, l.id, l.tag, 1, 15,
                             l.presenca ? OcorrenciaLida(grupo.*l.presenca, l.ocorrencias) : l.ocorrencias,
                             grupo.*l.valor, l.descricao);
}

// Tells whether a totals group has anything to show. The layout of the rows is not looked at, so
// the tables passed here should hold rows valid from the first layout, as both present ones do.
template <typename Grupo, std::size_t N>
bool algumPositivo(const Grupo& grupo, const LinhaTotal<Grupo> (&linhas)[N])
{
    for (const auto& l : linhas)
        if (positivo(grupo.*l.valor))
            return true;
    return false;
}

void GerarTotalISSQNtot(TNFeW& w)
{
    const TISSQNtot& t = w.NFe.Total.ISSQNtot;
    // Without a positive service total the whole group is left out, including the date and the
    // deductions that would follow.
    if (!algumPositivo(t, kISSQNtot))
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("ISSQNtot", "W17");
    escreverTotais(w, t, kISSQNtot);
    // The date, the deductions and the tax regime belong to the group only from layout 3.10; an
    // older document ends after vCOFINS.
    if (w.versao() >= 3.10) {
        g.wCampo(tcDat, "W22a", "dCompet", 10, 10, 1, t.dCompet, "Data da Prestação do Serviço");
        escreverTotais(w, t, kISSQNtotDeducoes);
        // Written only when a regime was chosen, as RTISSNenhum stands for none.
        if (t.cRegTrib != RTISSNenhum)
            g.wCampo(tcStr, "W22g", "cRegTrib", 1, 1, 0, RegTribISSQNToStr(t.cRegTrib),
                     "Código do Regime Especial de Tributação");
    }
    g.wGrupo("/ISSQNtot");
}

void GerarTotalretTrib(TNFeW& w)
{
    const TretTrib& t = w.NFe.Total.retTrib;
    // One positive value opens the group, and the rows then decide their own occurrence.
    if (!algumPositivo(t, kRetTrib))
        return;
    w.Gerador.wGrupo("retTrib", "W23");
    escreverTotais(w, t, kRetTrib);
    w.Gerador.wGrupo("/retTrib");
}

// ---- Transport --------------------------------------------------------------------------

void GerarTranspTransporta(TNFeW& w)
{
    const TTransporta& t = w.NFe.Transp.Transporta;
    // Any one of the six fields is enough to open the group, as a carrier may be known by its name
    // alone.
    if (!preenchido(t.CNPJCPF) && !preenchido(t.xNome) && !preenchido(t.IE) && !preenchido(t.xEnder)
        && !preenchido(t.xMun) && !preenchido(t.UF))
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("transporta", "X03");
    // A blank identification is skipped here, so no CNPJ or CPF is attempted for a carrier that
    // gave neither.
    if (preenchido(t.CNPJCPF))
        g.wCampoCNPJCPF("X04", "X05", t.CNPJCPF);
    g.wCampo(tcStr, "X06", "xNome", 1, 60, 0, t.xNome, "Razão Social ou Nome");
    // The word ISENTO has to reach the document as it is, while OnlyNumber would reduce it to
    // nothing. Other registrations lose their punctuation: "123.456.789" is written as
    // "123456789".
    if (Trim(t.IE) != "ISENTO") {
        g.wCampo(tcStr, "X07", "IE", 2, 14, 0, OnlyNumber(t.IE), "Inscrição Estadual");
        // The check is made only on request and needs the state as well, since each state has its
        // own rule for the number. A failure adds an alert and the element stays written.
        if (w.Opcoes.ValidarInscricoes && !t.IE.empty() && !ValidarIE(t.IE, t.UF))
            g.wAlerta("X07", "IE", "Inscrição Estadual", TGerador::kConteudoInvalido);
    } else {
        g.wCampo(tcStr, "X07", "IE", 2, 14, 0, t.IE, "Inscrição Estadual");
    }
    g.wCampo(tcStr, "X08", "xEnder", 1, 60, 0, t.xEnder, "Endereço Completo");
    g.wCampo(tcStr, "X09", "xMun", 1, 60, 0, t.xMun, "Nome do Município");
    // The state is optional for the carrier, so it is validated only when given; a blank one must
    // not raise an alert.
    if (preenchido(t.UF)) {
        g.wCampo(tcStr, "X10", "UF", 1, 2, 0, t.UF, "Sigla da UF");
        alertarUF(g, "X10", "UF", "Sigla da UF", t.UF);
    }
    g.wGrupo("/transporta");
}

void GerarTranspRetTransp(TNFeW& w)
{
    const TretTransp& r = w.NFe.Transp.retTransp;
    // Any amount, a CFOP or a municipality code opens the group. Once open, all six elements are
    // written as required, the zero amounts included.
    if (!positivo(r.vServ) && !positivo(r.vBCRet) && !positivo(r.pICMSRet) && !positivo(r.vICMSRet)
        && !preenchido(r.CFOP) && r.cMunFG <= 0)
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("retTransp", "X11");
    g.wCampo(tcDe2, "X12", "vServ", 1, 15, 1, r.vServ,
             "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    g.wCampo(tcDe2, "X13", "vBCRet", 1, 15, 1, r.vBCRet, "BC da Retenção do ICMS");
    g.wCampo(tcDe2, "X14", "pICMSRet", 1, 5, 1, r.pICMSRet, "Alíquota da Retenção");
    g.wCampo(tcDe2, "X15", "vICMSRet", 1, 15, 1, r.vICMSRet, "Valor do ICMS Retido");
    // Punctuation is removed to fit the four characters: "5.353" becomes "5353".
    g.wCampo(tcEsp, "X16", "CFOP", 4, 4, 1, OnlyNumber(r.CFOP), "CFOP");
    g.wCampo(tcStr, "X17", "cMunFG", 7, 7, 1, std::to_string(r.cMunFG), "Código do Município FG");
    // Reached also when another value opened the group and no municipality was given, so the code
    // is checked in every case.
    if (!ValidarMunicipio(r.cMunFG))
        g.wAlerta("X17", "cMunFG", "Código do Município FG", TGerador::kConteudoInvalido);
    g.wGrupo("/retTransp");
}

// veicTransp and each reboque.
void escreverVeiculo(TNFeW& w, const TVeiculo& v, std::string_view grupo, std::string_view id,
                     std::string_view idPlaca, std::string_view idUF, std::string_view idRNTC)
{
    // The record ids come from the caller because the vehicle and the trailers share their
    // elements but not their ids. Unlike the carrier's, the state is required here and is checked
    // even when blank.
    TGerador& g = w.Gerador;
    g.wGrupo(grupo, id);
    g.wCampo(tcStr, idPlaca, "placa", 6, 7, 1, v.placa, "Placa do Veículo");
    g.wCampo(tcStr, idUF, "UF", 2, 2, 1, v.UF, "Sigla da UF");
    alertarUF(g, idUF, "UF", "Sigla da UF", v.UF);
    g.wCampo(tcStr, idRNTC, "RNTC", 1, 20, 0, v.RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
    // The closing name is built from the same argument as the opening one, so the two cannot
    // differ.
    g.wGrupo("/" + std::string(grupo));
}

void GerarTranspVeicTransp(TNFeW& w)
{
    const TveicTransp& v = w.NFe.Transp.veicTransp;
    // Any of the three fields opens the group, and escreverVeiculo then treats placa and UF as
    // required.
    if (preenchido(v.placa) || preenchido(v.UF) || preenchido(v.RNTC))
        escreverVeiculo(w, v, "veicTransp", "X18", "X19", "X20", "X21");
}

void GerarTranspReboque(TNFeW& w)
{
    const TreboqueCollection& reboques = w.NFe.Transp.Reboque;
    // Going over five adds an alert but drops nothing: a sixth trailer is still written by the
    // loop.
    w.AlertarOcorrencias("X22", "reboque", "Reboque", reboques.Count(), 5);
    for (int i = 0; i < reboques.Count(); ++i)
        escreverVeiculo(w, reboques[i], "reboque", "X22", "X23", "X24", "X25");
}

void GerarTranspVolLacres(TNFeW& w, int i)
{
    // The index must be that of an existing volume; GerarTranspVol passes its own loop counter.
    // Each seal gets a lacres group to itself, and a volume without seals gets none.
    const TLacresCollection& lacres = w.NFe.Transp.Vol[i].Lacres;
    for (int j = 0; j < lacres.Count(); ++j) {
        w.Gerador.wGrupo("lacres", "X33");
        w.Gerador.wCampo(tcStr, "X34", "nLacre", 1, 60, 1, lacres[j].nLacre, "Número dos Lacres");
        w.Gerador.wGrupo("/lacres");
    }
}

void GerarTranspVol(TNFeW& w)
{
    TGerador& g = w.Gerador;
    const TVolCollection& volumes = w.NFe.Transp.Vol;
    // Every volume in the list gets its group, whatever its fields hold; only qVol is required in
    // it.
    for (int i = 0; i < volumes.Count(); ++i) {
        const TVolCollectionItem& vol = volumes[i];
        g.wGrupo("vol", "X26");
        g.wCampo(tcInt, "X27", "qVol", 1, 15, 1, vol.qVol, "Quantidade de volumes transportados");
        g.wCampo(tcStr, "X28", "esp", 1, 60, 0, vol.esp, "Espécie dos volumes transportados");
        g.wCampo(tcStr, "X29", "marca", 1, 60, 0, vol.marca, "Marca dos volumes transportados");
        g.wCampo(tcStr, "X30", "nVol", 1, 60, 0, vol.nVol, "Numeração dos volumes transportados");
        g.wCampo(tcDe3, "X31", "pesoL", 1, 15, 0, vol.pesoL, "Peso Líquido (em kg)");
        g.wCampo(tcDe3, "X32", "pesoB", 1, 15, 0, vol.pesoB, "Peso Bruto (em kg)");
        // The seals are part of their volume, so they are written before its group is closed.
        GerarTranspVolLacres(w, i);
        g.wGrupo("/vol");
    }
}

// ---- Billing ----------------------------------------------------------------------------

bool fatPreenchida(const TFat& f)
{
    // GerarCobr and GerarCobrFat both use this test, so the outer group and the invoice group
    // agree on whether there is an invoice.
    return preenchido(f.nFat) || positivo(f.vOrig) || positivo(f.vDesc) || positivo(f.vLiq);
}

void GerarCobrFat(TNFeW& w)
{
    const TFat& f = w.NFe.Cobr.Fat;
    // Needed although GerarCobr has tested already: duplicates alone open cobr, and then no fat
    // group may appear.
    if (!fatPreenchida(f))
        return;
    // The three amounts are required only from layout 4.00 and only while the option is on. With
    // vOrig 100 and vDesc 0, vDesc is a required element in 4.00 and an optional one in 3.10.
    const int occ = w.Opcoes.CamposFatObrigatorios && w.versao() >= 4.00 ? 1 : 0;
    TGerador& g = w.Gerador;
    g.wGrupo("fat", "Y02");
    // an optional text left empty is left out: the schema refuses an empty element
    g.wCampo(tcStr, "Y03", "nFat", 1, 60, 0, f.nFat, "Número da fatura");
    g.wCampo(tcDe2, "Y04", "vOrig", 1, 15, occ, f.vOrig, "Valor Original da Fatura");
    g.wCampo(tcDe2, "Y05", "vDesc", 1, 15, occ, f.vDesc, "Valor do desconto");
    g.wCampo(tcDe2, "Y06", "vLiq", 1, 15, occ, f.vLiq, "Valor Líquido da Fatura");
    g.wGrupo("/fat");
}

void GerarCobrDup(TNFeW& w)
{
    const TDupCollection& dups = w.NFe.Cobr.Dup;
    TGerador& g = w.Gerador;
    for (int i = 0; i < dups.Count(); ++i) {
        g.wGrupo("dup", "Y07");
        // optional in every layout: written only when given
        g.wCampo(tcStr, "Y08", "nDup", 1, 60, 0, dups[i].nDup, "Número da duplicata");
        g.wCampo(tcDat, "Y09", "dVenc", 10, 10, 0, dups[i].dVenc, "Data de vencimento");
        g.wCampo(tcDe2, "Y10", "vDup", 1, 15, 1, dups[i].vDup, "Valor da duplicata");
        g.wGrupo("/dup");
    }
    // The count is checked once, after the loop; duplicates beyond 120 are written and lead to a
    // single alert.
    w.AlertarOcorrencias("Y07", "dup", "Numero do item", dups.Count(), 120);
}

// ---- Payments ---------------------------------------------------------------------------

void escreverPagamento(TNFeW& w, const TpagCollectionItem& p)
{
    // Writes the content of one payment and leaves the surrounding group to Gerarpag, which names
    // it detPag or pag according to the layout.
    TGerador& g = w.Gerador;
    g.wCampo(tcStr, "YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de Pagamento");
    // The free description of the payment exists only from layout 4.00.
    if (w.versao() >= 4.00)
        g.wCampo(tcStr, "YA02a", "xPag", 2, 60, 0, p.xPag, "Descrição do Meio de Pagamento");
    g.wCampo(tcDe2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento");
    const bool cartao = p.tPag == fpCartaoCredito || p.tPag == fpCartaoDebito;
    // The card group is for credit and debit cards, and only when the acquirer's CNPJ or the type
    // of integration was given; other payments end here.
    if (!cartao || (p.CNPJ.empty() && p.tpIntegra == tiNaoInformado))
        return;
    g.wGrupo("card", "YA04");
    g.IDNivel = w.versao() >= 4.00 ? "YA01A" : "YA01";  // the card's values are on its payment's record
    g.wCampo(tcStr, "YA04a", "tpIntegra", 1, 1, 1, tpIntegraToStr(p.tpIntegra), "Tipo de Integração para pagamento");
    // Brand and authorisation number go with the acquirer's CNPJ. A debit payment with tpIntegra
    // set but no CNPJ gets a card group holding tpIntegra alone.
    if (!p.CNPJ.empty()) {
        g.wCampo(tcStr, "YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ(MF)");
        g.wCampo(tcStr, "YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand), "Bandeira da Operadora de Cartão");
        g.wCampo(tcStr, "YA07", "cAut", 1, 20, 0, p.cAut, "Número da Autorização");
    }
    g.wGrupo("/card");
}

// ---- Additional information -------------------------------------------------------------

// An observation field: the field name goes into the opening tag as the xCampo attribute,
// escaped so that no value can break the document's markup.
template <typename Lista>
void escreverObservacoes(TNFeW& w, const Lista& lista, std::string_view grupo, std::string_view id,
                         std::string_view idCampo, std::string_view idTexto, std::string_view descricao,
                         bool aparar)
{
    TGerador& g = w.Gerador;
    // More than ten observations raise an alert, and all of them are still written.
    w.AlertarOcorrencias(id, grupo, descricao, lista.Count(), 10);
    for (int i = 0; i < lista.Count(); ++i) {
        // The caller decides whether surrounding blanks are removed from the name: GerarInfAdic
        // asks for it for obsFisco and not for obsCont.
        const std::string xCampo = aparar ? Trim(lista[i].xCampo) : lista[i].xCampo;
        // Appended in place: GCC 12 warns falsely (-Warray-bounds) on a chain of temporaries here.
        std::string abertura(grupo);
        abertura.append(" xCampo=\"").append(EscaparTextoXML(xCampo)).append("\"");
        g.wGrupo(abertura, id);
        // The length is measured without surrounding blanks even when the name is written with
        // them. A size of 20 passes, 21 raises the too-long alert and 0 the no-value alert.
        const std::size_t tamanho = Trim(lista[i].xCampo).size();
        if (tamanho > 20)
            g.wAlerta(idCampo, "xCampo", "Identificação do Campo", TGerador::kTamanhoMaior);
        else if (tamanho == 0)
            g.wAlerta(idCampo, "xCampo", "Identificação do Campo", TGerador::kNenhumValor);
        g.wCampo(tcStr, idTexto, "xTexto", 1, 60, 1, lista[i].xTexto, "Conteúdo do Campo");
        // The closing tag carries the group name only; the opening text cannot be reused because
        // it holds the attribute.
        std::string fecho("/");
        fecho.append(grupo);
        g.wGrupo(fecho);
    }
}

void GerarInfAdicProcRef(TNFeW& w)
{
    TGerador& g = w.Gerador;
    const TprocRefCollection& refs = w.NFe.InfAdic.procRef;
    // An empty list writes nothing, so GerarInfAdic can call this without testing first.
    for (int i = 0; i < refs.Count(); ++i) {
        g.wGrupo("procRef", "Z10");
        g.wCampo(tcStr, "Z11", "nProc", 1, 60, 1, refs[i].nProc, "Identificador do processo ou ato concessório");
        g.wCampo(tcStr, "Z12", "indProc", 1, 1, 1, indProcToStr(refs[i].indProc), "Indicador da origem do processo");
        g.wGrupo("/procRef");
    }
}

// ---- Sugar cane -------------------------------------------------------------------------

void GerarforDia(TNFeW& w)
{
    const TForDiaCollection& dias = w.NFe.cana.fordia;
    // One group per day of the month, hence the limit of 31; days beyond it raise an alert and are
    // still written.
    w.AlertarOcorrencias("ZC04", "forDia", "Grupo de Fornecimento diário de cana", dias.Count(), 31);
    for (int i = 0; i < dias.Count(); ++i) {
        // The day goes into the opening tag as an attribute. It is a number turned to text, so it
        // needs no escaping, unlike xCampo in the observations.
        w.Gerador.wGrupo("forDia dia=\"" + std::to_string(dias[i].dia) + "\"", "ZC04");
        w.Gerador.wCampo(tcDe10, "ZC06", "qtde", 11, 21, 1, dias[i].qtde, "Quantidade");
        w.Gerador.wGrupo("/forDia");
    }
}

void GerarDeduc(TNFeW& w)
{
    const TDeducCollection& deducoes = w.NFe.cana.deduc;
    // The alert is for more than ten deductions; the loop writes them all.
    w.AlertarOcorrencias("ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições", deducoes.Count(), 10);
    for (int i = 0; i < deducoes.Count(); ++i) {
        w.Gerador.wGrupo("deduc", "ZC10");
        w.Gerador.wCampo(tcStr, "ZC11", "xDed", 1, 60, 1, deducoes[i].xDed, "Descrição da Dedução");
        w.Gerador.wCampo(tcDe2, "ZC12", "vDed", 1, 15, 1, deducoes[i].vDed, "Valor da Dedução");
        w.Gerador.wGrupo("/deduc");
    }
}

}  // namespace

// ICMSTot is written for every document, even with all totals at zero, while the service and
// withholding groups decide for themselves whether they appear. The order of the calls is the
// order of the groups in the document.
void GerarTotal(TNFeW& w)
{
    TGerador& g = w.Gerador;
    g.wGrupo("total", "W01");
    g.wGrupo("ICMSTot", "W02");
    escreverTotais(w, w.NFe.Total.ICMSTot, kICMSTot);
    g.wGrupo("/ICMSTot");
    GerarTotalISSQNtot(w);
    GerarTotalretTrib(w);
    g.wGrupo("/total");
}

// The group and modFrete are present in every document; the inner writers leave out their own
// groups when there is nothing to write. The calls follow the element order of the layout, which
// is why vagao and balsa stand between the trailers and the volumes.
void GerarTransp(TNFeW& w)
{
    const TTransp& t = w.NFe.Transp;
    TGerador& g = w.Gerador;
    g.wGrupo("transp", "X01");
    g.wCampo(tcStr, "X02", "modFrete", 1, 1, 1, modFreteToStr(t.modFrete), "Modalidade do Frete");
    GerarTranspTransporta(w);
    GerarTranspRetTransp(w);
    GerarTranspVeicTransp(w);
    GerarTranspReboque(w);
    g.wCampo(tcStr, "X25a", "vagao", 1, 20, 0, t.vagao, "Identificação do vagão");
    g.wCampo(tcStr, "X25b", "balsa", 1, 20, 0, t.balsa, "Identificação da balsa");
    GerarTranspVol(w);
    g.wGrupo("/transp");
}

void GerarCobr(TNFeW& w)
{
    const TCobr& c = w.NFe.Cobr;
    // Tested before the group is opened, because the inner writers may both write nothing and
    // would leave an empty cobr behind.
    if (!fatPreenchida(c.Fat) && c.Dup.Count() == 0)
        return;
    w.Gerador.wGrupo("cobr", "Y01");
    GerarCobrFat(w);
    GerarCobrDup(w);
    w.Gerador.wGrupo("/cobr");
}

// From layout 4.00 a single pag group holds one detPag for each payment and then the change;
// earlier layouts repeat pag itself. Two payments give one pag with two detPag in 4.00, and two
// pag in 3.10. An empty list still writes the pag group in 4.00 and nothing before it.
void Gerarpag(TNFeW& w)
{
    TGerador& g = w.Gerador;
    const TpagCollection& pag = w.NFe.pag;
    if (w.versao() >= 4.00) {
        g.wGrupo("pag", "YA01");
        for (int i = 0; i < pag.Count(); ++i) {
            g.wGrupo("detPag", "YA01a");
            g.wCampo(tcStr, "YA01b", "indPag", 1, 1, 0, IndpagToStr(pag[i].indPag), "Indicador da forma de pagamento");
            escreverPagamento(w, pag[i]);
            g.wGrupo("/detPag");
        }
        if (!pag.vTroco.isZero())
            g.IDNivel = "YA01";  // the change goes on the payments' record
        // Optional by default; the presence recorded when a document was read can change that
        // through OcorrenciaLida.
        g.wCampo(tcDe2, "YA09", "vTroco", 1, 15, OcorrenciaLida(pag.vTrocoPresenca, 0), pag.vTroco,
                 "Valor do Pagamento");
        g.wGrupo("/pag");
    } else {
        for (int i = 0; i < pag.Count(); ++i) {
            g.wGrupo("pag", "YA01");
            escreverPagamento(w, pag[i]);
            g.wGrupo("/pag");
        }
    }
    // Counts payments and not groups, so the limit of 100 applies alike to detPag in 4.00 and to
    // the repeated pag before it.
    w.AlertarOcorrencias("YA01", "pag", "", pag.Count(), 100);
}

void GerarInfAdic(TNFeW& w)
{
    const TInfAdic& a = w.NFe.InfAdic;
    // Either text, an observation or a referenced process is enough to open the group; blank texts
    // with three empty lists leave it out.
    if (!preenchido(a.infAdFisco) && !preenchido(a.infCpl) && a.obsCont.Count() == 0 && a.obsFisco.Count() == 0
        && a.procRef.Count() == 0)
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("infAdic", "Z01");
    g.wCampo(tcStr, "Z02", "infAdFisco", 1, 2000, 0, a.infAdFisco, "Informações adicionais de interesse do Fisco");
    g.wCampo(tcStr, "Z03", "infCpl", 1, 5000, 0, a.infCpl, "Informações complementares de interesse do contribuinte");
    escreverObservacoes(w, a.obsCont, "obsCont", "Z04", "Z05", "Z06", "Observações de interesse do contribuite",
                        false);
    escreverObservacoes(w, a.obsFisco, "obsFisco", "Z07", "Z08", "Z09", "Observações de interesse do fisco", true);
    GerarInfAdicProcRef(w);
    g.wGrupo("/infAdic");
}

void GerarExporta(TNFeW& w)
{
    const TExporta& x = w.NFe.exporta;
    TGerador& g = w.Gerador;
    constexpr std::string_view descUF = "Sigla da UF onde ocorrerá o embarque dos produtos";
    constexpr std::string_view descLocal = "Local onde ocorrerá o embarque dos produtos";
    // The layouts differ in element names and also in the tree fields they read: UFembarq and
    // xLocEmbarq before 3.10, UFSaidaPais and xLocExporta from then on. Values set only in the
    // other pair are not written.
    if (w.versao() < 3.10) {
        // The trimmed texts are joined so that one test covers both: the group is left out only
        // when state and place are both blank.
        if ((Trim(x.UFembarq) + Trim(x.xLocEmbarq)).empty())
            return;
        g.wGrupo("exporta", "ZA01");
        g.wCampo(tcStr, "ZA02", "UFEmbarq", 2, 2, 1, x.UFembarq, descUF);
        alertarUF(g, "ZA02", "UFEmbarq", descUF, x.UFembarq);
        g.wCampo(tcStr, "ZA03", "xLocEmbarq", 1, 60, 1, x.xLocEmbarq, descLocal);
    } else {
        // xLocDespacho is not part of the test, so a place of dispatch alone does not open the
        // group.
        if ((Trim(x.UFSaidaPais) + Trim(x.xLocExporta)).empty())
            return;
        g.wGrupo("exporta", "ZA01");
        g.wCampo(tcStr, "ZA02", "UFSaidaPais", 2, 2, 1, x.UFSaidaPais, descUF);
        alertarUF(g, "ZA02", "UFSaidaPais", descUF, x.UFSaidaPais);
        g.wCampo(tcStr, "ZA03", "xLocExporta", 1, 60, 1, x.xLocExporta, descLocal);
        g.wCampo(tcStr, "ZA04", "xLocDespacho", 1, 60, 0, x.xLocDespacho, "Local de Despacho");
    }
    g.wGrupo("/exporta");
}

void GerarCompra(TNFeW& w)
{
    const TCompra& c = w.NFe.compra;
    // The group appears when at least one of the three references has text, and each is then
    // optional by itself.
    if ((Trim(c.xNEmp) + Trim(c.xPed) + Trim(c.xCont)).empty())
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("compra", "ZB01");
    g.wCampo(tcStr, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho");
    g.wCampo(tcStr, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido");
    g.wCampo(tcStr, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato");
    g.wGrupo("/compra");
}

void GerarCana(TNFeW& w)
{
    const TCana& c = w.NFe.cana;
    // The quantities and amounts are not looked at: without a harvest, a reference month, a day or
    // a deduction, totals alone write no group.
    if (!preenchido(c.safra) && !preenchido(c.ref) && c.fordia.Count() == 0 && c.deduc.Count() == 0)
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("cana", "ZC01");
    g.wCampo(tcStr, "ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra");
    g.wCampo(tcStr, "ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência");
    // The days come before the monthly quantities and the deductions before the final amounts, so
    // these calls must stay where they are among the fields.
    GerarforDia(w);
    g.IDNivel = "ZC01";  // the cane's record goes on after its days and deductions
    g.wCampo(tcDe10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes, "Quantidade Total do Mês");
    g.wCampo(tcDe10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt, "Quantidade Total Anterior");
    g.wCampo(tcDe10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer, "Quantidade Total Geral");
    GerarDeduc(w);
    // Set a second time because GerarDeduc has opened groups with a level of their own since the
    // last assignment.
    g.IDNivel = "ZC01";
    g.wCampo(tcDe2, "ZC13", "vFor", 1, 15, 1, c.vFor, "Valor dos Fornecimentos");
    g.wCampo(tcDe2, "ZC14", "vTotDed", 1, 15, 1, c.vTotDed, "Valor Total da Dedução");
    g.wCampo(tcDe2, "ZC15", "vLiqFor", 1, 15, 1, c.vLiqFor, "Valor Líquido dos Fornecimentos");
    g.wGrupo("/cana");
}

void GerarinfRespTec(TNFeW& w)
{
    const TinfRespTec& r = w.NFe.infRespTec;
    // The CNPJ decides alone: without it the contact data is ignored, and with it every contact
    // field is required.
    if (r.CNPJ.empty())
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("infRespTec", "#081");
    g.wCampoCNPJ("#082", r.CNPJ, 1058, true);
    g.wCampo(tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome do Contato");
    g.wCampo(tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de Email");
    g.wCampo(tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone");
    // The identifier and the hash are written as a pair or not at all, so both the number and the
    // code must be configured.
    if (w.IdCSRT != 0 && !w.CSRT.empty()) {
        // The number is padded to the two characters required: 1 is written as "01".
        g.wCampo(tcInt, "#086", "idCSRT", 2, 2, 1, IntToStrZero(w.IdCSRT, 2),
                 "Identificador CSRT - Código de Segurança do Responsável Técnico");
        // The hash depends on the document's access key, so w.ChaveNFe must already hold this
        // document's key when the group is written.
        g.wCampo(tcStr, "#087", "hashCSRT", 28, 28, 1, CalcularHashCSRT(w.CSRT, w.ChaveNFe),
                 "Hash do CSRT - Código de Segurança do Responsável Técnico");
    }
    g.wGrupo("/infRespTec");
}

}  // namespace qvx
