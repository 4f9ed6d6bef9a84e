// The item's tax frame and its groups other than ICMS. PIS and COFINS (and their substitution
// groups) differ only in names and IDs, so each pair is one writer over a table of names.

#include "fiscal/nfe/xml/impostos_item.h"

#include <stdexcept>
#include <string>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/validadores.h"
#include "fiscal/nfe/xml/grupo_icms.h"

namespace qvx {
namespace {

// ---- PIS and COFINS ---------------------------------------------------------------------

// A contribution's values, read from PIS or COFINS.
struct Contribuicao {
    std::string cst;
    // Serves as index into subgrupos and idsSubgrupos and also picks the form of the body, so a
    // new range needs changes in faixaDoCST, in both name tables and in escreverContribuicao.
    int faixa;  // 0: Aliq (01, 02), 1: Qtde (03), 2: NT (04 to 09), 3: Outr (49 to 99)
    // Matters only when the document is not an NF-e and all five amounts are zero; in other cases
    // the group is written whatever this says.
    bool semGrupoNaNFCe;  // not one of the CSTs that an NFC-e always carries
    // vBC and aliquota are the percentage pair, qBCProd and vAliqProd the per-unit pair; valor is
    // the resulting tax in either form.
    Amount vBC, aliquota, valor, qBCProd, vAliqProd;
};

// Holds what differs between PIS and COFINS for the two writers below. The tables fill it by
// position and it consists of string_view alone, so a member inserted or moved here shifts the
// later texts without a compile error.
struct NomesContribuicao {
    std::string_view grupo, id;          // PIS Q01
    std::string_view subgrupos[4];       // PISAliq, PISQtde, PISNT, PISOutr
    std::string_view idsSubgrupos[4];    // Q02 to Q05
    // idValor stands last here, though not by ID in both tables: Q09 lies between the two pairs of
    // PIS, while S11 follows both pairs of COFINS.
    std::string_view idCST, idBC, idAliq, idQtd, idVAliq, idValor;
    std::string_view tagAliq, tagValor;  // pPIS, vPIS
    std::string_view descAliq, descValor;
    std::string_view alertaConflito;
    std::string_view descConflito;
    // The substitution group.
    std::string_view grupoST, idST, idSTBC, idSTAliq, idSTQtd, idSTVAliq, idSTValor, descConflitoST;
};

constexpr NomesContribuicao kPIS{
    "PIS", "Q01", {"PISAliq", "PISQtde", "PISNT", "PISOutr"}, {"Q02", "Q03", "Q04", "Q05"},
    "Q06", "Q07", "Q08", "Q10", "Q11", "Q09", "pPIS", "vPIS",
    "Alíquota do PIS (em percentual)", "Valor do PIS",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
    "Grupo PIS outras operações",
    "PISST", "R01", "R02", "R03", "R04", "R05", "R06", "Grupo PIS outras operações",
};

constexpr NomesContribuicao kCOFINS{
    "COFINS", "S01", {"COFINSAliq", "COFINSQtde", "COFINSNT", "COFINSOutr"}, {"S02", "S03", "S04", "S05"},
    "S06", "S07", "S08", "S09", "S10", "S11", "pCOFINS", "vCOFINS",
    "Alíquota da COFINS (em percentual)", "Valor do COFINS",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
    "Grupo PIS outras operações",
    "COFINSST", "T01", "T02", "T03", "T04", "T05", "T06", "Grupo de COFINS Substituição Tributária",
};

// Compares enumerators, so it needs the CST enums declared in the order of their codes. With c03 =
// pis03 and c09 = pis09, CST 01 gives 0, 03 gives 1, 07 gives 2 and 49 gives 3.
template <typename CST>
int faixaDoCST(CST cst, CST c03, CST c09)
{
    if (cst < c03)
        return 0;
    if (cst == c03)
        return 1;
    return cst <= c09 ? 2 : 3;
}

// Brings PIS into the common form, so that escreverContribuicao need not know which tax it writes.
// The overload for COFINS mirrors it.
Contribuicao contribuicao(const TPIS& p)
{
    // CSTs 01 to 03 and those strictly between 49 and 99 stay out of this list: with zero amounts
    // they give no group in an NFC-e.
    const bool sempreNaNFCe = (p.CST >= pis04 && p.CST <= pis09) || p.CST == pis49 || p.CST == pis99;
    // Filled by position: valor comes after the percentage pair and before the per-unit pair. The
    // five amounts share one type, so a swap would still compile.
    return {CSTPISToStr(p.CST), faixaDoCST(p.CST, pis03, pis09), !sempreNaNFCe, p.vBC, p.pPIS, p.vPIS,
            p.qBCProd, p.vAliqProd};
}

Contribuicao contribuicao(const TCOFINS& c)
{
    const bool sempreNaNFCe = (c.CST >= cof04 && c.CST <= cof09) || c.CST == cof49 || c.CST == cof99;
    return {CSTCOFINSToStr(c.CST), faixaDoCST(c.CST, cof03, cof09), !sempreNaNFCe, c.vBC, c.pCOFINS, c.vCOFINS,
            c.qBCProd, c.vAliqProd};
}

// The CST chooses the subgroup; the amounts choose the form only in range 3. With CST 01 and just
// qBCProd filled, for example, vBC and the rate are still written, as zeros, and the quantity is
// not.
void escreverContribuicao(TNFeW& w, const NomesContribuicao& n, const Contribuicao& c)
{
    const bool tudoZero = c.vBC.isZero() && c.aliquota.isZero() && c.valor.isZero() && c.qBCProd.isZero()
                          && c.vAliqProd.isZero();
    // An NFC-e item with CST 01 and zero amounts gets no group here, while CST 07 with the same
    // zeros gets its group with the CST.
    if (!w.ehNFe() && tudoZero && c.semGrupoNaNFCe)
        return;
    TGerador& g = w.Gerador;
    // The sum stands for "either one is filled": a zero base with a rate of 1.65 gives 1.65 and
    // counts. This relies on neither amount being negative, as 5 and -5 would cancel out.
    const bool adValorem = positivo(c.vBC + c.aliquota);
    const bool porUnidade = positivo(c.qBCProd + c.vAliqProd);
    const auto cst = [&] { g.wCampo(tcStr, n.idCST, "CST", 2, 2, 1, c.cst, "Código da situação tributária"); };
    const auto formaAdValorem = [&] {
        g.wCampo(tcDe2, n.idBC, "vBC", 1, 15, 1, c.vBC, "Valor da BC do ICMS");
        w.wTaxa(n.idAliq, n.tagAliq, 1, c.aliquota, n.descAliq);
    };
    const auto formaPorUnidade = [&] {
        g.wCampo(tcDe4, n.idQtd, "qBCProd", 1, 16, 1, c.qBCProd, "BC da CIDE");
        g.wCampo(tcDe4, n.idVAliq, "vAliqProd", 1, 15, 1, c.vAliqProd, "Valor da alíquota (em reais)");
    };
    const auto valor = [&] { g.wCampo(tcDe2, n.idValor, n.tagValor, 1, 15, 1, c.valor, n.descValor); };

    const auto f = static_cast<std::size_t>(c.faixa);
    g.wGrupo(n.grupo, n.id);
    // Only range 3 leaves the form open, so only there can the pairs clash. With vBC 100, rate
    // 1.65, qBCProd 2 and vAliqProd 0.50 both sums are positive: the alert is raised, and the
    // branch below then writes the per-unit pair.
    if (c.faixa == 3 && adValorem && porUnidade)
        g.wAlerta(n.idsSubgrupos[3], n.subgrupos[3], n.descConflito, n.alertaConflito);
    g.wGrupo(n.subgrupos[f], n.idsSubgrupos[f]);
    cst();
    // Range 3 with neither pair filled also lands here and writes a zero base and rate. Range 2
    // takes neither branch, so its subgroup holds the CST alone.
    if (c.faixa == 0 || (c.faixa == 3 && !porUnidade)) {
        formaAdValorem();
        valor();
    } else if (c.faixa == 1 || c.faixa == 3) {
        formaPorUnidade();
        valor();
    }
    // A leading slash closes a group, the inner one first. The copy into std::string is needed
    // because a string_view cannot be appended to a literal with +.
    g.wGrupo("/" + std::string(n.subgrupos[f]));
    g.wGrupo("/" + std::string(n.grupo));
}

// One substitution group per form that is filled; both when both are, after the alert.
void escreverContribuicaoST(TNFeW& w, const NomesContribuicao& n, Amount vBC, Amount aliquota,
                            Amount qBCProd, Amount vAliqProd, Amount valor)
{
    // An item without substitution gets no group at all: unlike the item's own contribution, there
    // is no CST here that could ask for a group of zeros.
    if (!positivo(vBC) && !positivo(aliquota) && !positivo(qBCProd) && !positivo(vAliqProd) && !positivo(valor))
        return;
    TGerador& g = w.Gerador;
    const bool adValorem = positivo(vBC + aliquota);
    const bool porUnidade = positivo(qBCProd + vAliqProd);
    // Neither pair gives way to the other here, unlike in escreverContribuicao: both blocks below
    // run, and each closes its group with the same valor.
    if (adValorem && porUnidade)
        g.wAlerta(n.idST, n.grupoST, n.descConflitoST, n.alertaConflito);
    const auto fechar = [&] {
        g.wCampo(tcDe2, n.idSTValor, n.tagValor, 1, 15, 1, valor, n.descValor);
        g.wGrupo("/" + std::string(n.grupoST));
    };
    if (adValorem) {
        g.wGrupo(n.grupoST, n.idST);
        g.wCampo(tcDe2, n.idSTBC, "vBC", 1, 15, 1, vBC, "Valor da BC do ICMS");
        w.wTaxa(n.idSTAliq, n.tagAliq, 1, aliquota, n.descAliq);
        fechar();
    }
    if (porUnidade) {
        g.wGrupo(n.grupoST, n.idST);
        g.wCampo(tcDe4, n.idSTQtd, "qBCProd", 1, 16, 1, qBCProd, "BC da CIDE");
        g.wCampo(tcDe4, n.idSTVAliq, "vAliqProd", 1, 15, 1, vAliqProd, "Valor da alíquota (em reais)");
        fechar();
    }
}

// These four codes carry amounts, in IPITrib; any other code goes into IPINT with its CST alone.
bool ipiTributado(TpcnCstIpi cst) { return cst == ipi00 || cst == ipi49 || cst == ipi50 || cst == ipi99; }

bool itemDeServico(const TNFeW& w, const TISSQN& issqn)
{
    // cSitTrib marks a service in any version. Above 3.00, where the ISSQN writer no longer writes
    // cSitTrib, a filled cListServ is enough.
    return issqn.cSitTrib != ISSQNcSitTribVazio || (w.versao() > 3.00 && !issqn.cListServ.empty());
}

}  // namespace

// The calls run in the order of the groups in the XML, which the NF-e schema fixes, so they can't
// be rearranged. The group writers check for themselves whether there is anything to write, except
// the one for ICMSUFDest.
void GerarDetImposto(TNFeW& w, int i)
{
    const TImposto& imposto = w.NFe.Det[i].Imposto;
    TGerador& g = w.Gerador;
    g.wGrupo("imposto", "M01");
    g.wCampo(tcDe2, "M02", "vTotTrib", 1, 15, OcorrenciaLida(imposto.vTotTribPresenca, 0), imposto.vTotTrib,
             "Valor Aproximado Total de Tributos");
    if (itemDeServico(w, imposto.ISSQN)) {
        // For a service, ISSQN takes the place of ICMS and II. IPI may stand beside it from 3.00
        // on, and then precedes it.
        if (w.versao() >= 3.00)
            GerarDetImpostoIPI(w, i);
        GerarDetImpostoISSQN(w, i);
    } else {
        GerarDetImpostoICMS(w, i);
        GerarDetImpostoIPI(w, i);
        GerarDetImpostoII(w, i);
    }
    GerarDetImpostoPIS(w, i);
    GerarDetImpostoPISST(w, i);
    GerarDetImpostoCOFINS(w, i);
    GerarDetImpostoCOFINSST(w, i);
    // GerarDetImpostoICMSUFDest has no check of its own, so this percentage decides: at 0 the
    // group is left out even when its other amounts are filled.
    if (positivo(imposto.ICMSUFDest.pICMSInterPart))
        GerarDetImpostoICMSUFDest(w, i);
    g.wGrupo("/imposto");
}

void GerarDetImpostoIPI(TNFeW& w, int i)
{
    if (!w.ehNFe())
        return;
    // A non-const reference, because an empty cEnq is filled in the document itself further down.
    TIPI& ipi = w.NFe.Det[i].Imposto.IPI;
    const bool tributado = ipiTributado(ipi.CST);
    if (!tributado && !w.Opcoes.GerarTagIPIparaNaoTributado)
        return;
    // Recognises an IPI that holds nothing but CST 00. This has to run before cEnq gets its
    // default; afterwards cEnq would not be empty, and an untouched item would get an IPI group of
    // zeros.
    const bool intocado = ipi.cEnq.empty() && ipi.CST == ipi00 && ipi.vBC.isZero() && ipi.qUnid.isZero()
                          && ipi.vUnid.isZero() && ipi.pIPI.isZero() && ipi.vIPI.isZero();
    if (intocado)
        return;

    TGerador& g = w.Gerador;
    g.wGrupo("IPI", "O01");
    if (w.versao() < 4.00)
        g.wCampo(tcStr, "O02", "clEnq", 1, 5, 0, ipi.clEnq, "Classe de enquadramento do IPI para Cigarros e Bebidas");
    g.wCampo(tcStr, "O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd,
             "CNPJ do produtor da mercadoria, quando diferente do emitente");
    g.wCampo(tcStr, "O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo");
    g.wCampo(tcInt, "O05", "qSelo", 1, 12, 0, ipi.qSelo, "Quantidade de selo de controle");
    // Reached only when the group is really written, so skipped items keep their empty cEnq.
    if (ipi.cEnq.empty())
        ipi.cEnq = "999";
    g.wCampo(tcStr, "O06", "cEnq", 3, 3, 1, ipi.cEnq, "Código de Enquadramento Legal do IPI");

    if (!tributado) {
        g.wGrupo("IPINT", "O08");
        g.wCampo(tcStr, "O09", "CST", 2, 2, 1, CSTIPIToStr(ipi.CST), "Código da situação tributária");
        g.wGrupo("/IPINT");
    } else {
        // Both pairs can be filled: vBC 100 with pIPI 5 and qUnid 2 with vUnid 1.50 give the sums
        // 105 and 3.50. The alert is raised, and only the per-unit pair is written.
        const bool porUnidade = positivo(ipi.qUnid + ipi.vUnid);
        if (positivo(ipi.vBC + ipi.pIPI) && porUnidade)
            g.wAlerta("O07", "IPITrib", "IPI Tributável",
                      "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
        g.wGrupo("IPITrib", "O07");
        g.wCampo(tcStr, "O09", "CST", 2, 2, 1, CSTIPIToStr(ipi.CST), "Código da situação tributária");
        // With neither pair filled the else branch runs and writes a zero base and rate.
        if (porUnidade) {
            g.wCampo(tcDe4, "O11", "qUnid", 1, 16, 1, ipi.qUnid,
                     "Quantidade total na unidade padrão para tributação (somente para os produtos tributados "
                     "por unidade)");
            g.wCampo(tcDe4, "O12", "vUnid", 1, 15, 1, ipi.vUnid, "Valor por Unidade Tributável");
        } else {
            g.wCampo(tcDe2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do ICMS");
            w.wTaxa("O13", "pIPI", 1, ipi.pIPI, "Alíquota do IPI");
        }
        g.wCampo(tcDe2, "O14", "vIPI", 1, 15, 1, ipi.vIPI, "Valor do Imposto sobre Produtos Industrializados");
        g.wGrupo("/IPITrib");
    }
    g.wGrupo("/IPI");
}

void GerarDetImpostoII(TNFeW& w, int i)
{
    const TDetCollectionItem& det = w.NFe.Det[i];
    const TII& ii = det.Imposto.II;
    // A CFOP starting with 3 is an entry from abroad, which gets the group even without amounts:
    // 3102 with four zeros writes them, 5102 writes nothing.
    const bool importacao = det.Prod.CFOP.starts_with('3');
    if (!positivo(ii.vBc) && !positivo(ii.vDespAdu) && !positivo(ii.vII) && !positivo(ii.vIOF) && !importacao)
        return;
    TGerador& g = w.Gerador;
    g.wGrupo("II", "P01");
    g.wCampo(tcDe2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor da BC do ICMS");
    g.wCampo(tcDe2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu, "Valor das despesas aduaneiras");
    g.wCampo(tcDe2, "P04", "vII", 1, 15, 1, ii.vII, "Valor do Imposto de Importação");
    g.wCampo(tcDe2, "P05", "vIOF", 1, 15, 1, ii.vIOF, "Valor do Imposto sobre operações Financeiras");
    g.wGrupo("/II");
}

void GerarDetImpostoPIS(TNFeW& w, int i)
{
    escreverContribuicao(w, kPIS, contribuicao(w.NFe.Det[i].Imposto.PIS));
}

void GerarDetImpostoCOFINS(TNFeW& w, int i)
{
    escreverContribuicao(w, kCOFINS, contribuicao(w.NFe.Det[i].Imposto.COFINS));
}

void GerarDetImpostoPISST(TNFeW& w, int i)
{
    const TPISST& p = w.NFe.Det[i].Imposto.PISST;
    // The value goes last here, after the per-unit pair, unlike its place in Contribuicao.
    escreverContribuicaoST(w, kPIS, p.vBc, p.pPis, p.qBCProd, p.vAliqProd, p.vPIS);
}

void GerarDetImpostoCOFINSST(TNFeW& w, int i)
{
    const TCOFINSST& c = w.NFe.Det[i].Imposto.COFINSST;
    escreverContribuicaoST(w, kCOFINS, c.vBC, c.pCOFINS, c.qBCProd, c.vAliqProd, c.vCOFINS);
}

void GerarDetImpostoISSQN(TNFeW& w, int i)
{
    const TISSQN& s = w.NFe.Det[i].Imposto.ISSQN;
    // A municipality or a service code alone is enough for the group, which then shows zeros as
    // amounts.
    if (!positivo(s.vBC) && !positivo(s.vAliq) && !positivo(s.vISSQN) && s.cMunFG <= 0 && s.cListServ.empty())
        return;
    TGerador& g = w.Gerador;
    const double v = w.versao();
    g.wGrupo("ISSQN", "U01");
    g.wCampo(tcDe2, "U02", "vBC", 1, 15, 1, s.vBC, "Valor da Base de Cálculo do ISSQN");
    w.wTaxa("U03", "vAliq", 1, s.vAliq, "Alíquota");
    g.wCampo(tcDe2, "U04", "vISSQN", 1, 15, 1, s.vISSQN, "Valor do Imposto sobre Serviço de Qualquer Natureza");
    g.wCampo(tcInt, "U05", "cMunFG", 7, 7, 1, s.cMunFG, "Código do Município FG");
    if (!ValidarMunicipio(s.cMunFG))
        g.wAlerta("U05", "cMunFG", "Código do Município FG", TGerador::kConteudoInvalido);

    // Before 3.10 the code has 3 or 4 characters, such as "107" or "0107"; from 3.10 on it has
    // exactly 5, with the dot.
    const bool listaAntiga = v < 3.10;
    g.wCampo(tcStr, "U06", "cListServ", listaAntiga ? 3 : 5, listaAntiga ? 4 : 5, 1, s.cListServ,
             "Lista Prestação de Serviços");
    if (w.Opcoes.ValidarListaServicos && !s.cListServ.empty()) {
        // From 3.10 the item reads "01.07"; the check takes its digits "0107".
        const std::string codigo = listaAntiga ? s.cListServ
                                               : s.cListServ.substr(0, 2)
                                                     + (s.cListServ.size() > 3 ? s.cListServ.substr(3, 2) : "");
        // Remains 0 unless the whole code reads as a number. "0107" and "107" both become 107, so
        // the leading zero makes no difference to the check.
        int numero = 0;
        try {
            std::size_t lidos = 0;
            numero = std::stoi(codigo, &lidos);
            // stoi stops at the first character that is not a digit; without this test "01a7"
            // would pass as 1.
            if (lidos != codigo.size())
                numero = 0;
        } catch (const std::exception&) {
            // stoi throws when there is no number at the start or it does not fit an int. The code
            // then counts as 0 and the writing goes on.
            numero = 0;
        }
        if (!ValidarCListServ(numero))
            g.wAlerta("U06", "cListServ", "Lista Prestação de Serviços", TGerador::kConteudoInvalido);
    }

    // U07 is used twice, for cSitTrib in the 2.x versions and for vDeducao from 3.10 on. The two
    // ranges do not overlap, and a version from 3.00 up to 3.10 gets neither block.
    if (v >= 2.00 && v < 3.00)
        g.wCampo(tcStr, "U07", "cSitTrib", 1, 1, 1, ISSQNcSitTribToStr(s.cSitTrib), "Código de Tributação do ISSQN");
    if (v >= 3.10) {
        g.wCampo(tcDe2, "U07", "vDeducao", 1, 15, 0, s.vDeducao, "Valor da Dedução");
        g.wCampo(tcDe2, "U08", "vOutro", 1, 15, 0, s.vOutro, "Valor Outras Deduções");
        g.wCampo(tcDe2, "U09", "vDescIncond", 1, 15, 0, s.vDescIncond, "Valor Desconto Incondicionado");
        g.wCampo(tcDe2, "U10", "vDescCond", 1, 15, 0, s.vDescCond, "Valor Desconto Condicionado");
        g.wCampo(tcDe2, "U12", "vISSRet", 1, 15, 0, s.vISSRet, "Valor Retenção ISS");
        g.wCampo(tcStr, "U13", "indISS", 1, 1, 1, indISSToStr(s.indISS), "Indicador da Exigibilidade do ISS");
        g.wCampo(tcStr, "U14", "cServico", 1, 20, 0, s.cServico, "Código do Serviço");
        g.wCampo(tcInt, "U15", "cMun", 1, 7, 0, s.cMun, "Código do Município");
        g.wCampo(tcInt, "U16", "cPais", 1, 4, 0, s.cPais, "Código do País");
        g.wCampo(tcStr, "U17", "nProcesso", 1, 30, 0, s.nProcesso, "Número do Processo");
        g.wCampo(tcStr, "U18", "indIncentivo", 1, 1, 1, indIncentivoToStr(s.indIncentivo),
                 "Indicador de Incentivo Fiscal");
    }
    g.wGrupo("/ISSQN");
}

void GerarDetImpostoICMSUFDest(TNFeW& w, int i)
{
    const TICMSUFDest& d = w.NFe.Det[i].Imposto.ICMSUFDest;
    TGerador& g = w.Gerador;
    g.wGrupo("ICMSUFDest", "NA01");
    g.wCampo(tcDe2, "NA03", "vBCUFDest", 1, 15, 1, d.vBCUFDest, "Valor da BC do ICMS na UF do destinatário");
    // The base of the poverty fund has a place in this group only from 4.00 on, right after the
    // general base.
    if (w.versao() >= 4.00)
        g.wCampo(tcDe2, "NA04", "vBCFCPUFDest", 1, 15, OcorrenciaLida(d.vBCFCPUFDestPresenca, 1), d.vBCFCPUFDest,
                 "Valor da BC do ICMS na UF do destinatário");
    w.wTaxa("NA05", "pFCPUFDest", OcorrenciaLida(d.pFCPUFDestPresenca, 1), d.pFCPUFDest,
            "Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza");
    w.wTaxa("NA07", "pICMSUFDest", 1, d.pICMSUFDest, "Alíquota interna da UF do destinatário");
    // Goes through wCampo with at most 5 characters, while the other percentages of this group go
    // through wTaxa.
    g.wCampo(tcDe2, "NA09", "pICMSInter", 1, 5, 1, d.pICMSInter, "Alíquota interestadual das UF envolvidas");
    w.wTaxa("NA11", "pICMSInterPart", 1, d.pICMSInterPart, "Percentual provisório de partilha entre os Estados");
    g.wCampo(tcDe2, "NA13", "vFCPUFDest", 1, 15, OcorrenciaLida(d.vFCPUFDestPresenca, 1), d.vFCPUFDest,
             "Valor do ICMS realtivo ao Fundo de Combate à Pobreza");
    g.wCampo(tcDe2, "NA15", "vICMSUFDest", 1, 15, 1, d.vICMSUFDest,
             "Valor do ICMS de partilha para a UF do destinatário");
    g.wCampo(tcDe2, "NA17", "vICMSUFRemet", 1, 15, 1, d.vICMSUFRemet, "Valor do ICMS de partilha para a UF do remetente");
    g.wGrupo("/ICMSUFDest");
}

void GerarDetDevol(TNFeW& w, int i)
{
    const TDetCollectionItem& det = w.NFe.Det[i];
    TGerador& g = w.Gerador;
    g.wGrupo("impostoDevol", "U50");
    g.wCampo(tcDe2, "U51", "pDevol", 1, 5, 1, det.pDevol, "Percentual da Mercadoria Devolvida");
    // This IPI group is separate from the one of GerarDetImpostoIPI: it depends neither on the
    // item's IPI CST nor on the option for non-taxed items.
    g.wGrupo("IPI", "U60");
    g.IDNivel = "U50";  // the returned IPI is on the return's record
    g.wCampo(tcDe2, "U61", "vIPIDevol", 1, 15, 1, det.vIPIDevol, "Valor do IPI Devolvido");
    g.wGrupo("/IPI");
    g.wGrupo("/impostoDevol");
}

}  // namespace qvx
